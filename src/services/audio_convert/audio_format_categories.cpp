/*
 * Sorts the known output formats into lossless, lossy and other, then flattens the groups into the
 * lines of a drop-down. build() decides the group by name alone, and audioFormatChoices() puts a
 * header before each group that has entries.
 */
#include "services/audio_convert/audio_format_categories.h"

#include <QStringList>

AudioFormatCategories AudioFormatCategories::build(AudioFormatCategoryRule rule)
{
    static const QStringList lossless = {QStringLiteral("ALAC"), QStringLiteral("FLAC"),
                                         QStringLiteral("AIFF"), QStringLiteral("WAV")};
    // WMA is lossy wherever formats are offered, so both screens group it alike.
    static const QStringList lossy = {QStringLiteral("MP3"), QStringLiteral("AAC"), QStringLiteral("WMA")};
    // The grouping is the same for both rules; only audioFormatChoices() looks at the rule, for
    // the third header.
    Q_UNUSED(rule);

    AudioFormatCategories categories;
    for (auto& format : AudioFormat::getAudioFormats()) {
        if (lossless.contains(format.name))
            categories.lossless.push_back(format);
        else if (lossy.contains(format.name))
            categories.lossy.push_back(format);
        else
            categories.other.push_back(format);
    }
    return categories;
}

std::vector<AudioFormatChoice> audioFormatChoices(AudioFormatCategoryRule rule)
{
    const AudioFormatCategories categories = AudioFormatCategories::build(rule);
    const QString otherHeader =
        rule == AudioFormatCategoryRule::Awaiting ? QStringLiteral("Another") : QStringLiteral("Other");
    // The groups point into categories, which has to live until the loop below is done.
    const std::pair<QString, const std::vector<AudioFormat>*> groups[] = {
        {QStringLiteral("Lossless"), &categories.lossless},
        {QStringLiteral("Lossy"), &categories.lossy},
        {otherHeader, &categories.other},
    };
    std::vector<AudioFormatChoice> choices;
    for (const auto& [header, formats] : groups) {
        // With the present seven formats the third group is empty and its header left out: 2
        // headers and 7 formats make 9 lines.
        if (formats->empty())
            continue;
        choices.push_back({header, QString(), true});
        for (const auto& format : *formats)
            choices.push_back({format.name, format.name, false});
    }
    return choices;
}
