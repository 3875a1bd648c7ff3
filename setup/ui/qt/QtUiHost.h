#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "setup/ui/UiHost.h"
#include "setup/ui/qt/QtRenderer.h"

class QDialog;
class QSocketNotifier;
class QTextBrowser;

namespace schemagen {

// The host of the window program: real windows through the Qt renderer,
// nested event loops for modal forms, Qt message boxes, the busy pointer and a
// help window of the program's own.
//
// Ending the program: EndProgram throws ProgramEnd; where Qt called into the
// model, the host catches it, quits every event loop and throws it again
// where the loops return into the model (after a modal showing, a message
// box or a pass of pending events), so it unwinds to the entry point without
// ever crossing Qt's own frames.
class QtUiHost : public UiHost {
public:
    // Needs a QApplication. Sets the program's font and icon.
    QtUiHost();
    ~QtUiHost() override;

    MessageResult ShowMessage(const MessageRequest& request) override;
    void ProcessEvents() override;
    void SetBusyPointer(bool busy) override;
    void ShowForm(Form& form) override;
    void ShowModal(Form& form) override;
    void ShowHelp(const std::string& helpFile, int context) override;
    // Qt's own (non-native) file dialog, in the program's font and usable
    // with the keyboard alone; it asks before replacing a file.
    std::optional<std::string> AskSaveFileName(const SaveFileRequest& request) override;
    void Watch(Watchable* source, std::function<void()> onNews) override;
    [[noreturn]] void EndProgram(int exitStatus) override;

    // Runs the event loop until the form is hidden (closed); returns the exit
    // status: 0, or the status the program was ended with.
    int Run(Form& mainForm);

    // A call into the model from Qt, with ProgramEnd caught as above.
    void Call(const std::function<void()>& call);

    QtRenderer& renderer() { return renderer_; }
    // The status the program is ending with, once EndProgram ran.
    std::optional<int> endingStatus() const {
        return ending_ ? std::optional<int>(ending_->exitStatus) : std::nullopt;
    }
    // The help window, once help was asked for (for tests and screenshots).
    QDialog* helpWindow() const { return helpWindow_; }
    QTextBrowser* helpText() const { return helpText_; }

private:
    void ThrowIfEnding() const;
    void StartEnding(int exitStatus);

    QtRenderer renderer_;
    std::optional<ProgramEnd> ending_;
    Form* mainForm_ = nullptr;
    bool busy_ = false;
    QDialog* helpWindow_ = nullptr;
    QTextBrowser* helpText_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> onReadable_;
};

}  // namespace schemagen
