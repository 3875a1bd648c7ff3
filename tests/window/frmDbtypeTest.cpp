/*
 * Tests the platform dialog without the main window. Each case passes Show the actions of a user
 * and afterwards reads the outcome from the shared SetupState and the dialog's own flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/ui/UiApp.h"
#include "setup/window/frmDbtype.h"
#include "tests/support/RecordingUiHost.h"

namespace schemagen {
namespace {

class PlatformDialogTest : public ::testing::Test {
protected:
    // The script is registered before ShowModal, which runs it; when Show returns, the dialog has
    // been answered and its result can be checked.
    void Show(std::function<void(frmDbtype&)> act) {
        host.OnModal("frmDbtype", [act](Form& f) { act(static_cast<frmDbtype&>(f)); });
        dialog.ShowModal();
    }
    // Members are built in this order, and it matters: app takes host, and dialog takes app and
    // state.
    testing::RecordingUiHost host;
    UiApp app{host};
    SetupState state;
    frmDbtype dialog{app, state};
};

TEST_F(PlatformDialogTest, ListsTheTenValuesInTableOrderWithTheFirstSelected) {
    Show([](frmDbtype& d) {
        EXPECT_EQ(d.lstDbType.items(),
                  (std::vector<std::string>{"SQLBASE", "DB2", "ORACLE", "INFORMIX", "DB2UNIX", "SYBASE",
                                            "MICROSFT", "DB2400", "DB2MDI", "DB2ODBC"}));
        EXPECT_EQ(d.lstDbType.listIndex(), 0);
        EXPECT_EQ(d.focus(), &d.lstDbType);
        d.UserClick(d.btnOk);
    });
    EXPECT_TRUE(dialog.chosen());
    EXPECT_EQ(state.toolsDbType, "SQLBASE");
    EXPECT_FALSE(dialog.visible());
}

TEST_F(PlatformDialogTest, OkTakesTheItemSelectedByClickOrArrowKeys) {
    Show([](frmDbtype& d) {
        // Index 6, counted from zero, is MICROSFT in the list above.
        d.UserSelect(d.lstDbType, 6);
        d.PressKey({key::kReturn, 0, key::kReturn});
    });
    EXPECT_EQ(state.toolsDbType, "MICROSFT");
}

TEST_F(PlatformDialogTest, CancelAndEscLeaveTheValueAndSayCancelled) {
    // A preset value makes an unwanted write by the cancel path visible.
    state.toolsDbType = "informix";
    Show([](frmDbtype& d) { d.PressKey({key::kEscape, 0, key::kEscape}); });
    EXPECT_TRUE(dialog.cancelled());
    EXPECT_FALSE(dialog.chosen());
    EXPECT_EQ(state.toolsDbType, "informix");
}

TEST_F(PlatformDialogTest, TheWindowSystemCannotCloseIt) {
    Show([](frmDbtype& d) {
        d.UserClose();
        EXPECT_TRUE(d.visible());
        // UserClose had no effect, so a real choice is needed to end the dialog; index 2 is
        // ORACLE.
        d.UserDoubleClick(d.lstDbType, 2);
    });
    EXPECT_EQ(state.toolsDbType, "ORACLE");
    EXPECT_EQ(dialog.place(), (Place{2565, 2340, 4170, 4755}));
    EXPECT_EQ(dialog.caption(), "Database Setup");
}

}  // namespace
}  // namespace schemagen
