#include <gtest/gtest.h>

#include "setup/platform/FileSystem.h"
#include "setup/platform/ShortPath.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST(GetShortPath, IsThePathItselfWhenItExists) {
    testing::TempDir dir;
    const std::string file = dir.Write("MY CD/SETUP/SETUP.EXE", "").string();
    const std::string folder = (dir.path() / "MY CD").string();
    for (const std::string& path : {file, folder}) {
        const ShortPathResult result = GetShortPath(path);
        EXPECT_TRUE(result.ok()) << path;
        EXPECT_EQ(result.path, path);
    }
}
#endif

TEST(GetShortPath, IsError53WhenThePathIsMissing) {
    testing::TempDir dir;
    for (const std::string& path : {(dir.path() / "NO CD/SETUP.EXE").string(), std::string()}) {
        const ShortPathResult result = GetShortPath(path);
        EXPECT_FALSE(result.ok()) << path;
        EXPECT_EQ(result.errorNumber, 53);
        EXPECT_EQ(result.errorText, "File not found");
    }
}

TEST(NativeFileSystem, TellsFoldersFromFilesAndCreatesOneLevel) {
    testing::TempDir dir;
    NativeFileSystem fs;
    const std::string file = dir.Write("a.txt", "x").string();
    EXPECT_TRUE(fs.FolderExists(dir.path().string()));
    EXPECT_FALSE(fs.FolderExists(file));
    EXPECT_FALSE(fs.FolderExists(""));

    const std::string fresh = (dir.path() / "log").string();
    EXPECT_TRUE(fs.CreateFolder(fresh));
    EXPECT_TRUE(fs.FolderExists(fresh));
    EXPECT_FALSE(fs.CreateFolder((dir.path() / "no/such/parent").string()));
    EXPECT_FALSE(fs.FolderExists((dir.path() / "no").string()));
}

}  // namespace
}  // namespace schemagen
