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

// What an archive may extract to at most, all entries together; ffmpeg's takes a fraction.
constexpr qint64 kMaxExtractedBytes = qint64(2) << 30;

// Extracts a whole zip archive into targetPath, creating folders as needed. The archive is
// scanned first and refused as a whole, before anything is written, when an entry would land
// outside targetPath: an absolute name or drive, a ".." component, a hard link, a symbolic
// link that leads out (followed through the archive's other links, as the file system will),
// or a special file; or when its entries announce more than maxExtractedBytes. Extraction
// stops at maxExtractedBytes whatever the entries announced.
// Runs on a worker thread: it receives copies of its paths and touches nothing shared.
ArchiveInstallResult extractZipArchive(QString zipFile, QString targetPath,
                                       qint64 maxExtractedBytes = kMaxExtractedBytes);

// The archive's SHA-256 must equal expectedSha256Hex (an empty expectation fails: an archive
// whose programs we are about to run is never extracted unchecked), then it is extracted. The
// file is opened once: the bytes hashed are the bytes extracted.
ArchiveInstallResult verifyAndExtractArchive(QString zipFile, QString targetPath,
                                             QByteArray expectedSha256Hex,
                                             qint64 maxExtractedBytes = kMaxExtractedBytes);
