#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "setup/ui/Control.h"
#include "setup/ui/Keys.h"

namespace schemagen {

class UiApp;
class UiHost;

// An item of a form's menu bar: a menu ("&File"), an item in it ("Exit"), or
// a separator (caption "-").
class MenuItem {
public:
    MenuItem(Form& form, MenuItem* parent, std::string name, std::string caption, Shortcut shortcut);
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    Form& form() const { return form_; }
    MenuItem* parent() const { return parent_; }
    const std::string& name() const { return name_; }
    const std::string& caption() const { return caption_; }
    const Shortcut& shortcut() const { return shortcut_; }
    bool IsSeparator() const { return caption_ == "-"; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool visible() const { return visible_; }
    void SetVisible(bool visible);
    // Enabled and visible, and so is every menu above it.
    bool CanAct() const;

    MenuItem& AddItem(std::string name, std::string caption, Shortcut shortcut = {});
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }

    std::function<void()> onClick;

private:
    Form& form_;
    MenuItem* parent_;
    std::string name_;
    std::string caption_;
    Shortcut shortcut_;
    bool enabled_ = true;
    bool visible_ = true;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

enum class BorderStyle {
    Sizable,          // a main window: sizeable, with minimise and maximise buttons
    FixedDialog,      // a dialog: fixed size
    FixedToolWindow,  // a small dialog with a tool window's narrow caption
};

enum class FormChange { Caption, Place, Visible, Focus, Menu };

// How a form was asked to close.
enum class CloseReason {
    Code,        // the program unloads it (a Cancel button)
    User,        // the window's close box
    ProgramEnd,  // the program is ending
};

// What a renderer is told. Changes come from the model only; the renderer
// mirrors them and never answers one with a model event.
class FormObserver {
public:
    virtual ~FormObserver() = default;
    virtual void FormChanged(Form& form, FormChange change) = 0;
    virtual void ControlChanged(Control& control, ControlChange change, int index) = 0;
    virtual void MenuChanged(MenuItem& item) = 0;
    virtual void FormDestroyed(Form& form) = 0;
};

// What a key press did: handled by the model, or left to the control's own
// editing and navigation (caret keys, copying); or a menu to open, by its
// access key.
struct KeyResult {
    bool handled = false;
    MenuItem* openMenu = nullptr;
};

// A window: its controls in tab order, the focus, the default and cancel
// buttons, the menu bar with its shortcuts. Derived classes add their
// controls in the constructor, in tab order, and do their loading in Load().
//
// The User* functions and PressKey are what a person does; the renderer turns
// widget signals into them and tests call them directly.
class Form {
public:
    Form(UiApp& app, std::string name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    UiApp& app() const { return app_; }
    UiHost& host() const;
    const std::string& name() const { return name_; }
    // The form's numeric window handle, made when it is first asked for
    // (as a control's is).
    long handle() const;

    const std::string& caption() const { return caption_; }
    void SetCaption(std::string caption);

    // Window position (left, top) and client area (width, height), in twips.
    const Place& place() const { return place_; }
    void SetPlace(const Place& place);
    void Move(int left, int top);

    BorderStyle borderStyle() const { return borderStyle_; }
    void SetBorderStyle(BorderStyle style) { borderStyle_ = style; }
    // Whether the window has a control box (system menu and close box).
    bool controlBox() const { return controlBox_; }
    void SetControlBox(bool controlBox) { controlBox_ = controlBox; }
    bool showInTaskbar() const { return showInTaskbar_; }
    void SetShowInTaskbar(bool show) { showInTaskbar_ = show; }
    // Whether the window carries the program's icon.
    bool programIcon() const { return programIcon_; }
    void SetProgramIcon(bool icon) { programIcon_ = icon; }

    int helpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    // Controls, in the order they were added: the tab order.
    template <class T, class... Args>
    T& Add(std::string name, Args&&... args) {
        auto control = std::make_unique<T>(*this, std::move(name), std::forward<Args>(args)...);
        T& ref = *control;
        Adopt(std::move(control));
        return ref;
    }
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    Control* Find(const std::string& name) const;

    CommandButton* defaultButton() const { return defaultButton_; }
    void SetDefaultButton(CommandButton* button) { defaultButton_ = button; }
    CommandButton* cancelButton() const { return cancelButton_; }
    void SetCancelButton(CommandButton* button) { cancelButton_ = button; }

    MenuItem& AddMenu(std::string name, std::string caption);
    const std::vector<std::unique_ptr<MenuItem>>& menus() const { return menus_; }

    // The control with the focus; nullptr when none has it.
    Control* focus() const { return focus_; }
    // Moves the focus, firing LostFocus and GotFocus; false when the control
    // cannot take the focus (hidden, disabled, or of a kind that never does).
    bool SetFocus(Control& control);
    // Where the access key of a label or a frame sends the focus: the field
    // the label labels, else the next control in tab order of a kind that
    // takes the focus. With `now`, only a control that can take it now
    // (nullptr when the labelled field cannot); without, for the renderers,
    // whatever the state.
    Control* AccessKeyField(const Control& caption, bool now) const;

    // Life cycle. Load() runs once, before the form is first shown.
    bool loaded() const { return loaded_; }
    bool visible() const { return visible_; }
    void EnsureLoaded();
    // Shows the form without waiting.
    void Show();
    // Shows the form modally; returns when it is hidden or unloaded.
    void ShowModal();
    void Hide();
    // Asks the form to close: QueryUnload may refuse (returns false);
    // otherwise Unload runs and the form is hidden.
    bool RequestClose(CloseReason reason);

    // Opens the help at a context through the host, with the program's help
    // file; context 0 opens nothing.
    void ShowHelp(int context);
    // The context F1 opens: the focused control's, else the form's.
    int HelpContextAtFocus() const;

    std::function<bool(CloseReason reason)> onQueryUnload;  // false refuses the close
    std::function<void()> onUnload;
    std::function<void()> onActivate;

    // What a person does.
    KeyResult PressKey(const KeyStroke& stroke);
    // Types each character of a UTF-8 text as a key press. An invalid
    // sequence, and a control character, types U+FFFD: text never becomes a
    // key such as Tab, Esc or Backspace.
    void TypeText(const std::string& text);
    void UserClick(Control& control);
    void UserSelect(ListBox& list, int index);
    void UserSelect(FolderList& list, int index);
    // A double-click on an item (or, with -1, on the list's empty area).
    void UserDoubleClick(Control& control, int index = -1);
    void UserFocus(Control& control);
    void UserEdit(TextBox& box, std::string text, int caret);
    void UserSelectText(TextBox& box, int start, int length);
    void UserMouseUp(Control& control, MouseButton button, int shift, int x, int y);
    void UserChooseMenu(MenuItem& item);
    void UserChooseDrive(DriveList& list, const std::string& drive);
    // The window's close box (or the window system's close command).
    void UserClose();

    void SetObserver(FormObserver* observer) { observer_ = observer; }
    FormObserver* observer() const { return observer_; }

protected:
    virtual void Load() {}

private:
    friend class Control;
    friend class MenuItem;
    void Adopt(std::unique_ptr<Control> control);
    void NotifyForm(FormChange change);
    void ControlChanged(Control& control, ControlChange change, int index);
    void Unload();
    void Present();
    bool Mnemonic(int letter);
    bool MoveFocusByTab(bool backwards);
    Control* NextFocusable(int fromIndex, bool backwards) const;
    bool IsTabTarget(const Control& control) const;
    MenuItem* FindShortcut(const std::vector<std::unique_ptr<MenuItem>>& items,
                           const KeyStroke& stroke) const;

    UiApp& app_;
    std::string name_;
    mutable long handle_ = 0;
    std::string caption_;
    Place place_;
    BorderStyle borderStyle_ = BorderStyle::Sizable;
    bool controlBox_ = true;
    bool showInTaskbar_ = true;
    bool programIcon_ = false;
    int helpContext_ = 0;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<MenuItem>> menus_;
    CommandButton* defaultButton_ = nullptr;
    CommandButton* cancelButton_ = nullptr;
    Control* focus_ = nullptr;
    bool loaded_ = false;
    bool visible_ = false;
    FormObserver* observer_ = nullptr;
};

}  // namespace schemagen
