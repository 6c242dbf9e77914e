/*
 * Switches the interface language at run time by exchanging the translators installed in the
 * application. setLocale() maps a request to an offered locale, loads its catalogs, and only then
 * replaces the old set, changes the default QLocale, retranslates the registered engines and emits
 * localeChanged(). m_translators owns what is installed, and removeTranslators() takes it off the
 * application before destroying it.
 */
#include "i18n/app_localizations.h"

#include "base/logging/logger.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QQmlEngine>
#include <algorithm>

namespace {

const Logger& logger()
{
    return getLogger(QStringLiteral("AppLocalizations"));
}

QString catalogPath(const QString& name)
{
    return QStringLiteral(":/i18n/zavro_%1.qm").arg(name);
}

} // namespace

AppLocalizations::AppLocalizations(QObject* parent) : QObject(parent) {}

AppLocalizations::~AppLocalizations()
{
    removeTranslators();
}

bool AppLocalizations::isSupported(const QString& languageCode)
{
    const QString language = languageCode.trimmed().toLower();
    const auto locales = LanguagesLocales::getSupportedLocales();
    return std::any_of(locales.begin(), locales.end(),
                       [&](const SupportedLocale& locale) { return locale.languageCode == language; });
}

SupportedLocale AppLocalizations::resolve(const QString& languageCode, const QString& countryCode)
{
    // Trimming and folding the case lets " EN " with "us" match an offered en/US.
    const QString language = languageCode.trimmed().toLower();
    const QString country = countryCode.trimmed().toUpper();
    const auto locales = LanguagesLocales::getSupportedLocales();
    for (const SupportedLocale& locale : locales)
        if (locale.languageCode == language && locale.countryCode == country)
            return locale;
    for (const SupportedLocale& locale : locales)
        if (locale.languageCode == language)
            return locale;
    // Reached only when the language is not offered at all. first() requires a list with at least
    // one entry.
    return locales.first();
}

QStringList AppLocalizations::lookupAppLocalizations(const SupportedLocale& locale)
{
    const QString language = locale.languageCode.trimmed().toLower();
    // Checks the language's own catalog only; a missing English one comes to light when
    // setLocale() tries to load it.
    if (!isSupported(language) || !QFile::exists(catalogPath(language)))
        throw LanguageError(QStringLiteral("No message catalog for the locale \"%1_%2\"")
                                .arg(locale.languageCode, locale.countryCode));
    // A key missing from a language then shows its English text rather than the bare key.
    QStringList paths{catalogPath(QStringLiteral("en"))};
    if (language != QLatin1String("en"))
        paths << catalogPath(language);
    // For de and at this names the de_AT catalog; where that file does not exist, the language's
    // general texts stand.
    const QString variant = catalogPath(language + QLatin1Char('_') + locale.countryCode.trimmed().toUpper());
    if (!locale.countryCode.isEmpty() && QFile::exists(variant))
        paths << variant;
    return paths;
}

void AppLocalizations::setLocale(const QString& languageCode, const QString& countryCode)
{
    const SupportedLocale locale = resolve(languageCode, countryCode);
    // Load everything before touching what is installed, so a broken catalog leaves the
    // previous language in force instead of none.
    std::vector<std::unique_ptr<QTranslator>> loaded;
    try {
        for (const QString& path : lookupAppLocalizations(locale)) {
            auto translator = std::make_unique<QTranslator>();
            if (!translator->load(path))
                throw LanguageError(QStringLiteral("Cannot load the message catalog %1").arg(path));
            loaded.push_back(std::move(translator));
        }
    } catch (const LanguageError& error) {
        logger().severe(QStringLiteral("Unable to switch the interface language"), error);
        // Leaving here destroys the translators loaded so far; none of them was installed, and
        // m_current is unchanged.
        return;
    }

    removeTranslators();
    // The last translator installed is asked first, so a variant overrides its language.
    for (auto& translator : loaded)
        QCoreApplication::installTranslator(translator.get());
    // The move hands over the pointers, not the translators themselves, so the addresses just
    // installed remain valid.
    m_translators = std::move(loaded);
    m_current = locale;
    QLocale::setDefault(QLocale(locale.languageCode + QLatin1Char('_') + locale.countryCode));
    logger().finest(QStringLiteral("Interface language %1_%2").arg(locale.languageCode, locale.countryCode));

    // A destroyed engine leaves a null QPointer behind; clearing those first lets the loop call
    // each entry without a test.
    m_engines.removeAll(nullptr);
    for (const auto& engine : std::as_const(m_engines))
        engine->retranslate();
    // Comes last so that a listener already sees the new codes, translators and default locale.
    Q_EMIT localeChanged();
}

void AppLocalizations::registerEngine(QQmlEngine* engine)
{
    // Ignoring a repeated registration keeps an engine from being retranslated twice per switch.
    if (engine && !m_engines.contains(engine))
        m_engines.append(engine);
}

void AppLocalizations::unregisterEngine(QQmlEngine* engine)
{
    m_engines.removeAll(engine);
}

void AppLocalizations::removeTranslators()
{
    for (auto& translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
    m_translators.clear();
}
