#include "setup/ui/win32/Win32Binding.h"

namespace schemagen {

namespace {

class ButtonBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    CommandButton& button() const { return static_cast<CommandButton&>(control_); }

    HWND Create(HWND parent) override { return CreateChild(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, parent); }

    std::wstring Text() const override { return Wide(button().caption()); }
    HFONT Font() const override { return view_.font(button().bold()); }

    void Command(WORD code) override {
        if (code != BN_CLICKED) return;
        // A hidden button no person can click: its click comes from another
        // program (the merge program's completion), and runs as the program
        // calls it.
        if (!ShownInModel()) {
            view_.Call([this] { button().Click(); });
            return;
        }
        Call([this] { form().UserClick(button()); });
    }

    void Apply(ControlChange change, int) override {
        switch (change) {
            case ControlChange::Caption:
                SetText(Text());
                break;
            case ControlChange::Style: {
                HFONT font = Font();
                if (reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0)) != font) {
                    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), IsWindowVisible(window_));
                }
                // The default button's border: the dialog manager's, which
                // moves it to a button that has the focus.
                if (form().defaultButton() == &button()) {
                    SendMessageW(view_.window(), DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(window_)), 0);
                }
                break;
            }
            default:
                break;
        }
    }
};

}  // namespace

std::unique_ptr<ControlBinding> MakeCommandButtonBinding(FormWindow& view, Control& control) {
    return std::make_unique<ButtonBinding>(view, control);
}

}  // namespace schemagen
