#pragma once

#include "platform/platform.h"

#include <QByteArray>

// freedesktop conventions: ~/.local/share/applications for the URL scheme,
// ~/.config/autostart for start at login; secrets in a secret box with a per-user key file.
class LinuxPlatform : public Platform
{
public:
    // keyFolder: where the secret key lives; empty: the program's data folder.
    explicit LinuxPlatform(QString keyFolder = {});

    QString osVersionText() const override;
    SystemLocale systemLocale() const override;

    QString protectSecret(const QString& clearText) override;
    std::optional<QString> unprotectSecret(const QString& storedText) override;
    bool isProtectedSecret(const QString& storedText) const override;

    // Run from an installed location (installedEntryPath), the package's entry already
    // registers the scheme and nothing is written; elsewhere (a build tree) a per-user entry is.
    bool registerUrlScheme(const QString& executablePath) override;
    // The system desktop entry installed with this executable (<prefix>/bin/x and
    // <prefix>/share/applications/zavro-downloader.desktop), or empty when there is none.
    static QString installedEntryPath(const QString& executablePath);
    // Enabling writes the autostart entry (replacing one of that name); disabling removes it
    // only when it starts this executable. False when the file cannot be written or removed.
    bool setStartAtLogin(bool enabled, const QString& executablePath) override;
    // $XDG_CONFIG_HOME/autostart/zavro-downloader.desktop
    static QString autostartEntryPath();

    // Linux installers are not Authenticode files; the update service checks them with the
    // publisher's Ed25519 key instead.
    bool verifyPublisherSignature(const QString& file, const QString& publisherName) override;

    // The desktop portal's colour scheme when a portal answers, else the lightness of the
    // system palette's window colour.
    bool prefersDarkAppearance() const override;

    bool lockFile(QFile& file) override;
    void unlockFile(QFile& file) override;

private:
    QByteArray key();
    QString m_keyFolder;
    QByteArray m_key;
};
