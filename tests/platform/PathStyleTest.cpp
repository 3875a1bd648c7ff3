/*
 * Runs plain path texts through the Windows and the POSIX style side by side, so both sets of
 * rules are checked on either kind of build; only the last test needs a POSIX one. The parent rule
 * carries the rest: the setup folder is the start path's parent, the source root is that folder's
 * parent, and the scripts and data folders hang below the root. Most tests loop over a table with
 * EXPECT, so a failing row prints its path and the later rows still run.
 */
#include <gtest/gtest.h>

#include "setup/platform/PathStyle.h"

namespace schemagen {
namespace {

struct ParentCase {
    const char* path;
    const char* parent;
};

// The cut falls at the last backslash. In D:\SETUP that one is at index 2, and it stays, because
// D: alone would not name the root folder. The root is its own parent, so going up repeatedly
// comes to rest there. A name without a backslash comes back unchanged, not empty.
TEST(PathStyleGetParentDir, WindowsKeepsTheDriveRootsBackslash) {
    const ParentCase cases[] = {
        {"D:\\SETUP\\SETUP.EXE", "D:\\SETUP"},
        {"E:\\CD7\\SETUP", "E:\\CD7"},
        {"D:\\SETUP", "D:\\"},
        {"D:\\", "D:\\"},
        {"D:", "D:"},
        {"SETUP.EXE", "SETUP.EXE"},
        {"\\\\server\\share\\SETUP", "\\\\server\\share"},
        // Only the backslash cuts; a backslash at position 1 alone leaves nothing.
        {"D:/SETUP/SETUP.EXE", "D:/SETUP/SETUP.EXE"},
        {"\\SETUP", ""},
    };
    for (const ParentCase& c : cases) {
        EXPECT_EQ(PathStyle::Windows().GetParentDir(c.path), c.parent) << c.path;
    }
}

// Here only the slash cuts, so a Windows path is one long name and comes back whole. Unlike \SETUP
// in the Windows table, /cd has the root as its parent and not the empty text.
TEST(PathStyleGetParentDir, PosixStopsAtTheRoot) {
    const ParentCase cases[] = {
        {"/cd/setup/SETUP.EXE", "/cd/setup"},
        {"/cd/setup", "/cd"},
        {"/cd", "/"},
        {"/", "/"},
        {"cd/setup", "cd"},
        {"setup.exe", "setup.exe"},
        {"D:\\SETUP\\SETUP.EXE", "D:\\SETUP\\SETUP.EXE"},
    };
    for (const ParentCase& c : cases) {
        EXPECT_EQ(PathStyle::Posix().GetParentDir(c.path), c.parent) << c.path;
    }
}

struct FolderCase {
    const char* startPath;
    const char* setupDir;
    // Carries no separator at its end, so that adding one and a name gives d:\scripts, or /scripts
    // where the root is empty.
    const char* sourceRoot;
    const char* scriptsDir;
    const char* dataDir;
};

// A mismatch is reported at a line in here, so each check prints the start path to tell which row
// failed.
void ExpectFolders(const PathStyle& style, const FolderCase& c) {
    const CdFolders folders = style.DeriveCdFolders(c.startPath);
    EXPECT_EQ(folders.setupDir, c.setupDir) << c.startPath;
    EXPECT_EQ(folders.sourceRoot, c.sourceRoot) << c.startPath;
    EXPECT_EQ(folders.scriptsDir, c.scriptsDir) << c.startPath;
    EXPECT_EQ(folders.dataDir, c.dataDir) << c.startPath;
}

TEST(PathStyleDeriveCdFolders, WindowsLowersTheCdRootOnly) {
    const FolderCase cases[] = {
        {"D:\\SETUP\\SETUP.EXE", "D:\\SETUP", "d:", "d:\\scripts", "d:\\data"},
        {"E:\\CD7\\SETUP\\SETUP.EXE", "E:\\CD7\\SETUP", "e:\\cd7", "e:\\cd7\\scripts", "e:\\cd7\\data"},
        {"D:\\SETUP.EXE", "D:\\", "d:", "d:\\scripts", "d:\\data"},
        {"d:\\Zentrik\\Setup\\setup.exe", "d:\\Zentrik\\Setup", "d:\\zentrik", "d:\\zentrik\\scripts",
         "d:\\zentrik\\data"},
    };
    for (const FolderCase& c : cases) ExpectFolders(PathStyle::Windows(), c);
}

// Lowering the root here would name another folder, as /media/CD7 and /media/cd7 can both exist.
TEST(PathStyleDeriveCdFolders, PosixKeepsTheCase) {
    const FolderCase cases[] = {
        {"/media/CD7/SETUP/SETUP.EXE", "/media/CD7/SETUP", "/media/CD7", "/media/CD7/scripts",
         "/media/CD7/data"},
        // A CD mounted at the root: the root's name is the empty text before the
        // separator, as d: is on Windows.
        {"/SETUP/SETUP.EXE", "/SETUP", "", "/scripts", "/data"},
        {"/SETUP.EXE", "/", "", "/scripts", "/data"},
    };
    for (const FolderCase& c : cases) ExpectFolders(PathStyle::Posix(), c);
}

// The dots are resolved on the text. From /home/dba the first two of four ".." reach the root and
// the other two stay there, so the rest of the path starts from /. Doubled slashes and a slash at
// the end of the current folder leave no trace in the result.
TEST(PathStyleMadeAbsolute, PosixReadsAPathFromTheCurrentFolderAsACdDoes) {
    const struct {
        const char* path;
        const char* currentFolder;
        const char* absolute;  // nullptr: none
    } cases[] = {
        {"setup.inf", "/media/CD7/setup", "/media/CD7/setup/setup.inf"},
        {"./setup.inf", "/media/CD7/setup", "/media/CD7/setup/setup.inf"},
        {"setup/setup.inf", "/media/CD7", "/media/CD7/setup/setup.inf"},
        {"../setup/./setup.inf", "/media/CD7/data", "/media/CD7/setup/setup.inf"},
        {"../../../../media/CD7/setup/setup.inf", "/home/dba", "/media/CD7/setup/setup.inf"},
        {".", "/media/CD7/setup", "/media/CD7/setup"},
        {"..", "/", "/"},
        {"setup/setup.inf", "/", "/setup/setup.inf"},
        {"setup.inf", "/media/CD7/setup/", "/media/CD7/setup/setup.inf"},
        // A path from the root needs no current folder; its "." and ".." go all the same.
        {"/media/CD7//setup/./setup.inf", "", "/media/CD7/setup/setup.inf"},
        {"/media/CD7/data/../setup/setup.inf", "relative", "/media/CD7/setup/setup.inf"},
        {"/", "", "/"},
        // A relative path needs a current folder from the root.
        {"setup.inf", "", nullptr},
        {"setup.inf", "media/CD7", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> absolute = PathStyle::Posix().MadeAbsolute(c.path, c.currentFolder);
        // A row without a result needs its own check: an empty optional equals no string, and a
        // null pointer cannot be compared as text.
        if (c.absolute == nullptr) {
            EXPECT_EQ(absolute, std::nullopt) << c.path << " in " << c.currentFolder;
        } else {
            EXPECT_EQ(absolute, c.absolute) << c.path << " in " << c.currentFolder;
        }
    }
}

// The path comes back letter for letter, dots included, and an empty current folder is no reason
// to give nothing, as it is for a relative POSIX path.
TEST(PathStyleMadeAbsolute, WindowsLeavesThePathAsTheSystemTakesIt) {
    for (const char* path : {"SETUP\\SETUP.EXE", ".\\SETUP.EXE", "D:\\CD7\\.\\SETUP\\SETUP.EXE"}) {
        EXPECT_EQ(PathStyle::Windows().MadeAbsolute(path, "C:\\Users\\dba"), path);
        EXPECT_EQ(PathStyle::Windows().MadeAbsolute(path, ""), path);
    }
}

TEST(PathStyleJoin, ARootKeepsItsSeparatorSoItDoubles) {
    EXPECT_EQ(PathStyle::Windows().Join("D:\\", "dbcodes.inf"), "D:\\\\dbcodes.inf");
    EXPECT_EQ(PathStyle::Windows().Join("D:\\SETUP", "dbcodes.inf"), "D:\\SETUP\\dbcodes.inf");
    EXPECT_EQ(PathStyle::Posix().Join("/", "dbcodes.inf"), "//dbcodes.inf");
    EXPECT_EQ(PathStyle::Posix().Join("/cd/SETUP", "dbcodes.inf"), "/cd/SETUP/dbcodes.inf");
}

TEST(PathStyleSamePath, CaseCountsWhereTheFileSystemTellsItApart) {
    EXPECT_TRUE(PathStyle::Windows().SamePath("C:\\Data\\Out", "c:\\DATA\\out"));
    EXPECT_FALSE(PathStyle::Windows().SamePath("C:\\Data", "C:\\Date"));
    // A separator at the end counts as a difference; WithoutTrailingSeparator on both sides would
    // make this pair equal.
    EXPECT_FALSE(PathStyle::Windows().SamePath("C:\\Data", "C:\\Data\\"));
    EXPECT_TRUE(PathStyle::Posix().SamePath("/home/DBA", "/home/DBA"));
    EXPECT_FALSE(PathStyle::Posix().SamePath("/home/DBA", "/home/dba"));
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST(PathStyle, TrailingSeparatorAndCaseFollowTheStyle) {
    EXPECT_EQ(PathStyle::Windows().WithoutTrailingSeparator("c:\\temp\\"), "c:\\temp");
    EXPECT_EQ(PathStyle::Windows().WithoutTrailingSeparator("c:\\temp"), "c:\\temp");
    EXPECT_EQ(PathStyle::Posix().WithoutTrailingSeparator("/var/Tmp/"), "/var/Tmp");
    // Only the style's own separator is taken off, and to POSIX a backslash is a letter like any
    // other.
    EXPECT_EQ(PathStyle::Posix().WithoutTrailingSeparator("c:\\temp\\"), "c:\\temp\\");

    EXPECT_EQ(PathStyle::Windows().FolderCase("C:\\Temp\\Logs"), "c:\\temp\\logs");
    EXPECT_EQ(PathStyle::Posix().FolderCase("/home/DBA/Logs"), "/home/DBA/Logs");
    // Holds on a POSIX build alone, so this line could not stand outside the #ifndef.
    EXPECT_TRUE(PathStyle::Native().IsPosix());
}
#endif

}  // namespace
}  // namespace schemagen
