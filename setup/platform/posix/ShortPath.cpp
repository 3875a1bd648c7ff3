#include "setup/platform/ShortPath.h"

#include <filesystem>
#include <system_error>

namespace schemagen {

ShortPathResult GetShortPath(std::string_view path) {
    ShortPathResult result;
    std::error_code ec;
    const bool exists = !path.empty() && std::filesystem::exists(std::filesystem::path(path), ec);
    if (exists && path.find(' ') == std::string_view::npos) {
        result.path = std::string(path);
        return result;
    }
    result.errorNumber = kErrorFileNotFound;
    result.errorText = kErrorFileNotFoundText;
    if (exists) {
        result.reason =
            "The path holds a blank, which the setup script's lines cannot carry, and this system has no "
            "short form of it without one: make a link to the CD at a path without blanks (ln -s) and start "
            "the program through the link.";
    }
    return result;
}

}  // namespace schemagen
