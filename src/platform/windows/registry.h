#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>

namespace winplatform {

// Keys below a root hive (HKEY_CURRENT_USER in the program; tests pass a scratch key so that
// they never touch the real registration of the machine they run on).
inline constexpr wchar_t urlSchemeKey[] = L"Software\\Classes\\zvrdl";
inline constexpr wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Makes zvrdl: links start `executablePath` with the link as the first argument, replacing any
// earlier registration. The path is quoted in the command, or a path with blanks would be split
// at its first blank ("C:\Program Files\..." would run "C:\Program"). Gives the registry's
// error code, ERROR_SUCCESS when done.
LSTATUS registerUrlScheme(const std::wstring& executablePath, HKEY root = HKEY_CURRENT_USER);

// The start-up entry `valueName` under the Run key. Enabling creates or overwrites it with the
// quoted executable path. Disabling deletes it only when it starts this executable (quoted or
// not, in any letter case); a value of another program by the same name is left alone.
LSTATUS setStartAtLogin(bool enabled, const std::wstring& valueName, const std::wstring& executablePath,
                        HKEY root = HKEY_CURRENT_USER);

// A string value (REG_SZ or REG_EXPAND_SZ, unexpanded); none when the key or value is missing or
// holds another type. An empty valueName reads the key's default value.
std::optional<std::wstring> readRegistryString(HKEY root, const std::wstring& subKey,
                                               const std::wstring& valueName);

} // namespace winplatform
