#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace schemagen::win32 {

// The text in the given code page of the system; nullopt when the code page
// has no character for one of the text's own (never a '?' or a look-alike
// in its place). InSystemCodePage asks it for the ANSI code page.
std::optional<std::string> InCodePage(std::string_view text, UINT codePage);

}  // namespace schemagen::win32
