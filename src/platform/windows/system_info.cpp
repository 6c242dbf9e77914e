/*
 * Answers independent questions about the system and the current user, asking Windows afresh on
 * each call and keeping no state. Failures are not reported as errors but folded into the result:
 * a bare "Windows", the light theme, "en-US", or an empty string for the executable path and the
 * SID, which callers have to check for.
 */
#include "platform/windows/system_info.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <sddl.h>

#include <vector>

namespace winplatform {

namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);

// The service-pack text can in principle hold anything; the version text ends up in an HTTP
// header, so only printable ASCII is kept.
std::wstring printableAscii(const wchar_t* text)
{
    std::wstring out;
    for (; *text; ++text) {
        if (*text >= 0x20 && *text < 0x7f)
            out += *text;
    }
    return out;
}

} // namespace

std::wstring osVersionText()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // GetModuleHandleW adds no reference to the library, so there is nothing to free afterwards.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFunction>(
                                           reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                                     : nullptr;
    if (!rtlGetVersion || rtlGetVersion(&info) != 0)
        return L"Windows";
    std::wstring text = L"Windows " + std::to_wstring(info.dwMajorVersion) + L"." +
                        std::to_wstring(info.dwMinorVersion) + L"." + std::to_wstring(info.dwBuildNumber);
    const std::wstring servicePack = printableAscii(info.szCSDVersion);
    if (!servicePack.empty())
        text += L" " + servicePack;
    return text;
}

bool appsUseDarkTheme(HKEY root)
{
    DWORD value = 1;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD makes a value of another type fail, even one of four bytes, so the status
    // must be checked before `value` means anything.
    const LSTATUS status =
        RegGetValueW(root, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value == 0;
}

std::wstring userLocaleName()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    // The count includes the terminating null: 0 is a failure and 1 an empty name.
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 1)
        return L"en-US";
    return name;
}

std::wstring currentExecutablePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // On success the length leaves out the null and is below the buffer size; a truncated path
        // returns the full size, so equality means trying again.
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        // Truncated: the path is longer than the buffer (long-path names reach 32767 characters).
        if (buffer.size() >= 32768)
            return {};
        // Doubling from 260 gives 520, 1040 and so on up to 33280, the first size past the limit
        // and the last one tried.
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring currentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // This call is meant to fail and only fetches the size needed; `size` stays 0 if even that
    // cannot be told.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    std::wstring result;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        // The Sid pointer leads into `buffer`, which must therefore outlive the conversion.
        const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
        wchar_t* text = nullptr;
        if (ConvertSidToStringSidW(user->User.Sid, &text)) {
            result = text;
            // ConvertSidToStringSidW allocates the text with LocalAlloc, so it is copied first and
            // then released with LocalFree.
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return result;
}

} // namespace winplatform
