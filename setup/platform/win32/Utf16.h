#pragma once

#include <string>
#include <string_view>

// The one place where the program's text (UTF-8) becomes the system's
// (UTF-16) and back. For the Win32 half of the platform layer only.
namespace schemagen::win32 {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace schemagen::win32
