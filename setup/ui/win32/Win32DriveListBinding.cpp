#include "setup/ui/win32/Win32Binding.h"

namespace schemagen {

namespace {

// The drives to choose from: a drop-down list. Its window reaches below the
// place by the height of the open list.
class DriveListBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    DriveList& drives() const { return static_cast<DriveList&>(control_); }

    HWND Create(HWND parent) override {
        HWND box = CreateChild(L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, parent);
        // The open list's height is the box's own item height.
        if (box && view_.built()) PlaceAgain();
        return box;
    }

    SIZE SizeFor(int width, int height) const override {
        if (!window_) return {width, height};
        const int listHeight = 8 * static_cast<int>(SendMessageW(window_, CB_GETITEMHEIGHT, 0, 0));
        return {width, height + listHeight};
    }

    void Command(WORD code) override {
        if (code != CBN_SELCHANGE) return;
        const int index = static_cast<int>(SendMessageW(window_, CB_GETCURSEL, 0, 0));
        if (index < 0 || static_cast<std::size_t>(index) >= drives().drives().size()) return;
        const std::string drive = drives().drives()[static_cast<std::size_t>(index)];
        Call([this, drive] { form().UserChooseDrive(drives(), drive); });
    }

    void Apply(ControlChange change, int) override {
        if (change == ControlChange::ItemsCleared) {
            SendMessageW(window_, CB_RESETCONTENT, 0, 0);
            for (const std::string& d : drives().drives()) {
                SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(d).c_str()));
            }
            Resync();
        } else if (change == ControlChange::ListIndex) {
            Resync();
        }
    }
    void Resync() override {
        int index = -1;
        for (std::size_t i = 0; i < drives().drives().size(); ++i) {
            if (drives().drives()[i] == drives().drive()) index = static_cast<int>(i);
        }
        SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
};

}  // namespace

std::unique_ptr<ControlBinding> MakeDriveListBinding(FormWindow& view, Control& control) {
    return std::make_unique<DriveListBinding>(view, control);
}

}  // namespace schemagen
