#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/ui/Keys.h"

namespace schemagen {

class Form;
class Frame;

// Left, top, width and height in twips, relative to the control's container
// (the form's client area, or the frame that holds it).
struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Place&) const = default;
};

enum class ControlKind {
    Label,
    TextBox,
    ListBox,
    CommandButton,
    CheckBox,
    OptionButton,
    Frame,
    Picture,
    DriveList,
    FolderList
};

// What changed in a control, for the renderer that mirrors it.
enum class ControlChange {
    Caption,        // caption, or a text box's text
    TextSelection,  // a text box's caret and selection
    Place,
    Enabled,
    Visible,
    Value,         // check box or option button
    ListIndex,     // list box, drive list or folder list
    ItemInserted,  // list box: index given
    ItemRemoved,   // list box: index given
    ItemsCleared,  // list box, or every item of a drive or folder list
    Style,         // font weight, alignment, border, password character, picture
};

// The changes that show a control's whole state, in the order a renderer
// applies them to a new window (the items before the selection, the place
// after the text that a label may size to).
inline constexpr ControlChange kWholeControlState[] = {
    ControlChange::Caption,      ControlChange::Style,     ControlChange::Value,
    ControlChange::ItemsCleared, ControlChange::ListIndex, ControlChange::TextSelection,
    ControlChange::Place,        ControlChange::Enabled,   ControlChange::Visible};

enum class Alignment { Left, Center, Right };

// A control of a form: a plain object holding the state the window shows.
// Changes made by the program fire the same events as a person's (see each
// kind); the renderer only mirrors the state.
class Control {
public:
    Control(Form& form, ControlKind kind, std::string name);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& form() const { return form_; }
    ControlKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // The numeric window handle, unique while the control lives. It is made
    // when it is first asked for: a window system makes the window then,
    // with the control's state (a renderer asks when it shows the form).
    long handle() const;

    // The frame that holds the control, or nullptr for the form itself.
    Frame* container() const { return container_; }
    void SetContainer(Frame* frame);

    const Place& place() const { return place_; }
    void SetPlace(const Place& place);
    void SetTop(int top);
    void SetLeft(int left);

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool visible() const { return visible_; }
    void SetVisible(bool visible);

    // Position in the form's tab order (0 first), set when the control is added.
    int tabIndex() const { return tabIndex_; }
    bool tabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

    // 0: the form's context applies.
    int helpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    // The caption a person reads (labels, buttons, check boxes, option
    // buttons, frames) or a text box's text; empty for the other kinds.
    virtual const std::string& DisplayText() const;

    // Whether the kind can hold the focus at all.
    virtual bool Focusable() const { return false; }
    // Enabled and visible, and so are its frame and the form.
    bool CanAct() const;
    bool CanFocus() const { return Focusable() && CanAct(); }

    // Events every kind shares. The key events reach the control with the
    // focus through Form::PressKey; the key filter may replace the character,
    // or set it to 0 to drop it.
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void(int keyCode, int shift)> onKeyDown;
    std::function<void(int& character)> onKeyPress;
    std::function<void(MouseButton button, int shift, int x, int y)> onMouseUp;

protected:
    void Notify(ControlChange change, int index = -1);
    static void Fire(const std::function<void()>& handler) {
        if (handler) handler();
    }

private:
    friend class Form;
    Form& form_;
    ControlKind kind_;
    std::string name_;
    mutable long handle_ = 0;
    Frame* container_ = nullptr;
    Place place_;
    bool enabled_ = true;
    bool visible_ = true;
    int tabIndex_ = 0;
    bool tabStop_ = true;
    int helpContext_ = 0;
};

// A control with a caption that may carry an "&" access key.
class CaptionedControl : public Control {
public:
    using Control::Control;
    const std::string& caption() const { return caption_; }
    virtual void SetCaption(std::string caption);
    const std::string& DisplayText() const override { return caption_; }
    int accessKey() const;

protected:
    std::string caption_;
};

// A label. Setting its caption fires Change. Its access key moves the focus to
// the field it labels; a label that labels none moves it to the next control
// in tab order that can take it.
class Label : public CaptionedControl {
public:
    Label(Form& form, std::string name) : CaptionedControl(form, ControlKind::Label, std::move(name)) {}
    void SetCaption(std::string caption) override;

    // The field the label names, wherever it stands in the tab order; nullptr
    // for a label that labels nothing.
    Control* labelFor() const { return labelFor_; }
    void SetLabelFor(Control& field) { labelFor_ = &field; }

    Alignment alignment() const { return alignment_; }
    void SetAlignment(Alignment alignment);
    bool bordered() const { return bordered_; }
    void SetBordered(bool bordered);
    // The label takes the size of its text; only the renderer can measure it.
    bool autoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    std::function<void()> onChange;
    std::function<void()> onClick;

private:
    Alignment alignment_ = Alignment::Left;
    bool bordered_ = false;
    bool autoSize_ = false;
    Control* labelFor_ = nullptr;
};

// A single-line text box. Setting its text fires Change (when the text
// differs) and puts the caret at the start; typing goes through the key filter
// (Control::onKeyPress) before the character replaces the selection.
class TextBox : public Control {
public:
    TextBox(Form& form, std::string name) : Control(form, ControlKind::TextBox, std::move(name)) {}

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    const std::string& DisplayText() const override { return text_; }
    bool Focusable() const override { return true; }

    // Caret and selection, in characters.
    int selStart() const { return selStart_; }
    int selLength() const { return selLength_; }
    void SetSelection(int start, int length);
    void SelectAll() { SetSelection(0, TextLength()); }
    int TextLength() const { return length_; }

    // The character every character is shown as (a password box); 0 for none.
    int passwordChar() const { return passwordChar_; }
    void SetPasswordChar(int character);

    // A typed character, after the key filter: replaces the selection (8
    // deletes it, or the character before the caret). Fires Change.
    void Type(int character);
    // The text as a person's editing left it (cutting, pasting, deleting):
    // fires Change when it differs.
    void Edit(std::string text, int caret);

    std::function<void()> onChange;

    // The last change of the text, in bytes: at `from`, `removed` bytes gave
    // way to the `inserted` bytes that now stand there. A copy of the text
    // kept elsewhere can follow it without copying the whole text at every
    // typed character.
    struct TextEdit {
        std::uint64_t revision = 0;  // grows with every change of the text
        std::size_t from = 0;
        std::size_t removed = 0;
        std::size_t inserted = 0;
    };
    const TextEdit& lastEdit() const { return lastEdit_; }
    // SetText for a text that differs from the present one only in that
    // range: the caret goes to the start as SetText puts it. Fires Change
    // when the text differs.
    void ReplaceRange(std::size_t from, std::size_t removed, std::string_view inserted);

private:
    void Replace(std::string text, int caret);
    void Changed(std::size_t from, std::size_t removed, std::size_t inserted);
    // After an edit: the new text and selection are shown, and a changed text fires Change.
    void Announce(bool changed);

    std::string text_;
    TextEdit lastEdit_;
    // The length in characters and the selection's byte offsets are kept with
    // the text, so that typing at the caret costs the same whatever the length.
    int length_ = 0;
    int selStart_ = 0;
    int selLength_ = 0;
    std::size_t selFrom_ = 0;
    std::size_t selTo_ = 0;
    int passwordChar_ = 0;
};

// Keeps a copy of a text box's text up to date, edit by edit: while the
// copy has seen every change since it last took the whole text, only the
// changed range is applied, so that typing a long value stays linear.
class TextFollower {
public:
    // `copyUntouched`: nothing but this follower changed the copy since its
    // last call.
    void Follow(const TextBox& box, std::string& copy, bool copyUntouched);
    // The same into another text box, whose own changes are seen by its revision.
    void Follow(const TextBox& source, TextBox& target);

private:
    bool Applies(const TextBox& box, bool copyUntouched) const;

    bool synced_ = false;
    std::uint64_t sourceRevision_ = 0;
    std::uint64_t targetRevision_ = 0;
};

// A list box with single selection. Sorted lists keep their items in
// ascending order of their upper-case text (the order of the catalog scan)
// and report where an added item went;
// unsorted lists add at the end. Setting the selection fires Click.
class ListBox : public Control {
public:
    ListBox(Form& form, std::string name, bool sorted)
        : Control(form, ControlKind::ListBox, std::move(name)), sorted_(sorted) {}

    bool sorted() const { return sorted_; }
    bool Focusable() const override { return true; }

    // Returns the position the item took.
    int AddItem(std::string item);
    // Out-of-range positions are ignored. A removed selected item leaves no
    // selection; the selection of a later item moves with it. No Click.
    void RemoveItem(int index);
    void Clear();

    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int index) const;
    const std::vector<std::string>& items() const { return items_; }
    // -1 when nothing is selected.
    int listIndex() const { return listIndex_; }
    // Selects an item (or nothing, with -1) and fires Click for an item.
    void SetListIndex(int index);
    // The selected item's text, empty when nothing is selected.
    const std::string& SelectedText() const;

    std::function<void()> onClick;
    std::function<void()> onDblClick;

private:
    bool sorted_;
    std::vector<std::string> items_;
    int listIndex_ = -1;
};

// A push button. Click() runs its click handling as the program calls it,
// whether or not the button is enabled; a person's click goes through the form.
class CommandButton : public CaptionedControl {
public:
    CommandButton(Form& form, std::string name)
        : CaptionedControl(form, ControlKind::CommandButton, std::move(name)) {}
    bool Focusable() const override { return true; }

    bool bold() const { return bold_; }
    void SetBold(bool bold);

    void Click() { Fire(onClick); }
    std::function<void()> onClick;

private:
    bool bold_ = false;
};

enum class CheckValue { Unchecked = 0, Checked = 1, Grayed = 2 };

// A check box. Setting its value fires Click when it changes.
class CheckBox : public CaptionedControl {
public:
    CheckBox(Form& form, std::string name) : CaptionedControl(form, ControlKind::CheckBox, std::move(name)) {}
    bool Focusable() const override { return true; }

    CheckValue value() const { return value_; }
    void SetValue(CheckValue value);

    std::function<void()> onClick;

private:
    CheckValue value_ = CheckValue::Unchecked;
};

// An option button; the option buttons of one container form a group.
// Selecting one clears the others and fires its Click (only when it was not
// selected already).
class OptionButton : public CaptionedControl {
public:
    OptionButton(Form& form, std::string name)
        : CaptionedControl(form, ControlKind::OptionButton, std::move(name)) {}
    bool Focusable() const override { return true; }

    bool value() const { return value_; }
    void SetValue(bool value);

    std::function<void()> onClick;

private:
    bool value_ = false;
};

// A frame with a caption; controls placed in it take places relative to it.
class Frame : public CaptionedControl {
public:
    Frame(Form& form, std::string name) : CaptionedControl(form, ControlKind::Frame, std::move(name)) {}
};

// A picture from the program's resources, by number (0: none).
class Picture : public Control {
public:
    Picture(Form& form, std::string name) : Control(form, ControlKind::Picture, std::move(name)) {}
    int picture() const { return picture_; }
    void SetPicture(int number);

    std::function<void()> onClick;

private:
    int picture_ = 0;
};

// A list of drives to choose from. Choosing one fires Change.
class DriveList : public Control {
public:
    DriveList(Form& form, std::string name) : Control(form, ControlKind::DriveList, std::move(name)) {}
    bool Focusable() const override { return true; }

    const std::vector<std::string>& drives() const { return drives_; }
    void SetDrives(std::vector<std::string> drives);
    // The chosen drive's text; empty before one is chosen.
    const std::string& drive() const { return drive_; }
    // Fires Change when the drive differs; false (nothing changes) for a
    // drive that is not in the list.
    bool SetDrive(const std::string& drive);

    std::function<void()> onChange;

private:
    std::vector<std::string> drives_;
    std::string drive_;
};

// Where a folder list reads folders from.
class FolderSource {
public:
    virtual ~FolderSource() = default;
    // The folders from the root down to the folder itself (full paths), and
    // the folder's subfolders (full paths, in the order to show them); nullopt
    // when the path is no folder that can be read.
    struct Listing {
        std::vector<std::string> chain;
        std::vector<std::string> subfolders;
    };
    virtual std::optional<Listing> List(const std::string& path) const = 0;
    // The last part of a path, as the list shows it (the root shows whole).
    virtual std::string ShortName(const std::string& path) const = 0;
};

// A folder list: the chain of folders down to the current one, then its
// subfolders, indented by depth. Changing the folder fires Change; a
// double-click opens the selected entry (Form::UserDoubleClick).
class FolderList : public Control {
public:
    struct Entry {
        std::string path;
        std::string shownName;
        int depth = 0;
    };

    FolderList(Form& form, std::string name, const FolderSource& source)
        : Control(form, ControlKind::FolderList, std::move(name)), source_(source) {}
    bool Focusable() const override { return true; }

    const std::string& path() const { return path_; }
    // Points the list at a folder. False, changing nothing, when the folder
    // cannot be read. Fires Change when the folder differs.
    bool SetPath(const std::string& path);
    // Reads the current folder again (a folder was created).
    bool Refresh();

    const std::vector<Entry>& entries() const { return entries_; }
    // The entry of the current folder is selected after every change.
    int listIndex() const { return listIndex_; }
    void SetListIndex(int index);
    void OpenSelected();

    std::function<void()> onChange;
    std::function<void()> onClick;

private:
    bool Load(const std::string& path);

    const FolderSource& source_;
    std::string path_;
    std::vector<Entry> entries_;
    int listIndex_ = -1;
};

}  // namespace schemagen
