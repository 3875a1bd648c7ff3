#include "setup/platform/ShortPath.h"

#include <windows.h>

#include "setup/platform/win32/Utf16.h"

namespace schemagen {

ShortPathResult GetShortPath(std::string_view path) {
    // The system's short form, into a buffer of 300 characters; a path the
    // system gives no short form of (a missing one, or one that does not fit)
    // is error 53.
    constexpr DWORD kBufferSize = 300;
    wchar_t buffer[kBufferSize] = {};
    ShortPathResult result;
    const DWORD length =
        path.empty() ? 0 : ::GetShortPathNameW(win32::Widen(path).c_str(), buffer, kBufferSize);
    if (length == 0 || length >= kBufferSize) {
        result.errorNumber = kErrorFileNotFound;
        result.errorText = kErrorFileNotFoundText;
        return result;
    }
    result.path = win32::Narrow(std::wstring_view(buffer, length));
    return result;
}

}  // namespace schemagen
