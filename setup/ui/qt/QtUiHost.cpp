#include "setup/ui/qt/QtUiHost.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "setup/ui/Form.h"
#include "setup/ui/ScreenPlace.h"
#include "setup/ui/qt/QtBinding.h"

namespace schemagen {

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ToQtButton(MessageResult result) {
    switch (result) {
        case MessageResult::Ok:
            return QMessageBox::Ok;
        case MessageResult::Cancel:
            return QMessageBox::Cancel;
        case MessageResult::Yes:
            return QMessageBox::Yes;
        case MessageResult::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QString HelpTopic(int context) {
    QFile file(QStringLiteral(":/schemagen/help/%1.html").arg(context));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The help window's size when it has the room.
constexpr int kHelpWidth = 520;
constexpr int kHelpHeight = 420;

ScreenRect ToScreenRect(const QRect& r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

}  // namespace

QtUiHost::QtUiHost() : renderer_([this](const std::function<void()>& call) { Call(call); }) {
    // The windows were laid out for the classic 8.25-point dialog font; an
    // Arial-metric face at 7.5 points takes the same widths, so every caption
    // fits the place it was given.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(7.5);
    QApplication::setFont(font);
    QApplication::setWindowIcon(QIcon(PicturePath(1)));
    renderer_.onFormHidden = [this](Form& form) {
        if (&form == mainForm_) QCoreApplication::exit(0);
    };
}

QtUiHost::~QtUiHost() {
    if (busy_) QApplication::restoreOverrideCursor();
    delete notifier_;
    delete helpWindow_;
    // The windows of forms that are gone wait for their deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QtUiHost::Call(const std::function<void()>& call) {
    if (ending_) return;
    // Nothing may cross the window system's frames; a fault ends the run.
    if (const std::optional<int> status = CallFromWindowSystem(call)) StartEnding(*status);
}

void QtUiHost::StartEnding(int exitStatus) {
    if (!ending_) ending_ = ProgramEnd{exitStatus};
    // Leaves every running event loop; later ones return at once.
    QCoreApplication::exit(ending_->exitStatus);
}

void QtUiHost::ThrowIfEnding() const {
    if (ending_) throw *ending_;
}

void QtUiHost::EndProgram(int exitStatus) {
    if (!ending_) ending_ = ProgramEnd{exitStatus};
    throw *ending_;
}

MessageResult QtUiHost::ShowMessage(const MessageRequest& request) {
    ThrowIfEnding();
    // The box stands over the window of the form that shows it, also when no
    // window is active (another box has just closed).
    QMessageBox box(renderer_.TopWindow());
    box.setWindowTitle(
        QString::fromStdString(request.title.empty() ? std::string(kProgramTitle) : request.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(LineBreaks(ToQt(request.text)));
    box.setIcon(ToQtIcon(request.icon));
    QMessageBox::StandardButtons buttons;
    switch (request.buttons) {
        case MessageButtons::Ok:
            buttons = QMessageBox::Ok;
            break;
        case MessageButtons::OkCancel:
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case MessageButtons::YesNo:
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
        case MessageButtons::YesNoCancel:
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    box.setStandardButtons(buttons);
    box.setDefaultButton(ToQtButton(request.defaultButton));
    // Esc: Cancel where there is one, OK on a box with OK alone; a Yes/No
    // box must be answered.
    if (request.buttons == MessageButtons::Ok) {
        box.setEscapeButton(QMessageBox::Ok);
    } else if (request.buttons != MessageButtons::YesNo) {
        box.setEscapeButton(QMessageBox::Cancel);
    }
    const int chosen = box.exec();
    ThrowIfEnding();
    switch (chosen) {
        case QMessageBox::Cancel:
            return MessageResult::Cancel;
        case QMessageBox::Yes:
            return MessageResult::Yes;
        case QMessageBox::No:
            return MessageResult::No;
        case QMessageBox::Ok:
            return MessageResult::Ok;
        default:
            break;
    }
    // Closed some other way: the box's escape answer.
    return request.buttons == MessageButtons::Ok      ? MessageResult::Ok
           : request.buttons == MessageButtons::YesNo ? MessageResult::No
                                                      : MessageResult::Cancel;
}

void QtUiHost::ProcessEvents() {
    ThrowIfEnding();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ThrowIfEnding();
}

void QtUiHost::SetBusyPointer(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void QtUiHost::ShowForm(Form& form) {
    ThrowIfEnding();
    renderer_.Attach(form);
    if (form.visible()) renderer_.Present(form);
}

void QtUiHost::ShowModal(Form& form) {
    ThrowIfEnding();
    QMainWindow* owner = renderer_.TopWindow();
    QMainWindow& window = renderer_.Attach(form);
    // Modal to the windows it stands over (the form that shows it, and that
    // form's own owners) only: the help window, which is no form's, stays
    // usable while the dialog that opened it is open.
    window.setWindowModality(Qt::WindowModal);
    if (!form.visible()) return;
    // The window system keeps the dialog with the form that shows it (above
    // it, on its screen) without it becoming a child widget of that form;
    // that link is also what the dialog's modality blocks.
    if (owner && owner != &window) {
        window.winId();
        if (QWindow* handle = window.windowHandle()) handle->setTransientParent(owner->windowHandle());
    }
    renderer_.Present(form);
    QEventLoop loop;
    auto previous = renderer_.onFormHidden;
    renderer_.onFormHidden = [&](Form& hidden) {
        if (&hidden == &form) loop.quit();
        if (previous) previous(hidden);
    };
    if (form.visible()) loop.exec();
    renderer_.onFormHidden = previous;
    ThrowIfEnding();
}

void QtUiHost::Watch(Watchable* source, std::function<void()> onNews) {
    // The handler itself may end the watch: the old notifier goes once
    // control is back in the event loop.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    onReadable_ = std::move(onNews);
    // The source's descriptor, which turns readable with news, is watched
    // by the event loop itself.
    const std::intptr_t descriptor = source ? source->SystemWaitHandle() : Watchable::kNoSystemWait;
    if (descriptor == Watchable::kNoSystemWait) return;
    notifier_ = new QSocketNotifier(static_cast<qintptr>(descriptor), QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
        const std::function<void()> handler = onReadable_;
        if (handler) Call(handler);
    });
}

void QtUiHost::ShowHelp(const std::string& helpFile, int context) {
    ThrowIfEnding();
    if (!helpWindow_) {
        helpWindow_ = new QDialog(nullptr, Qt::Window);
        helpWindow_->setObjectName(QStringLiteral("helpWindow"));
        helpWindow_->resize(kHelpWidth, kHelpHeight);
        auto* layout = new QVBoxLayout(helpWindow_);
        helpText_ = new QTextBrowser(helpWindow_);
        helpText_->setOpenLinks(false);
        layout->addWidget(helpText_);
        auto* close = new QPushButton(QStringLiteral("Close"), helpWindow_);
        QObject::connect(close, &QPushButton::clicked, helpWindow_, &QDialog::hide);
        layout->addWidget(close, 0, Qt::AlignRight);
    }
    QString topic = HelpTopic(context);
    if (topic.isEmpty()) {
        topic = QStringLiteral("<p>The help has no topic %1.</p>").arg(context);
    }
    topic += QStringLiteral("<hr><p><small>Help file: %1, topic %2</small></p>")
                 .arg(QString::fromStdString(helpFile).toHtmlEscaped())
                 .arg(context);
    helpText_->setHtml(topic);
    helpWindow_->setWindowTitle(QStringLiteral("Database Setup Help"));
    // A help window that comes up stands beside the window it was asked from
    // rather than over its buttons; one already shown stays where it is.
    const QMainWindow* asking = renderer_.TopWindow();
    if (!helpWindow_->isVisible() && asking && asking->screen()) {
        // Its frame beside the asking window's; on a small screen it is
        // made narrower or shorter to stand there.
        const QRect frame = helpWindow_->frameGeometry();
        const QSize border = frame.size() - helpWindow_->size();
        const std::optional<ScreenRect> at =
            PlaceBeside(ToScreenRect(asking->frameGeometry()), kHelpWidth + border.width(),
                        kHelpHeight + border.height(), ToScreenRect(asking->screen()->availableGeometry()));
        if (at) {
            helpWindow_->resize(at->width - border.width(), at->height - border.height());
            helpWindow_->move(at->left, at->top);
        } else {
            // No side has room: whole again after a showing that made it smaller.
            helpWindow_->resize(kHelpWidth, kHelpHeight);
        }
    }
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
    // The keys scroll the topic; Esc still closes the window.
    helpText_->setFocus(Qt::ActiveWindowFocusReason);
}

std::optional<std::string> QtUiHost::AskSaveFileName(const SaveFileRequest& request) {
    ThrowIfEnding();
    QFileDialog dialog(renderer_.TopWindow(), QString::fromStdString(request.title));
    dialog.setObjectName(QStringLiteral("saveFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // File names are bytes on POSIX: they go through the locale's encoding.
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(request.folder)));
    const QString extension = QString::fromStdString(request.extension);
    dialog.setNameFilters(
        {QStringLiteral("%1 (*.%2)").arg(QString::fromStdString(request.filterName), extension),
         QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(extension);
    dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(request.fileName)));
    // The keys must reach the dialog, whatever window had them (the menu that
    // chose the command hands them back to the main window as it closes).
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.activateWindow(); });
    const int chosen = dialog.exec();
    ThrowIfEnding();
    if (chosen != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

int QtUiHost::Run(Form& mainForm) {
    if (ending_) return ending_->exitStatus;
    mainForm_ = &mainForm;
    if (mainForm.visible()) {
        ShowForm(mainForm);
        QApplication::exec();
    }
    mainForm_ = nullptr;
    return ending_ ? ending_->exitStatus : 0;
}

}  // namespace schemagen
