#include "core/bounded_json.h"

#include <QtTest>

using json = nlohmann::ordered_json;

Q_DECLARE_METATYPE(std::string)

// The fast readers stand in for the JSON parser on the store's texts, so each case is checked
// against what the parser itself makes of the same bytes.
class TestBoundedJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stringReadsAsTheParserReadsIt_data();
    void stringReadsAsTheParserReadsIt();
    void flatObjectsAndArrays_data();
    void flatObjectsAndArrays();
    void compactDocumentsAreTheParsers_data();
    void compactDocumentsAreTheParsers();
    void thriceEscapedTextInOnePass_data();
    void thriceEscapedTextInOnePass();
    void backslashesCountedBeforeAPlace_data();
    void backslashesCountedBeforeAPlace();
};

void TestBoundedJson::stringReadsAsTheParserReadsIt_data()
{
    // A literal's bytes, quotes included.
    QTest::addColumn<std::string>("literal");
    auto row = [](const char* name, std::string literal) { QTest::newRow(name) << literal; };
    row("plain", R"("plain text")");
    row("empty", R"("")");
    row("short escapes", R"("\" \\ \/ \b \f \n \r \t")");
    row("nested text", R"("{\"a\":\"b \\\"c\\\" \\\\ d\"}")");
    row("unicode escapes", R"("\u00e9\u00E9\u20ac \u0000 \u001f")");
    row("surrogate pair", R"("\ud83c\udfb5")");
    row("raw UTF-8 of every length",
        "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xEF\xBF\xBF \xF4\x8F\xBF\xBF\"");
    row("raw DEL", "\"a\x7F"
                   "b\"");
    row("lone high surrogate", R"("\ud83c x")");
    row("high surrogate before another escape", R"("\ud83c\n")");
    row("high surrogate before a high one", R"("\ud83c\ud83c")");
    row("lone low surrogate", R"("\udfb5")");
    row("short unicode escape", R"("\u12")");
    row("bad hex", R"("\u12g4")");
    row("unknown escape", R"("\x41")");
    row("backslash at the end", "\"abc\\");
    row("unterminated", "\"abc");
    row("raw line break", "\"a\nb\"");
    row("raw NUL", std::string("\"a\0b\"", 5));
    row("overlong two bytes", "\"\xC0\xAF\"");
    row("overlong three bytes", "\"\xE0\x80\xAF\"");
    row("encoded surrogate", "\"\xED\xA0\x80\"");
    row("beyond U+10FFFF", "\"\xF4\x90\x80\x80\"");
    row("lead byte F5", "\"\xF5\x80\x80\x80\"");
    row("lone continuation byte", "\"a\x80\"");
    row("sequence cut by the quote", "\"\xE2\x82\"");
    row("sequence cut by the end", "\"\xE2\x82");
    row("runs of backslashes", R"("\\\\\\\" \\\\\\\\ \\\\\\\\\\\\\\\\")");
    row("odd run before a letter", R"("\\\\\\\x")");
    row("odd run before the end", R"("a\\\\\\\")");
}

void TestBoundedJson::stringReadsAsTheParserReadsIt()
{
    QFETCH(std::string, literal);
    const json parsed = json::parse(literal, nullptr, false);
    std::string read = "kept:";
    const char* end = literal.data() + literal.size();
    const char* after = readJsonString(literal.data(), end, read);
    // Checking without unescaping takes and refuses exactly what reading does, wherever the
    // literal's bytes fall in the blocks the check takes at a time.
    QCOMPARE(skipJsonString(literal.data(), end), after);
    // With text after it, and ending where the text ends (its last bytes fewer than a block).
    for (const std::size_t padding : {150, 0}) {
        for (std::size_t shift = 1; shift < 140; ++shift) {
            const std::string shifted =
                '"' + std::string(shift, 'a') + literal.substr(1) + std::string(padding, 'z');
            const char* shiftedEnd = shifted.data() + shifted.size();
            const char* expected = after ? shifted.data() + (after - literal.data()) + shift : nullptr;
            std::string ignored;
            QCOMPARE(readJsonString(shifted.data(), shiftedEnd, ignored), expected);
            QCOMPARE(skipJsonString(shifted.data(), shiftedEnd), expected);
        }
    }
    if (parsed.is_discarded()) {
        QVERIFY2(after == nullptr, "accepted what the parser refuses");
        return;
    }
    QVERIFY2(after == end, "refused or cut short what the parser accepts");
    QCOMPARE(read, "kept:" + parsed.get<std::string>());
}

void TestBoundedJson::flatObjectsAndArrays_data()
{
    QTest::addColumn<std::string>("text");
    // Whether the fast reader takes it; what it gives must then be the parser's.
    QTest::addColumn<bool>("taken");
    QTest::newRow("object") << std::string(R"({"a":"x","b":"y \"z\""})") << true;
    QTest::newRow("empty object") << std::string("{}") << true;
    QTest::newRow("array") << std::string(R"(["x","","y\\"])") << true;
    QTest::newRow("empty array") << std::string("[]") << true;
    QTest::newRow("white space") << std::string(R"({ "a": "x" })") << false;
    QTest::newRow("value not a string") << std::string(R"({"a":"x","n":12})") << false;
    QTest::newRow("repeated key") << std::string(R"({"a":"x","a":"y"})") << false;
    QTest::newRow("item not a string") << std::string(R"(["x",null])") << false;
    QTest::newRow("text after the end") << std::string(R"({"a":"x"}x)") << false;
    QTest::newRow("trailing comma") << std::string(R"(["x",])") << false;
    QTest::newRow("cut short") << std::string(R"({"a":"x")") << false;
    QTest::newRow("bad string inside") << std::string("[\"\xC0\xAF\"]") << false;
}

void TestBoundedJson::flatObjectsAndArrays()
{
    QFETCH(std::string, text);
    QFETCH(bool, taken);
    const char* begin = text.data();
    const char* end = begin + text.size();
    const json parsed = json::parse(text, nullptr, false);
    if (text.front() == '{') {
        const auto members = readStringObject(begin, end);
        QCOMPARE(members.has_value(), taken);
        QCOMPARE(readStringObjectLiterals(begin, end).has_value(), taken);
        if (!members)
            return;
        json rebuilt = json::object();
        for (const auto& [key, value] : *members)
            rebuilt[key] = value;
        QCOMPARE(rebuilt.dump(), parsed.dump());
        // Kept as literals, the values are the text's own bytes and read as the same strings.
        const auto literals = readStringObjectLiterals(begin, end);
        QVERIFY(literals);
        QCOMPARE(literals->size(), members->size());
        for (std::size_t i = 0; i < members->size(); ++i) {
            const auto& [key, literal] = (*literals)[i];
            QCOMPARE(key, (*members)[i].first);
            QVERIFY(literal.data() >= begin && literal.data() + literal.size() <= end);
            QCOMPARE(json::parse(literal).get<std::string>(), (*members)[i].second);
        }
    } else {
        const auto items = readStringArray(begin, end);
        QCOMPARE(items.has_value(), taken);
        if (items)
            QCOMPARE(json(*items).dump(), parsed.dump());
    }
}

void TestBoundedJson::compactDocumentsAreTheParsers_data()
{
    QTest::addColumn<std::string>("text");
    // Whether the fast reader takes it; what it builds must then be the parser's document.
    QTest::addColumn<bool>("taken");
    auto row = [](const char* name, std::string text, bool taken) { QTest::newRow(name) << text << taken; };
    row("album-like",
        R"({"id":"a","n":12,"neg":-5,"f":1.5,"e":2E3,"t":true,"no":false,"z":null,)"
        R"("list":[1,"x",[],{}],"o":{"k":"v \"q\" \u00e9"}})",
        true);
    row("largest unsigned", "[18446744073709551615]", true);
    row("beyond unsigned", "[18446744073709551616]", true);
    row("smallest integer", "[-9223372036854775808]", true);
    row("beyond integer", "[-9223372036854775809]", true);
    row("zeros", "[-0,0,0.0,-0.0,0e0]", true);
    row("fractions", "[0.1,1.7976931348623157e308,5e-324,-2.5e+2]", true);
    row("nested 64", std::string(64, '[') + std::string(64, ']'), true);
    row("nested 65", std::string(65, '[') + std::string(65, ']'), false);
    row("white space", R"({"a": 1})", false);
    row("repeated key", R"({"a":1,"a":2})", false);
    row("leading zero", "[01]", false);
    row("bare point", "[1.]", false);
    row("point first", "[.5]", false);
    row("lone minus", "[-]", false);
    row("empty exponent", "[1e]", false);
    row("cut word", "[tru]", false);
    row("beyond double", "[1e400]", false);
    row("text after", "{}x", false);
    row("cut short", R"({"a":[1,2)", false);
    row("bad string", "[\"\xC0\xAF\"]", false);
    row("empty", "", false);
}

void TestBoundedJson::compactDocumentsAreTheParsers()
{
    QFETCH(std::string, text);
    QFETCH(bool, taken);
    const auto fast = readCompactJson(text.data(), text.data() + text.size());
    QCOMPARE(fast.has_value(), taken);
    const json parsed = parseBoundedJson(text);
    // What it leaves is the parser's, so the stored reading gives the parser's answer either way.
    QCOMPARE(parseStoredJson(text).dump(), parsed.dump());
    if (!fast)
        return;
    QVERIFY(!parsed.is_discarded());
    QCOMPARE(fast->dump(), parsed.dump());
    QCOMPARE(*fast, parsed);
}

QTEST_GUILESS_MAIN(TestBoundedJson)
// Text escaped three times, as the history's albums are stored, read in one pass gives what
// three readings give, or nothing (then the three readings are made).
void TestBoundedJson::thriceEscapedTextInOnePass_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<bool>("onePass");
    QTest::newRow("album text") << std::string(R"({"t":"a \"b\" \\ c\n","u":"\u00e9 x/y"})") << true;
    QTest::newRow("quotes and backslashes") << std::string(R"(" \ \" \\" ")") << true;
    QTest::newRow("backslash at the end") << std::string("abc\\") << true;
    QTest::newRow("non-ASCII") << std::string("Caf\xC3\xA9 \xF0\x9F\x8E\xB5") << true;
    QTest::newRow("empty") << std::string() << true;
    // Raw control characters become escapes at the first level: for the readings one by one.
    QTest::newRow("line break") << std::string("a\nb") << false;
    QTest::newRow("tab and DEL") << std::string("a\tb\x7f") << false;
}

void TestBoundedJson::thriceEscapedTextInOnePass()
{
    QFETCH(std::string, text);
    QFETCH(bool, onePass);
    auto inside = [](const std::string& t) {
        const std::string literal = json(t).dump();
        return literal.substr(1, literal.size() - 2);
    };
    const std::string stored = inside(inside(inside(text)));
    std::string out(stored.size(), '\0');
    const char* end = readThriceEscapedText(stored.data(), stored.data() + stored.size(), out.data());
    QCOMPARE(end != nullptr, onePass);
    if (end)
        QCOMPARE(std::string(static_cast<const char*>(out.data()), end), text);
    // What is not of the program's form is refused, as a reading level by level refuses it.
    for (const std::string bad : {std::string(R"(\\\")"), std::string(R"(a\\\\\\\)"), std::string("a\"b")})
        QVERIFY(!readThriceEscapedText(bad.data(), bad.data() + bad.size(), out.data()));
}

// Counted eight bytes at a time: runs shorter and longer than a word, ending at every place in
// one, and cut off by where the count may look back to.
void TestBoundedJson::backslashesCountedBeforeAPlace_data()
{
    QTest::addColumn<int>("lead");   // other bytes before the run
    QTest::addColumn<int>("run");    // backslashes right before the place
    QTest::addColumn<int>("behind"); // how far back the count may look (-1: to the text's start)
    for (const int run : {0, 1, 3, 7, 8, 9, 15, 16, 17, 23, 31})
        for (const int lead : {0, 1, 5, 8, 13})
            QTest::addRow("%d after %d", run, lead) << lead << run << -1;
    QTest::newRow("stop inside the run") << 4 << 19 << 11;
    QTest::newRow("stop at the run's start") << 6 << 16 << 16;
    QTest::newRow("stop at the place") << 3 << 9 << 0;
}

void TestBoundedJson::backslashesCountedBeforeAPlace()
{
    QFETCH(int, lead);
    QFETCH(int, run);
    QFETCH(int, behind);
    // A backslash before the lead too, which only a count that runs past the lead would take.
    const std::string text = "\\\\" + std::string(std::size_t(lead), 'x') + std::string(std::size_t(run), '\\') + "\"";
    const char* at = text.data() + text.size() - 1;
    const char* start = behind < 0 ? text.data() : at - behind;
    QCOMPARE(backslashesBefore(at, start), std::size_t(behind < 0 ? (lead == 0 ? run + 2 : run) : std::min(run, behind)));
}

#include "test_bounded_json.moc"
