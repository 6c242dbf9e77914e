/*
 * Decides whether an executable carries a trusted signature from a named publisher and, on
 * request, the expected product version. The file is opened first and kept open through the whole
 * check. WinVerifyTrust then judges digest and certificate chain, and a failure status is mapped
 * to a result at once. Only after success is the signer's name read from the verification state,
 * then the version from the file's resource, so name and version are never compared for a file
 * whose signature failed. The state is released before the handle on both paths.
 */
#include "platform/windows/signature.h"

// The order matters: wintrust.h needs the types of wincrypt.h, softpub.h those of wintrust.h.
// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
// clang-format on

#include <vector>

namespace winplatform {

namespace {

// Expects a failure status; success is handled by the caller, and here it would fall through to
// Untrusted.
SignatureCheck classify(LONG status)
{
    const HRESULT result = status;
    if (result == TRUST_E_NOSIGNATURE || result == TRUST_E_SUBJECT_FORM_UNKNOWN ||
        result == TRUST_E_PROVIDER_UNKNOWN)
        return SignatureCheck::NotSigned;
    if (result == TRUST_E_BAD_DIGEST || result == CRYPT_E_HASH_VALUE)
        return SignatureCheck::Tampered;
    // WinVerifyTrust can report plain Win32 errors wrapped as HRESULTs, so each code is wrapped
    // the same way before comparing: access denied, 5, becomes 0x80070005.
    for (const DWORD error :
         {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
        if (result == HRESULT_FROM_WIN32(error))
            return SignatureCheck::Unreadable;
    }
    // Every status not listed above ends here, so an unfamiliar error is refused instead of
    // accepted.
    return SignatureCheck::Untrusted;
}

// Valid only between the verify and close calls, since the provider, signer and certificate
// pointers belong to that state and are not freed here. Gives an empty string when any link is
// absent.
std::wstring signerCommonName(HANDLE stateData)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return {};
    // Index 0 is the primary signer, and FALSE asks for the signer itself, not a countersigner
    // such as a timestamp.
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return {};
    // Certificate 0 of the chain is the signer's own; higher indexes lead towards the root.
    CRYPT_PROVIDER_CERT* certificate = WTHelperGetProvCertFromChain(signer, 0);
    if (!certificate || !certificate->pCert)
        return {};
    auto* oid = const_cast<char*>(szOID_COMMON_NAME);
    const DWORD chars = CertGetNameStringW(certificate->pCert, CERT_NAME_ATTR_TYPE, 0, oid, nullptr, 0);
    // The count includes the terminating NUL, so a five-letter name gives 6, and 1 means no common
    // name was found.
    if (chars <= 1)
        return {};
    std::vector<wchar_t> name(chars, L'\0');
    CertGetNameStringW(certificate->pCert, CERT_NAME_ATTR_TYPE, 0, oid, name.data(), chars);
    return std::wstring(name.data());
}

} // namespace

std::optional<FileVersion> productVersion(const std::wstring& file)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data()))
        return std::nullopt;
    // Will point into block, so it needs no freeing but must not be used after block is gone.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != 0xFEEF04BD)
        return std::nullopt;
    // Each DWORD packs two 16-bit numbers: 0x00010002 and 0x00030004 give 1, 2 and 3. The fourth
    // number, here 4, is dropped, so builds differing only there compare equal.
    return FileVersion{HIWORD(info->dwProductVersionMS), LOWORD(info->dwProductVersionMS),
                       HIWORD(info->dwProductVersionLS)};
}

SignatureCheck verifyPublisherSignature(const std::wstring& file, const std::wstring& publisherName,
                                        const std::optional<FileVersion>& version)
{
    if (file.empty())
        return SignatureCheck::Unreadable;
    // Opened here, without sharing write access, so that nobody changes the file while it is
    // checked, and so that a missing or locked file is told from an untrusted one.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return SignatureCheck::Unreadable;
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    fileInfo.hFile = handle;

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // A revoked publisher certificate (a stolen key) must not pass; a root is not checked, as
    // roots carry no revocation information.
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const auto window = static_cast<HWND>(INVALID_HANDLE_VALUE); // never ask the user
    const LONG status = WinVerifyTrust(window, &action, &data);

    SignatureCheck result = SignatureCheck::Trusted;
    if (status != ERROR_SUCCESS) {
        result = classify(status);
    } else {
        const std::wstring signer = signerCommonName(data.hWVTStateData);
        // Success without a readable name cannot be tied to a publisher, so it is no pass.
        if (signer.empty())
            result = SignatureCheck::Unreadable;
        else if (publisherName.empty() || signer != publisherName)
            result = SignatureCheck::OtherPublisher;
        // Read while the verification still holds the file open without write sharing.
        else if (version && productVersion(file) != version)
            result = SignatureCheck::OtherVersion;
    }

    // The verification state holds the file open until it is released.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    // Needed after a failed verification too, and with the same data structure, because it carries
    // the state handle to release.
    WinVerifyTrust(window, &action, &data);
    CloseHandle(handle);
    return result;
}

const char* describe(SignatureCheck check)
{
    switch (check) {
    case SignatureCheck::Trusted:
        return "trusted signature of the publisher";
    case SignatureCheck::NotSigned:
        return "not signed";
    case SignatureCheck::Tampered:
        return "content does not match its signature";
    case SignatureCheck::Untrusted:
        return "signature not trusted";
    case SignatureCheck::OtherPublisher:
        return "signed by another publisher";
    case SignatureCheck::Unreadable:
        return "file cannot be checked";
    case SignatureCheck::OtherVersion:
        return "not the version on offer";
    }
    return "unknown";
}

} // namespace winplatform
