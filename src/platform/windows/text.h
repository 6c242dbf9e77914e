#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace winplatform {

// UTF-16 of the Win32 "W" functions to UTF-8 and back. Invalid sequences give none rather than
// replacement characters, so a damaged secret is never mistaken for a real one.
std::optional<std::string> toUtf8(std::wstring_view text);
std::optional<std::wstring> toWide(std::string_view utf8);

} // namespace winplatform
