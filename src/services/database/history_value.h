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
    // `fileForm` lies in the bytes `file` keeps, and was read as text escaped three times;
    // `settledFolder` is the folder of an album its reading found settled.
    AlbumText(std::string_view fileForm, std::shared_ptr<const StoreValue> file,
              std::optional<QString> settledFolder = std::nullopt)
        : m_file(std::move(file)), m_stored(fileForm), m_settled(std::move(settledFolder))
    {
    }
    const std::string& text() const;
    std::string_view fileForm() const;
    // The download folder when the album is known settled (see isSettledAlbum()): found for an
    // album made from its text, told for one read from the file.
    std::optional<QString> settledFolder() const;

private:
    mutable std::string m_text;
    std::shared_ptr<const StoreValue> m_file;
    std::string_view m_stored;
    std::optional<QString> m_settled;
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
    // Each album's part and what is known of it (see historyLayout()).
    std::string layout() const override;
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

// What a history literal of these albums records of its form for its next reader: each album's
// part's size, and the download folder of an album known settled. A long history is then cut
// without a search, and its settled albums are known without a walk.
std::string historyLayout(const std::vector<std::shared_ptr<const AlbumText>>& albums);
// The same of albums' parts told by their sizes and folders.
struct LaidOutAlbum
{
    std::size_t size = 0;
    std::optional<QString> settledFolder;
};
std::string historyLayout(const std::vector<LaidOutAlbum>& albums);
// albumFileForms() as `layout` tells it, with each album's folder in `settled` when the layout
// tells it settled: none when the layout does not fit the literal (its albums' sizes, and the
// quotes around each album not told settled). To be given only a layout recorded for the very
// literal, as a seal that holds does.
std::optional<std::vector<std::string_view>> albumFileFormsLaidOut(std::string_view literal, std::string_view layout,
                                                                   std::vector<std::optional<QString>>* settled);
