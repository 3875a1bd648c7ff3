#pragma once

#include <map>
#include <string>
#include <utility>

namespace schemagen {

class Control;
class UiHost;

// The program-wide side of the windows: the host, the help file and the
// window handles. One per run, handed to every form.
class UiApp {
public:
    explicit UiApp(UiHost& host) : host_(host) {}
    UiApp(const UiApp&) = delete;
    UiApp& operator=(const UiApp&) = delete;

    UiHost& host() const { return host_; }

    // The help file F1 opens.
    const std::string& helpFile() const { return helpFile_; }
    void SetHelpFile(std::string path) { helpFile_ = std::move(path); }

    // The live control with a window handle, or nullptr.
    Control* FindByHandle(long handle) const;
    // A window handle for a form (forms are not looked up by handle).
    long NewFormHandle();

private:
    friend class Control;
    long Register(Control& control);
    void Unregister(long handle);

    UiHost& host_;
    std::string helpFile_;
    long nextHandle_ = 0x1000;
    std::map<long, Control*> controls_;
};

}  // namespace schemagen
