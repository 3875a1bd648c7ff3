#include "setup/platform/SystemCodePage.h"

#include <windows.h>

#include "setup/platform/win32/Utf16.h"

namespace schemagen {

std::optional<std::string> InSystemCodePage(std::string_view text) {
    if (text.empty()) return std::string();
    const std::wstring wide = win32::Widen(text);
    const int size = static_cast<int>(wide.size());
    // No best fit: a character the code page lacks must be told, not turned
    // into one that looks like it.
    BOOL lost = FALSE;
    const int length =
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lost);
    if (length <= 0 || lost) return std::nullopt;
    std::string converted(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, converted.data(), length, nullptr,
                          &lost);
    if (lost) return std::nullopt;
    return converted;
}

}  // namespace schemagen
