/*
 * Protects secrets with DPAPI and stores them as prefixed base64 text. protectSecret() goes from
 * UTF-8 to a DPAPI blob to base64; unprotectSecret() checks the prefix and runs the same steps
 * backwards. Both must pass the same entropy, and both wipe the UTF-8 clear text they handled
 * before returning.
 */
#include "platform/windows/secret.h"

#include "platform/windows/text.h"

// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wincrypt.h> // needs the types of windows.h
// clang-format on

#include <climits>
#include <cwchar>
#include <vector>

namespace winplatform {

namespace {

// Fixed extra entropy: another program of the same user that calls CryptUnprotectData on our
// stored text without it gets nothing. It is not a secret, only a separation.
constexpr char entropyText[] = "Zavro Downloader stored secret";

DATA_BLOB entropy()
{
    // The size leaves out the terminating NUL. Changing the text or this size makes every secret
    // stored so far unreadable. The const_cast only satisfies the DATA_BLOB type.
    return DATA_BLOB{sizeof(entropyText) - 1, reinterpret_cast<BYTE*>(const_cast<char*>(entropyText))};
}

// Frees a blob that DPAPI allocated, wiping it first when it held clear text.
struct LocalBlob
{
    DATA_BLOB blob{0, nullptr};
    bool wipe = false;
    ~LocalBlob()
    {
        if (blob.pbData) {
            if (wipe)
                SecureZeroMemory(blob.pbData, blob.cbData);
            // DPAPI allocates its output with LocalAlloc, so LocalFree has to release it.
            LocalFree(blob.pbData);
        }
    }
};

void wipe(std::string& text)
{
    // SecureZeroMemory is used because the compiler may drop a plain memset on memory that is not
    // read again.
    if (!text.empty())
        SecureZeroMemory(text.data(), text.size());
}

std::optional<std::wstring> toBase64(const BYTE* data, DWORD size)
{
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD chars = 0;
    // Without a buffer the call only reports the length needed, terminating NUL included.
    if (!CryptBinaryToStringW(data, size, flags, nullptr, &chars))
        return std::nullopt;
    std::vector<wchar_t> buffer(chars + 1, L'\0');
    if (!CryptBinaryToStringW(data, size, flags, buffer.data(), &chars))
        return std::nullopt;
    // The second call has set chars to the length without the NUL, so none ends up in the string.
    return std::wstring(buffer.data(), chars);
}

std::optional<std::vector<BYTE>> fromBase64(const std::wstring& text)
{
    if (text.empty() || text.size() > INT_MAX)
        return std::nullopt;
    // Only the alphabet and padding: the decoder would otherwise skip blanks and line breaks.
    for (const wchar_t c : text) {
        const bool alphabet = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
                              (c >= L'0' && c <= L'9') || c == L'+' || c == L'/' || c == L'=';
        if (!alphabet)
            return std::nullopt;
    }
    const auto length = static_cast<DWORD>(text.size());
    DWORD size = 0;
    if (!CryptStringToBinaryW(text.c_str(), length, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr))
        return std::nullopt;
    std::vector<BYTE> bytes(size);
    if (!CryptStringToBinaryW(text.c_str(), length, CRYPT_STRING_BASE64, bytes.data(), &size, nullptr,
                              nullptr))
        return std::nullopt;
    // The second call reports the bytes really written; cut to that.
    bytes.resize(size);
    return bytes;
}

} // namespace

bool isProtectedSecret(const std::wstring& storedText)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return storedText.rfind(protectedSecretPrefix, 0) == 0;
}

std::optional<std::wstring> protectSecret(const std::wstring& clearText)
{
    auto utf8 = toUtf8(clearText);
    // The blob's size field is a 32-bit DWORD; a longer text would be cut by the cast below.
    if (!utf8 || utf8->size() > UINT_MAX)
        return std::nullopt;
    DATA_BLOB in{static_cast<DWORD>(utf8->size()), reinterpret_cast<BYTE*>(utf8->data())};
    DATA_BLOB extra = entropy();
    LocalBlob out;
    // With UI forbidden, the call fails instead of showing a prompt.
    const BOOL ok = CryptProtectData(&in, L"Zavro Downloader", &extra, nullptr, nullptr,
                                     CRYPTPROTECT_UI_FORBIDDEN, &out.blob);
    // Comes before the result is tested, so the clear text is wiped on failure too.
    wipe(*utf8);
    if (!ok)
        return std::nullopt;
    const auto text = toBase64(out.blob.pbData, out.blob.cbData);
    if (!text)
        return std::nullopt;
    return protectedSecretPrefix + *text;
}

std::optional<std::wstring> unprotectSecret(const std::wstring& storedText)
{
    if (!isProtectedSecret(storedText))
        return std::nullopt;
    auto bytes = fromBase64(storedText.substr(std::wcslen(protectedSecretPrefix)));
    if (!bytes || bytes->empty())
        return std::nullopt;
    DATA_BLOB in{static_cast<DWORD>(bytes->size()), bytes->data()};
    DATA_BLOB extra = entropy();
    LocalBlob out;
    // Set before the call, so the blob is wiped on whichever return follows.
    out.wipe = true;
    if (!CryptUnprotectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
        return std::nullopt;
    // The blob has no terminating NUL, so its size is passed along. The conversion finishes before
    // out is destroyed and its memory wiped.
    return toWide(std::string_view(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData));
}

} // namespace winplatform
