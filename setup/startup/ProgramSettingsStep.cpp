/*
 * Replaces state.settings as a whole with the loader's result, even when problems are reported,
 * and returns the problem lines.
 */
#include "setup/startup/ProgramSettingsStep.h"

#include "setup/platform/ProgramSettingsFile.h"

namespace schemagen {

std::vector<std::string> LoadProgramSettingsInto(SetupState& state, const Environment& env) {
    LoadedSettings loaded = LoadProgramSettings(ProgramSettingsPath(env));
    state.settings = std::move(loaded.settings);
    return std::move(loaded.problems);
}

}  // namespace schemagen
