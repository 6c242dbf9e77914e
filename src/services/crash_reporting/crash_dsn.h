#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The crash-reporting project address, https://KEY@host[/prefix]/PROJECT_ID: the project's
// public key and its numeric id. Reports go to <scheme>://host[/prefix]/api/PROJECT_ID/envelope/.
struct CrashDsn
{
    QString publicKey;
    QString projectId;
    QUrl envelopeUrl;

    // None for anything else, and for plain http to a host other than loopback.
    static std::optional<CrashDsn> parse(const QString& text);
};
