#include "services/database/history_value.h"

namespace {

std::string escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    appendJsonEscaped(out, text);
    return out;
}

} // namespace

const std::string& AlbumText::fileForm() const
{
    std::call_once(m_once, [this] { m_fileForm = escaped(escaped(escaped(m_text))); });
    return m_fileForm;
}

std::string HistoryValue::text() const
{
    std::string array = "[";
    for (const auto& album : m_albums) {
        if (array.size() > 1)
            array += ',';
        array += '"';
        appendJsonEscaped(array, album->text());
        array += '"';
    }
    array += ']';
    std::string history = "{\"albums\":\"";
    appendJsonEscaped(history, array);
    history += "\"}";
    return history;
}

void HistoryValue::appendLiteral(StoreSink& out) const
{
    // Escaping maps each character on its own, so the escaped whole is the escaped parts
    // joined: a quote of the array text appears twice escaped (\\\"), an album three times.
    out += R"("{\"albums\":\"[)";
    bool first = true;
    for (const auto& album : m_albums) {
        out += first ? R"(\\\")" : R"(,\\\")";
        first = false;
        out += album->fileForm();
        out += R"(\\\")";
    }
    out += R"(]\"}")";
}
