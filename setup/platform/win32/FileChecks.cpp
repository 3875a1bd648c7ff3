#include "setup/platform/FileChecks.h"

#include <windows.h>

#include "setup/platform/win32/Utf16.h"

namespace schemagen {

std::optional<FileError> CreatingRefusalIn(const std::string& folder) {
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return win32::LastError();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return win32::FileErrorOf(ERROR_DIRECTORY);
    return std::nullopt;
}

std::optional<FileError> StartRefusal(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return win32::LastError();
    // A folder or a device under the name is no program to start.
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return win32::FileErrorOf(ERROR_ACCESS_DENIED);
    return std::nullopt;
}

}  // namespace schemagen
