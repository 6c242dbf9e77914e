/*
 * Turns exceptions into the type and text a record carries, and records into the text that sinks
 * write. That text is a header line, then an optional "###" error line and an optional stack
 * trace.
 */
#include "base/logging/log_record.h"

#include "base/errors.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

QString demangledTypeName(const std::exception& e)
{
#if defined(__GNUG__)
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter; if it fails,
    // the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name)
        return QString::fromUtf8(name.get());
#endif
    return QString::fromUtf8(typeid(e).name());
}

} // namespace

LogError LogError::fromException(const std::exception& e)
{
    if (auto zavro = dynamic_cast<const ZavroError*>(&e))
        return {zavro->typeName(), zavro->message(), {}};
    return {demangledTypeName(e), QString::fromUtf8(e.what()), {}};
}

QString formatLogRecord(const LogRecord& record)
{
    // QDateTime stops at milliseconds; the three further digits are added by hand, and only
    // when they are not zero.
    const qint64 millis =
        record.timeMicros >= 0 ? record.timeMicros / 1000 : (record.timeMicros - 999) / 1000;
    // Rounding down keeps this within 0 to 999 before the epoch too: -1 gives millis -1 and 999
    // here, 1500 gives 1 and 500.
    const int subMillis = int(record.timeMicros - millis * 1000);
    QString line = QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    if (subMillis != 0)
        line += QStringLiteral("%1").arg(subMillis, 3, 10, QLatin1Char('0'));
    line += QLatin1Char(' ') + logLevelName(record.level) + QLatin1Char(' ') + record.loggerName +
            QStringLiteral(" - ") + record.message;
    if (record.error)
        line += QStringLiteral("\n### ") + record.error->type + QStringLiteral(": ") + record.error->text;
    // The record's own trace wins; the error's is used only when the record has none.
    QString trace = record.stackTrace;
    if (trace.isEmpty() && record.error)
        trace = record.error->stackTrace;
    if (!trace.isEmpty())
        line += QLatin1Char('\n') + trace;
    line += QLatin1Char('\n');
    return line;
}
