#include "setup/ui/qt/QtRenderer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <vector>

#include "setup/ui/Text.h"

namespace schemagen {

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// Model positions count characters; Qt's count UTF-16 units.
int CharactersBefore(const QString& text, int utf16Index) {
    return static_cast<int>(QStringView(text).left(utf16Index).toUcs4().size());
}

int Utf16IndexOf(const QString& text, int characters) {
    int index = 0;
    for (int seen = 0; seen < characters && index < text.size(); ++seen) {
        index += (text.at(index).isHighSurrogate() && index + 1 < text.size()) ? 2 : 1;
    }
    return index;
}

KeyStroke ToStroke(const QKeyEvent& event) {
    KeyStroke stroke;
    const int k = event.key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) {
        stroke.keyCode = 'A' + (k - Qt::Key_A);
    } else if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        stroke.keyCode = '0' + (k - Qt::Key_0);
    } else if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
        stroke.keyCode = key::kF1 + (k - Qt::Key_F1);
    } else {
        switch (k) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                stroke.keyCode = key::kReturn;
                break;
            case Qt::Key_Escape:
                stroke.keyCode = key::kEscape;
                break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                stroke.keyCode = key::kTab;
                break;
            case Qt::Key_Backspace:
                stroke.keyCode = key::kBack;
                break;
            case Qt::Key_Space:
                stroke.keyCode = key::kSpace;
                break;
            case Qt::Key_Delete:
                stroke.keyCode = key::kDelete;
                break;
            case Qt::Key_Left:
                stroke.keyCode = key::kLeft;
                break;
            case Qt::Key_Right:
                stroke.keyCode = key::kRight;
                break;
            case Qt::Key_Up:
                stroke.keyCode = key::kUp;
                break;
            case Qt::Key_Down:
                stroke.keyCode = key::kDown;
                break;
            case Qt::Key_Home:
                stroke.keyCode = key::kHome;
                break;
            case Qt::Key_End:
                stroke.keyCode = key::kEnd;
                break;
            case Qt::Key_PageUp:
                stroke.keyCode = key::kPageUp;
                break;
            case Qt::Key_PageDown:
                stroke.keyCode = key::kPageDown;
                break;
            default:
                break;
        }
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods & Qt::ShiftModifier || k == Qt::Key_Backtab) stroke.shift |= shift::kShift;
    if (mods & Qt::ControlModifier) stroke.shift |= shift::kCtrl;
    if (mods & Qt::AltModifier) stroke.shift |= shift::kAlt;

    const QString text = event.text();
    if (!text.isEmpty()) stroke.character = static_cast<int>(text.toUcs4().value(0));
    if (stroke.character == 0x7F) stroke.character = 0;  // Delete types nothing
    if (stroke.character == 0 && (stroke.keyCode == key::kReturn || stroke.keyCode == key::kEscape ||
                                  stroke.keyCode == key::kTab || stroke.keyCode == key::kBack)) {
        stroke.character = stroke.keyCode;
    }
    // Ctrl with a letter types its control character, as on the original platform.
    if ((stroke.shift & shift::kCtrl) && stroke.keyCode >= 'A' && stroke.keyCode <= 'Z') {
        stroke.character = stroke.keyCode - 'A' + 1;
    }
    return stroke;
}

int ShiftOf(Qt::KeyboardModifiers mods) {
    int s = 0;
    if (mods & Qt::ShiftModifier) s |= shift::kShift;
    if (mods & Qt::ControlModifier) s |= shift::kCtrl;
    if (mods & Qt::AltModifier) s |= shift::kAlt;
    return s;
}

QString LineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Draws the model's selected row as the list's current and selected row (a
// row that is current only shows no selection), or no selection at all.
void ShowSelectedRow(QListWidget& list, int row) {
    if (row < 0) {
        if (list.currentRow() != -1) list.setCurrentRow(-1);
        list.clearSelection();
        return;
    }
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (list.currentRow() == row && selected.size() == 1 && selected.front() == list.item(row)) return;
    list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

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
    void focusInEvent(QFocusEvent* event) override {
        QListWidget::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QListWidget::focusOutEvent(event);
        viewport()->update();
    }
};

QString PicturePath(int number) {
    return QStringLiteral(":/schemagen/pictures/%1.png").arg(number);
}

}  // namespace

// ---- Bindings: one per control kind. Each creates its widget, applies the
// model's changes to it, and turns its signals into the model's User* calls.

class ControlBinding {
public:
    ControlBinding(FormView& view, Control& control) : view_(view), control_(control) {}
    virtual ~ControlBinding() = default;

    virtual QWidget* Create(QWidget* parent) = 0;
    // Kind-specific changes; place, enabled and visible are common.
    virtual void Apply(ControlChange change, int index) = 0;
    // After the person acted on the widget: show the model's state again, in
    // case the model did not follow the widget's own reaction.
    virtual void Resync() {}
    // The size a label that sizes to its text takes.
    virtual bool SizesToContent() const { return false; }
    // After the widget took its place: a kind may fit it to its content.
    virtual void Placed() {}

    QWidget* widget() const { return widget_; }
    Control& control() const { return control_; }
    void ApplyAll();
    void ApplyCommon(ControlChange change);

protected:
    void Call(const std::function<void()>& f);
    bool IsApplying() const;
    Form& form() const { return control_.form(); }

    FormView& view_;
    Control& control_;
    QWidget* widget_ = nullptr;
};

class FormView : public QMainWindow {
public:
    FormView(QtRenderer& renderer, Form& form) : renderer_(renderer), form_(form) {}

    void Build();
    void ApplyCaption() { setWindowTitle(ToQt(form_.caption())); }
    void ApplyPlace();
    void ApplyVisible();
    void ApplyFocus();
    void BuildMenus();
    void ApplyMenuItem(MenuItem& item);
    void OpenMenu(MenuItem& menu);

    int Px(int twips) const { return TwipsToPixels(twips, dpi_); }
    double dpi() const { return dpi_; }
    Form& form() const { return form_; }
    ControlBinding* BindingOf(const Control& control) const {
        const auto it = bindings_.find(&control);
        return it == bindings_.end() ? nullptr : it->second.get();
    }
    ControlBinding* BindingOfWidget(const QWidget* widget) const {
        for (const auto& [control, binding] : bindings_) {
            if (binding->widget() == widget) return binding.get();
        }
        return nullptr;
    }
    QAction* ActionOf(const MenuItem& item) const {
        const auto it = actions_.find(&item);
        return it == actions_.end() ? nullptr : it->second;
    }

    void Call(const std::function<void()>& f) {
        if (alive) renderer_.call_(f);
    }

    bool alive = true;
    int applying = 0;
    // How the focus moves the model makes are shown: with the keyboard's
    // reasons while a key is being handled.
    Qt::FocusReason focusReason = Qt::OtherFocusReason;

protected:
    void closeEvent(QCloseEvent* event) override {
        // The model decides; when it unloads the form, the window hides.
        event->ignore();
        if (alive && form_.visible()) Call([this] { form_.UserClose(); });
    }

private:
    QtRenderer& renderer_;
    Form& form_;
    double dpi_ = 96.0;
    QWidget* client_ = nullptr;
    std::map<const Control*, std::unique_ptr<ControlBinding>> bindings_;
    std::map<const MenuItem*, QAction*> actions_;
};

// Marks the model's own changes while they are applied to the widgets.
class Applying {
public:
    explicit Applying(FormView& view) : view_(view) { ++view_.applying; }
    ~Applying() { --view_.applying; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    FormView& view_;
};

void ControlBinding::Call(const std::function<void()>& f) {
    view_.Call(f);
    if (view_.alive) {
        schemagen::Applying applying(view_);
        Resync();
    }
}

bool ControlBinding::IsApplying() const {
    return view_.applying > 0;
}

void ControlBinding::ApplyCommon(ControlChange change) {
    switch (change) {
        case ControlChange::Place: {
            const Place& p = control_.place();
            if (SizesToContent()) {
                widget_->move(view_.Px(p.left), view_.Px(p.top));
                widget_->adjustSize();
            } else {
                widget_->setGeometry(view_.Px(p.left), view_.Px(p.top), view_.Px(p.width),
                                     view_.Px(p.height));
            }
            Placed();
            break;
        }
        case ControlChange::Enabled:
            widget_->setEnabled(control_.enabled());
            break;
        case ControlChange::Visible:
            widget_->setVisible(control_.visible());
            break;
        default:
            Apply(change, -1);
            break;
    }
}

void ControlBinding::ApplyAll() {
    for (ControlChange change :
         {ControlChange::Caption, ControlChange::Style, ControlChange::Value, ControlChange::ItemsCleared,
          ControlChange::ListIndex, ControlChange::TextSelection, ControlChange::Place,
          ControlChange::Enabled, ControlChange::Visible}) {
        ApplyCommon(change);
    }
}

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
                if (edit_->text() != text) edit_->setText(text);
                break;
            }
            case ControlChange::TextSelection: {
                const QString text = edit_->text();
                const int start = Utf16IndexOf(text, box().selStart());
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
            start = edit_->selectionStart();
            length = static_cast<int>(edit_->selectedText().size());
        }
        const int from = CharactersBefore(text, start);
        const int count = CharactersBefore(text, start + length) - from;
        view_.Call([this, from, count] { form().UserSelectText(box(), from, count); });
    }

    QLineEdit* edit_ = nullptr;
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
                widget_list_->insertItem(index, ToQt(list().List(index)));
                SyncSelection();
                break;
            case ControlChange::ItemRemoved:
                delete widget_list_->takeItem(index);
                SyncSelection();
                break;
            case ControlChange::ItemsCleared:
                widget_list_->clear();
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
                QFont font = button_->font();
                font.setBold(button().bold());
                button_->setFont(font);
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

class CheckBoxBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    CheckBox& check() const { return static_cast<CheckBox&>(control_); }

    QWidget* Create(QWidget* parent) override {
        box_ = new QCheckBox(parent);
        box_->setTristate(false);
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
        box_->setCheckState(v == CheckValue::Checked  ? Qt::Checked
                            : v == CheckValue::Grayed ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    }

private:
    QCheckBox* box_ = nullptr;
};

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
    void Resync() override { radio_->setChecked(option().value()); }

private:
    QRadioButton* radio_ = nullptr;
};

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
            label_->setPixmap(QPixmap(PicturePath(picture().picture())));
        }
    }

private:
    QLabel* label_ = nullptr;
};

class DriveListBinding : public ControlBinding {
public:
    using ControlBinding::ControlBinding;
    DriveList& drives() const { return static_cast<DriveList&>(control_); }

    QWidget* Create(QWidget* parent) override {
        combo_ = new QComboBox(parent);
        QObject::connect(combo_, &QComboBox::activated, combo_, [this](int index) {
            if (IsApplying()) return;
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
    void Resync() override { combo_->setCurrentIndex(combo_->findText(ToQt(drives().drive()))); }

private:
    QComboBox* combo_ = nullptr;
};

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
            if (IsApplying() || row < 0 || row == folders().listIndex()) return;
            Call([this, row] { form().UserSelect(folders(), row); });
        });
        QObject::connect(list_, &QListWidget::itemDoubleClicked, list_, [this](QListWidgetItem* item) {
            if (IsApplying()) return;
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
                auto* item = new QListWidgetItem(row <= current ? open : closed,
                                                 QString(e.depth * 2, QLatin1Char(' ')) + ToQt(e.shownName));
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

std::unique_ptr<ControlBinding> MakeBinding(FormView& view, Control& control) {
    switch (control.kind()) {
        case ControlKind::Label:
            return std::make_unique<LabelBinding>(view, control);
        case ControlKind::TextBox:
            return std::make_unique<TextBoxBinding>(view, control);
        case ControlKind::ListBox:
            return std::make_unique<ListBoxBinding>(view, control);
        case ControlKind::CommandButton:
            return std::make_unique<ButtonBinding>(view, control);
        case ControlKind::CheckBox:
            return std::make_unique<CheckBoxBinding>(view, control);
        case ControlKind::OptionButton:
            return std::make_unique<OptionBinding>(view, control);
        case ControlKind::Frame:
            return std::make_unique<FrameBinding>(view, control);
        case ControlKind::Picture:
            return std::make_unique<PictureBinding>(view, control);
        case ControlKind::DriveList:
            return std::make_unique<DriveListBinding>(view, control);
        case ControlKind::FolderList:
            return std::make_unique<FolderListBinding>(view, control);
    }
    return nullptr;
}

}  // namespace

// ---- FormView

void FormView::Build() {
    Applying applying(*this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (QScreen* screen = QGuiApplication::primaryScreen()) dpi_ = screen->logicalDotsPerInch();

    Qt::WindowFlags flags = Qt::Window;
    switch (form_.borderStyle()) {
        case BorderStyle::Sizable:
            flags = Qt::Window;
            break;
        case BorderStyle::FixedDialog:
        case BorderStyle::FixedToolWindow:
            flags = (form_.borderStyle() == BorderStyle::FixedToolWindow ? Qt::Tool : Qt::Dialog) |
                    Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (form_.controlBox()) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            break;
    }
    setWindowFlags(flags);
    if (form_.programIcon()) setWindowIcon(QIcon(PicturePath(1)));

    setAttribute(Qt::WA_KeyboardFocusChange);
    client_ = new QWidget(this);
    client_->setObjectName(ToQt(form_.name()));
    setCentralWidget(client_);

    // Frames first, so that the controls they hold can be placed in them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& control : form_.controls()) {
            if ((control->kind() == ControlKind::Frame) != (pass == 0)) continue;
            auto binding = MakeBinding(*this, *control);
            QWidget* parent = client_;
            if (control->container()) {
                if (ControlBinding* frame = BindingOf(*control->container())) parent = frame->widget();
            }
            QWidget* widget = binding->Create(parent);
            widget->setObjectName(ToQt(control->name()));
            // No filter of its own: the renderer filters the application's
            // events, and a second filter would hand the model each event twice.
            if (!control->Focusable()) widget->setFocusPolicy(Qt::NoFocus);
            bindings_[control.get()] = std::move(binding);
        }
    }
    // A label's access key moves the focus to the next control that can take
    // it; giving Qt that control as the buddy underlines the letter.
    const auto& controls = form_.controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i]->kind() != ControlKind::Label) continue;
        if (static_cast<Label&>(*controls[i]).accessKey() == 0) continue;
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[j]->Focusable()) {
                static_cast<LabelBinding&>(*bindings_[controls[i].get()])
                    .SetBuddy(bindings_[controls[j].get()]->widget());
                break;
            }
        }
    }
    for (auto& [control, binding] : bindings_) binding->ApplyAll();
    BuildMenus();
    ApplyCaption();
    ApplyPlace();
}

void FormView::ApplyPlace() {
    const Place& p = form_.place();
    const int menuHeight = form_.menus().empty() ? 0 : menuBar()->sizeHint().height();
    const QSize size(Px(p.width), Px(p.height) + menuHeight);
    if (form_.borderStyle() == BorderStyle::Sizable) {
        resize(size);
    } else {
        setFixedSize(size);
    }
    move(Px(p.left), Px(p.top));
}

void FormView::ApplyVisible() {
    if (form_.visible()) {
        std::erase(renderer_.shownOrder_, &form_);
        renderer_.shownOrder_.push_back(&form_);
        show();
        raise();
        activateWindow();
        ApplyFocus();
    } else {
        hide();
    }
}

void FormView::ApplyFocus() {
    Control* focus = form_.focus();
    if (!focus) return;
    ControlBinding* binding = BindingOf(*focus);
    if (!binding) return;
    // The focused control always shows its focus frame, as every window does
    // once the keyboard has been used in it; the styles draw the frame only
    // while the window says so.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget* widget = binding->widget();
    if (widget->hasFocus()) {
        widget->update();
        return;
    }
    widget->setFocus(focusReason);
    // A line edit selects its whole text when it gets the focus by the
    // keyboard; the model decides what is selected.
    binding->ApplyCommon(ControlChange::TextSelection);
}

void FormView::BuildMenus() {
    if (form_.menus().empty()) return;
    QMenuBar* bar = menuBar();
    bar->clear();
    actions_.clear();
    std::function<void(QMenu*, MenuItem&)> addItems = [&](QMenu* menu, MenuItem& parent) {
        for (const auto& item : parent.items()) {
            if (item->IsSeparator()) {
                actions_[item.get()] = menu->addSeparator();
                continue;
            }
            QString text = ToQt(item->caption());
            // The shortcut is shown beside the item; the model handles the key.
            if (item->shortcut().IsSet()) text += QLatin1Char('\t') + ToQt(ShortcutText(item->shortcut()));
            if (!item->items().empty()) {
                QMenu* sub = menu->addMenu(text);
                actions_[item.get()] = sub->menuAction();
                addItems(sub, *item);
                continue;
            }
            QAction* action = menu->addAction(text);
            MenuItem* model = item.get();
            QObject::connect(action, &QAction::triggered, this, [this, model] {
                if (applying > 0) return;
                Call([this, model] { form_.UserChooseMenu(*model); });
            });
            actions_[item.get()] = action;
        }
    };
    for (const auto& menu : form_.menus()) {
        QMenu* qmenu = bar->addMenu(ToQt(menu->caption()));
        actions_[menu.get()] = qmenu->menuAction();
        addItems(qmenu, *menu);
    }
    for (const auto& [item, action] : actions_) ApplyMenuItem(*const_cast<MenuItem*>(item));
}

void FormView::ApplyMenuItem(MenuItem& item) {
    if (QAction* action = ActionOf(item)) {
        action->setEnabled(item.enabled());
        action->setVisible(item.visible());
    }
}

void FormView::OpenMenu(MenuItem& menu) {
    if (QAction* action = ActionOf(menu)) menuBar()->setActiveAction(action);
}

// ---- QtRenderer

QtRenderer::QtRenderer(ModelCall call) : call_(std::move(call)) {
    qApp->installEventFilter(this);
}

QtRenderer::~QtRenderer() {
    if (qApp) qApp->removeEventFilter(this);
    for (auto& [form, view] : views_) {
        view->alive = false;
        const_cast<Form*>(form)->SetObserver(nullptr);
    }
}

QMainWindow& QtRenderer::Attach(Form& form) {
    if (FormView* view = ViewOf(form)) return *view;
    auto view = std::make_unique<FormView>(*this, form);
    FormView& ref = *view;
    views_[&form] = std::move(view);
    form.SetObserver(this);
    ref.Build();
    return ref;
}

void QtRenderer::Present(Form& form) {
    if (FormView* view = ViewOf(form)) {
        Applying applying(*view);
        view->ApplyVisible();
    }
}

bool QtRenderer::IsAttached(const Form& form) const {
    return ViewOf(form) != nullptr;
}

FormView* QtRenderer::ViewOf(const Form& form) const {
    const auto it = views_.find(&form);
    return it == views_.end() ? nullptr : it->second.get();
}

FormView* QtRenderer::ViewOfWidget(QWidget* widget) const {
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    for (const auto& [form, view] : views_) {
        if (view.get() == window) return view.get();
    }
    return nullptr;
}

QMainWindow* QtRenderer::TopWindow() const {
    for (auto it = shownOrder_.rbegin(); it != shownOrder_.rend(); ++it) {
        FormView* view = ViewOf(**it);
        if (view && view->alive && view->isVisible()) return view;
    }
    return nullptr;
}

QMainWindow* QtRenderer::WindowOf(const Form& form) const {
    return ViewOf(form);
}

QWidget* QtRenderer::WidgetOf(const Control& control) const {
    FormView* view = ViewOf(control.form());
    ControlBinding* binding = view ? view->BindingOf(control) : nullptr;
    return binding ? binding->widget() : nullptr;
}

QAction* QtRenderer::ActionOf(const MenuItem& item) const {
    FormView* view = ViewOf(item.form());
    return view ? view->ActionOf(item) : nullptr;
}

double QtRenderer::DotsPerInchOf(const Form& form) const {
    FormView* view = ViewOf(form);
    return view ? view->dpi() : 96.0;
}

void QtRenderer::FormChanged(Form& form, FormChange change) {
    FormView* view = ViewOf(form);
    if (!view) return;
    Applying applying(*view);
    switch (change) {
        case FormChange::Caption:
            view->ApplyCaption();
            break;
        case FormChange::Place:
            view->ApplyPlace();
            break;
        case FormChange::Visible:
            view->ApplyVisible();
            if (!form.visible() && onFormHidden) onFormHidden(form);
            break;
        case FormChange::Focus:
            view->ApplyFocus();
            break;
        case FormChange::Menu:
            view->BuildMenus();
            break;
    }
}

void QtRenderer::ControlChanged(Control& control, ControlChange change, int index) {
    FormView* view = ViewOf(control.form());
    ControlBinding* binding = view ? view->BindingOf(control) : nullptr;
    if (!binding) return;
    Applying applying(*view);
    if (change == ControlChange::ItemInserted || change == ControlChange::ItemRemoved) {
        binding->Apply(change, index);
    } else {
        binding->ApplyCommon(change);
    }
}

void QtRenderer::MenuChanged(MenuItem& item) {
    if (FormView* view = ViewOf(item.form())) {
        Applying applying(*view);
        view->ApplyMenuItem(item);
    }
}

void QtRenderer::FormDestroyed(Form& form) {
    const auto it = views_.find(&form);
    if (it == views_.end()) return;
    FormView* view = it->second.release();
    views_.erase(it);
    std::erase(shownOrder_, &form);
    view->alive = false;
    view->hide();
    // The window may be in the middle of one of its own signals.
    view->deleteLater();
}

bool QtRenderer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::FocusIn &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    FormView* view = ViewOfWidget(widget);
    if (!view || !view->alive) return false;

    if (type == QEvent::ShortcutOverride) {
        // No shortcut of Qt's own fires in a rendered window: the model sees
        // every key first (menu shortcuts, access keys, Ctrl+X in a text box).
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress) {
        // Keys reach the window's widgets only; the menus' popups keep theirs.
        // A key a widget ignored travels on to its parents: it counts once.
        // Qt's focus widget, or, when Qt has it in another window (a platform
        // that did not activate this one), the widget of the model's focus.
        QWidget* receiver = QApplication::focusWidget();
        if (!receiver || receiver->window() != view) {
            Control* focus = view->form().focus();
            ControlBinding* focused = focus ? view->BindingOf(*focus) : nullptr;
            receiver = focused ? focused->widget() : view;
        }
        if (widget != receiver || qobject_cast<QMenuBar*>(widget)) return false;
        const KeyStroke stroke = ToStroke(*static_cast<QKeyEvent*>(event));
        // A focus move the key causes (Tab, an access key, the focus rules of
        // Enter) is a keyboard move.
        const Qt::FocusReason before = view->focusReason;
        view->focusReason = stroke.keyCode != key::kTab                  ? Qt::ShortcutFocusReason
                            : (stroke.shift & shift::kShift) != 0 ? Qt::BacktabFocusReason
                                                                  : Qt::TabFocusReason;
        // A key whose handling ended the program counts as handled.
        KeyResult result{true, nullptr};
        view->Call([&] { result = view->form().PressKey(stroke); });
        if (!view->alive) return true;
        view->focusReason = before;
        if (result.openMenu) view->OpenMenu(*result.openMenu);
        return result.handled || result.openMenu != nullptr;
    }

    ControlBinding* binding = view->BindingOfWidget(widget);
    if (!binding) return false;
    Control& control = binding->control();
    if (type == QEvent::FocusIn) {
        if (view->applying == 0 && view->form().focus() != &control) {
            view->Call([&] { view->form().UserFocus(control); });
        }
        return false;
    }
    // Mouse-up: labels and pictures report it (with the button and the
    // modifiers) and then their click.
    if (control.kind() != ControlKind::Label && control.kind() != ControlKind::Picture) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    MouseButton button = MouseButton::Left;
    if (mouse->button() == Qt::RightButton) {
        button = MouseButton::Right;
    } else if (mouse->button() == Qt::MiddleButton) {
        button = MouseButton::Middle;
    } else if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const int shiftState = ShiftOf(mouse->modifiers());
    const QPoint at = mouse->position().toPoint();
    const int x = PixelsToTwips(at.x(), view->dpi());
    const int y = PixelsToTwips(at.y(), view->dpi());
    view->Call([&] { view->form().UserMouseUp(control, button, shiftState, x, y); });
    if (view->alive && button == MouseButton::Left && widget->rect().contains(at)) {
        view->Call([&] { view->form().UserClick(control); });
    }
    return false;
}

}  // namespace schemagen
