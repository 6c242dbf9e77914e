/*
 * Checks the JSON helpers that escape text and read a document's items. Escaping is compared with
 * what the nlohmann serialiser gives when applied one to three times. The readers hand items to a
 * callback in vectors, so the tests pass either a callback that records the items or one that only
 * notes that it was called. A refusal must both return false and leave the callback uncalled. The
 * bounded parser is tried on both sides of its nesting limit.
 */
#include "base/bounded_json.h"
#include "base/json_text.h"

#include <QtTest>

using json = nlohmann::ordered_json;

class TestJsonText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The store's bytes must be the serialiser's, or what users have on disk would drift.
    void escapingIsTheSerialisers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << QByteArray("abc def");
        QTest::newRow("quotes and backslashes") << QByteArray("say \"hi\" \\ C:\\Music\\");
        QTest::newRow("short escapes") << QByteArray("a\bb\fc\nd\re\tf");
        QTest::newRow("other control characters") << QByteArray("\x01\x1f\x7f", 3);
        QTest::newRow("UTF-8 stays as it is") << QByteArray("Caf\xC3\xA9 \xF0\x9F\x8E\xB5 \xE6\x97\xA5");
        QTest::newRow("nested JSON") << QByteArray("{\"a\":\"[\\\"x\\\\\\\"y\\\"]\"}");
        QTest::newRow("empty") << QByteArray();
    }
    void escapingIsTheSerialisers()
    {
        QFETCH(QByteArray, text);
        std::string expected = text.toStdString();
        for (int level = 1; level <= 3; ++level) {
            // Each round escapes the previous round's result again and takes off the quotes that
            // dump() puts around it. A quote mark has one backslash before it at level 1, three at
            // level 2 and seven at level 3, since the backslashes are doubled and the quote gets
            // one more.
            expected = json(expected).dump();
            expected = expected.substr(1, expected.size() - 2);
            QCOMPARE(QByteArray::fromStdString(jsonEscaped(text.toStdString(), level)),
                     QByteArray::fromStdString(expected));
        }
    }

    void readsObjectsAndArrays_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("object");
        QTest::addColumn<QStringList>("items"); // "key=value" or "key:json" for values that are not strings
        QTest::newRow("object of strings") << QByteArray("{\"a\":\"x\\\"y\",\"b\":\"\\u00e9\"}") << true
                                           << QStringList{"a=x\"y", "b=\xC3\xA9"};
        // White space between tokens is dropped from a value kept as JSON, while 12.0 keeps its
        // fraction and does not become 12.
        QTest::newRow("other values kept as JSON")
            << QByteArray(" { \"n\" : 12.0 , \"o\" : {\"k\":[1, null]} } ") << true
            << QStringList{"n:12.0", "o:{\"k\":[1,null]}"};
        // Array items have an empty key, so their entries start with the sign itself; null is not
        // a string and takes the colon.
        QTest::newRow("array") << QByteArray("[\"a\",null,\"b\"]") << false
                               << QStringList{"=a", ":null", "=b"};
        QTest::newRow("empty object") << QByteArray("{}") << true << QStringList{};
    }
    void readsObjectsAndArrays()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, object);
        QFETCH(QStringList, items);
        QStringList got;
        auto collect = [&got](std::vector<JsonItem>& read) {
            for (const JsonItem& item : read)
                got << QString::fromUtf8(item.key.data(), qsizetype(item.key.size())) +
                           (item.isString ? "=" : ":") +
                           QString::fromUtf8(item.text.data(), qsizetype(item.text.size()));
        };
        const std::string padded = paddedCopy(text.toStdString());
        QVERIFY(object ? readJsonObject(padded, collect) : readJsonArray(padded, collect));
        QCOMPARE(got, items);
        // The other kind is refused without a call.
        bool called = false;
        auto mark = [&called](std::vector<JsonItem>&) { called = true; };
        QVERIFY(!(object ? readJsonArray(padded, mark) : readJsonObject(padded, mark)));
        QVERIFY(!called);
    }

    void refusesWhatIsNotJson_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("cut") << QByteArray("{\"a\":\"x");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"a\":\"\xC3\x28\"}");
        QTest::newRow("lone surrogate") << QByteArray("{\"a\":\"\\ud800\"}");
        QTest::newRow("raw control character") << QByteArray("{\"a\":\"\x01\"}");
        // Valid JSON, yet refused, because the top level is not an object.
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("empty") << QByteArray("");
        // The object itself is well formed, so a reader that gave out items before checking what
        // follows it would fail here.
        QTest::newRow("trailing text") << QByteArray("{\"a\":\"x\"} x");
    }
    void refusesWhatIsNotJson()
    {
        QFETCH(QByteArray, text);
        bool called = false;
        QVERIFY(!readJsonObject(paddedCopy(text.toStdString()),
                                [&called](std::vector<JsonItem>&) { called = true; }));
        QVERIFY(!called);
    }

    // Deep nesting would overflow the stack when the parsed value is serialised or compared.
    void nestingIsBounded()
    {
        // One level past the limit is discarded and the limit itself still parses, so the bound is
        // inclusive.
        const std::string deep =
            std::string(kMaxJsonNesting + 1, '[') + std::string(kMaxJsonNesting + 1, ']');
        QVERIFY(parseBoundedJson(deep).is_discarded());
        const std::string within = std::string(kMaxJsonNesting, '[') + std::string(kMaxJsonNesting, ']');
        QVERIFY(!parseBoundedJson(within).is_discarded());
        QVERIFY(jsonNestingWithin("[\"[[[[[[[[\"]", "[\"[[[[[[[[\"]" + 12, 1));
    }
};

QTEST_APPLESS_MAIN(TestJsonText)
#include "test_json_text.moc"
