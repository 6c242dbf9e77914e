#pragma once

#include <string>

namespace winplatform {

enum class SignatureCheck {
    Trusted,        // valid signature, trusted chain, signer named as asked
    NotSigned,      // no Authenticode signature, or not a file type that can carry one
    Tampered,       // signed, but the file's content no longer matches the signed digest
    Untrusted,      // the signature or its certificate chain is not trusted (unknown root,
                    // expired, revoked, distrusted, wrong key usage)
    OtherPublisher, // trusted, but the signer's common name is not the publisher's
    Unreadable,     // missing or unreadable file, or the system could not check it
};

// Authenticode check of a downloaded executable before it is run: WinVerifyTrust with the generic
// verify action (digest, chain to a trusted root), then the common name of the signing certificate
// compared with `publisherName`, character for character.
SignatureCheck verifyPublisherSignature(const std::wstring& file, const std::wstring& publisherName);

const char* describe(SignatureCheck check);

} // namespace winplatform
