#include "filter/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

FileFacts factsOf(const struct stat& info) {
    FileFacts facts;
    facts.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    facts.isFolder = S_ISDIR(info.st_mode);
    facts.isRegular = S_ISREG(info.st_mode);
    facts.isLink = S_ISLNK(info.st_mode);
    facts.ownedByUser = info.st_uid == ::geteuid();
    facts.nameCount = static_cast<std::uint32_t>(info.st_nlink);
    facts.keptAttributes = static_cast<std::uint32_t>(info.st_mode & 0777);
    return facts;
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

std::vector<FoundEntry> Folder::find(std::string_view pattern) const {
    std::vector<FoundEntry> found;
    if (!isOpen()) return found;
    const int folderFd = static_cast<int>(handle_);
    // The listing gets a descriptor of its own, which closedir closes.
    const int listingFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (listingFd < 0) return found;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listingFd));
    if (!dir) {
        ::close(listingFd);
        return found;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !matchesWildcard(pattern, name)) continue;
        FoundEntry item{std::string(name)};
        if (entry->d_type == DT_REG) {
            item.isPlainFile = true;
        } else if (entry->d_type == DT_DIR) {
            item.isFolder = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // The folder flag is that of what the entry leads to, as the
            // original platform's search sees it; a link that leads nowhere
            // is a file that cannot be opened.
            struct stat info {};
            item.isFolder = ::fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        found.push_back(std::move(item));
    }
    sortInSearchOrder(found);
    return found;
}

std::optional<FileFacts> Folder::facts(const std::string& name, bool followLinks) const {
    if (!isOpen()) return std::nullopt;
    return factsAt(static_cast<int>(handle_), name, followLinks);
}

OpenFailure Folder::openForReading(const std::string& name, FileDescriptor& file) const {
    struct stat info {};
    // O_NONBLOCK stays set: a regular file's reads do not heed it.
    if (const OpenFailure failure =
            openWithoutWaiting(static_cast<int>(handle_), name.c_str(), O_RDONLY, file, info))
        return failure;
    if (!S_ISREG(info.st_mode)) return {0, kNotARegularFile};
    return {};
}

int Folder::mayReplace(const std::string& name) const {
    return ::faccessat(static_cast<int>(handle_), name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int Folder::createNew(const std::string& name, const FileFacts* replacing, FileDescriptor& file) const {
    // A new output gets what the run-time library's create gives (0666 less
    // the umask); a replaced one keeps its mode. The new file is never more
    // open than the final one will be, as a reader that opened it early would
    // keep reading.
    const mode_t mode = replacing != nullptr ? static_cast<mode_t>(replacing->keptAttributes) : 0666;
    const int fd = ::openat(static_cast<int>(handle_), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    file = FileDescriptor(fd);
    // The umask took its share of the kept mode too. Where the file system
    // has no permissions to set, the content still counts.
    if (replacing != nullptr) (void)::fchmod(fd, mode);
    return 0;
}

int Folder::rename(const std::string& from, const std::string& to) const {
    const int fd = static_cast<int>(handle_);
    return ::renameat(fd, from.c_str(), fd, to.c_str()) == 0 ? 0 : errno;
}

std::string Folder::pathOf(const std::string& name) const {
    if (path_.empty()) return name;
    return path_.back() == '/' ? path_ + name : path_ + '/' + name;
}

void Folder::remove(const std::string& name) const {
    ::unlinkat(static_cast<int>(handle_), name.c_str(), 0);
}

}  // namespace hashfix
