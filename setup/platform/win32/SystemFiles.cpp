/*
 * Does the file work of reading, and of writing a new file under a temporary name before moving it
 * over the old one. Files are opened as Win32 handles, for the sharing and access rules these
 * allow, and then wrapped in run-time descriptors, which the read, write, sync and close functions
 * take. Errors from either side end up as a FileError with an errno number. CreatePendingFile
 * works under the termination lock, so the console's handler never finds a file that exists but is
 * not yet tracked.
 */
#include "setup/platform/SystemFiles.h"

#include <windows.h>
// After windows.h, which they need.
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "setup/platform/win32/Termination.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen::system {
namespace {

FileError ErrorOf(int number) {
    return FileError{number, std::strerror(number)};
}

// The run-time library's descriptor for the handle, which it then owns.
int DescriptorOf(win32::Handle handle, int mode, FileError& error) {
    // Binary mode keeps the run-time library from translating line ends, so byte counts and
    // offsets match the file.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.Get()), mode | _O_BINARY);
    if (fd < 0) {
        error = ErrorOf(EMFILE);
        return -1;
    }
    // The descriptor closes the handle from now on; without the release it would be closed twice.
    handle.Release();
    return fd;
}

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// An access list that lets the user this program runs as, and nobody else,
// read, write and remove the file; none of the folder's entries are
// inherited.
class OwnerOnlySecurity {
public:
    // Must succeed before Attributes is used. The object must also outlive the create call,
    // because the descriptor only points at the SID in user_ and the list in acl_.
    bool Make(FileError& error) {
        HANDLE tokenHandle = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &tokenHandle)) return Fail(error);
        const win32::Handle token(tokenHandle);
        // The first call has no buffer and is expected to fail; it only reports the size needed.
        DWORD size = 0;
        ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
        user_.resize(size);
        if (size == 0 || !::GetTokenInformation(token.Get(), TokenUser, user_.data(), size, &size))
            return Fail(error);
        PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        // ACCESS_ALLOWED_ACE already counts the first four bytes of the SID, so the sum is four
        // bytes more than needed: for a 28-byte SID 8 + 12 + 28 = 48, of which 44 are used.
        const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid);
        acl_.resize(aclSize);
        auto* acl = reinterpret_cast<ACL*>(acl_.data());
        if (!::InitializeAcl(acl, aclSize, ACL_REVISION) ||
            !::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
            !::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !::SetSecurityDescriptorOwner(&descriptor_, sid, FALSE) ||
            !::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
            !::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
            return Fail(error);
        }
        attributes_ = SECURITY_ATTRIBUTES{sizeof attributes_, &descriptor_, FALSE};
        return true;
    }
    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

private:
    static bool Fail(FileError& error) {
        error = win32::LastError();
        return false;
    }

    std::vector<BYTE> user_;
    std::vector<BYTE> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace

// Ends in one of three ways: error set when the open or the descriptor failed, kind set when the
// path is something other than a file, or size and fd set for a file.
ReadableFile OpenForReading(const std::string& path) {
    ReadableFile file;
    // Folders open too (backup semantics), so that they are named as what they are.
    win32::Handle handle(::CreateFileW(
        win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle) {
        // Read before anything else can overwrite the thread's error code.
        const DWORD error = ::GetLastError();
        file.missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        file.error = win32::FileErrorOf(error);
        return file;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = ::GetFileType(handle.Get());
    if (type == FILE_TYPE_CHAR) {
        file.kind = "a character device";
    } else if (type == FILE_TYPE_PIPE) {
        file.kind = "a pipe";
    } else if (type != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle.Get(), &info)) {
        file.kind = "no ordinary file";
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        file.kind = "a folder";
    }
    if (!file.kind.empty()) return file;
    // The size comes in two halves: high 1 and low 5 make 4294967301 bytes.
    file.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    file.fd = DescriptorOf(std::move(handle), _O_RDONLY, file.error);
    return file;
}

// Returns 0 at the end of the file and may return less than asked for. The request is capped at
// INT_MAX because _read reports its count as an int.
std::ptrdiff_t ReadSome(int fd, char* data, std::size_t size, FileError& error) {
    const int got = ::_read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    if (got >= 0) return got;
    error = ErrorOf(errno);
    return -1;
}

std::ptrdiff_t ReadAt(int fd, std::uint64_t offset, char* data, std::size_t size, FileError& error) {
    // The offset goes with the read; the handle is a synchronous one, so the
    // read is done when the call returns.
    OVERLAPPED at{};
    // An offset of 4294967301 is split into low 5 and high 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (::ReadFile(HandleOf(fd), data, static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD)), &got, &at))
        return static_cast<std::ptrdiff_t>(got);
    const DWORD failure = ::GetLastError();
    // Reading at or past the end with an explicit offset is a failure to Windows; it is turned
    // into the 0 that ReadSome gives there.
    if (failure == ERROR_HANDLE_EOF) return 0;
    error = win32::FileErrorOf(failure);
    return -1;
}

// May write less than size, and at most INT_MAX bytes a call, so the caller has to go on from the
// count returned.
std::ptrdiff_t WriteSome(int fd, const char* data, std::size_t size, FileError& error) {
    const int written = ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    if (written >= 0) return written;
    error = ErrorOf(errno);
    return -1;
}

// Closes the underlying handle too, as the descriptor owns it.
bool CloseFile(int fd, FileError& error) {
    if (::_close(fd) == 0) return true;
    error = ErrorOf(errno);
    return false;
}

// False for a missing path as well, since its attributes cannot be read.
bool IsRegularFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool SyncToDisk(int fd, FileError& error) {
    if (::FlushFileBuffers(HandleOf(fd))) return true;
    error = win32::LastError();
    return false;
}

void StartWritingBehind(int, std::uint64_t, std::uint64_t) {
    // Windows writes behind by itself; FlushFileBuffers waits for the rest.
}

// Lets a replacement that is bound to fail be refused before anything is written. No refusal is no
// promise: the move can still fail.
std::optional<FileError> ReplaceRefusal(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(path).c_str());
    // Usually nothing is there yet, which is no obstacle.
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    // The move would meet a folder only once the whole file was written.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ErrorOf(EISDIR);
    // MoveFileExW does not replace a read-only file.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return ErrorOf(EACCES);
    return std::nullopt;
}

// Returns a descriptor open for writing, or -1 with error set and no file left tracked. A name
// already in use fails with EEXIST, and the existing file stays untouched.
int CreatePendingFile(const std::string& path, bool ownerOnly, PendingFile& pending, FileError& error) {
    OwnerOnlySecurity security;
    if (ownerOnly && !security.Make(error)) return -1;
    const std::wstring wide = win32::Widen(path);
    // Taken before the file exists and held until the return, so creating and tracking it are one
    // step to the console's handler.
    const auto held = win32::HoldTermination();
    // Shared for deletion only, so that Ctrl+C can remove it while it is open.
    win32::Handle handle(::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                       ownerOnly ? security.Attributes() : nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        error = win32::LastError();
        return -1;
    }
    // Fails with errno set when the path is too long or all tracking slots are taken.
    if (!pending.Track(path)) {
        error = ErrorOf(errno);
        // Closed first, so that the name is gone as soon as the delete returns; a deleted file
        // that is still open can keep its name.
        handle.Reset();
        ::DeleteFileW(wide.c_str());
        return -1;
    }
    const int fd = DescriptorOf(std::move(handle), _O_WRONLY, error);
    // The handle was given away above, so only the file and its tracking slot are left to undo.
    if (fd < 0) {
        ::DeleteFileW(wide.c_str());
        pending.Forget();
    }
    return fd;
}

// Both paths must be on one volume, as copying is not allowed for here. Write-through makes the
// call return only once the move is on the disk.
bool MoveIntoPlace(const std::string& from, const std::string& to, FileError& error) {
    if (::MoveFileExW(win32::Widen(from).c_str(), win32::Widen(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    error = win32::LastError();
    return false;
}

// The outcome is not reported; a file that is already gone is fine.
void RemoveFile(const std::string& path) {
    ::DeleteFileW(win32::Widen(path).c_str());
}

std::string RandomNameLetters(std::size_t count) {
    static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<unsigned char> bytes(count);
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        // The exclusive create makes a guessed name harmless; it only has to
        // differ from run to run.
        LARGE_INTEGER now{};
        ::QueryPerformanceCounter(&now);
        // The process id goes into the upper bits, so that two processes reading the same counter
        // value still get different names.
        std::uint64_t mixed = static_cast<std::uint64_t>(now.QuadPart) ^
                              (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40);
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(mixed);
            // Rotates instead of shifting, so that a count above 8 reuses the bytes rather than
            // running into zeros.
            mixed = (mixed >> 8) | (mixed << 56);
        }
    }
    std::string letters;
    // The size less one leaves out the terminating NUL, which gives 62 characters: byte 65 becomes
    // 65 % 62 = 3, the letter D.
    for (const unsigned char byte : bytes) letters += kCharacters[byte % (sizeof kCharacters - 1)];
    return letters;
}

}  // namespace schemagen::system
