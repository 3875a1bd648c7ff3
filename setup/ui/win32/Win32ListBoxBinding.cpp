/*
 * Mirrors the model's list in a system list box and reports the user's choices back. Model changes
 * come in through Apply, which edits or refills the rows and then calls Resync, so the model's
 * index decides the selected row. The user's clicks come in through Command and go to the form.
 */
#include "setup/ui/win32/Win32Binding.h"

namespace schemagen {

namespace {

// A list box. The model keeps a sorted list's order and says where an item
// went, so the system's list inserts at that place and never sorts itself.
class ListBoxBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    ListBox& list() const { return static_cast<ListBox&>(control_); }

    HWND Create(HWND parent) override {
        return CreateChild(L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
                           parent);
    }

    void Command(WORD code) override {
        const int row = static_cast<int>(SendMessageW(window_, LB_GETCURSEL, 0, 0));
        if (code == LBN_SELCHANGE) {
            // A negative row means no selection, and a row the model already has selected is no
            // news to the form.
            if (row < 0 || row == list().listIndex()) return;
            Call([this, row] { form().UserSelect(list(), row); });
        } else if (code == LBN_DBLCLK) {
            Call([this, row] { form().UserDoubleClick(list(), row); });
        }
    }

    void Apply(ControlChange change, int index) override {
        switch (change) {
            case ControlChange::ItemInserted:
                SendMessageW(window_, LB_INSERTSTRING, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(Wide(list().List(index)).c_str()));
                Resync();
                break;
            case ControlChange::ItemRemoved:
                SendMessageW(window_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
                Resync();
                break;
            case ControlChange::ItemsCleared:
                // The change can also leave the model with items, hence the refill below; with
                // both lists empty there is nothing to repaint.
                if (list().items().empty() && SendMessageW(window_, LB_GETCOUNT, 0, 0) == 0) break;
                // Drawing is off while the rows are replaced, so the half-filled list does not
                // show.
                SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
                SendMessageW(window_, LB_RESETCONTENT, 0, 0);
                for (const std::string& item : list().items()) {
                    SendMessageW(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
                }
                SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
                Redraw();
                Resync();
                break;
            case ControlChange::ListIndex:
                Resync();
                break;
            default:
                break;
        }
    }
    void Resync() override {
        // LB_SETCURSEL also scrolls the row into view, so it is sent only on a difference. An
        // index of -1 clears the selection.
        if (SendMessageW(window_, LB_GETCURSEL, 0, 0) != list().listIndex()) {
            SendMessageW(window_, LB_SETCURSEL, static_cast<WPARAM>(list().listIndex()), 0);
        }
    }
};

}  // namespace

std::unique_ptr<ControlBinding> MakeListBoxBinding(FormWindow& view, Control& control) {
    return std::make_unique<ListBoxBinding>(view, control);
}

}  // namespace schemagen
