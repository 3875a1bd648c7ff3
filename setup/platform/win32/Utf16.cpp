#include "setup/platform/win32/Utf16.h"

#include <cerrno>
#include <cstring>

#include "setup/ui/Utf8.h"

namespace schemagen::win32 {
namespace {

struct ErrorPair {
    DWORD system;
    int number;
};

// The system's codes for what the run-time library has a number and a text of
// its own; every other code is an input/output error.
constexpr ErrorPair kErrorNumbers[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_NOT_READY, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_CANNOT_MAKE, EACCES},
    {ERROR_NETWORK_ACCESS_DENIED, EACCES},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_BAD_EXE_FORMAT, ENOEXEC},
    {ERROR_INVALID_HANDLE, EBADF},
};

}  // namespace

// The model's own conversion, so that a text the system gets or gives is
// read exactly as the window shows it (invalid bytes and lone surrogates as
// the replacement character in both). wchar_t is UTF-16 here.
std::wstring Widen(std::string_view text) {
    const std::u16string units = ToUtf16(text);
    return std::wstring(units.begin(), units.end());
}

std::string Narrow(std::wstring_view text) {
    return FromUtf16(std::u16string(text.begin(), text.end()));
}

int ErrorNumberOf(DWORD systemError) {
    for (const ErrorPair& pair : kErrorNumbers) {
        if (pair.system == systemError) return pair.number;
    }
    return EIO;
}

FileError FileErrorOf(DWORD systemError) {
    const int number = ErrorNumberOf(systemError);
    return FileError{number, std::strerror(number)};
}

FileError LastError() {
    return FileErrorOf(::GetLastError());
}

}  // namespace schemagen::win32
