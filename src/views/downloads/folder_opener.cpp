#include "views/downloads/folder_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

#ifndef Q_OS_WIN
// An opener still running after this long has handed the folder to a program that stays (some
// openers run the file manager in the foreground): the folder is shown.
constexpr int kAnswerMs = 3000;
#endif

} // namespace

void openInFileManager(const QString& folder, QObject* context, std::function<void()> failed)
{
    QPointer<QObject> alive(context);
    auto fail = [alive, failed] {
        if (alive && failed)
            failed();
    };
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        fail();
        return;
    }
#ifdef Q_OS_WIN
    // The shell says at once whether anything opened the folder.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        fail();
#else
    // QDesktopServices calls it a success once the opener has started, whatever the opener then
    // finds: only its exit status tells whether a file manager answered.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        fail();
        return;
    }
    auto* process = new QProcess();
    process->setProgram(opener);
    process->setArguments({folder});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto decided = std::make_shared<bool>(false);
    auto decide = [decided, fail](bool opened) {
        if (*decided)
            return;
        *decided = true;
        if (!opened)
            fail();
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, decide](int code, QProcess::ExitStatus status) {
                         decide(status == QProcess::NormalExit && code == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, decide](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         decide(false);
                         process->deleteLater();
                     });
    QTimer::singleShot(kAnswerMs, process, [decide] { decide(true); });
    process->start();
#endif
}
