#include "services/database/settled_album.h"

#include "core/bounded_json.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kStateKey = "currentState";
constexpr std::string_view kFolderKey = "downloadFolder";
constexpr std::string_view kFinished = "ProductState.finished";

bool hasEnded(std::string_view state)
{
    return state == kFinished || state == "ProductState.canceled" || state == "ProductState.error";
}

// Escaping doubles each backslash and puts one before each quote, at each of the three levels:
// a quote of the album's text is preceded in the file by 7 + 8n backslashes, n being the
// backslashes of the text before it, and any other character by 8n. A quote of the text after an
// even n delimits one of its strings; after an odd n it is a quote inside one.
constexpr std::size_t kDelimiter = 7;

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The escapes inside a piece of one string of the text, [p, end) of the part, that holds no
// quote: each run of backslashes must stand for whole backslashes of the text, and an odd number
// of them escape what a JSON string may escape. A \u escape of a surrogate is left to the reading
// of the whole text, which pairs them.
bool escapesValid(const char* p, const char* end)
{
    for (;;) {
        p = static_cast<const char*>(std::memchr(p, '\\', std::size_t(end - p)));
        if (!p)
            return true;
        const char* run = p;
        while (p != end && *p == '\\')
            ++p;
        const std::size_t count = std::size_t(p - run);
        if (count % 8 != 0)
            return false; // an escape of an outer level
        if ((count / 8) % 2 == 0)
            continue;
        if (p == end)
            return false;
        switch (*p) {
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            break;
        case 'u':
            if (end - p < 5 || !isHex(p[1]) || !isHex(p[2]) || !isHex(p[3]) || !isHex(p[4]) ||
                ((p[1] == 'd' || p[1] == 'D') && !(p[2] >= '0' && p[2] <= '7')))
                return false;
            break;
        default:
            return false;
        }
    }
}

} // namespace

bool isSettledAlbum(std::string_view text, QString& folder)
{
    constexpr std::string_view stateKey = R"("currentState")";
    constexpr std::string_view folderKey = R"("downloadFolder")";
    constexpr std::string_view finished = R"("ProductState.finished")";
    const char* p = text.data();
    const char* end = p + text.size();
    int depth = 0;
    bool albumFinished = false;
    while (p != end) {
        const char c = *p;
        if (c != '"') {
            if (c == '{' || c == '[') {
                if (++depth > kMaxJsonNesting)
                    return false;
            } else if (c == '}' || c == ']') {
                --depth;
            }
            ++p;
            continue;
        }
        const char* after = skipJsonString(p, end);
        if (!after)
            return false;
        const std::string_view literal(p, std::size_t(after - p));
        p = after;
        if (p == end || *p != ':')
            continue; // a value, or the text's end
        ++p;
        if (literal == stateKey) {
            const char* valueEnd = skipJsonString(p, end);
            if (!valueEnd)
                return false;
            const std::string_view state(p, std::size_t(valueEnd - p));
            if (depth == 1) {
                if (state != finished)
                    return false;
                albumFinished = true;
            } else if (state != finished && state != R"("ProductState.canceled")" &&
                       state != R"("ProductState.error")") {
                return false;
            }
            p = valueEnd;
        } else if (literal == folderKey && depth == 1 && p != end && *p == '"') {
            std::string value;
            p = readJsonString(p, end, value);
            if (!p)
                return false;
            folder = QString::fromStdString(value);
        }
    }
    return albumFinished && depth == 0;
}

namespace {

// The walk of an album's part. Closed, [begin, end) is the part: the part's end when the album is
// settled. Open, [begin, end) runs on past the part, which ends where the album's text does, right
// before the three backslashes and the quote that close the album in the file: that end when the
// album is settled and closed there. Null otherwise. Up to the part's end both walks take the same
// steps, so an open walk says "settled" only where a closed one over the part it found would.
template <bool Open> const char* walkAlbumPart(const char* begin, const char* end, QString& folder)
{
    constexpr std::string_view delimiterRun("\\\\\\\\\\\\\\", kDelimiter);
    constexpr std::string_view albumClose = R"(\\\")";
    const char* p = begin;
    int depth = 0;
    bool albumFinished = false;
    // A key read whose string value comes next.
    enum class Pending { none, state, folder } pending = Pending::none;
    for (;;) {
        // Outside the text's strings: its structure, and no backslash but a delimiter's (or, open,
        // the album's close).
        const auto* quote = findQuote(p, end);
        const char* segmentEnd =
            !quote ? end
            : Open ? quote - backslashesBefore(quote, p)
                   : quote - std::min<std::size_t>(kDelimiter, std::size_t(quote - p));
        for (; p != segmentEnd; ++p) {
            const char c = *p;
            if (c == '{' || c == '[') {
                if (++depth > kMaxJsonNesting)
                    return nullptr;
            } else if (c == '}' || c == ']') {
                --depth;
                if (Open && depth == 0) {
                    // The text ends here: settled when the file closes the album right after.
                    const std::string_view after(p + 1, std::size_t(end - p - 1));
                    return albumFinished && after.starts_with(albumClose) ? p + 1 : nullptr;
                }
            } else if (c == '\\') {
                return nullptr;
            }
        }
        if (!quote)
            break;
        // Open, the segment ended at the run before the quote, which then is quote - p long: the
        // place before p is a quote, a colon or the part's start.
        if (std::size_t(quote - p) != kDelimiter || (!Open && backslashesBefore(quote, begin) != kDelimiter))
            return nullptr;
        // A string of the text: up to the next quote after an even number of its backslashes.
        // The run before each of its quotes stands for whole backslashes of the text, the last
        // escaping the quote when they are odd; what lies between the runs is checked on the way.
        const char* start = quote + 1;
        const char* close = nullptr;
        for (const char* from = start; !close;) {
            const auto* q = findQuote(from, end);
            if (!q)
                return nullptr;
            const std::size_t count = backslashesBefore(q, start);
            if (count % 8 != kDelimiter || !escapesValid(from, q - count))
                return nullptr;
            if ((count / 8) % 2 == 0)
                close = q - kDelimiter;
            from = q + 1;
        }
        const std::string_view string(start, std::size_t(close - start));
        p = close + kDelimiter + 1;
        if (pending == Pending::state) {
            if (depth == 1) {
                if (string != kFinished)
                    return nullptr;
                albumFinished = true;
            } else if (!hasEnded(string)) {
                return nullptr;
            }
        } else if (pending == Pending::folder) {
            std::string once(string.size(), '\0'), text(string.size(), '\0');
            const char* onceEnd = readThriceEscapedText(string.data(), close, once.data());
            const char* textEnd = onceEnd ? readJsonStringText(once.data(), onceEnd, text.data()) : nullptr;
            if (!textEnd)
                return nullptr;
            folder = QString::fromUtf8(text.data(), textEnd - text.data());
        }
        if (pending != Pending::none) {
            pending = Pending::none;
            continue; // a key's value, read as one
        }
        if (p == end || *p != ':')
            continue;
        ++p;
        const bool stringValue = std::size_t(end - p) > kDelimiter && p[kDelimiter] == '"' &&
                                 std::string_view(p, kDelimiter) == delimiterRun;
        if (string == kStateKey) {
            if (!stringValue)
                return nullptr;
            pending = Pending::state;
        } else if (string == kFolderKey && depth == 1 && stringValue) {
            pending = Pending::folder;
        }
    }
    return !Open && albumFinished && depth == 0 ? end : nullptr;
}

} // namespace

bool isSettledAlbumPart(std::string_view part, QString& folder)
{
    return walkAlbumPart<false>(part.data(), part.data() + part.size(), folder) != nullptr;
}

const char* settledAlbumPartEnd(const char* begin, const char* end, QString& folder)
{
    return walkAlbumPart<true>(begin, end, folder);
}
