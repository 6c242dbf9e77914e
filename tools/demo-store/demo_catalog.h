#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The purchases the demo store sells. Every track is a sine tone of its own pitch, so the
// converted files can be told apart by ear and by analysis.
struct DemoTrack
{
    qint64 id;
    int disc;
    int position;
    QString title;
    int frequencyHz;
    QString trackToken;
    int seconds = 4;
};

struct DemoAlbum
{
    QString purchaseToken;
    QString albumId;
    qint64 zavroId;
    QString upc;
    QString title;
    std::optional<QString> version;
    QString artist;
    QString coverPattern; // an ffmpeg test source that draws the cover
    std::optional<qint64> bookletId;
    std::vector<DemoTrack> tracks;
    QString mediaKey = {}; // names the cover file when albums share one; empty: albumId
};

// The albums on offer: the demo purchases, and the hi-res one once offerHiresAlbum() was called.
const std::vector<DemoAlbum>& demoCatalog();

// The purchase token of the soak purchase: `albums` albums of 12 one-second tracks in one
// purchase, for runs that load the program with a long queue.
inline constexpr char kSoakToken[] = "soak";
std::vector<DemoAlbum> soakCatalog(int albums);
// Adds zvrdl://demo-hires/ to the catalog: eight tracks of 40 s, long enough to measure
// conversions with. Call before anything reads the catalog.
// tracks: how many the hi-res album has (its scale goes on an octave higher every seven).
void offerHiresAlbum(int tracks = 8);
const DemoAlbum* findPurchase(const QString& purchaseToken);
const DemoTrack* findTrackToken(const QString& trackToken);

// The path below the store's address where each file is served (no query).
QString trackPath(const DemoTrack& track);
QString coverPath(const DemoAlbum& album);
QString bookletPath(const DemoAlbum& album);

// The store's reply record for one purchase. `address` turns a file's path into the signed
// address a customer receives.
nlohmann::ordered_json purchaseRecord(const DemoAlbum& album,
                                      const std::function<QString(const QString&)>& address);
// One purchase record that holds every album given.
nlohmann::ordered_json purchaseRecord(const QString& purchaseToken, const std::vector<DemoAlbum>& albums,
                                      const std::function<QString(const QString&)>& address);
