#include "services/database/database_service_impl.h"

#include "core/config/app_config.h"
#include "core/errors.h"
#include "model/local/history.h"
#include "platform/platform.h"

namespace {
const Logger& log()
{
    return getLogger(QStringLiteral("DatabaseService"));
}
} // namespace

DatabaseServiceImpl::DatabaseServiceImpl(std::shared_ptr<LocalStore> store, std::shared_ptr<AnalyticsService> analytics,
                                         QObject* parent)
    : DatabaseService(parent), m_store(std::move(store)), m_analytics(std::move(analytics))
{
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
        listener->localeChanged(current->language.value_or(QString()).toLower(), current->country.value_or(QString()));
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
    const auto stored = m_store->read(QStringLiteral("settings"));
    bool clearPasswordOnDisk = false;
    Settings read;
    if (stored) {
        const auto map = nlohmann::ordered_json::parse(stored->toStdString(), nullptr, false);
        if (map.is_discarded())
            throw FormatError(QStringLiteral("settings are not JSON text"));
        read = Settings::fromMap(map);
        // A clear-text password of an older file goes back protected at once.
        auto it = map.find("proxyPassword");
        clearPasswordOnDisk = it != map.end() && it->is_string() && !it->get<std::string>().empty() &&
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
        co_await saveSettings();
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
    co_await saveSettings();
}

QCoro::Task<> DatabaseServiceImpl::saveSettings()
{
    if (!settings)
        co_return;
    m_store->write(QStringLiteral("settings"), settings->toJson());
    const Settings& s = *settings;
    // A record from an older file may lack a field the report needs; it is still saved,
    // only the report is skipped.
    if (!m_analytics || !s.openWithOS || !s.thememode || !s.language || !s.defaultAudioFormat || !s.storageLocation ||
        !s.directoryStructure || !s.fileStructure || !s.simultaneousDownload || !s.useProxy || !s.coverDownload ||
        !s.goodiesDownload) {
        if (m_analytics)
            log().warning(QStringLiteral("Settings saved without analytics report: a field is missing"));
        co_return;
    }
    m_analytics->trackSettings(*s.openWithOS, *s.thememode, *s.language, *s.defaultAudioFormat, *s.storageLocation,
                               *s.directoryStructure, *s.fileStructure, *s.simultaneousDownload,
                               QStringLiteral("no limit"), *s.useProxy, *s.coverDownload, *s.goodiesDownload);
}

QCoro::Task<QStringList> DatabaseServiceImpl::getHistoryAlbumTexts()
{
    const auto stored = m_store->read(QStringLiteral("history"));
    if (!stored)
        co_return QStringList();
    History history;
    history.albums = *stored;
    co_return history.toAlbumTexts();
}

QCoro::Task<> DatabaseServiceImpl::saveHistoryAlbumTexts(QStringList albumTexts)
{
    m_store->write(QStringLiteral("history"), History::fromAlbumTexts(albumTexts).toJson());
    co_return;
}

QCoro::Task<std::vector<std::shared_ptr<AlbumModel>>> DatabaseServiceImpl::getHistory()
{
    const QStringList texts = co_await getHistoryAlbumTexts();
    std::vector<std::shared_ptr<AlbumModel>> albums;
    albums.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        try {
            albums.push_back(std::make_shared<AlbumModel>(AlbumModel::fromJson(texts[i])));
        } catch (const FormatError& e) {
            throw FormatError(QStringLiteral("history.albums[%1]: %2").arg(i).arg(e.message()));
        }
    }
    co_return albums;
}

QCoro::Task<> DatabaseServiceImpl::saveHistory(std::vector<std::shared_ptr<AlbumModel>> albums)
{
    QStringList texts;
    texts.reserve(qsizetype(albums.size()));
    for (const auto& album : albums) {
        if (album)
            texts.append(album->toJson());
    }
    co_await saveHistoryAlbumTexts(texts);
}
