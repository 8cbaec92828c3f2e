/*
 * Drives the user store and its password digests against a real SQLite file in a temporary
 * directory. Qt Test calls init() before each test or data row, which opens a database there, and
 * cleanup() takes it down again. Tests change accounts through the `users` object, then compare
 * what it reports with what a helper reads straight from the same file; the helper also plants
 * older, malformed or broken tables beforehand. The `_data` functions name columns that their test
 * fetches by the same names. Where a call is to be refused, the tests also check that nothing was
 * left half written.
 */
#include "storage/usersdatabase.h"

#include "sqlitefile.h"
#include "storagetestutils.h"
#include "tarviktest.h"

#include <QPasswordDigestor>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

using Match = PasswordDigest::Match;

namespace {

// Few iterations keep the tests fast; the stored text carries the count, so nothing else
// depends on it.
constexpr int testIterations = 1000;

// Two distinct ids, so that a test can tell a replaced whitelist from a kept one.
const QUuid zoneA = QUuid::fromString(u"{6b1f3c2a-0d4e-4a59-9a52-1c1e8e2f0a01}");
const QUuid zoneB = QUuid::fromString(u"{0e5a9f41-7c3b-4d2e-8f10-2b3c4d5e6f02}");

// An absent value and an empty one mean different things here. No password is std::nullopt, while
// an empty string is a password that was given but is empty. No zone list lets the user reach
// every zone, while an empty set lets the user reach none.
Model::UserInfo makeUser(const QString &login, const std::optional<QString> &password,
                         const QString &group = u"user"_s,
                         std::optional<QSet<QUuid>> zones = std::nullopt,
                         std::optional<QSet<QString>> privileges = std::nullopt)
{
    Model::UserInfo user;
    user.login = login;
    user.password = password;
    user.group = group;
    user.zonesWhitelist = std::move(zones);
    user.accessList = std::move(privileges);
    return user;
}

} // namespace

// Qt Test finds the tests through the private slots, so a new test must be declared there. A slot
// whose name ends in `_data` supplies the rows for the slot without that ending.
class tst_UsersDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void digestForms_data();
    void digestForms();
    void freshDigestsDiffer();
    void derivedKeyIsPbkdf2_data();
    void derivedKeyIsPbkdf2();
    void madeDigestIsPbkdf2_data();
    void madeDigestIsPbkdf2();
    void constantTimeComparison_data();
    void constantTimeComparison();

    void freshDatabase_data();
    void freshDatabase();
    void reopeningCreatesNothing();
    void olderFileWithAccountsGetsNoBuiltInAdmin();
    void noRecordCarriesADigest();
    void loginIsCaseSensitive();
    void olderUnsaltedDigestIsUpgradedAtLogin();
    void wrongPasswordLeavesOlderDigestAlone();

    void addUser_data();
    void addUser();
    void addUserIsOneTransaction();
    void changeUser_data();
    void changeUser();
    void changeUserIsOneTransaction();
    void lastAdministratorStays_data();
    void lastAdministratorStays();
    void concurrentRemovalsKeepOneAdministrator();
    void rightsEndedHandler_data();
    void rightsEndedHandler();

    void removingUserRemovesItsLists();
    void listColumns();
    void listColumnsReadTextAndMalformedValues_data();
    void listColumnsReadTextAndMalformedValues();
    void separateListOperations();
    void accessListCatalogue();

private:
    // Called again within a test, it reopens the same file, because the directory stays.
    void open(const UsersDatabase::Settings &settings = testSettings());
    static UsersDatabase::Settings testSettings();
    QString filePath() const { return dir->filePath(u"users.sqlite"_s); }
    // Gives the tests a way to the file that does not go through UsersDatabase, so a mistake in
    // its reading code cannot hide one in its writing code.
    SqliteFile file() const { return SqliteFile(filePath()); }
    QString storedPassword(const QString &login) const;

    // The declaration order matters: members are destroyed in reverse, so the database object goes
    // before the manager it points to, and the directory goes last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<DbManager> manager;
    std::unique_ptr<UsersDatabase> users;
};

// Only the iteration count is set. The initial administrator password keeps its default, which is
// the one that tests such as reopeningCreatesNothing() log in with.
UsersDatabase::Settings tst_UsersDatabase::testSettings()
{
    UsersDatabase::Settings settings;
    settings.passwordIterations = testIterations;
    return settings;
}

void tst_UsersDatabase::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    open();
}

// Takes things down from the user inward: `users` was given a raw pointer to the manager, and the
// directory deletes its files when destroyed. Resetting an empty pointer does nothing, so
// freshDatabase() may call this in the middle of a test and Qt Test may call it again afterwards.
void tst_UsersDatabase::cleanup()
{
    users.reset();
    manager.reset();
    dir.reset();
}

void tst_UsersDatabase::open(const UsersDatabase::Settings &settings)
{
    // The assignment below destroys the previous manager, so the object holding a pointer to it
    // has to be gone first.
    users.reset();
    manager = std::make_unique<DbManager>(QDir(dir->path()), u"users"_s, DbManager::Delete);
    users = std::make_unique<UsersDatabase>(manager.get(), settings);
}

// Reads the column from the file because the records returned by UsersDatabase carry no password,
// as noRecordCarriesADigest() checks.
QString tst_UsersDatabase::storedPassword(const QString &login) const
{
    return file().value(u"SELECT password FROM Users WHERE login = '%1'"_s.arg(login)).toString();
}

// The damaged salted rows are built from one valid digest with a single part replaced, so each
// shows that this part alone is enough to refuse the password.
void tst_UsersDatabase::digestForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Match>("expected");

    const QString salted = PasswordDigest::make(u"geheim"_s, 500);
    // The text has the form scheme$iterations$salt$key, so for this digest parts[0] is
    // "pbkdf2-sha512" and parts[1] is "500". Base64 has no dollar sign, so the split cannot cut
    // the salt or the key.
    const QStringList parts = salted.split(u'$');
    const QString legacy = PasswordDigest::unsaltedHex(u"geheim"_s);

    QTest::addRow("salted, right") << salted << u"geheim"_s << Match::Yes;
    QTest::addRow("salted, wrong") << salted << u"Geheim"_s << Match::No;
    QTest::addRow("salted, empty") << salted << QString() << Match::No;
    // An unsalted digest is accepted with an answer of its own, which tells a right password in
    // the old form from one that needs no rewriting.
    QTest::addRow("unsalted, right") << legacy << u"geheim"_s << Match::YesOutdated;
    QTest::addRow("unsalted upper case, right")
            << legacy.toUpper() << u"geheim"_s << Match::YesOutdated;
    // The trailing space counts: passwords are not trimmed before hashing.
    QTest::addRow("unsalted, wrong") << legacy << u"geheim "_s << Match::No;
    QTest::addRow("non-ASCII password")
            << PasswordDigest::unsaltedHex(u"пароль"_s) << u"пароль"_s << Match::YesOutdated;
    // An unsalted digest is 128 hex digits, so 127 of them are a different text even though each
    // digit is right.
    QTest::addRow("unsalted, one digit short") << legacy.left(127) << u"geheim"_s << Match::No;
    // Salt, count and key are intact and only the scheme name differs, so the name must be
    // checked, not skipped.
    QTest::addRow("other scheme") << u"pbkdf2-sha256$%1$%2$%3"_s.arg(parts[1], parts[2], parts[3])
                                  << u"geheim"_s << Match::No;
    QTest::addRow("zero iterations")
            << u"%1$0$%2$%3"_s.arg(parts[0], parts[2], parts[3]) << u"geheim"_s << Match::No;
    // Two billion still fits a 32-bit int, whose maximum is 2147483647, so the number parses and
    // has to be refused for its size. Deriving the key first would keep the test busy for a very
    // long time.
    QTest::addRow("absurd iterations") << u"%1$2000000000$%2$%3"_s.arg(parts[0], parts[2], parts[3])
                                       << u"geheim"_s << Match::No;
    // A stored text asks for at most a million iterations: one more would let a backup
    // hold a login for as long as it likes.
    QTest::addRow("a million iterations")
            << PasswordDigest::make(u"geheim"_s, 1'000'000) << u"geheim"_s << Match::Yes;
    QTest::addRow("one past a million iterations")
            << PasswordDigest::make(u"geheim"_s, 1'000'001) << u"geheim"_s << Match::No;
    // The key was derived with 500 iterations. Reading 501 from the text gives another key, so the
    // count in the text is really used.
    QTest::addRow("iterations changed")
            << u"%1$501$%2$%3"_s.arg(parts[0], parts[2], parts[3]) << u"geheim"_s << Match::No;
    // Qt's default base64 decoding skips invalid characters and would make an empty salt of this.
    // The answer must be No whether the salt is rejected or decoded that way.
    QTest::addRow("salt not base64")
            << u"%1$%2$!!$%3"_s.arg(parts[0], parts[1], parts[3]) << u"geheim"_s << Match::No;
    // The whole key is 64 bytes, or 88 base64 characters. The first 40 decode to 30 bytes that
    // agree with the right key, so a comparison limited to the shorter length would accept them.
    QTest::addRow("key cut short")
            << u"%1$%2$%3$%4"_s.arg(parts[0], parts[1], parts[2], parts[3].left(40)) << u"geheim"_s
            << Match::No;
    // Nothing stored must not match nothing typed.
    QTest::addRow("empty stored text") << QString() << QString() << Match::No;
    // A password stored as it is must not count as a digest, even when the two texts are equal.
    QTest::addRow("plain text stored") << u"geheim"_s << u"geheim"_s << Match::No;
}

void tst_UsersDatabase::digestForms()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QFETCH(Match, expected);
    // The typed password is the first argument and the stored text the second, the other way round
    // from the columns.
    QCOMPARE(PasswordDigest::check(password, stored), expected);
}

void tst_UsersDatabase::freshDigestsDiffer()
{
    const QString first = PasswordDigest::make(u"geheim"_s, 500);
    const QString second = PasswordDigest::make(u"geheim"_s, 500);
    QVERIFY(first.startsWith(u"pbkdf2-sha512$500$"_s));
    // Since the salt differs on each call, tests can compare stored texts to find out whether a
    // digest was rewritten, even with an unchanged password.
    QVERIFY2(first != second, "every digest gets a salt of its own");
    QVERIFY(!first.contains(u"geheim"_s));
    // SHA-512 yields 64 bytes, written as two hex digits each, which makes 128. Lower case is the
    // form it writes, although check() also reads upper case.
    QCOMPARE(PasswordDigest::unsaltedHex(u"rpjda"_s).size(), 128);
    QCOMPARE(PasswordDigest::unsaltedHex(u"rpjda"_s),
             PasswordDigest::unsaltedHex(u"rpjda"_s).toLower());
}

// The derived key is PBKDF2-HMAC-SHA512: known answers from an independent implementation,
// and Qt's own derivation where a password is empty, not ASCII, or longer than the HMAC's
// 128-byte block (such a key is hashed first). A key that differs from the standard one
// would lock every stored account out.
void tst_UsersDatabase::derivedKeyIsPbkdf2_data()
{
    // The expected key is kept as raw bytes; the test itself wraps it into a stored text.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("key");

    // The two literals join into 128 hex digits, which decode to the 64 bytes of the key. With one
    // iteration the key is the first HMAC result alone.
    QTest::addRow("one iteration") << u"password"_s << QByteArray("salt") << 1
            << QByteArray::fromHex("867f70cf1ade02cff3752599a3a53dc4af34c7a669815ae5d513554e1c8cf252"
                                   "c02d470a285a0501bad999bfe943c08f050235d7d68b1da55e63f73b60a57fce");
    // The second iteration is the first to involve the chain, where each HMAC result feeds the
    // next and all are XORed together. An error there would pass the row above.
    QTest::addRow("two iterations") << u"password"_s << QByteArray("salt") << 2
            << QByteArray::fromHex("e1d9c16aa681708a45f5c7c4e215ceb66e011a2e9f0040713f18aefdb866d53c"
                                   "f76cab2868a39b9f7840edce4fef5a82be67335c77a6068e04112754f27ccf4e");
    QTest::addRow("4096 iterations, long salt")
            << u"passwordPASSWORDpassword"_s << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
            << 4096
            << QByteArray::fromHex("8c0511f4c6e597c6ac6315d8f0362e225f3c501495ba23b868c005174dc4ee71"
                                   "115b59f9e60cd9532fa33e0f75aefe30225c583a186cd82bd4daea9724a3d3b8");
    // The password goes in as UTF-8. The 64 bytes asked for are exactly one SHA-512 output, so the
    // derivation needs a single PBKDF2 block.
    const auto qtKey = [](const QString &password, const QByteArray &salt, int iterations) {
        return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha512, password.toUtf8(),
                                                  salt, iterations, 64);
    };
    // Raw bytes rather than letters: the leading zero byte would end the salt at once if it were
    // handled as a C string.
    const QByteArray salt = QByteArray::fromHex("00ff10e0c3a5");
    // 128 bytes fill the HMAC block exactly and are used as they are, while 129 are hashed first,
    // so the two rows sit on either side of the limit. The last password has 300 characters but
    // 330 bytes, since each ü takes two in UTF-8.
    for (const auto &[name, password] :
         {std::pair{"empty password", QString()}, std::pair{"non-ASCII password", u"пароль"_s},
          std::pair{"password of one block", QString(128, u'x')},
          std::pair{"password longer than a block", QString(129, u'x')},
          std::pair{"password of 300 characters", u"Schlüssel-"_s.repeated(30)}}) {
        QTest::addRow("%s", name) << password << salt << 1000 << qtKey(password, salt, 1000);
    }
}

// Builds the stored text by hand, so check() is measured against the known key without relying on
// make().
void tst_UsersDatabase::derivedKeyIsPbkdf2()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, key);
    // Guards the table itself: a digit lost from a hex literal would otherwise look like a fault
    // in the derivation.
    QCOMPARE(key.size(), 64);
    // The first arg() fills %1 with the count, and the second call then fills the lowest markers
    // left, %2 and %3, with salt and key.
    const QString stored = u"pbkdf2-sha512$%1$%2$%3"_s.arg(iterations).arg(
            QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
    QCOMPARE(PasswordDigest::check(password, stored), Match::Yes);
    QCOMPARE(PasswordDigest::check(password + u'.', stored), Match::No);
    // One bit of the stored key changed.
    QByteArray changed = key;
    // Index 63 is the last byte, so the comparison has to run to the very end of the key. In the
    // first row it turns 0xce into 0xcf.
    changed[63] = char(changed[63] ^ 1);
    QCOMPARE(PasswordDigest::check(password, u"pbkdf2-sha512$%1$%2$%3"_s.arg(iterations).arg(
                                                    QString::fromLatin1(salt.toBase64()),
                                                    QString::fromLatin1(changed.toBase64()))),
             Match::No);
}

void tst_UsersDatabase::madeDigestIsPbkdf2_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("iterations");
    // One is the lowest count that can be used, since digestForms() expects zero to be refused.
    QTest::addRow("one iteration") << u"geheim"_s << 1;
    QTest::addRow("test iterations") << u"geheim"_s << testIterations;
    QTest::addRow("non-ASCII password") << u"пароль"_s << testIterations;
    // The digest functions accept an empty password; refusing it is left to the account
    // operations, as in the rows of addUser_data().
    QTest::addRow("empty password") << QString() << testIterations;
}

// A fresh digest carries the standard key of its own salt, so that it stays readable by
// any other PBKDF2 implementation (and by earlier versions of the server).
void tst_UsersDatabase::madeDigestIsPbkdf2()
{
    QFETCH(QString, password);
    QFETCH(int, iterations);
    const QStringList parts = PasswordDigest::make(password, iterations).split(u'$');
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[1].toInt(), iterations);
    // The salt is random, so the expected key cannot be listed in advance. It is derived afresh
    // from the salt found in the text, which must be 16 bytes long.
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    QCOMPARE(salt.size(), 16);
    QCOMPARE(QByteArray::fromBase64(parts[3].toLatin1()),
             QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha512, password.toUtf8(), salt,
                                                iterations, 64));
}

void tst_UsersDatabase::constantTimeComparison_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    QTest::addRow("same") << QByteArray("abcdef") << QByteArray("abcdef") << true;
    // Two empty arrays are equal here, so a caller that must refuse an empty digest cannot leave
    // that to this function.
    QTest::addRow("both empty") << QByteArray() << QByteArray() << true;
    QTest::addRow("last byte differs") << QByteArray("abcdef") << QByteArray("abcdeg") << false;
    QTest::addRow("first byte differs") << QByteArray("abcdef") << QByteArray("bbcdef") << false;
    // The shorter array agrees in all of its bytes, so the lengths have to be compared as well.
    QTest::addRow("prefix") << QByteArray("abc") << QByteArray("abcdef") << false;
    // The explicit length of 1 is needed: without it the zero byte would end the string and the
    // row would only compare lengths. As it stands, the arrays differ in the top bit of a single
    // byte.
    QTest::addRow("high bit") << QByteArray("\x80") << QByteArray("\x00", 1) << false;
}

// Compares in both orders, which matters for arrays of different length. Only the result is
// checked, not the time taken.
void tst_UsersDatabase::constantTimeComparison()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QCOMPARE(PasswordDigest::equalInConstantTime(a, b), equal);
    QCOMPARE(PasswordDigest::equalInConstantTime(b, a), equal);
}

void tst_UsersDatabase::freshDatabase_data()
{
    QTest::addColumn<QString>("initialPassword");
    // An empty value stands for leaving the setting untouched; the test then puts in the default
    // password that it expects.
    QTest::addRow("default setting") << QString();
    QTest::addRow("configured") << u"n3u-und-lang"_s;
}

void tst_UsersDatabase::freshDatabase()
{
    QFETCH(QString, initialPassword);
    UsersDatabase::Settings settings = testSettings();
    if (!initialPassword.isEmpty())
        settings.initialAdminPassword = initialPassword;
    else
        initialPassword = u"rpjda"_s;
    // init() has already created a database with the default settings. The initial password only
    // counts when the file is created, so the test starts over in a new directory.
    cleanup();
    dir = std::make_unique<QTemporaryDir>();
    open(settings);

    QVERIFY(QFileInfo::exists(filePath()));
    DbManager::Client &client = users->client();
    QCOMPARE(StorageTest::tables(client),
             QStringList({u"AccessList"_s, u"ExclusiveWhitelist"_s, u"UserAccessList"_s,
                          u"UserRoles"_s, u"Users"_s, u"Users_version_table"_s}));
    QCOMPARE(StorageTest::versionRows(client, u"Users"_s), u"(0, 1)"_s);
    // The role ids are fixed, and other tests build on them: they count administrators with
    // UserRoles_id = 1 and expect 2 for an ordinary user.
    QCOMPARE(StorageTest::rowTexts(client, u"SELECT id, name FROM UserRoles ORDER BY id"_s),
             QStringList({u"1|admin"_s, u"2|user"_s}));
    QCOMPARE(StorageTest::rowTexts(client, u"SELECT login, UserRoles_id FROM Users"_s),
             QStringList({u"admin|1"_s}));
    QCOMPARE(users->roles(), QStringList({u"admin"_s, u"user"_s}));

    const QString stored = storedPassword(u"admin"_s);
    // The iteration count from the settings has to show up in the stored text, here as 1000.
    QVERIFY2(stored.startsWith(u"pbkdf2-sha512$%1$"_s.arg(testIterations)), qPrintable(stored));
    QCOMPARE(PasswordDigest::check(initialPassword, stored), Match::Yes);
    // SQLite's own version number stays at its default of 0; the schema version is kept in
    // Users_version_table instead.
    QCOMPARE(file().value(u"PRAGMA user_version"_s).toInt(), 0);

    const std::optional<Model::UserInfo> admin
            = users->checkCredentials(u"admin"_s, initialPassword);
    QVERIFY(admin);
    QCOMPARE(admin->group, u"admin"_s);
    QVERIFY(!users->checkCredentials(u"admin"_s, initialPassword + u'x'));
}

// The initial password is for creating the file only. Opening an existing file with another one
// must neither reset the administrator nor add a second account.
void tst_UsersDatabase::reopeningCreatesNothing()
{
    const QString stored = storedPassword(u"admin"_s);
    UsersDatabase::Settings other = testSettings();
    other.initialAdminPassword = u"anders"_s;
    open(other);

    QCOMPARE(StorageTest::versionRows(users->client(), u"Users"_s), u"(0, 1)"_s);
    QCOMPARE(StorageTest::count(users->client(), u"Users"_s), 1);
    // A fresh digest would have a new salt, so equal text proves that the row was not written
    // again.
    QCOMPARE(storedPassword(u"admin"_s), stored);
    QVERIFY(users->checkCredentials(u"admin"_s, u"rpjda"_s));
    QVERIFY(!users->checkCredentials(u"admin"_s, u"anders"_s));
}

void tst_UsersDatabase::olderFileWithAccountsGetsNoBuiltInAdmin()
{
    // A file from before the version table: tables and accounts, no version row.
    users.reset();
    // Both objects are let go before the file is removed, as some platforms refuse to delete a
    // file that is open. The directory stays, so the older file takes the same path.
    manager.reset();
    QVERIFY(QFile::remove(filePath()));
    const SqliteFile older = file();
    QVERIFY(older.exec(u"CREATE TABLE UserRoles (id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                       " name TEXT NOT NULL UNIQUE)"_s));
    QVERIFY(older.exec(u"INSERT INTO UserRoles VALUES (1, 'admin'), (2, 'user')"_s));
    // The same foreign keys as the real schema: seeding the roles must not cascade into them.
    QVERIFY(older.exec(u"CREATE TABLE Users (id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                       " login TEXT NOT NULL UNIQUE ON CONFLICT ABORT, password TEXT NOT NULL,"
                       " UserRoles_id INTEGER NOT NULL,"
                       " FOREIGN KEY (UserRoles_id) REFERENCES UserRoles(id)"
                       "   ON DELETE CASCADE ON UPDATE CASCADE)"_s));
    QVERIFY(older.exec(u"CREATE TABLE ExclusiveWhitelist (id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                       " zones TEXT NOT NULL, FOREIGN KEY (id) REFERENCES Users(id)"
                       "   ON DELETE CASCADE ON UPDATE CASCADE)"_s));
    // The ids are left to SQLite, which gives 1 to the first account and 2 to the second in an
    // empty table. The whitelist row below relies on that.
    QVERIFY(older.exec(
            u"INSERT INTO Users (login, password, UserRoles_id) VALUES ('chief', '%1', 1)"_s.arg(
                    PasswordDigest::unsaltedHex(u"alt"_s))));
    QVERIFY(older.exec(
            u"INSERT INTO Users (login, password, UserRoles_id) VALUES ('guard', '%1', 2)"_s.arg(
                    PasswordDigest::unsaltedHex(u"alt"_s))));
    QVERIFY(older.exec(u"INSERT INTO ExclusiveWhitelist VALUES (2, '[\"%1\"]')"_s.arg(
            zoneA.toString())));
    open();

    // Accounts already exist, so no built-in administrator may be added to them, and both must
    // keep their ids and roles.
    QCOMPARE(StorageTest::rowTexts(users->client(),
                                   u"SELECT login, UserRoles_id FROM Users ORDER BY id"_s),
             QStringList({u"chief|1"_s, u"guard|2"_s}));
    // The list hangs on the user and the user on the role, both with ON DELETE CASCADE. Had the
    // roles been deleted and inserted again while foreign keys were enforced, this row would be
    // gone.
    QCOMPARE(users->getUserWhitelist(u"guard"_s), std::optional<QSet<QUuid>>({zoneA}));
    QCOMPARE(StorageTest::rowTexts(users->client(), u"SELECT id, name FROM UserRoles"_s),
             QStringList({u"1|admin"_s, u"2|user"_s}));
    QCOMPARE(StorageTest::versionRows(users->client(), u"Users"_s), u"(0, 1)"_s);
    QVERIFY(users->checkCredentials(u"chief"_s, u"alt"_s));
}

void tst_UsersDatabase::noRecordCarriesADigest()
{
    QVERIFY(users->addUser(makeUser(u"anna"_s, u"pw-anna"_s, u"user"_s, QSet<QUuid>{zoneA})));
    const std::vector<Model::UserInfo> all = users->allUsers();
    // The built-in administrator and the user just added.
    QCOMPARE(all.size(), size_t(2));
    QCOMPARE(all[0].login, u"admin"_s);
    QCOMPARE(all[1].login, u"anna"_s);
    for (const Model::UserInfo &user : all)
        QVERIFY2(!user.password, qPrintable(user.login));
    QVERIFY(!users->getUserInfo(u"anna"_s).password);
    const std::optional<Model::UserInfo> checked = users->checkCredentials(u"anna"_s, u"pw-anna"_s);
    QVERIFY(checked);
    QVERIFY(!checked->password);
    // The record returned by a login also brings the whitelist, so a caller need not read the user
    // a second time.
    QCOMPARE(checked->zonesWhitelist, std::optional(QSet<QUuid>{zoneA}));
}

void tst_UsersDatabase::loginIsCaseSensitive()
{
    QVERIFY(users->hasUser(u"admin"_s));
    QVERIFY(!users->hasUser(u"Admin"_s));
    // An unknown login is answered with a default-constructed record, not an error, so callers
    // have to tell the two apart themselves or ask hasUser().
    QCOMPARE(users->getUserInfo(u"ADMIN"_s), Model::UserInfo());
    QVERIFY(!users->checkCredentials(u"Admin"_s, u"rpjda"_s));
    QVERIFY(!users->hasUser(u"nobody"_s));
    QCOMPARE(users->getUserInfo(u"nobody"_s), Model::UserInfo());
    QVERIFY(!users->checkCredentials(u"nobody"_s, u"rpjda"_s));
}

// The right password is only known at the moment of login, so that is when an unsalted digest can
// be replaced with a salted one.
void tst_UsersDatabase::olderUnsaltedDigestIsUpgradedAtLogin()
{
    QVERIFY(file().exec(u"UPDATE Users SET password = '%1' WHERE login = 'admin'"_s.arg(
            PasswordDigest::unsaltedHex(u"von-frueher"_s))));

    const std::optional<Model::UserInfo> admin
            = users->checkCredentials(u"admin"_s, u"von-frueher"_s);
    QVERIFY(admin);
    QCOMPARE(admin->group, u"admin"_s);
    const QString upgraded = storedPassword(u"admin"_s);
    QVERIFY2(upgraded.startsWith(u"pbkdf2-sha512$"_s), qPrintable(upgraded));
    QCOMPARE(PasswordDigest::check(u"von-frueher"_s, upgraded), Match::Yes);
    // The second login finds the new form and must leave it alone. Another rewrite would bring a
    // new salt and so a different text.
    QVERIFY(users->checkCredentials(u"admin"_s, u"von-frueher"_s));
    QCOMPARE(storedPassword(u"admin"_s), upgraded);
}

// An upgrade after a failed check would store the digest of the wrong password and lock the owner
// out.
void tst_UsersDatabase::wrongPasswordLeavesOlderDigestAlone()
{
    const QString legacy = PasswordDigest::unsaltedHex(u"von-frueher"_s);
    QVERIFY(file().exec(u"UPDATE Users SET password = '%1' WHERE login = 'admin'"_s.arg(legacy)));
    QVERIFY(!users->checkCredentials(u"admin"_s, u"falsch"_s));
    QCOMPARE(storedPassword(u"admin"_s), legacy);
}

void tst_UsersDatabase::addUser_data()
{
    QTest::addColumn<Model::UserInfo>("user");
    QTest::addColumn<bool>("added");

    QTest::addRow("plain user") << makeUser(u"anna"_s, u"pw"_s) << true;
    QTest::addRow("administrator with lists") << makeUser(
            u"boris"_s, u"pw"_s, u"admin"_s, QSet<QUuid>{zoneA, zoneB}, QSet<QString>{u"cameras"_s})
                                              << true;
    // The empty set has to come back as an empty set. If it were read as no list, the user would
    // reach every zone.
    QTest::addRow("empty whitelist")
            << makeUser(u"clara"_s, u"pw"_s, u"user"_s, QSet<QUuid>{}) << true;
    QTest::addRow("no password") << makeUser(u"dora"_s, std::nullopt) << false;
    QTest::addRow("empty password") << makeUser(u"dora"_s, QString()) << false;
    QTest::addRow("unknown role") << makeUser(u"dora"_s, u"pw"_s, u"guest"_s) << false;
    // The zone list is there to show that a refused add leaves no list row behind either.
    QTest::addRow("existing login")
            << makeUser(u"admin"_s, u"pw"_s, u"user"_s, QSet<QUuid>{zoneA}) << false;
    QTest::addRow("empty login") << makeUser(QString(), u"pw"_s) << false;
}

void tst_UsersDatabase::addUser()
{
    QFETCH(Model::UserInfo, user);
    QFETCH(bool, added);
    // The row with an existing login must not replace that account's password, so the stored text
    // is compared before and after.
    const QString adminBefore = storedPassword(u"admin"_s);

    QCOMPARE(users->addUser(user), added);

    // The built-in administrator is always one of the accounts, hence 2 or 1.
    QCOMPARE(StorageTest::count(users->client(), u"Users"_s), added ? 2 : 1);
    QCOMPARE(storedPassword(u"admin"_s), adminBefore);
    if (!added) {
        QCOMPARE(StorageTest::count(users->client(), u"ExclusiveWhitelist"_s), 0);
        QCOMPARE(StorageTest::count(users->client(), u"UserAccessList"_s), 0);
        return;
    }
    Model::UserInfo expected = user;
    // Records are read back without a password, so it is removed before the comparison. The login
    // below checks it instead.
    expected.password.reset();
    QCOMPARE(users->getUserInfo(user.login), expected);
    QVERIFY(users->checkCredentials(user.login, *user.password));
}

void tst_UsersDatabase::addUserIsOneTransaction()
{
    // A whitelist that cannot be written must not leave behind a user who reaches every zone.
    QVERIFY(file().exec(u"DROP TABLE ExclusiveWhitelist"_s));
    QVERIFY(!users->addUser(
            makeUser(u"anna"_s, u"pw"_s, u"user"_s, QSet<QUuid>{zoneA}, QSet<QString>{u"x"_s})));
    QVERIFY(!users->hasUser(u"anna"_s));
    // The new user has both lists, so the check holds whichever is written first: a privilege row
    // written before the failure must be undone too.
    QCOMPARE(StorageTest::count(users->client(), u"UserAccessList"_s), 0);
}

void tst_UsersDatabase::changeUser_data()
{
    QTest::addColumn<Model::UserInfo>("change");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("passwordAfter");

    // Must describe the same user that changeUser() adds, because each row is a change to it.
    const Model::UserInfo before = makeUser(u"anna"_s, u"alt"_s, u"user"_s, QSet<QUuid>{zoneA},
                                            QSet<QString>{u"cameras"_s});
    // An absent password keeps the stored one, while an absent list removes the stored list. A
    // caller that only wants to change the role therefore has to pass the current lists along.
    Model::UserInfo noLists = before;
    noLists.password.reset();
    noLists.zonesWhitelist.reset();
    noLists.accessList.reset();
    QTest::addRow("without lists removes both") << noLists << true << u"alt"_s;

    Model::UserInfo newPassword = before;
    newPassword.password = u"neu"_s;
    newPassword.group = u"admin"_s;
    QTest::addRow("password and role") << newPassword << true << u"neu"_s;

    // An empty password counts as none given and does not fail the change: the new whitelist is
    // still written. addUser(), by contrast, refuses an empty password.
    Model::UserInfo emptyPassword = before;
    emptyPassword.password = QString();
    emptyPassword.zonesWhitelist = QSet<QUuid>{zoneB};
    QTest::addRow("empty password keeps the old one") << emptyPassword << true << u"alt"_s;

    // Password and privileges change as well, so a refusal that came after a partial write would
    // show in the comparison.
    Model::UserInfo unknownRole = before;
    unknownRole.password = u"neu"_s;
    unknownRole.group = u"guest"_s;
    unknownRole.accessList.reset();
    QTest::addRow("unknown role changes nothing") << unknownRole << false << u"alt"_s;

    Model::UserInfo missing = before;
    missing.login = u"nobody"_s;
    QTest::addRow("missing user") << missing << false << u"alt"_s;
}

void tst_UsersDatabase::changeUser()
{
    QFETCH(Model::UserInfo, change);
    QFETCH(bool, changed);
    QFETCH(QString, passwordAfter);
    Model::UserInfo before = makeUser(u"anna"_s, u"alt"_s, u"user"_s, QSet<QUuid>{zoneA},
                                      QSet<QString>{u"cameras"_s});
    QVERIFY(users->addUser(before));

    QCOMPARE(users->changeUser(change), changed);

    // A refused change must leave the user exactly as added, so the expected record is the old one
    // in that case.
    Model::UserInfo expected = changed ? change : before;
    expected.login = u"anna"_s;
    expected.password.reset();
    QCOMPARE(users->getUserInfo(u"anna"_s), expected);
    QVERIFY(users->checkCredentials(u"anna"_s, passwordAfter));
    // Changing a missing user must not create it.
    QVERIFY(!users->hasUser(u"nobody"_s));
}

void tst_UsersDatabase::changeUserIsOneTransaction()
{
    QVERIFY(users->addUser(
            makeUser(u"anna"_s, u"alt"_s, u"user"_s, std::nullopt, QSet<QString>{u"cameras"_s})));
    const QString password = storedPassword(u"anna"_s);
    // The list table that the change writes last cannot be written.
    QVERIFY(file().exec(u"DROP TABLE ExclusiveWhitelist"_s));

    // The change would set a new role and password and, having no privileges, remove the stored
    // ones. The three checks below look for each of these steps being undone.
    QVERIFY(!users->changeUser(makeUser(u"anna"_s, u"neu"_s, u"admin"_s, QSet<QUuid>{zoneA})));

    QCOMPARE(file().value(u"SELECT UserRoles_id FROM Users WHERE login = 'anna'"_s).toInt(), 2);
    QCOMPARE(storedPassword(u"anna"_s), password);
    QCOMPARE(file().value(u"SELECT count(*) FROM UserAccessList"_s).toInt(), 1);
}

// Each of the four operations can take the role from an administrator, so each needs the same
// refusal when that administrator is the last.
void tst_UsersDatabase::lastAdministratorStays_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("secondAdmin");
    for (const QString &operation :
         {u"removeUser"_s, u"setRole"_s, u"updateUser"_s, u"changeUser"_s}) {
        QTest::addRow("%s, last", qPrintable(operation)) << operation << false;
        QTest::addRow("%s, one of two", qPrintable(operation)) << operation << true;
    }
}

void tst_UsersDatabase::lastAdministratorStays()
{
    QFETCH(QString, operation);
    QFETCH(bool, secondAdmin);
    if (secondAdmin)
        QVERIFY(users->addUser(makeUser(u"boris"_s, u"pw"_s, u"admin"_s)));
    const QString before = storedPassword(u"admin"_s);

    bool ok = false;
    if (operation == u"removeUser")
        ok = users->removeUser(u"admin"_s);
    else if (operation == u"setRole")
        ok = users->setRole(u"admin"_s, u"user"_s);
    else if (operation == u"updateUser")
        ok = users->updateUser(u"admin"_s, u"neu"_s, u"user"_s);
    else
        ok = users->changeUser(makeUser(u"admin"_s, u"neu"_s, u"user"_s));

    QCOMPARE(ok, secondAdmin);
    // One administrator is left in both cases: the original when the operation is refused, the
    // added one when it succeeds.
    QCOMPARE(file().value(u"SELECT count(*) FROM Users WHERE UserRoles_id = 1"_s).toInt(), 1);
    if (!secondAdmin) {
        QCOMPARE(users->getUserInfo(u"admin"_s).group, u"admin"_s);
        // Two of the operations also carry a new password, which must not be stored when the
        // change of role is refused.
        QCOMPARE(storedPassword(u"admin"_s), before);
    }
}

void tst_UsersDatabase::concurrentRemovalsKeepOneAdministrator()
{
    // Each removal alone is allowed; together they would leave no administrator.
    QString keeper = u"admin"_s;
    // In round 0, first0 and second0 join admin, admin is removed, and the threads then compete
    // over the other two. The winner's target is gone, and the account left becomes the keeper
    // that round 1 removes. Repeating this gives the threads more chances to overlap.
    for (int round = 0; round < 10; ++round) {
        const QString first = u"first%1"_s.arg(round);
        const QString second = u"second%1"_s.arg(round);
        QVERIFY(users->addUser(makeUser(first, u"pw"_s, u"admin"_s)));
        QVERIFY(users->addUser(makeUser(second, u"pw"_s, u"admin"_s)));
        // Must come after both additions: before them the keeper is the last administrator and its
        // removal would be refused.
        QVERIFY(users->removeUser(keeper));

        std::atomic<int> removed{0};
        std::atomic<bool> go{false};
        // Each thread spins until the flag is set, so that both removals begin as close together
        // as possible. The outcome is counted here and checked on the main thread.
        const auto remove = [&](const QString &login) {
            while (!go.load()) {
            }
            if (users->removeUser(login))
                ++removed;
        };
        // QThread::create() only prepares the thread; it runs from start() on.
        std::unique_ptr<QThread> a(QThread::create(remove, first));
        std::unique_ptr<QThread> b(QThread::create(remove, second));
        a->start();
        b->start();
        go = true;
        // Both threads must have finished before the counter and the table are read. The limit of
        // 30 seconds turns a deadlock between the removals into a failed test.
        QVERIFY(a->wait(30000));
        QVERIFY(b->wait(30000));

        QCOMPARE(removed.load(), 1);
        QCOMPARE(file().value(u"SELECT count(*) FROM Users WHERE UserRoles_id = 1"_s).toInt(), 1);
        // The survivor goes in the next round, once its successors are in.
        keeper = users->hasUser(first) ? first : second;
    }
}

// Rights end when the account goes, loses its role or gets a new password. Changing only the
// lists, setting the same role, a refused change or rewriting the digest of an unchanged password
// must not report anything.
void tst_UsersDatabase::rightsEndedHandler_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("ends");

    QTest::addRow("removed") << u"remove"_s << true;
    QTest::addRow("demoted") << u"demote"_s << true;
    QTest::addRow("new password") << u"password"_s << true;
    QTest::addRow("changed with new password") << u"changeWithPassword"_s << true;
    QTest::addRow("changed lists only") << u"changeLists"_s << false;
    QTest::addRow("same role again") << u"sameRole"_s << false;
    QTest::addRow("refused change") << u"refused"_s << false;
    QTest::addRow("older digest upgraded") << u"upgrade"_s << false;
}

void tst_UsersDatabase::rightsEndedHandler()
{
    QFETCH(QString, operation);
    QFETCH(bool, ends);
    // A second administrator, so that removing or demoting it is not refused as it would be for
    // the last one.
    QVERIFY(users->addUser(makeUser(u"boris"_s, u"pw"_s, u"admin"_s)));
    QStringList ended;
    // The list is compared right after the operation, so the handler has to run before the call
    // returns.
    users->setRightsEndedHandler([&ended](const QString &login) { ended << login; });

    if (operation == u"remove") {
        QVERIFY(users->removeUser(u"boris"_s));
    } else if (operation == u"demote") {
        QVERIFY(users->setRole(u"boris"_s, u"user"_s));
    } else if (operation == u"password") {
        QVERIFY(users->setPassword(u"boris"_s, u"neu"_s));
    } else if (operation == u"changeWithPassword") {
        QVERIFY(users->changeUser(makeUser(u"boris"_s, u"neu"_s, u"admin"_s)));
    } else if (operation == u"changeLists") {
        // No password is given and the role is the same, which leaves the whitelist as the only
        // difference.
        QVERIFY(users->changeUser(
                makeUser(u"boris"_s, std::nullopt, u"admin"_s, QSet<QUuid>{zoneA})));
    } else if (operation == u"sameRole") {
        QVERIFY(users->setRole(u"boris"_s, u"admin"_s));
    } else if (operation == u"refused") {
        QVERIFY(!users->setRole(u"boris"_s, u"guest"_s));
    } else {
        // Puts the digest back into the unsalted form, so the login below rewrites the column
        // although the password stays the same.
        QVERIFY(file().exec(u"UPDATE Users SET password = '%1' WHERE login = 'boris'"_s.arg(
                PasswordDigest::unsaltedHex(u"pw"_s))));
        QVERIFY(users->checkCredentials(u"boris"_s, u"pw"_s));
    }

    // Comparing the whole list also catches a second report for one operation.
    QCOMPARE(ended, ends ? QStringList{u"boris"_s} : QStringList());
}

void tst_UsersDatabase::removingUserRemovesItsLists()
{
    QVERIFY(users->addUser(makeUser(u"anna"_s, u"pw"_s, u"user"_s, QSet<QUuid>{zoneA},
                                    QSet<QString>{u"cameras"_s})));
    QVERIFY(users->removeUser(u"anna"_s));
    QVERIFY(!users->hasUser(u"anna"_s));
    QCOMPARE(StorageTest::count(users->client(), u"ExclusiveWhitelist"_s), 0);
    QCOMPARE(StorageTest::count(users->client(), u"UserAccessList"_s), 0);
    // Removing a user who is not there counts as success, since the wanted state is already
    // reached.
    QVERIFY(users->removeUser(u"anna"_s));

    // SQLite may hand the freed id to the next user: it must not inherit the lists.
    QVERIFY(users->addUser(makeUser(u"bert"_s, u"pw"_s)));
    const Model::UserInfo bert = users->getUserInfo(u"bert"_s);
    QVERIFY(!bert.zonesWhitelist);
    QVERIFY(!bert.accessList);
}

void tst_UsersDatabase::listColumns()
{
    QVERIFY(users->addUser(
            makeUser(u"anna"_s, u"pw"_s, u"user"_s, QSet<QUuid>{zoneA, zoneB}, QSet<QString>{})));
    QVERIFY(users->addUser(makeUser(u"bert"_s, u"pw"_s, u"user"_s, QSet<QUuid>{})));

    const QVariant zones = file().value(
            u"SELECT zones FROM ExclusiveWhitelist WHERE id = (SELECT id FROM Users WHERE login = 'anna')"_s);
    // The list is stored as bytes, not as text, though the reading side must accept text as well,
    // as the next test shows.
    QCOMPARE(zones.typeId(), QMetaType::QByteArray);
    const QString a = zoneA.toString();
    const QString b = zoneB.toString();
    // QSet has no fixed order, so either order of the two ids is right. The layout is that of
    // indented JSON: one element per line, four spaces in front and a line break at the end.
    const QStringList expected{u"[\n    \"%1\",\n    \"%2\"\n]\n"_s.arg(a, b),
                               u"[\n    \"%1\",\n    \"%2\"\n]\n"_s.arg(b, a)};
    QVERIFY2(expected.contains(QString::fromUtf8(zones.toByteArray())), zones.toByteArray());
    // Only the first user has a privilege list, so the query finds a single row. An empty list is
    // stored as an empty array, not left out.
    QCOMPARE(file().value(u"SELECT privileges FROM UserAccessList"_s).toByteArray(),
             QByteArray("[\n]\n"));

    const Model::UserInfo anna = users->getUserInfo(u"anna"_s);
    QCOMPARE(anna.zonesWhitelist, std::optional(QSet<QUuid>{zoneA, zoneB}));
    QCOMPARE(anna.accessList, std::optional(QSet<QString>{}));
    const Model::UserInfo bert = users->getUserInfo(u"bert"_s);
    QCOMPARE(bert.zonesWhitelist, std::optional(QSet<QUuid>{}));
    // The empty whitelist shuts the user out of every zone, while the administrator below has no
    // list and may enter.
    QVERIFY(!bert.canAccessZone(zoneA));
    QVERIFY(!bert.accessList);
    QVERIFY(users->getUserInfo(u"admin"_s).canAccessZone(zoneA));
}

void tst_UsersDatabase::listColumnsReadTextAndMalformedValues_data()
{
    QTest::addColumn<QString>("zonesSql");
    QTest::addColumn<QSet<QUuid>>("zones");

    // The single quotes belong to the SQL, so the value arrives as text. Ids are read with or
    // without braces.
    QTest::addRow("text value, plain uid")
            << u"'[\"%1\"]'"_s.arg(zoneA.toString(QUuid::WithoutBraces)) << QSet<QUuid>{zoneA};
    QTest::addRow("text value, braced uid")
            << u"'[\"%1\"]'"_s.arg(zoneB.toString()) << QSet<QUuid>{zoneB};
    // A value that is no JSON array is read as an empty list, not as a missing one, so damaged
    // data closes the zones and does not open them all.
    QTest::addRow("not an array") << u"'{\"a\": 1}'"_s << QSet<QUuid>{};
    QTest::addRow("not JSON") << u"'zone A'"_s << QSet<QUuid>{};
    // Neither element is a uid, so both become the null uid, and the set keeps just one of the
    // two.
    QTest::addRow("element not a uid") << u"'[\"zone A\", 5]'"_s << QSet<QUuid>{QUuid()};
}

void tst_UsersDatabase::listColumnsReadTextAndMalformedValues()
{
    QFETCH(QString, zonesSql);
    QFETCH(QSet<QUuid>, zones);
    // Id 1 belongs to the built-in administrator, the first account in a new file.
    QVERIFY(file().exec(
            u"INSERT INTO ExclusiveWhitelist (id, zones) VALUES (1, %1)"_s.arg(zonesSql)));
    QVERIFY(file().exec(u"INSERT INTO UserAccessList (id, privileges) VALUES (1, '[\"a\", 7]')"_s));

    QCOMPARE(users->getUserInfo(u"admin"_s).zonesWhitelist, std::optional(zones));
    QCOMPARE(users->getUserWhitelist(u"admin"_s), std::optional(zones));
    // A number among the privileges is turned into text, so 7 becomes "7"; in the zone list a
    // number ends up as the null uid.
    QCOMPARE(users->getUserAccessList(u"admin"_s), std::optional(QSet<QString>{u"a"_s, u"7"_s}));
}

void tst_UsersDatabase::separateListOperations()
{
    QVERIFY(users->setUserWhitelist(u"admin"_s, {zoneA}));
    QVERIFY(users->setUserAccessList(u"admin"_s, {u"cameras"_s}));
    QCOMPARE(users->getUserWhitelist(u"admin"_s), std::optional(QSet<QUuid>{zoneA}));
    QCOMPARE(users->getUserAccessList(u"admin"_s), std::optional(QSet<QString>{u"cameras"_s}));
    // Setting a list again replaces it, so the first zone must be gone and not merged with the
    // second.
    QVERIFY(users->setUserWhitelist(u"admin"_s, {zoneB}));
    QCOMPARE(users->getUserWhitelist(u"admin"_s), std::optional(QSet<QUuid>{zoneB}));

    QVERIFY(users->removeUserWhitelist(u"admin"_s));
    QVERIFY(users->removeUserAccessList(u"admin"_s));
    // Removing a list that is already gone succeeds, but for an unknown user the same call fails,
    // as checked further down.
    QVERIFY(users->removeUserWhitelist(u"admin"_s));
    QVERIFY(!users->getUserWhitelist(u"admin"_s));
    QVERIFY(!users->getUserAccessList(u"admin"_s));

    QVERIFY(!users->setUserWhitelist(u"nobody"_s, {zoneA}));
    QVERIFY(!users->setUserAccessList(u"nobody"_s, {u"x"_s}));
    QVERIFY(!users->removeUserWhitelist(u"nobody"_s));
    QVERIFY(!users->removeUserAccessList(u"nobody"_s));
    // The getter gives the same answer for an unknown user as for one without a list, so it cannot
    // tell whether the account exists.
    QVERIFY(!users->getUserWhitelist(u"nobody"_s));
    QCOMPARE(StorageTest::count(users->client(), u"ExclusiveWhitelist"_s), 0);
}

void tst_UsersDatabase::accessListCatalogue()
{
    QVERIFY(users->getAccessListEntries().isEmpty());
    QVERIFY(users->addAccessListEntry(u"cameras"_s, u"Камеры"_s));
    QVERIFY(users->addAccessListEntry(u"schedules"_s, u"Расписания"_s));
    // An entry whose key exists already gets the new title; the call neither fails nor adds a
    // second entry.
    QVERIFY(users->addAccessListEntry(u"cameras"_s, u"Видеокамеры"_s));
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators between macro arguments.
    QCOMPARE(users->getAccessListEntries(),
             (QHash<QString, QString>{{u"cameras"_s, u"Видеокамеры"_s},
                                      {u"schedules"_s, u"Расписания"_s}}));
    QVERIFY(users->removeAccessListEntry(u"cameras"_s));
    QCOMPARE(users->getAccessListEntries().keys(), QStringList{u"schedules"_s});
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code is included at the end, where the class is known.
TARVIK_TEST_MAIN(tst_UsersDatabase)
#include "tst_usersdatabase.moc"
