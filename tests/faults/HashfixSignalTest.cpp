// A run ended by a signal while it writes an output: the hidden temporary
// file goes, the previous copy stays, and whoever started the program sees
// the signal. The program is held at a system call under ptrace at the
// moment it is known to be mid-file, so the case needs no timing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <optional>

#include "tests/faults/HashfixFaults.h"
#include "tests/faults/HashfixReference.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;

// Sets a signal's action in the test process, whose children inherit it, and
// puts the earlier one back at the end of the scope.
class ScopedSignalAction {
public:
    ScopedSignalAction(int signalNumber, void (*action)(int))
        : signalNumber_(signalNumber), previous_(::signal(signalNumber, action)) {}
    ~ScopedSignalAction() { ::signal(signalNumber_, previous_); }
    ScopedSignalAction(const ScopedSignalAction&) = delete;
    ScopedSignalAction& operator=(const ScopedSignalAction&) = delete;

private:
    int signalNumber_;
    void (*previous_)(int);
};

// Sets the core file size limit of the test process, which a run started
// meanwhile inherits, and puts the earlier one back at the end of the scope:
// a signal that dumps core must not leave core files behind.
class ScopedNoCoreFiles {
public:
    ScopedNoCoreFiles() {
        ::getrlimit(RLIMIT_CORE, &previous_);
        const rlimit none{0, previous_.rlim_max};
        ::setrlimit(RLIMIT_CORE, &none);
    }
    ~ScopedNoCoreFiles() { ::setrlimit(RLIMIT_CORE, &previous_); }
    ScopedNoCoreFiles(const ScopedNoCoreFiles&) = delete;
    ScopedNoCoreFiles& operator=(const ScopedNoCoreFiles&) = delete;

private:
    rlimit previous_{};
};

struct SignalCase {
    std::string name;
    int signalNumber;
    bool ignoredAtStart = false;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class HashfixSignal : public HashfixFaults, public ::testing::WithParamInterface<SignalCase> {};

// Sound: a run ended in the middle of a file by any signal whose default
// action ends the program (sent by a user, a shell, a timer, a closed pipe,
// a resource limit or as a fault) removes that file's temporary copy and
// ends by the same signal (a shell shows 128 + its number); the previous
// copy stays as it was, the files before are complete, nothing behind is
// written. A signal that was ignored when the program started (SIGHUP under
// nohup, SIGPIPE under many a parent) stays ignored, and the run completes.
TEST_P(HashfixSignal, RemovesTheTemporaryFileAndEndsByTheSignal) {
    const SignalCase& c = GetParam();
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    const std::string big = ReportLines(4 * 1024 * 1024);
    WriteFile(in() / "big.sqr", big);
    WriteFile(in() / "z.sqr", "ZONE#\r\n");
    WriteFile(out() / "big.sqr", "the previous copy\r\n");
    const auto inputs = TreeFingerprints(in());
    const fs::path screen = scratch_.path() / "screen";
    const ScopedNoCoreFiles noCoreFiles;
    std::optional<ScopedSignalAction> ignored;
    if (c.ignoredAtStart) ignored.emplace(c.signalNumber, SIG_IGN);
    // A sanitizer's own handlers of the fault signals would report the signal
    // instead of letting the program take it, as it does in a plain build.
    TracedProgram program({.program = HASHFIX_PATH,
                           .arguments = {inPath("*.sqr"), out().string()},
                           .environment = {{"TEMP", temp().string()},
                                           {"ASAN_OPTIONS",
                                            "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                                            "handle_sigill=0:handle_abort=0"}}},
                          screen, screen.string() + ".err");
    ignored.reset();

    // One buffer of output written, most of the file still to come.
    const bool midFile =
        program.RunUntil([&](pid_t, const auto&) { return TemporaryFileSize(out()) >= 256 * 1024; });
    ASSERT_TRUE(midFile) << "the run ended before it was in the middle of big.sqr: " << ReadFile(screen);
    program.Signal(c.signalNumber);
    const int status = program.Release();

    EXPECT_EQ(TreeFingerprints(in()), inputs);
    EXPECT_EQ(CompareWithReference(in() / "a.sqr", out() / "a.sqr").mismatch, "");
    if (c.ignoredAtStart) {
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "big.sqr", "z.sqr"));
        EXPECT_EQ(CompareWithReference(in() / "big.sqr", out() / "big.sqr").mismatch, "");
        return;
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << ", screen: " << ReadFile(screen);
    EXPECT_EQ(128 + WTERMSIG(status), 128 + c.signalNumber);
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "big.sqr"));
    EXPECT_EQ(ReadFile(out() / "big.sqr"), "the previous copy\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, HashfixSignal,
    ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                      SignalCase{"HangUp", SIGHUP}, SignalCase{"Quit", SIGQUIT},
                      SignalCase{"BrokenPipe", SIGPIPE}, SignalCase{"User1", SIGUSR1},
                      SignalCase{"User2", SIGUSR2}, SignalCase{"Alarm", SIGALRM},
                      SignalCase{"VirtualAlarm", SIGVTALRM}, SignalCase{"Profiling", SIGPROF},
                      SignalCase{"CpuTimeLimit", SIGXCPU}, SignalCase{"Abort", SIGABRT},
                      SignalCase{"SegmentationFault", SIGSEGV}, SignalCase{"BusError", SIGBUS},
                      SignalCase{"FloatingPointError", SIGFPE}, SignalCase{"IllegalInstruction", SIGILL},
                      SignalCase{"Trap", SIGTRAP}, SignalCase{"BadSystemCall", SIGSYS},
                      SignalCase{"InputOutputPossible", SIGIO}, SignalCase{"PowerFailure", SIGPWR},
                      SignalCase{"StackFault", SIGSTKFLT}, SignalCase{"FirstRealTime", SIGRTMIN},
                      SignalCase{"LastRealTime", SIGRTMAX}, SignalCase{"HangUpUnderNohup", SIGHUP, true},
                      SignalCase{"BrokenPipeIgnoredByTheParent", SIGPIPE, true}),
    [](const auto& info) { return info.param.name; });

// Sound: the names of the files that a run put in place before a signal
// ended it are in the log, whole lines, although small files' names wait to
// be written a buffer at a time: here the run is held as it opens the third
// file, the first two in place and their names not yet written.
TEST_F(HashfixFaults, SignalLeavesTheLogNamingEveryFilePutInPlace) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    WriteFile(in() / "b.sqr", "BRANCH#\r\n");
    WriteFile(in() / "c.sqr", "CENTER#\r\n");
    const fs::path screen = scratch_.path() / "screen";
    TracedProgram program(HashfixRun({inPath("*.sqr"), out().string()}), screen, screen.string() + ".err");
    int renames = 0;
    const bool third = program.RunUntil([&](pid_t, const __ptrace_syscall_info& call) {
        const auto number = static_cast<long>(call.entry.nr);
#ifdef SYS_renameat
        if (number == SYS_renameat) ++renames;
#endif
        if (number == SYS_renameat2) ++renames;
        return renames == 2 && number == SYS_openat;
    });
    ASSERT_TRUE(third) << "the run never came to open c.sqr: " << ReadFile(screen);
    program.Signal(SIGTERM);
    const int status = program.Release();

    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "b.sqr"));
    EXPECT_THAT(LogLines(), ElementsAre(::testing::StartsWith("Opened Log File : "),
                                        ::testing::HasSubstr("Processing *.sqr"), "a.sqr", "b.sqr"));
    EXPECT_TRUE(ReadFile(temp() / "hashfix.log").ends_with("b.sqr\r\n"));
}

}  // namespace
}  // namespace schemagen::faults
