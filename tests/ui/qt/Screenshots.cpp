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
#include "tests/support/MainWindowFixture.h"

namespace {

bool Save(QMainWindow* window, const QString& path) {
    QApplication::processEvents();
    if (!window || !window->grab().save(path)) {
        std::fprintf(stderr, "cannot save %s\n", path.toUtf8().constData());
        return false;
    }
    std::printf("%s\n", path.toUtf8().constData());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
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
        ok &= Save(host.renderer().WindowOf(*f.window), out + "/frmDbPrompt-" + dbType + ".png");
    }
    {
        schemagen::QtUiHost host;
        schemagen::UiApp uiApp(host);
        schemagen::SetupState state;
        schemagen::frmDbtype dialog(uiApp, state);
        dialog.Show();
        ok &= Save(host.renderer().WindowOf(dialog), out + "/frmDbtype.png");
        schemagen::frmAbout about(uiApp);
        about.Show();
        ok &= Save(host.renderer().WindowOf(about), out + "/frmAbout.png");
    }
    return ok ? 0 : 1;
}
