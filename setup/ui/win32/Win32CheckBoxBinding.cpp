#include "setup/ui/win32/Win32Binding.h"

namespace schemagen {

namespace {

// A check box that does not check itself: the model decides its value.
class CheckBoxBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    CheckBox& check() const { return static_cast<CheckBox&>(control_); }

    HWND Create(HWND parent) override { return CreateChild(L"BUTTON", BS_3STATE | WS_TABSTOP, 0, parent); }

    std::wstring Text() const override { return Wide(check().caption()); }

    void Command(WORD code) override {
        if (code == BN_CLICKED) Call([this] { form().UserClick(check()); });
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
        const CheckValue v = check().value();
        const WPARAM state = v == CheckValue::Checked  ? BST_CHECKED
                             : v == CheckValue::Grayed ? BST_INDETERMINATE
                                                       : BST_UNCHECKED;
        if (static_cast<WPARAM>(SendMessageW(window_, BM_GETCHECK, 0, 0)) != state)
            SendMessageW(window_, BM_SETCHECK, state, 0);
    }
};

}  // namespace

std::unique_ptr<ControlBinding> MakeCheckBoxBinding(FormWindow& view, Control& control) {
    return std::make_unique<CheckBoxBinding>(view, control);
}

}  // namespace schemagen
