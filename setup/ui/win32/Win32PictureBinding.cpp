/*
 * Loads a bitmap resource by the model's picture number, shows it in a static control and reports
 * clicks to the form. The binding owns the bitmap: Apply swaps it on a style change, and the
 * destructor deletes the last one.
 */
#include "setup/ui/win32/Win32Binding.h"
#include "setup/ui/win32/Win32Resources.h"

namespace schemagen {

namespace {

// A picture from the program's resources, drawn to the control's size.
class PictureBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    ~PictureBinding() override {
        if (bitmap_) DeleteObject(bitmap_);
    }
    Picture& picture() const { return static_cast<Picture&>(control_); }

    HWND Create(HWND parent) override {
        return CreateChild(L"STATIC", SS_BITMAP | SS_REALSIZECONTROL | SS_NOTIFY, 0, parent);
    }

    void Command(WORD code) override {
        if (code == STN_CLICKED) Call([this] { form().UserClick(picture()); });
    }

    void Apply(ControlChange change, int) override {
        if (change != ControlChange::Style) return;
        HBITMAP next = nullptr;
        // Number 0 means no picture: next stays null, which empties the static, as a failed load
        // does too.
        if (picture().picture() != 0) {
            next = static_cast<HBITMAP>(
                LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(kPictureResourceBase + picture().picture()),
                           IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
        }
        // The static gets the new bitmap before the old one is deleted, so it is not left drawing
        // from a deleted handle.
        SendMessageW(window_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(next));
        if (bitmap_) DeleteObject(bitmap_);
        bitmap_ = next;
        // The static keeps its size: the place is the model's.
        PlaceAgain();
    }

private:
    HBITMAP bitmap_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakePictureBinding(FormWindow& view, Control& control) {
    return std::make_unique<PictureBinding>(view, control);
}

}  // namespace schemagen
