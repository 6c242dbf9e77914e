#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <optional>

// The status line and headers of an HTTP/1.x answer, read line by line from a server. Pure, so
// that every form a server may send is checked in one place.
struct HttpResponseHead
{
    int major = 1;
    int minor = 1;
    int status = 0;
    QByteArray reason;
    // In arrival order; a repeated name is joined into the first one with ", ".
    QList<QPair<QByteArray, QByteArray>> headers;

    // Case-insensitive; empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasToken(QByteArrayView name, QByteArrayView token) const;

    // The body's framing, by the rules of HTTP/1.1 for an answer to `method`.
    enum class Body { None, Length, Chunked, UntilClose };
    Body bodyKind(QByteArrayView method) const;
    // Whether the connection may carry another request once this answer has been read whole.
    bool keepsConnection() const;
};

// Bounds on what a server may send before the body: a head larger than this is refused.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr int kMaxHeaderLines = 256;

// "HTTP/1.1 200 OK" (line end stripped or not).
bool parseStatusLine(QByteArrayView line, HttpResponseHead& head);
// "Name: value" (line end stripped or not); a line that starts with blank continues the last
// header. False for a line that is neither.
bool parseHeaderLine(QByteArrayView line, HttpResponseHead& head);
// A Content-Length value: none unless it is a whole number of at least 0 that fits.
std::optional<qint64> parseLengthValue(QByteArrayView value);
// The size line of a chunk ("1f4;ext=1"): none unless it is hexadecimal that fits.
std::optional<qint64> parseChunkSize(QByteArrayView line);
