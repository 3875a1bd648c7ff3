#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/ui/Form.h"
#include "setup/ui/Text.h"
#include "setup/ui/UiApp.h"
#include "tests/support/RecordingUiHost.h"

namespace schemagen {
namespace {

// A small window with the parts the key rules need: a labelled text box, a
// list, a disabled button, a default and a cancel button, and a menu.
class SampleForm : public Form {
public:
    // The control references below are bound by their initializers before this body runs, so the
    // body can use them although they are declared after it.
    explicit SampleForm(UiApp& app) : Form(app, "frmSample") {
        SetHelpContext(2000);
        label.SetCaption("Database &Name");
        hidden.SetVisible(false);
        disabled.SetEnabled(false);
        ok.SetCaption("&OK");
        cancel.SetCaption("Cancel");
        SetDefaultButton(&ok);
        SetCancelButton(&cancel);
        MenuItem& file = AddMenu("mnuFile", "&File");
        exit = &file.AddItem("mnuExit", "Exit", {'X', shift::kCtrl});
        MenuItem& help = AddMenu("mnuHelp", "&Help");
        about = &help.AddItem("mnuAbout", "About...");

        ok.onClick = [this] { log.push_back("ok"); };
        cancel.onClick = [this] { log.push_back("cancel"); };
        disabled.onClick = [this] { log.push_back("disabled"); };
        exit->onClick = [this] { log.push_back("exit"); };
        // Logs the character code the list receives, so Enter shows up as "list key 13".
        list.onKeyPress = [this](int& c) { log.push_back("list key " + std::to_string(c)); };
        box.onGotFocus = [this] { log.push_back("box focus"); };
        list.onGotFocus = [this] { log.push_back("list focus"); };
        list.onLostFocus = [this] { log.push_back("list lost"); };
    }

    // The order of these declarations is the order in which the controls are added, and the Tab
    // test relies on it: list, OK, Cancel, then round to the text box. Moving a line changes the
    // focus order and which field the label's access key reaches.
    Label& label = Add<Label>("lblName");
    TextBox& hidden = Add<TextBox>("txtHidden");
    TextBox& box = Add<TextBox>("txtName");
    ListBox& list = Add<ListBox>("lstItems", true);
    CommandButton& disabled = Add<CommandButton>("btnDisabled");
    CommandButton& ok = Add<CommandButton>("btnOk");
    CommandButton& cancel = Add<CommandButton>("btnCancel");
    MenuItem* exit = nullptr;
    MenuItem* about = nullptr;
    std::vector<std::string> log;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.SetHelpFile("/cd/setup/ztinseng.hlp");
        form.Show();
        // Showing the form puts the focus in the text box, which logs "box focus"; without this
        // line that entry would lead every expected log.
        form.log.clear();
    }
    // Each of these three is built from the one before it, so the order must stay; destruction
    // then runs in reverse, the form first and the host last.
    testing::RecordingUiHost host;
    UiApp app{host};
    SampleForm form{app};
};

TEST_F(FormTest, ShowingFocusesTheFirstControlThatCanTakeIt) {
    EXPECT_EQ(form.focus(), &form.box);
    EXPECT_EQ(host.formShowings, std::vector<std::string>{"frmSample"});
}

TEST_F(FormTest, MenuShortcutsComeFirstEvenInsideATextBox) {
    // The text is selected so that a cut by Ctrl+X would be visible as lost text. The third value
    // of the key, 24, is the control character for Ctrl+X.
    form.box.SetText("keep");
    form.box.SelectAll();
    form.PressKey({'X', shift::kCtrl, 24});
    EXPECT_EQ(form.log, std::vector<std::string>{"exit"});
    EXPECT_EQ(form.box.text(), "keep");
}

TEST_F(FormTest, EnterAndEscGoToTheDefaultAndCancelButtons) {
    form.PressKey({key::kReturn, 0, key::kReturn});
    form.PressKey({key::kEscape, 0, key::kEscape});
    EXPECT_EQ(form.log, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(FormTest, EnterOnAFocusedButtonClicksThatButton) {
    // The focus is on Cancel while OK is the default button, so a log of "cancel" proves that the
    // focused button wins.
    form.SetFocus(form.cancel);
    form.PressKey({key::kReturn, 0, key::kReturn});
    EXPECT_EQ(form.log, std::vector<std::string>{"cancel"});
}

TEST_F(FormTest, EnterReachesTheFocusedControlWhenTheDefaultButtonCannotAct) {
    form.ok.SetEnabled(false);
    form.SetFocus(form.list);
    // Moving the focus logged "list focus"; only what Enter causes is to remain.
    form.log.clear();
    form.PressKey({key::kReturn, 0, key::kReturn});
    EXPECT_EQ(form.log, std::vector<std::string>{"list key 13"});
}

TEST_F(FormTest, TabSkipsLabelsHiddenAndDisabledControlsAndWraps) {
    // Starting from txtName, the five Tabs visit lstItems, btnOk, btnCancel, txtName by wrapping,
    // and lstItems again. The label, the hidden box and the disabled button are passed over.
    std::vector<std::string> visited;
    for (int i = 0; i < 5; ++i) {
        form.PressKey({key::kTab, 0, key::kTab});
        visited.push_back(form.focus()->name());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"lstItems", "btnOk", "btnCancel", "txtName", "lstItems"}));
    form.PressKey({key::kTab, shift::kShift, key::kTab});
    EXPECT_EQ(form.focus()->name(), "txtName");
    // Only the list and the text box have focus handlers, so the stops at the two buttons leave no
    // entries. The last two entries come from Shift+Tab.
    EXPECT_EQ(form.log, (std::vector<std::string>{"list focus", "list lost", "box focus", "list focus",
                                                  "list lost", "box focus"}));
}

TEST_F(FormTest, AltAccessKeysFocusTheLabelledFieldClickButtonsAndOpenMenus) {
    form.SetFocus(form.list);
    EXPECT_TRUE(form.PressKey({'N', shift::kAlt, 0}).handled);
    EXPECT_EQ(form.focus(), &form.box);
    form.PressKey({'O', shift::kAlt, 0});
    EXPECT_EQ(form.log.back(), "ok");
    const KeyResult menu = form.PressKey({'H', shift::kAlt, 0});
    ASSERT_NE(menu.openMenu, nullptr);
    EXPECT_EQ(menu.openMenu->name(), "mnuHelp");
}

TEST_F(FormTest, F1OpensHelpAtTheFocusedControlsContextElseTheFormsAndNothingAtNone) {
    // Three presses give two requests: the text box has no context of its own yet, so the form's
    // 2000 is used, then the box's 1000. The third finds no context on the list or the form and
    // asks for nothing.
    form.PressKey({key::kF1, 0, 0});
    form.box.SetHelpContext(1000);
    form.PressKey({key::kF1, 0, 0});
    form.SetHelpContext(0);
    form.SetFocus(form.list);
    form.PressKey({key::kF1, 0, 0});
    EXPECT_EQ(host.helpRequests, (std::vector<testing::RecordingUiHost::HelpRequest>{
                                     {"/cd/setup/ztinseng.hlp", 2000}, {"/cd/setup/ztinseng.hlp", 1000}}));
}

// Bytes that a lax decoder reads as Tab, Backspace, Enter or Esc (overlong
// forms, and the control characters themselves) type the replacement
// character: the focus stays, nothing is deleted, no button is clicked.
TEST_F(FormTest, TypedTextNeverBecomesAKey) {
    // Each byte that cannot start or continue a character is one U+FFFD.
    struct Case {
        const char* name;
        std::string bytes;
        int replaced;
    };
    const Case cases[] = {
        {"overlong Tab", "\xC0\x89", 2},
        {"overlong Backspace", "\xC0\x88", 2},
        {"overlong Enter", "\xC0\x8D", 2},
        {"overlong Esc", "\xC1\x9B", 2},
        {"overlong Tab in three bytes", "\xE0\x80\x89", 3},
        {"overlong Tab in four bytes", "\xF0\x80\x80\x89", 4},
        {"a plain Tab", "\t", 1},
        {"a plain Backspace", "\b", 1},
        {"a plain Esc", "\x1B", 1},
        {"NEL", "\xC2\x85", 1},
    };
    for (const Case& c : cases) {
        form.box.SetText("");
        form.SetFocus(form.box);
        form.log.clear();
        // The letters on both sides show that typing went on after the odd bytes. For the overlong
        // Tab the box must read "ab", two replacement characters, "cd"; a real Backspace would
        // have eaten the "b".
        form.TypeText("ab" + c.bytes + "cd");
        std::string expected = "ab";
        for (int i = 0; i < c.replaced; ++i) expected += "\xEF\xBF\xBD";
        EXPECT_EQ(form.focus(), &form.box) << c.name;
        EXPECT_EQ(form.box.text(), expected + "cd") << c.name;
        // An empty log means that no button was clicked and that the focus did not leave and come
        // back.
        EXPECT_EQ(form.log, std::vector<std::string>{}) << c.name;
    }
}

TEST_F(FormTest, CaretKeysAndCopyAreLeftToTheControlAfterTheFilterSawThem) {
    // A result of not handled tells the caller to let the native control act on the key. A plain
    // letter is handled by the model itself, which has already changed the text.
    EXPECT_FALSE(form.PressKey({key::kLeft, 0, 0}).handled);
    EXPECT_FALSE(form.PressKey({'C', shift::kCtrl, 3}).handled);
    EXPECT_TRUE(form.PressKey(KeyForCharacter('a')).handled);
    EXPECT_EQ(form.box.text(), "a");
}

TEST_F(FormTest, APersonCannotClickWhatIsDisabledOrHiddenButTheProgramCan) {
    // Each route a person has is tried on something unavailable: a click on a disabled and on a
    // hidden button, Esc for the hidden Cancel button, and the shortcut of a disabled menu item.
    form.UserClick(form.disabled);
    form.cancel.SetVisible(false);
    form.UserClick(form.cancel);
    form.PressKey({key::kEscape, 0, key::kEscape});
    form.exit->SetEnabled(false);
    form.PressKey({'X', shift::kCtrl, 24});
    EXPECT_TRUE(form.log.empty());
    // Click is the program's own call and runs the handler without asking whether the button is
    // enabled.
    form.disabled.Click();
    EXPECT_EQ(form.log, std::vector<std::string>{"disabled"});
}

TEST_F(FormTest, TheCloseBoxAsksQueryUnloadWhichMayRefuse) {
    // Captured by reference, so the same handler refuses the first close and agrees to the second.
    bool allow = false;
    std::vector<CloseReason> asked;
    form.onQueryUnload = [&](CloseReason reason) {
        asked.push_back(reason);
        return allow;
    };
    form.UserClose();
    EXPECT_TRUE(form.visible());
    allow = true;
    form.UserClose();
    EXPECT_FALSE(form.visible());
    // An accepted close unloads the form as well as hiding it.
    EXPECT_FALSE(form.loaded());
    EXPECT_EQ(asked, (std::vector<CloseReason>{CloseReason::User, CloseReason::User}));
}

TEST_F(FormTest, AWindowWithoutAControlBoxCannotBeClosedByTheWindowSystem) {
    form.SetControlBox(false);
    form.UserClose();
    EXPECT_TRUE(form.visible());
}

TEST_F(FormTest, ModalShowingRunsThePersonsScriptAndReturnsWhenHidden) {
    SampleForm dialog(app);
    // The script is looked up by form name and must be registered before ShowModal, which runs it
    // before returning.
    host.OnModal("frmSample", [](Form& f) { f.PressKey({key::kReturn, 0, key::kReturn}); });
    // Replaces the logging handler set in the constructor. Enter clicks the default button, and
    // hiding the form is what ends the modal showing.
    dialog.ok.onClick = [&] { dialog.Hide(); };
    dialog.ShowModal();
    EXPECT_FALSE(dialog.visible());
    EXPECT_EQ(host.modalShowings, std::vector<std::string>{"frmSample"});
    EXPECT_EQ(host.leftOpen, 0);
}

// Labels before and after their fields, as the main window has them (the
// storage groups' labels follow their text boxes in tab order), a label of a
// disabled field, a hidden one, one that labels nothing, and a disabled button.
class LabelledForm : public Form {
public:
    explicit LabelledForm(UiApp& app) : Form(app, "frmLabelled") {
        first.SetCaption("&Name");
        first.SetLabelFor(txtFirst);
        second.SetCaption("&Second");
        second.SetLabelFor(txtSecond);
        third.SetCaption("&Third");
        third.SetLabelFor(txtThird);
        gone.SetCaption("&Gone");
        gone.SetLabelFor(txtFirst);
        gone.SetVisible(false);
        off.SetCaption("&Off");
        off.SetLabelFor(txtOff);
        txtOff.SetEnabled(false);
        loose.SetCaption("&Loose");
        disabled.SetCaption("&Disabled");
        disabled.SetEnabled(false);
        MenuItem& file = AddMenu("mnuFile", "&File");
        file.AddItem("mnuExit", "Exit", {'X', shift::kCtrl});

        txtFirst.onKeyPress = [this](int& c) {
            log.push_back("key " + std::to_string(c));
            c = UpperCaseCharacter(c);
        };
        for (Control* c : std::vector<Control*>{&txtFirst, &txtSecond, &txtThird, &chkNext}) {
            c->onGotFocus = [this, c] { log.push_back(c->name()); };
        }
        disabled.onClick = [this] { log.push_back("disabled"); };
    }

    Label& first = Add<Label>("lblFirst");
    TextBox& txtFirst = Add<TextBox>("txtFirst");
    TextBox& txtSecond = Add<TextBox>("txtSecond");
    TextBox& txtThird = Add<TextBox>("txtThird");
    Label& second = Add<Label>("lblSecond");
    Label& third = Add<Label>("lblThird");
    Label& gone = Add<Label>("lblGone");
    Label& off = Add<Label>("lblOff");
    TextBox& txtOff = Add<TextBox>("txtOff");
    Label& loose = Add<Label>("lblLoose");
    CheckBox& chkNext = Add<CheckBox>("chkNext");
    CommandButton& disabled = Add<CommandButton>("btnDisabled");
    std::vector<std::string> log;
};

class LabelledFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.Show();
        ASSERT_EQ(form.focus(), &form.txtFirst);
        form.log.clear();
    }
    // The stroke Alt and a key make, with the character the key types, as
    // the window system reports it.
    static KeyStroke Alt(int character, int more = shift::kNone) {
        KeyStroke stroke = KeyForCharacter(character);
        stroke.shift |= shift::kAlt | more;
        return stroke;
    }
    testing::RecordingUiHost host;
    UiApp app{host};
    LabelledForm form{app};
};

TEST_F(LabelledFormTest, ALabelsAccessKeyFocusesTheFieldItLabelsWhereverItStandsInTabOrder) {
    EXPECT_TRUE(form.PressKey(Alt('s')).handled);
    EXPECT_EQ(form.focus(), &form.txtSecond);
    form.PressKey(Alt('t'));
    EXPECT_EQ(form.focus(), &form.txtThird);
    form.PressKey(Alt('n'));
    EXPECT_EQ(form.focus(), &form.txtFirst);
    // A label that labels nothing: the next control in tab order that can take the focus.
    form.PressKey(Alt('l'));
    EXPECT_EQ(form.focus(), &form.chkNext);
    EXPECT_EQ(form.log, (std::vector<std::string>{"txtSecond", "txtThird", "txtFirst", "chkNext"}));
    EXPECT_EQ(form.AccessKeyField(form.third, false), &form.txtThird);
    EXPECT_EQ(form.AccessKeyField(form.loose, false), &form.chkNext);
    EXPECT_EQ(form.AccessKeyField(form.off, true), nullptr);
    EXPECT_EQ(form.AccessKeyField(form.off, false), &form.txtOff);
}

// Alt with a key no visible, enabled control answers to does nothing, and
// above all types nothing past the field's key filter.
TEST_F(LabelledFormTest, AnAltKeyNoControlCanActOnTypesNothing) {
    struct Case {
        const char* name;
        KeyStroke stroke;
    };
    const Case cases[] = {
        {"a letter of no control", Alt('q')},
        {"a letter of no control, with Shift", Alt('Q')},
        {"the letter of a hidden label", Alt('g')},
        {"the letter of the label of a disabled field", Alt('o')},
        {"the letter of a disabled button", Alt('d')},
        {"a digit", Alt('1')},
        {"a sign", Alt('-')},
        {"a letter beyond ASCII", Alt(0xE9)},
        {"Space", Alt(' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.log.clear();
        const KeyResult result = form.PressKey(c.stroke);
        EXPECT_TRUE(result.handled);
        EXPECT_EQ(result.openMenu, nullptr);
        EXPECT_EQ(form.focus(), &form.txtFirst);
        EXPECT_EQ(form.txtFirst.text(), "");
        EXPECT_EQ(form.log, std::vector<std::string>{});
    }
    // Ctrl+Alt is how some keyboards type a character (AltGr): it types.
    form.PressKey(Alt('@', shift::kCtrl));
    EXPECT_EQ(form.txtFirst.text(), "@");
    // Alt with a key that types nothing stays the control's own.
    EXPECT_FALSE(form.PressKey({key::kLeft, shift::kAlt, 0}).handled);
    // A menu's access key opens it from inside the text box too.
    const KeyResult menu = form.PressKey(Alt('f'));
    ASSERT_NE(menu.openMenu, nullptr);
    EXPECT_EQ(menu.openMenu->name(), "mnuFile");
}

TEST(ProgramEnd, EndProgramUnwindsWithTheStatus) {
    testing::RecordingUiHost host;
    try {
        // EndProgram leaves by throwing ProgramEnd, so the line after it is reached only if it
        // wrongly returns. The status is found both in the exception and on the host.
        host.EndProgram(3);
        FAIL() << "EndProgram returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitStatus, 3);
    }
    EXPECT_EQ(host.endStatus, 3);
}

}  // namespace
}  // namespace schemagen
