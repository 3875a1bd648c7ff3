/*
 * Shows a model list box as a single-selection list widget with its rows in the order of the
 * model's items. Row choices and double clicks go out through Call to the form's User methods,
 * while Apply brings item and selection changes back. Item changes end in SyncSelection, so that
 * the selected row follows listIndex and not Qt's own idea of the current row.
 */
#include "setup/ui/qt/QtBinding.h"

#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace schemagen {

namespace {

// A list box that shows the keyboard focus also while it holds no item, as
// a focus rectangle where its first item would stand.
class ListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void paintEvent(QPaintEvent* event) override {
        QListWidget::paintEvent(event);
        if (count() > 0 || !hasFocus()) return;
        QPainter painter(viewport());
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = QRect(0, 0, viewport()->width(), fontMetrics().height() + 2);
        option.backgroundColor = palette().color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
};

class ListBoxBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    ListBox& list() const { return static_cast<ListBox&>(control_); }

    QWidget* Create(QWidget* parent) override {
        widget_list_ = new ListWidget(parent);
        widget_list_->setSelectionMode(QAbstractItemView::SingleSelection);
        widget_list_->setUniformItemSizes(true);
        QObject::connect(widget_list_, &QListWidget::currentRowChanged, widget_list_, [this](int row) {
            // Qt reports row -1 when no item is current, which is not a choice to pass on. A row
            // the model already holds is dropped too: with listIndex 2, row 2 stops here and row 3
            // reaches UserSelect.
            if (IsApplying() || row < 0 || row == list().listIndex()) return;
            Call([this, row] { form().UserSelect(list(), row); });
        });
        QObject::connect(widget_list_, &QListWidget::itemDoubleClicked, widget_list_,
                         [this](QListWidgetItem* item) {
                             if (IsApplying()) return;
                             const int row = widget_list_->row(item);
                             Call([this, row] { form().UserDoubleClick(list(), row); });
                         });
        widget_ = widget_list_;
        return widget_list_;
    }

    void Apply(ControlChange change, int index) override {
        switch (change) {
            case ControlChange::ItemInserted:
                // The model holds the new item already, so its text is read at the same index. Qt
                // moves its current row along with the insertion (row 2 becomes 3 after an insert
                // at 0), hence the sync afterwards.
                widget_list_->insertItem(index, ToQt(list().List(index)));
                SyncSelection();
                break;
            case ControlChange::ItemRemoved:
                // takeItem hands the item's ownership to the caller, so it must be deleted here.
                delete widget_list_->takeItem(index);
                SyncSelection();
                break;
            case ControlChange::ItemsCleared:
                widget_list_->clear();
                // Whatever the model holds now is filled in again, so this case also serves as a
                // full rebuild.
                for (const std::string& item : list().items()) widget_list_->addItem(ToQt(item));
                SyncSelection();
                break;
            case ControlChange::ListIndex:
                SyncSelection();
                break;
            default:
                break;
        }
    }
    void Resync() override { SyncSelection(); }

private:
    void SyncSelection() { ShowSelectedRow(*widget_list_, list().listIndex()); }

    QListWidget* widget_list_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlBinding> MakeListBoxBinding(FormView& view, Control& control) {
    return std::make_unique<ListBoxBinding>(view, control);
}

}  // namespace schemagen
