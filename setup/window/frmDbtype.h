#pragma once

#include "setup/state/SetupState.h"
#include "setup/ui/Form.h"

namespace schemagen {

// The platform choice dialog: the ten DBType values, the first selected. OK
// (Enter, or a double-click on an item) leaves the selected value in
// toolsDbType and closes; Cancel (Esc) closes it cancelled, after which the
// caller ends the program. The window offers no close box.
class frmDbtype : public Form {
public:
    frmDbtype(UiApp& app, SetupState& state);

    // How the dialog was closed.
    bool chosen() const { return chosen_; }
    bool cancelled() const { return cancelled_; }

    Frame& Frame1 = Add<Frame>("Frame1");
    ListBox& lstDbType = Add<ListBox>("lstDbType", false);
    CommandButton& btnOk = Add<CommandButton>("btnOk");
    CommandButton& btnCancel = Add<CommandButton>("btnCancel");

protected:
    void Load() override;

private:
    void Choose();

    SetupState& state_;
    bool chosen_ = false;
    bool cancelled_ = false;
};

}  // namespace schemagen
