/*
 * Checks how version texts are parsed, printed and ordered. Both tests are table-driven: each row
 * goes through SemanticVersion::parse(), and the result is then either compared with a second
 * version or turned back into text. The tables also fix where the class is more lenient than the
 * Semantic Versioning standard, such as short versions, leading zeros and a fourth number.
 */
#include "services/update/semantic_version.h"

#include <QtTest>

class TestSemanticVersion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void order_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("expected"); // sign of left <=> right

        QTest::newRow("minor numerically") << "1.10.0"
                                           << "1.9.3" << 1;
        QTest::newRow("release over pre-release") << "2.0.0"
                                                  << "2.0.0-beta" << 1;
        QTest::newRow("numeric identifiers numerically") << "2.0.0-beta.10"
                                                         << "2.0.0-beta.2" << 1;
        // The extra identifier decides nothing here, whereas the Semantic Versioning standard
        // ranks the longer list higher. Equal therefore does not mean that the texts are the same.
        QTest::newRow("shorter list equals longer") << "2.0.0-beta"
                                                    << "2.0.0-beta.1" << 0;
        QTest::newRow("build text ignored") << "1.2.3+7"
                                            << "1.2.3" << 0;
        QTest::newRow("build texts differ") << "1.2.3+a"
                                            << "1.2.3+b.9" << 0;
        QTest::newRow("missing parts are 0") << "1.3"
                                             << "1.2.9" << 1;
        QTest::newRow("one number") << "2"
                                    << "2.0.0" << 0;
        QTest::newRow("fourth number ignored") << "1.2.3.9"
                                               << "1.2.3" << 0;
        QTest::newRow("major first") << "2.0.0"
                                     << "1.99.99" << 1;
        QTest::newRow("patch") << "1.2.3"
                               << "1.2.4" << -1;
        QTest::newRow("numeric below alphanumeric") << "1.0.0-1"
                                                    << "1.0.0-alpha" << -1;
        // The comparison is case-sensitive: 'B' is 66 and 'a' is 97, so Beta comes before alpha.
        QTest::newRow("texts by character code") << "1.0.0-Beta"
                                                 << "1.0.0-alpha" << -1;
        QTest::newRow("texts") << "1.0.0-alpha"
                               << "1.0.0-beta" << -1;
        QTest::newRow("leading zeros") << "01.002.3"
                                       << "1.2.3" << 0;
        // These identifiers exceed the 64-bit maximum of about 1.8e19 and differ only in the last
        // digit. Converting them to an integer or a double would lose that difference.
        QTest::newRow("numbers beyond 64 bits in identifiers") << "1.0.0-99999999999999999999999"
                                                               << "1.0.0-99999999999999999999998" << 1;
    }
    void order()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, expected);
        const auto a = SemanticVersion::parse(left);
        const auto b = SemanticVersion::parse(right);
        // Stops the test before the dereferences below when either text was refused.
        QVERIFY2(a && b, "both must parse");
        const auto c = *a <=> *b;
        const int sign = c < 0 ? -1 : c > 0 ? 1 : 0;
        QCOMPARE(sign, expected);
        // Swapping the operands must flip the sign; 1 becomes -1, and 0 stays 0.
        const auto reverse = *b <=> *a;
        QCOMPARE(reverse < 0 ? -1 : reverse > 0 ? 1 : 0, -expected);
        QCOMPARE(*a > *b, expected > 0);
        // C++ does not derive == from <=>, so equality needs its own check that it ignores the
        // same things, such as the build text.
        QCOMPARE(*a == *b, expected == 0);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // toString(), or empty when invalid

        // The build text plays no part in ordering, but it has to survive parsing and printing.
        QTest::newRow("full") << "1.2.3-rc.1+build.5"
                              << "1.2.3-rc.1+build.5";
        QTest::newRow("short") << "1.3"
                               << "1.3.0";
        // Only the first hyphen separates the pre-release; later ones belong to the identifier.
        QTest::newRow("hyphen in identifier") << "1.0.0-x-y"
                                              << "1.0.0-x-y";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("leading blank") << " 1.2.3"
                                       << "";
        // Guards the end of the match: in a regular expression a plain $ also matches just before
        // a final newline.
        QTest::newRow("trailing newline") << "1.2.3\n"
                                          << "";
        QTest::newRow("letters") << "v1.2.3"
                                 << "";
        QTest::newRow("empty identifier") << "1.2.3-beta..1"
                                          << "";
        QTest::newRow("empty pre-release") << "1.2.3-"
                                           << "";
        QTest::newRow("empty build") << "1.2.3+"
                                     << "";
        QTest::newRow("bad build character") << "1.2.3+a_b"
                                             << "";
        QTest::newRow("trailing dot") << "1.2."
                                      << "";
        // A main number that does not fit makes the whole text invalid instead of wrapping round.
        // Numeric pre-release identifiers have no such limit, as the ordering table shows.
        QTest::newRow("number too large") << "99999999999999999999999.0.0"
                                          << "";
        QTest::newRow("not a number") << "1.x.3"
                                      << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto v = SemanticVersion::parse(text);
        // An empty expectation stands for a refused text, which is unambiguous because a parsed
        // version prints at least its three numbers.
        QCOMPARE(v.has_value(), !expected.isEmpty());
        if (v)
            QCOMPARE(v->toString(), expected);
    }
};

QTEST_GUILESS_MAIN(TestSemanticVersion)
#include "test_semantic_version.moc"
