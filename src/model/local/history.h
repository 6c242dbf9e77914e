#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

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
