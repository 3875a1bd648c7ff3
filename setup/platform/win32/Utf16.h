#pragma once

#include <string>
#include <string_view>

// The program's text (UTF-8) as the system's wide characters and back,
// through the one UTF-16 conversion of setup/ui/Utf8.h. For the Win32 half
// of the platform layer only.
namespace schemagen::win32 {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace schemagen::win32
