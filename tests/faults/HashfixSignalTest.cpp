// A run ended by a signal while it writes an output: the hidden temporary
// file goes, the previous copy stays, and whoever started the program sees
// the signal. The program is held at a system call under ptrace at the
// moment it is known to be mid-file, so the case needs no timing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/faults/HashfixFaults.h"
#include "tests/faults/HashfixReference.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;

// Size of the temporary file in the folder, or -1 while there is none.
long long TemporaryFileSize(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.path().filename().string().starts_with(".hashfix-")) continue;
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0) return info.st_size;
    }
    return -1;
}

struct InterruptedRun {
    bool reachedMidFile = false;  // the signal was sent while the temporary file held this much
    int waitStatus = 0;
    std::string failure;  // why the run could not be made as planned
};

// Runs hashfix and stops it at the first system call after its temporary
// file in outFolder holds at least `written` bytes, sends it the signal and
// lets it go on. With ignoreAtStart the signal is ignored when the program
// starts, as under nohup.
InterruptedRun RunAndSignalMidFile(const std::vector<std::string>& arguments, const fs::path& tempFolder,
                                   const fs::path& outFolder, const fs::path& screenFile, long long written,
                                   int signalNumber, bool ignoreAtStart) {
    InterruptedRun result;
    std::vector<std::string> args{HASHFIX_PATH};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string tempVariable = "TEMP=" + tempFolder.string();
    char* envp[] = {tempVariable.data(), nullptr};

    const pid_t child = ::fork();
    if (child < 0) return {false, 0, "fork failed"};
    if (child == 0) {
        const int screen = ::open(screenFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (screen < 0) ::_exit(126);
        ::dup2(screen, STDOUT_FILENO);
        ::dup2(screen, STDERR_FILENO);
        ::signal(signalNumber, ignoreAtStart ? SIG_IGN : SIG_DFL);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
        ::execve(argv[0], argv.data(), envp);
        ::_exit(127);
    }
    int status = 0;
    // The first stop is at the start of the new program.
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        result.waitStatus = status;
        result.failure = "the program did not start under ptrace (status " + std::to_string(status) + ")";
        return result;
    }
    // A program that starts itself again (as a sanitizer run-time may) stops
    // at an event, not with a signal that would end it.
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    int passOn = 0;  // a signal of the program's own, handed on at the next step
    while (true) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, passOn) != 0) {
            result.failure = std::string("ptrace: ") + std::strerror(errno);
            break;
        }
        passOn = 0;
        if (::waitpid(child, &status, 0) != child) {
            result.failure = "waitpid failed";
            break;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            result.waitStatus = status;
            return result;  // ended before it was mid-file
        }
        if (status >> 16 != 0) continue;  // an event stop
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            passOn = WSTOPSIG(status);
            continue;
        }
        if (TemporaryFileSize(outFolder) >= written) {
            // Pending while the program is held; delivered as soon as the
            // system call it stands at is done.
            ::kill(child, signalNumber);
            ::ptrace(PTRACE_DETACH, child, nullptr, 0);
            result.reachedMidFile = true;
            break;
        }
    }
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.waitStatus = status;
    return result;
}

struct SignalCase {
    std::string name;
    int signalNumber;
    bool ignoredAtStart = false;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class HashfixSignal : public HashfixFaults, public ::testing::WithParamInterface<SignalCase> {};

// Sound: a run ended by SIGINT, SIGTERM or SIGHUP in the middle of a file
// removes that file's temporary copy and ends by the same signal (a shell
// shows 128 + its number); the previous copy stays as it was, the files
// before are complete, nothing behind is written. A signal that was ignored
// when the program started (nohup) stays ignored, and the run completes.
TEST_P(HashfixSignal, RemovesTheTemporaryFileAndEndsByTheSignal) {
    const SignalCase& c = GetParam();
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    const std::string big = ReportLines(4 * 1024 * 1024);
    WriteFile(in() / "big.sqr", big);
    WriteFile(in() / "z.sqr", "ZONE#\r\n");
    WriteFile(out() / "big.sqr", "the previous copy\r\n");
    const auto inputs = TreeFingerprints(in());
    // One buffer of output written, most of the file still to come.
    constexpr long long kWritten = 256 * 1024;

    const InterruptedRun run =
        RunAndSignalMidFile({inPath("*.sqr"), out().string()}, temp(), out(), scratch_.path() / "screen",
                            kWritten, c.signalNumber, c.ignoredAtStart);

    ASSERT_EQ(run.failure, "");
    ASSERT_TRUE(run.reachedMidFile) << "the run ended before it was in the middle of big.sqr: "
                                    << Contents(scratch_.path() / "screen");
    EXPECT_EQ(TreeFingerprints(in()), inputs);
    EXPECT_EQ(CompareWithReference(in() / "a.sqr", out() / "a.sqr").mismatch, "");
    if (c.ignoredAtStart) {
        ASSERT_TRUE(WIFEXITED(run.waitStatus)) << "status " << run.waitStatus;
        EXPECT_EQ(WEXITSTATUS(run.waitStatus), 0);
        EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "big.sqr", "z.sqr"));
        EXPECT_EQ(CompareWithReference(in() / "big.sqr", out() / "big.sqr").mismatch, "");
        return;
    }
    ASSERT_TRUE(WIFSIGNALED(run.waitStatus))
        << "status " << run.waitStatus << ", screen: " << Contents(scratch_.path() / "screen");
    EXPECT_EQ(128 + WTERMSIG(run.waitStatus), 128 + c.signalNumber);
    EXPECT_THAT(Listing(out()), ElementsAre("a.sqr", "big.sqr"));
    EXPECT_EQ(Contents(out() / "big.sqr"), "the previous copy\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, HashfixSignal,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"HangUp", SIGHUP},
                                           SignalCase{"HangUpUnderNohup", SIGHUP, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace schemagen::faults
