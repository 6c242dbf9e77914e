#include "base/http/network_access.h"

#include <QNetworkRequest>
#include <QSet>
#include <QtTest>

// After an aborted reply, later requests to its server go to new connections by a name the
// certificate check treats as the host itself: the host's name in other letter cases.
class TestConnectionGenerations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesDifferOnlyInCase_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("forms"); // names besides Qt's own before they come round again
        QTest::newRow("host name") << "https://ab.io/f.flac" << 16;
        QTest::newRow("address") << "https://192.0.2.7/f.flac" << 1;
        QTest::newRow("plain http, port") << "http://ab:8080/f.flac" << 4;
    }

    void namesDifferOnlyInCase()
    {
        QFETCH(QString, url);
        QFETCH(int, forms);
        const QUrl address(url);
        const int before = retiredConnections(address);
        QNetworkRequest request(address);
        prepareConnection(request);
        const QString first = request.peerVerifyName();
        QSet<QString> seen{first};
        for (int i = 1; i <= forms; ++i) {
            retireConnections(address);
            prepareConnection(request);
            const QString name = request.peerVerifyName();
            QVERIFY2(!seen.contains(name), qPrintable(name));
            seen.insert(name);
            if (!name.isEmpty())
                QCOMPARE(name.compare(address.host(), Qt::CaseInsensitive), 0);
        }
        // All forms used: the next retirement comes back to the first name.
        retireConnections(address);
        prepareConnection(request);
        QCOMPARE(request.peerVerifyName(), first);
        QCOMPARE(retiredConnections(address), before + forms + 1);
    }

    void otherServersKeepTheirConnections()
    {
        const QUrl a("https://one.example/a"), b("https://one.example:8443/b"), c("https://two.example/c");
        QNetworkRequest rb(b), rc(c);
        prepareConnection(rb);
        prepareConnection(rc);
        retireConnections(a);
        QNetworkRequest ra(a);
        prepareConnection(ra);
        QVERIFY(!ra.peerVerifyName().isEmpty());
        QNetworkRequest rb2(b), rc2(c);
        prepareConnection(rb2);
        prepareConnection(rc2);
        QCOMPARE(rb2.peerVerifyName(), rb.peerVerifyName());
        QCOMPARE(rc2.peerVerifyName(), rc.peerVerifyName());
    }
};

QTEST_GUILESS_MAIN(TestConnectionGenerations)
#include "test_connection_generations.moc"
