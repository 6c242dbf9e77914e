#pragma once

#include "storage/local_store.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The stored form of the download queue. When saving, `albums` holds the JSON text of the
// array of album texts; when reading, it holds the whole stored history text
// ({"albums":"[\"{...}\", ...]"}). Each level is a JSON string holding JSON text.
struct History
{
    std::optional<QString> albums;

    static History fromAlbumTexts(const QStringList& albumTexts);
    nlohmann::ordered_json toMap() const;
    QString toJson() const;
    // The album texts of a stored history; fails with FormatError on a wrong shape.
    QStringList toAlbumTexts() const;
};

class JsonArray;

// The one reader of a stored history text: the album texts, in order, each element of the array
// a text; none for an empty history ("null", or a missing or null "albums"). Fails with
// FormatError on a wrong shape (not an object, "albums" not a text, an element not a text).
std::shared_ptr<const JsonArray> readHistoryText(const std::string& stored);

// An album's text as the history's part of the store file holds it (see AlbumText).
std::string albumPart(std::string_view text);

// One album of the history as the store file holds it: its text escaped once for the array,
// once for the history text and once for the file. Made once and kept while the album does not
// change, so that a write of a long history only joins the albums' parts.
class AlbumText
{
public:
    // The part is made on first use, on the writer thread.
    static std::shared_ptr<const AlbumText> fromText(std::string text);
    // The part is made now (on the thread that reads the history).
    static std::shared_ptr<const AlbumText> fromRead(std::string_view text);
    const std::string& part() const;

private:
    mutable std::string m_text;
    mutable std::string m_part;
    mutable std::once_flag m_once;
};

// The history as read, while its albums are being built: written, should the store be written
// meanwhile, from the album texts read, whose file text the store then no longer needs to hold.
class ReadHistoryValue : public StoreValue
{
public:
    explicit ReadHistoryValue(std::shared_ptr<const JsonArray> albums) : m_albums(std::move(albums)) {}
    void appendLiteral(StoreSink& out) const override;

private:
    std::shared_ptr<const JsonArray> m_albums;
};

// The value under "history": {"albums": TEXT} where TEXT is the JSON text of the array of the
// album texts.
class HistoryValue : public StoreValue
{
public:
    explicit HistoryValue(std::vector<std::shared_ptr<const AlbumText>> albums) : m_albums(std::move(albums))
    {
    }
    void appendLiteral(StoreSink& out) const override;
    const std::vector<std::shared_ptr<const AlbumText>>& albums() const { return m_albums; }

private:
    std::vector<std::shared_ptr<const AlbumText>> m_albums;
};
