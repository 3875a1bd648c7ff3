/*
 * Settles the platform from the registry or, failing that, from the user's choice, and then the
 * temporary folder. A cancelled choice returns early and leaves tempDir as it was.
 */
#include "setup/startup/ToolSettings.h"

#include "setup/platform/TempFolder.h"

namespace schemagen {

ToolSettingsResult ReadToolSettings(SetupState& state, const Registry& registry, const Environment& env,
                                    const PathStyle& style, const PlatformChoiceDialog& choosePlatform,
                                    const WindowTitleSink& setTitle) {
    // Both are cleared first because the test below reads empty as not found; values from an
    // earlier call would suppress the dialog.
    state.toolsDbType.clear();
    state.platformCode.clear();

    if (const std::unique_ptr<RegistryKey> key = registry.OpenCurrentUserKey(kToolSettingsKey)) {
        ReadRegString(*key, "DBType", state.toolsDbType);
        SetPlatform(state, state.toolsDbType, setTitle);
        // Taken whatever became of DBType.
        ReadRegString(*key, "DBName", state.toolsDbName);
    }

    // An unknown DBType leaves toolsDbType filled but platformCode empty, since SetPlatform
    // changes nothing without a match. Both are therefore tested.
    if (state.toolsDbType.empty() || state.platformCode.empty()) {
        std::optional<std::string> chosen;
        if (choosePlatform) chosen = choosePlatform();
        if (!chosen) return ToolSettingsResult::Cancelled;
        state.toolsDbType = std::move(*chosen);
        SetPlatform(state, state.toolsDbType, setTitle);
    }

    state.tempDir = TempDirOrDefault(env, style);
    return ToolSettingsResult::Read;
}

}  // namespace schemagen
