/*
 * Drives the real main window with simulated mouse and keyboard input and compares what the Qt
 * widgets show with what the form model holds. The fixture lays out a small CD tree, sets the
 * database type and then opens the window through the driver; the tests act on the widgets and
 * read the model, or the other way round. A modal window blocks the call that raised it, so a test
 * sets up its watch before the input that brings the window up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "setup/ui/qt/QtUiHost.h"
#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/ui/qt/QtDriving.h"

namespace schemagen {
namespace {

constexpr const char* kPickerTitle = "Directory for Input Scripts and Data";
using testing::ModalWatch;

// The reason of every focus change a widget of the windows gets.
class FocusReasons : public QObject {
public:
    // A filter on the application object sees events on their way to any widget, so one object
    // covers the whole window without being attached to its controls.
    FocusReasons() { qApp->installEventFilter(this); }
    ~FocusReasons() override { qApp->removeEventFilter(this); }
    FocusReasons(const FocusReasons&) = delete;
    FocusReasons& operator=(const FocusReasons&) = delete;
    // Holds the latest reason alone, so a test reads it right after the key it sent.
    Qt::FocusReason last = Qt::NoFocusReason;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt also sends FocusIn to native window objects; the widget check keeps those from
        // overwriting the reason.
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            last = static_cast<QFocusEvent*>(event)->reason();
        }
        // False lets the event go on to its receiver; true would swallow it and the widget would
        // miss its own focus handling.
        return false;
    }
};

// Whether the style draws the widget's keyboard focus frame: it does for a
// widget that has the focus in a window that shows keyboard focus.
bool DrawsFocusFrame(QWidget* widget) {
    QStyleOption option;
    // Copies the widget's present focus state into the option, so the answer comes without
    // painting or comparing pixels.
    option.initFrom(widget);
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

// The main window on its real widgets, on a CD with stand-alone and other
// applications.
class QtMainWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        // FK is the one entry without a second field; the tests use it as the stand-alone
        // application.
        f.cd.Write("cd/setup/dbcodes.inf",
                   "[dbcodes]\nHR=Human Resources,HR\nPY=Payroll,HR\nGL=Ledger,HR\n"
                   "FK=Framekit\n");
        f.AddDataFiles({"HRENGD1.DB", "GLENGD1.DB", "PYENGD1.DB", "PYFRAD1.DB", "FKENGD.DB", "FKFRAD.DB"});
        // Creates the folder that the picker test types in.
        f.cd.Write("picked/.keep", "");
        f.SetDbType("ORACLE");
        window = drive.Open(f);
        // A fatal failure here keeps the test body from running, so the tests can use the form and
        // the window without a null check.
        ASSERT_NE(window, nullptr);
    }
    frmDbPrompt& form() { return *f.window; }
    // What the list draws as selected is what the model holds.
    void ExpectSelectionDrawn(const ListBox& model) {
        SCOPED_TRACE(model.name());
        QListWidget* list = drive.As<QListWidget>(model);
        const int row = model.listIndex();
        const QList<QListWidgetItem*> selected = list->selectedItems();
        // A negative index means the model holds no selection, and then the widget must not draw
        // one either.
        if (row < 0) {
            EXPECT_TRUE(selected.isEmpty());
            return;
        }
        // Qt keeps the current row apart from the selected items: a row can be current without
        // being drawn as selected, so both are compared with the model.
        EXPECT_EQ(list->currentRow(), row);
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(list->row(selected.front()), row);
    }

    // The host comes first because the driver and the fixture are built on it; members are
    // destroyed in reverse order, so it also outlives them.
    QtUiHost host;
    testing::QtDriver drive{host};
    testing::MainWindowFixture f{&host};
    QMainWindow* window = nullptr;
};

TEST_F(QtMainWindowTest, EverySelectionTheModelHoldsIsDrawnAsASelection) {
    struct Step {
        const char* what;
        std::function<void(QtMainWindowTest&)> act;
    };
    // The steps run in one window and build on each other: GL-ENG is removed in the third step and
    // added again in the fifth. Moving or dropping a step changes what the later ones start from.
    const Step steps[] = {
        {"start-up", [](QtMainWindowTest&) {}},
        {"Add All into an empty list", [](QtMainWindowTest& t) { t.drive.Click(t.form().btnAddall); }},
        {"Remove of position 0",
         [](QtMainWindowTest& t) {
             t.drive.ClickEntry(t.form().lstCreate, "GL-ENG");
             t.drive.Click(t.form().btnRemove);
         }},
        {"Enter in the scripts list",
         [](QtMainWindowTest& t) {
             t.drive.ClickEntry(t.form().lstCreate, "PY-FRA");
             t.drive.Key(Qt::Key_Return);
         }},
        {"Add by a double-click",
         [](QtMainWindowTest& t) { t.drive.ClickEntry(t.form().lstProduct, "GL-ENG", true); }},
        {"Add from the button",
         [](QtMainWindowTest& t) {
             t.drive.ClickEntry(t.form().lstProduct, "PY-FRA");
             t.drive.Click(t.form().btnAdd);
         }},
        {"Add All after a stand-alone entry",
         [](QtMainWindowTest& t) {
             t.drive.Click(t.form().optSystem);
             t.drive.Click(t.form().optDemo);
             t.drive.ClickEntry(t.form().lstProduct, "FK-ENG");
             t.drive.Click(t.form().btnAdd);
             t.drive.Click(t.form().btnAddall);
         }},
        {"Remove by a double-click",
         [](QtMainWindowTest& t) { t.drive.ClickEntry(t.form().lstCreate, "PY-ENG", true); }},
        {"the switch to System", [](QtMainWindowTest& t) { t.drive.Click(t.form().optSystem); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*this);
        // Both lists are checked after a step, including the one it did not click, because a move
        // between them can disturb either selection.
        ExpectSelectionDrawn(form().lstProduct);
        ExpectSelectionDrawn(form().lstCreate);
    }
    // None of the steps, Enter in the list among them, may have closed the window.
    EXPECT_TRUE(host.renderer().WindowOf(form())->isVisible());
}

TEST_F(QtMainWindowTest, EveryFocusedControlShowsItsFocusFrame) {
    drive.ClickEntry(form().lstProduct, "PY-ENG");
    drive.Click(form().btnAdd);  // every stop of the window can take the focus now
    // Installed after the two clicks, so the reasons it records start with the first Tab.
    FocusReasons reasons;

    // Tab all the way round, then Shift+Tab back.
    const Control* first = form().focus();
    std::vector<std::string> stops;
    // The limit ends the loop if Tab gets stuck in a circle that misses the starting control; the
    // assertion after the loop then fails.
    for (int i = 0; i < 40; ++i) {
        drive.Key(Qt::Key_Tab);
        const Control* focus = form().focus();
        ASSERT_NE(focus, nullptr);
        SCOPED_TRACE(focus->name());
        stops.push_back(focus->name());
        // The model and Qt each keep their own idea of the focus, and the two must name the same
        // control.
        EXPECT_EQ(QApplication::focusWidget(), drive.Widget(*focus));
        EXPECT_EQ(reasons.last, Qt::TabFocusReason);
        EXPECT_TRUE(DrawsFocusFrame(drive.Widget(*focus)));
        // Leaving after the checks means the starting control is tested as well, and its name is
        // among the stops.
        if (focus == first) break;
    }
    ASSERT_EQ(form().focus(), first) << "Tab never came back round";
    // A sample of the stops, not the full tab order: it catches a control that Tab skips while the
    // round still closes.
    for (const char* name :
         {"btnAdd", "btnRemove", "optDemo", "chkDAT", "btnBrowse", "btnScripts", "btnCancel"}) {
        EXPECT_NE(std::find(stops.begin(), stops.end(), name), stops.end()) << name;
    }
    drive.Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(reasons.last, Qt::BacktabFocusReason);
    EXPECT_TRUE(DrawsFocusFrame(QApplication::focusWidget()));

    // An access key, and the program's focus rules after a click.
    drive.Key(Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(form().focus(), &form().optDemo);
    EXPECT_EQ(reasons.last, Qt::ShortcutFocusReason);
    EXPECT_TRUE(DrawsFocusFrame(drive.Widget(form().optDemo)));
    drive.ClickEntry(form().lstProduct, "GL-ENG");
    drive.Click(form().btnAdd);
    // The form decides where the focus goes after a click: btnAdd keeps it, while btnAddall hands
    // it on to lstCreate. The frame must show in both cases, though the mouse was used last.
    EXPECT_EQ(form().focus(), &form().btnAdd);
    EXPECT_TRUE(DrawsFocusFrame(drive.Widget(form().btnAdd)));
    drive.Click(form().btnAddall);
    EXPECT_EQ(form().focus(), &form().lstCreate);
    EXPECT_TRUE(DrawsFocusFrame(drive.Widget(form().lstCreate)));
    drive.Click(form().chkDAT);
    EXPECT_TRUE(DrawsFocusFrame(drive.Widget(form().chkDAT)));
}

// An empty list box has no item to mark: it shows the focus all the same.
TEST_F(QtMainWindowTest, AnEmptyListShowsTheFocusToo) {
    QWidget* list = drive.Widget(form().lstCreate);
    // The first picture has to be taken before the focus moves; the next assertion confirms that
    // lstProduct had it at that time.
    const QImage unfocused = list->grab().toImage();
    ASSERT_EQ(form().focus(), &form().lstProduct);
    form().UserFocus(form().lstCreate);
    // Lets queued events run, so the widget has caught up with the model before the second
    // picture.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list);
    // Any difference in the pixels passes; the look of the focus mark is left to the style.
    EXPECT_NE(list->grab().toImage(), unfocused);
}

// One Ctrl + right-button click: one press and one release, the picker once,
// whether it ends with Cancel or with OK and the notice.
TEST_F(QtMainWindowTest, TheInputFolderOverrideShowsThePickerOncePerClick) {
    const std::string picked = (f.cd.path() / "picked").string();
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "OK" : "Cancel");
        int pickers = 0;
        int notices = 0;
        QWidget* noticeParent = nullptr;
        // The same watch answers both the picker and the notice that follows it, telling them
        // apart by title. It has to exist before the mouse press, since the test cannot go on
        // while a modal window is up.
        ModalWatch watch([&](QWidget* modal) {
            if (modal->windowTitle() == kPickerTitle) {
                ++pickers;
                EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
                if (choose) {
                    auto* edit = modal->findChild<QLineEdit*>("CurrentDir");
                    edit->setFocus();
                    // Selecting the old path first makes the typed one replace it instead of being
                    // added to it.
                    edit->selectAll();
                    QTest::keyClicks(edit, QString::fromStdString(picked));
                }
                // The button that accepts the folder is found under the object name Exit, so a
                // renamed widget breaks this lookup.
                QTest::mouseClick(modal->findChild<QPushButton*>(choose ? "Exit" : "btnCancel"),
                                  Qt::LeftButton);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal);
                       box && box->windowTitle() == "NOTICE!") {
                ++notices;
                // The parent is noted while the box is still open; after the loop the pointer is
                // compared but not followed.
                noticeParent = box->parentWidget();
                box->button(QMessageBox::Ok)->click();
            }
        });
        QWidget* label = drive.Widget(form().lblLstProduct);
        const QPoint at = label->rect().center();
        // Press and release are sent as separate events so that a handler reacting to both would
        // show up as two pickers.
        QTest::mousePress(label, Qt::RightButton, Qt::ControlModifier, at);
        QTest::mouseRelease(label, Qt::RightButton, Qt::ControlModifier, at);
        QTest::qWait(50);  // a second showing would have come by now
        EXPECT_EQ(pickers, 1);
        // Cancel must end without a notice, OK with exactly one.
        EXPECT_EQ(notices, choose ? 1 : 0);
        if (choose) {
            EXPECT_EQ(f.state.dataDir, picked);
            // Shown when the picker has just closed and no window is active.
            EXPECT_EQ(noticeParent, window);
        }
    }
}

TEST_F(QtMainWindowTest, MessageBoxesStandOverTheFormThatShowsThem) {
    std::vector<QWidget*> parents;
    ModalWatch watch([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Recorded before the click, because the box may be gone once it is answered.
            parents.push_back(box->parentWidget());
            box->button(QMessageBox::Ok)->click();
        }
    });
    // PY-ENG goes into the list first so that FK-ENG has another application to clash with.
    drive.ClickEntry(form().lstProduct, "PY-ENG");
    drive.Click(form().btnAdd);
    // A stand-alone entry beside another application: message A, twice.
    for (int i = 0; i < 2; ++i) {
        drive.ClickEntry(form().lstProduct, "FK-ENG");
        drive.Click(form().btnAdd);
        // Runs the event loop for a moment, so a box that comes up after the click is answered
        // before the next round.
        QTest::qWait(20);
    }
    // Comparing the whole vector checks the count too: a missing box, an extra one or one without
    // a parent fails.
    EXPECT_EQ(parents, (std::vector<QWidget*>{window, window}));
}

}  // namespace
}  // namespace schemagen
