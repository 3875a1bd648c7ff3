#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "setup/platform/PathStyle.h"

namespace schemagen {

// Why the file system refused: the system's error number and its text.
struct FolderError {
    int number = 0;
    std::string text;

    bool operator==(const FolderError&) const = default;
};

// A folder as the directory picker shows it.
struct FolderListing {
    // The folders from the root down to the folder itself, as full paths
    // ("/", "/home", "/home/alice").
    std::vector<std::string> chain;
    // Its subfolders as full paths, in the order to show them.
    std::vector<std::string> subfolders;
};

using FolderReadResult = std::variant<FolderListing, FolderError>;

// What the directory picker reads and creates folders through, behind an
// interface so tests can make a drive unreadable or a creation fail.
// Paths given here are absolute and in normal form (AbsoluteFolderPath).
class FolderAccess {
public:
    virtual ~FolderAccess() = default;
    // The places the drive list offers, in the order to show them.
    virtual std::vector<std::string> Drives() const = 0;
    // The process's current folder, in normal form.
    virtual std::string CurrentFolder() const = 0;
    // Whether the path names an existing folder (a link to one counts).
    virtual bool IsFolder(const std::string& path) const = 0;
    // The folder's chain and subfolders, or why it cannot be read.
    virtual FolderReadResult Read(const std::string& path) const = 0;
    // Creates one folder (the one above must exist); nullopt when it was created.
    virtual std::optional<FolderError> CreateFolder(const std::string& path) = 0;
};

// The file system of this machine.
//
// On Windows the drives are the system's drive letters ("C:\\"), and the
// sources below are not used. On POSIX: drives are the root, the home folder, and the mounted file systems a
// person picks from: what is mounted at /mnt/<name>, /media/<name>, /media/<user>/<name> or
// /run/media/<user>/<name>, and any other mount of a removable block device. The mount table is read again on
// every call, so media plugged in later appear at the next showing.
// Subfolders are sorted without regard to ASCII case; hidden folders (a name
// beginning with ".") are left out of the list, though they can be typed.
class NativeFolderAccess final : public FolderAccess {
public:
    struct Sources {
        std::string mountTable = "/proc/self/mounts";
        std::string blockDevices = "/sys/class/block";
        std::string home;  // empty: $HOME, else the password database's entry
    };

    NativeFolderAccess();
    explicit NativeFolderAccess(Sources sources);

    std::vector<std::string> Drives() const override;
    std::string CurrentFolder() const override;
    bool IsFolder(const std::string& path) const override;
    FolderReadResult Read(const std::string& path) const override;
    std::optional<FolderError> CreateFolder(const std::string& path) override;

private:
    bool IsRemovableDevice(const std::string& device) const;

    Sources sources_;
};

// Names as a folder list sorts them: without regard to the case of ASCII
// letters, the shorter first, exact text on ties.
bool FolderNameBefore(const std::string& a, const std::string& b);

// The picker's path rules, written once over a path style. A folder in normal
// form is absolute and has the style's separators; its root ends in a
// separator and no other folder does: "/" and "/home/alice" (POSIX),
// "C:\\" and "C:\\Data\\Out", "\\\\server\\share\\" (Windows).

// The text as an absolute folder path in normal form: a relative text is taken
// below base (itself absolute, in normal form); "." parts, repeated and
// trailing separators go, and ".." takes away the part before it (a root has
// no parent). "" gives base. Windows: "/" counts as a separator; a text that
// begins with one separator is taken from base's root, "D:" without one from
// base when base lies on D (the letter's case does not matter), else from D's
// root; the letters keep the case they were typed in.
std::string AbsoluteFolderPath(const PathStyle& style, std::string_view base, std::string_view text);

// The root a folder in normal form lies under ("/", "C:\\"); "" for a relative one.
std::string FolderRoot(const PathStyle& style, std::string_view path);

// The folders from the root down to a folder in normal form.
std::vector<std::string> FolderChain(const PathStyle& style, std::string_view path);

// The last part of a path, as a folder list shows it; a root shows whole.
std::string FolderShortName(const PathStyle& style, std::string_view path);

// The drive a folder lies on: the longest drive that is the folder or lies
// above it, names compared as the style compares them; "" when none does.
std::string DriveOfFolder(const PathStyle& style, const std::vector<std::string>& drives,
                          std::string_view folder);

// The drives from the text of a mount table (/proc/self/mounts): the root, the
// home folder (when given), then the mount points of media (as above) and
// those of the devices isRemovable accepts, in the table's order, each once.
std::vector<std::string> PickableDrives(std::string_view mountTable, const std::string& home,
                                        const std::function<bool(const std::string& device)>& isRemovable);

// A field of the mount table with its octal escapes ("\040" for a blank) decoded.
std::string DecodeMountField(std::string_view field);

}  // namespace schemagen
