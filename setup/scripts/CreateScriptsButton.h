#pragma once

#include "setup/catalog/MainWindowControls.h"
#include "setup/scripts/CreateScripts.h"

namespace schemagen {

// The window's values as the Create Scripts command takes them.
CreateScriptsInput CreateScriptsInputOf(const MainWindowControls& controls);

// The main window's Create Scripts button: runs the command with the window's
// values and, after a refused field, selects that field's text and focuses it.
CreateScriptsOutcome ClickCreateScripts(SetupState& state, UiHost& host, MainWindowControls& controls,
                                        ScriptRunState& run, MergeStarter& merge,
                                        const ScriptOptions& options = {});

}  // namespace schemagen
