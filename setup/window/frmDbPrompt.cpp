#include "setup/window/frmDbPrompt.h"

#include <optional>
#include <string>
#include <utility>

#include "setup/catalog/ProductCatalog.h"
#include "setup/merge/MergeSession.h"
#include "setup/picker/PickerCallers.h"
#include "setup/startup/CommandLine.h"
#include "setup/startup/StartupFailure.h"
#include "setup/startup/ToolSettings.h"
#include "setup/state/PlatformProfile.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/UiHost.h"
#include "setup/window/CreateScriptsButton.h"
#include "setup/window/frmAbout.h"
#include "setup/window/frmDbtype.h"

namespace schemagen {

namespace {

// "Contents", 24 blanks and "F1": the key is only text here.
const std::string kContentsCaption = "Contents" + std::string(24, ' ') + "F1";

// Top of the case note once LayOutForPlatform shows it, in place of the 3915 from LayOutControls.
// It lies just under the owner row, which ends at 2730 + 285 = 3015.
constexpr int kCaseNoteTop = 3100;

}  // namespace

frmDbPrompt::frmDbPrompt(UiApp& app, SetupState& state, StartupServices services)
    : Form(app, "frmDbPrompt"),
      mnuFile(AddMenu("mnuFile", "&File")),
      mnuSaveAnswers(mnuFile.AddItem("mnuSaveAnswers", "Save &Answers...")),
      mnuExit(mnuFile.AddItem("mnuExit", "Exit", {'X', shift::kCtrl})),
      mnuHelp(AddMenu("mnuHelp", "&Help")),
      mnuContents(mnuHelp.AddItem("mnuContents", kContentsCaption)),
      mnuHelpSeparator(mnuHelp.AddItem("mnuHelpSeparator", "-")),
      mnuAbout(mnuHelp.AddItem("mnuAbout", "About Database Setup...")),
      state_(state),
      services_(std::move(services)),
      controls_{lstProduct,   lstCreate,   btnAdd,          btnAddall,         btnRemove,    btnScripts,
                chkDAT,       chkChain,    lblProdAppName,  lblCreateProdName, optDemo,      optSystem,
                txtDbDATname, txtDBname,   txtAccessID,     txtAccessPW,       txtConnectID, txtTableSto,
                txtIndexSto,  txtRecowner, txtLWSOutputDir, txtLogDir},
      fields_(state_, codes_, controls_),
      lists_(state_, app.host(), codes_, controls_, fields_),
      merge_(DataFileMergeSettings{
          {static_cast<std::int32_t>(handle()), static_cast<std::int32_t>(btnDAT.handle())},
          services_.automation}) {
    LayOutControls();
    fields_.Wire();
    lists_.Wire();

    mnuExit.onClick = [this] { host().EndProgram(kExitNormal); };
    mnuContents.onClick = [this] { ShowHelpContents(); };
    mnuAbout.onClick = [this] { ShowAbout(); };
    btnCancel.onClick = [this] { RequestClose(CloseReason::Code); };
    btnScripts.onClick = [this] { CreateScripts(); };
    btnBrowse.onClick = [this] { BrowseForFolder(dirSeek_, host(), txtLWSOutputDir, kOutputScriptsTitle); };
    btnBrowseLogDir.onClick = [this] { BrowseForFolder(dirSeek_, host(), txtLogDir, kLogFilesTitle); };
    lblLstProduct.onMouseUp = [this](MouseButton button, int shift, int, int) {
        InputDirectoryOverride(state_, dirSeek_, host(), button, shift, [this] {
            // Selecting Demo switches the kind through its Click; when Demo
            // is selected already there is no Click, so switch directly.
            if (optDemo.value()) {
                fields_.SwitchDatabaseKind(DatabaseKind::Demo);
            } else {
                optDemo.SetValue(true);
            }
        });
    };
    btnDAT.onClick = [this] {
        host().Watch(nullptr, nullptr);
        CompleteMerge(host(), run_, merge_, txtLWSOutputDir.text());
    };
    // Whatever asks the window to close: during a merge the user decides.
    // The program ends with its main window.
    onQueryUnload = [this](CloseReason) { return MayCloseMainWindow(host(), run_); };
}

void frmDbPrompt::CreateScripts() {
    if (createScriptsStandIn_) {
        createScriptsStandIn_->Run(state_, host(), codes_, controls_, run_);
        return;
    }
    // A new merge releases the old merge program and what was watched of it.
    host().Watch(nullptr, nullptr);
    const CreateScriptsOutcome outcome = ClickCreateScripts(state_, host(), controls_, run_, merge_);
    ReportScriptWithoutMerge(host(), merge_, run_, outcome.result);
    WatchMerge();
}

void frmDbPrompt::WatchMerge() {
    if (!run_.mergeActive) return;
    if (Watchable* source = MergeNotificationSource(state_))
        host().Watch(source, [this] { HearFromMerge(); });
}

void frmDbPrompt::HearFromMerge() {
    const MergeDispatch dispatch = DispatchMergeNotifications(state_, [this](std::int32_t windowHandle) {
        if (auto* button = dynamic_cast<CommandButton*>(app().FindByHandle(windowHandle))) button->Click();
    });
    if (dispatch.serverEnded) {
        host().Watch(nullptr, nullptr);
        MergeProgramEnded(host(), run_, merge_);
    }
}

void frmDbPrompt::LayOutControls() {
    SetCaption("Database Setup");
    SetPlace({0, 0, 9570, 6330});
    SetBorderStyle(BorderStyle::Sizable);
    SetProgramIcon(true);

    const auto label = [](Label& l, const char* caption, Place place) {
        l.SetCaption(caption);
        l.SetPlace(place);
    };
    const auto button = [](CommandButton& b, const char* caption, Place place) {
        b.SetCaption(caption);
        b.SetPlace(place);
    };

    label(lblLstProduct, "Zentrik &Application", {195, 405, 1215, 450});
    lblLstProduct.SetAlignment(Alignment::Center);
    lstProduct.SetPlace({195, 930, 1245, 2595});
    button(btnAdd, "Add >>", {1770, 945, 975, 420});
    button(btnAddall, "Add All >>", {1770, 1500, 975, 405});
    button(btnRemove, "<< Remove", {1770, 2550, 975, 435});
    btnRemove.SetEnabled(false);
    label(lblLstCreate, "Loadwright &Scripts to Create", {3060, 420, 1290, 480});
    lblLstCreate.SetAlignment(Alignment::Center);
    lstCreate.SetPlace({3075, 960, 1245, 2595});
    label(Label6, "Database Parameters", {4935, 675, 1530, 195});
    label(Label5, "Database DB File Name", {7080, 975, 1710, 195});
    label(txtDbDATname, "", {4635, 945, 2295, 285});
    txtDbDATname.SetBordered(true);
    label(Label2, "Database &Name", {7080, 1335, 1155, 195});
    txtDBname.SetPlace({4635, 1305, 2300, 285});
    txtDBname.SetEnabled(false);
    label(lblAccessid, "Access &ID", {7080, 1695, 735, 195});
    txtAccessID.SetPlace({4635, 1665, 2300, 285});
    label(lblAccessPW, "Access &Password", {7080, 2070, 1260, 195});
    txtAccessPW.SetPlace({4635, 2025, 2300, 285});
    txtAccessPW.SetPasswordChar('*');
    label(lblConnectID, "&Connect ID", {7080, 2415, 2190, 195});
    txtConnectID.SetPlace({4635, 2385, 2300, 285});
    // The owner's label gets its caption when it is shown.
    label(lblTemp, "", {7080, 2790, 1890, 195});
    lblTemp.SetVisible(false);
    txtRecowner.SetPlace({4635, 2730, 2300, 285});
    txtRecowner.SetVisible(false);
    txtIndexSto.SetPlace({4635, 3105, 2300, 285});
    txtIndexSto.SetVisible(false);
    txtTableSto.SetPlace({4635, 3480, 2300, 285});
    txtTableSto.SetVisible(false);
    label(lblIndexSto, "Inde&x Storage Group", {7080, 3165, 1470, 195});
    lblIndexSto.SetVisible(false);
    label(lblTableSto, "&Tablespace Storage Group", {7080, 3525, 1920, 195});
    lblTableSto.SetVisible(false);
    label(lblCase, "* This value is case sensitive.", {7080, 3915, 2235, 420});

    fraDbType.SetCaption("Database Type");
    fraDbType.SetPlace({240, 4530, 1335, 945});
    optDemo.SetContainer(&fraDbType);
    optDemo.SetCaption("De&mo");
    optDemo.SetPlace({165, 225, 990, 330});
    optDemo.SetValue(true);
    optSystem.SetContainer(&fraDbType);
    optSystem.SetCaption("S&ystem");
    optSystem.SetPlace({165, 525, 990, 330});

    chkDAT.SetCaption("Merge DB Files");
    chkDAT.SetPlace({2025, 4455, 1605, 390});
    chkDAT.SetValue(CheckValue::Checked);
    chkChain.SetCaption("C&hain Application Scripts");
    chkChain.SetPlace({4170, 4455, 2160, 375});
    chkChain.SetValue(CheckValue::Checked);
    chkChain.SetEnabled(false);
    chkChain.SetVisible(false);

    label(lblOutputDir, "Directory for &Output Scripts", {2040, 4890, 1905, 195});
    txtLWSOutputDir.SetPlace({2040, 5145, 2685, 285});
    button(btnBrowse, "...", {4725, 5145, 345, 315});
    btnBrowse.SetBold(true);
    label(lblLogDir, "Directory for Generated &Log files", {5565, 4875, 2280, 195});
    txtLogDir.SetPlace({5580, 5145, 2745, 285});
    button(btnBrowseLogDir, "...", {8340, 5145, 345, 315});
    btnBrowseLogDir.SetBold(true);
    button(btnScripts, "Create Scripts", {2040, 5700, 1600, 375});
    btnScripts.SetEnabled(false);
    button(btnCancel, "Cancel", {3885, 5700, 1600, 375});
    SetCancelButton(&btnCancel);
    label(lblProdAppName, "", {195, 3810, 300, 195});
    lblProdAppName.SetAutoSize(true);
    label(lblCreateProdName, "", {3075, 3810, 210, 195});
    lblCreateProdName.SetAutoSize(true);
    button(btnDAT, "btnDAT", {8460, 5580, 885, 270});
    btnDAT.SetVisible(false);

    // Each label's access key goes to its own field, also where the field
    // comes before the label in tab order (the storage groups).
    const std::pair<Label*, Control*> labelled[] = {
        {&lblLstProduct, &lstProduct},     {&lblLstCreate, &lstCreate},  {&Label2, &txtDBname},
        {&lblAccessid, &txtAccessID},      {&lblAccessPW, &txtAccessPW}, {&lblConnectID, &txtConnectID},
        {&lblTemp, &txtRecowner},          {&lblIndexSto, &txtIndexSto}, {&lblTableSto, &txtTableSto},
        {&lblOutputDir, &txtLWSOutputDir}, {&lblLogDir, &txtLogDir},
    };
    for (const auto& [l, field] : labelled) l->SetLabelFor(*field);
}

void frmDbPrompt::Load() {
    UiHost& ui = host();
    const auto fail = [&ui](const StartupFailure& failure) {
        ReportStartupFailure(ui, failure);
        ui.EndProgram(kExitLoadError);
    };

    Move(0, 0);
    if (services_.earlyFailure) fail(*services_.earlyFailure);
    if (auto failure = ParseCommandLine(state_, services_.commandLine, services_.env, services_.fileSystem,
                                        services_.style)) {
        fail(*failure);
    }
    if (auto failure = DeriveFolders(state_, services_.fileSystem, services_.style)) fail(*failure);
    cdFolders_ = {state_.dataDir, state_.scriptsDir};
    app().SetHelpFile(services_.style.Join(state_.setupDir, kHelpFileName));
    SetHelpContext(kHelpContext);
    std::string codesProblem;
    std::optional<ProductCodeFile> codes = ProductCodeFile::Load(state_.setupDir, &codesProblem);
    if (!codes) fail(FileUnusableFailure(codesProblem));
    codes_ = std::move(*codes);

    state_.dbKindSuffix = "dmo";
    ClearParamFields();

    const ToolSettingsResult settings = ReadToolSettings(
        state_, services_.registry, services_.env, services_.style, [this] { return ChoosePlatform(); },
        [this](const std::string& title) { SetCaption(title); });
    if (settings == ToolSettingsResult::Cancelled) ui.EndProgram(kExitNormal);

    txtLWSOutputDir.SetText(state_.scriptsDir);
    txtLogDir.SetText(services_.style.FolderCase(state_.tempDir));
    chkChain.SetValue(CheckValue::Checked);
    LayOutForPlatform();

    if (std::optional<std::string> failure = BuildCatalog()) fail(FileUnusableFailure(*failure));
    if (lstProduct.ListCount() > 0) lstProduct.SetListIndex(0);
}

// The answer travels through the shared state_: the dialog writes toolsDbType, and it is read back
// here. An empty optional stands for Cancel alone.
std::optional<std::string> frmDbPrompt::ChoosePlatform() {
    frmDbtype dialog(app(), state_);
    dialog.ShowModal();
    if (dialog.cancelled()) return std::nullopt;
    // Closed without OK: the value stays as it was.
    return state_.toolsDbType;
}

void frmDbPrompt::LayOutForPlatform() {
    const std::string& code = state_.platformCode;

    const bool connect = UsesConnectId(code);
    txtConnectID.SetVisible(connect);
    lblConnectID.SetVisible(connect);

    // There is no else branch: on other platforms these controls keep the hidden state from
    // LayOutControls.
    if (UsesOwnerAndStorageGroups(code)) {
        txtRecowner.SetVisible(true);
        lblTemp.SetCaption("Table &Owner");
        lblTemp.SetVisible(true);
        txtIndexSto.SetVisible(true);
        lblIndexSto.SetVisible(true);
        txtTableSto.SetVisible(true);
        lblTableSto.SetVisible(true);
    }

    if (!UpperCaseIds(code)) {
        state_.upperCaseIds = false;
        // Marks the captions in place, so "Access &ID" becomes "* Access &ID", matching the star
        // in the note. A second run would add a second star, so this layout must run once per
        // window.
        for (Label* l : {&lblAccessid, &lblAccessPW, &lblConnectID}) l->SetCaption("* " + l->caption());
        lblCase.SetTop(kCaseNoteTop);
        lblCase.SetVisible(true);
    } else {
        state_.upperCaseIds = true;
        lblCase.SetVisible(false);
    }
}

void frmDbPrompt::ShowHelpContents() {
    // The program presses F1 for itself and waits until it has been handled.
    host().SetBusyPointer(true);
    // Going through the key gives the menu item the same route as F1, with the help file and
    // context that Load set.
    PressKey({key::kF1, shift::kNone, 0});
    host().SetBusyPointer(false);
}

void frmDbPrompt::ShowAbout() {
    frmAbout about(app());
    about.ShowModal();
}

}  // namespace schemagen
