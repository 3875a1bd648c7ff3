// A run ended by a signal while it writes an output: the hidden temporary
// file goes, the previous copy stays, and whoever started the program sees
// the signal. The program is held at a system call under ptrace at the
// moment it is known to be mid-file, so the case needs no timing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <optional>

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
    const fs::path screen = scratch_.path() / "screen";
    std::optional<ScopedSignalAction> ignored;
    if (c.ignoredAtStart) ignored.emplace(c.signalNumber, SIG_IGN);
    TracedProgram program({.program = HASHFIX_PATH,
                           .arguments = {inPath("*.sqr"), out().string()},
                           .environment = {{"TEMP", temp().string()}}},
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

INSTANTIATE_TEST_SUITE_P(Table, HashfixSignal,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"HangUp", SIGHUP},
                                           SignalCase{"HangUpUnderNohup", SIGHUP, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace schemagen::faults
