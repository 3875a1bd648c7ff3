#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/Environment.h"
#include "setup/platform/FileSystem.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/RegistryFile.h"
#include "setup/startup/CommandLine.h"
#include "setup/startup/frmDbPrompt.h"
#include "setup/state/SetupState.h"
#include "setup/ui/UiApp.h"
#include "tests/support/RecordingUiHost.h"
#include "tests/support/TempDir.h"

namespace schemagen::testing {

// A product CD in a temporary folder (setup/SETUP.EXE, setup/dbcodes.inf,
// data/*.db), a registry file for the tool set's key, a temporary folder, and
// the main window over them, driven through a recording host (or another
// host the test gives).
class MainWindowFixture {
public:
    explicit MainWindowFixture(UiHost* otherHost = nullptr) : app(otherHost ? *otherHost : host) {
        cd.Write("cd/setup/SETUP.EXE", "");
        cd.Write("cd/setup/dbcodes.inf",
                 "[dbcodes]\nHR=Human Resources,HR\nPY=Payroll,HR\nGL=General Ledger\n");
        cd.Write("Temp/.keep", "");
        env.Set("TEMP", (cd.path() / "Temp").string() + "/");
        env.Set("SCHEMAGEN_REGISTRY", (cd.path() / "user.reg").string());
        // Merge programs register below the fixture's own folder, never in the real home.
        automation.dataHome = (cd.path() / "xdg-data").string();
    }

    // The DBType value of the tool set's key; nullopt: no key at all.
    void SetDbType(const std::optional<std::string>& dbType, const std::string& dbName = "") {
        std::string text = "REGEDIT4\n\n";
        if (dbType) {
            text += "[HKEY_CURRENT_USER\\Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS]\n";
            text += "\"DBType\"=\"" + *dbType + "\"\n";
            if (!dbName.empty()) text += "\"DBName\"=\"" + dbName + "\"\n";
        }
        cd.Write("user.reg", text);
    }
    void AddDataFiles(const std::vector<std::string>& names) {
        for (const std::string& name : names) cd.Write("cd/data/" + name, "data");
    }


    std::string SetupExe() const { return (cd.path() / "cd/setup/SETUP.EXE").string(); }
    std::string Cd() const { return (cd.path() / "cd").string(); }

    // Builds the main window for a command line (default: the CD's setup
    // program and "/S").
    frmDbPrompt& Window(std::optional<std::string> commandLine = std::nullopt) {
        if (!commandLine) {
            const std::string exe = SetupExe();
            const char* argv[] = {"schemagen", exe.c_str(), "/S"};
            commandLine = CommandLineFromArgv(3, argv);
        }
        registry = std::make_unique<RegistryFile>(RegistryFilePath(env));
        window = std::make_unique<frmDbPrompt>(
            app, state,
            StartupServices{*commandLine, env, fileSystem, *registry, PathStyle::Native(), automation});
        return *window;
    }

    // Loads and shows the window; the exit status when start-up ended the program.
    std::optional<int> Start(std::optional<std::string> commandLine = std::nullopt) {
        frmDbPrompt& w = Window(std::move(commandLine));
        try {
            w.Show();
        } catch (const ProgramEnd& end) {
            return end.exitStatus;
        }
        return std::nullopt;
    }

    TempDir cd;
    MapEnvironment env;
    AutomationContext automation;
    NativeFileSystem fileSystem;
    RecordingUiHost host;
    UiApp app;
    SetupState state;
    std::unique_ptr<RegistryFile> registry;
    std::unique_ptr<frmDbPrompt> window;
};

}  // namespace schemagen::testing
