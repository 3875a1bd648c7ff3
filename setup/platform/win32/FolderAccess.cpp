#include "setup/platform/FolderAccess.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "setup/platform/PathStyle.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {
namespace {

FolderError ErrorOf(const FileError& error) {
    return FolderError{error.number, error.text};
}

std::string WithSeparator(const std::string& path) {
    return !path.empty() && PathStyle::Windows().IsSeparator(path.back()) ? path : path + '\\';
}

// "C:\", "C:\a", "C:\a\b" for C:\a\b.
std::vector<std::string> WindowsChain(const std::string& path) {
    std::vector<std::string> chain;
    if (path.size() < 2 || path[1] != ':') return {path};
    chain.push_back(path.substr(0, 2) + "\\");
    for (std::size_t at = 3; at <= path.size(); ++at) {
        if (at == path.size() || PathStyle::Windows().IsSeparator(path[at])) {
            if (at > 3) chain.push_back(path.substr(0, at));
        }
    }
    return chain;
}

}  // namespace

NativeFolderAccess::NativeFolderAccess() : NativeFolderAccess(Sources{}) {}

NativeFolderAccess::NativeFolderAccess(Sources sources) : sources_(std::move(sources)) {}

bool NativeFolderAccess::IsRemovableDevice(const std::string& device) const {
    return ::GetDriveTypeW(win32::Widen(WithSeparator(device)).c_str()) == DRIVE_REMOVABLE;
}

std::vector<std::string> NativeFolderAccess::Drives() const {
    wchar_t letters[512] = {};
    const DWORD length = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(letters) - 1), letters);
    std::vector<std::string> drives;
    if (length == 0 || length >= std::size(letters)) return drives;
    for (const wchar_t* drive = letters; *drive != L'\0'; drive += std::wcslen(drive) + 1)
        drives.push_back(win32::Narrow(drive));
    return drives;
}

std::string NativeFolderAccess::CurrentFolder() const {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = size == 0 ? 0 : ::GetCurrentDirectoryW(size, folder.data());
    if (length == 0 || length >= size) return "C:\\";
    folder.resize(length);
    return win32::Narrow(folder);
}

bool NativeFolderAccess::IsFolder(const std::string& path) const {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FolderReadResult NativeFolderAccess::Read(const std::string& path) const {
    const std::string folder = WithSeparator(path);
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileExW(win32::Widen(folder + "*").c_str(), FindExInfoBasic, &entry,
                                             FindExSearchLimitToDirectories, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty drive root has no entries at all: still a folder.
        if (::GetLastError() != ERROR_FILE_NOT_FOUND) return ErrorOf(win32::LastError());
    }
    std::vector<std::string> names;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = win32::Narrow(entry.cFileName);
            // Hidden folders stay out of the list; a person may still type them.
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0 || name.empty() ||
                name.front() == '.') {
                continue;
            }
            names.push_back(name);
        } while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }
    std::sort(names.begin(), names.end(), FolderNameBefore);

    FolderListing listing;
    listing.chain = WindowsChain(PathStyle::Windows().WithoutTrailingSeparator(path).size() == 2
                                     ? path.substr(0, 2)
                                     : PathStyle::Windows().WithoutTrailingSeparator(path));
    for (const std::string& name : names) listing.subfolders.push_back(folder + name);
    return listing;
}

std::optional<FolderError> NativeFolderAccess::CreateFolder(const std::string& path) {
    if (!::CreateDirectoryW(win32::Widen(path).c_str(), nullptr)) return ErrorOf(win32::LastError());
    return std::nullopt;
}

}  // namespace schemagen
