// Two runs with the same temporary folder share the one log name: each run's
// log must be whole, never the lines of both mixed in one file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/faults/HashfixFaults.h"

namespace schemagen::faults {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class HashfixLogLock : public HashfixFaults {
protected:
    HashfixLogLock() {
        for (const fs::path& folder : {in2(), out2()}) fs::create_directory(folder);
    }

    fs::path in2() const { return scratch_.path() / "in2"; }
    fs::path out2() const { return scratch_.path() / "out2"; }
    fs::path log() const { return temp() / "hashfix.log"; }

    ProgramRun Run(const fs::path& input, const fs::path& output) const {
        return {.program = HASHFIX_PATH,
                .arguments = {(input / "*.sqr").string(), output.string()},
                .environment = {{"TEMP", temp().string()}}};
    }

    static std::string Processing(const fs::path& input, const fs::path& output) {
        return "Processing *.sqr in " + input.string() + "/ to " + output.string();
    }
};

// Sound: a second run that starts while the first writes its log waits for
// it instead of emptying it; the first run's log stays whole to its end, and
// then the second run's log is whole, its lines and no one else's. Both runs
// end normally. Both are held under ptrace at known moments, so the case
// needs no timing: the first in the middle of a large file, the second once
// it has found the log taken and comes back for it.
TEST_F(HashfixLogLock, SecondRunWaitsForTheFirstRunsLog) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    WriteFile(in() / "big.sqr", ReportLines(4 * 1024 * 1024));
    WriteFile(in() / "z.sqr", "ZONE#\r\n");
    WriteFile(in2() / "b1.sqr", "BRANCH#\r\n");
    WriteFile(in2() / "b2.sqr", "BUDGET#\r\n");
    const fs::path firstScreen = scratch_.path() / "first.out";
    const fs::path secondScreen = scratch_.path() / "second.out";

    TracedProgram first(Run(in(), out()), firstScreen, firstScreen.string() + ".err");
    ASSERT_TRUE(first.RunUntil([&](pid_t, const auto&) { return TemporaryFileSize(out()) >= 256 * 1024; }))
        << "the first run ended before it was in the middle of big.sqr: " << ReadFile(firstScreen);
    EXPECT_THAT(LogLines(), ElementsAre(StartsWith("Opened Log File : "), Processing(in(), out()), "a.sqr"));

    TracedProgram second(Run(in2(), out2()), secondScreen, secondScreen.string() + ".err");
    int lockTries = 0;
    const bool waits = second.RunUntil([&](pid_t, const __ptrace_syscall_info& call) {
        return call.entry.nr == SYS_flock && ++lockTries == 2;
    });
    ASSERT_TRUE(waits) << "the second run never came back for the log: " << ReadFile(secondScreen);
    EXPECT_THAT(LogLines(), ElementsAre(StartsWith("Opened Log File : "), Processing(in(), out()), "a.sqr"));

    const int firstStatus = first.Release();
    ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << "status " << firstStatus;
    EXPECT_THAT(LogLines(), ElementsAre(StartsWith("Opened Log File : "), Processing(in(), out()), "a.sqr",
                                        "big.sqr", "z.sqr"));

    const int secondStatus = second.Release();
    ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << "status " << secondStatus;
    EXPECT_THAT(LogLines(),
                ElementsAre(StartsWith("Opened Log File : "), Processing(in2(), out2()), "b1.sqr", "b2.sqr"));
    EXPECT_THAT(ReadFile(secondScreen), StartsWith("working...\n" + Processing(in2(), out2())));
    EXPECT_THAT(ReadFile(firstScreen), HasSubstr("Completed. Processed 3 files, changed 3 files"));
}

// Sound: a run that does not get the log in a bounded time takes the screen
// for its log, with the usual message and the reason, and goes on to its
// summary (status 0); the log the other run holds is not touched.
TEST_F(HashfixLogLock, RunThatDoesNotGetTheLogTakesTheScreen) {
    WriteFile(in() / "a.sqr", "ACCOUNT#\r\n");
    const std::string othersLog = "Opened Log File : Mon Jan 05 07:03:09 2026\r\nanother run's log\r\n";
    WriteFile(log(), othersLog);
    const int holder = ::open(log().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    const ProgramResult result =
        Hashfix({inPath("*.sqr"), out().string()}, {.hangLimit = std::chrono::seconds(60)});
    ::close(holder);

    EXPECT_FALSE(result.hung) << result;
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_THAT(result.out, StartsWith("Error Opening Log File : " + log().string() +
                                       "\nAnother run of HASHFIX is writing it\nLog will be printed to screen"
                                       "Opened Log File : "));
    EXPECT_THAT(result.out,
                HasSubstr(Processing(in(), out()) + "\n" + Processing(in(), out()) + "\na.sqr\n"));
    EXPECT_THAT(result.out, HasSubstr("Completed. Processed 1 files, changed 1 files"));
    EXPECT_EQ(ReadFile(out() / "a.sqr"), "ACCOUNTN\r\n");
    EXPECT_EQ(ReadFile(log()), othersLog);
}

}  // namespace
}  // namespace schemagen::faults
