#pragma once

#include "tag_config.h"

#include <taglib/tbytevector.h>

#include <filesystem>
#include <string>

// A picture to embed as the front cover. TagLib's frames share these bytes rather than copy
// them, so a picture is in memory once however many times it is handed on.
struct CoverPicture
{
    TagLib::ByteVector data;
    std::string mimeType; // image/jpeg or image/png
};

// Writes every tag of the config into the audio file (FLAC, MP4 with ALAC or AAC, AIFF, WAV,
// WMA, MP3, chosen by the extension), replacing the tags it had, and embeds the picture as the
// front cover when one is given. Empty values are left out.
bool writeAudioTags(const std::filesystem::path& audioFile, const TagConfig& config,
                    const CoverPicture* picture, std::string& error);

// The picture's MIME type from its first bytes; empty when it is neither JPEG nor PNG.
std::string pictureMimeType(const TagLib::ByteVector& data);
