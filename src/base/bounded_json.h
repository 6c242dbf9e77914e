#pragma once

#include <nlohmann/json.hpp>
#include <string>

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
