#pragma once

#include "services/audio_verify/decoded_audio.h"

#include <QCoroTask>
#include <QThreadPool>
#include <functional>

// Decodes audio files on threads of its own, below normal priority like the conversions it
// runs beside, so that checking every file keeps the window as responsive as converting it.
class AudioVerifier
{
public:
    // ffmpeg: where the ffmpeg that decodes what is not FLAC is, asked at each decoding.
    explicit AudioVerifier(std::function<QString()> ffmpeg);
    ~AudioVerifier();

    // Decodings at once, at least 1.
    void setLimit(int limit);
    int limit() const { return m_pool.maxThreadCount(); }

    QCoro::Task<DecodedAudio> decode(QString path, DecodeOptions options);

private:
    std::function<QString()> m_ffmpeg;
    QThreadPool m_pool;
};
