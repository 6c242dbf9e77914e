/*
 * Pins how album and track models are made from a purchase record, written to JSON maps and read
 * back. buildAlbum parses the fixture and creates the models; fullySetAlbum starts from its album
 * and moves further fields off their defaults for the map tests. Creation runs on a clock set by
 * hand, because the album id holds the time. The remaining tests fill small models directly to
 * check quality texts, disc filtering, paths and state names.
 */
#include "base/errors.h"
#include "model/album_model.h"
#include "purchase_fixture.h"
#include "support/test_utils.h"

#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

constexpr qint64 kNowMs = 1'700'000'000'000; // 2023-11-14

// Keeps the parsed token beside the album made from it, so that a test can compare the model with
// its source records or derive a changed record from them.
struct Built
{
    Token token;
    AlbumModel album;
};

// Parses the first fixture entry, creates the album from its first album record, then appends one
// track model per track record. The at(0) calls throw if the fixture has no entry, album or
// purchase, so a broken fixture shows up here and not as a odd comparison later.
Built buildAlbum()
{
    Built b{Token::fromJson(fixture().at(0)), {}};
    // The clock counts microseconds while kNowMs is in milliseconds, hence the factor:
    // 1'700'000'000'000 ms becomes 1'700'000'000'000'000, which still fits a qint64.
    const ManualClock clock(kNowMs * 1000);
    // A reference into b.token, so the token must already sit in b and must not be replaced while
    // the album is being created.
    const Album& record = b.token.metadata.albums.at(0);
    b.album = AlbumModel::create(record, 1, QStringLiteral("FLAC"), QStringLiteral("C:\\Music"),
                                 record.goodies, b.token.purchase.at(0), clock);
    // The album has to exist before this loop, because the tracks take its artist, genre and
    // release date. trackCreate relies on that when it compares the track artist with the album
    // artist.
    for (const Track& track : b.token.metadata.tracks) {
        b.album.tracks.push_back(std::make_shared<TrackModel>(
            TrackModel::create(track, b.album.artist, QStringLiteral("https://cdn.example/f.flac?sig=1"),
                               QStringLiteral("tt"), QStringLiteral(".flac"), QStringLiteral("FLAC"),
                               b.album.genre, b.album.releaseDate, b.token.purchase.at(0))));
    }
    return b;
}

// An album with every field set to something other than its default, so that a field the
// reader drops shows in the comparison of maps.
AlbumModel fullySetAlbum()
{
    AlbumModel a = buildAlbum().album;
    // Album, track and goodie get three different states, so a reader that mixed up the levels
    // would also be noticed.
    a.currentState = ProductState::inprogress;
    a.outputFolder = QStringLiteral("C:/Music/Quartet X/Songs (Live)/");
    a.downloadFolder = QStringLiteral("C:/Music/Quartet X/Songs (Live)/original");
    a.downloadDate = kNowMs + 5;
    a.isExpanded = true;
    a.size = QStringLiteral("123456");
    // The album holds its tracks through shared pointers, so writing through this reference
    // changes the track inside the album that is returned.
    TrackModel& t = *a.tracks.at(0);
    t.currentState = ProductState::converting;
    t.downloadDate = kNowMs + 6;
    t.outputFolder = QStringLiteral("C:/Music/Quartet X/Songs (Live)/1/");
    t.downloadFolder = a.downloadFolder;
    t.downloadFilename = QStringLiteral("1-Suite No. 2I. Allegro.flac");
    // The one value set here that is not meant to survive: the map leaves retryCount out, and a
    // track that is read back starts at 0 again. With 0 here the two checks for that would prove
    // less.
    t.retryCount = 2;
    a.goodies.at(0)->currentState = ProductState::finished;
    a.goodies.at(0)->size = QStringLiteral("2048");
    return a;
}

} // namespace

class TestProductModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void albumCreate()
    {
        const AlbumModel a = buildAlbum().album;
        // The model id is the record id followed by the clock's milliseconds, here alb-7 and
        // 1700000000000 joined with no separator. zavroId keeps the bare record id.
        QCOMPARE(a.id, QStringLiteral("alb-7") + QString::number(kNowMs));
        QCOMPARE(a.zavroId, QStringLiteral("alb-7"));
        QCOMPARE(a.title, QStringLiteral("Songs (Live)"));
        QCOMPARE(a.originalTitle.value(), QStringLiteral("Songs"));
        QCOMPARE(a.artist.value(), QStringLiteral("Quartet X, Guest \"Y\""));
        QCOMPARE(a.cover.value(), QStringLiteral("https://img.example/l.jpg"));
        QCOMPARE(a.type.value(), QStringLiteral("TRACK"));
        // An unknown album size is a dash, whereas the goodie below starts with a size that is
        // present but empty. Calling value() on an absent optional throws, so these lines also
        // prove that the fields are set.
        QCOMPARE(a.size.value(), QStringLiteral("-"));
        QCOMPARE(a.trackCount.value(), 2);
        QCOMPARE(a.genre.value(), QStringLiteral("Jazz"));
        QCOMPARE(a.releaseDate.value(), QStringLiteral("2019"));
        QVERIFY(!a.isPreorder);
        QVERIFY(!a.isExpanded);
        QCOMPARE(a.format.value(), QStringLiteral("FLAC"));
        QCOMPARE(a.selectedFormat.value(), QStringLiteral("FLAC"));
        QCOMPARE(a.baseFolder.value(), QStringLiteral("C:\\Music"));
        // Depth and rate come from the purchase passed to create; albumCreateEdges passes none and
        // expects both to be absent. The rate is in hertz and is turned into kHz by quality().
        QCOMPARE(a.bitDepth.value(), 24);
        QCOMPARE(a.samplingRate.value(), 96000);
        QCOMPARE(a.goodies.size(), size_t(1));
        QCOMPARE(a.goodies[0]->description.value(), QStringLiteral("Digital Booklet"));
        QCOMPARE(a.goodies[0]->size.value(), QString());
        QCOMPARE(a.goodies[0]->currentState, ProductState::idle);
        QCOMPARE(a.currentState, ProductState::idle);
    }

    // Covers creation with as little data as possible, then a second creation from the same record
    // at a later time. Format, base folder, goodies and purchase are left out in both calls.
    void albumCreateEdges()
    {
        Album record = Token::fromJson(fixture().at(0)).metadata.albums.at(0);
        record.version.reset();
        record.releasedAt.reset();
        ManualClock clock(kNowMs * 1000);
        const AlbumModel first =
            AlbumModel::create(record, 2, std::nullopt, std::nullopt, {}, std::nullopt, clock);
        QCOMPARE(first.title, QStringLiteral("Songs"));
        // A record with no release time counts as a preorder, and its releaseDate is an empty text
        // rather than an absent one.
        QVERIFY(first.isPreorder);
        QCOMPARE(first.releaseDate.value(), QString());
        QVERIFY(!first.bitDepth && !first.samplingRate);
        QVERIFY(first.goodies.empty());

        // Three milliseconds are enough to part the ids, which now end in 003 instead of 000. The
        // same album can thus be created twice and give two models that share one zavroId.
        clock.advanceMillis(3);
        record.version = QString();
        // releasedAt is in seconds, not milliseconds: 1'700'000'000 + 86'400 = 1'700'086'400, one
        // day after the clock. Leaving out the division would put the release far beyond tomorrow
        // and the test would no longer probe a near date.
        record.releasedAt = kNowMs / 1000 + 86400; // tomorrow
        const AlbumModel second =
            AlbumModel::create(record, 2, std::nullopt, std::nullopt, {}, std::nullopt, clock);
        QVERIFY(second.id != first.id);
        QCOMPARE(second.zavroId, first.zavroId);
        QCOMPARE(second.title, QStringLiteral("Songs ()")); // an empty version is still a version
        QVERIFY(second.isPreorder);
    }

    void trackCreate()
    {
        const Built b = buildAlbum();
        const TrackModel& t = *b.album.tracks.at(0);
        QCOMPARE(t.trackId, QStringLiteral("501"));
        // The shown title is the work, a space and the record's title, while trackOriginalTitle
        // keeps the title alone.
        QCOMPARE(t.trackTitle, QStringLiteral("Suite No. 2 I. Allegro"));
        QCOMPARE(t.trackOriginalTitle.value(), QStringLiteral("I. Allegro"));
        QCOMPARE(t.trackNumber, 1);
        QCOMPARE(t.trackDisc.value(), 1);
        QCOMPARE(t.trackComposer.value(), QStringLiteral("J. Composer"));
        QCOMPARE(t.trackArtist, b.album.artist);
        QCOMPARE(t.selectedFormat.value(), QStringLiteral("FLAC"));
        QCOMPARE(t.size.value(), QStringLiteral("-"));

        // A copy, so the work, title and version set below leave the token as it was. The second
        // record is used because it lacks a position and a disc, which the fallbacks below need.
        Track record = b.token.metadata.tracks.at(1);
        record.work = QStringLiteral("Symphony No. 1");
        record.title = QStringLiteral("I. Allegro");
        record.version = QStringLiteral("Live");
        const TrackModel u =
            TrackModel::create(record, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt);
        // All three parts together: the work first, then the title, then the version in round
        // brackets.
        QCOMPARE(u.trackTitle, QStringLiteral("Symphony No. 1 I. Allegro (Live)"));
        QCOMPARE(u.trackNumber, 0);                                   // no position
        QCOMPARE(u.trackDisc.value(), 1);                             // no disc
        QCOMPARE(u.trackArtist.value(), QStringLiteral("Quartet X")); // the performer stands in
        // The last argument of create is the purchase; with none given there is no depth to take
        // over.
        QVERIFY(!u.bitDepth);
    }

    // One row holds the input and both expected texts, since album and track lay out the same
    // numbers differently: the album writes 24-Bit and 96 kHz, the track 24Bit and 96kHz.
    void quality_data()
    {
        QTest::addColumn<qint64>("bits");
        QTest::addColumn<qint64>("rate"); // -1: none
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("track");
        QTest::newRow("24/96") << qint64(24) << qint64(96000) << "24-Bit - 96 kHz"
                               << "24Bit - 96kHz";
        QTest::newRow("16/44.1") << qint64(16) << qint64(44100) << "16-Bit - 44.1 kHz"
                                 << "16Bit - 44.1kHz";
        QTest::newRow("24/88.2") << qint64(24) << qint64(88200) << "24-Bit - 88.2 kHz"
                                 << "24Bit - 88.2kHz";
        // 22050 / 1000 is 22.05, so rounding to one decimal, or cutting at the first zero, would
        // fail here while the 44.1 and 88.2 rows still passed.
        QTest::newRow("16/22.05 keeps its zero") << qint64(16) << qint64(22050) << "16-Bit - 22.05 kHz"
                                                 << "16Bit - 22.05kHz";
        QTest::newRow("24/352.8") << qint64(24) << qint64(352800) << "24-Bit - 352.8 kHz"
                                  << "24Bit - 352.8kHz";
        // The odd spacing is intended. It is what a missing depth of "-" and a missing rate of " -
        // " give when put into the two layouts, so the doubled blanks must not be tidied away.
        QTest::newRow("none") << qint64(-1) << qint64(-1) << "--Bit -  -  kHz"
                              << "-Bit -  - kHz";
    }
    void quality()
    {
        QFETCH(qint64, bits);
        QFETCH(qint64, rate);
        QFETCH(QString, album);
        QFETCH(QString, track);
        AlbumModel a;
        TrackModel t;
        // With -1 the optional is left unset, which is what the last row is about; storing -1
        // would test a negative number instead.
        if (bits >= 0)
            a.bitDepth = t.bitDepth = bits;
        if (rate >= 0)
            a.samplingRate = t.samplingRate = rate;
        QCOMPARE(a.quality(), album);
        QCOMPARE(t.quality(), track);
    }

    // The lists are compared in order, which works because ordered_json keeps keys as they were
    // inserted. Moving a field in toMap, or adding one, fails here even if the values are right.
    void mapsKeepTheStoredKeyOrder()
    {
        const json map = fullySetAlbum().toMap();
        QCOMPARE(
            keysOf(map),
            QStringList({"id",           "zavroId",      "title",        "originalTitle", "version",
                         "artist",       "cover",        "type",         "size",          "trackCount",
                         "cdCount",      "releaseDate",  "genre",        "tracks",        "goodies",
                         "albumData",    "format",       "currentState", "outputFolder",  "downloadFolder",
                         "downloadDate", "samplingRate", "bitDepth",     "baseFolder",    "selectedFormat",
                         "isExpanded",   "isPreorder"}));
        // The map is const, and operator[] on a const json may not be asked for a missing key. The
        // check above leaves the test on failure, so tracks and goodies are known to exist from
        // here on.
        QCOMPARE(keysOf(map["tracks"][0]), QStringList({"trackId",
                                                        "trackTitle",
                                                        "trackOriginalTitle",
                                                        "trackNumber",
                                                        "trackArtist",
                                                        "trackPerformer",
                                                        "trackComposer",
                                                        "trackGenre",
                                                        "copyright",
                                                        "trackDisc",
                                                        "trackVersion",
                                                        "trackWork",
                                                        "extension",
                                                        "releaseDate",
                                                        "trackData",
                                                        "token",
                                                        "size",
                                                        "selectedFormat",
                                                        "downloadUrl",
                                                        "downloadDate",
                                                        "downloadFolder",
                                                        "downloadFilename",
                                                        "currentState",
                                                        "samplingRate",
                                                        "bitDepth",
                                                        "outputFolder",
                                                        "isrc"}));
        QCOMPARE(keysOf(map["goodies"][0]), QStringList({"id", "fileFormatId", "name", "description", "url",
                                                         "originalUrl", "size", "currentState"}));
        // States are stored with the enum's name in front, the same form productStateText gives.
        QCOMPARE(map["currentState"], json("ProductState.inprogress"));
        QCOMPARE(map["tracks"][0]["currentState"], json("ProductState.converting"));
        // The record is stored whole beside the fields derived from it. A second buildAlbum can
        // serve as the reference because it parses the same fixture.
        QCOMPARE(map["albumData"], buildAlbum().token.metadata.albums[0].toJson());
        QVERIFY(!map["tracks"][0].contains("retryCount"));
    }

    void mapRoundTrip()
    {
        const AlbumModel original = fullySetAlbum();
        const AlbumModel read = AlbumModel::fromJson(original.toJson());
        // Comparing the dumped text covers keys, order and values in one step, and a failure
        // prints both texts. It can't see fields the map leaves out, so retryCount is checked on
        // its own below.
        QCOMPARE(QString::fromStdString(read.toMap().dump()),
                 QString::fromStdString(original.toMap().dump()));
        QCOMPARE(read.tracks.size(), original.tracks.size());
        QCOMPARE(read.tracks[0]->retryCount, 0);
        QVERIFY(read.tracks[0]->trackData == original.tracks[0]->trackData);
        QVERIFY(read.albumData == original.albumData);
        // Both sides are dereferenced to compare the contents; the pointers themselves differ, as
        // the reader makes its own objects.
        QVERIFY(*read.goodies[0] == *original.goodies[0]);
        QCOMPARE(read.isExpanded, true);
        QCOMPARE(read.downloadDate.value(), kNowMs + 5);
    }

    // Damages a complete map in ways the reader must tolerate. Missing and null are treated alike
    // for the optional fields, and the flags fall back to false.
    void fromMapDefaults()
    {
        json map = fullySetAlbum().toMap();
        map.erase("zavroId");
        map.erase("goodies");
        map.erase("isExpanded");
        map["isPreorder"] = nullptr;
        map["artist"] = nullptr;
        map.erase("cover");
        // The bare state name is accepted as well as the prefixed one, which the track below uses.
        map["currentState"] = "downloading";
        map["tracks"][0].erase("trackNumber");
        map["tracks"][0]["currentState"] = "ProductState.paused";
        const AlbumModel a = AlbumModel::fromMap(map);
        // Without a stored zavroId the model's own id takes its place, so the field is not left
        // empty.
        QCOMPARE(a.zavroId, a.id);
        QVERIFY(a.goodies.empty());
        QVERIFY(!a.isExpanded && !a.isPreorder);
        QVERIFY(!a.artist && !a.cover);
        QCOMPARE(a.currentState, ProductState::downloading);
        QCOMPARE(a.tracks[0]->trackNumber, 0);
        QCOMPARE(a.tracks[0]->currentState, ProductState::paused);
    }

    // Each row makes one change to a good map and names the field the reader must blame. The
    // pointer column addresses the place in JSON pointer form, such as /tracks/1/trackTitle, while
    // the path column is the reader's own spelling, tracks[1].trackTitle.
    void fromMapFailures_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value"); // JSON text; empty removes the key
        QTest::addColumn<QString>("path");
        QTest::newRow("no id") << "/id"
                               << ""
                               << "id";
        QTest::newRow("null title") << "/title"
                                    << "null"
                                    << "title";
        QTest::newRow("no cdCount") << "/cdCount"
                                    << ""
                                    << "cdCount";
        QTest::newRow("cdCount as text") << "/cdCount"
                                         << "\"1\""
                                         << "cdCount";
        QTest::newRow("no tracks") << "/tracks"
                                   << ""
                                   << "tracks";
        QTest::newRow("no albumData") << "/albumData"
                                      << ""
                                      << "albumData";
        // The count is a whole number but written as 2.0, which JSON parsing turns into a
        // floating-point value. The reader insists on an integer type, as it does for the track
        // number 1.0 further down.
        QTest::newRow("albumData damaged") << "/albumData/tracks_count"
                                           << "2.0"
                                           << "albumData.tracks_count";
        QTest::newRow("unknown state") << "/currentState"
                                       << "\"ProductState.done\""
                                       << "currentState";
        // The prefix is part of the check: a text in the same form but from DownloadType must not
        // pass as a product state.
        QTest::newRow("state of another enum") << "/currentState"
                                               << "\"DownloadType.track\""
                                               << "currentState";
        QTest::newRow("no state") << "/currentState"
                                  << ""
                                  << "currentState";
        QTest::newRow("isExpanded as text") << "/isExpanded"
                                            << "\"yes\""
                                            << "isExpanded";
        // A missing goodies list is fine, as fromMapDefaults shows, but one that is present must
        // be an array.
        QTest::newRow("goodies an object") << "/goodies"
                                           << "{}"
                                           << "goodies";
        QTest::newRow("size a number") << "/size"
                                       << "12"
                                       << "size";
        QTest::newRow("track without title") << "/tracks/1/trackTitle"
                                             << ""
                                             << "tracks[1].trackTitle";
        QTest::newRow("track number 1.0") << "/tracks/0/trackNumber"
                                          << "1.0"
                                          << "tracks[0].trackNumber";
        QTest::newRow("track state unknown") << "/tracks/0/currentState"
                                             << "\"done\""
                                             << "tracks[0].currentState";
        QTest::newRow("track data missing") << "/tracks/0/trackData"
                                            << ""
                                            << "tracks[0].trackData";
        // The fault lies two levels below the track, so this row proves that the path is built up
        // through the nested record and not cut off at trackData.
        QTest::newRow("track genre null") << "/tracks/0/trackData/genre"
                                          << "null"
                                          << "tracks[0].trackData.genre";
        QTest::newRow("goodie without state") << "/goodies/0/currentState"
                                              << ""
                                              << "goodies[0].currentState";
        QTest::newRow("goodie id as text") << "/goodies/0/id"
                                           << "\"55\""
                                           << "goodies[0].id";
    }
    void fromMapFailures()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(QString, path);
        json map = fullySetAlbum().toMap();
        const json::json_pointer ptr(pointer.toStdString());
        // A key can only be erased from the object that holds it, so the pointer is split:
        // /tracks/1/trackTitle gives the parent /tracks/1 and the key trackTitle.
        if (value.isEmpty())
            map[ptr.parent_pointer()].erase(ptr.back());
        else
            map[ptr] = json::parse(value.toStdString());
        // Just FormatError is caught, so a reader that lets a JSON library exception through fails
        // the row instead of passing it.
        try {
            AlbumModel::fromMap(map);
            QFAIL("a damaged album was read");
        } catch (const FormatError& e) {
            // The blank after the path makes the match end there. Otherwise a message about a
            // longer name or a deeper field, such as albumData.tracks_count for albumData, would
            // pass too.
            QVERIFY2(e.message().startsWith(path + QLatin1Char(' ')), qPrintable(e.message()));
        }
    }

    void getCdTracks()
    {
        AlbumModel a;
        for (int i = 0; i < 5; ++i) {
            auto t = std::make_shared<TrackModel>();
            t->trackId = QString::number(i);
            // Discs alternate: ids 0, 2 and 4 go to disc 1, ids 1 and 3 to disc 2. The result must
            // therefore be filtered and still keep the album's order.
            t->trackDisc = i % 2 + 1;
            a.tracks.push_back(t);
        }
        auto ids = [](const std::vector<std::shared_ptr<TrackModel>>& tracks) {
            QStringList list;
            for (const auto& t : tracks)
                list << t->trackId;
            return list;
        };
        QCOMPARE(ids(a.getCdTracks(1)), QStringList({"0", "2", "4"}));
        QCOMPARE(ids(a.getCdTracks(2)), QStringList({"1", "3"}));
        a.tracks[0]->trackDisc = 2; // a view, not a copy taken once
        QCOMPARE(ids(a.getCdTracks(2)), QStringList({"0", "1", "3"}));
        // A disc that no track belongs to gives an empty list, not an error.
        QVERIFY(a.getCdTracks(3).empty());
    }

    void pathGetters()
    {
        AlbumModel a;
        // A path getter returns nothing while a part it needs is unset, so callers have to test
        // the optional before using it.
        QVERIFY(!a.coverPath() && !a.coverTmpPath() && !a.goodiesFolder());
        // Backslashes are put in to show that the getters return forward slashes whichever form
        // the folder was stored in.
        a.outputFolder = QStringLiteral("C:\\Music\\A");
        QVERIFY(!a.coverPath()); // no cover address
        QCOMPARE(a.goodiesFolder().value(), QStringLiteral("C:/Music/A/goodies"));
        a.cover = QStringLiteral("https://img.example/l.jpg");
        QCOMPARE(a.coverPath().value(), QStringLiteral("C:/Music/A/folder.jpg"));
        // The trailing slash must not be doubled when the file name is added; the output folder
        // above has none and gets one.
        a.downloadFolder = QStringLiteral("C:/Music/A/original/");
        QCOMPARE(a.coverTmpPath().value(), QStringLiteral("C:/Music/A/original/folder.jpg"));

        TrackModel t;
        t.downloadFolder = QStringLiteral("/music/A/original");
        QVERIFY(!t.downloadFullPath());
        t.downloadFilename = QStringLiteral("1-Intro.flac");
        QCOMPARE(t.downloadFullPath().value(), QStringLiteral("/music/A/original/1-Intro.flac"));
        // The file name is known by now, but the output folder is not. Once it is set, the output
        // path reuses downloadFilename, so the file has the same name in both folders.
        QVERIFY(!t.outputFullPath());
        t.outputFolder = QStringLiteral("D:\\Out\\");
        QCOMPARE(t.outputFullPath().value(), QStringLiteral("D:/Out/1-Intro.flac"));
    }

    void stateTexts()
    {
        QCOMPARE(productStateText(ProductState::idle), QStringLiteral("ProductState.idle"));
        QCOMPARE(productStateText(ProductState::inprogress), QStringLiteral("ProductState.inprogress"));
        QCOMPARE(productStateFromText(QStringLiteral("ProductState.converted")), ProductState::converted);
        QCOMPARE(downloadTypeText(DownloadType::goodie), QStringLiteral("DownloadType.goodie"));
        // Casting the counter assumes that the states are numbered from 0 without gaps. A state
        // placed after inprogress would not be reached, so the bound has to move with the enum.
        for (int i = 0; i <= int(ProductState::inprogress); ++i)
            QCOMPARE(int(productStateFromText(productStateText(ProductState(i)))), i);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include must follow the class, as
// its Q_OBJECT is in a source file and not in a header.
QTEST_GUILESS_MAIN(TestProductModel)
#include "test_product_model.moc"
