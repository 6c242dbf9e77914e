#include "core/errors.h"
#include "core/storage/local_store.h"
#include "core/storage/store_seal.h"
#include "services/database/database_service_impl.h"
#include "services/database/history_value.h"
#include "services/database/settled_album.h"
#include "support/test_utils.h"

#include <QtTest>

using json = nlohmann::ordered_json;

namespace {

constexpr qint64 kNowMs = 1'700'000'000'000;

std::shared_ptr<AlbumModel> storedAlbum(const QString& storeId)
{
    const json reply =
        json::parse(readFileBytes(QStringLiteral(ZAVRO_MODEL_FIXTURES "/purchase_reply.json")).toStdString());
    Token token = Token::fromJson(reply.at(0));
    Album record = token.metadata.albums.at(0);
    record.id = storeId;
    // Texts that need escaping at every level: quotes, backslashes, a line break, non-ASCII.
    record.title = QString::fromUtf8("Songs \"Live\" \\ Caf\xC3\xA9 \xF0\x9F\x8E\xB5");
    const ManualClock clock(kNowMs * 1000);
    auto album = std::make_shared<AlbumModel>(AlbumModel::create(record, 1, QStringLiteral("FLAC"),
                                                                 QStringLiteral("C:\\Music"), record.goodies,
                                                                 token.purchase.at(0), clock));
    Track first = token.metadata.tracks.at(0);
    first.copyright = QStringLiteral("(P) 2019\nLabel");
    auto track = std::make_shared<TrackModel>(
        TrackModel::create(first, album->artist, QStringLiteral("https://cdn.example/501.flac?sig=x&e=1"),
                           QStringLiteral("tt-501"), QStringLiteral(".flac"), album->format, album->genre,
                           album->releaseDate, token.purchase.at(0)));
    track->currentState = ProductState::finished;
    track->downloadFolder = QStringLiteral("C:/Music/Quartet X/Songs/original");
    track->downloadFilename = QStringLiteral("1-Suite No. 2I. Allegro.flac");
    track->downloadDate = kNowMs + 10;
    album->tracks.push_back(track);
    album->tracks.push_back(std::make_shared<TrackModel>(
        TrackModel::create(token.metadata.tracks.at(1), std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)));
    album->currentState = ProductState::inprogress;
    album->outputFolder = QStringLiteral("C:/Music/Quartet X/Songs/");
    album->downloadDate = kNowMs + 5;
    return album;
}

struct OpenStore
{
    explicit OpenStore(const QString& folder) : store(std::make_shared<LocalStore>(folder))
    {
        store->initialize();
        db = std::make_unique<DatabaseServiceImpl>(store, nullptr);
    }
    std::shared_ptr<LocalStore> store;
    std::unique_ptr<DatabaseServiceImpl> db;
};

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The stored map of one album, key by key in its order: what users have on disk must not
    // drift. The golden file is the album's map pretty-printed; the store holds it compact.
    void storedAlbumIsStable()
    {
        QTemporaryDir dir;
        OpenStore s(dir.path());
        awaitTask(s.db->saveHistory({storedAlbum(QStringLiteral("alb-7"))}));
        awaitTask(s.store->whenFlushed());
        const json golden = json::parse(
            readFileBytes(QStringLiteral(ZAVRO_MODEL_FIXTURES "/history_album.golden.json")).toStdString());
        const json file = json::parse(readFileBytes(s.store->mainPath()).toStdString());
        const json albums =
            json::parse(json::parse(file.at("history").get<std::string>()).at("albums").get<std::string>());
        QCOMPARE(albums.size(), size_t(1));
        const std::string text = albums.at(0).get<std::string>();
        const json written = json::parse(text);
        if (written.dump(4) != golden.dump(4)) {
            const QString path = dir.filePath(QStringLiteral("written.json"));
            writeFileBytes(path, QByteArray::fromStdString(written.dump(4, ' ', false) + "\n"));
            dir.setAutoRemove(false);
            QFAIL(qPrintable(
                QStringLiteral("stored album differs from the golden file; written: %1").arg(path)));
        }
        QCOMPARE(QString::fromStdString(text), QString::fromStdString(golden.dump()));
    }

    // The file's "history" is the text of {"albums": text}, whose text is an array of album
    // texts: each level escapes the one inside it, and non-ASCII stays UTF-8 at every level.
    void storedEncodingNestsTexts();

    void storedTextNesting()
    {
        QTemporaryDir dir;
        OpenStore s(dir.path());
        awaitTask(
            s.db->saveHistory({storedAlbum(QStringLiteral("alb-7")), storedAlbum(QStringLiteral("alb-8"))}));
        awaitTask(s.store->whenFlushed());
        const json file = json::parse(readFileBytes(s.store->mainPath()).toStdString());
        // file -> "history" text -> {"albums": text} -> array of texts -> album maps
        const json history = json::parse(file.at("history").get<std::string>());
        QCOMPARE(keysOf(history), QStringList{QStringLiteral("albums")});
        const json albums = json::parse(history.at("albums").get<std::string>());
        QCOMPARE(albums.size(), size_t(2));
        const json first = json::parse(albums.at(0).get<std::string>());
        QCOMPARE(first.at("zavroId"), json("alb-7"));
        QCOMPARE(json::parse(albums.at(1).get<std::string>()).at("zavroId"), json("alb-8"));
        QCOMPARE(keysOf(first).first(), QStringLiteral("id"));
        QCOMPARE(keysOf(first).last(), QStringLiteral("isPreorder"));
        QCOMPARE(first.at("tracks").at(0).at("currentState"), json("ProductState.finished"));
    }

    void roundTripThroughANewStart()
    {
        QTemporaryDir dir;
        const std::vector<std::shared_ptr<AlbumModel>> saved = {storedAlbum(QStringLiteral("alb-7")),
                                                                storedAlbum(QStringLiteral("alb-8"))};
        saved[0]->tracks[0]->retryCount = 2;
        {
            OpenStore s(dir.path());
            awaitTask(s.db->saveHistory(saved));
            awaitTask(s.store->whenFlushed());
        }
        OpenStore again(dir.path());
        const auto read = awaitTask(again.db->getHistory());
        QCOMPARE(read.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
            QCOMPARE(QString::fromStdString(read[i]->toMap().dump()),
                     QString::fromStdString(saved[i]->toMap().dump()));
        QCOMPARE(read[0]->tracks[0]->retryCount, 0);
        QCOMPARE(read[0]->title, saved[0]->title);
        QCOMPARE(read[0]->tracks[0]->copyright, saved[0]->tracks[0]->copyright);
    }

    void emptyHistories()
    {
        QTemporaryDir dir;
        OpenStore s(dir.path());
        QVERIFY(awaitTask(s.db->getHistory()).empty()); // no entry
        s.store->write(QStringLiteral("history"), QStringLiteral("{\"albums\":null}"));
        QVERIFY(awaitTask(s.db->getHistory()).empty());
        awaitTask(s.db->saveHistory({}));
        QCOMPARE(*s.store->read(QStringLiteral("history")), QStringLiteral("{\"albums\":\"[]\"}"));
        QVERIFY(awaitTask(s.db->getHistory()).empty());
    }

    // The service goes (the program ends) while a long history is still read: the read's end,
    // which comes later through the event loop, finds it gone and touches nothing of it.
    void serviceGoneBeforeTheReadEnds()
    {
        QTemporaryDir dir;
        OpenStore s(dir.path());
        awaitTask(s.db->saveHistory({storedAlbum(QStringLiteral("alb-7"))}));
        auto read = s.db->getHistory();
        s.db.reset();
        QVERIFY(awaitTask(std::move(read)).empty());
    }

    // One album of a newer version or a damaged one must not keep the program from starting:
    // it is left out, and kept in the store for a version that can read it.
    void unreadableAlbumIsSetAside()
    {
        QTemporaryDir dir;
        OpenStore s(dir.path());
        json bad = storedAlbum(QStringLiteral("alb-8"))->toMap();
        bad["tracks"][1]["currentState"] = "ProductState.done";
        const QString badText = QString::fromStdString(bad.dump());
        awaitTask(s.db->saveHistoryAlbumTexts({storedAlbum(QStringLiteral("alb-7"))->toJson(), badText,
                                               storedAlbum(QStringLiteral("alb-9"))->toJson()}));
        auto capture = LogCapture::attach();
        const auto read = awaitTask(s.db->getHistory());
        LogHub::instance().removeSink(capture);
        QCOMPARE(read.size(), size_t(2));
        QCOMPARE(read[0]->zavroId, QStringLiteral("alb-7"));
        QCOMPARE(read[1]->zavroId, QStringLiteral("alb-9"));
        QVERIFY(capture->contains(QStringLiteral("history.albums[1]: tracks[1].currentState")));
        awaitTask(s.db->saveHistory({read[1]}));
        awaitTask(s.store->whenFlushed());
        OpenStore again(dir.path());
        QCOMPARE(awaitTask(again.db->getHistoryAlbumTexts()), (QStringList{read[1]->toJson(), badText}));
    }

    // A save after one album changed serialises that album only; the others' texts are joined
    // as they were, and the file reads back as the albums are now.
    void saveSerialisesOnlyChangedAlbums()
    {
        QTemporaryDir dir;
        OpenStore s(dir.path());
        int serialised = 0;
        s.db->setAlbumSerializer([&serialised](const AlbumModel& album) {
            ++serialised;
            return album.toMap().dump();
        });
        std::vector<std::shared_ptr<AlbumModel>> albums;
        for (int i = 0; i < 20; ++i)
            albums.push_back(storedAlbum(QStringLiteral("alb-%1").arg(i)));
        awaitTask(s.db->saveHistory(albums));
        QCOMPARE(serialised, 20);
        awaitTask(s.store->whenFlushed());
        const int flushes = s.store->flushCount();
        awaitTask(s.db->saveHistory(albums));
        QCOMPARE(serialised, 20);
        // Nothing changed: nothing to write either.
        QVERIFY(!s.store->hasPendingFlush());
        albums[7]->tracks[1]->currentState = ProductState::finished;
        s.db->markAlbumChanged(albums[7].get());
        albums[3] = storedAlbum(QStringLiteral("alb-new"));
        albums.pop_back();
        awaitTask(s.db->saveHistory(albums));
        QCOMPARE(serialised, 22);
        awaitTask(s.store->whenFlushed());
        OpenStore again(dir.path());
        auto read = awaitTask(again.db->getHistory());
        QCOMPARE(read.size(), albums.size());
        for (size_t i = 0; i < albums.size(); ++i)
            QCOMPARE(read[i]->toJson(), albums[i]->toJson());
        QCOMPARE(s.store->flushCount(), flushes + 1);
        // The history as read, saved again unchanged, is not written again.
        awaitTask(again.db->saveHistory(read));
        QVERIFY(!again.store->hasPendingFlush());
        read.pop_back();
        awaitTask(again.db->saveHistory(read));
        QVERIFY(again.store->hasPendingFlush());
    }

    // The file form is put together from parts escaped one by one; it must be the bytes the
    // nested serialisation gives, whatever the texts hold.
    void fileFormIsTheNestedSerialisation_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("quotes and backslashes") << QStringLiteral(R"(a "b" \ \" c)");
        QTest::newRow("control characters") << QString::fromUtf8("tab\t nul-ish \x01 bell \x07 del \x7f");
        QTest::newRow("line breaks") << QString::fromUtf8("one\r\ntwo\u2028three");
        QTest::newRow("non-ASCII") << QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x8E\xB5 \xE6\x97\xA5");
        QTest::newRow("empty") << QString();
    }

    void fileFormIsTheNestedSerialisation()
    {
        QFETCH(QString, title);
        QTemporaryDir dir;
        OpenStore s(dir.path());
        auto album = storedAlbum(QStringLiteral("alb-1"));
        album->title = title;
        const std::vector<std::shared_ptr<AlbumModel>> albums = {album, storedAlbum(QStringLiteral("alb-2"))};
        awaitTask(s.db->saveHistory(albums));
        awaitTask(s.store->whenFlushed());
        json array = json::array();
        for (const auto& a : albums)
            array.push_back(a->toMap().dump());
        json history = json::object();
        history["albums"] = array.dump();
        json file = json::parse(readFileBytes(s.store->mainPath()).toStdString());
        file["history"] = history.dump();
        QCOMPARE(readFileBytes(s.store->mainPath()),
                 QByteArray::fromStdString(file.dump(-1, ' ', false, json::error_handler_t::replace)));
    }
    // A history as the program writes it is read album by album from where the file holds
    // them; a save that only adds an album shares every byte before it with the file read.
    void albumsReadFromTheirPartsOfTheFile_data() { fileFormIsTheNestedSerialisation_data(); }

    void albumsReadFromTheirPartsOfTheFile()
    {
        QFETCH(QString, title);
        QTemporaryDir dir;
        std::vector<std::shared_ptr<AlbumModel>> saved;
        for (int i = 0; i < 3; ++i)
            saved.push_back(storedAlbum(QStringLiteral("alb-%1").arg(i)));
        saved[1]->title = title;
        saved[1]->tracks[0]->trackTitle = title + QLatin1Char('\\'); // a text that ends in a backslash
        {
            OpenStore s(dir.path());
            awaitTask(s.db->saveHistory(saved));
            awaitTask(s.store->whenFlushed());
        }
        OpenStore again(dir.path());
        const auto asRead = again.store->value("history");
        auto read = awaitTask(again.db->getHistory());
        QCOMPARE(read.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
            QCOMPARE(read[i]->toJson(), saved[i]->toJson());
        read.push_back(storedAlbum(QStringLiteral("alb-new")));
        awaitTask(again.db->saveHistory(read));
        const auto written = again.store->value("history");
        const std::string_view literal = *asRead->storedLiteral();
        // Everything up to the closing bracket of the album array: `]\"}"` ends the literal.
        QCOMPARE(written->sharedPrefix(*asRead), literal.size() - 5);
        QCOMPARE(written->literalSize(), [&] {
            StoreSink sink;
            written->appendLiteral(sink);
            return sink.size();
        }());
    }

    // Other writers may escape otherwise; such a history is read as a whole, as before.
    void historyOfAnotherFormIsReadWhole_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // The array's first quote written as \u0022 in the history text.
        QTest::newRow("escaped array quote") << QByteArray(R"([\\\"{)") << QByteArray(R"([\\u0022{)");
        // A slash of the file's own level escaped: the parts are still cut where they lie.
        QTest::newRow("escaped slash") << QByteArray(R"(C:/Music)") << QByteArray(R"(C:\/Music)");
        // Space between the history text's members.
        QTest::newRow("space in the history text") << QByteArray(R"({\"albums\":)") << QByteArray(R"({\"albums\": )");
    }

    void historyOfAnotherFormIsReadWhole()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QTemporaryDir dir;
        const std::vector<std::shared_ptr<AlbumModel>> saved = {storedAlbum(QStringLiteral("alb-1")),
                                                                storedAlbum(QStringLiteral("alb-2"))};
        {
            OpenStore s(dir.path());
            awaitTask(s.db->saveHistory(saved));
            awaitTask(s.store->whenFlushed());
        }
        const QString path = QDir(dir.path()).filePath(QStringLiteral("downloader.gs"));
        QByteArray bytes = readFileBytes(path);
        QVERIFY(bytes.contains(from));
        writeFileBytes(path, bytes.replace(from, to));
        OpenStore again(dir.path());
        const auto read = awaitTask(again.db->getHistory());
        QCOMPARE(read.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
            QCOMPARE(read[i]->toJson(), saved[i]->toJson());
    }

    // Without a window, finished albums whose items have all ended are left in the store as
    // they are, in their places; the rest are read, and saved where they were.
    void settledAlbumsStayAsStored()
    {
        QTemporaryDir dir;
        auto finished = [](const QString& id, ProductState lastTrack) {
            auto album = storedAlbum(id);
            album->currentState = ProductState::finished;
            album->downloadFolder = QStringLiteral("/music/") + id;
            album->tracks[1]->currentState = lastTrack;
            for (const auto& goodie : album->goodies)
                goodie->currentState = ProductState::finished;
            return album;
        };
        const std::vector<std::shared_ptr<AlbumModel>> saved = {
            finished(QStringLiteral("f1"), ProductState::finished), storedAlbum(QStringLiteral("u2")),
            finished(QStringLiteral("f3"), ProductState::canceled),
            finished(QStringLiteral("f4"), ProductState::pending)};
        {
            OpenStore s(dir.path());
            awaitTask(s.db->saveHistory(saved));
            awaitTask(s.store->whenFlushed());
        }
        OpenStore again(dir.path());
        const QStringList before = awaitTask(again.db->getHistoryAlbumTexts());
        again.db->keepSettledAlbumsStored(true);
        auto read = awaitTask(again.db->getHistory());
        QCOMPARE(read.size(), size_t(2));
        QCOMPARE(read[0]->zavroId, QStringLiteral("u2"));
        QCOMPARE(read[1]->zavroId, QStringLiteral("f4"));
        QCOMPARE(again.db->settledAlbumCount(), size_t(2));
        QStringList folders = again.db->settledAlbumFolders();
        folders.sort();
        QCOMPARE(folders, (QStringList{QStringLiteral("/music/f1"), QStringLiteral("/music/f3")}));
        // Saving the queue as read writes nothing.
        awaitTask(again.db->saveHistory(read));
        QVERIFY(!again.store->hasPendingFlush());
        read[0]->currentState = ProductState::finished;
        again.db->markAlbumChanged(read[0].get());
        auto added = storedAlbum(QStringLiteral("new"));
        awaitTask(again.db->saveHistory({added, read[0], read[1]}));
        QCOMPARE(awaitTask(again.db->getHistoryAlbumTexts()),
                 (QStringList{before[0], read[0]->toJson(), before[2], before[3], added->toJson()}));
        // An album that left the queue leaves the history; the settled ones stay.
        awaitTask(again.db->saveHistory({added}));
        QCOMPARE(awaitTask(again.db->getHistoryAlbumTexts()), (QStringList{before[0], before[2], added->toJson()}));
    }

    // A long history is cut by two threads; the parts are those one thread cuts, also where the
    // place found in the middle is not where an album begins.
    void longHistoryCutAsByOneThread_data()
    {
        QTest::addColumn<QString>("album");
        QTest::addColumn<int>("count");
        QTest::newRow("albums") << QString::fromUtf8(R"({"t":"a \"b\" \\ cafÃ© ")") +
                                       QString(30000, QLatin1Char('x')) + QStringLiteral(R"("})")
                                << 300;
        // Every quote of such a history may end an album or begin one.
        QTest::newRow("albums that are commas") << QStringLiteral(",") << 1500000;
        QTest::newRow("settled albums")
            << QStringLiteral(R"({"currentState":"ProductState.finished","downloadFolder":"/m","t":")") +
                   QString(30000, QLatin1Char('x')) + QStringLiteral(R"("})")
            << 300;
    }

    void longHistoryCutAsByOneThread()
    {
        QFETCH(QString, album);
        QFETCH(int, count);
        const auto text = std::make_shared<const AlbumText>(album.toStdString());
        const HistoryValue history(std::vector<std::shared_ptr<const AlbumText>>(std::size_t(count), text));
        StoreSink literal;
        history.appendLiteral(literal);
        QVERIFY(literal.text().size() > (std::size_t(8) << 20));
        const auto parts = albumFileForms(literal.text());
        QVERIFY(parts);
        QCOMPARE(parts->size(), std::size_t(count));
        for (const std::string_view part : *parts)
            QVERIFY(part == text->fileForm());
        // Walked as they are cut, by both threads: the same parts, each found settled or not as
        // its own walk finds it.
        std::vector<std::optional<QString>> settled;
        QCOMPARE(albumFileForms(literal.text(), &settled), parts);
        QCOMPARE(settled.size(), parts->size());
        QString folder;
        const bool settles = isSettledAlbumPart(text->fileForm(), folder);
        for (const auto& found : settled)
            QVERIFY(found == (settles ? std::optional(folder) : std::nullopt));
    }

    // The walk that runs as the history is cut finds what the walk of each part cut finds.
    void settledFoundAsTheHistoryIsCut_data();
    void settledFoundAsTheHistoryIsCut();

    // A layout that does not fit the literal it is given with is refused, and the history is
    // then cut and walked as without one.
    void layoutThatDoesNotFitIsRefused_data();
    void layoutThatDoesNotFitIsRefused();

    // A long history read as its store's seal tells reads as one walked: the same queue, the same
    // albums left as stored, and the layout the read records is the one the write recorded.
    void historyReadAsTheSealTellsAsWalked();

    // A run without a window finds settled albums in their parts of the file, escaped three
    // times, as it would in their texts; where it cannot tell, it leaves them to be read.
    void settledFoundInTheFileAsInTheText_data();
    void settledFoundInTheFileAsInTheText();
};

// Defined after the class: moc does not read raw string literals before it.
void TestHistoryStore::settledFoundInTheFileAsInTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<bool>("inPart"); // where the part declines, the album is read as any other
    QTest::addColumn<QString>("folder");
    const QString folder = QStringLiteral(R"(C:\\Music\\\\\"Caf\u00e9\" \u0001 \u00e9\u00e8)");
    QTest::newRow("finished, items ended")
        << QStringLiteral(R"({"id":"a","currentState":"ProductState.finished","downloadFolder":")") + folder +
               QStringLiteral(R"(","tracks":[{"currentState":"ProductState.finished"},)"
                              R"({"currentState":"ProductState.canceled"}],)"
                              R"("goodies":[{"currentState":"ProductState.error","downloadFolder":"x"}]})")
        << true << true << QString::fromUtf8("C:\\Music\\\\\"Caf\xC3\xA9\" \x01 \xC3\xA9\xC3\xA8");
    QTest::newRow("a track still to do")
        << QStringLiteral(
               R"({"currentState":"ProductState.finished","tracks":[{"currentState":"ProductState.pending"}]})")
        << false << false << QString();
    QTest::newRow("the album's own state") // only at the album's level does the state count for it
        << QStringLiteral(
               R"({"tracks":[{"currentState":"ProductState.finished"}],"currentState":"ProductState.canceled"})")
        << false << false << QString();
    QTest::newRow("states and structure inside strings")
        << QStringLiteral(R"({"title":"\"currentState\":\"ProductState.pending\" {[ ]]}","n":1,)"
                          R"("currentState":"ProductState.finished","t":"ends in \\\\","u":"\\\"","x":[]})")
        << true << true << QString();
    QTest::newRow("a key inside a value")
        << QStringLiteral(
               R"({"currentState":"ProductState.finished","a":"currentState":"ProductState.pending"})")
        << false << false << QString();
    QTest::newRow("items' states only")
        << QStringLiteral(R"({"tracks":[{"currentState":"ProductState.finished"}]})") << false << false
        << QString();
    QTest::newRow("a state that is no string")
        << QStringLiteral(R"({"currentState":"ProductState.finished","tracks":[{"currentState":null}]})")
        << false << false << QString();
    QTest::newRow("no state") << QStringLiteral(R"({"downloadFolder":"/m"})") << false << false << QString();
    QTest::newRow("unbalanced") << QStringLiteral(R"({"currentState":"ProductState.finished")") << false
                                << false << QString();
    QTest::newRow("a surrogate pair") // never written by the program; left to the full reading
        << QStringLiteral(R"({"title":"\ud83c\udfb5","currentState":"ProductState.finished"})") << true
        << false << QString();
}

void TestHistoryStore::settledFoundInTheFileAsInTheText()
{
    QFETCH(QString, text);
    QFETCH(bool, settled);
    QFETCH(bool, inPart);
    QFETCH(QString, folder);
    const std::string album = text.toStdString();
    QString fromText, fromPart;
    QCOMPARE(isSettledAlbum(album, fromText), settled);
    const AlbumText stored(album);
    QCOMPARE(isSettledAlbumPart(stored.fileForm(), fromPart), inPart);
    if (settled)
        QCOMPARE(fromText, folder);
    if (inPart)
        QCOMPARE(fromPart, folder);
}

void TestHistoryStore::settledFoundAsTheHistoryIsCut_data()
{
    settledFoundInTheFileAsInTheText_data();
    // Settled by the walk of its part, which goes on past the first object; the walk as it is
    // cut stops there, finds no album's close and leaves the album to the walk of its part.
    QTest::newRow("two objects") << QStringLiteral(R"({"currentState":"ProductState.finished"}{})") << true
                                 << true << QString();
}

void TestHistoryStore::settledFoundAsTheHistoryIsCut()
{
    QFETCH(QString, text);
    QFETCH(bool, inPart);
    QFETCH(QString, folder);
    // Between settled albums, which the walk must find in their places after it.
    const auto album = std::make_shared<const AlbumText>(text.toStdString());
    const auto settledOne = std::make_shared<const AlbumText>(
        std::string(R"({"currentState":"ProductState.finished","downloadFolder":"/s"})"));
    const HistoryValue history({settledOne, album, settledOne, album, settledOne});
    StoreSink literal;
    history.appendLiteral(literal);
    const auto cut = albumFileForms(literal.text());
    QVERIFY(cut);
    std::vector<std::optional<QString>> walked;
    QCOMPARE(albumFileForms(literal.text(), &walked), cut);
    QCOMPARE(walked.size(), std::size_t(5));
    for (const std::size_t i : {0, 2, 4})
        QCOMPARE(walked[i], std::optional(QStringLiteral("/s")));
    const bool oneText = !text.endsWith(QStringLiteral("}{}"));
    for (const std::size_t i : {1, 3})
        QVERIFY(walked[i] == (inPart && oneText ? std::optional(folder) : std::nullopt));
    // Cut as the history's layout tells: the same parts, and an album known settled where its
    // text is.
    QFETCH(bool, settled);
    std::vector<std::optional<QString>> laidOut;
    QCOMPARE(albumFileFormsLaidOut(literal.text(), history.layout(), &laidOut), cut);
    QCOMPARE(laidOut.size(), std::size_t(5));
    for (const std::size_t i : {0, 2, 4})
        QCOMPARE(laidOut[i], std::optional(QStringLiteral("/s")));
    QString inText;
    const bool settles = isSettledAlbum(text.toStdString(), inText);
    QCOMPARE(settles, settled);
    for (const std::size_t i : {1, 3})
        QVERIFY(laidOut[i] == (settles ? std::optional(inText) : std::nullopt));
}

void TestHistoryStore::layoutThatDoesNotFitIsRefused_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("an album a byte longer") << "longer";
    QTest::newRow("two albums' sizes traded") << "traded";
    QTest::newRow("one album fewer") << "fewer";
    QTest::newRow("one album more") << "more";
    QTest::newRow("cut short") << "short";
    QTest::newRow("a byte more") << "extra";
    QTest::newRow("another mark") << "mark";
    QTest::newRow("none") << "none";
}

void TestHistoryStore::layoutThatDoesNotFitIsRefused()
{
    QFETCH(QString, layout);
    // Not settled: the quotes around each are checked.
    auto album = [](const std::string& title) {
        return std::make_shared<const AlbumText>(R"({"t":")" + title + "\"}");
    };
    const std::vector<std::shared_ptr<const AlbumText>> albums{album("a"), album("bc"), album("d")};
    StoreSink literal;
    HistoryValue(albums).appendLiteral(literal);
    std::string given = HistoryValue(albums).layout();
    if (layout == "longer")
        given = HistoryValue({album("aa"), albums[1], albums[2]}).layout();
    else if (layout == "traded")
        given = HistoryValue({album("ab"), album("c"), albums[2]}).layout();
    else if (layout == "fewer")
        given = HistoryValue({albums[0], albums[1]}).layout();
    else if (layout == "more")
        given = HistoryValue({albums[0], albums[1], albums[2], albums[2]}).layout();
    else if (layout == "short")
        given.pop_back();
    else if (layout == "extra")
        given += '\0';
    else if (layout == "mark")
        given[0] = 'X';
    else if (layout == "none")
        given.clear();
    std::vector<std::optional<QString>> settled;
    QVERIFY(albumFileFormsLaidOut(literal.text(), HistoryValue(albums).layout(), &settled));
    QVERIFY(!albumFileFormsLaidOut(literal.text(), given, &settled));
}

void TestHistoryStore::historyReadAsTheSealTellsAsWalked()
{
    // Read in the background, as a long file is, and a megabyte long: kept where it lies.
    LocalStore::setBackgroundReadFrom(64);
    const auto restore = qScopeGuard([] { LocalStore::setBackgroundReadFrom(LocalStore::defaultBackgroundReadFrom); });
    // Titles long enough for a history of a megabyte and more.
    auto album = [](const QString& id, ProductState state, const QString& folder) {
        auto made = storedAlbum(id);
        made->title = QString(300000, QLatin1Char('p'));
        made->currentState = state;
        made->downloadFolder = folder;
        for (const auto& track : made->tracks)
            track->currentState = ProductState::finished;
        for (const auto& goodie : made->goodies)
            goodie->currentState = ProductState::finished;
        return made->toJson();
    };
    const QStringList texts{album(QStringLiteral("a1"), ProductState::finished, QStringLiteral("/m/1")),
                            album(QStringLiteral("a2"), ProductState::inprogress, QStringLiteral("/m/2")),
                            album(QStringLiteral("a3"), ProductState::finished, QStringLiteral(R"(/m/"3")")),
                            album(QStringLiteral("a4"), ProductState::finished, QStringLiteral("/m/4"))};
    QTemporaryDir dir;
    {
        OpenStore s(dir.path());
        awaitTask(s.db->saveHistoryAlbumTexts(texts));
        awaitTask(s.store->whenFlushed());
    }
    struct Read
    {
        std::vector<QString> queue;
        std::size_t settled = 0;
        QStringList folders;
        bool asSealed = false;
    };
    auto read = [&dir](bool keepSettled = true) {
        Read out;
        auto capture = LogCapture::attach();
        {
            OpenStore s(dir.path());
            s.db->keepSettledAlbumsStored(keepSettled);
            for (const auto& album : awaitTask(s.db->getHistory()))
                out.queue.push_back(album->toJson());
            out.settled = s.db->settledAlbumCount();
            out.folders = s.db->settledAlbumFolders();
            out.folders.sort();
        }
        LogHub::instance().removeSink(capture);
        out.asSealed = capture->contains(QStringLiteral("as its seal tells"));
        return out;
    };
    const QString seal = QDir(dir.path()).filePath(QStringLiteral("downloader.seal"));
    const QByteArray written = readFileBytes(seal);
    const Read sealed = read();
    QVERIFY(sealed.asSealed);
    // The read recorded what the write did, and left the seal as it was; so did a window's, which
    // builds every album but keeps what the layout told of them.
    QCOMPARE(readFileBytes(seal), written);
    const Read window = read(false);
    QCOMPARE(window.queue.size(), std::size_t(4));
    QCOMPARE(readFileBytes(seal), written);
    QVERIFY(QFile::remove(seal));
    const Read walked = read();
    QVERIFY(!walked.asSealed);
    QCOMPARE(sealed.queue.size(), std::size_t(1));
    QCOMPARE(sealed.queue, walked.queue);
    QCOMPARE(window.queue[1], sealed.queue[0]);
    QCOMPARE(sealed.settled, std::size_t(3));
    QCOMPARE(sealed.settled, walked.settled);
    QCOMPARE(sealed.folders, walked.folders);
    QCOMPARE(sealed.folders, (QStringList{QStringLiteral(R"(/m/"3")"), QStringLiteral("/m/1"), QStringLiteral("/m/4")}));
    // The walked read's layout is the write's too.
    const auto left = StoreSeal::read(seal);
    QVERIFY(left && left->main);
    QCOMPARE(left->main->layout, StoreSeal::decode(written)->main->layout);
}

void TestHistoryStore::storedEncodingNestsTexts()
{
    QTemporaryDir dir;
    OpenStore s(dir.path());
    awaitTask(s.db->saveHistoryAlbumTexts({QString::fromUtf8(R"({"t":"a\"b\\c é"})")}));
    awaitTask(s.store->whenFlushed());
    QCOMPARE(
        readFileBytes(s.store->mainPath()),
        QByteArray(
            R"({"history":"{\"albums\":\"[\\\"{\\\\\\\"t\\\\\\\":\\\\\\\"a\\\\\\\\\\\\\\\"b\\\\\\\\\\\\\\\\c é\\\\\\\"}\\\"]\"}"})"));
}

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "test_history_store.moc"
