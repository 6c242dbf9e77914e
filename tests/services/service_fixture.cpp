/*
 * Sets up the download service for tests: real engine, database and store client, with fakes for
 * conversion and tagging and a local server for replies. A test builds a reply with the purchase
 * builder, takes it in, moves the awaiting albums to the queue, waits for the expected states and
 * may then read the history back from disk. The engine, the fake converter and the test share one
 * analytics object, so reports from either side land in the same lists.
 */
#include "services/service_fixture.h"
#include "base/errors.h"

#include "base/config/app_config.h"
#include "services/audio_verify/track_loudness.h"
#include "support/test_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cmath>
#include <vector>

using json = nlohmann::ordered_json;

void FakeConverter::addToConversionQueue(ConvertJob job)
{
    handed.append(job.track->trackId);
    // Deferred so that the caller returns before the result is published. The lambda owns a copy
    // of the job, and with the converter as context the call is dropped if the converter is
    // destroyed first.
    QTimer::singleShot(0, this, [this, job]() mutable {
        if (fail && analytics)
            analytics->trackDownloadStep({}, {}, job.track->trackId, {}, QStringLiteral("Converting"),
                                         QStringLiteral("Failed"));
        // Takes precedence over fail: the job then carries a path, but no file exists there.
        if (loseOutput)
            job.outputPath = *job.track->outputFolder + QStringLiteral("/gone.conv");
        else if (!fail) {
            const TrackModel& t = *job.track;
            const QString out =
                QDir(*t.outputFolder)
                    .filePath(QFileInfo(*t.downloadFilename).completeBaseName() + QStringLiteral(".conv"));
            QDir().mkpath(*t.outputFolder);
            // QFile::copy refuses to overwrite, so a file left by an earlier conversion has to go
            // first.
            QFile::remove(out);
            if (QFile::copy(*t.downloadFullPath(), out))
                job.outputPath = out;
            // What a real conversion measures: two seconds of a 1 kHz tone at half scale.
            if (job.outputPath && job.measureLoudness) {
                if (auto loudness = TrackLoudness::create(2, 44100)) {
                    // Interleaved stereo: 88200 frames at 44100 per second are two seconds and
                    // need 176400 values. addFrames gets the frame count, not the value count.
                    std::vector<int> frames(2 * 88200);
                    for (std::size_t i = 0; i < frames.size() / 2; ++i)
                        frames[2 * i] = frames[2 * i + 1] =
                            int(std::sin(2 * M_PI * 1000.0 * double(i) / 44100.0) * 1073741823.0);
                    loudness->addFrames(frames.data(), frames.size() / 2);
                    job.loudness = loudness;
                }
            }
        }
        // Emitted after a failure as well; outputPath is then whatever the job came in with.
        Q_EMIT this->converted(job);
    });
}

QCoro::Task<ConvertJob> FakeConverter::convert(ConvertJob job)
{
    co_return job;
}

QCoro::Task<> FakeTagger::writeTags(QString audioPath, TrackTags tags, std::optional<QString> coverPath)
{
    // Runs before the failure check, so a failing tagger still leaves the cover and a recorded
    // call behind. An existing folder.jpg is kept, so later tracks in the same folder do not
    // replace it.
    if (coverPath && QFileInfo::exists(*coverPath)) {
        const QString target = QFileInfo(audioPath).dir().filePath(QStringLiteral("folder.jpg"));
        if (!QFileInfo::exists(target))
            QFile::copy(*coverPath, target);
    }
    calls.push_back({audioPath, tags, coverPath});
    if (fail)
        throw ProcessError(QStringLiteral("Tagger exited with code 1"));
    // Makes this a coroutine, so the exception above reaches whoever awaits the task instead of
    // being thrown at the call.
    co_return;
}

PurchaseBuilder::PurchaseBuilder(const QString& purchaseToken)
{
    token = json::object();
    token["purchase_token"] = purchaseToken.toStdString();
    token["status"] = "paid";
    token["purchase"] = json::array({json{{"channel_count", 2},
                                          {"type", "album"},
                                          {"offer", "flac-24-96"},
                                          {"sampling_rate", 96000},
                                          {"bit_depth", 24},
                                          {"id", 1}}});
    token["metadata"] = json{{"albums", json::array()}, {"tracks", json::array()}};
    token["audios"] = json::array();
}

PurchaseBuilder& PurchaseBuilder::album(int n, const QString& title, const QString& coverUrl,
                                        const json& goodies)
{
    json a = json::object();
    a["id"] = "alb-" + std::to_string(n);
    a["upc"] = "000" + std::to_string(n);
    a["title"] = title.toStdString();
    a["version"] = nullptr;
    a["released_at"] = 1560000000;
    // Fixed at 2, however many tracks the test adds.
    a["tracks_count"] = 2;
    a["zavro_id"] = n;
    a["image"] = json{{"large", coverUrl.isEmpty() ? json(nullptr) : json(coverUrl.toStdString())},
                      {"small", nullptr},
                      {"thumbnail", nullptr}};
    // "Band" appears twice on purpose of the data: readers of the reply meet a repeated artist
    // name.
    a["artists"] = json::array({json{{"name", "Band"}}, json{{"name", "Guest"}}, json{{"name", "Band"}}});
    a["genre"] = json{{"id", 3}, {"name", "Jazz"}, {"slug", "jazz"}, {"path", json::array({3})}};
    a["goodies"] = goodies;
    token["metadata"]["albums"].push_back(a);
    return *this;
}

PurchaseBuilder& PurchaseBuilder::track(int trackId, int albumN, int position, std::optional<int> disc)
{
    json t = json::object();
    t["id"] = trackId;
    t["isrc"] = "ISRC" + std::to_string(trackId);
    t["title"] = "Song " + std::to_string(trackId);
    t["version"] = nullptr;
    t["work"] = nullptr;
    // Without a disc number the key is left out altogether, unlike the fields that are present as
    // null.
    if (disc)
        t["track_disc"] = *disc;
    t["track_position"] = position;
    // These two ids tie the track to album(albumN); nothing here checks that such an album was
    // added.
    t["album"] = json{{"id", "alb-" + std::to_string(albumN)}, {"zavro_id", albumN}};
    t["composer"] = json{{"name", "Composer"}};
    t["performer"] = json{{"name", "Band"}};
    t["copyright"] = "(P) Label";
    t["uits"] = nullptr;
    token["metadata"]["tracks"].push_back(t);
    return *this;
}

PurchaseBuilder& PurchaseBuilder::audio(int trackId, const QString& url, const QString& mimeType,
                                        const QString& trackToken)
{
    // Joined to its metadata by track_id, so trackId must match the one given to track(). An empty
    // track token is written as null.
    token["audios"].push_back(
        json{{"track_id", trackId},
             {"purchase_offer", "flac-24-96"},
             {"mime_type", mimeType.toStdString()},
             {"url", url.toStdString()},
             {"track_token", trackToken.isEmpty() ? json(nullptr) : json(trackToken.toStdString())}});
    return *this;
}

QByteArray replyOf(std::initializer_list<json> tokens)
{
    // The reply is an array even for a single token; no tokens give "[]".
    json array = json::array();
    for (const auto& t : tokens)
        array.push_back(t);
    return QByteArray::fromStdString(array.dump());
}

ServiceFixture::ServiceFixture()
{
    appConfig().storeUrl = server.url(QStringLiteral("/v4"));
    store = std::make_shared<LocalStore>(dir.filePath(QStringLiteral("data")));
    store->initialize();
    database = std::make_shared<DatabaseServiceImpl>(store, analytics);
    converter->analytics = analytics;
    // The settings must be loaded before settings() is dereferenced on the next line.
    awaitTask(database->getSettings());
    settings().storageLocation = musicFolder();
    QDir().mkpath(musicFolder());
    DownloadServiceImpl::Dependencies deps;
    deps.database = database;
    deps.analytics = analytics;
    deps.converter = converter;
    deps.store = std::make_shared<StoreApiClient>();
    deps.user = user;
    auto tag = tagger;
    deps.tagManager = [tag]() -> std::shared_ptr<TagManagerService> { return tag; };
    service = std::make_shared<DownloadServiceImpl>(deps);
    // Keeps tests that go through retries short.
    service->setRetryDelay(std::chrono::milliseconds(20));
    awaitTask(service->onInit());
    // Drops the settings reports made during set-up, so a test sees only its own.
    analytics->settingsEvents.clear();
}

std::unique_ptr<AwaitingEditor> ServiceFixture::awaiting()
{
    return std::make_unique<AwaitingEditor>(service, database, analytics, user);
}

void ServiceFixture::intake(const QByteArray& reply, const QString& token)
{
    // The reply has to be in place before the service asks for it. The default token equals the
    // builder's default, "tok".
    server.serveJson(QStringLiteral("/v4/downloader/info"), reply);
    awaitTask(service->updateOrderProducts(token));
}

void ServiceFixture::addToQueue()
{
    auto controller = awaiting();
    // The destination is set before the albums are moved; the editor lives only until the awaited
    // move is done.
    controller->setSelectedFolder(musicFolder());
    awaitTask(controller->addToQueue());
}

void ServiceFixture::serveOneTrackPurchase()
{
    PurchaseBuilder b;
    b.album(1, "A").track(11, 1, 1).audio(11, "http://x/11");
    server.serveJson(QStringLiteral("/v4/downloader/info"), replyOf({b.build()}));
}

std::shared_ptr<AlbumModel> ServiceFixture::finishedAlbum(const QString& id)
{
    auto album = std::make_shared<AlbumModel>();
    album->id = id;
    album->title = id;
    album->currentState = ProductState::finished;
    return album;
}

json ServiceFixture::storedAlbum(int index)
{
    // Pending writes must reach the disk first, or the file could show an older state.
    awaitTask(store->whenFlushed());
    const json file = json::parse(readFileBytes(store->mainPath()).toStdString());
    // The history is JSON text nested inside JSON: the file holds it as a string, its albums are
    // again a string, and each album in that list is one more, hence four parses in all. A missing
    // key or index throws.
    const json history = json::parse(file.at("history").get<std::string>());
    const json albums = json::parse(history.at("albums").get<std::string>());
    return json::parse(albums.at(size_t(index)).get<std::string>());
}

QStringList ServiceFixture::storedAlbumStates()
{
    awaitTask(store->whenFlushed());
    const json file = json::parse(readFileBytes(store->mainPath()).toStdString());
    // With no history stored yet the answer is an empty list, where storedAlbum would throw.
    if (!file.contains("history"))
        return {};
    const json history = json::parse(file.at("history").get<std::string>());
    const json albums = json::parse(history.at("albums").get<std::string>());
    QStringList states;
    for (const auto& text : albums)
        states.append(QString::fromStdString(
            json::parse(text.get<std::string>()).at("currentState").get<std::string>()));
    return states;
}

bool ServiceFixture::waitForAlbums(std::initializer_list<ProductState> states, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const std::vector<ProductState> wanted(states);
    while (timer.elapsed() < timeoutMs) {
        const auto& albums = service->downloadQueue()->albums();
        // Both the number of albums and their order must match; an empty list waits for an empty
        // queue.
        bool match = albums.size() == wanted.size();
        for (size_t i = 0; match && i < albums.size(); ++i)
            match = albums[i]->currentState == wanted[i];
        if (match)
            return true;
        // Runs the event loop while waiting; downloads and the fake converter's deferred results
        // need it to make progress.
        QTest::qWait(20);
    }
    // Reached only on timeout: logs the state of each album with its tracks and goodies, so a
    // failed wait shows where the queue got stuck.
    for (const auto& a : service->downloadQueue()->albums()) {
        QString line =
            a->title + QStringLiteral(": ") + productStateName(a->currentState) + QStringLiteral(" |");
        for (const auto& t : a->tracks)
            line += QLatin1Char(' ') + t->trackId + QLatin1Char('=') + productStateName(t->currentState);
        for (const auto& g : a->goodies)
            line += QStringLiteral(" goodie=") + productStateName(g->currentState);
        qWarning("%s", qPrintable(line));
    }
    return false;
}
