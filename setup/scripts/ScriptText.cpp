/*
 * Copies a value character by character, adding a second apostrophe behind each one it meets.
 */
#include "setup/scripts/ScriptText.h"

namespace schemagen {

std::string SqlQuoted(std::string_view value) {
    std::string quoted;
    quoted.reserve(value.size());
    for (char c : value) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted;
}

}  // namespace schemagen
