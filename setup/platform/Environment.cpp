/*
 * Looks variables up by name: GetNonEmpty builds on whichever Get the concrete environment
 * supplies, and MapEnvironment answers from its own map, which Set and Unset change.
 */
#include "setup/platform/Environment.h"

namespace schemagen {

std::optional<std::string> Environment::GetNonEmpty(std::string_view name) const {
    std::optional<std::string> value = Get(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

MapEnvironment::MapEnvironment(std::map<std::string, std::string, std::less<>> values)
    : values_(std::move(values)) {}

void MapEnvironment::Set(std::string name, std::string value) {
    values_.insert_or_assign(std::move(name), std::move(value));
}

void MapEnvironment::Unset(std::string_view name) {
    // The map's std::less<> lets find take the string_view without building a string; a name that
    // is not there is no error.
    if (auto it = values_.find(name); it != values_.end()) values_.erase(it);
}

std::optional<std::string> MapEnvironment::Get(std::string_view name) const {
    if (auto it = values_.find(name); it != values_.end()) return it->second;
    return std::nullopt;
}

}  // namespace schemagen
