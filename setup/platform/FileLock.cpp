#include "setup/platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace schemagen {
namespace {

constexpr int kOpenAttempts = 100;

// The existing file, else a new one; a file made or removed by someone else
// in between is opened as it then stands.
int OpenLockFile(const std::string& path) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        // Without O_CREAT first: a file someone else made in a sticky folder
        // may be opened, not created over (the kernel's protected-files rule).
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) return fd;
        const int made =
            ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (made >= 0 || errno != EEXIST) return made;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), error_(std::move(other.error_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

FileLock::Outcome FileLock::TryTake(const std::string& path) {
    Release();
    path_ = path;
    error_ = {};
    const int fd = OpenLockFile(path);
    if (fd < 0) {
        error_ = LastFileError();
        return Outcome::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error_ = LastFileError();
        ::close(fd);
        return Outcome::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        error_ = {EINVAL, "Not a regular file"};
        return Outcome::Failed;
    }
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool elsewhere = errno == EWOULDBLOCK;
        error_ = LastFileError();
        ::close(fd);
        return elsewhere ? Outcome::HeldElsewhere : Outcome::Failed;
    }
    fd_ = fd;
    return Outcome::Taken;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    // Closing the last descriptor of the open file ends the lock.
    ::close(fd_);
    fd_ = -1;
}

}  // namespace schemagen
