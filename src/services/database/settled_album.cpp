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

bool isSettledAlbumPart(std::string_view part, QString& folder)
{
    constexpr std::string_view delimiterRun("\\\\\\\\\\\\\\", kDelimiter);
    const char* p = part.data();
    const char* end = p + part.size();
    int depth = 0;
    bool albumFinished = false;
    // A key read whose string value comes next.
    enum class Pending { none, state, folder } pending = Pending::none;
    for (;;) {
        // Outside the text's strings: its structure, and no backslash but a delimiter's.
        const auto* quote = findQuote(p, end);
        const char* segmentEnd =
            quote ? quote - std::min<std::size_t>(kDelimiter, std::size_t(quote - p)) : end;
        for (; p != segmentEnd; ++p) {
            const char c = *p;
            if (c == '{' || c == '[') {
                if (++depth > kMaxJsonNesting)
                    return false;
            } else if (c == '}' || c == ']') {
                --depth;
            } else if (c == '\\') {
                return false;
            }
        }
        if (!quote)
            break;
        if (std::size_t(quote - p) != kDelimiter || backslashesBefore(quote, part.data()) != kDelimiter)
            return false;
        // A string of the text: up to the next quote after an even number of its backslashes.
        // The run before each of its quotes stands for whole backslashes of the text, the last
        // escaping the quote when they are odd; what lies between the runs is checked on the way.
        const char* start = quote + 1;
        const char* close = nullptr;
        for (const char* from = start; !close;) {
            const auto* q = findQuote(from, end);
            if (!q)
                return false;
            const std::size_t count = backslashesBefore(q, start);
            if (count % 8 != kDelimiter || !escapesValid(from, q - count))
                return false;
            if ((count / 8) % 2 == 0)
                close = q - kDelimiter;
            from = q + 1;
        }
        const std::string_view string(start, std::size_t(close - start));
        p = close + kDelimiter + 1;
        if (pending == Pending::state) {
            if (depth == 1) {
                if (string != kFinished)
                    return false;
                albumFinished = true;
            } else if (!hasEnded(string)) {
                return false;
            }
        } else if (pending == Pending::folder) {
            std::string once(string.size(), '\0'), text(string.size(), '\0');
            const char* onceEnd = readThriceEscapedText(string.data(), close, once.data());
            const char* textEnd = onceEnd ? readJsonStringText(once.data(), onceEnd, text.data()) : nullptr;
            if (!textEnd)
                return false;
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
                return false;
            pending = Pending::state;
        } else if (string == kFolderKey && depth == 1 && stringValue) {
            pending = Pending::folder;
        }
    }
    return albumFinished && depth == 0;
}
