#include "services/database/database_service_impl.h"

#include "base/bounded_json.h"
#include "base/config/app_config.h"
#include "base/errors.h"
#include "base/json_text.h"
#include "model/local/history.h"
#include "model/naming_templates.h"
#include "platform/platform.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>
#include <numeric>

namespace {
const Logger& log()
{
    return getLogger(QStringLiteral("DatabaseService"));
}
using json = nlohmann::ordered_json;

// One album of the stored history, read on a worker thread: the album, or why it cannot be read.
struct ReadAlbum
{
    std::shared_ptr<AlbumModel> album;
    std::shared_ptr<const AlbumText> text;
    QString error;
    std::exception_ptr failure; // anything but a format error ends the read
};

// The album texts of the stored history, found off the UI thread: a long history is tens of
// megabytes of text nested three times.
struct HistoryTexts
{
    std::shared_ptr<const JsonArray> albums; // none: an empty history
    std::optional<QString> error;            // the history itself cannot be read
};

HistoryTexts readHistoryTexts(std::shared_ptr<const StoreValue> stored)
{
    HistoryTexts texts;
    try {
        if (const auto* value = dynamic_cast<const TextValue*>(stored.get()))
            texts.albums = readHistoryText(value->ref());
        else
            texts.albums = readHistoryText(paddedCopy(stored->text()));
    } catch (const FormatError& e) {
        texts.error = e.message();
    }
    return texts;
}

// One stored album text: the album, or (in `error`) why it cannot be read; other failures throw.
std::shared_ptr<AlbumModel> readAlbum(std::string_view text, QString& error)
{
    try {
        const json map = parseBoundedJson(text.data(), text.data() + text.size());
        if (map.is_discarded())
            throw FormatError(QStringLiteral("album text is not JSON"));
        return std::make_shared<AlbumModel>(AlbumModel::fromMap(map));
    } catch (const FormatError& e) {
        error = e.message();
    }
    return nullptr;
}

// The albums do not depend on each other, so the pool's threads share them; the reading
// thread gives its own to the pool while it waits.
std::shared_ptr<std::vector<ReadAlbum>> readAlbums(std::shared_ptr<const JsonArray> texts, QThreadPool* pool)
{
    auto albums = std::make_shared<std::vector<ReadAlbum>>(texts->items().size());
    std::vector<std::size_t> indexes(albums->size());
    std::iota(indexes.begin(), indexes.end(), std::size_t(0));
    pool->releaseThread();
    QtConcurrent::blockingMap(pool, indexes, [&albums, &texts](std::size_t i) {
        ReadAlbum& read = (*albums)[i];
        const std::string_view text = texts->items()[i].text;
        try {
            read.album = readAlbum(text, read.error);
        } catch (...) {
            read.failure = std::current_exception();
        }
        read.text = AlbumText::fromRead(text);
    });
    pool->reserveThread();
    return albums;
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
    connect(m_store.get(), &LocalStore::writeFailed, this, &DatabaseService::storeWriteFailed);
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
    s.shareUsageStatistics = true;
    co_return s;
}

QCoro::Task<std::shared_ptr<Settings>> DatabaseServiceImpl::getSettings()
{
    co_await m_store->whenLoaded();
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
        const Settings defaults = co_await getDefaultSettings();
        map = repairedSettings(std::move(map), defaults, bad);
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
    const NamingTemplates templates =
        usableNamingTemplates(settings->directoryStructure, settings->fileStructure);
    if ((settings->directoryStructure && *settings->directoryStructure != templates.directoryTemplate) ||
        (settings->fileStructure && *settings->fileStructure != templates.fileTemplate))
        log().warning(QStringLiteral("Stored naming templates cannot be used; the defaults replace them"));
    settings->directoryStructure = templates.directoryTemplate;
    settings->fileStructure = templates.fileTemplate;
    // A link kept for a run that ended before taking it in stays until a start takes it in.
    if (appState().pendingToken)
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
    if (m_analytics)
        m_analytics->setSharing(settings->shareUsageStatistics.value_or(true));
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
    // The user's choice is on disk before anything acts on it.
    m_store->write(QStringLiteral("settings"), settings->toJson(), LocalStore::Write::Durable);
    QPointer<DatabaseServiceImpl> self(this);
    co_await m_store->whenFlushed();
    if (!self || !settings)
        co_return;
    const Settings& s = *settings;
    // Before the report: a save that turns sharing off sends not even its own settings.
    if (m_analytics)
        m_analytics->setSharing(s.shareUsageStatistics.value_or(true));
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
    co_await m_store->whenLoaded();
    const auto stored = m_store->readText("history");
    QStringList texts;
    if (stored)
        texts = History{QString::fromStdString(*stored)}.toAlbumTexts();
    co_return texts;
}

QCoro::Task<> DatabaseServiceImpl::saveHistoryAlbumTexts(QStringList albumTexts)
{
    co_await m_store->whenLoaded();
    std::vector<std::shared_ptr<const AlbumText>> texts;
    texts.reserve(albumTexts.size());
    for (const QString& text : albumTexts)
        texts.push_back(AlbumText::fromText(text.toStdString()));
    m_storedTexts = texts;
    m_storedAlbums.clear();
    m_albumTexts.clear();
    m_store->writeValue("history", std::make_shared<HistoryValue>(std::move(texts)));
}

QCoro::Task<std::vector<std::shared_ptr<AlbumModel>>> DatabaseServiceImpl::getHistory()
{
    std::vector<std::shared_ptr<AlbumModel>> albums;
    QPointer<DatabaseServiceImpl> self(this); // the read's end comes through the event loop
    co_await m_store->whenLoaded();
    if (!self)
        co_return albums;
    auto stored = m_store->value("history");
    if (!stored)
        co_return albums;
    // Held on failure too: a history that cannot be read stays in the store as it is.
    m_readingHistory = true;
    // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
    auto readingTexts = QtConcurrent::run(&m_historyReaders, readHistoryTexts, stored);
    const HistoryTexts texts = co_await readingTexts;
    if (!self)
        co_return albums;
    if (texts.error)
        throw FormatError(*texts.error);
    if (!texts.albums) {
        m_readingHistory = false;
        m_storedTexts.reset();
        co_return albums;
    }
    // The store's copy of the file's text is not needed any more: the texts read stand for it.
    std::shared_ptr<const StoreValue> standIn;
    if (m_store->value("history") == stored) {
        standIn = std::make_shared<ReadHistoryValue>(texts.albums);
        m_store->replaceValue("history", standIn);
    }
    stored.reset();
    auto readingAlbums = QtConcurrent::run(&m_historyReaders, readAlbums, texts.albums, &m_historyReaders);
    const auto read = co_await readingAlbums;
    if (!self)
        co_return albums;
    StoreUiWork work;
    albums.reserve(read->size());
    m_albumTexts.clear();
    m_setAside.clear();
    m_storedAlbums.clear();
    std::vector<std::shared_ptr<const AlbumText>> inStore;
    inStore.reserve(read->size());
    for (std::size_t i = 0; i < read->size(); ++i) {
        ReadAlbum& one = (*read)[i];
        if (one.failure)
            std::rethrow_exception(one.failure);
        inStore.push_back(one.text);
        if (one.album) {
            m_albumTexts[one.album.get()] = CachedAlbum{one.album, one.text};
            m_storedAlbums.push_back(one.album.get());
            albums.push_back(std::move(one.album));
        } else {
            log().severe(
                QStringLiteral("History album set aside, it stays in the store: history.albums[%1]: %2")
                    .arg(i)
                    .arg(one.error));
            m_setAside.push_back(one.text);
        }
    }
    // An empty history may be stored in other forms ("albums": null); it is cheap to write in
    // the program's own.
    if (!inStore.empty()) {
        m_storedTexts = inStore;
        // The same albums as the texts read, each held once as the file holds it.
        if (standIn && m_store->value("history") == standIn)
            m_store->replaceValue("history", std::make_shared<HistoryValue>(std::move(inStore)));
    } else {
        m_storedTexts.reset();
    }
    m_readingHistory = false;
    co_return albums;
}

QCoro::Task<> DatabaseServiceImpl::saveHistory(std::vector<std::shared_ptr<AlbumModel>> albums)
{
    if (m_readingHistory)
        co_return; // whoever reads the history saves once it is in the queue
    QPointer<DatabaseServiceImpl> self(this);
    co_await m_store->whenLoaded();
    if (!self)
        co_return;
    std::erase(albums, nullptr);
    bool durable = false;
    {
        StoreUiWork work;
        std::vector<std::shared_ptr<const AlbumText>> texts;
        texts.reserve(albums.size() + m_setAside.size());
        std::vector<const AlbumModel*> order;
        order.reserve(albums.size());
        std::unordered_map<const AlbumModel*, CachedAlbum> kept;
        kept.reserve(albums.size());
        for (const auto& album : albums) {
            auto it = m_albumTexts.find(album.get());
            std::shared_ptr<const AlbumText> text;
            if (it != m_albumTexts.end() && !it->second.changed && it->second.album.lock() == album)
                text = it->second.text;
            else
                text = AlbumText::fromText(m_serialize(*album));
            texts.push_back(text);
            order.push_back(album.get());
            kept[album.get()] = CachedAlbum{album, std::move(text)};
        }
        m_albumTexts = std::move(kept);
        texts.insert(texts.end(), m_setAside.begin(), m_setAside.end());
        // The same texts in the same order are what the store holds already: a save that changed
        // nothing costs no write of the whole file.
        if (m_storedTexts == texts)
            co_return;
        durable = order != m_storedAlbums;
        m_storedTexts = texts;
        m_storedAlbums = std::move(order);
        m_store->writeValue("history", std::make_shared<HistoryValue>(std::move(texts)),
                            durable ? LocalStore::Write::Durable : LocalStore::Write::Coalesced);
    }
    if (durable)
        co_await m_store->whenFlushed();
}

void DatabaseServiceImpl::markAlbumChanged(const AlbumModel* album)
{
    if (auto it = m_albumTexts.find(album); it != m_albumTexts.end())
        it->second.changed = true;
}

QCoro::Task<std::vector<std::shared_ptr<AlbumModel>>> DatabaseServiceImpl::getAwaiting()
{
    std::vector<std::shared_ptr<AlbumModel>> albums;
    QPointer<DatabaseServiceImpl> self(this);
    co_await m_store->whenLoaded();
    if (!self)
        co_return albums;
    m_awaitingRead = true;
    m_storedAwaiting.clear();
    m_awaitingSetAside.clear();
    const auto stored = m_store->readText("awaiting");
    if (!stored)
        co_return albums;
    QStringList texts;
    try {
        texts = History{QString::fromStdString(*stored)}.toAlbumTexts();
    } catch (const FormatError& e) {
        // Kept as it is: a later save would otherwise put the queue of this run in its place.
        log().severe(QStringLiteral("The waiting albums cannot be read; they stay in the store as they are"),
                     e);
        m_awaitingRead = false;
        co_return albums;
    }
    m_storedAwaiting = texts;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QString error;
        if (auto album = readAlbum(texts[i].toStdString(), error)) {
            albums.push_back(std::move(album));
            continue;
        }
        log().severe(QStringLiteral("Waiting album set aside, it stays in the store: awaiting.albums[%1]: %2")
                         .arg(i)
                         .arg(error));
        m_awaitingSetAside.push_back(texts[i]);
    }
    co_return albums;
}

QCoro::Task<bool> DatabaseServiceImpl::saveAwaiting(std::vector<std::shared_ptr<AlbumModel>> albums,
                                                    bool durable)
{
    if (!m_awaitingRead)
        co_return false;
    QStringList texts;
    for (const auto& album : albums) {
        if (album)
            texts.push_back(QString::fromStdString(m_serialize(*album)));
    }
    texts += m_awaitingSetAside;
    const auto how = durable ? LocalStore::Write::Durable : LocalStore::Write::Coalesced;
    // A durable save of what a coalesced one just wrote to memory still goes now.
    if (texts != m_storedAwaiting || (durable && m_store->hasPendingFlush())) {
        m_storedAwaiting = texts;
        if (texts.isEmpty())
            m_store->remove("awaiting", how);
        else
            m_store->write(QStringLiteral("awaiting"), History::fromAlbumTexts(texts).toJson(), how);
    }
    if (!durable)
        co_return true;
    co_return co_await m_store->whenFlushed();
}

QCoro::Task<bool> DatabaseServiceImpl::keepLink(QString token)
{
    QPointer<DatabaseServiceImpl> self(this);
    if (!settings)
        co_await getSettings();
    if (!self || !settings || m_settingsHeld)
        co_return false;
    settings->lastToken = token;
    m_store->write(QStringLiteral("settings"), settings->toJson(), LocalStore::Write::Durable);
    co_return co_await m_store->whenFlushed();
}

void DatabaseServiceImpl::forgetLink(QString token)
{
    if (!settings || settings->lastToken != token)
        return;
    settings->lastToken.reset();
    if (!m_settingsHeld)
        m_store->write(QStringLiteral("settings"), settings->toJson());
}
