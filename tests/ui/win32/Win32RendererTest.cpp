// The Win32 renderer with real windows (under Wine on Linux): forms made by
// the model, worked with real input and real window messages, the model
// checked after each step.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "setup/ui/Form.h"
#include "setup/ui/Text.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/win32/Win32UiHost.h"

namespace schemagen {
namespace {

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

HWND H(long handle) {
    return static_cast<HWND>(LongToHandle(handle));
}

RECT PlaceIn(HWND window, HWND parent) {
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A small window with a control of every kind the renderer's rules touch.
class Sample : public Form {
public:
    explicit Sample(UiApp& app, std::string name = "frmSample") : Form(app, std::move(name)) {
        SetCaption("Sample");
        SetPlace({0, 0, 6000, 4500});
        SetBorderStyle(BorderStyle::FixedDialog);
        lblBox.SetCaption("&Name:");
        lblBox.SetPlace({100, 100, 1000, 255});
        box.SetPlace({1200, 100, 2000, 285});
        box.onKeyPress = [](int& c) { c = UpperCaseCharacter(c); };
        box.onChange = [this] { ++changes; };
        box.onGotFocus = [this] { ++boxFocus; };
        password.SetPlace({1200, 500, 2000, 285});
        password.SetPasswordChar('*');
        list.SetPlace({100, 900, 2000, 1500});
        list.onClick = [this] { ++clicks; };
        ok.SetCaption("&OK");
        ok.SetPlace({4500, 100, 1200, 400});
        ok.onClick = [this] {
            ++okClicks;
            Hide();
        };
        cancel.SetCaption("Cancel");
        cancel.SetPlace({4500, 600, 1200, 400});
        cancel.onClick = [this] { ++cancelClicks; };
        SetDefaultButton(&ok);
        SetCancelButton(&cancel);
        frame.SetCaption("Kind");
        frame.SetPlace({2400, 900, 1800, 1200});
        demo.SetContainer(&frame);
        demo.SetCaption("&Demo");
        demo.SetPlace({120, 300, 1400, 255});
        demo.SetValue(true);
        system.SetContainer(&frame);
        system.SetCaption("&System");
        system.SetPlace({120, 700, 1400, 255});
        merge.SetCaption("&Merge");
        merge.SetPlace({2400, 2300, 1800, 255});
        hidden.SetCaption("btnDAT");
        hidden.SetPlace({4500, 3000, 900, 270});
        hidden.SetVisible(false);
        hidden.onClick = [this] { ++hiddenClicks; };
        MenuItem& file = AddMenu("mnuFile", "&File");
        file.AddItem("mnuExit", "Exit", {'X', shift::kCtrl}).onClick = [this] { host().EndProgram(0); };
    }
    Label& lblBox = Add<Label>("lblBox");
    TextBox& box = Add<TextBox>("txtBox");
    TextBox& password = Add<TextBox>("txtPassword");
    ListBox& list = Add<ListBox>("lstItems", true);
    CommandButton& ok = Add<CommandButton>("btnOk");
    CommandButton& cancel = Add<CommandButton>("btnCancel");
    Frame& frame = Add<Frame>("fraKind");
    OptionButton& demo = Add<OptionButton>("optDemo");
    OptionButton& system = Add<OptionButton>("optSystem");
    CheckBox& merge = Add<CheckBox>("chkMerge");
    CommandButton& hidden = Add<CommandButton>("btnDAT");
    int changes = 0;
    int clicks = 0;
    int okClicks = 0;
    int cancelClicks = 0;
    int hiddenClicks = 0;
    int boxFocus = 0;
};

class Win32RendererTest : public ::testing::Test {
public:
    void SetUp() override {
        // Windows' own setting: the focus rectangle and the underlines wait
        // for the keyboard (Wine shows them always unless told).
        SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues_, 0);
        SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, nullptr, 0);
        form.Show();
        window = host.renderer().WindowOf(form);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == window && GetFocus() != nullptr; }))
            << "the window never became the active one";
    }
    void TearDown() override {
        SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(cues_)),
                              0);
    }
    HWND W(const Control& c) { return host.renderer().WindowOf(c); }

    // Lets the window's messages run until the condition holds (at most a
    // few seconds: input travels through the window system first).
    bool PumpUntil(const std::function<bool()>& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            host.ProcessEvents();
        }
        return true;
    }
    // Lets the input sent so far arrive and run.
    void Settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        while (std::chrono::steady_clock::now() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            host.ProcessEvents();
        }
    }

    // Real key presses, through the window system's input queue.
    static INPUT KeyInput(WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        return in;
    }
    void Press(WORD vk, std::vector<WORD> held = {}) {
        std::vector<INPUT> inputs;
        for (WORD h : held) inputs.push_back(KeyInput(h, false));
        inputs.push_back(KeyInput(vk, false));
        inputs.push_back(KeyInput(vk, true));
        for (auto it = held.rbegin(); it != held.rend(); ++it) inputs.push_back(KeyInput(*it, true));
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        Settle();
    }
    void Type(const std::string& letters) {
        for (char c : letters) {
            const SHORT scan = VkKeyScanW(static_cast<wchar_t>(c));
            Press(static_cast<WORD>(LOBYTE(scan)),
                  HIBYTE(scan) & 1 ? std::vector<WORD>{VK_SHIFT} : std::vector<WORD>{});
        }
    }
    // A click as the window receives it: the pointer's press and release
    // at a point of the control. (The system's mouse input reached the
    // windows unreliably under Wine here; the screen check clicks with it.)
    void ClickAt(HWND target, POINT at) {
        const LPARAM where = MAKELPARAM(at.x, at.y);
        PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, where);
        PostMessageW(target, WM_LBUTTONUP, 0, where);
        Settle();
    }
    bool KeepsUiState() {
        HWND probe =
            CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SendMessageW(probe, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
        const bool kept = (SendMessageW(probe, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
        DestroyWindow(probe);
        return kept;
    }
    bool FocusShown() {
        const auto state = SendMessageW(GetFocus(), WM_QUERYUISTATE, 0, 0);
        return (state & UISF_HIDEFOCUS) == 0;
    }

    BOOL cues_ = FALSE;
    Win32UiHost host;
    UiApp app{host, &host.renderer()};
    Sample form{app};
    HWND window = nullptr;
};

TEST_F(Win32RendererTest, ControlsAreTheSystemsWindowsInTheModelsPlacesWithItsHandles) {
    EXPECT_EQ(TextOf(window), L"Sample");
    const double dpi = host.renderer().DotsPerInchOf(form);
    const auto px = [dpi](int twips) { return TwipsToPixels(twips, dpi); };
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, px(6000));
    EXPECT_EQ(client.bottom, px(4500));
    EXPECT_EQ(H(form.handle()), window);

    struct Expected {
        const Control* control;
        const wchar_t* className;
        const wchar_t* text;
    };
    for (const Expected& e :
         {Expected{&form.lblBox, L"Static", L"&Name:"}, Expected{&form.box, L"Edit", L""},
          Expected{&form.list, L"ListBox", L""}, Expected{&form.ok, L"Button", L"&OK"},
          Expected{&form.frame, L"Button", L"Kind"}, Expected{&form.demo, L"Button", L"&Demo"},
          Expected{&form.merge, L"Button", L"&Merge"}}) {
        SCOPED_TRACE(e.control->name());
        HWND w = W(*e.control);
        ASSERT_NE(w, nullptr);
        // The model's handle is the window: another program can send it messages.
        EXPECT_EQ(w, H(e.control->handle()));
        EXPECT_EQ(_wcsicmp(ClassOf(w).c_str(), e.className), 0) << ClassOf(w).c_str();
        EXPECT_EQ(TextOf(w), e.text);
        const Place& p = e.control->place();
        const RECT r = PlaceIn(w, GetParent(w));
        EXPECT_EQ(r.left, px(p.left));
        EXPECT_EQ(r.top, px(p.top));
        EXPECT_EQ(r.bottom - r.top, px(p.height));
        EXPECT_GE(r.right - r.left, px(p.width));
        EXPECT_TRUE(IsWindowVisible(w));
    }
    // Option buttons are windows of their frame; the hidden button is a real
    // window that does not show.
    EXPECT_EQ(GetParent(W(form.demo)), W(form.frame));
    EXPECT_EQ(SendMessageW(W(form.demo), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(W(form.system), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(W(form.password), EM_GETPASSWORDCHAR, 0, 0), '*');
    ASSERT_NE(W(form.hidden), nullptr);
    EXPECT_FALSE(IsWindowVisible(W(form.hidden)));
    // The default button wears the default border.
    EXPECT_EQ(LOWORD(SendMessageW(window, DM_GETDEFID, 0, 0)), GetDlgCtrlID(W(form.ok)));

    HMENU menu = GetMenu(window);
    ASSERT_NE(menu, nullptr);
    wchar_t text[64] = {};
    GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"&File");
    GetMenuStringW(GetSubMenu(menu, 0), 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"Exit\tCtrl+X");
    // The first control that takes the focus has it.
    EXPECT_EQ(GetFocus(), W(form.box));
    EXPECT_EQ(form.focus(), &form.box);
}

// A window asked for before its form is shown (as the main window hands its
// own and its hidden button's to the merge program at its start) is the one
// the form shows: with the state the form has by then, in its frame, and in
// its place of the tab order.
TEST_F(Win32RendererTest, AWindowAskedForBeforeItsFormShowsTakesTheFormsStateThen) {
    Sample dialog(app, "frmEarly");
    const long formHandle = dialog.handle();
    const long cancelHandle = dialog.cancel.handle();
    const long optionHandle = dialog.system.handle();
    dialog.SetCaption("Early");
    dialog.cancel.SetCaption("&Stop");
    dialog.cancel.SetPlace({4500, 1100, 1200, 400});
    dialog.system.SetCaption("S&ystem");
    dialog.Show();
    HWND shown = host.renderer().WindowOf(dialog);
    ASSERT_EQ(shown, H(formHandle));
    EXPECT_EQ(TextOf(shown), L"Early");
    HWND cancel = host.renderer().WindowOf(dialog.cancel);
    ASSERT_EQ(cancel, H(cancelHandle));
    EXPECT_EQ(TextOf(cancel), L"&Stop");
    const double dpi = host.renderer().DotsPerInchOf(dialog);
    EXPECT_EQ(PlaceIn(cancel, shown).top, TwipsToPixels(1100, dpi));
    EXPECT_TRUE(IsWindowVisible(cancel));
    HWND option = host.renderer().WindowOf(dialog.system);
    ASSERT_EQ(option, H(optionHandle));
    EXPECT_EQ(GetParent(option), host.renderer().WindowOf(dialog.frame));
    EXPECT_EQ(TextOf(option), L"S&ystem");
    // The windows' order is the tab order, the early ones in their places.
    EXPECT_EQ(GetWindow(host.renderer().WindowOf(dialog.ok), GW_HWNDNEXT), cancel);
    EXPECT_EQ(GetWindow(cancel, GW_HWNDNEXT), host.renderer().WindowOf(dialog.frame));
    EXPECT_EQ(GetWindow(host.renderer().WindowOf(dialog.demo), GW_HWNDNEXT), option);
    dialog.Hide();
}

TEST_F(Win32RendererTest, TypingGoesThroughTheModelsKeyFilterBeforeTheBoxInsertsIt) {
    Type("ab1");
    EXPECT_EQ(form.box.text(), "AB1");
    EXPECT_EQ(TextOf(W(form.box)), L"AB1");
    EXPECT_EQ(form.changes, 3);
    Press(VK_BACK);
    EXPECT_EQ(form.box.text(), "AB");
    EXPECT_EQ(form.changes, 4);
    // Caret keys are the box's own; the model follows the caret, and the
    // box's own Delete is the person's edit.
    Press(VK_HOME);
    EXPECT_EQ(form.box.selStart(), 0);
    Press(VK_DELETE);
    EXPECT_EQ(form.box.text(), "B");
    EXPECT_EQ(form.changes, 5);
    // A text the model sets fires one Change, none more from the window.
    form.box.SetText("set");
    Settle();
    EXPECT_EQ(TextOf(W(form.box)), L"set");
    EXPECT_EQ(form.changes, 6);
}

TEST_F(Win32RendererTest, ModelChangesReachTheWindowsAndAPersonsClickSelectsOnce) {
    form.list.AddItem("PY-ENG");
    form.list.AddItem("GL-ENG");
    form.list.SetListIndex(1);
    HWND list = W(form.list);
    wchar_t item[32] = {};
    SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, L"GL-ENG");
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(form.clicks, 1);
    form.list.RemoveItem(0);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
    form.list.AddItem("GL-ENG");

    RECT row0;
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row0));
    ClickAt(list, {(row0.left + row0.right) / 2, (row0.top + row0.bottom) / 2});
    EXPECT_TRUE(PumpUntil([&] { return form.list.listIndex() == 0; }));
    EXPECT_EQ(form.clicks, 2);
    EXPECT_EQ(form.focus(), &form.list);

    form.merge.SetValue(CheckValue::Checked);
    EXPECT_EQ(SendMessageW(W(form.merge), BM_GETCHECK, 0, 0), BST_CHECKED);
    form.box.SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(W(form.box)));
    form.frame.SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(W(form.demo)));
}

TEST_F(Win32RendererTest, ClicksOnButtonsBoxesAndOptionsAreThePersonsClicks) {
    RECT r;
    GetClientRect(W(form.system), &r);
    ClickAt(W(form.system), {8, r.bottom / 2});
    EXPECT_TRUE(PumpUntil([&] { return form.system.value(); }));
    EXPECT_FALSE(form.demo.value());
    EXPECT_EQ(SendMessageW(W(form.demo), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    GetClientRect(W(form.merge), &r);
    ClickAt(W(form.merge), {8, r.bottom / 2});
    EXPECT_TRUE(PumpUntil([&] { return form.merge.value() == CheckValue::Checked; }));
    EXPECT_EQ(SendMessageW(W(form.merge), BM_GETCHECK, 0, 0), BST_CHECKED);
    // Clicking into a text box gives it the focus: GotFocus in the model.
    const int before = form.boxFocus;
    ClickAt(W(form.password), {5, 5});
    EXPECT_TRUE(PumpUntil([&] { return form.focus() == &form.password; })) << form.focus()->name();
    ClickAt(W(form.box), {5, 5});
    EXPECT_TRUE(PumpUntil([&] { return form.focus() == &form.box; })) << form.focus()->name();
    EXPECT_EQ(form.boxFocus, before + 1);
}

TEST_F(Win32RendererTest, TabFollowsTheModelsOrderAndShowsTheFocusRectangle) {
    // Wine keeps no UI state (every window reports its focus shown): only
    // Windows can confirm that the rectangle waits for the keyboard.
    if (KeepsUiState()) {
        EXPECT_FALSE(FocusShown()) << "no keyboard used yet";
    }
    Press(VK_TAB);
    EXPECT_EQ(form.focus(), &form.password);
    EXPECT_EQ(GetFocus(), W(form.password));
    Press(VK_TAB);
    EXPECT_EQ(form.focus(), &form.list);
    EXPECT_TRUE(FocusShown());
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), W(form.ok));
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(form.focus(), &form.list);
    EXPECT_EQ(GetFocus(), W(form.list));
}

TEST_F(Win32RendererTest, AccessKeysEnterEscAndSpaceFollowTheModel) {
    Press(VK_TAB);
    ASSERT_EQ(form.focus(), &form.password);
    // A label's access key moves the focus on to the next control.
    Press('N', {VK_MENU});
    EXPECT_EQ(form.focus(), &form.box);
    EXPECT_EQ(GetFocus(), W(form.box));
    // An option's access key selects it; a check box's checks it.
    Press('S', {VK_MENU});
    EXPECT_TRUE(form.system.value());
    Press('M', {VK_MENU});
    EXPECT_EQ(form.merge.value(), CheckValue::Checked);
    // Space on a focused check box clicks it once.
    ASSERT_EQ(form.focus(), &form.merge);
    Press(VK_SPACE);
    EXPECT_EQ(form.merge.value(), CheckValue::Unchecked);
    // Esc is the cancel button, Enter the default button.
    Press(VK_ESCAPE);
    EXPECT_EQ(form.cancelClicks, 1);
    form.box.SetText("x");
    form.SetFocus(form.box);
    Press(VK_RETURN);
    EXPECT_EQ(form.okClicks, 1);
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(Win32RendererTest, CtrlXInsideATextBoxIsTheMenuShortcut) {
    form.box.SetText("keep");
    form.box.SelectAll();
    // The program ends: the host's next pass of pending events says so.
    EXPECT_THROW(Press('X', {VK_CONTROL}), ProgramEnd);
    EXPECT_EQ(host.endingStatus(), 0);
    EXPECT_EQ(form.box.text(), "keep");
    EXPECT_EQ(TextOf(W(form.box)), L"keep");
}

TEST_F(Win32RendererTest, TheHiddenButtonsHandleTakesAnotherProgramsClick) {
    // What the merge program does with the handle it was given.
    SendMessageW(H(form.hidden.handle()), BM_CLICK, 0, 0);
    EXPECT_EQ(form.hiddenClicks, 1);
    EXPECT_EQ(app.FindByHandle(form.hidden.handle()), &form.hidden);
}

TEST_F(Win32RendererTest, ModalFormsDisableTheirOwnerAndTakeTheKeys) {
    Sample dialog(app, "frmDialog");
    bool ownerDisabled = false;
    bool keysBelowIgnored = false;
    struct Step {
        Win32RendererTest* test;
        Sample* dialog;
        bool* ownerDisabled;
        bool* keysBelowIgnored;
    } step{this, &dialog, &ownerDisabled, &keysBelowIgnored};
    // Runs inside the modal loop, as a person would act on the dialog.
    static Step* current = nullptr;
    current = &step;
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        Step& s = *current;
        *s.ownerDisabled = !IsWindowEnabled(s.test->window);
        // A key queued for the window below never reaches its model.
        PostMessageW(s.test->W(s.test->form.box), WM_KEYDOWN, 'Q', 0);
        PostMessageW(s.test->W(s.test->form.box), WM_CHAR, 'q', 0);
        s.test->Settle();
        *s.keysBelowIgnored = s.test->form.box.text().empty();
        s.test->Press(VK_RETURN);
        // Never a loop without end: a key that went astray fails the test.
        if (s.dialog->visible()) s.dialog->Hide();
    });
    dialog.ShowModal();
    current = nullptr;
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(keysBelowIgnored);
    EXPECT_EQ(dialog.okClicks, 1);
    EXPECT_EQ(form.okClicks, 0);
    EXPECT_FALSE(IsWindowVisible(host.renderer().WindowOf(dialog)));
    EXPECT_TRUE(IsWindowEnabled(window));
}

struct BoxSeen {
    std::wstring title;
    std::wstring text;
    bool hasCancel = false;
};

TEST_F(Win32RendererTest, MessageBoxesAreTheSystemsWithTheLinesTheModelGave) {
    static BoxSeen seen;
    seen = {};
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = GetActiveWindow();
        if (ClassOf(box) != L"#32770") return;  // not up yet: the timer comes again
        KillTimer(nullptr, id);
        seen.title = TextOf(box);
        seen.text = TextOf(GetDlgItem(box, 0xFFFF));
        seen.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    });
    const MessageResult answer =
        host.ShowMessage({"", "Load Error\rMissing\r\rthird", MessageIcon::Exclamation,
                          MessageButtons::OkCancel, MessageResult::Ok});
    EXPECT_EQ(answer, MessageResult::Cancel);
    EXPECT_EQ(seen.title, L"Zentrik Database Setup");
    EXPECT_EQ(seen.text, L"Load Error\r\nMissing\r\n\r\nthird");
    EXPECT_TRUE(seen.hasCancel);
}

TEST_F(Win32RendererTest, HelpOpensOurOwnTopicAtTheContext) {
    host.ShowHelp("C:\\cd\\setup\\ztinseng.hlp", 2000);
    ASSERT_NE(host.helpWindow(), nullptr);
    EXPECT_TRUE(IsWindowVisible(host.helpWindow()));
    EXPECT_NE(host.helpText().find(L"Database parameters"), std::wstring::npos);
    EXPECT_NE(host.helpText().find(L"Add >>"), std::wstring::npos) << "entities are read";
    EXPECT_EQ(host.helpText().find(L"<p>"), std::wstring::npos);
    EXPECT_NE(host.helpText().find(L"C:\\cd\\setup\\ztinseng.hlp"), std::wstring::npos);
    host.ShowHelp("x.hlp", 1000);
    EXPECT_NE(host.helpText().find(L"About Database Setup"), std::wstring::npos);
    host.ShowHelp("x.hlp", 5);
    EXPECT_NE(host.helpText().find(L"no topic 5"), std::wstring::npos);
    // Esc closes it, through the dialog manager.
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == host.helpWindow(); }));
    Press(VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(host.helpWindow()));
}

// The help window's topic box, and the screen's work area beside a window.
HWND TopicOf(HWND help) {
    return FindWindowExW(help, nullptr, L"Edit", nullptr);
}

RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

RECT RectOf(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return r;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT both;
    return IntersectRect(&both, &a, &b) != FALSE;
}

// The topic shows from its start, the caret before it, nothing selected.
bool FromTheStart(HWND topic) {
    DWORD start = 1;
    DWORD end = 0;
    SendMessageW(topic, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return SendMessageW(topic, EM_GETFIRSTVISIBLELINE, 0, 0) == 0 && start == 0 && end == 0;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The help window comes up beside the window it was asked from, on a side
// with room (narrower when no side holds it whole), inside the work area,
// and stays where it is while it is shown.
TEST_F(Win32RendererTest, HelpComesUpBesideTheWindowThatAskedForIt) {
    const RECT work = WorkAreaOf(window);
    const double dpi = host.renderer().DotsPerInchOf(form);
    const auto twips = [dpi](int pixels) { return PixelsToTwips(pixels, dpi); };
    const int middle = (work.top + work.bottom) / 2 - 50;
    struct Case {
        const char* name;
        Place place;  // the asking window's, in twips
        const char* side;
    };
    const Case cases[] = {
        {"at the left edge", {twips(work.left), twips(middle), 3000, 1500}, "right"},
        {"at the right edge", {twips(work.right - 220), twips(middle), 3000, 1500}, "left"},
        // The main window's size at the top left: no side holds the whole help window.
        {"as large as the main window", {twips(work.left), twips(work.top), 9570, 6330}, "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.SetPlace(c.place);
        host.ShowHelp("C:\\cd\\setup\\ztinseng.hlp", 2000);
        HWND help = host.helpWindow();
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(IsWindowVisible(help));
        const RECT asking = RectOf(window);
        const RECT shown = RectOf(help);
        EXPECT_FALSE(Overlap(shown, asking));
        EXPECT_TRUE(Inside(shown, work));
        EXPECT_EQ(shown.left >= asking.right, std::string(c.side) == "right");
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == TopicOf(help); })) << "the keyboard is not in the topic";
        EXPECT_TRUE(FromTheStart(TopicOf(help)));
        // Asked again while it is shown: it stays.
        form.Move(c.place.left + 150, c.place.top);
        host.ShowHelp("x.hlp", 1000);
        const RECT again = RectOf(help);
        EXPECT_TRUE(EqualRect(&again, &shown));
        ShowWindow(help, SW_HIDE);
    }
}

// A modal form blocks the window below it, not the help window: one open
// before the form came up can still be closed, and F1 in the form brings it
// up beside the form, with the keyboard in its topic.
TEST_F(Win32RendererTest, TheHelpWindowStaysUsableWhileAModalFormIsUp) {
    Sample dialog(app, "frmDialog");
    dialog.SetHelpContext(2000);
    dialog.SetPlace({1500, 1500, 6000, 4500});
    host.ShowHelp("x.hlp", 1000);
    ASSERT_TRUE(IsWindowVisible(host.helpWindow()));
    struct Seen {
        bool openHelpEnabled = false;
        bool openHelpClosed = false;
        bool helpShown = false;
        bool helpEnabled = false;
        bool ownerDisabled = false;
        bool topicFocused = false;
        bool fromTheStart = false;
        bool besideTheForm = false;
        bool scrolled = true;
        bool escClosedIt = false;
        bool formStillModal = false;
    };
    static Seen seen;
    seen = {};
    static Win32RendererTest* test = nullptr;
    static Sample* modal = nullptr;
    test = this;
    modal = &dialog;
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        Win32RendererTest& t = *test;
        HWND dialogWindow = t.host.renderer().WindowOf(*modal);
        HWND help = t.host.helpWindow();
        // The help window that was open takes the keyboard: Esc closes it.
        seen.openHelpEnabled = IsWindowEnabled(help) != FALSE;
        SetForegroundWindow(help);
        t.PumpUntil([&] { return GetForegroundWindow() == help; });
        t.Press(VK_ESCAPE);
        seen.openHelpClosed = !IsWindowVisible(help);
        SetForegroundWindow(dialogWindow);
        t.PumpUntil([&] { return GetForegroundWindow() == dialogWindow; });
        t.Press(VK_F1);
        seen.helpShown = help && IsWindowVisible(help);
        if (seen.helpShown) {
            t.PumpUntil([&] { return GetFocus() == TopicOf(help); });
            seen.helpEnabled = IsWindowEnabled(help) != FALSE;
            seen.ownerDisabled = !IsWindowEnabled(t.window);
            seen.topicFocused = GetFocus() == TopicOf(help) && GetForegroundWindow() == help;
            seen.fromTheStart = FromTheStart(TopicOf(help));
            seen.besideTheForm = !Overlap(RectOf(help), RectOf(dialogWindow));
            SCROLLINFO scroll{};
            scroll.cbSize = sizeof(scroll);
            scroll.fMask = SIF_RANGE | SIF_PAGE;
            if (GetScrollInfo(TopicOf(help), SB_VERT, &scroll) &&
                scroll.nMax >= static_cast<int>(scroll.nPage)) {
                t.Press(VK_NEXT);
                seen.scrolled = SendMessageW(TopicOf(help), EM_GETFIRSTVISIBLELINE, 0, 0) > 0;
            }
            t.Press(VK_ESCAPE);
            seen.escClosedIt = !IsWindowVisible(help);
        }
        seen.formStillModal = modal->visible() && !IsWindowEnabled(t.window);
        // Never a loop without end.
        modal->Hide();
    });
    dialog.ShowModal();
    test = nullptr;
    modal = nullptr;
    EXPECT_TRUE(seen.openHelpEnabled) << "a modal form blocked the help window";
    EXPECT_TRUE(seen.openHelpClosed) << "Esc in the open help window did nothing";
    EXPECT_TRUE(seen.helpShown);
    EXPECT_TRUE(seen.helpEnabled) << "a modal form blocked the help window";
    EXPECT_TRUE(seen.ownerDisabled) << "the form is modal to the window below it";
    EXPECT_TRUE(seen.topicFocused) << "the keyboard is not in the topic";
    EXPECT_TRUE(seen.fromTheStart) << "the topic does not show from its start, the caret before it";
    EXPECT_TRUE(seen.besideTheForm);
    EXPECT_TRUE(seen.scrolled) << "Page Down did not scroll the topic";
    EXPECT_TRUE(seen.escClosedIt) << "Esc in the help window did nothing";
    EXPECT_TRUE(seen.formStillModal);
    EXPECT_TRUE(IsWindowEnabled(window));
}

TEST_F(Win32RendererTest, TheBusyPointerCoversTheWindows) {
    host.SetBusyPointer(true);
    SendMessageW(W(form.box), WM_SETCURSOR, reinterpret_cast<WPARAM>(W(form.box)),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    host.SetBusyPointer(false);
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
}

// Another program's news (a signalled handle) reaches the model on the
// window thread, while the message loop waits.
class EventSource : public Watchable {
public:
    EventSource() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~EventSource() override { CloseHandle(event_); }
    bool WaitForNews(std::chrono::milliseconds limit) override {
        return WaitForSingleObject(event_, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
    }
    std::intptr_t SystemWaitHandle() const override { return reinterpret_cast<std::intptr_t>(event_); }
    HANDLE event() const { return event_; }

private:
    HANDLE event_;
};

TEST_F(Win32RendererTest, TheLoopHearsAWatchedHandleUntilTheWatchEnds) {
    EventSource source;
    int news = 0;
    host.Watch(&source, [&] {
        ++news;
        form.ok.Click();  // as the merge's completion ends the wait
    });
    std::thread other([&] {
        Sleep(100);
        SetEvent(source.event());
    });
    // Never a loop without end: news that does not come fails the test.
    static Form* waiting = nullptr;
    waiting = &form;
    const UINT_PTR timer = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        if (waiting) waiting->Hide();
    });
    form.ShowModal();
    KillTimer(nullptr, timer);
    waiting = nullptr;
    other.join();
    EXPECT_EQ(news, 1);
    EXPECT_EQ(form.okClicks, 1);
    host.Watch(nullptr, nullptr);
    SetEvent(source.event());
    host.ProcessEvents();
    EXPECT_EQ(news, 1);
}

TEST_F(Win32RendererTest, TheCloseBoxAsksTheModel) {
    bool asked = false;
    form.onQueryUnload = [&](CloseReason reason) {
        asked = reason == CloseReason::User;
        return false;
    };
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(form.visible());
}

}  // namespace
}  // namespace schemagen
