#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "setup/picker/DirSeek.h"
#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::Lines;

// The Ctrl + right-button release on the applications heading, through the
// main window and the real picker.
class InputDirectoryOverrideTest : public ::testing::Test, public testing::MainWindowFixture {
protected:
    void SetUp() override {
        AddDataFiles({"GLENGS1.DB", "GLENGD1.DB"});
        cd.Write("other/PYFRAD1.DB", "");
        cd.Write("other/PYFRAS1.DB", "");
        SetDbType("ORACLE");
        ASSERT_EQ(Start(), std::nullopt);
    }
    std::string Other() const { return (cd.path() / "other").string(); }
    // The picker answers by taking the typed folder with OK.
    void PickerChooses(const std::string& folder) {
        // The answer has to be registered before the mouse release, because the picker opens and
        // closes inside that call. The lambda keeps its own copy of the folder, since it runs
        // after this method has returned.
        host.OnModal("DirSeek", [folder](Form& form) {
            auto& picker = static_cast<DirSeek&>(form);
            picker.UserFocus(picker.CurrentDir);
            picker.UserEdit(picker.CurrentDir, folder, 0);
            picker.UserClick(picker.Exit);
        });
    }
};

TEST_F(InputDirectoryOverrideTest, OnlyCtrlWithTheRightButtonOpensThePicker) {
    frmDbPrompt& w = *window;
    struct Case {
        MouseButton button;
        int shift;
    };
    for (const Case& c : {Case{MouseButton::Right, shift::kNone}, Case{MouseButton::Left, shift::kCtrl},
                          Case{MouseButton::Right, shift::kCtrl | shift::kShift},
                          Case{MouseButton::Right, shift::kCtrl | shift::kAlt}}) {
        w.UserMouseUp(w.lblLstProduct, c.button, c.shift, 10, 10);
    }
    EXPECT_TRUE(host.modalShowings.empty());
    EXPECT_TRUE(host.messages.empty());
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(InputDirectoryOverrideTest, ChoosingAFolderReturnsToDemoAndScansIt) {
    frmDbPrompt& w = *window;
    const std::string outputBefore = w.txtLWSOutputDir.text();
    w.UserClick(w.optSystem);
    w.UserClick(w.btnAdd);
    ASSERT_EQ(w.lstCreate.ListCount(), 1);

    PickerChooses(Other());
    w.UserMouseUp(w.lblLstProduct, MouseButton::Right, shift::kCtrl, 10, 10);
    EXPECT_EQ(host.modalShowings, (std::vector<std::string>{"DirSeek"}));
    EXPECT_EQ(state.dataDir, Other());
    EXPECT_EQ(state.scriptsDir, Other());
    EXPECT_TRUE(w.optDemo.value());
    EXPECT_EQ(state.dbKindSuffix, "dmo");
    EXPECT_EQ(w.lstCreate.ListCount(), 0);
    EXPECT_EQ(w.lstProduct.items(), (std::vector<std::string>{"PY-FRA"}));
    EXPECT_FALSE(w.txtDBname.enabled());
    EXPECT_EQ(w.txtLWSOutputDir.text(), outputBefore);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "NOTICE!");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(host.messages[0].text,
              "This assumes that both your input .DB data files AND input .LWS script files now reside in " + Other());
}
#endif

TEST_F(InputDirectoryOverrideTest, CancelChangesNothing) {
    frmDbPrompt& w = *window;
    const std::string dataBefore = state.dataDir;
    // Character 27 is Escape, which leaves the picker without taking a folder.
    host.OnModal("DirSeek", [](Form& form) { form.PressKey(KeyForCharacter(27)); });
    w.UserMouseUp(w.lblLstProduct, MouseButton::Right, shift::kCtrl, 10, 10);
    EXPECT_EQ(state.dataDir, dataBefore);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(w.lstProduct.items(), (std::vector<std::string>{"GL-ENG"}));
}

}  // namespace
}  // namespace schemagen
