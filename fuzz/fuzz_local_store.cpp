// The store file and its backup as they may be found on disk: damaged, emptied, hand-edited or
// written by another version. The store loads, recovering a readable backup when the main file
// is not a JSON object; the history is read or refused with FormatError; what the store writes
// back loads again with the same values; and the escaping of the store's texts is the JSON
// serialiser's, read back by the JSON reader.

#include "base/bounded_json.h"
#include "base/errors.h"
#include "base/json_text.h"
#include "fuzz_check.h"
#include "model/album_model.h"
#include "model/local/history.h"
#include "model/local/settings.h"
#include "storage/local_store.h"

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
    if (it == map.end())
        return std::nullopt;
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

// The history's one reader gives the parser's album texts, and each album reads back as saved.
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
        try {
            const QString stored = AlbumModel::fromJson(text).toJson();
            FUZZ_CHECK(AlbumModel::fromJson(stored).toJson() == stored, stored);
        } catch (const FormatError&) {
        }
    }
}

// Text that is UTF-8 escaped once, twice and three times is what the serialiser makes of it, and
// an album's part of the file reads back to its text through three JSON readings.
void escapedAsTheSerialiser(const std::string& bytes)
{
    if (!json::accept("[" + json(bytes).dump(-1, ' ', false, json::error_handler_t::ignore) + "]") ||
        json(bytes).dump(-1, ' ', false, json::error_handler_t::ignore) != '"' + jsonEscaped(bytes) + '"')
        return; // not UTF-8: never handed to the escaping, which takes the reader's texts
    std::string nested = bytes;
    for (int level = 1; level <= 3; ++level) {
        const std::string dumped = json(nested).dump();
        nested = dumped.substr(1, dumped.size() - 2);
        FUZZ_CHECK(nested == jsonEscaped(bytes, level), QStringLiteral("escaped otherwise"));
    }
    const std::string part = albumPart(bytes);
    std::string text = json::parse('"' + part + '"').get<std::string>();
    text = json::parse('"' + text + '"').get<std::string>();
    text = json::parse(text).get<std::string>();
    FUZZ_CHECK(text == bytes, QStringLiteral("an album's part reads back otherwise"));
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
    escapedAsTheSerialiser(main);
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
        const auto loaded = objectIn(main);
        const auto saved = withBackup ? objectIn(backup) : std::nullopt;
        // A main file that is a JSON object is read as the parser reads it; a damaged one is
        // recovered from a readable backup, never from nothing.
        if (loaded) {
            FUZZ_CHECK(settings == valueOf(*loaded, "settings"), QStringLiteral("settings read otherwise"));
            FUZZ_CHECK(history == valueOf(*loaded, "history"), QStringLiteral("history read otherwise"));
        } else if (saved) {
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
    return 0;
}
