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

// The same walk from an album's part's start in the history, on past the part: where its part ends
// (its text's end, before the backslashes and the quote that close the album in the file) when the
// album is settled and closed there, else null. A long history is cut into its parts and walked in
// one pass with it; where it gives null, the part is cut as usual and walked by isSettledAlbumPart.
const char* settledAlbumPartEnd(const char* begin, const char* end, QString& folder);
