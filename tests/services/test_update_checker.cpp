/*
 * Runs the update checker from end to end against a local test server, with scripted answers in
 * place of the dialog, a fixed clock, and a hook that records the exit code instead of ending the
 * program. A run fetches the manifest, compares its version with the running one, asks the user,
 * and after a yes downloads the installer, checks its signature, starts it and calls the exit
 * hook. init() rebuilds the server, the folders and the checker for each data row and points the
 * global configuration at them. One key pair, made before the first test, signs for all of them,
 * and the last test calls the signature check directly.
 */
#include "base/config/app_config.h"
#include "services/update/installer_verifier.h"
#include "services/update/update_checker.h"
#include "support/test_server.h"
#include "support/test_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sodium.h>

namespace {

// Stands in for the dialog: answers from a script, then Cancel.
class ScriptedPrompt : public UpdatePrompt
{
public:
    // Taken from the front, one per question; true accepts the update. Once the list is empty
    // every question gets false, so a checker that asks again after a failure still comes to an
    // end.
    QList<bool> answers;
    int asked = 0;
    int closed = 0;
    // Returns without waiting for anything. The count goes up before the answer is chosen, so a
    // cancelled question counts too.
    QCoro::Task<bool> ask() override
    {
        ++asked;
        co_return answers.isEmpty() ? false : answers.takeFirst();
    }
    void close() override { ++closed; }
};

// Holds raw key bytes. The configuration wants the public key as hex, so callers convert it
// themselves.
struct KeyPair
{
    QByteArray publicKey;
    QByteArray secretKey;
    // libsodium writes straight into the two buffers, so they need their full size beforehand.
    // sodium_init() must have run, which initTestCase() sees to.
    static KeyPair generate()
    {
        KeyPair k;
        k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                            reinterpret_cast<unsigned char*>(k.secretKey.data()));
        return k;
    }
    // What the publisher signs for an installer of `version`.
    QByteArray signInstaller(const QByteArray& installer, const QString& version) const
    {
        // The signed message is a statement made of the version and the SHA-256 of the file, not
        // the file itself. The same bytes signed for 1.2.0 therefore do not pass as 1.3.0. The
        // parse result is used unchecked, so `version` has to be a valid version text.
        return sign(
            installerStatement(*SemanticVersion::parse(version),
                               QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex()));
    }
    // Gives the detached signature alone, without the message. Its length is fixed at
    // crypto_sign_BYTES, which is why no length is asked for.
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()), message.size(),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return sig;
    }
};

// Serves as the route on the test server and as the expected path of the built-in address in
// defaultManifestAddress(), which ties the two together.
const QString kManifestPath = QStringLiteral("/downloader/updates/check/windows/updates.json");

} // namespace

class TestUpdateChecker : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestServer> server;
    std::unique_ptr<QTemporaryDir> temp;
    // Also registered with the process-wide LogHub, so cleanup() has to take it out again.
    std::shared_ptr<LogCapture> logs;
    // Shared with the checker, so a test can still set answers and read the counters after handing
    // it over.
    std::shared_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<UpdateChecker> checker;
    // In microseconds. The checker puts the time into the manifest query in milliseconds, so
    // 1765000000123000 shows up there as 1765000000123.
    ManualClock clock{1'765'000'000'123'000};
    KeyPair publisher;
    // Filled by the exit hook only. An empty list means that the checker did not try to end the
    // program.
    QList<int> exitCodes;
    // Path of the file that the installer script writes as its last step; its existence proves
    // that the script ran through.
    QString marker;

    // Counts records of the given level and all higher ones, which relies on the enum values
    // rising with severity. A Severe record is therefore also part of the count for Warning.
    int countAtLeast(LogLevel level) const
    {
        int n = 0;
        for (const auto& r : logs->records)
            n += static_cast<int>(r.level) >= static_cast<int>(level) ? 1 : 0;
        return n;
    }

    // A shell script that leaves a marker when it has run to its end.
    QByteArray installerScript() const
    {
        // The pause makes the order visible: a checker that called the exit hook without waiting
        // for the installer would get there before the marker exists.
        return "#!/bin/sh\nsleep 0.3\necho ran > '" + marker.toUtf8() + "'\n";
    }

    // The installer address points back at the test server, so the test decides what is served
    // there and can count the requests. The version is pasted in as it is and must not contain
    // characters that need JSON escaping.
    void serveManifest(const QByteArray& version)
    {
        server->serveJson(kManifestPath,
                          "{\"version\": \"" + version + "\", \"installer\": \"" +
                              server->url(QStringLiteral("/files/setup.exe")).toString().toUtf8() + "\"}");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Returns 0 the first time, 1 if the library was already set up and -1 on failure, so both
        // 0 and 1 are fine.
        QVERIFY(sodium_init() >= 0);
        publisher = KeyPair::generate();
    }

    // Qt Test calls this before every data row, not just once per test function. The server has to
    // exist before the configuration can take its address.
    void init()
    {
        server = std::make_unique<TestServer>();
        temp = std::make_unique<QTemporaryDir>();
        logs = LogCapture::attach();
        prompt = std::make_shared<ScriptedPrompt>();
        checker = std::make_unique<UpdateChecker>(prompt);
        // Keeps everything the checker writes inside the temporary folder, away from the user's
        // real data.
        checker->setDataFolder(temp->filePath(QStringLiteral("data")));
        checker->setClock(clock);
        // The default for tests that do not care about the running version; the 1.3.0 and 2.0.0
        // they serve are both newer.
        checker->setVersionSource([] { return QStringLiteral("1.2.3"); });
        // The test object lives through all rows, so codes from the row before would otherwise
        // still be here.
        exitCodes.clear();
        marker = temp->filePath(QStringLiteral("installer-ran"));
        // QVERIFY returns from the lambda when it fails, so a missing marker also leaves exitCodes
        // empty and the test's own comparison fails as well.
        checker->setExitHook([this](int code) {
            // The installer must have run to its end before the program ends.
            QVERIFY(QFileInfo::exists(marker));
            exitCodes.append(code);
        });
        // The configuration is global and some tests change it. Setting both values for every row
        // undoes that.
        appConfig().updateUrl = server->url(kManifestPath);
        appConfig().publisherKey = publisher.publicKey.toHex();
    }

    void cleanup()
    {
        // Without this the hub would go on feeding records of later rows into an old capture.
        LogHub::instance().removeSink(logs);
        checker.reset();
    }

    // Three outcomes are told apart: a bad HTTP status gives one warning, a manifest with unusable
    // content gives one Severe record, and a usable one gives a dialog only if its version is
    // newer.
    void manifest_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("warning"); // the one warning expected, or empty
        QTest::addColumn<int>("severe");

        // Nothing is fetched from this address, since manifest() scripts no answer and the prompt
        // then cancels.
        const QByteArray installer = "\"installer\": \"https://downloads.example/setup.exe\"";
        QTest::newRow("same version") << 200 << "{\"version\": \"1.2.3\", " + installer + "}"
                                      << "1.2.3" << false << "" << 0;
        // A missing third part is accepted, and the second part decides: 3 is more than 2,
        // whatever the 9 says.
        QTest::newRow("1.3 over 1.2.9") << 200 << "{\"version\": \"1.3\", " + installer + "}"
                                        << "1.2.9" << true << "" << 0;
        // Text after the plus sign does not take part in the comparison, so 1.2.3+7 equals 1.2.3.
        QTest::newRow("build text ignored") << 200 << "{\"version\": \"1.2.3+7\", " + installer + "}"
                                            << "1.2.3" << false << "" << 0;
        QTest::newRow("older") << 200 << "{\"version\": \"1.2.2\", " + installer + "}"
                               << "1.2.3" << false << "" << 0;
        // The value 2 would be newer than 1.2.3, but a version must be a JSON string.
        QTest::newRow("version is a number") << 200 << "{\"version\": 2, " + installer + "}"
                                             << "1.2.3" << false << "" << 1;
        // A newer version alone is not enough; without an installer address the user is not asked.
        QTest::newRow("installer missing")
            << 200 << QByteArray("{\"version\": \"9.0.0\"}") << "1.2.3" << false << "" << 1;
        QTest::newRow("version not parsable") << 200 << "{\"version\": \"1.x\", " + installer + "}"
                                              << "1.2.3" << false << "" << 1;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>maintenance</html>") << "1.2.3" << false << ""
                                  << 1;
        QTest::newRow("JSON but not an object")
            << 200 << QByteArray("[\"1.3.0\"]") << "1.2.3" << false << "" << 1;
        // The brackets are balanced, so the depth of 5000 arrays is the only thing wrong here. It
        // has to end in one logged error like any other bad manifest.
        QTest::newRow("nested too deep") << 200
                                         << "{\"version\": \"9.0.0\", \"x\": " + QByteArray(5000, '[') +
                                                QByteArray(5000, ']') + ", " + installer + "}"
                                         << "1.2.3" << false << "" << 1;
        // Counts as a failed download, not as "nothing new".
        QTest::newRow("304") << 304 << QByteArray() << "1.2.3" << false << "Unable to download updates.json."
                             << 0;
        // The body is valid JSON but lacks the required members and would give a Severe record if
        // it were read. The warning shows that the status is looked at first.
        QTest::newRow("404") << 404 << QByteArray("{}") << "1.2.3" << false
                             << "Unable to download updates.json." << 0;
        // Refused before the dialog, although 9.0.0 is newer, because the installer address is not
        // https.
        QTest::newRow("installer over plain http")
            << 200
            << QByteArray("{\"version\": \"9.0.0\", \"installer\": \"http://downloads.example/setup.exe\"}")
            << "1.2.3" << false << "" << 1;
        // An unreadable running version falls back to 1.0.0, so 1.0.1 counts as newer. The dialog
        // appears and the bad version is logged as Severe.
        QTest::newRow("running version unreadable") << 200 << "{\"version\": \"1.0.1\", " + installer + "}"
                                                    << "dev build" << true << "" << 1;
    }
    void manifest()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, running);
        QFETCH(bool, dialog);
        QFETCH(QString, warning);
        QFETCH(int, severe);
        server->serveJson(kManifestPath, body, status);
        // Captured by value because the checker keeps the function until cleanup(), after this
        // local variable is gone.
        checker->setVersionSource([running] { return running; });

        awaitTask(checker->checkUpdates());

        const auto requests = server->requests(kManifestPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].query.toString(), QStringLiteral("1765000000123")); // ms, no cache serves it
        QCOMPARE(requests[0].header("cache-control"), QByteArray("no-cache"));
        QCOMPARE(prompt->asked, dialog ? 1 : 0);
        QCOMPARE(logs->count(QStringLiteral("New version found, asking user for update"), LogLevel::Finest),
                 dialog ? 1 : 0);
        QCOMPARE(countAtLeast(LogLevel::Severe), severe);
        // The count for Warning includes the Severe records, so these are taken off to leave the
        // plain warnings. For the 404 row that is 1 - 0 = 1, for a malformed manifest 1 - 1 = 0.
        QCOMPARE(countAtLeast(LogLevel::Warning) - severe, warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QCOMPARE(logs->count(warning, LogLevel::Warning), 1);
        if (running == QLatin1String("dev build"))
            QVERIFY(logs->contains(QStringLiteral("Error getting app version: ")));
        // Holds for the rows with a dialog too, as the empty script answers Cancel.
        QVERIFY(exitCodes.isEmpty());
    }

    void unreachableServer()
    {
        // Listening for a moment gets a free port from the system; once it is closed, nothing
        // answers there. The check then fails while connecting, which is logged as Severe, unlike
        // a bad HTTP status.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        appConfig().updateUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/updates.json").arg(port));
        awaitTask(checker->checkUpdates());
        QCOMPARE(countAtLeast(LogLevel::Severe), 1);
        QCOMPARE(prompt->asked, 0);
    }

    void untrustedManifestAddress()
    {
        // Plain http to a host that is not this machine. The check ends with one Severe record and
        // no question of a download.
        appConfig().updateUrl = QUrl(QStringLiteral("http://updates.example/updates.json"));
        awaitTask(checker->checkUpdates());
        QCOMPARE(countAtLeast(LogLevel::Severe), 1);
        QVERIFY(server->requests().isEmpty());
    }

    void defaultManifestAddress()
    {
        // Reads freshly built defaults, because init() has already replaced the address in the
        // global configuration.
        const QUrl url = AppConfig::buildDefaults().updateUrl;
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.path(), kManifestPath);
    }

    void appVersionFallback()
    {
        // The trailing space alone makes the text unparsable, so the fallback 1.0.0 is returned
        // and logged once.
        checker->setVersionSource([] { return QStringLiteral("1.2.3 "); });
        QCOMPARE(checker->getAppVersion().toString(), QStringLiteral("1.0.0"));
        QCOMPARE(countAtLeast(LogLevel::Severe), 1);
        checker->setVersionSource([] { return appVersion(); }); // the build's own version reads cleanly
        QCOMPARE(checker->getAppVersion().toString(), SemanticVersion::parse(appVersion())->toString());
        // Still 1, left over from the first call: reading the real version must not log an error.
        QCOMPARE(countAtLeast(LogLevel::Severe), 1);
    }

    void installer_data()
    {
        QTest::addColumn<int>("status");
        // A keyword that installer() turns into the signature to serve.
        QTest::addColumn<QString>("signature"); // "publisher", "older version", "other key", ...
        QTest::addColumn<bool>("runs");

        QTest::newRow("good signature") << 200 << "publisher" << true;
        // The publisher's own signed build, of an older version, offered as 1.3.0.
        QTest::newRow("signed for an older version") << 200 << "older version" << false;
        // A genuine signature by the right key, but over the file's bytes and not over the
        // statement that names the version.
        QTest::newRow("signature of the bare file") << 200 << "bare file" << false;
        QTest::newRow("installer 404") << 404 << "publisher" << false;
        QTest::newRow("signed by another key") << 200 << "other key" << false;
        QTest::newRow("no signature") << 200 << "missing" << false;
        // Serves 63 of the 64 bytes.
        QTest::newRow("signature cut short") << 200 << "truncated" << false;
    }
    // Runs one accepted update per row. The stale file at the installer path shows that an earlier
    // download is neither started nor left behind after a rejection.
    void installer()
    {
        QFETCH(int, status);
        QFETCH(QString, signature);
        QFETCH(bool, runs);
        const QByteArray script = installerScript();
        serveManifest("1.3.0");
        // For a failing row, 100 is more than the requests a run makes, so each download gets the
        // error status; 0 lets the first one through.
        server->serveBytes(QStringLiteral("/files/setup.exe"), script).failFirst = status == 200 ? 0 : 100;
        server->route(QStringLiteral("/files/setup.exe")).failStatus = status;
        // The keyword "missing" matches no branch, so nothing is served under the signature's
        // address.
        if (signature == QLatin1String("publisher"))
            server->serveBytes(QStringLiteral("/files/setup.exe.sig"),
                               publisher.signInstaller(script, "1.3.0"));
        else if (signature == QLatin1String("older version"))
            server->serveBytes(QStringLiteral("/files/setup.exe.sig"),
                               publisher.signInstaller(script, "1.2.0"));
        else if (signature == QLatin1String("bare file"))
            server->serveBytes(QStringLiteral("/files/setup.exe.sig"), publisher.sign(script));
        else if (signature == QLatin1String("other key"))
            server->serveBytes(QStringLiteral("/files/setup.exe.sig"),
                               KeyPair::generate().signInstaller(script, "1.3.0"));
        else if (signature == QLatin1String("truncated"))
            server->serveBytes(QStringLiteral("/files/setup.exe.sig"),
                               publisher.signInstaller(script, "1.3.0").left(63));
        // A stale installer of an earlier attempt.
        QVERIFY(writeFileBytes(checker->installerPath(), "old installer"));
        // "OK", and if that fails, Cancel.
        prompt->answers = {true, false};

        awaitTask(checker->checkUpdates());

        QCOMPARE(logs->count(QStringLiteral("Downloading update package"), LogLevel::Finest), 1);
        if (runs) {
            QCOMPARE(readFileBytes(checker->installerPath()), script); // the stale file was replaced
            QCOMPARE(logs->count(QStringLiteral("Starting update package"), LogLevel::Finest), 1);
            QCOMPARE(readFileBytes(marker), QByteArray("ran\n"));
            // Exactly one call with code 0. The hook itself has already checked that the marker
            // was there at that moment.
            QCOMPARE(exitCodes, QList<int>{0});
            QVERIFY(checker->hasEndedProgram());
            QCOMPARE(prompt->asked, 1);
            QCOMPARE(countAtLeast(LogLevel::Warning), 0);
        } else {
            // Both the stale file and the rejected download must be gone, so that no unverified
            // program stays at the path.
            QVERIFY(!QFileInfo::exists(checker->installerPath()));
            QVERIFY(!QFileInfo::exists(marker));
            QCOMPARE(logs->count(QStringLiteral("Starting update package")), 0);
            // A failed download ends in the same message as a bad signature, so this covers the
            // 404 row as well.
            QCOMPARE(logs->count(QStringLiteral("Update package rejected"), LogLevel::Severe), 1);
            QVERIFY(exitCodes.isEmpty());
            QVERIFY(!checker->hasEndedProgram());
            QCOMPARE(prompt->asked, 2); // the dialog stayed open for another answer
        }
    }

    // The first download gets a 503 and the second succeeds. A failed attempt must leave nothing
    // behind that keeps the next yes from working within the same check.
    void installerFailsThenSucceeds()
    {
        const QByteArray script = installerScript();
        serveManifest("2.0.0");
        server->serveBytes(QStringLiteral("/files/setup.exe"), script).failFirst = 1;
        server->route(QStringLiteral("/files/setup.exe")).failStatus = 503;
        server->serveBytes(QStringLiteral("/files/setup.exe.sig"), publisher.signInstaller(script, "2.0.0"));
        prompt->answers = {true, true};
        awaitTask(checker->checkUpdates());
        QCOMPARE(prompt->asked, 2);
        QCOMPARE(exitCodes, QList<int>{0});
        QCOMPARE(readFileBytes(marker), QByteArray("ran\n"));
    }

    void installerThatCannotStart()
    {
        // Signed by the publisher, but nothing the system can run.
        const QByteArray notAProgram = "MZ\x90\x00 not an executable here";
        serveManifest("1.3.0");
        // The signature matches these bytes, so the run passes the check and fails only at the
        // start.
        server->serveBytes(QStringLiteral("/files/setup.exe"), notAProgram);
        server->serveBytes(QStringLiteral("/files/setup.exe.sig"),
                           publisher.signInstaller(notAProgram, "1.3.0"));
        prompt->answers = {true, false};
        awaitTask(checker->checkUpdates(), 10000);
        QCOMPARE(logs->count(QStringLiteral("Starting update package"), LogLevel::Finest), 1);
        QCOMPARE(logs->count(QStringLiteral("Update package not started"), LogLevel::Severe), 1);
        // The program may end only after an installer has run. Here the user is asked again
        // instead, and the second answer cancels.
        QVERIFY(exitCodes.isEmpty());
        QCOMPARE(prompt->asked, 2);
    }

    // The installer is written, checked and started in a folder of the data folder that only this
    // user may enter, never in the shared temporary folder; a link put in the folder's place is
    // not followed.
    void installerFolder_data()
    {
        // What stands at the folder's place before the check begins: nothing, a folder with wide
        // permissions, or a link.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("runs");
        QTest::newRow("none yet") << "none" << true;
        QTest::newRow("open to all") << "open" << true;
        QTest::newRow("link elsewhere") << "link" << false;
    }
    void installerFolder()
    {
        QFETCH(QString, before);
        QFETCH(bool, runs);
        const QByteArray script = installerScript();
        serveManifest("1.3.0");
        server->serveBytes(QStringLiteral("/files/setup.exe"), script);
        server->serveBytes(QStringLiteral("/files/setup.exe.sig"), publisher.signInstaller(script, "1.3.0"));
        // Lies below the data folder set in init(). The expected path is spelled out here, so
        // moving the folder in the checker means changing this too.
        const QString folder = temp->filePath(QStringLiteral("data/update"));
        const QString elsewhere = temp->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // The parent has to exist first, or neither the folder nor the link could be created in
        // it.
        QVERIFY(QDir().mkpath(temp->filePath(QStringLiteral("data"))));
        if (before == QLatin1String("open")) {
            QVERIFY(QDir().mkpath(folder));
            // Also lets other users write. An existing folder must be narrowed before use, not
            // just accepted.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther | QFileDevice::WriteOther));
        } else if (before == QLatin1String("link")) {
            // The first argument is the target, so the update folder's name now leads to
            // `elsewhere`.
            QVERIFY(QFile::link(elsewhere, folder));
        }
        prompt->answers = {true, false};

        awaitTask(checker->checkUpdates());

        QCOMPARE(checker->installerPath(), folder + QStringLiteral("/downloader_update.exe"));
        // Checked in every row; in the link row, a file here would mean that the link had been
        // followed.
        QVERIFY(QDir(elsewhere).isEmpty());
        if (runs) {
            QCOMPARE(exitCodes, QList<int>{0});
            QCOMPARE(readFileBytes(checker->installerPath()), script);
            // Qt reports the current user's rights next to the owner's, so the User bits are
            // masked out first. The rest must be exactly read, write and enter for the owner; any
            // group or other bit fails the comparison.
            QCOMPARE(QFileInfo(folder).permissions() &
                         ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        } else {
            QVERIFY(exitCodes.isEmpty());
            QVERIFY(QFileInfo(folder).isSymLink());
            // The folder is judged before the download, so not a single request for the installer
            // goes out.
            QCOMPARE(server->requests(QStringLiteral("/files/setup.exe")).size(), 0);
            QCOMPARE(logs->count(QStringLiteral("Update package rejected"), LogLevel::Severe), 1);
        }
    }

    // No signature is served because the run must not get that far: the installer is requested
    // only after a yes.
    void cancelDoesNothing()
    {
        serveManifest("1.3.0");
        server->serveBytes(QStringLiteral("/files/setup.exe"), installerScript());
        prompt->answers = {false};
        awaitTask(checker->checkUpdates());
        QCOMPARE(prompt->asked, 1);
        QCOMPARE(server->requests(QStringLiteral("/files/setup.exe")).size(), 0);
        QVERIFY(exitCodes.isEmpty());
    }

    // Qt Test calls this after initTestCase(), so the publisher's key already exists. Its hex form
    // has 64 digits.
    void signatureCheck_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("publisher key") << publisher.publicKey.toHex() << true;
        QTest::newRow("upper-case hex") << publisher.publicKey.toHex().toUpper() << true;
        // An empty key means refusal; it does not switch the check off.
        QTest::newRow("no key configured") << QByteArray() << false;
        // 62 digits are 31 bytes, one short of a full key.
        QTest::newRow("key too short") << publisher.publicKey.toHex().left(62) << false;
        // Has the right length, so only the characters are wrong.
        QTest::newRow("not hex") << QByteArray(64, 'z') << false;
    }
    void signatureCheck()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, valid);
        const QString file = temp->filePath(QStringLiteral("payload"));
        const QByteArray payload(300000, 'p');
        QVERIFY(writeFileBytes(file, payload));
        // The check reports failure by throwing and returns nothing to compare, so the flag starts
        // as true and the catch clears it.
        bool accepted = true;
        try {
            // The signature goes in as raw bytes, the key as hex text.
            verifyDetachedSignature(file, publisher.sign(payload), key);
        } catch (const std::exception&) {
            accepted = false;
        }
        QCOMPARE(accepted, valid);
        // One changed byte of the file is refused whatever the key.
        QByteArray tampered = payload;
        // Changes one byte in the middle and keeps the length, so only a check that covers the
        // whole content notices.
        tampered[150000] = 'q';
        QVERIFY(writeFileBytes(file, tampered));
        // The signature still belongs to the unchanged payload. Rows with an unusable key throw
        // here as well, so one expectation fits them all.
        QVERIFY_THROWS_EXCEPTION(std::exception, verifyDetachedSignature(file, publisher.sign(payload), key));
    }
};

QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "test_update_checker.moc"
