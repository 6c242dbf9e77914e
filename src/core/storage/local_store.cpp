#include "core/storage/local_store.h"

#include "core/bounded_json.h"
#include "core/logging/logger.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using json = nlohmann::ordered_json;

namespace {

const Logger& storeLog()
{
    return getLogger(QStringLiteral("LocalStore"));
}

qint64 g_longestUiWork = 0;

// A value read from the file that is not a string: kept as it was until it is written anew.
class RawValue : public StoreValue
{
public:
    explicit RawValue(std::string dumped) : m_dumped(std::move(dumped)) {}
    std::string text() const override { return m_dumped; }
    void appendLiteral(StoreSink& out) const override { out += m_dumped; }

private:
    std::string m_dumped;
};

// A string value kept as the literal the file holds, quotes included, checked when read. The
// history is tens of megabytes: it is unescaped only where its text is asked for (on a worker,
// not on the UI thread before the event loop), and written back as it was read while it does
// not change.
class LiteralValue : public StoreValue
{
public:
    // A long literal (a history of thousands of albums is tens of megabytes) stays in the bytes
    // read from the file, which it keeps: a copy cost start-up as much as reading the file did.
    // Short ones are copied, so that the file's bytes are let go once the long ones are replaced.
    LiteralValue(std::string_view literal, const QByteArray& file)
    {
        if (literal.size() >= kSharedLiteral) {
            m_file = file;
            m_view = literal;
        } else {
            m_copy = std::string(literal);
        }
    }
    std::string text() const override
    {
        std::string out;
        const std::string_view literal = this->literal();
        readJsonString(literal.data(), literal.data() + literal.size(), out);
        return out;
    }
    void appendLiteral(StoreSink& out) const override { out += literal(); }
    std::size_t literalSize() const override { return literal().size(); }
    std::optional<std::string_view> storedLiteral() const override { return literal(); }

private:
    static constexpr std::size_t kSharedLiteral = std::size_t(1) << 20;
    std::string_view literal() const { return m_file.isNull() ? std::string_view(m_copy) : m_view; }

    QByteArray m_file;
    std::string_view m_view;
    std::string m_copy;
};

using Entries = std::vector<std::pair<std::string, std::shared_ptr<const StoreValue>>>;

void encode(const Entries& entries, StoreSink& out)
{
    out += '{';
    bool first = true;
    for (const auto& [key, value] : entries) {
        if (!first)
            out += ',';
        first = false;
        std::string name = "\"";
        appendJsonEscaped(name, key);
        name += "\":";
        out += name;
        value->appendLiteral(out);
    }
    out += '}';
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Writes the whole file under a temporary name, on disk before it is renamed into place, so
// the target always holds either its old or its new content. `bytes` receives its size.
bool writeWhole(const QString& path, const Entries& entries, QString& error, qint64* bytes = nullptr)
{
    const QString temp = path + QStringLiteral(".tmp");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        error = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    StoreSink sink(file);
    encode(entries, sink);
    bool ok = sink.finish() && file.flush();
    if (bytes)
        *bytes = qint64(sink.size());
#ifdef Q_OS_UNIX
    ok = ok && ::fsync(file.handle()) == 0;
#endif
    if (!ok)
        error = file.errorString();
    file.close();
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    std::error_code code;
    std::filesystem::rename(fsPath(temp), fsPath(path), code);
    if (code) {
        error = QString::fromStdString(code.message());
        QFile::remove(temp);
        return false;
    }
    return true;
}

// One write of the store: the main file becomes the backup and the new content the main file.
// At every moment one of the two names holds a whole store.
bool writeRotating(const QString& mainPath, const QString& backupPath, const Entries& entries, qint64& bytes)
{
    QString error;
    const QString temp = mainPath + QStringLiteral(".next");
    bool ok = writeWhole(temp, entries, error, &bytes);
    if (ok && QFileInfo::exists(mainPath)) {
        std::error_code code;
        std::filesystem::rename(fsPath(mainPath), fsPath(backupPath), code);
        if (code)
            storeLog().warning(QStringLiteral("Store backup not rotated: ") +
                               QString::fromStdString(code.message()));
    }
    if (ok) {
        std::error_code code;
        std::filesystem::rename(fsPath(temp), fsPath(mainPath), code);
        if (code) {
            error = QString::fromStdString(code.message());
            ok = false;
        }
    }
    if (!ok)
        storeLog().severe(QStringLiteral("Store file write failed"), LogError::fromText(error));
    return ok;
}

// Reads a store file's object into `entries`; false when the text is not a JSON object. A file
// as the store writes it (every value a string) takes the fast road.
bool readEntries(const QByteArray& bytes, Entries& entries)
{
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (auto members = readStringObjectLiterals(begin, end)) {
        for (auto& [key, literal] : *members)
            entries.emplace_back(std::move(key), std::make_shared<LiteralValue>(literal, bytes));
        return true;
    }
    const json map = parseBoundedJson(begin, end);
    if (!map.is_object())
        return false;
    for (const auto& [key, value] : map.items())
        entries.emplace_back(key, value.is_string() ? std::shared_ptr<const StoreValue>(
                                                          std::make_shared<TextValue>(value.get<std::string>()))
                                                    : std::make_shared<RawValue>(value.dump()));
    return true;
}

} // namespace

void appendJsonEscaped(std::string& out, const std::string& text)
{
    // The serialiser's own rules, without its copy and its byte-by-byte output: short escapes,
    // \u00xx for the other control characters, everything else as it is. Text that is not
    // UTF-8 is left to the serialiser, which replaces what it cannot read.
    static constexpr char hex[] = "0123456789abcdef";
    const std::size_t start = out.size();
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end) {
        const char* run = p;
        while (p != end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                break;
            ++p;
        }
        out.append(run, p);
        if (p == end)
            break;
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            const int length = utf8SequenceLength(p, end);
            if (length == 0) {
                out.resize(start);
                const std::string quoted = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
                out.append(quoted, 1, quoted.size() - 2);
                return;
            }
            out.append(p, std::size_t(length));
            p += length;
            continue;
        }
        ++p;
        out += '\\';
        switch (c) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            break;
        }
    }
}

std::size_t StoreValue::literalSize() const
{
    StoreSink counter;
    appendLiteral(counter);
    return counter.size();
}

void TextValue::appendLiteral(StoreSink& out) const
{
    std::string literal;
    literal.reserve(m_text.size() + 2);
    literal += '"';
    appendJsonEscaped(literal, m_text);
    literal += '"';
    out += literal;
}

void StoreSink::append(const char* data, std::size_t size)
{
    m_size += size;
    m_buffer.append(data, size);
    // Large enough that a write call costs little, small enough not to hold the store twice.
    if (m_buffer.size() >= (std::size_t(1) << 20))
        drain();
}

void StoreSink::drain()
{
    if (m_file && !m_buffer.empty()) {
        m_ok = m_ok && m_file->write(m_buffer.data(), qint64(m_buffer.size())) == qint64(m_buffer.size());
        m_buffer.clear();
    }
}

bool StoreSink::finish()
{
    drain();
    return m_ok;
}

StoreUiWork::~StoreUiWork()
{
    g_longestUiWork = std::max(g_longestUiWork, m_timer.nsecsElapsed() / 1000);
}

qint64 StoreUiWork::longestMicros()
{
    return g_longestUiWork;
}

void StoreUiWork::reset()
{
    g_longestUiWork = 0;
}

// Owns the store files while the program runs: writes the newest snapshot it was given, one
// write at a time; a snapshot that arrives during a write replaces any that still waits.
class StoreWriter
{
public:
    using Done = std::function<void(quint64 change, bool ok, qint64 bytes)>;

    StoreWriter(QString mainPath, QString backupPath, Done done)
        : m_mainPath(std::move(mainPath)), m_backupPath(std::move(backupPath)), m_done(std::move(done)),
          m_thread([this] { run(); })
    {
    }

    ~StoreWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void submit(quint64 change, Entries entries)
    {
        {
            std::lock_guard lock(m_mutex);
            m_pending = std::make_pair(change, std::move(entries));
        }
        m_wake.notify_all();
    }

    qint64 bytesWritten()
    {
        std::lock_guard lock(m_mutex);
        return m_bytesWritten;
    }

    void waitFor(quint64 change)
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_written >= change; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_pending || m_stop; });
            if (!m_pending)
                return; // stopping, and everything submitted is written
            auto [change, entries] = std::move(*m_pending);
            m_pending.reset();
            lock.unlock();
            qint64 bytes = 0;
            const bool ok = writeRotating(m_mainPath, m_backupPath, entries, bytes);
            entries.clear(); // the values may be large: let them go before waiting again
            lock.lock();
            m_written = change;
            m_bytesWritten += ok ? bytes : 0;
            m_wake.notify_all();
            m_done(change, ok, bytes);
        }
    }

    const QString m_mainPath;
    const QString m_backupPath;
    const Done m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::pair<quint64, Entries>> m_pending;
    quint64 m_written = 0;
    qint64 m_bytesWritten = 0;
    bool m_stop = false;
    std::thread m_thread;
};

LocalStore::LocalStore(QString folder, QString name, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_name(std::move(name))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LocalStore::submit);
}

LocalStore::~LocalStore()
{
    flushNow();
    m_writer.reset();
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
    m_entries.clear();
    m_failure.reset();
    m_writer.reset();
    m_change = m_submittedChange = m_writtenChange = 0;
    if (!QFileInfo::exists(m_folder)) {
        QDir().mkpath(m_folder);
        // Tokens and signed addresses live here: readable by the user only.
        QFile::setPermissions(m_folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QElapsedTimer reading;
    reading.start();
    const bool loaded = loadMain();
    // Before the event loop runs, so no frame waits on it; logged for the benchmark.
    storeLog().info(QStringLiteral("Store file read in %1 us").arg(reading.nsecsElapsed() / 1000));
    if (!loaded)
        return;
    // The writer is joined before this object goes, so `this` outlives every call; events
    // posted to an object being destroyed are dropped.
    m_writer = std::make_unique<StoreWriter>(
        mainPath(), backupPath(), [this](quint64 change, bool ok, qint64 bytes) {
            QMetaObject::invokeMethod(
                this, [this, change, ok, bytes] { onWritten(change, ok, bytes); }, Qt::QueuedConnection);
        });
}

bool LocalStore::loadMain()
{
    QFile main(mainPath());
    if (!main.exists()) {
        if (QFileInfo(backupPath()).size() > 0)
            return recoverFromBackup(QStringLiteral("Store file missing, recovering backup file"));
        return recoverFromBackup({});
    }
    if (!main.open(QIODevice::ReadOnly)) {
        storeLog().severe(QStringLiteral("Can not open the store file"),
                          LogError::fromText(main.errorString()));
        if (!moveAside(mainPath()))
            return false;
        return recoverFromBackup(QStringLiteral("Corrupted box, recovering backup file"));
    }
    QByteArray bytes(main.size(), Qt::Uninitialized);
    preferLargePages(bytes.data(), std::size_t(bytes.size()));
    qint64 got = 0;
    while (got < bytes.size()) {
        const qint64 n = main.read(bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    bytes += main.readAll(); // grown since its size was taken
    main.close();
    m_fileBytes = bytes.size();
    if (bytes.isEmpty())
        return recoverFromBackup(QStringLiteral("Empty store file, recovering backup file"));
    if (!readEntries(bytes, m_entries)) {
        m_entries.clear();
        storeLog().severe(QStringLiteral("Corrupted box, recovering backup file"));
        if (!moveAside(mainPath()))
            return false;
        return recoverFromBackup({});
    }
    // Read, but not ours to write (read-only, another owner, held by another program): the
    // program must say so rather than go on with changes it cannot keep.
    QFile probe(mainPath());
    if (!probe.open(QIODevice::ReadWrite) || !QFileInfo(m_folder).isWritable()) {
        setFailure(QStringLiteral("The store file can not be written: ") + mainPath());
        return false;
    }
    return true;
}

bool LocalStore::recoverFromBackup(const QString& why)
{
    if (!why.isEmpty())
        storeLog().severe(why);
    QFile backup(backupPath());
    QByteArray text;
    if (backup.exists() && !backup.open(QIODevice::ReadOnly)) {
        storeLog().severe(QStringLiteral("Can not recover Corrupted box"),
                          LogError::fromText(backup.errorString()));
        if (!moveAside(backupPath()))
            return false;
    }
    text = backup.isOpen() ? backup.readAll().trimmed() : QByteArray();
    backup.close();
    if (!text.isEmpty() && text != "null" && !readEntries(text, m_entries)) {
        m_entries.clear();
        storeLog().severe(QStringLiteral("Can not recover Corrupted box"));
        if (!moveAside(backupPath()))
            return false;
    }
    // Both files start from what was recovered, as a first start leaves both holding "{}".
    QString error;
    if (!writeWhole(mainPath(), m_entries, error, &m_fileBytes) ||
        !writeWhole(backupPath(), m_entries, error)) {
        setFailure(QStringLiteral("The store files can not be written: ") + error);
        return false;
    }
    return true;
}

bool LocalStore::moveAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    std::error_code code;
    std::filesystem::rename(fsPath(path), fsPath(target), code);
    if (code) {
        setFailure(QStringLiteral("An unreadable store file can not be moved aside: ") + path +
                   QStringLiteral(": ") + QString::fromStdString(code.message()));
        return false;
    }
    storeLog().severe(QStringLiteral("Unreadable store file moved aside to ") + target);
    return true;
}

void LocalStore::setFailure(const QString& why)
{
    storeLog().severe(why);
    m_failure = why;
}

const StoreValue* LocalStore::find(const std::string& key) const
{
    for (const auto& [name, value] : m_entries) {
        if (name == key)
            return value.get();
    }
    return nullptr;
}

std::shared_ptr<const StoreValue> LocalStore::value(const std::string& key) const
{
    for (const auto& [name, value] : m_entries) {
        if (name != key)
            continue;
        // A null in the file is no value, as for a key that is missing.
        if (const auto* raw = dynamic_cast<const RawValue*>(value.get()); raw && raw->text() == "null")
            return nullptr;
        return value;
    }
    return nullptr;
}

std::optional<std::string> LocalStore::readText(const std::string& key) const
{
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    return stored->text();
}

std::optional<QString> LocalStore::read(const QString& key) const
{
    const auto text = readText(key.toStdString());
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

void LocalStore::write(const QString& key, const QString& value)
{
    StoreUiWork work;
    const std::string name = key.toStdString();
    std::string text = value.toStdString();
    // An unchanged value costs no write of the files.
    if (const auto* current = find(name);
        current && !dynamic_cast<const RawValue*>(current) && current->text() == text)
        return;
    writeValue(name, std::make_shared<TextValue>(std::move(text)));
}

void LocalStore::writeValue(const std::string& key, std::shared_ptr<const StoreValue> value)
{
    StoreUiWork work;
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const auto& entry) { return entry.first == key; });
    if (it != m_entries.end())
        it->second = std::move(value);
    else
        m_entries.emplace_back(key, std::move(value));
    changed();
}

void LocalStore::changed()
{
    ++m_change;
    if (m_failure || !m_writer) {
        m_writtenChange = m_change; // nothing can be written; the failure was reported
        return;
    }
    if (m_timer.isActive())
        return; // the first unsaved change set the deadline; later ones do not move it
    const qint64 interval = writeInterval().count();
    const qint64 sinceLast = m_sinceSubmit.isValid() ? m_sinceSubmit.elapsed() : interval;
    m_timer.start(int(std::max<qint64>(0, interval - sinceLast)));
}

std::chrono::milliseconds LocalStore::writeInterval() const
{
    const qint64 bySize = m_fileBytes * defaultWriteInterval.count() / bytesPerInterval;
    return std::max(m_interval, std::chrono::milliseconds(bySize));
}

void LocalStore::submit()
{
    m_timer.stop();
    if (!m_writer || m_submittedChange == m_change)
        return;
    StoreUiWork work;
    m_submittedChange = m_change;
    m_sinceSubmit.restart();
    ++m_flushCount;
    m_writer->submit(m_change, m_entries);
}

void LocalStore::onWritten(quint64 change, bool ok, qint64 bytes)
{
    // A failed write was logged by the writer; the next change tries again.
    if (ok)
        m_fileBytes = bytes;
    m_writtenChange = std::max(m_writtenChange, change);
    Q_EMIT flushed();
}

QCoro::Task<> LocalStore::whenFlushed()
{
    const quint64 target = m_change;
    submit();
    QPointer<LocalStore> self(this);
    while (self && m_writtenChange < target)
        co_await qCoro(this, &LocalStore::flushed);
}

qint64 LocalStore::bytesWritten() const
{
    return m_writer ? m_writer->bytesWritten() : 0;
}

void LocalStore::flushNow()
{
    if (!m_writer)
        return;
    submit();
    m_writer->waitFor(m_submittedChange);
    m_writtenChange = std::max(m_writtenChange, m_submittedChange);
}
