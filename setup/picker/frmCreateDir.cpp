/*
 * Asks for a name and makes a folder of that name, leaning on the picker that opened it for
 * resolving paths, reaching the disk and showing the result. The picker passes in its folder text
 * before showing the dialog. OK resolves that text, joins the name to it, creates the folder and
 * moves the picker's list there; a failure at either of the last two steps shows a message and
 * leaves the dialog open.
 */
#include "setup/picker/frmCreateDir.h"

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "setup/picker/DirSeek.h"
#include "setup/ui/UiHost.h"

namespace schemagen {

std::string NewFolderPath(const PathStyle& style, std::string_view folder, std::string_view name) {
    const char separator = style.separator;
    if (style.IsPosix()) {
        if (!name.empty() && name.front() == separator) return std::string(name);
    } else if (!folder.empty() && folder.front() == separator) {
        return std::string(name);
    }
    std::string path(folder);
    // The empty test guards back(), which needs at least one character. On POSIX "/srv" and "data"
    // give "/srv/data", "/" gives "/data", and an empty folder also gives "/data".
    if (path.empty() || path.back() != separator) path += separator;
    path += name;
    return path;
}

frmCreateDir::frmCreateDir(UiApp& app, DirSeek& picker) : Form(app, "frmCreateDir"), picker_(picker) {
    SetCaption("Create Directory");
    SetPlace({1650, 2340, 6270, 1650});
    SetBorderStyle(BorderStyle::FixedDialog);
    SetShowInTaskbar(false);

    lblCurrDir.SetCaption("Current Directory:");
    lblCurrDir.SetPlace({90, 180, 0, 0});
    lblCurrDir.SetAutoSize(true);
    // Two lines up to the buttons: a long path wraps instead of running under them.
    lblCurDirName.SetPlace({1875, 180, 2775, 450});
    lblName.SetCaption("&Name:");
    lblName.SetPlace({75, 750, 0, 0});
    lblName.SetAutoSize(true);
    lblName.SetLabelFor(txtCurDirName);
    txtCurDirName.SetPlace({705, 705, 3300, 315});
    btnOk.SetCaption("OK");
    btnOk.SetPlace({4740, 150, 1215, 495});
    btnCancel.SetCaption("Cancel");
    btnCancel.SetPlace({4740, 840, 1215, 495});
    btnOk.SetBold(true);
    btnCancel.SetBold(true);
    SetDefaultButton(&btnOk);
    SetCancelButton(&btnCancel);

    btnOk.onClick = [this] { Create(); };
    btnCancel.onClick = [this] { RequestClose(CloseReason::Code); };
}

void frmCreateDir::Load() {
    // Chosen from the program's title, not this dialog's caption, so picker and dialog share one
    // topic.
    SetHelpContext(HelpTopicForTitle(kProgramTitle));
}

void frmCreateDir::SetCurrentFolder(std::string folder) {
    std::string caption;
    for (const char c : folder) {
        // A label takes a single "&" as an access key mark, so "R&D" is passed as "R&&D". The
        // doubled form is for display; currentFolder_ keeps the plain text, from which the path is
        // built.
        if (c == '&') caption += '&';
        caption += c;
    }
    currentFolder_ = std::move(folder);
    lblCurDirName.SetCaption(std::move(caption));
}

void frmCreateDir::Create() {
    // The picker's text may have been typed: a relative one (or none) means
    // the folder the list shows, or one below it.
    const std::string folder = picker_.ResolveFolder(currentFolder_);
    const std::string path = NewFolderPath(PathStyle::Native(), folder, txtCurDirName.text());
    // Number 13 with text "denied" for /srv/data reads "Error creating directory : /srv/data",
    // then "13 : denied" after the line break.
    const auto otherFailure = [&path](const FolderError& error) {
        return "Error creating directory : " + path + "\r" + std::to_string(error.number) + " : " +
               error.text;
    };
    if (const std::optional<FolderError> error = picker_.folders().CreateFolder(path)) {
        Fail(error->number == EEXIST ? "Directory " + path + " already exists." : otherFailure(*error));
        return;
    }
    // The list opens the folder just made (read afresh), whatever the name's form.
    if (const std::optional<FolderError> error = picker_.ShowFolder(path)) {
        // Nothing is undone here: the folder made above stays on disk.
        Fail(otherFailure(*error));
        return;
    }
    // Once the dialog has closed, the picker copies its list's folder into its text field, which
    // is how the new folder becomes the current choice.
    RequestClose(CloseReason::Code);
}

void frmCreateDir::Fail(const std::string& text) {
    // Does not close the dialog, so the typed name is still there to be corrected.
    host().ShowMessage({"Create Directory", text, MessageIcon::Stop, MessageButtons::Ok});
}

}  // namespace schemagen
