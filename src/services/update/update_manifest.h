#pragma once

#include "services/update/semantic_version.h"

#include <QByteArray>
#include <QUrl>
#include <optional>

// The update manifest {"version": "2.1.0", "installer": "https://..."}: the installer's address
// when the manifest offers a version newer than `running`, none when it does not. A manifest
// that is not a JSON object with both texts, an unreadable version, or an offer whose installer
// address is not https raises FormatError.
struct UpdateOffer
{
    SemanticVersion version;
    QUrl installer;
};
std::optional<UpdateOffer> updateOnOffer(const QByteArray& body, const SemanticVersion& running);
inline std::optional<QUrl> installerOnOffer(const QByteArray& body, const SemanticVersion& running)
{
    const auto offer = updateOnOffer(body, running);
    return offer ? std::optional<QUrl>(offer->installer) : std::nullopt;
}
