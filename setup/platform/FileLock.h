#pragma once

#include <string>

#include "setup/platform/FdStreams.h"

namespace schemagen {

// An advisory lock on a file, held while the object holds it. Every program
// that takes the lock of the same file in this way waits its turn; nothing
// else is kept from the file. The lock goes with the program, however it
// ends, so a run that was killed never leaves it held.
class FileLock {
public:
    enum class Outcome {
        Taken,          // this object holds the lock now
        HeldElsewhere,  // another holder has it; nothing was changed
        Failed,         // the lock file cannot be opened or locked; error() says why
    };

    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock of `path` without waiting, releasing any this object
    // held. The lock file lies in a folder others may share: it is opened
    // read-only and never through a link, made new (empty, 0666 less the
    // umask) only when there is none, and must be a regular file. It is
    // never written, and stays when the lock is released.
    Outcome TryTake(const std::string& path);
    void Release();

    bool held() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const FileError& error() const { return error_; }

private:
    int fd_ = -1;
    std::string path_;
    FileError error_;
};

}  // namespace schemagen
