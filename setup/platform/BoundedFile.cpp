#include "setup/platform/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace schemagen {
namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no ordinary file";
}

std::optional<std::string> Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024;
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0) return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

OpenedFile OpenRegularFile(const std::filesystem::path& path) {
    OpenedFile file;
    posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd || ::fstat(fd.Get(), &file.info) != 0) {
        file.error = errno;
    } else if (S_ISREG(file.info.st_mode)) {
        file.fd = std::move(fd);
    }
    return file;
}

namespace {

// ReadBoundedFile, also telling the open's errno, so that a caller can tell
// a missing file from one that is there and cannot be read.
std::optional<std::string> ReadBounded(const std::filesystem::path& path, std::size_t maxBytes,
                                       std::string* error, int* openError) {
    const OpenedFile file = OpenRegularFile(path);
    if (openError) *openError = file.error;
    // A socket cannot be opened at all; say what it is rather than ENXIO.
    struct stat named {};
    if (file.error == ENXIO && ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        return Fail(error, "it is " + KindOf(named.st_mode) + ", not a regular file");
    }
    if (file.error != 0) return Fail(error, std::strerror(file.error));
    if (!file.fd) return Fail(error, "it is " + KindOf(file.info.st_mode) + ", not a regular file");
    const std::string tooLarge = "it is larger than " + SizeText(maxBytes);
    if (static_cast<unsigned long long>(file.info.st_size) > maxBytes) return Fail(error, tooLarge);

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(file.info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Fail(error, std::strerror(errno));
        if (got == 0) break;
        // The file may grow while it is read; the limit holds all the same.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) return Fail(error, tooLarge);
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

}  // namespace

std::optional<std::string> ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string* error) {
    return ReadBounded(path, maxBytes, error, nullptr);
}

FileIfPresent ReadFileIfPresent(const std::filesystem::path& path, std::size_t maxBytes) {
    FileIfPresent read;
    int openError = 0;
    read.bytes = ReadBounded(path, maxBytes, &read.reason, &openError);
    read.missing = !read.bytes && (openError == ENOENT || openError == ENOTDIR);
    if (read.missing) read.reason.clear();
    return read;
}

}  // namespace schemagen
