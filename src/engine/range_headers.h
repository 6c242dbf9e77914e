#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// What the download task reads from and writes into the headers of a ranged transfer. Pure, so
// that every header a server can send is checked in one place.

// A Content-Length value: none unless it is a whole number of at least 0.
std::optional<qint64> parseContentLength(const QByteArray& value);

// The first byte of a Content-Range value ("bytes 1000-4999/5000" -> 1000); -1 when it is not
// a byte range.
qint64 contentRangeStart(const QByteArray& value);

// The whole length of a Content-Range value ("bytes 1000-4999/5000" -> 5000); -1 when absent or
// unknown ("*").
qint64 contentRangeTotal(const QByteArray& value);

// A Retry-After value, as seconds from `now`: a number of seconds or an HTTP date; none when it
// is neither. A date in the past gives 0.
std::optional<qint64> parseRetryAfter(const QByteArray& value, const QDateTime& now);

// The Range header that resumes a partial file of `existing` bytes of a file of `length`.
QByteArray resumeRange(qint64 existing, qint64 length);

// How the body of a GET answer is used.
struct BodyPlan
{
    enum class Use {
        None,    // not a success: the answer ends with an error of its own
        Append,  // the range asked for, starting where the partial file ends
        Rewrite, // the whole file, written from byte 0
        Refuse,  // a success that is not what was asked for: never written
    };
    Use use = Use::None;
    QString refusal; // why, for Refuse
};

// `resumeFrom` is the partial file's length for a resume, -1 for a fresh download. Only a 206
// whose range starts at resumeFrom is appended; a 200 is the whole file, so it rewrites.
BodyPlan planBody(int status, const QByteArray& contentRange, qint64 resumeFrom);
