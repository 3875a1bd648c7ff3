// Takes pictures of the directory picker and the create-folder dialog on the
// offscreen platform, for a person to look at: the picker as a browse button
// shows it, with the keyboard focus on a button, as the input folder override shows it (no Create Directory), and
// the create-folder dialog; the drives offered are printed.
//
//   picker_screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <string>

#include "setup/picker/DirSeek.h"
#include "setup/picker/PickerCallers.h"
#include "setup/picker/frmCreateDir.h"
#include "setup/platform/FolderAccess.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/qt/QtUiHost.h"
#include "tests/ui/qt/ScreenshotSupport.h"
#include "tests/support/TempDir.h"

using schemagen::testing::SaveWindowPicture;

int main(int argc, char** argv) {
    const std::optional<QString> folder = schemagen::testing::ScreenshotFolder(argc, argv);
    if (!folder) return 2;
    const QString out = *folder;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    // A product CD's folders to look into.
    schemagen::testing::TempDir dir;
    for (const char* name : {"cd/data", "cd/scripts", "cd/setup", "cd/bin/client", "output", "Logs"}) {
        std::filesystem::create_directories(dir.path() / name);
    }

    schemagen::QtUiHost host;
    schemagen::UiApp uiApp(host);
    schemagen::SetupState state;
    schemagen::NativeFolderAccess folders;
    schemagen::DirSeek picker(uiApp, state, folders);
    bool ok = true;

    picker.ShowFolder((dir.path() / "cd").string());
    picker.SetCaption(schemagen::kOutputScriptsTitle);
    picker.Show();
    ok &= SaveWindowPicture(host.renderer().WindowOf(picker), out + "/DirSeek.png");
    std::printf("title: %s\n", host.renderer().WindowOf(picker)->windowTitle().toUtf8().constData());

    // Tab from the drive list to OK: its focus frame.
    ok &= schemagen::testing::PressKey(host.renderer().WindowOf(picker), Qt::Key_Tab, 3);
    ok &= SaveWindowPicture(host.renderer().WindowOf(picker), out + "/DirSeek-focus.png");

    picker.SetCaption(schemagen::kInputFolderTitle);
    picker.btnCreateDir.SetVisible(false);
    ok &= SaveWindowPicture(host.renderer().WindowOf(picker), out + "/DirSeek-input-folder.png");
    picker.btnCreateDir.SetVisible(true);

    auto* drives = qobject_cast<QComboBox*>(host.renderer().WidgetOf(picker.Drive1));
    if (drives) {
        std::printf("drives offered:");
        for (int i = 0; i < drives->count(); ++i)
            std::printf(" %s", drives->itemText(i).toUtf8().constData());
        std::printf("\n");
    }

    schemagen::frmCreateDir dialog(uiApp, picker);
    dialog.SetCurrentFolder(picker.CurrentDir.text());
    dialog.Show();
    dialog.txtCurDirName.SetText("newfolder");
    ok &= SaveWindowPicture(host.renderer().WindowOf(dialog), out + "/frmCreateDir.png");

    // A folder deep down: its path runs as far as the dialog's buttons.
    const std::filesystem::path deep = dir.path() / "cd/bin/client/winx86/release/seventeen";
    std::filesystem::create_directories(deep);
    picker.ShowFolder(deep.string());
    ok &= SaveWindowPicture(host.renderer().WindowOf(picker), out + "/DirSeek-deep.png");
    dialog.SetCurrentFolder(picker.CurrentDir.text());
    ok &= SaveWindowPicture(host.renderer().WindowOf(dialog), out + "/frmCreateDir-long-path.png");
    return ok ? 0 : 1;
}
