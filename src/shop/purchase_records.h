#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The records of the store's purchase reply. Album and Track live on inside the history, so
// their keys and key order are a stored format as well as the wire format.
//
// fromJson reads strictly and raises FormatError naming the key path; `path` is where the
// object sits in the reply ("metadata.albums[0]"). toJson gives the map form: the keys of the
// record in this order, none as null, so that fromJson(toJson()) gives an equal record.

using OrderedJson = nlohmann::ordered_json;

struct Image
{
    std::optional<QString> large;
    std::optional<QString> small;
    std::optional<QString> thumbnail;

    static Image fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const Image&) const = default;
};

// A person's name: album artists, composers and performers.
struct Composer
{
    std::optional<QString> name;

    static Composer fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const Composer&) const = default;
};

struct Genre
{
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> slug;
    std::vector<qint64> path; // genre ids, root first

    static Genre fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const Genre&) const = default;
};

struct Goodie
{
    std::optional<qint64> id;
    std::optional<qint64> fileFormatId;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> url;
    std::optional<QString> originalUrl;

    static Goodie fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const Goodie&) const = default;
};

struct Album
{
    std::optional<QString> id;
    std::optional<QString> upc;
    std::optional<QString> title;
    std::optional<QString> version;
    std::optional<qint64> releasedAt; // seconds since 1970 UTC
    std::optional<qint64> tracksCount;
    std::optional<qint64> zavroId;
    Image image;
    std::vector<Composer> artists;
    Genre genre;
    std::vector<Goodie> goodies;

    static Album fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const Album&) const = default;
};

// The album reference inside a track.
struct TrackAlbum
{
    std::optional<QString> id;
    std::optional<qint64> zavroId;

    static TrackAlbum fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const TrackAlbum&) const = default;
};

struct Track
{
    std::optional<qint64> id;
    std::optional<QString> isrc;
    std::optional<QString> title;
    std::optional<QString> version;
    std::optional<QString> work;
    std::optional<qint64> trackDisc;
    std::optional<qint64> trackPosition;
    TrackAlbum album;
    Composer composer;
    Composer performer;
    std::optional<QString> copyright;
    std::optional<Genre> genre; // absent key: none; a present key must hold an object
    std::optional<QString> uits;

    static Track fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const Track&) const = default;
};

struct Audio
{
    std::optional<qint64> trackId;
    std::optional<QString> purchaseOffer;
    std::optional<QString> mimeType;
    std::optional<QString> url;
    std::optional<QString> trackToken;

    static Audio fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const Audio&) const = default;
};

struct Purchase
{
    std::optional<qint64> channelCount;
    std::optional<QString> type;
    std::optional<QString> offer;
    std::optional<qint64> samplingRate;
    std::optional<qint64> bitDepth;
    QString id = QStringLiteral("null"); // any JSON value in its text form; 'null' when missing

    static Purchase fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const Purchase&) const = default;
};

struct Metadata
{
    std::vector<Album> albums;
    std::vector<Track> tracks;

    static Metadata fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const Metadata&) const = default;
};

// The reply for one purchase token; the purchase reply is an array of these.
struct Token
{
    std::optional<QString> purchaseToken;
    std::optional<QString> status;
    std::vector<Purchase> purchase;
    Metadata metadata;
    std::vector<Audio> audios;

    static Token fromJson(const OrderedJson& map, const QString& path = {});
    OrderedJson toJson() const;
    bool operator==(const Token&) const = default;
};
