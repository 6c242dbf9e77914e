/*
 * Locks and unlocks a whole file through its Win32 handle, without waiting.
 */
#include "platform/windows/file_lock.h"

namespace winplatform {

bool lockFile(HANDLE file)
{
    if (file == nullptr || file == INVALID_HANDLE_VALUE)
        return false;
    OVERLAPPED from{}; // offset 0
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                      &from) != 0;
}

void unlockFile(HANDLE file)
{
    if (file == nullptr || file == INVALID_HANDLE_VALUE)
        return;
    // The range must equal the one lockFile() took, or UnlockFileEx releases nothing.
    OVERLAPPED from{};
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &from);
}

} // namespace winplatform
