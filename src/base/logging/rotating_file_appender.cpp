/*
 * Appends records to a file that is opened on demand, closed when quiet and moved to a numbered
 * name when large. publish writes first and checks the size afterwards, so the record that crosses
 * the limit still lands in the old file. The clock is held by reference and must outlive the
 * appender; the idle timer needs a running event loop.
 */
#include "base/logging/rotating_file_appender.h"

#include <QFileInfo>
#include <cstdio>

RotatingFileAppender::RotatingFileAppender(QString path, const Clock& clock, RotationConfig config,
                                           QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_clock(clock), m_config(config), m_file(m_path)
{
    // The first check happens at once.
    m_nextCheckMillis = m_clock.nowMillis();
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &RotatingFileAppender::checkIdle);
}

RotatingFileAppender::~RotatingFileAppender()
{
    if (m_file.isOpen())
        m_file.close();
}

void RotatingFileAppender::publish(const LogRecord& record)
{
    // Such records neither reach the file nor put off its closing.
    if (record.loggerName == QLatin1String("dummy"))
        return;
    write(formatLogRecord(record));
    m_lastWriteMillis = m_clock.nowMillis();
    // Each record restarts the countdown. QTimer takes an int here, so a longer time is capped, at
    // about 24 days.
    m_idleTimer.start(int(qMin<qint64>(m_config.idleCloseMillis, std::numeric_limits<int>::max())));
    if (!m_rotating)
        checkRotation();
}

bool RotatingFileAppender::openFile()
{
    if (m_file.isOpen())
        return true;
    // The log carries signed addresses: readable by the user only.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void RotatingFileAppender::write(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The flush is part of the test because QFile buffers: a full disk may show only there.
    auto attempt = [&] { return openFile() && m_file.write(bytes) == bytes.size() && m_file.flush(); };
    if (attempt())
        return;
    std::fprintf(stderr, "error while writing log %s %s\n", qPrintable(m_file.errorString()), "");
    // Closing makes the second attempt open the file afresh; if that fails too, the text is
    // dropped.
    m_file.close();
    if (!attempt())
        std::fputs("error while writing to logging file.\n", stderr);
}

void RotatingFileAppender::checkIdle()
{
    if (!m_file.isOpen())
        return;
    const qint64 idle = m_clock.nowMillis() - m_lastWriteMillis;
    if (idle >= m_config.idleCloseMillis) {
        m_file.flush();
        m_file.close();
    } else {
        // Not idle for long enough yet, so only the rest is waited for: after 50 s of 120 s,
        // another 70 s.
        m_idleTimer.start(int(m_config.idleCloseMillis - idle));
    }
}

void RotatingFileAppender::flush()
{
    if (m_file.isOpen())
        m_file.flush();
}

QString RotatingFileAppender::rotatedPath(int n) const
{
    return n == 0 ? m_path : m_path + QLatin1Char('.') + QString::number(n);
}

void RotatingFileAppender::checkRotation()
{
    const qint64 now = m_clock.nowMillis();
    if (m_nextCheckMillis == 0 || m_nextCheckMillis > now)
        return;
    m_nextCheckMillis = 0;
    QFileInfo info(m_path);
    info.refresh();
    if (!info.exists() || info.size() < m_config.rotateAtBytes) {
        m_nextCheckMillis = now + m_config.checkIntervalMillis;
        return;
    }
    rotate();
    m_nextCheckMillis = m_clock.nowMillis() + m_config.checkIntervalMillis;
}

void RotatingFileAppender::rotate()
{
    m_rotating = true;
    // Highest number first, so that each name is free before it is needed: with keptFiles 3, .2
    // replaces .3, .1 becomes .2 and the live file becomes .1.
    for (int n = m_config.keptFiles - 1; n >= 0; --n) {
        const QString from = rotatedPath(n);
        if (!QFile::exists(from))
            continue;
        const QString to = rotatedPath(n + 1);
        // QFile::rename does not overwrite an existing file.
        QFile::remove(to);
        if (!QFile::rename(from, to) && n == 0) {
            // On some systems an open file cannot be renamed: close it and try again.
            m_file.close();
            QFile::remove(to);
            QFile::rename(from, to);
        }
    }
    // After a rename the open handle still leads to the renamed file; left open, it would take the
    // new lines into .1.
    if (m_file.isOpen())
        m_file.close();
    LogRecord rotated;
    rotated.level = LogLevel::Info;
    rotated.loggerName = QStringLiteral("_");
    rotated.message = QStringLiteral("Rotated log.");
    rotated.timeMicros = m_clock.nowMicros();
    // Calls write rather than publish, so no second size check starts; it also creates the new
    // live file.
    write(formatLogRecord(rotated));
    m_rotating = false;
}
