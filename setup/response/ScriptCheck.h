#pragma once

#include <optional>
#include <string>

#include "setup/platform/Automation.h"
#include "setup/platform/Environment.h"
#include "setup/scripts/CreateScripts.h"
#include "setup/window/CreateScriptsButton.h"
#include "setup/window/MainWindowControls.h"

namespace schemagen {

struct SetupState;
class ProductCodeFile;
class UiHost;

// What Create Scripts would write, as --check finds it.
struct CheckedScript {
    std::string path;  // where a run writes the setup script
    std::string text;  // the script as a run would write it
};

struct CheckedMerge {
    std::string paramPath;   // the merge parameter file a run would write
    std::string serverPath;  // the DB Merger that started and answered
    int mergedFiles = 0;     // the merged data files the script then imports
};

// Create Scripts as --check runs it: the command itself, with its checks and
// messages, but nothing written where a run writes and no merge started. The
// command's folder and field checks run on the window's own values; the setup
// script is then formed by the command's writer in a private folder of the
// system's temporary folder (TMPDIR, else /tmp), made to refuse the script as
// the output folder would (a folder or a protected file of that name, a
// folder that may not be written), and removed again; the messages name the
// output folder. With Merge DB Files the parameter file is formed in memory
// with its source files checked, and the DB Merger a run would start is
// started and released without a merge.
class ScriptCheck final : public CreateScriptsStandIn {
public:
    // TMPDIR of the environment names the system's temporary folder (else /tmp).
    ScriptCheck(AutomationContext automation, const Environment& env);
    ~ScriptCheck();
    ScriptCheck(const ScriptCheck&) = delete;
    ScriptCheck& operator=(const ScriptCheck&) = delete;

    // The Create Scripts button of the main window, checked.
    void Run(SetupState& state, UiHost& host, const ProductCodeFile& codes, const MainWindowControls& c,
             ScriptRunState& run) override;

    // Set once the command formed the whole setup script.
    const std::optional<CheckedScript>& script() const { return script_; }
    // Set once the merge start passed its checks.
    const std::optional<CheckedMerge>& merge() const { return merge_; }

    // What --check prints: the script's path, its line count and its
    // sections (the lines that open them, as the main job lists them), and
    // the merge a run would start.
    std::string Report() const;

private:
    void RemoveScratch();

    AutomationContext automation_;
    const Environment& env_;
    std::string scratch_;
    std::optional<CheckedScript> script_;
    std::optional<CheckedMerge> merge_;
};

}  // namespace schemagen
