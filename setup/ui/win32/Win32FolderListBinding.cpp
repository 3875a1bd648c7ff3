#include "setup/ui/win32/Win32Binding.h"

namespace schemagen {

namespace {

// The folder list: the chain of folders down to the current one, then its
// subfolders, indented by depth, each with a folder drawn before its name
// (open for the chain, closed for the subfolders).
class FolderListBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    FolderList& folders() const { return static_cast<FolderList&>(control_); }

    HWND Create(HWND parent) override {
        HWND list = CreateChild(
            L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP,
            WS_EX_CLIENTEDGE, parent);
        // An owner-drawn list takes no item height from its font.
        if (list) SendMessageW(list, LB_SETITEMHEIGHT, 0, MeasureText(L"Ag", DT_SINGLELINE).cy + 2);
        return list;
    }

    void Command(WORD code) override {
        const int row = static_cast<int>(SendMessageW(window_, LB_GETCURSEL, 0, 0));
        if (code == LBN_SELCHANGE) {
            if (row < 0 || row == folders().listIndex()) return;
            Call([this, row] { form().UserSelect(folders(), row); });
        } else if (code == LBN_DBLCLK) {
            Call([this, row] { form().UserDoubleClick(folders(), row); });
        }
    }

    void Apply(ControlChange change, int) override {
        if (change == ControlChange::ItemsCleared) {
            SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
            SendMessageW(window_, LB_RESETCONTENT, 0, 0);
            for (const FolderList::Entry& e : folders().entries()) {
                SendMessageW(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(e.shownName).c_str()));
            }
            SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
            Redraw();
            Resync();
        } else if (change == ControlChange::ListIndex) {
            Resync();
        }
    }
    void Resync() override {
        if (SendMessageW(window_, LB_GETCURSEL, 0, 0) != folders().listIndex()) {
            SendMessageW(window_, LB_SETCURSEL, static_cast<WPARAM>(folders().listIndex()), 0);
        }
    }

    // The list's parent draws its items: the form's window hands the
    // drawing back here.
    bool Draw(const DRAWITEMSTRUCT& item) {
        if (item.itemID == static_cast<UINT>(-1)) {
            if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
            return true;
        }
        const auto& entries = folders().entries();
        if (item.itemID >= entries.size()) return true;
        const FolderList::Entry& e = entries[item.itemID];
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        const int height = item.rcItem.bottom - item.rcItem.top;
        const int indent = e.depth * height / 2 + 2;
        RECT glyph{item.rcItem.left + indent, item.rcItem.top + 2, item.rcItem.left + indent + height + 2,
                   item.rcItem.bottom - 2};
        DrawFolder(item.hDC, glyph, static_cast<int>(item.itemID) <= folders().listIndex());
        RECT text = item.rcItem;
        text.left = glyph.right + 3;
        SetBkMode(item.hDC, TRANSPARENT);
        SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextW(item.hDC, Wide(e.shownName).c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
        return true;
    }

private:
    static void DrawFolder(HDC dc, const RECT& r, bool open) {
        HBRUSH fill = CreateSolidBrush(open ? RGB(255, 255, 160) : RGB(240, 200, 80));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 96, 0));
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        const int tab = (r.right - r.left) / 3;
        Rectangle(dc, r.left, r.top, r.left + tab, r.top + 3);
        Rectangle(dc, r.left, r.top + 2, r.right, r.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(fill);
        DeleteObject(pen);
    }
};

}  // namespace

std::unique_ptr<ControlBinding> MakeFolderListBinding(FormWindow& view, Control& control) {
    return std::make_unique<FolderListBinding>(view, control);
}

bool DrawFolderListItem(ControlBinding& binding, const DRAWITEMSTRUCT& item) {
    return static_cast<FolderListBinding&>(binding).Draw(item);
}

}  // namespace schemagen
