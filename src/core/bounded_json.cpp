#include "core/bounded_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void preferLargePages(char* data, std::size_t size)
{
#ifdef __linux__
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    if (size < 2 * large)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + large - 1) & ~(large - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(large - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

namespace {

// The closing quote of the string literal whose text starts at `text`: the first quote not
// escaped by an odd run of backslashes; `end` when there is none.
const char* closingQuote(const char* text, const char* end)
{
    const char* p = text;
    for (;;) {
        const auto* quote = findQuote(p, end);
        if (!quote)
            return end;
        if (backslashesBefore(quote, text) % 2 == 0)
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

// Walks the text of a literal from p. With Write it unescapes it into w, which has room for
// close - p bytes (no escape is shorter than what it stands for), and moves w past what it
// wrote; without, it only checks. ToQuote stops at the first quote no escape takes, leaving p
// there (false when there is none before close); otherwise the text ends at close. False where
// the parser would refuse the text.
// With `stop`, it also returns true at the first place from `stop` on where no escape or UTF-8
// sequence is open (p then points there, at a quote or not), so that a caller can go on from it.
template <bool Write, bool ToQuote = false, bool Stops = false>
bool unescape(const char*& p, const char* close, char*& w, const char* stop = nullptr)
{
    while (p != close) {
        if constexpr (Stops) {
            if (p >= stop)
                return true;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"')
            return ToQuote; // without ToQuote the text between close and p is a literal's inside
        if (c >= 0x20 && c < 0x80 && c != '\\') {
            if constexpr (Write)
                *w++ = char(c);
            ++p;
            continue;
        }
        if (c < 0x20)
            return false;
        if (c >= 0x80) {
            const int length = utf8SequenceLength(p, close);
            if (length == 0)
                return false;
            if constexpr (Write) {
                std::memcpy(w, p, std::size_t(length));
                w += length;
            }
            p += length;
            continue;
        }
        // Texts escaped several times are mostly runs of backslashes, taken here a run at a
        // time: each pair stands for one, and an odd one out escapes what follows the run.
        const char* run = p;
        while (p != close && *p == '\\')
            ++p;
        const std::size_t pairs = std::size_t(p - run) / 2;
        if constexpr (Write) {
            std::memset(w, '\\', pairs);
            w += pairs;
        }
        if (std::size_t(p - run) % 2 == 0)
            continue;
        if (p == close)
            return false; // a backslash that escapes the closing quote or the end
        char plain = 0;
        switch (*p++) {
        case '"':
            plain = '"';
            break;
        case '/':
            plain = '/';
            break;
        case 'b':
            plain = '\b';
            break;
        case 'f':
            plain = '\f';
            break;
        case 'n':
            plain = '\n';
            break;
        case 'r':
            plain = '\r';
            break;
        case 't':
            plain = '\t';
            break;
        case 'u': {
            int code = readHex4(p, close);
            if (code < 0)
                return false;
            p += 4;
            if (code >= 0xDC00 && code <= 0xDFFF)
                return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                if (close - p < 6 || p[0] != '\\' || p[1] != 'u')
                    return false;
                const int low = readHex4(p + 2, close);
                if (low < 0xDC00 || low > 0xDFFF)
                    return false;
                p += 6;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            if constexpr (Write)
                w = putUtf8(w, unsigned(code));
            continue;
        }
        default:
            return false;
        }
        if constexpr (Write)
            *w++ = plain;
    }
    return !ToQuote;
}

// The members of a compact object whose every key and value is a string literal; `readValue`
// reads each value as readJsonString does.
template <class Value, class ReadValue>
std::optional<std::vector<std::pair<std::string, Value>>> readObject(const char* begin, const char* end,
                                                                     ReadValue readValue)
{
    std::vector<std::pair<std::string, Value>> members;
    const char* p = begin;
    if (p == end || *p++ != '{')
        return std::nullopt;
    if (p != end && *p == '}')
        return p + 1 == end ? std::optional(std::move(members)) : std::nullopt;
    for (;;) {
        std::pair<std::string, Value> member;
        p = readJsonString(p, end, member.first);
        if (!p || p == end || *p++ != ':')
            return std::nullopt;
        p = readValue(p, end, member.second);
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
    out.reserve(start + std::size_t(close - p));
    preferLargePages(out.data() + start, std::size_t(close - p));
    out.resize(start + std::size_t(close - p));
    char* written = out.data() + start;
    if (!unescape<true>(p, close, written)) {
        out.resize(start);
        return nullptr;
    }
    out.resize(std::size_t(written - out.data()));
    return close + 1;
}

char* readJsonStringText(const char* begin, const char* end, char* out)
{
    return unescape<true>(begin, end, out) ? out : nullptr;
}

char* readThriceEscapedText(const char* p, const char* end, char* w)
{
    while (p != end) {
        const char* run = p;
        p = plainRunEnd(p, end);
        std::memcpy(w, run, std::size_t(p - run));
        w += p - run;
        if (p == end)
            break;
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            // Bytes above ASCII are no level's escape: they must be UTF-8 once, and are at every level.
            const int length = utf8SequenceLength(p, end);
            if (length == 0)
                return nullptr;
            std::memcpy(w, p, std::size_t(length));
            w += length;
            p += length;
            continue;
        }
        if (c != '\\')
            return nullptr; // a quote no escape takes, or a control character
        const char* backslashes = p;
        while (p != end && *p == '\\')
            ++p;
        const std::size_t count = std::size_t(p - backslashes);
        // Each level halves the run; an odd run escapes what follows it. A quote escaped at all
        // three levels follows 7 + 8n backslashes, anything else 8n (n backslashes of the text):
        // other runs mean an escape such as \n at an outer level, for the levels one by one.
        const bool quote = p != end && *p == '"';
        if (quote ? count % 8 != 7 : count % 8 != 0)
            return nullptr;
        std::memset(w, '\\', count / 8);
        w += count / 8;
        if (quote) {
            *w++ = '"';
            ++p;
        }
    }
    return w;
}

namespace {

#if defined(__SSE2__)

// One bit per byte of 64 bytes at `p`, for the bytes equal to `c`.
std::uint64_t bytesEqual(const char* p, char c)
{
    const __m128i wanted = _mm_set1_epi8(c);
    std::uint64_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        out |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)))) << (16 * i);
    }
    return out;
}

// What the check of a literal needs of 64 bytes, in one pass over them: the backslashes, the
// quotes, and the bytes that are control characters or beyond ASCII (negative as signed bytes).
struct BlockMasks
{
    explicit BlockMasks(const char* p)
    {
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i space = _mm_set1_epi8(0x20);
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const int shift = 16 * i;
            backslashes |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, backslash))))
                           << shift;
            quotes |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))) << shift;
            special |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmplt_epi8(v, space)))) << shift;
        }
    }
    std::uint64_t backslashes = 0;
    std::uint64_t quotes = 0;
    std::uint64_t special = 0;
};

// The bytes of a block that a backslash escapes, from its backslashes, with `carry` telling
// whether the block's first byte is escaped by a run that ended the previous block (updated for
// the next one). A run starting at an even place escapes the byte after it when its end is at an
// odd place, and one starting at an odd place when its end is at an even one: adding the runs'
// starts to the runs carries each start to the run's end, which tells the two apart.
std::uint64_t escapedBytes(std::uint64_t backslashes, std::uint64_t& carry)
{
    constexpr std::uint64_t even = 0x5555555555555555ULL;
    backslashes &= ~carry; // a backslash escaped by the previous block's run escapes nothing
    const std::uint64_t followsBackslash = (backslashes << 1) | carry;
    const std::uint64_t oddStarts = backslashes & ~even & ~followsBackslash;
    std::uint64_t evenStartsEnds = 0;
    carry = __builtin_add_overflow(oddStarts, backslashes, &evenStartsEnds) ? 1 : 0;
    const std::uint64_t invert = evenStartsEnds << 1;
    return (even ^ invert) & followsBackslash;
}

// The check of a literal's inside from `p` (after its opening quote) 64 bytes at a time: a long
// history is tens of megabytes, nearly half of it backslashes, and a byte at a time its check
// took tens of milliseconds. Blocks with bytes beyond ASCII or a \u escape, and the last bytes,
// go through the byte-wise check from a place where no escape is open.
const char* skipStringInside(const char* p, const char* close)
{
    std::uint64_t carry = 0;
    char* none = nullptr;
    while (close - p >= 64) {
        // Asked for ahead: the processor's own look-ahead left this loop waiting on memory.
        __builtin_prefetch(p + 2048);
        const BlockMasks block(p);
        const std::uint64_t escaped = escapedBytes(block.backslashes, carry);
        const std::uint64_t quotes = block.quotes & ~escaped;
        // Only what lies before the closing quote counts.
        const std::uint64_t inside = quotes ? (quotes & (0 - quotes)) - 1 : ~std::uint64_t(0);
        // Escapes other than of backslashes and quotes are few in a history.
        const std::uint64_t otherEscapes = escaped & ~(block.backslashes | block.quotes) & inside;
        if ((block.special & inside) || (otherEscapes && (otherEscapes & bytesEqual(p, 'u')))) {
            // Bytes beyond ASCII, control characters and \u escapes byte by byte to the block's
            // end, from the backslash of an escape still open.
            const char* stop = p + 64;
            if (escaped & 1)
                --p;
            carry = 0;
            if (!unescape<false, true, true>(p, close, none, stop))
                return nullptr;
            if (*p == '"')
                return p + 1;
            continue;
        }
        if (otherEscapes && (otherEscapes & ~(bytesEqual(p, '/') | bytesEqual(p, 'b') | bytesEqual(p, 'f') |
                                              bytesEqual(p, 'n') | bytesEqual(p, 'r') | bytesEqual(p, 't'))))
            return nullptr;
        if (quotes)
            return p + __builtin_ctzll(quotes) + 1;
        p += 64;
    }
    // The rest byte by byte, from the backslash of an escape the last block left open.
    if (carry)
        --p;
    if (!unescape<false, true>(p, close, none))
        return nullptr;
    return p + 1;
}

#else

const char* skipStringInside(const char* p, const char* close)
{
    char* none = nullptr;
    if (!unescape<false, true>(p, close, none))
        return nullptr;
    return p + 1;
}

#endif

} // namespace

const char* skipJsonString(const char* p, const char* end)
{
    if (p == end || *p != '"')
        return nullptr;
    // One pass forward, which the check of a text escaped three times needs: finding the closing
    // quote first meant a backward look at the seven backslashes before each of its quotes.
    return skipStringInside(p + 1, end);
}

std::optional<std::vector<std::pair<std::string, std::string>>> readStringObject(const char* begin,
                                                                                 const char* end)
{
    return readObject<std::string>(begin, end, readJsonString);
}

std::optional<std::vector<std::pair<std::string, std::string_view>>>
readStringObjectLiterals(const char* begin, const char* end)
{
    return readObject<std::string_view>(begin, end,
                                        [](const char* p, const char* end, std::string_view& literal) {
                                            const char* after = skipJsonString(p, end);
                                            if (after)
                                                literal = std::string_view(p, std::size_t(after - p));
                                            return after;
                                        });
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

namespace {

using OrderedJson = nlohmann::ordered_json;

bool isDigit(const char* p, const char* end)
{
    return p != end && *p >= '0' && *p <= '9';
}

// Builds the document of a compact JSON text as the parser would, a good deal faster: strings
// are read in runs rather than a character at a time, and nothing is looked up twice. Any
// doubt (white space, a repeated key, a number it cannot give exactly, nesting too deep, an
// error) stops it, and the text is then the parser's.
class CompactReader
{
public:
    CompactReader(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    bool read(OrderedJson& out) { return value(out) && m_p == m_end; }

private:
    bool value(OrderedJson& out)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '"': {
            std::string text;
            m_p = readJsonString(m_p, m_end, text);
            if (!m_p)
                return false;
            out = std::move(text);
            return true;
        }
        case '{':
            return object(out);
        case '[':
            return array(out);
        case 't':
            return word("true", out, OrderedJson(true));
        case 'f':
            return word("false", out, OrderedJson(false));
        case 'n':
            return word("null", out, OrderedJson(nullptr));
        default:
            return number(out);
        }
    }

    bool word(std::string_view word, OrderedJson& out, OrderedJson value)
    {
        if (std::size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        out = std::move(value);
        return true;
    }

    // Past an opening bracket: -1 nested too deep, 1 past the closing bracket that follows at
    // once, 0 where the first member or item starts.
    int open(char close)
    {
        if (++m_depth > kMaxJsonNesting)
            return -1;
        ++m_p;
        if (m_p != m_end && *m_p == close) {
            ++m_p;
            --m_depth;
            return 1;
        }
        return 0;
    }

    bool object(OrderedJson& out)
    {
        out = OrderedJson::object();
        if (const int step = open('}'); step != 0)
            return step > 0;
        auto& members = out.get_ref<OrderedJson::object_t&>();
        // Growing a member list a step at a time moved a fifth of the work; the documents read
        // here are short-lived and their objects small (an album or a track has about 30 keys).
        members.reserve(32);
        for (;;) {
            std::string key;
            m_p = readJsonString(m_p, m_end, key);
            if (!m_p || m_p == m_end || *m_p++ != ':')
                return false;
            for (const auto& member : members) {
                if (member.first == key)
                    return false; // the parser's to resolve
            }
            members.emplace_back(std::move(key), nullptr);
            if (!value(members.back().second))
                return false;
            if (const int step = afterItem('}'); step != 0)
                return step > 0;
        }
    }

    // After a member or an item: 1 past the closing bracket, 0 past a comma, -1 at anything else.
    int afterItem(char close)
    {
        if (m_p == m_end)
            return -1;
        const char next = *m_p++;
        if (next == close) {
            --m_depth;
            return 1;
        }
        return next == ',' ? 0 : -1;
    }

    bool array(OrderedJson& out)
    {
        out = OrderedJson::array();
        if (const int step = open(']'); step != 0)
            return step > 0;
        auto& items = out.get_ref<OrderedJson::array_t&>();
        for (;;) {
            items.emplace_back();
            if (!value(items.back()))
                return false;
            if (const int step = afterItem(']'); step != 0)
                return step > 0;
        }
    }

    // JSON's number grammar; an integer the parser keeps as one is given as the same type, any
    // other number as the nearest double, as the parser gives it.
    bool number(OrderedJson& out)
    {
        const char* start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (!isDigit(m_p, m_end))
            return false;
        if (*m_p++ != '0') {
            while (isDigit(m_p, m_end))
                ++m_p;
        }
        bool integer = true;
        if (m_p != m_end && *m_p == '.') {
            integer = false;
            if (!isDigit(++m_p, m_end))
                return false;
            while (isDigit(m_p, m_end))
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            integer = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!isDigit(m_p, m_end))
                return false;
            while (isDigit(m_p, m_end))
                ++m_p;
        }
        if (integer && negative) {
            std::int64_t value = 0;
            if (std::from_chars(start, m_p, value).ec == std::errc()) {
                out = value;
                return true;
            }
        } else if (integer) {
            std::uint64_t value = 0;
            if (std::from_chars(start, m_p, value).ec == std::errc()) {
                out = value;
                return true;
            }
        }
        double value = 0;
        if (std::from_chars(start, m_p, value).ec != std::errc())
            return false; // out of the range of a double: the parser's
        out = value;
        return true;
    }

    const char* m_p;
    const char* m_end;
    int m_depth = 0;
};

} // namespace

std::optional<nlohmann::ordered_json> readCompactJson(const char* begin, const char* end)
{
    OrderedJson document;
    if (!CompactReader(begin, end).read(document))
        return std::nullopt;
    return document;
}

nlohmann::ordered_json parseStoredJson(const std::string& text)
{
    return parseStoredJson(text.data(), text.data() + text.size());
}

nlohmann::ordered_json parseStoredJson(const char* begin, const char* end)
{
    if (auto document = readCompactJson(begin, end))
        return std::move(*document);
    return parseBoundedJson(begin, end);
}
