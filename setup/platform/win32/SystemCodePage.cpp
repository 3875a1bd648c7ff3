#include "setup/platform/SystemCodePage.h"

#include <windows.h>

#include "setup/platform/win32/CodePageText.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {

namespace win32 {

std::optional<std::string> InCodePage(std::string_view text, UINT codePage) {
    if (text.empty()) return std::string();
    // A system whose ANSI code page is UTF-8 (the worldwide-language setting)
    // holds every character, and refuses the two checks below for it: each
    // text would be refused.
    if (codePage == CP_UTF8) return std::string(text);
    const std::wstring wide = Widen(text);
    const int size = static_cast<int>(wide.size());
    // No best fit: a character the code page lacks must be told, not turned
    // into one that looks like it.
    BOOL lost = FALSE;
    const int length =
        ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lost);
    if (length <= 0 || lost) return std::nullopt;
    std::string converted(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, converted.data(), length,
                          nullptr, &lost);
    if (lost) return std::nullopt;
    return converted;
}

}  // namespace win32

std::optional<std::string> InSystemCodePage(std::string_view text) {
    return win32::InCodePage(text, ::GetACP());
}

}  // namespace schemagen
