#include <cstdlib>

#include "setup/platform/Environment.h"

namespace schemagen {

std::optional<std::string> ProcessEnvironment::Get(std::string_view name) const {
    const std::string key(name);
    if (const char* value = std::getenv(key.c_str())) return std::string(value);
    return std::nullopt;
}

}  // namespace schemagen
