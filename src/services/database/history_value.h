#pragma once

#include "core/storage/local_store.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One album's stored text. The form it takes inside the store file (escaped once for the
// array text, once for the history text and once for the file) is made on first use, on the
// writer thread, and kept: an album that does not change is never escaped again.
class AlbumText
{
public:
    explicit AlbumText(std::string text) : m_text(std::move(text)) {}
    const std::string& text() const { return m_text; }
    const std::string& fileForm() const;

private:
    std::string m_text;
    mutable std::once_flag m_once;
    mutable std::string m_fileForm;
};

// The value under "history": {"albums": TEXT} where TEXT is the JSON text of the array of the
// album texts. Each level is a JSON string holding JSON text, so the file holds an album's text
// escaped three times; that part is the album's, and a write only joins the parts.
class HistoryValue : public StoreValue
{
public:
    explicit HistoryValue(std::vector<std::shared_ptr<const AlbumText>> albums) : m_albums(std::move(albums))
    {
    }
    std::string text() const override;
    void appendLiteral(StoreSink& out) const override;
    const std::vector<std::shared_ptr<const AlbumText>>& albums() const { return m_albums; }

private:
    std::vector<std::shared_ptr<const AlbumText>> m_albums;
};
