// A body as a server could send it under Content-Encoding gzip or deflate, in pieces of any
// size. Whatever the bytes, the decoder ends or refuses; fed in pieces it gives what it gives for
// the whole body at once, so a piece boundary never changes the file.

#include "engine/body_decoder.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

struct Result
{
    QByteArray out;
    bool ok = true;
    bool complete = false;
};

Result decode(BodyDecoder::Kind kind, const QByteArray& body, const QList<qsizetype>& cuts)
{
    BodyDecoder decoder(kind);
    Result r;
    QByteArray piece;
    qsizetype at = 0;
    for (qsizetype cut : cuts) {
        const qsizetype end = std::min(body.size(), at + cut);
        if (!decoder.feed(body.constData() + at, end - at, piece)) {
            r.ok = false;
            return r;
        }
        r.out += piece;
        at = end;
    }
    if (!decoder.feed(body.constData() + at, body.size() - at, piece)) {
        r.ok = false;
        return r;
    }
    r.out += piece;
    r.complete = decoder.isComplete();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto kind = input.ConsumeBool() ? BodyDecoder::Kind::Gzip : BodyDecoder::Kind::Deflate;
    QList<qsizetype> cuts;
    const int pieces = input.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < pieces; ++i)
        cuts.append(input.ConsumeIntegralInRange<qsizetype>(0, 64));
    const QByteArray body = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const Result whole = decode(kind, body, {});
    const Result cut = decode(kind, body, cuts);
    const QString detail = QStringLiteral("%1 bytes, %2 pieces").arg(body.size()).arg(cuts.size());
    FUZZ_CHECK(whole.ok == cut.ok, detail);
    if (whole.ok) {
        FUZZ_CHECK(whole.complete == cut.complete, detail);
        FUZZ_CHECK(whole.out == cut.out, detail);
    }
    return 0;
}
