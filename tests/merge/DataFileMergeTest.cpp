#include "setup/merge/DataFileMerge.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "setup/merge/MergeSession.h"
#include "setup/platform/Automation.h"
#include "setup/platform/FileLock.h"
#include "setup/scripts/CreateScripts.h"
#include "setup/state/PlatformProfile.h"
#include "setup/state/SetupState.h"
#include "tests/support/RecordingUiHost.h"
#include "tests/support/RunInChild.h"
#include "tests/support/ScratchFiles.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RecordingUiHost;
using testing::TempDir;

constexpr std::int32_t kMainWindow = 0x10020;  // frmDbPrompt
// WaitForClick compares incoming handles with this value, and the fixture passes the same constant
// to the merge program, so the two ends agree on which click means completion.
constexpr std::int32_t kBtnDat = 0x10044;      // btnDAT

// True when no child process exists at all, running or ended but unreaped. With WNOHANG, waitpid
// returns 0 while a child still runs and a process id when it has just reaped one; both give
// false. Reaping is a side effect, so a call that returned false can be followed by one that
// returns true.
bool NoChildLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Splits at line feeds and drops the carriage return before each, so files with either line ending
// compare alike. Empty lines are kept, which makes index i stand for line i + 1 of the file; a
// final line feed adds no extra element.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The parameter file of a merge of PY-ENG and PY-FRA on the sample CD (base
// product and product line HR), for the kind letters given.
std::string ExpectedParamFile(const std::string& dataDir, const std::string& logPrefix,
                              const std::string& kinds) {
    // The header is three lines: the data folder twice, then the log file. logPrefix already ends
    // in a slash, so the name is appended directly.
    std::string text = dataDir + "\r\n" + dataDir + "\r\n" + logPrefix + "dbmerge.log\r\n";
    // The kind is the outer loop and the language the inner one: "SD" yields the groups ENG S, FRA
    // S, ENG D, FRA D, in that order.
    for (const char kind : kinds) {
        for (const std::string language : {"ENG", "FRA"}) {
            const std::string k(1, kind);
            // A group opens with a line of two backslashes, then the merged file's name, then its
            // sources. For ENG and S that is HRENGS.DB, followed by HRENGS1.DB, PYENGS1.DB and
            // PYENGS2.DB.
            text += "\\\\\r\nHR" + language + k + ".DB\r\nHR" + language + k + "1.DB\r\nPY" + language + k +
                    "1.DB\r\nPY" + language + k + "2.DB\r\n";
        }
    }
    return text;
}

// A copy of the sample CD with the stand-in merge program in place, its own
// registration folder, and the main window's values as plain fields.
class DataFileMergeTest : public ::testing::Test {
protected:
    DataFileMergeTest() {
        fs::copy(fs::path(SCHEMAGEN_SOURCE_DIR) / "examples/cd", cd(), fs::copy_options::recursive);
        PlaceProgram("bin/client/winx86/ztdfm.exe");
        fs::create_directories(root.path() / "out");
        fs::create_directories(root.path() / "log");
        state.setupDir = (cd() / "setup").string();
        state.sourceRoot = cd().string();
        state.scriptsDir = (cd() / "scripts").string();
        state.dataDir = (cd() / "data").string();
        // This suffix makes the merge cover S and D groups; the system test overrides it with
        // "sys" before running the command.
        state.dbKindSuffix = "dmo";
        SetPlatform(state, "ORACLE", nullptr);
        state.upperCaseIds = true;
        outputDirText = (root.path() / "out").string();

        settings.handles = {kMainWindow, kBtnDat};
        // Registration is written below this folder, which lies in the test's temporary directory,
        // so one test's registration cannot be found by another. It is not the CD's own data
        // folder, which is cd/data.
        settings.automation.dataHome = (root.path() / "data").string();
        settings.automation.startLimit = 30s;
        settings.automation.callLimit = 30s;
        settings.automation.releaseLimit = 5s;
    }

    fs::path cd() const { return root.path() / "cd"; }
    // Ends in a slash because callers append file names to it directly.
    std::string LogPrefix() const { return (root.path() / "log").string() + "/"; }

    // Can be called again in the same test: missing folders are created anew and an existing
    // program is overwritten. The test that removes the bin folder relies on this to restore the
    // program for its next case.
    void PlaceProgram(const std::string& relative) const {
        const fs::path path = cd() / relative;
        fs::create_directories(path.parent_path());
        fs::copy_file(ZTDFM_BINARY, path, fs::copy_options::overwrite_existing);
    }

    // Runs the whole command for the given work list with the merge box checked. The fixture's
    // settings and outputDirText are read here, so a test has to change them before the call. It
    // may be called repeatedly in one test; state, host and run carry over from call to call
    // unless the test resets them.
    CreateScriptsOutcome CreateScripts(std::vector<std::string> entries) {
        CreateScriptsInput input;
        input.outputDirText = outputDirText;
        input.logDirText = (root.path() / "log").string();
        input.mergeChecked = true;
        input.createEntries = std::move(entries);
        input.params = {.dbName = "HRDMO",
                        .accessId = "SYSADM",
                        .accessPassword = "",
                        .connectId = "ZTUSER",
                        .tableStorageGroup = "ZTSGSPC",
                        .indexStorageGroup = "ZTSGIDX",
                        .tableOwner = "TABLEOWNER"};
        // Destroys the DataFileMerge of an earlier call and builds a new one from the current
        // settings. It is kept in the fixture because a test still asks it for LogPath() after the
        // command has returned.
        merge.emplace(settings);
        return RunCreateScripts(state, host, input, run, *merge);
    }

    // The host's wait: with a time limit on the session's descriptor, each
    // click dispatched to the control of its handle; btnDAT's runs the completion.
    MergeDispatch WaitForClick(std::chrono::milliseconds limit = 60s) {
        return WaitForMergeNotifications(state, limit, [&](std::int32_t handle) {
            clicked.push_back(handle);
            if (handle == kBtnDat) CompleteMerge(host, run, *merge, outputDirText);
        });
    }

    // Members are destroyed in reverse order of declaration. With the folder declared first,
    // state, and with it the merge server, is gone before the folder is.
    TempDir root;
    SetupState state;
    RecordingUiHost host;
    ScriptRunState run;
    DataFileMergeSettings settings;
    std::optional<DataFileMerge> merge;
    std::string outputDirText;  // txtLWSOutputDir
    std::vector<std::int32_t> clicked;
};

TEST_F(DataFileMergeTest, ADemoMergeRunsFromCreateScriptsToTheSummary) {
    // Source files are found whatever their case.
    fs::rename(cd() / "data/PYENGS2.DB", cd() / "data/pyengs2.db");
    settings.automation.serverEnvironment = {{"ZTDFM_DELAY_MS", "200"}};

    const CreateScriptsOutcome outcome = CreateScripts({"PY-ENG", "PY-FRA"});
    ASSERT_EQ(outcome.result, CreateScriptsResult::WrittenMerging);
    for (const MessageRequest& m : host.messages) ADD_FAILURE() << testing::Lines(m.text);
    EXPECT_TRUE(run.mergeActive);
    EXPECT_TRUE(host.busy) << "the pointer stays busy until the merge is complete";
    ASSERT_TRUE(state.mergeServer);
    EXPECT_GE(host.eventPasses, 12);
    EXPECT_EQ(state.dbKindSuffix, "dmo");
    EXPECT_TRUE(fs::exists(root.path() / "data/zentrik/automation/ZTDFM.Document.ini"));

    // Two kinds and two languages give four groups, the same count the log reports at the end of
    // the merge.
    EXPECT_EQ(ReadFile(LogPrefix() + "datfiles.txt"), ExpectedParamFile(state.dataDir, LogPrefix(), "SD"));

    // The setup script: one section per language, each pass imports the merged
    // file in the product-line form with a plain import block.
    ASSERT_EQ(run.lastScriptName, "HRDMOORA.LWS");
    const std::vector<std::string> lines = SplitLines(ReadFile(root.path() / "out/HRDMOORA.LWS"));
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("set input ", 0) == 0) inputs.push_back(lines[i]);
        // Looks at the two lines after each trace line, so the bound is asserted before they are
        // read. The number in the message, i + 2, is the one-based number of lines[i + 1].
        if (lines[i] == "set no trace;") {
            ASSERT_LT(i + 2, lines.size());
            EXPECT_EQ(lines[i + 1], "import *;") << "line " << i + 2;
            EXPECT_EQ(lines[i + 2], "");
        }
        EXPECT_NE(lines[i], "set ignore_dups;");
    }
    const std::string data = state.dataDir + "/";
    // The script goes by language first and kind second, the reverse of the parameter file's
    // order. It also names the merged files in lower case, while the merge writes them in upper
    // case.
    EXPECT_EQ(inputs, (std::vector<std::string>{
                          "set input " + data + "hrengs.db;", "set input " + data + "hrengd.db;",
                          "set input " + data + "hrfras.db;", "set input " + data + "hrfrad.db;"}));

    // The field is edited while the merge runs: the summary shows its text of the moment of completion.
    outputDirText = "/changed/Output";
    const MergeDispatch dispatch = WaitForClick();
    EXPECT_EQ(dispatch.clicks, 1);
    EXPECT_EQ(clicked, std::vector<std::int32_t>{kBtnDat});
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Loadwright Scripts Created");
    // The folder appears in upper case, and it is the edited text rather than the folder the
    // script was written to.
    EXPECT_EQ(host.messages[0].text,
              "SCHEMAGEN created the following Loadwright script files in /CHANGED/OUTPUT\r\rHRDMOORA.LWS");
    EXPECT_FALSE(run.mergeActive);
    EXPECT_FALSE(host.busy);

    // The stand-in joined each group's sources in order.
    const auto file = [&](const char* name) { return ReadFile(cd() / "data" / name); };
    // Comparing with the joined contents checks both that no source was left out and that their
    // order matches the parameter file. The last source carries the lower-case name given to it at
    // the start of the test.
    EXPECT_EQ(file("HRENGS.DB"), file("HRENGS1.DB") + file("PYENGS1.DB") + file("pyengs2.db"));
    EXPECT_EQ(file("HRFRAD.DB"), file("HRFRAD1.DB") + file("PYFRAD1.DB") + file("PYFRAD2.DB"));
    EXPECT_NE(ReadFile(LogPrefix() + "dbmerge.log").find("The merge is complete: 4 merged files."),
              std::string::npos);

    EXPECT_TRUE(MayCloseMainWindow(host, run));
    EXPECT_EQ(host.messages.size(), 1u) << "no question once the merge is over";
    // Releasing the server object ends its process, which has to happen before the check for
    // remaining children.
    state.mergeServer.reset();
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(DataFileMergeTest, ASystemMergeHasOnlySGroups) {
    state.dbKindSuffix = "sys";
    // The program is found whatever the case of its folders and name.
    fs::remove_all(cd() / "bin");
    // The bin folder was removed first, so this spelling is the one copy there is, and on a
    // case-sensitive file system an exact lookup would miss it.
    PlaceProgram("BIN/Client/WINX86/ZTDFM.EXE");

    ASSERT_EQ(CreateScripts({"PY-ENG", "PY-FRA"}).result, CreateScriptsResult::WrittenMerging);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadFile(LogPrefix() + "datfiles.txt"), ExpectedParamFile(state.dataDir, LogPrefix(), "S"));
    EXPECT_EQ(run.lastScriptName, "HRSYSORA.LWS");
    const std::string script = ReadFile(root.path() / "out/HRSYSORA.LWS");
    EXPECT_NE(script.find("set input " + state.dataDir + "/hrengs.db;"), std::string::npos);
    EXPECT_NE(script.find("set input " + state.dataDir + "/hrfras.db;"), std::string::npos);
    // Absence is checked in the script as well as on disk: a D import left in would name a merged
    // file that this merge does not produce.
    EXPECT_EQ(script.find("hrengd"), std::string::npos);

    EXPECT_EQ(WaitForClick().clicks, 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Loadwright Scripts Created");
    EXPECT_TRUE(fs::exists(cd() / "data/HRFRAS.DB"));
    EXPECT_FALSE(fs::exists(cd() / "data/HRFRAD.DB"));
}

TEST_F(DataFileMergeTest, AMissingSourceFileEndsTheCommandBeforeAnyObjectIsCreated) {
    // This is the last source of the last group, so everything before it gets written and the
    // failure comes as late as it can.
    fs::remove(cd() / "data/PYFRAD2.DB");
    run.mergeActive = true;  // an earlier merge still running keeps its mark

    ASSERT_EQ(CreateScripts({"PY-ENG", "PY-FRA"}).result, CreateScriptsResult::MergeEnded);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, kProgramTitle);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(host.messages[0].text, "Error : File Not Found\r\r" + state.dataDir +
                                         "/PYFRAD2.DB\r\rThis file must be installed before continuing.");
    const std::string expected = ExpectedParamFile(state.dataDir, LogPrefix(), "SD");
    // A source is checked before its name is written, so the file left behind is the complete text
    // cut just before PYFRAD2.DB; its last line is PYFRAD1.DB.
    EXPECT_EQ(ReadFile(LogPrefix() + "datfiles.txt"), expected.substr(0, expected.find("PYFRAD2.DB")));
    EXPECT_FALSE(state.mergeServer);
    EXPECT_TRUE(NoChildLeft()) << "no merge program was started as a server";
    EXPECT_EQ(state.dbKindSuffix, "dmo");
    EXPECT_FALSE(host.busy);
    // A missing source leaves the mark as it was, whereas a parameter file that cannot be written
    // clears it, as a later test shows.
    EXPECT_TRUE(run.mergeActive);
    EXPECT_FALSE(fs::exists(root.path() / "out/HRDMOORA.LWS"));
}

TEST_F(DataFileMergeTest, AMissingOrFailingMergeProgramIsReportedAndTheScriptStillWritten) {
    const struct {
        const char* name;
        bool removeProgram;
        const char* fail;  // ZTDFM_FAIL
        int number;
        const char* text;  // part of the error's text
    } cases[] = {
        {"missing", true, "", 1001, "winx86/ztdfm.exe: No such file or directory."},
        {"registration fails", false, "RegisterOnly", 1001, "/RegisterOnly"},
        {"RunMerge fails", false, "RunMerge", 1005, "RunMerge fails as the test switch ZTDFM_FAIL asks."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        settings.automation.dataHome = data.path().string();
        settings.automation.serverEnvironment = {{"ZTDFM_FAIL", c.fail}};
        PlaceProgram("bin/client/winx86/ztdfm.exe");
        if (c.removeProgram) fs::remove_all(cd() / "bin");
        host = RecordingUiHost();
        run = ScriptRunState();
        fs::remove(root.path() / "out/HRDMOORA.LWS");

        ASSERT_EQ(CreateScripts({"PY-ENG", "PY-FRA"}).result, CreateScriptsResult::WrittenMerging);
        ASSERT_EQ(host.messages.size(), 1u);
        const MessageRequest& m = host.messages[0];
        EXPECT_EQ(m.title, kProgramTitle);
        EXPECT_EQ(m.icon, MessageIcon::None);
        const std::string head = "Error : " + std::to_string(c.number) + "\nStarting DB Merger\n";
        EXPECT_EQ(m.text.substr(0, head.size()), head) << m.text;
        EXPECT_NE(m.text.find(c.text), std::string::npos) << m.text;
        EXPECT_EQ(m.text.find('\r'), std::string::npos);
        EXPECT_FALSE(host.busy);
        EXPECT_FALSE(run.mergeActive);
        EXPECT_EQ(run.lastScriptName, "HRDMOORA.LWS");
        EXPECT_TRUE(fs::exists(root.path() / "out/HRDMOORA.LWS"));

        // No summary follows, and closing does not ask.
        EXPECT_EQ(WaitForClick(300ms).clicks, 0);
        EXPECT_TRUE(MayCloseMainWindow(host, run));
        EXPECT_EQ(host.messages.size(), 1u);
        state.mergeServer.reset();
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(DataFileMergeTest, EveryAutomationStepIsAttemptedAfterAFailure) {
    // Makes one step before RunMerge fail, so the steps after it can show whether they were still
    // attempted.
    settings.automation.serverEnvironment = {{"ZTDFM_FAIL", "SetVisible"}};
    ASSERT_EQ(CreateScripts({"PY-ENG", "PY-FRA"}).result, CreateScriptsResult::WrittenMerging);
    ASSERT_EQ(host.messages.size(), 1u);
    // The first 30 characters: 12 for "Error : 1005", one line feed and 17 for "Starting DB
    // Merge".
    EXPECT_EQ(host.messages[0].text.substr(0, 30), "Error : 1005\nStarting DB Merge");
    // The mark is cleared by the reported error even though the program goes on to merge, so it
    // does not tell whether a click may still arrive.
    EXPECT_FALSE(run.mergeActive);
    // ParamFileName, the handles and RunMerge still went to the program, which merges and clicks.
    EXPECT_EQ(WaitForClick().clicks, 1);
    EXPECT_EQ(clicked, std::vector<std::int32_t>{kBtnDat});
    EXPECT_TRUE(fs::exists(cd() / "data/HRENGS.DB"));
}

TEST_F(DataFileMergeTest, ClosingDuringAMergeAsksAndNoKeepsTheWindow) {
    settings.automation.serverEnvironment = {{"ZTDFM_NEVER_COMPLETE", "1"}};
    ASSERT_EQ(CreateScripts({"PY-ENG", "PY-FRA"}).result, CreateScriptsResult::WrittenMerging);
    ASSERT_TRUE(run.mergeActive);

    host.AnswerNext(MessageResult::No);
    EXPECT_FALSE(MayCloseMainWindow(host, run));
    ASSERT_EQ(host.messages.size(), 1u);
    const MessageRequest& question = host.messages[0];
    EXPECT_EQ(question.title, kProgramTitle);
    EXPECT_EQ(question.icon, MessageIcon::Stop);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(question.defaultButton, MessageResult::No);
    EXPECT_EQ(question.text,
              "The Database Merge Process is still Active.\rCancelling now will Abort this Process.\r"
              "Are you sure you want to end this Process?");
    EXPECT_TRUE(run.mergeActive);
    EXPECT_NE(MergeNotificationSource(state), nullptr) << "the merge goes on";

    host.AnswerNext(MessageResult::Yes);
    EXPECT_TRUE(MayCloseMainWindow(host, run));
    EXPECT_EQ(host.messages.size(), 2u);
    // The program ends: releasing the object ends the merge program with it.
    const int server = state.mergeServer->ProcessId();
    state = SetupState();
    EXPECT_TRUE(NoChildLeft());
    EXPECT_EQ(kill(server, 0), -1);
}

TEST_F(DataFileMergeTest, AMergeProgramThatEndsDuringTheMergeIsReported) {
    settings.automation.serverEnvironment = {{"ZTDFM_FAIL", "Merge"}};
    ASSERT_EQ(CreateScripts({"PY-ENG", "PY-FRA"}).result, CreateScriptsResult::WrittenMerging);
    ASSERT_TRUE(run.mergeActive);
    const MergeDispatch dispatch = WaitForClick();
    EXPECT_EQ(dispatch.clicks, 0);
    ASSERT_TRUE(dispatch.serverEnded);
    EXPECT_EQ(MergeNotificationSource(state), nullptr) << "nothing left to watch";
    EXPECT_TRUE(NoChildLeft());

    MergeProgramEnded(host, run, *merge);
    EXPECT_FALSE(run.mergeActive);
    EXPECT_FALSE(host.busy);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find(LogPrefix() + "dbmerge.log"), std::string::npos);
    EXPECT_NE(ReadFile(LogPrefix() + "dbmerge.log").find("the merge fails as ZTDFM_FAIL asks"),
              std::string::npos);
    EXPECT_TRUE(MayCloseMainWindow(host, run));
}

TEST_F(DataFileMergeTest, AParameterFileThatCannotBeWrittenEndsTheCommand) {
    const fs::path param = root.path() / "log/datfiles.txt";
    const struct {
        const char* name;
        const char* verb;
        int number;
        rlim_t fileSizeLimit;  // 0: none
    } cases[] = {{"a folder", "Opening", EISDIR, 0}, {"a file size limit", "Writing", EFBIG, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(param);
        if (c.number == EISDIR) fs::create_directory(param);
        host = RecordingUiHost();
        run.mergeActive = true;

        // Run in a child, so that the limit does not reach this process; the
        // child reports what differs from the expected outcome.
        const testing::ChildOutcome child = testing::RunInChild([&] {
            if (c.fileSizeLimit != 0) {
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::string differs;
            if (CreateScripts({"PY-ENG", "PY-FRA"}).result != CreateScriptsResult::MergeEnded) differs += "result; ";
            const std::string expected = "Error : " + std::to_string(c.number) + "\r" + c.verb + " " +
                                         param.string() + "\r" + std::strerror(c.number);
            if (host.messages.size() != 1 || host.messages[0].text != expected) differs += "message; ";
            if (run.mergeActive || host.busy || state.dbKindSuffix != "dmo" || state.mergeServer)
                differs += "state; ";
            if (fs::exists(root.path() / "out/HRDMOORA.LWS")) differs += "a setup script; ";
            return differs;
        });
        EXPECT_TRUE(child.returned());
        EXPECT_EQ(child.report, "");
        // A parameter file that could not be written whole is not left behind,
        // nor its temporary file; only the merge's lock file stays.
        if (c.number != EISDIR) {
            EXPECT_EQ(testing::Listing(root.path() / "log"), std::vector<std::string>{"dbmerge.lock"});
        }
    }
}

// The log folder is often the shared temporary folder: a link planted at the
// parameter file's name is replaced by the file, and what it points at is
// never written.
TEST_F(DataFileMergeTest, ALinkPlantedAtTheParameterFileIsReplacedNotFollowed) {
    const fs::path param = root.path() / "log/datfiles.txt";
    const fs::path target = root.Write("someone-elses-file", "not yours\n");
    fs::create_symlink(target, param);

    ASSERT_EQ(CreateScripts({"PY-ENG", "PY-FRA"}).result, CreateScriptsResult::WrittenMerging);
    EXPECT_EQ(WaitForClick().clicks, 1);

    // Checked before the content, since reading through a link that was still there would also
    // give the expected text.
    EXPECT_FALSE(fs::is_symlink(param));
    EXPECT_EQ(ReadFile(param), ExpectedParamFile(state.dataDir, LogPrefix(), "SD"));
    EXPECT_EQ(ReadFile(target), "not yours\n");
}

TEST_F(DataFileMergeTest, TheNextMergeReplacesTheObjectOfTheLastOne) {
    // Keeps the first merge unfinished, so that the second command meets a server that is still
    // running.
    settings.automation.serverEnvironment = {{"ZTDFM_NEVER_COMPLETE", "1"}};
    ASSERT_EQ(CreateScripts({"PY-ENG", "PY-FRA"}).result, CreateScriptsResult::WrittenMerging);
    ASSERT_TRUE(state.mergeServer);
    const int first = state.mergeServer->ProcessId();

    // The switch has to be taken away again, or the second merge would not click either.
    settings.automation.serverEnvironment = {};
    // Nothing is released by hand in between: the command itself has to replace the server in
    // state.
    ASSERT_EQ(CreateScripts({"PY-ENG"}).result, CreateScriptsResult::WrittenMerging);
    ASSERT_TRUE(state.mergeServer);
    EXPECT_NE(state.mergeServer->ProcessId(), first);
    EXPECT_EQ(kill(first, 0), -1) << "the first merge program has ended and was reaped";
    EXPECT_EQ(WaitForClick().clicks, 1);
    // The one message is the second merge's summary; replacing the first merge reports nothing.
    EXPECT_EQ(host.messages.size(), 1u);
}

// The log folder is held from before the parameter file is written until the
// merge has ended (here: completed), so that no other run merges through it
// meanwhile; one that tries is refused before it starts or writes anything.
TEST_F(DataFileMergeTest, TheLogFolderIsHeldFromTheStartToTheEndOfTheMerge) {
    const std::string lockFile = LogPrefix() + "dbmerge.lock";
    FileLock otherRun;
    ASSERT_EQ(otherRun.TryTake(lockFile), FileLock::Outcome::Taken);
    ASSERT_EQ(CreateScripts({"PY-ENG", "PY-FRA"}).result, CreateScriptsResult::MergeEnded);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("Another merge through the log folder " +
                                         (root.path() / "log").string() + " is running."),
              std::string::npos)
        << host.messages[0].text;
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(testing::Listing(root.path() / "log"), std::vector<std::string>{"dbmerge.lock"});
    EXPECT_FALSE(fs::exists(root.path() / "data/zentrik")) << "the merge program was started";
    EXPECT_FALSE(state.mergeServer);
    otherRun.Release();

    host = RecordingUiHost();
    settings.automation.serverEnvironment = {{"ZTDFM_DELAY_MS", "200"}};
    ASSERT_EQ(CreateScripts({"PY-ENG", "PY-FRA"}).result, CreateScriptsResult::WrittenMerging);
    ASSERT_TRUE(run.mergeActive);
    EXPECT_EQ(otherRun.TryTake(lockFile), FileLock::Outcome::HeldElsewhere) << "during the merge";
    EXPECT_EQ(WaitForClick().clicks, 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Loadwright Scripts Created");
    EXPECT_EQ(otherRun.TryTake(lockFile), FileLock::Outcome::Taken) << "after the merge";
}

// The completion is checked, not believed: a merged file that is missing, or
// that stands as it stood before the merge, is named instead of the summary,
// and the log folder is free again.
TEST_F(DataFileMergeTest, ACompletionWithoutTheMergedFilesNamesTheFirstMissing) {
    settings.automation.serverEnvironment = {{"ZTDFM_NO_MERGE", "1"}};
    ASSERT_EQ(CreateScripts({"PY-ENG"}).result, CreateScriptsResult::WrittenMerging);
    EXPECT_EQ(WaitForClick().clicks, 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "The DB Merger reported the end of the merge, but the merged data file " + state.dataDir +
                  "/HRENGS.DB is not there.\r\rThe setup script HRDMOORA.LWS imports it. The merge log " +
                  LogPrefix() +
                  "dbmerge.log may tell why. Correct the cause and click Create Scripts again.");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(run.mergeActive);
    EXPECT_FALSE(host.busy);
    FileLock next;
    EXPECT_EQ(next.TryTake(LogPrefix() + "dbmerge.lock"), FileLock::Outcome::Taken);
}

}  // namespace
}  // namespace schemagen
