#include "setup/ui/Form.h"

#include <algorithm>

#include "setup/ui/Text.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/UiHost.h"
#include "setup/ui/Utf8.h"

namespace schemagen {

// ---- MenuItem

MenuItem::MenuItem(Form& form, MenuItem* parent, std::string name, std::string caption, Shortcut shortcut)
    : form_(form),
      parent_(parent),
      name_(std::move(name)),
      caption_(std::move(caption)),
      shortcut_(shortcut) {}

void MenuItem::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (form_.observer_) form_.observer_->MenuChanged(*this);
}

void MenuItem::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (form_.observer_) form_.observer_->MenuChanged(*this);
}

// The flags of parent menus are looked up here and not copied down, so disabling a menu blocks its
// whole subtree while each item keeps its own flag. A hidden form blocks them all.
bool MenuItem::CanAct() const {
    for (const MenuItem* m = this; m != nullptr; m = m->parent_) {
        if (!m->enabled_ || !m->visible_) return false;
    }
    return form_.visible();
}

MenuItem& MenuItem::AddItem(std::string name, std::string caption, Shortcut shortcut) {
    // Items are held by pointer, so the returned reference and the parent_ pointers of inner items
    // stay valid when the vector grows.
    items_.push_back(std::make_unique<MenuItem>(form_, this, std::move(name), std::move(caption), shortcut));
    return *items_.back();
}

// ---- Form

Form::Form(UiApp& app, std::string name) : app_(app), name_(std::move(name)) {}

Form::~Form() {
    if (observer_) observer_->FormDestroyed(*this);
    if (handle_ != 0) app_.ReleaseFormHandle(handle_);
}

long Form::handle() const {
    if (handle_ == 0) handle_ = app_.NewFormHandle(const_cast<Form&>(*this));
    return handle_;
}

UiHost& Form::host() const {
    return app_.host();
}

void Form::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    NotifyForm(FormChange::Caption);
}

void Form::SetPlace(const Place& place) {
    // Setting an equal place ends here, so the observer hears of real changes only.
    if (place == place_) return;
    place_ = place;
    NotifyForm(FormChange::Place);
}

// Keeps width and height, and goes through SetPlace so that both coordinates arrive as one change.
void Form::Move(int left, int top) {
    Place p = place_;
    p.left = left;
    p.top = top;
    SetPlace(p);
}

void Form::Adopt(std::unique_ptr<Control> control) {
    // Taken before the push, so the index is the control's position in controls_. NextFocusable
    // and Mnemonic rely on the two being equal.
    control->tabIndex_ = static_cast<int>(controls_.size());
    controls_.push_back(std::move(control));
}

// The match is exact, including case. With duplicate names the control added first wins.
Control* Form::Find(const std::string& name) const {
    for (const auto& c : controls_) {
        if (c->name() == name) return c.get();
    }
    return nullptr;
}

MenuItem& Form::AddMenu(std::string name, std::string caption) {
    menus_.push_back(
        std::make_unique<MenuItem>(*this, nullptr, std::move(name), std::move(caption), Shortcut{}));
    // Sent after the push, so an observer that reads menus() finds the new menu there.
    NotifyForm(FormChange::Menu);
    return *menus_.back();
}

void Form::NotifyForm(FormChange change) {
    if (observer_) observer_->FormChanged(*this, change);
}

void Form::ControlChanged(Control& control, ControlChange change, int index) {
    if (observer_) observer_->ControlChanged(control, change, index);
}

// Returns true once the focus was given, even if a handler then moves it elsewhere. Asking for the
// control that already has it succeeds without firing anything.
bool Form::SetFocus(Control& control) {
    if (&control.form() != this || !control.CanFocus()) return false;
    if (focus_ == &control) return true;
    Control* previous = focus_;
    // Stored before the observer and the handlers run, so they see the new focus, and a handler
    // may call SetFocus itself.
    focus_ = &control;
    NotifyForm(FormChange::Focus);
    if (previous && previous->onLostFocus) previous->onLostFocus();
    // A LostFocus handler may have moved the focus on.
    if (focus_ == &control && control.onGotFocus) control.onGotFocus();
    return true;
}

void Form::EnsureLoaded() {
    if (loaded_) return;
    // Set before Load(), so a Load() that comes back here, for example by showing the form, does
    // not start a second load.
    loaded_ = true;
    Load();
}

void Form::Present() {
    EnsureLoaded();
    // A form already on screen is not activated again; onActivate fires only on the change from
    // hidden to visible.
    if (visible_) return;
    visible_ = true;
    NotifyForm(FormChange::Visible);
    // A form shown again keeps its earlier focus if that control can still take it. Otherwise the
    // first tab target is chosen, and focus_ stays as it was when there is none.
    if (!focus_ || !focus_->CanFocus()) {
        if (Control* first = NextFocusable(-1, false)) SetFocus(*first);
    }
    if (onActivate) onActivate();
}

void Form::Show() {
    Present();
    host().ShowForm(*this);
}

void Form::ShowModal() {
    Present();
    host().ShowModal(*this);
}

// Leaves loaded_ and focus_ alone, so a later Show continues with the same state and without
// another Load().
void Form::Hide() {
    if (!visible_) return;
    visible_ = false;
    NotifyForm(FormChange::Visible);
}

bool Form::RequestClose(CloseReason reason) {
    // A form that is not loaded has nothing to unload, so it counts as closed and no handler is
    // asked.
    if (!loaded_) return true;
    if (onQueryUnload && !onQueryUnload(reason)) return false;
    Unload();
    return true;
}

void Form::Unload() {
    // Runs while the form is still loaded and not yet hidden, so the handler can read its final
    // state.
    if (onUnload) onUnload();
    // Makes the next EnsureLoaded call Load() again, on the same controls with whatever values
    // they hold.
    loaded_ = false;
    Hide();
}

void Form::ShowHelp(int context) {
    if (context == 0) return;
    host().ShowHelp(app_.helpFile(), context);
}

int Form::HelpContextAtFocus() const {
    // Searches outwards from the focus, with 0 meaning no context. A text box with 0 inside a
    // frame with 12 gives 12; if all are 0, the form's own context is used.
    for (const Control* c = focus_; c != nullptr; c = c->container()) {
        if (c->helpContext() != 0) return c->helpContext();
    }
    return helpContext_;
}

// ---- Keys

namespace {

// The access key an Alt stroke asks for, as AccessKeyOf gives it for a
// caption: the key's letter or digit, else the printable character it types;
// 0 for a stroke that types nothing (Alt+Left) or a control character.
int AccessKeyOfStroke(const KeyStroke& stroke) {
    if ((stroke.keyCode >= 'A' && stroke.keyCode <= 'Z') ||
        (stroke.keyCode >= '0' && stroke.keyCode <= '9')) {
        return stroke.keyCode;
    }
    if (IsControlCharacter(stroke.character)) return 0;
    return UpperCaseCharacter(stroke.character);
}

}  // namespace

MenuItem* Form::FindShortcut(const std::vector<std::unique_ptr<MenuItem>>& items,
                             const KeyStroke& stroke) const {
    for (const auto& item : items) {
        // Skips the item together with everything below it. Otherwise the search goes depth first,
        // and the first match in menu order wins.
        if (!item->CanAct()) continue;
        if (item->shortcut().Matches(stroke)) return item.get();
        if (MenuItem* inner = FindShortcut(item->items(), stroke)) return inner;
    }
    return nullptr;
}

bool Form::IsTabTarget(const Control& control) const {
    if (!control.CanFocus() || !control.tabStop()) return false;
    // Tab reaches an option group at its selected button only (or at the
    // first one while none is selected).
    if (control.kind() == ControlKind::OptionButton && !static_cast<const OptionButton&>(control).value()) {
        bool anySelected = false;
        const Control* first = nullptr;
        for (const auto& other : controls_) {
            // A group is the set of option buttons that share a container, so two frames hold two
            // separate groups.
            if (other->kind() != ControlKind::OptionButton || other->container() != control.container())
                continue;
            if (!first && other->CanFocus()) first = other.get();
            // A selected button that cannot take the focus does not count; if it did, Tab could
            // not reach the group at all.
            if (static_cast<const OptionButton&>(*other).value() && other->CanFocus()) anySelected = true;
        }
        return !anySelected && first == &control;
    }
    return true;
}

Control* Form::NextFocusable(int fromIndex, bool backwards) const {
    const int count = static_cast<int>(controls_.size());
    for (int step = 1; step <= count; ++step) {
        int i = backwards ? fromIndex - step : fromIndex + step;
        // Wraps at both ends; the added count is needed because % keeps the sign. With 4 controls,
        // going back from 0 gives -1, then 3; going on from 3 gives 4, then 0.
        i = ((i % count) + count) % count;
        if (fromIndex < 0 && !backwards) i = step - 1;
        Control& c = *controls_[static_cast<std::size_t>(i)];
        if (IsTabTarget(c)) return &c;
    }
    return nullptr;
}

bool Form::MoveFocusByTab(bool backwards) {
    const int from = focus_ ? focus_->tabIndex() : -1;
    Control* next = NextFocusable(from, backwards);
    return next != nullptr && SetFocus(*next);
}

Control* Form::AccessKeyField(const Control& caption, bool now) const {
    if (caption.kind() == ControlKind::Label) {
        if (Control* field = static_cast<const Label&>(caption).labelFor()) {
            return (!now || field->CanFocus()) ? field : nullptr;
        }
    }
    for (std::size_t j = static_cast<std::size_t>(caption.tabIndex()) + 1; j < controls_.size(); ++j) {
        Control& target = *controls_[j];
        if (now ? target.CanFocus() : target.Focusable()) return &target;
    }
    return nullptr;
}

bool Form::Mnemonic(int letter) {
    // Several controls may share a letter: the next one after the focus wins.
    const int count = static_cast<int>(controls_.size());
    const int from = focus_ ? focus_->tabIndex() : -1;
    for (int step = 1; step <= count; ++step) {
        Control& c = *controls_[static_cast<std::size_t>(((from + step) % count + count) % count)];
        auto* captioned = dynamic_cast<CaptionedControl*>(&c);
        if (!captioned || captioned->accessKey() != letter || !c.CanAct()) continue;
        switch (c.kind()) {
            case ControlKind::Label:
            case ControlKind::Frame:
                // A label whose field cannot take the focus does nothing; a
                // later control with the same letter may.
                if (Control* field = AccessKeyField(c, true)) {
                    SetFocus(*field);
                    return true;
                }
                break;
            case ControlKind::CommandButton:
            case ControlKind::CheckBox:
            case ControlKind::OptionButton:
                UserClick(c);
                return true;
            default:
                break;
        }
    }
    return false;
}

KeyResult Form::PressKey(const KeyStroke& stroke) {
    KeyResult result;
    if (!visible_) return result;
    result.handled = true;

    if (MenuItem* item = FindShortcut(menus_, stroke)) {
        UserChooseMenu(*item);
        return result;
    }
    const int mods = stroke.shift & (shift::kCtrl | shift::kAlt);
    if (const int letter = mods == shift::kAlt ? AccessKeyOfStroke(stroke) : 0) {
        for (const auto& menu : menus_) {
            if (menu->CanAct() && AccessKeyOf(menu->caption()) == letter) {
                result.openMenu = menu.get();
                return result;
            }
        }
        // Alt with a character is an access key or nothing: it never types
        // the character into the control with the focus.
        Mnemonic(letter);
        return result;
    }
    if (mods == 0) {
        if (stroke.keyCode == key::kReturn) {
            // A focused button takes Enter itself; otherwise the default button.
            if (focus_ && focus_->kind() == ControlKind::CommandButton && focus_->CanAct()) {
                UserClick(*focus_);
                return result;
            }
            if (defaultButton_ && defaultButton_->CanAct()) {
                UserClick(*defaultButton_);
                return result;
            }
        } else if (stroke.keyCode == key::kEscape) {
            if (cancelButton_ && cancelButton_->CanAct()) {
                UserClick(*cancelButton_);
                return result;
            }
        } else if (stroke.keyCode == key::kF1) {
            ShowHelp(HelpContextAtFocus());
            return result;
        } else if (stroke.keyCode == key::kTab) {
            MoveFocusByTab((stroke.shift & shift::kShift) != 0);
            return result;
        }
    }

    Control* target = (focus_ && focus_->CanAct()) ? focus_ : nullptr;
    if (!target) {
        result.handled = stroke.character != 0;
        return result;
    }
    if (target->onKeyDown) target->onKeyDown(stroke.keyCode, stroke.shift);
    if (stroke.character == 0) {
        // Caret keys, Delete and the like: the control's own editing.
        result.handled = false;
        return result;
    }
    int character = stroke.character;
    if (target->onKeyPress) target->onKeyPress(character);
    // The filter dropped the character, or its handler moved on elsewhere.
    if (character == 0 || &target->form() != this || !target->CanAct()) return result;
    switch (target->kind()) {
        case ControlKind::TextBox:
            // Control characters other than Backspace (copy, paste, select
            // all) stay the box's own editing.
            if (character == key::kBack || character >= 32) {
                static_cast<TextBox&>(*target).Type(character);
                return result;
            }
            break;
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
            if (character == key::kSpace) {
                UserClick(*target);
                return result;
            }
            break;
        default:
            break;
    }
    // Lists search by the typed letter, and so on: the control's own.
    result.handled = false;
    return result;
}

// Each character goes to whichever control has the focus at that moment, so a handler that moves
// the focus redirects the rest of the text.
void Form::TypeText(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const DecodedCharacter c = DecodeCharacter(text, i);
        i += c.length;
        // Text types characters, never keys: Tab, Enter, Esc and Backspace are
        // pressed with PressKey. Whatever bytes the text holds, a control
        // character among them is shown as the replacement character.
        PressKey(KeyForCharacter(IsControlCharacter(c.codePoint) ? kReplacementCharacter : c.codePoint));
    }
}

void Form::UserClick(Control& control) {
    if (&control.form() != this || !control.CanAct()) return;
    // Comes before the click takes effect, so the LostFocus handler of the previous control runs
    // first. A control that is no tab stop is clicked without taking the focus.
    if (control.Focusable() && control.tabStop()) SetFocus(control);
    switch (control.kind()) {
        case ControlKind::CommandButton:
            static_cast<CommandButton&>(control).Click();
            break;
        case ControlKind::CheckBox: {
            auto& check = static_cast<CheckBox&>(control);
            // Any value other than Checked becomes Checked, so clicking never leads to a third
            // state.
            check.SetValue(check.value() == CheckValue::Checked ? CheckValue::Unchecked
                                                                : CheckValue::Checked);
            break;
        }
        case ControlKind::OptionButton:
            // Clicking a selected button does not clear it; a click can only select.
            static_cast<OptionButton&>(control).SetValue(true);
            break;
        case ControlKind::Label:
            if (static_cast<Label&>(control).onClick) static_cast<Label&>(control).onClick();
            break;
        case ControlKind::Picture:
            if (static_cast<Picture&>(control).onClick) static_cast<Picture&>(control).onClick();
            break;
        default:
            break;
    }
}

void Form::UserSelect(ListBox& list, int index) {
    if (&list.form() != this || !list.CanAct()) return;
    SetFocus(list);
    list.SetListIndex(index);
}

void Form::UserSelect(FolderList& list, int index) {
    if (&list.form() != this || !list.CanAct()) return;
    SetFocus(list);
    list.SetListIndex(index);
}

void Form::UserDoubleClick(Control& control, int index) {
    if (&control.form() != this || !control.CanAct()) return;
    if (control.kind() == ControlKind::ListBox) {
        auto& list = static_cast<ListBox&>(control);
        // Selects the item first, so that onDblClick finds it as the current one. With -1 the
        // selection stays as it is.
        if (index >= 0 && index != list.listIndex()) UserSelect(list, index);
        // Asked again because handlers run by the selection may have disabled or hidden the list.
        if (list.CanAct() && list.onDblClick) list.onDblClick();
    } else if (control.kind() == ControlKind::FolderList) {
        auto& folders = static_cast<FolderList&>(control);
        SetFocus(folders);
        if (index >= 0) folders.SetListIndex(index);
        folders.OpenSelected();
    }
}

void Form::UserFocus(Control& control) {
    if (&control.form() == this) SetFocus(control);
}

void Form::UserEdit(TextBox& box, std::string text, int caret) {
    if (&box.form() != this || !box.CanAct()) return;
    box.Edit(std::move(text), caret);
}

void Form::UserSelectText(TextBox& box, int start, int length) {
    if (&box.form() != this) return;
    box.SetSelection(start, length);
}

void Form::UserMouseUp(Control& control, MouseButton button, int shift, int x, int y) {
    if (&control.form() != this || !control.CanAct()) return;
    if (control.onMouseUp) control.onMouseUp(button, shift, x, y);
}

void Form::UserChooseMenu(MenuItem& item) {
    // An item can be disabled between the moment a menu is drawn and the moment it is chosen, so
    // the check is made here too.
    if (&item.form() != this || !item.CanAct()) return;
    if (item.onClick) item.onClick();
}

void Form::UserChooseDrive(DriveList& list, const std::string& drive) {
    if (&list.form() != this || !list.CanAct()) return;
    SetFocus(list);
    list.SetDrive(drive);
}

void Form::UserClose() {
    // A window without a control box offers no way to close it.
    if (!visible_ || !controlBox_) return;
    // The answer is not needed: if onQueryUnload refuses, the form simply stays open.
    RequestClose(CloseReason::User);
}

}  // namespace schemagen
