#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/Environment.h"
#include "setup/platform/FileSystem.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/RegistryFile.h"
#include "setup/startup/CommandLine.h"
#include "setup/state/SetupState.h"
#include "setup/ui/UiApp.h"
#include "setup/window/frmDbPrompt.h"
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

    // The CD's setup program and "/S", as the installation program starts the window.
    std::string DefaultCommandLine() const {
        const std::string exe = SetupExe();
        const char* argv[] = {"schemagen", exe.c_str(), "/S"};
        return CommandLineFromArgv(3, argv);
    }
    // What a window over this CD reads the world through (the registry file
    // as it was when the last window was built).
    StartupServices Services(std::optional<std::string> commandLine = std::nullopt) {
        if (!registry) registry = std::make_unique<RegistryFile>(RegistryFilePath(env));
        return StartupServices{commandLine ? *commandLine : DefaultCommandLine(),
                               env,
                               fileSystem,
                               *registry,
                               PathStyle::Native(),
                               automation};
    }

    // Builds the main window for a command line (default: DefaultCommandLine()),
    // with the commands the window program plugs in.
    frmDbPrompt& Window(std::optional<std::string> commandLine = std::nullopt) {
        registry = std::make_unique<RegistryFile>(RegistryFilePath(env));
        window = std::make_unique<frmDbPrompt>(app, state, Services(std::move(commandLine)));
        if (plugIn) plugIn(*window);
        return *window;
    }

    // The clicks and keys of a person on the window Start() showed.
    static int IndexOf(const ListBox& list, const std::string& entry) {
        for (int i = 0; i < list.ListCount(); ++i) {
            if (list.List(i) == entry) return i;
        }
        ADD_FAILURE() << entry << " is not in " << list.name();
        return -1;
    }
    // False (a failure added) when the entry is not in the list.
    bool Select(ListBox& list, const std::string& entry) {
        const int index = IndexOf(list, entry);
        if (index >= 0) window->UserSelect(list, index);
        return index >= 0;
    }
    void Add(const std::string& entry) {
        if (Select(window->lstProduct, entry)) window->UserClick(window->btnAdd);
    }
    void Remove(const std::string& entry) {
        if (Select(window->lstCreate, entry)) window->UserClick(window->btnRemove);
    }
    // Replaces a field's text as a person does: focus, select it all (a folder
    // field keeps its caret on focus), type.
    void Type(TextBox& box, const std::string& text) {
        window->UserFocus(box);
        window->UserSelectText(box, 0, box.TextLength());
        if (text.empty()) window->PressKey(KeyForCharacter(8));
        window->TypeText(text);
    }

    // The built stand-in merge program (its path comes from the test's build)
    // where the CD keeps its merge program, with the time a sanitized build
    // takes to start and answer it.
    void PlaceMergeProgram(const std::filesystem::path& built) {
        const std::filesystem::path program = cd.path() / "cd/bin/client/winx86/ztdfm.exe";
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::copy_file(built, program, std::filesystem::copy_options::overwrite_existing);
        automation.startLimit = std::chrono::seconds(30);
        automation.callLimit = std::chrono::seconds(30);
    }

    // Plays the event loop's part for what the window watches (the
    // merge program's notifications) until a message box shows, a minute at
    // most; false when the window stops watching before one does.
    bool RunWatchUntilAMessage() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        const std::size_t before = host.messages.size();
        while (host.messages.size() == before && std::chrono::steady_clock::now() < deadline) {
            if (!host.watched) return false;
            if (host.watched->WaitForNews(std::chrono::milliseconds(100))) host.onWatchedNews();
        }
        return true;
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
    // What a fixture plugs into every window it builds, as the program plugs in its commands.
    std::function<void(frmDbPrompt&)> plugIn;
};

// A setup script's text with the date and time of its header left out, so
// two runs can be compared byte for byte.
inline std::string WithoutScriptDate(std::string text) {
    const std::size_t second = text.find("\r\n");
    const std::string created = "REM - Created by SCHEMAGEN ";
    if (second == std::string::npos || text.compare(second + 2, created.size(), created) != 0) return text;
    const std::size_t end = text.find("\r\n", second + 2);
    return text.substr(0, second + 2) + created + "<date>" +
           (end == std::string::npos ? "" : text.substr(end));
}

}  // namespace schemagen::testing
