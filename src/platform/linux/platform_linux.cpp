/*
 * Implements the platform services with desktop entries, D-Bus, flock and the secret codec. Scheme
 * registration and start at login build their files from the same entry text and quoting, which
 * lets setStartAtLogin() later recognise an entry by its Exec line. Protecting and unprotecting a
 * secret both go through key(), which loads the key on first use and keeps it in the object. Dark
 * mode asks the desktop portal first and the Qt palette second.
 */
#include "platform/linux/platform_linux.h"

#include "base/config/app_config.h"
#include "platform/secret_codec.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <sys/file.h>

LinuxPlatform::LinuxPlatform(QString keyFolder) : m_keyFolder(std::move(keyFolder)) {}

QString LinuxPlatform::osVersionText() const
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ') +
           QSysInfo::kernelVersion() + QLatin1Char(')');
}

SystemLocale LinuxPlatform::systemLocale() const
{
    // The messages locale, as the C library chooses it.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable that is set but empty counts as unset, so the search goes on to the next
        // name. When none has a value, the empty name below gives English without a country.
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return canonicalLocale(value);
    }
    return canonicalLocale(QString());
}

QByteArray LinuxPlatform::key()
{
    // Only a key that was really loaded is kept. After a failure, or while no store folder is
    // known yet, m_key stays empty and the next call tries again.
    if (m_key.isEmpty()) {
        const QString folder = m_keyFolder.isEmpty() ? appState().storeFolder : m_keyFolder;
        if (!folder.isEmpty())
            m_key = SecretCodec::loadOrCreateKey(QDir(folder).filePath(QStringLiteral("secret.key")));
    }
    return m_key;
}

QString LinuxPlatform::protectSecret(const QString& clearText)
{
    const QByteArray k = key();
    // Without a key the result is empty; the clear text is not handed back in its place, so a
    // caller has to treat empty as failure.
    return k.isEmpty() ? QString() : SecretCodec::encode(clearText, k);
}

std::optional<QString> LinuxPlatform::unprotectSecret(const QString& storedText)
{
    const QByteArray k = key();
    // The same answer as for damaged text: a caller cannot tell a missing key from one that does
    // not fit.
    if (k.isEmpty())
        return std::nullopt;
    return SecretCodec::decode(storedText, k);
}

bool LinuxPlatform::isProtectedSecret(const QString& storedText) const
{
    // A value protected on Windows (a store carried over) cannot be read here; it still must
    // never be taken for a clear-text password.
    return SecretCodec::isEncoded(storedText) || storedText.startsWith(QStringLiteral("zvrdpapi1:"));
}

namespace {

// Exec= quoting of the desktop entry specification.
QString desktopExecQuote(const QString& path)
{
    QString escaped = path;
    // Backslashes come first. Doubled after the loop, the ones it puts before quotes, backticks
    // and dollar signs would be doubled as well. The path /a$b ends up as "/a\$b", quotes
    // included.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    for (const char c : {'"', '`', '$'})
        escaped.replace(QLatin1Char(c), QLatin1String("\\") + QLatin1Char(c));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The program's desktop entry; `arguments` follow the executable on the Exec line.
QString desktopEntry(const QString& executablePath, const QString& arguments)
{
    // Both values go in with a single arg() call, which replaces the markers in one pass. With
    // chained calls, a "%1" or "%2" that is part of the path would be taken for a marker.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zavro Downloader\n"
                          "Exec=%1%2\n"
                          "Terminal=false\n"
                          "NoDisplay=false\n"
                          "Categories=AudioVideo;Audio;Network;\n"
                          "MimeType=x-scheme-handler/zvrdl;\n")
        .arg(desktopExecQuote(executablePath), arguments);
}

bool writeTextFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves an
    // earlier entry as it was. commit() also fails after a write error, which is why the result of
    // write() is not looked at.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace

QString LinuxPlatform::installedEntryPath(const QString& executablePath)
{
    QDir prefix = QFileInfo(executablePath).absoluteDir();
    // cdUp() is reached only for a folder named bin and moves prefix itself: /usr/bin/x leaves
    // /usr, and the entry is then sought under /usr/share/applications.
    if (prefix.dirName() != QLatin1String("bin") || !prefix.cdUp())
        return {};
    const QString entry = prefix.filePath(QStringLiteral("share/applications/zavro-downloader.desktop"));
    return QFileInfo(entry).isFile() ? entry : QString();
}

bool LinuxPlatform::registerUrlScheme(const QString& executablePath)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(QStringLiteral("zavro-downloader.desktop"));
    if (!installedEntryPath(executablePath).isEmpty()) {
        // The package's entry has the same name; a per-user one left by a run from a build
        // tree would shadow it and send links to that build, so it goes.
        QFile stale(path);
        // Both marks must be present before the file is removed, so a different entry under the
        // same name stays. A file that is missing or cannot be read does not change the result.
        if (stale.open(QIODevice::ReadOnly)) {
            const QByteArray text = stale.readAll();
            stale.close();
            if (text.contains("Name=Zavro Downloader\n") && text.contains("x-scheme-handler/zvrdl"))
                QFile::remove(path);
        }
        return true;
    }
    // The desktop replaces %u with the link being opened; without it the program would start but
    // not learn which link was clicked.
    if (!writeTextFile(path, desktopEntry(executablePath, QStringLiteral(" %u"))))
        return false;
    // The MimeType line only offers the program as a handler; xdg-mime makes it the default. This
    // is an extra: a missing tool or a failed run still returns true, since the entry itself is
    // written. The call waits for the tool to end.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess::execute(xdgMime, {QStringLiteral("default"), QStringLiteral("zavro-downloader.desktop"),
                                    QStringLiteral("x-scheme-handler/zvrdl")});
    }
    return true;
}

QString LinuxPlatform::autostartEntryPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    return QDir(folder).filePath(QStringLiteral("autostart/zavro-downloader.desktop"));
}

bool LinuxPlatform::setStartAtLogin(bool enabled, const QString& executablePath)
{
    const QString path = autostartEntryPath();
    if (!enabled) {
        // Only remove an entry that starts this executable.
        QFile file(path);
        // Nothing there means start at login is already off, which is success; a file that exists
        // but cannot be opened is a failure.
        if (!file.open(QIODevice::ReadOnly))
            return !file.exists();
        // Has to be quoted exactly as desktopEntry() does it, or the program's own entry would not
        // be found.
        const QString exec = QStringLiteral("Exec=") + desktopExecQuote(executablePath);
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        file.close();
        // The line must end after the closing quote or go on with a space and arguments. The quote
        // also ends the path, so /a/x does not match an entry for /a/x2.
        const bool ours = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.trimmed() == exec || line.trimmed().startsWith(exec + QLatin1Char(' '));
        });
        // An entry for another executable is left in place and counts as success, as this one does
        // not start at login.
        return !ours || QFile::remove(path);
    }
    // The session starts the program without a link, so Exec has no %u; the rest is the entry
    // the program registers itself with.
    return writeTextFile(path, desktopEntry(executablePath, QString()) +
                                   QStringLiteral("X-GNOME-Autostart-enabled=true\n"));
}

bool LinuxPlatform::verifyPublisherSignature(const QString&, const QString&, const ExecutableVersion&)
{
    return false;
}

bool LinuxPlatform::lockFile(QFile& file)
{
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting. The lock is advisory,
    // so it holds back only programs that use flock() too, and the file must be open for handle()
    // to be valid.
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

void LinuxPlatform::unlockFile(QFile& file)
{
    ::flock(file.handle(), LOCK_UN);
}

namespace {

// org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light; none when no
// portal answers.
std::optional<uint> portalColorScheme()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the calling thread, but for one second at most, so a portal that hangs delays the
    // caller only briefly.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The value comes wrapped in one or two variants, depending on the portal's version.
    QVariant value = reply.arguments().constFirst();
    // Peels off one variant per round until a plain value is left, so either depth works without
    // asking for the version.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    return ok ? std::optional<uint>(scheme) : std::nullopt;
}

} // namespace

bool LinuxPlatform::prefersDarkAppearance() const
{
    // Zero states no preference and is treated like no answer: the palette decides. Of the other
    // values only 1 means dark.
    if (const auto scheme = portalColorScheme(); scheme && *scheme != 0)
        return *scheme == 1;
    // The palette belongs to a GUI application. With a plain QCoreApplication, or none yet, the
    // cast gives null and the answer is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255, split in the middle: a window colour of #202020 has 32 and
    // counts as dark, #f0f0f0 has 240 and counts as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}
