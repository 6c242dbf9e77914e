/*
 * Checks how a requested language and country are mapped to one of the offered locales and how its
 * texts reach qtTrId() and QML. AppLocalizations::resolve() only computes the match, while
 * setLocale() also installs the texts for the whole application, so qtTrId() shows what is active.
 * Every test builds its own catalog object where it needs one, because the installed texts are
 * shared and must go away with it. The last test follows a QML binding through several switches
 * and past the end of the catalog.
 */
#include "i18n/app_localizations.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

class TestAppLocalizations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestResolvesToOfferedLocale_data();
    void requestResolvesToOfferedLocale();
    void catalogsOfUnknownLanguageAreRefused();
    void switchRetranslatesBoundTextsAtOnce();
};

// Covers exact matches, a known language with a country not offered (en-AU gives en_US, pt-PT
// gives pt_BR) and an unknown language, which falls back to en_US. Each row also names a text, to
// show that the catalog in use is the resolved one.
void TestAppLocalizations::requestResolvesToOfferedLocale_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("en-AU") << "en"
                           << "AU"
                           << "en_US" << QByteArray("home_dl_queue_title") << "Download Queue";
    QTest::newRow("en-GB") << "en"
                           << "GB"
                           << "en_GB" << QByteArray("home_dl_queue_title") << "Download Queue";
    QTest::newRow("nl") << "nl"
                        << ""
                        << "en_US" << QByteArray("dialog_new_update_title") << "New update available!";
    QTest::newRow("nl-NL") << "nl"
                           << "NL"
                           << "en_US" << QByteArray("ok") << "OK";
    QTest::newRow("fr-CA") << "fr"
                           << "CA"
                           << "fr_CA" << QByteArray("copyright_title") << "Droit de l'entreprise";
    // fr_CA holds only what differs, so this text has to come from the French catalog beneath it,
    // not from English and not as the bare key.
    QTest::newRow("fr-CA, a text it does not override")
        << "fr"
        << "CA"
        << "fr_CA" << QByteArray("home_dl_queue_title") << "File d'attente des téléchargements";
    QTest::newRow("fr-FR") << "fr"
                           << "FR"
                           << "fr_FR" << QByteArray("copyright_title") << "Droits d'auteur";
    QTest::newRow("fr-BE") << "fr"
                           << "BE"
                           << "fr_FR" << QByteArray("copyright_title") << "Droits d'auteur";
    QTest::newRow("ja-JP") << "ja"
                           << "JP"
                           << "ja_JP" << QByteArray("home_dl_queue_title") << "ダウンロードキュー";
    QTest::newRow("pt-PT") << "pt"
                           << "PT"
                           << "pt_BR" << QByteArray("home_dl_queue_title") << "Fila de downloads";
    QTest::newRow("de-AT") << "de"
                           << "AT"
                           << "de_DE" << QByteArray("settings_title") << "Einstellungen";
    // Blanks around the language and the case of both parts must not matter: " EN " with "gb" is
    // en_GB.
    QTest::newRow("case and blanks") << " EN "
                                     << "gb"
                                     << "en_GB" << QByteArray("settings_title") << "Settings";
}

void TestAppLocalizations::requestResolvesToOfferedLocale()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    QFETCH(QString, resolved);
    QFETCH(QByteArray, key);
    QFETCH(QString, text);

    AppLocalizations catalog;
    // Asked before setLocale(), and compared with the same expected value as the catalog's state
    // below, so the two cannot drift apart.
    const SupportedLocale locale = AppLocalizations::resolve(language, country);
    QCOMPARE(locale.languageCode + '_' + locale.countryCode, resolved);

    catalog.setLocale(language, country);
    QCOMPARE(catalog.languageCode() + '_' + catalog.countryCode(), resolved);
    // qtTrId() returns the key itself when no installed translator knows it, so a missing text
    // fails here.
    QCOMPARE(qtTrId(key.constData()), text);
}

// The strict counterpart of resolve(): where that falls back to en_US for Dutch, a direct lookup
// throws, and the message must name the locale.
void TestAppLocalizations::catalogsOfUnknownLanguageAreRefused()
{
    QVERIFY(!AppLocalizations::isSupported(QStringLiteral("nl")));
    try {
        AppLocalizations::lookupAppLocalizations({QStringLiteral("nl"), QStringLiteral("NL")});
        // Reached only if nothing was thrown; without it the test would pass in silence.
        QFAIL("a language without a catalog was looked up");
    } catch (const LanguageError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("nl_NL")), qPrintable(error.message()));
    }
}

void TestAppLocalizations::switchRetranslatesBoundTextsAtOnce()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { text: qsTrId(\"copyright_title\") }",
                      QUrl(QStringLiteral("inline.qml")));
    // Created before the catalog exists, so the binding has already been evaluated once and has to
    // be refreshed by the switches.
    std::unique_ptr<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));

    auto catalog = std::make_unique<AppLocalizations>();
    catalog->registerEngine(&engine);
    // An engine that goes away before the next switch must simply be forgotten.
    auto gone = std::make_unique<QQmlEngine>();
    catalog->registerEngine(gone.get());
    // Destroyed while still registered: a plain pointer kept by the catalog would dangle at the
    // first setLocale() below.
    gone.reset();

    QSignalSpy changed(catalog.get(), &AppLocalizations::localeChanged);
    catalog->setLocale(QStringLiteral("en"), QStringLiteral("US"));
    // Read right after the call with no event loop in between, so the binding must be updated
    // before setLocale() returns.
    QCOMPARE(view->property("text").toString(), QStringLiteral("Copyright"));
    catalog->setLocale(QStringLiteral("fr"), QStringLiteral("CA"));
    QCOMPARE(view->property("text").toString(), QStringLiteral("Droit de l'entreprise"));
    // Leaving the variant for its own language drops the variant's texts.
    catalog->setLocale(QStringLiteral("fr"), QStringLiteral("FR"));
    // If the fr_CA texts stayed installed on top, this would still read "Droit de l'entreprise".
    QCOMPARE(view->property("text").toString(), QStringLiteral("Droits d'auteur"));
    catalog->setLocale(QStringLiteral("ja"), QStringLiteral("JP"));
    QCOMPARE(view->property("text").toString(), QStringLiteral("著作権"));
    // One signal for each of the four switches, the first included.
    QCOMPARE(changed.count(), 4);

    // Its translators leave with the catalog object, none is left installed and dangling.
    catalog.reset();
    // With no translator left, qtTrId() falls back to the key.
    QCOMPARE(qtTrId("copyright_title"), QStringLiteral("copyright_title"));
}

// Brings up a GUI application where the GUI module is in use, which the Text item above needs.
QTEST_MAIN(TestAppLocalizations)
#include "test_app_localizations.moc"
