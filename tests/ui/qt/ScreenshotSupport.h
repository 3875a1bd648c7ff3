#pragma once

#include <QApplication>
#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <optional>

namespace schemagen::testing {

// Saves a picture of a window and prints its path; false when it cannot.
inline bool SaveWindowPicture(QWidget* window, const QString& path) {
    QApplication::processEvents();
    if (!window || !window->grab().save(path)) {
        std::fprintf(stderr, "cannot save %s\n", path.toUtf8().constData());
        return false;
    }
    std::printf("%s\n", path.toUtf8().constData());
    return true;
}

// Presses a key as a person does, in the active window, where the focus is;
// false when the window never became active (keys would go nowhere).
inline bool PressKey(QWidget* window, Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = {}) {
    if (!window || !QTest::qWaitForWindowActive(window)) {
        std::fprintf(stderr, "the window never became active\n");
        return false;
    }
    for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    return true;
}

// The output folder of a screenshot program (its one argument), made if
// missing; nullopt, after the usage line, when the arguments are wrong. Call
// before the QApplication exists: it picks the offscreen platform unless
// another is set.
inline std::optional<QString> ScreenshotFolder(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return std::nullopt;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    return out;
}

}  // namespace schemagen::testing
