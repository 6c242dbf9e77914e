/*
 * Keeps the one Platform the process uses and supplies defaults and locale parsing for the
 * implementations. current() creates the one for the operating system on first use, unless
 * setCurrent() installed another before; both work on the same static pointer.
 */
#include "platform/platform.h"

#include <QHash>
#include <QRegularExpression>

#ifdef Q_OS_WIN
std::shared_ptr<Platform> createWindowsPlatform();
#else
#include "platform/linux/platform_linux.h"
#endif

namespace {
std::shared_ptr<Platform>& currentPlatform()
{
    static std::shared_ptr<Platform> platform;
    return platform;
}
} // namespace

Platform& Platform::current()
{
    auto& p = currentPlatform();
    if (!p) {
#ifdef Q_OS_WIN
        p = createWindowsPlatform();
#else
        p = std::make_shared<LinuxPlatform>();
#endif
    }
    return *p;
}

void Platform::setCurrent(std::shared_ptr<Platform> platform)
{
    // Dropping the previous pointer may destroy that object, so a reference from current() should
    // not be held across this call. After a null pointer the next current() creates the default
    // again.
    currentPlatform() = std::move(platform);
}

bool Platform::prefersDarkAppearance() const
{
    return false;
}

bool Platform::verifyPublisherSignature(const QString&, const QString&, const ExecutableVersion&)
{
    return false;
}

SystemLocale canonicalLocale(const QString& localeName)
{
    // Deprecated subtags of the IANA Language Subtag Registry that locales still report.
    static const QHash<QString, QString> languages = {
        {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}, {"tl", "fil"}, {"no", "nb"},
    };
    static const QHash<QString, QString> countries = {
        {"DD", "DE"}, {"BU", "MM"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}, {"UK", "GB"},
    };
    QString name = localeName.trimmed();
    // Cuts the codeset, then the modifier: "de_DE.UTF-8@euro" and "de_DE@euro" both leave "de_DE".
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return {QStringLiteral("en"), QString()};
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    SystemLocale locale;
    locale.language = parts.value(0).toLower();
    locale.language = languages.value(locale.language, locale.language);
    // Starts behind the language and stops at the first region: in "zh_Hant_TW" the script is
    // passed over and TW taken.
    for (int i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // A script subtag has four letters; the region is two letters or three digits.
        if ((part.size() == 2 && part.at(0).isLetter()) || (part.size() == 3 && part.at(0).isDigit())) {
            locale.country = part.toUpper();
            break;
        }
    }
    locale.country = countries.value(locale.country, locale.country);
    return locale;
}
