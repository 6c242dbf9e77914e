#pragma once

#include <optional>
#include <string>

namespace winplatform {

// A secret protected with DPAPI for the current user, stored as text: the prefix, then the
// base64 of the DPAPI blob. The prefix differs from that of the portable secret box, so a file
// written on one system never has its value fed to the other's decoder, and text without it is
// clear text from a file of an older version.
inline constexpr wchar_t protectedSecretPrefix[] = L"zvrdpapi1:";

bool isProtectedSecret(const std::wstring& storedText);

// None when the system refuses (no user profile loaded, out of memory).
std::optional<std::wstring> protectSecret(const std::wstring& clearText);

// None for text without the prefix, text that is not base64, and a blob that DPAPI refuses:
// damaged, or protected by another user or on another machine.
std::optional<std::wstring> unprotectSecret(const std::wstring& storedText);

} // namespace winplatform
