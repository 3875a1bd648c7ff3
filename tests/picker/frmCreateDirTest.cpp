#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/picker/frmCreateDir.h"
#include "setup/platform/PathStyle.h"
#include "setup/ui/Keys.h"
#include "setup/ui/UiHost.h"
#include "tests/picker/PickerFixture.h"

namespace schemagen {
namespace {

using testing::PickerFixture;
using testing::PressEnter;
using testing::PressEscape;
using testing::TypeInto;

struct RuleCase {
    const char* folder;
    const char* name;
    const char* path;
};

// A separator is added only where the folder does not already end in one, so "/" and "/cd/out/"
// keep theirs. An empty name still gets the separator: "/cd/out" gives "/cd/out/", the form that a
// failure message further down shows. A name that is itself absolute replaces the folder.
TEST(NewFolderPath, JoinsFolderAndNameWithOneSeparator) {
    for (const RuleCase& c : {
             RuleCase{"/cd/out", "new", "/cd/out/new"},
             RuleCase{"/", "new", "/new"},
             RuleCase{"/cd/out/", "new", "/cd/out/new"},
             RuleCase{"/cd/out", "", "/cd/out/"},
             RuleCase{"/cd/out", "/elsewhere/new", "/elsewhere/new"},
             RuleCase{"/cd/out", "a/b", "/cd/out/a/b"},
         }) {
        EXPECT_EQ(NewFolderPath(PathStyle::Posix(), c.folder, c.name), c.path) << c.folder << " " << c.name;
    }
    for (const RuleCase& c : {
             RuleCase{"c:\\temp", "new", "c:\\temp\\new"},
             RuleCase{"c:\\", "new", "c:\\new"},
             RuleCase{"c:\\temp", "", "c:\\temp\\"},
             RuleCase{"\\\\server\\share", "new", "new"},
         }) {
        EXPECT_EQ(NewFolderPath(PathStyle::Windows(), c.folder, c.name), c.path) << c.folder << " " << c.name;
    }
}

class CreateDirTest : public PickerFixture {};

TEST_F(CreateDirTest, MakesTheFolderBelowTheOneShownAndThePickerOpensIt) {
    OnPicker([&](DirSeek& p) {
        p.UserClick(p.btnCreateDir);
        EXPECT_EQ(p.CurrentDir.text(), P("fresh"));
        EXPECT_EQ(p.lastGoodDir(), P("fresh"));
        EXPECT_EQ(p.Dir1.path(), P("fresh"));
        EXPECT_TRUE(p.visible());
        p.UserClick(p.Exit);
    });
    OnCreateDir([&](frmCreateDir& d) {
        EXPECT_EQ(d.caption(), "Create Directory");
        EXPECT_EQ(d.lblCurDirName.caption(), root);
        EXPECT_EQ(d.focus(), &d.txtCurDirName);
        EXPECT_EQ(d.txtCurDirName.text(), "");
        d.TypeText("fresh");
        PressEnter(d);
        EXPECT_FALSE(d.visible());
    });
    Picker().ShowModal();
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(P("fresh"))));
    EXPECT_TRUE(state.dirPickResult);
    EXPECT_EQ(Picker().CurrentDir.text(), P("fresh"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.leftOpen, 0);
    EXPECT_EQ(host.modalShowings, (std::vector<std::string>{"DirSeek", "frmCreateDir"}));
}

// The labels name their fields, for the access key and for every renderer;
// Alt with another letter types nothing into the name.
TEST_F(CreateDirTest, TheLabelsNameTheirFieldsAndAnAltLetterTypesNothing) {
    OnPicker([&](DirSeek& p) {
        EXPECT_EQ(p.lblDrive.labelFor(), &p.Drive1);
        EXPECT_EQ(p.lblDirectory.labelFor(), &p.CurrentDir);
        p.UserClick(p.btnCreateDir);
        p.UserClick(p.btnCancel);
    });
    OnCreateDir([&](frmCreateDir& d) {
        EXPECT_EQ(d.lblName.labelFor(), &d.txtCurDirName);
        EXPECT_EQ(d.lblCurrDir.labelFor(), nullptr);
        d.TypeText("fresh");
        for (const char letter : {'q', 'z', 'c'}) {
            KeyStroke alt = KeyForCharacter(letter);
            alt.shift |= shift::kAlt;
            EXPECT_TRUE(d.PressKey(alt).handled) << letter;
        }
        EXPECT_EQ(d.txtCurDirName.text(), "fresh");
        d.UserFocus(d.btnOk);
        d.PressKey({'N', shift::kAlt, 'n'});
        EXPECT_EQ(d.focus(), &d.txtCurDirName);
        PressEscape(d);
    });
    Picker().ShowModal();
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(P("fresh"))));
}

TEST_F(CreateDirTest, TakesTheTextAsTypedARelativeOneBelowTheFolderShown) {
    OnPicker([&](DirSeek& p) {
        // Typed, not yet chosen with OK.
        TypeInto(p, p.CurrentDir, P("alpha"));
        p.UserClick(p.btnCreateDir);
        EXPECT_EQ(p.CurrentDir.text(), P("alpha/one"));
        TypeInto(p, p.CurrentDir, "..");
        p.UserClick(p.btnCreateDir);
        EXPECT_EQ(p.CurrentDir.text(), P("alpha/two"));
        p.UserClick(p.btnCancel);
    });
    OnCreateDir([&](frmCreateDir& d) {
        EXPECT_EQ(d.lblCurDirName.caption(), P("alpha"));
        d.TypeText("one");
        PressEnter(d);
    });
    OnCreateDir([&](frmCreateDir& d) {
        // A relative text is taken from the folder shown (now alpha/one).
        EXPECT_EQ(d.lblCurDirName.caption(), "..");
        d.TypeText("two");
        d.UserClick(d.btnOk);
    });
    Picker().ShowModal();
    EXPECT_EQ(folders.creations, (std::vector<std::string>{P("alpha/one"), P("alpha/two")}));
    for (const std::string& made : folders.creations)
        EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(made))) << made;
    EXPECT_TRUE(host.messages.empty());
}

struct FailureCase {
    const char* name;
    const char* message;  // "@" stands for the temporary folder and a separator
};

TEST_F(CreateDirTest, AFailureIsReportedAndTheDialogStaysOpenWithItsTexts) {
    folders.createFailures[P("locked")] = {EACCES, "Permission denied"};
    folders.readFailures[P("unlisted")] = {EACCES, "Permission denied"};
    for (const FailureCase& c : {
             FailureCase{"", "Directory @ already exists."},
             FailureCase{"alpha", "Directory @alpha already exists."},
             // The name as typed, behind the folder's own separator.
             FailureCase{"no/such", "Error creating directory : @no/such\r2 : No such file or directory"},
             FailureCase{"locked", "Error creating directory : @locked\r13 : Permission denied"},
             // Made, but the list cannot open it.
             FailureCase{"unlisted", "Error creating directory : @unlisted\r13 : Permission denied"},
         }) {
        SCOPED_TRACE(c.name);
        std::string expected = c.message;
        expected.replace(expected.find('@'), 1, root + PathStyle::Native().separator);
        host.messages.clear();
        OnPicker([&](DirSeek& p) {
            p.UserClick(p.btnCreateDir);
            p.UserClick(p.btnCancel);
        });
        OnCreateDir([&](frmCreateDir& d) {
            d.TypeText(c.name);
            PressEnter(d);
            EXPECT_TRUE(d.visible());
            EXPECT_EQ(d.txtCurDirName.text(), c.name);
            EXPECT_EQ(d.lblCurDirName.caption(), root);
            d.UserClick(d.btnCancel);
        });
        Picker().ShowModal();
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].title, "Create Directory");
        EXPECT_EQ(host.messages[0].text, expected);
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Stop);
        EXPECT_EQ(host.messages[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(Picker().Dir1.path(), root);
    }
    EXPECT_EQ(host.leftOpen, 0);
}

TEST_F(CreateDirTest, UnderTheRootTheNameFollowsTheRootsOwnSeparator) {
    Picker().ShowFolder(Root());
    OnPicker([&](DirSeek& p) {
        p.UserClick(p.btnCreateDir);
        p.UserClick(p.btnCancel);
    });
    OnCreateDir([&](frmCreateDir& d) {
        EXPECT_EQ(d.lblCurDirName.caption(), Root());
        PressEnter(d);
        d.UserClick(d.btnCancel);
    });
    Picker().ShowModal();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Directory " + Root() + " already exists.");
    EXPECT_EQ(folders.creations, std::vector<std::string>{Root()});
}

TEST_F(CreateDirTest, CancelEscapeAndTheCloseBoxMakeNothingAndThePickerShowsItsFolderAgain) {
    const std::vector<std::pair<const char*, std::function<void(frmCreateDir&)>>> ways{
        {"Cancel", [](frmCreateDir& d) { d.UserClick(d.btnCancel); }},
        {"Escape", [](frmCreateDir& d) { PressEscape(d); }},
        {"close box", [](frmCreateDir& d) { d.UserClose(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        OnPicker([&](DirSeek& p) {
            TypeInto(p, p.CurrentDir, "typed");
            p.UserClick(p.btnCreateDir);
            // Becoming active again writes the list's folder into the box.
            EXPECT_EQ(p.CurrentDir.text(), root);
            p.UserClick(p.btnCreateDir);
            p.UserClick(p.btnCancel);
        });
        OnCreateDir([&](frmCreateDir& d) {
            EXPECT_EQ(d.lblCurDirName.caption(), "typed");
            d.TypeText("never");
            close(d);
            EXPECT_FALSE(d.visible());
        });
        // Each opening starts with an empty name box.
        OnCreateDir([&](frmCreateDir& d) {
            EXPECT_EQ(d.txtCurDirName.text(), "");
            d.PressKey({key::kF1, shift::kNone, 0});
            close(d);
        });
        Picker().ShowModal();
    }
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(P("never"))));
    EXPECT_TRUE(folders.creations.empty());
    EXPECT_EQ(host.helpRequests.size(), 3u);
    EXPECT_EQ(host.helpRequests.back().context, 2000);
    EXPECT_EQ(host.leftOpen, 0);
}

TEST_F(CreateDirTest, AnAmpersandInTheFolderIsShownNotTakenAsAnAccessKey) {
    std::filesystem::create_directory(PathFromUtf8(P("R&D")));
    Picker().ShowFolder(P("R&D"));
    OnPicker([&](DirSeek& p) {
        p.UserClick(p.btnCreateDir);
        p.UserClick(p.Exit);
    });
    OnCreateDir([&](frmCreateDir& d) {
        EXPECT_EQ(d.lblCurDirName.caption(), P("R&&D"));
        EXPECT_EQ(d.lblCurDirName.accessKey(), 0);
        d.TypeText("x");
        PressEnter(d);
    });
    Picker().ShowModal();
    EXPECT_EQ(Picker().CurrentDir.text(), P("R&D/x"));
}

}  // namespace
}  // namespace schemagen
