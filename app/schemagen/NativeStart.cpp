#include "app/schemagen/NativeStart.h"

#include <utility>

#include "setup/platform/PathStyle.h"
#include "setup/startup/ProgramSettingsStep.h"
#include "setup/state/SetupState.h"

namespace schemagen {

NativeStart::NativeStart(SetupState& state, std::ostream& err) : registry_(OpenSystemRegistry(env_)) {
    ProgramSettingsStepResult settings = LoadProgramSettingsInto(state, env_);
    for (const std::string& problem : settings.problems) err << "schemagen: " << problem << '\n';
    failure_ = std::move(settings.failure);
    if (!failure_) {
        if (const std::optional<std::string> unreadable = registry_->ReadFailure()) {
            failure_ = FileUnusableFailure(*unreadable);
        }
    }
}

StartupServices NativeStart::Services(std::string commandLine) {
    return StartupServices{std::move(commandLine),
                           env_,
                           fileSystem_,
                           *registry_,
                           PathStyle::Native(),
                           AutomationContext::FromEnvironment(env_),
                           failure_};
}

}  // namespace schemagen
