// The tagger's configuration file. Any bytes are parsed or refused without harm; and a file
// that the downloader writes from hostile tag values always parses, to exactly those values,
// so that no value can add or change a tag of its own (say, a picture path).

#include "fuzz_check.h"
#include "services/tag_manager/track_tags.h"
#include "tag_config.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// The first bool decides whether the tag is absent or present, so an absent tag and a present but
// empty one are both tried. Bytes that are not UTF-8 become replacement characters in fromUtf8, so
// the text may differ from the raw input but is what the comparison below starts from.
std::optional<QString> maybeText(FuzzedDataProvider& input)
{
    if (!input.ConsumeBool())
        return std::nullopt;
    return QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(200)));
}

std::optional<qint64> maybeNumber(FuzzedDataProvider& input)
{
    if (!input.ConsumeBool())
        return std::nullopt;
    return input.ConsumeIntegral<qint64>();
}

// What a value looks like once written: one line.
std::string written(const std::optional<QString>& value)
{
    // The pair goes first so that it becomes one space: "a\r\nb" gives "a b", whereas replacing
    // single characters first would give two spaces.
    QString s = value.value_or(QString());
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        TagConfig config;
        std::string error;
        // A refusal is a fine outcome for raw bytes; only an accepted file has its keys and values
        // checked.
        if (TagConfig::parse(std::string(reinterpret_cast<const char*>(data), size), config, error)) {
            for (const auto& [key, value] : config.values)
                FUZZ_CHECK(!key.empty() && key.find('\n') == std::string::npos &&
                               value.find('\n') == std::string::npos,
                           QString::fromStdString(key));
        }
    }

    // The same bytes now serve as a source of tag values. Once they run out, ConsumeBool gives
    // false, so short inputs leave the later tags absent.
    FuzzedDataProvider input(data, size);
    TrackTags tags;
    tags.artist = maybeText(input);
    tags.title = maybeText(input);
    tags.album = maybeText(input);
    tags.year = maybeText(input);
    tags.trackNumber = maybeNumber(input);
    tags.genre = maybeText(input);
    tags.albumArtist = maybeText(input);
    tags.composer = maybeText(input);
    tags.copyright = maybeText(input);
    tags.discNumber = maybeNumber(input);
    tags.discTotal = maybeNumber(input);
    tags.isrc = maybeText(input);
    tags.trackId = maybeText(input);
    tags.trackTotal = maybeNumber(input);
    tags.work = maybeText(input);

    const QByteArray content = tags.configFileContent();
    TagConfig config;
    std::string error;
    FUZZ_CHECK(TagConfig::parse(content.toStdString(), config, error), QString::fromStdString(error));
    // A line break that got through in a value could start a line with a key of its own and raise
    // this count; one that reused an existing text key or "picture" would show in the comparisons
    // below.
    FUZZ_CHECK(config.values.size() == 20, QString::fromUtf8(content));
    const std::pair<const char*, std::optional<QString>> texts[] = {
        {"artist", tags.artist},     {"title", tags.title},         {"album", tags.album},
        {"year", tags.year},         {"genre", tags.genre},         {"albumArtist", tags.albumArtist},
        {"composer", tags.composer}, {"copyright", tags.copyright}, {"isrc", tags.isrc},
        {"trackId", tags.trackId},   {"work", tags.work},
    };
    for (const auto& [key, value] : texts)
        FUZZ_CHECK(config.get(key) == written(value), QString::fromLatin1(key));
    FUZZ_CHECK(config.get("picture") == "folder.jpg", QString::fromUtf8(content));
    return 0;
}
