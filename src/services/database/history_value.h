#pragma once

#include "core/storage/local_store.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One album's stored text. The form it takes inside the store file (escaped once for the
// array text, once for the history text and once for the file) is made on first use, on the
// writer thread, and kept: an album that does not change is never escaped again. An album read
// from the file keeps that form where it was read, and its text is unescaped only if asked for.
class AlbumText
{
public:
    explicit AlbumText(std::string text) : m_text(std::move(text)) {}
    // `fileForm` lies in the bytes `file` keeps, and was read as text escaped three times.
    AlbumText(std::string_view fileForm, std::shared_ptr<const StoreValue> file)
        : m_file(std::move(file)), m_stored(fileForm)
    {
    }
    const std::string& text() const;
    std::string_view fileForm() const;

private:
    mutable std::string m_text;
    std::shared_ptr<const StoreValue> m_file;
    std::string_view m_stored;
    mutable std::once_flag m_once;
    mutable std::string m_fileForm;
};

// Reads albums' parts of the file back to their texts, in buffers kept from one album to the
// next: a fresh buffer per level and album cost more in page faults than the unescaping did.
class AlbumPartReader
{
public:
    // The album's text, valid until the next read; none when the part is not text escaped three
    // times.
    std::optional<std::string_view> read(std::string_view part);

private:
    std::vector<char> m_once;
    std::vector<char> m_twice;
    std::vector<char> m_text;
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
    std::size_t literalSize() const override;
    // Up to the first album that is not the older value's, or not where the file read holds it.
    std::size_t sharedPrefix(const StoreValue& older) const override;
    const std::vector<std::shared_ptr<const AlbumText>>& albums() const { return m_albums; }

private:
    std::vector<std::shared_ptr<const AlbumText>> m_albums;
};

// The albums' parts of a history literal (quotes included) in the form HistoryValue writes,
// left where they lie in it, each still escaped three times; none when the literal has another
// form. The parts are found, not checked: each must still be read as text escaped three times.
// With `settled`, each album is walked as it is cut (settledAlbumPartEnd) and gets there the
// download folder of an album found settled, or none (which isSettledAlbumPart may still find so).
std::optional<std::vector<std::string_view>> albumFileForms(std::string_view literal,
                                                            std::vector<std::optional<QString>>* settled = nullptr);
