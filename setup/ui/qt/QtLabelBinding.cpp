#include "setup/ui/qt/QtBinding.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "setup/ui/Text.h"

namespace schemagen {

namespace {

class LabelBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    Label& label() const { return static_cast<Label&>(control_); }

    QWidget* Create(QWidget* parent) override {
        label_ = new QLabel(parent);
        label_->setTextFormat(Qt::PlainText);
        widget_ = label_;
        return label_;
    }
    void SetBuddy(QWidget* buddy) { label_->setBuddy(buddy); }

    // A label one line high shows its caption on that line: when the caption
    // (a "* " mark in front, a wider font) is longer than the place, the label
    // reaches further to the right instead of wrapping into a line it cannot
    // show.
    void Placed() override {
        if (SizesToContent() || label().caption().find('\r') != std::string::npos) return;
        const QFontMetrics metrics(label_->font());
        const int width = view_.Px(label().place().width);
        const bool oneLine = view_.Px(label().place().height) < 2 * metrics.lineSpacing();
        label_->setWordWrap(!oneLine);
        if (!oneLine) return;
        const int needed = metrics.horizontalAdvance(ToQt(WithoutAccessKeys(label().caption()))) +
                           2 * label_->frameWidth() + 2;
        label_->resize(std::max(width, needed), label_->height());
    }
    bool SizesToContent() const override { return label().autoSize(); }

    void Apply(ControlChange change, int) override {
        switch (change) {
            case ControlChange::Caption:
                // Qt draws the access key only for a label with a buddy; the
                // caption's carriage returns are its line breaks.
                label_->setText(LineBreaks(label_->buddy() ? ToQt(label().caption())
                                                           : ToQt(WithoutAccessKeys(label().caption()))));
                if (SizesToContent()) label_->adjustSize();
                Placed();
                break;
            case ControlChange::Style: {
                Qt::Alignment a = Qt::AlignTop;
                a |= label().alignment() == Alignment::Center  ? Qt::AlignHCenter
                     : label().alignment() == Alignment::Right ? Qt::AlignRight
                                                               : Qt::AlignLeft;
                label_->setAlignment(a);
                if (label().autoSize()) label_->setWordWrap(false);
                label_->setFrameStyle(label().bordered() ? (QFrame::Panel | QFrame::Sunken)
                                                         : QFrame::NoFrame);
                label_->setLineWidth(1);
                break;
            }
            default:
                break;
        }
    }

private:
    QLabel* label_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakeLabelBinding(FormView& view, Control& control) {
    return std::make_unique<LabelBinding>(view, control);
}

void SetLabelBuddy(ControlBinding& label, QWidget* buddy) {
    static_cast<LabelBinding&>(label).SetBuddy(buddy);
}

}  // namespace schemagen
