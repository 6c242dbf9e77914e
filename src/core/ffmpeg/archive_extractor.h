#pragma once

#include <QByteArray>
#include <QString>

// What the worker hands back; it raises nothing across the thread boundary.
struct ArchiveInstallResult
{
    bool ok = false;
    QString error; // empty when ok
};

// The hex SHA-256 of a file's content, or empty when it cannot be read.
QByteArray sha256OfFile(const QString& path);

// Extracts a whole zip archive into targetPath, creating folders as needed. The archive is
// scanned first and refused as a whole, before anything is written, when an entry would land
// outside targetPath: an absolute name or drive, a ".." component, a hard link, a symbolic
// link that leads out, or a special file.
// Runs on a worker thread: it receives copies of its paths and touches nothing shared.
ArchiveInstallResult extractZipArchive(QString zipFile, QString targetPath);

// The archive's SHA-256 must equal expectedSha256Hex (an empty expectation fails: an archive
// whose programs we are about to run is never extracted unchecked), then it is extracted.
ArchiveInstallResult verifyAndExtractArchive(QString zipFile, QString targetPath,
                                             QByteArray expectedSha256Hex);
