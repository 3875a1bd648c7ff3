/*
 * Plays a session at the widgets from the first click to the finished script on disk, checking the
 * model after the steps that change it. The inputs are files in the fixture's CD folder, and the
 * results are read from the summary box and the written script.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "setup/ui/qt/QtUiHost.h"
#include "setup/window/frmDbPrompt.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/ui/qt/QtDriving.h"

namespace schemagen {
namespace {

// One whole session through the real widgets: pick an application, switch the
// merge off, type the folder and the password, create the script, read the summary.
TEST(QtSession, ClicksAndTypesThroughTheWidgetsToAWrittenScript) {
    QtUiHost host;
    testing::QtDriver drive(host);
    testing::MainWindowFixture f(&host);
    // Four files give two entries, GL-ENG and PY-ENG: the two PY files share one, and HR gets none
    // of its own.
    f.AddDataFiles({"HRENGD1.DB", "PYENGD1.DB", "PYENGD2.DB", "GLENGD1.DB"});
    f.cd.Write("cd/scripts/HRENGD.LWS", "set insert_data_once HR;\r\nload HR;\r\nimport *;\r\n");
    f.cd.Write("cd/scripts/PYENGD.LWS", "set insert_data_once PY;\r\nload PY;\r\nimport *;\r\n");
    const std::filesystem::path out = f.cd.path() / "out";
    // The output folder exists before its path is typed into the form.
    std::filesystem::create_directories(out);
    f.SetDbType("ORACLE");
    ASSERT_NE(drive.Open(f), nullptr);
    frmDbPrompt& form = *f.window;

    auto* products = drive.As<QListWidget>(form.lstProduct);
    ASSERT_EQ(products->count(), 2);
    ASSERT_EQ(products->item(1)->text(), "PY-ENG");
    drive.ClickEntry(form.lstProduct, "PY-ENG");
    drive.Click(form.btnAdd);
    EXPECT_EQ(form.lstCreate.items(), (std::vector<std::string>{"PY-ENG"}));

    // The box starts out checked, so one click switches it off.
    drive.Click(form.chkDAT);
    EXPECT_EQ(form.chkDAT.value(), CheckValue::Unchecked);

    drive.ReplaceText(form.txtLWSOutputDir, out.string());
    EXPECT_EQ(form.txtLWSOutputDir.text(), out.string());

    auto* password = drive.As<QLineEdit>(form.txtAccessPW);
    // The label's access key moves the focus to the field, which selects its text.
    drive.Key(Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), password);
    // Typed in lower case to show that the field turns it into capitals; the model holds the
    // readable text while the widget masks it.
    QTest::keyClicks(password, "pw1");
    EXPECT_EQ(form.txtAccessPW.text(), "PW1");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    QString summary;
    // Set before the click on btnScripts, because that click does not return until the summary box
    // is answered.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        summary = box->windowTitle() + "|" + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    drive.Click(form.btnScripts);
    std::string folder = out.string();
    // The summary shows the folder in capitals. The cast to unsigned char is needed because
    // toupper is undefined for negative values, which a plain char can hold.
    for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(summary.toStdString(), "Loadwright Scripts Created|SCHEMAGEN created the following Loadwright script "
                                     "files in " + folder + "\n\nHRDMOORA.LWS");
    // Found under the lower-case path that was typed; the capitals are for display.
    const std::string script = testing::ReadFile(out / "HRDMOORA.LWS");
    EXPECT_NE(script.find("REM - Payroll  PYDMO US English Database import\r\n"), std::string::npos);
    // The script carries the password as the field changed it, PW1 and not pw1.
    EXPECT_NE(script.find("ACCESSPSWD = 'PW1'"), std::string::npos);
}

}  // namespace
}  // namespace schemagen
