#pragma once

#include <QString>
#include <optional>
#include <vector>

// One output format. Formats are compared by name: each getAudioFormats() call makes new ones.
struct AudioFormat
{
    QString name;               // shown, and stored as the chosen format
    QString extension;          // without the dot
    std::optional<int> bitrate; // kbit/s, lossy formats only

    // The seven formats, in the order every drop-down lists them.
    static std::vector<AudioFormat> getAudioFormats();
    // The first format of that name; none for a name that matches none.
    static std::optional<AudioFormat> findByName(const QString& name);

    bool operator==(const AudioFormat&) const = default;
};
