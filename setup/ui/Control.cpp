#include "setup/ui/Control.h"

#include <algorithm>

#include "setup/ui/Form.h"
#include "setup/ui/Text.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/Utf8.h"

namespace schemagen {

namespace {

// Returned by reference where there is no text to give, so it has to outlive the call.
const std::string kEmpty;

// The order of a sorted list: byte by byte on the upper-case text (ASCII
// letters folded, other bytes as unsigned values), ties by the exact text.
unsigned char Folded(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

bool SortsBefore(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (Folded(a[i]) != Folded(b[i])) return Folded(a[i]) < Folded(b[i]);
    }
    // With equal folded bytes the shorter text goes first. At equal length the exact bytes decide,
    // so "ABC" comes before "abc" and the order stays strict, as upper_bound needs.
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

// ---- Control

Control::Control(Form& form, ControlKind kind, std::string name)
    : form_(form), kind_(kind), name_(std::move(name)) {}

Control::~Control() {
    if (handle_ != 0) form_.app().Unregister(handle_);
}

long Control::handle() const {
    if (handle_ == 0) handle_ = form_.app().Register(const_cast<Control&>(*this));
    return handle_;
}

void Control::SetContainer(Frame* frame) {
    container_ = frame;
}

void Control::SetPlace(const Place& place) {
    // Setting the same place again is silent, so callers may repeat a layout without causing
    // notifications.
    if (place == place_) return;
    place_ = place;
    Notify(ControlChange::Place);
}

void Control::SetTop(int top) {
    Place p = place_;
    p.top = top;
    SetPlace(p);
}

void Control::SetLeft(int left) {
    Place p = place_;
    p.left = left;
    SetPlace(p);
}

void Control::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Notify(ControlChange::Enabled);
}

void Control::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Notify(ControlChange::Visible);
}

const std::string& Control::DisplayText() const {
    return kEmpty;
}

bool Control::CanAct() const {
    // Walks outwards through the frames: one disabled or hidden frame stops everything inside it,
    // although the inner controls keep their own flags.
    for (const Control* c = this; c != nullptr; c = c->container_) {
        if (!c->enabled_ || !c->visible_) return false;
    }
    return form_.visible();
}

void Control::Notify(ControlChange change, int index) {
    form_.ControlChanged(*this, change, index);
}

// ---- CaptionedControl, Label

void CaptionedControl::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Notify(ControlChange::Caption);
}

int CaptionedControl::accessKey() const {
    return AccessKeyOf(caption_);
}

void Label::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Notify(ControlChange::Caption);
    Fire(onChange);
}

void Label::SetAlignment(Alignment alignment) {
    alignment_ = alignment;
    Notify(ControlChange::Style);
}

void Label::SetBordered(bool bordered) {
    bordered_ = bordered;
    Notify(ControlChange::Style);
}

void Label::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    Notify(ControlChange::Style);
}

// ---- TextBox

void TextBox::SetText(std::string text) {
    Replace(std::move(text), 0);
}

void TextBox::Edit(std::string text, int caret) {
    Replace(std::move(text), caret);
}

void TextBox::Changed(std::size_t from, std::size_t removed, std::size_t inserted) {
    // The revision rises by exactly one per text change; TextFollower relies on that to detect a
    // missed edit.
    lastEdit_ = {lastEdit_.revision + 1, from, removed, inserted};
}

void TextBox::Announce(bool changed) {
    // The form hears of the text before the selection, and the handler runs last because it may
    // set the text again.
    if (changed) Notify(ControlChange::Caption);
    Notify(ControlChange::TextSelection);
    if (changed) Fire(onChange);
}

void TextBox::Replace(std::string text, int caret) {
    // Compared as views: GCC 12 at -O3 takes the moved-in parameter for
    // uninitialised when std::string's own operator compares it.
    const bool changed = std::string_view(text) != std::string_view(text_);
    // Must come before the move below, while text_ still has its old size. The whole text counts
    // as the edited range.
    if (changed) Changed(0, text_.size(), text.size());
    text_ = std::move(text);
    length_ = CharacterCount(text_);
    selStart_ = std::clamp(caret, 0, length_);
    selLength_ = 0;
    selFrom_ = selTo_ = ByteOffsetOf(text_, selStart_);
    Announce(changed);
}

void TextBox::SetSelection(int start, int length) {
    start = std::clamp(start, 0, length_);
    // The length is cut to what follows the start: in a text of 10 characters, start 8 and length
    // 5 select 2.
    length = std::clamp(length, 0, length_ - start);
    if (start == selStart_ && length == selLength_) return;
    selStart_ = start;
    selLength_ = length;
    selFrom_ = ByteOffsetOf(text_, start);
    // Counts on from the start's offset, so the text before the selection is not scanned a second
    // time.
    selTo_ = selFrom_ + ByteOffsetOf(std::string_view(text_).substr(selFrom_), length);
    Notify(ControlChange::TextSelection);
}

void TextBox::SetPasswordChar(int character) {
    passwordChar_ = character;
    Notify(ControlChange::Style);
}

void TextBox::Type(int character) {
    // Edited in place at the selection: a character typed at the end of a long
    // text neither copies nor counts the text before it.
    std::size_t from = selFrom_;
    int caret = selStart_;
    int removed = selLength_;
    std::string inserted;
    if (character != key::kBack) {
        inserted = EncodeCharacter(character);
        // Backspace over a selection skips this branch and just replaces it with nothing. At the
        // start of the text with nothing selected, the span stays empty and only the selection is
        // announced.
        ++caret;
    } else if (selLength_ == 0 && selStart_ > 0) {
        // The character before the caret, counted as CharacterCount counts:
        // bytes ahead of the first lead byte belong to the first character.
        from = selStart_ == 1 ? 0 : CharacterStartBefore(text_, from);
        --caret;
        removed = 1;
    }
    // Covers the selection, or the one character before the caret, since selTo_ equals the caret's
    // offset when nothing is selected.
    const std::size_t span = selTo_ - from;
    const bool changed = text_.compare(from, span, inserted) != 0;
    if (changed) Changed(from, span, inserted.size());
    text_.replace(from, span, inserted);
    // Adjusted rather than recounted: typing over 3 selected characters in a text of 10 leaves 10
    // + 1 - 3 = 8.
    length_ += (inserted.empty() ? 0 : 1) - removed;
    selStart_ = caret;
    selLength_ = 0;
    selFrom_ = selTo_ = from + inserted.size();
    Announce(changed);
}

void TextBox::ReplaceRange(std::size_t from, std::size_t removed, std::string_view inserted) {
    // Both values are clamped first because compare and replace throw for a start beyond the end.
    from = std::min(from, text_.size());
    removed = std::min(removed, text_.size() - from);
    const bool changed = text_.compare(from, removed, inserted) != 0;
    if (changed) {
        Changed(from, removed, inserted.size());
        // Has to be counted before the replace, while the old range is still in text_.
        length_ += CharacterCount(inserted) - CharacterCount(std::string_view(text_).substr(from, removed));
        text_.replace(from, removed, inserted);
    }
    selStart_ = selLength_ = 0;
    selFrom_ = selTo_ = 0;
    Announce(changed);
}

// ---- TextFollower

bool TextFollower::Applies(const TextBox& box, bool copyUntouched) const {
    // Only the last edit is on record, so the follower must be exactly one revision behind. A copy
    // made at revision 4 can be patched at 5, but at 6 it has missed an edit and the whole text is
    // taken.
    return synced_ && copyUntouched && box.lastEdit().revision == sourceRevision_ + 1;
}

void TextFollower::Follow(const TextBox& box, std::string& copy, bool copyUntouched) {
    const TextBox::TextEdit& edit = box.lastEdit();
    // The range must also fit the copy; otherwise the whole text is copied.
    if (Applies(box, copyUntouched) && edit.from + edit.removed <= copy.size()) {
        copy.replace(edit.from, edit.removed, box.text(), edit.from, edit.inserted);
    } else {
        copy = box.text();
    }
    synced_ = true;
    sourceRevision_ = edit.revision;
}

void TextFollower::Follow(const TextBox& source, TextBox& target) {
    const TextBox::TextEdit& edit = source.lastEdit();
    // Any change to the target by others raises its revision above the one noted after the last
    // call, and forces a full SetText.
    const bool untouched = target.lastEdit().revision == targetRevision_;
    if (Applies(source, untouched)) {
        target.ReplaceRange(edit.from, edit.removed,
                            std::string_view(source.text()).substr(edit.from, edit.inserted));
    } else {
        target.SetText(source.text());
    }
    synced_ = true;
    sourceRevision_ = edit.revision;
    // Read after the target was updated, so the follower's own edit does not count as an outside
    // change next time.
    targetRevision_ = target.lastEdit().revision;
}

// ---- ListBox

int ListBox::AddItem(std::string item) {
    int position = ListCount();
    if (sorted_) {
        // upper_bound puts an item after those equal to it, so duplicates keep the order in which
        // they were added.
        const auto at = std::upper_bound(items_.begin(), items_.end(), item, SortsBefore);
        position = static_cast<int>(at - items_.begin());
    }
    items_.insert(items_.begin() + position, std::move(item));
    // The selection stays on the same item: with item 2 selected, an insert at 1 makes it 3. No
    // selection (-1) is below every position and stays.
    if (listIndex_ >= position) ++listIndex_;
    Notify(ControlChange::ItemInserted, position);
    return position;
}

void ListBox::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) return;
    items_.erase(items_.begin() + index);
    const int before = listIndex_;
    if (listIndex_ == index) {
        listIndex_ = -1;
    } else if (listIndex_ > index) {
        --listIndex_;
    }
    Notify(ControlChange::ItemRemoved, index);
    // Sent after ItemRemoved, so the new index refers to the shortened list.
    if (listIndex_ != before) Notify(ControlChange::ListIndex);
}

void ListBox::Clear() {
    items_.clear();
    listIndex_ = -1;
    Notify(ControlChange::ItemsCleared);
}

const std::string& ListBox::List(int index) const {
    if (index < 0 || index >= ListCount()) return kEmpty;
    return items_[static_cast<std::size_t>(index)];
}

void ListBox::SetListIndex(int index) {
    if (index < -1 || index >= ListCount()) return;
    const bool changed = index != listIndex_;
    listIndex_ = index;
    if (changed) Notify(ControlChange::ListIndex);
    // Selecting the current item again still fires Click, though no change of selection is
    // reported.
    if (index >= 0) Fire(onClick);
}

const std::string& ListBox::SelectedText() const {
    return List(listIndex_);
}

// ---- CommandButton, CheckBox, OptionButton, Picture

void CommandButton::SetBold(bool bold) {
    bold_ = bold;
    Notify(ControlChange::Style);
}

void CheckBox::SetValue(CheckValue value) {
    if (value == value_) return;
    value_ = value;
    Notify(ControlChange::Value);
    Fire(onClick);
}

void OptionButton::SetValue(bool value) {
    if (value == value_) return;
    value_ = value;
    Notify(ControlChange::Value);
    // Clearing a button leaves the rest of its group alone and fires no Click, so a group can end
    // up with none selected.
    if (!value) return;
    for (const auto& other : form().controls()) {
        if (other.get() == this || other->kind() != ControlKind::OptionButton) continue;
        // Buttons placed directly on the form all have a null container and so form one group.
        if (other->container() != container()) continue;
        auto& option = static_cast<OptionButton&>(*other);
        if (option.value_) {
            option.value_ = false;
            option.Notify(ControlChange::Value);
        }
    }
    // Fired last, so the handler finds the rest of the group already cleared.
    Fire(onClick);
}

void Picture::SetPicture(int number) {
    picture_ = number;
    Notify(ControlChange::Style);
}

// ---- DriveList

void DriveList::SetDrives(std::vector<std::string> drives) {
    drives_ = std::move(drives);
    // A chosen drive missing from the new list is forgotten without firing Change.
    if (std::find(drives_.begin(), drives_.end(), drive_) == drives_.end()) drive_.clear();
    Notify(ControlChange::ItemsCleared);
}

bool DriveList::SetDrive(const std::string& drive) {
    if (std::find(drives_.begin(), drives_.end(), drive) == drives_.end()) return false;
    if (drive == drive_) return true;
    drive_ = drive;
    Notify(ControlChange::ListIndex);
    Fire(onChange);
    return true;
}

// ---- FolderList

bool FolderList::Load(const std::string& path) {
    const std::optional<FolderSource::Listing> listing = source_.List(path);
    // Checked before anything is touched, so a failed read keeps the old entries. The chain must
    // not be empty because its last folder becomes the path.
    if (!listing || listing->chain.empty()) return false;
    // OpenSelected passes a path that lives inside entries_, so path must not be read from here
    // on.
    entries_.clear();
    int depth = 0;
    for (const std::string& folder : listing->chain) {
        entries_.push_back({folder, source_.ShortName(folder), depth++});
    }
    // A chain of 3 folders gets depths 0, 1 and 2, selects entry 2, the current folder, and gives
    // the subfolders depth 3.
    listIndex_ = depth - 1;
    for (const std::string& folder : listing->subfolders) {
        entries_.push_back({folder, source_.ShortName(folder), depth});
    }
    path_ = listing->chain.back();
    Notify(ControlChange::ItemsCleared);
    return true;
}

bool FolderList::SetPath(const std::string& path) {
    const std::string before = path_;
    if (!Load(path)) return false;
    // Compares the path the source reported, not the argument, so another spelling that resolves
    // to the current folder fires no Change.
    if (path_ != before) Fire(onChange);
    return true;
}

bool FolderList::Refresh() {
    // Fires no Change, but the selection returns to the current folder's entry.
    return Load(path_);
}

void FolderList::SetListIndex(int index) {
    // Unlike ListBox, -1 is refused here, so the selection cannot be cleared by a caller.
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    if (index != listIndex_) {
        listIndex_ = index;
        Notify(ControlChange::ListIndex);
    }
    Fire(onClick);
}

void FolderList::OpenSelected() {
    if (listIndex_ < 0 || listIndex_ >= static_cast<int>(entries_.size())) return;
    SetPath(entries_[static_cast<std::size_t>(listIndex_)].path);
}

}  // namespace schemagen
