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
// a form or control its real window when its handle is first asked for, so
// that a handle the model hands to another program is one that program can
// send messages to. A window nobody asked for costs nothing until its form
// is shown.
class WindowHandleSource {
public:
    virtual ~WindowHandleSource() = default;
    // Called when the form's or control's handle is first asked for: by the
    // program (almost always once the form is whole), or by a renderer
    // showing the form. A control's form may not have its handle yet.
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
