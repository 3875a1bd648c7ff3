#include "filter/FilterRule.h"

#include "tests/filter/FilterTestSupport.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace hashfix {
namespace {

using testing::Filtered;

Filtered Filter(std::string_view in) {
    Filtered result{std::string(in.size(), '\xFF'), false};
    filterLine(in, result.text.data(), result.changed);
    return result;
}

struct RuleCase {
    std::string input;
    std::string output;
    bool changed;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.input);
}

class WorkedExamples : public ::testing::TestWithParam<RuleCase> {};

TEST_P(WorkedExamples, FilterAsDocumented) {
    const RuleCase& c = GetParam();
    for (const std::string& lineEnd : {std::string(), std::string("\n")}) {
        const Filtered got = Filter(c.input + lineEnd);
        EXPECT_EQ(got.text, c.output + lineEnd) << "input: " << c.input;
        EXPECT_EQ(got.changed, c.changed) << "input: " << c.input;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkedExamples,
    ::testing::Values(RuleCase{"#count", "#count", false},
                      RuleCase{"let #total = #sum + #tax", "let #total = #sum + #tax", false},
                      RuleCase{"ACCOUNT#", "ACCOUNTN", true}, RuleCase{"(ORDER#)", "(ORDERN)", true},
                      RuleCase{"'ID#'", "'ID#'", false}, RuleCase{"'x'+ID#", "'x'+IDN", true},
                      RuleCase{"a##b", "aNNb", true}, RuleCase{" ##", " #N", true},
                      RuleCase{"X.#Y", "X.NY", true}, RuleCase{"x:#y", "x:#y", false},
                      RuleCase{"A#'B#'C#", "AN'B#'CN", true},
                      // Double quotes are name characters and do not quote.
                      RuleCase{"\"A#\"", "\"AN\"", true},
                      // Behind an odd last quote nothing is replaced.
                      RuleCase{"a#'b# c#", "aN'b# c#", true},
                      // A '#' behind a name character further on in the line.
                      RuleCase{"move 1 to x #y z#", "move 1 to x #y zN", true}, RuleCase{"", "", false},
                      // NUL bytes are characters like any other.
                      RuleCase{std::string("a\0#b", 4), std::string("a\0Nb", 4), true},
                      RuleCase{std::string("a \0 b#", 6), std::string("a \0 bN", 6), true}),
    [](const auto& info) { return schemagen::testing::SpelledName(info.param.input); });

TEST(IsDelimiter, HoldsExactlyTheFourteenCharacters) {
    const std::string delimiters = " ()-+=></*:\t,!";
    for (int c = 0; c < 256; ++c) {
        const bool expected = delimiters.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(isDelimiter(static_cast<unsigned char>(c)), expected) << "code " << c;
    }
}

// Behind each of the 256 characters a '#' stays exactly when that character is
// a delimiter; the line end, '#' and bytes from 0x80 up are name characters.
TEST(FilterLine, HashBehindEveryCharacter) {
    for (int c = 0; c < 256; ++c) {
        if (c == '\'' || c == '#') continue;  // quoted text and '#' behind '#': see the table
        const std::string input = std::string("x") + static_cast<char>(c) + "#";
        const Filtered got = Filter(input);
        const bool stays = isDelimiter(static_cast<unsigned char>(c));
        EXPECT_EQ(got.text, input.substr(0, 2) + (stays ? "#" : "N")) << "code " << c;
        EXPECT_EQ(got.changed, !stays) << "code " << c;
    }
}

TEST(FilterLine, NeverClearsTheChangedFlag) {
    bool changed = true;
    std::string out(5, '\0');
    filterLine("plain", out.data(), changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(out, "plain");
}

// Only '#' is ever touched, and only into 'N': every other byte of a long
// mixed line is copied, and the length stays.
TEST(FilterLine, TouchesNothingButHashSigns) {
    std::string input;
    for (std::size_t i = 0; i < kMaxPieceLength; ++i) input += static_cast<char>((i * 37 + 11) % 256);
    const Filtered got = Filter(input);
    ASSERT_EQ(got.text.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (got.text[i] != input[i]) {
            EXPECT_EQ(input[i], '#') << "at " << i;
            EXPECT_EQ(got.text[i], 'N') << "at " << i;
        }
    }
}

// Pieces of every length up to a full one, dense with the characters that
// matter, so that quotes and '#' fall on every position of the blocks the
// filter works in.
TEST(FilterLine, AgreesWithTheRuleCharacterByCharacter) {
    std::mt19937 random(11);
    const std::string alphabet = "##''aZ9. (:,\t\n\r\0\x80";
    for (std::size_t length = 0; length <= kMaxPieceLength; length += (length < 80 ? 1 : 37)) {
        for (int round = 0; round < 20; ++round) {
            std::string input;
            for (std::size_t i = 0; i < length; ++i) input += alphabet[random() % alphabet.size()];
            const Filtered got = Filter(input);
            const Filtered want = testing::ReferenceFilter(input);
            ASSERT_EQ(got.text, want.text) << "length " << length;
            ASSERT_EQ(got.changed, want.changed) << "length " << length;
        }
    }
}

}  // namespace
}  // namespace hashfix
