/*
 * Runs the renderer's real Qt widgets against the model they show, in both directions: model
 * changes must appear in the widgets, and keys and clicks on the widgets must come back as model
 * events, once each. The first test compares the whole main window with its model for three
 * database types; the others use a small form that counts its events. Modal windows block their
 * caller, so the code that acts on one is queued on a timer before the window opens. Widgets that
 * take keys need an active window, which the fixture waits for.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <string>
#include <vector>

#include "setup/ui/Text.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/qt/QtUiHost.h"
#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"

namespace schemagen {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// After a test that ended the program, the next event loops must run again.
void LetEventLoopsRunAgain() {
    // The exit has to wait in the queue: called before exec() it would have no loop to end, and
    // exec() would not return.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

// A control can be visible itself and still not show because a container around it is hidden, so
// the whole chain counts.
bool ShownInModel(const Control& c) {
    for (const Control* p = &c; p != nullptr; p = p->container()) {
        if (!p->visible()) return false;
    }
    return true;
}

// The text a widget shows, as the model has it.
QString WidgetText(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    // This one cast covers push buttons, check boxes and radio buttons. A list matches none of the
    // casts and gives a null string, which compares equal to an empty one.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

QString ExpectedText(const Control& c, QWidget* w) {
    // QLabel turns an ampersand into an underlined letter only when it has a buddy; without one it
    // would show the ampersand itself, so the expected text has it removed.
    if (c.kind() == ControlKind::Label) {
        auto* label = qobject_cast<QLabel*>(w);
        return label->buddy() ? Q(c.DisplayText()) : Q(WithoutAccessKeys(c.DisplayText()));
    }
    return Q(c.DisplayText());
}

struct Shown {
    const char* dbType;
    const char* title;
};

TEST(QtRendererMainWindow, WidgetsMatchTheModelInPlaceVisibilityAndText) {
    for (const Shown& row :
         {Shown{"ORACLE", "Database Setup - Oracle"}, Shown{"SYBASE", "Database Setup - Sybase"},
          Shown{"DB2", "Database Setup - DB2/MVS"}}) {
        SCOPED_TRACE(row.dbType);
        // Each database type gets its own host and fixture, so nothing shown for one carries over
        // to the next.
        QtUiHost host;
        testing::MainWindowFixture f(&host);
        f.AddDataFiles({"HRENGD1.DB", "PYFRAD1.DB", "GLENGD1.DB"});
        f.SetDbType(row.dbType);
        ASSERT_EQ(f.Start(), std::nullopt);
        frmDbPrompt& form = *f.window;
        QMainWindow* window = host.renderer().WindowOf(form);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_EQ(window->windowTitle(), row.title);
        const double dpi = host.renderer().DotsPerInchOf(form);
        // Places in the model are in twips, 1440 to the inch. At 96 dots per inch that is 15 to a
        // pixel, making 9570 x 6330 a client area of 638 x 422.
        const auto px = [dpi](int twips) { return TwipsToPixels(twips, dpi); };
        EXPECT_EQ(window->centralWidget()->size(), QSize(px(9570), px(6330)));
        EXPECT_EQ(window->pos(), QPoint(0, 0));

        for (const auto& control : form.controls()) {
            SCOPED_TRACE(control->name());
            QWidget* w = host.renderer().WidgetOf(*control);
            ASSERT_NE(w, nullptr);
            const Place& p = control->place();
            // A widget's position counts from its parent widget, so a control in a frame passes
            // only if its place is relative to that frame as well.
            EXPECT_EQ(w->pos(), QPoint(px(p.left), px(p.top)));
            // Labels that size themselves are checked for position only, since their size follows
            // the font and not the model's place.
            const bool autoSize =
                control->kind() == ControlKind::Label && static_cast<Label&>(*control).autoSize();
            if (control->kind() == ControlKind::Label && !autoSize) {
                // A one-line label may reach further right to show its caption whole.
                EXPECT_EQ(w->height(), px(p.height));
                EXPECT_GE(w->width(), px(p.width));
                auto* label = qobject_cast<QLabel*>(w);
                if (!label->wordWrap()) {
                    EXPECT_GE(w->width(), label->fontMetrics().horizontalAdvance(
                                              Q(WithoutAccessKeys(control->DisplayText()))));
                }
            } else if (!autoSize) {
                EXPECT_EQ(w->size(), QSize(px(p.width), px(p.height)));
            }
            // Asked relative to the window, visibility takes in the containers between the two, as
            // ShownInModel does on the model's side.
            EXPECT_EQ(w->isVisibleTo(window), ShownInModel(*control));
            EXPECT_EQ(w->isEnabled(), control->enabled());
            EXPECT_EQ(WidgetText(w), ExpectedText(*control, w));
        }
        auto* products = qobject_cast<QListWidget*>(host.renderer().WidgetOf(form.lstProduct));
        ASSERT_EQ(products->count(), form.lstProduct.ListCount());
        // GLENGD1.DB was added last, yet its entry is the first row.
        EXPECT_EQ(products->item(0)->text(), "GL-ENG");
        EXPECT_EQ(products->currentRow(), 0);
        EXPECT_EQ(qobject_cast<QLineEdit*>(host.renderer().WidgetOf(form.txtAccessPW))->echoMode(),
                  QLineEdit::Password);
        EXPECT_TRUE(qobject_cast<QRadioButton*>(host.renderer().WidgetOf(form.optDemo))->isChecked());
        // Qt makes radio buttons exclusive among those with the same parent, so the parent decides
        // which buttons switch each other off.
        EXPECT_EQ(host.renderer().WidgetOf(form.optDemo)->parentWidget(),
                  host.renderer().WidgetOf(form.fraDbType));
        // The tab divides a menu entry's caption from the shortcut shown at its right.
        EXPECT_EQ(host.renderer().ActionOf(form.mnuExit)->text(), "Exit\tCtrl+X");
        EXPECT_EQ(host.renderer().ActionOf(form.mnuContents)->text(), Q(form.mnuContents.caption()));
        EXPECT_TRUE(host.renderer().ActionOf(form.mnuHelpSeparator)->isSeparator());
        EXPECT_EQ(QApplication::focusWidget(), host.renderer().WidgetOf(form.lstProduct));
    }
}

// A small window for the renderer's rules.
class Sample : public Form {
public:
    explicit Sample(UiApp& app) : Form(app, "frmSample") {
        SetPlace({0, 0, 6000, 3000});
        SetBorderStyle(BorderStyle::FixedDialog);
        box.SetPlace({100, 100, 2000, 285});
        // The key filter gets the character by reference and changes it before it enters the text.
        box.onKeyPress = [](int& c) { c = UpperCaseCharacter(c); };
        box.onChange = [this] { ++changes; };
        list.SetPlace({100, 500, 2000, 1500});
        list.onClick = [this] { ++clicks; };
        ok.SetCaption("&OK");
        ok.SetPlace({2500, 100, 1200, 400});
        // Hiding the form is what lets ShowModal return to its caller.
        ok.onClick = [this] {
            ++okClicks;
            Hide();
        };
        SetDefaultButton(&ok);
        MenuItem& file = AddMenu("mnuFile", "&File");
        // Ctrl+X is also the cut key of a Qt line edit, which sets up the conflict one of the
        // tests settles.
        MenuItem& exit = file.AddItem("mnuExit", "Exit", {'X', shift::kCtrl});
        exit.onClick = [this] { host().EndProgram(0); };
    }
    TextBox& box = Add<TextBox>("txtBox");
    ListBox& list = Add<ListBox>("lstItems", true);
    CommandButton& ok = Add<CommandButton>("btnOk");
    int changes = 0;
    int clicks = 0;
    int okClicks = 0;
};

class QtRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.Show();
        window = host.renderer().WindowOf(form);
        // A fatal failure here keeps the test body from running, where keys would go to a window
        // without the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    QWidget* W(const Control& c) { return host.renderer().WidgetOf(c); }

    // The order matters: the app refers to the host and the form to the app, so they are built in
    // this order and destroyed in reverse.
    QtUiHost host;
    UiApp app{host};
    Sample form{app};
    QMainWindow* window = nullptr;
};

TEST_F(QtRendererTest, TypingGoesThroughTheModelsKeyFilter) {
    auto* edit = qobject_cast<QLineEdit*>(W(form.box));
    edit->setFocus();
    QTest::keyClicks(edit, "ab1");
    EXPECT_EQ(form.box.text(), "AB1");
    EXPECT_EQ(edit->text(), "AB1");
    // Three keys, three changes: writing the upper-case text back to the widget must not count as
    // another one.
    EXPECT_EQ(form.changes, 3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(form.box.text(), "AB");
    // Caret keys are the widget's own; the model follows the caret.
    QTest::keyClick(edit, Qt::Key_Home);
    EXPECT_EQ(form.box.selStart(), 0);
    // With the caret at 0 in "AB", Delete takes the A. Had the model not followed the caret, the
    // two texts would part here.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(form.box.text(), "B");
}

TEST_F(QtRendererTest, ModelChangesReachTheWidgetsWithoutFiringModelEventsTwice) {
    form.list.AddItem("PY-ENG");
    form.list.AddItem("GL-ENG");
    form.list.SetListIndex(1);
    auto* list = qobject_cast<QListWidget*>(W(form.list));
    // Added second but shown first, so row 1, selected above, is PY-ENG.
    EXPECT_EQ(list->item(0)->text(), "GL-ENG");
    EXPECT_EQ(list->currentRow(), 1);
    // Selecting from the model fires one click; the widget's own selection change must not come
    // back as a second.
    EXPECT_EQ(form.clicks, 1);
    // The text stays in lower case because the filter works on typed keys, not on text set by the
    // program.
    form.box.SetText("abc");
    EXPECT_EQ(qobject_cast<QLineEdit*>(W(form.box))->text(), "abc");
    EXPECT_EQ(form.changes, 1);
    form.box.SetVisible(false);
    EXPECT_FALSE(W(form.box)->isVisible());

    // A person's click on a row selects it in the model once.
    const QRect row0 = list->visualItemRect(list->item(0));
    // Item rectangles are in the viewport's coordinates, and the viewport is what receives a
    // list's mouse events.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0.center());
    EXPECT_EQ(form.list.listIndex(), 0);
    EXPECT_EQ(form.clicks, 2);
}

TEST_F(QtRendererTest, CtrlXInsideATextBoxIsTheMenuShortcut) {
    auto* edit = qobject_cast<QLineEdit*>(W(form.box));
    form.box.SetText("keep");
    edit->setFocus();
    // With everything selected, a cut by the line edit would empty it; the text left whole shows
    // that the menu took the key.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(host.endingStatus(), 0);
    EXPECT_EQ(edit->text(), "keep");
    // The shortcut ended the program through EndProgram, which would stop the event loops of later
    // tests.
    LetEventLoopsRunAgain();
}

TEST_F(QtRendererTest, ModalShowingReturnsWhenTheModelHidesTheForm) {
    Sample dialog(app);
    // ShowModal blocks until the form is hidden, so the click is queued first and runs inside the
    // modal window's own loop.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_EQ(modal, host.renderer().WindowOf(dialog));
        QTest::mouseClick(host.renderer().WidgetOf(dialog.ok), Qt::LeftButton);
    });
    dialog.ShowModal();
    EXPECT_EQ(dialog.okClicks, 1);
    EXPECT_FALSE(host.renderer().WindowOf(dialog)->isVisible());
}

TEST_F(QtRendererTest, MessageBoxLinesSplitAtCarriageReturns) {
    QString shown;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Text and title are copied while the box is up, to be compared after ShowMessage has
        // returned.
        shown = box->text();
        title = box->windowTitle();
        // Cancel differs from the Ok passed in the message, so the answer can only come from this
        // click.
        box->button(QMessageBox::Cancel)->click();
    });
    const MessageResult answer =
        host.ShowMessage({"", "Load Error\rMissing\r\rthird", MessageIcon::Exclamation,
                          MessageButtons::OkCancel, MessageResult::Ok});
    EXPECT_EQ(answer, MessageResult::Cancel);
    EXPECT_EQ(shown, "Load Error\nMissing\n\nthird");
    EXPECT_EQ(title, "Zentrik Database Setup");
}

TEST_F(QtRendererTest, HelpOpensOurOwnTopicAtTheContext) {
    host.ShowHelp("/cd/setup/ztinseng.hlp", 2000);
    ASSERT_NE(host.helpText(), nullptr);
    EXPECT_TRUE(host.helpText()->toPlainText().contains("Database parameters"));
    EXPECT_TRUE(host.helpText()->toPlainText().contains("/cd/setup/ztinseng.hlp"));
    host.ShowHelp("/cd/setup/ztinseng.hlp", 1000);
    EXPECT_TRUE(host.helpText()->toPlainText().contains("About Database Setup"));
    // A context without a topic still opens the window, with a text that names the number asked
    // for.
    host.ShowHelp("/cd/setup/ztinseng.hlp", 5);
    EXPECT_TRUE(host.helpText()->toPlainText().contains("no topic 5"));
}

// The help window comes up beside the window it was asked from, on the side
// with room, and stays where it is while it is shown.
TEST_F(QtRendererTest, HelpComesUpBesideTheWindowThatAskedForIt) {
    const QRect screen = window->screen()->availableGeometry();
    // Half way down the screen at its left or right edge: where a help
    // window in the screen's middle would cover it.
    const int top = screen.center().y() - 50;
    struct Case {
        const char* side;
        int left;  // the asking window's, in pixels
    };
    // QRect's right() is the last column inside, so one is added before taking off the window's
    // 200 pixels (3000 twips). On a screen 1024 wide starting at 0, that is 1023 + 1 - 200 = 824.
    for (const Case& c : {Case{"right", screen.left()}, Case{"left", screen.right() + 1 - 200}}) {
        SCOPED_TRACE(c.side);
        form.SetPlace({c.left * 15, top * 15, 3000, 1500});
        host.ShowHelp("/cd/setup/ztinseng.hlp", 2000);
        QDialog* help = host.helpWindow();
        // The frame geometry takes in the title bar and borders, which must not be covered either.
        const QRect asking = window->frameGeometry();
        EXPECT_FALSE(help->frameGeometry().intersects(asking));
        EXPECT_TRUE(screen.contains(help->frameGeometry()));
        // True is expected on both sides in the first pass and false on both in the second.
        EXPECT_EQ(help->frameGeometry().left() > asking.left(), std::string(c.side) == "right");
        // Asked again while it is shown: it stays.
        const QPoint shownAt = help->pos();
        // The asking window moves 10 pixels to the right, so a place worked out again would have a
        // chance to differ from the first.
        form.SetPlace({(c.left + 10) * 15, top * 15, 3000, 1500});
        host.ShowHelp("/cd/setup/ztinseng.hlp", 1000);
        EXPECT_EQ(help->pos(), shownAt);
        // Hidden again, the help window gets a new place in the next pass instead of keeping this
        // one.
        help->hide();
    }
}

}  // namespace
}  // namespace schemagen
