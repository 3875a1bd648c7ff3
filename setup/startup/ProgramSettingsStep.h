#pragma once

#include <optional>
#include <string>
#include <vector>

#include "setup/platform/Environment.h"
#include "setup/startup/StartupFailure.h"
#include "setup/state/SetupState.h"

namespace schemagen {

struct ProgramSettingsStepResult {
    // One line per refused value (naming keys and files, never a value).
    std::vector<std::string> problems;
    // The settings file is there but cannot be read: start-up ends with this.
    std::optional<StartupFailure> failure;
};

// Loads the program settings file named by the environment into state.settings.
// It runs before the platform is first set, since the platform's default access
// password comes from these settings. An absent file is no problem.
ProgramSettingsStepResult LoadProgramSettingsInto(SetupState& state, const Environment& env);

}  // namespace schemagen
