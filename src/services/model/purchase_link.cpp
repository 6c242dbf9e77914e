#include "services/model/purchase_link.h"

#include <QUrl>

QString getTokenFromUrl(const QString& url)
{
    // "zvrdl://" is 8 characters; the last character is the closing slash of the link.
    QString token = url.size() <= 8 ? QStringLiteral("tokenrep") : url.mid(8);
    token.chop(1);
    // Besides letters, digits and "-_.~", which Qt leaves alone, these stay unencoded too.
    return QString::fromLatin1(QUrl::toPercentEncoding(token, QByteArrayLiteral("!*'()")));
}
