/*
 * Holds the list of offered locales and a table of language names, and joins the two into the
 * entries of the language choice. getLanguages() takes each offered locale, looks its code up
 * through isoLang() and builds a label from the native name and the country. findLanguage() then
 * picks one of the finished entries for a stored choice. The name table is kept as plain literals
 * and converted to QString once, on first use; the offered list is built afresh on each call.
 */
#include "i18n/languages_locales.h"

#include <algorithm>

namespace {

// Bare pointers to literals let the whole table be constexpr, with no construction at program
// start. isoLangs() turns the rows into IsoLang values.
struct Row
{
    // Lower case, because isoLang() compares codes exactly.
    const char* code;
    const char* name;
    // In the language's own script, so the bytes have to be read as UTF-8.
    const char* nativeName;
};

// clang-format off
constexpr Row kIsoLangs[] = {
    {"ab", "Abkhaz", "аҧсуа бызшәа"},
    {"aa", "Afar", "Afaraf"},
    {"af", "Afrikaans", "Afrikaans"},
    {"ak", "Akan", "Akan"},
    {"sq", "Albanian", "Shqip"},
    {"am", "Amharic", "አማርኛ"},
    {"ar", "Arabic", "العربية"},
    {"an", "Aragonese", "aragonés"},
    {"hy", "Armenian", "Հայերեն"},
    {"as", "Assamese", "অসমীয়া"},
    {"av", "Avaric", "авар мацӀ"},
    {"ae", "Avestan", "avesta"},
    {"ay", "Aymara", "aymar aru"},
    {"az", "Azerbaijani", "azərbaycan dili"},
    {"bm", "Bambara", "bamanankan"},
    {"ba", "Bashkir", "башҡорт теле"},
    {"eu", "Basque", "euskara"},
    {"be", "Belarusian", "беларуская мова"},
    {"bn", "Bengali", "বাংলা"},
    {"bh", "Bihari", "भोजपुरी"},
    {"bi", "Bislama", "Bislama"},
    {"bs", "Bosnian", "bosanski jezik"},
    {"br", "Breton", "brezhoneg"},
    {"bg", "Bulgarian", "български език"},
    {"my", "Burmese", "ဗမာစာ"},
    {"ca", "Catalan", "català"},
    {"ch", "Chamorro", "Chamoru"},
    {"ce", "Chechen", "нохчийн мотт"},
    {"ny", "Chichewa", "chiCheŵa"},
    {"zh", "Chinese", "中文"},
    {"cv", "Chuvash", "чӑваш чӗлхи"},
    {"kw", "Cornish", "Kernewek"},
    {"co", "Corsican", "corsu"},
    {"cr", "Cree", "ᓀᐦᐃᔭᐍᐏᐣ"},
    {"hr", "Croatian", "hrvatski jezik"},
    {"cs", "Czech", "čeština"},
    {"da", "Danish", "dansk"},
    {"dv", "Divehi", "ދިވެހި"},
    {"nl", "Dutch", "Nederlands"},
    {"en", "English", "English"},
    {"eo", "Esperanto", "Esperanto"},
    {"et", "Estonian", "eesti"},
    {"ee", "Ewe", "Eʋegbe"},
    {"fo", "Faroese", "føroyskt"},
    {"fj", "Fijian", "vosa Vakaviti"},
    {"fi", "Finnish", "suomi"},
    {"fr", "French", "Français"},
    {"ff", "Fula", "Fulfulde"},
    {"gl", "Galician", "galego"},
    {"ka", "Georgian", "ქართული"},
    {"de", "German", "Deutsch"},
    {"el", "Greek", "Ελληνικά"},
    {"gn", "Guaraní", "Avañe'ẽ"},
    {"gu", "Gujarati", "ગુજરાતી"},
    {"ht", "Haitian Creole", "Kreyòl ayisyen"},
    {"ha", "Hausa", "Hausa"},
    {"he", "Hebrew", "עברית"},
    {"hz", "Herero", "Otjiherero"},
    {"hi", "Hindi", "हिन्दी"},
    {"ho", "Hiri Motu", "Hiri Motu"},
    {"hu", "Hungarian", "magyar"},
    {"ia", "Interlingua", "Interlingua"},
    {"id", "Indonesian", "Bahasa Indonesia"},
    {"ie", "Interlingue", "Interlingue"},
    {"ga", "Irish", "Gaeilge"},
    {"ig", "Igbo", "Asụsụ Igbo"},
    {"ik", "Inupiaq", "Iñupiaq"},
    {"io", "Ido", "Ido"},
    {"is", "Icelandic", "Íslenska"},
    {"it", "Italian", "Italiano"},
    {"iu", "Inuktitut", "ᐃᓄᒃᑎᑐᑦ"},
    {"ja", "Japanese", "日本語"},
    {"jv", "Javanese", "basa Jawa"},
    {"kl", "Kalaallisut", "kalaallisut"},
    {"kn", "Kannada", "ಕನ್ನಡ"},
    {"kr", "Kanuri", "Kanuri"},
    {"ks", "Kashmiri", "कॉशुर"},
    {"kk", "Kazakh", "қазақ тілі"},
    {"km", "Khmer", "ខ្មែរ"},
    {"ki", "Kikuyu", "Gĩkũyũ"},
    {"rw", "Kinyarwanda", "Ikinyarwanda"},
    {"ky", "Kyrgyz", "Кыргызча"},
    {"kv", "Komi", "коми кыв"},
    {"kg", "Kongo", "Kikongo"},
    {"ko", "Korean", "한국어"},
    {"ku", "Kurdish", "Kurdî"},
    {"kj", "Kwanyama", "Kuanyama"},
    {"la", "Latin", "latine"},
    {"lb", "Luxembourgish", "Lëtzebuergesch"},
    {"lg", "Ganda", "Luganda"},
    {"li", "Limburgish", "Limburgs"},
    {"ln", "Lingala", "Lingála"},
    {"lo", "Lao", "ພາສາລາວ"},
    {"lt", "Lithuanian", "lietuvių kalba"},
    {"lu", "Luba-Katanga", "Kiluba"},
    {"lv", "Latvian", "latviešu valoda"},
    {"gv", "Manx", "Gaelg"},
    {"mk", "Macedonian", "македонски јазик"},
    {"mg", "Malagasy", "fiteny malagasy"},
    {"ms", "Malay", "bahasa Melayu"},
    {"ml", "Malayalam", "മലയാളം"},
    {"mt", "Maltese", "Malti"},
    {"mi", "Māori", "te reo Māori"},
    {"mr", "Marathi", "मराठी"},
    {"mh", "Marshallese", "Kajin M̧ajeļ"},
    {"mn", "Mongolian", "монгол"},
    {"na", "Nauru", "Dorerin Naoero"},
    {"nv", "Navajo", "Diné bizaad"},
    {"nb", "Norwegian Bokmål", "Norsk bokmål"},
    {"nd", "North Ndebele", "isiNdebele"},
    {"ne", "Nepali", "नेपाली"},
    {"ng", "Ndonga", "Owambo"},
    {"nn", "Norwegian Nynorsk", "Norsk nynorsk"},
    {"no", "Norwegian", "Norsk"},
    {"ii", "Nuosu", "ꆈꌠ꒿ Nuosuhxop"},
    {"nr", "South Ndebele", "isiNdebele"},
    {"oc", "Occitan", "occitan"},
    {"oj", "Ojibwe", "ᐊᓂᔑᓈᐯᒧᐎᓐ"},
    {"cu", "Old Church Slavonic", "ѩзыкъ словѣньскъ"},
    {"om", "Oromo", "Afaan Oromoo"},
    {"or", "Oriya", "ଓଡ଼ିଆ"},
    {"os", "Ossetian", "ирон æвзаг"},
    {"pa", "Panjabi", "ਪੰਜਾਬੀ"},
    {"pi", "Pāli", "पाऴि"},
    {"fa", "Persian", "فارسی"},
    {"pl", "Polish", "polski"},
    {"ps", "Pashto", "پښتو"},
    {"pt", "Portuguese", "Português"},
    {"qu", "Quechua", "Runa Simi"},
    {"rm", "Romansh", "rumantsch grischun"},
    {"rn", "Kirundi", "Ikirundi"},
    {"ro", "Romanian", "română"},
    {"ru", "Russian", "русский"},
    {"sa", "Sanskrit", "संस्कृतम्"},
    {"sc", "Sardinian", "sardu"},
    {"sd", "Sindhi", "سنڌي"},
    {"se", "Northern Sami", "davvisámegiella"},
    {"sm", "Samoan", "gagana fa'a Samoa"},
    {"sg", "Sango", "yângâ tî sängö"},
    {"sr", "Serbian", "српски језик"},
    {"gd", "Scottish Gaelic", "Gàidhlig"},
    {"sn", "Shona", "chiShona"},
    {"si", "Sinhala", "සිංහල"},
    {"sk", "Slovak", "slovenčina"},
    {"sl", "Slovene", "slovenščina"},
    {"so", "Somali", "Soomaaliga"},
    {"st", "Southern Sotho", "Sesotho"},
    {"es", "Spanish", "Español"},
    {"su", "Sundanese", "Basa Sunda"},
    {"sw", "Swahili", "Kiswahili"},
    {"ss", "Swati", "SiSwati"},
    {"sv", "Swedish", "svenska"},
    {"ta", "Tamil", "தமிழ்"},
    {"te", "Telugu", "తెలుగు"},
    {"tg", "Tajik", "тоҷикӣ"},
    {"th", "Thai", "ไทย"},
    {"ti", "Tigrinya", "ትግርኛ"},
    {"bo", "Tibetan", "བོད་ཡིག"},
    {"tk", "Turkmen", "Türkmençe"},
    {"tl", "Tagalog", "Wikang Tagalog"},
    {"tn", "Tswana", "Setswana"},
    {"to", "Tonga", "faka Tonga"},
    {"tr", "Turkish", "Türkçe"},
    {"ts", "Tsonga", "Xitsonga"},
    {"tt", "Tatar", "татар теле"},
    {"tw", "Twi", "Twi"},
    {"ty", "Tahitian", "Reo Tahiti"},
    {"ug", "Uyghur", "ئۇيغۇرچە"},
    {"uk", "Ukrainian", "українська"},
    {"ur", "Urdu", "اردو"},
    {"uz", "Uzbek", "oʻzbek"},
    {"ve", "Venda", "Tshivenḓa"},
    {"vi", "Vietnamese", "Tiếng Việt"},
    {"vo", "Volapük", "Volapük"},
    {"wa", "Walloon", "walon"},
    {"cy", "Welsh", "Cymraeg"},
    {"wo", "Wolof", "Wollof"},
    {"fy", "Western Frisian", "Frysk"},
    {"xh", "Xhosa", "isiXhosa"},
    {"yi", "Yiddish", "ייִדיש"},
    {"yo", "Yoruba", "Yorùbá"},
    {"za", "Zhuang", "Saɯ cueŋƅ"},
};
// clang-format on

} // namespace

// The order matters within a language too: AppLocalizations::resolve() takes the first entry of a
// language when the country does not match, so an English request for an unlisted country becomes
// en_US, not en_GB.
QList<SupportedLocale> LanguagesLocales::getSupportedLocales()
{
    // A language added here also needs a row in kIsoLangs, or getLanguages() throws, and a
    // catalog, or lookupAppLocalizations() throws. Keep languages in lower case and countries in
    // upper case: resolve() folds only the request, not these entries.
    return {
        {QStringLiteral("en"), QStringLiteral("US")}, {QStringLiteral("en"), QStringLiteral("GB")},
        {QStringLiteral("fr"), QStringLiteral("FR")}, {QStringLiteral("fr"), QStringLiteral("CA")},
        {QStringLiteral("de"), QStringLiteral("DE")}, {QStringLiteral("es"), QStringLiteral("ES")},
        {QStringLiteral("it"), QStringLiteral("IT")}, {QStringLiteral("pt"), QStringLiteral("BR")},
        {QStringLiteral("ja"), QStringLiteral("JP")},
    };
}

QList<SettingItem> LanguagesLocales::getLanguages()
{
    return getLanguages(getSupportedLocales());
}

// Keeps the order of the given locales. One unknown code gives up the whole list, since the
// exception leaves before anything is returned; an empty list gives an empty result.
QList<SettingItem> LanguagesLocales::getLanguages(const QList<SupportedLocale>& locales)
{
    QList<SettingItem> items;
    items.reserve(locales.size());
    for (const SupportedLocale& locale : locales) {
        // Points into the static table, so there is nothing to free. The match is exact: "EN"
        // would find no row.
        const IsoLang* row = isoLang(locale.languageCode);
        if (!row)
            throw LanguageError(QStringLiteral("Language key incorrect"));
        // A copy, so appending the country leaves the table's own name as it was.
        QString label = row->nativeName;
        // The country tells apart entries that share a native name: en_US and en_GB become
        // "English (US)" and "English (GB)". Without a country the bare name stays, rather than
        // one followed by empty brackets.
        if (!locale.countryCode.isEmpty())
            label += QStringLiteral(" (") + locale.countryCode + QLatin1Char(')');
        // Filled by position in the order SettingItem declares its fields. All three are QString,
        // so a swapped pair would still compile.
        items.append({locale.languageCode, label, locale.countryCode});
    }
    return items;
}

// Compares language and country exactly, without trimming or changing case. Unlike
// AppLocalizations::resolve(), it does not try another country of the same language: "fr" with
// "BE" yields the en_US entry, not a French one. The result is a copy and does not depend on
// `items` living on.
SettingItem LanguagesLocales::findLanguage(const QList<SettingItem>& items, const QString& languageCode,
                                           const QString& countryCode)
{
    // Shared by the exact search and the fallback, so both compare in the same way. It returns an
    // iterator into `items`, the first one if an entry occurs twice.
    const auto matches = [&](const QString& language, const QString& country) {
        return std::find_if(items.begin(), items.end(), [&](const SettingItem& item) {
            return item.languageCode == language && item.countryCode == country;
        });
    };
    auto found = matches(languageCode, countryCode);
    if (found == items.end())
        found = matches(QStringLiteral("en"), QStringLiteral("US"));
    // A list without en_US, such as an empty one, gives an item whose strings are all empty, so
    // the end iterator is never dereferenced.
    return found == items.end() ? SettingItem{} : *found;
}

const std::vector<IsoLang>& LanguagesLocales::isoLangs()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together. Later calls return the same vector, which is why isoLang() can hand out
    // pointers into it.
    static const std::vector<IsoLang> table = [] {
        std::vector<IsoLang> rows;
        // The row count is known at compile time, so the vector allocates once.
        rows.reserve(std::size(kIsoLangs));
        for (const Row& row : kIsoLangs)
            rows.push_back({QString::fromUtf8(row.code), QString::fromUtf8(row.name),
                            QString::fromUtf8(row.nativeName)});
        return rows;
    }();
    return table;
}

// Scans the table from the top, which is short enough to need no index. Null means the code has no
// row, so callers have to test the result before using it.
const IsoLang* LanguagesLocales::isoLang(const QString& code)
{
    const auto& rows = isoLangs();
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const IsoLang& row) { return row.code == code; });
    // The vector is const once built and never grows, so this address stays good for as long as
    // the table exists.
    return found == rows.end() ? nullptr : &*found;
}
