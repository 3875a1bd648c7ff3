/*
 * Binds a model folder list to a QListWidget. A change of the current row is reported as
 * UserSelect and a double click as UserDoubleClick, both by row number. Rows, icons and selection
 * are drawn from the model's entries and listIndex.
 */
#include "setup/ui/qt/QtBinding.h"

#include <QListWidget>
#include <QStyle>

namespace schemagen {

namespace {

class FolderListBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    FolderList& folders() const { return static_cast<FolderList&>(control_); }

    QWidget* Create(QWidget* parent) override {
        list_ = new QListWidget(parent);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        // Small folder icons, one row each, as a classic folder list has them:
        // the style's closed and open folders differ in size otherwise.
        list_->setIconSize(QSize(16, 16));
        list_->setUniformItemSizes(true);
        QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int row) {
            // currentRowChanged also fires when code moves the row, hence the applying test. The
            // row is -1 when the list has no current item, and a row the model already has needs
            // no report.
            if (IsApplying() || row < 0 || row == folders().listIndex()) return;
            Call([this, row] { form().UserSelect(folders(), row); });
        });
        QObject::connect(list_, &QListWidget::itemDoubleClicked, list_, [this](QListWidgetItem* item) {
            if (IsApplying()) return;
            // Turned into a number before the call, since the handler may refill the list, which
            // deletes the item.
            const int row = list_->row(item);
            Call([this, row] { form().UserDoubleClick(folders(), row); });
        });
        widget_ = list_;
        return list_;
    }
    void Apply(ControlChange change, int) override {
        if (change == ControlChange::ItemsCleared) {
            list_->clear();
            const QIcon open = list_->style()->standardIcon(QStyle::SP_DirOpenIcon);
            const QIcon closed = list_->style()->standardIcon(QStyle::SP_DirIcon);
            const int current = folders().listIndex();
            int row = 0;
            for (const FolderList::Entry& e : folders().entries()) {
                // Rows up to the selected one get the open folder: with listIndex 2, rows 0 to 2
                // are open and the rest closed; with -1 all are closed. Two spaces per depth level
                // indent the name.
                auto* item = new QListWidgetItem(row <= current ? open : closed,
                                                 QString(e.depth * 2, QLatin1Char(' ')) + ToQt(e.shownName));
                // The list owns the item from here on, and clear() deletes it at the next refill.
                list_->addItem(item);
                ++row;
            }
            Resync();
        } else if (change == ControlChange::ListIndex) {
            Resync();
        }
    }
    void Resync() override { ShowSelectedRow(*list_, folders().listIndex()); }

private:
    QListWidget* list_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakeFolderListBinding(FormView& view, Control& control) {
    return std::make_unique<FolderListBinding>(view, control);
}

}  // namespace schemagen
