/*
 * Checks the folder functions the picker rests on: turning typed text into absolute paths, finding
 * a folder's drive, picking drives out of a mount table, and listing or creating real folders. The
 * path and drive functions work on plain strings, and the removable test is a callback, so no disk
 * is involved there. The NativeFolderAccess tests use a temporary folder, and the drive test lays
 * out its own mount table and device tree in it so that the machine's mounts do not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

struct PathCase {
    const char* base;
    const char* text;
    const char* expected;
};

TEST(FolderPaths, TextsBecomeAbsoluteFoldersInNormalForm) {
    // An absolute text ignores the base and an empty one gives the base itself. Going above the
    // root stays at the root, while /cd/setup with ../data climbs one level and gives /cd/data.
    for (const PathCase& c : {
             PathCase{"/cd", "", "/cd"},
             PathCase{"/cd", "/tmp/", "/tmp"},
             PathCase{"/cd", "//tmp//x/./", "/tmp/x"},
             PathCase{"/cd", "data", "/cd/data"},
             PathCase{"/cd/setup", "../data", "/cd/data"},
             PathCase{"/", "..", "/"},
             PathCase{"/cd", "/../..", "/"},
             PathCase{"/", "", "/"},
             PathCase{"/cd", "a b/", "/cd/a b"},
         }) {
        EXPECT_EQ(AbsoluteFolderPath(c.base, c.text), c.expected) << c.base << " + " << c.text;
    }
    EXPECT_EQ(FolderChain("/"), Strings{"/"});
    EXPECT_EQ(FolderChain("/home/alice"), (Strings{"/", "/home", "/home/alice"}));
    EXPECT_EQ(FolderShortName("/"), "/");
    EXPECT_EQ(FolderShortName("/home/alice"), "alice");
}

TEST(FolderPaths, AFolderLiesOnTheLongestDriveAboveIt) {
    const Strings drives{"/", "/home/alice", "/media/alice/USB"};
    EXPECT_EQ(DriveOfFolder(drives, "/home/alice/work"), "/home/alice");
    EXPECT_EQ(DriveOfFolder(drives, "/home/alice"), "/home/alice");
    EXPECT_EQ(DriveOfFolder(drives, "/home/alicia"), "/");
    EXPECT_EQ(DriveOfFolder(drives, "/media/alice/USB/x"), "/media/alice/USB");
    // With no drive above the folder the answer is an empty string.
    EXPECT_EQ(DriveOfFolder({"/media"}, "/tmp"), "");
}

TEST(PickableDrives, OffersRootHomeMediaMountsAndRemovableDevicesOnce) {
    // Depth decides for the media folders: /media/DISK and /media/alice/USB STICK are kept, but
    // /media/alice/x/deep and /mnt/tools/env/v1 lie too deep. The line without the usual fields is
    // passed over.
    const std::string table =
        "/dev/sda2 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sda1 /boot ext4 rw 0 0\n"
        "/dev/sdb1 /media/alice/USB\\040STICK vfat rw 0 0\n"
        "server:/export /mnt/nfs nfs rw 0 0\n"
        "/dev/sr0 /run/media/bob/CD iso9660 ro 0 0\n"
        "/dev/sdc1 /srv/stick vfat rw 0 0\n"
        "/dev/sdc1 /srv/stick vfat rw 0 0\n"
        "/dev/sdd1 /media/DISK ext4 rw 0 0\n"
        "overlay /mnt/tools/env/v1 overlay ro 0 0\n"
        "/dev/sde1 /media/alice/x/deep ext4 rw 0 0\n"
        "broken line\n";
    std::vector<std::string> asked;
    // Saying yes to /dev/sdc1 alone is what brings in /srv/stick, which lies outside the media
    // folders. /boot on /dev/sda1 gets a no and stays out.
    const auto removable = [&asked](const std::string& device) {
        asked.push_back(device);
        return device == "/dev/sdc1";
    };
    // Root and home lead, then the rest in table order. The home folder loses its trailing
    // separator, and the repeated /srv/stick row yields one entry.
    EXPECT_EQ(PickableDrives(table, "/home/alice/", removable),
              (Strings{"/", "/home/alice", "/media/alice/USB STICK", "/mnt/nfs", "/run/media/bob/CD",
                       "/srv/stick", "/media/DISK"}));
    // Pseudo file systems name no device to ask about.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "proc"), 0);
    EXPECT_EQ(PickableDrives("", "", removable), Strings{"/"});
    // The escapes are three octal digits: 040 is 32, a space, and 134 is 92, a backslash. The 09
    // is too short and 9 is no octal digit, so it stays as written.
    EXPECT_EQ(DecodeMountField("a\\040b\\134c\\09"), "a b\\c\\09");
}

class NativeFolderAccessTest : public ::testing::Test {
protected:
    std::string P(const std::string& relative) const { return (dir.path() / relative).string(); }

    TempDir dir;
    NativeFolderAccess folders;
};

TEST_F(NativeFolderAccessTest, ListsSubfoldersSortedWithoutCaseLeavingOutFilesAndHiddenOnes) {
    for (const char* name : {"beta", "Alpha", "gamma/inner", ".hidden", "target"}) {
        std::filesystem::create_directories(dir.path() / name);
    }
    dir.Write("notes.txt", "x");
    // A link counts by what it leads to: link reaches a folder and is listed under its own name,
    // while dangling reaches nothing and is left out.
    std::filesystem::create_directory_symlink(dir.path() / "target", dir.path() / "link");
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");

    const FolderReadResult result = folders.Read(dir.path().string());
    ASSERT_TRUE(std::holds_alternative<FolderListing>(result));
    const auto& listing = std::get<FolderListing>(result);
    EXPECT_EQ(listing.chain, FolderChain(dir.path().string()));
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
    // std::get throws when the variant holds a listing instead, so an unexpected success fails the
    // test as well.
    EXPECT_EQ(std::get<FolderError>(folders.Read(P("missing"))),
              (FolderError{ENOENT, "No such file or directory"}));
    EXPECT_EQ(std::get<FolderError>(folders.Read(P("notes.txt"))).number, ENOTDIR);

    EXPECT_EQ(folders.CreateFolder(P("new")), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(P("new")));
    EXPECT_EQ(folders.CreateFolder(P("new"))->number, EEXIST);
    // One level is created at a time, so the missing parent a makes this fail.
    EXPECT_EQ(folders.CreateFolder(P("a/b"))->number, ENOENT);
}

TEST_F(NativeFolderAccessTest, DrivesComeFromTheMountTableAndTheRemovableFlags) {
    // A removable disk with a partition (the flag is the disk's) and a fixed one.
    std::filesystem::create_directories(dir.path() / "devices/sdc/sdc1");
    std::filesystem::create_directories(dir.path() / "devices/sda/sda1");
    dir.Write("devices/sdc/removable", "1\n");
    dir.Write("devices/sda/removable", "0\n");
    std::filesystem::create_directories(dir.path() / "block");
    // The relative target is resolved from block, so block/sdc1 leads to devices/sdc/sdc1, and the
    // removable file sits one level above that, with the whole disk.
    std::filesystem::create_directory_symlink("../devices/sdc/sdc1", dir.path() / "block/sdc1");
    std::filesystem::create_directory_symlink("../devices/sda/sda1", dir.path() / "block/sda1");
    dir.Write("dev/sdc1", "");
    dir.Write("dev/sda1", "");
    dir.Write("mounts", P("dev/sdc1") + " /srv/stick vfat rw 0 0\n" + P("dev/sda1") + " /data ext4 rw 0 0\n" +
                            "/dev/gone /srv/gone ext4 rw 0 0\n");

    const NativeFolderAccess machine({P("mounts"), P("block"), "/home/alice"});
    // sdc1 leads to a flag of 1 and its mount is offered, sda1 leads to 0 and /data is not, and
    // /dev/gone has no entry under block.
    EXPECT_EQ(machine.Drives(), (Strings{"/", "/home/alice", "/srv/stick"}));
    // A mount table that cannot be found still leaves the root and the home folder.
    const NativeFolderAccess noTable({P("none"), P("block"), "/home/alice"});
    EXPECT_EQ(noTable.Drives(), (Strings{"/", "/home/alice"}));
}

}  // namespace
}  // namespace schemagen
