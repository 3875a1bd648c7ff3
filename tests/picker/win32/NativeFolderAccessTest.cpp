// The Win32 half of the picker's folder access: drive letters, the chain
// from the drive's root, hidden folders and the system's refusals.

#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "setup/platform/FolderAccess.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/Utf8Paths.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

using testing::TempDir;
using Strings = std::vector<std::string>;

class NativeFolderAccessOnWindows : public ::testing::Test {
protected:
    // Expected paths are built on root, so they compare as plain strings with what the folder
    // access returns.
    std::string P(const std::string& relative) const { return root + "\\" + relative; }

    // Must stay declared before root: members are initialised in declaration order, and root is
    // made from dir's path.
    TempDir dir;
    const std::string root = Utf8FromPath(dir.path());
    NativeFolderAccess folders;
};

TEST_F(NativeFolderAccessOnWindows, ListsSubfoldersSortedWithoutCaseBelowTheChainFromTheDrive) {
    for (const char* name : {"beta", "Alpha", "gamma/inner", ".dot", "secret"}) {
        std::filesystem::create_directories(dir.path() / name);
    }
    // A leading dot is only part of a name to Windows; this attribute is what hides a folder
    // there. The listing below leaves out both kinds.
    ASSERT_TRUE(::SetFileAttributesW((dir.path() / "secret").c_str(), FILE_ATTRIBUTE_HIDDEN));
    dir.Write("notes.txt", "x");

    const FolderReadResult result = folders.Read(root);
    ASSERT_TRUE(std::holds_alternative<FolderListing>(result));
    const auto& listing = std::get<FolderListing>(result);
    EXPECT_EQ(listing.chain, FolderChain(PathStyle::Windows(), root));
    EXPECT_EQ(listing.chain.back(), root);
    EXPECT_EQ(listing.subfolders, (Strings{P("Alpha"), P("beta"), P("gamma")}));

    const std::string drive = FolderRoot(PathStyle::Windows(), root);
    // A drive's root is three characters, such as "C:\", and keeps its backslash. The checks on
    // the subfolders below count on that length.
    ASSERT_EQ(drive.size(), 3u) << root;
    const FolderReadResult top = folders.Read(drive);
    ASSERT_TRUE(std::holds_alternative<FolderListing>(top));
    EXPECT_EQ(std::get<FolderListing>(top).chain, Strings{drive});
    for (const std::string& folder : std::get<FolderListing>(top).subfolders) {
        // Found at position 0 means the path starts with the drive. No backslash may follow after
        // that: "C:\Users" passes, while "C:\Users\x" or a doubled separator after the drive would
        // fail.
        EXPECT_EQ(folder.rfind(drive, 0), 0u) << folder;
        EXPECT_EQ(folder.find('\\', drive.size()), std::string::npos) << folder;
    }
}

TEST_F(NativeFolderAccessOnWindows, TellsFoldersFromFilesAndWhatIsNotThere) {
    dir.Write("notes.txt", "x");
    EXPECT_TRUE(folders.IsFolder(root));
    EXPECT_TRUE(folders.IsFolder(FolderRoot(PathStyle::Windows(), root)));
    EXPECT_FALSE(folders.IsFolder(P("notes.txt")));
    EXPECT_FALSE(folders.IsFolder(P("missing")));
    // Taken as a wildcard, this would match notes.txt; a pattern must not count as a folder.
    EXPECT_FALSE(folders.IsFolder(P("no*")));
    EXPECT_FALSE(folders.IsFolder(""));
    EXPECT_EQ(std::get<FolderError>(folders.Read(P("missing"))).number, ENOENT);
    EXPECT_TRUE(std::holds_alternative<FolderError>(folders.Read(P("notes.txt"))));
}

TEST_F(NativeFolderAccessOnWindows, CreatesOneFolderAndAnExistingOneIsReportedAsThere) {
    EXPECT_EQ(folders.CreateFolder(P("new")), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "new"));
    EXPECT_EQ(folders.CreateFolder(P("new")), (FolderError{EEXIST, "File exists"}));
    // The system ignores case: the same folder.
    EXPECT_EQ(folders.CreateFolder(P("NEW"))->number, EEXIST);
    // A closing backslash still names the same folder, and a drive's root also counts as already
    // there.
    EXPECT_EQ(folders.CreateFolder(P("new") + "\\")->number, EEXIST);
    EXPECT_EQ(folders.CreateFolder(FolderRoot(PathStyle::Windows(), root))->number, EEXIST);
    // The parent "a" does not exist, and only one level is made per call.
    EXPECT_EQ(folders.CreateFolder(P("a\\b")), (FolderError{ENOENT, "No such file or directory"}));
}

TEST_F(NativeFolderAccessOnWindows, DrivesAreLettersAndTheCurrentFolderIsInNormalForm) {
    const Strings drives = folders.Drives();
    ASSERT_FALSE(drives.empty());
    for (const std::string& drive : drives) {
        EXPECT_EQ(drive.size(), 3u) << drive;
        EXPECT_EQ(drive.substr(1), ":\\") << drive;
    }
    // An empty answer means that no offered drive holds the folder, so the temporary folder's own
    // drive must be in the list.
    EXPECT_NE(DriveOfFolder(PathStyle::Windows(), drives, root), "") << root;

    // The current folder belongs to the whole process, so it is saved here and put back at the
    // end; Windows also refuses to remove a folder that is some process's current one, which would
    // hinder clearing up the temporary folder.
    wchar_t before[MAX_PATH] = {};
    ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, before), 0u);
    // Set with a closing backslash, the folder must be reported without it; the drive's root,
    // tried next, must keep its own.
    ASSERT_TRUE(::SetCurrentDirectoryW((dir.path().wstring() + L"\\").c_str()));
    EXPECT_EQ(folders.CurrentFolder(), root);
    ASSERT_TRUE(::SetCurrentDirectoryW(PathFromUtf8(FolderRoot(PathStyle::Windows(), root)).c_str()));
    EXPECT_EQ(folders.CurrentFolder(), FolderRoot(PathStyle::Windows(), root));
    ::SetCurrentDirectoryW(before);
}

}  // namespace
}  // namespace schemagen
