#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace schemagen {

class Environment;

// The reader takes plain strings only: every other form a value can have
// (expandable and multiple strings, numbers, binary data) is Other.
enum class RegistryValueType { String, Other };

struct RegistryValue {
    RegistryValueType type = RegistryValueType::Other;
    std::string data;  // the text of a String; empty for Other
};

// A registry key opened for reading.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    // The type and data of a value; nullopt when the key has no value of that
    // name. Names match without regard to case, as in the registry.
    virtual std::optional<RegistryValue> QueryValue(std::string_view name) const = 0;
};

// The registry, read only.
class Registry {
public:
    virtual ~Registry() = default;
    // Opens a key below HKEY_CURRENT_USER ("Software\Zentrik\..."), its names
    // matched without regard to case; nullptr when it cannot be opened.
    virtual std::unique_ptr<RegistryKey> OpenCurrentUserKey(std::string_view subKey) const = 0;
};

// The registry of this machine: on Windows the system's own; on POSIX the
// registry file of setup/platform/RegistryFile.h, found from the environment.
std::unique_ptr<Registry> OpenSystemRegistry(const Environment& environment);

// Reads a plain string value into target, up to its first NUL character, and
// returns true; a missing value, or one of any other type, leaves target
// untouched and returns false.
bool ReadRegString(const RegistryKey& key, std::string_view valueName, std::string& target);

}  // namespace schemagen
