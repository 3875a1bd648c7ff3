// Takes pictures of the windows on the offscreen platform, for a person to
// look at: the main window for Oracle, Sybase and DB2/MVS, the keyboard focus
// on a button and on an option button, the lists after Add All, the platform
// choice dialog and the about box.
//
//   ui_screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <cstdio>
#include <string>

#include "setup/ui/UiApp.h"
#include "setup/ui/qt/QtUiHost.h"
#include "setup/window/frmAbout.h"
#include "setup/window/frmDbtype.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/ui/qt/ScreenshotSupport.h"

using schemagen::testing::SaveWindowPicture;

int main(int argc, char** argv) {
    const std::optional<QString> folder = schemagen::testing::ScreenshotFolder(argc, argv);
    if (!folder) return 2;
    const QString out = *folder;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    bool ok = true;

    for (const char* dbType : {"ORACLE", "SYBASE", "DB2"}) {
        schemagen::QtUiHost host;
        schemagen::testing::MainWindowFixture f(&host);
        f.AddDataFiles({"HRENGD1.DB", "PYENGD1.DB", "PYFRAD1.DB", "GLENGD1.DB", "GLFRAD1.DB"});
        f.SetDbType(dbType, "ZTDB");
        if (f.Start()) {
            std::fprintf(stderr, "start-up ended for %s\n", dbType);
            return 1;
        }
        ok &= SaveWindowPicture(host.renderer().WindowOf(*f.window), out + "/frmDbPrompt-" + dbType + ".png");
    }
    {
        // The keyboard focus on a button, with its frame: Tab from the
        // applications list to Add, then Add All with the keyboard, which
        // leaves the first script selected and the focus on the list.
        schemagen::QtUiHost host;
        schemagen::testing::MainWindowFixture f(&host);
        f.AddDataFiles({"HRENGD1.DB", "PYENGD1.DB", "PYFRAD1.DB", "GLENGD1.DB", "GLFRAD1.DB"});
        f.SetDbType("ORACLE");
        if (f.Start()) {
            std::fprintf(stderr, "start-up ended\n");
            return 1;
        }
        QWidget* window = host.renderer().WindowOf(*f.window);
        ok &= schemagen::testing::PressKey(window, Qt::Key_Tab);
        ok &= SaveWindowPicture(window, out + "/frmDbPrompt-focus-Add.png");
        ok &= schemagen::testing::PressKey(window, Qt::Key_Tab);
        ok &= schemagen::testing::PressKey(window, Qt::Key_Space);
        ok &= SaveWindowPicture(window, out + "/frmDbPrompt-after-AddAll.png");
        ok &= schemagen::testing::PressKey(window, Qt::Key_Tab, 4);
        ok &= SaveWindowPicture(window, out + "/frmDbPrompt-focus-option.png");
    }
    {
        schemagen::QtUiHost host;
        schemagen::UiApp uiApp(host);
        schemagen::SetupState state;
        schemagen::frmDbtype dialog(uiApp, state);
        dialog.Show();
        ok &= SaveWindowPicture(host.renderer().WindowOf(dialog), out + "/frmDbtype.png");
        schemagen::frmAbout about(uiApp);
        about.Show();
        ok &= SaveWindowPicture(host.renderer().WindowOf(about), out + "/frmAbout.png");
    }
    return ok ? 0 : 1;
}
