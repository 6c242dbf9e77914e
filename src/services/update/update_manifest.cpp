/*
 * Turns the downloaded manifest bytes into an offer or none. updateOnOffer() checks in a fixed
 * order: the JSON shape, both texts, the version, whether it is newer, and last the installer's
 * address. An address that isTrustedTransportUrl() refuses is therefore an error only when the
 * version is newer than the running one.
 */
#include "services/update/update_manifest.h"

#include "base/bounded_json.h"
#include "base/errors.h"
#include "base/http/network_access.h"

#include <nlohmann/json.hpp>

namespace {

QString stringEntry(const nlohmann::ordered_json& manifest, const char* name)
{
    const auto it = manifest.find(name);
    if (it == manifest.end() || !it->is_string())
        throw FormatError(
            QStringLiteral("updates.json: \"%1\" is missing or not a text").arg(QLatin1String(name)));
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

std::optional<UpdateOffer> updateOnOffer(const QByteArray& body, const SemanticVersion& running)
{
    const auto manifest = parseBoundedJson(body.constData(), body.constData() + body.size());
    // A discarded parse result is no object either, so unreadable JSON ends here too.
    if (!manifest.is_object())
        throw FormatError(QStringLiteral("updates.json is not a JSON object"));
    const QString versionText = stringEntry(manifest, "version");
    const QString installerText = stringEntry(manifest, "installer");
    const auto version = SemanticVersion::parse(versionText);
    if (!version)
        throw FormatError(QStringLiteral("updates.json: \"%1\" is not a version").arg(versionText));
    // Equal counts as not newer: running 2.1.0 and offered 2.1.0 gives none.
    if (!(*version > running))
        return std::nullopt;
    // Checked before asking: an offer whose "OK" can never succeed helps nobody.
    const QUrl installer(installerText, QUrl::StrictMode);
    if (!isTrustedTransportUrl(installer))
        throw FormatError(QStringLiteral("updates.json: the installer address must be https: ") +
                          redactedUrl(installer));
    return UpdateOffer{*version, installer};
}
