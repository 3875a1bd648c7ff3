#include <gtest/gtest.h>

#include <string>

#include "setup/ui/Utf8.h"

namespace schemagen {
namespace {

TEST(Utf16, ConvertsBothWaysAndCountsSurrogatePairsAsOneCharacter) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a, e acute, a face beyond the BMP, z
    const std::u16string wide = ToUtf16(text);
    EXPECT_EQ(wide, (std::u16string{u'a', 0xE9, 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(FromUtf16(wide), text);
    EXPECT_EQ(CharactersInUtf16(wide, 4), 3);
    EXPECT_EQ(CharactersInUtf16(wide, 99), 4);
    EXPECT_EQ(Utf16UnitsOf(wide, 3), 4u);
    EXPECT_EQ(Utf16UnitsOf(wide, 9), 5u);
}

TEST(Utf16, InvalidTextOnEitherSideBecomesTheReplacementCharacter) {
    EXPECT_EQ(ToUtf16("a\xFF\xC3"), (std::u16string{u'a', 0xFFFD, 0xFFFD}));
    EXPECT_EQ(FromUtf16(std::u16string{u'x', 0xDC00, 0xD800}), "x\xEF\xBF\xBD\xEF\xBF\xBD");
    // A control character stays what it is: the renderer decides about keys.
    EXPECT_EQ(FromUtf16(std::u16string{9, 13}), "\t\r");
}

TEST(Characters, PositionsCountCharactersNotBytes) {
    // Four bytes hold three characters: a at offset 0, e acute at 1 and 2, z at 3.
    const std::string text = "a\xC3\xA9z";  // a, e acute, z
    EXPECT_EQ(CharacterCount(text), 3);
    EXPECT_EQ(ByteOffsetOf(text, 2), 3u);
    // A position past the end gives the size of the text, not an error.
    EXPECT_EQ(ByteOffsetOf(text, 9), text.size());
    // Backwards: each character's lead byte, past its continuation bytes.
    EXPECT_EQ(CharacterStartBefore(text, 4), 3u);
    EXPECT_EQ(CharacterStartBefore(text, 3), 1u);
    EXPECT_EQ(CharacterStartBefore(text, 1), 0u);
    EXPECT_EQ(CharacterStartBefore(text, 0), 0u);
    // With no lead byte to find, the search backwards stops at the start of the text.
    EXPECT_EQ(CharacterStartBefore("\x80\x80", 2), 0u);
}

// The one encoder of the model, the response file and the registry file:
// each form's first and last code point, and what no UTF-8 may hold.
TEST(Utf8Encoding, EachLengthAtItsBoundsAndU_FFFDForWhatIsNoCharacter) {
    // Surrogates, values above 0x10FFFF and negative ones all encode as the three bytes of U+FFFD.
    // The NUL case gives its length explicitly, because a string made from a plain literal would
    // end at the NUL and be empty.
    const struct {
        int codePoint;
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {-1, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeCharacter(c.codePoint), c.bytes) << c.codePoint;
        // The text already there must survive, so that the character is added and not assigned.
        std::string appended = "x";
        AppendCharacter(appended, c.codePoint);
        EXPECT_EQ(appended, "x" + c.bytes) << c.codePoint;
    }
}

// Each sequence decodes to one character: the code point and the bytes taken.
struct DecodeCase {
    const char* name;
    std::string bytes;
    int codePoint;
    // For broken input this is how far a reader moves on before it decodes again.
    std::size_t length;
};

TEST(Utf8Decoding, WellFormedSequencesDecodeAndEveryOtherToTheReplacementCharacter) {
    // A broken sequence takes only the bytes that could still begin a valid character. C0 can
    // begin none, so C0 89 takes one byte, while E2 82 is a good start cut short and takes both.
    const DecodeCase cases[] = {
        {"ASCII", "A", 'A', 1},
        {"Tab as the one byte it is", "\t", 9, 1},
        {"two bytes", "\xC3\xA9", 0xE9, 2},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"overlong Tab", "\xC0\x89", 0xFFFD, 1},
        {"overlong Backspace", "\xC0\x88", 0xFFFD, 1},
        {"overlong Escape", "\xC0\x9B", 0xFFFD, 1},
        {"overlong DEL", "\xC1\xBF", 0xFFFD, 1},
        {"overlong Tab in three bytes", "\xE0\x80\x89", 0xFFFD, 1},
        {"overlong Tab in four bytes", "\xF0\x80\x80\x89", 0xFFFD, 1},
        {"overlong in three bytes of a two-byte character", "\xE0\x9F\xBF", 0xFFFD, 1},
        {"a surrogate", "\xED\xA0\x80", 0xFFFD, 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1},
        {"a lead byte past F4", "\xF5\x80\x80\x80", 0xFFFD, 1},
        {"FF", "\xFF", 0xFFFD, 1},
        {"a stray continuation byte", "\x80", 0xFFFD, 1},
        {"cut short at the end", "\xE2\x82", 0xFFFD, 2},
        {"a lead byte alone at the end", "\xC3", 0xFFFD, 1},
        {"cut short by ASCII", "\xE2\x82\x09", 0xFFFD, 2},
    };
    for (const DecodeCase& c : cases) {
        const DecodedCharacter decoded = DecodeCharacter(c.bytes, 0);
        EXPECT_EQ(decoded.codePoint, c.codePoint) << c.name;
        EXPECT_EQ(decoded.length, c.length) << c.name;
        // Works because no row of the table holds a correctly encoded U+FFFD; such a row would be
        // valid and yet count as invalid here.
        const bool valid = c.codePoint != 0xFFFD;
        EXPECT_EQ(FirstInvalidUtf8(c.bytes), valid ? std::string_view::npos : 0u) << c.name;
    }
    // A real U+FFFD in the text is valid and is passed over; the first bad byte is the C0 at
    // offset 15.
    EXPECT_EQ(FirstInvalidUtf8("ok \xC3\xA9 \xEF\xBF\xBD then \xC0\x89"), 15u);
    // At the end of the text the length is 0, the one case here without progress, so a loop has to
    // stop there.
    EXPECT_EQ(DecodeCharacter("ab", 2).length, 0u);
}

// Every sequence of up to three bytes (and every four-byte lead with each
// second byte): what decodes to a character is exactly that character's
// shortest form, so nothing but the one ASCII byte of a control character
// ever decodes to it.
TEST(Utf8Decoding, NoSequenceButTheShortestFormDecodesToItsCharacter) {
    const auto check = [](const std::string& bytes) {
        const DecodedCharacter c = DecodeCharacter(bytes, 0);
        ASSERT_GE(c.length, 1u);
        ASSERT_LE(c.length, bytes.size());
        if (c.codePoint != 0xFFFD) {
            ASSERT_EQ(EncodeCharacter(c.codePoint), bytes.substr(0, c.length))
                << "from " << bytes.size() << " bytes";
        }
        if (IsControlCharacter(c.codePoint) && c.codePoint < 0x80) {
            ASSERT_EQ(c.length, 1u);
        }
    };
    std::string bytes(3, '\0');
    for (int a = 0; a < 256; ++a) {
        bytes.assign(1, static_cast<char>(a));
        check(bytes);
        for (int b = 0; b < 256; ++b) {
            bytes.assign({static_cast<char>(a), static_cast<char>(b)});
            check(bytes);
            if (a < 0xE0) continue;
            for (int c = 0; c < 256; ++c) {
                bytes.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
                if (a < 0xF0) {
                    check(bytes);
                } else {
                    bytes += '\x80';
                    check(bytes);
                }
            }
        }
    }
}

TEST(Utf8Decoding, ControlCharactersAreTheC0AndC1RangesAndDel) {
    // Both lists sit close to the edges: 31 and 0x20, 0x7E and 0x7F, 0x9F and 0xA0.
    for (int cp : {0, 8, 9, 13, 27, 31, 0x7F, 0x80, 0x85, 0x9F}) EXPECT_TRUE(IsControlCharacter(cp)) << cp;
    for (int cp : {0x20, 0x41, 0x7E, 0xA0, 0xE9, 0xFFFD}) EXPECT_FALSE(IsControlCharacter(cp)) << cp;
}

}  // namespace
}  // namespace schemagen
