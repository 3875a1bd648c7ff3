#include "setup/platform/FileLock.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/RunInChild.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::RunInChild;
using testing::TempDir;

class FileLockTest : public ::testing::Test {
protected:
    std::string LockFile() const { return (dir.path() / "dbmerge.lock").string(); }
    TempDir dir;
};

// One holder at a time, whoever asks; the lock file is made once, empty, as
// any new file (0666 less the umask), and stays when the lock is released.
TEST_F(FileLockTest, OneHolderAtATimeAndTheNextOnceItIsReleased) {
    const mode_t previous = ::umask(022);
    FileLock first;
    const FileLock::Outcome taken = first.TryTake(LockFile());
    ::umask(previous);
    ASSERT_EQ(taken, FileLock::Outcome::Taken) << first.error().text;
    EXPECT_EQ(fs::status(LockFile()).permissions(), fs::perms(0644));

    FileLock second;
    EXPECT_EQ(second.TryTake(LockFile()), FileLock::Outcome::HeldElsewhere);
    EXPECT_FALSE(second.held());
    // Another program asks the same way.
    const ChildOutcome other = RunInChild([&] {
        FileLock theirs;
        return theirs.TryTake(LockFile()) == FileLock::Outcome::HeldElsewhere ? std::string() : "taken";
    });
    EXPECT_EQ(other.report, "");

    first.Release();
    EXPECT_EQ(second.TryTake(LockFile()), FileLock::Outcome::Taken);
    EXPECT_TRUE(fs::exists(LockFile()));
    EXPECT_EQ(fs::file_size(LockFile()), 0u);
}

// In a shared folder (sticky, writable by all) the lock file another user
// made is taken as it is: opened read-only, never written, never replaced.
TEST_F(FileLockTest, AnotherUsersLockFileInASharedFolderIsTakenAsItIs) {
    const passwd* nobody = ::getuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (nobody == nullptr) GTEST_SKIP() << "needs root and the user 'nobody'";
    fs::permissions(dir.path(), fs::perms(01777));
    {
        FileLock made;
        ASSERT_EQ(made.TryTake(LockFile()), FileLock::Outcome::Taken);
    }
    fs::permissions(LockFile(), fs::perms(0644));
    struct stat before {};
    ASSERT_EQ(::stat(LockFile().c_str(), &before), 0);

    const ChildOutcome child = RunInChild([&]() -> std::string {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) return "cannot become nobody";
        FileLock theirs;
        if (theirs.TryTake(LockFile()) != FileLock::Outcome::Taken) return theirs.error().text;
        return "";
    });
    EXPECT_TRUE(child.returned());
    EXPECT_EQ(child.report, "");
    struct stat after {};
    ASSERT_EQ(::stat(LockFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_size, 0);
}

}  // namespace
}  // namespace schemagen
