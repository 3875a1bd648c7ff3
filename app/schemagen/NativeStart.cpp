#include "app/schemagen/NativeStart.h"

#include <utility>

#include "setup/platform/PathStyle.h"
#include "setup/startup/ProgramSettingsStep.h"
#include "setup/state/SetupState.h"

namespace schemagen {

NativeStart::NativeStart(SetupState& state, std::ostream& err) : registry_(OpenSystemRegistry(env_)) {
    for (const std::string& problem : LoadProgramSettingsInto(state, env_))
        err << "schemagen: " << problem << '\n';
}

StartupServices NativeStart::Services(std::string commandLine) {
    return StartupServices{std::move(commandLine),
                           env_,
                           fileSystem_,
                           *registry_,
                           PathStyle::Native(),
                           AutomationContext::FromEnvironment(env_)};
}

}  // namespace schemagen
