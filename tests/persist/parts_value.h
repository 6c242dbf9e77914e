#pragma once

#include "core/storage/local_store.h"

#include <memory>
#include <string>
#include <vector>

using Part = std::shared_ptr<const std::string>;

// A store value made of parts that the values written after it share while they do not change,
// as the history shares its albums. Parts hold plain letters, so the literal is the text in quotes.
class PartsValue : public StoreValue
{
public:
    explicit PartsValue(std::vector<Part> parts) : m_parts(std::move(parts)) {}
    std::string text() const override
    {
        std::string text;
        for (const auto& part : m_parts)
            text += *part;
        return text;
    }
    void appendLiteral(StoreSink& out) const override
    {
        out += '"';
        for (const auto& part : m_parts)
            out += *part;
        out += '"';
    }
    std::size_t literalSize() const override
    {
        std::size_t size = 2;
        for (const auto& part : m_parts)
            size += part->size();
        return size;
    }
    std::size_t sharedPrefix(const StoreValue& older) const override
    {
        const auto* other = dynamic_cast<const PartsValue*>(&older);
        if (!other)
            return 0;
        std::size_t shared = 1;
        std::size_t i = 0;
        for (; i < m_parts.size() && i < other->m_parts.size() && m_parts[i] == other->m_parts[i]; ++i)
            shared += m_parts[i]->size();
        return i == m_parts.size() && i == other->m_parts.size() ? shared + 1 : shared;
    }

private:
    std::vector<Part> m_parts;
};

// The states the store goes through in the kill test: state n holds albums 0 to 1 + n % 5 under
// "history", each of its own letter, and n itself under "state". From one write to the next the
// history grows or shrinks, and from a state to the one two writes later (what the backup holds)
// it shares most of its albums, or too few: both kinds of write get killed.
struct KillTestStates
{
    static constexpr std::size_t albumSize = 300000;
    std::vector<Part> albums;

    std::shared_ptr<PartsValue> history(int n)
    {
        const int count = 2 + n % 5;
        while (int(albums.size()) < count)
            albums.push_back(std::make_shared<const std::string>(albumSize, char('a' + albums.size())));
        return std::make_shared<PartsValue>(std::vector<Part>(albums.begin(), albums.begin() + count));
    }
};
