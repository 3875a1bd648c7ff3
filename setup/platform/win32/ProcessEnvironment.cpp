/*
 * Reads one environment variable into a buffer that grows until the value fits.
 */
#include <windows.h>

#include "setup/platform/Environment.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {

std::optional<std::string> ProcessEnvironment::Get(std::string_view name) const {
    const std::wstring key = win32::Widen(name);
    std::wstring value(256, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length =
            ::GetEnvironmentVariableW(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
        // Zero means either a missing variable or an empty one; only the error code, cleared
        // before the call, tells them apart.
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        // Too small: the length it needs, its NUL included.
        if (length >= value.size()) {
            // A value of 300 characters reports 301 here, and the next round then returns 300.
            value.resize(length);
            continue;
        }
        value.resize(length);
        return win32::Narrow(value);
    }
}

}  // namespace schemagen
