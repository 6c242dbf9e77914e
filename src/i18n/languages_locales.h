#pragma once

#include "base/errors.h"
#include "i18n/setting_item.h"

#include <QList>
#include <QString>
#include <vector>

ZAVRO_DECLARE_ERROR(LanguageError) // a language code without a catalog or a name

// A locale the interface is offered in.
struct SupportedLocale
{
    QString languageCode; // ISO 639-1, lower case
    QString countryCode;  // ISO 3166, upper case; may be empty

    bool operator==(const SupportedLocale&) const = default;
};

// A row of the ISO 639-1 table: the language's English name and its name in itself.
struct IsoLang
{
    QString code;
    QString name;
    QString nativeName;
};

// The interface languages the program offers and the entries of its language choice.
class LanguagesLocales
{
public:
    // The offered locales in the order the language choice lists them; the first one is
    // what any request for an unknown language falls back to.
    static QList<SupportedLocale> getSupportedLocales();

    // One entry per offered locale, labelled with the language's native name and the country.
    // Throws LanguageError("Language key incorrect") for a language missing from isoLangs().
    static QList<SettingItem> getLanguages();
    static QList<SettingItem> getLanguages(const QList<SupportedLocale>& locales);

    // The entry for a stored language and country, else English (US).
    static SettingItem findLanguage(const QList<SettingItem>& items, const QString& languageCode,
                                    const QString& countryCode);

    // Every ISO 639-1 language, in table order.
    static const std::vector<IsoLang>& isoLangs();
    static const IsoLang* isoLang(const QString& code);
};
