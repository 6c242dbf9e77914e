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
    const SupportedLocale locale = AppLocalizations::resolve(language, country);
    QCOMPARE(locale.languageCode + '_' + locale.countryCode, resolved);

    catalog.setLocale(language, country);
    QCOMPARE(catalog.languageCode() + '_' + catalog.countryCode(), resolved);
    QCOMPARE(qtTrId(key.constData()), text);
}

void TestAppLocalizations::catalogsOfUnknownLanguageAreRefused()
{
    QVERIFY(!AppLocalizations::isSupported(QStringLiteral("nl")));
    try {
        AppLocalizations::lookupAppLocalizations({QStringLiteral("nl"), QStringLiteral("NL")});
        QFAIL("a language without a catalog was looked up");
    } catch (const LanguageError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("nl_NL")), qPrintable(error.message()));
    }
}

void TestAppLocalizations::switchRetranslatesBoundTextsAtOnce()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { text: qsTrId(\"home_dl_queue_title\") }",
                      QUrl(QStringLiteral("inline.qml")));
    std::unique_ptr<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));

    auto catalog = std::make_unique<AppLocalizations>();
    catalog->registerEngine(&engine);
    // An engine that goes away before the next switch must simply be forgotten.
    auto gone = std::make_unique<QQmlEngine>();
    catalog->registerEngine(gone.get());
    gone.reset();

    QSignalSpy changed(catalog.get(), &AppLocalizations::localeChanged);
    catalog->setLocale(QStringLiteral("en"), QStringLiteral("US"));
    QCOMPARE(view->property("text").toString(), QStringLiteral("Download Queue"));
    QCOMPARE(changed.count(), 1);

    // Its translators leave with the catalog object, none is left installed and dangling.
    catalog.reset();
    QCOMPARE(qtTrId("home_dl_queue_title"), QStringLiteral("home_dl_queue_title"));
}

QTEST_MAIN(TestAppLocalizations)
#include "test_app_localizations.moc"
