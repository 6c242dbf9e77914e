/*
 * Rewrites a text in passes, each working on the result of the one before: the caller's secrets,
 * purchase links, web addresses, named fields and last the home folder.
 */
#include "services/crash_reporting/secret_scrubber.h"

#include "base/http/network_access.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const QString kFiltered = QStringLiteral("[Filtered]");

QString redactAddresses(const QString& text)
{
    static const QRegularExpression address(QStringLiteral(R"((?i)\b(https?|ftp|wss?)://[^\s"'<>]+)"));
    QString out;
    qsizetype last = 0;
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QUrl url(m.captured(0));
        out += url.isValid() ? redactedUrl(url) : m.captured(1) + QStringLiteral("://") + kFiltered;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString scrubSecrets(QString text, const QStringList& secrets)
{
    for (const QString& secret : secrets) {
        if (secret.size() >= 4) // shorter ones would mangle ordinary words
            text.replace(secret, kFiltered);
    }
    static const QRegularExpression link(QStringLiteral(R"((?i)\bzvrdl://[^\s"'<>]*)"));
    text.replace(link, QStringLiteral("zvrdl://") + kFiltered);
    text = redactAddresses(text);
    static const QRegularExpression field(
        QStringLiteral(R"((?i)\b(\w*token(?:\[\])?|\w*key|\w*password|passwd|\w*secret|signature|sig|auth|)"
                       R"(authorization|dsn)(\s*[=:]\s*)("[^"]*"|'[^']*'|[^\s&,;]+))"));
    // Name and separator stay, so the message remains readable: "api_key=abc&x=1" becomes
    // "api_key=[Filtered]&x=1".
    text.replace(field, QStringLiteral("\\1\\2") + kFiltered);
    const QString home = QDir::homePath();
    // A home folder of "/" is left alone, as replacing it would turn each slash into "~".
    if (home.size() > 1)
        text.replace(home, QStringLiteral("~"));
    return text;
}
