#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/picker/DirSeek.h"
#include "setup/ui/UiHost.h"
#include "tests/picker/PickerFixture.h"

namespace schemagen {
namespace {

using testing::Native;
using testing::PickerFixture;
using testing::PressEnter;
using testing::PressEscape;
using testing::RowOf;
using testing::TypeInto;

class DirSeekTest : public PickerFixture {};

TEST_F(DirSeekTest, OpensAtTheCurrentFolderShowingTheChainFromTheRootAndItsSubfolders) {
    DirSeek& p = Picker();
    EXPECT_EQ(p.caption(), "Select Directory");
    EXPECT_EQ(p.Dir1.path(), root);
    const std::vector<std::string> chain = FolderChain(PathStyle::Native(), root);
    std::vector<std::string> shown;
    for (const FolderList::Entry& e : p.Dir1.entries()) shown.push_back(e.path);
    std::vector<std::string> expected = chain;
    expected.push_back(P("alpha"));
    expected.push_back(P("beta"));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(p.Dir1.entries().front().shownName, Root());
    EXPECT_EQ(p.Dir1.entries().back().depth, static_cast<int>(chain.size()));
    EXPECT_EQ(p.Dir1.listIndex(), static_cast<int>(chain.size()) - 1);
    EXPECT_EQ(p.Drive1.drive(), Root());

    // The caller's hourglass goes once the picker is up, after its text is filled.
    host.SetBusyPointer(true);
    OnPicker([&](DirSeek& seek) {
        EXPECT_EQ(seek.CurrentDir.text(), root);
        EXPECT_EQ(seek.lastGoodDir(), root);
        EXPECT_FALSE(host.busy);
        EXPECT_EQ(host.eventPasses, 1);
        seek.PressKey({key::kF1, shift::kNone, 0});
    });
    p.ShowModal();
    EXPECT_EQ(host.helpRequests,
              (std::vector<testing::RecordingUiHost::HelpRequest>{{app.helpFile(), 2000}}));
}

TEST_F(DirSeekTest, AnUnreadableCurrentFolderOpensTheRoot) {
    folders.current = P("missing");
    EXPECT_EQ(Picker().Dir1.path(), Root());
    EXPECT_EQ(Picker().CurrentDir.text(), Root());
}

TEST(HelpTopic, ComesFromTheProgramsTitleALaterMatchWinning) {
    EXPECT_EQ(HelpTopicForTitle(kProgramTitle), 2000);
    EXPECT_EQ(HelpTopicForTitle("Zentrik CD-ROM Setup"), 1000);
    EXPECT_EQ(HelpTopicForTitle("CD-ROM Database Workstation"), 3000);
    EXPECT_EQ(HelpTopicForTitle("database"), 0);
}

struct OkCase {
    const char* typed;   // "@" stands for the temporary folder; "/" separates on both systems
    const char* chosen;  // nullptr: refused
};

TEST_F(DirSeekTest, OkTakesAnExistingFolderInTheListsFormAndRefusesEverythingElse) {
    const auto at = [this](const char* text) {
        std::string s = text;
        if (const std::size_t i = s.find('@'); i != std::string::npos) s.replace(i, 1, root);
        return s;
    };
    for (const OkCase& c : {
             OkCase{"@", "@"},
             OkCase{"@//alpha/./", "@/alpha"},
             OkCase{"alpha/inner/..", "@/alpha"},
             OkCase{"", nullptr},
             OkCase{"@/notes.txt", nullptr},
             OkCase{"@/al*", nullptr},
             OkCase{"@/?lpha", nullptr},
             OkCase{"@/missing", nullptr},
         }) {
        const std::string typed = at(c.typed);
        SCOPED_TRACE(typed);
        testing::RecordingUiHost h;
        UiApp a(h);
        SetupState s;
        // A refusal leaves the flag as it was.
        s.dirPickResult = c.chosen == nullptr;
        DirSeek p(a, s, folders);
        bool stayedOpen = false;
        h.OnModal("DirSeek", [&](Form&) {
            TypeInto(p, p.CurrentDir, typed);
            PressEnter(p);
            stayedOpen = p.visible();
        });
        p.ShowModal();
        if (c.chosen) {
            EXPECT_TRUE(s.dirPickResult);
            EXPECT_FALSE(stayedOpen);
            EXPECT_EQ(p.CurrentDir.text(), Native(at(c.chosen)));
            EXPECT_EQ(p.Dir1.path(), Native(at(c.chosen)));
            EXPECT_TRUE(h.messages.empty());
        } else {
            EXPECT_TRUE(s.dirPickResult);
            EXPECT_TRUE(stayedOpen);
            ASSERT_EQ(h.messages.size(), 1u);
            EXPECT_EQ(h.messages[0].title, "Directory Error");
            EXPECT_EQ(h.messages[0].text, typed + " is not a valid directory");
            EXPECT_EQ(h.messages[0].icon, MessageIcon::Stop);
            EXPECT_EQ(h.messages[0].buttons, MessageButtons::Ok);
            EXPECT_EQ(p.CurrentDir.text(), root);
            EXPECT_EQ(p.Dir1.path(), root);
        }
    }
}

TEST_F(DirSeekTest, AFolderThatCannotBeListedIsStillChosenByItsFullPath) {
    // Only reading alpha is made to fail; the folder itself exists, which is enough for OK to
    // accept it. The list cannot move there, so Dir1 stays at the root while the text box holds
    // the full path.
    folders.readFailures[P("alpha")] = {EACCES, "Permission denied"};
    OnPicker([&](DirSeek& p) {
        TypeInto(p, p.CurrentDir, "alpha/");
        PressEnter(p);
    });
    Picker().ShowModal();
    EXPECT_TRUE(state.dirPickResult);
    EXPECT_EQ(Picker().CurrentDir.text(), P("alpha"));
    EXPECT_EQ(Picker().Dir1.path(), root);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DirSeekTest, CancelEscapeAndTheCloseBoxLeaveNoResultAndKeepThePicker) {
    const std::vector<std::pair<const char*, std::function<void(DirSeek&)>>> ways{
        {"Cancel", [](DirSeek& p) { p.UserClick(p.btnCancel); }},
        {"Escape", [](DirSeek& p) { PressEscape(p); }},
        {"close box", [](DirSeek& p) { p.UserClose(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        // Starting from true shows that each way of closing clears a result left by an earlier OK.
        state.dirPickResult = true;
        OnPicker([&](DirSeek& p) {
            // Moving to beta first shows that cancelling drops the result but does not take the
            // list back to where it was.
            p.UserDoubleClick(p.Dir1, RowOf(p.Dir1, P("beta")));
            close(p);
        });
        Picker().ShowModal();
        EXPECT_FALSE(state.dirPickResult);
        EXPECT_FALSE(Picker().visible());
        EXPECT_TRUE(Picker().loaded());
        EXPECT_EQ(Picker().Dir1.path(), P("beta"));
        Picker().ShowFolder(root);
    }
    EXPECT_EQ(host.leftOpen, 0);
}

TEST_F(DirSeekTest, KeepsFolderTextAndTitleBetweenShowingsAndFollowsDoubleClicks) {
    OnPicker([&](DirSeek& p) {
        p.UserDoubleClick(p.Dir1, RowOf(p.Dir1, P("alpha")));
        EXPECT_EQ(p.CurrentDir.text(), P("alpha"));
        EXPECT_NE(RowOf(p.Dir1, P("alpha/inner")), -1);
        p.UserDoubleClick(p.Dir1, RowOf(p.Dir1, P("alpha/inner")));
        // Up again by the chain.
        p.UserDoubleClick(p.Dir1, RowOf(p.Dir1, P("alpha")));
        EXPECT_EQ(p.CurrentDir.text(), P("alpha"));
        // Exit is the accepting button: clicking it closes the picker with dirPickResult true,
        // unlike btnCancel.
        p.UserClick(p.Exit);
    });
    // The title is set once, before the first showing. The second showing finds it unchanged,
    // along with the folder, because both use the same picker object.
    Picker().SetCaption("Directory for Output Scripts");
    Picker().ShowModal();
    EXPECT_TRUE(state.dirPickResult);

    OnPicker([&](DirSeek& p) {
        EXPECT_EQ(p.caption(), "Directory for Output Scripts");
        EXPECT_EQ(p.CurrentDir.text(), P("alpha"));
        EXPECT_EQ(p.Dir1.path(), P("alpha"));
        p.UserClick(p.Exit);
    });
    Picker().ShowModal();
    EXPECT_EQ(Picker().CurrentDir.text(), P("alpha"));
    EXPECT_EQ(host.modalShowings.size(), 2u);
}

TEST_F(DirSeekTest, DrivesOpenAtTheirLastFolderAndAnUnreadableOneIsReportedAndUndone) {
    const std::string a = P("alpha");
    const std::string b = P("beta");
    folders.drives = {Root(), a, b};
    folders.readFailures[b] = {ENOTCONN, "Transport endpoint is not connected"};
    OnPicker([&](DirSeek& p) {
        EXPECT_EQ(p.Drive1.drives(), folders.drives);
        p.UserChooseDrive(p.Drive1, a);
        EXPECT_EQ(p.Dir1.path(), a);
        EXPECT_EQ(p.CurrentDir.text(), a);
        EXPECT_EQ(p.lastGoodDrive(), a);
        p.UserDoubleClick(p.Dir1, RowOf(p.Dir1, P("alpha/inner")));
        EXPECT_EQ(p.Drive1.drive(), a);

        p.UserChooseDrive(p.Drive1, Root());
        EXPECT_EQ(p.CurrentDir.text(), root);
        p.UserChooseDrive(p.Drive1, a);
        EXPECT_EQ(p.CurrentDir.text(), P("alpha/inner"));

        p.UserChooseDrive(p.Drive1, b);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].title, kProgramTitle);
        EXPECT_EQ(host.messages[0].text, "Drive " + b + "  Transport endpoint is not connected");
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(p.Drive1.drive(), a);
        EXPECT_EQ(p.Dir1.path(), P("alpha/inner"));
        EXPECT_EQ(p.CurrentDir.text(), P("alpha/inner"));

        // The folder last shown on a drive is gone: the drive opens at its top.
        p.UserChooseDrive(p.Drive1, Root());
        std::filesystem::remove(PathFromUtf8(P("alpha/inner")));
        p.UserChooseDrive(p.Drive1, a);
        EXPECT_EQ(p.CurrentDir.text(), a);

        // A folder typed on another drive takes the drive list along.
        TypeInto(p, p.CurrentDir, root);
        PressEnter(p);
    });
    Picker().ShowModal();
    EXPECT_TRUE(state.dirPickResult);
    EXPECT_EQ(Picker().Drive1.drive(), Root());
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(DirSeekTest, TheTextBoxSavesItsTextOnFocusForTheRefusalToPutBack) {
    OnPicker([&](DirSeek& p) {
        // Focus saves the text before it is typed over. The first visit saves the root, and the
        // second saves beta, which is why the refusal of "nothing here" puts back beta and not the
        // root. The second Enter then accepts beta relative to the open folder.
        TypeInto(p, p.CurrentDir, "beta");
        p.UserFocus(p.Dir1);
        // Back in the box: the typed text is the one to return to.
        TypeInto(p, p.CurrentDir, "nothing here");
        PressEnter(p);
        EXPECT_EQ(p.CurrentDir.text(), "beta");
        PressEnter(p);
    });
    Picker().ShowModal();
    EXPECT_EQ(Picker().CurrentDir.text(), P("beta"));
    EXPECT_TRUE(state.dirPickResult);
}

}  // namespace
}  // namespace schemagen
