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

namespace schemagen {
namespace {

// One whole session through the real widgets: pick an application, switch the
// merge off, type the folder and the password, create the script, read the summary.
TEST(QtSession, ClicksAndTypesThroughTheWidgetsToAWrittenScript) {
    QtUiHost host;
    testing::MainWindowFixture f(&host);
    f.AddDataFiles({"HRENGD1.DB", "PYENGD1.DB", "PYENGD2.DB", "GLENGD1.DB"});
    f.cd.Write("cd/scripts/HRENGD.LWS", "set insert_data_once HR;\r\nload HR;\r\nimport *;\r\n");
    f.cd.Write("cd/scripts/PYENGD.LWS", "set insert_data_once PY;\r\nload PY;\r\nimport *;\r\n");
    const std::filesystem::path out = f.cd.path() / "out";
    std::filesystem::create_directories(out);
    f.SetDbType("ORACLE");
    ASSERT_EQ(f.Start(), std::nullopt);
    frmDbPrompt& form = *f.window;
    const auto widget = [&](const Control& c) { return host.renderer().WidgetOf(c); };
    QMainWindow* window = host.renderer().WindowOf(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    auto* products = qobject_cast<QListWidget*>(widget(form.lstProduct));
    ASSERT_EQ(products->count(), 2);
    ASSERT_EQ(products->item(1)->text(), "PY-ENG");
    QTest::mouseClick(products->viewport(), Qt::LeftButton, {}, products->visualItemRect(products->item(1)).center());
    QTest::mouseClick(widget(form.btnAdd), Qt::LeftButton);
    EXPECT_EQ(form.lstCreate.items(), (std::vector<std::string>{"PY-ENG"}));

    QTest::mouseClick(widget(form.chkDAT), Qt::LeftButton);
    EXPECT_EQ(form.chkDAT.value(), CheckValue::Unchecked);

    auto* outputField = qobject_cast<QLineEdit*>(widget(form.txtLWSOutputDir));
    QTest::mouseClick(outputField, Qt::LeftButton);
    outputField->selectAll();
    QTest::keyClicks(outputField, QString::fromStdString(out.string()));
    EXPECT_EQ(form.txtLWSOutputDir.text(), out.string());

    auto* password = qobject_cast<QLineEdit*>(widget(form.txtAccessPW));
    // The label's access key moves the focus to the field, which selects its text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), password);
    QTest::keyClicks(password, "pw1");
    EXPECT_EQ(form.txtAccessPW.text(), "PW1");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    QString summary;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        summary = box->windowTitle() + "|" + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(widget(form.btnScripts), Qt::LeftButton);
    std::string folder = out.string();
    for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(summary.toStdString(), "Loadwright Scripts Created|SCHEMAGEN created the following Loadwright script "
                                     "files in " + folder + "\n\nHRDMOORA.LWS");
    const std::string script = testing::ReadFile(out / "HRDMOORA.LWS");
    EXPECT_NE(script.find("REM - Payroll  PYDMO US English Database import\r\n"), std::string::npos);
    EXPECT_NE(script.find("ACCESSPSWD = 'PW1'"), std::string::npos);
}

}  // namespace
}  // namespace schemagen
