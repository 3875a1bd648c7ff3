#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/platform/FolderAccess.h"

namespace schemagen {
namespace {

using Strings = std::vector<std::string>;

struct PathCase {
    const PathStyle* style;
    const char* base;
    const char* text;
    const char* expected;
};

TEST(FolderPaths, TextsBecomeAbsoluteFoldersInNormalForm) {
    const PathStyle* posix = &PathStyle::Posix();
    const PathStyle* windows = &PathStyle::Windows();
    for (const PathCase& c : {
             PathCase{posix, "/cd", "", "/cd"},
             PathCase{posix, "/cd", "/tmp/", "/tmp"},
             PathCase{posix, "/cd", "//tmp//x/./", "/tmp/x"},
             PathCase{posix, "/cd", "data", "/cd/data"},
             PathCase{posix, "/cd/setup", "../data", "/cd/data"},
             PathCase{posix, "/", "..", "/"},
             PathCase{posix, "/cd", "/../..", "/"},
             PathCase{posix, "/", "", "/"},
             PathCase{posix, "/cd", "a b/", "/cd/a b"},
             // A backslash and a colon are name characters here.
             PathCase{posix, "/cd", "a\\b", "/cd/a\\b"},
             PathCase{posix, "/cd", "C:\\Data", "/cd/C:\\Data"},
             PathCase{windows, "C:\\Data", "", "C:\\Data"},
             PathCase{windows, "C:\\", "", "C:\\"},
             PathCase{windows, "C:\\Data", "Out", "C:\\Data\\Out"},
             PathCase{windows, "C:\\Data", "Out\\\\Logs\\.\\", "C:\\Data\\Out\\Logs"},
             PathCase{windows, "C:\\Data", "Out/Logs/", "C:\\Data\\Out\\Logs"},
             PathCase{windows, "C:\\Data\\Out", "..", "C:\\Data"},
             PathCase{windows, "C:\\Data", "..\\..\\..", "C:\\"},
             PathCase{windows, "C:\\Data", "a b\\", "C:\\Data\\a b"},
             // Another drive, in the case it was typed in.
             PathCase{windows, "C:\\Data", "D:\\Setup\\.\\", "D:\\Setup"},
             PathCase{windows, "C:\\Data", "d:/setup//x", "d:\\setup\\x"},
             PathCase{windows, "C:\\Data", "z:\\", "z:\\"},
             // One separator first: from the root of the drive at hand.
             PathCase{windows, "C:\\Data", "\\Temp", "C:\\Temp"},
             PathCase{windows, "C:\\Data", "/", "C:\\"},
             // A drive without a separator: from the folder at hand when it is on that drive.
             PathCase{windows, "C:\\Data", "c:Out", "C:\\Data\\Out"},
             PathCase{windows, "C:\\Data", "C:", "C:\\Data"},
             PathCase{windows, "C:\\Data", "D:Out", "D:\\Out"},
             PathCase{windows, "C:\\Data", "D:", "D:\\"},
             // A share's root is its server and share together.
             PathCase{windows, "C:\\Data", "\\\\server\\share\\x\\..\\..", "\\\\server\\share\\"},
             PathCase{windows, "C:\\Data", "//server/share/x", "\\\\server\\share\\x"},
             PathCase{windows, "\\\\server\\share\\", "x", "\\\\server\\share\\x"},
             PathCase{windows, "\\\\server\\share\\x", "\\y", "\\\\server\\share\\y"},
         }) {
        EXPECT_EQ(AbsoluteFolderPath(*c.style, c.base, c.text), c.expected) << c.base << " + " << c.text;
    }
}

struct ChainCase {
    const PathStyle* style;
    const char* path;
    Strings chain;
    const char* shortName;
};

TEST(FolderPaths, TheChainRunsFromTheRootAndARootShowsWhole) {
    for (const ChainCase& c : {
             ChainCase{&PathStyle::Posix(), "/", {"/"}, "/"},
             ChainCase{&PathStyle::Posix(), "/home/alice", {"/", "/home", "/home/alice"}, "alice"},
             ChainCase{&PathStyle::Posix(), "/cd/a\\b", {"/", "/cd", "/cd/a\\b"}, "a\\b"},
             ChainCase{&PathStyle::Windows(), "C:\\", {"C:\\"}, "C:\\"},
             ChainCase{&PathStyle::Windows(), "c:\\Data\\Out", {"c:\\", "c:\\Data", "c:\\Data\\Out"}, "Out"},
             ChainCase{&PathStyle::Windows(),
                       "\\\\server\\share\\",
                       {"\\\\server\\share\\"},
                       "\\\\server\\share\\"},
             ChainCase{&PathStyle::Windows(),
                       "\\\\server\\share\\x",
                       {"\\\\server\\share\\", "\\\\server\\share\\x"},
                       "x"},
         }) {
        EXPECT_EQ(FolderChain(*c.style, c.path), c.chain) << c.path;
        EXPECT_EQ(FolderShortName(*c.style, c.path), c.shortName) << c.path;
        EXPECT_EQ(FolderRoot(*c.style, c.path), c.chain.front()) << c.path;
    }
}

struct DriveCase {
    const PathStyle* style;
    const char* folder;
    const char* drive;
};

TEST(FolderPaths, AFolderLiesOnTheLongestDriveAboveIt) {
    const Strings posixDrives{"/", "/home/alice", "/media/alice/USB"};
    const Strings windowsDrives{"A:\\", "C:\\", "C:\\Users\\Alice", "Z:\\"};
    for (const DriveCase& c : {
             DriveCase{&PathStyle::Posix(), "/home/alice/work", "/home/alice"},
             DriveCase{&PathStyle::Posix(), "/home/alice", "/home/alice"},
             DriveCase{&PathStyle::Posix(), "/home/alicia", "/"},
             DriveCase{&PathStyle::Posix(), "/Home/alice", "/"},
             DriveCase{&PathStyle::Posix(), "/media/alice/USB/x", "/media/alice/USB"},
             DriveCase{&PathStyle::Posix(), "/", "/"},
             // The system ignores case: so does the drive list.
             DriveCase{&PathStyle::Windows(), "c:\\data", "C:\\"},
             DriveCase{&PathStyle::Windows(), "z:\\", "Z:\\"},
             DriveCase{&PathStyle::Windows(), "c:\\users\\alice\\work", "C:\\Users\\Alice"},
             DriveCase{&PathStyle::Windows(), "C:\\Users\\Alicia", "C:\\"},
             DriveCase{&PathStyle::Windows(), "D:\\Setup", ""},
             DriveCase{&PathStyle::Windows(), "\\\\server\\share\\x", ""},
         }) {
        const Strings& drives = c.style->IsPosix() ? posixDrives : windowsDrives;
        EXPECT_EQ(DriveOfFolder(*c.style, drives, c.folder), c.drive) << c.folder;
    }
    EXPECT_EQ(DriveOfFolder(PathStyle::Posix(), {"/media"}, "/tmp"), "");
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

}  // namespace
}  // namespace schemagen
