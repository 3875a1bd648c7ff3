// The data file merge on real runs of the built schemagen in the
// response-file mode, with the stand-in merge program on copies of the sample
// CD: two runs through one log folder, a merge program that reports the end
// of a merge it did not make (or reports it twice), a merge program the CD
// lacks, and what the run says while it waits. Each case states what a sound
// run does and checks the exit status, both output streams and the files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <regex>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// What a run may take, a merge included, before it is reported as hung.
constexpr std::chrono::seconds kHangLimit{90};

const std::string kTitle = "Zentrik Database Setup: ";
const std::string kWaitStarts =
    "schemagen: waiting for the DB Merger to report the end of the merge (at most 600 seconds, "
    "--merge-timeout)\n";
// The line that ends the wait, with the seconds it took.
const std::string kWaitEnds = "schemagen: the wait for the DB Merger ended after [0-9]+ seconds?\n";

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
    ProgramResult Schemagen(const std::string& response,
                            const std::map<std::string, std::string>& switches = {}) const {
        return RunProgram(Run(response, switches));
    }

    fs::path Data(const std::string& name) const { return Cd() / "data" / name; }
    std::string Joined(std::initializer_list<const char*> names) const {
        std::string text;
        for (const char* name : names) text += ReadFile(Data(name));
        return text;
    }

    // Every file below the scratch folder with its content and the time it
    // was last written, so that a run that writes nothing can be told from
    // one that writes the same bytes again.
    std::map<std::string, std::pair<FileFingerprint, fs::file_time_type>> Everything() const {
        std::map<std::string, std::pair<FileFingerprint, fs::file_time_type>> files;
        for (const auto& [name, print] : TreeFingerprints(cdScratch_.path()))
            files[name] = {print, fs::last_write_time(cdScratch_.path() / name)};
        return files;
    }
    std::vector<std::string> AllNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(cdScratch_.path()))
            names.push_back(fs::relative(entry.path(), cdScratch_.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Screen(const char* name) const { return ReadFile(cdScratch_.path() / name); }
};

// --------------------------------------------------------------- one log folder

// Sound: a merge holds its log folder from before it writes the parameter
// file until the merge has ended, as the parameter file and the merge log
// have fixed names there and the merge program reads the parameter file after
// its start. A second run meanwhile is refused with a message naming the
// folder, status 1, and writes nothing; the first merges its own data. The
// first run is held under ptrace just after its parameter file is in place,
// before its merge program has read it, so no timing is involved.
TEST_F(SchemagenMerge, ASecondRunThroughTheSameLogFolderIsRefusedAndWritesNothing) {
    PlaceMergeProgram();
    TracedProgram first(Run(Response("PY-ENG"), {}, "first.rsp"), cdScratch_.path() / "stdout",
                        cdScratch_.path() / "stderr");
    const fs::path param = Temp() / "datfiles.txt";
    ASSERT_TRUE(first.RunUntil([&](pid_t, const __ptrace_syscall_info&) { return fs::exists(param); }))
        << "the first run ended before its parameter file was in place: " << Screen("stderr");
    const std::string firstParam = ReadFile(param);
    ASSERT_THAT(firstParam, HasSubstr("PYENGD2.DB"));

    // Benefits in place of Payroll: the same merged and script names.
    const ProgramRun secondRun = Run(Response("BN-ENG"), {}, "second.rsp");
    const auto before = Everything();
    const std::vector<std::string> namesBefore = AllNames();
    const ProgramResult second = RunProgram(secondRun);

    EXPECT_EQ(second.status, 1) << second;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err,
              kTitle + "Another merge through the log folder " + Temp().string() +
                  " is running. The merge parameter file datfiles.txt and the merge log dbmerge.log "
                  "have fixed names there, so the two merges would mix.\n\nWait until the other "
                  "merge has ended, or choose another Directory for Generated Log Files, and click "
                  "Create Scripts again.\n");
    EXPECT_EQ(AllNames(), namesBefore);
    EXPECT_TRUE(Everything() == before) << "the refused run wrote a file";
    EXPECT_EQ(ReadFile(param), firstParam);

    const int status = first.Release();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Screen("stderr");
    EXPECT_EQ(Screen("stdout"), CdSummary("HRDMOORA.LWS"));
    EXPECT_EQ(ReadFile(Data("HRENGD.DB")), Joined({"HRENGD1.DB", "PYENGD1.DB", "PYENGD2.DB"}));
    EXPECT_EQ(ReadFile(Data("HRENGS.DB")), Joined({"HRENGS1.DB", "PYENGS1.DB", "PYENGS2.DB"}));

    // The folder is free again once the merge has ended, and the lock file
    // an earlier run left is taken over.
    const ProgramResult again = Schemagen(Response("BN-ENG"));
    EXPECT_EQ(again.status, 0) << again;
    EXPECT_EQ(ReadFile(Data("HRENGD.DB")), Joined({"HRENGD1.DB", "BNENGD1.DB", "BNENGD2.DB"}));
}

struct PlantedLockCase {
    std::string name;
    std::function<void(const fs::path& lockFile, const fs::path& scratch)> plant;
    std::string reason;  // the error's number and text in the message
};

void PrintTo(const PlantedLockCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenPlantedLock : public SchemagenMerge, public ::testing::WithParamInterface<PlantedLockCase> {};

// Sound: the lock file lies in a folder others may write. What someone
// planted under its name (a link to a file of theirs, a FIFO, a folder) is
// neither followed, nor waited on, nor written: the run is refused with the
// reason, names the lock file, status 1, and no merge starts.
TEST_P(SchemagenPlantedLock, IsRefusedAndLeftAsItIs) {
    PlaceMergeProgram();
    const fs::path lockFile = Temp() / "dbmerge.lock";
    GetParam().plant(lockFile, cdScratch_.path());
    const ProgramRun run = Run(Response());
    const std::vector<std::string> namesBefore = AllNames();

    const ProgramResult result = RunProgram(run);

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kTitle + GetParam().reason.substr(0, GetParam().reason.find('\n')) + "\nOpening " +
                              lockFile.string() + "\n" +
                              GetParam().reason.substr(GetParam().reason.find('\n') + 1) + "\n");
    EXPECT_EQ(AllNames(), namesBefore);
    EXPECT_THAT(Listing(Out()), IsEmpty());
    if (fs::exists(cdScratch_.path() / "target")) {
        EXPECT_EQ(ReadFile(cdScratch_.path() / "target"), "theirs\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenPlantedLock,
                         ::testing::Values(PlantedLockCase{"LinkToAnotherFile",
                                                           [](const fs::path& lock, const fs::path& scratch) {
                                                               WriteFile(scratch / "target", "theirs\n");
                                                               fs::create_symlink(scratch / "target", lock);
                                                           },
                                                           "Error : 40\nToo many levels of symbolic links"},
                                           PlantedLockCase{"DanglingLink",
                                                           [](const fs::path& lock, const fs::path& scratch) {
                                                               fs::create_symlink(scratch / "nowhere", lock);
                                                           },
                                                           "Error : 40\nToo many levels of symbolic links"},
                                           PlantedLockCase{"Fifo",
                                                           [](const fs::path& lock, const fs::path&) {
                                                               ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0);
                                                           },
                                                           "Error : 22\nNot a regular file"},
                                           PlantedLockCase{"Folder",
                                                           [](const fs::path& lock, const fs::path&) {
                                                               fs::create_directory(lock);
                                                           },
                                                           "Error : 22\nNot a regular file"}),
                         [](const auto& info) { return info.param.name; });

// --------------------------------------------------------------- the completion

struct CompletionCase {
    std::string name;
    std::map<std::string, std::string> switches;  // of the stand-in merge program
    bool earlierMerge;                            // a merge of the same files ran before
    int status;
    std::string problem;  // the message after the wait; empty: the summary follows
};

void PrintTo(const CompletionCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenCompletion : public SchemagenMerge, public ::testing::WithParamInterface<CompletionCase> {};

// Sound: the merge program's completion click is not taken on its word.
// Every merged file the parameter file names must be in the data folder and
// written by this merge before the summary is shown; else a message names the
// first that is not, and the run ends with status 1. A second click is passed
// over: one merge, one summary. The wait itself is said on standard error,
// when it starts and when it ends.
TEST_P(SchemagenCompletion, ShowsTheSummaryOnlyForMergedFilesWrittenByThisMerge) {
    const CompletionCase& c = GetParam();
    PlaceMergeProgram();
    if (c.earlierMerge) {
        const ProgramResult earlier = Schemagen(Response());
        ASSERT_EQ(earlier.status, 0) << earlier;
    }

    const ProgramResult result = Schemagen(Response(), c.switches);

    EXPECT_EQ(result.status, c.status) << result;
    std::string expectedErr = kWaitStarts;
    if (!c.problem.empty()) {
        const std::string problem =
            std::regex_replace(c.problem, std::regex("@DATA@"), (Cd() / "data").string());
        expectedErr += kTitle + "The DB Merger reported the end of the merge, but " + problem +
                       ".\n\nThe setup script HRDMOORA.LWS imports it. The merge log " + Temp().string() +
                       "/dbmerge.log may tell why. Correct the cause and click Create Scripts again.\n";
    }
    EXPECT_TRUE(result.err.starts_with(expectedErr)) << result.err;
    EXPECT_THAT(result.err.substr(std::min(result.err.size(), expectedErr.size())),
                ::testing::MatchesRegex(kWaitEnds));
    EXPECT_EQ(result.out, c.problem.empty() ? CdSummary("HRDMOORA.LWS") : "");
    EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenCompletion,
    ::testing::Values(
        CompletionCase{"MergedAndClickedOnce", {}, false, 0, ""},
        CompletionCase{"ClickedTwice", {{"ZTDFM_CLICKS", "2"}}, false, 0, ""},
        CompletionCase{"ClickedWithoutMerging",
                       {{"ZTDFM_NO_MERGE", "1"}},
                       false,
                       1,
                       "the merged data file @DATA@/HRENGS.DB is not there"},
        CompletionCase{"ClickedWithoutMergingOverAnEarlierMerge",
                       {{"ZTDFM_NO_MERGE", "1"}},
                       true,
                       1,
                       "the merged data file @DATA@/HRENGS.DB is as an earlier merge left it: this merge did "
                       "not write it"},
        CompletionCase{"ClickedTwiceWithoutMerging",
                       {{"ZTDFM_NO_MERGE", "1"}, {"ZTDFM_CLICKS", "2"}},
                       false,
                       1,
                       "the merged data file @DATA@/HRENGS.DB is not there"}),
    [](const auto& info) { return info.param.name; });

// --------------------------------------------------------------- a merge that cannot start

struct StartCase {
    std::string name;
    // The CD's merge program, a registration in the data home.
    std::function<void(const fs::path& cd, const fs::path& dataHome)> prepare;
    std::map<std::string, std::string> switches;
    std::string error;  // the message's lines after "Starting DB Merger", @CD@ for the CD
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenMergeStart : public SchemagenMerge, public ::testing::WithParamInterface<StartCase> {};

// Sound: a merge that cannot start says why in terms of the CD: the path of
// the merge program looked for, when that cannot be started, rather than
// "register its class" for a program that is not there. The setup script is
// still written, and a second message says that the merged data files it
// imports were not made; the run ends with status 1.
TEST_P(SchemagenMergeStart, NamesTheCauseAndSaysTheScriptsMergedFilesWereNotMade) {
    const StartCase& c = GetParam();
    c.prepare(Cd(), Home() / "data");

    const ProgramResult result = Schemagen(Response(), c.switches);

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, "");
    const std::string error = std::regex_replace(c.error, std::regex("@CD@"), Cd().string());
    EXPECT_EQ(result.err,
              kTitle + "Error : " + error + "\n" + kTitle +
                  "The setup script HRDMOORA.LWS is written, but the merged data files it imports "
                  "(HRENGS.DB, HRENGD.DB) were not made: the DB Merger did not start.\n\nCorrect the "
                  "cause and click Create Scripts again, or clear Merge DB Files to import each "
                  "application's own data files.\n");
    EXPECT_THAT(result.err, Not(HasSubstr("Run its server once with /RegisterOnly")));
    EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
    EXPECT_FALSE(fs::exists(Data("HRENGS.DB")));
}

const std::string kBelongsThere =
    "The CD's DB Merger belongs there: run with /RegisterOnly, it registers the class ZTDFM.Document that "
    "merges the data files.";

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenMergeStart,
    ::testing::Values(
        // The sample CD as it is.
        StartCase{"ProgramMissing",
                  [](const fs::path&, const fs::path&) {},
                  {},
                  "1001\nStarting DB Merger\nCannot start @CD@/bin/client/winx86/ztdfm.exe: No such file or "
                  "directory.\n" +
                      kBelongsThere},
        StartCase{"ProgramNotExecutable",
                  [](const fs::path& cd, const fs::path&) {
                      fs::permissions(PlaceMergeProgram(cd), fs::perms(0644));
                  },
                  {},
                  "1001\nStarting DB Merger\nCannot start @CD@/bin/client/winx86/ztdfm.exe: Permission "
                  "denied.\n" +
                      kBelongsThere},
        // A registration left by another CD names a server that has gone.
        StartCase{
            "ProgramMissingUnderAnOldRegistration",
            [](const fs::path&, const fs::path& dataHome) {
                fs::create_directories(dataHome / "zentrik/automation");
                WriteFile(dataHome / "zentrik/automation/ZTDFM.Document.ini",
                          "[Automation]\nClass=ZTDFM.Document\nServer=\"/nonexistent/ztdfm.exe\"\n");
            },
            {},
            "1002\nStarting DB Merger\nCannot start @CD@/bin/client/winx86/ztdfm.exe: No such file or "
            "directory.\n" +
                kBelongsThere +
                "\nThe server of \"ZTDFM.Document\", /nonexistent/ztdfm.exe, cannot be started: No such "
                "file or directory. Check that it is installed and can be run, and register it again."},
        StartCase{"RunMergeFails",
                  [](const fs::path& cd, const fs::path&) { PlaceMergeProgram(cd); },
                  {{"ZTDFM_FAIL", "RunMerge"}},
                  "1005\nStarting DB Merger\nRunMerge fails as the test switch ZTDFM_FAIL asks."}),
    [](const auto& info) { return info.param.name; });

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
