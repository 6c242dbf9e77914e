#include "services/database/database_service_impl.h"

#include "core/bounded_json.h"
#include "core/config/app_config.h"
#include "core/errors.h"
#include "model/local/history.h"
#include "platform/platform.h"

#include <QCoroFuture>
#include <QtConcurrent>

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
    std::shared_ptr<AlbumModel> album;
    QString error;
    std::exception_ptr failure; // anything but a format error ends the read as before
};

struct ReadHistory
{
    std::vector<ReadAlbum> albums;
    std::optional<QString> error; // the history itself cannot be read
};

// The history is read while the run the user started goes on; its threads give way to that
// run's work, conversions (nice 10) included. Windows takes the pool's thread priority; Linux
// ignores it for ordinary threads, so each thread lowers its own nice value once.
void giveWayToTheRun()
{
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (!lowered) {
        ::setpriority(PRIO_PROCESS, ::gettid(), 19);
        lowered = true;
    }
#endif
}

// Off the UI thread: a long history is tens of megabytes of text. The albums do not depend on
// each other, so the pool's threads share them.
std::shared_ptr<ReadHistory> readHistory(std::shared_ptr<const StoreValue> stored, QThreadPool* pool)
{
    giveWayToTheRun();
    auto history = std::make_shared<ReadHistory>();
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
    QtConcurrent::blockingMap(pool, history->albums, [](ReadAlbum& read) {
        giveWayToTheRun();
        try {
            const json map = parseStoredJson(read.text);
            if (map.is_discarded())
                throw FormatError(QStringLiteral("album text is not JSON"));
            read.album = std::make_shared<AlbumModel>(AlbumModel::fromMap(map));
        } catch (const FormatError& e) {
            read.error = e.message();
        } catch (...) {
            read.failure = std::current_exception();
        }
    });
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
    const auto history = co_await QtConcurrent::run(&m_historyReaders, readHistory, std::move(stored),
                                                    &m_historyReaders);
    StoreUiWork work;
    if (history->error)
        throw FormatError(*history->error);
    albums.reserve(history->albums.size());
    m_albumTexts.clear();
    m_setAside.clear();
    std::vector<std::shared_ptr<const AlbumText>> inStore;
    inStore.reserve(history->albums.size());
    for (std::size_t i = 0; i < history->albums.size(); ++i) {
        ReadAlbum& read = history->albums[i];
        if (read.failure)
            std::rethrow_exception(read.failure);
        if (read.album) {
            // The text just read is what a save writes again while the album does not change.
            auto text = std::make_shared<AlbumText>(std::move(read.text));
            inStore.push_back(text);
            m_albumTexts[read.album.get()] = CachedAlbum{read.album, std::move(text)};
            albums.push_back(std::move(read.album));
        } else {
            log().severe(
                QStringLiteral("History album set aside, it stays in the store: history.albums[%1]: %2")
                    .arg(i)
                    .arg(read.error));
            m_setAside.push_back(std::make_shared<AlbumText>(std::move(read.text)));
            inStore.push_back(m_setAside.back());
        }
    }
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
    std::vector<std::shared_ptr<const AlbumText>> texts;
    texts.reserve(albums.size() + m_setAside.size());
    std::unordered_map<const AlbumModel*, CachedAlbum> kept;
    kept.reserve(albums.size());
    for (const auto& album : albums) {
        if (!album)
            continue;
        auto it = m_albumTexts.find(album.get());
        std::shared_ptr<const AlbumText> text;
        if (it != m_albumTexts.end() && !it->second.changed && it->second.album.lock() == album)
            text = it->second.text;
        else
            text = std::make_shared<AlbumText>(m_serialize(*album));
        texts.push_back(text);
        kept[album.get()] = CachedAlbum{album, std::move(text)};
    }
    texts.insert(texts.end(), m_setAside.begin(), m_setAside.end());
    m_albumTexts = std::move(kept);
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
