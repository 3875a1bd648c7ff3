/*
 * Shows a model frame as a group box: Create must run before Apply, which writes to the box it
 * made, and Apply answers a caption change alone, leaving the box untouched for any other change.
 */
#include "setup/ui/qt/QtBinding.h"

#include <QGroupBox>

namespace schemagen {

namespace {

class FrameBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    QWidget* Create(QWidget* parent) override {
        box_ = new QGroupBox(parent);
        widget_ = box_;
        return box_;
    }
    void Apply(ControlChange change, int) override {
        if (change == ControlChange::Caption) box_->setTitle(ToQt(static_cast<Frame&>(control_).caption()));
    }

private:
    QGroupBox* box_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakeFrameBinding(FormView& view, Control& control) {
    return std::make_unique<FrameBinding>(view, control);
}

}  // namespace schemagen
