// Takes pictures of the windows on the offscreen platform, for a person to
// look at: the main window for Oracle, Sybase and DB2/MVS, the platform choice
// dialog and the about box.
//
//   ui_screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <cstdio>
#include <string>

#include "setup/startup/frmAbout.h"
#include "setup/startup/frmDbtype.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/qt/QtUiHost.h"
#include "tests/ui/qt/ScreenshotSupport.h"
#include "tests/support/MainWindowFixture.h"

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
