/*
 * Decodes an audio file to the end to learn whether it is sound, and measures its loudness or
 * hashes its samples on request. decodeAudio() sends FLAC to libFLAC, whose callbacks share a
 * FlacRun, and anything else to an ffmpeg process whose WAV output WavStream takes apart. Both
 * paths fill one PcmSink with interleaved samples left-justified in 32 bits, so the same audio
 * hashes alike whatever the format. The sink must be started with a channel count before it takes
 * samples, and finish() closes the result. Both paths block their thread until the file is done.
 */
#include "services/audio_verify/decoded_audio.h"

#include <FLAC/stream_decoder.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <cstdio>
#include <vector>
#if defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace {

// Four independent lanes of multiply-xor, so that the multiplications overlap. Each step is a
// bijection of the lane for a given word, and of the word for a given lane: a single changed
// sample always changes the result.
class PcmHash
{
public:
    void add(const qint32* words, std::size_t n)
    {
        // m_count runs on across calls, so a word's lane depends on its place in the stream and
        // not on how the stream was cut into blocks: 3 words and then 5 hash like 8 at once.
        // libFLAC and ffmpeg deliver blocks of different sizes and must still agree.
        for (std::size_t i = 0; i < n; ++i, ++m_count) {
            quint64& lane = m_lanes[m_count & 3];
            // The cast to quint32 keeps a negative sample from spreading its sign over the upper
            // half. The multiplier is odd, which makes the multiplication reversible modulo 2^64;
            // the shift below brings high bits back down, where multiplying alone would not carry
            // them.
            lane = (lane ^ quint32(words[i])) * kMultiplier;
            lane ^= lane >> 29;
        }
    }
    quint64 result() const
    {
        // Starts from the word count, so the length is part of the hash, and folds the lanes in
        // one after another, so their order matters.
        quint64 h = m_count * kMultiplier;
        for (quint64 lane : m_lanes)
            h = (h ^ lane) * kMultiplier ^ (h >> 31);
        return h;
    }

private:
    static constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15ull;
    quint64 m_lanes[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                          0x082EFA98EC4E6C89ull};
    quint64 m_count = 0;
};

// Takes the decoded samples, left-justified in 32 bits, and keeps what the caller asked for.
class PcmSink
{
public:
    PcmSink(bool measureLoudness, bool hashSamples) : m_measure(measureLoudness), m_hashSamples(hashSamples)
    {
    }

    void start(unsigned channels, unsigned sampleRate)
    {
        // The first call wins: flacMetadata() normally makes it, and flacWrite() does so where no
        // STREAMINFO came first. A channel count above 0 is what marks the sink as started.
        if (started())
            return;
        m_result.channels = channels;
        m_result.sampleRate = sampleRate;
        if (m_measure)
            m_result.loudness = TrackLoudness::create(channels, sampleRate);
    }
    bool started() const { return m_result.channels > 0; }
    unsigned channels() const { return m_result.channels; }
    // Whether add() needs the samples, or counting the frames is all there is to do.
    bool wantsSamples() const { return m_hashSamples || m_result.loudness; }
    void count(std::size_t frames) { m_result.frames += frames; }

    void add(const qint32* interleaved, std::size_t frames)
    {
        if (m_hashSamples)
            m_hash.add(interleaved, frames * m_result.channels);
        if (m_result.loudness)
            m_result.loudness->addFrames(reinterpret_cast<const int*>(interleaved), frames);
        m_result.frames += frames;
    }

    DecodedAudio finish(QString error)
    {
        // An empty error means success. The hash is 0 when none was asked for and says nothing
        // about the audio then.
        m_result.ok = error.isEmpty();
        m_result.error = std::move(error);
        m_result.pcmHash = m_hashSamples ? m_hash.result() : 0;
        return m_result;
    }
    DecodedAudio& result() { return m_result; }

private:
    bool m_measure;
    bool m_hashSamples;
    DecodedAudio m_result;
    PcmHash m_hash;
};

// ---- FLAC ------------------------------------------------------------------------------------

struct FlacRun
{
    PcmSink* sink = nullptr;
    unsigned bitsPerSample = 0;
    quint64 totalFrames = 0; // from STREAMINFO; 0 when not recorded
    std::vector<qint32> block;
    QString error; // the first error the decoder reported
};

FLAC__StreamDecoderWriteStatus flacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* data)
{
    auto* run = static_cast<FlacRun*>(data);
    const unsigned channels = frame->header.channels;
    const unsigned bits = frame->header.bits_per_sample;
    if (!run->sink->started()) {
        run->sink->result().bitsPerSample = bits;
        run->sink->start(channels, frame->header.sample_rate);
    }
    // The channel count is fixed once the sink has started, and a frame with another count would
    // upset the interleaving. The range check keeps the shift below between 0 and 31, since
    // shifting by 32 is undefined.
    if (channels != run->sink->channels() || bits == 0 || bits > 32) {
        if (run->error.isEmpty())
            run->error = QStringLiteral("the channel layout changes within the stream");
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // Moves the top bit of any depth to bit 31: sample 1 at 16 bits and sample 256 at 24 bits both
    // become 65536, so the same audio hashes alike at either depth.
    const unsigned shift = 32 - bits;
    const unsigned n = frame->header.blocksize;
    // When just the check is wanted, the interleaving is spared and the frames are counted for the
    // comparison with the recorded total.
    if (!run->sink->wantsSamples()) {
        run->sink->count(n);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    run->block.resize(std::size_t(n) * channels);
    qint32* out = run->block.data();
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned c = 0; c < channels; ++c)
            *out++ = qint32(quint32(buffer[c][i]) << shift);
    }
    run->sink->add(run->block.data(), n);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void flacMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    auto* run = static_cast<FlacRun*>(data);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    const auto& info = metadata->data.stream_info;
    run->bitsPerSample = info.bits_per_sample;
    run->totalFrames = info.total_samples;
    DecodedAudio& result = run->sink->result();
    // FLAC stores an all-zero MD5 when the encoder computed none, so one non-zero byte means there
    // is a sum to compare with.
    for (unsigned char byte : info.md5sum)
        result.md5Recorded = result.md5Recorded || byte != 0;
    result.bitsPerSample = info.bits_per_sample;
    run->sink->start(info.channels, info.sample_rate);
}

void flacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data)
{
    auto* run = static_cast<FlacRun*>(data);
    // The decoder looks for the next frame after an error and may report many more; the first is
    // nearest the cause.
    if (run->error.isEmpty())
        run->error = QString::fromLatin1(FLAC__StreamDecoderErrorStatusString[status]);
}

FILE* openForReading(const QString& path)
{
#ifdef Q_OS_WIN
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"rb");
#else
    return std::fopen(QFile::encodeName(path).constData(), "rb");
#endif
}

DecodedAudio decodeFlac(const QString& path, DecodeOptions options)
{
    PcmSink sink(options.measureLoudness, options.hashSamples);
    FlacRun run;
    run.sink = &sink;
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (!decoder)
        return sink.finish(QStringLiteral("no memory for a FLAC decoder"));
    // Every frame's CRC is checked whatever this says; the MD5 costs as much as the decoding.
    FLAC__stream_decoder_set_md5_checking(decoder, options.checkMd5);
    FILE* file = openForReading(path);
    if (!file) {
        FLAC__stream_decoder_delete(decoder);
        return sink.finish(QStringLiteral("cannot open the file"));
    }
    // The decoder owns the file from here on and closes it in finish().
    if (FLAC__stream_decoder_init_FILE(decoder, file, flacWrite, flacMetadata, flacError, &run) !=
        FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        std::fclose(file);
        FLAC__stream_decoder_delete(decoder);
        return sink.finish(QStringLiteral("not a FLAC stream"));
    }
    const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder);
    // Read before finish(), which resets the decoder and its state.
    const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder);
    // With a recorded MD5, finish() compares it with that of the audio decoded.
    const bool md5Matches = FLAC__stream_decoder_finish(decoder);
    FLAC__stream_decoder_delete(decoder);

    QString error = run.error;
    // The first error found wins: what the callbacks reported, then the decoder's state, an empty
    // stream, a wrong length, a wrong MD5. A file cut off exactly between two frames can decode
    // without complaint, so the frame count is what gives it away.
    if (error.isEmpty() && (!processed || state != FLAC__STREAM_DECODER_END_OF_STREAM))
        error = QString::fromLatin1(FLAC__StreamDecoderStateString[state]);
    if (error.isEmpty() && !sink.started())
        error = QStringLiteral("no audio in the stream");
    if (error.isEmpty() && run.totalFrames != 0 && sink.result().frames != run.totalFrames)
        error =
            QStringLiteral("%1 frames decoded, %2 recorded").arg(sink.result().frames).arg(run.totalFrames);
    if (error.isEmpty() && options.checkMd5 && sink.result().md5Recorded && !md5Matches)
        error = QStringLiteral("the audio does not match the MD5 the file records");
    return sink.finish(error);
}

// ---- anything else, through ffmpeg ------------------------------------------------------------

quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

// Reads the WAV stream that ffmpeg writes to its standard output: the header, then samples.
class WavStream
{
public:
    explicit WavStream(PcmSink& sink) : m_sink(sink) {}

    // False (with error set) when the header cannot be read.
    bool feed(const QByteArray& bytes)
    {
        m_buffer.append(bytes);
        // ffmpeg's output arrives in pieces of any size. An incomplete header is not an error:
        // feed() returns true and reads on when more bytes have come.
        if (!m_inData && !readHeader())
            return m_error.isEmpty();
        if (!m_inData)
            return true;
        const qsizetype frameBytes = qsizetype(m_sink.channels()) * 4;
        // With 2 channels a frame is 8 bytes, so 20 bytes give 2 frames and the last 4 wait in
        // m_buffer for the next call. readHeader() refuses a channel count of 0, so the divisor is
        // not 0.
        const qsizetype whole = (m_buffer.size() - m_at) / frameBytes;
        if (whole > 0) {
            // The stream's bytes are already the little-endian words the sink wants.
            m_block.resize(std::size_t(whole) * m_sink.channels());
            std::memcpy(m_block.data(), m_buffer.constData() + m_at, std::size_t(whole * frameBytes));
            for (auto& v : m_block)
                v = qFromLittleEndian(v);
            m_sink.add(m_block.data(), std::size_t(whole));
            m_at += whole * frameBytes;
        }
        m_buffer.remove(0, m_at);
        m_at = 0;
        return true;
    }
    bool inData() const { return m_inData; }
    bool leftover() const { return m_buffer.size() > 0; }
    const QString& error() const { return m_error; }

private:
    bool readHeader()
    {
        if (m_buffer.size() < 12)
            return false;
        if (!m_buffer.startsWith("RIFF") || m_buffer.mid(8, 4) != "WAVE") {
            m_error = QStringLiteral("ffmpeg gave no WAV stream");
            return false;
        }
        // m_at is the first chunk not yet read, kept from the last call; 0 means none was, and the
        // chunks begin at 12, behind the RIFF header. feed() leaves the buffer uncut until the
        // samples begin, so the offset stays valid.
        qsizetype at = m_at ? m_at : 12;
        while (m_buffer.size() >= at + 8) {
            const QByteArray id = m_buffer.mid(at, 4);
            const quint32 size = le32(m_buffer.constData() + at + 4);
            // The data chunk's size is not used: ffmpeg cannot go back in a pipe to fill it in, so
            // the samples are taken to run to the end of the output.
            if (id == "data") {
                if (!m_sink.started()) {
                    m_error = QStringLiteral("ffmpeg's WAV stream has no format");
                    return false;
                }
                m_at = at + 8;
                m_inData = true;
                return true;
            }
            // Chunks are padded to an even length: a size of 3 takes 8 + 3 + 1 = 12 bytes.
            const qsizetype next = at + 8 + qsizetype(size) + (size & 1);
            if (m_buffer.size() < next)
                break;
            if (id == "fmt ") {
                // Within the chunk the channel count is at 2, the rate at 4 and the bits per
                // sample at 14. feed() counts on 4 bytes per sample, so another width is refused.
                const char* f = m_buffer.constData() + at + 8;
                const unsigned channels = qFromLittleEndian<quint16>(f + 2);
                const unsigned rate = le32(f + 4);
                const unsigned bits = qFromLittleEndian<quint16>(f + 14);
                if (channels == 0 || bits != 32) {
                    m_error = QStringLiteral("ffmpeg's WAV stream is not 32-bit PCM");
                    return false;
                }
                m_sink.start(channels, rate);
            }
            at = next;
        }
        m_at = at;
        return false;
    }

    PcmSink& m_sink;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_inData = false;
    QString m_error;
    std::vector<qint32> m_block;
};

// Has ffmpeg write the first audio stream as 32-bit PCM, which scales narrower samples up the way
// flacWrite() shifts them. options.checkMd5 plays no part here.
DecodedAudio decodeWithFfmpeg(const QString& path, const QString& ffmpeg, DecodeOptions options)
{
    PcmSink sink(options.measureLoudness, options.hashSamples);
    if (ffmpeg.isEmpty())
        return sink.finish(QStringLiteral("no ffmpeg to decode with"));
    QProcess process;
    process.setProgram(ffmpeg);
    // At level "error" ffmpeg prints only what went wrong, so any text there is a decoding error.
    process.setArguments({QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-v"),
                          QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                          QStringLiteral("0:a:0"), QStringLiteral("-map_metadata"), QStringLiteral("-1"),
                          QStringLiteral("-fflags"), QStringLiteral("+bitexact"), QStringLiteral("-c:a"),
                          QStringLiteral("pcm_s32le"), QStringLiteral("-f"), QStringLiteral("wav"),
                          QStringLiteral("-")});
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= BELOW_NORMAL_PRIORITY_CLASS; });
#endif
    // (On Linux the child inherits the lowered priority of the thread that starts it.)
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(30000))
        return sink.finish(QStringLiteral("ffmpeg did not start: ") + process.errorString());
    WavStream wav(sink);
    bool readable = true;
    for (;;) {
        const bool more = process.waitForReadyRead(60000);
        // Read even when the wait failed, since the last bytes may have come together with the end
        // of the process.
        const QByteArray bytes = process.readAllStandardOutput();
        if (readable && !bytes.isEmpty())
            readable = wav.feed(bytes);
        if (!readable) {
            process.kill();
            break;
        }
        if (!more && process.state() == QProcess::NotRunning)
            break;
        if (!more && bytes.isEmpty()) {
            process.kill(); // a minute without a byte
            process.waitForFinished(5000);
            return sink.finish(QStringLiteral("ffmpeg stalled while decoding"));
        }
    }
    process.waitForFinished(30000);
    wav.feed(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // Asked before the exit status, because a header that could not be read made the loop kill
    // ffmpeg, and the status would then show just the kill.
    if (!wav.error().isEmpty())
        return sink.finish(wav.error());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return sink.finish(QStringLiteral("ffmpeg ended with %1: %2").arg(process.exitCode()).arg(errors));
    // ffmpeg can pass over damaged packets and still exit with 0, so its error text decides as
    // well.
    if (!errors.isEmpty())
        return sink.finish(QStringLiteral("decoding errors: ") + errors.left(300));
    if (!wav.inData() || sink.result().frames == 0)
        return sink.finish(QStringLiteral("no audio decoded"));
    if (wav.leftover())
        return sink.finish(QStringLiteral("the audio ends within a frame"));
    return sink.finish({});
}

bool looksLikeFlac(const QString& path)
{
    // The name is enough, so a .flac file with other content fails in decodeFlac() and is not
    // tried with ffmpeg; a FLAC file under another name is known by its marker.
    if (QFileInfo(path).suffix().compare(QLatin1String("flac"), Qt::CaseInsensitive) == 0)
        return true;
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == "fLaC";
}

} // namespace

DecodedAudio decodeAudio(const QString& path, const QString& ffmpegPath, DecodeOptions options)
{
    if (looksLikeFlac(path))
        return decodeFlac(path, options);
    return decodeWithFfmpeg(path, ffmpegPath, options);
}
