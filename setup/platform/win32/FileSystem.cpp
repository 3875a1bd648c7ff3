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

std::string CurrentFolderOfProcess() {
    // The length first (its terminating NUL included), then the path; a
    // folder that changed length in between is asked again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
        if (needed == 0) return "";
        std::wstring folder(needed, L'\0');
        const DWORD got = ::GetCurrentDirectoryW(needed, folder.data());
        if (got == 0) return "";
        if (got < needed) {
            folder.resize(got);
            return win32::Narrow(folder);
        }
    }
    return "";
}

std::string NativeFileSystem::CurrentFolder() const {
    return CurrentFolderOfProcess();
}

}  // namespace schemagen
