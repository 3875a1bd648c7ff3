/*
 * Shows a model text box as a line edit and keeps text, caret and selection the same on both
 * sides. Typing goes to UserEdit and caret or selection moves go to UserSelectText, while Apply
 * writes the model's state into the widget. Positions are converted on the way, because Qt counts
 * UTF-16 units and the model counts characters.
 */
#include "setup/ui/qt/QtBinding.h"

#include <QLineEdit>

namespace schemagen {

namespace {

class TextBoxBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    TextBox& box() const { return static_cast<TextBox&>(control_); }

    QWidget* Create(QWidget* parent) override {
        edit_ = new QLineEdit(parent);
        edit_->setFrame(true);
        QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& text) {
            if (IsApplying()) return;
            const int caret = CharactersBefore(text, edit_->cursorPosition());
            Call([this, text, caret] { form().UserEdit(box(), text.toStdString(), caret); });
        });
        QObject::connect(edit_, &QLineEdit::cursorPositionChanged, edit_, [this] { SelectionFromWidget(); });
        QObject::connect(edit_, &QLineEdit::selectionChanged, edit_, [this] { SelectionFromWidget(); });
        widget_ = edit_;
        return edit_;
    }

    void Apply(ControlChange change, int) override {
        switch (change) {
            case ControlChange::Caption: {
                const QString text = ToQt(box().text());
                // setText moves the cursor to the end and drops the selection, so text that is
                // already equal is left alone.
                if (edit_->text() != text) edit_->setText(text);
                break;
            }
            case ControlChange::TextSelection: {
                const QString text = edit_->text();
                const int start = Utf16IndexOf(text, box().selStart());
                // Both ends are converted separately, since a length in characters can differ from
                // one in UTF-16 units: one character outside the basic plane takes two. An empty
                // range only places the cursor.
                const int end = Utf16IndexOf(text, box().selStart() + box().selLength());
                if (end > start) {
                    edit_->setSelection(start, end - start);
                } else {
                    edit_->setCursorPosition(start);
                }
                break;
            }
            case ControlChange::Style:
                if (box().passwordChar() != 0) {
                    edit_->setEchoMode(QLineEdit::Password);
                    edit_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                                             .arg(box().passwordChar()));
                } else {
                    edit_->setEchoMode(QLineEdit::Normal);
                    edit_->setStyleSheet(QString());
                }
                break;
            default:
                break;
        }
    }

private:
    void SelectionFromWidget() {
        if (IsApplying()) return;
        const QString text = edit_->text();
        int start = edit_->cursorPosition();
        int length = 0;
        if (edit_->hasSelectedText()) {
            // The cursor can stand at either end of a selection: after selecting forward from 1 to
            // 4 it is at 4, while selectionStart gives 1 and the length is 3. The model gets the
            // left end in both directions.
            start = edit_->selectionStart();
            length = static_cast<int>(edit_->selectedText().size());
        }
        const int from = CharactersBefore(text, start);
        const int count = CharactersBefore(text, start + length) - from;
        view_.Call([this, from, count] { form().UserSelectText(box(), from, count); });
    }

    QLineEdit* edit_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakeTextBoxBinding(FormView& view, Control& control) {
    return std::make_unique<TextBoxBinding>(view, control);
}

}  // namespace schemagen
