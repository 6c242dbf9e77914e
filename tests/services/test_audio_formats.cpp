// Output formats, their grouping in the two drop-downs, and how command lines are put together.

#include "ffmpeg/ffmpeg_command.h"
#include "services/audio_convert/audio_format.h"
#include "services/audio_convert/audio_format_categories.h"

#include <QtTest>

// Every check here compares plain data, so no window or event loop work is involved. The slots
// share no state and can run in any order; dropDowns() runs once for each row that
// dropDowns_data() adds.
class TestAudioFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsInOrder();
    void lookupByName();
    void dropDowns_data();
    void dropDowns();
    void commandLineOrder();
};

void TestAudioFormats::formatsInOrder()
{
    // The vectors are compared element by element, so a changed order fails just like a changed
    // field. An empty third field means the format has no bitrate: WMA has none, although the
    // drop-downs list it as lossy. ALAC and AAC share "m4a", so an extension alone does not
    // identify a format.
    const std::vector<AudioFormat> expected = {
        {"FLAC", "flac", std::nullopt},
        {"ALAC", "m4a", std::nullopt},
        {"AIFF", "aif", std::nullopt},
        {"WAV", "wav", std::nullopt},
        {"WMA", "wma", std::nullopt},
        {"MP3", "mp3", 320},
        {"AAC", "m4a", 320},
    };
    QCOMPARE(AudioFormat::getAudioFormats(), expected);
}

void TestAudioFormats::lookupByName()
{
    QCOMPARE(AudioFormat::findByName("AAC")->extension, "m4a");
    QCOMPARE(AudioFormat::findByName("ALAC")->extension, "m4a");
    QCOMPARE(AudioFormat::findByName("MP3")->bitrate, 320);
    // Names are matched exactly: stored names are written by the program itself.
    QVERIFY(!AudioFormat::findByName("flac"));
    QVERIFY(!AudioFormat::findByName("OGG"));
    QVERIFY(!AudioFormat::findByName(""));
}

void TestAudioFormats::dropDowns_data()
{
    // The rule travels as an int and is cast back in dropDowns(), so the test table needs no
    // metatype for the enum.
    QTest::addColumn<int>("rule");
    QTest::addColumn<QStringList>("lines"); // headers in brackets
    QTest::newRow("download settings")
        << int(AudioFormatCategoryRule::Settings)
        << QStringList{"[Lossless]", "FLAC", "ALAC", "AIFF", "WAV", "[Lossy]", "WMA", "MP3", "AAC"};
    QTest::newRow("awaiting screen") << int(AudioFormatCategoryRule::Awaiting)
                                     << QStringList{"[Lossless]", "FLAC", "ALAC", "AIFF", "WAV",
                                                    "[Lossy]",    "WMA",  "MP3",  "AAC"};
}

void TestAudioFormats::dropDowns()
{
    QFETCH(int, rule);
    QFETCH(QStringList, lines);
    // Headers and choices are flattened into one list, so a single comparison covers grouping,
    // order and names.
    QStringList shown;
    for (const auto& choice : audioFormatChoices(AudioFormatCategoryRule(rule))) {
        if (choice.isHeader) {
            // A header carries no value, while a format's value equals its text.
            QVERIFY(choice.value.isEmpty());
            shown << "[" + choice.text + "]";
        } else {
            QCOMPARE(choice.value, choice.text);
            shown << choice.text;
        }
    }
    QCOMPARE(shown, lines);
}

void TestAudioFormats::commandLineOrder()
{
    // ffmpeg applies options to the next file named, so those after "-i" and its path act on the
    // output, which must come last. The bitrate 320 becomes "320k", and the sampling argument
    // built without a value gives "-ar 0".
    FFMpegCommand command;
    command.inputs = {FFMpegInput::asset("/in/a b.flac")};
    command.args = {std::make_shared<LogLevelArgument>(),
                    std::make_shared<OverwriteArgument>(),
                    std::make_shared<AudioBitrateArgument>(320),
                    std::make_shared<CopyVideoCodecArgument>(),
                    std::make_shared<AudioCodecArgument>("pcm_s24le"),
                    std::make_shared<AudioSamplingArgument>()};
    command.outputFilepath = "/out/a b.wav";
    // Each argument stays one item, spaces included: no shell ever splits them.
    QCOMPARE(command.toCli(), (QStringList{"-i", "/in/a b.flac", "-loglevel", "info", "-y", "-b:a", "320k",
                                           "-c:v", "copy", "-c:a", "pcm_s24le", "-ar", "0", "/out/a b.wav"}));
}

QTEST_GUILESS_MAIN(TestAudioFormats)
#include "test_audio_formats.moc"
