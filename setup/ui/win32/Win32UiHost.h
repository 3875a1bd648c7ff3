#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "setup/ui/UiHost.h"
#include "setup/ui/win32/Win32Renderer.h"

namespace schemagen {

class HelpWindow;

// The host of the window program on Windows: real windows through the Win32
// renderer, modal forms with their owner disabled and a nested message loop,
// the system's message boxes, the busy pointer and a help window of the
// program's own.
//
// Ending the program: EndProgram throws ProgramEnd; where a window procedure
// called into the model, the host catches it, ends every message loop and
// throws it again where the loops return into the model (after a modal
// showing, a message box or a pass of pending events), so it unwinds to the
// entry point without ever crossing the system's frames.
class Win32UiHost : public UiHost {
public:
    Win32UiHost();
    ~Win32UiHost() override;
    Win32UiHost(const Win32UiHost&) = delete;
    Win32UiHost& operator=(const Win32UiHost&) = delete;

    MessageResult ShowMessage(const MessageRequest& request) override;
    void ProcessEvents() override;
    void SetBusyPointer(bool busy) override;
    void ShowForm(Form& form) override;
    void ShowModal(Form& form) override;
    void ShowHelp(const std::string& helpFile, int context) override;
    // The system's save dialog; it asks before replacing a file.
    std::optional<std::string> AskSaveFileName(const SaveFileRequest& request) override;
    // The message loops wait for the source's handle beside the messages.
    void Watch(Watchable* source, std::function<void()> onNews) override;
    [[noreturn]] void EndProgram(int exitStatus) override;

    // Runs the message loop until the form is hidden (closed); returns the
    // exit status: 0, or the status the program was ended with.
    int Run(Form& mainForm);

    // A call into the model from a window procedure, with ProgramEnd caught
    // as above.
    void Call(const std::function<void()>& call);

    Win32Renderer& renderer() { return renderer_; }
    std::optional<int> endingStatus() const {
        return ending_ ? std::optional<int>(ending_->exitStatus) : std::nullopt;
    }
    // The help window and the text it shows, once help was asked for.
    HWND helpWindow() const;
    std::wstring helpText() const;

private:
    // Runs the loop until `done` says so or the program is ending.
    void Loop(const std::function<bool()>& done);
    // Waits for the next message, or for the watched handle; false when the
    // thread was asked to quit.
    bool NextMessage(MSG& message);
    void ThrowIfEnding() const;
    void StartEnding(int exitStatus);

    Win32Renderer renderer_;
    std::optional<ProgramEnd> ending_;
    Form* mainForm_ = nullptr;
    bool mainHidden_ = false;
    bool busy_ = false;
    std::unique_ptr<HelpWindow> help_;
    HANDLE watched_ = nullptr;
    std::function<void()> onNews_;
};

}  // namespace schemagen
