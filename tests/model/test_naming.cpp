/*
 * Checks the functions that turn album, track and goodie data into folder and file names: which
 * characters go, what stands in for missing or emptied values, how long a name may get, and that
 * the paths built stay below the base folder. Small builders make models from plain strings, data
 * tables feed them row by row into the checks, and the later tests create real folders in
 * temporary directories. The pure name checks compare text, while the folder checks also look at
 * what appeared on disk. Where a path is built in full, the order matters: destination folder
 * first, then the track's or album's folder field, then the file name that depends on it.
 */
#include "base/errors.h"
#include "model/naming.h"
#include "support/test_utils.h"

#include <QtTest>

namespace {

// Stands for "no value" in the QString columns of the tables, so that a row can tell an absent
// value from an empty one. opt() turns it into nullopt, while "" stays a present, empty string.
const QString kNone = QStringLiteral("<none>");

// Maps the marker kNone to nullopt and passes any other text through unchanged, the empty string
// and blanks included.
std::optional<QString> opt(const QString& v)
{
    return v == kNone ? std::nullopt : std::optional<QString>(v);
}

// Sets neither baseFolder nor outputFolder, so a test that needs a folder path has to fill them in
// itself, and the error tests can rely on their absence.
AlbumModel album(const QString& artist, const QString& title)
{
    AlbumModel a;
    a.id = QStringLiteral("alb-71700000000000");
    a.artist = opt(artist);
    a.title = title;
    return a;
}

// Leaves extension and downloadFolder unset. A negative disc means a track without a disc number,
// which the tables write as -1.
TrackModel track(qint64 number, const QString& title, const QString& version = kNone,
                 const QString& work = kNone, qint64 disc = 1)
{
    TrackModel t;
    t.trackId = QStringLiteral("501");
    t.trackNumber = number;
    t.trackOriginalTitle = opt(title);
    t.trackVersion = opt(version);
    t.trackWork = opt(work);
    if (disc >= 0)
        t.trackDisc = disc;
    return t;
}

// Every folder below `root` (relative), to see that nothing was made outside the base.
QStringList foldersBelow(const QString& root)
{
    QStringList result;
    // Hidden entries are listed too, because a folder whose name starts with a dot would otherwise
    // escape the check on Unix.
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        result << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so sorting keeps the result the same from run to run.
    result.sort();
    return result;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// A slot and its table must therefore be renamed together, and the column names must match the
// QFETCH names.
class TestNaming : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows for templates filled from the album alone. The numbered rows take one clean-up step
    // each; the "order" rows fix results that come from several steps working on the same text.
    void replaceTagsAlbumLevel_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // The default template also has a level for the disc. With no track passed that level is
        // empty and disappears, so these rows expect two levels and a closing slash.
        const QString dirs = Settings::defaultDirectoryStructure;
        QTest::newRow("default template") << dirs << "Quartet X"
                                          << "Songs (Live)"
                                          << "Quartet X/Songs (Live)/";
        QTest::newRow("no artist") << dirs << kNone << "Songs"
                                   << "Unknown artist/Songs/";
        QTest::newRow("blank artist") << dirs << " "
                                      << "Songs"
                                      << "Unknown artist/Songs/";
        // Slashes in a value are removed while those of the template stay, so a value fills one
        // level however many slashes it holds.
        QTest::newRow("slashes never make folders") << dirs << "AC/DC"
                                                    << "Back/In/Black"
                                                    << "ACDC/BackInBlack/";
        QTest::newRow("values trimmed") << dirs << "  A  "
                                        << " T "
                                        << "A/T/";
        QTest::newRow("backslash becomes a space") << dirs << "A\\B"
                                                   << "T"
                                                   << "A B/T/";
        QTest::newRow("apostrophe becomes a space") << dirs << "A"
                                                    << "Don't"
                                                    << "A/Don t/";
        QTest::newRow("double quote removed") << dirs << "A"
                                              << "Say \"Hi\""
                                              << "A/Say Hi/";
        // Three dots in a row are taken out as a unit; the single dot after "Vol" is left alone.
        QTest::newRow("ellipsis removed, dots stay") << dirs << "A"
                                                     << "Vol. 1..."
                                                     << "A/Vol. 1/";
        // The slash survives here because joining with the base folder is left to
        // getDestinationFolderPath; destinationFolders checks that join.
        QTest::newRow("leading slash kept") << "/|#artist_name#|/|"
                                            << "Artist"
                                            << "T"
                                            << "/Artist/";
        // Tokens are replaced with or without bars around them, and no closing slash is added when
        // the template has none.
        QTest::newRow("bars only mark tokens") << "#artist_name#/#album_title#"
                                               << "A"
                                               << "T"
                                               << "A/T";
        // The bar is template syntax, so it is gone from the result even when no token stands
        // beside it.
        QTest::newRow("literal template") << "Music|"
                                          << "A"
                                          << "T"
                                          << "Music";
        // The clean-up steps one by one, on literal text or values.
        QTest::newRow("1 -:") << "x-:y"
                              << "A"
                              << "T"
                              << "x-y";
        QTest::newRow("2 ()") << "x()y"
                              << "A"
                              << "T"
                              << "xy";
        QTest::newRow("3 {}") << "x{}y"
                              << "A"
                              << "T"
                              << "xy";
        QTest::newRow("4 []") << "x[]y"
                              << "A"
                              << "T"
                              << "xy";
        QTest::newRow("5 backslash") << "x\\y"
                                     << "A"
                                     << "T"
                                     << "x y";
        QTest::newRow("6-7 < >") << "<x>y"
                                 << "A"
                                 << "T"
                                 << "xy";
        // One pass from left to right: the first two of the three hyphens become one and the third
        // is kept, giving "x--y". Repeating the step until nothing changes would give "x-y" and
        // fail this row.
        QTest::newRow("8 -- once") << "x---y"
                                   << "A"
                                   << "T"
                                   << "x--y";
        QTest::newRow("9 _:") << "x_:y"
                              << "A"
                              << "T"
                              << "x_y";
        QTest::newRow("10 _-") << "x_-y"
                               << "A"
                               << "T"
                               << "x_y";
        QTest::newRow("11 :") << "x:y"
                              << "A"
                              << "T"
                              << "xy";
        QTest::newRow("12 ?") << "x?y"
                              << "A"
                              << "T"
                              << "xy";
        QTest::newRow("13 *") << "x*y"
                              << "A"
                              << "T"
                              << "xy";
        // The bar comes in with the artist's name, so it must be removed from the value too and
        // must not be taken for a token mark.
        QTest::newRow("14 | from a value") << "#artist_name#"
                                           << "x|y"
                                           << "T"
                                           << "xy";
        // Of four dots the first three are removed and one is left, giving "x.y".
        QTest::newRow("15 ...") << "x....y"
                                << "A"
                                << "T"
                                << "x.y";
        QTest::newRow("16 double quote") << "x\"y"
                                         << "A"
                                         << "T"
                                         << "xy";
        QTest::newRow("17 apostrophe") << "x'y"
                                       << "A"
                                       << "T"
                                       << "x y";
        // Empty brackets are removed before the colon is. When the colon goes, "(:)" turns into
        // "()" too late for that step, so the brackets stay.
        QTest::newRow("order: ( : ) leaves ()") << "x(:)"
                                                << "A"
                                                << "T"
                                                << "x()";
        // The "-:" step turns "x--:y" into "x--y", and the "--" step then makes it "x-y".
        QTest::newRow("order: -- after -:") << "x--:y"
                                            << "A"
                                            << "T"
                                            << "x-y";
        // "--x" first shrinks to "-x", and then the one leading hyphen is dropped. Without the
        // first step a hyphen would remain.
        QTest::newRow("leading hyphen dropped once") << "--x"
                                                     << "A"
                                                     << "T"
                                                     << "x";
        // Double slashes are merged in a single pass as well: the first two of "///" become one
        // and the third stays.
        QTest::newRow("triple slash leaves one empty level") << "a///b"
                                                             << "A"
                                                             << "T"
                                                             << "a//b";
        // Hostile values stay one harmless component each.
        QTest::newRow("dot-dot artist") << dirs << ".."
                                        << "T"
                                        << "Unknown artist/T/";
        QTest::newRow("dot title") << dirs << "A"
                                   << "."
                                   << "A/Unknown album/";
        // Once the slashes are gone only dots stand before the "x", and no name may begin with a
        // dot, so "x" is left as a single level.
        QTest::newRow("climbing title") << dirs << "A"
                                        << "../../x"
                                        << "A/x/";
        QTest::newRow("leading dots") << dirs << "..hidden"
                                      << ".x."
                                      << "hidden/x/";
        // Windows drops what ends a name in dots or blanks; an empty version leaves "T ()".
        QTest::newRow("empty version") << dirs << "A"
                                       << "T ()"
                                       << "A/T/";
        QTest::newRow("dots and blanks at the end") << dirs << "A. ."
                                                    << "T.. "
                                                    << "A/T/";
        QTest::newRow("dots and slashes") << dirs << "A"
                                          << "./."
                                          << "A/Unknown album/";
        // Windows reserves these names in any case and with any extension, so the underscore goes
        // at the end of the part before the dot: "nul.flac" becomes "nul_.flac".
        QTest::newRow("device name") << dirs << "CON"
                                     << "nul.flac"
                                     << "CON_/nul_.flac/";
        // Blanks between the device name and the dot do not free the name on Windows, so "Aux .x"
        // must be recognised as well.
        QTest::newRow("device name with blank") << dirs << "A"
                                                << "Aux .x"
                                                << "A/Aux_ .x/";
        // The whole part before the dot has to match. COM has one digit as a device, so COM10 is
        // an ordinary name, and CONSOLE merely starts like one.
        QTest::newRow("not a device name") << dirs << "COM10"
                                           << "CONSOLE"
                                           << "COM10/CONSOLE/";
        QTest::newRow("control characters") << dirs << "a\tb" << QString("x\x01y") << "ab/xy/";
        QTest::newRow("control characters only") << dirs << "A" << QString("\x01\x02") << "A/Unknown album/";
        // Values the clean-up leaves nothing of would file the album in the base folder itself.
        QTest::newRow("question marks") << dirs << "?"
                                        << "?"
                                        << "Unknown artist/Unknown album/";
        QTest::newRow("only what the clean-up removes") << dirs << "<*>"
                                                        << "\"...\" ()"
                                                        << "Unknown artist/Unknown album/";
        // The leading hyphen is dropped, which leaves nothing, so this artist also counts as
        // missing.
        QTest::newRow("a hyphen artist") << dirs << "-"
                                         << "T"
                                         << "Unknown artist/T/";
    }
    void replaceTagsAlbumLevel()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        // No track is passed, which is how callers ask for the album's folder levels alone.
        QCOMPARE(replaceTags(templateText, album(artist, title)), expected);
    }

    // The same function with a track given. The album is always artist "Q" and title "S" here, so
    // the folder rows start with "Q/S/".
    void replaceTagsWithTrack_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("work");
        QTest::addColumn<qint64>("disc");
        QTest::addColumn<QString>("expected");
        const QString dirs = Settings::defaultDirectoryStructure;
        const QString files = Settings::defaultFileStructure;
        // The qint64 casts are needed: Qt Test compares the type of each cell with that of its
        // column and aborts on a plain int.
        QTest::newRow("disc folder") << dirs << qint64(1) << "Intro" << kNone << kNone << qint64(1)
                                     << "Q/S/1/";
        // -1 leaves the disc unset. The empty level would give "Q/S//", and the two slashes merge
        // into one.
        QTest::newRow("no disc merges away")
            << dirs << qint64(1) << "Intro" << kNone << kNone << qint64(-1) << "Q/S/";
        QTest::newRow("plain track") << files << qint64(5) << "Intro" << kNone << kNone << qint64(1)
                                     << "5-Intro";
        // Work and title follow each other with nothing between them, and the version adds its own
        // blank and brackets.
        QTest::newRow("work and version")
            << files << qint64(12) << "Allegro"
            << "Remastered"
            << "Suite No. 2" << qint64(1) << "12-Suite No. 2Allegro (Remastered)";
        // An empty version is present, unlike kNone, yet it must not leave "()" or a blank at the
        // end of the name.
        QTest::newRow("empty version") << files << qint64(3) << "Song"
                                       << "" << kNone << qint64(1) << "3-Song";
        QTest::newRow("title with slash and quote")
            << files << qint64(7) << "A/B \"C\"" << kNone << kNone << qint64(1) << "7-AB C";
        // An absent work leaves "-Title", and dropping the leading hyphen gives "Title".
        QTest::newRow("empty work then hyphen") << "#track_work#|-|#track_title#|" << qint64(1) << "Title"
                                                << kNone << kNone << qint64(1) << "Title";
        QTest::newRow("dot-dot title")
            << "#track_title#|" << qint64(1) << ".." << kNone << kNone << qint64(1) << "_";
        QTest::newRow("device title")
            << "#track_title#|" << qint64(1) << "PRN" << kNone << kNone << qint64(1) << "PRN_";
    }
    void replaceTagsWithTrack()
    {
        QFETCH(QString, templateText);
        QFETCH(qint64, number);
        QFETCH(QString, title);
        QFETCH(QString, version);
        QFETCH(QString, work);
        QFETCH(qint64, disc);
        QFETCH(QString, expected);
        const TrackModel t = track(number, title, version, work, disc);
        QCOMPARE(replaceTags(templateText, album(QStringLiteral("Q"), QStringLiteral("S")), &t), expected);
    }

    // An absent title is an error and not an empty name: a file called after its number alone
    // would hide that the data is incomplete. The other absent track fields above are simply left
    // out.
    void replaceTagsNeedsATrackTitle()
    {
        const TrackModel t = track(1, kNone);
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 replaceTags(Settings::defaultFileStructure, album("A", "T"), &t));
    }

    // Rows for cleaning a single file name outside any template. It differs from replaceTags in
    // four ways: blanks at the ends stay, "..." stays inside a name, an apostrophe stays, and a
    // backslash is removed where the template turns it into a blank.
    void getValidFilename_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 -:") << "a-:b"
                              << "a-b";
        QTest::newRow("2 ()") << "a()b"
                              << "ab";
        QTest::newRow("3 {}") << "a{}b"
                              << "ab";
        QTest::newRow("4 []") << "a[]b"
                              << "ab";
        // Angle brackets go whether they come as a pair or alone, so all five of them disappear
        // here.
        QTest::newRow("5 <> and lone angle brackets") << "<a><>b>"
                                                      << "ab";
        // Again a single pass: three hyphens become two.
        QTest::newRow("6 --") << "a---b"
                              << "a--b";
        QTest::newRow("7 _:") << "a_:b"
                              << "a_b";
        QTest::newRow("8 _-") << "a_-b"
                              << "a_b";
        QTest::newRow("9 :") << "a:b"
                             << "ab";
        QTest::newRow("10 ?") << "a?b??"
                              << "ab";
        QTest::newRow("11 *") << "a*b"
                              << "ab";
        QTest::newRow("12 |") << "a|b"
                              << "ab";
        QTest::newRow("13 double quote") << "a\"b\""
                                         << "ab";
        QTest::newRow("15 slash") << "a/b"
                                  << "ab";
        QTest::newRow("16 backslash removed") << "a\\b"
                                              << "ab";
        QTest::newRow("leading hyphen") << "-a"
                                        << "a";
        QTest::newRow("no trimming") << " a b "
                                     << " a b ";
        QTest::newRow("ellipsis and apostrophe stay") << "Don't stop..."
                                                      << "Don't stop...";
        QTest::newRow("booklet") << "Digital Booklet: Part 1/2.pdf"
                                 << "Digital Booklet Part 12.pdf";
        // A result that would mean a folder, or be empty, is replaced by "_", so the caller has a
        // usable name in either case.
        QTest::newRow("dot-dot") << ".."
                                 << "_";
        QTest::newRow("climbing") << "../../x"
                                  << "x"; // no leading dot: it would hide the file
        QTest::newRow("AC/DC") << "AC/DC.pdf"
                               << "ACDC.pdf";
        QTest::newRow("CON") << "CON"
                             << "CON_";
        QTest::newRow("device with extension, any case") << "lpt9.pdf"
                                                         << "lpt9_.pdf";
        // Windows counts the superscript digits one to three as port digits, so this name is
        // reserved just as COM1 is.
        QTest::newRow("superscript digit")
            << QString::fromUtf8("COM\u00b9.pdf") << QString::fromUtf8("COM\u00b9_.pdf");
        // The result is 255 characters long: "aux_." takes 5 and 250 of the 300 letters follow.
        // The added underscore counts towards the limit, so it costs a letter instead of making
        // the name 256 long.
        QTest::newRow("device in a name of full length")
            << "aux." + QString(300, 'x') << "aux_." + QString(250, 'x');
        // Port numbers start at 1 here, so COM0 is left as it is.
        QTest::newRow("COM0 is no device") << "COM0.pdf"
                                           << "COM0.pdf";
        QTest::newRow("tab") << "a\tb"
                             << "ab";
        QTest::newRow("quotes and apostrophes") << "\"It's\" 'x'"
                                                << "It's 'x'";
        QTest::newRow("empty") << ""
                               << "_";
        QTest::newRow("nothing left") << "?*:"
                                      << "_";
    }
    void getValidFilename()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        QCOMPARE(::getValidFilename(name), expected);
    }

    // A name is kept whole while folder and name together come to 256 characters at most. Beyond
    // that the title is cut and "(...)" is put before the extension, and if even that has no room
    // the call throws FileError.
    void trackFilenameShortening_data()
    {
        QTest::addColumn<int>("folderLength");
        QTest::addColumn<int>("titleLength");
        // A number says how many letters of the title are left before "(...)".
        QTest::addColumn<QString>("expected"); // "<name>": the name unchanged; "<error>"
        QTest::newRow("fits") << 100 << 60 << "<name>";
        QTest::newRow("exactly 256") << 200 << 51 << "<name>"; // 200 + 51 + ".flac"
        // 200 + 65 + 5 for ".flac" is 270, which is too long. 48 letters stay, and with the 10
        // characters of "(...).flac" the path comes to 258.
        QTest::newRow("200 + 70") << 200 << 65 << "48";
        // 248 plus the 10 of "(...).flac" is 258 already, so not one letter of the title is left
        // and the name still counts as usable.
        QTest::newRow("folder of 248") << 248 << 20 << "0";
        // 249 + 2 + 5 is exactly 256, so nothing has to be cut even though a shortened name would
        // not fit this folder.
        QTest::newRow("folder of 249, name fits") << 249 << 2 << "<name>";
        // 249 + 3 + 5 is 257, one too many, and "(...).flac" would bring the path to 259. Neither
        // form fits.
        QTest::newRow("folder of 249, no room") << 249 << 3 << "<error>";
    }
    void trackFilenameShortening()
    {
        QFETCH(int, folderLength);
        QFETCH(int, titleLength);
        QFETCH(QString, expected);
        TrackModel t = track(1, QString(titleLength, QLatin1Char('t')));
        t.extension = QStringLiteral(".flac");
        // The length is taken from this field as plain text; the folder does not have to exist.
        t.downloadFolder = QString(folderLength, QLatin1Char('f'));
        const QString name = QString(titleLength, QLatin1Char('t')) + QStringLiteral(".flac");
        const QString fileTemplate = QStringLiteral("#track_title#|");
        if (expected == QLatin1String("<error>")) {
            QVERIFY_THROWS_EXCEPTION(FileError, getTrackFilename(fileTemplate, album("A", "T"), t));
            return;
        }
        const QString result = getTrackFilename(fileTemplate, album("A", "T"), t);
        if (expected == QLatin1String("<name>"))
            QCOMPARE(result, name);
        else
            QCOMPARE(result, name.left(expected.toInt()) + QStringLiteral("(...).flac"));
    }

    // The title has 60 + 2 + 20 units, so with ".flac" and a folder of 187 the path would be 274
    // long. With 10 units for "(...).flac" there is room for 61, which ends in the middle of the
    // note, so the cut moves back to 60.
    void shorteningKeepsWholeCharacters()
    {
        // A character outside the basic plane is two UTF-16 units; the cut must not split it.
        TrackModel t = track(1, QString(60, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x8E\xB5") +
                                    QString(20, QLatin1Char('b')));
        t.extension = QStringLiteral(".flac");
        t.downloadFolder = QString(187, QLatin1Char('f')); // room for 61 units: 60 + half a note
        const QString result = getTrackFilename(QStringLiteral("#track_title#|"), album("A", "T"), t);
        QCOMPARE(result, QString(60, QLatin1Char('a')) + QStringLiteral("(...).flac"));
    }

    // Both tracks have no downloadFolder, which getTrackFilename accepts. The extension is added
    // after the template's text and brings its own dot.
    void defaultTemplatesGiveTheWorkedExamples()
    {
        TrackModel t = track(5, QStringLiteral("Intro"));
        t.extension = QStringLiteral(".flac");
        QCOMPARE(getTrackFilename(Settings::defaultFileStructure, album("A", "T"), t),
                 QStringLiteral("5-Intro.flac"));
        TrackModel u =
            track(12, QStringLiteral("Allegro"), QStringLiteral("Remastered"), QStringLiteral("Suite No. 2"));
        u.extension = QStringLiteral(".flac");
        QCOMPARE(getTrackFilename(Settings::defaultFileStructure, album("A", "T"), u),
                 QStringLiteral("12-Suite No. 2Allegro (Remastered).flac"));
    }

    // The functions create the folders they name. The base folder "Music" does not exist at the
    // start either, so every missing level has to be made.
    void destinationFolders()
    {
        QTemporaryDir tmp;
        Settings settings;
        settings.directoryStructure = Settings::defaultDirectoryStructure;
        AlbumModel a = album(QStringLiteral("Quartet X"), QStringLiteral("Songs (Live)"));
        a.baseFolder = tmp.path() + QStringLiteral("/Music");

        const QString albumFolder = getDestinationFolderPath(&settings, a);
        QCOMPARE(albumFolder, tmp.path() + QStringLiteral("/Music/Quartet X/Songs (Live)/"));
        QVERIFY(QFileInfo(albumFolder).isDir());
        const TrackModel t = track(1, QStringLiteral("Intro"));
        // With a track the disc adds a level below the album's folder; disc 1 is the builder's
        // default.
        const QString trackFolder = getDestinationFolderPath(&settings, a, &t);
        QCOMPARE(trackFolder, tmp.path() + QStringLiteral("/Music/Quartet X/Songs (Live)/1/"));
        QVERIFY(QFileInfo(trackFolder).isDir());
        // Unlike the destination folders, this path has no slash at its end, so whoever adds a
        // file name must add the separator.
        const QString originals = getDownloadFolderPath(&settings, a);
        QCOMPARE(originals, tmp.path() + QStringLiteral("/Music/Quartet X/Songs (Live)/original"));
        QVERIFY(QFileInfo(originals).isDir());

        // A template result that starts with "/" still lands below the base folder.
        settings.directoryStructure = QStringLiteral("/|#artist_name#|/|");
        QCOMPARE(getDestinationFolderPath(&settings, a), tmp.path() + QStringLiteral("/Music/Quartet X/"));
        // A base folder ending in a separator gets no second one.
        a.baseFolder = tmp.path() + QStringLiteral("/Music/");
        QCOMPARE(getDestinationFolderPath(&settings, a), tmp.path() + QStringLiteral("/Music/Quartet X/"));
    }

    // Each case breaks one precondition and keeps the others met, so the exception can be put down
    // to that one. The five cases must all throw FileError and log the failure.
    void destinationFolderErrors()
    {
        QTemporaryDir tmp;
        Settings settings;
        settings.directoryStructure = Settings::defaultDirectoryStructure;
        AlbumModel a = album(QStringLiteral("A"), QStringLiteral("T"));
        // Attached before the first failing call, because the count at the end covers all five.
        auto capture = LogCapture::attach();

        a.baseFolder = tmp.path();
        QVERIFY_THROWS_EXCEPTION(FileError, getDestinationFolderPath(nullptr, a));
        // Settings as constructed carry no usable directory template, and this must fail instead
        // of putting albums straight into the base folder.
        Settings noTemplate;
        QVERIFY_THROWS_EXCEPTION(FileError, getDestinationFolderPath(&noTemplate, a));
        a.baseFolder.reset();
        QVERIFY_THROWS_EXCEPTION(FileError, getDestinationFolderPath(&settings, a));
        a.baseFolder = QString(); // would make folders relative to wherever the program runs
        QVERIFY_THROWS_EXCEPTION(FileError, getDownloadFolderPath(&settings, a));
        QVERIFY(writeFileBytes(tmp.filePath(QStringLiteral("file")), "x"));
        a.baseFolder = tmp.filePath(QStringLiteral("file")); // a file where a folder must go
        QVERIFY_THROWS_EXCEPTION(FileError, getDestinationFolderPath(&settings, a));
        // Five failing calls, five severe entries: each failure is logged exactly once, whichever
        // of the two functions reports it.
        QCOMPARE(capture->count(QStringLiteral("Folder creation error"), LogLevel::Severe), 5);
        LogHub::instance().removeSink(capture);
    }

    // The table has no column of expected names. The check is a property that has to hold for any
    // input: whatever the names are, the paths lie below the base.
    void builtPathsStayInsideTheBase_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("trackTitle");
        QTest::newRow("dot-dot") << ".."
                                 << ".."
                                 << "..";
        QTest::newRow("climbing") << "../../x"
                                  << "../.."
                                  << "../../../etc/passwd";
        QTest::newRow("dots") << "."
                              << "..."
                              << ".";
        // On Windows a backslash separates folders just as a slash does, so these would climb
        // there if they got through.
        QTest::newRow("backslashes") << "..\\..\\x"
                                     << "\\.."
                                     << "..\\";
        QTest::newRow("absolute") << "/etc"
                                  << "/"
                                  << "/tmp/x";
        // Removing the control characters lays bare a plain "..", so dots have to be judged after
        // that step and not before it.
        QTest::newRow("control") << "\x01..\x02"
                                 << "\t..\t"
                                 << "\n";
        QTest::newRow("devices") << "CON"
                                 << "NUL.txt"
                                 << "com1";
    }
    void builtPathsStayInsideTheBase()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, trackTitle);
        QTemporaryDir tmp;
        // The base lies one level below the temporary folder, so anything created beside it shows
        // up in the listing further down.
        const QString base = tmp.path() + QStringLiteral("/Base");
        Settings settings;
        settings.directoryStructure = Settings::defaultDirectoryStructure;
        AlbumModel a = album(artist, title);
        a.baseFolder = base;
        TrackModel t = track(1, trackTitle);
        t.extension = QStringLiteral(".flac");

        const QStringList paths = {getDestinationFolderPath(&settings, a),
                                   getDestinationFolderPath(&settings, a, &t),
                                   getDownloadFolderPath(&settings, a)};
        // Set before the file name is built, because getTrackFilename measures this folder to
        // decide whether to shorten.
        t.downloadFolder = paths[2];
        const QString file = paths[1] + getTrackFilename(Settings::defaultFileStructure, a, t);
        for (const QString& path : paths + QStringList{file}) {
            // cleanPath resolves "." and ".." in the text, so a path that climbs out loses the
            // base as its start. The size check also rejects the base folder itself: an album must
            // get a folder of its own.
            const QString clean = QDir::cleanPath(path);
            QVERIFY2(clean.startsWith(base + QLatin1Char('/')) && clean.size() > base.size() + 1,
                     qPrintable(path));
            // The same question put to the file system, with links resolved. canonicalFilePath is
            // empty for a path that does not exist, so this also proves that the parent folder was
            // made.
            QVERIFY2(QFileInfo(QFileInfo(clean).absolutePath()).canonicalFilePath().startsWith(base),
                     qPrintable(path));
        }
        // Nothing was made outside the base folder.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("Base")});
        // Looks at what was really created, since a clean-looking path could still have left odd
        // folders on the way.
        for (const QString& folder : foldersBelow(base)) {
            for (const QString& part : folder.split(QLatin1Char('/')))
                QVERIFY2(part != QLatin1String(".") && part != QLatin1String("..") && !part.isEmpty(),
                         qPrintable(folder));
        }
    }

    // The name comes from the description or, without one, from the last part of the address. The
    // extension comes from the address, and ".bin" is added when there is none or when its type is
    // not among those kept.
    void goodieFilePath_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("description and extension") << "Digital Booklet: Part 1/2"
                                                   << "https://cdn.example/g/booklet.pdf"
                                                   << "Digital Booklet Part 12.pdf";
        // Everything from the question mark on is cut off first; otherwise the dot in "a.b" would
        // be taken for the start of the extension.
        QTest::newRow("query with dots ignored") << "Booklet"
                                                 << "https://cdn.example/g/booklet.pdf?Expires=1.5&sig=a.b"
                                                 << "Booklet.pdf";
        // The address is percent-decoded before the clean-up, so %20 becomes a blank.
        QTest::newRow("no description") << kNone << "https://cdn.example/g/My%20Booklet.pdf?sig=1"
                                        << "My Booklet.pdf";
        QTest::newRow("no extension") << "Booklet"
                                      << "https://cdn.example/g/file"
                                      << "Booklet.bin";
        QTest::newRow("dot-dot description") << ".."
                                             << "https://cdn.example/g/x"
                                             << "_.bin";
        QTest::newRow("climbing description") << "../../evil"
                                              << "https://cdn.example/g/x.pdf"
                                              << "evil.pdf";
        QTest::newRow("device description") << "aux"
                                            << "https://cdn.example/g/x.pdf"
                                            << "aux_.pdf";
        // The path of this address ends in a slash and offers no name, so "_" is used and ".bin"
        // is added.
        QTest::newRow("no name at all") << kNone << "https://cdn.example/"
                                        << "_.bin";
        QTest::newRow("dots for an address") << "./../x"
                                             << "..."
                                             << "x.bin";
        // The dot and blank at the end go before the extension is added, or the name would be
        // "Booklet. .bin". A dot at the end of the address counts as no extension.
        QTest::newRow("trailing dot and blank") << "Booklet. "
                                                << "https://cdn.example/g/file."
                                                << "Booklet.bin";
        // Only document, picture, sound and video types keep their extension: anything else
        // could be run or read by the shell when the user opens the folder.
        QTest::newRow("link dressed as a booklet") << kNone << "https://cdn.example/g/Booklet.pdf.lnk"
                                                   << "Booklet.pdf.lnk.bin";
        // Just the last suffix of the address is carried over to the description. It stays
        // visible, but ".bin" behind it decides the file's type.
        QTest::newRow("link with a description") << "Booklet"
                                                 << "https://cdn.example/g/Booklet.pdf.lnk"
                                                 << "Booklet.lnk.bin";
        // The ".pdf" in the query must not make the program pass for a document.
        QTest::newRow("program") << "Bonus"
                                 << "https://cdn.example/g/setup.exe?x=1.pdf"
                                 << "Bonus.exe.bin";
        QTest::newRow("desktop.ini") << kNone << "https://cdn.example/g/desktop.ini"
                                     << "desktop.ini.bin";
        QTest::newRow("autorun.inf") << "AutoRun"
                                     << "https://cdn.example/g/x.INF"
                                     << "AutoRun.INF.bin";
        // The type is compared without regard to case, but the extension is written as the address
        // spells it.
        QTest::newRow("extension in capitals") << "Booklet"
                                               << "https://cdn.example/g/B.PDF"
                                               << "Booklet.PDF";
        QTest::newRow("picture") << "Poster"
                                 << "https://cdn.example/g/p.jpeg"
                                 << "Poster.jpeg";
        QTest::newRow("video") << "Making of"
                               << "https://cdn.example/g/v.mp4"
                               << "Making of.mp4";
        // The underscore is set on the name before ".bin" is added; "NUL.bin" would still be the
        // device on Windows.
        QTest::newRow("device name, no extension") << "NUL"
                                                   << "https://cdn.example/g/x"
                                                   << "NUL_.bin";
        QTest::newRow("device name from the address") << kNone << "https://cdn.example/g/lpt1.txt"
                                                      << "lpt1_.txt";
        QTest::newRow("device name with a digit") << "COM1"
                                                  << "https://cdn.example/g/x.pdf"
                                                  << "COM1_.pdf";
        QTest::newRow("angle brackets") << "<Bonus>"
                                        << "https://cdn.example/g/x.pdf"
                                        << "Bonus.pdf";
    }
    void goodieFilePath()
    {
        QFETCH(QString, description);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        AlbumModel a = album("A", "T");
        a.outputFolder = QStringLiteral("/music/A/T/");
        GoodieModel g;
        g.description = opt(description);
        g.url = url;
        // Goodies go into a folder of their own below the album's output folder, which has to end
        // in a slash here.
        QCOMPARE(getGoodieFilePath(a, g), QStringLiteral("/music/A/T/goodies/") + expected);
    }

    // The titles are too long in UTF-8 bytes, though some are short in characters: 90 Japanese
    // characters are 270 bytes, and 70 emoji are 140 units but 280 bytes. A limit counted in
    // characters would let those through.
    void longNamesFitTheFileSystem_data()
    {
        QTest::addColumn<QString>("title");
        const auto repeat = [](const char* utf8, int n) { return QString::fromUtf8(utf8).repeated(n); };
        QTest::newRow("90 Japanese characters") << repeat("\xE6\x9B\xB2", 90); // 270 bytes
        QTest::newRow("emoji, two units each") << repeat("\xF0\x9F\x8E\xB5", 70);
        QTest::newRow("letters with combining accents") << repeat("e\xCC\x81", 100);
        QTest::newRow("300 ASCII letters") << QString(300, QLatin1Char('a'));
        // Thai and Khmer runs take the emoji between them into their script run, where the
        // toolkit's grapheme boundaries may fall inside a surrogate pair.
        QTest::newRow("Thai with emoji") << repeat("\xE0\xB8\x81\xE0\xB8\xB2\xF0\x9F\x8E\xB5", 40);
        QTest::newRow("Khmer with emoji") << repeat("\xE1\x9E\x80\xE1\x9F\x92\xF0\x9F\x98\x80", 40);
        QTest::newRow("Thai tone marks with emoji")
            << repeat("\xE0\xB8\x81\xE0\xB9\x88\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB6", 30);
    }
    void longNamesFitTheFileSystem()
    {
        QFETCH(QString, title);
        QTemporaryDir tmp;
        Settings settings;
        // The title alone makes the folder, so the folder's name can be compared with the title
        // directly.
        settings.directoryStructure = QStringLiteral("#album_title#|/|");
        AlbumModel a = album(QStringLiteral("A"), title);
        a.baseFolder = tmp.path();
        // downloadFolder stays unset, so the name has to be cut for its own length and not for the
        // path's. No "(...)" may be added in that case, as the comparison with the title below
        // would fail on it.
        TrackModel t = track(1, title);
        t.extension = QStringLiteral(".flac");
        GoodieModel g;
        g.description = title;
        g.url = QStringLiteral("https://cdn.example/g/booklet.pdf");

        const QString folder = getDestinationFolderPath(&settings, a);
        // Needed before getGoodieFilePath, which throws without an output folder.
        a.outputFolder = folder;
        QVERIFY(QFileInfo(folder).isDir());
        const QString fileName = getTrackFilename(QStringLiteral("#track_title#|"), a, t);
        const QString goodie = QFileInfo(getGoodieFilePath(a, g)).fileName();
        QVERIFY(fileName.endsWith(QStringLiteral(".flac")));
        QVERIFY(goodie.endsWith(QStringLiteral(".pdf")));
        // QDir drops the slash at the end of the path; QFileInfo would return an empty name for
        // it.
        const QString folderName = QDir(folder).dirName();
        for (const QString& name : {folderName, fileName, goodie}) {
            // Common Linux file systems limit a name to 255 bytes, not characters, so the UTF-8
            // form is measured.
            QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
            // Valid UTF-8 both ways: half a surrogate pair would come back as U+FFFD.
            QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
            // Cut between characters: what is left is where the title starts.
            QVERIFY2(title.startsWith(QFileInfo(name).completeBaseName()) || title.startsWith(name),
                     qPrintable(name));
        }
        // The engine's own files beside the download fit as well.
        QFile partial(QDir(folder).filePath(fileName + QStringLiteral(".partial.meta")));
        // The suffix ".partial.meta" is 13 bytes long. Where names end at 255 bytes the file can
        // be opened only if the track's name left that room, so it may be 242 bytes at most.
        QVERIFY2(partial.open(QIODevice::WriteOnly), qPrintable(partial.errorString()));
    }

    // The album builder sets no outputFolder. Without this error the goodie would end up relative
    // to the working directory or at the root.
    void goodieNeedsAnOutputFolder()
    {
        GoodieModel g;
        g.description = QStringLiteral("Booklet");
        QVERIFY_THROWS_EXCEPTION(FileError, getGoodieFilePath(album("A", "T"), g));
    }
};

// The tests need an event loop and no window system, so a QCoreApplication is enough. The class
// with Q_OBJECT lives in a .cpp file, so its moc output has to be included here, after the class,
// or the program would not link.
QTEST_GUILESS_MAIN(TestNaming)
#include "test_naming.moc"
