#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <string>
#include <vector>

#include "setup/picker/PickerCallers.h"
#include "setup/ui/qt/QtUiHost.h"
#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/ui/qt/QtDriving.h"

namespace schemagen {
namespace {

using testing::WhenModal;

// The main window on its real widgets for a platform, with an entry in the
// scripts list so that the parameter fields take the focus.
class QtKeyboardTest : public ::testing::Test {
public:
    bool Open(const char* dbType) {
        f.AddDataFiles({"HRENGD1.DB", "GLENGD1.DB"});
        f.SetDbType(dbType);
        window = drive.Open(f);
        if (window == nullptr) return false;
        drive.ClickEntry(form().lstProduct, "GL-ENG");
        drive.Click(form().btnAdd);
        return form().txtDBname.enabled();
    }
    frmDbPrompt& form() { return *f.window; }
    QLineEdit* Edit(const TextBox& box) { return drive.As<QLineEdit>(box); }

    QtUiHost host;
    testing::QtDriver drive{host};
    testing::MainWindowFixture f{&host};
    QMainWindow* window = nullptr;
};

// Alt with the letter of a label the platform hides, or of no control at
// all, goes nowhere: the letter does not reach the field past its key filter.
TEST_F(QtKeyboardTest, AnAltLetterOfNoActiveAccessKeyTypesNothingIntoTheField) {
    ASSERT_TRUE(Open("ORACLE"));
    struct Typed {
        const TextBox* box;
        std::vector<Qt::Key> keys;
    };
    for (const Typed& t : {Typed{&form().txtDBname, {Qt::Key_C, Qt::Key_X, Qt::Key_T, Qt::Key_Q, Qt::Key_Z}},
                           Typed{&form().txtAccessID, {Qt::Key_E, Qt::Key_B}}}) {
        SCOPED_TRACE(t.box->name());
        QLineEdit* edit = Edit(*t.box);
        drive.ReplaceText(*t.box, "db");
        ASSERT_EQ(QApplication::focusWidget(), edit);
        for (const Qt::Key key : t.keys) QTest::keyClick(edit, key, Qt::AltModifier);
        EXPECT_EQ(t.box->text(), "DB");
        EXPECT_EQ(edit->text(), "DB");
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
}

// The storage groups' labels follow their text boxes in tab order: their
// access keys reach the boxes all the same, and what is typed next lands there.
TEST_F(QtKeyboardTest, TheStorageGroupLabelsAccessKeysReachTheirFields) {
    ASSERT_TRUE(Open("DB2"));
    struct Case {
        Qt::Key key;
        const TextBox* box;
    };
    for (const Case& c : {Case{Qt::Key_X, &form().txtIndexSto}, Case{Qt::Key_T, &form().txtTableSto}}) {
        SCOPED_TRACE(c.box->name());
        drive.Click(form().lstCreate);
        drive.Key(c.key, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), Edit(*c.box));
        QTest::keyClicks(QApplication::focusWidget(), "sg1");
        EXPECT_EQ(c.box->text(), "SG1");
        EXPECT_EQ(Edit(*c.box)->text(), "SG1");
    }
    // Every label that labels a field has that field's widget as its buddy.
    for (const auto& control : form().controls()) {
        if (control->kind() != ControlKind::Label) continue;
        const auto& label = static_cast<const Label&>(*control);
        if (label.labelFor() == nullptr) continue;
        SCOPED_TRACE(label.name());
        EXPECT_EQ(drive.As<QLabel>(label)->buddy(), drive.Widget(*label.labelFor()));
    }
}

// A click on a widget as the window system delivers it: a window that a
// modal window blocks never gets it.
void ClickAsTheWindowSystem(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(window, widget->rect().center()));
}

void ClickClose(QDialog* help) {
    auto* close = help->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    ClickAsTheWindowSystem(close);
}

// F1 in a modal dialog, the help window closed with its button and again
// with Esc while the dialog stays open; the dialog then ends.
void UseHelpFrom(QtUiHost& host, QWidget* dialog, const char* topicText) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_F1);
    QDialog* help = host.helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    EXPECT_TRUE(host.helpText()->toPlainText().contains(topicText));
    ClickClose(help);
    EXPECT_FALSE(help->isVisible()) << "the help window's Close button did nothing";
    QTest::keyClick(dialog->focusWidget(), Qt::Key_F1);
    ASSERT_TRUE(help->isVisible());
    help->activateWindow();
    // The keys scroll a topic longer than the window.
    QScrollBar* scroll = host.helpText()->verticalScrollBar();
    if (scroll->maximum() > 0) {
        QTest::keyClick(help->windowHandle(), Qt::Key_PageDown);
        EXPECT_GT(scroll->value(), 0) << "Page Down in the help window did nothing";
    }
    QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible()) << "Esc in the help window did nothing";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
}

TEST_F(QtKeyboardTest, AHelpWindowOpenedFromTheAboutBoxCanBeUsedWhileTheBoxIsOpen) {
    ASSERT_TRUE(Open("ORACLE"));
    bool seen = false;
    WhenModal("About Zentrik Database Setup", [&](QWidget* about) {
        seen = true;
        UseHelpFrom(host, about, "About Database Setup");
        QTest::keyClick(about->focusWidget(), Qt::Key_Return);
    });
    host.Call([&] { form().UserChooseMenu(form().mnuAbout); });
    EXPECT_TRUE(seen);
}

TEST_F(QtKeyboardTest, AHelpWindowOpenedFromTheCreateFolderDialogCanBeUsedWhileTheDialogIsOpen) {
    ASSERT_TRUE(Open("ORACLE"));
    f.cd.Write("out/.keep", "");
    form().txtLWSOutputDir.SetText((f.cd.path() / "out").string());
    bool seen = false;
    WhenModal(kOutputScriptsTitle, [&](QWidget* picker) {
        WhenModal("Create Directory", [&](QWidget* dialog) {
            seen = true;
            UseHelpFrom(host, dialog, "Database parameters");
            // The dialog stays modal to the windows under it.
            auto* ok = picker->findChild<QPushButton*>("Exit");
            ASSERT_NE(ok, nullptr);
            ClickAsTheWindowSystem(ok);
            ClickAsTheWindowSystem(drive.Widget(form().btnCancel));
            EXPECT_TRUE(picker->isVisible());
            EXPECT_TRUE(form().visible());
            EXPECT_EQ(QApplication::activeModalWidget(), dialog);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        });
        ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
        QTest::keyClick(picker->focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTest::keyClick(picker->focusWidget(), Qt::Key_Escape);
    });
    drive.Click(form().btnBrowse);
    EXPECT_TRUE(seen);
    EXPECT_EQ(host.renderer().TopWindow(), window);
}

}  // namespace
}  // namespace schemagen
