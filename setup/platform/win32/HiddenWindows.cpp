#include "setup/platform/HiddenWindows.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "setup/platform/win32/Utf16.h"
#include "setup/ui/Control.h"
#include "setup/ui/Form.h"

namespace schemagen {
namespace {

HWND WindowOf(long handle) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle));
}

// A window handle in the 32 bits the model and the merge program pass: the
// system keeps its handles within them for just that.
long HandleOf(HWND window) {
    return static_cast<long>(reinterpret_cast<std::intptr_t>(window));
}

class HiddenWindows final : public WindowHandleSource {
public:
    ~HiddenWindows() override {
        for (HWND form : forms_) ::DestroyWindow(form);
    }

    long NewFormHandle(Form& form) override {
        const HWND window = ::CreateWindowExW(0, L"STATIC", win32::Widen(form.name()).c_str(), WS_OVERLAPPED,
                                              0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        if (window == nullptr) return 0;
        forms_.push_back(window);
        return HandleOf(window);
    }

    // A button for a command button, so that a click sent to it is a
    // button's click; a plain child window for the others.
    long NewControlHandle(Control& control) override {
        const HWND parent = WindowOf(control.form().handle());
        if (parent == nullptr) return 0;
        const wchar_t* kind = control.kind() == ControlKind::CommandButton ? L"BUTTON" : L"STATIC";
        const HWND window = ::CreateWindowExW(0, kind, win32::Widen(control.name()).c_str(), WS_CHILD, 0, 0,
                                              0, 0, parent, nullptr, nullptr, nullptr);
        return window ? HandleOf(window) : 0;
    }

    void HandleReleased(long handle) override {
        const HWND window = WindowOf(handle);
        for (auto it = forms_.begin(); it != forms_.end(); ++it) {
            if (*it == window) {
                forms_.erase(it);
                break;
            }
        }
        if (window != nullptr && ::IsWindow(window)) ::DestroyWindow(window);
    }

private:
    std::vector<HWND> forms_;
};

}  // namespace

std::unique_ptr<WindowHandleSource> MakeHiddenWindows() {
    return std::make_unique<HiddenWindows>();
}

}  // namespace schemagen
