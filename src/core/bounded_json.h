#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Nesting deeper than this is refused wherever JSON comes from outside the process (the store
// file, the store's replies, the update manifest): the parser copes with any depth, but
// serialising or comparing such a value recurses once per level and overflows the stack.
constexpr int kMaxJsonNesting = 64;

// True when no array or object of the JSON text lies deeper than `limit` levels. Strings are
// skipped, so brackets inside them do not count.
bool jsonNestingWithin(const char* begin, const char* end, int limit = kMaxJsonNesting);

// Parses JSON text that must not nest deeper than kMaxJsonNesting: a discarded value when the
// text is not JSON or nests too deep.
nlohmann::ordered_json parseBoundedJson(const char* begin, const char* end);
nlohmann::ordered_json parseBoundedJson(const std::string& text);

// Fast readers for the store's nested texts, which are JSON strings holding JSON text, tens of
// megabytes deep. They accept only what the JSON parser accepts, and give what it gives; a text
// of another form (white space, values that are not strings, a repeated key) gives none, and is
// then for the full parser to read.

// Length of the well-formed UTF-8 sequence of two to four bytes at `p`, 0 when there is none.
int utf8SequenceLength(const char* p, const char* end);

// Asks the system to back a large buffer not touched yet with large pages where it can: a long
// history is tens of megabytes, and one fault per 4 KiB page cost more than reading it.
void preferLargePages(char* data, std::size_t size);

// Reads the JSON string literal at `p` (its opening quote), appending its unescaped text to
// `out`: the position after the closing quote, or nullptr where the parser would refuse it
// (raw control characters, unknown escapes, lone surrogates, invalid UTF-8).
const char* readJsonString(const char* p, const char* end, std::string& out);

// The end of the run of bytes from `p` that no escaping of a JSON string touches: printable
// ASCII other than the quote and the backslash.
inline const char* plainRunEnd(const char* p, const char* end)
{
    while (p != end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
            break;
        ++p;
    }
    return p;
}
// The first quote in [p, end), or nullptr. The texts escaped several times that the history is
// made of hold one every few bytes, where a call of memchr costs more than the search itself.
inline const char* findQuote(const char* p, const char* end)
{
#if defined(__SSE2__)
    // The walks over a long history find quotes every few bytes through tens of megabytes, and
    // the processor's own look-ahead did not keep up with them: they waited on memory three
    // quarters of the time.
    __builtin_prefetch(p + 2048);
    const __m128i quote = _mm_set1_epi8('"');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)))
            return p + __builtin_ctz(unsigned(found));
    }
#endif
    for (; p != end; ++p) {
        if (*p == '"')
            return p;
    }
    return nullptr;
}

// How many backslashes directly precede `at`, looking back no further than `start`: whether a
// quote is escaped, and at which level of a text escaped several times, is told by their number.
inline std::size_t backslashesBefore(const char* at, const char* start)
{
    std::size_t count = 0;
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes at a time: in a text escaped three times most quotes follow seven of them.
    for (; at - start >= 8; at -= 8, count += 8) {
        std::uint64_t word;
        std::memcpy(&word, at - 8, 8);
        // Zero bytes where the backslashes are; the byte right before `at` is the highest.
        if (const std::uint64_t others = word ^ 0x5c5c5c5c5c5c5c5cULL)
            return count + std::size_t(__builtin_clzll(others)) / 8;
    }
#endif
    const char* run = at;
    while (run != start && run[-1] == '\\')
        --run;
    return count + std::size_t(at - run);
}

// Unescapes the inside of a literal (without its quotes) into `out`, which has room for
// end - begin bytes: the end of what it wrote, or nullptr where readJsonString would refuse the
// literal, or at a quote no escape takes.
char* readJsonStringText(const char* begin, const char* end, char* out);
// The same for text escaped three times (the inside of a literal whose text is a literal whose
// text is one), in one pass; nullptr also for escapes other than of quotes and backslashes at
// the outer levels, which readJsonStringText reads a level at a time.
char* readThriceEscapedText(const char* begin, const char* end, char* out);
// The position after the JSON string literal at `p`, as readJsonString gives it, without
// unescaping the text: nullptr where readJsonString refuses it.
const char* skipJsonString(const char* p, const char* end);

// The members of a compact object whose every value is a string: {"a":"x","b":"y"}.
std::optional<std::vector<std::pair<std::string, std::string>>> readStringObject(const char* begin,
                                                                                 const char* end);
// The same, with each value left as the literal it is in the text (quotes included), checked
// but not unescaped.
std::optional<std::vector<std::pair<std::string, std::string_view>>>
readStringObjectLiterals(const char* begin, const char* end);
// The items of a compact array of strings: ["x","y"].
std::optional<std::vector<std::string>> readStringArray(const char* begin, const char* end);

// The document of a compact JSON text (no white space, as the program writes it), built as
// the parser builds it but several times faster; none when the text is not of that form or the
// parser would refuse it. Nests no deeper than kMaxJsonNesting.
std::optional<nlohmann::ordered_json> readCompactJson(const char* begin, const char* end);
// A text the program stored: the fast road when it is compact, else parseBoundedJson.
nlohmann::ordered_json parseStoredJson(const std::string& text);
nlohmann::ordered_json parseStoredJson(const char* begin, const char* end);
