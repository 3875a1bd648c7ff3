#include <algorithm>

#include "setup/ui/Text.h"
#include "setup/ui/win32/Win32Binding.h"

namespace schemagen {

namespace {

class LabelBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    Label& label() const { return static_cast<Label&>(control_); }

    // SS_NOTIFY: the label takes the mouse (its MouseUp and Click). The
    // static draws the caption's "&" as the access key's underline.
    HWND Create(HWND parent) override { return CreateChild(L"STATIC", SS_LEFT | SS_NOTIFY, 0, parent); }

    std::wstring Text() const override { return LineBreaks(Wide(label().caption())); }

    // A label that sizes to its text takes the text's size. A label one line
    // high shows its caption on that line: when the caption is longer than
    // the place, the label reaches further to the right instead of wrapping
    // into a line it cannot show.
    SIZE SizeFor(int width, int height) const override {
        const std::wstring text = Text();
        if (label().autoSize()) {
            const SIZE size = MeasureText(text, DT_LEFT | DT_EXPANDTABS);
            return {size.cx + Border(), size.cy + Border()};
        }
        if (label().caption().find('\r') != std::string::npos) return {width, height};
        const SIZE line = MeasureText(text, DT_SINGLELINE);
        if (height >= 2 * line.cy) return {width, height};
        return {std::max(width, static_cast<int>(line.cx) + Border() + 2), height};
    }

    LONG_PTR KindStyle() const override {
        const LONG_PTR type = label().alignment() == Alignment::Center  ? SS_CENTER
                              : label().alignment() == Alignment::Right ? SS_RIGHT
                              : label().autoSize()                      ? SS_LEFTNOWORDWRAP
                                                                        : SS_LEFT;
        return type | (label().bordered() ? SS_SUNKEN : 0);
    }
    LONG_PTR KindStyleMask() const override { return SS_TYPEMASK | SS_SUNKEN; }

    void Apply(ControlChange change, int) override {
        switch (change) {
            case ControlChange::Caption:
                if (SetText(Text())) PlaceAgain();
                break;
            case ControlChange::Style:
                // Alignment, border and sizing to the text.
                if (!Restyle()) PlaceAgain();
                break;
            default:
                break;
        }
    }

    // Mouse-up reports the button and the modifiers, then a left button's
    // release over the label clicks it.
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        MouseButton button = MouseButton::Left;
        switch (message) {
            case WM_LBUTTONUP:
                break;
            case WM_RBUTTONUP:
                button = MouseButton::Right;
                break;
            case WM_MBUTTONUP:
                button = MouseButton::Middle;
                break;
            default:
                return false;
        }
        if (IsApplying()) return false;
        const int x = PixelsToTwips(static_cast<short>(LOWORD(lParam)), view_.dpi());
        const int y = PixelsToTwips(static_cast<short>(HIWORD(lParam)), view_.dpi());
        int shiftState = 0;
        if (wParam & MK_SHIFT) shiftState |= shift::kShift;
        if (wParam & MK_CONTROL) shiftState |= shift::kCtrl;
        if (GetKeyState(VK_MENU) < 0) shiftState |= shift::kAlt;
        Call([&] { form().UserMouseUp(control_, button, shiftState, x, y); });
        RECT client;
        GetClientRect(window_, &client);
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (view_.alive && button == MouseButton::Left && PtInRect(&client, at)) {
            Call([&] { form().UserClick(control_); });
        }
        result = 0;
        return true;
    }

private:
    int Border() const { return label().bordered() ? 2 * GetSystemMetrics(SM_CXEDGE) : 0; }
};

}  // namespace

std::unique_ptr<ControlBinding> MakeLabelBinding(FormWindow& view, Control& control) {
    return std::make_unique<LabelBinding>(view, control);
}

}  // namespace schemagen
