#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/picker/PickerCallers.h"
#include "setup/platform/FolderAccess.h"
#include "setup/window/frmDbPrompt.h"
#include "tests/picker/PickerFixture.h"
#include "tests/support/MainWindowFixture.h"

namespace schemagen {
namespace {

using testing::PickerFixture;
using testing::PressEnter;
using testing::RowOf;
using testing::TypeInto;

// The main window's folder fields, browse buttons and applications heading,
// wired as the main window wires them.
class BrowseWindow : public Form {
public:
    // The controls are declared further down, but their initialisers run before this body, so the
    // handlers can be attached here. The handlers keep references to state and picker, which must
    // outlive the window.
    BrowseWindow(UiApp& app, SetupState& state, DirSeek& picker) : Form(app, "frmDbPrompt") {
        btnBrowse.onClick = [this, &picker] {
            BrowseForFolder(picker, host(), txtLWSOutputDir, kOutputScriptsTitle);
        };
        btnBrowseLogDir.onClick = [this, &picker] {
            BrowseForFolder(picker, host(), txtLogDir, kLogFilesTitle);
        };
        lblLstProduct.onMouseUp = [this, &state, &picker](MouseButton button, int shift, int, int) {
            InputDirectoryOverride(state, picker, host(), button, shift, [this] { ++switchesToDemo; });
        };
    }

    Label& lblLstProduct = Add<Label>("lblLstProduct");
    TextBox& txtLWSOutputDir = Add<TextBox>("txtLWSOutputDir");
    CommandButton& btnBrowse = Add<CommandButton>("btnBrowse");
    TextBox& txtLogDir = Add<TextBox>("txtLogDir");
    CommandButton& btnBrowseLogDir = Add<CommandButton>("btnBrowseLogDir");
    // Counts how often the override asked for the switch to Demo, in place of really switching.
    int switchesToDemo = 0;
};

class PickerCallersTest : public PickerFixture {
protected:
    void SetUp() override {
        window.txtLWSOutputDir.SetText(P("alpha"));
        // The trailing separator is there on purpose: an OK replaces it with the normal form,
        // while a cancel must leave it in the field.
        window.txtLogDir.SetText(P("beta") + "/");
        window.Show();
    }
    // The base fixture's members exist before this one and are destroyed after it, so the picker
    // made here outlives the window that refers to it.
    BrowseWindow window{app, state, Picker()};
};

TEST_F(PickerCallersTest, BrowseOpensAtTheFieldsFolderUnderItsTitleAndWritesTheChoice) {
    OnPicker([&](DirSeek& p) {
        EXPECT_EQ(p.caption(), "Directory for Output Scripts");
        EXPECT_EQ(p.CurrentDir.text(), P("alpha"));
        EXPECT_TRUE(p.btnCreateDir.visible());
        EXPECT_FALSE(host.busy);
        p.UserDoubleClick(p.Dir1, RowOf(p.Dir1, P("alpha/inner")));
        p.UserClick(p.Exit);
    });
    window.UserClick(window.btnBrowse);
    EXPECT_EQ(window.txtLWSOutputDir.text(), P("alpha/inner"));
    // The hourglass goes on before the picker opens and off once it is up, which is why busy was
    // already false inside the action.
    EXPECT_EQ(host.pointerChanges, (std::vector<bool>{true, false}));

    // The log folder field keeps a trailing separator; the picker opens there all the same.
    OnPicker([&](DirSeek& p) {
        EXPECT_EQ(p.caption(), "Directory for Generated Log Files");
        EXPECT_EQ(p.CurrentDir.text(), P("beta"));
        PressEnter(p);
    });
    window.UserClick(window.btnBrowseLogDir);
    EXPECT_EQ(window.txtLogDir.text(), P("beta"));
    EXPECT_EQ(window.txtLWSOutputDir.text(), P("alpha/inner"));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(PickerCallersTest, AMissingFolderOpensWhereThePickerWasLeftAndCancelChangesNothing) {
    // The field names a folder that does not exist, so the picker cannot open there and stays
    // where this call left it.
    Picker().ShowFolder(P("beta"));
    window.txtLWSOutputDir.SetText(P("missing"));
    OnPicker([&](DirSeek& p) {
        EXPECT_EQ(p.CurrentDir.text(), P("beta"));
        p.UserClick(p.btnCancel);
    });
    window.UserClick(window.btnBrowse);
    // A cancel leaves even an unusable text alone, and the missing folder raises no message.
    EXPECT_EQ(window.txtLWSOutputDir.text(), P("missing"));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(PickerCallersTest, AfterOkFromOneButtonTheCloseBoxOnTheOtherChangesNeitherField) {
    OnPicker([&](DirSeek& p) {
        TypeInto(p, p.CurrentDir, P("alpha/inner"));
        PressEnter(p);
    });
    window.UserClick(window.btnBrowse);
    ASSERT_EQ(window.txtLWSOutputDir.text(), P("alpha/inner"));
    // The OK before this left dirPickResult true. Closing has to clear it, or the second button
    // would take the old result for its own and write alpha/inner into the log folder field.
    OnPicker([&](DirSeek& p) { p.UserClose(); });
    window.UserClick(window.btnBrowseLogDir);
    EXPECT_FALSE(state.dirPickResult);
    EXPECT_EQ(window.txtLWSOutputDir.text(), P("alpha/inner"));
    EXPECT_EQ(window.txtLogDir.text(), P("beta") + "/");
}

struct MouseCase {
    MouseButton button;
    int shift;
    bool runs;
};

TEST_F(PickerCallersTest, OnlyTheRightButtonWithCtrlAloneOpensTheOverride) {
    // The shift state must equal kCtrl exactly, so Ctrl with Shift or Alt does not count.
    for (const MouseCase& c : {
             MouseCase{MouseButton::Right, shift::kCtrl, true},
             MouseCase{MouseButton::Right, shift::kNone, false},
             MouseCase{MouseButton::Left, shift::kCtrl, false},
             MouseCase{MouseButton::Middle, shift::kCtrl, false},
             MouseCase{MouseButton::Right, shift::kCtrl | shift::kShift, false},
             MouseCase{MouseButton::Right, shift::kCtrl | shift::kAlt, false},
         }) {
        SCOPED_TRACE(static_cast<int>(c.button) * 10 + c.shift);
        host.modalShowings.clear();
        // An action is queued just for the row that opens the picker; queued for another row, it
        // would wait for a showing that does not come.
        if (c.runs) OnPicker([](DirSeek& p) { p.UserClick(p.btnCancel); });
        window.UserMouseUp(window.lblLstProduct, c.button, c.shift, 30, 30);
        EXPECT_EQ(host.modalShowings.size(), c.runs ? 1u : 0u);
    }
    EXPECT_EQ(window.switchesToDemo, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(PickerCallersTest, TheOverrideHidesCreateDirectoryForItsOwnShowingOnly) {
    // Both ways out are tried, because the button has to come back after a cancel as well as after
    // an OK.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        OnPicker([ok](DirSeek& p) {
            EXPECT_EQ(p.caption(), "Directory for Input Scripts and Data");
            EXPECT_FALSE(p.btnCreateDir.visible());
            p.UserClick(ok ? p.Exit : p.btnCancel);
        });
        window.UserMouseUp(window.lblLstProduct, MouseButton::Right, shift::kCtrl, 0, 0);
        EXPECT_TRUE(Picker().btnCreateDir.visible());
        // A plain browse through the same picker follows each override and must offer the button
        // again while it is open.
        OnPicker([](DirSeek& p) {
            EXPECT_TRUE(p.btnCreateDir.visible());
            p.UserClick(p.btnCancel);
        });
        window.UserClick(window.btnBrowse);
    }
    // One switch in two rounds: the cancelled round asks for none and the accepted round for one.
    EXPECT_EQ(window.switchesToDemo, 1);
}

// The whole override on the main window: System with an application chosen,
// then a folder of other data files.
TEST(InputDirectoryOverride, SwitchesToDemoOverTheChosenFolderAndSaysSo) {
    testing::MainWindowFixture f;
    f.AddDataFiles({"HRENGD1.DB", "GLENGD1.DB"});
    f.SetDbType("ORACLE");
    const std::string input = (f.cd.path() / "input").string();
    f.cd.Write("input/PYFRAD1.DB", "demo");
    f.cd.Write("input/GLENGS1.DB", "system");
    ASSERT_EQ(f.Start(), std::nullopt);
    frmDbPrompt& w = *f.window;
    const std::string outputDir = w.txtLWSOutputDir.text();
    const std::string dataDir = f.state.dataDir;

    NativeFolderAccess folders;
    DirSeek picker(f.app, f.state, folders);
    int switches = 0;
    // Stands in for the main window's own switch: select Demo, then SwitchDatabaseKind.
    const auto switchToDemo = [&] {
        ++switches;
        w.optDemo.SetValue(true);
        w.lstCreate.Clear();
        f.state.dbKindSuffix = "dmo";
        EXPECT_EQ(w.BuildCatalog(), std::nullopt);
        w.ClearParamFields();
    };
    w.lblLstProduct.onMouseUp = [&](MouseButton button, int shift, int, int) {
        InputDirectoryOverride(f.state, picker, f.host, button, shift, switchToDemo);
    };
    w.optSystem.SetValue(true);
    f.state.dbKindSuffix = "sys";
    w.lstCreate.AddItem("GL-ENG");

    // Cancel first: nothing moves.
    f.host.OnModal("DirSeek", [](Form& form) { form.UserClose(); });
    w.UserMouseUp(w.lblLstProduct, MouseButton::Right, shift::kCtrl, 0, 0);
    EXPECT_EQ(f.state.dataDir, dataDir);
    EXPECT_EQ(switches, 0);
    EXPECT_TRUE(w.optSystem.value());
    EXPECT_EQ(w.lstCreate.ListCount(), 1);

    f.host.OnModal("DirSeek", [&](Form&) {
        TypeInto(picker, picker.CurrentDir, input + "/");
        PressEnter(picker);
    });
    w.UserMouseUp(w.lblLstProduct, MouseButton::Right, shift::kCtrl, 0, 0);
    EXPECT_EQ(f.state.dataDir, input);
    EXPECT_EQ(f.state.scriptsDir, input);
    EXPECT_EQ(switches, 1);
    EXPECT_TRUE(w.optDemo.value());
    EXPECT_EQ(w.lstCreate.ListCount(), 0);
    EXPECT_EQ(w.lstProduct.items(), std::vector<std::string>{"PY-FRA"});
    EXPECT_EQ(w.txtLWSOutputDir.text(), outputDir);
    ASSERT_EQ(f.host.messages.size(), 1u);
    const MessageRequest& notice = f.host.messages[0];
    EXPECT_EQ(notice.title, "NOTICE!");
    EXPECT_EQ(notice.icon, MessageIcon::Exclamation);
    EXPECT_EQ(notice.buttons, MessageButtons::Ok);
    EXPECT_EQ(notice.text,
              "This assumes that both your input .DB data files AND input .LWS script files now reside in " +
                  input);
    EXPECT_TRUE(picker.btnCreateDir.visible());
}

}  // namespace
}  // namespace schemagen
