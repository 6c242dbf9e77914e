#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include "services/update/semantic_version.h"

// Whether a downloaded installer is the publisher's build of the version on offer: a signed
// older build offered as newer is refused. On Windows its Authenticode signature must be valid
// (chain to a trusted root, no revoked certificate), name the configured publisher, and the
// signed version resource must carry the offered version. Elsewhere the installer's address
// with ".sig" appended to its path serves a detached Ed25519 signature (the 64 raw bytes) of
// installerStatement(version, SHA-256 of the file), checked against the publisher key of the
// build. Throws FileError, FormatError or NetworkError naming what failed.
QCoro::Task<> verifyInstaller(QString filePath, QUrl installerUrl, SemanticVersion version);

// What the publisher signs for an installer: the version it installs and the file's digest.
// "zavro-downloader-installer 1\nversion 1.3.0\nsha256 <64 lower-case hex digits>\n"
QByteArray installerStatement(const SemanticVersion& version, const QByteArray& sha256Hex);

// The address of the detached signature of an installer.
QUrl installerSignatureUrl(const QUrl& installerUrl);

// Checks a detached Ed25519 signature of the file's bytes against a hex public key. Throws
// FileError or FormatError naming what failed.
void verifyDetachedSignature(const QString& filePath, const QByteArray& signature,
                             const QByteArray& publicKeyHex);
// The same for a message in memory.
void verifyDetachedSignature(const QByteArray& message, const QByteArray& signature,
                             const QByteArray& publicKeyHex);
