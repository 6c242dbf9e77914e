/*
 * Writes the tags of a TagConfig, and a front cover if one is given, into an audio file whose
 * format is chosen by its extension alone. writeAudioTags() picks the branch; each branch opens
 * the file with TagLib, passes the map from buildProperties() to setProperties(), replaces the
 * picture and saves. The FLAC, MP4 and WMA writers save by themselves, while MP3, AIFF and WAV
 * share writeId3(), which changes the tags in memory only and leaves saving to its caller. A
 * failure returns false with the reason in error.
 */
#include "tag_writer.h"

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace {

using TagLib::String;

// How a format spells track and disc totals: Vorbis comments have keys of their own, the
// others write "number/total".
enum class NumberStyle { SeparateTotals, Slashed };

// Keys of the tag file and the common property names they become.
const std::pair<const char*, const char*> kTextKeys[] = {
    {"artist", "ARTIST"},
    {"title", "TITLE"},
    {"album", "ALBUM"},
    {"year", "DATE"},
    {"genre", "GENRE"},
    {"comment", "COMMENT"},
    {"albumArtist", "ALBUMARTIST"},
    {"composer", "COMPOSER"},
    {"copyright", "COPYRIGHT"},
    {"encodedby", "ENCODEDBY"},
    {"isrc", "ISRC"},
    {"license", "LICENSE"},
    {"work", "WORK"},
    {"trackId", "ZAVRO_TRACKID"},
};

// Loudness tags: the tag file's keys, and the names players look for (Vorbis comments, ID3v2
// TXXX descriptions, WMA attributes; MP4 takes them in lower case, below).
const std::pair<const char*, const char*> kLoudnessKeys[] = {
    {"replaygain_track_gain", "REPLAYGAIN_TRACK_GAIN"},
    {"replaygain_track_peak", "REPLAYGAIN_TRACK_PEAK"},
    {"replaygain_album_gain", "REPLAYGAIN_ALBUM_GAIN"},
    {"replaygain_album_peak", "REPLAYGAIN_ALBUM_PEAK"},
};

String utf8(const std::string& s)
{
    return String(s, String::UTF8);
}

// "tracknumber" wins over "track", which is read only when the first is absent or empty. A
// "tracknumber" of "0" therefore gives an empty result even if "track" holds a number.
std::string trackNumberOf(const TagConfig& config)
{
    std::string n = config.get("tracknumber");
    if (n.empty())
        n = config.get("track");
    return n == "0" ? std::string() : n; // 0 stands for "not known"
}

// "3" and "12" give "3/12", "3" alone gives "3", and a total without a number gives nothing, since
// "/12" would name no track.
std::string slashed(const std::string& number, const std::string& total)
{
    if (number.empty())
        return {};
    return total.empty() ? number : number + "/" + total;
}

// Empty values never enter the map, so an absent key and an empty one act alike: setProperties()
// sees no such property. The style changes only the track and disc entries.
TagLib::PropertyMap buildProperties(const TagConfig& config, NumberStyle style)
{
    TagLib::PropertyMap map;
    for (const auto& [key, property] : kTextKeys) {
        const std::string value = config.get(key);
        if (!value.empty())
            map.insert(property, TagLib::StringList(utf8(value)));
    }
    const std::string track = trackNumberOf(config);
    const std::string trackTotal = config.get("tracktotal");
    const std::string disc = config.get("discnumber");
    const std::string discTotal = config.get("disctotal");
    auto put = [&map](const char* key, const std::string& value) {
        if (!value.empty())
            map.insert(key, TagLib::StringList(utf8(value)));
    };
    for (const auto& [key, property] : kLoudnessKeys)
        put(property, config.get(key));
    if (style == NumberStyle::SeparateTotals) {
        put("TRACKNUMBER", track);
        put("TRACKTOTAL", trackTotal);
        put("DISCNUMBER", disc);
        put("DISCTOTAL", discTotal);
    } else {
        put("TRACKNUMBER", slashed(track, trackTotal));
        put("DISCNUMBER", slashed(disc, discTotal));
    }
    return map;
}

// Replaces all attached pictures, whatever their type, with one front cover. The tag owns the new
// frame once addFrame() has taken it, so it must not be deleted here.
void setId3Picture(TagLib::ID3v2::Tag* tag, const CoverPicture& picture)
{
    const auto frames = tag->frameList("APIC");
    // The pointers are copied first because removeFrame() changes the tag's own lists; its second
    // argument also deletes the frame.
    std::vector<TagLib::ID3v2::Frame*> old(frames.begin(), frames.end());
    for (auto* frame : old)
        tag->removeFrame(frame, true);
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setMimeType(picture.mimeType);
    frame->setDescription("Cover");
    frame->setPicture(picture.data);
    tag->addFrame(frame);
}

bool writeFlac(const std::filesystem::path& path, const TagConfig& config, const CoverPicture* picture,
               std::string& error)
{
    TagLib::FLAC::File file(path.c_str());
    if (!file.isValid()) {
        error = "not a readable FLAC file";
        return false;
    }
    // Passing true creates the Vorbis comment if the file has none.
    file.xiphComment(true);
    // Fields already in the comment but absent from the map are removed by this call.
    file.setProperties(buildProperties(config, NumberStyle::SeparateTotals));
    // Without a new picture the existing ones stay. addPicture() takes ownership of the allocated
    // block.
    if (picture) {
        file.removePictures();
        auto* p = new TagLib::FLAC::Picture;
        p->setType(TagLib::FLAC::Picture::FrontCover);
        p->setMimeType(picture->mimeType);
        p->setDescription("Cover");
        p->setData(picture->data);
        file.addPicture(p);
    }
    // The comma expression runs only when save() fails: it sets the reason and yields false.
    return file.save() || (error = "cannot save the file", false);
}

bool writeMp4(const std::filesystem::path& path, const TagConfig& config, const CoverPicture* picture,
              std::string& error)
{
    TagLib::MP4::File file(path.c_str());
    if (!file.isValid() || !file.tag()) {
        error = "not a readable MP4 file";
        return false;
    }
    TagLib::PropertyMap map = buildProperties(config, NumberStyle::Slashed);
    // Taken out so that setProperties() does not hand them back as unsupported; the loop after it
    // would then store them under upper-case names beside the lower-case atoms written further
    // down.
    for (const auto& [key, property] : kLoudnessKeys)
        map.erase(property);
    const TagLib::PropertyMap unsupported = file.setProperties(map);
    // MP4 has no atom of its own for these: iTunes-style free-form atoms carry them.
    for (const auto& [key, values] : unsupported)
        file.tag()->setItem("----:com.apple.iTunes:" + key, TagLib::MP4::Item(values));
    // Players look the loudness atoms up by their lower-case names.
    for (const auto& [key, property] : kLoudnessKeys) {
        // An empty value removes the atom, so loudness figures from an earlier run do not outlive
        // their keys in the tag file.
        const std::string value = config.get(key);
        const String atom = String("----:com.apple.iTunes:") + key;
        if (value.empty())
            file.tag()->removeItem(atom);
        else
            file.tag()->setItem(atom, TagLib::MP4::Item(TagLib::StringList(utf8(value))));
    }
    if (picture) {
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(picture->mimeType == "image/png" ? TagLib::MP4::CoverArt::PNG
                                                                             : TagLib::MP4::CoverArt::JPEG,
                                            picture->data));
        file.tag()->setItem("covr", TagLib::MP4::Item(covers));
    }
    return file.save() || (error = "cannot save the file", false);
}

bool writeAsf(const std::filesystem::path& path, const TagConfig& config, const CoverPicture* picture,
              std::string& error)
{
    TagLib::ASF::File file(path.c_str());
    if (!file.isValid() || !file.tag()) {
        error = "not a readable WMA file";
        return false;
    }
    // WM/TrackNumber holds the number alone; readers take the disc from "1/2".
    TagLib::PropertyMap map = buildProperties(config, NumberStyle::Slashed);
    // insert() appends to a key that is already there, so without the erase a track 3 of 12 would
    // carry both "3/12" and "3".
    map.erase("TRACKNUMBER");
    const std::string track = trackNumberOf(config);
    if (!track.empty())
        map.insert("TRACKNUMBER", TagLib::StringList(utf8(track)));
    // The total has an entry of its own here, so it is kept even when the track number is unknown,
    // unlike in the slashed form.
    if (!config.get("tracktotal").empty())
        map.insert("TRACKTOTAL", TagLib::StringList(utf8(config.get("tracktotal"))));
    TagLib::ASF::Tag* tag = file.tag();
    const TagLib::PropertyMap unsupported = file.setProperties(map);
    // setProperties() returns the keys it has no WMA attribute for; they are stored under their
    // own property names.
    for (const auto& [key, values] : unsupported)
        tag->setAttribute(key, TagLib::ASF::Attribute(values.toString()));
    if (picture) {
        TagLib::ASF::Picture p;
        p.setType(TagLib::ASF::Picture::FrontCover);
        p.setMimeType(picture->mimeType);
        p.setDescription("Cover");
        p.setPicture(picture->data);
        tag->setAttribute("WM/Picture", TagLib::ASF::Attribute(p));
    }
    return file.save() || (error = "cannot save the file", false);
}

// Shared by the formats that carry an ID3v2 tag. The tag must belong to the file, and a null one
// is reported as an unreadable file. Saving is left to the caller because MP3 needs other
// arguments for it.
template <typename F>
bool writeId3(F& file, TagLib::ID3v2::Tag* tag, const TagConfig& config, const CoverPicture* picture,
              std::string& error)
{
    if (!file.isValid() || !tag) {
        error = "not a readable audio file";
        return false;
    }
    file.setProperties(buildProperties(config, NumberStyle::Slashed));
    if (picture)
        setId3Picture(tag, *picture);
    return true;
}

// The result keeps its dot: "Song.MP3" gives ".mp3". A name without an extension gives an empty
// string, which writeAudioTags() refuses as unsupported.
std::string lowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // The unsigned char parameter matters: tolower() is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

} // namespace

// Judges by the leading bytes, not by the file name, so a PNG named cover.jpg still gets
// "image/png". Empty or shorter data matches neither signature and gives an empty string.
std::string pictureMimeType(const TagLib::ByteVector& data)
{
    if (data.startsWith(TagLib::ByteVector("\xFF\xD8\xFF", 3)))
        return "image/jpeg";
    if (data.startsWith(TagLib::ByteVector("\x89PNG\r\n\x1A\n", 8)))
        return "image/png";
    return {};
}

bool writeAudioTags(const std::filesystem::path& audioFile, const TagConfig& config,
                    const CoverPicture* picture, std::string& error)
{
    const std::string ext = lowerExtension(audioFile);
    if (ext == ".flac")
        return writeFlac(audioFile, config, picture, error);
    if (ext == ".m4a" || ext == ".mp4" || ext == ".m4b")
        return writeMp4(audioFile, config, picture, error);
    if (ext == ".wma" || ext == ".asf")
        return writeAsf(audioFile, config, picture, error);
    if (ext == ".mp3") {
        TagLib::MPEG::File file(audioFile.c_str());
        // The tag is asked for only when the file is valid; otherwise null goes in and writeId3()
        // sets the error. Passing true creates an ID3v2 tag in an MP3 that has none.
        if (!writeId3(file, file.isValid() ? file.ID3v2Tag(true) : nullptr, config, picture, error))
            return false;
        // ID3v1 cannot hold UTF-8 text or a picture: only ID3v2 is written.
        if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers))
            return (error = "cannot save the file", false);
        return true;
    }
    if (ext == ".aif" || ext == ".aiff" || ext == ".aifc") {
        TagLib::RIFF::AIFF::File file(audioFile.c_str());
        if (!writeId3(file, file.isValid() ? file.tag() : nullptr, config, picture, error))
            return false;
        return file.save() || (error = "cannot save the file", false);
    }
    if (ext == ".wav") {
        TagLib::RIFF::WAV::File file(audioFile.c_str());
        if (!writeId3(file, file.isValid() ? file.ID3v2Tag() : nullptr, config, picture, error))
            return false;
        return file.save() || (error = "cannot save the file", false);
    }
    error = "unsupported file type \"" + ext + "\"";
    return false;
}
