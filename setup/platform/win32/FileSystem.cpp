#include "setup/platform/FileSystem.h"

#include <windows.h>

#include "setup/platform/win32/Utf16.h"

namespace schemagen {

bool NativeFileSystem::FolderExists(std::string_view path) const {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool NativeFileSystem::CreateFolder(std::string_view path) {
    return !path.empty() && ::CreateDirectoryW(win32::Widen(path).c_str(), nullptr);
}

ShortPathResult NativeFileSystem::ShortPath(std::string_view path) const {
    return GetShortPath(path);
}

}  // namespace schemagen
