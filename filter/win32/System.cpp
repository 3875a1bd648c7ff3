#include "filter/System.h"

#include <windows.h>

#include <array>

#include "filter/win32/Wide.h"

namespace hashfix {

char pathSeparator() {
    return '\\';
}

bool isPathSeparator(char c) {
    return c == '\\' || c == '/';
}

std::size_t drivePartLength(std::string_view filespec) {
    return filespec.size() >= 2 && filespec[1] == ':' ? 2 : 0;
}

bool isLeadByte(char c) {
    return ::IsDBCSLeadByte(static_cast<BYTE>(c)) != 0;
}

bool namesAreUtf8() {
    return false;
}

std::span<const std::string_view> temporaryFolderVariables() {
    static constexpr std::array<std::string_view, 2> kVariables = {"TEMP", "TMP"};
    return kVariables;
}

std::string_view lastResortTemporaryFolder() {
    return "c:";
}

std::string currentFolder() {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::wstring folder(size, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
    if (length == 0 || length >= size) return {};
    folder.resize(length);
    return win32::narrow(folder);
}

unsigned long processNumber() {
    return ::GetCurrentProcessId();
}

std::tm localTime(std::time_t time) {
    std::tm local{};
    ::localtime_s(&local, &time);
    return local;
}

void prepareProcess() {
    // A drive without its disk is a failed search or open, reported as any
    // other, rather than a dialog box that waits for someone to answer it.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace hashfix
