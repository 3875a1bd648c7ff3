#include "app/schemagen/WindowProgram.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/schemagen/DisplayCheck.h"
#include "app/schemagen/NativeStart.h"
#include "setup/response/SaveAnswers.h"
#include "setup/startup/CommandLine.h"
#include "setup/state/SetupState.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/qt/QtUiHost.h"
#include "setup/window/frmDbPrompt.h"

namespace schemagen {

namespace {

class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void()> onPaint) : onPaint_(std::move(onPaint)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && onPaint_) {
            auto callback = std::move(onPaint_);
            onPaint_ = nullptr;
            watched->removeEventFilter(this);
            callback();
        }
        return false;
    }

private:
    std::function<void()> onPaint_;
};

// Qt's messages while the QApplication is made, held back: when no window
// system can be started, Qt ends the program with a fatal message and an
// abort, advising to reinstall it. That becomes one line on what failed and
// status 1; after a good start the messages are passed on as they came.
class StartMessages {
public:
    StartMessages() {
        current_ = this;
        previous_ = qInstallMessageHandler(&StartMessages::Hold);
    }
    ~StartMessages() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
        for (const Held& held : held_) {
            const QMessageLogContext context(held.file.c_str(), held.line, held.function.c_str(),
                                             held.category.c_str());
            qt_message_output(held.type, context, held.text);
        }
    }
    StartMessages(const StartMessages&) = delete;
    StartMessages& operator=(const StartMessages&) = delete;

private:
    struct Held {
        QtMsgType type;
        std::string file, function, category;
        int line;
        QString text;
    };

    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtFatalMsg) {
            current_->held_.push_back({type, context.file ? context.file : "",
                                       context.function ? context.function : "",
                                       context.category ? context.category : "", context.line, text});
            return;
        }
        // The first thing Qt said names the cause ("could not connect to
        // display :0"); its fatal text only sums up.
        const QString cause = current_->held_.empty() ? text : current_->held_.front().text;
        const std::string line = "schemagen: the window system cannot be started (" +
                                 cause.split(u'\n').front().trimmed().toStdString() + ")" +
                                 kWithoutDisplayAdvice + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }

    static StartMessages* current_;
    QtMessageHandler previous_ = nullptr;
    std::vector<Held> held_;
};

StartMessages* StartMessages::current_ = nullptr;

}  // namespace

int RunWindowProgram(int& argc, char** argv, const WindowProgramOptions& options) {
    auto start = std::make_unique<StartMessages>();
    QApplication qtApp(argc, argv);
    start.reset();
    // What is left after Qt took its own options is the program's command line.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    arguments.insert(arguments.end(), options.argumentsAfterOptions.begin(),
                     options.argumentsAfterOptions.end());
    const std::string commandLine = CommandLineFromArguments(arguments);

    SetupState state;
    NativeStart native(state, std::cerr);

    QtUiHost host;
    UiApp app(host);
    frmDbPrompt window(app, state, native.Services(commandLine));
    OfferSaveAnswers(window, state);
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
