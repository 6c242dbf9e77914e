/*
 * Checks how log records become text, how the log file is rotated, closed when idle and protected,
 * and how loggers and Qt's own messages reach their sinks. Most tests give records straight to a
 * RotatingFileAppender in a temporary folder and read the files back. Where time matters, a
 * ManualClock stands in for real waiting. The last two tests go through the shared LogHub instead,
 * so each takes its sinks off again before the next code logs.
 */
#include "base/errors.h"
#include "base/logging/log_setup.h"
#include "base/logging/rotating_file_appender.h"
#include "support/test_utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads the text as local time and returns microseconds since the epoch. QDateTime stops at
// milliseconds, so the rest is added by hand: .120 with 455 extra ends in 120455. Being local, the
// expected lines can hold the same clock time in whichever time zone the test runs.
qint64 localMicros(const QString& text, int extraMicros)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toMSecsSinceEpoch() * 1000 +
           extraMicros;
}

// The time is fixed, so a record made twice from the same arguments formats to the same number of
// bytes.
LogRecord record(LogLevel level, const QString& message, const QString& logger = QStringLiteral("Test"))
{
    LogRecord r;
    r.level = level;
    r.message = message;
    r.loggerName = logger;
    r.timeMicros = localMicros(QStringLiteral("2024-03-05 14:02:11.120"), 455);
    return r;
}

// The filling has no line breaks, so counts of them in the tests come from log records alone.
QByteArray fileOfSize(qint64 size)
{
    return QByteArray(size, 'x');
}

} // namespace

// Qt Test runs the slots in the order declared here; one ending in _data fills the table for the
// slot it is named after.
class TestLogging : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lineFormat_data();
    void lineFormat();
    void levelsHaveTheirValues();
    void rotationThreshold_data();
    void rotationThreshold();
    void rotationDropsOldestAndStartsWithMarker();
    void sizeCheckedAtMostEveryInterval();
    void idleFileIsClosedAndReopened();
    void dummyLoggerIsIgnored();
    void logFileIsTheUsersOnly();
    void initLoggerNeedsExistingFolder();
    void qtMessagesReachQtLogger();
};

void TestLogging::lineFormat_data()
{
    QTest::addColumn<int>("extraMicros");
    QTest::addColumn<bool>("withError");
    QTest::addColumn<QString>("stack");
    QTest::addColumn<QString>("expected");
    // An error adds a line of its own after the message, and a stack trace follows the error;
    // without them the record is a single line.
    QTest::newRow("micros, error")
        << 455 << true << QString()
        << "2024-03-05 14:02:11.120455 SEVERE DownloadService - Get purchases data error\n"
           "### String: Bad Request\n";
    QTest::newRow("no micros")
        << 0 << false << QString()
        << "2024-03-05 14:02:11.120 SEVERE DownloadService - Get purchases data error\n";
    // The extra digits are padded to three, so 7 gives .120007; without the zeros it would read as
    // .1207. When they are zero they are left out altogether.
    QTest::newRow("micros with leading zeros")
        << 7 << false << QString()
        << "2024-03-05 14:02:11.120007 SEVERE DownloadService - Get purchases "
           "data error\n";
    QTest::newRow("stack trace")
        << 0 << true << QStringLiteral("#0 main")
        << "2024-03-05 14:02:11.120 SEVERE DownloadService - Get purchases data error\n"
           "### String: Bad Request\n#0 main\n";
}

void TestLogging::lineFormat()
{
    QFETCH(int, extraMicros);
    QFETCH(bool, withError);
    QFETCH(QString, stack);
    QFETCH(QString, expected);
    LogRecord r;
    r.level = LogLevel::Severe;
    r.loggerName = QStringLiteral("DownloadService");
    r.message = QStringLiteral("Get purchases data error");
    r.timeMicros = localMicros(QStringLiteral("2024-03-05 14:02:11.120"), extraMicros);
    if (withError)
        r.error = LogError::fromText(QStringLiteral("Bad Request"));
    r.stackTrace = stack;
    QCOMPARE(formatLogRecord(r), expected);
}

void TestLogging::levelsHaveTheirValues()
{
    // The numbers are written out here, so renumbering a level fails the test even when the order
    // stays the same.
    const std::pair<LogLevel, int> expected[] = {
        {LogLevel::All, 0},      {LogLevel::Finest, 300}, {LogLevel::Finer, 400},   {LogLevel::Fine, 500},
        {LogLevel::Config, 700}, {LogLevel::Info, 800},   {LogLevel::Warning, 900}, {LogLevel::Severe, 1000},
        {LogLevel::Shout, 1200}, {LogLevel::Off, 2000}};
    for (auto [level, value] : expected)
        QCOMPARE(static_cast<int>(level), value);
    QCOMPARE(logLevelName(LogLevel::Finest), QStringLiteral("FINEST"));
    QCOMPARE(logLevelName(LogLevel::Shout), QStringLiteral("SHOUT"));
}

void TestLogging::rotationThreshold_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("rotated");
    // The limit is 10 * 1024 * 1024 bytes, and reaching it is enough to rotate.
    QTest::newRow("one byte less") << qint64(10'485'759) << false;
    QTest::newRow("exactly the limit") << qint64(10'485'760) << true;
}

void TestLogging::rotationThreshold()
{
    QFETCH(qint64, size);
    QFETCH(bool, rotated);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs.txt"));
    // The size is looked at after the record is written: the file holds `size` bytes then.
    const LogRecord next = record(LogLevel::Finest, QStringLiteral("next"));
    // Measured in UTF-8 bytes with the closing line break, because the limit applies to the file's
    // bytes and not to characters.
    const qint64 recordBytes = formatLogRecord(next).toUtf8().size();
    QVERIFY(writeFileBytes(path, fileOfSize(size - recordBytes)));
    // The appender follows this clock while it is advanced, so the clock is declared first and
    // destroyed last.
    ManualClock clock;
    RotatingFileAppender appender(path, clock);
    appender.publish(next);
    QCOMPARE(QFile::exists(path + QStringLiteral(".1")), rotated);
    if (rotated) {
        // The record that reached the limit stays in the old file, which therefore has the full
        // size; the new file begins with the marker.
        QCOMPARE(QFileInfo(path + QStringLiteral(".1")).size(), size);
        QVERIFY(readFileBytes(path).contains(" INFO _ - Rotated log.\n"));
    }
}

void TestLogging::rotationDropsOldestAndStartsWithMarker()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs.txt"));
    QVERIFY(writeFileBytes(path, fileOfSize(10'485'760)));
    QVERIFY(writeFileBytes(path + ".1", "one"));
    QVERIFY(writeFileBytes(path + ".2", "two"));
    QVERIFY(writeFileBytes(path + ".3", "three"));
    ManualClock clock;
    RotatingFileAppender appender(path, clock);
    // This file is already at the limit, so one record sets off the whole shift: "two" moves to
    // .3, "one" to .2 and the full file to .1, while "three" is dropped.
    appender.publish(record(LogLevel::Info, QStringLiteral("trigger")));
    QCOMPARE(readFileBytes(path + ".3"), QByteArray("two"));
    QCOMPARE(readFileBytes(path + ".2"), QByteArray("one"));
    QVERIFY(readFileBytes(path + ".1").startsWith(fileOfSize(100)));
    QVERIFY(!QFile::exists(path + ".4"));
    const QByteArray current = readFileBytes(path);
    QVERIFY2(current.split('\n').first().endsWith("INFO _ - Rotated log."), current.constData());
    // The marker is the only line, because the triggering record went to .1 with the old content.
    QCOMPARE(current.count('\n'), 1);
}

void TestLogging::sizeCheckedAtMostEveryInterval()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs.txt"));
    ManualClock clock;
    RotatingFileAppender appender(path, clock);
    appender.publish(record(LogLevel::Info, QStringLiteral("first"))); // the check at creation
    appender.flush();
    // The file grows past the limit behind the appender's back.
    {
        // The block closes the file, which writes out its buffer before the appender looks at the
        // size again.
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write(fileOfSize(10'485'760));
    }
    // At 299 seconds the file is already over the limit, but no check is due, so nothing rotates.
    // One second more makes 300 and the next record finds it.
    clock.advanceSeconds(299);
    appender.publish(record(LogLevel::Info, QStringLiteral("at 299 s")));
    QVERIFY(!QFile::exists(path + ".1"));
    clock.advanceSeconds(1);
    appender.publish(record(LogLevel::Info, QStringLiteral("at 300 s")));
    QVERIFY(QFile::exists(path + ".1"));
}

void TestLogging::idleFileIsClosedAndReopened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs.txt"));
    ManualClock clock;
    RotatingFileAppender appender(path, clock);
    appender.publish(record(LogLevel::Info, QStringLiteral("one")));
    QVERIFY(appender.isOpen());
    // The file stays open through 119 idle seconds and is closed by the check at 120.
    clock.advanceSeconds(119);
    appender.checkIdle();
    QVERIFY(appender.isOpen());
    clock.advanceSeconds(1);
    appender.checkIdle();
    QVERIFY(!appender.isOpen());
    appender.publish(record(LogLevel::Info, QStringLiteral("two")));
    QVERIFY(appender.isOpen());
    // Two line breaks show that reopening appends; starting the file afresh would leave one.
    QCOMPARE(readFileBytes(path).count('\n'), 2);
}

void TestLogging::dummyLoggerIsIgnored()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs.txt"));
    RotatingFileAppender appender(path);
    // The record left out has the higher level and the one kept the lowest, so the logger's name
    // decides and not the level.
    appender.publish(record(LogLevel::Severe, QStringLiteral("hidden"), QStringLiteral("dummy")));
    appender.publish(record(LogLevel::Finest, QStringLiteral("shown")));
    appender.flush();
    const QByteArray text = readFileBytes(path);
    QVERIFY(!text.contains("hidden"));
    QVERIFY(text.contains("FINEST Test - shown"));
}

void TestLogging::logFileIsTheUsersOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs.txt"));
    ManualClock clock;
    RotatingFileAppender appender(path, clock);
    appender.publish(record(LogLevel::Info, QStringLiteral("https://cdn.example/signed/abc.flac")));
    // Qt reports the current user's rights beside the owner's, depending on the platform. Masking
    // them out leaves the owner's read and write, and a right for the group or others would fail
    // the comparison.
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(path).permissions() & ~userBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestLogging::initLoggerNeedsExistingFolder()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nope"));
    try {
        initLogger(missing);
        QFAIL("initLogger accepted a missing folder");
    } catch (const FileError& e) {
        QCOMPARE(e.message(), QStringLiteral("When initializing file logger, ") + missing +
                                  QStringLiteral(" must exist."));
    }
    auto file = initLogger(dir.path());
    getLogger(QStringLiteral("DownloadService"))
        .severe(QStringLiteral("Get purchases data error"),
                LogError::fromText(QStringLiteral("Bad Request")));
    getLogger(QStringLiteral("Other")).finest(QStringLiteral("flow"));
    // The file is read through a separate handle next, so what the appender may still hold must be
    // written first.
    file->flush();
    const QList<QByteArray> lines = readFileBytes(dir.filePath("logs.txt")).split('\n');
    // Two lines for the severe record with its error, one for the finest one, then the final break.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith("SEVERE DownloadService - Get purchases data error"));
    QCOMPARE(lines[1], QByteArray("### String: Bad Request"));
    QVERIFY(lines[2].endsWith("FINEST Other - flow"));
    // The hub outlives this test; a file sink left on it would still receive the next test's
    // records after the folder is gone.
    LogHub::instance().removeAllSinks();
}

void TestLogging::qtMessagesReachQtLogger()
{
    auto capture = LogCapture::attach();
    installQtMessageRouting();
    qWarning("something from Qt");
    // Passing null brings back Qt's default handler, so later messages are no longer routed to the
    // loggers.
    qInstallMessageHandler(nullptr);
    LogHub::instance().removeSink(capture);
    QCOMPARE(capture->records.size(), size_t(1));
    QCOMPARE(capture->records[0].loggerName, QStringLiteral("Qt"));
    QCOMPARE(capture->records[0].level, LogLevel::Warning);
    QVERIFY(capture->records[0].message.startsWith(QStringLiteral("something from Qt")));
}

QTEST_GUILESS_MAIN(TestLogging)
#include "test_logging.moc"
