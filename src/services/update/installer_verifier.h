#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

// Whether a downloaded installer comes from the program's publisher. On Windows its
// Authenticode signature must be valid and name the configured publisher. Elsewhere the
// installer's address with ".sig" appended to its path serves a detached Ed25519 signature
// (the 64 raw bytes) of the whole file, checked against the publisher key of the build.
// Throws FileError or NetworkError naming what failed.
QCoro::Task<> verifyInstaller(QString filePath, QUrl installerUrl);

// The address of the detached signature of an installer.
QUrl installerSignatureUrl(const QUrl& installerUrl);

// Checks a detached Ed25519 signature of the file's bytes against a hex public key. Throws
// FileError or FormatError naming what failed.
void verifyDetachedSignature(const QString& filePath, const QByteArray& signature,
                             const QByteArray& publicKeyHex);
