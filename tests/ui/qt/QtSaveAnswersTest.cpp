#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>

#include "setup/response/BatchHost.h"
#include "setup/ui/qt/QtUiHost.h"
#include "setup/window/frmDbPrompt.h"
#include "tests/response/SaveAnswersFixture.h"
#include "tests/ui/qt/QtDriving.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;
using testing::WhenModal;

// A session through the real widgets, its answers saved from the File menu
// with the keyboard alone; the replay writes the same script.
TEST(QtSaveAnswers, TheKeyboardSavesAnswersThatReplayTheSession) {
    QtUiHost host;
    testing::QtDriver drive(host);
    testing::SaveAnswersFixture f(&host);
    f.SetDbType("INFORMIX");
    ASSERT_NE(drive.Open(f), nullptr);
    frmDbPrompt& form = *f.window;

    // PY-FRA, then GL-ENG: added in another order than the list shows them.
    for (const char* entry : {"PY-FRA", "GL-ENG"}) {
        drive.ClickEntry(form.lstProduct, entry);
        drive.Click(form.btnAdd);
    }
    ASSERT_EQ(form.lstCreate.items(), (std::vector<std::string>{"GL-ENG", "PY-FRA"}));
    drive.ReplaceText(form.txtLWSOutputDir, f.Out());
    drive.ReplaceText(form.txtConnectID, "Zt ;User");
    drive.ReplaceText(form.txtAccessPW, "Se cret");
    ASSERT_EQ(form.txtConnectID.text(), "Zt ;User");

    // Alt+F opens the File menu, A chooses Save Answers...; the dialog starts
    // with the script's stem in the output folder, and Enter takes it.
    QString startName;
    QString startFolder;
    bool nativeDialog = true;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        nativeDialog = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        startFolder = dialog->directory().absolutePath();
        // The keys go to the dialog: it takes the focus as it opens.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
        auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!name) {
            ADD_FAILURE() << "the file name field has no focus: "
                          << (QApplication::focusWidget()
                                  ? QApplication::focusWidget()->metaObject()->className()
                                  : "none");
            dialog->reject();
            return;
        }
        startName = name->text();
        QTest::keyClick(name, Qt::Key_Return);
        // Enter must have taken the name; a dialog still up would hold the test.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Enter left the dialog open";
            dialog->reject();
        }
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "Alt+F opened no menu";
    EXPECT_EQ(menu->actions().front()->text(), "Save &Answers...");
    QTest::keyClick(menu, Qt::Key_A);
    EXPECT_FALSE(nativeDialog);
    EXPECT_EQ(startFolder.toStdString(), f.Out());
    EXPECT_EQ(startName.toStdString(), "GLDMOINF.rsp");
    const fs::path answers = fs::path(f.Out()) / "GLDMOINF.rsp";
    ASSERT_TRUE(fs::is_regular_file(answers));
    EXPECT_EQ(testing::ReadFile(answers).find("Se cret"), std::string::npos);

    QString summary;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        summary = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    drive.Click(form.btnScripts);
    ASSERT_FALSE(summary.isEmpty());
    const fs::path script = fs::path(f.Out()) / "GLDMOINF.LWS";
    const std::string written = testing::ReadFile(script);
    fs::remove(script);

    const testing::SaveAnswersFixture::Replay replay = f.ReplayResponseFile(answers, "Se cret");
    EXPECT_EQ(replay.err, "");
    ASSERT_EQ(replay.status, 0) << testing::ReadFile(answers);
    EXPECT_EQ(testing::WithoutScriptDate(testing::ReadFile(script)), testing::WithoutScriptDate(written));
    EXPECT_EQ(replay.state->scriptFileList, f.state.scriptFileList);
    EXPECT_NE(written.find("Zt ;User"), std::string::npos);
}

}  // namespace
}  // namespace schemagen
