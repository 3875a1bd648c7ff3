/*
 * Runs the folder picker for its callers and copies the chosen folder to where it belongs. Both
 * functions prepare the caption and the Create Directory button before ShowModal, then look at
 * dirPickResult, and take CurrentDir only when it is set, so a cancelled picker changes no field
 * or folder.
 */
#include "setup/picker/PickerCallers.h"

namespace schemagen {

namespace {

// Shows Create Directory again however the showing ends.
class CreateDirHidden {
public:
    explicit CreateDirHidden(DirSeek& picker) : picker_(picker) { picker_.btnCreateDir.SetVisible(false); }
    ~CreateDirHidden() { picker_.btnCreateDir.SetVisible(true); }
    CreateDirHidden(const CreateDirHidden&) = delete;
    CreateDirHidden& operator=(const CreateDirHidden&) = delete;

private:
    DirSeek& picker_;
};

}  // namespace

void BrowseForFolder(DirSeek& picker, UiHost& host, TextBox& field, const std::string& title) {
    host.SetBusyPointer(true);
    // A folder that cannot be shown leaves the picker where it was.
    picker.ShowFolder(field.text());
    picker.SetCaption(title);
    picker.btnCreateDir.SetVisible(true);
    picker.ShowModal();
    if (picker.state().dirPickResult) field.SetText(picker.CurrentDir.text());
}

void InputDirectoryOverride(SetupState& state, DirSeek& picker, UiHost& host, MouseButton button, int shift,
                            const std::function<void()>& switchToDemo) {
    // Other bits in shift are masked off first, so they cannot spoil the match; Ctrl with Shift
    // leaves two bits and is refused.
    const int held = shift & (shift::kShift | shift::kCtrl | shift::kAlt);
    if (button != MouseButton::Right || held != shift::kCtrl) return;

    host.SetBusyPointer(true);
    picker.SetCaption(kInputFolderTitle);
    // Lives to the end of the function, so the button comes back on the early return for Cancel as
    // well as after the notice.
    const CreateDirHidden hidden(picker);
    picker.ShowModal();
    if (!state.dirPickResult) return;

    state.dataDir = picker.CurrentDir.text();
    state.scriptsDir = picker.CurrentDir.text();
    if (switchToDemo) switchToDemo();
    host.ShowMessage(
        {"NOTICE!",
         "This assumes that both your input .DB data files AND input .LWS script files now reside in " +
             state.dataDir,
         MessageIcon::Exclamation, MessageButtons::Ok});
}

}  // namespace schemagen
