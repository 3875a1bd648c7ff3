// The built hashfix on the filter's golden files and on the sample report
// sources, on either system: the copies must be byte for byte the expected
// files, which the Linux build wrote, and the screen and the log must say
// what the program says, in the system's own text mode.

#include "filter/Command.h"

#include "tests/filter/FilterTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hashfix {
namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::ReadFile;
using testing::RunResult;

#ifdef _WIN32
constexpr std::string_view kSeparator = "\\";
// The screen is standard output in the run-time library's text mode.
constexpr std::string_view kScreenLineEnd = "\r\n";
#else
constexpr std::string_view kSeparator = "/";
constexpr std::string_view kScreenLineEnd = "\n";
#endif

std::string OnScreen(std::string text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') {
            shown += kScreenLineEnd;
        } else {
            shown += c;
        }
    }
    return shown;
}

struct GoldenCase {
    std::string name;                  // of the case
    fs::path sources;                  // the input folder, copied
    fs::path expected;                 // the expected copies, one per file the Filespec matches
    std::vector<std::string> changed;  // the log's list, in processing order
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

class HashfixGolden : public testing::HashfixFixture, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(HashfixGolden, CopiesAreTheExpectedFilesAndTheLogNamesTheChangedOnes) {
    const GoldenCase& golden = GetParam();
    fs::copy(golden.sources, in());
    const std::string filespec = in().string() + std::string(kSeparator) + "*.sq?";
    const RunResult result = Run({filespec, out().string()});

    const std::string folder = in().string() + std::string(kSeparator);
    const std::string processing = "Processing *.sq? in " + folder + " to " + out().string();
    const std::string log = temp().string() + std::string(kSeparator) + "hashfix.log";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(golden.expected))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(result.screen, OnScreen("working...\n" + processing + "\n\nCompleted. Processed " +
                                      std::to_string(names.size()) + " files, changed " +
                                      std::to_string(golden.changed.size()) + " files written to " +
                                      out().string() + "\nView " + log + " for list of files changed.\n"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Listing(out()), Listing(golden.expected)) << "no file but the copies, no temporary file left";
    for (const std::string& name : names) {
        EXPECT_EQ(ReadFile(out() / name), ReadFile(golden.expected / name)) << name;
        EXPECT_EQ(ReadFile(in() / name), ReadFile(golden.sources / name)) << name << " was changed";
    }
    // The log is a text file: CR LF on either system.
    const std::string logText = ReadFile(logPath());
    std::string listed;
    for (const std::string& name : golden.changed) listed += name + "\r\n";
    EXPECT_THAT(logText, ::testing::StartsWith("Opened Log File : "));
    EXPECT_THAT(logText, ::testing::EndsWith("\r\n" + processing + "\r\n" + listed));
}

fs::path Source(const std::string& relative) {
    return fs::path(SCHEMAGEN_SOURCE_DIR) / relative;
}

INSTANTIATE_TEST_SUITE_P(Samples, HashfixGolden,
                         ::testing::Values(GoldenCase{"FilterData",
                                                      Source("tests/filter/data/reports"),
                                                      Source("tests/filter/data/expected"),
                                                      {"PAYROLL.SQR", "Totals.Sqr"}},
                                           GoldenCase{"ExampleReports",
                                                      Source("examples/reports"),
                                                      Source("tests/filter/data/sample-expected"),
                                                      {"ORDERS.SQR", "PAYROLL.SQR"}}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

// The sample copies are what the documented rule makes of the sources, so
// that the expected files are no mere record of what some build once wrote.
TEST(HashfixGoldenFiles, AreTheRuleAppliedToTheSources) {
    for (const auto& [sources, expected] :
         {std::pair{Source("tests/filter/data/reports"), Source("tests/filter/data/expected")},
          std::pair{Source("examples/reports"), Source("tests/filter/data/sample-expected")}}) {
        for (const auto& entry : fs::directory_iterator(expected)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(ReadFile(entry.path()), testing::ReferenceOutput(ReadFile(sources / name)).text)
                << name;
        }
    }
}

}  // namespace
}  // namespace hashfix
