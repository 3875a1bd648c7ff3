#include "filter/ShownName.h"

#include <gtest/gtest.h>

#include <string>

namespace hashfix {
namespace {

struct ShownCase {
    std::string name;
    std::string text;
    std::string shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.name;
}

class ShownNameOf : public ::testing::TestWithParam<ShownCase> {};

// Every escape stands for one byte of the name (or for a backslash), so two
// names never look alike; well-formed UTF-8 text stays as it is.
TEST_P(ShownNameOf, EscapesControlsAndBytesThatAreNoUtf8) {
    EXPECT_EQ(shownName(GetParam().text), GetParam().shown);
}

// The control characters, on both systems.
INSTANTIATE_TEST_SUITE_P(Controls, ShownNameOf,
                         ::testing::Values(ShownCase{"PlainName", "PAYROLL.SQR", "PAYROLL.SQR"},
                                           ShownCase{"NamedEscapes", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
                                           ShownCase{"NulAndEscape", std::string("a\0\x1b", 3),
                                                     "a\\x00\\x1b"},
                                           ShownCase{"Delete", "\x7f", "\\x7f"}),
                         [](const auto& info) { return info.param.name; });

#ifdef _WIN32
// Names in the system's code page: a backslash separates, and the bytes from
// 0x80 up are its characters, a double-byte one's second byte included.
INSTANTIATE_TEST_SUITE_P(
    CodePage, ShownNameOf,
    ::testing::Values(ShownCase{"BackslashSeparates", "c:\\src\\a.sqr", "c:\\src\\a.sqr"},
                      ShownCase{"AccentedLetterOfCodePage1252",
                                "Donn\xe9"
                                "es",
                                "Donn\xe9"
                                "es"},
                      ShownCase{"EuroSignOfCodePage1252", "\x80", "\x80"},
                      ShownCase{"DoubleByteCharacterEndingInABackslash", "\x95\\", "\x95\\"},
                      ShownCase{"ControlAfterAHighByte", "\xe9\n", "\xe9\\n"}),
    [](const auto& info) { return info.param.name; });
#else
INSTANTIATE_TEST_SUITE_P(
    Utf8, ShownNameOf,
    ::testing::Values(ShownCase{"Backslash", "a\\b", "a\\\\b"},
                      ShownCase{"TwoByteLetter", "\xc3\xa9", "\xc3\xa9"},
                      ShownCase{"ThreeByteLetter", "\xe6\x97\xa5", "\xe6\x97\xa5"},
                      ShownCase{"FourByteSymbol", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
                      ShownCase{"FirstAndLastC1Control", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
                      ShownCase{"NoBreakSpaceAfterTheC1Controls", "\xc2\xa0", "\xc2\xa0"},
                      ShownCase{"LoneContinuationByte",
                                "a\x9b"
                                "b",
                                "a\\x9bb"},
                      ShownCase{"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
                      ShownCase{"OverlongThreeBytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
                      ShownCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      ShownCase{"BeyondTheLastCodePoint", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
                      // The lead byte alone is escaped; what follows is read anew.
                      ShownCase{"CutShortBeforeALetter",
                                "\xe6\x97"
                                "a",
                                "\\xe6\\x97a"},
                      ShownCase{"CutShortAtTheEnd", "a\xf0\x9f\x98", "a\\xf0\\x9f\\x98"},
                      ShownCase{"LeadByteBeforeALineFeed", "\xc3\n", "\\xc3\\n"}),
    [](const auto& info) { return info.param.name; });
#endif

}  // namespace
}  // namespace hashfix
