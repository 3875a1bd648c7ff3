#include "setup/startup/ProgramSettingsStep.h"

#include "setup/platform/ProgramSettingsFile.h"

namespace schemagen {

ProgramSettingsStepResult LoadProgramSettingsInto(SetupState& state, const Environment& env) {
    LoadedSettings loaded = LoadProgramSettings(ProgramSettingsPath(env));
    state.settings = std::move(loaded.settings);
    ProgramSettingsStepResult result{std::move(loaded.problems), std::nullopt};
    if (loaded.unreadable) result.failure = FileUnusableFailure(*loaded.unreadable);
    return result;
}

}  // namespace schemagen
