#pragma once

#include <optional>
#include <string>

#include "setup/catalog/ProductCatalog.h"
#include "setup/merge/DataFileMerge.h"
#include "setup/picker/DirSeek.h"
#include "setup/platform/Environment.h"
#include "setup/platform/FileSystem.h"
#include "setup/platform/FolderAccess.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/Registry.h"
#include "setup/scripts/CreateScripts.h"
#include "setup/startup/StartupFailure.h"
#include "setup/state/SetupState.h"
#include "setup/ui/Form.h"
#include "setup/window/CreateScriptsButton.h"
#include "setup/window/MainWindowControls.h"
#include "setup/window/ParameterFields.h"
#include "setup/window/SelectionLists.h"

namespace schemagen {

// The CD's folders as start-up derived them, before any input folder override.
struct CdInputFolders {
    std::string dataDir;
    std::string scriptsDir;
};

// What the main window's load sequence reads the world through.
struct StartupServices {
    std::string commandLine;  // the argument text (CommandLineFromArgv)
    const Environment& env;
    FileSystem& fileSystem;
    const Registry& registry;
    const PathStyle& style;
    // Where the merge program registers its automation class.
    AutomationContext automation;
    // Found before the window was made: a file of this machine that start-up
    // reads (the settings file, the registry file) is there but cannot be
    // read. The load sequence reports it first and ends the program.
    std::optional<StartupFailure> earlyFailure = std::nullopt;
};

// Exit statuses of the window program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitLoadError = 1;

// The main window. Its load sequence is the program's start-up: command line
// and folders, help file, the Demo kind, cleared parameter fields, tool-set
// settings (perhaps through the platform choice dialog), the folder fields,
// the layout for the platform, the catalog and the first application's
// selection. A load error shows its message and ends the program.
class frmDbPrompt : public Form {
public:
    static constexpr int kHelpContext = 2000;
    static constexpr const char* kHelpFileName = "ztinseng.hlp";

    frmDbPrompt(UiApp& app, SetupState& state, StartupServices services);

    // Empties and disables the parameter fields (through their change handling).
    void ClearParamFields() { fields_.ClearParamFields(); }
    // Rebuilds lstProduct from the data folder and sets the Add buttons; why
    // the data folder cannot be listed, when it cannot.
    [[nodiscard]] std::optional<std::string> BuildCatalog() { return fields_.RebuildCatalog(); }

    const ProductCodeFile& productCodes() const { return codes_; }
    const ScriptRunState& scriptRun() const { return run_; }
    // The log the merge program writes, once a merge has started.
    const std::string& mergeLogPath() const { return merge_.LogPath(); }
    ParameterFields& parameterFields() { return fields_; }
    const MainWindowControls& mainWindowControls() const { return controls_; }
    const CdInputFolders& cdInputFolders() const { return cdFolders_; }
    // Create Scripts then runs the stand-in instead (--check); null: the command writes.
    void UseScriptCheck(CreateScriptsStandIn* check) { createScriptsStandIn_ = check; }

    // Controls, in tab order.
    Label& lblLstProduct = Add<Label>("lblLstProduct");
    ListBox& lstProduct = Add<ListBox>("lstProduct", true);
    CommandButton& btnAdd = Add<CommandButton>("btnAdd");
    CommandButton& btnAddall = Add<CommandButton>("btnAddall");
    CommandButton& btnRemove = Add<CommandButton>("btnRemove");
    Label& lblLstCreate = Add<Label>("lblLstCreate");
    ListBox& lstCreate = Add<ListBox>("lstCreate", true);
    Label& Label6 = Add<Label>("Label6");
    Label& Label5 = Add<Label>("Label5");
    Label& txtDbDATname = Add<Label>("txtDbDATname");
    Label& Label2 = Add<Label>("Label2");
    TextBox& txtDBname = Add<TextBox>("txtDBname");
    Label& lblAccessid = Add<Label>("lblAccessid");
    TextBox& txtAccessID = Add<TextBox>("txtAccessID");
    Label& lblAccessPW = Add<Label>("lblAccessPW");
    TextBox& txtAccessPW = Add<TextBox>("txtAccessPW");
    Label& lblConnectID = Add<Label>("lblConnectID");
    TextBox& txtConnectID = Add<TextBox>("txtConnectID");
    Label& lblTemp = Add<Label>("lblTemp");
    TextBox& txtRecowner = Add<TextBox>("txtRecowner");
    TextBox& txtIndexSto = Add<TextBox>("txtIndexSto");
    TextBox& txtTableSto = Add<TextBox>("txtTableSto");
    Label& lblIndexSto = Add<Label>("lblIndexSto");
    Label& lblTableSto = Add<Label>("lblTableSto");
    Label& lblCase = Add<Label>("lblCase");
    Frame& fraDbType = Add<Frame>("fraDbType");
    OptionButton& optDemo = Add<OptionButton>("optDemo");
    OptionButton& optSystem = Add<OptionButton>("optSystem");
    CheckBox& chkDAT = Add<CheckBox>("chkDAT");
    CheckBox& chkChain = Add<CheckBox>("chkChain");
    Label& lblOutputDir = Add<Label>("lblOutputDir");
    TextBox& txtLWSOutputDir = Add<TextBox>("txtLWSOutputDir");
    CommandButton& btnBrowse = Add<CommandButton>("btnBrowse");
    Label& lblLogDir = Add<Label>("lblLogDir");
    TextBox& txtLogDir = Add<TextBox>("txtLogDir");
    CommandButton& btnBrowseLogDir = Add<CommandButton>("btnBrowseLogDir");
    CommandButton& btnScripts = Add<CommandButton>("btnScripts");
    CommandButton& btnCancel = Add<CommandButton>("btnCancel");
    Label& lblProdAppName = Add<Label>("lblProdAppName");
    Label& lblCreateProdName = Add<Label>("lblCreateProdName");
    CommandButton& btnDAT = Add<CommandButton>("btnDAT");

    MenuItem& mnuFile;
    // Its command writes a response file and comes from the response-file
    // mode, which the program plugs in (OfferSaveAnswers).
    MenuItem& mnuSaveAnswers;
    MenuItem& mnuExit;
    MenuItem& mnuHelp;
    MenuItem& mnuContents;
    MenuItem& mnuHelpSeparator;
    MenuItem& mnuAbout;

protected:
    void Load() override;

private:
    void LayOutControls();
    void LayOutForPlatform();
    void ShowHelpContents();
    void ShowAbout();
    std::optional<std::string> ChoosePlatform();
    void CreateScripts();
    void WatchMerge();
    void HearFromMerge();

    SetupState& state_;
    StartupServices services_;
    ProductCodeFile codes_;
    MainWindowControls controls_;
    ParameterFields fields_;
    SelectionLists lists_;
    ScriptRunState run_;
    DataFileMerge merge_;
    NativeFolderAccess folderAccess_;
    // The CD's input folders before any override, which a response file cannot repeat.
    CdInputFolders cdFolders_;
    CreateScriptsStandIn* createScriptsStandIn_ = nullptr;
    // The directory picker lives for the whole run and keeps its folder between showings.
    DirSeek dirSeek_{app(), state_, folderAccess_};
};

}  // namespace schemagen
