/*
 * Binds a model drive list to a QComboBox: a choice goes to UserChooseDrive as the entry's text,
 * and the entry shown is looked up from the model's drive.
 */
#include "setup/ui/qt/QtBinding.h"

#include <QComboBox>

namespace schemagen {

namespace {

class DriveListBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    DriveList& drives() const { return static_cast<DriveList&>(control_); }

    QWidget* Create(QWidget* parent) override {
        combo_ = new QComboBox(parent);
        QObject::connect(combo_, &QComboBox::activated, combo_, [this](int index) {
            if (IsApplying()) return;
            // Copied before the call, since the handler may refill the combo box and make the
            // index stale.
            const std::string drive = combo_->itemText(index).toStdString();
            Call([this, drive] { form().UserChooseDrive(drives(), drive); });
        });
        widget_ = combo_;
        return combo_;
    }
    void Apply(ControlChange change, int) override {
        if (change == ControlChange::ItemsCleared) {
            combo_->clear();
            for (const std::string& d : drives().drives()) combo_->addItem(ToQt(d));
            Resync();
        } else if (change == ControlChange::ListIndex) {
            Resync();
        }
    }
    // findText gives -1 for a drive that is not listed, which leaves no entry chosen.
    // setCurrentIndex does not emit activated, so this never reports a choice.
    void Resync() override { combo_->setCurrentIndex(combo_->findText(ToQt(drives().drive()))); }

private:
    QComboBox* combo_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakeDriveListBinding(FormView& view, Control& control) {
    return std::make_unique<DriveListBinding>(view, control);
}

}  // namespace schemagen
