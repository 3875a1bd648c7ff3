#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "setup/platform/FileSystem.h"
#include "setup/platform/ShortPath.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST(GetShortPath, IsThePathItselfWhenItExistsWithoutABlank) {
    testing::TempDir dir;
    const std::string file = dir.Write("CD7/SETUP/SETUP.EXE", "").string();
    const std::string folder = (dir.path() / "CD7").string();
    for (const std::string& path : {file, folder}) {
        const ShortPathResult result = GetShortPath(path);
        EXPECT_TRUE(result.ok()) << path;
        EXPECT_EQ(result.path, path);
    }
}
#endif

// A missing path is simply not found; one that exists but holds a blank has no
// form the setup script can carry, and the reason says what to do.
TEST(GetShortPath, IsError53WhenThePathIsMissingOrHoldsABlank) {
    testing::TempDir dir;
    [[maybe_unused]] const std::string blank = dir.Write("MY CD/SETUP/SETUP.EXE", "").string();
    const struct {
        std::string path;
        bool reason;
    } cases[] = {
        {(dir.path() / "NO CD/SETUP.EXE").string(), false},
        {(dir.path() / "NOCD/SETUP.EXE").string(), false},
        {"", false},
#ifndef _WIN32
        // Windows has a short form for these.
        {blank, true},
        {(dir.path() / "MY CD").string(), true},
#endif
    };
    for (const auto& c : cases) {
        const ShortPathResult result = GetShortPath(c.path);
        EXPECT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.errorNumber, 53);
        EXPECT_EQ(result.errorText, "File not found");
        if (c.reason) {
            EXPECT_EQ(
                result.reason,
                "The path holds a blank, which the setup script's lines cannot carry, and this system has "
                "no short form of it without one: make a link to the CD at a path without blanks (ln -s) "
                "and start the program through the link.");
        } else {
            EXPECT_EQ(result.reason, "") << c.path;
        }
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

#ifndef _WIN32
// POSIX only: the shell's PWD and links (the Win32 form: tests/platform/win32).
// The shell's name of the current folder is taken only when it names this very
// folder plainly; through a link it keeps the link's name.
TEST(CurrentFolderOfProcess, TakesTheShellsNameOfThisFolderOnly) {
    testing::TempDir dir;
    dir.Write("real/x", "");
    const std::filesystem::path real = std::filesystem::canonical(dir.path() / "real");
    const std::filesystem::path link = dir.path() / "link";
    std::filesystem::create_directory_symlink(real, link);
    const std::filesystem::path before = std::filesystem::current_path();
    const char* pwd = std::getenv("PWD");
    const std::string savedPwd = pwd ? pwd : "";
    std::filesystem::current_path(link);

    const struct {
        std::string pwd;  // empty: unset
        std::string expected;
    } cases[] = {
        {link.string(), link.string()},
        {"", real.string()},
        // Another folder, a relative name, "." or ".." in it: the system's own name.
        {dir.path().string(), real.string()},
        {"link", real.string()},
        {link.string() + "/.", real.string()},
        {(link / "../link").string(), real.string()},
    };
    for (const auto& c : cases) {
        if (c.pwd.empty()) {
            ::unsetenv("PWD");
        } else {
            ::setenv("PWD", c.pwd.c_str(), 1);
        }
        EXPECT_EQ(CurrentFolderOfProcess(), c.expected) << "PWD=" << c.pwd;
    }
    std::filesystem::current_path(before);
    if (pwd) {
        ::setenv("PWD", savedPwd.c_str(), 1);
    } else {
        ::unsetenv("PWD");
    }
}
#endif

}  // namespace
}  // namespace schemagen
