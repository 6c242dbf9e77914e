/*
 * Builds the catalogue of a demo store and turns its albums into JSON purchase records.
 * demoCatalog() builds the list once and keeps it, and the two lookups return pointers into it.
 * offerHiresAlbum() changes what is built, so it has to run before the first call that reaches
 * demoCatalog(). purchaseRecord() sends the albums through addAlbum(), which links albums, tracks
 * and audio entries by id and gets each URL by passing a path to the caller's address function.
 * soakCatalog() makes a separate list that the caller owns and the lookups do not see.
 */
#include "demo_catalog.h"

#include <algorithm>

using json = nlohmann::ordered_json;

namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

// An absent value becomes JSON null, so the key stays in the record; the first demo album has no
// version and is written that way.
json text(const std::optional<QString>& s)
{
    return s ? json(str(*s)) : json(nullptr);
}

const json kGenre =
    json{{"id", 64}, {"name", "Electronic"}, {"slug", "electronic"}, {"path", json::array({64})}};

bool hiresOffered = false;
int hiresTracks = 8;

// Track ids extend the album number: 100203 is the third track of album 1002, counted across
// discs, though it is position 1 on disc 2. A new entry needs its own ids and tokens, since the
// lookups stop at the first match and the file paths are made from the ids.
std::vector<DemoAlbum> makeCatalog()
{
    std::vector<DemoAlbum> catalog = {
        DemoAlbum{QStringLiteral("demo-album"),
                  QStringLiteral("demo-alb-1001"),
                  1001,
                  QStringLiteral("0000000010015"),
                  QStringLiteral("Demo Album"),
                  std::nullopt,
                  QStringLiteral("Zavro Demo Ensemble"),
                  QStringLiteral("testsrc2=size=600x600"),
                  7001,
                  {
                      {100101, 1, 1, QStringLiteral("Tone in C"), 262, QStringLiteral("trk-100101-c4")},
                      {100102, 1, 2, QStringLiteral("Tone in E"), 330, QStringLiteral("trk-100102-e4")},
                      {100103, 1, 3, QStringLiteral("Tone in G"), 392, QStringLiteral("trk-100103-g4")},
                  }},
        DemoAlbum{QStringLiteral("demo-multidisc"),
                  QStringLiteral("demo-alb-1002"),
                  1002,
                  QStringLiteral("0000000010022"),
                  QStringLiteral("Demo Double Album"),
                  QStringLiteral("Deluxe Edition"),
                  QStringLiteral("Zavro Demo Ensemble"),
                  QStringLiteral("smptehdbars=size=600x600"),
                  std::nullopt,
                  {
                      {100201, 1, 1, QStringLiteral("Tone in A"), 440, QStringLiteral("trk-100201-a4")},
                      {100202, 1, 2, QStringLiteral("Tone in B"), 494, QStringLiteral("trk-100202-b4")},
                      {100203, 2, 1, QStringLiteral("Tone in High C"), 523, QStringLiteral("trk-100203-c5")},
                      {100204, 2, 2, QStringLiteral("Tone in High D"), 587, QStringLiteral("trk-100204-d5")},
                  }},
        DemoAlbum{QStringLiteral("demo-box"),
                  QStringLiteral("demo-alb-1003"),
                  1003,
                  QStringLiteral("0000000010039"),
                  QStringLiteral("Demo Box Set"),
                  std::nullopt,
                  QStringLiteral("Zavro Demo Orchestra"),
                  QStringLiteral("mandelbrot=size=600x600"),
                  7003,
                  {
                      {100301, 1, 1, QStringLiteral("Overture in F"), 349, QStringLiteral("trk-100301-f4")},
                      {100302, 1, 2, QStringLiteral("Interlude in A"), 440, QStringLiteral("trk-100302-a4")},
                      {100303, 2, 1, QStringLiteral("Nocturne in D"), 294, QStringLiteral("trk-100303-d4")},
                      {100304, 2, 2, QStringLiteral("Scherzo in E"), 330, QStringLiteral("trk-100304-e4")},
                      {100305, 3, 1, QStringLiteral("Finale in G"), 392, QStringLiteral("trk-100305-g4")},
                      {100306, 3, 2, QStringLiteral("Coda in C"), 523, QStringLiteral("trk-100306-c5")},
                  }},
    };
    if (hiresOffered) {
        DemoAlbum hires{QStringLiteral("demo-hires"),
                        QStringLiteral("demo-alb-1004"),
                        1004,
                        QStringLiteral("0000000010046"),
                        QStringLiteral("Demo Hi-Res Suite"),
                        std::nullopt,
                        QStringLiteral("Zavro Demo Ensemble"),
                        QStringLiteral("rgbtestsrc=size=600x600"),
                        std::nullopt,
                        {}};
        const int pitches[] = {220, 247, 277, 294, 330, 370, 415, 440};
        for (int i = 0; i < hiresTracks; ++i) {
            const qint64 id = 100401 + i;
            // Every seven tracks the notes start over at twice the pitch: i = 8 takes pitches[1]
            // << 1, which is 247 * 2 = 494.
            hires.tracks.push_back(DemoTrack{id, 1, i + 1, QStringLiteral("Movement %1").arg(i + 1),
                                             pitches[i % 7] << (i / 7),
                                             QStringLiteral("trk-%1-hires").arg(id), 40});
        }
        catalog.push_back(std::move(hires));
    }
    return catalog;
}

} // namespace

void offerHiresAlbum(int tracks)
{
    hiresOffered = true;
    // At least one track, so the album is not empty, and at most 99, which keeps the ids within
    // 100401 to 100499: 0 becomes 1 and 150 becomes 99.
    hiresTracks = std::clamp(tracks, 1, 99);
}

const std::vector<DemoAlbum>& demoCatalog()
{
    // Built on the first call and never changed afterwards, which keeps the pointers handed out by
    // the lookups valid until the program ends.
    static const std::vector<DemoAlbum> catalog = makeCatalog();
    return catalog;
}

// Every album carries the same purchase token, so the whole list can go into one purchase record;
// zero or a negative count gives an empty list.
std::vector<DemoAlbum> soakCatalog(int albums)
{
    static const int kTones[] = {262, 294, 330, 349, 392, 440, 494, 523, 587, 659, 698, 784};
    std::vector<DemoAlbum> catalog;
    // Without the max, a negative count would turn into a huge size_t and reserve() would throw.
    catalog.reserve(std::size_t(std::max(albums, 0)));
    for (int i = 1; i <= albums; ++i) {
        // The numbers are zero-padded: album 7 is soak-alb-0007, and 99 followed by eleven digits
        // makes a thirteen-digit code.
        DemoAlbum album{QString::fromLatin1(kSoakToken),
                        QStringLiteral("soak-alb-%1").arg(i, 4, 10, QLatin1Char('0')),
                        500000 + i,
                        QStringLiteral("99%1").arg(i, 11, 10, QLatin1Char('0')),
                        QStringLiteral("Soak Album %1").arg(i),
                        std::nullopt,
                        QStringLiteral("Zavro Soak Ensemble"),
                        QStringLiteral("testsrc2=size=300x300"),
                        std::nullopt,
                        {},
                        QStringLiteral("soak")};
        // The bound matches the twelve entries of kTones, which n - 1 indexes; a longer album
        // needs more tones.
        for (int n = 1; n <= 12; ++n) {
            // A hundred ids per album leave no overlap: album 3, track 12 is 900000000 + 300 + 12
            // = 900000312. Widening to qint64 before the product keeps a large i from overflowing
            // an int.
            const qint64 id = 900000000 + qint64(i) * 100 + n;
            album.tracks.push_back(DemoTrack{id, 1, n, QStringLiteral("Soak Tone %1").arg(n), kTones[n - 1],
                                             QStringLiteral("soak-trk-%1").arg(id), 1});
        }
        catalog.push_back(std::move(album));
    }
    return catalog;
}

const DemoAlbum* findPurchase(const QString& purchaseToken)
{
    for (const auto& album : demoCatalog()) {
        if (album.purchaseToken == purchaseToken)
            return &album;
    }
    return nullptr;
}

const DemoTrack* findTrackToken(const QString& trackToken)
{
    for (const auto& album : demoCatalog()) {
        for (const auto& track : album.tracks) {
            if (track.trackToken == trackToken)
                return &track;
        }
    }
    return nullptr;
}

QString trackPath(const DemoTrack& track)
{
    return QStringLiteral("/cdn/tracks/%1.flac").arg(track.id);
}

QString coverPath(const DemoAlbum& album)
{
    return QStringLiteral("/cdn/covers/%1.jpg").arg(album.albumId);
}

// Without a booklet this names 0.pdf, so a caller checks bookletId first, as addAlbum() does.
QString bookletPath(const DemoAlbum& album)
{
    return QStringLiteral("/cdn/goodies/%1.pdf").arg(album.bookletId.value_or(0));
}

namespace {

// Appends to the three arrays and does not clear them, so calls for several albums add up in
// order. A track points to its album by album id, and an audio entry points to its track by
// track_id, so the three must be filled together.
void addAlbum(const DemoAlbum& album, const std::function<QString(const QString&)>& address, json& albums,
              json& tracks, json& audios)
{
    // Stays an empty array, not null, for an album without a booklet.
    json goodies = json::array();
    if (album.bookletId) {
        const std::string url = str(address(bookletPath(album)));
        goodies.push_back(json{{"id", *album.bookletId},
                               {"file_format_id", 21},
                               {"name", "Booklet"},
                               {"description", "Digital Booklet"},
                               {"url", url},
                               {"original_url", url}});
    }
    // One cover address serves all three image sizes.
    const std::string cover = str(address(coverPath(album)));
    albums.push_back(json{{"id", str(album.albumId)},
                          {"upc", str(album.upc)},
                          {"title", str(album.title)},
                          {"version", text(album.version)},
                          {"released_at", 1767225600}, // 2026-01-01
                          {"tracks_count", album.tracks.size()},
                          {"zavro_id", album.zavroId},
                          {"image", json{{"large", cover}, {"small", cover}, {"thumbnail", cover}}},
                          {"artists", json::array({json{{"name", str(album.artist)}}})},
                          {"genre", kGenre},
                          {"goodies", goodies}});

    for (const auto& t : album.tracks) {
        tracks.push_back(json{{"id", t.id},
                              {"isrc", "ZZDEM" + std::to_string(t.id)},
                              {"title", str(t.title)},
                              {"version", nullptr},
                              {"work", nullptr},
                              {"track_disc", t.disc},
                              {"track_position", t.position},
                              {"album", json{{"id", str(album.albumId)}, {"zavro_id", album.zavroId}}},
                              {"composer", json{{"name", "Zavro Demo Composer"}}},
                              {"performer", json{{"name", str(album.artist)}}},
                              {"copyright", "(P) 2026 Zavro Demo Records"},
                              {"genre", kGenre},
                              {"uits", nullptr}});
        audios.push_back(json{{"track_id", t.id},
                              {"purchase_offer", "flac-24-96"},
                              {"mime_type", "audio/flac"},
                              {"url", str(address(trackPath(t)))},
                              {"track_token", str(t.trackToken)}});
    }
}

} // namespace

// Wraps a copy of the album in a list of one and uses the album's own token for the record.
json purchaseRecord(const DemoAlbum& album, const std::function<QString(const QString&)>& address)
{
    return purchaseRecord(album.purchaseToken, {album}, address);
}

json purchaseRecord(const QString& purchaseToken, const std::vector<DemoAlbum>& albums,
                    const std::function<QString(const QString&)>& address)
{
    json albumRecords = json::array();
    json tracks = json::array();
    json audios = json::array();
    for (const DemoAlbum& album : albums)
        addAlbum(album, address, albumRecords, tracks, audios);
    // Calling front() on an empty vector is undefined, so an empty purchase gets id 0; otherwise
    // the first album lends its number, as 1003 for the box set.
    const qint64 purchaseId = albums.empty() ? 0 : albums.front().zavroId;
    // There is one purchase entry however many albums the record holds; the albums themselves are
    // listed under metadata.
    return json{{"purchase_token", str(purchaseToken)},
                {"status", "paid"},
                {"purchase", json::array({json{{"channel_count", 2},
                                               {"type", "album"},
                                               {"offer", "flac-24-96"},
                                               {"sampling_rate", 96000},
                                               {"bit_depth", 24},
                                               {"id", purchaseId}}})},
                {"metadata", json{{"albums", albumRecords}, {"tracks", tracks}}},
                {"audios", audios}};
}
