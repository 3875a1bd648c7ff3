#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "setup/ui/Form.h"
#include "setup/ui/Text.h"
#include "setup/ui/UiApp.h"
#include "tests/support/RecordingUiHost.h"

namespace schemagen {
namespace {

class ControlTest : public ::testing::Test {
protected:
    testing::RecordingUiHost host;
    UiApp app{host};
    Form form{app, "frmTest"};
    std::vector<std::string> events;
};

TEST_F(ControlTest, SortedListReturnsThePositionEachItemTakes) {
    auto& list = form.Add<ListBox>("lstProduct", true);
    EXPECT_EQ(list.AddItem("PY-ENG"), 0);
    EXPECT_EQ(list.AddItem("GL-FRA"), 0);
    EXPECT_EQ(list.AddItem("HR-ENG"), 1);
    EXPECT_EQ(list.AddItem("hr-fra"), 2);  // case does not decide the order
    EXPECT_EQ(list.AddItem("ZZ-ENG"), 4);
    EXPECT_EQ(list.AddItem("G_-ENG"), 1);         // "_" sorts after the letters in upper case
    EXPECT_EQ(list.AddItem("\xC3\x89T-ENG"), 6);  // bytes above ASCII sort last
    EXPECT_EQ(list.items(), (std::vector<std::string>{"GL-FRA", "G_-ENG", "HR-ENG", "hr-fra", "PY-ENG",
                                                      "ZZ-ENG", "\xC3\x89T-ENG"}));
}

TEST_F(ControlTest, UnsortedListKeepsTheOrderOfAdding) {
    auto& list = form.Add<ListBox>("lstDbType", false);
    EXPECT_EQ(list.AddItem("SQLBASE"), 0);
    EXPECT_EQ(list.AddItem("DB2"), 1);
    EXPECT_EQ(list.AddItem("ORACLE"), 2);
    EXPECT_EQ(list.List(1), "DB2");
}

TEST_F(ControlTest, SettingTheSelectionFiresClickAndMovesWithInsertsAndRemoves) {
    auto& list = form.Add<ListBox>("lstCreate", true);
    list.onClick = [&] { events.push_back("click " + list.SelectedText()); };
    list.AddItem("HR-ENG");
    list.AddItem("PY-ENG");
    list.SetListIndex(1);
    EXPECT_EQ(events, (std::vector<std::string>{"click PY-ENG"}));

    list.AddItem("AU-ENG");  // before the selection: it moves along, silently
    EXPECT_EQ(list.listIndex(), 2);
    list.RemoveItem(0);
    EXPECT_EQ(list.SelectedText(), "PY-ENG");
    list.RemoveItem(1);  // the selected item
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(events.size(), 1u);
    list.RemoveItem(7);  // ignored
    EXPECT_EQ(list.ListCount(), 1);
}

TEST_F(ControlTest, SettingTextOrCaptionFiresChangeWhenItDiffers) {
    auto& box = form.Add<TextBox>("txtDBname");
    auto& label = form.Add<Label>("txtDbDATname");
    box.onChange = [&] { events.push_back("box " + box.text()); };
    label.onChange = [&] { events.push_back("label " + label.caption()); };
    box.SetText("HRDMO");
    box.SetText("HRDMO");
    label.SetCaption("HRENGD.DB");
    label.SetCaption("");
    EXPECT_EQ(events, (std::vector<std::string>{"box HRDMO", "label HRENGD.DB", "label "}));
}

TEST_F(ControlTest, TypingGoesThroughTheKeyFilterAndReplacesTheSelection) {
    form.Show();
    auto& box = form.Add<TextBox>("txtAccessID");
    box.onKeyPress = [](int& c) { c = UpperCaseCharacter(c); };
    box.onGotFocus = [&] { box.SelectAll(); };
    box.SetText("SYSADM");
    ASSERT_TRUE(form.SetFocus(box));
    form.TypeText("ab1");
    EXPECT_EQ(box.text(), "AB1");
    form.PressKey({key::kBack, 0, key::kBack});
    EXPECT_EQ(box.text(), "AB");
    EXPECT_EQ(box.selStart(), 2);

    // A filter that drops a character (sets it to 0) keeps the text as it was.
    box.onKeyPress = [](int& c) {
        if (c == '-') c = 0;
    };
    form.TypeText("-x");
    EXPECT_EQ(box.text(), "ABx");
}

// Typing edits the text where the caret is, character by character (not
// byte by byte), and each typed character fires Change with the text as it
// then reads; a character that leaves the text as it was fires none.
TEST_F(ControlTest, TypingEditsAtTheCaretByCharacterAndFiresChangeForEachCharacter) {
    form.Show();
    auto& box = form.Add<TextBox>("txtDBname");
    box.onChange = [&] { events.push_back(box.text() + "|" + std::to_string(box.selStart())); };
    ASSERT_TRUE(form.SetFocus(box));
    form.TypeText("a\xC3\xA9z");  // a, e acute, z
    EXPECT_EQ(events, (std::vector<std::string>{"a|1", "a\xC3\xA9|2", "a\xC3\xA9z|3"}));
    EXPECT_EQ(box.TextLength(), 3);

    events.clear();
    box.SetSelection(2, 0);
    form.PressKey(KeyForCharacter(key::kBack));  // the two-byte character goes whole
    form.TypeText("\xE2\x82\xAC");               // a euro sign in its place
    box.SetSelection(0, 1);
    form.TypeText("b");  // replaces the selection
    box.SetSelection(0, 1);
    form.TypeText("b");  // the same character again: no change
    box.SetSelection(0, 0);
    form.PressKey(KeyForCharacter(key::kBack));  // nothing before the caret
    box.SetSelection(1, 2);
    form.PressKey(KeyForCharacter(key::kBack));  // deletes the selection
    EXPECT_EQ(events, (std::vector<std::string>{"az|1", "a\xE2\x82\xACz|2", "b\xE2\x82\xACz|1", "b|1"}));
    EXPECT_EQ(box.TextLength(), 1);
    form.TypeText("c");
    EXPECT_EQ(box.text(), "bc");
    EXPECT_EQ(box.selStart(), 2);
}

// A follower applies each edit to its copy while it has seen them all, and
// takes the whole text when the copy or the box changed without it.
TEST_F(ControlTest, TextFollowerKeepsItsCopyEqualToTheBoxThroughEveryKindOfEdit) {
    form.Show();
    auto& box = form.Add<TextBox>("txtDBname");
    auto& target = form.Add<TextBox>("txtAccessID");
    std::string copy;
    TextFollower intoString;
    TextFollower intoBox;
    box.onChange = [&] {
        intoString.Follow(box, copy, true);
        intoBox.Follow(box, target);
    };
    ASSERT_TRUE(form.SetFocus(box));
    const std::vector<std::function<void()>> edits = {
        [&] { form.TypeText("ab\xC3\xA9"); },
        [&] {
            box.SetSelection(1, 0);
            form.TypeText("\xE2\x82\xAC");
        },
        [&] { form.PressKey(KeyForCharacter(key::kBack)); },
        [&] {
            box.SetSelection(0, 2);
            form.TypeText("z");
        },
        [&] { box.SetText("whole new"); },
        [&] { box.ReplaceRange(0, 5, "old"); },
        [&] {
            box.SetSelection(box.TextLength(), 0);
            form.TypeText("!");
        },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        edits[i]();
        EXPECT_EQ(copy, box.text()) << "after edit " << i;
        EXPECT_EQ(target.text(), box.text()) << "after edit " << i;
        EXPECT_EQ(target.TextLength(), box.TextLength()) << "after edit " << i;
    }

    // Changed behind the followers' backs: the next edit brings the whole text.
    copy = "something else";
    target.SetText("typed by the user");
    box.onChange = [&] {
        intoString.Follow(box, copy, false);
        intoBox.Follow(box, target);
    };
    form.TypeText("?");
    EXPECT_EQ(copy, box.text());
    EXPECT_EQ(target.text(), box.text());
}

TEST_F(ControlTest, CheckBoxAndOptionGroupsFireClickOnChange) {
    auto& frame = form.Add<Frame>("fraDbType");
    auto& demo = form.Add<OptionButton>("optDemo");
    auto& system = form.Add<OptionButton>("optSystem");
    auto& other = form.Add<OptionButton>("optElsewhere");  // on the form: another group
    demo.SetContainer(&frame);
    system.SetContainer(&frame);
    auto& check = form.Add<CheckBox>("chkDAT");
    demo.onClick = [&] { events.push_back("demo"); };
    system.onClick = [&] { events.push_back("system"); };
    check.onClick = [&] { events.push_back("check"); };

    other.SetValue(true);
    demo.SetValue(true);
    system.SetValue(true);
    system.SetValue(true);
    EXPECT_FALSE(demo.value());
    EXPECT_TRUE(other.value());
    check.SetValue(CheckValue::Checked);
    check.SetValue(CheckValue::Checked);
    EXPECT_EQ(events, (std::vector<std::string>{"demo", "system", "check"}));
}

TEST_F(ControlTest, WindowHandlesFindTheirControlsWhileTheyLive) {
    long handle = 0;
    {
        Form other(app, "frmOther");
        auto& button = other.Add<CommandButton>("btnDAT");
        handle = button.handle();
        EXPECT_NE(handle, form.Add<CommandButton>("btnOk").handle());
        EXPECT_EQ(app.FindByHandle(handle), &button);
    }
    EXPECT_EQ(app.FindByHandle(handle), nullptr);
}

// A window system that hands out its own handles, as the Win32 renderer does.
class CountingHandles : public WindowHandleSource {
public:
    long NewFormHandle(Form& form) override {
        given.push_back("form " + form.name());
        return next += 16;
    }
    long NewControlHandle(Control& control) override {
        given.push_back("control " + control.name());
        return next += 16;
    }
    void HandleReleased(long handle) override { released.push_back(handle); }
    long next = 0x70000;
    std::vector<std::string> given;
    std::vector<long> released;
};

TEST(WindowHandleSourceTest, FormsAndControlsTakeTheSourcesHandlesAndGiveThemBack) {
    testing::RecordingUiHost host;
    CountingHandles handles;
    UiApp app(host, &handles);
    long formHandle = 0;
    long buttonHandle = 0;
    {
        Form form(app, "frmMerge");
        auto& button = form.Add<CommandButton>("btnDAT");
        formHandle = form.handle();
        buttonHandle = button.handle();
        EXPECT_EQ(formHandle, 0x70010);
        EXPECT_EQ(buttonHandle, 0x70020);
        EXPECT_EQ(app.FindByHandle(buttonHandle), &button);
    }
    EXPECT_EQ(handles.given, (std::vector<std::string>{"form frmMerge", "control btnDAT"}));
    // The form goes first, its controls after it.
    EXPECT_EQ(handles.released, (std::vector<long>{formHandle, buttonHandle}));
    EXPECT_EQ(app.FindByHandle(buttonHandle), nullptr);
}

// A window system's handle costs a window: it is made when it is first asked
// for, once, and only a handle that was made is given back.
TEST(WindowHandleSourceTest, AHandleIsMadeWhenFirstAskedForAndOnce) {
    testing::RecordingUiHost host;
    CountingHandles handles;
    UiApp app(host, &handles);
    long buttonHandle = 0;
    {
        Form form(app, "frmMerge");
        auto& button = form.Add<CommandButton>("btnDAT");
        form.Add<CommandButton>("btnOk");
        EXPECT_TRUE(handles.given.empty());
        buttonHandle = button.handle();
        EXPECT_EQ(button.handle(), buttonHandle);
        EXPECT_EQ(app.FindByHandle(buttonHandle), &button);
        EXPECT_EQ(handles.given, (std::vector<std::string>{"control btnDAT"}));
    }
    EXPECT_EQ(handles.released, (std::vector<long>{buttonHandle}));
}

class FakeFolders : public FolderSource {
public:
    std::optional<Listing> List(const std::string& path) const override {
        if (path == "/cd") return Listing{{"/", "/cd"}, {"/cd/data", "/cd/scripts"}};
        if (path == "/") return Listing{{"/"}, {"/cd", "/tmp"}};
        return std::nullopt;
    }
    std::string ShortName(const std::string& path) const override {
        return path == "/" ? "/" : path.substr(path.rfind('/') + 1);
    }
};

TEST_F(ControlTest, FolderListShowsTheChainThenTheSubfoldersAndOpensOnRequest) {
    FakeFolders folders;
    auto& list = form.Add<FolderList>("Dir1", folders);
    int changes = 0;
    list.onChange = [&] { ++changes; };
    ASSERT_TRUE(list.SetPath("/cd"));
    ASSERT_EQ(list.entries().size(), 4u);
    EXPECT_EQ(list.entries()[1].shownName, "cd");
    EXPECT_EQ(list.entries()[2].depth, 2);
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_FALSE(list.SetPath("/nowhere"));
    EXPECT_EQ(list.path(), "/cd");

    form.Show();
    form.UserDoubleClick(list, 0);
    EXPECT_EQ(list.path(), "/");
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace schemagen
