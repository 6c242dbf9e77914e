// Decodes each file given once as the program's check does (FLAC with libFLAC and its MD5,
// the rest through ffmpeg), with and without the loudness measurement, and prints the seconds
// of each. run.sh sets the figures beside ffmpeg decoding the same files.
#include "services/audio_verify/decoded_audio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    double checkSeconds = 0, loudnessSeconds = 0;
    int failed = 0;
    for (const QString& path : app.arguments().mid(1)) {
        QElapsedTimer t;
        t.start();
        const DecodedAudio checked = decodeAudio(path, ffmpeg, DecodeOptions{true, false});
        checkSeconds += t.nsecsElapsed() / 1e9;
        t.restart();
        const DecodedAudio measured = decodeAudio(path, ffmpeg, DecodeOptions{true, true});
        loudnessSeconds += t.nsecsElapsed() / 1e9;
        if (!checked.ok || !measured.ok || !measured.loudness) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(checked.error + measured.error));
            ++failed;
        }
    }
    std::printf("check %.3f s, check with loudness %.3f s, %d file(s) failed\n", checkSeconds,
                loudnessSeconds, failed);
    return failed ? 1 : 0;
}
