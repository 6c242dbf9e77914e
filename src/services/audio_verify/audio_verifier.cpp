#include "services/audio_verify/audio_verifier.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// The conversions' ffmpeg runs at nice 10; Linux ignores a thread priority for ordinary
// threads, so each thread lowers its own nice value once (and ffmpeg started from it inherits it).
void runBesideTheConversions()
{
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (!lowered) {
        if (::getpriority(PRIO_PROCESS, ::gettid()) < 10)
            ::setpriority(PRIO_PROCESS, ::gettid(), 10);
        lowered = true;
    }
#endif
}

DecodedAudio decodeHere(QString path, QString ffmpeg, DecodeOptions options)
{
    runBesideTheConversions();
    try {
        return decodeAudio(path, ffmpeg, options);
    } catch (const std::exception& e) {
        DecodedAudio failed;
        failed.error = QString::fromUtf8(e.what());
        return failed;
    }
}

} // namespace

AudioVerifier::AudioVerifier(std::function<QString()> ffmpeg) : m_ffmpeg(std::move(ffmpeg))
{
    m_pool.setThreadPriority(QThread::LowPriority);
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

AudioVerifier::~AudioVerifier()
{
    // The pool's tasks hold nothing of this object, but they must end before the process does.
    m_pool.waitForDone();
}

void AudioVerifier::setLimit(int limit)
{
    m_pool.setMaxThreadCount(std::max(1, limit));
}

QCoro::Task<DecodedAudio> AudioVerifier::decode(QString path, DecodeOptions options)
{
    const QString ffmpeg = m_ffmpeg ? m_ffmpeg() : QString();
    co_return co_await QtConcurrent::run(&m_pool, decodeHere, path, ffmpeg, options);
}
