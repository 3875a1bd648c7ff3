#pragma once

// What the tests on real widgets do as a person would: wait for a modal
// window to act in it, open the main window, click controls and list
// entries, replace a field's text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "setup/ui/Control.h"
#include "setup/ui/qt/QtUiHost.h"

namespace schemagen::testing {

// Runs the action on the active modal window once it is the one wanted (the
// model lets pending events run while a form becomes active, before its
// window is up; the action runs inside the modal window's own event loop).
// Gives up, with a failure naming what, after five seconds.
inline void WhenModal(std::function<bool(QWidget*)> wanted, std::string what, std::function<void(QWidget*)> action,
                      int triesLeft = 500) {
    QTimer::singleShot(10, [wanted = std::move(wanted), what = std::move(what), action = std::move(action),
                            triesLeft]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible() && wanted(modal)) {
            action(modal);
        } else if (triesLeft > 0) {
            WhenModal(std::move(wanted), std::move(what), std::move(action), triesLeft - 1);
        } else {
            ADD_FAILURE() << what << " never became the modal window";
        }
    });
}

// The modal window with this title.
inline void WhenModal(const QString& title, std::function<void(QWidget*)> action) {
    WhenModal([title](QWidget* modal) { return modal->windowTitle() == title; }, title.toStdString(),
              std::move(action));
}

// The modal widget of this type (a QFileDialog, a QMessageBox).
template <class T>
void WhenModal(std::function<void(T*)> action) {
    WhenModal([](QWidget* modal) { return qobject_cast<T*>(modal) != nullptr; },
              std::string("a ") + T::staticMetaObject.className(),
              [action = std::move(action)](QWidget* modal) { action(qobject_cast<T*>(modal)); });
}

// Calls the action once for every modal window that comes up (message boxes,
// dialogs), until the watch ends: for counting showings, where WhenModal
// takes the first one only.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget*)> action) : action_(std::move(action)) {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || modal == handling_) return;
            handling_ = modal;
            action_(modal);
            handling_ = nullptr;
        });
        timer_.start(5);
    }

private:
    std::function<void(QWidget*)> action_;
    QWidget* handling_ = nullptr;
    QTimer timer_;
};

// Works the windows of a Qt host through their widgets, with the mouse and
// the keyboard.
class QtDriver {
public:
    explicit QtDriver(QtUiHost& host) : host_(host) {}

    // Loads and shows the fixture's main window and waits until it is active;
    // nullptr, a failure added, when start-up ended the program or the window
    // never became active (keys would go nowhere).
    template <class Fixture>
    QMainWindow* Open(Fixture& f) {
        if (const std::optional<int> ended = f.Start()) {
            ADD_FAILURE() << "start-up ended the program with status " << *ended;
            return nullptr;
        }
        QMainWindow* window = host_.renderer().WindowOf(*f.window);
        if (!QTest::qWaitForWindowActive(window)) {
            ADD_FAILURE() << "the main window never became active";
            return nullptr;
        }
        return window;
    }

    QWidget* Widget(const Control& c) const { return host_.renderer().WidgetOf(c); }
    template <class T>
    T* As(const Control& c) const {
        return qobject_cast<T*>(Widget(c));
    }
    void Click(const Control& c) const { QTest::mouseClick(Widget(c), Qt::LeftButton); }
    // A click on the list's entry shown with this text; twice: a double-click after it.
    void ClickEntry(const ListBox& l, const std::string& entry, bool twice = false) const {
        QListWidget* list = As<QListWidget>(l);
        ASSERT_NE(list, nullptr) << l.name();
        const QList<QListWidgetItem*> found = list->findItems(QString::fromStdString(entry), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry;
        const QPoint at = list->visualItemRect(found.front()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // Replaces a field's text: a click into it, all of it selected, the text typed.
    void ReplaceText(const TextBox& box, const std::string& text) const {
        auto* edit = As<QLineEdit>(box);
        ASSERT_NE(edit, nullptr) << box.name();
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    // A key where the focus is.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

private:
    QtUiHost& host_;
};

}  // namespace schemagen::testing
