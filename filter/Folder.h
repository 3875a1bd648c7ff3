#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filter/FileSearch.h"
#include "filter/TextIo.h"

// hashfix's files, as the run needs them from the system: an open folder in
// which files are found, opened, created, renamed and removed by name, and
// what the system says of a file. The POSIX half (filter/posix/Folder.cpp)
// names files relative to the folder's descriptor; the Win32 half
// (filter/win32/Folder.cpp) by the folder's path, and tells files apart by
// their volume and file index.
namespace hashfix {

// The same file has the same identity, whatever name leads to it.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What the system says of a file.
struct FileFacts {
    FileIdentity identity = {};
    bool isFolder = false;
    bool isRegular = false;       // a plain file: no folder, device, FIFO or socket
    bool isLink = false;          // the name itself is a symbolic link (asked without following links)
    bool ownedByUser = true;      // it belongs to the user who runs the program
    std::uint32_t nameCount = 1;  // the names (hard links) that lead to it
    // What a replacement of the file keeps: its permission bits on POSIX, its
    // attributes on Windows.
    std::uint32_t keptAttributes = 0;
    // The file's group where files have one (POSIX); 0 elsewhere.
    std::uint64_t group = 0;
    // The size of its content in bytes.
    std::uint64_t size = 0;
};

// Why a file could not be opened: the system's error number, or a reason of
// the program's own.
struct OpenFailure {
    int error = 0;
    std::string_view reason = {};

    explicit operator bool() const { return error != 0 || !reason.empty(); }
    std::string text() const { return reason.empty() ? errorText(error) : std::string(reason); }
};

// The reasons of the program's own for not opening a file, where the system
// would have opened it.
inline constexpr std::string_view kNotARegularFile = "Not a regular file";
inline constexpr std::string_view kALinkNotFollowed = "A symbolic link, which is not followed";
inline constexpr std::string_view kALinkOfAnotherUser =
    "A symbolic link made by another user to a file that is not theirs, which is not followed";
inline constexpr std::string_view kChangedWhileOpened = "The name changed while it was opened";
inline constexpr std::string_view kOwnedByAnotherUser = "Owned by another user";
inline constexpr std::string_view kAnotherNameLeadsThere =
    "Another name leads to the same file (a hard link)";
inline constexpr std::string_view kInUseByAnotherRun = "Another run of HASHFIX is writing it";

// What the path leads to; nothing when it leads nowhere.
std::optional<FileFacts> factsAt(const std::string& path, bool followLinks);

// The identity of the open file.
std::optional<FileIdentity> identityOf(const FileDescriptor& file);

// Opens the file at `path` for writing, creating it when it is missing and
// never through a link, without emptying it yet; `facts` tells what was opened.
OpenFailure openForLog(const std::string& path, FileDescriptor& file, FileFacts& facts);

// Empties the open file; 0 or the error number.
int emptyFile(const FileDescriptor& file);

// Sets aside room for `size` bytes of the new file's content before it is
// written, where the system can, without changing its size: a file whose
// room is known takes fewer steps to write. Failing is no failure: the
// writes meet whatever made it fail. True where the room was set aside.
bool reserveRoom(const FileDescriptor& file, std::uint64_t size);
// Gives back the room set aside behind the end of the file, whose content
// ends at `size`.
void releaseRoomBehind(const FileDescriptor& file, std::uint64_t size);

// Takes the exclusive lock of the open file, waiting up to `patience` while
// another holds it; the system lets it go when the file is closed, however
// the program ends. Returns 0, EWOULDBLOCK when the wait ran out, or the
// error number of a file that cannot be locked at all.
int lockExclusively(const FileDescriptor& file, std::chrono::milliseconds patience);
// One try of it, each half its own: 0, EWOULDBLOCK while another holds it,
// or the error number.
int tryLockExclusively(const FileDescriptor& file);

class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Opens the folder at `path`, the current folder when it is empty; 0 or
    // the error number. A folder opened `forListing` can be searched and its
    // files opened; any other only names files to create, rename and remove
    // (on POSIX it then needs no read permission, just as a path through it).
    int open(const std::string& path, bool forListing);
    bool isOpen() const { return handle_ != kNone; }

    std::optional<FileIdentity> identity() const;

    // The entries whose names match the pattern (a Filespec's name and
    // extension parts), "." and ".." left out, by name without regard to case,
    // with the error number of a listing that failed (nothing is found in a
    // folder that is not open).
    SearchResult find(std::string_view pattern) const;

    // What the name leads to; nothing when it leads nowhere.
    std::optional<FileFacts> facts(const std::string& name, bool followLinks) const;

    // Opens the file for reading; `facts` tells what was opened. Opening never
    // waits (a FIFO without writer, a device), and what is not a regular file
    // is refused: its reads could block or never end. On POSIX a symbolic
    // link is followed only when it is the running user's own or its
    // target's owner's: in a folder others may write, anyone could plant a
    // link to a file that only the one running the program may read, and its
    // copy would hand it on. On a failure after the open, `file` holds it still.
    OpenFailure openForReading(const std::string& name, FileDescriptor& file, FileFacts& facts) const;

    // 0 when this user may replace the file, else the error number: a file
    // its owner protected from writing is not replaced behind their back,
    // although the rename needs only the folder's permission.
    int mayReplace(const std::string& name) const;

    // Creates the file anew for writing, never through a link and never into
    // a file that is there already (EEXIST), as the copy of `input`.
    // `replacing`, when given, is the file it will replace, whose kept
    // attributes it takes (on POSIX only when it is the user's own). Any
    // other file gets what a plain create gives, but on POSIX never more
    // permissions than its input gives: a copy must not let anyone read what
    // they could not read before. 0 or the error number.
    int createNew(const std::string& name, const FileFacts* replacing, const FileFacts& input,
                  FileDescriptor& file) const;

    // Puts the file `from` in the place of `to`, replacing what is there;
    // 0 or the error number.
    int rename(const std::string& from, const std::string& to) const;
    // A reference to the file `name` itself, a link not followed, that opens
    // nothing (no FIFO, no device) and reads nothing: a file renamed over is
    // let go with it, not in the rename (ReplacedFileRelease). None where the
    // system has no such reference (Windows, where a file that is held open
    // cannot be replaced), and none but on a local disk's file system: a
    // network file system keeps a file renamed over while it is held under
    // a name of its own, which others would see.
    FileDescriptor hold(const std::string& name) const;

    // Removes the file, unchecked: for a file that must not be left behind.
    void remove(const std::string& name) const;

    // What the pending-file marker (filter/PendingFile.h) needs: the folder's
    // descriptor on POSIX, its handle on Windows, and the path it was opened by.
    std::intptr_t handle() const { return handle_; }
    // The path of a file in the folder, from the path the folder was opened by.
    std::string pathOf(const std::string& name) const;

private:
    static constexpr std::intptr_t kNone = -1;
    void close();

    std::intptr_t handle_ = kNone;
    std::string path_;
};

}  // namespace hashfix
