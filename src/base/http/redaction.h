#pragma once

#include <QString>
#include <QUrl>

// A file address as logs and reports may show it: scheme, host and port, and of the path only
// the extension of its last part ("https://cdn.example/[redacted].flac"). Some stores sign file
// addresses in the path, where the query-less form of other addresses would keep the signature.
inline QString redactedFileUrl(const QUrl& url)
{
    const QString name = url.path().section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? name.mid(dot) : QString();
    // An "extension" that is most of a signature is no extension.
    if (extension.size() > 8)
        extension.clear();
    const QUrl origin =
        url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    return origin.toString() + QStringLiteral("/[redacted]") + extension;
}
