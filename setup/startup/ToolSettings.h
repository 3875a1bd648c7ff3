#pragma once

#include <functional>
#include <optional>
#include <string>

#include "setup/platform/Environment.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/Registry.h"
#include "setup/state/PlatformProfile.h"
#include "setup/state/SetupState.h"

namespace schemagen {

// The installed tool set's settings key below HKEY_CURRENT_USER.
inline constexpr const char* kToolSettingsKey = "Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS";

// Shows the platform choice dialog modally and returns the DBType value chosen,
// or nullopt when the user cancelled it.
using PlatformChoiceDialog = std::function<std::optional<std::string>()>;

enum class ToolSettingsResult {
    Read,       // the settings are read; start-up goes on
    Cancelled,  // the platform choice dialog was cancelled: the program ends, without a message
};

// Reads DBType and DBName from the tool set's key into toolsDbType and
// toolsDbName and sets the platform from DBType (the title goes to setTitle).
// When the key gives no known platform, asks through choosePlatform and sets
// the platform from its answer. Finally settles tempDir: TEMP, else TMP, else
// the style's fallback, the value unchanged. Nothing here shows a message.
// An empty choosePlatform counts as a cancelled dialog.
ToolSettingsResult ReadToolSettings(SetupState& state, const Registry& registry, const Environment& env,
                                    const PathStyle& style, const PlatformChoiceDialog& choosePlatform,
                                    const WindowTitleSink& setTitle);

}  // namespace schemagen
