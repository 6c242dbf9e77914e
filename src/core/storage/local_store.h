#pragma once

#include <QCoroTask>
#include <QFile>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The key-value store: one JSON object in "<name>.gs" with a copy in "<name>.bak". Reads
// come from memory; a write changes memory at once and asks for a flush. All writes of one
// turn of the event loop share one flush; flushes run one after another.
class LocalStore : public QObject
{
    Q_OBJECT
public:
    LocalStore(QString folder, QString name = QStringLiteral("downloader"), QObject* parent = nullptr);
    ~LocalStore() override;

    // Loads the map, recovering from the backup when the main file is unreadable. Must run
    // before the first read.
    void initialize();

    std::optional<QString> read(const QString& key) const;
    void write(const QString& key, const QString& value);
    // Done once every write made so far is on disk.
    QCoro::Task<> whenFlushed();

    QString mainPath() const;
    QString backupPath() const;
    int flushCount() const { return m_flushCount; }
    bool hasPendingFlush() const { return m_flushScheduled; }

Q_SIGNALS:
    void flushed();

private:
    void scheduleFlush();
    void flush();
    void writeBackup(const QByteArray& bytes);
    QByteArray encode() const;

    QString m_folder;
    QString m_name;
    QFile m_main;
    nlohmann::ordered_json m_map = nlohmann::ordered_json::object();
    bool m_flushScheduled = false;
    int m_flushCount = 0;
};
