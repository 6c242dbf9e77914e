/*
 * Pins down the file helpers of the model: how a byte count is shown, when a folder counts as
 * writable, when a volume counts as full and how two path parts are joined. Formatting and joining
 * are driven by tables of rows, while the folder and volume tests work on real directories below a
 * temporary one. Where free space or root's rights matter, small tmpfs volumes are mounted for the
 * length of one test, and the test is skipped if that fails.
 */
#include "base/errors.h"
#include "model/file_utils.h"
#include "support/test_utils.h"

#include <QProcess>
#include <QtTest>
#include <unistd.h>

namespace {

// A small volume of its own, so the free space and the rights are known. Needs the right to
// mount (root in a container); the tests that use it are skipped without it.
class ScratchVolume
{
public:
    // The folder is created first because mount needs an existing mount point. execute waits for
    // the command and returns its exit code, or a negative value if it could not start or crashed,
    // so only 0 counts as mounted.
    ScratchVolume(const QString& path, const QString& options) : m_path(path)
    {
        QDir().mkpath(path);
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       options, QStringLiteral("tmpfs"), path}) == 0;
    }
    ~ScratchVolume()
    {
        // Nothing is unmounted if the mount failed, as the path is then just an ordinary folder.
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_path});
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace

class TestFileUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filesize_data()
    {
        // The count is passed as text, so rows can hold input that is no number or does not fit in
        // 64 bits. Such input is expected to give a dash.
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("not a number") << "abc"
                                      << "-";
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("sign only") << "-"
                                   << "-";
        QTest::newRow("fraction") << "1.5"
                                  << "-";
        QTest::newRow("blank around") << " 12"
                                      << "-";
        // Above the largest signed 64-bit value, 9223372036854775807, which the last row still
        // accepts.
        QTest::newRow("too large") << "99999999999999999999"
                                   << "-";
        QTest::newRow("zero") << "0"
                              << "0 B";
        // A negative count stays in bytes, although its size is well over 1024.
        QTest::newRow("negative") << "-5000"
                                  << "-5000 B";
        QTest::newRow("plus sign") << "+500"
                                   << "500 B";
        QTest::newRow("500") << "500"
                             << "500 B";
        QTest::newRow("1023") << "1023"
                              << "1023 B";
        QTest::newRow("1024") << "1024"
                              << "1 KB";
        QTest::newRow("1536") << "1536"
                              << "1.50 KB";
        // 1025 / 1024 is 1.00098. The decimals stay even when they round to 00, which sets this
        // apart from an exact 1 KB.
        QTest::newRow("1025") << "1025"
                              << "1.00 KB";
        // 1048575 / 1024 is 1023.999, which rounds to 1024.00. The unit follows from the byte
        // count, one short of a megabyte, and not from the rounded figure.
        QTest::newRow("1048575 rounds up to 1024") << "1048575"
                                                   << "1024.00 KB";
        QTest::newRow("1048576") << "1048576"
                                 << "1 MB";
        // 1572864 / 1048576 is 1.5, shown here as a whole number and rounded up to 2, whereas 1536
        // bytes above keep their decimals as 1.50 KB.
        QTest::newRow("1.5 MiB rounds half away") << "1572864"
                                                  << "2 MB";
        QTest::newRow("5000000") << "5000000"
                                 << "4.77 MB";
        // 1152 / 1024 is exactly 1.125, and the tie goes up to 1.13; rounding half to even would
        // give 1.12.
        QTest::newRow("exact tie of hundredths") << "1152"
                                                 << "1.13 KB"; // 1.125
        QTest::newRow("1 GiB") << "1073741824"
                               << "1 GB";
        QTest::newRow("1.25 GiB + 1") << "1342177281"
                                      << "1.25 GB";
        QTest::newRow("1 TiB") << "1099511627776"
                               << "1 TB";
        QTest::newRow("1 PiB") << "1125899906842624"
                               << "1 PB";
        QTest::newRow("3 PiB") << "3377699720527872"
                               << "3 PB";
        // PB is the largest unit expected, so 1024 PB is not turned into a further one.
        QTest::newRow("1 EiB shows decimals") << "1152921504606846976"
                                              << "1024.00 PB";
        QTest::newRow("int64 max") << "9223372036854775807"
                                   << "8192.00 PB";
    }
    void filesize()
    {
        QFETCH(QString, bytes);
        QFETCH(QString, text);
        // The leading :: is needed because the test slot of the same name hides the free function
        // inside this class.
        QCOMPARE(::filesize(bytes), text);
    }

    void directoryWritable()
    {
        QTemporaryDir tmp;
        const QString missing = tmp.filePath(QStringLiteral("new"));
        QVERIFY(isDirectoryWritable(missing));
        QVERIFY(QFileInfo(missing).isDir()); // created
        // Hidden entries are counted too, so a leftover probe file with a leading dot would also
        // be noticed.
        QVERIFY(
            QDir(missing).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)); // probe removed
        QVERIFY(isDirectoryWritable(missing));                                              // existing
        // Only the last folder of a path may be created. With its parents absent the answer is no,
        // and the next line makes sure that none of them was made on the way.
        QVERIFY(!isDirectoryWritable(tmp.filePath(QStringLiteral("no/such/parent"))));
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("no"))));
        QVERIFY(writeFileBytes(tmp.filePath(QStringLiteral("file")), "x"));
        QVERIFY(!isDirectoryWritable(tmp.filePath(QStringLiteral("file"))));
        QVERIFY(!isDirectoryWritable(QString()));
    }

    void readOnlyDirectoryIsNotWritable()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(QStringLiteral("ro"));
        // For an ordinary user, taking away the write bit is enough. Read and execute stay, so the
        // folder can still be entered and only creating entries is refused.
        if (geteuid() != 0) {
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            QVERIFY(!isDirectoryWritable(folder));
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return;
        }
        // Rights do not stop root: a read-only volume does.
        ScratchVolume volume(folder, QStringLiteral("ro,size=1m"));
        if (!volume.mounted())
            QSKIP("cannot mount a read-only volume here");
        // Shows that the folder exists, so the refusal below comes from the read-only volume and
        // not from a missing path.
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(!isDirectoryWritable(folder));
        QVERIFY(!isDirectoryWritable(folder + QStringLiteral("/sub")));
    }

    void driveFullLooksAtTheDestinationVolume()
    {
        // Declared before the volumes on purpose: locals are destroyed in reverse order, so both
        // are unmounted before the temporary directory deletes its tree.
        QTemporaryDir tmp;
        ScratchVolume small(tmp.filePath(QStringLiteral("small")), QStringLiteral("size=150m"));
        ScratchVolume roomy(tmp.filePath(QStringLiteral("roomy")), QStringLiteral("size=1g"));
        // If just one of the two was mounted, its destructor still unmounts it when the skip
        // leaves the function.
        if (!small.mounted() || !roomy.mounted())
            QSKIP("cannot mount scratch volumes here");
        // The roomy volume next to it does not make the small one roomy.
        QCOMPARE(awaitTask(isDriveFull(tmp.filePath(QStringLiteral("small")))), true);
        // A destination that does not exist yet is judged by the volume it will be on.
        QCOMPARE(awaitTask(isDriveFull(tmp.filePath(QStringLiteral("small/Artist/Album")))), true);
        QCOMPARE(awaitTask(isDriveFull(tmp.filePath(QStringLiteral("roomy/Artist")))), false);
    }

    void driveFullThreshold()
    {
        QTemporaryDir tmp;
        // The sizes bracket the limit: a fresh volume of 399 MiB must count as full and one of 401
        // MiB must not. A change of the limit in the helper needs new sizes here.
        ScratchVolume below(tmp.filePath(QStringLiteral("below")), QStringLiteral("size=399m"));
        ScratchVolume above(tmp.filePath(QStringLiteral("above")), QStringLiteral("size=401m"));
        if (!below.mounted() || !above.mounted())
            QSKIP("cannot mount scratch volumes here");
        QCOMPARE(awaitTask(isDriveFull(tmp.filePath(QStringLiteral("below")))), true);
        QCOMPARE(awaitTask(isDriveFull(tmp.filePath(QStringLiteral("above")))), false);
    }

    void joinPathRule_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("slashed");
        QTest::newRow("plain") << "/music/A"
                               << "folder.jpg"
                               << "/music/A/folder.jpg";
        QTest::newRow("ends in slash") << "/music/A/"
                                       << "x"
                                       << "/music/A/x";
        QTest::newRow("ends in backslash") << "C:\\Music\\"
                                           << "x"
                                           << "C:/Music/x";
        QTest::newRow("windows path") << "C:\\Music\\A"
                                      << "folder.jpg"
                                      << "C:/Music/A/folder.jpg";
        // An empty first part must add no separator, since /x would point to the root of the file
        // system.
        QTest::newRow("empty first") << ""
                                     << "x"
                                     << "x";
    }
    void joinPathRule()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, slashed);
        // Both kinds of separator are brought to forward slashes before comparing, so the rows
        // hold whichever one joinPath puts in.
        QCOMPARE(toSlashes(joinPath(first, second)), slashed);
    }
};

QTEST_GUILESS_MAIN(TestFileUtils)
#include "test_file_utils.moc"
