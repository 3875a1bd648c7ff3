#include "setup/platform/FileChecks.h"

#include <windows.h>

#include "setup/platform/PathStyle.h"
#include "setup/platform/SystemFiles.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {

bool MayCreateFilesIn(const std::string& folder) {
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsStartableProgram(const std::string& path) {
    return system::IsRegularFile(path);
}

std::optional<std::string> MakePrivateFolder(const Environment&, const std::string& prefix,
                                             FileError* error) {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) {
        if (error) *error = win32::LastError();
        return std::nullopt;
    }
    const std::string folder = win32::Narrow(std::wstring_view(temp, length));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = folder + prefix + "-" + system::RandomNameLetters(6);
        if (::CreateDirectoryW(win32::Widen(path).c_str(), nullptr)) return path;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    if (error) *error = win32::LastError();
    return std::nullopt;
}

void MakeFolderInTheWay(const std::string& path) {
    ::CreateDirectoryW(win32::Widen(path).c_str(), nullptr);
}

void MakeWriteProtectedFile(const std::string& path) {
    const win32::Handle file(::CreateFileW(win32::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_READONLY, nullptr));
}

void ForbidCreatingIn(const std::string&) {}

void AllowCreatingIn(const std::string&) {}

}  // namespace schemagen
