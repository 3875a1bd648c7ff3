#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "setup/platform/FdStreams.h"
#include "setup/platform/PendingFiles.h"

// The few file operations of the system that the file rules (BoundedFile,
// FdStreams, StagedFile) are written over; each half of the platform layer
// has them (posix/SystemFiles.cpp, win32/SystemFiles.cpp). Paths are UTF-8;
// descriptors are the run-time library's, read and written with read(),
// write() and close() on both systems. For the platform layer itself:
// callers elsewhere use the file rules.
namespace schemagen::system {

// A file named by path, opened for reading without waiting: a FIFO or a
// device under the name stalls nothing.
struct ReadableFile {
    int fd = -1;             // open only when the file is a regular one
    FileError error;         // why it could not be opened
    bool missing = false;    // nothing at all is under the name (a dangling link neither)
    std::string kind;        // what it is when it is no regular file: "a FIFO", "a folder", ...
    std::uint64_t size = 0;  // its size when it is a regular file
};
ReadableFile OpenForReading(const std::string& path);

// Reads at most `size` bytes: how many it read, 0 at the end of the file, -1
// with `error` set when the read failed. An interrupted read is tried again.
std::ptrdiff_t ReadSome(int fd, char* data, std::size_t size, FileError& error);
// Reads at most `size` bytes from `offset`, wherever the file's position is:
// how many it read, 0 at the end of the file, -1 with `error` set.
std::ptrdiff_t ReadAt(int fd, std::uint64_t offset, char* data, std::size_t size, FileError& error);
// Writes at most `size` bytes: how many it wrote, -1 with `error` set.
std::ptrdiff_t WriteSome(int fd, const char* data, std::size_t size, FileError& error);
// Closes the descriptor, which is gone afterwards whatever the result.
bool CloseFile(int fd, FileError& error);

// Whether the path leads to a regular file (through links).
bool IsRegularFile(const std::string& path);

// Waits until the system has the file's content on the disk.
bool SyncToDisk(int fd, FileError& error);
// Asks the system to start putting a part of the file on the disk; a hint,
// which only some systems take.
void StartWritingBehind(int fd, std::uint64_t offset, std::uint64_t length);

// Why a whole file must not be put in the place of what has the path now: a
// folder, or a file its owner protected from writing (which the rename would
// replace with no more than the folder's permission). Nothing when it may.
std::optional<FileError> ReplaceRefusal(const std::string& path);

// Creates the file new for writing, never through a link and never into a
// file that is there already (error EEXIST), and makes it pending before
// anything could end the program in between. ownerOnly: nobody but its owner
// may read or write it, whatever the defaults of the folder or the process.
// The descriptor, or -1 with `error` set.
int CreatePendingFile(const std::string& path, bool ownerOnly, PendingFile& pending, FileError& error);

// Puts the file `from` in the place of `to`, replacing what is there (a
// symbolic link itself, never what it leads to) in one step.
bool MoveIntoPlace(const std::string& from, const std::string& to, FileError& error);

// Removes the file, unchecked: for a file that must not be left behind.
void RemoveFile(const std::string& path);

// Random letters and digits for a name no one can guess.
std::string RandomNameLetters(std::size_t count);

}  // namespace schemagen::system
