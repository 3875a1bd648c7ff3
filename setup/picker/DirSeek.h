#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "setup/picker/FolderAccessSource.h"
#include "setup/platform/FolderAccess.h"
#include "setup/state/SetupState.h"
#include "setup/ui/Form.h"

namespace schemagen {

// The help topic of the picker windows, from the program's title: "CD-ROM"
// gives 1000, "Database" 2000, "Workstation" 3000, a later match winning.
int HelpTopicForTitle(std::string_view title);

// The directory picker: a drive list, a folder list, the folder as text, OK,
// Cancel and Create Directory. It lives for the whole run: OK, Cancel and
// the close box hide it, so it keeps its drive, folder, text, title and the
// Create Directory button's visibility between showings. How it was closed
// last is state.dirPickResult; on OK the chosen folder is CurrentDir's text.
//
// Folder texts are native paths; a relative text is taken below the folder
// the list shows, and the list keeps every folder in normal form.
class DirSeek : public Form {
public:
    static constexpr const char* kDesignTitle = "Select Directory";

    DirSeek(UiApp& app, SetupState& state, FolderAccess& folders);

    SetupState& state() const { return state_; }
    FolderAccess& folders() const { return folders_; }

    // The text as an absolute folder path, relative texts below the folder shown.
    std::string ResolveFolder(std::string_view text) const;
    // Points the folder list at a folder given as text; on failure nothing
    // changes and the reason is returned.
    std::optional<FolderError> ShowFolder(std::string_view text);

    const std::string& lastGoodDir() const { return lastGoodDir_; }
    const std::string& lastGoodDrive() const { return lastGoodDrive_; }

private:
    // Before the controls: the folder list reads through source_.
    SetupState& state_;
    FolderAccess& folders_;
    FolderAccessSource source_;

public:
    // Controls, in tab order.
    Label& lblDrive = Add<Label>("lblDrive");
    DriveList& Drive1 = Add<DriveList>("Drive1");
    Label& lblDirectory = Add<Label>("lblDirectory");
    TextBox& CurrentDir = Add<TextBox>("CurrentDir");
    FolderList& Dir1 = Add<FolderList>("Dir1", source_);
    CommandButton& Exit = Add<CommandButton>("Exit");
    CommandButton& btnCancel = Add<CommandButton>("btnCancel");
    CommandButton& btnCreateDir = Add<CommandButton>("btnCreateDir");

    // What the picker does when it becomes active: on each showing, and again
    // when the create-folder dialog has closed.
    void Activate();

protected:
    void Load() override;

private:
    void LayOut();
    void FolderChanged();
    void DriveChanged();
    // Sets the drive list to the drive of the folder shown, without reading it again.
    void FollowFolder();
    void Ok();
    void Cancel();
    void CreateDirectory();

    std::string lastGoodDir_;
    std::string lastGoodDrive_;
    // The folder last shown on each drive: where choosing the drive opens it.
    std::map<std::string, std::string> driveFolders_;
    bool followingFolder_ = false;
};

}  // namespace schemagen
