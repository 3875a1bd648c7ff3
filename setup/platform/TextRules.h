#pragma once

#include <string>
#include <string_view>

namespace schemagen {

// Text rules of an 8-bit Windows code page, where names compare
// and fold case as ASCII letters do.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The text without the spaces at its ends (tabs kept), as fields of the
// product code file and the argument text are cut.
std::string_view TrimSpaces(std::string_view text);
// The text without the spaces and tabs at its ends, as lines of settings files are cut.
std::string_view TrimBlanks(std::string_view text);

}  // namespace schemagen
