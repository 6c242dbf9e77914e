#pragma once

#include "model/album_model.h"
#include "model/goodie_model.h"
#include "model/local/settings.h"
#include "model/track_model.h"

#include <QString>

// Folder and file names of downloads, built from the naming templates of the settings and the
// store's data. Every value comes from outside, so each path component that results is made
// safe on every platform alike: control characters and leading dots are removed, a component
// that nothing is left of becomes "_", a Windows device name (CON, NUL, COM1, ...) gets a "_"
// after it, and a name too long for the file system is cut between two characters. Built
// paths therefore stay below their base folder.

// The longest file or folder name the file system takes, in platformNameLength units.
constexpr int kMaxNameLength = 255;
// A downloaded file's name leaves room for the suffixes the download engine adds beside it
// (".partial", ".partial.meta") and for a converted file's longer extension.
constexpr int kMaxFileNameLength = kMaxNameLength - 16;

// A name's length as the file system counts it: UTF-8 bytes on Linux, UTF-16 units on Windows.
int platformNameLength(const QString& name);
// The name cut to `limit` with its extension kept, never inside a character.
QString fitFileName(const QString& name, int limit);

// The file name (a relative path: its last part) with " (number)" before its extension, cut to
// kMaxFileNameLength; number 1 gives the name as it is. Tells apart two items of an album that
// would otherwise share one file.
QString numberedFileName(const QString& name, int number);

// The template (tokens each followed by "|") with the album's and the track's values put in,
// then cleaned into a relative path. Without a track the track placeholders are empty. An
// artist or album title that the clean-up leaves nothing of is "Unknown artist" or
// "Unknown album", so that an album always gets folders of its own.
// A track without trackOriginalTitle raises FormatError.
QString replaceTags(const QString& templateText, const AlbumModel& album, const TrackModel* track = nullptr);

// A goodie's file name made safe; no trimming.
QString getValidFilename(const QString& name);

// The album's (no track) or the track's destination folder below the album's baseFolder,
// "/" only, created with its parents. Errors (no settings, no base folder, a folder that
// cannot be made) are logged under "DownloadService" and raised as FileError.
QString getDestinationFolderPath(const Settings* settings, const AlbumModel& album,
                                 const TrackModel* track = nullptr);

// The album's folder of downloaded originals ("original" in its destination folder), created.
QString getDownloadFolderPath(const Settings* settings, const AlbumModel& album);

// Longest folder-plus-name length kept as it is, and the longest folder that still leaves room
// for a shortened name.
constexpr int kMaxTrackPathLength = 256;
constexpr int kMaxShortenedPrefix = 248;

// The track's file name from the file template and its extension. When the track's
// downloadFolder and the name exceed kMaxTrackPathLength characters the name is cut to fit
// (name start + "(...)" + extension); a folder longer than kMaxShortenedPrefix leaves no room
// and raises FileError.
QString getTrackFilename(const QString& fileTemplate, const AlbumModel& album, const TrackModel& track);

// Where a goodie is stored: the album's goodies folder and the goodie's description with the
// extension of its address (or the address's file name). An extension that is not of a
// document, picture, sound or video is followed by ".bin". Raises FileError while the album has
// no output folder.
QString getGoodieFilePath(const AlbumModel& album, const GoodieModel& goodie);
