#include "setup/ui/Utf8.h"

#include <algorithm>

namespace schemagen {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

int CharacterCount(std::string_view text) {
    int count = 0;
    for (unsigned char c : text) {
        if (!IsContinuation(c)) ++count;
    }
    return count;
}

DecodedCharacter DecodeCharacter(std::string_view text, std::size_t offset) {
    // The only result with length 0; a loop that stays below text.size() therefore moves on with
    // every call.
    if (offset >= text.size()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    int length = 0;
    int cp = 0;
    // The second byte's range rules out overlong forms, surrogates and code
    // points past U+10FFFF at once (the table of well-formed byte sequences).
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacementCharacter, 1};
    }
    // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 and then to
    // 0x20AC, the euro sign.
    for (int k = 1; k < length; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (offset + i >= text.size()) return {kReplacementCharacter, i};
        const unsigned char next = byte(i);
        // The byte that does not fit is left for the next call: E2 41 gives U+FFFD with length 1,
        // and the A is then read by itself.
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return {kReplacementCharacter, i};
        cp = (cp << 6) | (next & 0x3F);
    }
    return {cp, static_cast<std::size_t>(length)};
}

std::size_t FirstInvalidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII runs make up most texts; skip them a byte at a time
        // without the decoder.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const DecodedCharacter c = DecodeCharacter(text, i);
        // A properly encoded U+FFFD decodes to the same code point as an error, so the three bytes
        // themselves decide which it is.
        if (c.codePoint == kReplacementCharacter && text.compare(i, 3, "\xEF\xBF\xBD") != 0) return i;
        i += c.length;
    }
    return std::string_view::npos;
}

bool IsControlCharacter(int codePoint) {
    return (codePoint >= 0 && codePoint < 0x20) || (codePoint >= 0x7F && codePoint <= 0x9F);
}

std::optional<int> FirstControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCharacter c = DecodeCharacter(text, i);
        if (IsControlCharacter(c.codePoint)) return c.codePoint;
        i += c.length;
    }
    return std::nullopt;
}

std::size_t CharacterStartBefore(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    if (offset == 0) return 0;
    // Steps back at least once, so an offset at the start of a character gives the start of the
    // one before it.
    do {
        --offset;
    } while (offset > 0 && IsContinuation(static_cast<unsigned char>(text[offset])));
    return offset;
}

std::size_t ByteOffsetOf(std::string_view text, int position) {
    if (position <= 0) return 0;
    int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            // Compared before counting, so the result is a character's first byte: in "éa",
            // position 1 gives offset 2.
            if (seen == position) return i;
            ++seen;
        }
    }
    return text.size();
}

void AppendCharacter(std::string& out, int cp) {
    // Replaced first, so that the branches below see only code points that fit one to four bytes.
    if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string EncodeCharacter(int codePoint) {
    std::string out;
    AppendCharacter(out, codePoint);
    return out;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCharacter c = DecodeCharacter(text, i);
        i += c.length;
        if (c.codePoint >= 0x10000) {
            const int v = c.codePoint - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c.codePoint));
        }
    }
    return out;
}

namespace {

bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// A pair of surrogates counts as one character, anything else unit by unit.
std::size_t UnitsOfCharacterAt(std::u16string_view text, std::size_t i) {
    return (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ? 2 : 1;
}

}  // namespace

std::string FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t units = UnitsOfCharacterAt(text, i);
        int codePoint = text[i];
        if (units == 2) {
            codePoint = 0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            codePoint = kReplacementCharacter;
        }
        AppendCharacter(out, codePoint);
        i += units;
    }
    return out;
}

int CharactersInUtf16(std::u16string_view text, std::size_t units) {
    int characters = 0;
    for (std::size_t i = 0; i < text.size() && i < units; i += UnitsOfCharacterAt(text, i)) ++characters;
    return characters;
}

std::size_t Utf16UnitsOf(std::u16string_view text, int characters) {
    std::size_t i = 0;
    for (int seen = 0; seen < characters && i < text.size(); ++seen) i += UnitsOfCharacterAt(text, i);
    return i;
}

}  // namespace schemagen
