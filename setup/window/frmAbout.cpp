/*
 * Builds the about box in two stages: the constructor places the controls and ties OK to a close
 * request, while Load fills in the captions, the help context and the picture. AboutText composes
 * the label's text apart from any control.
 */
#include "setup/window/frmAbout.h"

#include <string>

#include "setup/startup/TextTable.h"
#include "setup/state/ProgramVersion.h"
#include "setup/ui/UiHost.h"

namespace schemagen {

namespace {
// The about box's picture: the program's bitmap number 4 (the icon is picture 1).
constexpr int kLogoPicture = 4;
constexpr int kAboutHelpContext = 1000;
}  // namespace

frmAbout::frmAbout(UiApp& app) : Form(app, "frmAbout") {
    SetPlace({1350, 2085, 7170, 1815});
    SetBorderStyle(BorderStyle::FixedDialog);
    SetShowInTaskbar(false);
    SetHelpContext(kAboutHelpContext);

    Image1.SetPlace({180, 240, 825, 630});
    lblAbout.SetPlace({1260, 240, 5670, 780});
    lblAbout.SetAlignment(Alignment::Center);
    lblAbout.SetBordered(true);
    btnOk.SetPlace({3495, 1230, 990, 390});
    // Enter and Esc both close the box.
    SetDefaultButton(&btnOk);
    SetCancelButton(&btnOk);
    btnOk.onClick = [this] { RequestClose(CloseReason::Code); };
}

std::string frmAbout::AboutText() {
    std::string text = kProgramTitle;
    text += ' ';
    text += std::to_string(kProgramVersion.major) + "." + std::to_string(kProgramVersion.minor) +
            "  Build " + std::to_string(kProgramVersion.revision) + "\r\r";
    text += kLegalCopyright;
    text += "\r\r";
    return text;
}

void frmAbout::Load() {
    SetCaption(std::string("About ") + kProgramTitle);
    lblAbout.SetCaption(AboutText());
    btnOk.SetCaption(std::string(NumberedText(TextId::Ok)));
    btnOk.SetHelpContext(kAboutHelpContext);
    Image1.SetPicture(kLogoPicture);
}

}  // namespace schemagen
