#pragma once

#include "setup/scripts/CreateScripts.h"
#include "setup/window/MainWindowControls.h"

namespace schemagen {

// The window's values as the Create Scripts command takes them.
CreateScriptsInput CreateScriptsInputOf(const MainWindowControls& controls);

// The main window's Create Scripts button: runs the command with the window's
// values and, after a refused field, selects that field's text and focuses it.
CreateScriptsOutcome ClickCreateScripts(SetupState& state, UiHost& host, MainWindowControls& controls,
                                        ScriptRunState& run, MergeStarter& merge,
                                        const ScriptOptions& options = {});

class ProductCodeFile;

// Runs in place of the Create Scripts button when the window is given one:
// --check forms the script the command would write, and writes nothing.
class CreateScriptsStandIn {
public:
    virtual void Run(SetupState& state, UiHost& host, const ProductCodeFile& codes, const MainWindowControls& c,
                     ScriptRunState& run) = 0;

protected:
    ~CreateScriptsStandIn() = default;
};

}  // namespace schemagen
