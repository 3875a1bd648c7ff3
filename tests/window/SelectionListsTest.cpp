/*
 * Moves applications between the catalog list and the scripts list and checks what follows: the
 * selection, the focus, the enabled buttons, the default names and the parameter records. Each row
 * of the scripts list has a record with the same index, so adds and removes must shift records
 * along with rows. The text boxes, though, edit record 0 whichever row is selected, and many cases
 * here turn on that. Data files and the platform are set before start-up, which scans the folder;
 * tests that need several windows build a fresh fixture for each.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"

namespace schemagen {
namespace {

using testing::Lines;
using testing::MainWindowFixture;

// A CD whose base product HR names itself; AA, BB and CC build on it; FK and
// AU stand alone; ZZ has no entry in the product code file.
class SelectionListsWindow : public MainWindowFixture {
public:
    SelectionListsWindow() {
        // The part after the comma names the base product, whose code starts the default database
        // name: CC gives HRDMO, while ZZ, which is not listed, gives ZZDMO.
        cd.Write("cd/setup/dbcodes.inf",
                 "[dbcodes]\nHR=Base,HR\nAA=Sample,HR\nBB=Other,HR\nCC=Third,HR\nFK=Framekit\nAU=Audit\n");
        // Numbered parts fold into one entry, so AAENGD1 and AAENGD2 both stand for AA-ENG. The
        // letter after the language is the kind: the two files with S show only after a switch to
        // System.
        AddDataFiles({"HRENGD1.DB", "AAENGD1.DB", "AAENGD2.DB", "AAFRAD1.DB", "BBENGD1.DB", "CCENGD1.DB",
                      "FKENGD.DB", "FKFRAD.DB", "AUENGD.DB", "ZZENGD1.DB", "AAENGS1.DB", "BBFRAS1.DB"});
    }

    frmDbPrompt& Started(const std::string& dbType = "ORACLE", const std::string& dbName = "") {
        SetDbType(dbType, dbName);
        EXPECT_EQ(Start(), std::nullopt);
        return *window;
    }

    const ScriptParams& Record(int k) const { return state.scriptParams.at(k); }

    static constexpr const char* kStandAlone =
        "FKDMO/AUSYS is a standalone Framekit Database and can only be installed as a separate instance from "
        "other Zentrik Applications.\n\n";
};

// The window set-up is kept apart from the gtest class, so a test can also create one per case as
// a plain object.
class SelectionListsTest : public ::testing::Test, public SelectionListsWindow {};

TEST_F(SelectionListsTest, StartsWithTheCatalogAndDisabledButtons) {
    frmDbPrompt& w = Started();
    // Ten demo files give eight entries: AA-ENG has two files, and HR, the base product, is not
    // offered by itself.
    EXPECT_EQ(w.lstProduct.items(), (std::vector<std::string>{"AA-ENG", "AA-FRA", "AU-ENG", "BB-ENG", "CC-ENG",
                                                              "FK-ENG", "FK-FRA", "ZZ-ENG"}));
    EXPECT_EQ(w.lstProduct.listIndex(), 0);
    EXPECT_EQ(w.lblProdAppName.caption(), "Sample - US English");
    EXPECT_TRUE(w.btnAdd.enabled());
    EXPECT_FALSE(w.btnRemove.enabled());
    EXPECT_FALSE(w.btnScripts.enabled());
    EXPECT_FALSE(w.txtDBname.enabled());
}

TEST_F(SelectionListsTest, AddSelectsTheNeighbourAndFillsTheNewRecord) {
    frmDbPrompt& w = Started();
    Add("AA-ENG");  // position 0: the entry that moves up to 0 is selected
    EXPECT_EQ(w.lstProduct.SelectedText(), "AA-FRA");
    EXPECT_EQ(w.lblProdAppName.caption(), "Sample - French");
    Add("CC-ENG");  // position 3: position 2 is selected
    EXPECT_EQ(w.lstProduct.SelectedText(), "BB-ENG");

    EXPECT_EQ(w.lstCreate.items(), (std::vector<std::string>{"AA-ENG", "CC-ENG"}));
    EXPECT_EQ(w.lstCreate.SelectedText(), "CC-ENG");
    EXPECT_EQ(state.currentEntry, 1);
    // The file name is built from the entry and the kind, without a part number: CC-ENG and D give
    // CCENGD.DB.
    EXPECT_EQ(w.txtDbDATname.caption(), "CCENGD.DB");
    EXPECT_EQ(Record(1).dbFileName, "CCENGD.DB");
    EXPECT_EQ(w.txtDBname.text(), "HRDMO");
    EXPECT_EQ(w.txtAccessID.text(), "SYSADM");
    EXPECT_EQ(w.txtAccessPW.text(), "SYSADM");
    EXPECT_EQ(w.lblCreateProdName.caption(), "Third - US English");
    EXPECT_TRUE(w.btnRemove.enabled());
    EXPECT_TRUE(w.btnScripts.enabled());
    EXPECT_TRUE(w.txtDBname.enabled());
    EXPECT_EQ(w.focus(), &w.btnAdd);
    // An application with a base product leaves Merge DB Files as it was.
    EXPECT_EQ(w.chkDAT.value(), CheckValue::Checked);
    EXPECT_TRUE(w.chkDAT.enabled());
    // One without a base product switches it off.
    Add("ZZ-ENG");
    EXPECT_EQ(w.chkDAT.value(), CheckValue::Unchecked);
    EXPECT_FALSE(w.chkDAT.enabled());
    EXPECT_EQ(w.txtDBname.text(), "ZZDMO");
}

TEST_F(SelectionListsTest, AddingTheLastApplicationSendsTheFocusToTheScriptsList) {
    cd.Write("cd/data/AAENGD1.DB", "");
    for (const char* name : {"AAENGD2.DB", "AAFRAD1.DB", "BBENGD1.DB", "CCENGD1.DB", "FKENGD.DB", "FKFRAD.DB",
                             "AUENGD.DB", "ZZENGD1.DB"}) {
        // HRENGD1.DB and the S files may stay, as the demo list does not show them.
        std::filesystem::remove(cd.path() / "cd/data" / name);
    }
    frmDbPrompt& w = Started();
    ASSERT_EQ(w.lstProduct.ListCount(), 1);
    Add("AA-ENG");
    // With the catalog empty both add buttons go off, and a disabled button cannot keep the focus.
    EXPECT_FALSE(w.btnAdd.enabled());
    EXPECT_FALSE(w.btnAddall.enabled());
    EXPECT_EQ(w.lblProdAppName.caption(), "");
    EXPECT_EQ(w.focus(), &w.lstCreate);
}

TEST_F(SelectionListsTest, StandAloneApplicationsStayApart) {
    struct Case {
        const char* name;
        std::vector<std::string> first;  // added before
        const char* added;
        const char* message;             // nullptr: the add succeeds
    };
    // Message A answers a stand-alone application added behind others, message B an ordinary one
    // added behind a stand-alone one.
    const char* kA = "Please Remove all other Applications before attempting to create a FKDMO or AUSYS script.";
    const char* kB = "Please Remove FKDMO or AUSYS before attempting to create other Application scripts.";
    // The rule is not symmetrical: AU goes in behind FK, but FK is refused behind AU. A second
    // language of FK is accepted.
    const Case cases[] = {
        {"FK behind an application", {"AA-ENG"}, "FK-ENG", kA},
        {"an application behind FK", {"FK-ENG"}, "AA-ENG", kB},
        {"FK of another language", {"FK-ENG"}, "FK-FRA", nullptr},
        {"AU into an empty list", {}, "AU-ENG", nullptr},
        {"FK behind AU", {"AU-ENG"}, "FK-ENG", kA},
        {"AU behind FK", {"FK-ENG"}, "AU-ENG", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case keeps the messages and entries of one case out of the next.
        MainWindowFixture f;
        f.cd.Write("cd/setup/dbcodes.inf", "[dbcodes]\nHR=Base,HR\nAA=Sample,HR\nFK=Framekit\nAU=Audit\n");
        f.AddDataFiles({"AAENGD1.DB", "FKENGD.DB", "FKFRAD.DB", "AUENGD.DB"});
        f.SetDbType("ORACLE");
        ASSERT_EQ(f.Start(), std::nullopt);
        frmDbPrompt& w = *f.window;
        for (const std::string& entry : c.first) f.Add(entry);
        const std::vector<std::string> before = w.lstCreate.items();
        // A copy, so that a refused add which still wrote to the record would show. It is taken
        // for the empty list too, so index 0 must be readable before the first add.
        const ScriptParams record0 = f.state.scriptParams.at(0);
        f.Add(c.added);
        if (c.message) {
            ASSERT_EQ(f.host.messages.size(), 1u);
            EXPECT_EQ(f.host.messages[0].title, "Zentrik Database Setup");
            EXPECT_EQ(f.host.messages[0].icon, MessageIcon::Stop);
            EXPECT_EQ(Lines(f.host.messages[0].text), std::string(kStandAlone) + c.message);
            EXPECT_EQ(w.lstCreate.items(), before);
            EXPECT_EQ(f.state.scriptParams.at(0), record0);
        } else {
            EXPECT_TRUE(f.host.messages.empty());
            EXPECT_EQ(w.lstCreate.ListCount(), static_cast<int>(before.size()) + 1);
            // The accepted cases add FK or AU, neither of which has a base product, so merging is
            // switched off.
            EXPECT_EQ(w.chkDAT.value(), CheckValue::Unchecked);
            EXPECT_FALSE(w.chkDAT.enabled());
        }
    }
}

TEST_F(SelectionListsTest, AddAllMovesTheFirstStandAloneEntryBackAndAddsTheRest) {
    frmDbPrompt& w = Started();
    Add("FK-ENG");
    Add("FK-FRA");
    w.UserClick(w.btnAddall);
    // FK-ENG, the first stand-alone entry, goes back to the catalog; FK-FRA stays and the ordinary
    // applications sort in around it. AU-ENG is not taken.
    EXPECT_EQ(w.lstCreate.items(), (std::vector<std::string>{"AA-ENG", "AA-FRA", "BB-ENG", "CC-ENG", "FK-FRA",
                                                             "ZZ-ENG"}));
    EXPECT_EQ(w.lstProduct.items(), (std::vector<std::string>{"AU-ENG", "FK-ENG"}));
    // Both buttons go off although the catalog still lists AU-ENG and FK-ENG.
    EXPECT_FALSE(w.btnAdd.enabled());
    EXPECT_FALSE(w.btnAddall.enabled());
    EXPECT_EQ(w.lblProdAppName.caption(), "");
    EXPECT_EQ(w.lstCreate.listIndex(), 0);
    EXPECT_EQ(w.focus(), &w.lstCreate);
    // Each record stays with its entry.
    const std::vector<std::string> files = {"AAENGD.DB", "AAFRAD.DB", "BBENGD.DB", "CCENGD.DB", "FKFRAD.DB",
                                            "ZZENGD.DB"};
    // FK-FRA shows the shifting best: its record moves from 1 to 0 when FK-ENG leaves, then to 4
    // as four entries are inserted before it.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Record(k).dbFileName, files[static_cast<std::size_t>(k)]) << k;
    // The last application added (ZZ, no base product) decides Merge DB Files.
    EXPECT_FALSE(w.chkDAT.enabled());

    // Enter in lstProduct runs Add although the button is disabled; the
    // focus cannot go to the disabled button and goes to the scripts list.
    w.UserSelect(w.lstProduct, 0);
    w.PressKey(KeyForCharacter(13));
    ASSERT_EQ(host.messages.size(), 1u);  // AU behind other applications: message A
    EXPECT_EQ(w.focus(), &w.lstCreate);
}

// Add All moves the first stand-alone entry back with its record, but the
// values the fields showed stay in record 0 while no new entry lands before
// the others.
TEST(SelectionListsAddAll, KeepsTheTypedValuesOfRecordZero) {
    MainWindowFixture f;
    // GL and PY sort behind FK, so no new row lands at 0 and record 0 is not reset to the
    // defaults.
    f.cd.Write("cd/setup/dbcodes.inf", "[dbcodes]\nHR=Base,HR\nGL=Ledger,HR\nPY=Payroll,HR\nFK=Framekit\n");
    f.AddDataFiles({"FKENGD.DB", "FKFRAD.DB", "HRENGD1.DB", "GLENGD1.DB", "PYENGD1.DB"});
    f.SetDbType("DB2");
    ASSERT_EQ(f.Start(), std::nullopt);
    frmDbPrompt& w = *f.window;
    for (const char* entry : {"FK-ENG", "FK-FRA"}) f.Add(entry);
    // Focusing a field selects its text, so the typed characters replace the default.
    w.UserFocus(w.txtAccessID);
    w.TypeText("MYID");
    w.UserFocus(w.txtRecowner);
    w.TypeText("OWNER1");
    w.UserClick(w.btnAddall);

    EXPECT_EQ(w.lstCreate.items(), (std::vector<std::string>{"FK-FRA", "GL-ENG", "PY-ENG"}));
    EXPECT_EQ(w.txtAccessID.text(), "MYID");
    EXPECT_EQ(w.txtRecowner.text(), "OWNER1");
    EXPECT_EQ(f.state.scriptParams.at(0).accessId, "MYID");
    EXPECT_EQ(f.state.scriptParams.at(0).tableOwner, "OWNER1");
    // The file name belongs to the entry, not to the typed values: record 0 now has FK-FRA's file
    // together with MYID and OWNER1.
    EXPECT_EQ(w.txtDbDATname.caption(), "FKFRAD.DB");
    const std::vector<std::string> files = {"FKFRAD.DB", "GLENGD.DB", "PYENGD.DB"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(f.state.scriptParams.at(k).dbFileName, files[static_cast<std::size_t>(k)]) << k;
    }
}

TEST_F(SelectionListsTest, TheToolSetsDatabaseNameServesAddButNotAddAll) {
    frmDbPrompt& w = Started("ORACLE", "TOOLSDB");
    Add("ZZ-ENG");
    EXPECT_EQ(w.txtDBname.text(), "TOOLSDB");
    EXPECT_EQ(Record(0).dbName, "TOOLSDB");
    w.UserClick(w.btnAddall);
    // ZZ-ENG has moved to the last row by now. The other rows are AA, BB and CC, all built on HR,
    // so Add All gives them HRDMO rather than TOOLSDB.
    for (int k = 0; k < w.lstCreate.ListCount(); ++k) {
        const std::string code = w.lstCreate.List(k).substr(0, 2);
        if (code == "ZZ") continue;  // added by Add
        EXPECT_EQ(Record(k).dbName, "HRDMO") << w.lstCreate.List(k);
    }
}

TEST_F(SelectionListsTest, RemoveMovesBackSelectsAndEmptiesTheFieldsWithTheLastEntry) {
    frmDbPrompt& w = Started();
    Add("AA-ENG");
    Add("BB-ENG");
    Add("CC-ENG");
    Remove("BB-ENG");  // position 1: position 0 is selected
    EXPECT_EQ(w.lstCreate.items(), (std::vector<std::string>{"AA-ENG", "CC-ENG"}));
    EXPECT_EQ(w.lstCreate.SelectedText(), "AA-ENG");
    EXPECT_EQ(w.lstProduct.SelectedText(), "BB-ENG");
    // Record 2 moved down to 1 with its row, and the slot it left must equal a default record, so
    // no old values linger there.
    EXPECT_EQ(Record(1).dbFileName, "CCENGD.DB");
    EXPECT_EQ(Record(2), ScriptParams{});
    // While entries remain the focus stays on Remove; after the last one that button is disabled
    // and the catalog gets the focus.
    EXPECT_EQ(w.focus(), &w.btnRemove);
    Remove("AA-ENG");
    Remove("CC-ENG");
    EXPECT_EQ(w.lstCreate.ListCount(), 0);
    EXPECT_FALSE(w.btnRemove.enabled());
    EXPECT_FALSE(w.btnScripts.enabled());
    EXPECT_FALSE(w.txtDBname.enabled());
    EXPECT_EQ(w.txtDBname.text(), "");
    EXPECT_EQ(w.lblCreateProdName.caption(), "");
    EXPECT_EQ(w.focus(), &w.lstProduct);
    EXPECT_TRUE(w.btnAdd.enabled());

    // Enter in an empty scripts list only moves the focus.
    w.UserFocus(w.lstCreate);
    w.PressKey(KeyForCharacter(13));
    EXPECT_EQ(w.focus(), &w.lstProduct);
    EXPECT_EQ(w.lstProduct.ListCount(), 8);
}

// Adding FK both clears and disables the box. Remove only enables it; the earlier check mark is
// not restored, so the user has to set it again.
TEST_F(SelectionListsTest, RemovingFkEnablesMergeWithoutCheckingIt) {
    frmDbPrompt& w = Started();
    Add("FK-ENG");
    EXPECT_FALSE(w.chkDAT.enabled());
    Remove("FK-ENG");
    EXPECT_TRUE(w.chkDAT.enabled());
    EXPECT_EQ(w.chkDAT.value(), CheckValue::Unchecked);
}

TEST_F(SelectionListsTest, DoubleClicksMoveEntriesBothWays) {
    frmDbPrompt& w = Started();
    // A double click in the catalog acts as Add, one in the scripts list as Remove, which also
    // selects the returned entry.
    w.UserDoubleClick(w.lstProduct, IndexOf(w.lstProduct, "BB-ENG"));
    EXPECT_EQ(w.lstCreate.items(), (std::vector<std::string>{"BB-ENG"}));
    w.UserDoubleClick(w.lstCreate, 0);
    EXPECT_EQ(w.lstCreate.ListCount(), 0);
    EXPECT_EQ(w.lstProduct.SelectedText(), "BB-ENG");
}

TEST_F(SelectionListsTest, TheTextBoxesEditTheSharedRecordZero) {
    frmDbPrompt& w = Started("DB2");  // every field shown
    Add("BB-ENG");
    Add("CC-ENG");
    Select(w.lstCreate, "CC-ENG");
    Type(w.txtAccessID, "OPERATOR");
    Type(w.txtIndexSto, "IDXGRP");
    // Row 1 is selected, yet the text goes to record 0 and record 1 keeps its default.
    EXPECT_EQ(Record(0).accessId, "OPERATOR");
    EXPECT_EQ(Record(1).accessId, "SYSADM");
    // Going to the other row and back reloads the fields, which must still show the values of
    // record 0, while the file name follows the row.
    Select(w.lstCreate, "BB-ENG");
    Select(w.lstCreate, "CC-ENG");
    EXPECT_EQ(w.txtAccessID.text(), "OPERATOR");
    EXPECT_EQ(w.txtIndexSto.text(), "IDXGRP");
    EXPECT_EQ(w.txtDbDATname.caption(), "CCENGD.DB");

    // A new first entry brings the defaults back into the shared record.
    Add("AA-ENG");
    // AA-ENG sorts first, so it takes row 0 with fresh defaults and pushes the typed values to
    // record 1.
    EXPECT_EQ(w.lstCreate.List(0), "AA-ENG");
    EXPECT_EQ(w.txtAccessID.text(), "SYSADM");
    EXPECT_EQ(w.txtIndexSto.text(), "ZTSGIDX");
    // Removing it brings the former record 1 back.
    Remove("AA-ENG");
    EXPECT_EQ(w.txtAccessID.text(), "OPERATOR");
}

TEST_F(SelectionListsTest, KeyFiltersFollowThePlatform) {
    struct Case {
        const char* dbType;
        const char* accessId;  // after typing "sysAdm"
    };
    // The database name turns to capitals on both platforms, the access ID on Oracle but not on
    // Sybase.
    for (const Case& c : {Case{"ORACLE", "SYSADM"}, Case{"SYBASE", "sysAdm"}}) {
        SCOPED_TRACE(c.dbType);
        MainWindowFixture f;
        f.AddDataFiles({"ZZENGD1.DB"});
        f.SetDbType(c.dbType);
        ASSERT_EQ(f.Start(), std::nullopt);
        frmDbPrompt& w = *f.window;
        w.UserClick(w.btnAdd);
        w.UserFocus(w.txtDBname);
        EXPECT_EQ(w.txtDBname.selLength(), static_cast<int>(w.txtDBname.text().size()));
        w.TypeText("db1-x");
        EXPECT_EQ(w.txtDBname.text(), "DB1-X");
        w.UserFocus(w.txtAccessID);
        w.TypeText("sysAdm");
        EXPECT_EQ(w.txtAccessID.text(), c.accessId);
        EXPECT_EQ(f.state.scriptParams.at(0).accessId, c.accessId);
    }
}

TEST(UpperCaseKey, TurnsLettersOfTheCodePageToCapitalsAndLeavesTheRest) {
    // The values are Unicode code points. 8 is Backspace and must pass untouched; 0xF7 is the
    // division sign, and 0xDF, the sharp s, has no single capital in the simple case mapping. One
    // fixed offset would not do: 0xE9 goes down by 0x20, 0x101 by 1 and 0x451 by 0x50, while 0xFF
    // goes up to 0x178.
    const std::pair<int, int> cases[] = {
        {'a', 'A'}, {'Z', 'Z'}, {'1', '1'}, {'-', '-'}, {8, 8}, {0xE9, 0xC9}, {0xFF, 0x178},
        {0xF7, 0xF7}, {0xDF, 0xDF}, {0x101, 0x100}, {0x13A, 0x139}, {0x3B1, 0x391}, {0x451, 0x401},
    };
    for (const auto& [typed, shown] : cases) EXPECT_EQ(UpperCaseKey(typed), shown) << typed;
}

TEST_F(SelectionListsTest, OnDb2400TheDatabaseNameIsAlsoTheAccessIdAndPassword) {
    frmDbPrompt& w = Started("DB2400");
    Add("AA-ENG");
    EXPECT_EQ(w.txtAccessID.text(), "HRDMO");
    EXPECT_EQ(w.txtAccessPW.text(), "HRDMO");
    Type(w.txtDBname, "prod");
    EXPECT_EQ(w.txtAccessID.text(), "PROD");
    EXPECT_EQ(w.txtAccessPW.text(), "PROD");
    EXPECT_EQ(Record(0).accessPassword, "PROD");
}

// Every load of the database name copies it, also when the field held that
// name already (every application here is named HRDMO), so the outcome does
// not depend on the order of the adds.
TEST_F(SelectionListsTest, OnDb2400EveryLoadOfTheDatabaseNameCopiesIt) {
    struct Case {
        const char* what;
        std::function<void(SelectionListsWindow&)> steps;
    };
    const Case cases[] = {
        {"a second add that lands at position 0",
         [](SelectionListsWindow& t) {
             // AA-ENG lands at row 0 and the name is HRDMO before and after, so a copy made only
             // when the text changes would be skipped.
             t.Add("BB-ENG");
             t.Add("AA-ENG");
         }},
        {"a click on the current entry after typing an access ID",
         [](SelectionListsWindow& t) {
             t.Add("AA-ENG");
             t.Type(t.window->txtAccessID, "FOO");
             // The row does not change; the click still has to reload the name and replace FOO.
             t.Select(t.window->lstCreate, "AA-ENG");
         }},
        {"a click on another entry after typing a password",
         [](SelectionListsWindow& t) {
             t.Add("AA-ENG");
             t.Add("BB-ENG");
             // FOO goes into record 0, although BB-ENG at row 1 is selected.
             t.Type(t.window->txtAccessPW, "FOO");
             t.Select(t.window->lstCreate, "AA-ENG");
         }},
        {"Add All after typing an access ID",
         [](SelectionListsWindow& t) {
             t.Add("CC-ENG");
             t.Type(t.window->txtAccessID, "FOO");
             // AA-ENG arrives at row 0 and CC-ENG is pushed down, so FOO must not survive in the
             // fields or in record 0.
             t.window->UserClick(t.window->btnAddall);
         }},
        {"Remove of the entry at position 0, whose successor's record holds a typed access ID",
         [](SelectionListsWindow& t) {
             t.Add("BB-ENG");
             t.Type(t.window->txtAccessID, "FOO");
             // AA-ENG pushes the record with FOO to 1; removing it brings FOO back to record 0,
             // where loading the name must overwrite it.
             t.Add("AA-ENG");
             t.Remove("AA-ENG");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionListsWindow t;
        frmDbPrompt& w = t.Started("DB2400");
        c.steps(t);
        EXPECT_EQ(w.txtDBname.text(), "HRDMO");
        EXPECT_EQ(w.txtAccessID.text(), "HRDMO");
        EXPECT_EQ(w.txtAccessPW.text(), "HRDMO");
        EXPECT_EQ(t.Record(0).accessId, "HRDMO");
        EXPECT_EQ(t.Record(0).accessPassword, "HRDMO");
    }
}

// Record 0 follows a field edit by edit; a write to the store behind the
// field must not leave it half the other text and half the typed one.
TEST_F(SelectionListsTest, RecordZeroHoldsTheFieldsTextAfterTheStoreChangedBehindIt) {
    frmDbPrompt& w = Started();
    Add("BB-ENG");
    Type(w.txtAccessID, "FOOBAR");
    // This write bypasses the text box, which still shows FOOBAR.
    state.scriptParams.at(0).accessId = "SYSADM";
    w.UserFocus(w.txtAccessID);
    // Puts the caret behind the sixth character with nothing selected, so X is appended. Applying
    // that single edit to the store's text would give SYSADMX.
    w.txtAccessID.SetSelection(6, 0);
    w.TypeText("X");
    EXPECT_EQ(Record(0).accessId, "FOOBARX");
}

// On DB2/400 the access fields follow the database name edit by edit, and
// take it whole again once the user has typed into them.
TEST_F(SelectionListsTest, OnDb2400TheAccessFieldsFollowTheNameAfterTheUserTypedIntoThem) {
    frmDbPrompt& w = Started("DB2400");
    Add("AA-ENG");
    Type(w.txtDBname, "HR");
    Type(w.txtAccessID, "FO");
    w.UserFocus(w.txtDBname);
    // With the caret at the end of HR, X makes HRX. Repeating just the keystroke in the access ID,
    // which holds FO, would give FOX.
    w.txtDBname.SetSelection(2, 0);
    w.TypeText("X");
    EXPECT_EQ(w.txtAccessID.text(), "HRX");
    EXPECT_EQ(w.txtAccessPW.text(), "HRX");
    // A second key checks that the fields go on following after they were brought back in line.
    w.TypeText("Y");
    EXPECT_EQ(w.txtAccessID.text(), "HRXY");
    EXPECT_EQ(Record(0).accessId, "HRXY");
    EXPECT_EQ(Record(0).accessPassword, "HRXY");
    EXPECT_EQ(Record(0).dbName, "HRXY");
}

TEST_F(SelectionListsTest, SwitchingTheKindStartsTheListsAfresh) {
    frmDbPrompt& w = Started();
    Add("AA-ENG");
    w.UserClick(w.optSystem);
    EXPECT_EQ(state.dbKindSuffix, "sys");
    EXPECT_EQ(w.lstCreate.ListCount(), 0);
    EXPECT_EQ(w.lstProduct.items(), (std::vector<std::string>{"AA-ENG", "BB-FRA"}));
    EXPECT_EQ(w.lstProduct.listIndex(), 0);
    EXPECT_EQ(w.lblProdAppName.caption(), "Sample - US English");
    EXPECT_FALSE(w.txtDBname.enabled());
    EXPECT_EQ(w.txtAccessID.text(), "");
    EXPECT_FALSE(w.btnScripts.enabled());
    EXPECT_FALSE(w.btnRemove.enabled());
    EXPECT_EQ(w.focus(), &w.lstProduct);
    Add("BB-FRA");
    // The kind shows in both names: S in BBFRAS.DB and SYS in HRSYS.
    EXPECT_EQ(w.txtDbDATname.caption(), "BBFRAS.DB");
    EXPECT_EQ(w.txtDBname.text(), "HRSYS");
}

TEST_F(SelectionListsTest, TheStoreRefusesA602ndEntryWithoutLosingOne) {
    std::vector<std::string> names;
    // More applications than the store's 601 records, whatever the fixture's own.
    for (int i = 0; i < 620; ++i) {
        // Counts through letter pairs: 0 gives AA, 27 gives BB and 619 gives XV. The pairs all
        // differ, since 620 is below 26 * 26 = 676.
        names.push_back(std::string{static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26)} + "ENGD1.DB");
    }
    AddDataFiles(names);
    frmDbPrompt& w = Started();
    const int listed = w.lstProduct.ListCount();
    // Add All is all or nothing here: even the applications that would fit stay in the catalog.
    w.UserClick(w.btnAddall);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("at most 601 applications"), std::string::npos);
    EXPECT_EQ(w.lstCreate.ListCount(), 0);
    EXPECT_EQ(w.lstProduct.ListCount(), listed);
}

}  // namespace
}  // namespace schemagen
