#include "setup/ui/win32/Win32Binding.h"

#include <commctrl.h>

#include "setup/ui/Utf8.h"

namespace schemagen {

std::wstring Wide(const std::string& text) {
    const std::u16string units = ToUtf16(text);
    return std::wstring(units.begin(), units.end());
}

std::string Narrow(const std::wstring& text) {
    return FromUtf16(std::u16string(text.begin(), text.end()));
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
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
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            out += L"\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

int ShiftNow() {
    int s = shift::kNone;
    if (GetKeyState(VK_SHIFT) < 0) s |= shift::kShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= shift::kCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= shift::kAlt;
    return s;
}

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
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = ProgramInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}

// ---- ControlBinding

ControlBinding::~ControlBinding() {
    if (window_ && IsWindow(window_)) {
        RemoveWindowSubclass(window_, &ControlBinding::SubclassProc, 1);
        DestroyWindow(window_);
    }
}

HWND ControlBinding::CreateChild(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent) {
    window_ = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(view_.NextControlId())),
                              ProgramInstance(), nullptr);
    if (!window_) return nullptr;
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(view_.font(false)), FALSE);
    SetWindowSubclass(window_, &ControlBinding::SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
    return window_;
}

LRESULT CALLBACK ControlBinding::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR, DWORD_PTR self) {
    auto* binding = reinterpret_cast<ControlBinding*>(self);
    FormWindow& view = binding->view_;
    switch (message) {
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, &ControlBinding::SubclassProc, 1);
            binding->window_ = nullptr;
            return DefSubclassProc(window, message, wParam, lParam);
        case WM_SETCURSOR:
            if (view.renderer().busy()) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_SETFOCUS: {
            const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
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
    return DefSubclassProc(window, message, wParam, lParam);
}

SIZE ControlBinding::MeasureText(const std::wstring& text, UINT format) const {
    SIZE size{0, 0};
    HDC dc = GetDC(window_);
    if (!dc) return size;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window_, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    size.cx = r.right - r.left;
    size.cy = r.bottom - r.top;
    return size;
}

void ControlBinding::Call(const std::function<void()>& f) {
    view_.Call(f);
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
        case ControlChange::Place: {
            const Place& p = control_.place();
            if (SizesToContent()) {
                SetWindowPos(window_, nullptr, view_.Px(p.left), view_.Px(p.top), 0, 0,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
            } else {
                SetWindowPos(window_, nullptr, view_.Px(p.left), view_.Px(p.top), view_.Px(p.width),
                             view_.Px(p.height), SWP_NOZORDER | SWP_NOACTIVATE);
            }
            Placed();
            break;
        }
        case ControlChange::Enabled:
            EnableWindow(window_, control_.enabled());
            break;
        case ControlChange::Visible:
            ShowWindow(window_, ShownInModel() ? SW_SHOWNA : SW_HIDE);
            // The controls a frame holds show and hide with it.
            if (control_.kind() == ControlKind::Frame) {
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

void ControlBinding::ApplyAll() {
    for (ControlChange change : kWholeControlState) ApplyCommon(change);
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
    return nullptr;
}

}  // namespace schemagen
