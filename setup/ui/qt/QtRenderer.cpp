#include "setup/ui/qt/QtRenderer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <vector>

#include "setup/ui/Text.h"
#include "setup/ui/qt/QtBinding.h"

namespace schemagen {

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
        // The window's own focus child: Qt's focus widget while the window is
        // active, and the widget last given the focus when a platform did not
        // activate it.
        QWidget* receiver = view->focusWidget();
        if (!receiver) receiver = view;
        if (widget != receiver || qobject_cast<QMenuBar*>(widget)) return false;
        const KeyStroke stroke = ToStroke(*static_cast<QKeyEvent*>(event));
        // A focus move the key causes (Tab, an access key, the focus rules of
        // Enter) is a keyboard move.
        const Qt::FocusReason before = view->focusReason;
        view->focusReason = stroke.keyCode != key::kTab           ? Qt::ShortcutFocusReason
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
