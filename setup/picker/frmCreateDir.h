#pragma once

#include <string>
#include <string_view>

#include "setup/platform/PathStyle.h"
#include "setup/ui/Form.h"

namespace schemagen {

class DirSeek;

// The path of a new folder from the folder it is made in and the name typed.
// POSIX: a name that is itself an absolute path is taken as it is; otherwise
// the name goes below the folder, with one separator between them (a root
// such as "/" already ends in one). Windows: a folder beginning with a
// backslash gives the name alone, else folder + "\" + name, without doubling
// a trailing backslash.
std::string NewFolderPath(const PathStyle& style, std::string_view folder, std::string_view name);

// The create-folder dialog, opened by the picker's Create Directory button:
// it makes one folder below the folder in lblCurDirName and points the
// picker's list at it. It is discarded when it closes; a failure keeps it
// open with its texts.
class frmCreateDir : public Form {
public:
    frmCreateDir(UiApp& app, DirSeek& picker);

    // The folder the new one is made in, as the picker's text has it; shown in
    // lblCurDirName (an "&" in it is shown, not taken as an access key).
    void SetCurrentFolder(std::string folder);
    const std::string& currentFolder() const { return currentFolder_; }

    // Controls, in tab order.
    Label& lblCurrDir = Add<Label>("lblCurrDir");
    Label& lblCurDirName = Add<Label>("lblCurDirName");
    Label& lblName = Add<Label>("lblName");
    TextBox& txtCurDirName = Add<TextBox>("txtCurDirName");
    CommandButton& btnOk = Add<CommandButton>("btnOk");
    CommandButton& btnCancel = Add<CommandButton>("btnCancel");

protected:
    void Load() override;

private:
    void Create();
    void Fail(const std::string& text);

    DirSeek& picker_;
    std::string currentFolder_;
};

}  // namespace schemagen
