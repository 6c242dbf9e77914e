#include "platform/linux/platform_linux.h"
#include "platform/secret_codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPlatformLinux : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void canonicalLocale_data();
    void canonicalLocale();
    void secretRoundTrip();
    void damagedOrForeignSecretIsRefused();
    void keyFileIsOwnerOnlyAndKept();
    void urlSchemeDesktopEntry();
    void installedProgramReliesOnSystemEntry();
    void startAtLogin();
    void startAtLoginFailure();
};

void TestPlatformLinux::canonicalLocale_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::newRow("posix form") << "fr_FR.UTF-8"
                                << "fr"
                                << "FR";
    QTest::newRow("deprecated language") << "iw_IL.UTF-8"
                                         << "he"
                                         << "IL";
    QTest::newRow("deprecated country") << "de_DD"
                                        << "de"
                                        << "DE";
    QTest::newRow("bcp47 with script") << "zh-Hant-TW"
                                       << "zh"
                                       << "TW";
    QTest::newRow("no country") << "ja"
                                << "ja"
                                << "";
    QTest::newRow("C locale") << "C.UTF-8"
                              << "en"
                              << "";
    QTest::newRow("modifier") << "sr_RS@latin"
                              << "sr"
                              << "RS";
}

void TestPlatformLinux::canonicalLocale()
{
    QFETCH(QString, name);
    QFETCH(QString, language);
    QFETCH(QString, country);
    const SystemLocale locale = ::canonicalLocale(name);
    QCOMPARE(locale.language, language);
    QCOMPARE(locale.country, country);
}

void TestPlatformLinux::secretRoundTrip()
{
    QTemporaryDir dir;
    LinuxPlatform platform(dir.path());
    const QString secret = QStringLiteral("pä$$ \"word\"");
    const QString stored = platform.protectSecret(secret);
    QVERIFY(platform.isProtectedSecret(stored));
    QVERIFY(!stored.contains(QStringLiteral("word")));
    QCOMPARE(platform.unprotectSecret(stored), std::optional<QString>(secret));
    // A fresh nonce each time: equal secrets do not give equal texts.
    QVERIFY(platform.protectSecret(secret) != stored);
}

void TestPlatformLinux::damagedOrForeignSecretIsRefused()
{
    QTemporaryDir dir, other;
    LinuxPlatform platform(dir.path());
    const QString stored = platform.protectSecret(QStringLiteral("secret"));
    // Damage a byte of the ciphertext itself: a changed base64 character can fall on padding bits
    // and decode to the very same bytes.
    QVERIFY(stored.startsWith(SecretCodec::prefix));
    QByteArray sealed = QByteArray::fromBase64(stored.mid(SecretCodec::prefix.size()).toLatin1());
    QVERIFY(sealed.size() > 2);
    sealed[sealed.size() / 2] = char(sealed[sealed.size() / 2] ^ 0x01);
    const QString damaged = SecretCodec::prefix + QString::fromLatin1(sealed.toBase64());
    QVERIFY(damaged != stored);
    QVERIFY(!platform.unprotectSecret(damaged));
    QVERIFY(!platform.unprotectSecret(SecretCodec::prefix + QStringLiteral("!!notbase64")));
    // A value protected on Windows counts as protected and cannot be read here.
    QVERIFY(platform.isProtectedSecret(QStringLiteral("zvrdpapi1:AQAAANCMnd8B")));
    QVERIFY(!platform.unprotectSecret(QStringLiteral("zvrdpapi1:AQAAANCMnd8B")));
    LinuxPlatform otherUser(other.path());
    QVERIFY(!otherUser.unprotectSecret(stored));
}

void TestPlatformLinux::keyFileIsOwnerOnlyAndKept()
{
    QTemporaryDir dir;
    const QString stored = LinuxPlatform(dir.path()).protectSecret(QStringLiteral("x"));
    const QString keyPath = dir.filePath(QStringLiteral("secret.key"));
    const auto perms = QFile::permissions(keyPath);
    QVERIFY(perms.testFlag(QFileDevice::ReadOwner));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(int(perms & others), 0);
    // A later run reads the same key back.
    QCOMPARE(LinuxPlatform(dir.path()).unprotectSecret(stored), std::optional<QString>(QStringLiteral("x")));
}

void TestPlatformLinux::urlSchemeDesktopEntry()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("PATH", QByteArray()); // no xdg-mime: only the entry is written
    LinuxPlatform platform(home.path());
    QVERIFY(platform.registerUrlScheme(QStringLiteral("/opt/My Apps/zavro-downloader")));
    const QByteArray entry = [&] {
        QFile f(home.filePath(QStringLiteral("applications/zavro-downloader.desktop")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(entry.contains("MimeType=x-scheme-handler/zvrdl;\n"));
    QVERIFY(entry.contains("Exec=\"/opt/My Apps/zavro-downloader\" %u\n"));
}

void TestPlatformLinux::installedProgramReliesOnSystemEntry()
{
    QTemporaryDir home;
    QTemporaryDir prefix;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("PATH", QByteArray());
    QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
    QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/applications"))));
    const QString exe = prefix.filePath(QStringLiteral("bin/zavro-downloader"));
    const QString systemEntry =
        prefix.filePath(QStringLiteral("share/applications/zavro-downloader.desktop"));
    LinuxPlatform platform(home.path());
    const QString userEntry = home.filePath(QStringLiteral("applications/zavro-downloader.desktop"));

    // Without the package's entry beside it the program is a build and registers itself.
    QVERIFY(LinuxPlatform::installedEntryPath(exe).isEmpty());
    QVERIFY(platform.registerUrlScheme(QStringLiteral("/home/dev/build/src/zavro-downloader")));
    QVERIFY(QFileInfo::exists(userEntry));

    QFile entry(systemEntry);
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nName=Zavro Downloader\n");
    entry.close();
    QCOMPARE(LinuxPlatform::installedEntryPath(exe), systemEntry);
    // Installed: the build's per-user entry would shadow the package's, so it is removed and
    // none is written.
    QVERIFY(platform.registerUrlScheme(exe));
    QVERIFY(!QFileInfo::exists(userEntry));
    QVERIFY(platform.registerUrlScheme(exe));
    QVERIFY(!QFileInfo::exists(userEntry));

    // A user's own entry of that name that is not ours is left alone.
    QFile own(userEntry);
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("[Desktop Entry]\nName=My launcher\nExec=mine\n");
    own.close();
    QVERIFY(platform.registerUrlScheme(exe));
    QVERIFY(QFileInfo::exists(userEntry));
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

void TestPlatformLinux::startAtLogin()
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    LinuxPlatform platform(home.path());
    const QString exe = QStringLiteral("/opt/My Apps/zavro-downloader");
    const QString entry = LinuxPlatform::autostartEntryPath();
    QCOMPARE(entry, home.filePath("autostart/zavro-downloader.desktop"));

    // Off with nothing there is done; on writes our entry, without a link argument.
    QVERIFY(platform.setStartAtLogin(false, exe));
    QVERIFY(platform.setStartAtLogin(true, exe));
    QByteArray text = readAll(entry);
    QVERIFY(text.startsWith("[Desktop Entry]\nType=Application\nName=Zavro Downloader\n"));
    QVERIFY(text.contains("\nExec=\"/opt/My Apps/zavro-downloader\"\n"));
    QVERIFY(text.contains("\nX-GNOME-Autostart-enabled=true\n"));
    QVERIFY(platform.setStartAtLogin(false, exe));
    QVERIFY(!QFile::exists(entry));

    // An entry of that name that starts another program: on replaces it, off leaves it alone,
    // also when our path is only the start of its path.
    const QByteArray foreign =
        "[Desktop Entry]\nType=Application\nExec=\"/opt/My Apps/zavro-downloader\"-old\n";
    QVERIFY(writeAll(entry, foreign));
    QVERIFY(platform.setStartAtLogin(false, exe));
    QCOMPARE(readAll(entry), foreign);
    QVERIFY(platform.setStartAtLogin(true, exe));
    QVERIFY(readAll(entry).contains("\nExec=\"/opt/My Apps/zavro-downloader\"\n"));
    QCOMPARE(QDir(home.filePath("autostart")).entryList(QDir::Files).size(), 1);
}

void TestPlatformLinux::startAtLoginFailure()
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    // A file where the autostart folder should be: nothing can be written below it.
    QVERIFY(writeAll(home.filePath("autostart"), "not a folder"));
    LinuxPlatform platform(home.path());
    QVERIFY(!platform.setStartAtLogin(true, QStringLiteral("/usr/bin/zavro-downloader")));
}

QTEST_GUILESS_MAIN(TestPlatformLinux)
#include "test_platform_linux.moc"
