#include "setup/platform/Automation.h"

namespace schemagen {
namespace {

// The Windows client of automation classes (a dispatch-interface client of
// the class registered in the registry) is not built yet: every class counts
// as not registered, through the error a missing registration gives.
AutomationError NotRegistered(std::string_view className) {
    return AutomationError{
        static_cast<int>(AutomationErrorCode::ClassNotRegistered),
        "The automation class \"" + std::string(className) +
            "\" is not registered: this Windows build of the program cannot start automation "
            "servers yet, so Merge DB Files is not available in it."};
}

}  // namespace

AutomationContext AutomationContext::FromEnvironment(const Environment&) {
    return AutomationContext{};
}

std::string AutomationContext::RegistrationFolder() const {
    return {};
}

std::vector<EnvironmentSetting> AutomationContext::ServerEnvironment() const {
    return serverEnvironment;
}

std::optional<AutomationRegistration> FindAutomationRegistration(const AutomationContext&,
                                                                 std::string_view className,
                                                                 AutomationError* error) {
    if (error) *error = NotRegistered(className);
    return std::nullopt;
}

std::optional<AutomationError> RegisterAutomationClass(const AutomationContext&,
                                                       const AutomationRegistration& registration) {
    return NotRegistered(registration.className);
}

AutomationCreation CreateAutomationObject(std::string_view className, const AutomationContext&) {
    AutomationCreation creation;
    creation.error = NotRegistered(className);
    return creation;
}

AutomationCreation CreateAutomationObject(const AutomationRegistration& registration,
                                          const AutomationContext& context) {
    // Known without its registration, the server still has no client to
    // start it here.
    return CreateAutomationObject(registration.className, context);
}

}  // namespace schemagen
