#pragma once

#include <QCloseEvent>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "setup/ui/Form.h"
#include "setup/ui/Text.h"
#include "setup/ui/qt/QtRenderer.h"

class QKeyEvent;
class QListWidget;

namespace schemagen {

// The renderer's own parts, shared by its files and included by no one else:
// the conversions between the model and Qt, the window of a form, and the
// binding of a control to its widget (one file per control kind).

QString ToQt(const std::string& text);

// Model positions count characters; Qt's count UTF-16 units.
int CharactersBefore(const QString& text, int utf16Index);
int Utf16IndexOf(const QString& text, int characters);

KeyStroke ToStroke(const QKeyEvent& event);
int ShiftOf(Qt::KeyboardModifiers mods);
// The carriage return (13) separates the lines of a message or a caption;
// a CR LF pair and a lone line feed count as one break too.
QString LineBreaks(QString text);

// Draws the model's selected row as the list's current and selected row (a
// row that is current only shows no selection), or no selection at all.
void ShowSelectedRow(QListWidget& list, int row);

QString PicturePath(int number);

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

// The binding of a control of the kind the control has.
std::unique_ptr<ControlBinding> MakeBinding(FormView& view, Control& control);

// The binding of each kind, made in the file of the kind.
std::unique_ptr<ControlBinding> MakeLabelBinding(FormView& view, Control& control);
std::unique_ptr<ControlBinding> MakeTextBoxBinding(FormView& view, Control& control);
std::unique_ptr<ControlBinding> MakeListBoxBinding(FormView& view, Control& control);
std::unique_ptr<ControlBinding> MakeCommandButtonBinding(FormView& view, Control& control);
std::unique_ptr<ControlBinding> MakeCheckBoxBinding(FormView& view, Control& control);
std::unique_ptr<ControlBinding> MakeOptionButtonBinding(FormView& view, Control& control);
std::unique_ptr<ControlBinding> MakeFrameBinding(FormView& view, Control& control);
std::unique_ptr<ControlBinding> MakePictureBinding(FormView& view, Control& control);
std::unique_ptr<ControlBinding> MakeDriveListBinding(FormView& view, Control& control);
std::unique_ptr<ControlBinding> MakeFolderListBinding(FormView& view, Control& control);

// Gives the widget of a label's binding the widget its access key moves the
// focus to, as Qt's buddy.
void SetLabelBuddy(ControlBinding& label, QWidget* buddy);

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

}  // namespace schemagen
