#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "setup/ui/Form.h"

class QAction;
class QMainWindow;
class QWidget;

namespace schemagen {

class FormView;

// Mirrors the forms of the model into Qt widgets (a passive view) and turns
// what a person does to the widgets into the model's User* calls. Changes the
// model makes are applied to the widgets with the widgets' own signals
// ignored, so no model event ever answers a change the model made itself.
//
// Every key press in a rendered window goes to Form::PressKey first (so menu
// shortcuts, Enter, Esc, Tab, F1 and access keys follow the model's rules);
// only the keys the model leaves alone reach the widget's own editing.
class QtRenderer : public QObject, public FormObserver {
public:
    // Runs a call into the model; the host wraps it so that ending the
    // program unwinds safely out of the event loop.
    using ModelCall = std::function<void(const std::function<void()>&)>;

    explicit QtRenderer(ModelCall call);
    ~QtRenderer() override;

    // Builds the window of a form (once) and observes the form from then on.
    QMainWindow& Attach(Form& form);
    bool IsAttached(const Form& form) const;
    // Puts an attached form's window on the screen, on top, with the focus.
    void Present(Form& form);

    QMainWindow* WindowOf(const Form& form) const;
    QWidget* WidgetOf(const Control& control) const;
    QAction* ActionOf(const MenuItem& item) const;
    // The window of the form shown last that is still on the screen: the
    // window a message box belongs to.
    QMainWindow* TopWindow() const;
    // The window's dots per inch that places are converted at.
    double DotsPerInchOf(const Form& form) const;

    // Told when a form's window is hidden (a modal loop ends on it).
    std::function<void(Form&)> onFormHidden;

    void FormChanged(Form& form, FormChange change) override;
    void ControlChanged(Control& control, ControlChange change, int index) override;
    void MenuChanged(MenuItem& item) override;
    void FormDestroyed(Form& form) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FormView;
    FormView* ViewOfWidget(QWidget* widget) const;
    FormView* ViewOf(const Form& form) const;

    ModelCall call_;
    std::map<const Form*, std::unique_ptr<FormView>> views_;
    // The forms in the order their windows were last shown.
    std::vector<const Form*> shownOrder_;
};

}  // namespace schemagen
