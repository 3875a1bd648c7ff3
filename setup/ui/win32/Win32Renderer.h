#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "setup/ui/Form.h"
#include "setup/ui/UiApp.h"

namespace schemagen {

class FormWindow;

// Mirrors the forms of the model into windows of the system's own classes
// (a passive view) and turns what a person does to them into the model's
// User* calls. Changes the model makes are applied with the windows'
// notifications ignored, so no model event ever answers a change the model
// made itself.
//
// The renderer is also the source of the model's window handles: every form
// and control gets its real window when the model makes it, so the handle
// the model hands to another program (the merge program's completion button)
// is a window that program can click.
//
// Every key message for a rendered window goes to Form::PressKey first (menu
// shortcuts, Enter, Esc, Tab, F1 and access keys follow the model's rules; a
// typed character passes the key filter before it is inserted); only the keys
// the model leaves alone reach the dialog manager and the control.
class Win32Renderer : public FormObserver, public WindowHandleSource {
public:
    // Runs a call into the model; the host wraps it so that ending the
    // program unwinds safely out of the message loop.
    using ModelCall = std::function<void(const std::function<void()>&)>;

    explicit Win32Renderer(ModelCall call);
    ~Win32Renderer() override;
    Win32Renderer(const Win32Renderer&) = delete;
    Win32Renderer& operator=(const Win32Renderer&) = delete;

    // Lays out the window of a form (once) and observes the form from then on.
    HWND Attach(Form& form);
    bool IsAttached(const Form& form) const;
    // Puts an attached form's window on the screen, on top, with the focus.
    void Present(Form& form);

    HWND WindowOf(const Form& form) const;
    HWND WindowOf(const Control& control) const;
    HMENU MenuOf(const Form& form) const;
    // The command a menu item sends its window (WM_COMMAND).
    UINT CommandIdOf(const MenuItem& item) const;
    // The window of the form shown last that is still on the screen: the
    // window a message box or a modal form belongs to.
    HWND TopWindow() const;
    double DotsPerInchOf(const Form& form) const;

    // One message of the loop: the model's keys first, then the dialog
    // manager, then the window itself.
    void Dispatch(MSG& message);
    // A window of the host's own (the help window) whose keys the dialog
    // manager handles.
    void AddDialogWindow(HWND window);
    void RemoveDialogWindow(HWND window);
    // Lets go of the windows of forms that are gone, once no call of theirs
    // is running (the message loop calls it between messages).
    void ReleaseRetired();

    // The busy pointer over every window of the program.
    bool busy() const { return busy_; }
    void SetBusy(bool busy);

    // Told just before a form's window hides (a modal loop ends on it; its
    // owner is enabled again before, so that the activation returns there).
    std::function<void(Form&)> onFormHiding;

    void FormChanged(Form& form, FormChange change) override;
    void ControlChanged(Control& control, ControlChange change, int index) override;
    void MenuChanged(MenuItem& item) override;
    void FormDestroyed(Form& form) override;

    long NewFormHandle(Form& form) override;
    long NewControlHandle(Control& control) override;
    void HandleReleased(long handle) override;

private:
    friend class FormWindow;
    FormWindow* ViewOf(const Form& form) const;
    FormWindow* ViewOfWindow(HWND window) const;
    // The model's part of a key message; true when it is done with.
    bool PreTranslate(MSG& message);
    bool PressKey(FormWindow& view, const KeyStroke& stroke, bool showsCues);
    void AfterInput(const MSG& message);

    ModelCall call_;
    std::map<const Form*, std::unique_ptr<FormWindow>> views_;
    std::map<HWND, FormWindow*> byWindow_;
    std::vector<std::unique_ptr<FormWindow>> retired_;
    std::vector<HWND> dialogWindows_;
    // The forms in the order their windows were last shown.
    std::vector<const Form*> shownOrder_;
    int calls_ = 0;
    bool busy_ = false;
    // Key state between a key's press and the character it types.
    int keyOfNextCharacter_ = 0;
    int shiftOfNextCharacter_ = 0;
    bool nextCharacterSeen_ = false;
    wchar_t highSurrogate_ = 0;
    bool swallowAltRelease_ = false;
};

}  // namespace schemagen
