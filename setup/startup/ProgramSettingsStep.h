#pragma once

#include <string>
#include <vector>

#include "setup/platform/Environment.h"
#include "setup/state/SetupState.h"

namespace schemagen {

// Loads the program settings file named by the environment into state.settings.
// It runs before the platform is first set, since the platform's default access
// password comes from these settings. Returns one line per refused value or
// unreadable file (naming keys and files, never a value); an absent file is none.
std::vector<std::string> LoadProgramSettingsInto(SetupState& state, const Environment& env);

}  // namespace schemagen
