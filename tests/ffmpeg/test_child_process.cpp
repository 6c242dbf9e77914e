// Starting child programs: a program that is there but could not be started is tried again a
// moment later, as a passing refusal of the system to create a process calls for.

#include "ffmpeg/child_process.h"
#include "support/test_utils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestChildProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startThatFailedIsTriedAgain();
};

void TestChildProcess::startThatFailedIsTriedAgain()
{
    QTemporaryDir dir;
    const QString interpreter = dir.filePath(QStringLiteral("sh"));
    const QString program = dir.filePath(QStringLiteral("program"));
    QVERIFY(writeFileBytes(program, "#!" + interpreter.toUtf8() + "\necho ran\n"));
    QVERIFY(QFile::setPermissions(program,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The first start fails (its interpreter is missing); the interpreter is there before the next.
    bool copied = false;
    QTimer::singleShot(100, [&] { copied = QFile::copy(QStringLiteral("/bin/sh"), interpreter); });
    ChildProcessRequest request;
    request.program = program;
    const ChildProcessResult result = awaitTask(runChildProcess(request));
    QVERIFY(copied);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.standardOutput, QStringLiteral("ran\n"));
}

QTEST_GUILESS_MAIN(TestChildProcess)
#include "test_child_process.moc"
