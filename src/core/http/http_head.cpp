/*
 * Turns the head of an HTTP/1.x answer, one line at a time, into an HttpResponseHead and derives
 * from it how the body ends and whether the connection survives. parseStatusLine() takes the first
 * line and parseHeaderLine() each later one, joining repeated names so that header() finds a
 * single value. The number parsers accept bare digits only and give none where a value could
 * overflow.
 */
#include "core/http/http_head.h"

namespace {

QByteArrayView stripped(QByteArrayView text)
{
    return text.trimmed();
}

bool isTokenChar(char c)
{
    // RFC 9110 tchar
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

} // namespace

QByteArray HttpResponseHead::header(QByteArrayView name) const
{
    for (const auto& h : headers) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool HttpResponseHead::hasToken(QByteArrayView name, QByteArrayView token) const
{
    // Compares whole list elements: "keep-alive, Upgrade" holds "upgrade" but not "keep". An
    // absent header yields one empty element, which matches no real token.
    const QByteArray value = header(name);
    for (const QByteArray& part : value.split(',')) {
        if (stripped(part).compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

HttpResponseHead::Body HttpResponseHead::bodyKind(QByteArrayView method) const
{
    // These answers have no body whatever their headers say. A HEAD answer may state the length a
    // GET would bring, and waiting for those bytes would never end.
    if (method == "HEAD" || (status >= 100 && status < 200) || status == 204 || status == 304)
        return Body::None;
    // Transfer-Encoding wins over Content-Length; anything but chunked last is read until close.
    const QByteArray encoding = header("Transfer-Encoding");
    if (!encoding.isEmpty()) {
        // "gzip, chunked" is Chunked; "chunked, gzip" is UntilClose.
        const QList<QByteArray> codings = encoding.split(',');
        return stripped(codings.last()).compare("chunked", Qt::CaseInsensitive) == 0 ? Body::Chunked
                                                                                     : Body::UntilClose;
    }
    return header("Content-Length").isEmpty() ? Body::UntilClose : Body::Length;
}

bool HttpResponseHead::keepsConnection() const
{
    // "close" wins over everything else. Without it 1.1 stays open by default, 1.0 only when the
    // server says keep-alive.
    if (hasToken("Connection", "close"))
        return false;
    if (major == 1 && minor == 0)
        return hasToken("Connection", "keep-alive");
    return major == 1;
}

bool parseStatusLine(QByteArrayView line, HttpResponseHead& head)
{
    line = stripped(line);
    // "HTTP/x.y SSS" at least
    if (line.size() < 12 || !line.startsWith("HTTP/") || line[6] != '.' || line[8] != ' ')
        return false;
    // In "HTTP/1.1 200 OK" the digits sit at 5 and 7, the status at 9 to 11 and the reason from
    // 13. The head is written only after every check has passed.
    const char major = line[5], minor = line[7];
    if (major < '0' || major > '9' || minor < '0' || minor > '9')
        return false;
    int status = 0;
    for (int i = 9; i < 12; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        status = status * 10 + (line[i] - '0');
    }
    if (line.size() > 12 && line[12] != ' ')
        return false;
    // Also keeps 0 free, which TransferReply::readHead() takes as "no status line yet".
    if (status < 100)
        return false;
    head.major = major - '0';
    head.minor = minor - '0';
    head.status = status;
    head.reason = line.size() > 13 ? stripped(line.sliced(13)).toByteArray() : QByteArray();
    return true;
}

bool parseHeaderLine(QByteArrayView line, HttpResponseHead& head)
{
    // Only line ends go here; a leading blank must survive, as it marks a folded line.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return false;
    if (line[0] == ' ' || line[0] == '\t') {
        // An obsolete folded line: part of the last header's value.
        if (head.headers.isEmpty())
            return false;
        head.headers.last().second += ' ' + stripped(line).toByteArray();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    // A line without a colon or with an empty name is refused.
    if (colon <= 0)
        return false;
    const QByteArrayView name = line.first(colon);
    for (char c : name) {
        if (!isTokenChar(c))
            return false;
    }
    const QByteArray value = stripped(line.sliced(colon + 1)).toByteArray();
    for (auto& h : head.headers) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0) {
            // Two Content-Length lines of 5 become "5, 5", which parseLengthValue() then refuses
            // because of the comma.
            h.second += ", " + value;
            return true;
        }
    }
    head.headers.emplaceBack(name.toByteArray(), value);
    return true;
}

std::optional<qint64> parseChunkSize(QByteArrayView line)
{
    const qsizetype semicolon = line.indexOf(';');
    if (semicolon >= 0)
        line = line.first(semicolon);
    line = stripped(line);
    if (line.isEmpty() || line.size() > 15) // 15 hex digits stay below 2^60
        return std::nullopt;
    qint64 size = 0;
    for (char c : line) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // "1f4" goes 1, 31, 500.
        size = size * 16 + digit;
    }
    return size;
}

std::optional<qint64> parseLengthValue(QByteArrayView value)
{
    value = stripped(value);
    if (value.isEmpty() || value.size() > 18) // 18 digits stay below 2^63
        return std::nullopt;
    qint64 length = 0;
    for (char c : value) {
        // A sign is refused too, so neither "+5" nor "-1" passes.
        if (c < '0' || c > '9')
            return std::nullopt;
        length = length * 10 + (c - '0');
    }
    return length;
}
