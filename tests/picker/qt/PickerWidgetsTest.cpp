/*
 * Drives the picker and the create-folder dialog as real Qt widgets, with mouse and keyboard
 * events, from a browse button to the chosen path. The click that opens a dialog returns only when
 * that dialog has closed, so the code that acts in it is handed to WhenModal before the click; the
 * create-folder step is nested in the picker step in the same way. The chosen path travels back
 * into the window's text box, where both the control and its widget are checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QWindow>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>

#include "setup/picker/DirSeek.h"
#include "setup/picker/PickerCallers.h"
#include "setup/picker/frmCreateDir.h"
#include "setup/platform/FolderAccess.h"
#include "setup/ui/UiApp.h"
#include "setup/ui/qt/QtUiHost.h"
#include "tests/support/TempDir.h"
#include "tests/ui/qt/QtDriving.h"

namespace schemagen {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The output folder field and its browse button, wired as the main window wires them.
class BrowseWindow : public Form {
public:
    // The click handler keeps a reference to the picker, so the picker has to outlive this window.
    // The body may already use the box and the button, since member initialisers run before it.
    BrowseWindow(UiApp& app, DirSeek& picker) : Form(app, "frmDbPrompt") {
        SetPlace({0, 0, 6000, 1500});
        txtLWSOutputDir.SetPlace({200, 300, 4000, 285});
        btnBrowse.SetCaption("...");
        btnBrowse.SetBold(true);
        btnBrowse.SetPlace({4300, 300, 345, 315});
        btnBrowse.onClick = [this, &picker] {
            BrowseForFolder(picker, host(), txtLWSOutputDir, kOutputScriptsTitle);
        };
    }
    TextBox& txtLWSOutputDir = Add<TextBox>("txtLWSOutputDir");
    CommandButton& btnBrowse = Add<CommandButton>("btnBrowse");
};

using testing::WhenModal;

// Relies on the widget listing its rows in the order of entries(). A path that is not there gives
// -1, for which QListWidget::item returns null, and the caller stops on that.
int RowOf(const FolderList& list, const std::string& path) {
    for (std::size_t i = 0; i < list.entries().size(); ++i) {
        if (list.entries()[i].path == path) return static_cast<int>(i);
    }
    return -1;
}

TEST(PickerOnWidgets, ABrowseButtonOpensThePickerWhereAPersonOpensMakesAndChoosesAFolder) {
    testing::TempDir dir;
    const std::string root = dir.path().string();
    std::filesystem::create_directories(dir.path() / "alpha/inner");
    std::filesystem::create_directories(dir.path() / "beta");

    // Declared in the order of use: app takes host, picker takes app, state and folders, and
    // window takes app and picker, so none is destroyed while a later one still refers to it.
    QtUiHost host;
    UiApp app(host);
    SetupState state;
    NativeFolderAccess folders;
    DirSeek picker(app, state, folders);
    BrowseWindow window(app, picker);
    window.txtLWSOutputDir.SetText(root);
    window.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.renderer().WindowOf(window)));
    const auto widget = [&host](const Control& c) { return host.renderer().WidgetOf(c); };

    bool pickerSeen = false;
    bool createSeen = false;
    // Kept apart from the closing step below, because it may return early and the picker must be
    // closed even then.
    const auto actInPicker = [&](QWidget* modal) {
        pickerSeen = modal == host.renderer().WindowOf(picker);
        if (!pickerSeen) return;
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        // Each dialog belongs to the window that shows it.
        EXPECT_EQ(modal->windowHandle()->transientParent(), host.renderer().WindowOf(window)->windowHandle());
        auto* edit = qobject_cast<QLineEdit*>(widget(picker.CurrentDir));
        auto* list = qobject_cast<QListWidget*>(widget(picker.Dir1));
        auto* drives = qobject_cast<QComboBox*>(widget(picker.Drive1));
        EXPECT_EQ(edit->text(), Q(root));
        EXPECT_EQ(drives->currentText(), "/");
        EXPECT_EQ(list->currentRow(), picker.Dir1.listIndex());

        // A double-click on a subfolder opens it.
        QListWidgetItem* alpha = list->item(RowOf(picker.Dir1, root + "/alpha"));
        if (alpha == nullptr) return;
        EXPECT_EQ(alpha->text().trimmed(), "alpha");
        // visualItemRect is in viewport coordinates, so the mouse events go to the viewport, not
        // to the list.
        const QPoint at = list->visualItemRect(alpha).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(picker.Dir1.path(), root + "/alpha");
        EXPECT_EQ(edit->text(), Q(root + "/alpha"));
        EXPECT_EQ(list->item(list->currentRow())->text().trimmed(), "alpha");

        // Create Directory, with the name typed into the dialog's own box.
        WhenModal("Create Directory", [&](QWidget* dialog) {
            createSeen = true;
            // Keys go to the window that is active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            EXPECT_EQ(dialog->windowHandle()->transientParent(), modal->windowHandle());
            EXPECT_EQ(dialog->findChild<QLabel*>("lblCurDirName")->text(), Q(root + "/alpha"));
            auto* name = dialog->findChild<QLineEdit*>("txtCurDirName");
            QTest::keyClicks(name, "made");
            QTest::keyClick(name, Qt::Key_Return);
            // The click that opened the dialog returns only when it closes, so a dialog that
            // ignored Enter is closed here to let the test fail instead of hang.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "Enter left the create-folder dialog open";
                dialog->close();
            }
        });
        QTest::mouseClick(widget(picker.btnCreateDir), Qt::LeftButton);
        EXPECT_EQ(edit->text(), Q(root + "/alpha/made"));
        QTest::mouseClick(widget(picker.Exit), Qt::LeftButton);
    };
    WhenModal(kOutputScriptsTitle, [&](QWidget* modal) {
        actInPicker(modal);
        // Never leave the test waiting on a window nobody closes.
        if (picker.visible()) host.Call([&] { picker.UserClick(picker.btnCancel); });
    });
    QTest::mouseClick(widget(window.btnBrowse), Qt::LeftButton);

    // The checks inside the callbacks count for nothing if a callback did not run, so the flags
    // are checked here.
    EXPECT_TRUE(pickerSeen);
    EXPECT_TRUE(createSeen);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "alpha/made"));
    EXPECT_TRUE(state.dirPickResult);
    EXPECT_FALSE(host.renderer().WindowOf(picker)->isVisible());
    EXPECT_EQ(window.txtLWSOutputDir.text(), root + "/alpha/made");
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget(window.txtLWSOutputDir))->text(), Q(root + "/alpha/made"));
}

}  // namespace
}  // namespace schemagen
