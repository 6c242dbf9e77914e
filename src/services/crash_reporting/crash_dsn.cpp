/*
 * Checks a crash-reporting address part by part and builds the address that reports are posted to,
 * giving up at the first part that does not fit.
 */
#include "services/crash_reporting/crash_dsn.h"

#include "base/http/network_access.h"

#include <QRegularExpression>

std::optional<CrashDsn> CrashDsn::parse(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !isTrustedTransportUrl(url) || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    static const QRegularExpression keySyntax(QStringLiteral("^[0-9a-fA-F]{32}$"));
    if (!keySyntax.match(url.userName()).hasMatch())
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString projectId = path.mid(slash + 1);
    static const QRegularExpression idSyntax(QStringLiteral("^[0-9]+$"));
    if (slash < 0 || !idSyntax.match(projectId).hasMatch())
        return std::nullopt;
    CrashDsn dsn;
    dsn.publicKey = url.userName();
    dsn.projectId = projectId;
    dsn.envelopeUrl = url.adjusted(QUrl::RemoveUserInfo);
    // For a path of /prefix/42, slash is 7 and the result is /prefix/api/42/envelope/. For /42 the
    // prefix is empty, giving /api/42/envelope/.
    dsn.envelopeUrl.setPath(path.left(slash) + QStringLiteral("/api/") + projectId +
                            QStringLiteral("/envelope/"));
    return dsn;
}
