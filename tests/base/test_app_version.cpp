/*
 * Checks that the version text equals the one expected of the build, and that it is the version, a
 * plus sign and a non-empty build number.
 */
#include "base/config/app_config.h"

#include <QtTest>

class TestAppVersion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The build's version and build number reach the program: "1.2.3+45".
    void versionTextCarriesTheBuildNumber()
    {
        QCOMPARE(appVersionText(), QStringLiteral(EXPECTED_VERSION_TEXT));
        QVERIFY(appVersionText().startsWith(appVersion() + "+"));
        QVERIFY(!appBuildNumber().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppVersion)
#include "test_app_version.moc"
