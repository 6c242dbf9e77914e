#include "base/errors.h"
#include "model/purchase_fixture.h"
#include "shop/purchase_link.h"
#include "shop/purchase_records.h"
#include "support/test_utils.h"

#include <QtTest>

using json = nlohmann::ordered_json;

class TestPurchaseRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tokenFromUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        QTest::newRow("link") << "zvrdl://0a1b2c/"
                              << "0a1b2c";
        QTest::newRow("no closing slash") << "zvrdl://0a1b2c"
                                          << "0a1b2";
        QTest::newRow("scheme only") << "zvrdl://"
                                     << "tokenre";
        QTest::newRow("empty") << ""
                               << "tokenre";
        QTest::newRow("nine characters") << "zvrdl://a"
                                         << "";
        QTest::newRow("comma") << "zvrdl://a,b/"
                               << "a%2Cb";
        QTest::newRow("blank") << "zvrdl://a b/"
                               << "a%20b";
        QTest::newRow("percent") << "zvrdl://50%/"
                                 << "50%25";
        QTest::newRow("query characters") << "zvrdl://a&b=c#d?/"
                                          << "a%26b%3Dc%23d%3F";
        QTest::newRow("inner slash and brackets") << "zvrdl://a/[b]/"
                                                  << "a%2F%5Bb%5D";
        QTest::newRow("unreserved stay") << "zvrdl://AZaz09-_.!~*'()/"
                                         << "AZaz09-_.!~*'()";
        QTest::newRow("utf-8, upper-case hex")
            << QString::fromUtf8("zvrdl://\xC3\xA9\xE2\x82\xAC/") << "%C3%A9%E2%82%AC";
        QTest::newRow("other scheme, same rule") << "http://xyzabc/"
                                                 << "yzabc";
        // The last character goes whole, even when it is outside the basic plane.
        QTest::newRow("last character a pair") << QString::fromUtf8("zvrdl://ab\xF0\x9F\x8E\xB5") << "ab";
        QTest::newRow("pair before the last")
            << QString::fromUtf8("zvrdl://\xF0\x9F\x8E\xB5/") << "%F0%9F%8E%B5";
    }
    void tokenFromUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, token);
        QCOMPARE(getTokenFromUrl(url), token);
    }

    void readsAReply()
    {
        const Token token = Token::fromJson(fixture().at(0));
        QCOMPARE(token.purchaseToken, QStringLiteral("0a1b2c"));
        QCOMPARE(token.purchase.size(), size_t(1));
        QCOMPARE(token.purchase[0].id, QStringLiteral("123"));
        QCOMPARE(token.purchase[0].samplingRate, qint64(96000));

        QCOMPARE(token.metadata.albums.size(), size_t(1));
        const Album& album = token.metadata.albums[0];
        QCOMPARE(album.releasedAt, qint64(1560000000));
        QCOMPARE(album.artists.size(), size_t(3));
        QCOMPARE(album.artists[1].name, QStringLiteral("Guest \"Y\""));
        QCOMPARE(album.genre.path, (std::vector<qint64>{1, 3}));
        QVERIFY(!album.image.thumbnail);
        QCOMPARE(album.goodies.at(0).originalUrl, QStringLiteral("https://cdn.example/o.pdf"));

        const Track& withGenre = token.metadata.tracks.at(0);
        QVERIFY(withGenre.genre);
        QVERIFY(withGenre.genre->path.empty());
        const Track& withoutGenre = token.metadata.tracks.at(1);
        QVERIFY(!withoutGenre.genre);
        QVERIFY(!withoutGenre.trackDisc);
        QVERIFY(!withoutGenre.composer.name);
        QCOMPARE(token.audios.at(0).trackToken, QStringLiteral("tt-501"));
    }

    void mapFormsKeepTheKeysInOrder()
    {
        const Token token = Token::fromJson(fixture().at(0));
        const json album = token.metadata.albums[0].toJson();
        QCOMPARE(keysOf(album), QStringList({"id", "upc", "title", "version", "released_at", "tracks_count",
                                             "zavro_id", "image", "artists", "genre", "goodies"}));
        QCOMPARE(keysOf(album["image"]), QStringList({"large", "small", "thumbnail"}));
        QCOMPARE(keysOf(album["genre"]), QStringList({"id", "name", "slug", "path"}));
        QCOMPARE(keysOf(album["goodies"][0]),
                 QStringList({"id", "file_format_id", "name", "description", "url", "original_url"}));
        QCOMPARE(keysOf(token.metadata.tracks[0].toJson()),
                 QStringList({"id", "isrc", "title", "version", "work", "track_disc", "track_position",
                              "album", "composer", "performer", "copyright", "genre", "uits"}));
        // A track without genre has no "genre" key at all.
        QCOMPARE(keysOf(token.metadata.tracks[1].toJson()),
                 QStringList({"id", "isrc", "title", "version", "work", "track_disc", "track_position",
                              "album", "composer", "performer", "copyright", "uits"}));
        QCOMPARE(keysOf(token.metadata.tracks[0].album.toJson()), QStringList({"id", "zavro_id"}));
        QCOMPARE(keysOf(token.purchase[0].toJson()),
                 QStringList({"channel_count", "type", "offer", "sampling_rate", "bit_depth", "id"}));
        QCOMPARE(token.purchase[0].toJson()["id"], json("123"));
        QCOMPARE(keysOf(token.audios[0].toJson()),
                 QStringList({"track_id", "purchase_offer", "mime_type", "url", "track_token"}));
        QCOMPARE(keysOf(token.toJson()),
                 QStringList({"purchase_token", "status", "purchase", "metadata", "audios"}));
        QCOMPARE(keysOf(token.metadata.toJson()), QStringList({"albums", "tracks"}));
    }

    void writtenMapsReadBackEqual()
    {
        const Token token = Token::fromJson(fixture().at(0));
        const Token again = Token::fromJson(json::parse(token.toJson().dump()));
        QVERIFY(again == token);
        // Written keys missing from the reply ("version" of the second track) come back as none.
        QVERIFY(!again.metadata.tracks[1].version);
        QVERIFY(Album::fromJson(token.metadata.albums[0].toJson()) == token.metadata.albums[0]);
        QVERIFY(Track::fromJson(token.metadata.tracks[1].toJson()) == token.metadata.tracks[1]);
    }

    void purchaseIdOfAnyKind_data()
    {
        QTest::addColumn<QString>("idJson");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << "123"
                                << "123";
        QTest::newRow("string") << "\"x-9\""
                                << "x-9";
        QTest::newRow("null") << "null"
                              << "null";
        QTest::newRow("missing") << ""
                                 << "null";
        QTest::newRow("fraction") << "1.5"
                                  << "1.5";
        QTest::newRow("bool") << "true"
                              << "true";
    }
    void purchaseIdOfAnyKind()
    {
        QFETCH(QString, idJson);
        QFETCH(QString, text);
        json map = {{"type", "album"}};
        if (!idJson.isEmpty())
            map["id"] = json::parse(idJson.toStdString());
        const Purchase p = Purchase::fromJson(map);
        QCOMPARE(p.id, text);
        QVERIFY(Purchase::fromJson(p.toJson()) == p);
    }

    void readerFailuresNameTheKey_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value"); // JSON text; empty removes the key
        QTest::addColumn<QString>("path");
        QTest::newRow("text holds a number") << "/status"
                                             << "5"
                                             << "status";
        QTest::newRow("text holds a bool") << "/metadata/albums/0/title"
                                           << "true"
                                           << "metadata.albums[0].title";
        QTest::newRow("integer written 12.0") << "/metadata/albums/0/tracks_count"
                                              << "12.0"
                                              << "metadata.albums[0].tracks_count";
        QTest::newRow("integer written 1e2") << "/metadata/albums/0/zavro_id"
                                             << "1e2"
                                             << "metadata.albums[0].zavro_id";
        QTest::newRow("integer as text") << "/purchase/0/bit_depth"
                                         << "\"24\""
                                         << "purchase[0].bit_depth";
        QTest::newRow("missing metadata") << "/metadata"
                                          << ""
                                          << "metadata";
        QTest::newRow("null purchase") << "/purchase"
                                       << "null"
                                       << "purchase";
        QTest::newRow("audios an object") << "/audios"
                                          << "{}"
                                          << "audios";
        QTest::newRow("missing artists") << "/metadata/albums/0/artists"
                                         << ""
                                         << "metadata.albums[0].artists";
        QTest::newRow("artist not an object") << "/metadata/albums/0/artists/0"
                                              << "\"A\""
                                              << "metadata.albums[0].artists[0]";
        QTest::newRow("image an array") << "/metadata/albums/0/image"
                                        << "[]"
                                        << "metadata.albums[0].image";
        QTest::newRow("missing genre of album") << "/metadata/albums/0/genre"
                                                << ""
                                                << "metadata.albums[0].genre";
        QTest::newRow("genre path of fractions") << "/metadata/albums/0/genre/path/1"
                                                 << "3.5"
                                                 << "metadata.albums[0].genre.path[1]";
        QTest::newRow("genre path null") << "/metadata/albums/0/genre/path"
                                         << "null"
                                         << "metadata.albums[0].genre.path";
        QTest::newRow("track genre null") << "/metadata/tracks/0/genre"
                                          << "null"
                                          << "metadata.tracks[0].genre";
        QTest::newRow("track genre text") << "/metadata/tracks/0/genre"
                                          << "\"Jazz\""
                                          << "metadata.tracks[0].genre";
        QTest::newRow("track album null") << "/metadata/tracks/1/album"
                                          << "null"
                                          << "metadata.tracks[1].album";
        QTest::newRow("missing performer") << "/metadata/tracks/1/performer"
                                           << ""
                                           << "metadata.tracks[1].performer";
        QTest::newRow("goodie url a number") << "/metadata/albums/0/goodies/0/url"
                                             << "7"
                                             << "metadata.albums[0].goodies[0].url";
        QTest::newRow("audio not an object") << "/audios/0"
                                             << "3"
                                             << "audios[0]";
    }
    void readerFailuresNameTheKey()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(QString, path);
        json token = fixture().at(0);
        const json::json_pointer ptr(pointer.toStdString());
        if (value.isEmpty())
            token[ptr.parent_pointer()].erase(ptr.back());
        else
            token[ptr] = json::parse(value.toStdString());
        try {
            Token::fromJson(token);
            QFAIL("the reader accepted the damaged reply");
        } catch (const FormatError& e) {
            QVERIFY2(e.message().startsWith(path + QLatin1Char(' ')), qPrintable(e.message()));
        }
    }

    void emptyArtistsAndExtraKeysAreFine()
    {
        json album = fixture().at(0)["metadata"]["albums"][0];
        album["artists"] = json::array();
        album["unknown_key"] = {{"nested", 1}};
        const Album a = Album::fromJson(album);
        QVERIFY(a.artists.empty());
        QVERIFY(!a.toJson().contains("unknown_key"));
    }
};

QTEST_GUILESS_MAIN(TestPurchaseRecords)
#include "test_purchase_records.moc"
