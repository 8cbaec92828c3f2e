// The client settings file: defaults without a file, the missing-key values of a file, the
// debounced write and the write at destruction, the PIN stored protected only, and the
// command-line switches that never reach the file.
#include "app/client/frontendsettings.h"

#include "liveserver.h"
#include "messagecapture.h"
#include "protectedsecrets.h"

#include "tarviktest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>

#include <sys/stat.h>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Default debounce for make(). It keeps the timed cases short: a "nothing was written" check waits
// 3/2 of it, 450 ms.
constexpr auto SaveInterval = 300ms;
// Long enough that a loaded machine does not fire it between two changes made a fifth of it
// apart.
constexpr auto BurstInterval = 1500ms;

// The complete key set of a written file, 11 entries. Cases compare against its content or its
// size, so a key added to or dropped from the settings file has to change here too.
const QStringList FileKeys = {
        "hide_exit",
        "hide_actions_editor",
        "use_pincode",
        "lock_connections",
        "pincode",
        "use_screen_poweroff",
        "screen_poweroff_interval",
        "dark_theme",
        "enable_embedded_backend",
        "embedded_backend_preset",
        "pincode_areas",
};

// Changes with every write: each write replaces the file by a new one.
struct WriteStamp
{
    // The inode alone is not enough, since a file system may hand a freed number to the next file;
    // the modification time tells such writes apart. The initial pair 0 and -1 stands for "no
    // file".
    ino_t inode = 0;
    qint64 modified = -1;
    bool operator==(const WriteStamp &) const = default;
};

} // namespace

// Qt Test calls init() and cleanup() around each data row, so every row starts in an empty folder.
// A case seeds the file with writeFile(), opens it with make(), and checks the result through
// readFile() and stamp(), which bypass the settings object. Destroying the object flushes a
// pending change, so cases reset the pointer where they need that write now and call make() again
// to play the next start. Only m_server lives across rows.
class TestFrontendSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartWritesDefaults();
    void readsFile_data();
    void readsFile();
    void setterWritesAfterInterval_data();
    void setterWritesAfterInterval();
    void equalValueChangesNothing_data();
    void equalValueChangesNothing();
    void burstGivesOneWrite();
    void destructionWritesPendingChange();
    void failedWriteIsRetried();
    void plainPincodeIsRewrittenProtected();
    void undecryptablePincodeReadsAsNone();
    void unreadablePincodeOpensForAServersAdministrator_data();
    void unreadablePincodeOpensForAServersAdministrator();
    // Recognised by its name and run once after the last case, wherever it is declared among the
    // slots.
    void cleanupTestCase();
    void switchesStayOutOfFile();

private:
    // Returns an owning pointer because the moment of destruction is part of what is tested.
    // Repeated calls within one row use the same folder, so a later object reads what an earlier
    // one wrote.
    std::unique_ptr<FrontendSettings> make(bool kiosk = false, bool keyboard = false,
                                           bool fullscreen = false,
                                           std::chrono::milliseconds interval = SaveInterval)
    {
        return std::make_unique<FrontendSettings>(nullptr, QDir(folderPath()), kiosk, keyboard,
                                                  fullscreen, nullptr, interval);
    }
    // A subfolder that init() does not create, so that the first start can show the settings
    // creating it themselves.
    QString folderPath() const { return m_folder->filePath(QStringLiteral("frontend")); }
    QString filePath() const { return folderPath() + QStringLiteral("/frontend_settings.json"); }
    // Creates the folder first, as nothing else has done so yet. The file is closed when this
    // returns, so a following stamp() or make() sees the whole content.
    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(folderPath());
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // A missing file, broken JSON and a top-level array all come back as an empty object, just
    // like "{}". Cases that must tell these apart use stamp() or QFile::exists().
    QJsonObject readFile() const
    {
        QFile file(filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    WriteStamp stamp() const
    {
        struct stat info = {};
        // With no file the default stamp is returned: two looks at a missing file compare equal,
        // and the first write to appear differs from both.
        if (::stat(QFile::encodeName(filePath()).constData(), &info) != 0)
            return {};
        // Whole nanoseconds in one number: 2 s and 5 ns give 2000000005. The cast comes before the
        // multiplication so that it is done in 64 bits.
        return {info.st_ino, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }

    // A PIN protected under another client's key.
    static QString foreignPincode()
    {
        // The key file lies in this temporary folder, which is deleted on return, so the key is
        // gone by the time a case stores the text. Being declared first, the folder outlives the
        // protector that uses it.
        QTemporaryDir otherFolder;
        SecretProtector::Options options;
        options.useCredentialStore = false;
        options.keyFilePath = otherFolder.filePath("client.key");
        SecretProtector other(options);
        return other.protect(QStringLiteral("9999")).value();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    // Held for the whole row, so that an object reading a PIN back runs in the same scope as the
    // one that protected it.
    std::unique_ptr<ProtectedSecretsScope> m_secrets;
    // Started by the first case that logs into a server, with its "user" added.
    std::unique_ptr<LiveServer> m_server;
};

void TestFrontendSettings::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_secrets = std::make_unique<ProtectedSecretsScope>();
}

void TestFrontendSettings::cleanup()
{
    // Released in reverse order of init(). The settings objects are locals of the test functions
    // and already destroyed here, so their last write still found its folder.
    m_secrets.reset();
    m_folder.reset();
}

// No writeFile() here: neither the file nor its folder exists when the settings are constructed.
void TestFrontendSettings::firstStartWritesDefaults()
{
    auto settings = make();
    QVERIFY(settings->loaded());
    QVERIFY(QDir(folderPath()).exists());
    QCOMPARE(settings->hideActionsEditor(), true);
    // The constructor's value, 60000. A file that merely lacks this key gives 600000 instead, see
    // readsFile_data(), so the two defaults must not be merged.
    QCOMPARE(settings->screenPoweroffInterval(), 60000);
    QCOMPARE(settings->hideExit(), false);
    QCOMPARE(settings->usePincode(), false);
    QCOMPARE(settings->lockConnections(), false);
    QCOMPARE(settings->pincode(), QString());
    QCOMPARE(settings->useScreenPoweroff(), false);
    QCOMPARE(settings->darkTheme(), false);
    QCOMPARE(settings->enableEmbeddedBackend(), false);
    QCOMPARE(settings->embeddedBackendPreset(), 0);
    QCOMPARE(settings->pincodeAreas(), QStringList());
    // Written only after the interval, not at once.
    QVERIFY(!QFile::exists(filePath()));

    // QTRY_VERIFY runs the event loop while it polls, which gives the save timer its chance to
    // fire.
    QTRY_VERIFY(QFile::exists(filePath()));
    const QJsonObject file = readFile();
    QStringList keys = file.keys();
    QStringList expected = FileKeys;
    // FileKeys is not in alphabetical order; sorting both lists makes this a comparison of sets.
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(file.value("enable_embedded_backend"), QJsonValue(false));
    QCOMPARE(file.value("hide_actions_editor"), QJsonValue(true));
    QCOMPARE(file.value("screen_poweroff_interval"), QJsonValue(60000));
    QCOMPARE(file.value("hide_exit"), QJsonValue(false));
    // An empty PIN is stored as an empty string, without the "enc1:" form a set PIN gets.
    QCOMPARE(file.value("pincode"), QJsonValue(QString()));
    QCOMPARE(file.value("embedded_backend_preset"), QJsonValue(0));
    QCOMPARE(file.value("pincode_areas"), QJsonValue(QJsonArray()));
}

void TestFrontendSettings::readsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    // Keyed by property name, not by file key. The "rewritten" column says whether loading alone
    // leads to a write.
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<bool>("rewritten");

    QTest::addRow("only dark theme: missing keys take the file defaults")
            << QByteArray(R"({"dark_theme": true})")
            << QVariantMap{{"darkTheme", true},
                           {"hideActionsEditor", true},
                           {"screenPoweroffInterval", 600000},
                           {"hideExit", false},
                           {"pincodeAreas", QStringList()}}
            << false;
    // The PIN is empty on purpose: a plain non-empty one would be rewritten in protected form, and
    // this row expects an untouched file.
    QTest::addRow("every key")
            << QByteArray(R"({"hide_exit": true, "hide_actions_editor": false,
                 "use_pincode": true, "lock_connections": true, "pincode": "",
                 "use_screen_poweroff": true, "screen_poweroff_interval": 120000,
                 "dark_theme": true, "enable_embedded_backend": true,
                 "embedded_backend_preset": 2,
                 "pincode_areas": ["settings", "connections", "user_change"]})")
            << QVariantMap{{"hideExit", true},
                           {"hideActionsEditor", false},
                           {"usePincode", true},
                           {"lockConnections", true},
                           {"useScreenPoweroff", true},
                           {"screenPoweroffInterval", 120000},
                           {"darkTheme", true},
                           {"enableEmbeddedBackend", true},
                           {"embeddedBackendPreset", 2},
                           {"pincodeAreas", QStringList{"settings", "connections", "user_change"}}}
            << false;
    // Valid JSON counts as a readable file even when it is no object, hence 600000 and no write.
    // The object inside the array is not looked at, so darkTheme stays false.
    QTest::addRow("array at the top: every key missing, nothing written")
            << QByteArray(R"([{"dark_theme": true}])")
            << QVariantMap{{"darkTheme", false},
                           {"hideActionsEditor", true},
                           {"screenPoweroffInterval", 600000}}
            << false;
    // Cut off in the middle of "true", so it does not parse. This is treated like a first start:
    // 60000, and the file is replaced by the defaults.
    QTest::addRow("not JSON: constructor values, written")
            << QByteArray("{\"dark_theme\": tru")
            << QVariantMap{{"darkTheme", false},
                           {"hideActionsEditor", true},
                           {"screenPoweroffInterval", 60000}}
            << true;
    QTest::addRow("empty file: constructor values, written")
            << QByteArray() << QVariantMap{{"screenPoweroffInterval", 60000}} << true;
}

void TestFrontendSettings::readsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QVariantMap, expected);
    QFETCH(bool, rewritten);

    writeFile(content);
    const WriteStamp before = stamp();
    auto settings = make();
    QVERIFY(settings->loaded());
    // Read by name through the meta-object. A name that is no property gives an invalid QVariant,
    // which fails the comparison.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(settings->property(it.key().toLatin1()), it.value());

    if (rewritten) {
        QTRY_VERIFY(stamp() != before);
        // 60000 in the file shows that the constructor values were written, not the missing-key
        // ones.
        QCOMPARE(readFile().value("screen_poweroff_interval"), QJsonValue(60000));
    } else {
        // Only a bounded wait, past the save interval, shows that nothing is written.
        QTest::qWait(int((SaveInterval * 3 / 2).count()));
        // By now 450 ms have passed with the event loop running, so a 300 ms timer started by the
        // load would have fired.
        QCOMPARE(stamp(), before);
    }
}

void TestFrontendSettings::setterWritesAfterInterval_data()
{
    // Each value differs from what an empty object loads as, otherwise the setter would neither
    // signal nor save. The PIN has no row, because its stored text is not the value that was set;
    // destructionWritesPendingChange() covers it.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");

    QTest::addRow("hideExit") << QByteArray("hideExit") << QVariant(true) << "hide_exit"
                              << QJsonValue(true);
    QTest::addRow("hideActionsEditor") << QByteArray("hideActionsEditor") << QVariant(false)
                                       << "hide_actions_editor" << QJsonValue(false);
    QTest::addRow("usePincode") << QByteArray("usePincode") << QVariant(true) << "use_pincode"
                                << QJsonValue(true);
    QTest::addRow("lockConnections") << QByteArray("lockConnections") << QVariant(true)
                                     << "lock_connections" << QJsonValue(true);
    QTest::addRow("useScreenPoweroff") << QByteArray("useScreenPoweroff") << QVariant(true)
                                       << "use_screen_poweroff" << QJsonValue(true);
    QTest::addRow("screenPoweroffInterval") << QByteArray("screenPoweroffInterval")
                                            << QVariant(180000) << "screen_poweroff_interval"
                                            << QJsonValue(180000);
    QTest::addRow("darkTheme") << QByteArray("darkTheme") << QVariant(true) << "dark_theme"
                               << QJsonValue(true);
    QTest::addRow("enableEmbeddedBackend") << QByteArray("enableEmbeddedBackend")
                                           << QVariant(true) << "enable_embedded_backend"
                                           << QJsonValue(true);
    QTest::addRow("embeddedBackendPreset") << QByteArray("embeddedBackendPreset") << QVariant(3)
                                           << "embedded_backend_preset" << QJsonValue(3);
    QTest::addRow("pincodeAreas") << QByteArray("pincodeAreas")
                                  << QVariant(QStringList{"settings", "user_change"})
                                  << "pincode_areas"
                                  << QJsonValue(QJsonArray{"settings", "user_change"});
}

void TestFrontendSettings::setterWritesAfterInterval()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);

    // An empty object loads without scheduling a write, so the write seen below can only come from
    // the setter. With no file, the defaults would be written anyway.
    writeFile("{}");
    auto settings = make();
    // An unknown name gives index -1 and an invalid QMetaProperty, whose write() returns false and
    // fails the case.
    const QMetaProperty meta = settings->metaObject()->property(
            settings->metaObject()->indexOfProperty(property));
    QSignalSpy changed(settings.get(), meta.notifySignal());
    QVERIFY(meta.write(settings.get(), value));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(settings->property(property), value);
    // The file still holds "{}": the setter itself has not written.
    QVERIFY(readFile().isEmpty());

    QTRY_COMPARE(readFile().value(key), stored);
    // One changed value writes the full set of 11 keys, though the file had none before.
    QCOMPARE(readFile().size(), FileKeys.size());
    // Destroyed first, so that the value can only come from the file and not from an object still
    // alive.
    settings.reset();
    // A new client reads it back.
    QCOMPARE(make()->property(property), value);
}

void TestFrontendSettings::equalValueChangesNothing_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    // The values in these rows are what the seeded file loads as: the areas come from its one key,
    // the others from the missing-key values. The interval is therefore 600000, not the 60000 of a
    // first start.
    QTest::addRow("bool") << QByteArray("hideActionsEditor") << QVariant(true);
    QTest::addRow("interval") << QByteArray("screenPoweroffInterval") << QVariant(600000);
    QTest::addRow("pincode") << QByteArray("pincode") << QVariant(QString());
    // The same texts in another list object.
    QTest::addRow("areas") << QByteArray("pincodeAreas")
                           << QVariant(QStringList{QString("settings").append(QString())});
}

void TestFrontendSettings::equalValueChangesNothing()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    writeFile(R"({"pincode_areas": ["settings"]})");
    const WriteStamp before = stamp();
    auto settings = make();
    const QMetaProperty meta = settings->metaObject()->property(
            settings->metaObject()->indexOfProperty(property));
    QSignalSpy changed(settings.get(), meta.notifySignal());
    // write() reports that the setter was called, not that something changed, so it succeeds here
    // as well.
    QVERIFY(meta.write(settings.get(), value));
    QCOMPARE(changed.size(), 0);
    // Nothing is pending: neither the timer nor the destruction writes.
    settings.reset();
    // No wait is needed: a change wrongly marked as pending would have been written by the
    // destruction just above.
    QCOMPARE(stamp(), before);
}

void TestFrontendSettings::burstGivesOneWrite()
{
    writeFile("{}");
    WriteStamp last = stamp();
    auto settings = make(false, false, false, BurstInterval);
    // 1500 ms / 5 = 300 ms, so the changes fall at about 0, 300 and 600 ms. A timer restarted by
    // the last one fires at about 2100 ms.
    const auto gap = BurstInterval / 5;
    // The gaps are the burst the settings' own timer measures: fixed by what they stand for.
    settings->setDarkTheme(true);
    QTest::qWait(int(gap.count()));
    settings->setHideExit(true);
    QTest::qWait(int(gap.count()));
    settings->setEmbeddedBackendPreset(4);
    // Each change moved the write to an interval after itself.
    QCOMPARE(stamp(), last);

    // The three values checked below must all be in the file after this first write, as no later
    // one is allowed.
    QTRY_VERIFY(stamp() != last);
    last = stamp();
    const QJsonObject file = readFile();
    QCOMPARE(file.value("dark_theme"), QJsonValue(true));
    QCOMPARE(file.value("hide_exit"), QJsonValue(true));
    QCOMPARE(file.value("embedded_backend_preset"), QJsonValue(4));
    // No second write follows, neither from the timer nor at destruction: only a bounded wait
    // past the interval shows that.
    QTest::qWait(int((BurstInterval * 3 / 2).count()));
    settings.reset();
    // The stamp was taken right after the first write; 2250 ms and the destruction later it must
    // be the same.
    QCOMPARE(stamp(), last);
}

void TestFrontendSettings::destructionWritesPendingChange()
{
    writeFile("{}");
    // The interval a client really uses: quitting a moment after a change comes first.
    auto settings = make(false, false, false, FrontendSettings::DefaultSaveInterval);
    settings->setUseScreenPoweroff(true);
    settings->setPincode(QStringLiteral("4711"));
    // A moment well inside the save interval, as a person quits: a fixed wait by what it
    // stands for; the file is still untouched then.
    QTest::qWait(2000);
    // Still "{}" after two seconds, so what appears below comes from the destruction and not from
    // the timer.
    QVERIFY(readFile().isEmpty());
    settings.reset();
    // Read without polling: the write has to be complete when the destructor returns, since a
    // quitting client runs no event loop afterwards.
    QCOMPARE(readFile().value("use_screen_poweroff"), QJsonValue(true));
    // Only the prefix of the protected form is checked; that it holds the right PIN is shown by
    // the next object reading it back.
    QVERIFY(readFile().value("pincode").toString().startsWith("enc1:"));
    QCOMPARE(make()->pincode(), QStringLiteral("4711"));
}

void TestFrontendSettings::failedWriteIsRetried()
{
    writeFile("{}");
    // Created while the file is still readable, so the load leaves nothing pending and the failure
    // comes from the change below.
    auto settings = make();
    // A folder in the file's place refuses the write.
    QVERIFY(QFile::remove(filePath()));
    QVERIFY(QDir().mkpath(filePath()));
    {
        // Limited to this block, so the capture ends once the failure has been logged.
        MessageCapture capture;
        settings->setDarkTheme(true);
        QTRY_VERIFY(MessageCapture::logged(QStringLiteral("Can not write the client settings")));
    }
    // The path must be free again before the destruction, which is the last chance for the pending
    // change to reach the disk.
    QVERIFY(QDir(filePath()).removeRecursively());
    // Still pending: the destruction writes it.
    settings.reset();
    QCOMPARE(readFile().value("dark_theme"), QJsonValue(true));
}

void TestFrontendSettings::plainPincodeIsRewrittenProtected()
{
    writeFile(R"({"use_pincode": true, "pincode": "2580", "dark_theme": true})");
    // Installed before the settings are created, so that messages from loading the plain PIN are
    // covered, up to the check at the end.
    MessageCapture capture;
    auto settings = make();
    QCOMPARE(settings->pincode(), QStringLiteral("2580"));
    // No setter has been called: finding a plain PIN while loading is enough to schedule the
    // write.
    QTRY_VERIFY(readFile().value("pincode").toString().startsWith("enc1:"));
    const QJsonObject file = readFile();
    QVERIFY(!file.value("pincode").toString().contains("2580"));
    // The rewrite covers the whole file, so the other loaded values have to survive it.
    QCOMPARE(file.value("dark_theme"), QJsonValue(true));
    QCOMPARE(file.value("use_pincode"), QJsonValue(true));
    settings.reset();
    QCOMPARE(make()->pincode(), QStringLiteral("2580"));
    QVERIFY(!MessageCapture::logged(QStringLiteral("2580")));
}

void TestFrontendSettings::undecryptablePincodeReadsAsNone()
{
    const QString foreign = foreignPincode();
    writeFile(QJsonDocument(QJsonObject{{"pincode", foreign}, {"use_pincode", true}}).toJson());
    MessageCapture capture;
    auto settings = make();
    QVERIFY(settings->loaded());
    QCOMPARE(settings->pincode(), QString());
    // Stays on although pincode() is empty. An unreadable PIN must not look like a lock that was
    // switched off.
    QCOMPARE(settings->usePincode(), true);
    QVERIFY(MessageCapture::logged(QStringLiteral("does not decrypt")));
    // The log names the problem but contains neither the stored text nor the PIN behind it.
    QVERIFY(!MessageCapture::logged(foreign));
    QVERIFY(!MessageCapture::logged(QStringLiteral("9999")));

    // Other changes keep the stored code as it was, for a key that comes back.
    settings->setDarkTheme(true);
    settings.reset();
    // Exactly the same text, although the whole file was rewritten for dark_theme. Writing out the
    // empty pincode() instead would lose the stored code for good.
    QCOMPARE(readFile().value("pincode").toString(), foreign);
    QCOMPARE(readFile().value("dark_theme"), QJsonValue(true));
    // A new PIN replaces it.
    settings = make();
    // An explicit new PIN ends the preservation of the old text; from here on the file holds the
    // new one.
    settings->setPincode(QStringLiteral("1357"));
    settings.reset();
    QVERIFY(readFile().value("pincode").toString() != foreign);
    QCOMPARE(make()->pincode(), QStringLiteral("1357"));
}

void TestFrontendSettings::unreadablePincodeOpensForAServersAdministrator_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("newPincode");
    // Opening takes both an accepted administrator login and a usable new PIN. The last two rows
    // use the right login and are still refused, one for an empty PIN and one for the letter in
    // "24a8".
    QTest::addColumn<bool>("opens");
    QTest::addRow("administrator") << u"admin"_s << u"rpjda"_s << u"2468"_s << true;
    QTest::addRow("administrator, long PIN") << u"admin"_s << u"rpjda"_s << u"024680246802"_s
                                             << true;
    QTest::addRow("wrong password") << u"admin"_s << u"rpjdb"_s << u"2468"_s << false;
    QTest::addRow("unknown login") << u"nobody"_s << u"rpjda"_s << u"2468"_s << false;
    QTest::addRow("not an administrator") << u"user"_s << u"user-password"_s << u"2468"_s
                                          << false;
    QTest::addRow("administrator, no new PIN") << u"admin"_s << u"rpjda"_s << QString() << false;
    QTest::addRow("administrator, letters") << u"admin"_s << u"rpjda"_s << u"24a8"_s << false;
}

// A stored PIN that cannot be read keeps the lock closed: no PIN, the empty one included,
// opens it; only a login that the connected server takes as an administrator's does, and
// it sets the new PIN, stored for the next start.
void TestFrontendSettings::unreadablePincodeOpensForAServersAdministrator()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, newPincode);
    QFETCH(bool, opens);
    // Started on first use and kept for the following rows, so runs without this case need no
    // server.
    if (!m_server) {
        m_server = std::make_unique<LiveServer>();
        QVERIFY(m_server->start());
        // Adds the "user" of the group "user".
        QVERIFY(m_server->connect(LiveServer::Login::User));
    }
    const QString foreign = foreignPincode();
    writeFile(QJsonDocument(QJsonObject{{"pincode", foreign}, {"use_pincode", true}}).toJson());
    auto settings = make();
    // Property, signal and method are addressed by name here, so a rename breaks this case at run
    // time, not when compiling.
    QCOMPARE(settings->property("pincodeUnreadable").toBool(), true);
    QCOMPARE(settings->usePincode(), true);

    QSignalSpy finished(settings.get(), SIGNAL(serverUnlockFinished(bool,QString)));
    // A signature that does not exist leaves the spy invalid; without this check it would only
    // show as a timeout below.
    QVERIFY(finished.isValid());
    QVERIFY(QMetaObject::invokeMethod(settings.get(), "unlockWithServerLogin",
                                      Q_ARG(QString, m_server->address()), Q_ARG(QString, login),
                                      Q_ARG(QString, password), Q_ARG(QString, newPincode)));
    // The result arrives as a signal once the server has answered, so the event loop must run; the
    // limit is the server helper's own wait time.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, LiveServer::WaitMs);
    QCOMPARE(finished.at(0).at(0).toBool(), opens);
    // A refusal says why.
    QCOMPARE(finished.at(0).at(1).toString().isEmpty(), opens);
    // A refusal changes nothing: the PIN stays unreadable and pincode() stays empty, so the lock
    // can still be opened by a later login.
    QCOMPARE(settings->property("pincodeUnreadable").toBool(), !opens);
    QCOMPARE(settings->pincode(), opens ? newPincode : QString());
    settings.reset();
    if (opens) {
        QVERIFY(readFile().value("pincode").toString() != foreign);
        QCOMPARE(make()->pincode(), newPincode);
    } else {
        // After a refusal the stored text is still the original one, with nothing written over it.
        QCOMPARE(readFile().value("pincode").toString(), foreign);
    }
}

void TestFrontendSettings::cleanupTestCase()
{
    // cleanup() must leave the server alone, because the rows share it; it is released here, after
    // the last of them.
    m_server.reset();
}

void TestFrontendSettings::switchesStayOutOfFile()
{
    // The stray keys say false while the arguments below say true, so a switch read from the file
    // would show up as a wrong value.
    writeFile(R"({"kiosk": false, "kioskModeEnabled": false, "fullscreen": false})");
    auto settings = make(true, true, true);
    QCOMPARE(settings->kioskModeEnabled(), true);
    QCOMPARE(settings->virtualKeyboardEnabled(), true);
    QCOMPARE(settings->fullscreen(), true);
    // Some real change is needed to force a write. Without one the destruction leaves the file
    // alone and the three seeded keys would still be in it.
    settings->setDarkTheme(true);
    settings.reset();
    const QJsonObject file = readFile();
    // Keys in a JSON object are unique, so the right count together with the membership check
    // below means exactly the set in FileKeys. It also shows that unknown keys are dropped on
    // writing.
    QCOMPARE(file.size(), FileKeys.size());
    for (const QString &key : file.keys())
        QVERIFY2(FileKeys.contains(key), qPrintable(key));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
TARVIK_TEST_MAIN(TestFrontendSettings)
#include "tst_frontendsettings.moc"
