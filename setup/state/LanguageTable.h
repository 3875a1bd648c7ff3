#pragma once

#include <string>
#include <string_view>

namespace schemagen {

// The language name of a three-letter language code (exact, case-sensitive),
// or the code itself when the table does not know it.
std::string GetLanguageName(std::string_view code);

}  // namespace schemagen
