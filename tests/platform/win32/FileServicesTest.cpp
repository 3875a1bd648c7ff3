// The Win32 half's forms of the file services that tell what is there: the
// merge's lock, the stamp of a file, a file that may rightly be absent, a
// folder listing that fails, the program a start would meet, and the
// current folder.

#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "setup/platform/BoundedFile.h"
#include "setup/platform/FileChecks.h"
#include "setup/platform/FileLock.h"
#include "setup/platform/FileSearch.h"
#include "setup/platform/FileStamp.h"
#include "setup/platform/FileSystem.h"
#include "setup/platform/Utf8Paths.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string Utf8(const fs::path& path) {
    return Utf8FromPath(path);
}

TEST(FileLockOnWindows, OneHolderAtATimeAndTheNextOnceItIsReleased) {
    TempDir dir;
    const std::string lockFile = Utf8(dir.path() / "dbmerge.lock");
    FileLock first;
    ASSERT_EQ(first.TryTake(lockFile), FileLock::Outcome::Taken) << first.error().text;
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "dbmerge.lock"));

    FileLock second;
    EXPECT_EQ(second.TryTake(lockFile), FileLock::Outcome::HeldElsewhere);
    EXPECT_FALSE(second.held());

    first.Release();
    EXPECT_EQ(second.TryTake(lockFile), FileLock::Outcome::Taken) << second.error().text;
    // The lock file stays, empty: it is never written.
    second.Release();
    EXPECT_EQ(fs::file_size(dir.path() / "dbmerge.lock"), 0U);
}

TEST(FileLockOnWindows, RefusesAFolderInThePlaceOfTheLockFile) {
    TempDir dir;
    fs::create_directory(dir.path() / "dbmerge.lock");
    FileLock lock;
    EXPECT_EQ(lock.TryTake(Utf8(dir.path() / "dbmerge.lock")), FileLock::Outcome::Failed);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.error().text.empty());
}

// A file written anew or replaced under its name does not keep its stamp;
// a file left alone does.
TEST(FileStampOnWindows, ChangesWithTheContentAndWithTheFile) {
    TempDir dir;
    EXPECT_FALSE(StampOf(Utf8(dir.path() / "missing")));
    const std::string path = Utf8(dir.Write("data.txt", "one"));
    const std::optional<FileStamp> first = StampOf(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 3);
    EXPECT_NE(first->inode, 0U) << "the file index, which st_ino never gives here";
    EXPECT_EQ(StampOf(path), first);

    dir.Write("data.txt", "longer");
    const std::optional<FileStamp> rewritten = StampOf(path);
    ASSERT_TRUE(rewritten);
    EXPECT_NE(rewritten, first);
    EXPECT_EQ(rewritten->inode, first->inode);

    const std::string other = Utf8(dir.Write("other.txt", "longer"));
    ASSERT_TRUE(
        ::MoveFileExW(PathFromUtf8(other).c_str(), PathFromUtf8(path).c_str(), MOVEFILE_REPLACE_EXISTING));
    const std::optional<FileStamp> replaced = StampOf(path);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->inode, rewritten->inode);
}

// Only nothing under the name is absence; a folder in its place is a file
// that cannot be read.
TEST(ReadFileIfPresentOnWindows, TellsAMissingFileFromOneThatCannotBeRead) {
    TempDir dir;
    for (const fs::path& missing : {dir.path() / "none.ini", dir.path() / "no" / "such.ini"}) {
        const FileIfPresent read = ReadFileIfPresent(missing, 1024);
        EXPECT_TRUE(read.missing) << Utf8(missing);
        EXPECT_FALSE(read.bytes);
        EXPECT_TRUE(read.reason.empty()) << read.reason;
    }
    fs::create_directory(dir.path() / "folder.ini");
    const FileIfPresent folder = ReadFileIfPresent(dir.path() / "folder.ini", 1024);
    EXPECT_FALSE(folder.missing);
    EXPECT_EQ(folder.reason, "it is a folder, not a regular file");

    dir.Write("big.ini", std::string(2048, 'x'));
    const FileIfPresent big = ReadFileIfPresent(dir.path() / "big.ini", 1024);
    EXPECT_FALSE(big.missing);
    EXPECT_EQ(big.reason, "it is larger than 1 KiB");

    dir.Write("ok.ini", "[a]\r\n");
    EXPECT_EQ(ReadFileIfPresent(dir.path() / "ok.ini", 1024).bytes, "[a]\r\n");
}

TEST(ForEachMatchOnWindows, ListsNothingAndFailsNothingWhereNoFolderIsThere) {
    TempDir dir;
    dir.Write("a.ini", "");
    int seen = 0;
    const auto count = [&](std::string_view, bool, bool) { ++seen; };
    EXPECT_EQ(ForEachMatch(Utf8(dir.path() / "missing"), "*", {}, count), std::nullopt);
    EXPECT_EQ(ForEachMatch(Utf8(dir.path() / "a.ini"), "*", {}, count), std::nullopt);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(ForEachMatch(Utf8(dir.path()), "*", {}, count), std::nullopt);
    EXPECT_EQ(seen, 1);
}

// A folder that is there but cannot be opened for its listing is no empty
// folder. Another holder that shares nothing keeps the search out, as an
// access list that denies the listing would (which no root user meets).
TEST(ForEachMatchOnWindows, SaysWhyAFolderThatIsThereCannotBeListed) {
    TempDir dir;
    dir.Write("data/HRENGD1.DB", "");
    const std::wstring data = PathFromUtf8(Utf8(dir.path() / "data")).wstring();
    const HANDLE held = ::CreateFileW(data.c_str(), FILE_LIST_DIRECTORY, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << ::GetLastError();
    int seen = 0;
    const std::optional<std::string> failure =
        ForEachMatch(Utf8(dir.path() / "data"), "*", {}, [&](std::string_view, bool, bool) { ++seen; });
    ::CloseHandle(held);
    EXPECT_EQ(failure, "Permission denied");
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(ForEachMatch(Utf8(dir.path() / "data"), "*", {}, [&](std::string_view, bool, bool) { ++seen; }),
              std::nullopt);
    EXPECT_EQ(seen, 1);
}

TEST(StartRefusalOnWindows, NamesWhyNoProgramCanBeStarted) {
    TempDir dir;
    const std::optional<FileError> missing = StartRefusal(Utf8(dir.path() / "DBMERGE.EXE"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->number, ENOENT);
    fs::create_directory(dir.path() / "folder.exe");
    const std::optional<FileError> folder = StartRefusal(Utf8(dir.path() / "folder.exe"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->number, EACCES);
    EXPECT_FALSE(StartRefusal(Utf8(dir.Write("DBMERGE.EXE", "MZ"))));
}

TEST(CurrentFolderOnWindows, IsTheSystemsNameWithItsDrive) {
    TempDir dir;
    const fs::path before = fs::current_path();
    const fs::path inside = dir.path() / PathFromUtf8("Dossier \xc3\xa9t\xc3\xa9");
    fs::create_directory(inside);
    fs::current_path(inside);
    const std::string current = NativeFileSystem().CurrentFolder();
    const std::string systems = Utf8(fs::current_path());
    fs::current_path(before);
    EXPECT_EQ(current, systems);
    EXPECT_TRUE(fs::equivalent(PathFromUtf8(current), inside)) << current;
    ASSERT_GE(current.size(), 3U);
    EXPECT_EQ(current[1], ':');
}

}  // namespace
}  // namespace schemagen
