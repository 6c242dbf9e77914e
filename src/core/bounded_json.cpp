#include "core/bounded_json.h"

#include <cstring>

bool jsonNestingWithin(const char* begin, const char* end, int limit)
{
    int depth = 0;
    bool inString = false;
    for (const char* p = begin; p != end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\') {
                if (++p == end)
                    break;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

nlohmann::ordered_json parseBoundedJson(const char* begin, const char* end)
{
    if (!jsonNestingWithin(begin, end))
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return nlohmann::ordered_json::parse(begin, end, nullptr, false);
}

nlohmann::ordered_json parseBoundedJson(const std::string& text)
{
    return parseBoundedJson(text.data(), text.data() + text.size());
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits at p, or -1.
int readHex4(const char* p, const char* end)
{
    if (end - p < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(p[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool inRange(const char* p, unsigned char low, unsigned char high)
{
    const auto c = static_cast<unsigned char>(*p);
    return c >= low && c <= high;
}

} // namespace

int utf8SequenceLength(const char* p, const char* end)
{
    const auto lead = static_cast<unsigned char>(*p);
    const std::ptrdiff_t left = end - p;
    auto tail = [&](int n) {
        for (int i = 2; i < n; ++i) {
            if (!inRange(p + i, 0x80, 0xBF))
                return false;
        }
        return true;
    };
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && inRange(p + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3)
            return 0;
        const bool second = lead == 0xE0   ? inRange(p + 1, 0xA0, 0xBF)
                            : lead == 0xED ? inRange(p + 1, 0x80, 0x9F)
                                           : inRange(p + 1, 0x80, 0xBF);
        return second && tail(3) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4)
            return 0;
        const bool second = lead == 0xF0   ? inRange(p + 1, 0x90, 0xBF)
                            : lead == 0xF4 ? inRange(p + 1, 0x80, 0x8F)
                                           : inRange(p + 1, 0x80, 0xBF);
        return second && tail(4) ? 4 : 0;
    }
    return 0;
}

namespace {

// The closing quote of the string literal whose text starts at `text`: the first quote not
// escaped by an odd run of backslashes; `end` when there is none.
const char* closingQuote(const char* text, const char* end)
{
    const char* p = text;
    for (;;) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', std::size_t(end - p)));
        if (!quote)
            return end;
        const char* run = quote;
        while (run != text && run[-1] == '\\')
            --run;
        if ((quote - run) % 2 == 0)
            return quote;
        p = quote + 1;
    }
}

char* putUtf8(char* w, unsigned code)
{
    if (code < 0x80) {
        *w++ = char(code);
    } else if (code < 0x800) {
        *w++ = char(0xC0 | (code >> 6));
        *w++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *w++ = char(0xE0 | (code >> 12));
        *w++ = char(0x80 | ((code >> 6) & 0x3F));
        *w++ = char(0x80 | (code & 0x3F));
    } else {
        *w++ = char(0xF0 | (code >> 18));
        *w++ = char(0x80 | ((code >> 12) & 0x3F));
        *w++ = char(0x80 | ((code >> 6) & 0x3F));
        *w++ = char(0x80 | (code & 0x3F));
    }
    return w;
}

// Unescapes the text of a literal, [p, close), into w, which has room for close - p bytes (no
// escape is shorter than what it stands for). The end of what was written, or nullptr.
char* unescape(const char* p, const char* close, char* w)
{
    while (p != close) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x80 && c != '\\') {
            *w++ = char(c);
            ++p;
            continue;
        }
        if (c < 0x20)
            return nullptr;
        if (c >= 0x80) {
            const int length = utf8SequenceLength(p, close);
            if (length == 0)
                return nullptr;
            std::memcpy(w, p, std::size_t(length));
            w += length;
            p += length;
            continue;
        }
        // A backslash, never the last byte: it would have escaped the closing quote.
        ++p;
        switch (*p++) {
        case '"':
            *w++ = '"';
            break;
        case '\\':
            *w++ = '\\';
            break;
        case '/':
            *w++ = '/';
            break;
        case 'b':
            *w++ = '\b';
            break;
        case 'f':
            *w++ = '\f';
            break;
        case 'n':
            *w++ = '\n';
            break;
        case 'r':
            *w++ = '\r';
            break;
        case 't':
            *w++ = '\t';
            break;
        case 'u': {
            int code = readHex4(p, close);
            if (code < 0)
                return nullptr;
            p += 4;
            if (code >= 0xDC00 && code <= 0xDFFF)
                return nullptr;
            if (code >= 0xD800 && code <= 0xDBFF) {
                if (close - p < 6 || p[0] != '\\' || p[1] != 'u')
                    return nullptr;
                const int low = readHex4(p + 2, close);
                if (low < 0xDC00 || low > 0xDFFF)
                    return nullptr;
                p += 6;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            w = putUtf8(w, unsigned(code));
            break;
        }
        default:
            return nullptr;
        }
    }
    return w;
}

} // namespace

const char* readJsonString(const char* p, const char* end, std::string& out)
{
    if (p == end || *p != '"')
        return nullptr;
    ++p;
    const char* close = closingQuote(p, end);
    if (close == end)
        return nullptr;
    const std::size_t start = out.size();
    out.resize(start + std::size_t(close - p));
    char* written = unescape(p, close, out.data() + start);
    if (!written) {
        out.resize(start);
        return nullptr;
    }
    out.resize(std::size_t(written - out.data()));
    return close + 1;
}

std::optional<std::vector<std::pair<std::string, std::string>>> readStringObject(const char* begin,
                                                                                 const char* end)
{
    std::vector<std::pair<std::string, std::string>> members;
    const char* p = begin;
    if (p == end || *p++ != '{')
        return std::nullopt;
    if (p != end && *p == '}')
        return p + 1 == end ? std::optional(std::move(members)) : std::nullopt;
    for (;;) {
        std::pair<std::string, std::string> member;
        p = readJsonString(p, end, member.first);
        if (!p || p == end || *p++ != ':')
            return std::nullopt;
        p = readJsonString(p, end, member.second);
        if (!p || p == end)
            return std::nullopt;
        // A repeated key is the parser's to resolve.
        for (const auto& [key, value] : members) {
            if (key == member.first)
                return std::nullopt;
        }
        members.push_back(std::move(member));
        const char next = *p++;
        if (next == '}')
            return p == end ? std::optional(std::move(members)) : std::nullopt;
        if (next != ',')
            return std::nullopt;
    }
}

std::optional<std::vector<std::string>> readStringArray(const char* begin, const char* end)
{
    std::vector<std::string> items;
    const char* p = begin;
    if (p == end || *p++ != '[')
        return std::nullopt;
    if (p != end && *p == ']')
        return p + 1 == end ? std::optional(std::move(items)) : std::nullopt;
    for (;;) {
        std::string item;
        p = readJsonString(p, end, item);
        if (!p || p == end)
            return std::nullopt;
        items.push_back(std::move(item));
        const char next = *p++;
        if (next == ']')
            return p == end ? std::optional(std::move(items)) : std::nullopt;
        if (next != ',')
            return std::nullopt;
    }
}
