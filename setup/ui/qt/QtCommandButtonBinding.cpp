/*
 * Binds a model command button to a QPushButton, sending clicks to the form's UserClick and
 * drawing caption, bold face and default mark from the model.
 */
#include "setup/ui/qt/QtBinding.h"

#include <QPushButton>

namespace schemagen {

namespace {

class ButtonBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    CommandButton& button() const { return static_cast<CommandButton&>(control_); }

    QWidget* Create(QWidget* parent) override {
        button_ = new QPushButton(parent);
        // Enter is the model's to route, not the button's.
        button_->setAutoDefault(false);
        QObject::connect(button_, &QPushButton::clicked, button_, [this] {
            if (IsApplying()) return;
            // Resync is not overridden: a plain push button keeps no checked state or value that
            // would have to be put back after a click.
            Call([this] { form().UserClick(button()); });
        });
        widget_ = button_;
        return button_;
    }

    void Apply(ControlChange change, int) override {
        switch (change) {
            case ControlChange::Caption:
                button_->setText(ToQt(button().caption()));
                break;
            case ControlChange::Style: {
                // font() gives a font to copy and change; the bold flag shows only once setFont
                // hands it back.
                QFont font = button_->font();
                font.setBold(button().bold());
                button_->setFont(font);
                // The form knows its default button, so the mark is refreshed only when a Style
                // change reaches this button.
                button_->setDefault(form().defaultButton() == &button());
                break;
            }
            default:
                break;
        }
    }

private:
    QPushButton* button_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakeCommandButtonBinding(FormView& view, Control& control) {
    return std::make_unique<ButtonBinding>(view, control);
}

}  // namespace schemagen
