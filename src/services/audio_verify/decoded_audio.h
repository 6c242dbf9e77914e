#pragma once

#include "services/audio_verify/track_loudness.h"

#include <QByteArray>
#include <QString>
#include <memory>

// What decoding one audio file from end to end found.
struct DecodedAudio
{
    bool ok = false; // decoded without a single error, and (FLAC) its recorded MD5 matched
    QString error;   // why not, for the log
    unsigned sampleRate = 0;
    unsigned channels = 0;
    quint64 frames = 0;
    // MD5 of the decoded samples as interleaved little-endian 32-bit words, each sample shifted
    // to the top of its word: the same for two files exactly when they hold the same audio at
    // the same rate and layout, whatever their containers, codecs and bit depths.
    QByteArray pcmDigest;
    bool md5Recorded = false; // FLAC: the file carries the MD5 of its audio (not all zeros)
    std::shared_ptr<TrackLoudness> loudness; // when asked for and the audio allows it

    bool sameAudioAs(const DecodedAudio& other) const
    {
        return ok && other.ok && sampleRate == other.sampleRate && channels == other.channels &&
               frames == other.frames && pcmDigest == other.pcmDigest;
    }
};

// Decodes the file at path on the calling thread, which it blocks: FLAC with libFLAC (checking
// every frame's CRC and the STREAMINFO MD5), anything else through the ffmpeg at ffmpegPath.
DecodedAudio decodeAudio(const QString& path, const QString& ffmpegPath, bool measureLoudness);
