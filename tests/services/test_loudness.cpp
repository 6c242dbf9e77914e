// The loudness measurement: its true peak against libebur128's own, and the tags' text.
#include "services/audio_verify/track_loudness.h"
#include "services/audio_verify/true_peak_meter.h"

#include <QtTest>
#include <cmath>
#include <ebur128.h>
#include <vector>

class TestLoudness : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void truePeakMatchesLibebur128_data();
    void truePeakMatchesLibebur128();
    void tagTexts_data();
    void tagTexts();
};

// The rates differ because libebur128 oversamples fourfold below 96 kHz, twofold below 192 kHz and
// not at all from there on, and the meter has to agree with it in each case.
void TestLoudness::truePeakMatchesLibebur128_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("phase");
    // A quarter of the rate, sampled 45 degrees off its crests: the samples miss the peak by 3 dB.
    QTest::newRow("fs/4 between crests, 48 kHz") << 48000 << 12000.0 << M_PI / 4;
    QTest::newRow("fs/4 between crests, 96 kHz") << 96000 << 24000.0 << M_PI / 4;
    QTest::newRow("997 Hz, 44.1 kHz") << 44100 << 997.0 << 0.3;
    QTest::newRow("high tone, 88.2 kHz") << 88200 << 19000.0 << 1.0;
    QTest::newRow("192 kHz (no oversampling)") << 192000 << 5000.0 << 0.5;
}

void TestLoudness::truePeakMatchesLibebur128()
{
    QFETCH(int, rate);
    QFETCH(double, frequency);
    QFETCH(double, phase);
    const unsigned channels = 2;
    const std::size_t frames = std::size_t(rate) * 2;
    std::vector<int> samples(frames * channels);
    for (std::size_t n = 0; n < frames; ++n) {
        const double v = std::sin(2 * M_PI * frequency * double(n) / rate + phase);
        // Half of full scale leaves the product well inside the range of int. The second channel
        // gets half the level of the first, so swapped or merged channels would show up as a wrong
        // peak. In the fs/4 rows the first channel's samples reach only about 0.354 while its true
        // peak is 0.5.
        samples[n * channels] = int(0.5 * 2147483647.0 * v);
        samples[n * channels + 1] = int(0.25 * 2147483647.0 * v);
    }
    TruePeakMeter meter(channels, rate);
    ebur128_state* reference = ebur128_init(channels, rate, EBUR128_MODE_TRUE_PEAK);
    // Blocks of odd sizes, so that the history between blocks is what is tested.
    for (std::size_t at = 0, block = 1; at < frames; at += block, block = block * 3 % 4093 + 1) {
        const std::size_t n = std::min(block, frames - at);
        meter.addFrames(samples.data() + at * channels, n);
        ebur128_add_frames_int(reference, samples.data() + at * channels, n);
    }
    for (unsigned c = 0; c < channels; ++c) {
        double want = 0;
        QCOMPARE(ebur128_true_peak(reference, c, &want), int(EBUR128_SUCCESS));
        // The tolerance is relative, about 0.001 dB, so both channels are held to the same
        // precision despite their different levels.
        QVERIFY2(std::abs(meter.peak(c) / want - 1.0) < 1e-4,
                 qPrintable(QStringLiteral("channel %1: %2 against %3").arg(c).arg(meter.peak(c)).arg(want)));
    }
    ebur128_destroy(&reference);
}

void TestLoudness::tagTexts_data()
{
    QTest::addColumn<double>("lufs");
    QTest::addColumn<QString>("gain");
    // The gain is the distance to -18 LUFS: -18 - (-11.48) = -6.52.
    QTest::newRow("louder than the reference") << -11.48 << "-6.52 dB";
    QTest::newRow("quieter") << -21.9 << "3.90 dB";
    QTest::newRow("at it, just below") << -18.004 << "0.00 dB"; // not "-0.00 dB"
    // -18 + 17.996 is -0.004, which rounds to zero and must be printed without its minus sign.
    QTest::newRow("at it, just above") << -17.996 << "0.00 dB";
}

void TestLoudness::tagTexts()
{
    QFETCH(double, lufs);
    QFETCH(QString, gain);
    QCOMPARE(ReplayGain::gainText(lufs), gain);
    QCOMPARE(ReplayGain::peakText(0.98854712), QStringLiteral("0.988547"));
    QCOMPARE(ReplayGain::peakText(1.0), QStringLiteral("1.000000"));
}

QTEST_GUILESS_MAIN(TestLoudness)
#include "test_loudness.moc"
