/*
 * Finds a language name by a linear search that stops at the first equal code. An unknown code
 * comes back unchanged, so "eng" stays "eng".
 */
#include "setup/state/LanguageTable.h"

#include <array>
#include <utility>

namespace schemagen {

std::string GetLanguageName(std::string_view code) {
    // The size must follow the rows: too many do not compile, too few leave empty pairs at the
    // end.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> table{{
        {"ENG", "US English"},
        {"FRA", "French"},
        {"GER", "German"},
        {"ESP", "Spanish"},
        {"JPN", "Japanese"},
        {"CNE", "Canadian English"},
        {"CFR", "Canadian French"},
        {"DUT", "Dutch"},
        {"GRE", "German"},
        {"INE", "International English"},
        {"UKE", "UK English"},
        {"THA", "Thai"},
    }};
    for (const auto& [known, name] : table) {
        if (known == code) return std::string(name);
    }
    return std::string(code);
}

}  // namespace schemagen
