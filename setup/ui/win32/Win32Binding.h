#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "setup/ui/Form.h"
#include "setup/ui/Text.h"
#include "setup/ui/win32/Win32Renderer.h"

namespace schemagen {

// The renderer's own parts, shared by its files and included by no one else:
// the conversions between the model and Win32, the window of a form, and the
// binding of a control to its window (one file per control kind).

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);
std::wstring WindowText(HWND window);
// The carriage return (13) separates the lines of a message or a caption;
// a CR LF pair and a lone line feed count as one break too. Windows draws a
// break where it finds CR LF.
std::wstring LineBreaks(const std::wstring& text);
// The modifier keys held now, as the model counts them.
int ShiftNow();

HWND ToWindow(long handle);
long ToHandle(HWND window);

// ---- Bindings: one per control kind. Each creates its window when the model
// makes the control (so that the control's handle is its window's), applies
// the model's changes to it, and turns its notifications into the model's
// User* calls.

class ControlBinding {
public:
    ControlBinding(FormWindow& view, Control& control) : view_(view), control_(control) {}
    virtual ~ControlBinding();
    ControlBinding(const ControlBinding&) = delete;
    ControlBinding& operator=(const ControlBinding&) = delete;

    // Makes the window (through CreateChild). Before its form is shown only
    // the kind matters: the state follows when the form is; once it is
    // shown, the window is made with the control's whole state.
    virtual HWND Create(HWND parent) = 0;
    // Kind-specific changes; place, enabled and visible are common.
    virtual void Apply(ControlChange change, int index) = 0;
    // After the person acted on the window: show the model's state again, in
    // case the model did not follow the window's own reaction.
    virtual void Resync() {}
    // The window's size for the place the model gives: a kind may fit it to
    // its content.
    virtual SIZE SizeFor(int width, int height) const { return {width, height}; }
    // The window's text: a caption, a text box's text.
    virtual std::wstring Text() const { return {}; }
    // The window's font.
    virtual HFONT Font() const;
    // The window style bits the model's state decides (a label's alignment),
    // and which bits those are.
    virtual LONG_PTR KindStyle() const { return 0; }
    virtual LONG_PTR KindStyleMask() const { return 0; }
    // A notification the window sent its parent (the code of WM_COMMAND).
    virtual void Command(WORD) {}
    // After a person's key or mouse message reached the window.
    virtual void AfterInput() {}
    // The window's own messages before its class sees them; true when the
    // binding answered with `result`.
    virtual bool Message(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

    HWND window() const { return window_; }
    Control& control() const { return control_; }
    FormWindow& view() const { return view_; }
    // The control's whole state, once the form is first shown: the style
    // (with the dialog manager's group and tab stop bits given) set once,
    // the content, and the place and visibility in one move. A window
    // system pays for every change of a window, so each is made once.
    void ApplyWhole(LONG_PTR navigation);
    void ApplyCommon(ControlChange change);
    // Whether every frame around the control shows: Win32 shows a child of a
    // hidden frame when asked to, so the model's rule is applied here.
    bool ShownInModel() const;
    // The window stopped existing (the form's window went first).
    void Forget() { window_ = nullptr; }

protected:
    void Call(const std::function<void()>& f);
    bool IsApplying() const;
    Form& form() const { return control_.form(); }
    // A child window of a system class, subclassed so that its focus, cursor
    // and the kind's own messages reach the binding.
    HWND CreateChild(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent);
    // The window's rectangle in its parent for the model's place.
    RECT PlaceRect() const;
    // The size of a text in the control's font, as DrawText lays it out.
    SIZE MeasureText(const std::wstring& text, UINT format) const;
    // The window at its place again, after its content changed its size.
    void PlaceAgain();
    // The kind's style bits set again after the model changed them; whether
    // they changed (the window then took its place again).
    bool Restyle();
    // Redraws the window, when it is on the screen at all.
    void Redraw();
    // The window's text, set when it differs; whether it did.
    bool SetText(const std::wstring& text);

    FormWindow& view_;
    Control& control_;
    HWND window_ = nullptr;

private:
    void PlaceWindow(UINT flags);
    // Every change but the place and visibility, which the caller makes in
    // one move.
    void ApplyContent();
    // Inside ApplyWhole: the place and the style bits wait for its one move.
    bool whole_ = false;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The window's procedure before the binding's.
    WNDPROC next_ = nullptr;
};

// The binding of each kind, made in the file of the kind.
std::unique_ptr<ControlBinding> MakeLabelBinding(FormWindow& view, Control& control);
std::unique_ptr<ControlBinding> MakeTextBoxBinding(FormWindow& view, Control& control);
std::unique_ptr<ControlBinding> MakeListBoxBinding(FormWindow& view, Control& control);
std::unique_ptr<ControlBinding> MakeCommandButtonBinding(FormWindow& view, Control& control);
std::unique_ptr<ControlBinding> MakeCheckBoxBinding(FormWindow& view, Control& control);
std::unique_ptr<ControlBinding> MakeOptionButtonBinding(FormWindow& view, Control& control);
std::unique_ptr<ControlBinding> MakeFrameBinding(FormWindow& view, Control& control);
std::unique_ptr<ControlBinding> MakePictureBinding(FormWindow& view, Control& control);
std::unique_ptr<ControlBinding> MakeDriveListBinding(FormWindow& view, Control& control);
std::unique_ptr<ControlBinding> MakeFolderListBinding(FormWindow& view, Control& control);
std::unique_ptr<ControlBinding> MakeBinding(FormWindow& view, Control& control);
// The folder list draws its own items (its folders before the names).
bool DrawFolderListItem(ControlBinding& folderList, const DRAWITEMSTRUCT& item);

// The window of a form: a dialog window (the dialog manager's messages work
// in it) made, hidden, when the model makes the form.
class FormWindow {
public:
    FormWindow(Win32Renderer& renderer, Form& form);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND window() const { return window_; }
    Form& form() const { return form_; }
    Win32Renderer& renderer() const { return renderer_; }

    // The window of a control the model is making; its handle.
    HWND AddControl(Control& control);
    void RemoveControl(HWND window);

    // Once the form is first shown: every control's window, whole; and the
    // form's own state when its window was made before (asked for early).
    void Build(bool madeBefore);
    bool built() const { return built_; }
    void ApplyCaption();
    // The window at the form's place; `restyled`: its frame changed too.
    void ApplyPlace(bool restyled = true);
    void ApplyVisible();
    void ApplyFocus();
    void BuildMenus();
    void ApplyMenuItem(MenuItem& item);
    void OpenMenu(MenuItem& menu);
    // The focus rectangle (and the access keys' underlines) after the
    // keyboard was used, as Windows shows them.
    void ShowKeyboardCues(bool accessKeys);

    int Px(int twips) const { return TwipsToPixels(twips, dpi_); }
    double dpi() const { return dpi_; }
    HFONT font(bool bold) const { return bold ? boldFont_ : font_; }
    // A device context for measuring text in a font (no window's own: asking
    // a window for its context costs a round trip to the window system).
    HDC MeasuringContext();
    ControlBinding* BindingOf(const Control& control) const;
    ControlBinding* BindingOfWindow(HWND window) const;
    UINT CommandIdOf(const MenuItem& item) const;
    HMENU menu() const { return menu_; }
    int NextControlId() { return nextControlId_++; }
    // The dialog manager's group and tab stop bits of a control.
    LONG_PTR NavigationStyle(const Control& control) const;

    void Call(const std::function<void()>& f);
    LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The window is going: nothing reaches the model from it any more.
    void Retire();

    bool alive = true;
    int applying = 0;

private:
    void FocusModelsControl();
    HMENU MakeMenuBar();
    // The window's frame for the form's place, with these styles.
    RECT FrameFor(DWORD style, DWORD exStyle) const;
    void KeepClientHeight(const RECT& frame);
    void SetIcons();
    // The controls' windows in the model's order, frame by frame: those
    // listed (the others are in order among themselves), or all.
    void OrderAsTabOrder(const std::vector<const Control*>* only);
    // What the menu bar shows, to tell whether it changed unseen.
    std::wstring MenuBarText() const;

    Win32Renderer& renderer_;
    Form& form_;
    HWND window_ = nullptr;
    double dpi_ = 96.0;
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    HICON icon_ = nullptr;
    HMENU menu_ = nullptr;
    HDC measuring_ = nullptr;
    std::wstring menuBarText_;
    bool built_ = false;
    // The control whose window Build is making; whether another was made
    // meanwhile (a frame before a control it holds), out of tab order.
    const Control* making_ = nullptr;
    bool outOfOrder_ = false;
    int nextControlId_ = 100;
    std::map<HWND, std::unique_ptr<ControlBinding>> bindings_;
    std::map<const Control*, ControlBinding*> byControl_;
    std::map<UINT, MenuItem*> menuItems_;
    std::map<const MenuItem*, UINT> menuIds_;
};

// Marks the model's own changes while they are applied to the windows.
class Applying {
public:
    explicit Applying(FormWindow& view) : view_(view) { ++view_.applying; }
    ~Applying() { --view_.applying; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    FormWindow& view_;
};

// The window classes of the renderer (registered once per process).
const wchar_t* FormWindowClass();
HINSTANCE ProgramInstance();
// Registers a class of top-level windows the dialog manager works in (the
// window procedure hands what it leaves to DefDlgProc); its name.
const wchar_t* RegisterDialogClass(const wchar_t* name, WNDPROC proc);

}  // namespace schemagen
