#include "setup/picker/DirSeek.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "setup/picker/frmCreateDir.h"
#include "setup/platform/PathStyle.h"
#include "setup/ui/UiHost.h"

namespace schemagen {

int HelpTopicForTitle(std::string_view title) {
    int topic = 0;
    if (title.find("CD-ROM") != std::string_view::npos) topic = 1000;
    if (title.find("Database") != std::string_view::npos) topic = 2000;
    if (title.find("Workstation") != std::string_view::npos) topic = 3000;
    return topic;
}

DirSeek::DirSeek(UiApp& app, SetupState& state, FolderAccess& folders)
    : Form(app, "DirSeek"), state_(state), folders_(folders), source_(folders) {
    LayOut();

    Dir1.onChange = [this] { FolderChanged(); };
    Drive1.onChange = [this] { DriveChanged(); };
    Drive1.onGotFocus = [this] { lastGoodDrive_ = Drive1.drive(); };
    CurrentDir.onGotFocus = [this] { lastGoodDir_ = CurrentDir.text(); };
    Exit.onClick = [this] { Ok(); };
    btnCancel.onClick = [this] { Cancel(); };
    btnCreateDir.onClick = [this] { CreateDirectory(); };
    onActivate = [this] { Activate(); };
    // The close box is Cancel: the picker is hidden, never discarded.
    onQueryUnload = [this](CloseReason reason) {
        if (reason != CloseReason::User) return true;
        Cancel();
        return false;
    };

    // The first opening shows the process's current folder; the root of its
    // drive when that cannot be read.
    Drive1.SetDrives(folders_.Drives());
    const std::string current = folders_.CurrentFolder();
    if (ShowFolder(current).has_value()) ShowFolder(FolderRoot(PathStyle::Native(), current));
    FollowFolder();
    lastGoodDrive_ = Drive1.drive();
    CurrentDir.SetText(Dir1.path());
    lastGoodDir_ = CurrentDir.text();
}

void DirSeek::LayOut() {
    SetCaption(kDesignTitle);
    SetPlace({2580, 900, 4425, 4545});
    SetBorderStyle(BorderStyle::FixedDialog);
    SetShowInTaskbar(false);

    lblDrive.SetCaption("Drive:");
    lblDrive.SetPlace({135, 195, 0, 0});
    lblDrive.SetAutoSize(true);
    lblDrive.SetLabelFor(Drive1);
    Drive1.SetPlace({1065, 135, 3195, 315});
    lblDirectory.SetCaption("Directory:");
    lblDirectory.SetPlace({120, 660, 0, 0});
    lblDirectory.SetAutoSize(true);
    lblDirectory.SetLabelFor(CurrentDir);
    CurrentDir.SetPlace({1080, 600, 3195, 315});
    Dir1.SetPlace({120, 1140, 1935, 3180});
    Exit.SetCaption("&OK");
    Exit.SetPlace({2385, 1920, 1830, 495});
    btnCancel.SetCaption("Cancel");
    btnCancel.SetPlace({2385, 2640, 1830, 495});
    btnCreateDir.SetCaption("&Create Directory...");
    btnCreateDir.SetPlace({2385, 3810, 1830, 495});
    for (CommandButton* button : {&Exit, &btnCancel, &btnCreateDir}) button->SetBold(true);
    SetDefaultButton(&Exit);
    SetCancelButton(&btnCancel);
}

void DirSeek::Load() {
    SetHelpContext(HelpTopicForTitle(kProgramTitle));
}

std::string DirSeek::ResolveFolder(std::string_view text) const {
    return AbsoluteFolderPath(PathStyle::Native(),
                              Dir1.path().empty() ? folders_.CurrentFolder() : Dir1.path(), text);
}

std::optional<FolderError> DirSeek::ShowFolder(std::string_view text) {
    if (Dir1.SetPath(ResolveFolder(text))) return std::nullopt;
    if (source_.lastError()) return source_.lastError();
    return FolderError{EIO, std::generic_category().message(EIO)};
}

void DirSeek::Activate() {
    // Media may have come or gone since the last showing.
    Drive1.SetDrives(folders_.Drives());
    FollowFolder();
    CurrentDir.SetText(Dir1.path());
    lastGoodDir_ = CurrentDir.text();
    host().SetBusyPointer(false);
    host().ProcessEvents();
}

void DirSeek::FolderChanged() {
    CurrentDir.SetText(Dir1.path());
    FollowFolder();
}

void DirSeek::FollowFolder() {
    const std::string drive = DriveOfFolder(PathStyle::Native(), Drive1.drives(), Dir1.path());
    if (drive.empty()) return;
    driveFolders_[drive] = Dir1.path();
    followingFolder_ = true;
    Drive1.SetDrive(drive);
    followingFolder_ = false;
    // The drive of the folder shown is one that could be read.
    lastGoodDrive_ = drive;
}

void DirSeek::DriveChanged() {
    if (followingFolder_) return;
    const std::string drive = Drive1.drive();
    // A drive opens at the folder last shown on it, else at its top.
    const auto remembered = driveFolders_.find(drive);
    std::optional<FolderError> error =
        ShowFolder(remembered != driveFolders_.end() ? remembered->second : drive);
    if (error && remembered != driveFolders_.end()) error = ShowFolder(drive);
    if (!error) {
        CurrentDir.SetText(Dir1.path());
        lastGoodDrive_ = drive;
        return;
    }
    host().ShowMessage({kProgramTitle, "Drive " + Drive1.drive() + "  " + error->text,
                        MessageIcon::Exclamation, MessageButtons::Ok});
    // Back to the drive that worked; the list never left its folder.
    followingFolder_ = true;
    const bool restored = Drive1.SetDrive(lastGoodDrive_);
    followingFolder_ = false;
    if (!restored) FollowFolder();
}

void DirSeek::Ok() {
    const std::string text = CurrentDir.text();
    const std::string folder = ResolveFolder(text);
    // "*" and "?" are plain characters in a name here: a pattern is never
    // expanded, so it passes only where a folder has that very name.
    if (!text.empty() && folders_.IsFolder(folder)) {
        // The caller reads the list's own form of the folder; when the list
        // cannot show it, the full path all the same, never a relative text.
        ShowFolder(folder);
        CurrentDir.SetText(folder);
        state_.dirPickResult = true;
        Hide();
        return;
    }
    host().ShowMessage(
        {"Directory Error", text + " is not a valid directory", MessageIcon::Stop, MessageButtons::Ok});
    CurrentDir.SetText(lastGoodDir_);
}

void DirSeek::Cancel() {
    state_.dirPickResult = false;
    Hide();
}

void DirSeek::CreateDirectory() {
    {
        frmCreateDir dialog(app(), *this);
        dialog.SetCurrentFolder(CurrentDir.text());
        dialog.ShowModal();
    }
    Activate();
}

}  // namespace schemagen
