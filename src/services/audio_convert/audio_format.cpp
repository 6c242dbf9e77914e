/*
 * Holds the fixed table of output formats and looks one up by name.
 */
#include "services/audio_convert/audio_format.h"

std::vector<AudioFormat> AudioFormat::getAudioFormats()
{
    // ALAC and AAC share the extension m4a, so the name, not the extension, tells formats apart.
    return {
        {QStringLiteral("FLAC"), QStringLiteral("flac"), std::nullopt},
        {QStringLiteral("ALAC"), QStringLiteral("m4a"), std::nullopt},
        {QStringLiteral("AIFF"), QStringLiteral("aif"), std::nullopt},
        {QStringLiteral("WAV"), QStringLiteral("wav"), std::nullopt},
        {QStringLiteral("WMA"), QStringLiteral("wma"), std::nullopt},
        {QStringLiteral("MP3"), QStringLiteral("mp3"), 320},
        {QStringLiteral("AAC"), QStringLiteral("m4a"), 320},
    };
}

std::optional<AudioFormat> AudioFormat::findByName(const QString& name)
{
    for (auto& format : getAudioFormats()) {
        // The match is exact and case-sensitive: "FLAC" is found, "flac" gives none.
        if (format.name == name)
            return format;
    }
    return std::nullopt;
}
