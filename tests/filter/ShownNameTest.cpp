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

INSTANTIATE_TEST_SUITE_P(
    Table, ShownNameOf,
    ::testing::Values(ShownCase{"PlainName", "PAYROLL.SQR", "PAYROLL.SQR"},
                      ShownCase{"NamedEscapes", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
                      ShownCase{"NulAndEscape", std::string("a\0\x1b", 3), "a\\x00\\x1b"},
                      ShownCase{"Delete", "\x7f", "\\x7f"}, ShownCase{"Backslash", "a\\b", "a\\\\b"},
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

}  // namespace
}  // namespace hashfix
