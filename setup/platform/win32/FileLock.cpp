#include "setup/platform/FileLock.h"

#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "setup/platform/win32/Utf16.h"

namespace schemagen {

FileLock::Outcome FileLock::TryTake(const std::string& path) {
    Release();
    path_ = path;
    error_ = {};
    // The existing file, else a new one, opened for reading only and shared
    // with every other holder: the lock, not the share mode, makes them take
    // turns. A link's own entry is opened, so that it is refused rather than
    // followed to a file someone else chose.
    win32::Handle file(::CreateFileW(
        win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        error_ = win32::LastError();
        return Outcome::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        error_ = {EINVAL, "Not a regular file"};
        return Outcome::Failed;
    }
    // The whole of the file, as far as it could ever reach.
    OVERLAPPED whole{};
    if (!::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                      &whole)) {
        const DWORD failure = ::GetLastError();
        error_ = win32::FileErrorOf(failure);
        return failure == ERROR_LOCK_VIOLATION || failure == ERROR_IO_PENDING ? Outcome::HeldElsewhere
                                                                              : Outcome::Failed;
    }
    // Held as a descriptor of the run-time library, as on POSIX; closing the
    // handle ends the lock, and so does the end of the program.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_RDONLY);
    if (fd < 0) {
        error_ = {EMFILE, "Too many open files"};
        return Outcome::Failed;
    }
    file.Release();
    fd_ = fd;
    return Outcome::Taken;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    ::_close(fd_);
    fd_ = -1;
}

}  // namespace schemagen
