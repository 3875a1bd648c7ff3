/*
 * Checks NativeFolderAccess against real folders, links and files made in a temporary folder.
 * Reading gives either a FolderListing or a FolderError, and creating gives an error only on
 * failure, so the tests look at which alternative came back before its contents. For the drives,
 * the machine's mount table and block devices are replaced by files built in the same temporary
 * folder and passed to the constructor.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "setup/platform/FolderAccess.h"
#include "tests/support/TempDir.h"

namespace schemagen {
namespace {

using testing::TempDir;
using Strings = std::vector<std::string>;

// The POSIX half: links, the system's error texts and the mount table.
class NativeFolderAccessTest : public ::testing::Test {
protected:
    std::string P(const std::string& relative) const { return (dir.path() / relative).string(); }

    TempDir dir;
    NativeFolderAccess folders;
};

TEST_F(NativeFolderAccessTest, ListsSubfoldersSortedWithoutCaseLeavingOutFilesAndHiddenOnes) {
    // "gamma/inner" makes two levels, of which only gamma may be listed; "target" is there for the
    // link to point to.
    for (const char* name : {"beta", "Alpha", "gamma/inner", ".hidden", "target"}) {
        std::filesystem::create_directories(dir.path() / name);
    }
    dir.Write("notes.txt", "x");
    std::filesystem::create_directory_symlink(dir.path() / "target", dir.path() / "link");
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");

    const FolderReadResult result = folders.Read(dir.path().string());
    ASSERT_TRUE(std::holds_alternative<FolderListing>(result));
    const auto& listing = std::get<FolderListing>(result);
    EXPECT_EQ(listing.chain, FolderChain(PathStyle::Posix(), dir.path().string()));
    // The link to a folder is listed under its own name, not its target's; the dangling link is
    // left out along with notes.txt and .hidden.
    EXPECT_EQ(listing.subfolders, (Strings{P("Alpha"), P("beta"), P("gamma"), P("link"), P("target")}));
    EXPECT_TRUE(folders.IsFolder(P("link")));
    EXPECT_FALSE(folders.IsFolder(P("notes.txt")));
    EXPECT_FALSE(folders.IsFolder(""));

    const FolderReadResult root = folders.Read("/");
    ASSERT_TRUE(std::holds_alternative<FolderListing>(root));
    EXPECT_EQ(std::get<FolderListing>(root).chain, Strings{"/"});
}

TEST_F(NativeFolderAccessTest, FailuresCarryTheSystemsNumberAndText) {
    dir.Write("notes.txt", "x");
    // std::get throws if a listing came back instead, which fails the test.
    EXPECT_EQ(std::get<FolderError>(folders.Read(P("missing"))),
              (FolderError{ENOENT, "No such file or directory"}));
    EXPECT_EQ(std::get<FolderError>(folders.Read(P("notes.txt"))).number, ENOTDIR);

    EXPECT_EQ(folders.CreateFolder(P("new")), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(P("new")));
    EXPECT_EQ(folders.CreateFolder(P("new"))->number, EEXIST);
    // Only the last level is created: "a" is missing, so "a/b" is refused.
    EXPECT_EQ(folders.CreateFolder(P("a/b"))->number, ENOENT);
}

TEST_F(NativeFolderAccessTest, DrivesComeFromTheMountTableAndTheRemovableFlags) {
    // A removable disk with a partition (the flag is the disk's) and a fixed one.
    std::filesystem::create_directories(dir.path() / "devices/sdc/sdc1");
    std::filesystem::create_directories(dir.path() / "devices/sda/sda1");
    dir.Write("devices/sdc/removable", "1\n");
    dir.Write("devices/sda/removable", "0\n");
    std::filesystem::create_directories(dir.path() / "block");
    // The link's relative target is resolved from block/, so sdc1 leads to devices/sdc/sdc1, whose
    // parent holds the removable flag.
    std::filesystem::create_directory_symlink("../devices/sdc/sdc1", dir.path() / "block/sdc1");
    std::filesystem::create_directory_symlink("../devices/sda/sda1", dir.path() / "block/sda1");
    dir.Write("dev/sdc1", "");
    dir.Write("dev/sda1", "");
    dir.Write("mounts", P("dev/sdc1") + " /srv/stick vfat rw 0 0\n" + P("dev/sda1") + " /data ext4 rw 0 0\n" +
                            "/dev/gone /srv/gone ext4 rw 0 0\n");

    const NativeFolderAccess machine({P("mounts"), P("block"), "/home/alice"});
    // Only the stick joins "/" and the home folder: sda's flag is 0, and /dev/gone has no entry
    // under block.
    EXPECT_EQ(machine.Drives(), (Strings{"/", "/home/alice", "/srv/stick"}));
    // Without a readable mount table the root and the home folder are still offered.
    const NativeFolderAccess noTable({P("none"), P("block"), "/home/alice"});
    EXPECT_EQ(noTable.Drives(), (Strings{"/", "/home/alice"}));
}

}  // namespace
}  // namespace schemagen
