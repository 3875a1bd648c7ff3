#pragma once

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "setup/platform/Automation.h"
#include "setup/scripts/CreateScripts.h"
#include "setup/scripts/ScriptSink.h"
#include "setup/window/CreateScriptsButton.h"
#include "setup/window/MainWindowControls.h"

namespace schemagen {

struct SetupState;
class ProductCodeFile;
class UiHost;

// What Create Scripts would write, as --check finds it.
struct CheckedScript {
    std::string path;                   // where a run writes the setup script
    long long lines = 0;                // how many lines it has
    std::vector<std::string> sections;  // the writer's lines that open its sections
};

// The setup script as --check keeps it: its line count and the lines that
// open its sections (the writer's own "REM - " and "set input " lines), never
// its copied data, so that nothing of it (the password above all) is written
// anywhere and memory stays flat whatever the input scripts hold. It refuses
// the script where a run's staged file would be refused, found without
// making anything.
class ScriptOutline final : public ScriptSink {
public:
    bool Open(const std::string& path) override;
    bool isOpen() const override { return open_; }
    std::ostream& lines() override { return out_; }
    void Copy(std::string_view text) override;
    bool failed() const override { return false; }
    FileError error() const override { return error_; }
    bool Commit() override { return open_; }

    // The outline of the script, once it is complete.
    CheckedScript Outline() const;

private:
    // Counts the writer's lines and keeps those that open a section.
    class LineCounter final : public std::streambuf {
    public:
        explicit LineCounter(ScriptOutline& outline) : outline_(outline) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize count) override;

    private:
        void Take(char c);
        ScriptOutline& outline_;
        std::string line_;
    };

    bool open_ = false;
    FileError error_;
    CheckedScript script_;
    LineCounter counter_{*this};
    std::ostream out_{&counter_};
};

struct CheckedMerge {
    std::string paramPath;   // the merge parameter file a run would write
    std::string serverPath;  // the DB Merger a run would drive
    int mergedFiles = 0;     // the merged data files the script then imports
    // Whether it started and answered. On Windows it is started only when the
    // registry names it already; otherwise the system was found able to start
    // it, and registeredServer is what the registry names now, if anything.
    bool answered = true;
    std::optional<std::string> registeredServer;
};

// Create Scripts as --check runs it: the command itself, with its checks and
// messages on the window's own values, but nothing written anywhere, at any
// moment, and no merge started. The command's writer forms the setup script
// into a ScriptOutline. With Merge DB Files the parameter file is formed in
// memory with its source files checked, and the DB Merger a run would start
// is started and released without a merge (on Windows only when the registry
// names it already, see TryAutomationServer).
class ScriptCheck final : public CreateScriptsStandIn {
public:
    explicit ScriptCheck(AutomationContext automation);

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
    AutomationContext automation_;
    std::optional<CheckedScript> script_;
    std::optional<CheckedMerge> merge_;
};

}  // namespace schemagen
