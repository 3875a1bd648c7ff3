#include "setup/ui/qt/QtBinding.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <vector>

#include "setup/ui/Keys.h"

namespace schemagen {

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
    // The model moves the focus on a label's access key; giving Qt the field
    // it goes to as the label's buddy underlines the letter. A label that
    // labels a field has it as its buddy whatever its caption is now.
    for (const auto& control : form_.controls()) {
        if (control->kind() != ControlKind::Label) continue;
        const auto& label = static_cast<const Label&>(*control);
        if (!label.labelFor() && label.accessKey() == 0) continue;
        if (const Control* field = form_.AccessKeyField(label, false)) {
            SetLabelBuddy(*bindings_[&label], bindings_[field]->widget());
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

}  // namespace schemagen
