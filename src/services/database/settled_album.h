#pragma once

#include <QString>
#include <string_view>

// Whether an album is settled: finished, with every item of it ended (finished, canceled or in
// error). Nothing in a run changes such an album, so a run that shows no history can leave it
// as stored. Both read only the states and the album's download folder, which `folder`
// receives; false for any text they do not know, and such an album is built as any other.

// From the album's compact JSON text.
bool isSettledAlbum(std::string_view text, QString& folder);

// From its part of the store file, where its text is escaped three times (see HistoryValue),
// without unescaping it: a long history is mostly such albums. True only where isSettledAlbum
// would say so of the text.
bool isSettledAlbumPart(std::string_view part, QString& folder);
