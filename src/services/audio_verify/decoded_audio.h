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
    unsigned bitsPerSample = 0; // 0 when decoded through ffmpeg, which does not say
    quint64 frames = 0;
    // A 64-bit hash of the decoded samples, interleaved, each at the top of a 32-bit word:
    // the same for two files that hold the same samples at the same rate and layout, whatever
    // their containers and codecs. Not MD5: the files compared are the program's own, and a
    // change of a single sample always changes it.
    quint64 pcmHash = 0;
    bool md5Recorded = false;                // FLAC: the file carries the MD5 of its audio (not all zeros)
    std::shared_ptr<TrackLoudness> loudness; // when asked for and the audio allows it

    bool sameAudioAs(const DecodedAudio& other) const
    {
        const bool depthsAgree =
            bitsPerSample == 0 || other.bitsPerSample == 0 || bitsPerSample == other.bitsPerSample;
        return ok && other.ok && sampleRate == other.sampleRate && channels == other.channels &&
               frames == other.frames && depthsAgree && pcmHash == other.pcmHash;
    }
};

struct DecodeOptions
{
    // A FLAC's recorded MD5 is compared with that of its audio: the check of a download. A
    // file the program made itself is compared with its original instead.
    bool checkMd5 = true;
    bool measureLoudness = false;
    bool hashSamples = true; // pcmHash, for a comparison; without it, pcmHash stays 0
};

// Decodes the file at path on the calling thread, which it blocks: FLAC with libFLAC (checking
// every frame's CRC and the STREAMINFO MD5), anything else through the ffmpeg at ffmpegPath.
DecodedAudio decodeAudio(const QString& path, const QString& ffmpegPath, DecodeOptions options);
