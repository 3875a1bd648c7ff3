#pragma once

#include <map>
#include <string>
#include <utility>

namespace schemagen {

class Control;
class Form;
class UiHost;

// Where window handles come from. Without a source the program numbers its
// windows itself; a renderer whose controls are windows of the system gives
// every form and control its real window from the start, so that a handle the
// model hands to another program is one that program can send messages to.
class WindowHandleSource {
public:
    virtual ~WindowHandleSource() = default;
    // Called while the form or control is being constructed: its name and
    // kind are known, the state of a derived kind is not yet.
    virtual long NewFormHandle(Form& form) = 0;
    virtual long NewControlHandle(Control& control) = 0;
    // The form or control is going away.
    virtual void HandleReleased(long handle) = 0;
};

// The program-wide side of the windows: the host, the help file and the
// window handles. One per run, handed to every form.
class UiApp {
public:
    explicit UiApp(UiHost& host, WindowHandleSource* handles = nullptr) : host_(host), handles_(handles) {}
    UiApp(const UiApp&) = delete;
    UiApp& operator=(const UiApp&) = delete;

    UiHost& host() const { return host_; }

    // The help file F1 opens.
    const std::string& helpFile() const { return helpFile_; }
    void SetHelpFile(std::string path) { helpFile_ = std::move(path); }

    // The live control with a window handle, or nullptr.
    Control* FindByHandle(long handle) const;
    // A window handle for a form (forms are not looked up by handle), and
    // its end.
    long NewFormHandle(Form& form);
    void ReleaseFormHandle(long handle);

private:
    friend class Control;
    long Register(Control& control);
    void Unregister(long handle);

    long NextNumber();

    UiHost& host_;
    WindowHandleSource* handles_;
    std::string helpFile_;
    long nextHandle_ = 0x1000;
    std::map<long, Control*> controls_;
};

}  // namespace schemagen
