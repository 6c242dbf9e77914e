/*
 * Parses the Qt Linguist .ts files under src/i18n into maps from message key to text, and holds
 * them against the English catalog, the keys found in the program's code and the .qm files built
 * into the resources. Each test reads the catalogs it needs afresh from disk, so the tests share
 * only the constant tables of allowed exceptions. Languages must carry the full English key set,
 * while variants such as fr_CA may carry a part of it. Text checks use the source files; plural
 * choice and filled-in values are checked through QTranslator, as the running program would see
 * them.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

// Checks the message catalogs against each other and against the code that shows them.
namespace {

// One message element of a .ts file. A text without a count fills translation and leaves forms
// empty, and the tests use that emptiness to tell the two kinds apart.
struct Message
{
    QString source;
    QString translation; // of a text with a count: its last (plural) form
    QString type;        // "unfinished", "vanished", ... for a message nobody finished
    QStringList forms;   // one per plural form of the language, for a text with a count
};

struct Catalog
{
    QString name; // "de", "fr_CA", ...
    QMap<QString, Message> messages;
    QString error; // a file that cannot be read or parsed
    bool isVariant() const { return name.contains('_'); }
};

// ZAVRO_SOURCE_DIR has to be defined by the build as a quoted string, since QStringLiteral accepts
// only a literal. The tests read the source tree through it, so they need that tree at run time.
const QString kSourceDir = QStringLiteral(ZAVRO_SOURCE_DIR);

// Reads one .ts file in a single forward pass. The id and numerus flag of the latest message
// element apply to the source, translation and numerusform elements that follow, so the order of
// elements in the file matters. A failure is reported in the error field, together with whatever
// was read before it.
Catalog readCatalog(const QString& path)
{
    Catalog catalog;
    // The name is set before the file is opened, so even an unreadable file is reported under its
    // own name: zavro_fr_CA.ts gives the base name zavro_fr_CA, and without the six characters of
    // the prefix, fr_CA.
    catalog.name = QFileInfo(path).completeBaseName().mid(QStringLiteral("zavro_").size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        catalog.error = file.errorString();
        return catalog;
    }
    QXmlStreamReader xml(&file);
    QString id;
    bool numerus = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("message")) {
            id = xml.attributes().value("id").toString();
            // Starts from an empty record, so a second message with the same id replaces the first
            // instead of adding its plural forms to it.
            catalog.messages[id] = {};
            numerus = xml.attributes().value("numerus") == QLatin1String("yes");
        } else if (xml.name() == QLatin1String("source")) {
            catalog.messages[id].source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute must be read first, because readElementText moves the reader on to the
            // closing tag.
            catalog.messages[id].type = xml.attributes().value("type").toString();
            // With a count, the translation element holds numerusform children, and
            // readElementText raises an error on child elements by default. The loop therefore
            // walks on into the children and leaves the text to the numerusform branch.
            if (!numerus)
                catalog.messages[id].translation = xml.readElementText();
        } else if (xml.name() == QLatin1String("numerusform")) {
            catalog.messages[id].forms << xml.readElementText();
            // Overwritten at each form, so the last one stays: for English, the plural after the
            // singular.
            catalog.messages[id].translation = catalog.messages[id].forms.last();
        }
    }
    // The loop also ends on malformed XML, because atEnd is true after an error. Only this check
    // tells a broken file from a finished one.
    if (xml.hasError())
        catalog.error = xml.errorString();
    return catalog;
}

// Maps each catalog name to its parsed file. A file that failed to parse is kept with its error
// set, so that everyCatalogHasEveryKeyFinished can fail on it rather than have it vanish from the
// set.
QMap<QString, Catalog> sourceCatalogs()
{
    QMap<QString, Catalog> catalogs;
    const QDir dir(kSourceDir + QStringLiteral("/src/i18n"));
    for (const QString& file : dir.entryList({QStringLiteral("zavro_*.ts")}, QDir::Files)) {
        Catalog catalog = readCatalog(dir.filePath(file));
        catalogs.insert(catalog.name, catalog);
    }
    return catalogs;
}

// Every key named in the program's code. A key chosen at run time must still appear literally,
// marked with QT_TRID_NOOP, or it counts as unused.
QSet<QString> keysUsedInCode()
{
    // A plain text match, not a parse of the code. It takes either kind of quote, for QML and
    // JavaScript, and allows line breaks around the bracket. A key held in a variable does not
    // match, nor does a literal with a character outside the class, such as a hyphen.
    static const QRegularExpression call(
        QStringLiteral("(?:qsTrId|qtTrId|QT_TRID_NOOP)\\s*\\(\\s*[\"']([A-Za-z0-9_.]+)[\"']"));
    QSet<QString> keys;
    QDirIterator it(
        kSourceDir + QStringLiteral("/src"),
        {QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(text); match.hasNext();)
            keys.insert(match.next().captured(1));
    }
    return keys;
}

// Keys of the awaiting, downloads and settings screens, which are still placeholders; each
// list comes from what that screen shows.
const QSet<QString> kReservedForLaterScreens = {
    // settings: the proxy fields of the settings record, which no screen shows yet
    "settings_network_proxy_host",
    "settings_network_proxy_password",
    "settings_network_proxy_port",
    "settings_network_proxy_username",
};

// Texts that are rightly the same as the English ones.
const QSet<QString> kSameEverywhere = {"branding_title", "disc_label",  "format_aac",
                                       "format_aif",     "format_alac", "format_mp3",
                                       "format_wav",     "format_wma",  "copyright"};
// Unit abbreviations most languages share with English.
const QSet<QString> kUnitWords = {"unit_b",  "unit_kb", "unit_mb",        "unit_gb",
                                  "unit_tb", "unit_pb", "unit_per_second"};
// Looked up by the full catalog name, so a variant does not inherit the list of its language:
// fr_CA would need an entry of its own. English is absent because textsAreTranslated skips it.
const QMap<QString, QSet<QString>> kSameAsEnglish = {
    {"de",
     {"settings_bandwidth_unit", "home_grid_format", "home_grid_status", "home_grid_tracks", "ok",
      "settings_download", "settings_download_link", "settings_network_proxy_host",
      "settings_network_proxy_port", "settings_system", "toast_albums_added_info", "version_title"}},
    {"es",
     {"settings_bandwidth_unit", "settings_network_proxy_host", "state_error", "duration_hours",
      "duration_minutes", "duration_seconds"}},
    {"fr",
     {"home_grid_format", "ok", "settings_application", "settings_network_proxy_port", "version_title",
      "duration_hours", "duration_minutes", "duration_seconds"}},
    {"it",
     {"settings_bandwidth_unit", "copyright_title", "ok", "settings_download", "settings_download_link",
      "settings_network_proxy_host", "settings_network_proxy_password", "duration_hours", "duration_minutes",
      "duration_seconds"}},
    {"ja", {"settings_bandwidth_unit", "ok"}},
    {"pt",
     {"settings_bandwidth_unit", "home_grid_status", "ok", "settings_download", "settings_download_link",
      "settings_network_proxy_host", "duration_hours", "duration_minutes", "duration_seconds"}},
};

// The path of the legal notice and the country of the copyright line per catalog.
const QMap<QString, QStringList> kLegalPathAndCountry = {
    {"en", {"/us-en/legal/mentions", "France"}},  {"de", {"/store-router/legal/mentions", "Frankreich"}},
    {"es", {"/es-es/legal/mentions", "Francia"}}, {"fr", {"/fr-fr/legal/mentions", "France"}},
    {"it", {"/it-it/legal/mentions", "Francia"}}, {"ja", {"/jp-ja/legal/mentions", "フランス"}},
    {"pt", {"/pt-pt/legal/mentions", "França"}},
};

} // namespace

// Qt Test runs the private slots in the order declared. A failed check leaves its function at
// once, so a run shows the first fault of each test and not the later ones.
class TestCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCatalogHasEveryKeyFinished();
    void compiledCatalogsAnswerEveryKey();
    void textsAreTranslated();
    void japaneseUsesItsOwnPunctuation();
    void codeAndCatalogNameTheSameKeys();
    void textsWithACountHaveEveryPluralForm();
    // Found by its name: Qt Test calls the slot with the _data suffix first, then runs its partner
    // once per row.
    void pluralFormsFollowTheLanguage_data();
    void pluralFormsFollowTheLanguage();
};

void TestCatalog::everyCatalogHasEveryKeyFinished()
{
    const auto catalogs = sourceCatalogs();
    // Needed before the lookup below: on a const map, a missing key yields an empty Catalog, not a
    // failure.
    QVERIFY(catalogs.contains("en"));
    const Catalog& english = catalogs["en"];
    // A floor against an empty success. If nothing were parsed, the comparisons below would match
    // empty lists with each other and pass.
    QVERIFY(english.messages.size() >= 100);

    for (const Catalog& catalog : catalogs) {
        QVERIFY2(catalog.error.isEmpty(), qPrintable(catalog.name + ": " + catalog.error));
        const QStringList keys = catalog.messages.keys();
        if (catalog.isVariant()) {
            // A variant overrides a few texts of its language, which must exist.
            const QString language = catalog.name.section('_', 0, 0);
            QVERIFY2(catalogs.contains(language), qPrintable(catalog.name));
            QVERIFY2(!keys.isEmpty(), qPrintable(catalog.name));
            for (const QString& key : keys)
                QVERIFY2(english.messages.contains(key), qPrintable(catalog.name + ": unknown key " + key));
        } else {
            // QMap returns its keys sorted, so comparing the two lists compares the sets of keys
            // whatever the order in the files.
            QCOMPARE(keys, english.messages.keys());
        }
        for (const QString& key : keys) {
            const Message& message = catalog.messages[key];
            const QString where = catalog.name + ": " + key;
            QVERIFY2(message.type.isEmpty(), qPrintable(where + " is " + message.type));
            QVERIFY2(!message.translation.trimmed().isEmpty(), qPrintable(where + " is empty"));
            // The English text beside each translation is the current one, or translators work
            // from a stale text.
            QVERIFY2(message.source == english.messages[key].translation,
                     qPrintable(where + ": stale source"));
        }
    }
}

void TestCatalog::compiledCatalogsAnswerEveryKey()
{
    // Loads each compiled catalog directly, without installing it, and asks it for every key its
    // source file has. This catches a .qm that is absent from the resources or older than its .ts
    // file.
    for (const Catalog& catalog : sourceCatalogs()) {
        QTranslator translator;
        QVERIFY2(translator.load(":/i18n/zavro_" + catalog.name + ".qm"), qPrintable(catalog.name));
        for (auto it = catalog.messages.begin(); it != catalog.messages.end(); ++it) {
            // A text with a count is asked for its plural form, which every language has.
            const QString compiled = translator.translate(nullptr, it.key().toUtf8().constData(), nullptr,
                                                          it->forms.isEmpty() ? -1 : 5);
            const QString where = catalog.name + ": " + it.key();
            // The marker is replaced during the build, so the compiled text cannot equal the
            // source text. What can be checked is that something came out and no @ is left. Other
            // texts must match exactly, including %n, which QTranslator itself does not fill in.
            if (it->translation.contains("@ZAVRO_")) {
                QVERIFY2(!compiled.isEmpty() && !compiled.contains('@'), qPrintable(where + ": " + compiled));
            } else {
                QVERIFY2(compiled == it->translation, qPrintable(where + ": " + compiled));
            }
        }
        // A variant uses the row of its language, so fr_CA is measured by fr. A language without a
        // row gives an empty list, and value() then returns an empty string instead of reading out
        // of range.
        const auto expected =
            kLegalPathAndCountry.value(catalog.isVariant() ? catalog.name.section('_', 0, 0) : catalog.name);
        // A variant may leave this key out, so it is checked only where present. StrictMode
        // rejects a malformed address that the default mode would quietly repair.
        if (catalog.messages.contains("legal_url")) {
            const QUrl url(translator.translate(nullptr, "legal_url"), QUrl::StrictMode);
            QVERIFY2(url.isValid() && (url.scheme() == "https" || url.scheme() == "http") &&
                         !url.host().isEmpty(),
                     qPrintable(catalog.name + ": " + url.toString()));
            QCOMPARE(url.path(), expected.value(0));
        }
        if (catalog.messages.contains("copyright")) {
            const QString line = translator.translate(nullptr, "copyright");
            QVERIFY2(line.startsWith("© 2023 ") && line.endsWith(", " + expected.value(1)),
                     qPrintable(catalog.name + ": " + line));
        }
    }
}

void TestCatalog::textsAreTranslated()
{
    const auto catalogs = sourceCatalogs();
    for (const Catalog& catalog : catalogs) {
        // English texts equal their source by rule, so the comparison below would flag nearly all
        // of them.
        if (catalog.name == "en" || catalog.name.startsWith("en_"))
            continue;
        const QSet<QString> allowed = kSameEverywhere + kUnitWords + kSameAsEnglish.value(catalog.name);
        for (auto it = catalog.messages.begin(); it != catalog.messages.end(); ++it) {
            if (it->translation == it->source)
                QVERIFY2(allowed.contains(it.key()), qPrintable(catalog.name + ": " + it.key() +
                                                                " is still English: " + it->translation));
        }
    }
    for (const QString& key : kSameEverywhere) {
        const QString english = catalogs["en"].messages[key].translation;
        // Variants are left out because they may lack the key; the empty text returned for it
        // would fail the prefix check.
        for (const Catalog& catalog : catalogs)
            if (!catalog.isVariant())
                QVERIFY2(catalog.messages[key].translation.startsWith(english.section(',', 0, 0)),
                         qPrintable(catalog.name + ": " + key));
    }
}

void TestCatalog::japaneseUsesItsOwnPunctuation()
{
    const auto catalogs = sourceCatalogs();
    if (!catalogs.contains("ja"))
        QSKIP("no Japanese catalog yet");
    // Kana, kanji and the long-vowel mark; a blank or a Latin mark beside them is a fault.
    static const QRegularExpression latinMarkAfterJapanese(
        QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}][,.!?:;()]"));
    // The class also takes in CJK punctuation and full-width forms, so a blank after a Japanese
    // comma is caught too. Both neighbours must be Japanese: a blank between a kanji and a Latin
    // word such as MP3 passes.
    static const QRegularExpression blankBetweenJapanese(
        QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}] "
                       "+[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{3000}-\\x{303F}\\x{FF00}-\\x{FFEF}]"));
    const Catalog japanese = catalogs.value("ja");
    for (auto it = japanese.messages.begin(); it != japanese.messages.end(); ++it) {
        QVERIFY2(!latinMarkAfterJapanese.match(it->translation).hasMatch(),
                 qPrintable(it.key() + ": " + it->translation));
        QVERIFY2(!blankBetweenJapanese.match(it->translation).hasMatch(),
                 qPrintable(it.key() + ": " + it->translation));
    }
}

void TestCatalog::codeAndCatalogNameTheSameKeys()
{
    const QSet<QString> catalogKeys = [] {
        // The list is kept in a variable because both iterators must come from the same list; two
        // calls to keys() would give two.
        const auto keys = sourceCatalogs()["en"].messages.keys();
        return QSet<QString>(keys.begin(), keys.end());
    }();
    const QSet<QString> used = keysUsedInCode();

    QStringList missing = (used - catalogKeys).values();
    // A QSet has no fixed order, so sorting keeps the failure message the same from run to run.
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable("used in code, not in the catalog: " + missing.join(", ")));

    QStringList unused = (catalogKeys - used - kReservedForLaterScreens).values();
    unused.sort();
    QVERIFY2(unused.isEmpty(), qPrintable("in the catalog, used nowhere: " + unused.join(", ")));

    QStringList stale = (kReservedForLaterScreens - catalogKeys).values();
    stale.sort();
    QVERIFY2(stale.isEmpty(), qPrintable("reserved but not in the catalog: " + stale.join(", ")));

    // A screen that starts using a reserved key takes it off the list, so the list stays the
    // set of texts still waiting for their screen.
    QStringList taken = (kReservedForLaterScreens & used).values();
    taken.sort();
    QVERIFY2(taken.isEmpty(), qPrintable("reserved but used: " + taken.join(", ")));
}

// Every text that carries a count takes it as %n with the plural forms of each language
// (Japanese has one, the others two), so no language reads "1 products".
void TestCatalog::textsWithACountHaveEveryPluralForm()
{
    // English decides which texts carry a count, by %n in the source, and every catalog is then
    // held to that list.
    const auto catalogs = sourceCatalogs();
    const Catalog& english = catalogs["en"];
    QStringList counted;
    for (auto it = english.messages.begin(); it != english.messages.end(); ++it) {
        if (it->source.contains("%n"))
            counted << it.key();
    }
    // Two known keys show that the search for %n found something; with an empty list the loop
    // below could pass on catalogs that have no forms at all.
    QVERIFY(counted.contains("toast_albums_added"));
    QVERIFY(counted.contains("progress_albums_done"));
    for (const Catalog& catalog : catalogs) {
        const int forms = catalog.name.startsWith("ja") ? 1 : 2;
        for (auto it = catalog.messages.begin(); it != catalog.messages.end(); ++it) {
            const QString where = catalog.name + ": " + it.key();
            // Works both ways: a counted text without forms fails, and so does a text with forms
            // whose English source has no %n.
            QCOMPARE(!it->forms.isEmpty(), counted.contains(it.key()));
            if (it->forms.isEmpty())
                continue;
            QVERIFY2(it->forms.size() == forms, qPrintable(where));
            // The singular needs %n as well, since it is not only for 1: French uses it for 0, and
            // a fixed digit would show the wrong number.
            for (const QString& form : it->forms)
                QVERIFY2(form.contains("%n"), qPrintable(where + ": " + form));
        }
    }
}

void TestCatalog::pluralFormsFollowTheLanguage_data()
{
    // Column names and types must match the QFETCH lines of the test that reads these rows.
    QTest::addColumn<QString>("catalog");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en 1") << "en" << 1 << "1 product added";
    QTest::newRow("en 2") << "en" << 2 << "2 products added";
    // English takes the plural for 0, unlike French below.
    QTest::newRow("en 0") << "en" << 0 << "0 products added";
    // French takes the singular for 0 as for 1.
    QTest::newRow("fr 0") << "fr" << 0 << "0 produit ajouté";
    QTest::newRow("fr 1") << "fr" << 1 << "1 produit ajouté";
    QTest::newRow("fr 2") << "fr" << 2 << "2 produits ajoutés";
    QTest::newRow("de 1") << "de" << 1 << "1 Produkt hinzugefügt";
    QTest::newRow("de 0") << "de" << 0 << "0 Produkte hinzugefügt";
    // Japanese has a single form, so 1 and 2 differ only in the number.
    QTest::newRow("ja 1") << "ja" << 1 << "1件の商品を追加しました";
    QTest::newRow("ja 2") << "ja" << 2 << "2件の商品を追加しました";
}

void TestCatalog::pluralFormsFollowTheLanguage()
{
    QFETCH(QString, catalog);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QTranslator translator;
    QVERIFY(translator.load(":/i18n/zavro_" + catalog + ".qm"));
    // qtTrId asks the installed translators, and with a count it picks the form and replaces %n.
    // Loading the file alone would not be enough.
    QCoreApplication::installTranslator(&translator);
    const QString text = qtTrId("toast_albums_added", count);
    // A second count beside %n keeps its own place.
    const QString done = qtTrId("progress_albums_done", 1).arg(0);
    // Removed before the checks, because a failing check returns from the function and would skip
    // this line.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(text, expected);
    // The count 1 takes the place of %n and arg(0) fills the numbered marker, so both digits must
    // appear and no percent sign may remain.
    QVERIFY2(done.contains('0') && done.contains('1') && !done.contains('%'), qPrintable(done));
}

// Supplies a main with a QCoreApplication, which installTranslator needs, but no GUI. The moc
// include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalog)
#include "test_catalog.moc"
