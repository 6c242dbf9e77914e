#pragma once

#include "services/audio_convert/audio_format.h"

#include <QString>
#include <vector>

// The two screens that offer formats group them alike (WMA among the lossy formats); they differ
// only in the name of the third header.
enum class AudioFormatCategoryRule { Awaiting, Settings };

struct AudioFormatCategories
{
    std::vector<AudioFormat> lossless;
    std::vector<AudioFormat> lossy;
    std::vector<AudioFormat> other;

    // Walks getAudioFormats() in order, so each category keeps the list's order.
    static AudioFormatCategories build(AudioFormatCategoryRule rule);
};

// One line of a format drop-down: a header that cannot be chosen, or a format.
struct AudioFormatChoice
{
    QString text;
    QString value; // the format's name; empty for a header
    bool isHeader = false;

    bool operator==(const AudioFormatChoice&) const = default;
};

// Lossless, lossy, other: for each non-empty category its header, then its formats. The third
// header reads "Another" on the awaiting screen and "Other" in the download settings.
std::vector<AudioFormatChoice> audioFormatChoices(AudioFormatCategoryRule rule);
