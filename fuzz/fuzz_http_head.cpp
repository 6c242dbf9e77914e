// The status line, headers and chunk size lines of an answer as any server could send them:
// nothing read from them is out of range, and a header name never holds a separator.

#include "core/http/http_head.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    const QList<QByteArray> lines = input.split('\n');
    HttpResponseHead head;
    if (!parseStatusLine(lines.value(0), head))
        return 0;
    FUZZ_CHECK(head.status >= 100 && head.status <= 999, QString::fromLatin1(lines.value(0)));
    qsizetype i = 1;
    for (; i < lines.size() && !lines[i].trimmed().isEmpty(); ++i) {
        if (!parseHeaderLine(lines[i], head))
            break;
    }
    for (const auto& h : std::as_const(head.headers)) {
        FUZZ_CHECK(!h.first.isEmpty(), QString::fromLatin1(input.left(200)));
        for (char c : h.first)
            FUZZ_CHECK(c > ' ' && c < 127 && c != ':', QString::fromLatin1(h.first));
    }
    const HttpResponseHead::Body kind = head.bodyKind("GET");
    if (kind == HttpResponseHead::Body::Length)
        FUZZ_CHECK(!head.header("Content-Length").isEmpty(), QString::fromLatin1(input.left(200)));
    if (const auto length = parseLengthValue(head.header("Content-Length")))
        FUZZ_CHECK(*length >= 0, QString::fromLatin1(head.header("Content-Length")));
    FUZZ_CHECK(head.bodyKind("HEAD") == HttpResponseHead::Body::None, QString::fromLatin1(input.left(200)));
    head.keepsConnection();
    for (; i < lines.size(); ++i) {
        if (const auto chunk = parseChunkSize(lines[i]))
            FUZZ_CHECK(*chunk >= 0 && *chunk < (qint64(1) << 60), QString::fromLatin1(lines[i]));
    }
    return 0;
}
