// The store's reply with a track's fresh file address.

#include "base/errors.h"
#include "fuzz_check.h"
#include "shop/store_replies.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = fuzzBytes(data, size);
    std::optional<QString> url;
    try {
        url = readTrackReply(body);
    } catch (const FormatError&) {
        return 0;
    }
    // What was accepted is exactly the reply's "url" text.
    const auto reply = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size());
    const auto it = reply.find("url");
    const bool hasText = it != reply.end() && it->is_string();
    FUZZ_CHECK(url.has_value() == hasText, QString::fromUtf8(body));
    if (url)
        FUZZ_CHECK(*url == QString::fromStdString(it->get<std::string>()), *url);
    return 0;
}
