#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace winplatform {

// "Windows 10.0.19045", with the service pack appended where there is one. Read with
// RtlGetVersion, which, unlike GetVersionEx, reports the real version to programs whose manifest
// does not list it.
std::wstring osVersionText();

// The user's locale name as Windows gives it ("en-US", "sr-Latn-RS"); "en-US" when Windows has
// none to give.
std::wstring userLocaleName();

// Whether apps are asked to use dark colours: AppsUseLightTheme (a DWORD, 0 for dark) under
// Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize of `root`. False when the
// value is missing or not a DWORD (Windows before 10 has only light apps).
bool appsUseDarkTheme(HKEY root = HKEY_CURRENT_USER);

// Full path of the running executable, however long.
std::wstring currentExecutablePath();

// The security identifier of the user this process runs as ("S-1-5-21-..."); empty when Windows
// cannot tell. Names of per-user objects (pipes) include it so that users never share one.
std::wstring currentUserSid();

} // namespace winplatform
