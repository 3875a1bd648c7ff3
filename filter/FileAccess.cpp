#include "filter/FileAccess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace hashfix {

namespace {

constexpr int kNeverWaits = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// A link may be followed when the one who runs the program made it, or the
// one whose file it leads to: no one else can hand that file on through it.
bool mayFollow(const struct stat& link, const struct stat& target) {
    return link.st_uid == ::geteuid() || link.st_uid == target.st_uid;
}

}  // namespace

FileIdentity identityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}

std::optional<FileIdentity> identityOf(const FileDescriptor& file) {
    struct stat info {};
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0) return std::nullopt;
    return identityOf(info);
}

std::optional<FileIdentity> identityAt(int folderFd, const std::string& name) {
    struct stat info {};
    if (::fstatat(folderFd, name.c_str(), &info, 0) != 0) return std::nullopt;
    return identityOf(info);
}

OpenFailure openRegularFile(int folderFd, const char* name, int flags, FileDescriptor& file,
                            struct stat& info) {
    const int fd = ::openat(folderFd, name, flags | kNeverWaits, 0666);
    if (fd < 0) return {errno};
    file = FileDescriptor(fd);
    if (::fstat(fd, &info) != 0) return {errno};
    if (!S_ISREG(info.st_mode)) return {0, kNotARegularFile};
    return {};
}

OpenFailure openInputFile(int folderFd, const std::string& name, FileDescriptor& file, struct stat& info) {
    // A name that changes between the looks is looked at again, a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The common case, a file that is no link, costs one open.
        const OpenFailure direct = openRegularFile(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW, file, info);
        if (direct.error != ELOOP) return direct;
        struct stat link {};
        struct stat target {};
        if (::fstatat(folderFd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) return {errno};
        if (!S_ISLNK(link.st_mode)) continue;
        // Judged before anything is opened through it: opening some devices acts.
        if (::fstatat(folderFd, name.c_str(), &target, 0) != 0) return {errno};
        if (!mayFollow(link, target)) return {0, kALinkOfAnotherUser};
        const OpenFailure failure = openRegularFile(folderFd, name.c_str(), O_RDONLY, file, info);
        if (!file.isOpen() || failure.error != 0) return failure;
        // Still the link that was judged, leading to the file that was judged.
        struct stat linkNow {};
        if (::fstatat(folderFd, name.c_str(), &linkNow, AT_SYMLINK_NOFOLLOW) == 0 &&
            identityOf(linkNow) == identityOf(link) && identityOf(info) == identityOf(target)) {
            return failure;
        }
        file = FileDescriptor();
    }
    return {0, kChangedWhileOpened};
}

std::string_view unsafeLogReason(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return kNotARegularFile;
    if (info.st_uid != ::geteuid()) return kOwnedByAnotherUser;
    if (info.st_nlink != 1) return kAnotherNameLeadsThere;
    return {};
}

int lockExclusively(int fd, std::chrono::milliseconds patience) {
    constexpr std::chrono::milliseconds kPollInterval{50};
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return EWOULDBLOCK;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
    }
}

mode_t fileCreationMask() {
    // Reading the mask means setting it; the program has one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

mode_t copyPermissions(mode_t inputMode, bool sameGroup) {
    const mode_t others = inputMode & 0006;
    const mode_t group = sameGroup ? inputMode & 0060 : 0;
    return 0600 | group | (others << 3) | others;
}

}  // namespace hashfix
