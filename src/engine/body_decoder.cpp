/*
 * Inflates a gzip or deflate body piece by piece with zlib. The first feed() calls go through
 * begin(), which picks the format and opens the zlib stream; later calls continue in that same
 * stream, so pieces must come in order. Once the stream's end is seen it is remembered, and any
 * further byte is an error.
 */
#include "engine/body_decoder.h"

#include <zlib.h>

struct BodyDecoder::Stream
{
    z_stream z{};
    // Set once inflateInit2 has succeeded, so inflateEnd never runs on a stream that was not set
    // up.
    bool open = false;
    ~Stream()
    {
        if (open)
            inflateEnd(&z);
    }
};

BodyDecoder::Kind BodyDecoder::kindOf(const QByteArray& contentEncoding)
{
    const QByteArray value = contentEncoding.trimmed().toLower();
    if (value.isEmpty() || value == "identity")
        return Kind::Identity;
    if (value == "gzip" || value == "x-gzip")
        return Kind::Gzip;
    if (value == "deflate")
        return Kind::Deflate;
    return Kind::Unsupported;
}

BodyDecoder::BodyDecoder(Kind kind) : m_kind(kind), m_stream(std::make_unique<Stream>()) {}

BodyDecoder::~BodyDecoder() = default;

bool BodyDecoder::begin(const char* data, qint64 n)
{
    // "deflate" is meant as zlib data, yet many servers send the raw stream: the zlib header
    // (a method of 8 and a check value divisible by 31) tells them apart.
    int windowBits = 15 + 16; // gzip only
    if (m_kind == Kind::Deflate) {
        m_head.append(data, n);
        if (m_head.size() < 2)
            return true;
        const auto b0 = quint8(m_head[0]), b1 = quint8(m_head[1]);
        // 0x78 0x9c has method 8 and 30876 = 31 * 996, so 15 selects the zlib wrapper; -15 makes
        // zlib expect no header.
        windowBits = ((b0 & 0x0f) == 8 && (b0 * 256 + b1) % 31 == 0) ? 15 : -15;
    }
    if (inflateInit2(&m_stream->z, windowBits) != Z_OK) {
        m_error = QStringLiteral("The decoder could not be set up");
        return false;
    }
    m_stream->open = true;
    m_started = true;
    return true;
}

bool BodyDecoder::feed(const char* data, qint64 n, QByteArray& out)
{
    out.clear();
    if (n <= 0)
        return true;
    if (m_ended) {
        m_error = QStringLiteral("Bytes after the end of the encoded body");
        return false;
    }
    QByteArray held;
    if (!m_started) {
        if (!begin(data, n))
            return false;
        if (!m_started)
            return true; // deflate waits for its second byte
        if (!m_head.isEmpty()) {
            // Already includes this call's bytes. The local keeps them alive while next_in points
            // into them, and m_head is left empty.
            held = std::exchange(m_head, {});
            data = held.constData();
            n = held.size();
        }
    }
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(n);
    constexpr qsizetype kStep = 256 * 1024;
    do {
        const qsizetype before = out.size();
        out.resize(before + kStep);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        z.avail_out = uInt(kStep);
        // Z_BUF_ERROR only means no progress was possible, as when the last round filled the
        // output exactly and nothing is left.
        const int rc = inflate(&z, Z_NO_FLUSH);
        // Cuts the unused tail: 1000 decoded bytes leave avail_out at 261144, so out grows by
        // 1000.
        out.resize(before + kStep - qsizetype(z.avail_out));
        if (rc == Z_STREAM_END) {
            m_ended = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            m_error = QStringLiteral("The encoded body is damaged (%1)")
                          .arg(QString::fromLatin1(z.msg ? z.msg : "?"));
            return false;
        }
        // A full output buffer may leave decoded bytes inside zlib even with no input left.
    } while (!m_ended && (z.avail_in > 0 || z.avail_out == 0));
    if (m_ended && z.avail_in > 0) {
        m_error = QStringLiteral("Bytes after the end of the encoded body");
        return false;
    }
    return true;
}
