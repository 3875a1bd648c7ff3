/*
 * Converts between the model's UTF-8 strings and the system's wide ones, and implements what the
 * bindings of all control kinds share. A binding makes its window through CreateChild, which puts
 * WindowProc in front of the class's own procedure and stores the binding in the window's user
 * data. From then on changes travel two ways: ApplyCommon and ApplyWhole carry the model's state
 * to the window, while WindowProc and Call carry a person's actions to the model and then show the
 * model's state again. The view's `alive` and `applying` tell the two directions apart, so a
 * change being applied is not reported back as the person's focus move.
 */
#include "setup/ui/win32/Win32Binding.h"

#include "setup/ui/Utf8.h"

namespace schemagen {

// A wchar_t is 16 bits on Windows, so each UTF-16 unit is copied as it is; a character outside the
// basic plane stays a surrogate pair and counts as two in size().
std::wstring Wide(const std::string& text) {
    const std::u16string units = ToUtf16(text);
    return std::wstring(units.begin(), units.end());
}

std::string Narrow(const std::wstring& text) {
    return FromUtf16(std::u16string(text.begin(), text.end()));
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // The extra element is for the terminator GetWindowTextW writes. The reported length may
    // exceed the real one, so the string is cut to what was copied; an empty text gives a buffer
    // of 1 and a result of 0.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

std::wstring LineBreaks(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            // Skips the LF of a pair so that it isn't counted again: "a\r\n\nb" has one pair and
            // one lone LF and becomes "a\r\n\r\nb", two breaks.
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            out += L"\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// GetKeyState sets the high bit of a held key, which makes its result negative. It answers for the
// moment of the message being handled, not for the keyboard's state right now.
int ShiftNow() {
    int s = shift::kNone;
    if (GetKeyState(VK_SHIFT) < 0) s |= shift::kShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= shift::kCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= shift::kAlt;
    return s;
}

// Window handles have only 32 significant bits, so they survive the trip through a long in a
// 64-bit process too.
HWND ToWindow(long handle) {
    return static_cast<HWND>(LongToHandle(handle));
}

long ToHandle(HWND window) {
    return HandleToLong(window);
}

HINSTANCE ProgramInstance() {
    return GetModuleHandleW(nullptr);
}

const wchar_t* RegisterDialogClass(const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    // DefDlgProc keeps its own data in these extra bytes; a class without them can't work as a
    // dialog.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = ProgramInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class background given as a system colour is the colour's index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}

// ---- ControlBinding

namespace {

// The window procedure of a control's system class.
WNDPROC ClassProcOf(HWND window) {
    // Read from the class, not the window, so it stays the system's procedure after the window is
    // subclassed.
    return reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC));
}

}  // namespace

ControlBinding::~ControlBinding() {
    if (window_ && IsWindow(window_)) {
        // The window goes on without the binding: its class's own procedure
        // again (ours passes on to it, should another have come after ours).
        if (GetWindowLongPtrW(window_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ControlBinding::WindowProc))
            SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next_));
        // Cleared before DestroyWindow, whose messages arrive synchronously: WindowProc then finds
        // no binding and uses the class's procedure instead of calling into an object whose
        // derived part is already gone.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

HFONT ControlBinding::Font() const {
    return view_.font(false);
}

HWND ControlBinding::CreateChild(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent) {
    // Before the form is shown: every control starts a group of the dialog
    // manager's, the state follows with the form. Once it is shown: the
    // window is made as the control is, a window system's every change of
    // a window costing a round trip of its own.
    LONG_PTR fullStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP | style;
    std::wstring text;
    RECT at{0, 0, 0, 0};
    const bool whole = view_.built();
    if (whole) {
        // The model decides these bits, so those the caller passed in `style` are dropped first: a
        // WS_TABSTOP among them survives only if NavigationStyle gives it back.
        fullStyle = (fullStyle & ~(KindStyleMask() | static_cast<LONG_PTR>(WS_GROUP | WS_TABSTOP))) | KindStyle() |
                    view_.NavigationStyle(control_);
        if (ShownInModel()) fullStyle |= WS_VISIBLE;
        if (!control_.enabled()) fullStyle |= WS_DISABLED;
        text = Text();
        // There is no window yet, so KindStyle, Text and SizeFor must answer here from the model,
        // without using window_.
        at = PlaceRect();
    }
    // For a child window the menu argument carries its control id. Messages sent during creation
    // reach only the class's procedure, as the binding is attached further down.
    window_ = CreateWindowExW(exStyle, className, text.c_str(), static_cast<DWORD>(fullStyle), at.left, at.top,
                              at.right - at.left, at.bottom - at.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(view_.NextControlId())),
                              ProgramInstance(), nullptr);
    if (!window_) return nullptr;
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    // The window's messages reach the binding first. (The common controls'
    // SetWindowSubclass would look the binding up in the window's
    // properties on every message, which Wine keeps in its server: it made
    // every message several times dearer.)
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    next_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlBinding::WindowProc)));
    if (whole) ApplyContent();
    return window_;
}

LRESULT CALLBACK ControlBinding::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* binding = reinterpret_cast<ControlBinding*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!binding) return CallWindowProcW(ClassProcOf(window), window, message, wParam, lParam);
    // Copied out, so that a message can still be passed on without reading the binding again after
    // its handler ran.
    const WNDPROC next = binding->next_;
    const auto passOn = [next](HWND w, UINT m, WPARAM wp, LPARAM lp) {
        return CallWindowProcW(next, w, m, wp, lp);
    };
    FormWindow& view = binding->view_;
    switch (message) {
        // The last message a window gets. Forgetting the handle here keeps the destructor from
        // destroying the window a second time.
        case WM_NCDESTROY:
            binding->window_ = nullptr;
            return passOn(window, message, wParam, lParam);
        case WM_SETCURSOR:
            if (view.renderer().busy()) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_SETFOCUS: {
            // The class takes the focus first, so its own reaction is complete before the model's
            // handlers run. The model isn't told when it moved the focus itself or already has it
            // on this control.
            const LRESULT result = passOn(window, message, wParam, lParam);
            if (view.alive && view.applying == 0 && view.form().focus() != &binding->control_) {
                Control& control = binding->control_;
                binding->Call([&view, &control] { view.form().UserFocus(control); });
            }
            return result;
        }
        default:
            break;
    }
    LRESULT result = 0;
    if (view.alive && binding->Message(message, wParam, lParam, result)) return result;
    return passOn(window, message, wParam, lParam);
}

SIZE ControlBinding::MeasureText(const std::wstring& text, UINT format) const {
    SIZE size{0, 0};
    HDC dc = view_.MeasuringContext();
    if (!dc) return size;
    HGDIOBJ old = SelectObject(dc, Font());
    RECT r{0, 0, 0, 0};
    // An empty text is measured as a space, so it still has the height of a line. DT_CALCRECT only
    // computes the rectangle and draws nothing.
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, format | DT_CALCRECT);
    SelectObject(dc, old);
    size.cx = r.right - r.left;
    size.cy = r.bottom - r.top;
    return size;
}

// Position and size are converted separately, and SizeFor may change the size but not the top left
// corner. At 96 dots per inch a pixel is 15 twips: left 150 and width 300 give 10 and 20, so the
// right edge is 30 unless the kind fits the size.
RECT ControlBinding::PlaceRect() const {
    const Place& p = control_.place();
    const SIZE size = SizeFor(view_.Px(p.width), view_.Px(p.height));
    return {view_.Px(p.left), view_.Px(p.top), view_.Px(p.left) + size.cx, view_.Px(p.top) + size.cy};
}

void ControlBinding::PlaceWindow(UINT flags) {
    const RECT at = PlaceRect();
    // The z-order is left alone because the dialog manager walks the controls in that order for
    // Tab.
    SetWindowPos(window_, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | flags);
}

void ControlBinding::PlaceAgain() {
    if (window_ && !whole_) PlaceWindow(0);
}

// Does nothing while whole_ is set, since CreateChild or ApplyWhole has already put the kind's
// bits in the style. SetWindowLongPtrW alone leaves the cached frame as it was; SWP_FRAMECHANGED
// makes the window compute it again.
bool ControlBinding::Restyle() {
    if (!window_ || whole_) return false;
    const LONG_PTR old = GetWindowLongPtrW(window_, GWL_STYLE);
    const LONG_PTR style = (old & ~KindStyleMask()) | KindStyle();
    if (style == old) return false;
    SetWindowLongPtrW(window_, GWL_STYLE, style);
    PlaceWindow(SWP_FRAMECHANGED);
    Redraw();
    return true;
}

bool ControlBinding::SetText(const std::wstring& text) {
    // Setting the same text again would still put an edit control's caret back at the start.
    if (!window_ || WindowText(window_) == text) return false;
    SetWindowTextW(window_, text.c_str());
    return true;
}

void ControlBinding::Redraw() {
    if (window_ && IsWindowVisible(window_)) InvalidateRect(window_, nullptr, TRUE);
}

void ControlBinding::Call(const std::function<void()>& f) {
    view_.Call(f);
    // The call may have closed the form, so the view is asked again before the window is touched.
    // Resync runs under Applying, so what the window reports meanwhile can be told from a person's
    // action.
    if (view_.alive) {
        schemagen::Applying applying(view_);
        Resync();
    }
}

bool ControlBinding::IsApplying() const {
    return view_.applying > 0;
}

bool ControlBinding::ShownInModel() const {
    for (const Control* c = &control_; c != nullptr; c = c->container()) {
        if (!c->visible()) return false;
    }
    return true;
}

void ControlBinding::ApplyCommon(ControlChange change) {
    if (!window_) return;
    switch (change) {
        case ControlChange::Place:
            PlaceWindow(0);
            break;
        case ControlChange::Enabled:
            if ((IsWindowEnabled(window_) != FALSE) != control_.enabled()) EnableWindow(window_, control_.enabled());
            break;
        case ControlChange::Visible:
            // Tests the window's own WS_VISIBLE bit; IsWindowVisible would also say no whenever a
            // parent is hidden, as before the form is shown.
            if (((GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE) != 0) != ShownInModel())
                ShowWindow(window_, ShownInModel() ? SW_SHOWNA : SW_HIDE);
            // The controls a frame holds show and hide with it.
            if (control_.kind() == ControlKind::Frame) {
                // Only controls directly in this frame are taken; a frame among them handles its
                // own in the nested call.
                for (const auto& other : form().controls()) {
                    if (other->container() != &control_) continue;
                    if (ControlBinding* inner = view_.BindingOf(*other))
                        inner->ApplyCommon(ControlChange::Visible);
                }
            }
            break;
        default:
            Apply(change, -1);
            break;
    }
}

void ControlBinding::ApplyWhole(LONG_PTR navigation) {
    if (!window_) return;
    const LONG_PTR old = GetWindowLongPtrW(window_, GWL_STYLE);
    const LONG_PTR style =
        (old & ~(KindStyleMask() | static_cast<LONG_PTR>(WS_GROUP | WS_TABSTOP))) | KindStyle() | navigation;
    if (style != old) SetWindowLongPtrW(window_, GWL_STYLE, style);
    ApplyContent();
    // The controls of a frame follow it when it shows; the form's window is
    // not on the screen yet, so none of this is drawn before it is.
    const bool shown = ShownInModel();
    // The visible bit as the window has it now. If it agrees with the model, the move below
    // neither shows nor hides; a hidden window that should show gets SWP_SHOWWINDOW in the same
    // call.
    const bool showing = (style & WS_VISIBLE) != 0;
    PlaceWindow((style != old ? SWP_FRAMECHANGED : 0) |
                (shown == showing ? 0
                 : shown          ? SWP_SHOWWINDOW
                                  : SWP_HIDEWINDOW));
}

void ControlBinding::ApplyContent() {
    // While this is set, PlaceAgain and Restyle do nothing, so a kind that calls them from Apply
    // causes no extra moves.
    whole_ = true;
    for (ControlChange change : kWholeControlState) {
        if (change != ControlChange::Place && change != ControlChange::Visible) ApplyCommon(change);
    }
    whole_ = false;
}

std::unique_ptr<ControlBinding> MakeBinding(FormWindow& view, Control& control) {
    switch (control.kind()) {
        case ControlKind::Label:
            return MakeLabelBinding(view, control);
        case ControlKind::TextBox:
            return MakeTextBoxBinding(view, control);
        case ControlKind::ListBox:
            return MakeListBoxBinding(view, control);
        case ControlKind::CommandButton:
            return MakeCommandButtonBinding(view, control);
        case ControlKind::CheckBox:
            return MakeCheckBoxBinding(view, control);
        case ControlKind::OptionButton:
            return MakeOptionButtonBinding(view, control);
        case ControlKind::Frame:
            return MakeFrameBinding(view, control);
        case ControlKind::Picture:
            return MakePictureBinding(view, control);
        case ControlKind::DriveList:
            return MakeDriveListBinding(view, control);
        case ControlKind::FolderList:
            return MakeFolderListBinding(view, control);
    }
    // Reached only by a kind without a case above, so a new ControlKind needs its case here.
    return nullptr;
}

}  // namespace schemagen
