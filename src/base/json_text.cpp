/*
 * Splits the top level of a JSON object or array into items, and escapes text for use inside JSON
 * strings. The callback forms share readItems(), whose items refer to a local parser and local
 * strings and so hold only until the callback returns. JsonArray::parse() makes the same kind of
 * items but keeps their backing in the returned object.
 */
#include "base/json_text.h"

#include <array>
#include <cstdint>
#include <deque>
#include <simdjson.h>

// paddedCopy() reserves this much spare room, which must cover what simdjson may read past the end
// of the text.
static_assert(kJsonReadPadding >= simdjson::SIMDJSON_PADDING);

std::string paddedCopy(std::string_view text)
{
    std::string copy;
    // Reserving first leaves the spare capacity behind the text, so simdjson can parse it without
    // making a padded copy of its own.
    copy.reserve(text.size() + kJsonReadPadding);
    copy.assign(text);
    return copy;
}

namespace {

// When release is given it is the same string as text, so text is empty after the swap and must
// not be read again.
bool readItems(const std::string& text, std::string* release, bool object, const JsonItemsUse& use)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text).get(root) != simdjson::SUCCESS)
        return false;
    // The parser keeps strings in its own buffers, so the source can go before the items are
    // built. Swapping gives the memory back, where clear() may keep it. Valid JSON of the wrong
    // kind still returns false below, with the text already gone.
    if (release)
        std::string().swap(*release);
    std::vector<JsonItem> items;
    // Values other than strings are handed over as their JSON text, which must outlive the call.
    std::deque<std::string> others;
    // A deque leaves its strings in place as it grows; a vector would move them and break the
    // references of earlier items. The member "a":1 becomes key a, text 1 and false; a string
    // comes unescaped, with true.
    auto item = [&others](std::string_view key, simdjson::dom::element value) {
        std::string_view string;
        if (value.get_string().get(string) == simdjson::SUCCESS)
            return JsonItem{key, string, true};
        return JsonItem{key, others.emplace_back(simdjson::minify(value)), false};
    };
    if (object) {
        simdjson::dom::object members;
        if (root.get_object().get(members) != simdjson::SUCCESS)
            return false;
        // Members come in document order, and a repeated key gives an item each time.
        for (auto member : members)
            items.push_back(item(member.key, member.value));
    } else {
        simdjson::dom::array elements;
        if (root.get_array().get(elements) != simdjson::SUCCESS)
            return false;
        items.reserve(elements.size());
        for (auto element : elements)
            items.push_back(item({}, element));
    }
    use(items);
    return true;
}

} // namespace

bool readJsonObject(const std::string& text, const JsonItemsUse& use)
{
    return readItems(text, nullptr, true, use);
}

bool readJsonArray(const std::string& text, const JsonItemsUse& use)
{
    return readItems(text, nullptr, false, use);
}

bool readJsonObject(std::string&& text, const JsonItemsUse& use)
{
    return readItems(text, &text, true, use);
}

bool readJsonArray(std::string&& text, const JsonItemsUse& use)
{
    return readItems(text, &text, false, use);
}

// Owns what the items refer to: strings in the parser's buffers, other values in the deque.
struct JsonArray::Parsed
{
    simdjson::dom::parser parser;
    std::deque<std::string> others;
};

JsonArray::JsonArray() : m_parsed(std::make_unique<Parsed>()) {}
JsonArray::~JsonArray() = default;

std::shared_ptr<const JsonArray> JsonArray::parse(std::string&& text)
{
    std::shared_ptr<JsonArray> array(new JsonArray);
    simdjson::dom::array elements;
    // Invalid JSON and a value that is no array both end here, before the caller's text is
    // released.
    if (array->m_parsed->parser.parse(text).get_array().get(elements) != simdjson::SUCCESS)
        return nullptr;
    std::string().swap(text);
    array->m_items.reserve(elements.size());
    for (auto element : elements) {
        std::string_view string;
        if (element.get_string().get(string) == simdjson::SUCCESS)
            array->m_items.push_back(JsonItem{{}, string, true});
        else
            array->m_items.push_back(
                JsonItem{{}, array->m_parsed->others.emplace_back(simdjson::minify(element)), false});
    }
    return array;
}

namespace {

// What each byte becomes: 1 itself, 2 a backslash and a letter, 6 a \u00xx escape. A text escaped
// three times is a backslash every few bytes, so the size is counted first and written once.
constexpr std::array<std::uint8_t, 256> kEscapedSize = [] {
    std::array<std::uint8_t, 256> size{};
    for (int c = 0; c < 256; ++c)
        size[std::size_t(c)] = c < 0x20 ? 6 : 1;
    // Must follow the first loop, since five of these bytes lie below 0x20 and would otherwise
    // count as 6. Bytes from 0x80 up stay at 1, so UTF-8 passes unchanged.
    for (const unsigned char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'})
        size[c] = 2;
    return size;
}();

} // namespace

// Both passes read the same table, so exactly the counted bytes are written: a letter, a quote and
// a newline take 1 + 2 + 2 = 5. The text must not be a view of out, which the resize may move.
void appendJsonEscaped(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::size_t size = 0;
    for (const char c : text)
        size += kEscapedSize[static_cast<unsigned char>(c)];
    const std::size_t at = out.size();
    out.resize(at + size);
    char* p = out.data() + at;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (kEscapedSize[byte]) {
        case 1:
            *p++ = c;
            break;
        case 2:
            *p++ = '\\';
            switch (c) {
            case '\b':
                *p++ = 'b';
                break;
            case '\f':
                *p++ = 'f';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\r':
                *p++ = 'r';
                break;
            case '\t':
                *p++ = 't';
                break;
            default:
                *p++ = c; // a quote or a backslash
            }
            break;
        default:
            *p++ = '\\';
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = hex[byte >> 4];
            *p++ = hex[byte & 0xf];
        }
    }
}

// Each level escapes the result of the one before, so a single quote grows to 2, 4 and then 8
// characters; zero levels return a plain copy.
std::string jsonEscaped(std::string_view text, int levels)
{
    std::string out(text);
    for (int i = 0; i < levels; ++i) {
        std::string next;
        next.reserve(out.size() + out.size() / 8 + 16);
        appendJsonEscaped(next, out);
        out = std::move(next);
    }
    return out;
}
