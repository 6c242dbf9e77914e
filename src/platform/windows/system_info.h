#pragma once

#include <string>

namespace winplatform {

// "Windows 10.0.19045", with the service pack appended where there is one. Read with
// RtlGetVersion, which, unlike GetVersionEx, reports the real version to programs whose manifest
// does not list it.
std::wstring osVersionText();

// The user's locale name as Windows gives it ("en-US", "sr-Latn-RS"); "en-US" when Windows has
// none to give.
std::wstring userLocaleName();

// Full path of the running executable, however long.
std::wstring currentExecutablePath();

} // namespace winplatform
