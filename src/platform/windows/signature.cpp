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

SignatureCheck classify(LONG status)
{
    switch (status) {
    case TRUST_E_NOSIGNATURE:
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
    case TRUST_E_PROVIDER_UNKNOWN:
        return SignatureCheck::NotSigned;
    case TRUST_E_BAD_DIGEST:
    case static_cast<LONG>(CRYPT_E_HASH_VALUE):
        return SignatureCheck::Tampered;
    case static_cast<LONG>(0x80070002): // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
    case static_cast<LONG>(0x80070003): // HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)
    case static_cast<LONG>(0x80070005): // HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)
    case static_cast<LONG>(0x80070020): // HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)
        return SignatureCheck::Unreadable;
    default:
        return SignatureCheck::Untrusted;
    }
}

std::wstring signerCommonName(HANDLE stateData)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return {};
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return {};
    CRYPT_PROVIDER_CERT* certificate = WTHelperGetProvCertFromChain(signer, 0);
    if (!certificate || !certificate->pCert)
        return {};
    auto* oid = const_cast<char*>(szOID_COMMON_NAME);
    const DWORD chars = CertGetNameStringW(certificate->pCert, CERT_NAME_ATTR_TYPE, 0, oid, nullptr, 0);
    if (chars <= 1)
        return {};
    std::vector<wchar_t> name(chars, L'\0');
    CertGetNameStringW(certificate->pCert, CERT_NAME_ATTR_TYPE, 0, oid, name.data(), chars);
    return std::wstring(name.data());
}

} // namespace

SignatureCheck verifyPublisherSignature(const std::wstring& file, const std::wstring& publisherName)
{
    if (file.empty())
        return SignatureCheck::Unreadable;
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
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
        if (signer.empty())
            result = SignatureCheck::Unreadable;
        else if (publisherName.empty() || signer != publisherName)
            result = SignatureCheck::OtherPublisher;
    }

    // The verification state holds the file open until it is released.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(window, &action, &data);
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
    }
    return "unknown";
}

} // namespace winplatform
