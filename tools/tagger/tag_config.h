#pragma once

#include <map>
#include <string>

// The tag file: one `key="value"` line per tag. The value is what lies between the first
// double quote after "=" and the last double quote of the line, so values may hold quotes.
struct TagConfig
{
    std::map<std::string, std::string> values; // UTF-8

    // The value of a key, or "" when absent.
    std::string get(const std::string& key) const;

    // Fails on a line that is not `key="value"` or on a key given twice, so that a damaged
    // file cannot slip in a second picture or title.
    static bool parse(const std::string& text, TagConfig& config, std::string& error);
};
