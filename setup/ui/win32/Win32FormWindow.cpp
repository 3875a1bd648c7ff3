#include <windows.h>

#include <algorithm>
#include <functional>

#include "setup/ui/Keys.h"
#include "setup/ui/win32/Win32Binding.h"
#include "setup/ui/win32/Win32Resources.h"

namespace schemagen {

namespace {

constexpr UINT kFirstMenuId = 1000;

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* view = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!view) return DefDlgProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefDlgProcW(window, message, wParam, lParam);
    }
    return view->Proc(window, message, wParam, lParam);
}

// The classic dialog font at the display's dots per inch: the windows were
// laid out for it.
HFONT DialogFont(double dpi, bool bold) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(8, static_cast<int>(dpi + 0.5), 72);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(font.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

// The window styles of a form's border.
struct FormStyles {
    DWORD style;
    DWORD exStyle;
};

FormStyles StylesOf(const Form& form) {
    DWORD style = WS_CLIPCHILDREN;
    DWORD exStyle = WS_EX_CONTROLPARENT;
    switch (form.borderStyle()) {
        case BorderStyle::Sizable:
            style |= WS_OVERLAPPEDWINDOW;
            break;
        case BorderStyle::FixedDialog:
        case BorderStyle::FixedToolWindow:
            style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME;
            exStyle |= WS_EX_DLGMODALFRAME;
            if (form.borderStyle() == BorderStyle::FixedToolWindow) exStyle |= WS_EX_TOOLWINDOW;
            if (form.controlBox()) style |= WS_SYSMENU;
            break;
    }
    if (form.showInTaskbar()) exStyle |= WS_EX_APPWINDOW;
    return {style, exStyle};
}

double ScreenDotsPerInch() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

const wchar_t* FormWindowClass() {
    static const wchar_t* const name = RegisterDialogClass(L"SchemagenForm", &FormProc);
    return name;
}

FormWindow::FormWindow(Win32Renderer& renderer, Form& form) : renderer_(renderer), form_(form) {
    dpi_ = ScreenDotsPerInch();
    font_ = DialogFont(dpi_, false);
    boldFont_ = DialogFont(dpi_, true);
    // The window is asked for once the form is whole (its showing, or the
    // program's request for its handle): it is made as the form is then,
    // with its styles, caption, menu bar and place.
    const FormStyles styles = StylesOf(form_);
    menu_ = MakeMenuBar();
    const RECT frame = FrameFor(styles.style, styles.exStyle);
    window_ = CreateWindowExW(styles.exStyle, FormWindowClass(), Wide(form_.caption()).c_str(), styles.style,
                              frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                              menu_, ProgramInstance(), this);
    if (!window_) return;
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetIcons();
    KeepClientHeight(frame);
}

FormWindow::~FormWindow() {
    alive = false;
    // The controls' windows go with the form's.
    for (auto& [window, binding] : bindings_) binding->Forget();
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    bindings_.clear();
    if (menu_) DestroyMenu(menu_);
    if (icon_) DestroyIcon(icon_);
    if (measuring_) DeleteDC(measuring_);
    DeleteObject(font_);
    DeleteObject(boldFont_);
}

HDC FormWindow::MeasuringContext() {
    if (!measuring_) measuring_ = CreateCompatibleDC(nullptr);
    return measuring_;
}

void FormWindow::Retire() {
    alive = false;
    if (window_ && IsWindow(window_)) ShowWindow(window_, SW_HIDE);
}

HWND FormWindow::AddControl(Control& control) {
    auto binding = MakeBinding(*this, control);
    HWND parent = window_;
    if (built_) {
        // Made as the form is shown: the window is whole, in its frame.
        if (&control != making_) outOfOrder_ = true;
        if (const Frame* frame = control.container()) {
            if (HWND inFrame = ToWindow(frame->handle())) parent = inFrame;
        }
    }
    HWND window = binding->Create(parent);
    if (!window) return nullptr;
    byControl_[&control] = binding.get();
    bindings_[window] = std::move(binding);
    return window;
}

void FormWindow::RemoveControl(HWND window) {
    const auto it = bindings_.find(window);
    if (it == bindings_.end()) return;
    for (auto c = byControl_.begin(); c != byControl_.end(); ++c) {
        if (c->second == it->second.get()) {
            byControl_.erase(c);
            break;
        }
    }
    bindings_.erase(it);
}

ControlBinding* FormWindow::BindingOf(const Control& control) const {
    const auto it = byControl_.find(&control);
    return it == byControl_.end() ? nullptr : it->second;
}

ControlBinding* FormWindow::BindingOfWindow(HWND window) const {
    const auto it = bindings_.find(window);
    return it == bindings_.end() ? nullptr : it->second.get();
}

UINT FormWindow::CommandIdOf(const MenuItem& item) const {
    const auto it = menuIds_.find(&item);
    return it == menuIds_.end() ? 0 : it->second;
}

void FormWindow::Call(const std::function<void()>& f) {
    if (!alive) return;
    ++renderer_.calls_;
    renderer_.call_(f);
    --renderer_.calls_;
}

void FormWindow::Build(bool madeBefore) {
    Applying applying(*this);
    built_ = true;
    if (madeBefore) {
        // The window was asked for before the form was shown (the main
        // window's, for the merge program): what the form changed since is
        // applied now, where it differs.
        // (The system adds bits of its own to a top-level window's styles.)
        const FormStyles styles = StylesOf(form_);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
        bool restyled = false;
        if ((style & ~static_cast<DWORD>(WS_CLIPSIBLINGS | WS_VISIBLE)) != styles.style) {
            SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(styles.style));
            restyled = true;
        }
        if ((exStyle & ~static_cast<DWORD>(WS_EX_WINDOWEDGE)) != styles.exStyle) {
            SetWindowLongPtrW(window_, GWL_EXSTYLE, static_cast<LONG_PTR>(styles.exStyle));
            restyled = true;
        }
        SetIcons();
        if (MenuBarText() != menuBarText_) BuildMenus();
        ApplyCaption();
        ApplyPlace(restyled);
    }
    // Each control's window is made now, whole, in tab order (the dialog
    // manager's order is the windows' order); one made before, when its
    // handle was asked for, takes the model's state and its frame now.
    std::vector<const Control*> madeEarlier;
    for (const auto& control : form_.controls()) {
        ControlBinding* binding = BindingOf(*control);
        if (!binding) {
            making_ = control.get();
            control->handle();
            continue;
        }
        madeEarlier.push_back(control.get());
        if (const Frame* frame = control->container()) {
            HWND inFrame = ToWindow(frame->handle());
            if (binding->window() && inFrame && GetParent(binding->window()) != inFrame)
                SetParent(binding->window(), inFrame);
        }
        binding->ApplyWhole(NavigationStyle(*control));
    }
    making_ = nullptr;
    if (outOfOrder_) {
        OrderAsTabOrder(nullptr);
    } else if (!madeEarlier.empty()) {
        OrderAsTabOrder(&madeEarlier);
    }
    outOfOrder_ = false;
    // The focus rectangle and the underlines wait for the keyboard, unless the
    // person asked the system to show them always.
    BOOL cues = FALSE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0);
    if (!cues)
        SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

LONG_PTR FormWindow::NavigationStyle(const Control& control) const {
    // Arrow keys move through an option group only: a group starts at every
    // control but the option buttons that follow one in the same frame.
    const Control* previous = nullptr;
    for (const auto& c : form_.controls()) {
        if (c.get() == &control) break;
        previous = c.get();
    }
    const bool continuesGroup = control.kind() == ControlKind::OptionButton && previous &&
                                previous->kind() == ControlKind::OptionButton &&
                                previous->container() == control.container();
    const bool tabStop = control.Focusable() && control.tabStop();
    return (continuesGroup ? 0 : WS_GROUP) | (tabStop ? WS_TABSTOP : 0);
}

void FormWindow::OrderAsTabOrder(const std::vector<const Control*>* only) {
    std::map<HWND, HWND> lastIn;
    for (const auto& control : form_.controls()) {
        const ControlBinding* binding = BindingOf(*control);
        if (!binding || !binding->window()) continue;
        HWND parent = GetParent(binding->window());
        const auto last = lastIn.find(parent);
        if (!only || std::find(only->begin(), only->end(), control.get()) != only->end()) {
            SetWindowPos(binding->window(), last == lastIn.end() ? HWND_TOP : last->second, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        lastIn[parent] = binding->window();
    }
}

void FormWindow::SetIcons() {
    if (!form_.programIcon() || icon_) return;
    icon_ = static_cast<HICON>(LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(kProgramIconResource), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    HICON large = LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(kProgramIconResource));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
}

void FormWindow::ApplyCaption() {
    const std::wstring caption = Wide(form_.caption());
    if (WindowText(window_) != caption) SetWindowTextW(window_, caption.c_str());
}

RECT FormWindow::FrameFor(DWORD style, DWORD exStyle) const {
    const Place& p = form_.place();
    RECT r{0, 0, Px(p.width), Px(p.height)};
    AdjustWindowRectEx(&r, style, menu_ != nullptr, exStyle);
    OffsetRect(&r, Px(p.left) - r.left, Px(p.top) - r.top);
    return r;
}

void FormWindow::ApplyPlace(bool restyled) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    const RECT frame = FrameFor(style, exStyle);
    SetWindowPos(window_, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (restyled ? SWP_FRAMECHANGED : 0));
    KeepClientHeight(frame);
}

void FormWindow::KeepClientHeight(const RECT& frame) {
    // A menu bar that wraps takes more than one line: the client area keeps
    // its size.
    if (!menu_) return;
    RECT client;
    GetClientRect(window_, &client);
    const int short_ = Px(form_.place().height) - (client.bottom - client.top);
    if (short_ > 0) {
        SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + short_,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

void FormWindow::ApplyVisible() {
    if (form_.visible()) {
        std::erase(renderer_.shownOrder_, &form_);
        renderer_.shownOrder_.push_back(&form_);
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        SetActiveWindow(window_);
        ApplyFocus();
    } else if (IsWindowVisible(window_)) {
        if (renderer_.onFormHiding) renderer_.onFormHiding(form_);
        ShowWindow(window_, SW_HIDE);
    }
}

void FormWindow::ApplyFocus() {
    // The focus moves within the active window only: a window that is not
    // active takes the model's focus when it is activated.
    if (GetActiveWindow() != window_) return;
    FocusModelsControl();
}

void FormWindow::FocusModelsControl() {
    Control* focus = form_.focus();
    ControlBinding* binding = focus ? BindingOf(*focus) : nullptr;
    if (!binding || !binding->window() || !IsWindowVisible(binding->window())) return;
    Applying applying(*this);
    if (GetFocus() != binding->window()) {
        // The dialog manager's own move: it keeps the default button's
        // border with a focused button, as a dialog shows it.
        SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(binding->window()), TRUE);
    }
    // A text box selects its whole text when the dialog manager gives it the
    // focus; the model decides what is selected.
    binding->ApplyCommon(ControlChange::TextSelection);
}

void FormWindow::ShowKeyboardCues(bool accessKeys) {
    const WORD flags = UISF_HIDEFOCUS | (accessKeys ? UISF_HIDEACCEL : 0);
    SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, flags), 0);
}

void FormWindow::BuildMenus() {
    if (form_.menus().empty()) return;
    HMENU old = menu_;
    menu_ = MakeMenuBar();
    SetMenu(window_, menu_);
    if (old) DestroyMenu(old);
    DrawMenuBar(window_);
}

std::wstring FormWindow::MenuBarText() const {
    std::wstring text;
    const std::function<void(const MenuItem&)> add = [&](const MenuItem& item) {
        text += Wide(item.caption());
        text += item.visible() ? L'v' : L'-';
        text += item.enabled() ? L'e' : L'-';
        text += L'\n';
        for (const auto& inner : item.items()) add(*inner);
    };
    for (const auto& top : form_.menus()) add(*top);
    return text;
}

HMENU FormWindow::MakeMenuBar() {
    menuBarText_ = MenuBarText();
    if (form_.menus().empty()) return nullptr;
    HMENU bar = CreateMenu();
    menuItems_.clear();
    menuIds_.clear();
    UINT nextId = kFirstMenuId;
    std::function<void(HMENU, MenuItem&)> addItems = [&](HMENU menu, MenuItem& parent) {
        for (const auto& item : parent.items()) {
            if (!item->visible()) continue;
            if (item->IsSeparator()) {
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            std::wstring text = Wide(item->caption());
            // The shortcut is shown beside the item; the model handles the key.
            if (item->shortcut().IsSet()) text += L"\t" + Wide(ShortcutText(item->shortcut()));
            const UINT flags = item->enabled() ? MF_STRING : (MF_STRING | MF_GRAYED);
            if (!item->items().empty()) {
                HMENU sub = CreatePopupMenu();
                addItems(sub, *item);
                AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str());
                continue;
            }
            const UINT id = nextId++;
            menuItems_[id] = item.get();
            menuIds_[item.get()] = id;
            AppendMenuW(menu, flags, id, text.c_str());
        }
    };
    for (const auto& top : form_.menus()) {
        if (!top->visible()) continue;
        HMENU sub = CreatePopupMenu();
        addItems(sub, *top);
        AppendMenuW(bar, (top->enabled() ? MF_STRING : MF_STRING | MF_GRAYED) | MF_POPUP,
                    reinterpret_cast<UINT_PTR>(sub), Wide(top->caption()).c_str());
    }
    return bar;
}

void FormWindow::ApplyMenuItem(MenuItem&) {
    // Enabling and showing change the bar's layout: it is laid out again.
    BuildMenus();
}

void FormWindow::OpenMenu(MenuItem& menu) {
    const int letter = AccessKeyOf(menu.caption());
    if (letter == 0) return;
    // The system's own way to open a menu by its access key.
    PostMessageW(window_, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(letter - 'A' + 'a'));
}

LRESULT FormWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages come before CreateWindowEx has returned the window.
    if (!window_) window_ = window;
    switch (message) {
        case WM_COMMAND: {
            const auto source = reinterpret_cast<HWND>(lParam);
            if (!source) {
                // A menu item (an accelerator would say 1; the model has none).
                const auto it = menuItems_.find(LOWORD(wParam));
                if (it != menuItems_.end() && HIWORD(wParam) == 0 && applying == 0) {
                    MenuItem* item = it->second;
                    Call([this, item] { form_.UserChooseMenu(*item); });
                }
                return 0;
            }
            if (ControlBinding* binding = BindingOfWindow(source)) {
                if (alive && applying == 0) binding->Command(HIWORD(wParam));
                return 0;
            }
            // IDOK and IDCANCEL from the dialog manager: Enter and Esc are
            // the model's, which has already had them.
            return 0;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            ControlBinding* binding = BindingOfWindow(item->hwndItem);
            if (binding && binding->control().kind() == ControlKind::FolderList) {
                return DrawFolderListItem(*binding, *item) ? TRUE : FALSE;
            }
            break;
        }
        case WM_CLOSE:
            // The model decides; when it unloads the form, the window hides.
            if (alive && form_.visible()) Call([this] { form_.UserClose(); });
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                FocusModelsControl();
                return 0;
            }
            break;
        case WM_SETFOCUS:
            FocusModelsControl();
            return 0;
        case WM_SETCURSOR:
            if (renderer_.busy()) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return DefDlgProcW(window, message, wParam, lParam);
}

}  // namespace schemagen
