#pragma once

#include "base/logging/clock.h"
#include "base/logging/logger.h"

#include <QFile>
#include <QObject>
#include <QTimer>

struct RotationConfig
{
    qint64 rotateAtBytes = 10'485'760;
    int keptFiles = 3;
    qint64 checkIntervalMillis = 300'000;
    qint64 idleCloseMillis = 120'000;
};

// Appends records to one file, closes it after a quiet spell, and rotates it to .1 .. .N
// once it has grown past the limit. The size is looked at no more often than the check
// interval, so a burst of records does not stat the file each time.
class RotatingFileAppender : public QObject, public LogSink
{
    Q_OBJECT
public:
    explicit RotatingFileAppender(QString path, const Clock& clock = Clock::system(),
                                  RotationConfig config = {}, QObject* parent = nullptr);
    ~RotatingFileAppender() override;

    void publish(const LogRecord& record) override;

    const QString& path() const { return m_path; }
    bool isOpen() const { return m_file.isOpen(); }
    // Closes the file if nothing was written for the idle time. Run by a timer; tests call
    // it after moving their clock.
    void checkIdle();
    void flush();

private:
    void write(const QString& text);
    bool openFile();
    void checkRotation();
    void rotate();
    QString rotatedPath(int n) const;

    QString m_path;
    const Clock& m_clock;
    RotationConfig m_config;
    QFile m_file;
    QTimer m_idleTimer;
    qint64 m_lastWriteMillis = 0;
    qint64 m_nextCheckMillis = 0; // 0: no check scheduled, check at the next record
    bool m_rotating = false;
};
