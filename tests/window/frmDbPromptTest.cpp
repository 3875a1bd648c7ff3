/*
 * Plays a user against the main window with a recording host: a test sets the database type,
 * starts the program, sends clicks and keys, then compares controls, shared state and recorded
 * messages. The type, data files and modal handlers must be in place before Start, which reads the
 * type, lists the products and may show the platform dialog. Start gives nullopt once the window
 * is up, and an exit status when the program has ended. Tests that start several times or need
 * another data folder make a local fixture beside the inherited one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/window/frmAbout.h"
#include "setup/window/frmDbPrompt.h"
#include "setup/window/frmDbtype.h"
#include "tests/support/MainWindowFixture.h"

namespace schemagen {
namespace {

using testing::MainWindowFixture;

class MainWindowTest : public ::testing::Test, public MainWindowFixture {
protected:
    // Runs before each test body and fills only the inherited fixture. Of these four files the
    // product list offers GL-ENG and PY-FRA with the demo kind: HRENGD1.DB gets no entry and
    // GLENGS1.DB adds no second GL-ENG.
    void SetUp() override { AddDataFiles({"HRENGD1.DB", "PYFRAD1.DB", "GLENGD1.DB", "GLENGS1.DB"}); }
};

struct PlatformLayout {
    const char* dbType;
    const char* title;
    // Expected visibility of both the Connect ID field and its label.
    bool connectId;
    // Expected visibility of six controls together: the owner field, the two storage fields and
    // their labels.
    bool ownerAndStorageGroups;
    // When true, "* " precedes three captions, lblCase shows at its higher place, and
    // state.upperCaseIds is false.
    bool caseSensitive;
};

// Each flag is true in at least one row and false in another, and no two rows have the same three
// flags. DB2 and DB2400 differ in ownerAndStorageGroups alone, which catches a mix-up of the two.
const PlatformLayout kLayouts[] = {
    {"ORACLE", "Database Setup - Oracle", false, false, false},
    {"SYBASE", "Database Setup - Sybase", false, false, true},
    {"DB2", "Database Setup - DB2/MVS", true, true, false},
    {"DB2400", "Database Setup - DB2/400", true, false, false},
    {"INFORMIX", "Database Setup - Informix", true, false, true},
};

TEST_F(MainWindowTest, LaysTheParameterAreaOutForThePlatform) {
    for (const PlatformLayout& row : kLayouts) {
        // Adds the platform to a failure's text, since the same checks run once per row.
        SCOPED_TRACE(row.dbType);
        // Made anew for each row, so no messages, dialogs or state of the row before can satisfy
        // or spoil a check.
        MainWindowFixture f;
        f.SetDbType(row.dbType);
        ASSERT_EQ(f.Start(), std::nullopt);
        frmDbPrompt& w = *f.window;
        // A known type must start without the platform dialog.
        EXPECT_TRUE(f.host.modalShowings.empty());
        EXPECT_EQ(w.caption(), row.title);
        EXPECT_EQ(w.txtConnectID.visible(), row.connectId);
        EXPECT_EQ(w.lblConnectID.visible(), row.connectId);
        for (Control* c : std::vector<Control*>{&w.txtRecowner, &w.lblTemp, &w.txtIndexSto, &w.lblIndexSto,
                                                &w.txtTableSto, &w.lblTableSto}) {
            EXPECT_EQ(c->visible(), row.ownerAndStorageGroups) << c->name();
        }
        // The owner label is not merely hidden on the other platforms, its caption must be empty
        // too.
        EXPECT_EQ(w.lblTemp.caption(), row.ownerAndStorageGroups ? "Table &Owner" : "");
        // For SYBASE the mark is "* ", which gives "* Access &ID"; for ORACLE it is empty and the
        // caption is plain "Access &ID". The Connect ID caption is compared even where that label
        // is hidden.
        const std::string mark = row.caseSensitive ? "* " : "";
        EXPECT_EQ(w.lblAccessid.caption(), mark + "Access &ID");
        EXPECT_EQ(w.lblAccessPW.caption(), mark + "Access &Password");
        EXPECT_EQ(w.lblConnectID.caption(), mark + "&Connect ID");
        EXPECT_EQ(w.lblCase.visible(), row.caseSensitive);
        EXPECT_EQ(w.lblCase.place().top, row.caseSensitive ? 3100 : 3915);
        EXPECT_EQ(f.state.upperCaseIds, !row.caseSensitive);
    }
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(MainWindowTest, StartsWithTheFoldersTheCatalogAndTheFirstApplicationSelected) {
    SetDbType("ORACLE", "ZTDB");
    ASSERT_EQ(Start(), std::nullopt);
    frmDbPrompt& w = *window;
    EXPECT_EQ(host.formShowings, std::vector<std::string>{"frmDbPrompt"});
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(w.place().left, 0);
    EXPECT_EQ(w.place().top, 0);
    EXPECT_EQ(w.txtLWSOutputDir.text(), Cd() + "/scripts");
    // The log field keeps the variable's case here, and its trailing separator.
    EXPECT_EQ(w.txtLogDir.text(), (cd.path() / "Temp").string() + "/");
    EXPECT_EQ(state.dbKindSuffix, "dmo");
    // The second argument of SetDbType arrives here unchanged.
    EXPECT_EQ(state.toolsDbName, "ZTDB");
    EXPECT_EQ(app.helpFile(), Cd() + "/setup/ztinseng.hlp");
    EXPECT_EQ(w.lstProduct.items(), (std::vector<std::string>{"GL-ENG", "PY-FRA"}));  // HR is a base
    EXPECT_EQ(w.lstProduct.listIndex(), 0);
    EXPECT_EQ(w.lblProdAppName.caption(), "General Ledger - US English");
    EXPECT_TRUE(w.btnAdd.enabled());
    EXPECT_TRUE(w.btnAddall.enabled());
    EXPECT_FALSE(w.btnRemove.enabled());
    EXPECT_FALSE(w.btnScripts.enabled());
    EXPECT_EQ(w.lstCreate.ListCount(), 0);
    EXPECT_TRUE(w.optDemo.value());
    EXPECT_EQ(w.chkDAT.value(), CheckValue::Checked);
    // The box is checked although the next check finds it hidden, so its value must not be taken
    // from what the user sees.
    EXPECT_EQ(w.chkChain.value(), CheckValue::Checked);
    EXPECT_FALSE(w.chkChain.visible());
    EXPECT_FALSE(w.btnDAT.visible());
    EXPECT_EQ(w.focus(), &w.lstProduct);
    // While lstCreate is still empty, the parameter fields must be both disabled and blank on the
    // screen.
    for (Control* c :
         std::vector<Control*>{&w.txtDbDATname, &w.txtDBname, &w.txtAccessID, &w.txtAccessPW, &w.txtConnectID,
                               &w.txtRecowner, &w.txtIndexSto, &w.txtTableSto}) {
        EXPECT_FALSE(c->enabled()) << c->name();
        EXPECT_EQ(c->DisplayText(), "") << c->name();
    }
    EXPECT_EQ(w.txtAccessPW.passwordChar(), '*');
    EXPECT_TRUE(host.messages.empty());
}
#endif

TEST_F(MainWindowTest, ControlsFollowTheTabOrderOfTheLayout) {
    // The window is examined without a Start, so the order comes from its construction and not
    // from start-up code.
    frmDbPrompt& w = Window();
    std::vector<std::string> names;
    for (const auto& c : w.controls()) names.push_back(c->name());
    // The comparison depends on position: a control added, dropped or moved in the window must be
    // changed at the same place here.
    const std::vector<std::string> expected = {
        "lblLstProduct",   "lstProduct",      "btnAdd",       "btnAddall",      "btnRemove",
        "lblLstCreate",    "lstCreate",       "Label6",       "Label5",         "txtDbDATname",
        "Label2",          "txtDBname",       "lblAccessid",  "txtAccessID",    "lblAccessPW",
        "txtAccessPW",     "lblConnectID",    "txtConnectID", "lblTemp",        "txtRecowner",
        "txtIndexSto",     "txtTableSto",     "lblIndexSto",  "lblTableSto",    "lblCase",
        "fraDbType",       "optDemo",         "optSystem",    "chkDAT",         "chkChain",
        "lblOutputDir",    "txtLWSOutputDir", "btnBrowse",    "lblLogDir",      "txtLogDir",
        "btnBrowseLogDir", "btnScripts",      "btnCancel",    "lblProdAppName", "lblCreateProdName",
        "btnDAT"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(w.optDemo.container(), &w.fraDbType);
    EXPECT_EQ(w.cancelButton(), &w.btnCancel);
    EXPECT_EQ(w.defaultButton(), nullptr);
}

TEST_F(MainWindowTest, NoDataFilesGiveEmptyListsAndDisabledAddButtons) {
    // The inherited fixture already holds four data files, so an empty folder needs a separate
    // one.
    MainWindowFixture f;
    f.SetDbType("ORACLE");
    ASSERT_EQ(f.Start(), std::nullopt);
    EXPECT_EQ(f.window->lstProduct.ListCount(), 0);
    // -1 stands for no selection, and the application name must then be blank rather than left
    // over.
    EXPECT_EQ(f.window->lstProduct.listIndex(), -1);
    EXPECT_EQ(f.window->lblProdAppName.caption(), "");
    EXPECT_FALSE(f.window->btnAdd.enabled());
    EXPECT_FALSE(f.window->btnAddall.enabled());
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
// A data folder that cannot be listed (a link that leads to itself fails it
// for root too) is said as a CD file that cannot be read is: at start-up the
// program ends; at a switch of kind the window says it over an empty list.
TEST_F(MainWindowTest, ADataFolderThatCannotBeListedIsSaid) {
    // The sentence that names the folder, which becomes a link to itself.
    const auto unlistable = [](const std::filesystem::path& data) {
        // The folder has to go first, because create_symlink fails when the path already exists.
        std::filesystem::remove_all(data);
        // The target is relative to the folder of the link, so "data" leads back to the link
        // itself and following it never ends. Permissions would not do, as root passes them.
        std::filesystem::create_symlink("data", data);
        return "The data folder " + data.string() + " cannot be listed: Too many levels of symbolic links.";
    };
    {
        MainWindowFixture f;
        f.SetDbType("ORACLE");
        f.AddDataFiles({"HRENGD1.DB"});
        // Broken before Start here, so the start itself meets the error; further down the same is
        // done after a good start.
        const std::string sentence = unlistable(f.cd.path() / "cd/data");
        EXPECT_EQ(f.Start(), kExitLoadError);
        ASSERT_EQ(f.host.messages.size(), 1u);
        EXPECT_EQ(f.host.messages[0].title, "Zentrik Database Setup");
        // At start-up the sentence is followed by a request to run SETUP again; the switch of kind
        // below shows the bare sentence.
        EXPECT_EQ(f.host.messages[0].text, sentence + "\rPlease correct this and run SETUP again.");
        EXPECT_EQ(f.host.messages[0].icon, MessageIcon::Stop);
        EXPECT_TRUE(f.host.formShowings.empty());
    }

    SetDbType("ORACLE");
    ASSERT_EQ(Start(), std::nullopt);
    frmDbPrompt& w = *window;
    ASSERT_EQ(w.lstProduct.ListCount(), 2);
    // Gives the switch something to clear. Without this entry the later check for an empty
    // lstCreate would pass on a list that was never filled.
    w.lstCreate.AddItem("GL-ENG");
    const std::string sentence = unlistable(cd.path() / "cd/data");
    w.UserClick(w.optSystem);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, sentence);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(w.lstProduct.ListCount(), 0);
    EXPECT_EQ(w.lstCreate.ListCount(), 0);
    EXPECT_FALSE(w.btnAdd.enabled());
    EXPECT_FALSE(w.btnAddall.enabled());
    EXPECT_FALSE(w.btnScripts.enabled());
    // The failed listing does not turn the choice back: the system kind stays selected over the
    // empty lists.
    EXPECT_TRUE(w.optSystem.value());

    // Listed again, the next switch offers what the folder holds, without a word.
    std::filesystem::remove(cd.path() / "cd/data");
    AddDataFiles({"GLENGD1.DB"});
    w.UserClick(w.optDemo);
    // The count still includes the earlier message, so 1 means that the second switch added none.
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(w.lstProduct.items(), std::vector<std::string>{"GL-ENG"});
    EXPECT_TRUE(w.btnAdd.enabled());
}
#endif

TEST_F(MainWindowTest, AnUnknownDbTypeAsksForThePlatformWithTheFirstOneSelected) {
    // The lower-case spelling matters: kLayouts starts with "INFORMIX" directly, while "informix"
    // counts as unknown and brings up the dialog.
    SetDbType("informix", "ZTDB");
    std::string preselected;
    // The handler plays the user while the dialog is up, so it must be registered before Start.
    // The cast relies on the form name given here.
    host.OnModal("frmDbtype", [&](Form& dialog) {
        preselected = static_cast<frmDbtype&>(dialog).lstDbType.SelectedText();
        dialog.PressKey({key::kReturn, 0, key::kReturn});
    });
    ASSERT_EQ(Start(), std::nullopt);
    EXPECT_EQ(host.modalShowings, std::vector<std::string>{"frmDbtype"});
    EXPECT_EQ(preselected, "SQLBASE");
    EXPECT_EQ(state.toolsDbType, "SQLBASE");
    // The database name survives although the type beside it was replaced by the user's choice.
    EXPECT_EQ(state.toolsDbName, "ZTDB");
    EXPECT_EQ(window->caption(), "Database Setup - SQLBase");
    EXPECT_EQ(host.leftOpen, 0);
}

TEST_F(MainWindowTest, NoKeyAsksAndADoubleClickChoosesThatPlatform) {
    SetDbType(std::nullopt);
    host.OnModal("frmDbtype", [](Form& dialog) {
        auto& d = static_cast<frmDbtype&>(dialog);
        // Entry 5 is Sybase, as the platform code below shows; a change to the order of the list
        // moves it.
        d.UserDoubleClick(d.lstDbType, 5);
    });
    ASSERT_EQ(Start(), std::nullopt);
    EXPECT_EQ(state.platformCode, "SYB");
    EXPECT_EQ(state.toolsDbName, "");
    EXPECT_TRUE(window->lblCase.visible());
}

TEST_F(MainWindowTest, CancelInThePlatformDialogEndsTheProgramBeforeTheWindowShows) {
    // 0 presses Escape and 1 clicks the Cancel button; both must end the program alike.
    for (const int keyOrClick : {0, 1}) {
        MainWindowFixture f;
        f.SetDbType(std::nullopt);
        f.host.OnModal("frmDbtype", [&](Form& dialog) {
            auto& d = static_cast<frmDbtype&>(dialog);
            if (keyOrClick == 0) {
                d.PressKey({key::kEscape, 0, key::kEscape});
            } else {
                d.UserClick(d.btnCancel);
            }
        });
        // Cancelling is an ordinary end, not a load error, and leaves no message behind.
        EXPECT_EQ(f.Start(), kExitNormal);
        EXPECT_TRUE(f.host.formShowings.empty());
        EXPECT_TRUE(f.host.messages.empty());
        EXPECT_FALSE(f.window->visible());
    }
}

TEST_F(MainWindowTest, LoadErrorsShowTheirMessageAndEndWithANonZeroStatus) {
    SetDbType("ORACLE");
    // The type is valid, so the empty command line alone must cause the error.
    EXPECT_EQ(Start(std::string("")), kExitLoadError);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Zentrik Database Setup");
    EXPECT_EQ(host.messages[0].text, "Load Error\rMissing required command line parameter.");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(host.formShowings.empty());
    EXPECT_TRUE(host.modalShowings.empty());
}

TEST_F(MainWindowTest, CtrlXEndsTheProgramEvenInsideATextBox) {
    SetDbType("ORACLE");
    ASSERT_EQ(Start(), std::nullopt);
    frmDbPrompt& w = *window;
    ASSERT_TRUE(w.SetFocus(w.txtLogDir));
    // With the text selected, an ordinary cut would empty the field, which the last check would
    // notice.
    w.txtLogDir.SelectAll();
    const std::string before = w.txtLogDir.text();
    try {
        // The third value is the character typed: 'X' is 88, and Ctrl takes off 64, which leaves
        // 24. For F1 it is 0, as that key types none.
        w.PressKey({'X', shift::kCtrl, 24});
        FAIL() << "Ctrl+X did not end the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitStatus, kExitNormal);
    }
    EXPECT_EQ(w.txtLogDir.text(), before);
}

TEST_F(MainWindowTest, CancelEscAndTheCloseBoxCloseTheWindow) {
    // Cancel button, Escape and close box in turn, each on a new window since the one before is
    // unloaded. The printed number tells which way failed.
    for (int way = 0; way < 3; ++way) {
        MainWindowFixture f;
        f.SetDbType("ORACLE");
        ASSERT_EQ(f.Start(), std::nullopt);
        frmDbPrompt& w = *f.window;
        if (way == 0) w.UserClick(w.btnCancel);
        if (way == 1) w.PressKey({key::kEscape, 0, key::kEscape});
        if (way == 2) w.UserClose();
        EXPECT_FALSE(w.visible()) << way;
        EXPECT_FALSE(w.loaded()) << way;
    }
}

#ifndef _WIN32
// POSIX only: its paths, folder case, links or settings places are the POSIX build's.
TEST_F(MainWindowTest, F1AndHelpContentsOpenContext2000WithTheHourglassMeanwhile) {
    SetDbType("ORACLE");
    ASSERT_EQ(Start(), std::nullopt);
    frmDbPrompt& w = *window;
    w.PressKey({key::kF1, 0, 0});
    // Moves the focus between the two requests; both must still ask for the same context.
    w.SetFocus(w.txtLogDir);
    w.UserChooseMenu(w.mnuContents);
    const testing::RecordingUiHost::HelpRequest expected{Cd() + "/setup/ztinseng.hlp", 2000};
    EXPECT_EQ(host.helpRequests, (std::vector<testing::RecordingUiHost::HelpRequest>{expected, expected}));
    // One change to the hourglass and one back are expected for the two requests together.
    EXPECT_EQ(host.pointerChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(w.mnuContents.caption(), "Contents                        F1");
    // Pins the padding: 8 letters, 24 blanks and "F1" make 34.
    EXPECT_EQ(w.mnuContents.caption().size(), 34u);
    EXPECT_TRUE(w.mnuHelpSeparator.IsSeparator());
}
#endif

TEST_F(MainWindowTest, TheAboutBoxShowsTitleVersionAndNoticeAndItsOwnHelp) {
    SetDbType("ORACLE");
    ASSERT_EQ(Start(), std::nullopt);
    std::string caption, text, ok;
    int picture = 0;
    // The texts are copied out here because the form is at hand only while the dialog runs; the
    // checks follow after it has closed.
    host.OnModal("frmAbout", [&](Form& form) {
        auto& about = static_cast<frmAbout&>(form);
        caption = about.caption();
        text = about.lblAbout.caption();
        ok = about.btnOk.caption();
        picture = about.Image1.picture();
        EXPECT_EQ(about.focus(), &about.btnOk);
        about.PressKey({key::kF1, 0, 0});
        about.PressKey({key::kReturn, 0, key::kReturn});
    });
    window->UserChooseMenu(window->mnuAbout);
    EXPECT_EQ(caption, "About Zentrik Database Setup");
    EXPECT_EQ(
        testing::Lines(text),
        "Zentrik Database Setup 7.0  Build 17\n\nCopyright (C) Zentrik Software. All rights reserved.\n\n");
    EXPECT_EQ(ok, "&OK");
    EXPECT_EQ(picture, 4);
    ASSERT_EQ(host.helpRequests.size(), 1u);
    // F1 inside the dialog asks for its own context, not the 2000 of the main window.
    EXPECT_EQ(host.helpRequests[0].context, 1000);
    EXPECT_EQ(host.leftOpen, 0);
}

}  // namespace
}  // namespace schemagen
