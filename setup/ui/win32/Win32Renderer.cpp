#include "setup/ui/win32/Win32Renderer.h"

#include <algorithm>

#include "setup/ui/Keys.h"
#include "setup/ui/win32/Win32Binding.h"

namespace schemagen {

namespace {

bool IsKeyDown(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

bool IsCharacter(UINT message) {
    return message == WM_CHAR || message == WM_SYSCHAR;
}

// Keys whose press the model takes at once: they type no character, or a
// modifier makes them a command. The others type their character, which the
// model takes when it comes (after the keyboard layout and dead keys made it).
bool ModelTakesAtPress(UINT vk, int shiftState) {
    if (shiftState & (shift::kCtrl | shift::kAlt)) {
        // Ctrl with Alt is AltGr on many layouts: it types a character.
        return (shiftState & (shift::kCtrl | shift::kAlt)) != (shift::kCtrl | shift::kAlt);
    }
    switch (vk) {
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_BACK:
            return true;
        default:
            break;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) return false;
    return MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) == 0;
}

// What the key of a press types by the model's rules, when the model takes
// it at the press: Enter, Esc, Tab and Backspace their characters, Ctrl with
// a letter its control character, the others nothing.
int CharacterAtPress(UINT vk, int shiftState) {
    if ((shiftState & shift::kAlt) != 0) return 0;
    if ((shiftState & shift::kCtrl) != 0)
        return (vk >= 'A' && vk <= 'Z') ? static_cast<int>(vk - 'A' + 1) : 0;
    switch (vk) {
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_BACK:
            return static_cast<int>(vk);
        default:
            return 0;
    }
}

}  // namespace

Win32Renderer::Win32Renderer(ModelCall call) : call_(std::move(call)) {}

Win32Renderer::~Win32Renderer() {
    for (auto& [form, view] : views_) {
        view->alive = false;
        const_cast<Form*>(form)->SetObserver(nullptr);
    }
}

long Win32Renderer::NewFormHandle(Form& form) {
    auto view = std::make_unique<FormWindow>(*this, form);
    HWND window = view->window();
    if (!window) return 0;
    byWindow_[window] = view.get();
    views_[&form] = std::move(view);
    return ToHandle(window);
}

long Win32Renderer::NewControlHandle(Control& control) {
    // The form's window first: it is the control's parent.
    control.form().handle();
    FormWindow* view = ViewOf(control.form());
    HWND window = view ? view->AddControl(control) : nullptr;
    return ToHandle(window);
}

void Win32Renderer::HandleReleased(long handle) {
    HWND window = ToWindow(handle);
    if (!window) return;
    const auto form = byWindow_.find(window);
    if (form != byWindow_.end()) {
        FormWindow* view = form->second;
        byWindow_.erase(form);
        for (auto it = views_.begin(); it != views_.end(); ++it) {
            if (it->second.get() != view) continue;
            std::erase(shownOrder_, it->first);
            view->Retire();
            // A call of the window's may be running: the window goes once
            // the loop is back between messages.
            retired_.push_back(std::move(it->second));
            views_.erase(it);
            break;
        }
        if (calls_ == 0) ReleaseRetired();
        return;
    }
    for (auto& [f, view] : views_) {
        if (view->BindingOfWindow(window)) {
            view->RemoveControl(window);
            return;
        }
    }
}

void Win32Renderer::ReleaseRetired() {
    if (calls_ == 0) retired_.clear();
}

HWND Win32Renderer::Attach(Form& form) {
    // A window asked for before the form is shown was made with the form's
    // state of then.
    const bool madeBefore = ViewOf(form) != nullptr;
    form.handle();
    FormWindow* view = ViewOf(form);
    if (!view) return nullptr;
    if (!view->built()) {
        form.SetObserver(this);
        view->Build(madeBefore);
    }
    return view->window();
}

bool Win32Renderer::IsAttached(const Form& form) const {
    const FormWindow* view = ViewOf(form);
    return view && view->built();
}

void Win32Renderer::Present(Form& form) {
    if (FormWindow* view = ViewOf(form)) {
        Applying applying(*view);
        view->ApplyVisible();
    }
}

FormWindow* Win32Renderer::ViewOf(const Form& form) const {
    const auto it = views_.find(&form);
    return it == views_.end() ? nullptr : it->second.get();
}

FormWindow* Win32Renderer::ViewOfWindow(HWND window) const {
    if (!window) return nullptr;
    const auto it = byWindow_.find(GetAncestor(window, GA_ROOT));
    return it == byWindow_.end() ? nullptr : it->second;
}

HWND Win32Renderer::WindowOf(const Form& form) const {
    const FormWindow* view = ViewOf(form);
    return view ? view->window() : nullptr;
}

HWND Win32Renderer::WindowOf(const Control& control) const {
    const FormWindow* view = ViewOf(control.form());
    const ControlBinding* binding = view ? view->BindingOf(control) : nullptr;
    return binding ? binding->window() : nullptr;
}

HMENU Win32Renderer::MenuOf(const Form& form) const {
    const FormWindow* view = ViewOf(form);
    return view ? view->menu() : nullptr;
}

UINT Win32Renderer::CommandIdOf(const MenuItem& item) const {
    const FormWindow* view = ViewOf(item.form());
    return view ? view->CommandIdOf(item) : 0;
}

HWND Win32Renderer::TopWindow() const {
    for (auto it = shownOrder_.rbegin(); it != shownOrder_.rend(); ++it) {
        const FormWindow* view = ViewOf(**it);
        if (view && view->alive && IsWindowVisible(view->window())) return view->window();
    }
    return nullptr;
}

double Win32Renderer::DotsPerInchOf(const Form& form) const {
    const FormWindow* view = ViewOf(form);
    return view ? view->dpi() : 96.0;
}

void Win32Renderer::SetBusy(bool busy) {
    busy_ = busy;
}

void Win32Renderer::AddDialogWindow(HWND window) {
    dialogWindows_.push_back(window);
}

void Win32Renderer::RemoveDialogWindow(HWND window) {
    std::erase(dialogWindows_, window);
}

void Win32Renderer::FormChanged(Form& form, FormChange change) {
    FormWindow* view = ViewOf(form);
    if (!view || !view->built()) return;
    Applying applying(*view);
    switch (change) {
        case FormChange::Caption:
            view->ApplyCaption();
            break;
        case FormChange::Place:
            view->ApplyPlace();
            break;
        case FormChange::Visible:
            view->ApplyVisible();
            break;
        case FormChange::Focus:
            view->ApplyFocus();
            break;
        case FormChange::Menu:
            view->BuildMenus();
            break;
    }
}

void Win32Renderer::ControlChanged(Control& control, ControlChange change, int index) {
    FormWindow* view = ViewOf(control.form());
    if (!view || !view->built()) return;
    ControlBinding* binding = view->BindingOf(control);
    if (!binding) {
        // A control added to a form on the screen: its window, made now,
        // shows its whole state.
        control.handle();
        return;
    }
    Applying applying(*view);
    if (change == ControlChange::ItemInserted || change == ControlChange::ItemRemoved) {
        binding->Apply(change, index);
    } else {
        binding->ApplyCommon(change);
    }
}

void Win32Renderer::MenuChanged(MenuItem& item) {
    if (FormWindow* view = ViewOf(item.form()); view && view->built()) {
        Applying applying(*view);
        view->ApplyMenuItem(item);
    }
}

void Win32Renderer::FormDestroyed(Form& form) {
    if (FormWindow* view = ViewOf(form)) view->Retire();
}

bool Win32Renderer::PressKey(FormWindow& view, const KeyStroke& stroke, bool showsCues) {
    KeyResult result{true, nullptr};
    view.Call([&] { result = view.form().PressKey(stroke); });
    if (!view.alive) return true;
    if (result.openMenu) view.OpenMenu(*result.openMenu);
    const bool handled = result.handled || result.openMenu != nullptr;
    // A focus the keyboard moved shows its rectangle from then on.
    if (handled && showsCues) view.ShowKeyboardCues((stroke.shift & shift::kAlt) != 0);
    return handled;
}

bool Win32Renderer::PreTranslate(MSG& message) {
    const UINT type = message.message;
    if (type < WM_KEYFIRST || type > WM_KEYLAST) return false;
    FormWindow* view = ViewOfWindow(message.hwnd);
    if (!view || !view->alive || !view->built()) return false;
    // A window below a modal form takes no key, not even one queued before
    // the modal form appeared.
    if (!IsWindowEnabled(view->window())) return true;

    const auto vk = static_cast<UINT>(message.wParam);
    if (IsKeyDown(type)) {
        int shiftState = ShiftNow();
        if (type == WM_SYSKEYDOWN && (message.lParam & (1 << 29))) shiftState |= shift::kAlt;
        highSurrogate_ = 0;
        if (vk == VK_MENU) {
            swallowAltRelease_ = false;
            // Alt shows the access keys, as in every window.
            view->ShowKeyboardCues(true);
        }
        if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return false;
        if (ModelTakesAtPress(vk, shiftState)) {
            const KeyStroke stroke{static_cast<int>(vk), shiftState, CharacterAtPress(vk, shiftState)};
            const bool navigation = vk == VK_TAB || (shiftState & shift::kAlt) != 0;
            if (PressKey(*view, stroke, navigation)) {
                // Alt released after a handled access key must not open the
                // menu bar, as the window's own handling would.
                if (shiftState & shift::kAlt) swallowAltRelease_ = true;
                return true;
            }
            // The character this key may type belongs to the control's own
            // editing (paste, copy); the model has had the key.
            nextCharacterSeen_ = true;
            if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN)
                view->ShowKeyboardCues(false);
            return false;
        }
        // The character comes with WM_CHAR; the press itself goes to no
        // control, so that a button's own Space never clicks it a second time.
        keyOfNextCharacter_ = static_cast<int>(vk);
        shiftOfNextCharacter_ = shiftState;
        nextCharacterSeen_ = false;
        TranslateMessage(&message);
        return true;
    }
    if (IsCharacter(type)) {
        if (nextCharacterSeen_) {
            nextCharacterSeen_ = false;
            return false;
        }
        auto unit = static_cast<wchar_t>(message.wParam);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
            return true;
        }
        int character = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_ != 0) {
            character = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
        }
        highSurrogate_ = 0;
        const KeyStroke stroke{keyOfNextCharacter_, shiftOfNextCharacter_, character};
        return PressKey(*view, stroke, false);
    }
    if ((type == WM_KEYUP || type == WM_SYSKEYUP) && vk == VK_MENU && swallowAltRelease_) {
        swallowAltRelease_ = false;
        return true;
    }
    return false;
}

void Win32Renderer::AfterInput(const MSG& message) {
    const UINT type = message.message;
    const bool input = (type >= WM_KEYFIRST && type <= WM_KEYLAST) || type == WM_LBUTTONDOWN ||
                       type == WM_LBUTTONUP || type == WM_MOUSEMOVE || type == WM_LBUTTONDBLCLK;
    if (!input) return;
    FormWindow* view = ViewOfWindow(message.hwnd);
    if (!view || !view->alive || view->applying > 0) return;
    if (ControlBinding* binding = view->BindingOfWindow(message.hwnd)) binding->AfterInput();
}

void Win32Renderer::Dispatch(MSG& message) {
    ++calls_;
    const bool done = PreTranslate(message);
    --calls_;
    if (done) return;
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    const bool ours =
        root && (byWindow_.count(root) != 0 ||
                 std::find(dialogWindows_.begin(), dialogWindows_.end(), root) != dialogWindows_.end());
    // Characters never go to the dialog manager: it would take a letter for
    // an access key, and access keys are the model's.
    if (ours && !IsCharacter(message.message) && IsDialogMessageW(root, &message)) {
        AfterInput(message);
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    AfterInput(message);
}

}  // namespace schemagen
