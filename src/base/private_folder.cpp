/*
 * Checks what lies at the path, creates the folder if needed, then checks its owner and narrows
 * its permissions.
 */
#include "base/private_folder.h"

#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

void makePrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    // Links are tested separately because exists and isDir look at a link's target.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        throw FileError(QStringLiteral("Not a folder of ours: ") + path);
    if (!QDir().mkpath(path))
        throw FileError(QStringLiteral("Cannot create ") + path);
#ifndef Q_OS_WIN
    // mkpath also succeeds for an existing folder, whoever owns it.
    if (QFileInfo(path).ownerId() != ::getuid())
        throw FileError(QStringLiteral("Folder owned by another user: ") + path);
#endif
    if (!QFile::setPermissions(path,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw FileError(QStringLiteral("Cannot make private: ") + path);
}
