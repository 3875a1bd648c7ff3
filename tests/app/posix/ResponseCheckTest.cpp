// --check against a real run: the same response files, each run once with
// --check and once without, on the built schemagen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/ResponseModeFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::ReadFile;
using testing::ResponseModeFixture;
using testing::WithoutDate;
using testing::WithoutMergeWait;

struct CheckCase {
    const char* name;
    std::function<void(ResponseModeFixture&)> prepare;
    // The [Setup] lines after OutputDir (the fixture's output folder), and any further sections.
    std::string setup;
    int status;
    bool merge = false;  // a merge a run starts
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// Every file and folder below the fixture's folder: kind, mode and content.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string what = std::to_string(info.st_mode);
        if (entry.is_regular_file()) what += " " + ReadFile(entry.path());
        tree[fs::relative(entry.path(), root).string()] = what;
    }
    return tree;
}

// The sections of a written setup script, as --check reports them (and as
// the main job lists them), with the header's date and time left out.
std::string ReportOf(const fs::path& script) {
    const std::string text = ReadFile(script);
    std::string sections;
    int lines = 0;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        const std::string line = text.substr(start, end - start);
        ++lines;
        if (line.starts_with("REM - ") || line.starts_with("set input ")) sections += "   " + line + "\n";
        start = end + 2;
    }
    return "== setup script a run would write: " + script.string() + " (" + std::to_string(lines) +
           " lines); its sections:\n" + sections;
}

class ResponseCheck : public ::testing::TestWithParam<CheckCase>, public ResponseModeFixture {};

TEST_P(ResponseCheck, EndsAsTheRunWouldAndLeavesEveryFolderAsItWas) {
    const CheckCase& c = GetParam();
    // The temporary folder goes below the fixture's too, so that anything written there is seen.
    fs::create_directories(root.path() / "tmpdir");
    env["TMPDIR"] = (root.path() / "tmpdir").string();
    if (c.prepare) c.prepare(*this);
    const std::string rsp = Response("[Setup]\nOutputDir=" + Out().string() + "\n" + c.setup);
    const std::vector<std::string> options{"--response", rsp, "--password-stdin"};

    const auto before = Tree(root.path());
    std::vector<std::string> checkOptions = options;
    checkOptions.push_back("--check");
    const ProgramResult checked = RunOnCd(checkOptions, "Secret1\n");
    EXPECT_EQ(Tree(root.path()), before) << "--check changed a folder";

    const ProgramResult run = RunOnCd(options, "Secret1\n");
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(checked.status, run.status) << checked.err;
    EXPECT_EQ(checked.err, WithoutMergeWait(run.err));

    // What a run wrote is what --check said it would write.
    const fs::path script = Out() / "HRDMOORA.LWS";
    std::string report;
    if (fs::is_regular_file(script)) report = ReportOf(script);
    if (c.merge) {
        report += "== merge a run would start: the DB Merger " +
                  (Cd() / "bin/client/winx86/ztdfm.exe").string() +
                  " (it started and answered) with the parameter file " + (Temp() / "datfiles.txt").string() +
                  ", 2 merged data files\n";
    }
    if (!report.empty()) report += "== --check wrote nothing\n";
    EXPECT_EQ(WithoutDate(checked.out), WithoutDate(report));
}

const std::string kOracle = "Platform=ORACLE\nApplications=PY-FRA,PY-ENG\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ResponseCheck,
    ::testing::Values(
        CheckCase{"Written", nullptr, kOracle + "MergeDbFiles=0\n[Parameters]\nDatabaseName=HRDEMO\n", 0},
        CheckCase{"Merged", [](ResponseModeFixture& f) { f.PlaceMergeProgram(); },
                  kOracle + "MergeDbFiles=1\n", 0, true},
        // The script is written, and the message ends the run.
        CheckCase{"MergeProgramMissing", nullptr, kOracle + "MergeDbFiles=1\n", 1},
        CheckCase{"MergeSourceFileMissing",
                  [](ResponseModeFixture& f) {
                      f.PlaceMergeProgram();
                      fs::remove(f.Cd() / "data/PYFRAD2.DB");
                  },
                  kOracle + "MergeDbFiles=1\n", 1},
        CheckCase{"MissingOutputFolder", [](ResponseModeFixture& f) { fs::remove(f.Out()); },
                  kOracle + "MergeDbFiles=0\n", 1},
        CheckCase{"MissingLogFolder", nullptr, kOracle + "MergeDbFiles=0\nLogDir=/nonexistent/logs\n", 1},
        // The last input script: the message names the setup script being written too.
        CheckCase{"MissingInputScript",
                  [](ResponseModeFixture& f) { fs::remove(f.Cd() / "scripts/PYFRAD.LWS"); },
                  kOracle + "MergeDbFiles=0\n", 1},
        CheckCase{"InputScriptIsAFolder",
                  [](ResponseModeFixture& f) {
                      fs::remove(f.Cd() / "scripts/PYENGD.LWS");
                      fs::create_directories(f.Cd() / "scripts/PYENGD.LWS");
                  },
                  kOracle + "MergeDbFiles=0\n", 1},
        CheckCase{"ScriptNameTakenByAFolder",
                  [](ResponseModeFixture& f) { fs::create_directories(f.Out() / "HRDMOORA.LWS"); },
                  kOracle + "MergeDbFiles=0\n", 1},
        CheckCase{"StandAloneConflict", nullptr, "Platform=ORACLE\nApplications=PY-ENG,FK-ENG\n", 1},
        CheckCase{"FieldRefused", nullptr,
                  "Platform=DB2\nApplications=PY-ENG\n[Parameters]\nDatabaseName=HR;X\n", 1},
        CheckCase{"UnknownKey", nullptr, kOracle + "MergeDbFile=0\n", 2},
        CheckCase{"PlatformOfAnotherToolSet", [](ResponseModeFixture& f) { f.InstallToolSet("SYBASE"); },
                  kOracle + "MergeDbFiles=0\n", 2},
        CheckCase{"StartUpFailure", [](ResponseModeFixture& f) { f.secondArgument.reset(); }, kOracle, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The README's example of --check is what --check prints for the response
// file its command names, one of the sample's (the CD in
// /tmp/demo/build/sample-cd there).
TEST(ResponseCheckReadme, TheExampleIsWhatTheSampleGives) {
    ResponseModeFixture f;
    const std::string block = testing::ReadmeBlock("### Checking a response file", "```text\n");
    ASSERT_FALSE(block.empty());
    const std::string command = testing::ReadmeBlock("### Checking a response file", "```sh\n");
    const std::size_t option = command.find("--response ");
    ASSERT_NE(option, std::string::npos) << command;
    const std::size_t from = option + std::string("--response ").size();
    std::string rsp = command.substr(from, command.find_first_of(" \\\n", from) - from);
    rsp = testing::ReplaceAll(testing::ReplaceAll(rsp, "\"", ""), "$PWD/build/sample-cd", f.Cd().string());
    ASSERT_TRUE(fs::is_regular_file(rsp)) << "the sample has no response file " << rsp;

    const ProgramResult checked = f.RunOnCd({"--response", rsp, "--password-stdin", "--check"}, "secret1\n");
    ASSERT_EQ(checked.status, 0) << checked.err;
    const std::string out =
        testing::ReplaceAll(WithoutDate(checked.out), f.Cd().string(), "/tmp/demo/build/sample-cd");
    std::istringstream lines(WithoutDate(block));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[...") != std::string::npos) continue;
        EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\nin\n" << out;
    }
    EXPECT_TRUE(out.starts_with(block.substr(0, block.find('\n') + 1))) << out;
}

}  // namespace
}  // namespace schemagen
