/*
 * Checks how the temporary folder is chosen and how the log's date is written, with both inputs
 * handed in by the test. The lookup passed to temporaryFolder answers from the map of a table row,
 * and logDateText gets a std::tm filled field by field, so the expected texts are fixed.
 */
#include "filter/Command.h"

#include <gtest/gtest.h>

#include <map>

namespace hashfix {
namespace {

struct TempCase {
    std::map<std::string, std::string> environment;
    std::string folder;
};

void PrintTo(const TempCase& c, std::ostream* os) {
    *os << c.folder;
}

class TemporaryFolder : public ::testing::TestWithParam<TempCase> {};

TEST_P(TemporaryFolder, TakesTheFirstVariableThatIsSet) {
    const auto& variables = GetParam().environment;
    const EnvironmentLookup lookup = [&variables](const std::string& name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(temporaryFolder(lookup), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TemporaryFolder,
    ::testing::Values(TempCase{{{"TEMP", "/t1"}, {"TMP", "/t2"}, {"TMPDIR", "/t3"}}, "/t1"},
                      TempCase{{{"TMP", "/t2"}, {"TMPDIR", "/t3"}}, "/t2"},
                      TempCase{{{"TMPDIR", "/t3"}}, "/t3"}, TempCase{{}, "/tmp"},
                      // Used as it is, even when it names no folder.
                      TempCase{{{"TEMP", "/no/such/folder/"}, {"TMP", "/t2"}}, "/no/such/folder/"},
                      // An empty variable counts as not set.
                      TempCase{{{"TEMP", ""}, {"TMP", "/t2"}}, "/t2"}),
    [](const auto& info) {
        // The variables set, an empty one marked so.
        std::string name;
        // The map runs in key order, so the last row is named TEMPEmpty_TMP. Without the mark it
        // would share TEMP_TMP with the row before it, and GoogleTest refuses duplicate names.
        for (const auto& [variable, value] : info.param.environment) {
            name += (name.empty() ? "" : "_") + variable + (value.empty() ? "Empty" : "");
        }
        return name.empty() ? std::string("NoneSet") : name;
    });

TEST(LogDateText, HasTheFixedFormWithTwoDigitFields) {
    std::tm time{};
    time.tm_wday = 0;
    time.tm_mon = 0;
    time.tm_mday = 5;
    time.tm_hour = 7;
    time.tm_min = 3;
    time.tm_sec = 9;
    time.tm_year = 2025 - 1900;
    EXPECT_EQ(logDateText(time), "Sun Jan 05 07:03:09 2025");
    // 31 December 2025 is a Wednesday, yet Sat is expected: the weekday comes from tm_wday and is
    // not worked out from the date.
    time.tm_wday = 6;
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_hour = 23;
    time.tm_min = 59;
    time.tm_sec = 58;
    EXPECT_EQ(logDateText(time), "Sat Dec 31 23:59:58 2025");
}

}  // namespace
}  // namespace hashfix
