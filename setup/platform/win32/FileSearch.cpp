#include "setup/platform/FileSearch.h"

#include <windows.h>

#include "setup/platform/PathStyle.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {
namespace {

// A link's own entry says nothing of what it leads to: that is asked.
DWORD AttributesOfTarget(const std::wstring& path) {
    const win32::Handle target(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!target || !::GetFileInformationByHandle(target.Get(), &info)) return INVALID_FILE_ATTRIBUTES;
    return info.dwFileAttributes;
}

}  // namespace

std::optional<std::string> ForEachMatch(
    const std::string& folder, std::string_view pattern, const FileSearchOptions& options,
    const std::function<void(std::string_view name, bool isFolder, bool isFile)>& visit) {
    if (folder.empty()) return std::nullopt;
    std::wstring wideFolder = win32::Widen(folder);
    if (!PathStyle::Windows().IsSeparator(folder.back())) wideFolder += L'\\';
    // Every entry is listed and matched by the program's own rule, as on
    // POSIX: the system's rule would also match the short names.
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileExW((wideFolder + L"*").c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        // Nothing to list: no folder under the name (a file there, or a name
        // no folder can have), or a folder without a single entry (a drive's
        // root has no "."). Anything else (access denied, a drive not ready,
        // a network path gone) is a listing that failed.
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY ||
            error == ERROR_INVALID_NAME || error == ERROR_NO_MORE_FILES) {
            return std::nullopt;
        }
        return win32::FileErrorOf(error).text;
    }
    do {
        const std::wstring_view wideName = entry.cFileName;
        if (wideName == L"." || wideName == L"..") continue;
        const std::string name = win32::Narrow(wideName);
        if (!WildcardMatch(pattern, name, options.ignoreCase)) continue;
        DWORD attributes = entry.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            attributes = AttributesOfTarget(wideFolder + entry.cFileName);
        const bool isFolder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool isFile =
            attributes != INVALID_FILE_ATTRIBUTES && !isFolder && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
        visit(name, isFolder, isFile);
    } while (::FindNextFileW(search, &entry));
    // Once the folder is open only the end of its entries ends the listing;
    // any other error cut it short, whatever it says of the path.
    const DWORD ended = ::GetLastError();
    ::FindClose(search);
    if (ended == ERROR_NO_MORE_FILES) return std::nullopt;
    return win32::FileErrorOf(ended).text;
}

}  // namespace schemagen
