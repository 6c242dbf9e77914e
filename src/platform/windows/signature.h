#pragma once

#include <optional>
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
    OtherVersion,   // the publisher's, but its version resource is not the version asked for
};

// The first three numbers of an executable's product version (its VERSIONINFO resource).
struct FileVersion
{
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
    bool operator==(const FileVersion&) const = default;
};

// Authenticode check of a downloaded executable before it is run: WinVerifyTrust with the generic
// verify action (digest, chain to a trusted root, every certificate below the root checked for
// revocation), then the common name of the signing certificate compared with `publisherName`,
// character for character. With `version`, the signed file's product version must be that one:
// the signature covers the version resource, so an older signed build cannot pass for a newer.
SignatureCheck verifyPublisherSignature(const std::wstring& file, const std::wstring& publisherName,
                                        const std::optional<FileVersion>& version = std::nullopt);

// None when the file has no readable version resource.
std::optional<FileVersion> productVersion(const std::wstring& file);

const char* describe(SignatureCheck check);

} // namespace winplatform
