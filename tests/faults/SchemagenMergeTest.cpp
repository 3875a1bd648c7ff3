// The data file merge on real runs of the built schemagen in the
// response-file mode, with the stand-in merge program on copies of the sample
// CD: what the run says while it waits. Each case states what a sound
// run does and checks the exit status, both output streams and the files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <regex>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {
namespace {

// What a run may take, a merge included, before it is reported as hung.
constexpr std::chrono::seconds kHangLimit{90};

const std::string kWaitStarts =
    "schemagen: waiting for the DB Merger to report the end of the merge (at most 600 seconds, "
    "--merge-timeout)\n";

// The stand-in merge program where the CD keeps its merge program.
fs::path PlaceMergeProgram(const fs::path& cd) {
    const fs::path program = cd / "bin/client/winx86/ztdfm.exe";
    fs::create_directories(program.parent_path());
    fs::copy_file(ZTDFM_PATH, program, fs::copy_options::overwrite_existing);
    return program;
}

class SchemagenMerge : public ::testing::Test, public SchemagenOnCd {
protected:
    // Oracle, Demo, the applications with Merge DB Files checked, into the
    // scratch output folder; the log folder is the temporary folder.
    std::string Response(const std::string& applications = "PY-ENG") const {
        return SetupSection("ORACLE", applications, true);
    }

    void PlaceMergeProgram() const { faults::PlaceMergeProgram(Cd()); }

    ProgramRun Run(const std::string& response, const std::map<std::string, std::string>& switches = {},
                   const std::string& fileName = "run.rsp") const {
        ProgramRun run = ResponseRun(response, fileName);
        for (const auto& [name, value] : switches) run.environment[name] = value;
        run.hangLimit = kHangLimit;
        return run;
    }
};

// --------------------------------------------------------------- the wait

struct WaitCase {
    std::string name;
    bool terminal;  // standard error is a terminal
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenMergeWait : public SchemagenMerge, public ::testing::WithParamInterface<WaitCase> {};

// Sound: the wait for a merge (up to --merge-timeout) is not silent. It says
// when it starts and when it ends; on a terminal, where a person watches, it
// says at least every 10 seconds that it is still waiting. A log (a pipe)
// gets no such lines. The merge takes 12.5 s here.
TEST_P(SchemagenMergeWait, SaysItsStartAndEndAndOnATerminalItsProgress) {
    PlaceMergeProgram();
    ProgramRun run = Run(Response(), {{"ZTDFM_DELAY_MS", "12500"}});
    run.standardErrorOnTerminal = GetParam().terminal;

    const ProgramResult result = RunProgram(run);

    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.out, CdSummary("HRDMOORA.LWS"));
    const std::string progress =
        GetParam().terminal ? "schemagen: still waiting for the DB Merger: 10 of 600 seconds\n" : "";
    EXPECT_TRUE(result.err.starts_with(kWaitStarts + progress)) << result.err;
    EXPECT_THAT(
        result.err.substr(std::min(result.err.size(), (kWaitStarts + progress).size())),
        ::testing::MatchesRegex("schemagen: the wait for the DB Merger ended after 1[2-9] seconds\n"));
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenMergeWait,
                         ::testing::Values(WaitCase{"OnATerminal", true}, WaitCase{"IntoAPipe", false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace schemagen::faults
