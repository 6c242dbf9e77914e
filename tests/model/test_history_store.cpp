#include "base/errors.h"
#include "services/database/database_service_impl.h"
#include "storage/local_store.h"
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

    // The waiting albums follow the same rule: a damaged one is left out and kept, and the
    // key goes from the file only once nothing is left to keep. Before they are read, a save
    // cannot drop them.
    void unreadableWaitingAlbumIsKept()
    {
        QTemporaryDir dir;
        json bad = storedAlbum(QStringLiteral("alb-8"))->toMap();
        bad["tracks"][0]["currentState"] = "ProductState.done";
        const QString badText = QString::fromStdString(bad.dump());
        const QString good = storedAlbum(QStringLiteral("alb-7"))->toJson();
        {
            OpenStore s(dir.path());
            awaitTask(s.store->whenLoaded());
            s.store->write(QStringLiteral("awaiting"), History::fromAlbumTexts({good, badText}).toJson());
            QVERIFY(awaitTask(s.store->whenFlushed()));
        }
        OpenStore s(dir.path());
        QVERIFY(!awaitTask(s.db->saveAwaiting({}, true)));
        auto capture = LogCapture::attach();
        const auto read = awaitTask(s.db->getAwaiting());
        LogHub::instance().removeSink(capture);
        QCOMPARE(read.size(), size_t(1));
        QCOMPARE(read[0]->zavroId, QStringLiteral("alb-7"));
        QVERIFY(capture->contains(QStringLiteral("awaiting.albums[1]")));
        QVERIFY(awaitTask(s.db->saveAwaiting({}, true)));
        const json file = json::parse(readFileBytes(s.store->mainPath()).toStdString());
        QCOMPARE(History{QString::fromStdString(file.at("awaiting").get<std::string>())}.toAlbumTexts(),
                 QStringList{badText});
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
        // An album fewer is the user's decision: on disk when the save ends.
        const int writes = again.store->flushCount();
        read.pop_back();
        awaitTask(again.db->saveHistory(read));
        QCOMPARE(again.store->flushCount(), writes + 1);
        QVERIFY(!again.store->hasPendingFlush());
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
    // A history read and saved again with one album more is the nested serialisation of the
    // albums as they are: the parts of the albums read are the file's own bytes.
    void historyReadBackIsWrittenAsRead_data() { fileFormIsTheNestedSerialisation_data(); }

    void historyReadBackIsWrittenAsRead()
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
        const QByteArray before = readFileBytes(QDir(dir.path()).filePath(QStringLiteral("downloader.gs")));
        OpenStore again(dir.path());
        auto read = awaitTask(again.db->getHistory());
        QCOMPARE(read.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
            QCOMPARE(read[i]->toJson(), saved[i]->toJson());
        again.store->write(QStringLiteral("other"), QStringLiteral("x"));
        QVERIFY(awaitTask(again.store->whenFlushed()));
        const QByteArray unchanged = readFileBytes(again.store->mainPath());
        QCOMPARE(unchanged.left(unchanged.size() - qsizetype(strlen(",\"other\":\"x\"}"))),
                 before.chopped(1));
        read.push_back(storedAlbum(QStringLiteral("alb-new")));
        awaitTask(again.db->saveHistory(read));
        json array = json::array();
        for (const auto& a : read)
            array.push_back(a->toMap().dump());
        json history = json::object();
        history["albums"] = array.dump();
        json file = json::parse(readFileBytes(again.store->mainPath()).toStdString());
        file["history"] = history.dump();
        QCOMPARE(readFileBytes(again.store->mainPath()), QByteArray::fromStdString(file.dump()));
    }

    // Albums queued, removed or reordered are on disk when the save ends; a change of state
    // waits for the store's interval.
    void queueChangesAreOnDiskWhenTheSaveEnds()
    {
        QTemporaryDir dir;
        OpenStore s(dir.path());
        s.store->setWriteInterval(std::chrono::hours(1));
        auto first = storedAlbum(QStringLiteral("alb-1"));
        awaitTask(s.db->saveHistory({first}));
        QVERIFY(readFileBytes(s.store->mainPath()).contains("alb-1"));
        first->tracks[1]->currentState = ProductState::finished;
        s.db->markAlbumChanged(first.get());
        awaitTask(s.db->saveHistory({first}));
        QVERIFY(s.store->hasPendingFlush());
        const QByteArray onDisk = readFileBytes(s.store->mainPath());
        auto second = storedAlbum(QStringLiteral("alb-2"));
        awaitTask(s.db->saveHistory({second, first}));
        QVERIFY(!s.store->hasPendingFlush());
        QVERIFY(readFileBytes(s.store->mainPath()) != onDisk);
        awaitTask(s.db->saveHistory({first}));
        QVERIFY(!readFileBytes(s.store->mainPath()).contains("alb-2"));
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
        QTest::newRow("space in the history text")
            << QByteArray(R"({\"albums\":)") << QByteArray(R"({\"albums\": )");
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
};

// Defined after the class: moc does not read raw string literals before it.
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
