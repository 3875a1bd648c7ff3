/*
 * Shows a model option button as a radio button. A click is only reported to the form through
 * UserClick; which button of a group is on comes back from the model as a Value change.
 */
#include "setup/ui/qt/QtBinding.h"

#include <QRadioButton>

namespace schemagen {

namespace {

class OptionBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    OptionButton& option() const { return static_cast<OptionButton&>(control_); }

    QWidget* Create(QWidget* parent) override {
        radio_ = new QRadioButton(parent);
        // The model keeps the group exclusive.
        radio_->setAutoExclusive(false);
        QObject::connect(radio_, &QRadioButton::clicked, radio_, [this] {
            if (IsApplying()) return;
            Call([this] { form().UserClick(option()); });
        });
        widget_ = radio_;
        return radio_;
    }

    void Apply(ControlChange change, int) override {
        switch (change) {
            case ControlChange::Caption:
                radio_->setText(ToQt(option().caption()));
                break;
            case ControlChange::Value:
                Resync();
                break;
            default:
                break;
        }
    }
    // Qt has flipped the button before it emits clicked, and without auto-exclusion a click on a
    // checked one unchecks it; this restores the model's value. setChecked does not emit clicked.
    void Resync() override { radio_->setChecked(option().value()); }

private:
    QRadioButton* radio_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakeOptionButtonBinding(FormView& view, Control& control) {
    return std::make_unique<OptionBinding>(view, control);
}

}  // namespace schemagen
