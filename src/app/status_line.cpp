/*
 * Turns progress figures into one line of text and hands it to the writer callback, in a terminal
 * manner or a plain one. update() keeps the formatted text in m_text, and printLine() reads it
 * back to redraw the figures beneath a record line. m_shown says whether an unfinished status line
 * stands on the terminal. finish() ends that line and empties both texts.
 */
#include "app/status_line.h"

#include <cmath>

StatusLine::StatusLine(Writer write, bool terminal, const Clock& clock, qint64 plainIntervalMs)
    : m_write(std::move(write)), m_terminal(terminal), m_clock(clock), m_plainIntervalMs(plainIntervalMs)
{
}

QString StatusLine::speedText(double bytesPerSecond)
{
    if (bytesPerSecond >= 1e6)
        return QString::number(bytesPerSecond / 1e6, 'f', 1) + QStringLiteral(" MB/s");
    if (bytesPerSecond >= 1e3)
        return QString::number(bytesPerSecond / 1e3, 'f', 1) + QStringLiteral(" kB/s");
    return QString::number(qRound64(bytesPerSecond)) + QStringLiteral(" B/s");
}

QString StatusLine::timeText(qint64 seconds)
{
    if (seconds < 0)
        return QStringLiteral("?");
    // Seconds are dropped from an hour up: 3725 gives 3725 / 3600 = 1 and 125 / 60 = 2, shown as
    // "1 h 02 min".
    if (seconds >= 3600)
        return QStringLiteral("%1 h %2 min")
            .arg(seconds / 3600)
            .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'));
    if (seconds >= 60)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 s").arg(seconds);
}

// The small addend catches products just under a whole number: 0.29 * 100.0 is 28.999999999999996
// in doubles, yet shows as 29.
QString StatusLine::format(const ProgressFigures& queue, int albumsDone, int albumsTotal)
{
    // Whole percents, rounded down: 99.9 % is not yet 100 %.
    const int percent = int(std::floor(queue.progress * 100.0 + 1e-9));
    return QStringLiteral("queue %1 % | %2 | %3 left | %4/%5 albums done")
        .arg(percent)
        .arg(speedText(queue.bytesPerSecond), timeText(queue.secondsLeft))
        .arg(albumsDone)
        .arg(albumsTotal);
}

void StatusLine::printLine(const QString& line)
{
    if (m_terminal && m_shown) {
        // Clear the status line, print above it, and draw it again.
        m_write("\r\x1b[K" + line.toUtf8() + "\n" + m_text.toUtf8() + "\x1b[K");
        return;
    }
    m_write(line.toUtf8() + "\n");
    if (m_terminal && !m_text.isEmpty()) {
        m_write(m_text.toUtf8() + "\x1b[K");
        m_shown = true;
    }
}

void StatusLine::update(const ProgressFigures& queue, int albumsDone, int albumsTotal)
{
    const QString text = format(queue, albumsDone, albumsTotal);
    if (text == m_text)
        return;
    // Stored before the interval check below, so finish() can still print figures that the
    // interval held back.
    m_text = text;
    if (m_terminal) {
        // The escape sequence erases what a longer earlier text would leave behind at the right.
        m_write("\r" + m_text.toUtf8() + "\x1b[K");
        m_shown = true;
        return;
    }
    const qint64 now = m_clock.nowMillis();
    // The initial -1 lets the first line out at once. With an interval of 5000, a line printed at
    // 12000 holds back others until 17000.
    if (m_printedAt >= 0 && now - m_printedAt < m_plainIntervalMs)
        return;
    m_printedAt = now;
    m_printedText = m_text;
    m_write("progress: " + m_text.toUtf8() + "\n");
}

void StatusLine::finish()
{
    if (m_terminal) {
        if (m_shown)
            m_write("\n");
        m_shown = false;
    } else if (!m_text.isEmpty() && m_text != m_printedText) {
        m_write("progress: " + m_text.toUtf8() + "\n");
    }
    // Lines printed after the end are plain lines.
    m_text.clear();
    m_printedText.clear();
}
