#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Where the store's text goes on its way to the file: a buffer that is handed on in pieces, so
// that a store of tens of megabytes is never held twice.
class StoreSink
{
public:
    using Drain = std::function<bool(std::string_view)>;
    // Without a drain, the whole text stays in text().
    explicit StoreSink(Drain drain = {}) : m_drain(std::move(drain)) {}
    void append(std::string_view bytes);
    // Hands on what is buffered: false once the drain has failed.
    bool finish();
    const std::string& text() const { return m_buffer; }
    std::size_t size() const { return m_size; }

private:
    Drain m_drain;
    std::string m_buffer;
    std::size_t m_size = 0;
    bool m_ok = true;
};

// A value of the store, shared with the writer thread: it never changes once handed over.
class StoreValue
{
public:
    virtual ~StoreValue() = default;
    // The value as the file holds it: a JSON string literal, quotes included, or another JSON
    // value. Runs on the writer thread.
    virtual void appendLiteral(StoreSink& out) const = 0;
    // The JSON text the value stands for (what read() gives back).
    virtual std::string text() const;
};

// A text, stored as a JSON string. Kept with room for the JSON reader past its end, so that a
// long text read from the file is parsed again without a copy.
class TextValue : public StoreValue
{
public:
    explicit TextValue(std::string text);
    void appendLiteral(StoreSink& out) const override;
    std::string text() const override { return m_text; }
    const std::string& ref() const { return m_text; }

private:
    std::string m_text;
};

// The key-value store: one JSON object in "<name>.gs", the store as it was one good write
// earlier in "<name>.bak". The files are read once, whole, on a worker thread; reads come from
// memory and a write changes memory at once. Every write of the files happens on the store's
// writer thread, from a snapshot of the values: a new file written whole and synced, renamed
// over the main file, whose previous content becomes the backup, and the folder synced. A
// write that fails leaves both files as they were; it is retried with growing pauses, and
// failure() tells why until a write succeeds again.
//
// A change is written within the write interval, or in the next turn of the event loop when
// it is durable: the user's decisions are on disk before the program acts on them.
class LocalStore : public QObject
{
    Q_OBJECT
public:
    enum class Write { Coalesced, Durable };
    static constexpr std::chrono::milliseconds defaultWriteInterval{1000};

    LocalStore(QString folder, QString name = QStringLiteral("downloader"), QObject* parent = nullptr);
    // Writes what is pending before the store goes.
    ~LocalStore() override;

    // Starts reading the files on a worker thread. A main file that cannot be read is moved
    // aside (never overwritten) and the backup read in its place.
    void initialize();
    // Done once the files are read; reads before that wait for them.
    QCoro::Task<> whenLoaded();

    std::optional<QString> read(const QString& key) const;
    std::optional<std::string> readText(const std::string& key) const;
    // The value itself, which may be handed to another thread (it never changes).
    std::shared_ptr<const StoreValue> value(const std::string& key) const;
    void write(const QString& key, const QString& value, Write how = Write::Coalesced);
    void writeValue(const std::string& key, std::shared_ptr<const StoreValue> value,
                    Write how = Write::Coalesced);
    // Takes the key out of the file; nothing happens when it is not there.
    void remove(const std::string& key, Write how = Write::Coalesced);
    // Puts `value` in place of the one under `key` without writing: it holds the same JSON.
    void replaceValue(const std::string& key, std::shared_ptr<const StoreValue> value);

    // Done once every write made so far is on disk (true), or a write of it has failed (false,
    // and failure() says why; the store goes on trying).
    QCoro::Task<bool> whenFlushed();
    // Blocks until what is pending is written, or one more attempt has failed: the last thing
    // before the process ends. False when the files do not hold every change.
    bool flushNow();

    // The shortest interval between coalesced writes; a long store waits one more interval per
    // bytesPerInterval its last write wrote, so that a long history is not rewritten every second.
    void setWriteInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    static constexpr qint64 bytesPerInterval = qint64(8) << 20;
    std::chrono::milliseconds writeInterval() const
    {
        return m_interval * (1 + m_lastWriteBytes / bytesPerInterval);
    }
    // The first pause before a failed write is tried again; each failure doubles it up to a
    // limit.
    void setRetryPause(std::chrono::milliseconds first) { m_firstRetry = first; }
    // Makes every write fail with this system error number before touching a file (0: none).
    static void injectWriteFailure(int error);

    // Why the files cannot be written now, or none.
    std::optional<QString> failure() const { return m_failure; }
    QString mainPath() const;
    QString backupPath() const;
    int flushCount() const { return m_flushCount; }
    qint64 bytesWritten() const { return m_bytesWritten; }
    bool hasPendingFlush() const { return m_writtenChange < m_change; }
    // The longest span the UI thread spent on the store's work so far, in microseconds.
    static qint64 longestUiWorkMicros();
    static void noteUiWork(qint64 micros);
    // What the reading thread found in the files.
    struct Loaded;

Q_SIGNALS:
    void flushed();
    // A write failed for a cause not reported since the last good write.
    void writeFailed(const QString& cause);
    void writeRecovered();
    // Internal: a write attempt ended (on disk or failed).
    void attemptEnded();

private:
    struct Writer;
    using Entries = std::vector<std::pair<std::string, std::shared_ptr<const StoreValue>>>;

    void ensureLoaded() const;
    void changed(Write how);
    void submit();
    void onAttempt(quint64 change, bool ok, qint64 bytes, qint64 micros, const QString& cause);
    const std::shared_ptr<const StoreValue>* find(const std::string& key) const;

    QString m_folder;
    QString m_name;
    mutable Entries m_entries;
    mutable QFuture<std::shared_ptr<Loaded>> m_loading;
    mutable bool m_loaded = false;
    bool m_started = false;
    std::unique_ptr<Writer> m_writer;
    std::optional<QString> m_failure;
    std::set<QString> m_reported; // causes logged since the last good write
    std::chrono::milliseconds m_interval = defaultWriteInterval;
    std::chrono::milliseconds m_firstRetry{250};
    std::chrono::milliseconds m_retryPause{0};
    QTimer m_timer;
    quint64 m_change = 0;          // counts the changes made in memory
    quint64 m_writtenChange = 0;   // every change up to this one is on disk
    quint64 m_failedChange = 0;    // the newest change whose write failed
    quint64 m_submittedChange = 0; // the newest change handed to the writer
    bool m_inFlight = false;
    int m_flushCount = 0;
    qint64 m_bytesWritten = 0;
    qint64 m_lastWriteBytes = 0;
};

// Measures a span of the store's work on the UI thread (see LocalStore::longestUiWorkMicros()).
class StoreUiWork
{
public:
    StoreUiWork();
    ~StoreUiWork();

private:
    QElapsedTimer m_clock;
};
