// Sizes and speeds on screen follow the interface language: its decimal mark and its unit
// words, never the process's own locale.
#include "i18n/app_localizations.h"
#include "views/common/size_text.h"
#include "views/downloads/progress_text.h"

#include <QtTest>

class TestSizeText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fixes the process locale to one with a decimal point, so a formatter that used it would fail
    // the French, German and Portuguese rows, which expect a comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void followsTheInterfaceLanguage_data();
    void followsTheInterfaceLanguage();
};

// Units step by 1024: 112660 / 1024 = 110.019, shown as 110.02, and 987955 / 1024 = 964.7998,
// shown as 964.8.
void TestSizeText::followsTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("size");     // of 112660 bytes
    QTest::addColumn<QString>("small");    // of 500 bytes
    QTest::addColumn<QString>("speed");    // of 987955 bytes a second
    QTest::addColumn<QString>("progress"); // 5 MiB of 48 MiB
    QTest::newRow("en") << "en"
                        << "US"
                        << "110.02 KB"
                        << "500 B"
                        << "964.8 KB/s"
                        << "5.0 / 48.0 MB";
    QTest::newRow("fr") << "fr"
                        << "FR"
                        << "110,02 Ko"
                        << "500 o"
                        << "964,8 Ko/s"
                        << "5,0 / 48,0 Mo";
    // Same texts as for France: the country does not change the mark or the unit words.
    QTest::newRow("fr_CA") << "fr"
                           << "CA"
                           << "110,02 Ko"
                           << "500 o"
                           << "964,8 Ko/s"
                           << "5,0 / 48,0 Mo";
    QTest::newRow("de") << "de"
                        << "DE"
                        << "110,02 KB"
                        << "500 B"
                        << "964,8 KB/s"
                        << "5,0 / 48,0 MB";
    // Japanese keeps the point, so a comma must not be given to every language but English.
    QTest::newRow("ja") << "ja"
                        << "JP"
                        << "110.02 KB"
                        << "500 B"
                        << "964.8 KB/s"
                        << "5.0 / 48.0 MB";
    QTest::newRow("pt") << "pt"
                        << "BR"
                        << "110,02 KB"
                        << "500 B"
                        << "964,8 KB/s"
                        << "5,0 / 48,0 MB";
}

void TestSizeText::followsTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    QFETCH(QString, size);
    QFETCH(QString, small);
    QFETCH(QString, speed);
    QFETCH(QString, progress);
    AppLocalizations catalog;
    // The formatters below take no language argument, so the catalog must be set up before they
    // are called.
    catalog.setLocale(language, country);
    QCOMPARE(SizeText::stored(QStringLiteral("112660")), size);
    QCOMPARE(SizeText::bytes(500), small);
    QCOMPARE(SizeText::speed(987955), speed);
    // 5 * 1048576 bytes is exactly 5 MiB, yet one decimal stays, unlike in SizeText::bytes(), and
    // the unit is written once, after the total.
    QCOMPARE(ProgressText::doneOfTotal(5 * 1048576, 48 * 1048576), progress);
    // A whole number of the unit has no decimals; what is no byte count stays a dash.
    QVERIFY(SizeText::bytes(3 * 1048576).startsWith(QStringLiteral("3 ")));
    QCOMPARE(SizeText::stored(QStringLiteral("-")), QStringLiteral("-"));
    // A leading blank makes the text no byte count, although QString::toLongLong() would skip it
    // and read 12.
    QCOMPARE(SizeText::stored(QStringLiteral(" 12")), QStringLiteral("-"));
    // No speed gives an empty text, so neither a zero nor a unit appears.
    QCOMPARE(SizeText::speed(0), QString());
}

QTEST_GUILESS_MAIN(TestSizeText)
#include "test_size_text.moc"
