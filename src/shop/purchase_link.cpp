#include "shop/purchase_link.h"

#include <QUrl>

QString getTokenFromUrl(const QString& url)
{
    // "zvrdl://" is 8 characters; the last character is the closing slash of the link.
    QString token = url.size() <= 8 ? QStringLiteral("tokenrep") : url.mid(8);
    // Whatever the link ends with goes whole: half a character would reach the store as U+FFFD.
    if (!token.isEmpty() && token.front().isLowSurrogate())
        token.remove(0, 1);
    const bool pairAtEnd =
        token.size() >= 2 && token.back().isLowSurrogate() && token[token.size() - 2].isHighSurrogate();
    token.chop(pairAtEnd ? 2 : 1);
    // Besides letters, digits and "-_.~", which Qt leaves alone, these stay unencoded too.
    return QString::fromLatin1(QUrl::toPercentEncoding(token, QByteArrayLiteral("!*'()")));
}
