#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <string>
#include <vector>

#include "setup/ui/qt/QtUiHost.h"
#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/ui/qt/QtDriving.h"

namespace schemagen {
namespace {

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

}  // namespace
}  // namespace schemagen
