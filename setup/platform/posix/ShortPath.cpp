#include "setup/platform/ShortPath.h"

#include <filesystem>
#include <system_error>

namespace schemagen {

ShortPathResult GetShortPath(std::string_view path) {
    ShortPathResult result;
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(std::filesystem::path(path), ec)) {
        result.path = std::string(path);
        return result;
    }
    result.errorNumber = kErrorFileNotFound;
    result.errorText = kErrorFileNotFoundText;
    return result;
}

}  // namespace schemagen
