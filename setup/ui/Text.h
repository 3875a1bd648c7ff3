#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace schemagen {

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
// The byte offset of the character at a position (clamped to the text).
std::size_t ByteOffsetOf(std::string_view text, int position);
std::string EncodeCharacter(int codePoint);

// The access key of a caption: the letter behind a single "&", in upper case
// ("&&" is a plain ampersand); 0 when the caption has none.
int AccessKeyOf(std::string_view caption);
// The caption as it reads on the screen: single "&" removed, "&&" as "&".
std::string WithoutAccessKeys(std::string_view caption);

// Upper case of ASCII letters; every other character is kept.
int UpperCaseCharacter(int codePoint);

// Twips (1/1440 inch) to pixels at a screen's dots per inch: 15 twips a pixel
// at 96 dpi.
int TwipsToPixels(int twips, double dotsPerInch);
int PixelsToTwips(int pixels, double dotsPerInch);

}  // namespace schemagen
