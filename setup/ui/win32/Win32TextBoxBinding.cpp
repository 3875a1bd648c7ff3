#include "setup/ui/Utf8.h"
#include "setup/ui/win32/Win32Binding.h"

namespace schemagen {

namespace {

// A text box: the system's edit control. Typed characters reach the model
// before the edit sees them (the renderer's key handling), so the key filter
// runs before a character is inserted; the edit's own editing (Delete,
// pasting, cutting) is reported as the person's edit.
class TextBoxBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    TextBox& box() const { return static_cast<TextBox&>(control_); }

    HWND Create(HWND parent) override {
        return CreateChild(L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, parent);
    }

    std::wstring Text() const override { return Wide(box().text()); }

    void Command(WORD code) override {
        if (code != EN_CHANGE || IsApplying()) return;
        const std::wstring text = WindowText(window_);
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const std::u16string units(text.begin(), text.end());
        const int caret = CharactersInUtf16(units, end);
        Call([this, &text, caret] { form().UserEdit(box(), Narrow(text), caret); });
    }

    void AfterInput() override { SelectionFromWindow(); }

    void Apply(ControlChange change, int) override {
        switch (change) {
            case ControlChange::Caption:
                SetText(Text());
                break;
            case ControlChange::TextSelection: {
                const std::wstring text = WindowText(window_);
                const std::u16string units(text.begin(), text.end());
                const std::size_t start = Utf16UnitsOf(units, box().selStart());
                const std::size_t end = Utf16UnitsOf(units, box().selStart() + box().selLength());
                SendMessageW(window_, EM_SETSEL, start, static_cast<LPARAM>(end));
                break;
            }
            case ControlChange::Style: {
                const auto mask = static_cast<WPARAM>(box().passwordChar());
                if (static_cast<WPARAM>(SendMessageW(window_, EM_GETPASSWORDCHAR, 0, 0)) == mask) break;
                SendMessageW(window_, EM_SETPASSWORDCHAR, mask, 0);
                Redraw();
                break;
            }
            default:
                break;
        }
    }

private:
    void SelectionFromWindow() {
        if (IsApplying() || !window_) return;
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const std::wstring text = WindowText(window_);
        const std::u16string units(text.begin(), text.end());
        const int from = CharactersInUtf16(units, start);
        const int count = CharactersInUtf16(units, end) - from;
        if (from == box().selStart() && count == box().selLength()) return;
        view_.Call([this, from, count] { form().UserSelectText(box(), from, count); });
    }
};

}  // namespace

std::unique_ptr<ControlBinding> MakeTextBoxBinding(FormWindow& view, Control& control) {
    return std::make_unique<TextBoxBinding>(view, control);
}

}  // namespace schemagen
