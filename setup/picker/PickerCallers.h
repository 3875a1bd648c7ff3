#pragma once

#include <functional>
#include <string>

#include "setup/picker/DirSeek.h"
#include "setup/state/SetupState.h"
#include "setup/ui/Control.h"
#include "setup/ui/Keys.h"
#include "setup/ui/UiHost.h"

namespace schemagen {

// The picker's titles for its three callers.
inline constexpr const char* kOutputScriptsTitle = "Directory for Output Scripts";
inline constexpr const char* kLogFilesTitle = "Directory for Generated Log Files";
inline constexpr const char* kInputFolderTitle = "Directory for Input Scripts and Data";

// A browse button ("...") beside a folder field: opens the picker at the
// field's folder (where it was left when that cannot be shown) under the
// title, and on OK writes the chosen folder into the field. Nothing on the
// way is reported.
void BrowseForFolder(DirSeek& picker, UiHost& host, TextBox& field, const std::string& title);

// The mouse-up of the applications heading: only the right button released
// with Ctrl alone lets the user choose one folder for both the input data
// files and the input scripts. On OK dataDir and scriptsDir take the folder,
// switchToDemo runs once (it selects Demo and switches the kind to Demo,
// rebuilding the applications list from the new folder), and a notice names
// the folder. The picker offers no Create Directory meanwhile.
void InputDirectoryOverride(SetupState& state, DirSeek& picker, UiHost& host, MouseButton button, int shift,
                            const std::function<void()>& switchToDemo);

}  // namespace schemagen
