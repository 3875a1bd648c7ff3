/*
 * Shows a model picture in a label that stretches the pixmap to the label's own size. A style
 * change loads the pixmap anew through PicturePath, and picture number 0 empties the label.
 */
#include "setup/ui/qt/QtBinding.h"

#include <QLabel>
#include <QPixmap>

namespace schemagen {

namespace {

class PictureBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    Picture& picture() const { return static_cast<Picture&>(control_); }

    QWidget* Create(QWidget* parent) override {
        label_ = new QLabel(parent);
        label_->setScaledContents(true);
        widget_ = label_;
        return label_;
    }
    void Apply(ControlChange change, int) override {
        if (change != ControlChange::Style) return;
        if (picture().picture() == 0) {
            label_->clear();
        } else {
            // A file that cannot be loaded gives a null pixmap, and the label then shows no image.
            label_->setPixmap(QPixmap(PicturePath(picture().picture())));
        }
    }

private:
    QLabel* label_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakePictureBinding(FormView& view, Control& control) {
    return std::make_unique<PictureBinding>(view, control);
}

}  // namespace schemagen
