/*
 * Copies a registry string into the caller's variable; without a NUL, find gives npos and substr
 * takes the whole text.
 */
#include "setup/platform/Registry.h"

namespace schemagen {

bool ReadRegString(const RegistryKey& key, std::string_view valueName, std::string& target) {
    const std::optional<RegistryValue> value = key.QueryValue(valueName);
    if (!value || value->type != RegistryValueType::String) return false;
    const std::size_t nul = value->data.find('\0');
    target = value->data.substr(0, nul);
    return true;
}

}  // namespace schemagen
