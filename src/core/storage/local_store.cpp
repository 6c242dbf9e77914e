#include "core/storage/local_store.h"

#include "core/storage/mapped_file.h"
#include "core/storage/store_seal.h"

#include "core/bounded_json.h"
#include "core/logging/logger.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#endif

using json = nlohmann::ordered_json;

// The background read of a long store file's long value: what it found, once it has ended.
struct LateRead
{
    using Entries = std::vector<std::pair<std::string, std::shared_ptr<const StoreValue>>>;

    void finish(std::shared_ptr<const StoreValue> found, bool mainKnown, bool leaveFiles, Entries missed = {})
    {
        {
            std::lock_guard lock(mutex);
            value = std::move(found);
            missing = std::move(missed);
            this->mainKnown = mainKnown;
            this->leaveFiles = leaveFiles;
            finished = true;
        }
        ended.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return finished; });
    }
    // Lets a held read start (see LocalStore::setBackgroundReadHeld()).
    void release() { raise(released); }
    void awaitRelease(std::chrono::milliseconds limit) { awaitRaised(released, limit); }
    // Ends what the reading thread still does after the read (see LocalStore::startLateRead()).
    void stop() { raise(stopped); }
    // True when stopped within `limit`.
    bool awaitStop(std::chrono::milliseconds limit) { return awaitRaised(stopped, limit); }
    template <class Flag> void raise(Flag& flag)
    {
        {
            std::lock_guard lock(mutex);
            flag = true;
        }
        ended.notify_all();
    }
    template <class Flag> bool awaitRaised(const Flag& flag, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        return ended.wait_for(lock, limit, [&flag] { return bool(flag); });
    }

    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    bool released = false;
    std::atomic<bool> stopped = false;
    // The file's bytes as mapped, while the value's literal lies in them: the writer makes
    // private what it is about to write over before it writes the file in place.
    std::weak_ptr<MappedFile> mapped;
    // The seal found beside the file, when the file is the one it tells of.
    std::shared_ptr<const StoreSeal> seal;
    std::shared_ptr<const StoreValue> value;
    // The main file holds exactly the store as read: the writer may go on from it.
    bool mainKnown = false;
    // The main file was damaged and could not be moved aside: the files are not to be written.
    bool leaveFiles = false;
    // Members of the file that its edges did not show (it held a second long value, or changed
    // since they were read).
    Entries missing;
};

namespace {

const Logger& storeLog()
{
    return getLogger(QStringLiteral("LocalStore"));
}

qint64 g_longestUiWork = 0;
std::atomic<bool> g_exchangeInOneStep = true;
std::atomic<qint64> g_backgroundReadFrom = LocalStore::defaultBackgroundReadFrom;
std::atomic<qint64> g_backgroundReadHeldMs = 0;
std::atomic<int> g_backupComparisons = 0;

// A value read from the file that is not a string: kept as it was until it is written anew.
class RawValue : public StoreValue
{
public:
    explicit RawValue(std::string dumped) : m_dumped(std::move(dumped)) {}
    std::string text() const override { return m_dumped; }
    void appendLiteral(StoreSink& out) const override { out += m_dumped; }
    std::size_t literalSize() const override { return m_dumped.size(); }
    bool isNull() const override { return m_dumped == "null"; }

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
    // `owner`, when given, keeps the bytes of `file` (which does not own them: a mapping).
    LiteralValue(std::string_view literal, const QByteArray& file, std::shared_ptr<const void> owner = {},
                 std::string layout = {})
        : m_layout(std::move(layout))
    {
        if (literal.size() >= kSharedLiteral) {
            m_file = file;
            m_owner = std::move(owner);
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
    std::string layout() const override { return m_layout; }

private:
    static constexpr std::size_t kSharedLiteral = std::size_t(1) << 20;
    std::string_view literal() const { return m_file.isNull() ? std::string_view(m_copy) : m_view; }

    QByteArray m_file;
    std::shared_ptr<const void> m_owner;
    std::string_view m_view;
    std::string m_copy;
    std::string m_layout;
};

using Entries = std::vector<std::pair<std::string, std::shared_ptr<const StoreValue>>>;

// A long value while the background read of the file is under way: it answers for the value
// that read finds, and whoever asks for its text waits for it.
class LateValue : public StoreValue
{
public:
    explicit LateValue(std::shared_ptr<LateRead> read) : m_read(std::move(read)) {}
    std::string text() const override { return value().text(); }
    void appendLiteral(StoreSink& out) const override { value().appendLiteral(out); }
    std::size_t literalSize() const override { return value().literalSize(); }
    std::size_t sharedPrefix(const StoreValue& older) const override
    {
        return this == &older ? literalSize() : value().sharedPrefix(older);
    }
    std::optional<std::string_view> storedLiteral() const override { return value().storedLiteral(); }
    std::string layout() const override { return value().layout(); }
    bool isNull() const override { return value().isNull(); }

private:
    const StoreValue& value() const
    {
        // The UI thread never waits out a hold.
        if (const auto* app = QCoreApplication::instance(); app && QThread::currentThread() == app->thread())
            m_read->release();
        m_read->wait();
        return *m_read->value;
    }

    std::shared_ptr<LateRead> m_read;
};

// A member's name as the file holds it: "key":
std::string memberName(const std::string& key)
{
    std::string name = "\"";
    appendJsonEscaped(name, key);
    name += "\":";
    return name;
}

void encode(const Entries& entries, StoreSink& out)
{
    out += '{';
    bool first = true;
    for (const auto& [key, value] : entries) {
        if (!first)
            out += ',';
        first = false;
        out += memberName(key);
        // A value the file already holds whole is not made again.
        if (const std::size_t size = out.skipLeft() ? value->literalSize() : 0;
            size && size <= out.skipLeft())
            out.skip(size);
        else
            value->appendLiteral(out);
    }
    out += '}';
}

// How many bytes the encodings of two snapshots have in common from their start, found value by
// value without making either text.
std::size_t sharedPrefix(const Entries& older, const Entries& newer)
{
    std::size_t shared = 1; // {
    const std::size_t count = std::min(older.size(), newer.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto& [oldKey, oldValue] = older[i];
        const auto& [key, value] = newer[i];
        if (i > 0)
            ++shared; // ,
        if (key != oldKey)
            return shared;
        shared += memberName(key).size();
        if (value == oldValue) {
            shared += value->literalSize();
            continue;
        }
        // A value's size may cost a pass over its text: asked only of values that share something.
        const std::size_t same = value->sharedPrefix(*oldValue);
        if (same == 0)
            return shared;
        const std::size_t oldSize = oldValue->literalSize();
        const std::size_t newSize = value->literalSize();
        const std::size_t whole = std::min(oldSize, newSize);
        if (same < whole || oldSize != newSize)
            return shared + std::min(same, whole);
        shared += whole;
    }
    return older.size() == newer.size() ? shared + 1 : shared;
}

// Whether the bytes read from a file are exactly the encoding of what was read from them, each
// member where encode() would put it. The literals are the file's own bytes, so their places
// and the names between them tell it without making the text again.
bool isEncodingOf(const QByteArray& bytes, const Entries& entries,
                  const std::vector<std::string_view>& literals)
{
    const std::string_view file(bytes.constData(), std::size_t(bytes.size()));
    std::size_t at = 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            ++at;
        const std::string name = memberName(entries[i].first);
        if (file.substr(at, name.size()) != name)
            return false;
        at += name.size();
        if (literals[i].data() != file.data() + at)
            return false;
        at += literals[i].size();
    }
    return at + 1 == file.size();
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

// Gives the main file's name to the whole store written as "<main>.next"; the main file becomes
// the backup. A start between the two renames finds no main file and recovers the backup.
// `rotated` tells whether the backup is now the previous main file.
bool promoteNext(const QString& mainPath, const QString& backupPath, QString& error, bool* rotated = nullptr)
{
    const QString next = mainPath + QStringLiteral(".next");
    if (rotated)
        *rotated = false;
    if (QFileInfo::exists(mainPath)) {
        std::error_code code;
        std::filesystem::rename(fsPath(mainPath), fsPath(backupPath), code);
        if (code)
            storeLog().warning(QStringLiteral("Store backup not rotated: ") +
                               QString::fromStdString(code.message()));
        else if (rotated)
            *rotated = true;
    }
    std::error_code code;
    std::filesystem::rename(fsPath(next), fsPath(mainPath), code);
    if (code)
        error = QString::fromStdString(code.message());
    return !code;
}

// One write of the store: the main file becomes the backup and the new content the main file.
// At every moment one of the two names holds a whole store.
bool writeRotating(const QString& mainPath, const QString& backupPath, const Entries& entries, qint64& bytes,
                   QString& error, bool& rotated)
{
    rotated = false;
    return writeWhole(mainPath + QStringLiteral(".next"), entries, error, &bytes) &&
           promoteNext(mainPath, backupPath, error, &rotated);
}

// Rewrites a file that holds an encoding whose first `shared` bytes are those of `entries`' to
// hold `entries`, from that byte on. `written` receives what was written.
bool rewriteFrom(const QString& path, std::size_t shared, const Entries& entries, qint64& written,
                 QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(shared))) {
        error = file.errorString();
        return false;
    }
    StoreSink sink(file, shared);
    encode(entries, sink);
    bool ok = sink.finish() && file.flush() && file.resize(qint64(sink.size()));
#ifdef Q_OS_UNIX
    ok = ok && ::fsync(file.handle()) == 0;
#endif
    written = qint64(sink.written());
    if (!ok)
        error = file.errorString();
    return ok;
}

// Swaps the names of the two files. Where the system cannot do that in one step, the backup goes
// through "<main>.next" and takes the main file's place as a whole new file would: at every
// moment the main file is whole, or missing with a whole backup.
bool exchange(const QString& mainPath, const QString& backupPath, QString& error)
{
#ifdef Q_OS_LINUX
    const QByteArray from = QFile::encodeName(backupPath);
    const QByteArray to = QFile::encodeName(mainPath);
    if (g_exchangeInOneStep &&
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
#endif
    std::error_code code;
    std::filesystem::rename(fsPath(backupPath), fsPath(mainPath + QStringLiteral(".next")), code);
    if (code) {
        error = QString::fromStdString(code.message());
        return false;
    }
    return promoteNext(mainPath, backupPath, error);
}

// Reads a store file's object into `entries`; false when the text is not a JSON object. A file
// as the store writes it (every value a string) takes the fast road. `canonical` tells whether
// the bytes are exactly what encode() makes of the entries.
bool readEntries(const QByteArray& bytes, Entries& entries, bool* canonical = nullptr,
                 const std::shared_ptr<const void>& owner = {})
{
    if (canonical)
        *canonical = false;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (auto members = readStringObjectLiterals(begin, end)) {
        std::vector<std::string_view> literals;
        literals.reserve(members->size());
        for (auto& [key, literal] : *members) {
            literals.push_back(literal);
            entries.emplace_back(std::move(key), std::make_shared<LiteralValue>(literal, bytes, owner));
        }
        if (canonical)
            *canonical = isEncodingOf(bytes, entries, literals);
        return true;
    }
    const json map = parseBoundedJson(begin, end);
    if (!map.is_object())
        return false;
    for (const auto& [key, value] : map.items())
        entries.emplace_back(key, value.is_string()
                                      ? std::shared_ptr<const StoreValue>(
                                            std::make_shared<TextValue>(value.get<std::string>()))
                                      : std::make_shared<RawValue>(value.dump()));
    return true;
}

// What the first and last bytes of a long store file tell of it: every member but the one long
// value between them, whose literal starts at `longAt` and, unless the file is damaged, ends at
// `longEnd` (offsets in the file).
struct Edges
{
    Entries before;
    std::string longKey;
    std::size_t longAt = 0;
    std::size_t longEnd = 0;
    Entries after;
};

enum class Quote { found, notHere, unclear };

// The opening quote of the literal whose closing quote is at `close`, looking back no further
// than `begin`. Within a literal every quote is escaped, and an opening quote follows a colon, a
// comma or a brace, never a backslash: the first quote back that no backslash precedes is it. In
// a damaged file it may be another, which the read of the whole file then finds out. `unclear`
// when the closing quote's own backslashes reach `begin`.
Quote openingQuote(const char* begin, const char* close, const char*& found)
{
    if (close == begin || *close != '"')
        return Quote::unclear;
    const std::size_t closing = backslashesBefore(close, begin);
    if (closing % 2 == 1 || closing == std::size_t(close - begin))
        return Quote::unclear;
    // A quote at `begin` itself is not looked at: what precedes it is not known. Should it open a
    // short value, that value is taken for the long one, and the read of the whole file finds
    // the member that is.
    for (const char* p = close - 1; p > begin; --p) {
        if (*p == '"' && p[-1] != '\\') {
            found = p;
            return Quote::found;
        }
    }
    return Quote::notHere;
}

// The key of the member whose value starts at `value`, when the literal before it is one.
std::optional<std::string> keyBefore(const char* begin, const char* value, const char*& keyAt)
{
    if (value - begin < 3 || value[-1] != ':' || openingQuote(begin, value - 2, keyAt) != Quote::found ||
        skipJsonString(keyAt, value - 1) != value - 1)
        return std::nullopt;
    std::string key;
    readJsonString(keyAt, value - 1, key);
    return key;
}

// Reads the members of a store file of `size` bytes from its first bytes (`head`) forward and its
// last (`tail`) backward, up to a value that lies across the middle. None when the file is not
// laid out as the store writes it (compact, every value a string) with one such value; it is then
// read whole. A long value whose literal is damaged is taken for one here, and found out by the
// read of the whole file.
std::optional<Edges> readEdges(const QByteArray& head, const QByteArray& tail, std::size_t size)
{
    Edges edges;
    const char* p = head.constData();
    const char* end = p + head.size();
    if (p == end || *p++ != '{')
        return std::nullopt;
    for (;;) {
        const char* keyEnd = skipJsonString(p, end);
        if (!keyEnd || keyEnd == end || *keyEnd != ':')
            return std::nullopt;
        std::string key;
        readJsonString(p, keyEnd, key);
        const char* value = keyEnd + 1;
        const char* valueEnd = skipJsonString(value, end);
        if (!valueEnd) {
            if (value == end || *value != '"')
                return std::nullopt;
            edges.longKey = std::move(key);
            edges.longAt = std::size_t(value - head.constData());
            break;
        }
        // A store whose last member ends in the head is no long store.
        if (valueEnd == end || *valueEnd != ',')
            return std::nullopt;
        edges.before.emplace_back(
            std::move(key),
            std::make_shared<LiteralValue>(std::string_view(value, std::size_t(valueEnd - value)), head));
        p = valueEnd + 1;
    }
    const char* begin = tail.constData();
    const char* q = begin + tail.size(); // after the value read next, backward
    if (q == begin || *--q != '}')
        return std::nullopt;
    for (;;) {
        const char* value = nullptr;
        const Quote quote = openingQuote(begin, q - 1, value);
        if (quote == Quote::unclear)
            return std::nullopt;
        if (quote == Quote::notHere) {
            edges.longEnd = size - tail.size() + std::size_t(q - begin);
            break;
        }
        const char* keyAt = nullptr;
        auto key = skipJsonString(value, q) == q ? keyBefore(begin, value, keyAt) : std::nullopt;
        if (!key || keyAt == begin || keyAt[-1] != ',')
            return std::nullopt;
        edges.after.emplace_back(std::move(*key), std::make_shared<LiteralValue>(
                                                      std::string_view(value, std::size_t(q - value)), tail));
        q = keyAt - 1;
    }
    std::reverse(edges.after.begin(), edges.after.end());
    if (edges.longEnd <= std::size_t(head.size()) || edges.longAt >= size - std::size_t(tail.size()))
        return std::nullopt;
    // A repeated key is for the parser to settle, as in a file read whole.
    std::vector<std::string_view> keys{edges.longKey};
    for (const auto* side : {&edges.before, &edges.after})
        for (const auto& [key, value] : *side)
            keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
        return std::nullopt;
    return edges;
}

// Whether the entries read from a whole file are those its edges told, in the same order, the
// long value's literal where the edges put it.
bool sameAsEdges(const Edges& edges, const Entries& whole, const QByteArray& bytes)
{
    if (whole.size() != edges.before.size() + 1 + edges.after.size())
        return false;
    auto sameShort = [](const auto& told, const auto& read) {
        return told.first == read.first && told.second->storedLiteral() == read.second->storedLiteral();
    };
    if (!std::equal(edges.before.begin(), edges.before.end(), whole.begin(), sameShort) ||
        !std::equal(edges.after.begin(), edges.after.end(), whole.end() - std::ptrdiff_t(edges.after.size()),
                    sameShort))
        return false;
    const auto& [key, value] = whole[edges.before.size()];
    const auto literal = value->storedLiteral();
    return key == edges.longKey && literal && literal->data() == bytes.constData() + edges.longAt &&
           literal->size() == edges.longEnd - edges.longAt;
}

// The seal at `sealPath` when the main file is still the one it tells of. Read off the UI thread:
// a long history's layout makes it a hundred kilobytes and more.
std::shared_ptr<const StoreSeal> sealOf(const QString& sealPath, const QString& mainPath)
{
    auto seal = StoreSeal::read(sealPath);
    if (!seal || !seal->main || FileIdentity::of(mainPath) != seal->main->file)
        return nullptr;
    return std::make_shared<const StoreSeal>(std::move(*seal));
}

// Whether a seal's long value is the one the edges of the file found, among as many members.
bool sealedAsEdges(const StoreSeal::Main& known, const Edges& edges)
{
    return known.longKey == edges.longKey && known.longAt == edges.longAt && known.longEnd == edges.longEnd &&
           known.members == edges.before.size() + 1 + edges.after.size();
}

// Renames an unreadable file beside itself, never over another: the target, or why it could not.
std::optional<QString> moveFileAside(const QString& path, QString& error)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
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

// Reads a file whole into a buffer that asks for large pages, with whatever it grew by meanwhile.
QByteArray readWhole(QFile& file)
{
    QByteArray bytes(file.size(), Qt::Uninitialized);
    preferLargePages(bytes.data(), std::size_t(bytes.size()));
    qint64 got = 0;
    while (got < bytes.size()) {
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    bytes += file.readAll();
    return bytes;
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
        p = plainRunEnd(p, end);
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
    if (m_compare) {
        compare(data, size);
        return;
    }
    if (m_skip) {
        const std::size_t dropped = std::min(m_skip, size);
        m_skip -= dropped;
        data += dropped;
        size -= dropped;
        if (!size)
            return;
    }
    m_buffer.append(data, size);
    // Large enough that a write call costs little, small enough not to hold the store twice.
    if (m_buffer.size() >= (std::size_t(1) << 20))
        drain();
}

namespace {

// How many leading bytes of `a` and `b` agree. memcmp finds a difference in a block many times
// faster than a loop over the bytes, and a store's files mostly agree.
std::size_t agreeingPrefix(const char* a, const char* b, std::size_t size)
{
    constexpr std::size_t block = 4096;
    std::size_t at = 0;
    while (at + block <= size && std::memcmp(a + at, b + at, block) == 0)
        at += block;
    return std::size_t(std::mismatch(a + at, a + size, b + at).first - a);
}

} // namespace

void StoreSink::compare(const char* data, std::size_t size)
{
    // The text is compared where it lies, a chunk of the file at a time.
    while (size && !m_differs) {
        const std::size_t chunk = std::min(size, std::size_t(1) << 20);
        m_buffer.resize(chunk);
        const qint64 got = std::max<qint64>(0, m_file->read(m_buffer.data(), qint64(chunk)));
        const std::size_t same = agreeingPrefix(data, m_buffer.data(), std::size_t(got));
        m_agreed += same;
        m_differs = same < chunk;
        data += chunk;
        size -= chunk;
    }
}

void StoreSink::skip(std::size_t size)
{
    Q_ASSERT(size <= m_skip);
    size = std::min(size, m_skip);
    m_size += size;
    m_skip -= size;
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

// What one of the two files holds, when that is known: the encoding of `entries`, or that
// encoding's first bytes. Its size and time of change then tell whether another program has
// touched it since.
struct StoreFileState
{
    Entries entries;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    // How many bytes from the file's start are the encoding's, when not all of them.
    std::optional<std::size_t> agreedPart;
    bool known = false;

    std::size_t agreed() const { return agreedPart.value_or(size); }

    // The state of the file at `path` as it is now, holding `held`.
    static StoreFileState of(const QString& path, Entries held)
    {
        StoreFileState state;
        std::error_code sizeCode, timeCode;
        state.size = std::filesystem::file_size(fsPath(path), sizeCode);
        state.modified = std::filesystem::last_write_time(fsPath(path), timeCode);
        state.known = !sizeCode && !timeCode;
        if (state.known)
            state.entries = std::move(held);
        return state;
    }
    bool unchanged(const QString& path) const
    {
        const StoreFileState now = of(path, {});
        return known && now.known && now.size == size && now.modified == modified;
    }
};

// Owns the store files while the program runs: writes the newest snapshot it was given, one
// write at a time; a snapshot that arrives during a write replaces any that still waits.
//
// A write goes to the file that holds the oldest store, the backup. When that file holds a known
// snapshot whose text begins as the new one does, only the rest is written over it, and the two
// names are then exchanged; otherwise the new store is written whole under a third name and
// renamed into place. Either way the main file before the write becomes the backup.
class StoreWriter
{
public:
    using Done = std::function<void(quint64 change, bool ok, qint64 bytes)>;

    StoreWriter(QString mainPath, QString backupPath, QString sealPath, StoreFileState main, StoreFileState backup,
                std::shared_ptr<LateRead> late, Done done)
        : m_mainPath(std::move(mainPath)), m_backupPath(std::move(backupPath)), m_sealPath(std::move(sealPath)),
          m_done(std::move(done)), m_main(std::move(main)), m_backup(std::move(backup)), m_late(std::move(late)),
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

    // See LocalStore::describe().
    void describe(std::shared_ptr<const StoreValue> value, std::string layout)
    {
        std::lock_guard lock(m_mutex);
        m_described = std::make_pair(std::move(value), std::move(layout));
    }

private:
    // A backup not read at start is most often the main file as it was one write earlier, which
    // differs from it only at the end. Reading it against the main file's content before the
    // first write of a run lets that write go over it too rather than write the whole store:
    // reading costs less than writing. Not at start: a run that writes nothing (a start with
    // nothing to do, a window only looked at) never reads it, and one with a long history does
    // not read it beside that history's reading.
    void learnBackup()
    {
        if (!m_main.known || m_backup.known)
            return;
        StoreFileState stamp = StoreFileState::of(m_backupPath, {});
        if (!stamp.known)
            return;
        if (const auto agreed = sealedAgreement()) {
            stamp.entries = m_main.entries;
            stamp.agreedPart = std::min<std::size_t>(*agreed, stamp.size);
            m_backup = std::move(stamp);
            return;
        }
        QFile file(m_backupPath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        ++g_backupComparisons;
        StoreSink sink = StoreSink::comparing(file);
        encode(m_main.entries, sink);
        file.close();
        if (!stamp.unchanged(m_backupPath))
            return;
        stamp.entries = m_main.entries;
        stamp.agreedPart = std::min<std::size_t>(sink.agreed(), stamp.size);
        m_backup = std::move(stamp);
    }

    // How far the backup agrees with the main file, as the seal found at start tells while both
    // files are the ones it tells of.
    std::optional<std::size_t> sealedAgreement() const
    {
        if (!m_sealed || !m_sealed->main || !m_sealed->backup || !m_main.unchanged(m_mainPath) ||
            FileIdentity::of(m_mainPath) != m_sealed->main->file ||
            FileIdentity::of(m_backupPath) != m_sealed->backup->file)
            return std::nullopt;
        return std::size_t(m_sealed->backup->agreed);
    }

    // What the files hold as the writer stops, for the next start (see StoreSeal): the main file
    // when it holds exactly the store it knows, its long value's place and layout, and the
    // backup's agreement with it when that is known, found now or still as the seal read told.
    void leaveSeal()
    {
        StoreSeal seal;
        const auto main = FileIdentity::of(m_mainPath);
        if (!m_leaveFiles && m_main.known && main && m_main.unchanged(m_mainPath) && !m_main.entries.empty()) {
            StoreSeal::Main known;
            known.file = *main;
            std::size_t at = 1;
            const StoreValue* longest = nullptr;
            for (std::size_t i = 0; i < m_main.entries.size(); ++i) {
                const auto& [key, value] = m_main.entries[i];
                at += (i > 0 ? 1 : 0) + memberName(key).size();
                const std::size_t size = value->literalSize();
                if (!longest || size > known.longEnd - known.longAt) {
                    longest = value.get();
                    known.longKey = key;
                    known.longAt = at;
                    known.longEnd = at + size;
                }
                at += size;
            }
            known.members = m_main.entries.size();
            if (at + 1 == main->size) {
                std::lock_guard lock(m_mutex);
                known.layout = m_described && m_described->first.get() == longest ? m_described->second
                                                                                   : longest->layout();
                seal.main = std::move(known);
            }
        }
        if (seal.main) {
            const auto backup = FileIdentity::of(m_backupPath);
            if (backup && m_backup.known && m_backup.unchanged(m_backupPath))
                seal.backup = StoreSeal::Backup{
                    *backup, std::min(sharedPrefix(m_backup.entries, m_main.entries), m_backup.agreed())};
            else if (backup && m_sealed && m_sealed->main && m_sealed->backup &&
                     m_sealed->main->file == seal.main->file && m_sealed->backup->file == *backup)
                seal.backup = m_sealed->backup;
        }
        // A file changed within the tick of the clock that stamped it keeps its times on a coarse
        // clock: the seal is left once that tick is over, and whatever changes a file after it
        // moves them.
        const std::int64_t lastChange =
            std::max(seal.main ? seal.main->file.changedNs : 0, seal.backup ? seal.backup->file.changedNs : 0);
        if (!seal.main || !FileIdentity::awaitClockPast(lastChange)) {
            QFile::remove(m_sealPath);
            return;
        }
        // A run that changed nothing leaves the seal it found.
        if (m_sealed && seal == *m_sealed)
            return;
        if (!seal.write(m_sealPath))
            storeLog().warning(QStringLiteral("Store seal not written: ") + m_sealPath);
    }

    // A file whose bytes the store's values still hold where it lies mapped (see MappedFile) is
    // written in place only once what it writes over is the program's own.
    bool keepMappedFrom(const QString& path, std::size_t offset, QString& error)
    {
        const auto mapped = m_late ? m_late->mapped.lock() : nullptr;
        if (!mapped || !mapped->mayBe(path) || mapped->keepFrom(offset))
            return true;
        error = QStringLiteral("its bytes in memory could not be copied");
        return false;
    }

    void run()
    {
        // Until a long value read in the background is in, what the main file holds is not
        // known, and a damaged one is still to be moved aside: no file is touched before.
        if (m_late) {
            m_late->wait();
            if (!m_late->mainKnown)
                m_main = {};
            m_leaveFiles = m_late->leaveFiles;
            m_sealed = m_late->seal;
        } else {
            m_sealed = sealOf(m_sealPath, m_mainPath);
        }
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_pending || m_stop; });
            if (!m_pending) {
                // Stopping, and everything submitted is written.
                lock.unlock();
                leaveSeal();
                return;
            }
            auto [change, entries] = std::move(*m_pending);
            m_pending.reset();
            lock.unlock();
            qint64 bytes = 0;
            const bool ok = write(std::move(entries), bytes);
            lock.lock();
            m_written = change;
            m_bytesWritten += bytes;
            m_wake.notify_all();
            m_done(change, ok, bytes);
        }
    }

    bool write(Entries entries, qint64& bytes)
    {
        if (m_leaveFiles)
            return false;
        if (!m_backupLearned) {
            m_backupLearned = true;
            learnBackup();
            // The files change from here on: a seal left now would tell of files that are gone.
            QFile::remove(m_sealPath);
        }
        QString error;
        if (m_backup.known && m_backup.unchanged(m_backupPath)) {
            // Writing over the backup leaves the store in one file until the names are exchanged,
            // and a write that fails halfway leaves a damaged backup behind: worth it when at least
            // half of the file stays as it is. Below that, a whole new file costs little more.
            const std::size_t shared = std::min(sharedPrefix(m_backup.entries, entries), m_backup.agreed());
            if (shared * 2 >= m_backup.size) {
                const bool rewritten = keepMappedFrom(m_backupPath, shared, error) &&
                                       rewriteFrom(m_backupPath, shared, entries, bytes, error);
                if (rewritten && exchange(m_mainPath, m_backupPath, error)) {
                    m_backup = std::move(m_main);
                    m_main = StoreFileState::of(m_mainPath, std::move(entries));
                    return true;
                }
                storeLog().warning(QStringLiteral("Store file not rewritten in place, writing it whole: ") +
                                   error);
                // What either name holds now is not known: the whole write puts that right.
                m_main = {};
            }
        }
        m_backup = {};
        qint64 whole = 0;
        bool rotated = false;
        const bool ok = writeRotating(m_mainPath, m_backupPath, entries, whole, error, rotated);
        bytes += whole;
        if (rotated)
            m_backup = std::move(m_main);
        if (!ok) {
            storeLog().severe(QStringLiteral("Store file write failed"), LogError::fromText(error));
            m_main = {};
            return false;
        }
        m_main = StoreFileState::of(m_mainPath, std::move(entries));
        return true;
    }

    const QString m_mainPath;
    const QString m_backupPath;
    const QString m_sealPath;
    const Done m_done;
    // What the files hold; the writer thread's alone.
    StoreFileState m_main;
    StoreFileState m_backup;
    const std::shared_ptr<LateRead> m_late;
    // The seal found at start, when the main file was the one it tells of.
    std::shared_ptr<const StoreSeal> m_sealed;
    // A layout found for a value read (see LocalStore::describe()); under the lock.
    std::optional<std::pair<std::shared_ptr<const StoreValue>, std::string>> m_described;
    bool m_leaveFiles = false;
    bool m_backupLearned = false;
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
    releaseBackgroundRead();
    flushNow();
    m_writer.reset();
    if (m_late)
        m_late->stop();
    if (m_lateReader.joinable())
        m_lateReader.join();
}

int LocalStore::backupComparisons()
{
    return g_backupComparisons;
}

void LocalStore::setExchangeInOneStep(bool allowed)
{
    g_exchangeInOneStep = allowed;
}

void LocalStore::setBackgroundReadFrom(qint64 bytes)
{
    g_backgroundReadFrom = bytes;
}

void LocalStore::setBackgroundReadHeld(std::chrono::milliseconds longest)
{
    g_backgroundReadHeldMs = longest.count();
}

void LocalStore::releaseBackgroundRead()
{
    if (m_late)
        m_late->release();
}

QString LocalStore::mainPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".gs"));
}

QString LocalStore::backupPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".bak"));
}

QString LocalStore::sealPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".seal"));
}

void LocalStore::describe(const std::string& key, const std::shared_ptr<const StoreValue>& value, std::string layout)
{
    if (m_writer && value && find(key) == value.get())
        m_writer->describe(value, std::move(layout));
}

void LocalStore::initialize()
{
    m_entries.clear();
    m_failure.reset();
    releaseBackgroundRead();
    m_writer.reset();
    if (m_late)
        m_late->stop();
    if (m_lateReader.joinable())
        m_lateReader.join();
    m_late.reset();
    m_lateMerged = false;
    m_change = m_submittedChange = m_writtenChange = 0;
    if (!QFileInfo::exists(m_folder)) {
        QDir().mkpath(m_folder);
        // Tokens and signed addresses live here: readable by the user only.
        QFile::setPermissions(m_folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QElapsedTimer reading;
    reading.start();
    // What the files hold once read, for the writer.
    StoreFileState mainRead, backupRead;
    const bool loaded = loadMain(mainRead, backupRead);
    // Before the event loop runs, so no frame waits on it; logged for the benchmark.
    storeLog().info(QStringLiteral("Store file read in %1 us").arg(reading.nsecsElapsed() / 1000));
    if (!loaded)
        return;
    // The writer is joined before this object goes, so `this` outlives every call; events
    // posted to an object being destroyed are dropped.
    m_writer = std::make_unique<StoreWriter>(
        mainPath(), backupPath(), sealPath(), std::move(mainRead), std::move(backupRead), m_late,
        [this](quint64 change, bool ok, qint64 bytes) {
            QMetaObject::invokeMethod(
                this, [this, change, ok, bytes] { onWritten(change, ok, bytes); }, Qt::QueuedConnection);
        });
}

bool LocalStore::loadMain(StoreFileState& read, StoreFileState& backupRead)
{
    QFile main(mainPath());
    // Taken before the file is read: a change while it is read shows as one since.
    StoreFileState stamp = StoreFileState::of(mainPath(), {});
    if (!main.exists()) {
        if (QFileInfo(backupPath()).size() > 0)
            return recoverFromBackup(QStringLiteral("Store file missing, recovering backup file"), read,
                                     backupRead);
        return recoverFromBackup({}, read, backupRead);
    }
    if (!main.open(QIODevice::ReadOnly)) {
        storeLog().severe(QStringLiteral("Can not open the store file"),
                          LogError::fromText(main.errorString()));
        if (!moveAside(mainPath()))
            return false;
        return recoverFromBackup(QStringLiteral("Corrupted box, recovering backup file"), read, backupRead);
    }
    // Read, but not ours to write (read-only, another owner, held by another program): the
    // program must say so rather than go on with changes it cannot keep.
    // Probed once: a long file whose edges do not tell its members asks twice.
    std::optional<bool> probed;
    auto writable = [this, &probed] {
        if (!probed) {
            QFile probe(mainPath());
            probed = probe.open(QIODevice::ReadWrite) && QFileInfo(m_folder).isWritable();
        }
        return *probed;
    };
    if (stamp.known && stamp.size >= std::uintmax_t(g_backgroundReadFrom.load()) && writable() &&
        startLateRead(main, stamp)) {
        // As read, unless the background read finds otherwise (the writer waits for it).
        stamp.entries = m_entries;
        read = std::move(stamp);
        return true;
    }
    QByteArray bytes = readWhole(main);
    main.close();
    m_lastWriteBytes = bytes.size();
    if (bytes.isEmpty())
        return recoverFromBackup(QStringLiteral("Empty store file, recovering backup file"), read,
                                 backupRead);
    bool canonical = false;
    if (!readEntries(bytes, m_entries, &canonical)) {
        m_entries.clear();
        storeLog().severe(QStringLiteral("Corrupted box, recovering backup file"));
        if (!moveAside(mainPath()))
            return false;
        return recoverFromBackup({}, read, backupRead);
    }
    if (!writable()) {
        setFailure(QStringLiteral("The store file can not be written: ") + mainPath());
        return false;
    }
    if (canonical && stamp.known && stamp.size == std::uintmax_t(bytes.size())) {
        stamp.entries = m_entries;
        read = std::move(stamp);
    }
    return true;
}

bool LocalStore::recoverFromBackup(const QString& why, StoreFileState& mainRead, StoreFileState& backupRead)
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
    if (!writeWhole(mainPath(), m_entries, error, &m_lastWriteBytes) ||
        !writeWhole(backupPath(), m_entries, error)) {
        setFailure(QStringLiteral("The store files can not be written: ") + error);
        return false;
    }
    mainRead = StoreFileState::of(mainPath(), m_entries);
    backupRead = StoreFileState::of(backupPath(), m_entries);
    return true;
}

bool LocalStore::moveAside(const QString& path)
{
    QString error;
    const auto target = moveFileAside(path, error);
    if (!target) {
        setFailure(QStringLiteral("An unreadable store file can not be moved aside: ") + path +
                   QStringLiteral(": ") + error);
        return false;
    }
    storeLog().severe(QStringLiteral("Unreadable store file moved aside to ") + *target);
    return true;
}

bool LocalStore::startLateRead(QFile& main, const StoreFileState& stamp)
{
    // Many times what the store's other members take, small against the long value, and below
    // the size from which a buffer gets fresh pages of its own, each of which the kernel must
    // clear before it is read into.
    const auto size = std::size_t(stamp.size);
    const auto edge = qint64(std::min<std::size_t>(std::size_t(64) << 10, size / 4));
    auto readAt = [&main, edge](qint64 at) {
        QByteArray bytes(edge, Qt::Uninitialized);
        return main.seek(at) && main.read(bytes.data(), edge) == edge ? bytes : QByteArray();
    };
    const QByteArray head = readAt(0);
    const QByteArray tail = readAt(qint64(size) - edge);
    auto edges = !head.isEmpty() && !tail.isEmpty() ? readEdges(head, tail, size) : std::nullopt;
    if (!edges) {
        main.seek(0);
        return false;
    }
    main.close();
    auto late = std::make_shared<LateRead>();
    m_entries = edges->before;
    m_entries.emplace_back(edges->longKey, std::make_shared<LateValue>(late));
    m_entries.insert(m_entries.end(), edges->after.begin(), edges->after.end());
    m_late = late;
    m_lastWriteBytes = qint64(size);
    // Joined before this object goes; what it finds for the UI thread comes through the event
    // loop, and events posted to an object being destroyed are dropped.
    m_lateReader = std::thread([this, late, edges = std::move(*edges), stamp, main = mainPath(),
                                backup = backupPath(), sealPath = sealPath(),
                                held = std::chrono::milliseconds(g_backgroundReadHeldMs.load())] {
        if (held.count() > 0)
            late->awaitRelease(held);
        QElapsedTimer reading;
        reading.start();
        // The file as the store left it, by its seal: its long value was made as it was written,
        // or checked as it was read, and lies where the edges found it. Nothing goes through
        // all of it then, and its pages are mapped as they are read.
        const auto sealed = sealOf(sealPath, main);
        late->seal = sealed;
        auto asSealed = [&] {
            return sealed && sealedAsEdges(*sealed->main, edges) && FileIdentity::of(main) == sealed->main->file &&
                   stamp.unchanged(main);
        };
        const bool sealedBefore = asSealed();
        // Mapped rather than read (see MappedFile), unless it changed since its edges were read:
        // bytes that change under the program must be its own.
        std::shared_ptr<MappedFile> mapped = MappedFile::map(main, !sealedBefore);
        if (mapped && !(stamp.unchanged(main) && std::uintmax_t(mapped->size()) == stamp.size))
            mapped.reset();
        if (mapped && sealedBefore && sealed->main->longEnd <= mapped->size() && asSealed()) {
            const StoreSeal::Main& known = *sealed->main;
            const QByteArray bytes = QByteArray::fromRawData(mapped->data(), qsizetype(mapped->size()));
            const std::string_view literal(mapped->data() + known.longAt, std::size_t(known.longEnd - known.longAt));
            late->mapped = mapped;
            late->finish(std::make_shared<LiteralValue>(literal, bytes, mapped, known.layout), true, false);
            LateReadEnd end{reading.nsecsElapsed() / 1000};
            end.sealed = true;
            QMetaObject::invokeMethod(
                this, [this, end] { lateReadFound(end); }, Qt::QueuedConnection);
            keepPrivate(late, std::move(mapped));
            return;
        }
        auto read = [&main, &mapped] {
            if (mapped)
                return QByteArray::fromRawData(mapped->data(), qsizetype(mapped->size()));
            QFile file(main);
            return file.open(QIODevice::ReadOnly) ? readWhole(file) : QByteArray();
        };
        QByteArray bytes = read();
        Entries whole;
        bool canonical = false;
        bool readable = !bytes.isEmpty() && readEntries(bytes, whole, &canonical, mapped);
        if (mapped && !stamp.unchanged(main)) {
            // Changed while it was checked: read again, into memory of its own.
            mapped.reset();
            whole.clear();
            bytes = read();
            readable = !bytes.isEmpty() && readEntries(bytes, whole, &canonical);
        }
        if (readable) {
            // Not as its edges told when it changed meanwhile, or held a value they missed.
            const bool same = sameAsEdges(edges, whole, bytes);
            std::shared_ptr<const StoreValue> value = std::make_shared<RawValue>("null");
            Entries missing;
            for (const auto& member : whole) {
                auto told = [&member](const auto& entry) { return entry.first == member.first; };
                if (member.first == edges.longKey)
                    value = member.second;
                else if (std::none_of(edges.before.begin(), edges.before.end(), told) &&
                         std::none_of(edges.after.begin(), edges.after.end(), told))
                    missing.push_back(member);
            }
            late->mapped = mapped;
            late->finish(std::move(value),
                         same && canonical && stamp.unchanged(main) &&
                             stamp.size == std::uintmax_t(bytes.size()),
                         false, std::move(missing));
            LateReadEnd end{reading.nsecsElapsed() / 1000};
            QMetaObject::invokeMethod(
                this, [this, end] { lateReadFound(end); }, Qt::QueuedConnection);
            // Only the store's values keep the mapping from here on.
            whole.clear();
            keepPrivate(late, std::move(mapped));
            return;
        }
        // Damaged: the long value is the backup's, and the file goes aside as at start.
        LateReadEnd end{reading.nsecsElapsed() / 1000, true};
        QString error;
        end.aside = moveFileAside(main, error);
        if (!end.aside)
            end.failure = QStringLiteral("An unreadable store file can not be moved aside: ") + main +
                          QStringLiteral(": ") + error;
        std::shared_ptr<const StoreValue> value = std::make_shared<RawValue>("null");
        QFile saved(backup);
        const QByteArray text = saved.open(QIODevice::ReadOnly) ? saved.readAll().trimmed() : QByteArray();
        Entries recovered;
        if (!text.isEmpty() && readEntries(text, recovered)) {
            for (auto& [key, found] : recovered)
                if (key == edges.longKey)
                    value = found;
        }
        if (value->isNull())
            end.gone = edges.longKey;
        late->finish(value, false, !end.aside);
        QMetaObject::invokeMethod(
            this, [this, end] { lateReadFound(end); }, Qt::QueuedConnection);
    });
    return true;
}

void LocalStore::keepPrivate(const std::shared_ptr<LateRead>& late, std::shared_ptr<MappedFile> mapped)
{
    if (!mapped)
        return;
    // The pages stay the file's for the first seconds only: a run that ends by then never copies
    // them, and a longer one does not depend for long on no other program writing the file.
    const std::weak_ptr<MappedFile> weak = mapped;
    mapped.reset();
    if (late->awaitStop(keepPrivateAfter))
        return;
    if (auto still = weak.lock()) {
#ifdef Q_OS_LINUX
        ::setpriority(PRIO_PROCESS, ::gettid(), 19);
#endif
        still->keepAll(late->stopped);
    }
}

void LocalStore::lateReadFound(const LateReadEnd& end)
{
    // Logged here: the log's file is the UI thread's.
    storeLog().info(QStringLiteral("Store file's long value read in %1 us, in the background%2")
                        .arg(end.micros)
                        .arg(end.sealed ? QStringLiteral(", as its seal tells") : QString()));
    mergeLate();
    if (!end.damaged)
        return;
    storeLog().severe(QStringLiteral("Corrupted box, its long value recovered from the backup file"));
    if (end.failure) {
        setFailure(*end.failure);
        return;
    }
    storeLog().severe(QStringLiteral("Unreadable store file moved aside to ") + *end.aside);
    // Neither file held the value: it is no longer in the store, unless written since.
    std::erase_if(m_entries, [&end](const auto& entry) {
        return entry.first == end.gone && dynamic_cast<const LateValue*>(entry.second.get());
    });
    // The files are written anew from what was recovered, as at start.
    changed();
}

void LocalStore::setFailure(const QString& why)
{
    storeLog().severe(why);
    m_failure = why;
}

void LocalStore::mergeLate() const
{
    if (!m_late || m_lateMerged)
        return;
    // The UI thread never waits out a hold.
    m_late->release();
    m_late->wait();
    m_lateMerged = true;
    for (const auto& found : m_late->missing) {
        if (std::none_of(m_entries.begin(), m_entries.end(),
                         [&](const auto& e) { return e.first == found.first; }))
            m_entries.push_back(found);
    }
}

const std::shared_ptr<const StoreValue>* LocalStore::entry(const std::string& key) const
{
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [name, value] : m_entries) {
            if (name == key)
                return &value;
        }
        // A key the file's edges did not show may be in the rest of it.
        if (!m_late || m_lateMerged)
            break;
        mergeLate();
    }
    return nullptr;
}

const StoreValue* LocalStore::find(const std::string& key) const
{
    const auto* found = entry(key);
    return found ? found->get() : nullptr;
}

std::shared_ptr<const StoreValue> LocalStore::value(const std::string& key) const
{
    const auto* found = entry(key);
    if (!found)
        return nullptr;
    // A null in the file is no value, as for a key that is missing.
    if (const auto* raw = dynamic_cast<const RawValue*>(found->get()); raw && raw->text() == "null")
        return nullptr;
    return *found;
}

std::optional<std::string> LocalStore::readText(const std::string& key) const
{
    const auto stored = value(key);
    if (!stored || stored->isNull())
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
    const qint64 bySize = m_lastWriteBytes * defaultWriteInterval.count() / bytesPerInterval;
    return std::max(m_interval, std::chrono::milliseconds(bySize));
}

void LocalStore::submit()
{
    m_timer.stop();
    if (!m_writer || m_submittedChange == m_change)
        return;
    StoreUiWork work;
    // What a background read found besides the file's edges is part of every snapshot.
    mergeLate();
    m_submittedChange = m_change;
    m_sinceSubmit.restart();
    ++m_flushCount;
    m_writer->submit(m_change, m_entries);
}

void LocalStore::onWritten(quint64 change, bool ok, qint64 bytes)
{
    // A failed write was logged by the writer; the next change tries again.
    if (ok)
        m_lastWriteBytes = bytes;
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

