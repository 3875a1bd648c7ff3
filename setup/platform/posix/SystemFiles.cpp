#include "setup/platform/SystemFiles.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "setup/platform/posix/TerminationSignals.h"

namespace schemagen::system {
namespace {

FileError ErrorOf(int number) {
    return FileError{number, std::strerror(number)};
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no ordinary file";
}

}  // namespace

ReadableFile OpenForReading(const std::string& path) {
    ReadableFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    if (fd < 0) {
        file.error = ErrorOf(errno);
        file.missing = file.error.number == ENOENT || file.error.number == ENOTDIR;
        // A socket cannot be opened at all; say what it is rather than ENXIO.
        if (file.error.number == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            file.kind = KindOf(info.st_mode);
        return file;
    }
    if (::fstat(fd, &info) != 0) {
        file.error = ErrorOf(errno);
        ::close(fd);
        return file;
    }
    // Its type from the open descriptor, not from the name, which may change
    // meanwhile. O_NONBLOCK stays set: a regular file's reads do not heed it.
    if (!S_ISREG(info.st_mode)) {
        file.kind = KindOf(info.st_mode);
        ::close(fd);
        return file;
    }
    file.fd = fd;
    file.size = static_cast<std::uint64_t>(info.st_size);
    return file;
}

std::ptrdiff_t ReadSome(int fd, char* data, std::size_t size, FileError& error) {
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        error = ErrorOf(errno);
        return -1;
    }
}

std::ptrdiff_t ReadAt(int fd, std::uint64_t offset, char* data, std::size_t size, FileError& error) {
    for (;;) {
        const ssize_t got = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        error = ErrorOf(errno);
        return -1;
    }
}

std::ptrdiff_t WriteSome(int fd, const char* data, std::size_t size, FileError& error) {
    for (;;) {
        const ssize_t written = ::write(fd, data, size);
        if (written >= 0) return written;
        if (errno == EINTR) continue;
        error = ErrorOf(errno);
        return -1;
    }
}

bool CloseFile(int fd, FileError& error) {
    if (::close(fd) == 0) return true;
    error = ErrorOf(errno);
    return false;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SyncToDisk(int fd, FileError& error) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        error = ErrorOf(errno);
        return false;
    }
    return true;
}

void StartWritingBehind(int fd, std::uint64_t offset, std::uint64_t length) {
#ifdef __linux__
    ::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)length;
#endif
}

std::optional<FileError> ReplaceRefusal(const std::string& path) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) != 0) return std::nullopt;
    // The rename would meet a folder only once the whole file was written.
    if (S_ISDIR(existing.st_mode)) return ErrorOf(EISDIR);
    if (S_ISREG(existing.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return ErrorOf(errno);
    return std::nullopt;
}

int CreatePendingFile(const std::string& path, bool ownerOnly, PendingFile& pending, FileError& error) {
    // Created through open with its mode, rather than by mkstemp, so that the
    // system applies the umask to a file of the default mode.
    const mode_t permissions = ownerOnly ? 0600 : 0666;
    int fd = -1;
    {
        const TerminationSignalsHeld held;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
        if (fd < 0) {
            error = ErrorOf(errno);
            return -1;
        }
        if (!pending.Track(path)) {
            error = ErrorOf(errno);
            ::close(fd);
            ::unlink(path.c_str());
            return -1;
        }
    }
    // A umask may take even the owner's bits away; a secret is then still
    // readable by its owner and nobody else.
    if (ownerOnly && ::fchmod(fd, 0600) != 0) {
        error = ErrorOf(errno);
        ::close(fd);
        ::unlink(path.c_str());
        pending.Forget();
        return -1;
    }
    return fd;
}

bool MoveIntoPlace(const std::string& from, const std::string& to, FileError& error) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    error = ErrorOf(errno);
    return false;
}

void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
}

std::string RandomNameLetters(std::size_t count) {
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string letters;
    unsigned char bytes[32];
    while (letters.size() < count) {
        const std::size_t want = std::min(sizeof bytes, count - letters.size());
        if (::getrandom(bytes, want, GRND_NONBLOCK) != static_cast<ssize_t>(want)) {
            // The exclusive create makes a guessed name harmless; it only
            // has to differ from run to run.
            static std::atomic<std::uint64_t> counter{0};
            const auto now =
                static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
            std::uint64_t mixed = (now ^ (static_cast<std::uint64_t>(::getpid()) << 40)) +
                                  counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL;
            for (std::size_t i = 0; i < want; ++i) {
                bytes[i] = static_cast<unsigned char>(mixed);
                mixed = (mixed >> 8) | (mixed << 56);
            }
        }
        for (std::size_t i = 0; i < want; ++i) letters += kCharacters[bytes[i] % (sizeof kCharacters - 1)];
    }
    return letters;
}

}  // namespace schemagen::system
