#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The store keeps JSON texts inside JSON strings, several levels deep and tens of megabytes
// long. These read such texts a level at a time with simdjson, and write them by the escaping
// rules of the program's serialiser, so that what they write is byte for byte what it writes.

// Spare capacity past a text's end that the reader may look at: a std::string with this much
// is read where it lies, any other is copied first.
inline constexpr std::size_t kJsonReadPadding = 64;
std::string paddedCopy(std::string_view text);

// One member of an object (with its key) or element of an array: a string's own text, or any
// other value as compact JSON.
struct JsonItem
{
    std::string_view key;
    std::string_view text;
    bool isString = false;
};
using JsonItemsUse = std::function<void(std::vector<JsonItem>& items)>;

// Hands `use` the members of the JSON object (or the elements of the JSON array) that `text`
// holds, in their order; they are valid only during the call. False, without calling `use`, when
// the text is not that (not JSON, not UTF-8, another kind of value).
bool readJsonObject(const std::string& text, const JsonItemsUse& use);
bool readJsonArray(const std::string& text, const JsonItemsUse& use);
// The same, giving the text's memory back once it is parsed, before `use` runs: the items lie
// in the reader's own copy.
bool readJsonObject(std::string&& text, const JsonItemsUse& use);
bool readJsonArray(std::string&& text, const JsonItemsUse& use);

// The elements of a JSON array, kept parsed: they stay valid while it lives.
class JsonArray
{
public:
    // None when `text` is not a JSON array; the text's memory goes once it is parsed.
    static std::shared_ptr<const JsonArray> parse(std::string&& text);
    ~JsonArray();
    const std::vector<JsonItem>& items() const { return m_items; }

private:
    JsonArray();
    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
    std::vector<JsonItem> m_items;
};

// Appends `text`, which must be UTF-8, escaped as the serialiser escapes a string's content
// (without the quotes).
void appendJsonEscaped(std::string& out, std::string_view text);
// `text` as the content of a JSON string escaped `levels` times over.
std::string jsonEscaped(std::string_view text, int levels = 1);
