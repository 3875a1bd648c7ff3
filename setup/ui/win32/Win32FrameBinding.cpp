#include "setup/ui/win32/Win32Binding.h"

namespace schemagen {

namespace {

// A frame: a group box whose controls are its child windows. What they tell
// their parent goes on to the form's window, where the bindings hear it.
class FrameBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    HWND Create(HWND parent) override {
        return CreateChild(L"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT, parent);
    }

    std::wstring Text() const override { return Wide(static_cast<const Frame&>(control_).caption()); }

    void Apply(ControlChange change, int) override {
        if (change == ControlChange::Caption) SetText(Text());
    }

    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        switch (message) {
            case WM_ERASEBKGND: {
                // A group box paints its border and caption only; the form
                // clips its children, so the inside is the frame's to fill.
                RECT r;
                GetClientRect(window_, &r);
                FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
                result = TRUE;
                return true;
            }
            case WM_COMMAND:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_DRAWITEM:
            case WM_MEASUREITEM:
                result = SendMessageW(view_.window(), message, wParam, lParam);
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

std::unique_ptr<ControlBinding> MakeFrameBinding(FormWindow& view, Control& control) {
    return std::make_unique<FrameBinding>(view, control);
}

}  // namespace schemagen
