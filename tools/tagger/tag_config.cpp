/*
 * Turns the text of a tag file into a key and value map and looks values up in it. Parsing stops
 * at the first bad line with a message, and entries read before that line stay in the config.
 */
#include "tag_config.h"

#include <sstream>

std::string TagConfig::get(const std::string& key) const
{
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

namespace {

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

} // namespace

bool TagConfig::parse(const std::string& text, TagConfig& config, std::string& error)
{
    std::string body = text;
    if (body.rfind("\xEF\xBB\xBF", 0) == 0) // a byte-order mark from an editor
        body.erase(0, 3);
    std::istringstream in(body);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline splits at the line feed only, so a file with Windows line ends leaves a carriage
        // return here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (trimmed(line).empty())
            continue;
        const auto eq = line.find('=');
        const auto open = eq == std::string::npos ? std::string::npos : line.find('"', eq + 1);
        const auto close = line.rfind('"');
        // A line with a single quote finds it from both ends, so close equals open and the line is
        // refused.
        if (open == std::string::npos || close == std::string::npos || close <= open) {
            error = "line " + std::to_string(number) + " is not key=\"value\"";
            return false;
        }
        const std::string key = trimmed(line.substr(0, eq));
        if (key.empty()) {
            error = "line " + std::to_string(number) + " has no key";
            return false;
        }
        // For title="A "B" C" the value is A "B" C, untrimmed. emplace does not overwrite, so a
        // repeated key shows as false.
        if (!config.values.emplace(key, line.substr(open + 1, close - open - 1)).second) {
            error = "key \"" + key + "\" is given twice";
            return false;
        }
    }
    return true;
}
