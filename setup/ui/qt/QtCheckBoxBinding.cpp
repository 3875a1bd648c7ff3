/*
 * Binds a model check box to a QCheckBox: clicks go to the form's UserClick, and the state drawn
 * is taken from the model's value.
 */
#include "setup/ui/qt/QtBinding.h"

#include <QCheckBox>

namespace schemagen {

namespace {

class CheckBoxBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    CheckBox& check() const { return static_cast<CheckBox&>(control_); }

    QWidget* Create(QWidget* parent) override {
        box_ = new QCheckBox(parent);
        box_->setTristate(false);
        // Qt has already changed the box when clicked fires; the Resync that follows in Call puts
        // the model's value back if the model did not go along.
        QObject::connect(box_, &QCheckBox::clicked, box_, [this] {
            if (IsApplying()) return;
            Call([this] { form().UserClick(check()); });
        });
        widget_ = box_;
        return box_;
    }

    void Apply(ControlChange change, int) override {
        switch (change) {
            case ControlChange::Caption:
                box_->setText(ToQt(check().caption()));
                break;
            case ControlChange::Value:
                Resync();
                break;
            default:
                break;
        }
    }
    void Resync() override {
        const CheckValue v = check().value();
        // setCheckState does not emit clicked, so drawing the model's value cannot come back as
        // another UserClick.
        box_->setCheckState(v == CheckValue::Checked  ? Qt::Checked
                            : v == CheckValue::Grayed ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    }

private:
    QCheckBox* box_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakeCheckBoxBinding(FormView& view, Control& control) {
    return std::make_unique<CheckBoxBinding>(view, control);
}

}  // namespace schemagen
