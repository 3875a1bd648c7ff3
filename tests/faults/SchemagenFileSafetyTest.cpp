// The files schemagen writes, on real runs of the built program in the
// response-file mode over copies of the sample CD: the setup script, which
// holds the access password, and the merge parameter file in the (often
// shared) temporary folder. Each case states what a sound run leaves under
// the final names, whatever the umask, a failure, a signal, a kill, a second
// run at the same time or a link planted there.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <algorithm>

#include "tests/faults/FaultSupport.h"

namespace schemagen::faults {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kPrevious = "REM - the previous setup script\r\n";

// The script with the creation date and time of its header left out.
std::string WithoutDate(const std::string& script) {
    const std::size_t start = script.find("\r\n") + 2;
    return script.substr(0, start) + script.substr(script.find("\r\n", start));
}

// Compares two scripts of megabytes; a failure names the first difference
// rather than printing both.
::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto diverge = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(diverge.first - actual.begin());
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at << ": \""
                                         << actual.substr(at, 60) << "\" instead of \"" << expected.substr(at, 60)
                                         << "\"";
}

class SchemagenFileSafety : public ::testing::Test, public SchemagenOnCd {
protected:
    fs::path Script() const { return Out() / "HRDMOORA.LWS"; }

    // Oracle, Demo, Payroll in US English (Human Resources comes along as its
    // base), into the scratch output folder.
    std::string Response(const std::string& parameters = "", bool merge = false) const {
        return SetupSection("ORACLE", "PY-ENG", merge) + "[Parameters]\n" + parameters;
    }

    ProgramResult Schemagen(const std::string& response, ProgramRun limits = {}) const {
        ProgramRun run = ResponseRun(response);
        run.fileSizeLimit = limits.fileSizeLimit;
        run.account = limits.account;
        return RunProgram(run);
    }

    // An input script of several megabytes, so that a run writes the setup
    // script in many pieces and can be caught in the middle of it.
    void MakeTheBaseInputScriptLarge() const {
        const fs::path script = Cd() / "scripts/HRENGD.LWS";
        std::string big = "set insert_data_once ZTHR_LARGE;\r\n";
        while (big.size() < 4 * 1024 * 1024) big += "insert into ZTHR_LARGE values ('a row of the large table');\r\n";
        WriteFile(script, big + "import *;\r\n" + ReadFile(script));
    }

    // The moment a run is in the middle of writing a file into the output
    // folder: a write to it once it holds `written` bytes.
    TracedProgram::Moment MidWrite(std::uintmax_t written = 256 * 1024) const {
        const fs::path folder = fs::canonical(Out());
        return [folder, written](pid_t pid, const __ptrace_syscall_info& call) {
            if (call.entry.nr != SYS_write) return false;
            const fs::path file = OpenFileOf(pid, static_cast<long long>(call.entry.args[0]));
            std::error_code ec;
            return file.parent_path() == folder && fs::file_size(file, ec) >= written && !ec;
        };
    }

    std::string Screen(const char* name) const { return ReadFile(cdScratch_.path() / name); }
};

// Sound: the script holds the access password in clear, so it is the owner's
// alone (0600) whatever the umask, also where it replaces a script that
// others could read.
TEST_F(SchemagenFileSafety, TheSetupScriptIsTheOwnersAloneWhateverTheUmask) {
    for (const mode_t mask : {mode_t{0000}, mode_t{0022}}) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << mask);
        WriteFile(Script(), kPrevious);
        fs::permissions(Script(), fs::perms(0666));
        // The run is forked from this process and takes its umask along.
        const ScopedUmask runsWith(mask);
        const ProgramResult result = Schemagen(Response("AccessPassword=SECRET\n"));

        ASSERT_EQ(result.status, 0) << result;
        EXPECT_EQ(result.out, CdSummary("HRDMOORA.LWS"));
        EXPECT_THAT(ReadFile(Script()), HasSubstr("ACCESSPSWD = 'SECRET'"));
        EXPECT_EQ(fs::status(Script()).permissions(), fs::perms(0600));
        EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
    }
}

struct FailedRunCase {
    std::string name;
    bool thirdInputScriptMissing;  // else a file size limit half way through the script
};

void PrintTo(const FailedRunCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenFailedRun : public SchemagenFileSafety, public ::testing::WithParamInterface<FailedRunCase> {};

// Sound: a run that fails part way reports the failure as ever, naming the
// input script in hand and the setup script's final name, and leaves the
// previous script byte for byte, with no temporary file beside it.
TEST_P(SchemagenFailedRun, LeavesThePreviousScriptAsItWas) {
    ProgramRun limits;
    std::string response = Response();
    std::string expectedError;
    if (GetParam().thirdInputScriptMissing) {
        // Human Resources, Benefits, then Payroll, whose input script is gone.
        response = SetupSection("ORACLE", "PY-ENG,BN-ENG");
        fs::remove(Cd() / "scripts/PYENGD.LWS");
        expectedError = "Zentrik Database Setup: Create Scripts File Error : 2\nNo such file or directory\n"
                        "Input file :  " + (Cd() / "scripts/PYENGD.LWS").string();
    } else {
        const ProgramResult whole = Schemagen(response);
        ASSERT_EQ(whole.status, 0) << whole;
        limits.fileSizeLimit = fs::file_size(Script()) / 2;
        expectedError = "Zentrik Database Setup: Create Scripts File Error : 27\nFile too large\n";
    }
    WriteFile(Script(), kPrevious);

    const ProgramResult result = Schemagen(response, limits);

    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, StartsWith(expectedError));
    EXPECT_THAT(result.err, HasSubstr("\nOutput file: " + Script().string() + "\n"));
    EXPECT_TRUE(SameText(ReadFile(Script()), kPrevious));
    EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
}

INSTANTIATE_TEST_SUITE_P(Table, SchemagenFailedRun,
                         ::testing::Values(FailedRunCase{"ThirdInputScriptMissing", true},
                                           FailedRunCase{"FileSizeLimit", false}),
                         [](const auto& info) { return info.param.name; });

struct SignalCase {
    std::string name;
    int signalNumber;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class SchemagenSignal : public SchemagenFileSafety, public ::testing::WithParamInterface<SignalCase> {};

// Sound: a run ended by a signal in the middle of writing the script ends by
// that signal (a shell shows 128 + its number) and leaves the previous script
// whole under its name. Every signal whose default action ends the program
// and that can be caught also takes the temporary file away, whoever sent
// it (a fault signal too: only a fault of the program's own leaves it);
// SIGKILL cannot be caught, so one may stay behind, beside the untouched
// script. The run is held at a write under ptrace, so no timing is involved.
TEST_P(SchemagenSignal, EndsByTheSignalAndLeavesThePreviousScript) {
    const int signalNumber = GetParam().signalNumber;
    MakeTheBaseInputScriptLarge();
    WriteFile(Script(), kPrevious);
    // The signals whose default action dumps the program's memory dump none
    // here; the sanitizers, which take the fault signals for their reports,
    // leave them to the program as any other build does.
    const rlimit noDump{0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noDump), 0);
    ProgramRun response = ResponseRun(Response());
    response.environment["ASAN_OPTIONS"] =
        "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";

    TracedProgram run(response, cdScratch_.path() / "stdout", cdScratch_.path() / "stderr");
    ASSERT_TRUE(run.RunUntil(MidWrite())) << "the run ended before it was in the middle of the script: "
                                          << Screen("stderr");
    run.Signal(signalNumber);
    const int status = run.Release();

    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << ", stderr: " << Screen("stderr");
    EXPECT_EQ(128 + WTERMSIG(status), 128 + signalNumber);
    EXPECT_EQ(Screen("stdout"), "");
    EXPECT_TRUE(SameText(ReadFile(Script()), kPrevious));
    if (signalNumber == SIGKILL) {
        const std::vector<std::string> names = Listing(Out());
        EXPECT_THAT(names, Contains("HRDMOORA.LWS"));
        EXPECT_LE(names.size(), 2u);
    } else {
        EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SchemagenSignal,
    ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                      SignalCase{"HangUp", SIGHUP}, SignalCase{"Kill", SIGKILL}, SignalCase{"Quit", SIGQUIT},
                      SignalCase{"User1", SIGUSR1}, SignalCase{"User2", SIGUSR2},
                      SignalCase{"Alarm", SIGALRM}, SignalCase{"BrokenPipe", SIGPIPE},
                      SignalCase{"VirtualAlarm", SIGVTALRM}, SignalCase{"Profiling", SIGPROF},
                      SignalCase{"Io", SIGIO}, SignalCase{"Power", SIGPWR},
                      SignalCase{"StackFault", SIGSTKFLT}, SignalCase{"CpuLimit", SIGXCPU},
                      SignalCase{"Abort", SIGABRT}, SignalCase{"RealTimeFirst", SIGRTMIN},
                      SignalCase{"RealTimeLast", SIGRTMAX}, SignalCase{"SentSegmentationFault", SIGSEGV},
                      SignalCase{"SentBusError", SIGBUS}, SignalCase{"SentArithmeticError", SIGFPE},
                      SignalCase{"SentIllegalInstruction", SIGILL}, SignalCase{"SentTrap", SIGTRAP},
                      SignalCase{"SentBadSystemCall", SIGSYS}),
    [](const auto& info) { return info.param.name; });

// Sound: two runs into one folder at the same time each write a whole script
// of their own, and the one that finishes last is the one in place, whole:
// never a mix. The first run is held in the middle of its script while the
// second runs from start to end.
TEST_F(SchemagenFileSafety, TwoRunsAtOnceLeaveOneWholeScript) {
    MakeTheBaseInputScriptLarge();
    const std::string first = Response("DatabaseName=FIRSTDB\n");
    const std::string second = Response("DatabaseName=SECONDDB\n");
    // What each writes when it runs alone.
    std::string alone[2];
    for (int i = 0; i < 2; ++i) {
        const ProgramResult result = Schemagen(i == 0 ? first : second);
        ASSERT_EQ(result.status, 0) << result;
        alone[i] = WithoutDate(ReadFile(Script()));
    }
    ASSERT_THAT(alone[0], HasSubstr("'FIRSTDB'"));
    ASSERT_THAT(alone[1], HasSubstr("'SECONDDB'"));

    TracedProgram held(ResponseRun(first, "first.rsp"), cdScratch_.path() / "stdout", cdScratch_.path() / "stderr");
    ASSERT_TRUE(held.RunUntil(MidWrite())) << Screen("stderr");
    const ProgramResult meanwhile = RunProgram(ResponseRun(second, "second.rsp"));
    ASSERT_EQ(meanwhile.status, 0) << meanwhile;
    EXPECT_TRUE(SameText(WithoutDate(ReadFile(Script())), alone[1]));
    const int status = held.Release();

    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Screen("stderr");
    EXPECT_TRUE(SameText(WithoutDate(ReadFile(Script())), alone[0]));
    EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
}

// Sound: a symbolic link planted at the setup script's name, or at
// datfiles.txt in the temporary folder, is replaced by the file itself; the
// file it points at (another user's) is never opened, let alone written. The
// merge program is not on this CD, so the run ends with its start error
// after both files were written.
TEST_F(SchemagenFileSafety, LinksPlantedAtTheFinalNamesAreReplacedNotFollowed) {
    const std::optional<Account> other = OrdinaryAccount();
    if (!other || !other->switchTo) GTEST_SKIP() << "needs root and the user 'nobody' to own the planted targets";
    const fs::path theirs = cdScratch_.path() / "theirs";
    fs::create_directory(theirs);
    const fs::path targets[] = {theirs / "their-script", theirs / "their-parameters"};
    for (const fs::path& target : targets) {
        WriteFile(target, "another user's file\n");
        GiveTo(target, *other);
    }
    fs::create_symlink(targets[0], Script());
    fs::create_symlink(targets[1], Temp() / "datfiles.txt");

    const ProgramResult result = Schemagen(Response("", true));

    EXPECT_THAT(result.err, HasSubstr("Starting DB Merger")) << result;
    for (const fs::path& target : targets) {
        EXPECT_EQ(ReadFile(target), "another user's file\n") << target;
        struct stat info {};
        ASSERT_EQ(::lstat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, other->uid);
    }
    EXPECT_FALSE(fs::is_symlink(Script()));
    EXPECT_THAT(ReadFile(Script()), StartsWith("REM - HRDMOORA.LWS\r\n"));
    EXPECT_EQ(fs::status(Script()).permissions(), fs::perms(0600));
    EXPECT_FALSE(fs::is_symlink(Temp() / "datfiles.txt"));
    EXPECT_THAT(ReadFile(Temp() / "datfiles.txt"), StartsWith((Cd() / "data").string() + "\r\n"));
    EXPECT_THAT(Listing(Out()), ElementsAre("HRDMOORA.LWS"));
}

}  // namespace
}  // namespace schemagen::faults
