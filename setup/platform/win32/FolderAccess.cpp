#include "setup/platform/FolderAccess.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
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
    const std::string current = win32::Narrow(folder);
    return AbsoluteFolderPath(PathStyle::Windows(), current, current);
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
        // An empty drive root has no entries at all: still a folder. A folder
        // that is not there may say the same, so it is asked after.
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND || !IsFolder(path)) return ErrorOf(win32::FileErrorOf(error));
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
    listing.chain = FolderChain(PathStyle::Windows(), path);
    for (const std::string& name : names) listing.subfolders.push_back(folder + name);
    return listing;
}

std::optional<FolderError> NativeFolderAccess::CreateFolder(const std::string& path) {
    if (::CreateDirectoryW(win32::Widen(path).c_str(), nullptr)) return std::nullopt;
    const FileError error = win32::LastError();
    // A drive's root is refused as access denied; it is there all the same.
    if (error.number != EEXIST && IsFolder(path)) return ErrorOf(win32::FileErrorOf(ERROR_ALREADY_EXISTS));
    return ErrorOf(error);
}

}  // namespace schemagen
