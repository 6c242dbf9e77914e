#include "core/storage/local_store.h"

#include "core/logging/logger.h"
#include "platform/platform.h"

#include <QCoroSignal>
#include <QDir>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

using json = nlohmann::ordered_json;

namespace {

const Logger& storeLog()
{
    return getLogger(QStringLiteral("LocalStore"));
}

// Strict UTF-8 and a JSON object, or none.
std::optional<json> decodeObject(const QByteArray& bytes)
{
    json value = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

} // namespace

LocalStore::LocalStore(QString folder, QString name, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_name(std::move(name))
{
}

LocalStore::~LocalStore()
{
    if (m_flushScheduled)
        flush();
}

QString LocalStore::mainPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".gs"));
}

QString LocalStore::backupPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".bak"));
}

void LocalStore::initialize()
{
    m_map = json::object();
    QDir().mkpath(m_folder);
    m_main.setFileName(mainPath());
    if (!m_main.open(QIODevice::ReadWrite)) {
        storeLog().severe(QStringLiteral("Can not open the store file"),
                          LogError::fromText(m_main.errorString()));
        return;
    }
    m_main.seek(0);
    const QByteArray bytes = m_main.readAll();
    if (auto map = decodeObject(bytes)) {
        m_map = std::move(*map);
        return;
    }
    // An empty main file is a fresh install only when the backup is empty too: a crash or a full
    // disk can empty it, and the backup then holds the user's store.
    if (!bytes.isEmpty())
        storeLog().severe(QStringLiteral("Corrupted box, recovering backup file"));
    QFile backup(backupPath());
    QByteArray text;
    if (backup.open(QIODevice::ReadWrite)) // creates an empty backup when missing
        text = backup.readAll().trimmed();
    backup.close();
    if (!text.isEmpty()) {
        json value = json::parse(text.constBegin(), text.constEnd(), nullptr, false);
        if (value.is_object())
            m_map = std::move(value);
        else if (!value.is_null() || value.is_discarded())
            storeLog().severe(QStringLiteral("Can not recover Corrupted box"));
    }
    flush();
}

std::optional<QString> LocalStore::read(const QString& key) const
{
    auto it = m_map.find(key.toStdString());
    if (it == m_map.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump()); // a value we did not write ourselves
}

void LocalStore::write(const QString& key, const QString& value)
{
    m_map[key.toStdString()] = value.toStdString();
    scheduleFlush();
}

void LocalStore::scheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_flushScheduled)
            flush();
    });
}

QCoro::Task<> LocalStore::whenFlushed()
{
    if (m_flushScheduled)
        co_await qCoro(this, &LocalStore::flushed);
}

QByteArray LocalStore::encode() const
{
    return QByteArray::fromStdString(m_map.dump(-1, ' ', false, json::error_handler_t::replace));
}

void LocalStore::flush()
{
    // A flush writes the whole map as it is now; writes made after it start a new one.
    m_flushScheduled = false;
    ++m_flushCount;
    const QByteArray bytes = encode();
    bool locked = false;
    if (m_main.isOpen()) {
        auto& platform = Platform::current();
        // Another process holding the file gets a short moment to let go.
        for (int attempt = 0; attempt < 50 && !(locked = platform.lockFile(m_main)); ++attempt)
            QThread::msleep(20);
        if (!locked) {
            storeLog().severe(QStringLiteral("Store file is locked by another process; not written"));
        } else {
            const bool ok = m_main.seek(0) && m_main.write(bytes) == bytes.size() &&
                            m_main.resize(bytes.size()) && m_main.flush();
            platform.unlockFile(m_main);
            if (!ok)
                storeLog().severe(QStringLiteral("Store file write failed"),
                                  LogError::fromText(m_main.errorString()));
        }
    }
    // The backup follows the main file, so one of the two always holds a whole store.
    writeBackup(bytes);
    Q_EMIT flushed();
}

void LocalStore::writeBackup(const QByteArray& bytes)
{
    QSaveFile backup(backupPath());
    if (!backup.open(QIODevice::WriteOnly) || backup.write(bytes) != bytes.size() || !backup.commit())
        storeLog().severe(QStringLiteral("Store backup write failed"),
                          LogError::fromText(backup.errorString()));
}
