#include "setup/platform/Process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

using testing::ReadFile;
using testing::TempDir;
namespace fs = std::filesystem;

fs::path Script(const TempDir& dir, const std::string& name, const std::string& body) {
    const fs::path path = dir.Write(name, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// No child of this process is left to reap: nothing stays behind as a zombie.
bool NoChildLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Field n (from 3: after the pid and the name) of a /proc/<pid>/stat text.
std::string Field(const std::string& stat, int n) {
    std::istringstream in(stat.substr(stat.rfind(')') + 2));
    std::string word;
    for (int i = 3; i <= n; ++i) in >> word;
    return word;
}

TEST(StartDetachedTest, RunsTheProgramHiddenInASessionOfItsOwnWithItsArgumentsAndEnvironment) {
    TempDir dir;
    const fs::path out = dir.path() / "out";
    const fs::path program = Script(dir, "probe.sh",
                                    "a=$(readlink /proc/$$/fd/0) b=$(readlink /proc/$$/fd/1) "
                                    "c=$(readlink /proc/$$/fd/2)\n"
                                    "printf '%s\\n' \"$a\" \"$b\" \"$c\" > \"$1.fds\"\n"
                                    "printf '[%s]\\n' \"$@\" > \"$1.args\"\n"
                                    "printf '%s' \"$PROBE_VALUE\" > \"$1.env\"\n"
                                    "cat /proc/$$/stat > \"$1.stat\"\n");
    DetachedStart started =
        StartDetached({program.string(), {out.string(), "two  words", ""}, {{"PROBE_VALUE", "a b=c"}}});
    ASSERT_FALSE(started.error) << started.error->text;
    DetachedProcess process = std::move(started.process);
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForExit(std::chrono::seconds(20)));

    EXPECT_EQ(ReadFile(out.string() + ".fds"), "/dev/null\n/dev/null\n/dev/null\n");
    EXPECT_EQ(ReadFile(out.string() + ".args"),
              std::string("[").append(out.string()).append("]\n[two  words]\n[]\n"));
    EXPECT_EQ(ReadFile(out.string() + ".env"), "a b=c");
    const std::string stat = ReadFile(out.string() + ".stat");
    EXPECT_NE(Field(stat, 6), std::to_string(getsid(0))) << "not in a session of its own";
    EXPECT_NE(Field(stat, 4), std::to_string(getpid())) << "the program must not be a child of this process";
    EXPECT_TRUE(NoChildLeft());
}

TEST(StartDetachedTest, ReportsAProgramThatCannotBeExecuted) {
    TempDir dir;
    const fs::path plain = dir.Write("plain.exe", "not a program");
    const struct {
        fs::path program;
        int number;
    } cases[] = {
        {dir.path() / "missing.exe", ENOENT},
        {plain, EACCES},
        {dir.path(), EACCES},
    };
    for (const auto& c : cases) {
        const DetachedStart started = StartDetached({c.program.string(), {"/RegisterOnly"}, {}});
        ASSERT_TRUE(started.error) << c.program;
        EXPECT_EQ(started.error->number, c.number) << c.program;
        EXPECT_NE(started.error->text.find(c.program.string()), std::string::npos) << started.error->text;
        EXPECT_FALSE(started.process.Started());
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST(StartDetachedTest, WaitingForTheEndHasATimeLimit) {
    TempDir dir;
    const fs::path program = Script(dir, "sleeper.sh", "exec sleep 30\n");
    DetachedStart started = StartDetached({program.string(), {}, {}});
    ASSERT_FALSE(started.error) << started.error->text;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(started.process.WaitForExit(std::chrono::milliseconds(200)));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    // The id is the program's own, so it can be ended by it.
    ASSERT_GT(started.process.Id(), 0);
    ASSERT_EQ(kill(started.process.Id(), SIGKILL), 0);
    EXPECT_TRUE(started.process.WaitForExit(std::chrono::seconds(20)));
    EXPECT_TRUE(NoChildLeft());
}

}  // namespace
}  // namespace schemagen
