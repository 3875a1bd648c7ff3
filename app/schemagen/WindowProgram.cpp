#include "app/schemagen/WindowProgram.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <cstdio>
#include <string>

#include "setup/platform/Environment.h"
#include "setup/platform/FileSystem.h"
#include "setup/platform/PathStyle.h"
#include "setup/platform/RegistryFile.h"
#include "setup/startup/CommandLine.h"
#include "setup/startup/ProgramSettingsStep.h"
#include "setup/startup/frmDbPrompt.h"
#include "setup/state/SetupState.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/qt/QtUiHost.h"

namespace schemagen {

namespace {

class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void(QMainWindow&)> onPaint) : onPaint_(std::move(onPaint)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && onPaint_) {
            auto callback = std::move(onPaint_);
            onPaint_ = nullptr;
            watched->removeEventFilter(this);
            callback(*static_cast<QMainWindow*>(watched));
        }
        return false;
    }

private:
    std::function<void(QMainWindow&)> onPaint_;
};

}  // namespace

int RunWindowProgram(int& argc, char** argv, const WindowProgramOptions& options) {
    QApplication qtApp(argc, argv);
    // What is left after Qt took its own options is the program's command line.
    const std::string commandLine = CommandLineFromArgv(argc, argv);

    ProcessEnvironment env;
    SetupState state;
    for (const std::string& problem : LoadProgramSettingsInto(state, env)) {
        std::fprintf(stderr, "schemagen: %s\n", problem.c_str());
    }
    NativeFileSystem fileSystem;
    const RegistryFile registry(RegistryFilePath(env));

    QtUiHost host;
    UiApp app(host);
    frmDbPrompt window(app, state,
                       StartupServices{commandLine, env, fileSystem, registry, PathStyle::Native(),
                                       AutomationContext::FromEnvironment(env)});
    FirstPaintWatch watch(options.onFirstPaint);
    try {
        window.Show();
    } catch (const ProgramEnd& end) {
        return end.exitStatus;
    }
    if (options.onFirstPaint) {
        if (QMainWindow* shown = host.renderer().WindowOf(window)) shown->installEventFilter(&watch);
    }
    return host.Run(window);
}

}  // namespace schemagen
