/*
 * Checks the text StatusLine makes from progress figures and the exact bytes it hands to its
 * output callback. One table-driven test calls format directly; the other two collect output in a
 * byte array, one with a line redrawn in place, the other with whole lines appended. The appending
 * test advances a ManualClock by hand, so the spacing of its lines does not depend on real time.
 */
#include "app/status_line.h"

#include <QtTest>

namespace {

ProgressFigures figures(double progress, double speed, qint64 secondsLeft)
{
    ProgressFigures f;
    f.progress = progress;
    f.bytesPerSecond = speed;
    f.secondsLeft = secondsLeft;
    return f;
}

} // namespace

class TestStatusLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void format_data();
    void format();
    void terminalRewritesOneLine();
    void pipeGetsAProgressLineEveryFewSeconds();
};

void TestStatusLine::format_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("secondsLeft");
    QTest::addColumn<QString>("text");

    QTest::newRow("running") << 0.42 << 3.21e6 << qint64(65)
                             << "queue 42 % | 3.2 MB/s | 1 min 05 s left | 2/5 albums done";
    // 99.9 % must read 99: the fraction is cut off, since rounding would show 100 before the queue
    // is done.
    QTest::newRow("almost done is not done")
        << 0.999 << 999.0 << qint64(1) << "queue 99 % | 999 B/s | 1 s left | 2/5 albums done";
    // 7500 s reads 2 h 05 min, without seconds, while 65 s above keeps them.
    QTest::newRow("slow and long") << 0.0 << 1500.0 << qint64(2 * 3600 + 5 * 60)
                                   << "queue 0 % | 1.5 kB/s | 2 h 05 min left | 2/5 albums done";
    QTest::newRow("nothing known") << 0.0 << 0.0 << qint64(-1)
                                   << "queue 0 % | 0 B/s | ? left | 2/5 albums done";
}

void TestStatusLine::format()
{
    QFETCH(double, progress);
    QFETCH(double, speed);
    QFETCH(qint64, secondsLeft);
    QFETCH(QString, text);
    QCOMPARE(StatusLine::format(figures(progress, speed, secondsLeft), 2, 5), text);
}

void TestStatusLine::terminalRewritesOneLine()
{
    QByteArray out;
    ManualClock clock;
    StatusLine line([&](const QByteArray& b) { out += b; }, true, clock);
    line.update(figures(0.1, 1e6, 9), 0, 1);
    line.update(figures(0.1, 1e6, 9), 0, 1); // unchanged: nothing written
    line.update(figures(0.5, 1e6, 5), 0, 1);
    // The row is erased, the message takes it, and the last status is redrawn below without a
    // leading carriage return, as the newline already put the cursor at the start.
    line.printLine("album A: finished");
    // Ends the status row with a newline, so the summary after it needs no erase and brings no
    // redraw.
    line.finish();
    line.printLine("summary");
    QCOMPARE(out,
             QByteArray("\rqueue 10 % | 1.0 MB/s | 9 s left | 0/1 albums done\x1b[K"
                        "\rqueue 50 % | 1.0 MB/s | 5 s left | 0/1 albums done\x1b[K"
                        "\r\x1b[Kalbum A: finished\nqueue 50 % | 1.0 MB/s | 5 s left | 0/1 albums done\x1b[K"
                        "\n"
                        "summary\n"));
}

void TestStatusLine::pipeGetsAProgressLineEveryFewSeconds()
{
    QByteArray out;
    ManualClock clock;
    StatusLine line([&](const QByteArray& b) { out += b; }, false, clock, 5000);
    line.update(figures(0.1, 1e6, 9), 0, 1);
    clock.advanceMillis(1000);
    // Only 1000 of the 5000 ms have passed, so 20 % is held back and then replaced by newer
    // figures.
    line.update(figures(0.2, 1e6, 8), 0, 1);
    line.printLine("  track  1 Intro: converting");
    clock.advanceMillis(4000);
    line.update(figures(0.6, 1e6, 4), 0, 1);
    clock.advanceMillis(1000);
    // Again 1000 ms after the last progress line: these figures wait until finish writes them, so
    // the final state is not lost.
    line.update(figures(0.7, 1e6, 3), 0, 1);
    line.finish();
    QCOMPARE(out, QByteArray("progress: queue 10 % | 1.0 MB/s | 9 s left | 0/1 albums done\n"
                             "  track  1 Intro: converting\n"
                             "progress: queue 60 % | 1.0 MB/s | 4 s left | 0/1 albums done\n"
                             "progress: queue 70 % | 1.0 MB/s | 3 s left | 0/1 albums done\n"));
}

QTEST_GUILESS_MAIN(TestStatusLine)
#include "test_status_line.moc"
