#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace schemagen {

// UTF-8 by the rules of well-formed text: how the model, the response file
// and the registry file read and write characters.

// Texts of the model are UTF-8; positions in a text box (caret, selection)
// count characters, not bytes.
int CharacterCount(std::string_view text);

// One character of a UTF-8 text: its code point and the bytes it takes.
struct DecodedCharacter {
    int codePoint = 0;
    std::size_t length = 0;  // at least 1 while bytes are left
};
// Decodes the character at a byte offset by the rules of well-formed UTF-8:
// an overlong form, a surrogate, a code point past U+10FFFF, a stray
// continuation byte or a sequence cut short is U+FFFD, taking the bytes up to
// the first one that cannot continue it (at least one). So no invalid
// sequence ever decodes to a control character such as Tab or Backspace.
DecodedCharacter DecodeCharacter(std::string_view text, std::size_t offset);
// The byte offset of the first invalid sequence, or npos when the whole text
// is well-formed UTF-8.
std::size_t FirstInvalidUtf8(std::string_view text);
inline constexpr int kReplacementCharacter = 0xFFFD;
// C0 and C1 control characters and DEL: keys or line breaks, never text.
bool IsControlCharacter(int codePoint);
// The first control character of a text, decoded as DecodeCharacter does (so
// a C1 control is seen as the character it is); nullopt when there is none.
std::optional<int> FirstControlCharacter(std::string_view text);
// The byte offset of the character at a position (clamped to the text).
std::size_t ByteOffsetOf(std::string_view text, int position);
// Where the character that ends at a byte offset starts: the lead byte
// before it, past its continuation bytes (0 when none comes first).
std::size_t CharacterStartBefore(std::string_view text, std::size_t offset);
// The UTF-8 form of a code point; a surrogate or a value outside
// 0..U+10FFFF is written as U+FFFD.
std::string EncodeCharacter(int codePoint);
void AppendCharacter(std::string& out, int codePoint);

// UTF-16, the text of the Windows calls: the one conversion there is. An
// invalid UTF-8 sequence becomes U+FFFD as DecodeCharacter reads it; so does
// a lone surrogate of a UTF-16 text.
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view text);
// Characters (code points) in the first `units` UTF-16 units of a text, and
// back: Windows counts caret positions in units, the model in characters.
int CharactersInUtf16(std::u16string_view text, std::size_t units);
std::size_t Utf16UnitsOf(std::u16string_view text, int characters);

}  // namespace schemagen
