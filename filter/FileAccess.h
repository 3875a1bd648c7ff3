#pragma once

// The file system as the filter command meets it: opening inputs and the log
// safely, telling files apart, locking the log for the run and the modes of
// new outputs. The POSIX half of hashfix's system layer.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "filter/TextIo.h"

namespace hashfix {

// A folder opened only to name files in it: no read permission is needed,
// just as for a path through it.
#ifdef O_PATH
inline constexpr int kFolderReference = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
inline constexpr int kFolderReference = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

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

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const struct stat& info);
std::optional<FileIdentity> identityOf(const FileDescriptor& file);

// What the name in the folder (AT_FDCWD: a path) leads to, links followed;
// nothing when it leads nowhere.
std::optional<FileIdentity> identityAt(int folderFd, const std::string& name);

// Why a file could not be opened: the system's error number, or a reason of
// the program's own.
struct OpenFailure {
    int error = 0;
    std::string_view reason = {};

    explicit operator bool() const { return error != 0 || !reason.empty(); }
    std::string text() const { return reason.empty() ? errorText(error) : std::string(reason); }
};

// Opens the name in the folder (AT_FDCWD: a path) with `flags`. Opening never
// waits (a FIFO without writer, a device), and what is not a regular file is
// refused: its reads or writes could block or never end. On a failure after
// the open, `file` holds the descriptor still.
OpenFailure openRegularFile(int folderFd, const char* name, int flags, FileDescriptor& file,
                            struct stat& info);

// Opens an input for reading as openRegularFile does. A symbolic link is
// followed only when it is the running user's own or its target's owner's:
// in a folder others may write, anyone could plant a link to a file that
// only the one running the program may read, and its copy would hand it on.
OpenFailure openInputFile(int folderFd, const std::string& name, FileDescriptor& file, struct stat& info);

// Why a file found under the log's name must not be written: the folder is
// often shared, and anyone may have put something there first. Empty when
// it is this user's own regular file that no other name leads to.
std::string_view unsafeLogReason(const struct stat& info);

// Takes the exclusive lock of the open file, waiting up to `patience` while
// another holds it. Returns 0, EWOULDBLOCK when the wait ran out, or the
// error number of a file that cannot be locked at all.
int lockExclusively(int fd, std::chrono::milliseconds patience);

// The process's file creation mask, left as it was.
mode_t fileCreationMask();

// The permissions a new copy of an input may have at most: the owner's read
// and write, so that the next run may replace it, and no more than the
// input's own permissions give. The input's group bits count only where the
// copy's group is the input's; everyone else gets what the input gives to
// others, which anyone may read anyway.
mode_t copyPermissions(mode_t inputMode, bool sameGroup);

}  // namespace hashfix
