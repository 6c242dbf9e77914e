#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// Undoes the one Content-Encoding a server may send although the request asked for "identity":
// gzip, or deflate (with or without its zlib wrapper). Bytes are fed as they arrive; decoded
// bytes come out in order.
class BodyDecoder
{
public:
    enum class Kind { Identity, Gzip, Deflate, Unsupported };
    // The encoding a Content-Encoding value names; a list of several is Unsupported.
    static Kind kindOf(const QByteArray& contentEncoding);

    explicit BodyDecoder(Kind kind);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // Decodes `n` more bytes into `out` (replacing its content). False when the bytes are not
    // what the encoding says, or come after the encoded stream's end.
    bool feed(const char* data, qint64 n, QByteArray& out);
    // Whether the encoded stream ended as it should: a body cut short does not.
    bool isComplete() const { return m_ended; }
    const QString& error() const { return m_error; }

private:
    struct Stream;
    bool begin(const char* data, qint64 n);

    Kind m_kind;
    std::unique_ptr<Stream> m_stream;
    bool m_started = false;
    bool m_ended = false;
    QByteArray m_head; // deflate: the first bytes, until they tell whether a zlib wrapper is there
    QString m_error;
};
