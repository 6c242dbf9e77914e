#include "services/database/database_service_impl.h"

#include "core/bounded_json.h"
#include "core/config/app_config.h"
#include "core/errors.h"
#include "model/local/history.h"
#include "platform/platform.h"
#include "services/database/settled_album.h"

#include <QCoroFuture>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>
#include <atomic>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {
const Logger& log()
{
    return getLogger(QStringLiteral("DatabaseService"));
}
using json = nlohmann::ordered_json;

// The album texts of a stored history text ({"albums": "[\"{...}\", ...]"}).
std::vector<std::string> albumTextsOf(const std::string& stored)
{
    // The history as the program writes it is read without building a document of each level.
    if (auto outer = readStringObject(stored.data(), stored.data() + stored.size());
        outer && outer->size() == 1 && outer->front().first == "albums") {
        const std::string& array = outer->front().second;
        if (auto texts = readStringArray(array.data(), array.data() + array.size()))
            return std::move(*texts);
    }
    const json outer = parseBoundedJson(stored);
    if (outer.is_discarded())
        throw FormatError(QStringLiteral("history is not JSON text"));
    if (outer.is_null())
        return {};
    if (!outer.is_object())
        throw FormatError(QStringLiteral("history must be a JSON object"));
    auto entry = outer.find("albums");
    if (entry == outer.end() || entry->is_null())
        return {};
    if (!entry->is_string())
        throw FormatError(QStringLiteral("history.albums must be a string"));
    json array = parseBoundedJson(entry->get_ref<const std::string&>());
    if (!array.is_array())
        throw FormatError(QStringLiteral("history.albums must hold a JSON array"));
    std::vector<std::string> texts;
    texts.reserve(array.size());
    for (auto& element : array) {
        if (!element.is_string())
            throw FormatError(QStringLiteral("history.albums[%1] must be a string").arg(texts.size()));
        texts.push_back(std::move(element.get_ref<std::string&>()));
    }
    return texts;
}

// One album of the stored history, read on a worker thread: the album, or why it cannot be read.
struct ReadAlbum
{
    std::string text;
    std::string_view fileForm; // the album's part of the store file, when it was read from there
    std::shared_ptr<AlbumModel> album;
    bool settled = false; // left as stored: nothing in this run can change it
    QString folder;       // a settled album's download folder
    // The folder of an album whose part the history's layout tells settled, also where the run
    // builds it (a window's): kept with its text for the next layout.
    std::optional<QString> laidOutSettled;
    QString error;
    std::exception_ptr failure; // anything but a format error ends the read as before
};

struct ReadHistory
{
    std::vector<ReadAlbum> albums;
    std::optional<QString> error; // the history itself cannot be read
    std::string layout;           // of the history read from its parts, for the store's seal
};

// The history is read while the run the user started goes on; building thousands of albums
// takes seconds, so its threads give way to that run's work, conversions (nice 10) included.
// Windows takes the pool's thread priority; Linux ignores it for ordinary threads, so each thread
// lowers its own nice value once. A read that leaves settled albums stored is a short scan: held
// back behind the conversions it would end only after them, and the run's end waits for it.
void giveWayToTheRun(bool keepSettled)
{
    if (keepSettled)
        return;
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (!lowered) {
        ::setpriority(PRIO_PROCESS, ::gettid(), 19);
        lowered = true;
    }
#endif
}

// Builds one album of the history from its text, or, when settled ones are kept as stored, finds
// that it is one.
void readAlbum(ReadAlbum& read, std::string_view text, bool keepSettled)
{
    giveWayToTheRun(keepSettled);
    try {
        if (keepSettled && isSettledAlbum(text, read.folder)) {
            read.settled = true;
            return;
        }
        const json map = parseStoredJson(text.data(), text.data() + text.size());
        if (map.is_discarded())
            throw FormatError(QStringLiteral("album text is not JSON"));
        read.album = std::make_shared<AlbumModel>(AlbumModel::fromMap(map));
    } catch (const FormatError& e) {
        read.error = e.message();
    } catch (...) {
        read.failure = std::current_exception();
    }
}

// Runs `read` on each album, on the pool the history's reading runs in. That reading waits
// meanwhile: its thread is given back to the pool, which would otherwise read the albums with
// one core fewer than the machine has.
template <class Albums, class Read> void mapAlbums(QThreadPool* pool, Albums& albums, Read read)
{
    pool->releaseThread();
    QtConcurrent::blockingMap(pool, albums, read);
    pool->reserveThread();
}

// The history as the program writes it is cut into its albums where the file holds them; each
// album is unescaped on its own, by the pool's threads, and keeps its part of the file for the
// next write. False when the history has another form, or a part is not text escaped three
// times: the full reader then reads it, and says what is wrong with it.
bool readStoredParts(const StoreValue& stored, ReadHistory& history, QThreadPool* pool, bool keepSettled)
{
    const auto literal = stored.storedLiteral();
    if (!literal)
        return false;
    // Most of a long history is settled albums, found in their parts without unescaping them,
    // as the parts are cut; or, as the program left the file, known from what it recorded.
    std::vector<std::optional<QString>> settled;
    auto parts = albumFileFormsLaidOut(*literal, stored.layout(), &settled);
    const bool laidOut = parts.has_value();
    if (!parts)
        parts = albumFileForms(*literal, keepSettled ? &settled : nullptr);
    if (!parts)
        return false;
    history.albums.resize(parts->size());
    for (std::size_t i = 0; i < parts->size(); ++i) {
        history.albums[i].fileForm = (*parts)[i];
        if (laidOut)
            history.albums[i].laidOutSettled = settled[i];
        if (keepSettled && settled[i]) {
            history.albums[i].settled = true;
            history.albums[i].folder = std::move(*settled[i]);
        }
    }
    // Only what is still to be found goes to the pool: a history its layout tells is mostly
    // albums left as stored.
    std::vector<ReadAlbum*> open;
    for (ReadAlbum& read : history.albums) {
        if (!read.settled)
            open.push_back(&read);
    }
    std::atomic<bool> unreadable = false;
    mapAlbums(pool, open, [&unreadable, keepSettled](ReadAlbum* album) {
        ReadAlbum& read = *album;
        if (keepSettled && isSettledAlbumPart(read.fileForm, read.folder)) {
            read.settled = true;
            return;
        }
        thread_local AlbumPartReader reader;
        const auto text = reader.read(read.fileForm);
        if (!text) {
            unreadable = true;
            return;
        }
        readAlbum(read, *text, keepSettled);
    });
    if (unreadable) {
        history.albums.clear();
        return false;
    }
    // What a layout the store records tells of each album, as this read found it: the one it was
    // read by, unless the read found more albums settled.
    if (laidOut && std::none_of(history.albums.begin(), history.albums.end(), [](const ReadAlbum& read) {
            return read.settled && !read.laidOutSettled;
        })) {
        history.layout = stored.layout();
        return true;
    }
    std::vector<LaidOutAlbum> albums;
    albums.reserve(history.albums.size());
    for (const ReadAlbum& read : history.albums)
        albums.push_back({read.fileForm.size(), read.settled ? std::optional(read.folder) : read.laidOutSettled});
    history.layout = historyLayout(albums);
    return true;
}

// Off the UI thread: a long history is tens of megabytes of text. The albums do not depend on
// each other, so the pool's threads share them.
std::shared_ptr<ReadHistory> readHistory(std::shared_ptr<const StoreValue> stored, QThreadPool* pool,
                                         bool keepSettled)
{
    giveWayToTheRun(keepSettled);
    auto history = std::make_shared<ReadHistory>();
    // Known only now when the store read it in the background: a damaged file's history that
    // the backup did not hold either.
    if (stored->isNull())
        return history;
    if (readStoredParts(*stored, *history, pool, keepSettled))
        return history;
    std::vector<std::string> texts;
    try {
        texts = albumTextsOf(stored->text());
    } catch (const FormatError& e) {
        history->error = e.message();
        return history;
    }
    history->albums.resize(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        history->albums[i].text = std::move(texts[i]);
    mapAlbums(pool, history->albums,
              [keepSettled](ReadAlbum& read) { readAlbum(read, read.text, keepSettled); });
    return history;
}

// A settings map whose values of the wrong type are replaced by the defaults' values; `bad`
// receives the keys replaced.
json repairedSettings(json map, const Settings& defaults, QStringList& bad)
{
    const json fallback = defaults.toMap();
    for (auto& [key, value] : map.items()) {
        try {
            json single = json::object();
            single[key] = value;
            Settings::fromMap(single);
        } catch (const FormatError&) {
            bad.append(QString::fromStdString(key));
            auto it = fallback.find(key);
            value = it != fallback.end() ? *it : json(nullptr);
        }
    }
    return map;
}

} // namespace

DatabaseServiceImpl::DatabaseServiceImpl(std::shared_ptr<LocalStore> store,
                                         std::shared_ptr<AnalyticsService> analytics, QObject* parent)
    : DatabaseService(parent), m_store(std::move(store)),
      m_serialize([](const AlbumModel& album) { return album.toMap().dump(); }),
      m_analytics(std::move(analytics))
{
    m_historyReaders.setThreadPriority(QThread::LowestPriority);
}

QString DatabaseServiceImpl::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QCoro::Task<> DatabaseServiceImpl::onInit()
{
    auto current = co_await getSettings();
    if (auto listener = appearanceListener()) {
        listener->themeModeChanged(current->getThemeMode());
        listener->localeChanged(current->language.value_or(QString()).toLower(),
                                current->country.value_or(QString()));
    }
}

QCoro::Task<Settings> DatabaseServiceImpl::getDefaultSettings()
{
    const SystemLocale locale = Platform::current().systemLocale();
    Settings s;
    s.defaultAudioFormat = QStringLiteral("FLAC");
    s.directoryStructure = Settings::defaultDirectoryStructure;
    s.fileStructure = Settings::defaultFileStructure;
    s.storageLocation = documentsFolder();
    s.simultaneousDownload = 2;
    s.language = locale.language;
    s.country = locale.country.isEmpty() ? QStringLiteral("US") : locale.country;
    s.openWithOS = false;
    s.thememode = QStringLiteral("ThemeMode.system");
    s.useProxy = false;
    s.proxyType = QStringLiteral("http");
    s.proxyAddress = QString();
    s.proxyPort = QString();
    s.proxyUsername = QString();
    s.proxyPassword = QString();
    s.coverDownload = true;
    s.goodiesDownload = true;
    s.loudnessTags = false;
    s.isFirstLaunch = true;
    co_return s;
}

QCoro::Task<std::shared_ptr<Settings>> DatabaseServiceImpl::getSettings()
{
    const auto stored = m_store->readText("settings");
    bool clearPasswordOnDisk = false;
    Settings read;
    json map = stored ? parseBoundedJson(*stored) : json();
    if (stored && !map.is_object()) {
        // One unreadable value must not keep the program from starting: the defaults stand in,
        // and the stored text stays as it is until the user saves.
        log().severe(QStringLiteral("Unreadable settings, the defaults are used until the user saves"));
        m_settingsHeld = true;
    }
    if (map.is_object()) {
        QStringList bad;
        map = repairedSettings(std::move(map), co_await getDefaultSettings(), bad);
        if (!bad.isEmpty()) {
            log().severe(
                QStringLiteral("Settings of the wrong type, their defaults are used until the user saves: ") +
                bad.join(QStringLiteral(", ")));
            m_settingsHeld = true;
        }
        read = Settings::fromMap(map);
        // A clear-text password of an older file goes back protected at once.
        auto it = map.find("proxyPassword");
        clearPasswordOnDisk =
            it != map.end() && it->is_string() && !it->get<std::string>().empty() &&
            !Platform::current().isProtectedSecret(QString::fromStdString(it->get<std::string>()));
    } else {
        read = co_await getDefaultSettings();
    }
    settings = std::make_shared<Settings>(std::move(read));
    settings->directoryStructure = Settings::defaultDirectoryStructure;
    settings->fileStructure = Settings::defaultFileStructure;
    settings->lastToken = appState().pendingToken;
    if (!settings->defaultAudioFormat)
        settings->defaultAudioFormat = QStringLiteral("FLAC");
    if (!settings->isFirstLaunch)
        settings->isFirstLaunch = true;
    const bool upgrades = !settings->settingsVersion || *settings->settingsVersion == 0;
    co_await upgradeSettings();
    if (clearPasswordOnDisk && !upgrades)
        co_await writeSettings();
    // QCoro moves from an lvalue handed to co_return; the member must stay, so return a copy.
    co_return std::shared_ptr<Settings>(settings);
}

QCoro::Task<> DatabaseServiceImpl::upgradeSettings()
{
    if (!settings || (settings->settingsVersion && *settings->settingsVersion >= 1))
        co_return;
    const SystemLocale locale = Platform::current().systemLocale();
    settings->language = locale.language;
    settings->country = locale.country.isEmpty() ? QStringLiteral("US") : locale.country;
    settings->settingsVersion = 1;
    co_await writeSettings();
}

QCoro::Task<> DatabaseServiceImpl::writeSettings()
{
    if (!m_settingsHeld)
        co_await saveSettings();
}

QCoro::Task<> DatabaseServiceImpl::saveSettings()
{
    if (!settings)
        co_return;
    m_settingsHeld = false;
    m_store->write(QStringLiteral("settings"), settings->toJson());
    const Settings& s = *settings;
    // A record from an older file may lack a field the report needs; it is still saved,
    // only the report is skipped.
    if (!m_analytics || !s.openWithOS || !s.thememode || !s.language || !s.defaultAudioFormat ||
        !s.storageLocation || !s.directoryStructure || !s.fileStructure || !s.simultaneousDownload ||
        !s.useProxy || !s.coverDownload || !s.goodiesDownload) {
        if (m_analytics)
            log().warning(QStringLiteral("Settings saved without analytics report: a field is missing"));
        co_return;
    }
    m_analytics->trackSettings(*s.openWithOS, *s.thememode, *s.language, *s.defaultAudioFormat,
                               *s.storageLocation, *s.directoryStructure, *s.fileStructure,
                               *s.simultaneousDownload, QStringLiteral("no limit"), *s.useProxy,
                               *s.coverDownload, *s.goodiesDownload);
}

QCoro::Task<QStringList> DatabaseServiceImpl::getHistoryAlbumTexts()
{
    const auto stored = m_store->readText("history");
    QStringList texts;
    if (stored) {
        for (const std::string& text : albumTextsOf(*stored))
            texts.append(QString::fromStdString(text));
    }
    co_return texts;
}

QCoro::Task<> DatabaseServiceImpl::saveHistoryAlbumTexts(QStringList albumTexts)
{
    std::vector<std::shared_ptr<const AlbumText>> texts;
    texts.reserve(albumTexts.size());
    for (const QString& text : albumTexts)
        texts.push_back(std::make_shared<AlbumText>(text.toStdString()));
    m_storedTexts = texts;
    m_storedOrder.clear();
    m_settledCount = 0;
    m_settledFolders.clear();
    m_store->writeValue("history", std::make_shared<HistoryValue>(std::move(texts)));
    co_return;
}

QCoro::Task<std::vector<std::shared_ptr<AlbumModel>>> DatabaseServiceImpl::getHistory()
{
    std::vector<std::shared_ptr<AlbumModel>> albums;
    auto stored = m_store->value("history");
    if (!stored)
        co_return albums;
    // Held on failure too: a history that cannot be read stays in the store as it is.
    m_readingHistory = true;
    QPointer<DatabaseServiceImpl> self(this); // the read's end comes through the event loop
    const auto history =
        co_await QtConcurrent::run(&m_historyReaders, readHistory, stored, &m_historyReaders, m_keepSettled);
    if (!self)
        co_return albums;
    StoreUiWork work;
    if (history->error)
        throw FormatError(*history->error);
    albums.reserve(history->albums.size());
    m_albumTexts.clear();
    m_setAside.clear();
    m_storedOrder.clear();
    m_settledCount = 0;
    QSet<QString> settledFolders;
    std::vector<std::shared_ptr<const AlbumText>> inStore;
    inStore.reserve(history->albums.size());
    for (std::size_t i = 0; i < history->albums.size(); ++i) {
        ReadAlbum& read = history->albums[i];
        if (read.failure)
            std::rethrow_exception(read.failure);
        // The text just read is what a save writes again while the album does not change, from
        // the file's own bytes when it was cut from them.
        auto text = read.fileForm.data()
                        ? std::make_shared<AlbumText>(read.fileForm, stored,
                                                      read.settled ? std::optional(read.folder) : read.laidOutSettled)
                        : std::make_shared<AlbumText>(std::move(read.text));
        inStore.push_back(text);
        if (read.settled) {
            ++m_settledCount;
            if (!read.folder.isEmpty())
                settledFolders.insert(read.folder);
            m_storedOrder.push_back(StoredAlbum{text, {}});
        } else if (read.album) {
            m_albumTexts[read.album.get()] = CachedAlbum{read.album, text};
            m_storedOrder.push_back(StoredAlbum{nullptr, read.album});
            albums.push_back(std::move(read.album));
        } else {
            log().severe(
                QStringLiteral("History album set aside, it stays in the store: history.albums[%1]: %2")
                    .arg(i)
                    .arg(read.error));
            m_setAside.push_back(std::move(text));
        }
    }
    m_settledFolders = settledFolders.values();
    // Read from its parts, the history's layout is known now: the next start is spared the
    // search for them while the file stays as it is.
    if (!history->layout.empty())
        m_store->describe("history", stored, std::move(history->layout));
    // With every album in the queue, the queue's order is the history's.
    if (m_settledCount == 0)
        m_storedOrder.clear();
    // An empty history may be stored in other forms ("albums": null); it is cheap to write in
    // the program's own.
    if (!inStore.empty())
        m_storedTexts = std::move(inStore);
    else
        m_storedTexts.reset();
    m_readingHistory = false;
    co_return albums;
}

QCoro::Task<> DatabaseServiceImpl::saveHistory(std::vector<std::shared_ptr<AlbumModel>> albums)
{
    if (m_readingHistory)
        co_return; // whoever reads the history saves once it is in the queue
    StoreUiWork work;
    std::vector<std::shared_ptr<const AlbumText>> queued;
    queued.reserve(albums.size());
    std::unordered_map<const AlbumModel*, CachedAlbum> kept;
    kept.reserve(albums.size());
    std::erase(albums, nullptr);
    for (const auto& album : albums) {
        auto it = m_albumTexts.find(album.get());
        std::shared_ptr<const AlbumText> text;
        if (it != m_albumTexts.end() && !it->second.changed && it->second.album.lock() == album)
            text = it->second.text;
        else
            text = std::make_shared<AlbumText>(m_serialize(*album));
        queued.push_back(text);
        kept[album.get()] = CachedAlbum{album, std::move(text)};
    }
    m_albumTexts = std::move(kept);
    std::vector<std::shared_ptr<const AlbumText>> texts;
    if (m_storedOrder.empty()) {
        texts = std::move(queued);
    } else {
        // The albums left as stored keep their places; the history's albums in the queue go
        // where they were, unless they left it, and what was queued since follows.
        texts.reserve(m_storedOrder.size() + queued.size());
        std::unordered_map<const AlbumModel*, std::size_t> position;
        for (std::size_t i = 0; i < albums.size(); ++i)
            position.emplace(albums[i].get(), i);
        std::vector<bool> placed(albums.size());
        for (const auto& stored : m_storedOrder) {
            if (stored.settled) {
                texts.push_back(stored.settled);
                continue;
            }
            const auto album = stored.album.lock();
            const auto it = album ? position.find(album.get()) : position.end();
            if (it != position.end() && !placed[it->second]) {
                texts.push_back(queued[it->second]);
                placed[it->second] = true;
            }
        }
        for (std::size_t i = 0; i < albums.size(); ++i) {
            if (!placed[i])
                texts.push_back(queued[i]);
        }
    }
    texts.insert(texts.end(), m_setAside.begin(), m_setAside.end());
    // The same texts in the same order are what the store holds already: a save that changed
    // nothing costs no write of the whole file.
    if (m_storedTexts == texts)
        co_return;
    m_storedTexts = texts;
    m_store->writeValue("history", std::make_shared<HistoryValue>(std::move(texts)));
    co_return;
}

void DatabaseServiceImpl::markAlbumChanged(const AlbumModel* album)
{
    if (auto it = m_albumTexts.find(album); it != m_albumTexts.end())
        it->second.changed = true;
}
