#include "filter/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef O_PATH
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <memory>
#include <utility>

namespace hashfix {

namespace {

// A folder opened only to name files in it: no read permission is needed,
// just as for a path through it.
#ifdef O_PATH
constexpr int kFolderReference = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderReference = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

#ifdef O_PATH
// The folder lies on a local disk's file system, on which a file that is
// held after a rename over it just waits, nameless, to be let go.
bool onALocalDisk(int folderFd) {
    struct statfs system {};
    if (::fstatfs(folderFd, &system) != 0) return false;
    switch (static_cast<std::uint32_t>(system.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case TMPFS_MAGIC:
            return true;
        default:
            return false;
    }
}
#endif

FileFacts factsOf(const struct stat& info) {
    FileFacts facts;
    facts.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    facts.isFolder = S_ISDIR(info.st_mode);
    facts.isRegular = S_ISREG(info.st_mode);
    facts.isLink = S_ISLNK(info.st_mode);
    facts.ownedByUser = info.st_uid == ::geteuid();
    facts.nameCount = static_cast<std::uint32_t>(info.st_nlink);
    facts.keptAttributes = static_cast<std::uint32_t>(info.st_mode & 0777);
    facts.group = static_cast<std::uint64_t>(info.st_gid);
    facts.size = static_cast<std::uint64_t>(info.st_size);
    return facts;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<FileFacts> factsAt(int folderFd, const std::string& name, bool followLinks) {
    struct stat info {};
    if (::fstatat(folderFd, name.c_str(), &info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return factsOf(info);
}

// Opens the name in the folder (AT_FDCWD: a path) with `flags`, never
// waiting; on a failure after the open, `file` holds the descriptor still.
OpenFailure openWithoutWaiting(int folderFd, const char* name, int flags, FileDescriptor& file,
                               struct stat& info) {
    const int fd = ::openat(folderFd, name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return {errno};
    file = FileDescriptor(fd);
    if (::fstat(fd, &info) != 0) return {errno};
    return {};
}

// As openWithoutWaiting, and what is not a regular file is refused.
OpenFailure openRegularFile(int folderFd, const char* name, int flags, FileDescriptor& file,
                            struct stat& info) {
    if (const OpenFailure failure = openWithoutWaiting(folderFd, name, flags, file, info)) return failure;
    if (!S_ISREG(info.st_mode)) return {0, kNotARegularFile};
    return {};
}

// A link may be followed when the one who runs the program made it, or the
// one whose file it leads to: no one else can hand that file on through it.
bool mayFollow(const struct stat& link, const struct stat& target) {
    return link.st_uid == ::geteuid() || link.st_uid == target.st_uid;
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
            sameFile(linkNow, link) && sameFile(info, target)) {
            return failure;
        }
        file = FileDescriptor();
    }
    return {0, kChangedWhileOpened};
}

// The process's file creation mask, left as it was.
mode_t fileCreationMask() {
    // Reading the mask means setting it; the program has one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The permissions a new copy of an input may have at most: the owner's read
// and write, so that the next run may replace it, and no more than the
// input's own permissions give. The input's group bits count only where the
// copy's group is the input's; everyone else gets what the input gives to
// others, which anyone may read anyway.
mode_t copyPermissions(mode_t inputMode, bool sameGroup) {
    const mode_t others = inputMode & 0006;
    const mode_t group = sameGroup ? inputMode & 0060 : 0;
    return 0600 | group | (others << 3) | others;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::optional<FileFacts> factsAt(const std::string& path, bool followLinks) {
    return factsAt(AT_FDCWD, path, followLinks);
}

std::optional<FileIdentity> identityOf(const FileDescriptor& file) {
    struct stat info {};
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0) return std::nullopt;
    return factsOf(info).identity;
}

OpenFailure openForLog(const std::string& path, FileDescriptor& file, FileFacts& facts) {
    struct stat info {};
    if (const OpenFailure failure =
            openWithoutWaiting(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW, file, info)) {
        if (!file.isOpen() && failure.error == ELOOP && ::lstat(path.c_str(), &info) == 0 &&
            S_ISLNK(info.st_mode)) {
            return {0, kALinkNotFollowed};
        }
        return failure;
    }
    facts = factsOf(info);
    return {};
}

int emptyFile(const FileDescriptor& file) {
    return ::ftruncate(file.get(), 0) == 0 ? 0 : errno;
}

bool reserveRoom(const FileDescriptor& file, std::uint64_t size) {
    if (size == 0) return true;
#ifdef FALLOC_FL_KEEP_SIZE
    // The blocks are taken at once instead of one write at a time.
    return ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0;
#else
    (void)file;
    return false;
#endif
}

void releaseRoomBehind(const FileDescriptor& file, std::uint64_t size) {
#ifdef FALLOC_FL_KEEP_SIZE
    // Cutting the file at its end lets the blocks behind it go. Where that
    // fails only room stays taken: the content is whole.
    if (::ftruncate(file.get(), static_cast<off_t>(size)) != 0) return;
#else
    (void)file;
    (void)size;
#endif
}

int tryLockExclusively(const FileDescriptor& file) {
    for (;;) {
        if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

void Folder::close() {
    if (handle_ != kNone) ::close(static_cast<int>(handle_));
    handle_ = kNone;
}

int Folder::open(const std::string& path, bool forListing) {
    close();
    path_ = path;
    const int fd = ::open(path.empty() ? "." : path.c_str(),
                          forListing ? O_RDONLY | O_DIRECTORY | O_CLOEXEC : kFolderReference);
    if (fd < 0) return errno;
    handle_ = fd;
    return 0;
}

std::optional<FileIdentity> Folder::identity() const {
    struct stat info {};
    if (!isOpen() || ::fstat(static_cast<int>(handle_), &info) != 0) return std::nullopt;
    return factsOf(info).identity;
}

SearchResult Folder::find(std::string_view pattern) const {
    SearchResult result;
    if (!isOpen()) return result;
    std::vector<FoundEntry>& found = result.entries;
    const int folderFd = static_cast<int>(handle_);
    // The listing gets a descriptor of its own, which closedir closes.
    const int listingFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (listingFd < 0) {
        result.error = errno;
        return result;
    }
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listingFd));
    if (!dir) {
        result.error = errno;
        ::close(listingFd);
        return result;
    }
    for (;;) {
        // The end of the listing and a failed read both give no entry.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            result.error = errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !matchesWildcard(pattern, name)) continue;
        FoundEntry item{std::string(name)};
        if (entry->d_type == DT_REG) {
            item.isPlainFile = true;
        } else if (entry->d_type == DT_DIR) {
            item.isFolder = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // The folder flag is that of what the entry leads to, as a
            // Windows search sees it; a link that leads nowhere
            // is a file that cannot be opened.
            struct stat info {};
            item.isFolder = ::fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        found.push_back(std::move(item));
    }
    sortInSearchOrder(found);
    return result;
}

std::optional<FileFacts> Folder::facts(const std::string& name, bool followLinks) const {
    if (!isOpen()) return std::nullopt;
    return factsAt(static_cast<int>(handle_), name, followLinks);
}

OpenFailure Folder::openForReading(const std::string& name, FileDescriptor& file, FileFacts& facts) const {
    struct stat info {};
    // O_NONBLOCK stays set: a regular file's reads do not heed it.
    if (const OpenFailure failure = openInputFile(static_cast<int>(handle_), name, file, info))
        return failure;
    facts = factsOf(info);
    return {};
}

int Folder::mayReplace(const std::string& name) const {
    return ::faccessat(static_cast<int>(handle_), name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int Folder::createNew(const std::string& name, const FileFacts* replacing, const FileFacts& input,
                      FileDescriptor& file) const {
    // The user's own output keeps the mode they gave it. Any other output
    // gets what the run-time library's create gives (0666 less the umask),
    // but never more than its input gives. The group's bits wait until the
    // file's group is known. The new file is never more open than the final
    // one will be, as a reader that opened it early would keep reading.
    const bool keepsItsMode = replacing != nullptr && replacing->ownedByUser;
    const auto inputMode = static_cast<mode_t>(input.keptAttributes);
    const mode_t mode =
        keepsItsMode ? static_cast<mode_t>(replacing->keptAttributes) : copyPermissions(inputMode, false);
    const int fd = ::openat(static_cast<int>(handle_), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    file = FileDescriptor(fd);
    // Where the file system has no permissions to set, the content still counts.
    if (keepsItsMode) {
        // The umask took its share of the kept mode too.
        (void)::fchmod(fd, mode);
    } else if (const mode_t withGroup = copyPermissions(inputMode, true); withGroup != mode) {
        // The input's group may get its bits back where it is the copy's
        // group too (a folder's set-group-ID bit can make it another).
        struct stat created {};
        if (::fstat(fd, &created) == 0 && static_cast<std::uint64_t>(created.st_gid) == input.group) {
            (void)::fchmod(fd, withGroup & ~fileCreationMask());
        }
    }
    return 0;
}

int Folder::rename(const std::string& from, const std::string& to) const {
    const int fd = static_cast<int>(handle_);
    return ::renameat(fd, from.c_str(), fd, to.c_str()) == 0 ? 0 : errno;
}

FileDescriptor Folder::hold(const std::string& name) const {
#ifdef O_PATH
    const int fd = static_cast<int>(handle_);
    if (!onALocalDisk(fd)) return {};
    return FileDescriptor(::openat(fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
#else
    (void)name;
    return {};
#endif
}

std::string Folder::pathOf(const std::string& name) const {
    if (path_.empty()) return name;
    return path_.back() == '/' ? path_ + name : path_ + '/' + name;
}

void Folder::remove(const std::string& name) const {
    ::unlinkat(static_cast<int>(handle_), name.c_str(), 0);
}

}  // namespace hashfix
