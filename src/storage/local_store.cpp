/*
 * Keeps a keyed store in memory and mirrors it to a JSON file with a backup. initialize() starts
 * loadFiles() on a pool thread, and the first access passes through ensureLoaded(), which waits
 * for it, takes over the entries and starts the writer thread. Each change raises a counter and
 * arms a timer; submit() then hands a snapshot to the Writer, whose result comes back to the
 * store's own thread in onAttempt(). Comparing the change counter with the last written one tells
 * what is still unsaved. The entries belong to the store's thread; the writer sees shared,
 * constant values only.
 */
#include "storage/local_store.h"

#include "base/json_text.h"
#include "base/logging/logger.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtConcurrent>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <stdio.h>
#endif

namespace {

const Logger& storeLog()
{
    return getLogger(QStringLiteral("LocalStore"));
}

// Shared by all stores of the process: while it is not 0, each write attempt fails with this
// number.
std::atomic<int> g_injectedError = 0;
// In microseconds; it only grows.
std::atomic<qint64> g_longestUiWork = 0;
constexpr std::chrono::milliseconds kLongestRetryPause{30000};

// A member of the file that is not a string, kept as the JSON it was.
class RawValue : public StoreValue
{
public:
    explicit RawValue(std::string json) : m_json(std::move(json)) {}
    // The text is JSON already, so it goes out without quotes or escaping.
    void appendLiteral(StoreSink& out) const override { out.append(m_json); }
    std::string text() const override { return m_json; }

private:
    std::string m_json;
};

std::filesystem::path fsPath(const QString& path)
{
    // Built from UTF-16, because on Windows a narrow string would be read in the local code page
    // and lose other characters.
    return std::filesystem::path(path.toStdU16String());
}

// What the user is told: the system's words for the causes a user can act on.
QString causeOf(int error)
{
    // The wording also serves as the key by which onAttempt() reports a cause once, so errors that
    // share a text are reported as one.
    switch (error) {
    case ENOSPC:
        return QStringLiteral("no space left on the device");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("the disk quota is used up");
#endif
    case EROFS:
        return QStringLiteral("the device is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("access is denied");
    case EIO:
        return QStringLiteral("an input/output error occurred");
    default:
        return QString::fromLocal8Bit(std::strerror(error)).toLower();
    }
}

// Tells three cases apart: the file is not there, it is there but cannot be read (bytes may then
// hold a part), or it was read, possibly empty.
struct ReadFile
{
    bool exists = false;
    bool readable = true; // false: it exists but could not be read
    std::string bytes;
};

// The whole file, read into a buffer with room for the JSON reader. Another program may shorten
// or grow the file meanwhile: what is read is what the file held at each read.
ReadFile readWhole(const QString& path)
{
    ReadFile read;
    QFile file(path);
    read.exists = file.exists();
    if (!read.exists)
        return read;
    if (!file.open(QIODevice::ReadOnly)) {
        read.readable = false;
        return read;
    }
    // Reserving the padding up front normally spares the copy at the end. The size is only a hint,
    // since the loop reads until the file gives no more.
    read.bytes.reserve(std::size_t(std::max<qint64>(file.size(), 0)) + kJsonReadPadding);
    char chunk[1 << 16];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0) {
            read.readable = false;
            break;
        }
        if (got == 0)
            break;
        read.bytes.append(chunk, std::size_t(got));
    }
    // A file that grew while being read may have used up the reserved padding.
    if (read.bytes.capacity() < read.bytes.size() + kJsonReadPadding)
        read.bytes = paddedCopy(read.bytes);
    return read;
}

using Entries = std::vector<std::pair<std::string, std::shared_ptr<const StoreValue>>>;

// The members of a store file's object; none when it is not one. The file's bytes are given up
// as soon as they are parsed, before the values are copied out.
std::optional<Entries> parseStore(std::string bytes)
{
    Entries entries;
    const bool ok = readJsonObject(std::move(bytes), [&entries](std::vector<JsonItem>& items) {
        for (const JsonItem& item : items) {
            std::shared_ptr<const StoreValue> value;
            // A string is kept decoded and is escaped again on writing; any other value keeps the
            // text it came with and goes back out unchanged.
            if (item.isString)
                value = std::make_shared<TextValue>(paddedCopy(item.text));
            else
                value = std::make_shared<RawValue>(std::string(item.text));
            const std::string key(item.key);
            // A repeated key keeps its first place and takes its last value:
            // {"a":"1","b":"2","a":"3"} gives a = 3, then b = 2.
            auto same = std::find_if(entries.begin(), entries.end(),
                                     [&key](const auto& e) { return e.first == key; });
            if (same != entries.end())
                same->second = std::move(value);
            else
                entries.emplace_back(key, std::move(value));
        }
    });
    // Entries collected before the error are dropped, so a damaged file never yields half a store.
    if (!ok)
        return std::nullopt;
    return entries;
}

// Renames an unreadable file beside itself, never over another: the target, or none.
std::optional<QString> moveAside(const QString& path, QString& error)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    // The stamp counts whole seconds, so a second damaged file within the same second gets "-2",
    // the next "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    std::error_code code;
    std::filesystem::rename(fsPath(path), fsPath(target), code);
    if (code) {
        error = QString::fromStdString(code.message());
        return std::nullopt;
    }
    return target;
}

// One file written whole under a new name and synced, so that a crash leaves either the old or
// the new content under the name it is renamed to. 0 or the system's error number.
int writeNewFile(const QString& path, const std::vector<std::shared_ptr<const StoreValue>>& values,
                 const std::vector<std::string>& keys, qint64& bytes)
{
#ifdef Q_OS_WIN
    FILE* file = _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"wb");
    if (!file)
        return errno ? errno : EIO;
    auto put = [file](std::string_view data) {
        return std::fwrite(data.data(), 1, data.size(), file) == data.size();
    };
#else
    // Readable by the user alone from the moment it exists. Truncating overwrites a file that an
    // interrupted write left under this name.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    auto put = [fd](std::string_view data) {
        while (!data.empty()) {
            // A write may take fewer bytes than offered: of 1000 bytes 600 may go, then the loop
            // offers the other 400. An interruption by a signal is no failure and is tried again.
            const ssize_t n = ::write(fd, data.data(), data.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data.remove_prefix(std::size_t(n));
        }
        return true;
    };
#endif
    int error = 0;
    // The sink stops calling this after the first failure, so `error` keeps the number of the
    // original cause. A failure without a number becomes EIO, because 0 would mean success.
    StoreSink sink([&put, &error](std::string_view data) {
        if (put(data))
            return true;
        error = errno ? errno : EIO;
        return false;
    });
    sink.append("{");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            sink.append(",");
        sink.append("\"");
        std::string key;
        // Keys may hold quotes or control characters too, so they are escaped like values.
        appendJsonEscaped(key, keys[i]);
        sink.append(key);
        sink.append("\":");
        values[i]->appendLiteral(sink);
    }
    sink.append("}");
    // The last part of the text is still in the sink's buffer until this call.
    const bool ok = sink.finish();
    bytes = qint64(sink.size());
#ifdef Q_OS_WIN
    if (ok && (std::fflush(file) != 0 || _commit(_fileno(file)) != 0))
        error = errno ? errno : EIO;
    if (std::fclose(file) != 0 && !error)
        error = errno ? errno : EIO;
#else
    // The data must be on the disk before the caller renames the file; otherwise a power cut could
    // leave the new name pointing at missing content.
    if (ok && ::fsync(fd) != 0)
        error = errno;
    // Closing can report a late write error; an earlier error is the better explanation and is
    // kept.
    if (::close(fd) != 0 && !error)
        error = errno;
#endif
    if (!ok && !error)
        error = EIO;
    // A partial file is of no use, and on a full disk it would hold space the next attempt needs.
    if (error)
        QFile::remove(path);
    return error;
}

// A rename is an entry in the folder, so the folder itself has to be synced for the new names to
// survive a power cut. Failure is ignored, and on Windows nothing is done.
void syncFolder([[maybe_unused]] const QString& folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

int renameOver(const QString& from, const QString& to)
{
    std::error_code code;
    std::filesystem::rename(fsPath(from), fsPath(to), code);
    return code ? (code.value() ? code.value() : EIO) : 0;
}

} // namespace

// ---- values ------------------------------------------------------------------------------------

void StoreSink::append(std::string_view bytes)
{
    // Counts everything appended, whether or not it has been drained, so size() is the length of
    // the whole text.
    m_size += bytes.size();
    m_buffer.append(bytes);
    // With a drain the buffer is passed on at 1 MiB (1048576 bytes), which bounds the memory for a
    // large store. Without one everything stays in the buffer for text().
    if (m_drain && m_buffer.size() >= (std::size_t(1) << 20)) {
        // After a failure the drain is not called again, but the buffer is still emptied so that
        // it cannot grow.
        m_ok = m_ok && m_drain(m_buffer);
        m_buffer.clear();
    }
}

// Must be called after the last append(), or the remainder below 1 MiB is never drained. The
// result covers the earlier drains as well.
bool StoreSink::finish()
{
    if (m_drain && !m_buffer.empty()) {
        m_ok = m_ok && m_drain(m_buffer);
        m_buffer.clear();
    }
    return m_ok;
}

// Works for any value by rendering it and reading it back: the literal "a\"b" is wrapped as
// ["a\"b"], parsed, and its single item gives a"b. When not exactly one item comes back, the text
// is empty.
std::string StoreValue::text() const
{
    StoreSink sink;
    appendLiteral(sink);
    std::string text;
    readJsonArray(paddedCopy("[" + sink.text() + "]"), [&text](std::vector<JsonItem>& items) {
        if (items.size() == 1)
            text = items.front().text;
    });
    return text;
}

// Makes sure there is spare room behind the text, so that the JSON reader can work on it in place
// when the text itself is JSON.
TextValue::TextValue(std::string text) : m_text(std::move(text))
{
    if (m_text.capacity() < m_text.size() + kJsonReadPadding)
        m_text = paddedCopy(m_text);
}

void TextValue::appendLiteral(StoreSink& out) const
{
    std::string literal;
    // Room for the two quotes and some escapes: a text of 800 bytes reserves 902. More escapes
    // only cost a reallocation.
    literal.reserve(m_text.size() + m_text.size() / 8 + 2);
    literal += '"';
    appendJsonEscaped(literal, m_text);
    literal += '"';
    out.append(literal);
}

StoreUiWork::StoreUiWork()
{
    m_clock.start();
}

// Measures the scope it lives in, from construction to here, and reports it in microseconds.
StoreUiWork::~StoreUiWork()
{
    LocalStore::noteUiWork(m_clock.nsecsElapsed() / 1000);
}

qint64 LocalStore::longestUiWorkMicros()
{
    return g_longestUiWork;
}

void LocalStore::noteUiWork(qint64 micros)
{
    // Keeps the maximum without a lock. A failed exchange reloads `seen`: if 300 is offered while
    // another thread stores 500, `seen` becomes 500 and the loop ends.
    qint64 seen = g_longestUiWork;
    while (micros > seen && !g_longestUiWork.compare_exchange_weak(seen, micros)) {
    }
}

// ---- reading -----------------------------------------------------------------------------------

struct LocalStore::Loaded
{
    Entries entries;
    bool rewrite = false;                      // the files are to be written from what was read
    std::vector<std::pair<bool, QString>> log; // severe or info, in order
    // Set when a damaged file could not be moved aside; ensureLoaded() then starts no writer.
    std::optional<QString> failure;
    qint64 micros = 0;
    qint64 size = 0; // of the file read
};

namespace {

// What the files give, on the reading thread: the main file, else the backup, else nothing.
std::shared_ptr<LocalStore::Loaded> loadFiles(QString folder, QString mainPath, QString backupPath);

} // namespace

// ---- writing -----------------------------------------------------------------------------------

// The writer thread: takes the newest snapshot handed to it and writes it, one at a time.
struct LocalStore::Writer
{
    // A snapshot of the store: keys[i] belongs to values[i], and `change` is the counter value it
    // includes.
    struct Job
    {
        quint64 change = 0;
        std::vector<std::string> keys;
        std::vector<std::shared_ptr<const StoreValue>> values;
    };
    struct Result
    {
        quint64 change = 0;
        int error = 0;
        qint64 bytes = 0;
        qint64 micros = 0;
    };

    Writer(QString folder, QString mainPath, QString backupPath, std::function<void()> wake)
        : folder(std::move(folder)), mainPath(std::move(mainPath)), backupPath(std::move(backupPath)),
          wake(std::move(wake)), thread([this] { run(); })
    {
    }
    // Blocks until the running write is over. A job already posted is still written, because run()
    // looks at the job before it gives up.
    ~Writer()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        cv.notify_all();
        thread.join();
    }
    // Replaces a job that has not been started: the newer snapshot holds the whole store, so the
    // older one is not needed.
    void post(Job next)
    {
        {
            std::lock_guard lock(mutex);
            job = std::move(next);
        }
        cv.notify_all();
    }
    // On return the results of all finished jobs can be taken, since run() stores a result and
    // clears `busy` under one lock.
    void waitIdle()
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return !job && !busy; });
    }
    // Empties the list, so each result is handled once, by the queued call or by flushNow(),
    // whichever comes first.
    std::vector<Result> takeResults()
    {
        std::lock_guard lock(mutex);
        return std::exchange(results, {});
    }

    void run()
    {
        for (;;) {
            Job current;
            {
                std::unique_lock lock(mutex);
                cv.wait(lock, [this] { return stopping || job; });
                if (!job)
                    return;
                current = std::move(*job);
                job.reset();
                // Set under the same lock that takes the job away; otherwise waitIdle() could see
                // neither a job nor a busy writer while one is about to be written.
                busy = true;
            }
            Result result{current.change, 0, 0, 0};
            QElapsedTimer clock;
            clock.start();
            result.error = writeFiles(current, result.bytes);
            result.micros = clock.nsecsElapsed() / 1000;
            {
                std::lock_guard lock(mutex);
                results.push_back(result);
                busy = false;
            }
            cv.notify_all();
            // Called without the lock, because whoever it wakes needs the lock to take the
            // results.
            wake();
        }
    }

    // The new store under "<main>.next", then in the main file's place, the main file's old
    // content becoming the backup: at every moment the main file holds a whole store, or (where
    // the two cannot swap names in one step, for the moment between two renames) the backup does.
    int writeFiles(const Job& current, qint64& bytes)
    {
        // Fails before any file is touched, so the files on disk stay as they were.
        if (const int injected = g_injectedError)
            return injected;
        const QString next = mainPath + QStringLiteral(".next");
        if (const int error = writeNewFile(next, current.values, current.keys, bytes))
            return error;
        const bool hadMain = QFileInfo::exists(mainPath);
        bool swapped = false;
#ifdef Q_OS_LINUX
        // The two names swap in one step: afterwards ".next" holds the old store, ready to become
        // the backup. File systems that cannot do this report an error, and the two renames below
        // are used.
        swapped = hadMain && ::renameat2(AT_FDCWD, QFile::encodeName(next).constData(), AT_FDCWD,
                                         QFile::encodeName(mainPath).constData(), RENAME_EXCHANGE) == 0;
#endif
        if (swapped) {
            if (renameOver(next, backupPath) != 0)
                QFile::remove(next); // the backup stays one store older
        } else {
            // If the old main file cannot become the backup it stays in place, and the outdated
            // backup is removed so that the end of this function writes a new one.
            if (hadMain && renameOver(mainPath, backupPath) != 0)
                QFile::remove(backupPath);
            // On failure here the old store may already be under the backup name; loadFiles()
            // finds it there when the main file is absent.
            if (const int error = renameOver(next, mainPath)) {
                QFile::remove(next);
                return error;
            }
        }
        syncFolder(folder);
        // A first write leaves a backup too, so that both names always hold a store.
        if (!QFileInfo::exists(backupPath)) {
            qint64 more = 0;
            const QString copy = backupPath + QStringLiteral(".next");
            if (writeNewFile(copy, current.values, current.keys, more) == 0 &&
                renameOver(copy, backupPath) == 0) {
                bytes += more;
                syncFolder(folder);
            }
        }
        // A backup copy that failed does not count, because the main file already holds the new
        // store.
        return 0;
    }

    const QString folder;
    const QString mainPath;
    const QString backupPath;
    const std::function<void()> wake;
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<Job> job;
    std::vector<Result> results;
    bool busy = false;
    bool stopping = false;
    // Declared last, so that the thread starts only after the lock, the flags and the paths it
    // uses have been constructed.
    std::thread thread;
};

// ---- the store ---------------------------------------------------------------------------------

LocalStore::LocalStore(QString folder, QString name, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_name(std::move(name))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LocalStore::submit);
}

// Writes what is still unsaved, then joins the writer while the members that its wake-up call uses
// still exist.
LocalStore::~LocalStore()
{
    if (m_started)
        flushNow();
    m_writer.reset();
}

void LocalStore::injectWriteFailure(int error)
{
    g_injectedError = error;
}

QString LocalStore::mainPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".gs"));
}

QString LocalStore::backupPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".bak"));
}

// Returns at once. The reading thread gets copies of the paths and touches no member of the store.
void LocalStore::initialize()
{
    m_loaded = false;
    m_started = true;
    m_entries.clear();
    m_loading = QtConcurrent::run(loadFiles, m_folder, mainPath(), backupPath());
}

QCoro::Task<> LocalStore::whenLoaded()
{
    // Awaiting keeps the event loop running, where ensureLoaded() alone would block until the
    // files are read.
    if (!m_loaded)
        co_await m_loading;
    ensureLoaded();
}

void LocalStore::ensureLoaded() const
{
    // Without initialize() the store works in memory only: no file is read and no writer exists.
    if (m_loaded || !m_started)
        return;
    // Waiting for the files holds up the calling thread, so this time is measured as well.
    StoreUiWork work;
    m_loading.waitForFinished();
    auto* self = const_cast<LocalStore*>(this);
    self->m_loaded = true;
    const auto loaded = m_loading.result();
    for (const auto& [severe, line] : loaded->log) {
        if (severe)
            storeLog().severe(line);
        else
            storeLog().info(line);
    }
    storeLog().info(QStringLiteral("Store file read in %1 us").arg(loaded->micros));
    m_entries = std::move(loaded->entries);
    self->m_lastWriteBytes = loaded->size;
    // Without a writer the store goes on in memory, and flushing reports false once something has
    // changed.
    if (loaded->failure) {
        self->m_failure = loaded->failure;
        return; // the files are left as they are
    }
    // The writer is joined before this object goes, so `this` outlives every call; a call
    // queued to an object being destroyed is dropped.
    self->m_writer = std::make_unique<Writer>(m_folder, mainPath(), backupPath(), [self] {
        QMetaObject::invokeMethod(
            self,
            [self] {
                // The list may be empty by now, when flushNow() has taken the results first.
                for (const auto& r : self->m_writer->takeResults())
                    self->onAttempt(r.change, r.error == 0, r.bytes, r.micros,
                                    r.error ? causeOf(r.error) : QString());
            },
            Qt::QueuedConnection);
    });
    // What was recovered counts as a change, which gets the files written. On a first start this
    // creates them with an empty object.
    if (loaded->rewrite)
        self->changed(Write::Durable);
}

// The pointer leads into the vector of entries and is valid only until the next insertion or
// removal.
const std::shared_ptr<const StoreValue>* LocalStore::find(const std::string& key) const
{
    ensureLoaded();
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

std::shared_ptr<const StoreValue> LocalStore::value(const std::string& key) const
{
    const auto* found = find(key);
    return found ? *found : nullptr;
}

std::optional<std::string> LocalStore::readText(const std::string& key) const
{
    const auto* found = find(key);
    if (!found)
        return std::nullopt;
    // The usual case hands out the text directly, without rendering and parsing it again.
    if (const auto* text = dynamic_cast<const TextValue*>(found->get()))
        return text->ref();
    return (*found)->text();
}

std::optional<QString> LocalStore::read(const QString& key) const
{
    const auto text = readText(key.toStdString());
    return text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
}

void LocalStore::write(const QString& key, const QString& value, Write how)
{
    writeValue(key.toStdString(), std::make_shared<TextValue>(value.toStdString()), how);
}

void LocalStore::writeValue(const std::string& key, std::shared_ptr<const StoreValue> value, Write how)
{
    replaceValue(key, std::move(value));
    changed(how);
}

void LocalStore::remove(const std::string& key, Write how)
{
    ensureLoaded();
    // Removing a key that is not there is no change and causes no write.
    if (std::erase_if(m_entries, [&key](const auto& entry) { return entry.first == key; }) > 0)
        changed(how);
}

// Changes memory only; nothing is scheduled until changed() is called. A known key keeps its place
// in the file, a new one goes to the end.
void LocalStore::replaceValue(const std::string& key, std::shared_ptr<const StoreValue> value)
{
    ensureLoaded();
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(key, std::move(value));
}

void LocalStore::changed(Write how)
{
    // Counted even without a writer, so that flushing can tell that something is unsaved.
    ++m_change;
    if (!m_writer)
        return;
    // A durable change goes in the next turn of the loop, with whatever else that turn changes.
    if (how == Write::Durable) {
        // Cuts short a running interval or retry pause, but leaves a timer alone that is already
        // due.
        if (!m_timer.isActive() || m_timer.remainingTime() > 0)
            m_timer.start(0);
    } else if (!m_timer.isActive()) {
        // A running timer is not started again, so a steady stream of changes cannot put off the
        // write for ever.
        m_timer.start(writeInterval());
    }
}

void LocalStore::submit()
{
    // One write at a time: a change made during a write is picked up by onAttempt(), which starts
    // the timer again. Nothing is posted when the last change is already on disk.
    if (!m_writer || m_inFlight || m_writtenChange >= m_change)
        return;
    Writer::Job job;
    job.change = m_change;
    // Copies the keys but only shares the values; they are constant, so the store may replace
    // entries while the writer reads the old ones.
    for (const auto& [key, value] : m_entries) {
        job.keys.push_back(key);
        job.values.push_back(value);
    }
    m_submittedChange = m_change;
    m_inFlight = true;
    m_writer->post(std::move(job));
}

void LocalStore::onAttempt(quint64 change, bool ok, qint64 bytes, qint64 micros, const QString& cause)
{
    m_inFlight = false;
    if (ok) {
        storeLog().finer(QStringLiteral("Store file written: %1 bytes in %2 us").arg(bytes).arg(micros));
        m_writtenChange = std::max(m_writtenChange, change);
        ++m_flushCount;
        m_bytesWritten += bytes;
        m_lastWriteBytes = bytes;
        m_retryPause = std::chrono::milliseconds(0);
        if (m_failure) {
            storeLog().info(QStringLiteral("The store is written again"));
            m_failure.reset();
            // Forgetting the causes lets the same one be reported again if it returns after this
            // recovery.
            m_reported.clear();
            Q_EMIT writeRecovered();
        }
        // What changed meanwhile goes when its interval is over, or now when it waited for this
        // write to end.
        if (m_writtenChange < m_change && !m_timer.isActive())
            m_timer.start(0);
        Q_EMIT flushed();
    } else {
        m_failedChange = std::max(m_failedChange, change);
        m_failure = cause;
        // Each cause is reported once until a write succeeds; a disk that stays full gives one
        // message, not one per retry.
        if (m_reported.insert(cause).second) {
            storeLog().severe(QStringLiteral("The store cannot be written, the last good file is kept: ") +
                              cause);
            Q_EMIT writeFailed(cause);
        }
        // The pause doubles up to 30 seconds. If the first were 1000 ms, the next would be 2000,
        // 4000, 8000, 16000 and then 30000 instead of 32000.
        m_retryPause =
            m_retryPause.count() == 0 ? m_firstRetry : std::min(m_retryPause * 2, kLongestRetryPause);
        m_timer.start(m_retryPause);
    }
    // Sent last, so that a waiting whenFlushed() sees the counters already updated.
    Q_EMIT attemptEnded();
}

QCoro::Task<bool> LocalStore::whenFlushed()
{
    ensureLoaded();
    // Only changes made up to this call are waited for; later ones do not prolong the wait.
    const quint64 target = m_change;
    if (m_writtenChange >= target)
        co_return true;
    // An attempt that included these changes has already failed and none is running: the answer is
    // false now rather than after the retry pause.
    if (!m_writer || (m_failedChange >= target && !m_inFlight))
        co_return false;
    // Brings a waiting write forward, but leaves the retry pause alone after a failure.
    if (!m_failure && (!m_timer.isActive() || m_timer.remainingTime() > 0))
        m_timer.start(0);
    // The attempt that ends may carry an older snapshot. With target 5 and change 4 in flight, its
    // end decides nothing, and the loop waits for the next attempt.
    for (;;) {
        co_await qCoro(this, &LocalStore::attemptEnded);
        if (m_writtenChange >= target)
            co_return true;
        if (m_failedChange >= target)
            co_return false;
    }
}

// Blocks the calling thread for at most the running write and one more attempt; it does not wait
// for retries.
bool LocalStore::flushNow()
{
    ensureLoaded();
    if (!m_writer)
        return m_writtenChange >= m_change;
    // The queued calls cannot run while this thread is blocked, so the results are taken and
    // handled here.
    auto settle = [this] {
        m_writer->waitIdle();
        for (const auto& r : m_writer->takeResults())
            onAttempt(r.change, r.error == 0, r.bytes, r.micros, r.error ? causeOf(r.error) : QString());
    };
    // Ends a write already in flight; until onAttempt() has handled it, submit() would return
    // without doing anything.
    settle();
    if (m_writtenChange < m_change) {
        submit();
        settle();
    }
    const bool written = m_writtenChange >= m_change;
    // After a failure the timer keeps running, since it carries the next retry.
    if (written)
        m_timer.stop();
    return written;
}

namespace {

std::shared_ptr<LocalStore::Loaded> loadFiles(QString folder, QString mainPath, QString backupPath)
{
    QElapsedTimer clock;
    clock.start();
    auto loaded = std::make_shared<LocalStore::Loaded>();
    // Lines are collected here and logged by ensureLoaded(), in this order, on the thread that
    // uses the store.
    auto note = [&loaded](bool severe, QString line) { loaded->log.emplace_back(severe, std::move(line)); };
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        // Tokens and signed addresses live here: readable by the user only.
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ReadFile main = readWhole(mainPath);
    // An empty file is treated like an absent one: it holds nothing worth moving aside.
    const bool mainEmpty = main.exists && main.readable && main.bytes.empty();
    // Taken now, because parsing gives the bytes away.
    loaded->size = qint64(main.bytes.size());
    if (main.exists && main.readable && !mainEmpty) {
        // A readable main file settles it, and the backup is not looked at.
        if (auto entries = parseStore(std::move(main.bytes))) {
            loaded->entries = std::move(*entries);
            loaded->micros = clock.nsecsElapsed() / 1000;
            return loaded;
        }
    }
    // Missing or empty (a first start, or a stop between the two renames of a write) or
    // unreadable: the backup is the store, and the files are written from it.
    loaded->rewrite = true;
    if (main.exists && !mainEmpty) {
        note(true, QStringLiteral("Corrupted box, recovering backup file"));
        QString error;
        if (const auto aside = moveAside(mainPath, error)) {
            note(true, QStringLiteral("Unreadable store file moved aside to ") + *aside);
        } else {
            // With this set no write will follow, so the damaged file is not overwritten.
            loaded->failure = QStringLiteral("An unreadable store file can not be moved aside: ") + mainPath +
                              QStringLiteral(": ") + error;
            note(true, *loaded->failure);
        }
    }
    // Read even after such a failure, so that the user's data is at least available in memory.
    ReadFile backup = readWhole(backupPath);
    const auto trimmed =
        QByteArray::fromRawData(backup.bytes.data(), qsizetype(backup.bytes.size())).trimmed();
    // A backup of nothing but white space or the word null counts as an empty store, not as a
    // damaged one.
    if (!trimmed.isEmpty() && trimmed != "null") {
        if (auto entries =
                parseStore(paddedCopy(std::string_view(trimmed.constData(), std::size_t(trimmed.size()))))) {
            loaded->entries = std::move(*entries);
        } else {
            // With neither file usable the store starts empty.
            note(true, QStringLiteral("Can not recover Corrupted box"));
            QString error;
            if (const auto aside = moveAside(backupPath, error))
                note(true, QStringLiteral("Unreadable store file moved aside to ") + *aside);
            else
                loaded->failure = QStringLiteral("An unreadable store file can not be moved aside: ") +
                                  backupPath + QStringLiteral(": ") + error;
        }
    }
    loaded->micros = clock.nsecsElapsed() / 1000;
    return loaded;
}

} // namespace
