// Protected secrets: equal secrets give equal text under one key and different text under
// another, a damaged text or a lost key reads as nothing and logs no value, the key file is
// its owner's only and is never replaced, and without a credential store the key file serves.
#include "communicator/secretprotector.h"

#include "messagecapture.h"
#include "silentcredentialstore.h"

#include "tarviktest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

namespace {

SecretProtector::Options keyFileOnly(const QString &path)
{
    SecretProtector::Options options;
    options.useCredentialStore = false;
    options.keyFilePath = path;
    return options;
}

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                         | QFile::WriteUser;

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A credential store of the test's own: it holds at most one key and answers each read
// after `answerAfter`, from the event loop as the system's store does.
class HeldKeyStore final : public SecretProtector::CredentialStore
{
public:
    void read(const QString &, const QString &, ReadAnswer answer) override
    {
        ++reads;
        QTimer::singleShot(answerAfter, [this, answer = std::move(answer)] {
            if (key.isEmpty())
                answer(Outcome::NotFound, {});
            else
                answer(Outcome::Done, key);
        });
    }
    void write(const QString &, const QString &, const QByteArray &secret,
               WriteAnswer answer) override
    {
        key = secret;
        QTimer::singleShot(0, [answer = std::move(answer)] { answer(Outcome::Done); });
    }

    QByteArray key;
    std::chrono::milliseconds answerAfter{0};
    int reads = 0;
};

} // namespace

class TestSecretProtector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTrip_data();
    void roundTrip();
    void differentSecretsAndKeysDiffer();
    void keyFileIsOwnersOnlyAndReused();
    void openKeyFileIsTightened();
    void damagedTextReadsAsNothing_data();
    void damagedTextReadsAsNothing();
    void unreadableKeyIsKept_data();
    void unreadableKeyIsKept();
    void keyFileServesWithoutCredentialStore();
    void lateStoreMakesNoSecondKey_data();
    void lateStoreMakesNoSecondKey();
    void silentStoreLeavesTheRunWithoutAKey();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString keyPath() const { return m_folder->filePath("keys/client.key"); }
    // One key for the whole run, for texts that table rows make.
    QTemporaryDir m_runFolder;
    QString runKeyPath() const { return m_runFolder.filePath("client.key"); }
};

void TestSecretProtector::initTestCase()
{
    QVERIFY(m_runFolder.isValid());
}

void TestSecretProtector::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestSecretProtector::roundTrip_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addRow("empty stays empty") << QString();
    QTest::addRow("PIN") << QStringLiteral("1234");
    QTest::addRow("not ASCII") << QStringLiteral("пароль ü €");
    QTest::addRow("long") << QString(4000, u'x');
    QTest::addRow("looks protected") << QStringLiteral("enc1:AAAA");
}

void TestSecretProtector::roundTrip()
{
    QFETCH(QString, secret);
    MessageCapture capture;
    SecretProtector protector(keyFileOnly(keyPath()));
    const QString text = protector.protect(secret).value();
    QCOMPARE(protector.protect(secret).value(), text);
    QCOMPARE(protector.unprotect(text), std::optional(secret));
    if (secret.isEmpty()) {
        QCOMPARE(text, QString());
    } else {
        QVERIFY(SecretProtector::isProtected(text));
        QVERIFY(text.startsWith("enc1:"));
        QVERIFY(!text.contains(secret));
        QVERIFY(!MessageCapture::logged(secret));
    }
}

void TestSecretProtector::differentSecretsAndKeysDiffer()
{
    SecretProtector one(keyFileOnly(keyPath()));
    SecretProtector other(keyFileOnly(m_folder->filePath("other.key")));
    const QString a = one.protect("secret-a").value();
    QVERIFY(a != one.protect("secret-b").value());
    QVERIFY(a != other.protect("secret-a").value());
    MessageCapture capture;
    QCOMPARE(other.unprotect(a), std::nullopt);
    QVERIFY(MessageCapture::logged("does not decrypt"));
    QVERIFY(!MessageCapture::logged(a));
    QVERIFY(!MessageCapture::logged("secret-a"));
}

void TestSecretProtector::keyFileIsOwnersOnlyAndReused()
{
    QString text;
    {
        SecretProtector protector(keyFileOnly(keyPath()));
        QVERIFY(!QFile::exists(keyPath()));
        QVERIFY(protector.hasKey());
        text = protector.protect("kept").value();
    }
    QCOMPARE(QFileInfo(keyPath()).size(), SecretProtector::KeySize);
    QCOMPARE(QFile::permissions(keyPath()), OwnerOnly);
    const QByteArray key = fileContent(keyPath());
    SecretProtector again(keyFileOnly(keyPath()));
    QCOMPARE(again.unprotect(text), std::optional(QStringLiteral("kept")));
    QCOMPARE(again.protect("kept").value(), text);
    QCOMPARE(fileContent(keyPath()), key);
}

void TestSecretProtector::openKeyFileIsTightened()
{
    QDir().mkpath(QFileInfo(keyPath()).absolutePath());
    QFile file(keyPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(SecretProtector::KeySize, '\x2a'));
    file.close();
    QVERIFY(file.setPermissions(OwnerOnly | QFile::ReadGroup | QFile::ReadOther));
    MessageCapture capture;
    SecretProtector protector(keyFileOnly(keyPath()));
    QVERIFY(protector.hasKey());
    QCOMPARE(QFile::permissions(keyPath()), OwnerOnly);
    QVERIFY(MessageCapture::logged("readable by others"));
    QCOMPARE(fileContent(keyPath()), QByteArray(SecretProtector::KeySize, '\x2a'));
}

void TestSecretProtector::damagedTextReadsAsNothing_data()
{
    QTest::addColumn<QString>("text");
    SecretProtector protector(keyFileOnly(runKeyPath()));
    const QString good = protector.protect("s3cret-value").value();
    QString flipped = good;
    const qsizetype middle = flipped.size() / 2;
    flipped[middle] = flipped[middle] == u'A' ? u'B' : u'A';
    QTest::addRow("a character changed") << flipped;
    QTest::addRow("cut short") << good.left(good.size() - 8);
    QTest::addRow("no base64") << QStringLiteral("enc1:#not base64#");
    QTest::addRow("shorter than a nonce and tag") << QStringLiteral("enc1:AAAA");
    QTest::addRow("no prefix") << good.mid(5);
}

void TestSecretProtector::damagedTextReadsAsNothing()
{
    QFETCH(QString, text);
    SecretProtector protector(keyFileOnly(runKeyPath()));
    QVERIFY(protector.unprotect(SecretProtector(keyFileOnly(runKeyPath())).protect("x").value()));
    MessageCapture capture;
    QCOMPARE(protector.unprotect(text), std::nullopt);
    QVERIFY(!MessageCapture::messages().isEmpty());
    QVERIFY(!MessageCapture::logged(text));
    QVERIFY(!MessageCapture::logged("s3cret-value"));
}

void TestSecretProtector::unreadableKeyIsKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folder");
    QTest::addRow("too short") << QByteArray(10, 'k') << false;
    QTest::addRow("too long") << QByteArray(SecretProtector::KeySize + 1, 'k') << false;
    QTest::addRow("empty") << QByteArray() << false;
    QTest::addRow("a folder in its place") << QByteArray() << true;
}

void TestSecretProtector::unreadableKeyIsKept()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    if (folder) {
        QVERIFY(QDir().mkpath(keyPath()));
    } else {
        QDir().mkpath(QFileInfo(keyPath()).absolutePath());
        QFile file(keyPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    MessageCapture capture;
    SecretProtector protector(keyFileOnly(keyPath()));
    QVERIFY(!protector.hasKey());
    QCOMPARE(protector.protect("1234"), std::nullopt);
    QCOMPARE(protector.unprotect("enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"),
             std::nullopt);
    // An empty secret needs no key.
    QCOMPARE(protector.protect(QString()), std::optional(QString()));
    QVERIFY(MessageCapture::logged("no key"));
    QVERIFY(!MessageCapture::logged("1234"));
    // Never replaced: it may hold the key of stored secrets.
    QCOMPARE(QFileInfo(keyPath()).isDir(), folder);
    if (!folder)
        QCOMPARE(fileContent(keyPath()), content);
}

void TestSecretProtector::keyFileServesWithoutCredentialStore()
{
    // No session bus and no display: no credential store can answer.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    SecretProtector::Options options;
    options.keyFilePath = keyPath();
    options.storeTimeout = std::chrono::milliseconds(3000);
    options.storeService = QStringLiteral("tarvik-test");
    SecretProtector protector(options);
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(protector.hasKey());
    QVERIFY(elapsed.elapsed() < 10000);
    QVERIFY(QFile::exists(keyPath()));
    QCOMPARE(QFile::permissions(keyPath()), OwnerOnly);
    const QString text = protector.protect("1234").value();
    QCOMPARE(SecretProtector(keyFileOnly(keyPath())).unprotect(text),
             std::optional(QStringLiteral("1234")));
}

void TestSecretProtector::lateStoreMakesNoSecondKey_data()
{
    QTest::addColumn<bool>("storeHasKey");
    QTest::addRow("the store holds the key") << true;
    QTest::addRow("the store has no key yet") << false;
}

void TestSecretProtector::lateStoreMakesNoSecondKey()
{
    QFETCH(bool, storeHasKey);

    auto store = std::make_shared<HeldKeyStore>();
    if (storeHasKey)
        store->key = QByteArray(SecretProtector::KeySize, '\x5c');
    SecretProtector::Options options;
    options.keyFilePath = keyPath();
    options.store = store;
    // The store answers well after the protector's patience ran out (a keyring that asks
    // its user to unlock it, say).
    options.storeTimeout = std::chrono::milliseconds(1);
    store->answerAfter = std::chrono::milliseconds(100);
    QString text;
    {
        SecretProtector late(options);
        text = late.protect(QStringLiteral("saved in the late run")).value();
    }
    QVERIFY(!QFile::exists(keyPath()));
    QCOMPARE(store->key.size(), SecretProtector::KeySize);

    // The next run, with a store that answers at once, reads what the late run saved.
    store->answerAfter = std::chrono::milliseconds(0);
    SecretProtector next(options);
    QCOMPARE(next.unprotect(text), std::optional(QStringLiteral("saved in the late run")));
    QVERIFY(!QFile::exists(keyPath()));
    QCOMPARE(store->reads, 2);
}

// A store that never answers holds the start only for its bound; the run then has no key:
// it makes none (neither in the store nor as a file), reads no protected secret, even one of
// the key file a run without a store made, and stores none. The store's late answer changes
// nothing in this run.
void TestSecretProtector::silentStoreLeavesTheRunWithoutAKey()
{
    QString earlier;
    {
        SecretProtector withoutStore(keyFileOnly(keyPath()));
        earlier = withoutStore.protect(QStringLiteral("saved without a store")).value();
    }
    const QByteArray keyFile = fileContent(keyPath());
    QCOMPARE(keyFile.size(), SecretProtector::KeySize);

    auto store = std::make_shared<SilentCredentialStore>();
    SecretProtector::Options options;
    options.keyFilePath = keyPath();
    options.store = store;
    // The bound under test: the store never answers by itself.
    options.storeWaitBound = std::chrono::milliseconds(50);
    SecretProtector silent(options);
    MessageCapture capture;
    QVERIFY(!silent.hasKey());
    QVERIFY(silent.storeUnanswered());
    QCOMPARE(store->reads.size(), size_t(1));
    QVERIFY(MessageCapture::logged(QStringLiteral("did not answer")));
    QCOMPARE(silent.protect(QStringLiteral("a new password")), std::nullopt);
    QCOMPARE(silent.unprotect(earlier), std::nullopt);
    QCOMPARE(store->writes, 0);
    QCOMPARE(fileContent(keyPath()), keyFile);

    // The answer comes at last: this run stays without a key and asks no more.
    store->reads.front()(SecretProtector::CredentialStore::Outcome::Done,
                         QByteArray(SecretProtector::KeySize, '\x5c'));
    QCOMPARE(silent.protect(QStringLiteral("a new password")), std::nullopt);
    QCOMPARE(store->reads.size(), size_t(1));
    QCOMPARE(store->writes, 0);
    QCOMPARE(fileContent(keyPath()), keyFile);
}

TARVIK_TEST_MAIN(TestSecretProtector)
#include "tst_secretprotector.moc"
