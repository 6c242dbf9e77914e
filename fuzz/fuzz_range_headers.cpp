// The headers of a download answer as any server could send them. A body is appended only when
// it is the range asked for, starting where the partial file ends; lengths are never negative.

#include "engine/range_headers.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int status = input.ConsumeIntegralInRange<int>(0, 999);
    const qint64 resumeFrom = input.ConsumeBool() ? -1 : input.ConsumeIntegral<qint64>() & 0x7fffffffffffffff;
    const QByteArray contentRange = QByteArray::fromStdString(input.ConsumeRandomLengthString(100));
    const QByteArray contentLength = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    if (const auto length = parseContentLength(contentLength))
        FUZZ_CHECK(*length >= 0, QString::fromLatin1(contentLength));
    const qint64 start = contentRangeStart(contentRange);
    FUZZ_CHECK(start >= -1, QString::fromLatin1(contentRange));

    const BodyPlan plan = planBody(status, contentRange, resumeFrom);
    const QString detail = QStringLiteral("%1 from %2, Content-Range: %3")
                               .arg(status)
                               .arg(resumeFrom)
                               .arg(QString::fromLatin1(contentRange));
    switch (plan.use) {
    case BodyPlan::Use::None:
        FUZZ_CHECK(status < 200 || status > 299, detail);
        break;
    case BodyPlan::Use::Append:
        FUZZ_CHECK(status == 206 && resumeFrom >= 0 && start == resumeFrom, detail);
        break;
    case BodyPlan::Use::Rewrite:
        FUZZ_CHECK(status == 200, detail);
        break;
    case BodyPlan::Use::Refuse:
        FUZZ_CHECK(status >= 200 && status <= 299 && status != 200 && !plan.refusal.isEmpty(), detail);
        break;
    }

    // What a server that honours our own request answers is always appended.
    if (resumeFrom >= 0 && resumeFrom < std::numeric_limits<qint64>::max()) {
        const qint64 length = resumeFrom + 1;
        const QByteArray asked = resumeRange(resumeFrom, length);
        FUZZ_CHECK(asked.startsWith("bytes="), QString::fromLatin1(asked));
        const QByteArray answer = "bytes " + asked.mid(6).split('-').first() + '-' +
                                  QByteArray::number(length - 1) + '/' + QByteArray::number(length);
        FUZZ_CHECK(planBody(206, answer, resumeFrom).use == BodyPlan::Use::Append,
                   QString::fromLatin1(answer));
    }
    return 0;
}
