// Times one write of the store holding a history of N albums of 12 tracks, to disk.
// Usage: bench_history N [repeats] [out-sample-file]
// Prints: albums, store bytes, mean milliseconds per flush.
#include "model/local/history.h"
#include "storage/local_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// An album text of the size and nesting the program stores: album fields, its store record,
// and twelve tracks each with their own store record.
QString albumText(int index)
{
    json album = json::object();
    const std::string id = "alb" + std::to_string(index);
    album["id"] = id;
    album["title"] = "The Long Album Title Number " + std::to_string(index) + " (Deluxe Edition)";
    album["artist"] = "Some Artist & The \"Quoted\" Band";
    album["selectedFormat"] = "FLAC";
    album["baseFolder"] = "C:/Users/someone/Music";
    album["downloadFolder"] = "C:/Users/someone/Music/Some Artist/The Long Album/original";
    album["state"] = "ProductState.pending";
    album["cdCount"] = 1;
    json record = json::object();
    record["id"] = id;
    record["title"] = album["title"];
    record["image"] = {{"small", "https://static.example/img/" + id + "_230.jpg"},
                       {"large", "https://static.example/img/" + id + "_600.jpg"}};
    record["genre"] = {{"id", 112}, {"name", "Electronic"}};
    record["label"] = {{"id", 77}, {"name", "Independent Records Ltd."}};
    record["tracks_count"] = 12;
    record["release_date"] = "2023-05-19";
    album["album"] = record.dump();
    json tracks = json::array();
    for (int t = 1; t <= 12; ++t) {
        json track = json::object();
        track["trackId"] = std::to_string(index * 100 + t);
        track["title"] = "Track title number " + std::to_string(t) + " (feat. Someone Else)";
        track["trackNumber"] = t;
        track["discNumber"] = 1;
        track["state"] = "ProductState.pending";
        track["url"] =
            "https://files.example/" + id + "/" + std::to_string(t) + ".flac?token=0123456789abcdef";
        track["filePath"] =
            "C:/Users/someone/Music/Some Artist/The Long Album/" + std::to_string(t) + " - Track.flac";
        track["isrc"] = "GBUM7" + std::to_string(1000000 + index * 12 + t);
        track["size"] = 31457280 + t;
        track["track"] = json({{"id", index * 100 + t},
                               {"duration", 245},
                               {"composer", {{"name", "A Composer"}}},
                               {"performers", "Some Artist, MainArtist - A Composer, Composer"}})
                             .dump();
        tracks.push_back(track.dump());
    }
    album["tracks"] = tracks;
    album["goodies"] = json::array();
    return QString::fromStdString(album.dump());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int albums = argc > 1 ? std::atoi(argv[1]) : 200;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 20;
    QStringList texts;
    for (int i = 0; i < albums; ++i)
        texts.append(albumText(i));
    const QString history = History::fromAlbumTexts(texts).toJson();

    QTemporaryDir dir;
    LocalStore store(dir.path());
    store.initialize();
    QElapsedTimer timer;
    qint64 total = 0;
    for (int i = 0; i < repeats; ++i) {
        // Each round changes the history, as a track state change does, and waits until the
        // writer has it on disk.
        store.write(QStringLiteral("history"), history + QString::number(i % 10));
        timer.start();
        store.flushNow();
        total += timer.nsecsElapsed();
    }
    const qint64 bytes = QFile(store.mainPath()).size();
    if (argc > 3) {
        QFile::remove(QString::fromLocal8Bit(argv[3]));
        QFile::copy(store.mainPath(), QString::fromLocal8Bit(argv[3]));
    }
    std::printf("%d %lld %.3f\n", albums, static_cast<long long>(bytes), double(total) / repeats / 1e6);
    return 0;
}
