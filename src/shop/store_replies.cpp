/*
 * Parses the store's reply bodies as bounded JSON and hands the result to the record readers,
 * which raise FormatError for a wrong shape.
 */
#include "shop/store_replies.h"

#include "base/bounded_json.h"
#include "base/errors.h"
#include "base/json_fields.h"

using json = nlohmann::ordered_json;

namespace {

json parseBody(const QByteArray& body, const char* what)
{
    json value = parseBoundedJson(body.constData(), body.constData() + body.size());
    if (value.is_discarded())
        throw FormatError(
            QStringLiteral("The %1 reply is not JSON, or nests too deep").arg(QLatin1String(what)));
    return value;
}

} // namespace

std::vector<Token> readPurchaseReply(const QByteArray& body)
{
    const json value = parseBody(body, "purchase");
    if (!value.is_array())
        throw FormatError(QStringLiteral("The purchase reply must be an array"));
    std::vector<Token> result;
    result.reserve(value.size());
    // An empty array gives an empty vector; one bad token fails the whole reply.
    for (std::size_t i = 0; i < value.size(); ++i)
        result.push_back(Token::fromJson(value[i], JsonFields::elementPath(QString(), i)));
    return result;
}

std::optional<QString> readTrackReply(const QByteArray& body)
{
    // The parsed value is a temporary that ends with this statement, so the reader built on it
    // must not be kept.
    return JsonFields(parseBody(body, "track"), QStringLiteral("track reply")).text("url");
}
