#pragma once

#include "base/logging/clock.h"
#include "services/download/download_progress.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The queue's progress as a headless run shows it. On a terminal: one line at the bottom,
// rewritten in place, with the run's state lines printed above it. On a pipe or a file, where
// rewriting makes no sense: the state lines as they come, and a progress line at most every
// few seconds.
class StatusLine
{
public:
    using Writer = std::function<void(const QByteArray&)>;

    StatusLine(Writer write, bool terminal, const Clock& clock = Clock::system(),
               qint64 plainIntervalMs = 5000);

    // "queue 42 % | 3.2 MB/s | 1 min 05 s left | 2/5 albums done"
    static QString format(const ProgressFigures& queue, int albumsDone, int albumsTotal);
    // 1200 -> "1.2 kB/s"; decimal units, as the bandwidth limit.
    static QString speedText(double bytesPerSecond);
    // 65 -> "1 min 05 s"; -1 -> "?".
    static QString timeText(qint64 seconds);

    // One line of the run's record.
    void printLine(const QString& line);
    void update(const ProgressFigures& queue, int albumsDone, int albumsTotal);
    // The run ends: the last figures stay on screen, followed by a new line.
    void finish();

private:
    Writer m_write;
    bool m_terminal;
    const Clock& m_clock;
    qint64 m_plainIntervalMs;
    QString m_text;        // the latest figures
    QString m_printedText; // what a pipe was last given
    qint64 m_printedAt = -1;
    bool m_shown = false; // a status line stands on the terminal
};
