#include "filter/Folder.h"

#include <windows.h>
// After windows.h, which these need.
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "filter/System.h"
#include "filter/win32/Wide.h"

namespace hashfix {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a replacement takes over from the file it replaces; read-only is
// refused before (Folder::mayReplace), and the rest belongs to the new file.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

UniqueHandle owned(HANDLE handle) {
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// The SID as the security functions hand it out, freed with LocalFree.
struct LocalFreer {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// The owner the process gives what it creates, and the user it runs as: a
// file owned by either is this user's own (an administrator's new files can
// belong to the Administrators group).
bool ownedByThisUser(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const std::unique_ptr<void, LocalFreer> freeDescriptor(descriptor);
    HANDLE tokenHandle = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &tokenHandle)) return false;
    const UniqueHandle token(tokenHandle);
    const auto tokenSid = [&](TOKEN_INFORMATION_CLASS kind) -> std::vector<BYTE> {
        DWORD size = 0;
        ::GetTokenInformation(token.get(), kind, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        if (size == 0 || !::GetTokenInformation(token.get(), kind, buffer.data(), size, &size))
            buffer.clear();
        return buffer;
    };
    const std::vector<BYTE> user = tokenSid(TokenUser);
    const std::vector<BYTE> defaultOwner = tokenSid(TokenOwner);
    if (!user.empty() && ::EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid))
        return true;
    return !defaultOwner.empty() &&
           ::EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(defaultOwner.data())->Owner);
}

std::optional<FileFacts> factsOf(HANDLE file, bool askOwner) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
    FileFacts facts;
    facts.identity = {info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    facts.isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.isLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    facts.isRegular = !facts.isFolder && !facts.isLink && ::GetFileType(file) == FILE_TYPE_DISK;
    facts.nameCount = info.nNumberOfLinks;
    facts.keptAttributes = info.dwFileAttributes & kKeptAttributes;
    facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (askOwner) facts.ownedByUser = ownedByThisUser(file);
    return facts;
}

// Opens the file only to ask about it: folders too, links followed or not.
UniqueHandle openToAsk(const std::string& path, bool followLinks, DWORD access) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return owned(
        ::CreateFileW(win32::widen(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
}

// The run-time library's descriptor for the handle, which it then owns.
int descriptorFor(UniqueHandle handle, int mode, FileDescriptor& file) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), mode | _O_BINARY);
    if (fd < 0) return EMFILE;
    handle.release();
    file = FileDescriptor(fd);
    return 0;
}

HANDLE handleOf(const FileDescriptor& file) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file.get()));
}

}  // namespace

std::optional<FileFacts> factsAt(const std::string& path, bool followLinks) {
    const UniqueHandle file = openToAsk(path, followLinks, FILE_READ_ATTRIBUTES | READ_CONTROL);
    if (!file) return std::nullopt;
    return factsOf(file.get(), true);
}

std::optional<FileIdentity> identityOf(const FileDescriptor& file) {
    if (!file.isOpen()) return std::nullopt;
    const auto facts = factsOf(handleOf(file), false);
    if (!facts) return std::nullopt;
    return facts->identity;
}

OpenFailure openForLog(const std::string& path, FileDescriptor& file, FileFacts& facts) {
    // A link's own entry is opened, so that it is seen and refused rather
    // than written through. Another run may open it too, to wait for its
    // lock (lockExclusively) rather than fail at once.
    UniqueHandle log = owned(::CreateFileW(win32::widen(path).c_str(), GENERIC_WRITE | READ_CONTROL,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!log) return {win32::lastErrorNumber()};
    const auto found = factsOf(log.get(), true);
    if (!found) return {win32::lastErrorNumber()};
    if (found->isLink) return {0, kALinkNotFollowed};
    facts = *found;
    if (const int error = descriptorFor(std::move(log), _O_WRONLY, file); error != 0) return {error};
    return {};
}

int emptyFile(const FileDescriptor& file) {
    const HANDLE handle = handleOf(file);
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
        return win32::lastErrorNumber();
    return 0;
}

// The room of a new file is left to the system, which finds it as the writes come.
bool reserveRoom(const FileDescriptor&, std::uint64_t size) {
    return size == 0;
}

void releaseRoomBehind(const FileDescriptor&, std::uint64_t) {}

int tryLockExclusively(const FileDescriptor& file) {
    // The whole file, as far as it could ever reach; the lock goes with the
    // handle.
    OVERLAPPED whole{};
    if (::LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                     MAXDWORD, &whole)) {
        return 0;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                      : win32::errorNumberOf(error);
}

void Folder::close() {
    if (handle_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kNone;
}

int Folder::open(const std::string& path, bool forListing) {
    close();
    path_ = path;
    // Held open for the run, so that the folder searched and checked is the
    // one written to, and its identity can be asked at any time.
    UniqueHandle folder = openToAsk(path.empty() ? "." : path, true,
                                    FILE_READ_ATTRIBUTES | (forListing ? FILE_LIST_DIRECTORY : 0));
    if (!folder) return win32::lastErrorNumber();
    const auto facts = factsOf(folder.get(), false);
    if (!facts || !facts->isFolder) return ENOTDIR;
    handle_ = reinterpret_cast<std::intptr_t>(folder.release());
    return 0;
}

std::optional<FileIdentity> Folder::identity() const {
    if (!isOpen()) return std::nullopt;
    const auto facts = factsOf(reinterpret_cast<HANDLE>(handle_), false);
    if (!facts) return std::nullopt;
    return facts->identity;
}

SearchResult Folder::find(std::string_view pattern) const {
    SearchResult result;
    if (!isOpen()) return result;
    std::vector<FoundEntry>& found = result.entries;
    // The system's own search, with its own matching of '*' and '?'.
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileExW(win32::widen(pathOf(std::string(pattern))).c_str(),
                                             FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        // No match at all is a search that found nothing; anything else is a
        // search that could not be made.
        if (const DWORD error = ::GetLastError();
            error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES)
            result.error = win32::errorNumberOf(error);
        return result;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        FoundEntry item{win32::narrow(name)};
        item.isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A link's entry may lead anywhere.
        item.isPlainFile = !item.isFolder && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        found.push_back(std::move(item));
    } while (::FindNextFileW(search, &entry));
    // The end of the listing and a failed read both end the loop.
    if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES)
        result.error = win32::errorNumberOf(error);
    ::FindClose(search);
    sortInSearchOrder(found);
    return result;
}

std::optional<FileFacts> Folder::facts(const std::string& name, bool followLinks) const {
    if (!isOpen()) return std::nullopt;
    return factsAt(pathOf(name), followLinks);
}

OpenFailure Folder::openForReading(const std::string& name, FileDescriptor& file, FileFacts& facts) const {
    UniqueHandle input = owned(::CreateFileW(win32::widen(pathOf(name)).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!input) return {win32::lastErrorNumber()};
    // A device's name (CON, AUX, COM1) is a device in every folder.
    const bool regular = ::GetFileType(input.get()) == FILE_TYPE_DISK;
    if (regular) {
        if (const auto opened = factsOf(input.get(), false)) facts = *opened;
    }
    if (const int error = descriptorFor(std::move(input), _O_RDONLY, file); error != 0) return {error};
    if (!regular) return {0, kNotARegularFile};
    return {};
}

int Folder::mayReplace(const std::string& name) const {
    const DWORD attributes = ::GetFileAttributesW(win32::widen(pathOf(name)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;  // gone: nothing to protect
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
}

int Folder::createNew(const std::string& name, const FileFacts* replacing, const FileFacts& /*input*/,
                      FileDescriptor& file) const {
    // A new file takes the access list the folder hands down, as every file
    // created there does: there are no permission bits to carry over.
    const DWORD attributes = replacing != nullptr && replacing->keptAttributes != 0
                                 ? replacing->keptAttributes
                                 : FILE_ATTRIBUTE_NORMAL;
    // Shared for deletion, so that Ctrl+C can remove it while it is open.
    UniqueHandle created =
        owned(::CreateFileW(win32::widen(pathOf(name)).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, attributes, nullptr));
    if (!created) return win32::lastErrorNumber();
    return descriptorFor(std::move(created), _O_WRONLY, file);
}

FileDescriptor Folder::hold(const std::string&) const {
    return {};
}

int Folder::rename(const std::string& from, const std::string& to) const {
    if (!::MoveFileExW(win32::widen(pathOf(from)).c_str(), win32::widen(pathOf(to)).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return win32::lastErrorNumber();
    }
    return 0;
}

std::string Folder::pathOf(const std::string& name) const {
    // "" is the current folder, and "c:" the current folder of drive c.
    if (path_.empty()) return name;
    const char last = path_.back();
    if (isPathSeparator(last) || (path_.size() == 2 && last == ':')) return path_ + name;
    return path_ + '\\' + name;
}

void Folder::remove(const std::string& name) const {
    ::DeleteFileW(win32::widen(pathOf(name)).c_str());
}

}  // namespace hashfix
