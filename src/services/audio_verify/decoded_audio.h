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
    unsigned bitsPerSample = 0;
    quint64 frames = 0;
    // MD5 of the decoded samples as FLAC records it: interleaved, little-endian, each sample in
    // as many bytes as its bits need. For a FLAC whose MD5 matched, the recorded one (nothing
    // is hashed twice). The same for two files exactly when they hold the same samples at the
    // same rate, layout and bit depth, whatever their containers and codecs.
    QByteArray pcmDigest;
    bool widerThanBits = false; // decoded through ffmpeg: samples with bits below bitsPerSample
    bool md5Recorded = false;   // FLAC: the file carries the MD5 of its audio (not all zeros)
    std::shared_ptr<TrackLoudness> loudness; // when asked for and the audio allows it

    bool sameAudioAs(const DecodedAudio& other) const
    {
        return ok && other.ok && sampleRate == other.sampleRate && channels == other.channels &&
               bitsPerSample == other.bitsPerSample && frames == other.frames && !widerThanBits &&
               !other.widerThanBits && pcmDigest == other.pcmDigest;
    }
};

// Decodes the file at path on the calling thread, which it blocks: FLAC with libFLAC (checking
// every frame's CRC and the STREAMINFO MD5), anything else through the ffmpeg at ffmpegPath.
// bitsPerSample: the depth the digest takes (that of the original the file is to be compared
// with); 0: the file's own (32 for what ffmpeg decodes).
DecodedAudio decodeAudio(const QString& path, const QString& ffmpegPath, bool measureLoudness,
                         unsigned bitsPerSample = 0);
