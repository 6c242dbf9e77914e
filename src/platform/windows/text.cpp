/*
 * Converts strings between UTF-16 and UTF-8 through the Win32 conversion calls. Each direction
 * makes its call twice: a first pass without a buffer measures the result, and a second fills a
 * string of exactly that size.
 */
#include "platform/windows/text.h"

#include <climits>
#include <windows.h>

namespace winplatform {

std::optional<std::string> toUtf8(std::wstring_view text)
{
    // The Win32 call rejects a length of zero, which would read as a failure, so empty text is
    // answered here.
    if (text.empty())
        return std::string();
    if (text.size() > INT_MAX)
        return std::nullopt;
    const int length = static_cast<int>(text.size());
    // A lone surrogate makes this give 0. No terminator is counted, as the length is explicit.
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::nullopt;
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::optional<std::wstring> toWide(std::string_view utf8)
{
    if (utf8.empty())
        return std::wstring();
    if (utf8.size() > INT_MAX)
        return std::nullopt;
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, out.data(), size);
    return out;
}

} // namespace winplatform
