#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace schemagen {

// Environment variables, behind an interface so tests can supply their own.
class Environment {
public:
    virtual ~Environment() = default;
    // The variable's value, or nullopt when it is not set.
    virtual std::optional<std::string> Get(std::string_view name) const = 0;

    // The value when it is set and not empty.
    std::optional<std::string> GetNonEmpty(std::string_view name) const;
};

// The environment of this process.
class ProcessEnvironment final : public Environment {
public:
    std::optional<std::string> Get(std::string_view name) const override;
};

// A fixed set of variables.
class MapEnvironment final : public Environment {
public:
    MapEnvironment() = default;
    explicit MapEnvironment(std::map<std::string, std::string, std::less<>> values);
    void Set(std::string name, std::string value);
    void Unset(std::string_view name);
    std::optional<std::string> Get(std::string_view name) const override;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace schemagen
