/*
 * Checks the lookup from three-letter language codes to display names, including that a
 * lower-case, unknown or empty code comes back as it was given.
 */
#include <gtest/gtest.h>

#include "setup/state/LanguageTable.h"

namespace schemagen {
namespace {

TEST(GetLanguageName, NamesKnownCodesAndReturnsOthersUnchanged) {
    const std::pair<const char*, const char*> cases[] = {
        {"ENG", "US English"}, {"FRA", "French"},   {"GER", "German"},
        {"ESP", "Spanish"},    {"JPN", "Japanese"}, {"CNE", "Canadian English"},
        {"CFR", "Canadian French"}, {"DUT", "Dutch"}, {"GRE", "German"},
        {"INE", "International English"}, {"UKE", "UK English"}, {"THA", "Thai"},
        {"eng", "eng"},  // case matters
        {"XYZ", "XYZ"},
        {"", ""},
    };
    for (const auto& [code, name] : cases) {
        // The code goes into the failure text because the rows share one assertion.
        EXPECT_EQ(GetLanguageName(code), name) << "code '" << code << "'";
    }
}

}  // namespace
}  // namespace schemagen
