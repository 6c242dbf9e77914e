/*
 * Counts brackets in a JSON text before parsing it, so the parser is given only text within the
 * nesting limit, and reports failure by a discarded value, not an exception.
 */
#include "base/bounded_json.h"

bool jsonNestingWithin(const char* begin, const char* end, int limit)
{
    int depth = 0;
    bool inString = false;
    for (const char* p = begin; p != end; ++p) {
        const char c = *p;
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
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
            // With a limit of 2, "[[1]]" passes and "[[[" fails at its third bracket.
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
    // Unbalanced text can pass too; rejecting it is left to the parser.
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
