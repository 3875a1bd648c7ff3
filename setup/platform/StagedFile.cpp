#include "setup/platform/StagedFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace schemagen {
namespace {

constexpr int kNameAttempts = 100;
// Room for the dot, the dash and the six characters within a name's 255 bytes.
constexpr std::size_t kLongestNamePart = 200;

// Six characters that make the temporary name unlikely to be taken; a name
// that is taken anyway is tried again, since the file is created exclusively.
std::string RandomSuffix() {
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<std::uint64_t> counter{0};
        const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::uint64_t mixed = (now ^ (static_cast<std::uint64_t>(::getpid()) << 40)) +
                              counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL;
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(mixed);
            mixed = (mixed >> 8) | (mixed << 56);
        }
    }
    std::string suffix;
    for (const unsigned char byte : bytes) suffix += kCharacters[byte % (sizeof kCharacters - 1)];
    return suffix;
}

}  // namespace

bool StagedFile::Fail() {
    error_ = LastFileError();
    return false;
}

std::optional<FileError> StagedFile::RefusalAt(const std::string& finalPath) {
    struct stat existing {};
    if (::lstat(finalPath.c_str(), &existing) != 0) return std::nullopt;
    // The rename would meet a folder only once the whole file was written.
    if (S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return LastFileError();
    }
    if (S_ISREG(existing.st_mode) && ::faccessat(AT_FDCWD, finalPath.c_str(), W_OK, AT_EACCESS) != 0)
        return LastFileError();
    return std::nullopt;
}

bool StagedFile::Create(const std::string& finalPath, StagedFileMode mode) {
    Abandon();
    error_ = {};
    finalPath_ = finalPath;
    if (const std::optional<FileError> refusal = RefusalAt(finalPath)) {
        error_ = *refusal;
        return false;
    }

    const std::size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    if (name.size() > kLongestNamePart) name.resize(kLongestNamePart);
    // Created through open with its mode, rather than by mkstemp, so that the
    // system applies the umask to a file of the default mode.
    const mode_t permissions = mode == StagedFileMode::OwnerOnly ? 0600 : 0666;
    int fd = -1;
    {
        const TerminationSignalsHeld held;
        for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
            std::string candidate = folder + "." + name + "-" + RandomSuffix();
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
            if (fd >= 0) {
                temporaryPath_ = std::move(candidate);
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (fd < 0) return Fail();
        if (!pending_.Track(temporaryPath_)) {
            Fail();
            ::close(fd);
            ::unlink(temporaryPath_.c_str());
            temporaryPath_.clear();
            return false;
        }
    }
    buffer_.Attach(fd);
    // A umask may take even the owner's bits away; a secret is then still
    // readable by its owner and nobody else.
    if (mode == StagedFileMode::OwnerOnly && ::fchmod(fd, 0600) != 0) {
        Fail();
        Abandon();
        return false;
    }
    return true;
}

bool StagedFile::Commit() {
    if (temporaryPath_.empty()) {
        if (failed()) return false;
        errno = EBADF;
        return Fail();
    }
    // On the disk before the rename, so that a power cut leaves the old file or the new one.
    if (!buffer_.SyncToDisk() || !buffer_.Close()) {
        Abandon();
        return false;
    }
    if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
        Fail();
        Abandon();
        return false;
    }
    pending_.Forget();
    temporaryPath_.clear();
    return true;
}

void StagedFile::Abandon() {
    if (temporaryPath_.empty()) return;
    buffer_.Discard();
    ::unlink(temporaryPath_.c_str());
    pending_.Forget();
    temporaryPath_.clear();
}

}  // namespace schemagen
