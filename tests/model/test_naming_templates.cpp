/*
 * Drives checkNamingTemplates with pairs of folder and file templates, and previewNamingTemplates
 * with the default pair. The check rows expect a verdict plus a detail: empty when the pair is
 * fine, the placeholder as typed when it is unknown, or the path on which two sample tracks would
 * meet. The preview case pins the paths the defaults give under a base folder, then feeds the
 * offered placeholders back to the check.
 */
#include "model/local/settings.h"
#include "model/naming_templates.h"

#include <QtTest>

using Problem = NamingCheck::Problem;
// QtTest carries column values as QVariant, so this enum has to be a known metatype before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(NamingCheck::Problem)

class TestNamingTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void check_data();
    void check();
    void previewOfDefaults();
};

void TestNamingTemplates::check_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("file");
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<QString>("detail");

    const QString dir = Settings::defaultDirectoryStructure;
    const QString file = Settings::defaultFileStructure;
    QTest::newRow("defaults") << dir << file << Problem::none << QString();
    QTest::newRow("disc and number in the file")
        << "#artist_name#|/|#album_title#|/|"
        << "#track_disc#|-|#track_number#| |#track_title#|" << Problem::none << QString();
    QTest::newRow("without separators") << "#artist_name#/#album_title#/#track_disc#/"
                                        << "#track_number# #track_title#" << Problem::none << QString();
    // The # before 1 has no partner before the closing bar, so it stays text instead of being
    // reported as an unknown placeholder.
    QTest::newRow("a literal hash is text")
        << dir << "#track_number#| |#1 hit|" << Problem::none << QString();
    QTest::newRow("unknown in the file")
        << dir << "#track_number#|-|#track_name#|" << Problem::unknownPlaceholder << "#track_name#";
    QTest::newRow("unknown in the folder")
        << "#label#|/|#track_disc#|" << file << Problem::unknownPlaceholder << "#label#";
    QTest::newRow("misspelt case") << dir << "#Track_Number#|" << Problem::unknownPlaceholder
                                   << "#Track_Number#";
    // Both discs begin with a track 1 "Intro": without the disc they meet in one file.
    QTest::newRow("no disc anywhere")
        << "#artist_name#|/|#album_title#|/|" << file << Problem::sameFileForTwoTracks
        << "/Quartet X/Songs (Live)/1-Intro.flac";
    // The default folder already parts the discs, so the clash lies inside folder 1: without the
    // number, equal titles there share 1/Intro.flac.
    QTest::newRow("title only") << dir << "#track_title#|" << Problem::sameFileForTwoTracks
                                << "/Quartet X/Songs (Live)/1/Intro.flac";
    QTest::newRow("literal only") << dir << "track|" << Problem::sameFileForTwoTracks
                                  << "/Quartet X/Songs (Live)/1/track.flac";
}

void TestNamingTemplates::check()
{
    QFETCH(QString, directory);
    QFETCH(QString, file);
    QFETCH(Problem, problem);
    QFETCH(QString, detail);
    const NamingCheck result = checkNamingTemplates(directory, file);
    QCOMPARE(result.problem, problem);
    QCOMPARE(result.detail, detail);
}

void TestNamingTemplates::previewOfDefaults()
{
    const QStringList paths = previewNamingTemplates(Settings::defaultDirectoryStructure,
                                                     Settings::defaultFileStructure, "/home/u/Music");
    QCOMPARE(paths,
             (QStringList{"/home/u/Music/Quartet X/Songs (Live)/1/1-Intro.flac",
                          "/home/u/Music/Quartet X/Songs (Live)/1/2-Suite No. 2Allegro (Remastered).flac",
                          "/home/u/Music/Quartet X/Songs (Live)/2/1-Intro.flac",
                          "/home/u/Music/Quartet X/Songs (Live)/2/2-Suite No. 2Allegro.flac"}));
    // Every field a screen offers as a chip is one the templates accept.
    QString all;
    for (const NamingField& f : namingFields())
        all += f.placeholder + "|";
    // The folder template may be empty here, since the file template holds enough fields to keep
    // the tracks apart.
    QCOMPARE(checkNamingTemplates("", all).problem, Problem::none);
}

QTEST_GUILESS_MAIN(TestNamingTemplates)
#include "test_naming_templates.moc"
