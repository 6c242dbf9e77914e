/*
 * Checks the language choice of the settings and the ISO language table behind its labels.
 * getLanguages() turns pairs of language and country into items, findLanguage() picks the item for
 * a stored pair, and isoLang() finds a table row by its code. The tests fix the exact texts and
 * their order, so a change to the offered locales or to the table has to be made here as well.
 */
#include "i18n/languages_locales.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestLanguagesLocales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void languageChoiceListsEveryOfferedLocale();
    void languageWithoutRowIsRefused();
    void storedLanguageIsFoundByLanguageAndCountry_data();
    void storedLanguageIsFoundByLanguageAndCountry();
    void isoTableHoldsEveryLanguageInOrder();
};

void TestLanguagesLocales::languageChoiceListsEveryOfferedLocale()
{
    const QList<SettingItem> items = LanguagesLocales::getLanguages();
    QStringList labels;
    for (const SettingItem& item : items)
        labels << item.label;
    // A label is the language's own name with the country in brackets. The extra parentheses
    // around the list keep the macro from splitting it at its commas.
    QCOMPARE(labels,
             (QStringList{"English (US)", "English (GB)", "Français (FR)", "Français (CA)", "Deutsch (DE)",
                          "Español (ES)", "Italiano (IT)", "Português (BR)", "日本語 (JP)"}));
    // The fields are the language code, the label and the country code, in that order.
    QCOMPARE(items.first(), (SettingItem{"en", "English (US)", "US"}));
    QCOMPARE(items.at(3), (SettingItem{"fr", "Français (CA)", "CA"}));

    // The two English entries differ only in the country, which is what gets stored.
    QCOMPARE(items.at(1).languageCode, items.at(0).languageCode);
    QCOMPARE(items.at(1).countryCode, QStringLiteral("GB"));

    // Called without an argument, getLanguages() covers the supported locales, one item for each
    // and none dropped.
    QCOMPARE(LanguagesLocales::getLanguages().size(), LanguagesLocales::getSupportedLocales().size());

    // A locale without a country is labelled by its language alone.
    QCOMPARE(LanguagesLocales::getLanguages({{"de", ""}}).first().label, QStringLiteral("Deutsch"));
}

void TestLanguagesLocales::languageWithoutRowIsRefused()
{
    // Written out by hand because the message is checked as well as the type. The valid "en"
    // before the unknown "xx" shows that one bad entry refuses the whole list.
    try {
        LanguagesLocales::getLanguages({{"en", "US"}, {"xx", "XX"}});
        QFAIL("a language without a row was accepted");
    } catch (const LanguageError& error) {
        QCOMPARE(error.message(), QStringLiteral("Language key incorrect"));
    }
    // Codes are looked up as stored: an upper-case code has no row either.
    QVERIFY_THROWS_EXCEPTION(LanguageError, LanguagesLocales::getLanguages({{"EN", "US"}}));
}

void TestLanguagesLocales::storedLanguageIsFoundByLanguageAndCountry_data()
{
    // Names and types of the columns must match the QFETCH lines of the test that shares this name
    // without "_data".
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("label");

    QTest::newRow("English GB") << "en"
                                << "GB"
                                << "English (GB)";
    // Needs the country to be compared: by language alone, "Français (FR)" comes earlier in the
    // list and would be found.
    QTest::newRow("French Canada") << "fr"
                                   << "CA"
                                   << "Français (CA)";
    QTest::newRow("Japanese") << "ja"
                              << "JP"
                              << "日本語 (JP)";
    // A known language with a country that is not offered gives English (US), not another entry of
    // that language.
    QTest::newRow("pair not offered") << "fr"
                                      << "BE"
                                      << "English (US)";
    // "nl" has a row in the ISO table, but the search covers the offered items only.
    QTest::newRow("language not offered") << "nl"
                                          << "NL"
                                          << "English (US)";
    QTest::newRow("nothing stored") << ""
                                    << ""
                                    << "English (US)";
}

void TestLanguagesLocales::storedLanguageIsFoundByLanguageAndCountry()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    QFETCH(QString, label);
    QCOMPARE(LanguagesLocales::findLanguage(LanguagesLocales::getLanguages(), language, country).label,
             label);
}

void TestLanguagesLocales::isoTableHoldsEveryLanguageInOrder()
{
    // The order is not alphabetical by code: "sq" stands between "ak" and "am". A new row must be
    // added here at the same position as in the table.
    const QString expectedCodes = QStringLiteral("ab aa af ak sq am ar an hy as av ae ay az bm ba eu be bn "
                                                 "bh bi bs br bg my ca ch ce ny zh cv kw co cr hr "
                                                 "cs da dv nl en eo et ee fo fj fi fr ff gl ka de el gn gu "
                                                 "ht ha he hz hi ho hu ia id ie ga ig ik io is it "
                                                 "iu ja jv kl kn kr ks kk km ki rw ky kv kg ko ku kj la lb "
                                                 "lg li ln lo lt lu lv gv mk mg ms ml mt mi mr mh "
                                                 "mn na nv nb nd ne ng nn no ii nr oc oj cu om or os pa pi "
                                                 "fa pl ps pt qu rm rn ro ru sa sc sd se sm sg sr "
                                                 "gd sn si sk sl so st es su sw ss sv ta te tg th ti bo tk "
                                                 "tl tn to tr ts tt tw ty ug uk ur uz ve vi vo wa "
                                                 "cy wo fy xh yi yo za");
    const auto& rows = LanguagesLocales::isoLangs();
    QStringList codes;
    QSet<QString> englishNames;
    for (const IsoLang& row : rows) {
        codes << row.code;
        QVERIFY2(!row.name.trimmed().isEmpty() && !row.nativeName.trimmed().isEmpty(), qPrintable(row.code));
        // Guards the English names against duplicates. Codes need no such check, since the
        // comparison with the expected list settles them.
        QVERIFY2(!englishNames.contains(row.name), qPrintable(row.name));
        englishNames.insert(row.name);
    }
    // Comes before the comparison of the codes, so that a lost or added row shows as a plain
    // number.
    QCOMPARE(rows.size(), size_t(182));
    QCOMPARE(codes.join(' '), expectedCodes);

    // The third text is the name the labels are built from: "Français" here becomes "Français
    // (FR)" there.
    const QList<QStringList> offered = {{"en", "English", "English"},  {"fr", "French", "Français"},
                                        {"de", "German", "Deutsch"},   {"es", "Spanish", "Español"},
                                        {"it", "Italian", "Italiano"}, {"pt", "Portuguese", "Português"},
                                        {"ja", "Japanese", "日本語"}};
    for (const QStringList& expected : offered) {
        const IsoLang* row = LanguagesLocales::isoLang(expected[0]);
        // isoLang() answers an unknown code with a null pointer, so this has to stand before the
        // row is read.
        QVERIFY2(row, qPrintable(expected[0]));
        QCOMPARE((QStringList{row->code, row->name, row->nativeName}), expected);
    }
    // The lookup itself does not throw; the same code "xx" makes getLanguages() throw.
    QCOMPARE(LanguagesLocales::isoLang(QStringLiteral("xx")), nullptr);
}

QTEST_GUILESS_MAIN(TestLanguagesLocales)
#include "test_languages_locales.moc"
