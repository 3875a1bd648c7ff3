/*
 * Translates between the form model and Qt in both directions. Helpers convert text, caret
 * positions, keys and modifiers, and MakeBinding picks the ControlBinding that ties a control to
 * its widget. Model changes come in through ApplyCommon, which handles place, enabled and visible
 * itself and passes the rest to the kind's Apply. What the person does goes out through Call,
 * which runs the model first and then resyncs the widget. The view's applying counter marks the
 * model's own changes, so that widget signals they cause can be told from the person's.
 */
#include "setup/ui/qt/QtBinding.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListWidget>

namespace schemagen {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// Converts the prefix to code points and counts them, so a surrogate pair counts once: in "a", an
// emoji, "b", index 3 gives 2.
int CharactersBefore(const QString& text, int utf16Index) {
    return static_cast<int>(QStringView(text).left(utf16Index).toUcs4().size());
}

// The way back, stepping two units over a surrogate pair: with "a", an emoji, "b", 2 characters
// give index 3. A count past the end stops at the text's size, and a negative one gives 0.
int Utf16IndexOf(const QString& text, int characters) {
    int index = 0;
    for (int seen = 0; seen < characters && index < text.size(); ++seen) {
        index += (text.at(index).isHighSurrogate() && index + 1 < text.size()) ? 2 : 1;
    }
    return index;
}

KeyStroke ToStroke(const QKeyEvent& event) {
    KeyStroke stroke;
    const int k = event.key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) {
        stroke.keyCode = 'A' + (k - Qt::Key_A);
    } else if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        stroke.keyCode = '0' + (k - Qt::Key_0);
    } else if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
        stroke.keyCode = key::kF1 + (k - Qt::Key_F1);
    } else {
        switch (k) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                stroke.keyCode = key::kReturn;
                break;
            case Qt::Key_Escape:
                stroke.keyCode = key::kEscape;
                break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                stroke.keyCode = key::kTab;
                break;
            case Qt::Key_Backspace:
                stroke.keyCode = key::kBack;
                break;
            case Qt::Key_Space:
                stroke.keyCode = key::kSpace;
                break;
            case Qt::Key_Delete:
                stroke.keyCode = key::kDelete;
                break;
            case Qt::Key_Left:
                stroke.keyCode = key::kLeft;
                break;
            case Qt::Key_Right:
                stroke.keyCode = key::kRight;
                break;
            case Qt::Key_Up:
                stroke.keyCode = key::kUp;
                break;
            case Qt::Key_Down:
                stroke.keyCode = key::kDown;
                break;
            case Qt::Key_Home:
                stroke.keyCode = key::kHome;
                break;
            case Qt::Key_End:
                stroke.keyCode = key::kEnd;
                break;
            case Qt::Key_PageUp:
                stroke.keyCode = key::kPageUp;
                break;
            case Qt::Key_PageDown:
                stroke.keyCode = key::kPageDown;
                break;
            default:
                // A key without a case here keeps the default key code, but its text is still read
                // below, so a comma still arrives as a character.
                break;
        }
    }
    // Qt reports Shift+Tab as a key of its own, Backtab. It becomes Tab with Shift set, which the
    // renderer's event filter reads to choose the backward focus reason.
    stroke.shift = ShiftOf(event.modifiers()) | (k == Qt::Key_Backtab ? shift::kShift : 0);

    const QString text = event.text();
    // Goes through code points so that a surrogate pair becomes one character; only the first
    // character of the event's text is kept.
    if (!text.isEmpty()) stroke.character = static_cast<int>(text.toUcs4().value(0));
    if (stroke.character == 0x7F) stroke.character = 0;  // Delete types nothing
    // These four keys use their key code as their character too, for events that bring no text.
    if (stroke.character == 0 && (stroke.keyCode == key::kReturn || stroke.keyCode == key::kEscape ||
                                  stroke.keyCode == key::kTab || stroke.keyCode == key::kBack)) {
        stroke.character = stroke.keyCode;
    }
    // Ctrl with a letter types its control character, as on Windows.
    if ((stroke.shift & shift::kCtrl) && stroke.keyCode >= 'A' && stroke.keyCode <= 'Z') {
        // Overrides the text the event brought: Ctrl+C has key code 67, so the character is 67 -
        // 65 + 1 = 3.
        stroke.character = stroke.keyCode - 'A' + 1;
    }
    return stroke;
}

int ShiftOf(Qt::KeyboardModifiers mods) {
    int s = 0;
    if (mods & Qt::ShiftModifier) s |= shift::kShift;
    if (mods & Qt::ControlModifier) s |= shift::kCtrl;
    if (mods & Qt::AltModifier) s |= shift::kAlt;
    return s;
}

QString LineBreaks(QString text) {
    // The pair must go first; otherwise its carriage return would become a second line feed and
    // show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void ShowSelectedRow(QListWidget& list, int row) {
    if (row < 0) {
        if (list.currentRow() != -1) list.setCurrentRow(-1);
        list.clearSelection();
        return;
    }
    // Leaves a list that already shows the row untouched, so no needless selection signals are
    // sent.
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (list.currentRow() == row && selected.size() == 1 && selected.front() == list.item(row)) return;
    list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

QString PicturePath(int number) {
    return QStringLiteral(":/schemagen/pictures/%1.png").arg(number);
}

void ControlBinding::Call(const std::function<void()>& f) {
    // The model's handler may destroy the form. FormDestroyed then clears alive and defers the
    // window's deletion, so the flag can still be read here, but the widget must not be resynced.
    view_.Call(f);
    if (view_.alive) {
        schemagen::Applying applying(view_);
        Resync();
    }
}

bool ControlBinding::IsApplying() const {
    return view_.applying > 0;
}

void ControlBinding::ApplyCommon(ControlChange change) {
    switch (change) {
        case ControlChange::Place: {
            const Place& p = control_.place();
            if (SizesToContent()) {
                // The model's width and height are not used here; the widget's own content decides
                // them.
                widget_->move(view_.Px(p.left), view_.Px(p.top));
                widget_->adjustSize();
            } else {
                widget_->setGeometry(view_.Px(p.left), view_.Px(p.top), view_.Px(p.width),
                                     view_.Px(p.height));
            }
            // Runs after the geometry is set, because a kind may adjust it: a one-line label
            // widens itself here.
            Placed();
            break;
        }
        case ControlChange::Enabled:
            widget_->setEnabled(control_.enabled());
            break;
        case ControlChange::Visible:
            widget_->setVisible(control_.visible());
            break;
        default:
            // No item index applies here, hence -1; the renderer sends item insertions and
            // removals straight to Apply with theirs.
            Apply(change, -1);
            break;
    }
}

// Needs the widget from Create. FormView::Build calls it after setting label buddies, since a
// label's caption keeps its access key only when it has one.
void ControlBinding::ApplyAll() {
    for (ControlChange change : kWholeControlState) ApplyCommon(change);
}

// The binding has no widget until Create is called. FormView::Build does that on the result at
// once, so a new control kind needs its case here.
std::unique_ptr<ControlBinding> MakeBinding(FormView& view, Control& control) {
    switch (control.kind()) {
        case ControlKind::Label:
            return MakeLabelBinding(view, control);
        case ControlKind::TextBox:
            return MakeTextBoxBinding(view, control);
        case ControlKind::ListBox:
            return MakeListBoxBinding(view, control);
        case ControlKind::CommandButton:
            return MakeCommandButtonBinding(view, control);
        case ControlKind::CheckBox:
            return MakeCheckBoxBinding(view, control);
        case ControlKind::OptionButton:
            return MakeOptionButtonBinding(view, control);
        case ControlKind::Frame:
            return MakeFrameBinding(view, control);
        case ControlKind::Picture:
            return MakePictureBinding(view, control);
        case ControlKind::DriveList:
            return MakeDriveListBinding(view, control);
        case ControlKind::FolderList:
            return MakeFolderListBinding(view, control);
    }
    return nullptr;
}

}  // namespace schemagen
