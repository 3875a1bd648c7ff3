#include "filter/Command.h"

#include <gtest/gtest.h>

#include <cctype>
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

// The variables set, in their order, and the folder taken.
std::string TempCaseName(const ::testing::TestParamInfo<TempCase>& info) {
    std::string name;
    for (const auto& [variable, value] : info.param.environment)
        name += variable + (value.empty() ? "Empty" : "") + "_";
    name += "gives_";
    for (const char c : info.param.folder) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

TEST_P(TemporaryFolder, TakesTheFirstVariableThatIsSet) {
    const auto& variables = GetParam().environment;
    const EnvironmentLookup lookup = [&variables](const std::string& name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(temporaryFolder(lookup), GetParam().folder);
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Windows, TemporaryFolder,
                         ::testing::Values(TempCase{{{"TEMP", "d:\\t1"}, {"TMP", "d:\\t2"}}, "d:\\t1"},
                                           TempCase{{{"TMP", "d:\\t2"}}, "d:\\t2"},
                                           // No TMPDIR on Windows: the last resort is the root of drive c.
                                           TempCase{{{"TMPDIR", "d:\\t3"}}, "c:"}, TempCase{{}, "c:"},
                                           // Used as it is, even when it names no folder.
                                           TempCase{{{"TEMP", "q:\\no\\such\\"}, {"TMP", "d:\\t2"}},
                                                    "q:\\no\\such\\"},
                                           // An empty variable counts as not set.
                                           TempCase{{{"TEMP", ""}, {"TMP", "d:\\t2"}}, "d:\\t2"}),
                         TempCaseName);
#else
INSTANTIATE_TEST_SUITE_P(
    Posix, TemporaryFolder,
    ::testing::Values(TempCase{{{"TEMP", "/t1"}, {"TMP", "/t2"}, {"TMPDIR", "/t3"}}, "/t1"},
                      TempCase{{{"TMP", "/t2"}, {"TMPDIR", "/t3"}}, "/t2"},
                      TempCase{{{"TMPDIR", "/t3"}}, "/t3"}, TempCase{{}, "/tmp"},
                      // Used as it is, even when it names no folder.
                      TempCase{{{"TEMP", "/no/such/folder/"}, {"TMP", "/t2"}}, "/no/such/folder/"},
                      // An empty variable counts as not set.
                      TempCase{{{"TEMP", ""}, {"TMP", "/t2"}}, "/t2"}),
    TempCaseName);
#endif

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
