/*
 * Shows a model option button as a radio button and passes its clicks to the form. The mark
 * follows the model: a click only calls UserClick, and the button changes when Resync copies the
 * value.
 */
#include "setup/ui/win32/Win32Binding.h"

namespace schemagen {

namespace {

// An option button that does not select itself: the model keeps the group.
class OptionBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    OptionButton& option() const { return static_cast<OptionButton&>(control_); }

    // BS_RADIOBUTTON, unlike BS_AUTORADIOBUTTON, neither checks itself nor clears its neighbours
    // on a click.
    HWND Create(HWND parent) override { return CreateChild(L"BUTTON", BS_RADIOBUTTON | WS_TABSTOP, 0, parent); }

    std::wstring Text() const override { return Wide(option().caption()); }

    void Command(WORD code) override {
        if (code == BN_CLICKED) Call([this] { form().UserClick(option()); });
    }

    void Apply(ControlChange change, int) override {
        switch (change) {
            case ControlChange::Caption:
                SetText(Text());
                break;
            case ControlChange::Value:
                Resync();
                break;
            default:
                break;
        }
    }
    void Resync() override {
        const WPARAM state = option().value() ? BST_CHECKED : BST_UNCHECKED;
        // Sent only on a difference, which spares a needless repaint.
        if (static_cast<WPARAM>(SendMessageW(window_, BM_GETCHECK, 0, 0)) != state)
            SendMessageW(window_, BM_SETCHECK, state, 0);
    }
};

}  // namespace

std::unique_ptr<ControlBinding> MakeOptionButtonBinding(FormWindow& view, Control& control) {
    return std::make_unique<OptionBinding>(view, control);
}

}  // namespace schemagen
