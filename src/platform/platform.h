#pragma once

#include <QString>
#include <memory>
#include <optional>

class QFile;

struct SystemLocale
{
    QString language; // canonical, lower case: "he", "fr"
    QString country;  // canonical, upper case: "DE"; empty when the locale names none
};

// The first three numbers of an executable's product version.
struct ExecutableVersion
{
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
};

// What Qt does not give portably. One implementation per operating system; tests install
// their own through setCurrent().
class Platform
{
public:
    virtual ~Platform() = default;

    static Platform& current();
    static void setCurrent(std::shared_ptr<Platform> platform);

    // Operating-system name and version, for the User-Agent and reports.
    virtual QString osVersionText() const = 0;
    // The locale the user's interface runs in, canonical form.
    virtual SystemLocale systemLocale() const = 0;

    // Secrets at rest (the proxy password). protectSecret gives the stored text;
    // unprotectSecret turns it back, or gives none when it cannot (damaged, other key).
    // Text that isProtectedSecret() does not recognise is clear text of an older file.
    virtual QString protectSecret(const QString& clearText) = 0;
    virtual std::optional<QString> unprotectSecret(const QString& storedText) = 0;
    virtual bool isProtectedSecret(const QString& storedText) const = 0;

    // Makes links of the zvrdl scheme start this executable.
    virtual bool registerUrlScheme(const QString& executablePath) = 0;
    // Start with the user's session, or stop doing so.
    virtual bool setStartAtLogin(bool enabled, const QString& executablePath) = 0;

    // Whether `file` carries a valid Windows code signature (Authenticode) whose signer's common
    // name is exactly `publisherName` and whose signed product version is `version`. Platforms
    // without such signatures refuse every file; their installers are checked by the update
    // service's own signature.
    virtual bool verifyPublisherSignature(const QString& file, const QString& publisherName,
                                          const ExecutableVersion& version);

    // Whether the user's desktop runs with dark colours; false where the system does not say.
    virtual bool prefersDarkAppearance() const;

    // Exclusive lock of an open file against other processes during a write; does not wait
    // when another process holds it.
    virtual bool lockFile(QFile& file) = 0;
    virtual void unlockFile(QFile& file) = 0;
};

// "iw_IL.UTF-8", "de-DD", "C": language and country with deprecated codes replaced by their
// preferred ones ("iw" gives "he", "DD" gives "DE"); "C" and "POSIX" give English.
SystemLocale canonicalLocale(const QString& localeName);
