// The store file and its backup as they may be found on disk: damaged, emptied, hand-edited or
// written by another version. The store loads, recovering a readable backup when the main file
// is not a JSON object; settings and history are read or refused with FormatError; and the
// store written back loads again with the same values.

#include "core/bounded_json.h"
#include "core/errors.h"
#include "core/storage/local_store.h"
#include "core/storage/store_seal.h"
#include "fuzz_check.h"
#include "model/album_model.h"
#include "model/local/history.h"
#include "model/local/settings.h"
#include "services/database/history_value.h"
#include "services/database/settled_album.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

namespace {

using json = nlohmann::ordered_json;

QString g_folder;
constexpr char kBackupMarker[] = "\n=== backup ===\n";

void writeFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        fuzzFail("writeFile", path);
}

std::optional<json> objectIn(const std::string& bytes)
{
    json value = parseBoundedJson(QByteArray::fromStdString(bytes).trimmed().toStdString());
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

// What LocalStore::read gives for a key of a loaded map.
std::optional<QString> valueOf(const json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

void readRecords(const LocalStore& store)
{
    if (const auto settings = store.read(QStringLiteral("settings"))) {
        try {
            Settings::fromJson(*settings);
        } catch (const FormatError&) {
        }
    }
    History history;
    history.albums = store.read(QStringLiteral("history"));
    QStringList texts;
    try {
        texts = history.toAlbumTexts();
    } catch (const FormatError&) {
        return;
    }
    for (const QString& text : texts) {
        // The fast reader of compact texts builds exactly the parser's document, or leaves it.
        const std::string bytes = text.toStdString();
        if (const auto fast = readCompactJson(bytes.data(), bytes.data() + bytes.size()))
            FUZZ_CHECK(*fast == parseBoundedJson(bytes) && fast->dump() == parseBoundedJson(bytes).dump(),
                       text);
        try {
            const QString stored = AlbumModel::fromJson(text).toJson();
            FUZZ_CHECK(AlbumModel::fromJson(stored).toJson() == stored, stored);
        } catch (const FormatError&) {
        }
    }
}

// Text escaped three times read in one pass is what three readings give, and is refused where
// any of them refuses it.
void readThriceEscaped(const std::string& bytes)
{
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    std::string fast(bytes.size(), '\0'), once(bytes.size(), '\0'), twice(bytes.size(), '\0'),
        thrice(bytes.size(), '\0');
    const char* fastEnd = readThriceEscapedText(begin, end, fast.data());
    const char* onceEnd = readJsonStringText(begin, end, once.data());
    const char* twiceEnd = onceEnd ? readJsonStringText(once.data(), onceEnd, twice.data()) : nullptr;
    const char* thriceEnd = twiceEnd ? readJsonStringText(twice.data(), twiceEnd, thrice.data()) : nullptr;
    if (!fastEnd)
        return;
    FUZZ_CHECK(thriceEnd != nullptr, QStringLiteral("one pass read what three readings refuse"));
    FUZZ_CHECK(std::string_view(fast.data(), std::size_t(fastEnd - fast.data())) ==
                   std::string_view(thrice.data(), std::size_t(thriceEnd - thrice.data())),
               QStringLiteral("one pass read another text"));
}

// A literal's check ends where reading it does, or refuses it as reading does, wherever its bytes
// fall in the blocks the check takes at a time.
void checkedAsRead(const std::string& bytes)
{
    for (const std::size_t shift : {0, 1, 31, 63}) {
        const std::string literal = '"' + std::string(shift, 'a') + bytes;
        const char* end = literal.data() + literal.size();
        std::string ignored;
        FUZZ_CHECK(skipJsonString(literal.data(), end) == readJsonString(literal.data(), end, ignored),
                   QStringLiteral("checked otherwise than read"));
    }
}

// An album found settled in its part of the file is settled in its text, with the same folder:
// the bytes taken as an album's text, and as an album's part.
void settledInPartAsInText(const std::string& bytes)
{
    QString inPart, inText;
    // Text that is not UTF-8 is escaped with its faults replaced: its part stands for another text.
    const AlbumText album(bytes);
    const std::string_view part = album.fileForm();
    std::string back(part.size(), '\0');
    const char* backEnd = readThriceEscapedText(part.data(), part.data() + part.size(), back.data());
    const bool sameText =
        backEnd && std::string_view(back.data(), std::size_t(backEnd - back.data())) == bytes;
    if (sameText && isSettledAlbumPart(part, inPart))
        FUZZ_CHECK(isSettledAlbum(bytes, inText) && inText == inPart,
                   QStringLiteral("settled in the part, not in the text"));
    std::string text(bytes.size(), '\0');
    const char* end = readThriceEscapedText(bytes.data(), bytes.data() + bytes.size(), text.data());
    inPart.clear();
    inText.clear();
    if (end && isSettledAlbumPart(bytes, inPart))
        FUZZ_CHECK(isSettledAlbum(std::string_view(text.data(), std::size_t(end - text.data())), inText) &&
                       inText == inPart,
                   QStringLiteral("settled in the part read, not in its text"));
}

// A history walked as it is cut gives the parts a cut alone gives, and finds an album settled only
// where the walk of its part does, with the same folder: the bytes as an album among settled ones,
// and as the inside of a history.
void walkedAsCut(const std::string& bytes)
{
    const auto album = std::make_shared<const AlbumText>(bytes);
    const auto settled =
        std::make_shared<const AlbumText>(std::string(R"({"currentState":"ProductState.finished"})"));
    StoreSink among;
    HistoryValue({settled, album, settled}).appendLiteral(among);
    for (const std::string& literal : {among.text(), R"("{\"albums\":\"[)" + bytes + R"(]\"}")"}) {
        std::vector<std::optional<QString>> found;
        const auto parts = albumFileForms(literal, &found);
        FUZZ_CHECK(parts == albumFileForms(literal), QStringLiteral("cut otherwise as walked"));
        if (!parts)
            continue;
        FUZZ_CHECK(found.size() == parts->size(), QStringLiteral("not every part walked"));
        for (std::size_t i = 0; i < found.size(); ++i) {
            QString folder;
            if (found[i])
                FUZZ_CHECK(isSettledAlbumPart((*parts)[i], folder) && folder == *found[i],
                           QStringLiteral("settled as cut, not in its part"));
        }
    }
    // Cut as the layout the history records tells, the parts are those cut, and an album is
    // known settled where its text is, with the same folder.
    const HistoryValue history({settled, album, settled});
    std::vector<std::optional<QString>> laidOut;
    const auto laid = albumFileFormsLaidOut(among.text(), history.layout(), &laidOut);
    FUZZ_CHECK(laid && laid == albumFileForms(among.text()), QStringLiteral("laid out otherwise than cut"));
    QString folder;
    const bool settles = isSettledAlbum(album->text(), folder);
    FUZZ_CHECK(laidOut.size() == 3 && laidOut[1] == (settles ? std::optional(folder) : std::nullopt),
               QStringLiteral("known settled otherwise than its text"));
    // The bytes as a layout, which must not lead the cut outside the literal.
    if (const auto given = albumFileFormsLaidOut(among.text(), bytes, &laidOut)) {
        for (const std::string_view part : *given)
            FUZZ_CHECK(part.data() >= among.text().data() &&
                           part.data() + part.size() <= among.text().data() + among.text().size(),
                       QStringLiteral("a part laid out outside the literal"));
    }
}

// A store's seal is read back as written, and anything else is no seal or one read in full.
void sealReadBack(const std::string& bytes)
{
    const auto any = StoreSeal::decode(QByteArray::fromStdString(bytes));
    if (any)
        FUZZ_CHECK(StoreSeal::decode(any->encode()).has_value(), QStringLiteral("a seal read does not read again"));
    StoreSeal seal;
    seal.main = StoreSeal::Main{FileIdentity{1, 2, bytes.size(), 3, 4}, bytes, 5, 6, 7, bytes};
    const auto back = StoreSeal::decode(seal.encode());
    FUZZ_CHECK(back && back->main && back->main->longKey == bytes && back->main->layout == bytes && !back->backup,
               QStringLiteral("a seal written reads otherwise"));
}

// The same files with the long value read in the background (every file counts as long): a main
// file the parser reads gives the values the store read whole gave, and what the store writes back
// loads again with what it read.
void backgroundReadAsWhole(const std::string& main, const std::optional<std::string>& backup,
                           const std::optional<QString>& settings, const std::optional<QString>& history)
{
    QDir(g_folder).removeRecursively();
    QDir().mkpath(g_folder);
    LocalStore::setBackgroundReadFrom(1);
    std::optional<QString> lateSettings, lateHistory;
    {
        LocalStore store(g_folder);
        writeFile(store.mainPath(), main);
        if (backup)
            writeFile(store.backupPath(), *backup);
        store.initialize();
        lateSettings = store.read(QStringLiteral("settings"));
        lateHistory = store.read(QStringLiteral("history"));
        if (objectIn(main)) {
            FUZZ_CHECK(lateSettings == settings, QStringLiteral("settings read otherwise in the background"));
            FUZZ_CHECK(lateHistory == history, QStringLiteral("history read otherwise in the background"));
        }
        store.write(QStringLiteral("fuzz"), QStringLiteral("written"));
    }
    LocalStore::setBackgroundReadFrom(LocalStore::defaultBackgroundReadFrom);
    LocalStore reloaded(g_folder);
    reloaded.initialize();
    FUZZ_CHECK(reloaded.read(QStringLiteral("fuzz")) == QStringLiteral("written"),
               QStringLiteral("the store written after a background read does not load"));
    FUZZ_CHECK(reloaded.read(QStringLiteral("settings")) == lateSettings,
               QStringLiteral("settings changed after a background read"));
    FUZZ_CHECK(reloaded.read(QStringLiteral("history")) == lateHistory,
               QStringLiteral("history changed after a background read"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    g_folder = dir.path() + QStringLiteral("/store");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The main file, then optionally the marker and the backup file.
    const char* text = reinterpret_cast<const char*>(data);
    const void* marker = memmem(data, size, kBackupMarker, sizeof kBackupMarker - 1);
    const bool withBackup = marker != nullptr;
    const size_t mainSize = withBackup ? size_t(static_cast<const char*>(marker) - text) : size;
    const std::string main(text, mainSize);
    readThriceEscaped(main);
    settledInPartAsInText(main);
    walkedAsCut(main);
    sealReadBack(main);
    checkedAsRead(main);
    const std::string backup = withBackup ? std::string(text + mainSize + sizeof kBackupMarker - 1,
                                                        size - mainSize - (sizeof kBackupMarker - 1))
                                          : std::string();

    QDir(g_folder).removeRecursively();
    QDir().mkpath(g_folder);
    LocalStore probe(g_folder);
    writeFile(probe.mainPath(), main);
    if (withBackup)
        writeFile(probe.backupPath(), backup);

    std::optional<QString> settings, history;
    {
        LocalStore store(g_folder);
        store.initialize();
        settings = store.read(QStringLiteral("settings"));
        history = store.read(QStringLiteral("history"));
        // A damaged main file is recovered from a readable backup, never from nothing.
        const auto loaded = objectIn(main);
        const auto saved = withBackup ? objectIn(backup) : std::nullopt;
        if (!loaded && saved) {
            FUZZ_CHECK(settings == valueOf(*saved, "settings"), QStringLiteral("settings not recovered"));
            FUZZ_CHECK(history == valueOf(*saved, "history"), QStringLiteral("history not recovered"));
        }
        readRecords(store);
        // The store's destructor writes the whole loaded map back.
        store.write(QStringLiteral("fuzz"), QStringLiteral("written"));
    }

    LocalStore reloaded(g_folder);
    reloaded.initialize();
    FUZZ_CHECK(reloaded.read(QStringLiteral("fuzz")) == QStringLiteral("written"),
               QStringLiteral("the written store does not load"));
    FUZZ_CHECK(reloaded.read(QStringLiteral("settings")) == settings, QStringLiteral("settings changed"));
    FUZZ_CHECK(reloaded.read(QStringLiteral("history")) == history, QStringLiteral("history changed"));
    backgroundReadAsWhole(main, withBackup ? std::optional(backup) : std::nullopt, settings, history);
    return 0;
}
