#include "setup/platform/win32/Utf16.h"

#include "setup/ui/Utf8.h"

namespace schemagen::win32 {

// The system's wide characters are UTF-16 units.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Widen(std::string_view text) {
    const std::u16string wide = ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(std::wstring_view text) {
    const std::u16string units(text.begin(), text.end());
    return FromUtf16(units);
}

}  // namespace schemagen::win32
