#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace winplatform {

// Exclusive lock of the whole file (also of bytes past its current end, so a write that makes it
// longer stays covered). Returns at once: false when another handle, in this process or another,
// holds a lock on it. Windows locks are mandatory: while held, other handles can neither read
// nor write the file.
bool lockFile(HANDLE file);
void unlockFile(HANDLE file);

} // namespace winplatform
