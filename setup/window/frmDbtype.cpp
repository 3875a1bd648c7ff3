/*
 * Asks for the target database type and leaves the answer in the shared SetupState. Load fills the
 * list from PlatformTable, OK and a double-click both go through Choose, and Cancel only sets a
 * flag. Both ways out hide the form, and the caller reads the outcome once ShowModal returns.
 */
#include "setup/window/frmDbtype.h"

#include <string>

#include "setup/state/PlatformProfile.h"

namespace schemagen {

frmDbtype::frmDbtype(UiApp& app, SetupState& state) : Form(app, "frmDbtype"), state_(state) {
    SetCaption("Database Setup");
    SetPlace({2565, 2340, 4170, 4755});
    SetBorderStyle(BorderStyle::FixedToolWindow);
    SetControlBox(false);
    SetShowInTaskbar(false);

    Frame1.SetCaption("Select Target Database Type");
    Frame1.SetPlace({480, 480, 3135, 3015});
    lstDbType.SetContainer(&Frame1);
    lstDbType.SetPlace({600, 600, 1935, 2010});
    btnOk.SetCaption("OK");
    btnOk.SetPlace({480, 3720, 1290, 465});
    btnCancel.SetCaption("Cancel");
    btnCancel.SetPlace({2280, 3735, 1350, 435});
    SetDefaultButton(&btnOk);
    SetCancelButton(&btnCancel);

    btnOk.onClick = [this] { Choose(); };
    lstDbType.onDblClick = [this] { Choose(); };
    btnCancel.onClick = [this] {
        cancelled_ = true;
        Hide();
    };
}

void frmDbtype::Load() {
    lstDbType.Clear();
    for (const PlatformProfile& row : PlatformTable()) lstDbType.AddItem(std::string(row.dbTypeValue));
    lstDbType.SetListIndex(0);
}

void frmDbtype::Choose() {
    // With nothing selected there is nothing to choose.
    if (lstDbType.listIndex() < 0) return;
    // The list shows each row's dbTypeValue unchanged, so the selected text can be stored as it
    // is.
    state_.toolsDbType = lstDbType.SelectedText();
    chosen_ = true;
    Hide();
}

}  // namespace schemagen
