#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QFile;
class QFileDevice;

// Where the store's text goes: a file, a piece at a time, so that a store of tens of megabytes
// is never copied whole once more on its way to the disk; or, without a file, a string.
class StoreSink
{
public:
    StoreSink() = default;
    explicit StoreSink(QFileDevice& file) : m_file(&file) {}
    // Drops the first `skip` bytes of the text, which the file already holds where it stands:
    // a write that changes the end of a long store makes and writes only that end.
    StoreSink(QFileDevice& file, std::size_t skip) : m_file(&file), m_skip(skip), m_skipAtStart(skip) {}
    // Reads `file` alongside the text instead of writing it, to tell how far the two agree.
    static StoreSink comparing(QFileDevice& file)
    {
        StoreSink sink(file);
        sink.m_compare = true;
        return sink;
    }
    void append(const char* data, std::size_t size);
    StoreSink& operator+=(std::string_view text)
    {
        append(text.data(), text.size());
        return *this;
    }
    StoreSink& operator+=(char c)
    {
        append(&c, 1);
        return *this;
    }
    // Counts `size` bytes of the skipped part as appended without their text (at most
    // skipLeft()): a value that lies wholly in it need not be made at all.
    void skip(std::size_t size);
    std::size_t skipLeft() const { return m_skip; }
    // Writes what is still buffered: false when a write to the file failed.
    bool finish();
    // The text's size, skipped part included.
    std::size_t size() const { return m_size; }
    // What reached the file (or the string).
    std::size_t written() const { return m_size - (m_skipAtStart - m_skip); }
    // Comparing: how many bytes from the file's start are the text's.
    std::size_t agreed() const { return m_agreed; }
    // Without a file: the text written.
    const std::string& text() const { return m_buffer; }

private:
    void drain();
    void compare(const char* data, std::size_t size);

    QFileDevice* m_file = nullptr;
    std::string m_buffer;
    std::size_t m_size = 0;
    std::size_t m_skip = 0;
    std::size_t m_skipAtStart = 0;
    std::size_t m_agreed = 0;
    bool m_compare = false;
    bool m_differs = false;
    bool m_ok = true;
};

// A value of the store. Shared between the UI thread and the writer thread, so it never
// changes once handed to the store.
class StoreValue
{
public:
    virtual ~StoreValue() = default;
    // The JSON text the value stands for (what read() gives back).
    virtual std::string text() const = 0;
    // Appends the value as it sits in the store file: a JSON string literal holding text(),
    // quotes included. Runs on the writer thread.
    virtual void appendLiteral(StoreSink& out) const = 0;
    // The size of what appendLiteral() appends.
    virtual std::size_t literalSize() const;
    // How many leading bytes of this value's literal are known to be those of `older`'s, found
    // without comparing the two texts (a value of thousands of albums shares most of its parts
    // with the one it replaces). The whole literal when both are the same value.
    virtual std::size_t sharedPrefix(const StoreValue& older) const
    {
        return this == &older ? literalSize() : 0;
    }
    // The literal itself when the value holds it as the file does (a value read from the file).
    virtual std::optional<std::string_view> storedLiteral() const { return std::nullopt; }
    // What the value records of its literal's form for the literal's next reader, when it has
    // something to say: the store keeps it beside its files while the file holding the literal
    // stays as written (see StoreSeal), and a value read from such a file gives it back.
    virtual std::string layout() const { return {}; }
    // A null in the file, which stands for no value. A value still being read (see LocalStore)
    // may turn out to be one, when the file that held it was damaged and the backup had none.
    virtual bool isNull() const { return false; }
};

// A value that is plain text, escaped when written.
class TextValue : public StoreValue
{
public:
    explicit TextValue(std::string text) : m_text(std::move(text)) {}
    std::string text() const override { return m_text; }
    void appendLiteral(StoreSink& out) const override;

private:
    std::string m_text;
};

// Appends `text` escaped by the JSON string rules, without the surrounding quotes, exactly as
// the store's serialiser escapes it (invalid UTF-8 becomes U+FFFD).
void appendJsonEscaped(std::string& out, const std::string& text);

// How long the UI thread was kept busy by the store's work; the longest span is logged when
// the process ends, so a benchmark can read it from logs.txt.
class StoreUiWork
{
public:
    StoreUiWork() { m_timer.start(); }
    ~StoreUiWork();
    static qint64 longestMicros();
    static void reset();

private:
    QElapsedTimer m_timer;
};

class MappedFile;
class StoreWriter;
struct StoreFileState;
struct LateRead;

// The key-value store: one JSON object in "<name>.gs", the store as it was one write earlier in
// "<name>.bak". Reads come from memory; a write changes memory at once. What reaches the disk is
// coalesced: a store that has been quiet for the write interval is written in the next turn of
// the event loop, otherwise at most one interval after the first unsaved change. The files are
// written by a worker thread from a snapshot of the values, in the order of the changes.
//
// A write costs what changed, not the store: the backup, which holds the store two writes back,
// is rewritten from the first byte in which it differs from the new store, and the two files then
// swap names. The writer knows what each file holds from what it read and wrote (the backup, read
// against the main file before its first write), and falls back to writing the whole store
// under a new name when it does not (a file another program has touched, a main file not laid out
// as the store writes it, a backup that agrees with it for less than half). So a long history
// costs a download only its own albums. The interval is one second, or one second per
// 8 MiB the last write wrote when that is longer: a store whose every write is whole is written
// less often.
//
// A long store file (a history of thousands of albums is tens of megabytes) is not read whole
// before the program can start: its members are read from its first and last bytes, and its one
// long value, the history, is mapped and checked by a thread of its own while the program starts
// (see MappedFile for what the writer does before it writes that file in place).
// That value answers at once, and blocks whoever asks for its text until it is in, which only the
// history's own readers do, off the UI thread. Should the file turn out damaged there, the value
// comes from the backup, the damaged file is moved aside as at start, and the store is written
// anew; the writer touches no file before that read has ended.
//
// What the store knows of its files as it ends is left beside them (see StoreSeal): while they
// stay as it left them, the next start takes the long value without checking it, and its first
// write takes the backup's agreement from there rather than reading the backup.
class LocalStore : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultWriteInterval{1000};
    // The file size that adds one more default interval between writes.
    static constexpr qint64 bytesPerInterval = qint64(8) << 20;

    LocalStore(QString folder, QString name = QStringLiteral("downloader"), QObject* parent = nullptr);

    // Whether the two files swap names in one step where the system can; off, they take the
    // three renames of the systems that cannot, which is how tests here run that order.
    static void setExchangeInOneStep(bool allowed);
    // The size from which a store file's long value is read in the background (see above).
    static constexpr qint64 defaultBackgroundReadFrom = qint64(4) << 20;
    // How long a file read in the background may stay mapped before its bytes are copied.
    static constexpr std::chrono::seconds keepPrivateAfter{5};
    static void setBackgroundReadFrom(qint64 bytes);
    // Holds that read back at most `longest` (none: 0), until releaseBackgroundRead() or a lookup
    // on this thread that needs it: a window's own loading is what its user waits for, and the
    // read beside it slowed that loading by half.
    static void setBackgroundReadHeld(std::chrono::milliseconds longest);
    void releaseBackgroundRead();
    // Writes what is pending before the store goes.
    ~LocalStore() override;

    // Loads the map, recovering from the backup when the main file is missing, empty or
    // unreadable; a file that cannot be read is moved aside first, never overwritten. Must run
    // before the first read.
    void initialize();
    // Why the store cannot be written (the files are then left alone), or none.
    std::optional<QString> failure() const { return m_failure; }

    std::optional<QString> read(const QString& key) const;
    // The same without the round trip through UTF-16, for large values.
    std::optional<std::string> readText(const std::string& key) const;
    // The value itself, which may be handed to another thread and read there (it never changes).
    std::shared_ptr<const StoreValue> value(const std::string& key) const;
    void write(const QString& key, const QString& value);
    void writeValue(const std::string& key, std::shared_ptr<const StoreValue> value);

    // Done once every write made so far is on disk; what waits for the interval is written now.
    QCoro::Task<> whenFlushed();
    // Blocks until every write made so far is on disk: the last thing before the process ends.
    void flushNow();

    // The shortest interval between writes; a large store waits longer (see above).
    void setWriteInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    std::chrono::milliseconds writeInterval() const;

    QString mainPath() const;
    QString backupPath() const;
    // What the store knew of its files when it last left them (see StoreSeal).
    QString sealPath() const;
    // Records `layout` for `value`, the value under `key` as read, which has none of its own: its
    // reader found it out, and the next start is spared that while the file stays as written.
    void describe(const std::string& key, const std::shared_ptr<const StoreValue>& value, std::string layout);
    // Snapshots handed to the writer (each write of the files holds the newest of them).
    int flushCount() const { return m_flushCount; }
    // How many times, in this process, a writer read the backup against the main file before its
    // first write (the seal spares that; tests count them).
    static int backupComparisons();
    // Bytes written to the files so far (the backup is the previous main file renamed).
    qint64 bytesWritten() const;
    bool hasPendingFlush() const { return m_writtenChange < m_change; }

Q_SIGNALS:
    // The files hold every write made before the signal's change count.
    void flushed();

private:
    using Entries = std::vector<std::pair<std::string, std::shared_ptr<const StoreValue>>>;

    // Both fill in what the files hold once read, when that is known.
    bool loadMain(StoreFileState& read, StoreFileState& backupRead);
    // Starts a long file's background read when its edges tell its members; false when the file
    // is to be read whole now.
    bool startLateRead(QFile& main, const StoreFileState& stamp);
    // On the reading thread, once the read has ended: makes the mapped file's bytes the
    // program's own after a while, unless the store stops first or nothing uses them any more.
    static void keepPrivate(const std::shared_ptr<LateRead>& late, std::shared_ptr<MappedFile> mapped);
    struct LateReadEnd
    {
        qint64 micros = 0;
        bool damaged = false;
        std::optional<QString> aside; // where a damaged file went
        std::optional<QString> failure;
        std::string gone; // a damaged file's long value the backup did not hold either
        bool sealed = false; // taken as the seal tells, unchecked
    };
    void lateReadFound(const LateReadEnd& end);
    // Adds what the background read found besides its edges, once it has ended (waiting for
    // it): before a key is found missing, and before a write, which must not leave it out.
    void mergeLate() const;
    const std::shared_ptr<const StoreValue>* entry(const std::string& key) const;
    bool recoverFromBackup(const QString& why, StoreFileState& mainRead, StoreFileState& backupRead);
    bool moveAside(const QString& path);
    void setFailure(const QString& why);
    void changed();
    void submit();
    void onWritten(quint64 change, bool ok, qint64 bytes);
    const StoreValue* find(const std::string& key) const;

    QString m_folder;
    QString m_name;
    // Mutable for what a background read adds when a lookup waits for it (see mergeLate()).
    mutable Entries m_entries;
    std::unique_ptr<StoreWriter> m_writer;
    std::shared_ptr<LateRead> m_late;
    mutable bool m_lateMerged = false;
    std::thread m_lateReader;
    std::optional<QString> m_failure;
    std::chrono::milliseconds m_interval = defaultWriteInterval;
    QTimer m_timer;
    QElapsedTimer m_sinceSubmit;
    quint64 m_change = 0; // counts the changes made in memory
    quint64 m_submittedChange = 0;
    quint64 m_writtenChange = 0; // every change up to this one is on disk
    int m_flushCount = 0;
    qint64 m_lastWriteBytes = 0; // what the last write wrote, or the size of the file read
};
