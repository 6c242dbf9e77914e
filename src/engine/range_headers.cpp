/*
 * Turns header text and the status of an HTTP answer into numbers and a decision about the body.
 * The parsers trim their input and report unusable text as an empty optional or -1. planBody
 * builds on contentRangeStart to decide whether a partial file may grow. No state is kept between
 * calls.
 */
#include "engine/range_headers.h"

std::optional<qint64> parseContentLength(const QByteArray& value)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

qint64 contentRangeStart(const QByteArray& value)
{
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return -1;
    const int dash = v.indexOf('-');
    if (dash < 0)
        return -1;
    bool ok = false;
    const qint64 start = v.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return ok ? start : -1;
}

qint64 contentRangeTotal(const QByteArray& value)
{
    const QByteArray v = value.trimmed();
    const int slash = v.lastIndexOf('/');
    if (!v.startsWith("bytes ") || slash < 0)
        return -1;
    bool ok = false;
    // An unknown total, "*", fails the conversion and so becomes -1.
    const qint64 total = v.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok && total >= 0 ? total : -1;
}

std::optional<qint64> parseRetryAfter(const QByteArray& value, const QDateTime& now)
{
    const QByteArray v = value.trimmed();
    if (v.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = v.toLongLong(&ok);
    // A negative number ends here as none and is not tried as a date.
    if (ok)
        return seconds >= 0 ? std::optional<qint64>(seconds) : std::nullopt;
    // An HTTP date ends in "GMT", which Qt's reading of the mail form does not take.
    QString text = QString::fromLatin1(v);
    if (text.endsWith(QLatin1String(" GMT")))
        text = text.chopped(4) + QLatin1String(" +0000");
    const QDateTime at = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!at.isValid())
        return std::nullopt;
    return std::max<qint64>(0, now.secsTo(at));
}

QByteArray resumeRange(qint64 existing, qint64 length)
{
    return "bytes=" + QByteArray::number(existing) + '-' + QByteArray::number(length);
}

BodyPlan planBody(int status, const QByteArray& contentRange, qint64 resumeFrom)
{
    if (status < 200 || status > 299)
        return {};
    if (resumeFrom >= 0 && status == 206) {
        const qint64 start = contentRangeStart(contentRange);
        // A missing or unreadable Content-Range gives -1, which never equals resumeFrom here, so
        // it is refused too.
        if (start != resumeFrom)
            return {BodyPlan::Use::Refuse,
                    QStringLiteral("Resume answered with a range starting at %1 instead of %2")
                        .arg(start)
                        .arg(resumeFrom)};
        return {BodyPlan::Use::Append, {}};
    }
    // Without a range, or with a range the server ignored: the body is the whole file.
    if (status == 200)
        return {BodyPlan::Use::Rewrite, {}};
    // Also reached by a 206 when no resume was asked for.
    return {BodyPlan::Use::Refuse, QStringLiteral("Download failed with status code %1").arg(status)};
}
