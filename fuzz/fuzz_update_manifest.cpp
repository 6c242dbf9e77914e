// The update manifest as any server (or a man in the middle of a loopback test) could send it.
// An offer is made only for a newer version and only with an https installer; the version
// order is a total order whatever the texts.

#include "base/errors.h"
#include "base/http/network_access.h"
#include "fuzz_check.h"
#include "services/update/update_manifest.h"

#include <nlohmann/json.hpp>

namespace {

const SemanticVersion kRunning(1, 0, 0);

SemanticVersion offered(const QByteArray& body)
{
    const auto manifest = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size());
    return *SemanticVersion::parse(QString::fromStdString(manifest.at("version").get<std::string>()));
}

void checkOrder(const SemanticVersion& v)
{
    const auto again = SemanticVersion::parse(v.toString());
    FUZZ_CHECK(again && *again == v, v.toString());
    for (const char* text : {"0", "1.0.0", "1.0.0-beta.2", "2.0.0-rc.1", "18446744073709551615.0.1"}) {
        const SemanticVersion other = *SemanticVersion::parse(QString::fromLatin1(text));
        FUZZ_CHECK((v <=> other) == (0 <=> (other <=> v)), v.toString() + QStringLiteral(" against ") + text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = fuzzBytes(data, size);
    if (const auto version = SemanticVersion::parse(QString::fromUtf8(body)))
        checkOrder(*version);

    std::optional<QUrl> installer;
    try {
        installer = installerOnOffer(body, kRunning);
    } catch (const FormatError&) {
        return 0;
    }
    if (installer) {
        FUZZ_CHECK(isTrustedTransportUrl(*installer), installer->toString());
        FUZZ_CHECK(offered(body) > kRunning, QString::fromUtf8(body));
    }
    return 0;
}
