/*
 * Checks logins, sessions and the throttling of failed logins on a controller working with real
 * database files in a temporary folder. Time comes from a manual clock shared by controller and
 * journal, so limits are tested to the millisecond without waiting. Tests act through logins and
 * the user database the controller exposes, then look at the sessions and at the journal's texts.
 * Looking up a session renews it, so the order of lookups and clock steps is part of several
 * tests. Some tests read or write the users file directly, to see the stored form or plant a
 * digest.
 */
#include "state/authcontroller.h"

#include "storage/systemlogdatabase.h"

#include "clocksteps.h"
#include "manualclock.h"
#include "sqlitefile.h"
#include "tarviktest.h"

#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Returns the source text for every locale, so the journal expectations below are the literals as
// written in the sources, whatever locale a login names.
class SourceTexts final : public Translator
{
public:
    QString translate(const QString &, const char *, const char *sourceText, const char *,
                      int) const override
    {
        return QString::fromUtf8(sourceText);
    }
};

// In seconds. The check runs once per TTL and a session ends when idle for more than twice that,
// so the limit in these tests is 720 s.
constexpr quint32 ttl = 360;
const QDateTime start(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
const QVersionNumber clientVersion(5, 8, 0);

// Leaves the zone whitelist and the access list as a new UserInfo has them; tests that need lists
// set them afterwards.
Model::UserInfo makeUser(const QString &login, const QString &password, const QString &group)
{
    Model::UserInfo user;
    user.login = login;
    user.password = password;
    user.group = group;
    return user;
}

} // namespace

// The fixture is rebuilt around each test function and each data row, so sessions, failure counts,
// journal and clock position do not carry over. Time constants are taken from the controller where
// possible, so most tests follow when those change.
class tst_AuthController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshInstanceAdministratorLogsIn();
    void refusedLogins_data();
    void refusedLogins();
    void failedLoginKeepsTheSession();
    void newLoginReplacesTheSession();
    void olderUnsaltedDigestLogsInAndIsUpgraded();
    void sessionsExpireAfterTwiceTheTtl();
    void sessionsKeepTheirTtlWhenTheClockIsSet_data();
    void sessionsKeepTheirTtlWhenTheClockIsSet();
    void changesThatEndRights_data();
    void changesThatEndRights();
    void listChangesReachOpenSessions_data();
    void listChangesReachOpenSessions();
    void whitelistAdditionsKeepRevocationsAndEachOther();
    void lastAdministratorCannotBeRemoved();
    void repeatedFailuresHoldThePeerBack();
    void heldBackPeerWaitsLongerAfterEachFailure();
    void heldBackWaitNeverExceedsAMinute();
    void failuresFarApartAreNotHeldBack();
    void holdBackLastsItsDelayWhenTheClockIsSet_data();
    void holdBackLastsItsDelayWhenTheClockIsSet();
    void failureWindowKeepsItsLengthWhenTheClockIsSet_data();
    void failureWindowKeepsItsLengthWhenTheClockIsSet();
    void slowLoginDoesNotStallRequests();

private:
    std::vector<Model::LogEntry> journalEntries();
    QStringList journalTexts();
    // Logs in with a fixed locale and client version; a test that needs others calls the
    // controller itself. Leaving out the peer does not switch the throttling off: several tests
    // below are held back without one.
    std::optional<Model::UserInfo> logIn(const QByteArray &identity, const QString &login,
                                         const QString &password, const QString &peer = {})
    {
        return auth->login(identity, login, password, u"ru_RU"_s, clientVersion, peer);
    }

    // Declared in order of dependence. Members are destroyed in reverse, so even without cleanup
    // the controller goes before the journal and clock it was given, and the folder goes last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualClock> clock;
    SourceTexts translator;
    std::unique_ptr<SystemLogDatabase> journal;
    std::unique_ptr<AuthController> auth;
};

void tst_AuthController::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    clock = std::make_unique<ManualClock>(start);
    // The journal and the controller get the same clock object, so a step made by a test reaches
    // both.
    journal = std::make_unique<SystemLogDatabase>(translator, dir->path(), nullptr, nullptr,
                                                  *clock);
    UsersDatabase::Settings settings;
    // New digests are made with this count; it reappears in the stored text as
    // "pbkdf2-sha512$1000$", which the upgrade test looks for.
    settings.passwordIterations = 1000;
    auth = std::make_unique<AuthController>(dir->path(), ttl, *journal, nullptr, *clock, settings);
}

void tst_AuthController::cleanup()
{
    // The controller was built on the journal and both on the clock, so they go in this order. The
    // folder is deleted last, once the objects using files in it are gone.
    auth.reset();
    journal.reset();
    clock.reset();
    dir.reset();
}

std::vector<Model::LogEntry> tst_AuthController::journalEntries()
{
    // Entries may still be on their way to the file; reading without this wait could miss the
    // latest ones.
    journal->waitForWrites();
    // The margin of a day on each side keeps entries in range when a test sets the wall clock an
    // hour back or forward.
    return journal->get(u"ru_RU"_s, start.addDays(-1), clock->now().addDays(1));
}

QStringList tst_AuthController::journalTexts()
{
    QStringList texts;
    // Both arguments are filled in one pass, so a "%2" inside a user name would stay as it is. An
    // entry reads like "admin: Сессия истекла 'admin'".
    for (const Model::LogEntry &entry : journalEntries())
        texts << u"%1: %2"_s.arg(entry.username, entry.action);
    return texts;
}

void tst_AuthController::freshInstanceAdministratorLogsIn()
{
    // Reads the file past the controller, so the seeded roles, the single account and the stored
    // form of its password are checked as they lie on disk.
    const SqliteFile file(dir->filePath(u"users.sqlite"_s));
    QCOMPARE(file.rows(u"SELECT id, name FROM UserRoles ORDER BY id"_s),
             (QList<QVariantList>{{1, u"admin"_s}, {2, u"user"_s}}));
    QCOMPARE(file.rows(u"SELECT login, UserRoles_id FROM Users"_s),
             (QList<QVariantList>{{u"admin"_s, 1}}));
    QVERIFY(file.value(u"SELECT password FROM Users"_s).toString().startsWith(u"pbkdf2-sha512$"_s));

    const std::optional<Model::UserInfo> user = logIn("peer-1", u"admin"_s, u"rpjda"_s);
    QVERIFY(user);
    QCOMPARE(user->login, u"admin"_s);
    QCOMPARE(user->group, u"admin"_s);
    // The returned user carries no password, neither plain nor as a digest. The session holds an
    // equal user, so it has none either.
    QVERIFY(!user->password);

    const std::optional<AuthController::Session> session = auth->getSession("peer-1");
    QVERIFY(session);
    QCOMPARE(session->user, *user);
    QCOMPARE(session->locale, u"ru_RU"_s);
    QCOMPARE(session->clientVersion, clientVersion);
    // Access times are monotonic milliseconds, not wall-clock time. The clock has not moved since
    // the login, so the values match exactly.
    QCOMPARE(session->lastAccessMs, clock->monotonicMs());
    QVERIFY(!auth->getSession("peer-2"));

    QString group;
    QCOMPARE(auth->getSessionUserAndGroup("peer-1", group), std::optional(*user));
    QCOMPARE(group, u"admin"_s);
    QCOMPARE(auth->getSessionUser("peer-1"), std::optional(*user));
    // One entry in total: the session lookups above, including the one for the unknown peer, write
    // nothing.
    QCOMPARE(journalTexts(), QStringList{u"admin: Пользователь авторизован 'admin'"_s});
}

void tst_AuthController::refusedLogins_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");

    // One letter off the right password; the unknown user below gets the right one, so login and
    // password each fail alone.
    QTest::addRow("wrong password") << u"admin"_s << u"rpjdb"_s;
    QTest::addRow("unknown user") << u"root"_s << u"rpjda"_s;
    QTest::addRow("login in other case") << u"Admin"_s << u"rpjda"_s;
    QTest::addRow("empty password") << u"admin"_s << QString();
    QTest::addRow("empty login") << QString() << u"rpjda"_s;
}

void tst_AuthController::refusedLogins()
{
    QFETCH(QString, login);
    QFETCH(QString, password);

    QVERIFY(!logIn("peer-1", login, password));
    QVERIFY(!auth->getSession("peer-1"));
    // The entry is filed under the login as typed, existing or not. For the empty login the
    // expected text simply begins with ": ". The exact list also shows that one attempt makes one
    // entry.
    QCOMPARE(journalTexts(), QStringList{login + u": Авторизация пользователя не удалась"_s});
}

void tst_AuthController::failedLoginKeepsTheSession()
{
    QVERIFY(logIn("peer-1", u"admin"_s, u"rpjda"_s));
    // Same identity as the open session: a refused attempt must neither end it nor change its
    // user.
    QVERIFY(!logIn("peer-1", u"admin"_s, u"falsch"_s));
    const std::optional<AuthController::Session> session = auth->getSession("peer-1");
    QVERIFY(session);
    QCOMPARE(session->user.login, u"admin"_s);
}

void tst_AuthController::newLoginReplacesTheSession()
{
    QVERIFY(auth->users().addUser(makeUser(u"anna"_s, u"pw-anna"_s, u"user"_s)));
    QVERIFY(logIn("peer-1", u"admin"_s, u"rpjda"_s));
    QVERIFY(logIn("peer-2", u"admin"_s, u"rpjda"_s));
    // Taken before the step, so the new session's access time must be this value plus 5000 ms. A
    // session that kept the old time would differ by exactly that.
    const qint64 firstLogin = clock->monotonicMs();
    clock->advance(5s);
    // Locale and version differ from those logIn uses, so the checks below show that every part of
    // the session is replaced, not just the user.
    QVERIFY(auth->login("peer-1", u"anna"_s, u"pw-anna"_s, u"en_GB"_s, QVersionNumber(4, 9, 0)));

    const std::optional<AuthController::Session> session = auth->getSession("peer-1");
    QVERIFY(session);
    QCOMPARE(session->user.login, u"anna"_s);
    QCOMPARE(session->user.group, u"user"_s);
    QCOMPARE(session->locale, u"en_GB"_s);
    QCOMPARE(session->clientVersion, QVersionNumber(4, 9, 0));
    QCOMPARE(session->lastAccessMs, firstLogin + 5000);
    // The other connection of the same user stays as it was.
    QCOMPARE(auth->getSession("peer-2")->user.login, u"admin"_s);
}

void tst_AuthController::olderUnsaltedDigestLogsInAndIsUpgraded()
{
    const SqliteFile file(dir->filePath(u"users.sqlite"_s));
    // No WHERE is needed, as a fresh instance has one user. Writing to the file bypasses the user
    // database's own password change, which would store the current form.
    QVERIFY(file.exec(u"UPDATE Users SET password = '%1'"_s.arg(
            PasswordDigest::unsaltedHex(u"aus-dem-backup"_s))));

    QVERIFY(logIn("peer-1", u"admin"_s, u"aus-dem-backup"_s));
    const QString stored = file.value(u"SELECT password FROM Users"_s).toString();
    QVERIFY2(stored.startsWith(u"pbkdf2-sha512$1000$"_s), qPrintable(stored));
    // The upgrade keeps the session it was made for.
    QVERIFY(auth->getSession("peer-1"));
    // Checks the password against the digest written by the upgrade; the first login only proved
    // the old form.
    QVERIFY(logIn("peer-2", u"admin"_s, u"aus-dem-backup"_s));
}

// Timeline in ms after the first logins: "late" logs in at 1, "used" is renewed at 700000, and the
// check runs at 720001. Idle times are then 720001, 720000 and 20001, and only the first exceeds
// the limit of 720000.
void tst_AuthController::sessionsExpireAfterTwiceTheTtl()
{
    QTimer *timer = auth->findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    // The timer runs on real time, which the manual clock does not drive. The test therefore
    // checks its setup here and calls doTtlCheck itself.
    QCOMPARE(timer->interval(), int(ttl) * 1000);

    QVERIFY(auth->users().addUser(makeUser(u"anna"_s, u"pw-anna"_s, u"user"_s)));
    // "early" and "used" log in at the same instant; only "used" is renewed.
    QVERIFY(logIn("early", u"admin"_s, u"rpjda"_s));
    QVERIFY(logIn("used", u"anna"_s, u"pw-anna"_s));
    clock->advance(1ms);
    QVERIFY(logIn("late", u"anna"_s, u"pw-anna"_s));
    clock->advance(699999ms); // 700 s after the first logins
    QVERIFY(auth->getSession("used")); // a request renews the session

    clock->advance(20001ms); // 2 × TTL + 1 ms after the first logins
    auth->doTtlCheck();

    QVERIFY(!auth->getSession("early")); // idle 720.001 s
    // This lookup renews "late", and the next one renews "used". Both start a new idle time at
    // this instant, so the single step of 720001 ms further down ends the two together.
    QVERIFY(auth->getSession("late")); // idle exactly 720 s
    QVERIFY(auth->getSession("used")); // idle 20.001 s
    const QStringList texts = journalTexts();
    QCOMPARE(texts.filter(u"Сессия истекла"_s), QStringList{u"admin: Сессия истекла 'admin'"_s});

    clock->advance(720001ms);
    auth->doTtlCheck();
    QVERIFY(!auth->getSession("late"));
    QVERIFY(!auth->getSession("used"));
    // The journal is cumulative: "early" from the first check plus the two that ended now.
    QCOMPARE(journalTexts().filter(u"Сессия истекла"_s).size(), 3);
}

void tst_AuthController::sessionsKeepTheirTtlWhenTheClockIsSet_data()
{
    QTest::addColumn<int>("stepSeconds");
    ClockSteps::addRows("sessions");
}

// Idleness is counted on the monotonic clock: a clock set back an hour does not let sessions
// outlive their time, and one set forward does not end them all at the next check.
void tst_AuthController::sessionsKeepTheirTtlWhenTheClockIsSet()
{
    QFETCH(int, stepSeconds);
    // 2 × 360 × 1000 = 720000 ms. Widening before the multiplication keeps the arithmetic in 64
    // bits and signed, as the clock steps need.
    const qint64 limitMs = 2 * qint64(ttl) * 1000;
    QVERIFY(auth->users().addUser(makeUser(u"anna"_s, u"pw-anna"_s, u"user"_s)));
    QVERIFY(logIn("idle", u"admin"_s, u"rpjda"_s));
    QVERIFY(logIn("used", u"anna"_s, u"pw-anna"_s));
    // Moves the wall clock only. The steps made with advance are the ones that count towards
    // idleness.
    clock->set(clock->now().addSecs(stepSeconds));

    clock->advance(std::chrono::milliseconds(limitMs / 2));
    QVERIFY(auth->getSession("used")); // renewed across the step
    clock->advance(std::chrono::milliseconds(limitMs / 2));
    auth->doTtlCheck();
    // Counts instead of looking the sessions up, because a lookup would renew "idle" and spoil the
    // check one millisecond later.
    QVERIFY2(auth->sessionCount() == 2, "a session idle exactly twice the TTL ended");
    clock->advance(1ms);
    auth->doTtlCheck();
    QVERIFY2(auth->sessionCount() == 1, "a session idle past twice the TTL stayed");
    // Also renews "used" at this instant, which is where its full 720000 ms below are counted
    // from.
    QVERIFY(auth->getSession("used"));

    // The renewed session keeps its own full time after the step too.
    clock->advance(std::chrono::milliseconds(limitMs));
    auth->doTtlCheck();
    QCOMPARE(auth->sessionCount(), 1);
    clock->advance(1ms);
    auth->doTtlCheck();
    QCOMPARE(auth->sessionCount(), 0);
    // The order is part of the check: admin's session ended in the earlier check, anna's in the
    // last one, with one entry each.
    QCOMPARE(journalTexts().filter(u"Сессия истекла"_s),
             (QStringList{u"admin: Сессия истекла 'admin'"_s, u"anna: Сессия истекла 'anna'"_s}));
}

void tst_AuthController::changesThatEndRights_data()
{
    QTest::addColumn<QString>("change");
    // Whether the changed user's sessions must be gone afterwards. A smaller set of zones does not
    // end them; the next test shows that they take over the new list.
    QTest::addColumn<bool>("ends");

    QTest::addRow("removed") << u"remove"_s << true;
    QTest::addRow("demoted") << u"demote"_s << true;
    QTest::addRow("new password") << u"password"_s << true;
    QTest::addRow("zone whitelist changed") << u"whitelist"_s << false;
    QTest::addRow("refused removal of another") << u"other"_s << false;
}

void tst_AuthController::changesThatEndRights()
{
    QFETCH(QString, change);
    QFETCH(bool, ends);
    // Boris is a second administrator, so removing or demoting him leaves one behind. For the last
    // administrator both calls are refused, as a later test shows.
    QVERIFY(auth->users().addUser(makeUser(u"boris"_s, u"pw-boris"_s, u"admin"_s)));
    QVERIFY(logIn("boris-1", u"boris"_s, u"pw-boris"_s));
    QVERIFY(logIn("boris-2", u"boris"_s, u"pw-boris"_s));
    QVERIFY(logIn("admin-1", u"admin"_s, u"rpjda"_s));

    UsersDatabase &users = auth->users();
    if (change == u"remove")
        QVERIFY(users.removeUser(u"boris"_s));
    else if (change == u"demote")
        QVERIFY(users.setRole(u"boris"_s, u"user"_s));
    else if (change == u"password")
        QVERIFY(users.setPassword(u"boris"_s, u"neu"_s));
    else if (change == u"whitelist")
        QVERIFY(users.setUserWhitelist(u"boris"_s, {QUuid::createUuid()}));
    else
        QVERIFY(!users.removeUser(u"nobody"_s) || users.hasUser(u"boris"_s));

    // Both of his connections are judged, so a change that reached only one session would fail.
    // The administrator's session must survive in every row.
    QCOMPARE(bool(auth->getSession("boris-1")), !ends);
    QCOMPARE(bool(auth->getSession("boris-2")), !ends);
    QVERIFY(auth->getSession("admin-1"));
}

void tst_AuthController::listChangesReachOpenSessions_data()
{
    QTest::addColumn<QString>("change");
    // The two optional columns hold the lists expected after the change. No value means no list at
    // all, which is different from an empty list.
    QTest::addColumn<std::optional<QSet<QUuid>>>("whitelist");
    QTest::addColumn<std::optional<QSet<QString>>>("accessList");

    const QUuid zone = QUuid::fromString(u"{2b000000-0000-4000-8000-000000000002}"_s);
    // The same uid as the one vera starts with in the test. The two have to agree, since rows that
    // leave the whitelist alone expect it back unchanged.
    const std::optional<QSet<QUuid>> before{{QUuid::fromString(u"{2b000000-0000-4000-8000-000000000001}"_s)}};
    const std::optional<QSet<QString>> rights{{u"statistics"_s}};
    QTest::addRow("whitelist set") << u"whitelist"_s << std::optional<QSet<QUuid>>({zone}) << rights;
    QTest::addRow("whitelist removed") << u"no whitelist"_s << std::optional<QSet<QUuid>>() << rights;
    // Addition keeps what was there: the expected set is the union of the old zone and the new
    // one, whereas "whitelist set" expects the new one alone.
    QTest::addRow("whitelist joined") << u"join"_s << std::optional<QSet<QUuid>>(*before + QSet<QUuid>{zone})
                                      << rights;
    QTest::addRow("access list set") << u"access list"_s << before
                                     << std::optional<QSet<QString>>({u"journal"_s});
    QTest::addRow("access list removed") << u"no access list"_s << before
                                         << std::optional<QSet<QString>>();
    QTest::addRow("whole user changed") << u"user"_s << std::optional<QSet<QUuid>>({zone})
                                        << std::optional<QSet<QString>>();
}

void tst_AuthController::listChangesReachOpenSessions()
{
    QFETCH(QString, change);
    QFETCH(std::optional<QSet<QUuid>>, whitelist);
    QFETCH(std::optional<QSet<QString>>, accessList);
    const QUuid zone = QUuid::fromString(u"{2b000000-0000-4000-8000-000000000002}"_s);
    Model::UserInfo vera = makeUser(u"vera"_s, u"pw-vera"_s, u"user"_s);
    vera.zonesWhitelist = QSet<QUuid>{QUuid::fromString(u"{2b000000-0000-4000-8000-000000000001}"_s)};
    vera.accessList = QSet<QString>{u"statistics"_s};
    UsersDatabase &users = auth->users();
    QVERIFY(users.addUser(vera));
    QVERIFY(logIn("vera-1", u"vera"_s, u"pw-vera"_s));
    QVERIFY(logIn("vera-2", u"vera"_s, u"pw-vera"_s));
    QVERIFY(logIn("admin-1", u"admin"_s, u"rpjda"_s));

    if (change == u"whitelist")
        QVERIFY(users.setUserWhitelist(u"vera"_s, {zone}));
    else if (change == u"no whitelist")
        QVERIFY(users.removeUserWhitelist(u"vera"_s));
    else if (change == u"join")
        QVERIFY(users.addToUserWhitelist(u"vera"_s, {zone}));
    else if (change == u"access list")
        QVERIFY(users.setUserAccessList(u"vera"_s, {u"journal"_s}));
    else if (change == u"no access list")
        QVERIFY(users.removeUserAccessList(u"vera"_s));
    else {
        Model::UserInfo changed = makeUser(u"vera"_s, {}, u"user"_s);
        // makeUser has stored an empty text, which still counts as a password being given; the
        // reset leaves none. A new password would end the sessions that the checks below expect to
        // find.
        changed.password.reset();
        // The access list is left unset on purpose of the row: it expects the whitelist to become
        // the new zone and the access list to be gone.
        changed.zonesWhitelist = QSet<QUuid>{zone};
        QVERIFY(users.changeUser(changed));
    }

    // The sessions stay and judge by the stored lists at once.
    for (const QByteArray identity : {"vera-1", "vera-2"}) {
        // No new login happens between change and lookup, so the lists seen here cannot come from
        // a fresh session.
        const std::optional<AuthController::Session> session = auth->getSession(identity);
        QVERIFY(session);
        QCOMPARE(session->user.zonesWhitelist, whitelist);
        QCOMPARE(session->user.accessList, accessList);
    }
    // Guards against a change spreading to sessions of other users: admin had no whitelist and
    // must still have none.
    const std::optional<AuthController::Session> admin = auth->getSession("admin-1");
    QVERIFY(admin);
    QVERIFY(!admin->user.zonesWhitelist);
}

// Additions join the stored list, never the copy a session took at login: a zone revoked
// meanwhile stays revoked, and additions from many threads at once keep each other's.
void tst_AuthController::whitelistAdditionsKeepRevocationsAndEachOther()
{
    const QUuid kept = QUuid::createUuid();
    const QUuid revoked = QUuid::createUuid();
    Model::UserInfo vera = makeUser(u"vera"_s, u"pw-vera"_s, u"user"_s);
    vera.zonesWhitelist = QSet<QUuid>{kept, revoked};
    UsersDatabase &users = auth->users();
    QVERIFY(users.addUser(vera));
    // Replaces the whole list, which is how the second zone gets revoked before the additions
    // begin.
    QVERIFY(users.setUserWhitelist(u"vera"_s, {kept}));

    constexpr int threads = 8;
    std::vector<QUuid> added(threads);
    std::vector<std::unique_ptr<QThread>> workers;
    QAtomicInt stored;
    for (int i = 0; i < threads; ++i) {
        added[size_t(i)] = QUuid::createUuid();
        // The zone is captured by value, so each thread adds its own. Threads are only created
        // here and started in a loop of their own, so that their additions overlap as much as
        // possible.
        workers.emplace_back(QThread::create([&users, &stored, zone = added[size_t(i)]] {
            // Successes are counted atomically and compared on the test's thread after all workers
            // have finished.
            if (users.addToUserWhitelist(u"vera"_s, {zone}))
                stored.fetchAndAddOrdered(1);
        }));
    }
    for (const auto &worker : workers)
        worker->start();
    for (const auto &worker : workers)
        QVERIFY(worker->wait(30'000));
    QCOMPARE(stored.loadAcquire(), threads);
    // Nine uids: the eight additions and the kept zone. A lost update would leave fewer, and the
    // revoked zone coming back would make ten.
    QSet<QUuid> expected(added.cbegin(), added.cend());
    expected.insert(kept);
    QCOMPARE(users.getUserWhitelist(u"vera"_s), std::optional<QSet<QUuid>>(expected));

    // A user without a whitelist may reach every zone and keeps it so.
    QVERIFY(users.addToUserWhitelist(u"admin"_s, {QUuid::createUuid()}));
    // A list created from that one addition would have cut the administrator down to a single
    // zone.
    QVERIFY(!users.getUserWhitelist(u"admin"_s));
}

void tst_AuthController::lastAdministratorCannotBeRemoved()
{
    QVERIFY(logIn("admin-1", u"admin"_s, u"rpjda"_s));
    // Removal and demotion are both tried, because either would leave the instance without an
    // administrator.
    QVERIFY(!auth->users().removeUser(u"admin"_s));
    QVERIFY(!auth->users().setRole(u"admin"_s, u"user"_s));
    QVERIFY(auth->users().hasUser(u"admin"_s));
    QCOMPARE(auth->getSession("admin-1")->user.group, u"admin"_s);
}

void tst_AuthController::repeatedFailuresHoldThePeerBack()
{
    // The failures come from one connection but count for the peer address, which is what the
    // attempts from "conn-2" depend on.
    for (int i = 0; i < AuthController::FailuresBeforeDelay; ++i) {
        clock->advance(1s);
        QVERIFY(!logIn("conn-1", u"admin"_s, u"falsch"_s, u"10.0.0.7"_s));
    }
    // Held back even with the right password, from any connection of that peer.
    QVERIFY(!logIn("conn-2", u"admin"_s, u"rpjda"_s, u"10.0.0.7"_s));
    QVERIFY(!logIn("conn-2", u"admin"_s, u"rpjda"_s, u"10.0.0.7"_s));
    QVERIFY(!auth->getSession("conn-2"));
    // Other peers are not.
    QVERIFY(logIn("conn-3", u"admin"_s, u"rpjda"_s, u"10.0.0.8"_s));

    const QStringList texts = journalTexts();
    // The two attempts made while held back add no failed-login entries; only attempts whose
    // password was checked do.
    QCOMPARE(texts.filter(u"Авторизация пользователя не удалась"_s).size(),
             AuthController::FailuresBeforeDelay);
    // Two refusals, one entry naming the address: the journal reports the start of the hold, not
    // each attempt, and ordinary failure entries do not contain the peer.
    QCOMPARE(texts.filter(u"10.0.0.7"_s).size(), 1);

    // Counted from the last checked failure, as the clock has stood still since. The refused
    // attempts in between did not lengthen the wait.
    clock->advance(std::chrono::milliseconds(AuthController::FirstDelayMs));
    QVERIFY(logIn("conn-2", u"admin"_s, u"rpjda"_s, u"10.0.0.7"_s));
    QVERIFY(auth->getSession("conn-2"));
}

void tst_AuthController::heldBackPeerWaitsLongerAfterEachFailure()
{
    for (int i = 0; i < AuthController::FailuresBeforeDelay; ++i)
        QVERIFY(!logIn("conn-1", u"admin"_s, u"falsch"_s));
    qint64 delay = AuthController::FirstDelayMs;
    // Right at the end of the first wait the next attempt is checked again, so the first wrong
    // password of the loop counts as a failure and starts a longer wait.
    clock->advance(std::chrono::milliseconds(delay));
    for (int round = 0; round < 3; ++round) {
        QVERIFY(!logIn("conn-1", u"admin"_s, u"falsch"_s)); // checked, and wrong again
        delay *= 2;
        // One millisecond short, even the right password is refused, and that refusal must not
        // restart the wait. The rounds wait two, four and eight times the first delay: 4, 8 and 16
        // s.
        clock->advance(std::chrono::milliseconds(delay - 1));
        QVERIFY2(!logIn("conn-1", u"admin"_s, u"rpjda"_s), qPrintable(QString::number(round)));
        clock->advance(1ms);
    }
    QVERIFY(logIn("conn-1", u"admin"_s, u"rpjda"_s));
    // The journal named the peer once for the whole run.
    QCOMPARE(journalTexts().filter(u"временно отклоняются"_s).size(), 1);

    // A success ends the run: the next failures start from the beginning.
    for (int i = 0; i < AuthController::FailuresBeforeDelay - 1; ++i)
        QVERIFY(!logIn("conn-1", u"admin"_s, u"falsch"_s));
    // Had the earlier run still counted, these failures would have continued it and the right
    // password would be refused here.
    QVERIFY(logIn("conn-1", u"admin"_s, u"rpjda"_s));
}

// The wait doubles up to the cap and never past it: 32 s, then 60 s rather than 64 s.
void tst_AuthController::heldBackWaitNeverExceedsAMinute()
{
    for (int i = 0; i < AuthController::FailuresBeforeDelay; ++i)
        QVERIFY(!logIn("conn-1", u"admin"_s, u"falsch"_s));
    clock->advance(std::chrono::milliseconds(AuthController::FirstDelayMs));
    // The waits after the first one has passed. The last is the cap, where plain doubling from
    // 32000 would give 64000.
    const QList<qint64> waits{4000, 8000, 16000, 32000, AuthController::LongestDelayMs};
    for (const qint64 wait : waits) {
        // Has to reach the password check to lengthen the wait, so it comes exactly when the
        // previous wait is over.
        QVERIFY(!logIn("conn-1", u"admin"_s, u"falsch"_s));
        clock->advance(std::chrono::milliseconds(wait - 1));
        QVERIFY2(!logIn("conn-1", u"admin"_s, u"rpjda"_s), qPrintable(QString::number(wait)));
        clock->advance(1ms);
    }
    QCOMPARE(AuthController::LongestDelayMs, qint64(60'000));
    QVERIFY(logIn("conn-1", u"admin"_s, u"rpjda"_s));
}

void tst_AuthController::failuresFarApartAreNotHeldBack()
{
    for (int i = 0; i < 3 * AuthController::FailuresBeforeDelay; ++i) {
        QVERIFY(!logIn("conn-1", u"admin"_s, u"falsch"_s));
        // Five failures span four of these gaps, 4 × (window / 4 + 1) ms, which is more than the
        // window even though the division rounds down. At most four fall inside it, however many
        // there are in total, so the test needs a threshold above four.
        clock->advance(std::chrono::milliseconds(AuthController::FailureWindowMs / 4 + 1));
    }
    QVERIFY(logIn("conn-1", u"admin"_s, u"rpjda"_s));
    QVERIFY(journalTexts().filter(u"временно отклоняются"_s).isEmpty());
}

void tst_AuthController::holdBackLastsItsDelayWhenTheClockIsSet_data()
{
    QTest::addColumn<int>("stepSeconds");
    ClockSteps::addRows("held back");
}

// The wait is counted on the monotonic clock: set back an hour, a held-back peer does not
// wait an hour longer; set forward, it is not let in at once.
void tst_AuthController::holdBackLastsItsDelayWhenTheClockIsSet()
{
    QFETCH(int, stepSeconds);
    for (int i = 0; i < AuthController::FailuresBeforeDelay; ++i)
        QVERIFY(!logIn("conn-1", u"admin"_s, u"falsch"_s, u"10.0.0.7"_s));
    clock->set(clock->now().addSecs(stepSeconds));
    // Fails if a clock set forward shortens the wait; the login at the very end fails if one set
    // back lengthens it.
    QVERIFY2(!logIn("conn-1", u"admin"_s, u"rpjda"_s, u"10.0.0.7"_s), "let in right after the step");
    clock->advance(std::chrono::milliseconds(AuthController::FirstDelayMs - 1));
    QVERIFY2(!logIn("conn-1", u"admin"_s, u"rpjda"_s, u"10.0.0.7"_s),
             "let in 1 ms before the end of the wait");
    clock->advance(1ms);
    QVERIFY2(logIn("conn-1", u"admin"_s, u"rpjda"_s, u"10.0.0.7"_s),
             "still held back at the end of the wait");
}

void tst_AuthController::failureWindowKeepsItsLengthWhenTheClockIsSet_data()
{
    QTest::addColumn<int>("stepSeconds");
    QTest::addColumn<qint64>("lastAfterMs");
    QTest::addColumn<bool>("heldBack");
    // The callback appends the remaining cells of each row, in the order the columns were added:
    // the last failure's distance, then the outcome. The window's end is inclusive, so a failure
    // exactly there still counts and one 1 ms later does not.
    ClockSteps::addRows("last failure at the end of the window", [](QTestData &row) {
        row << AuthController::FailureWindowMs << true;
    });
    ClockSteps::addRows("last failure past the window", [](QTestData &row) {
        row << AuthController::FailureWindowMs + 1 << false;
    });
}

// The failures in a row are those within the window on the monotonic clock, whatever the
// wall clock did between them.
void tst_AuthController::failureWindowKeepsItsLengthWhenTheClockIsSet()
{
    QFETCH(int, stepSeconds);
    QFETCH(qint64, lastAfterMs);
    QFETCH(bool, heldBack);
    // One short of the threshold, all at the same instant, so the single failure after the step
    // decides whether the run is complete.
    for (int i = 0; i < AuthController::FailuresBeforeDelay - 1; ++i)
        QVERIFY(!logIn("conn-1", u"admin"_s, u"falsch"_s, u"10.0.0.7"_s));
    clock->set(clock->now().addSecs(stepSeconds));
    clock->advance(std::chrono::milliseconds(lastAfterMs));
    QVERIFY(!logIn("conn-1", u"admin"_s, u"falsch"_s, u"10.0.0.7"_s));
    // The right password shows the outcome: refused if the last failure completed the run,
    // accepted if the earlier ones had already dropped out of the window.
    QCOMPARE(bool(logIn("conn-1", u"admin"_s, u"rpjda"_s, u"10.0.0.7"_s)), !heldBack);
}

void tst_AuthController::slowLoginDoesNotStallRequests()
{
    // Logs in before the digest is replaced, so this session exists without the long computation.
    QVERIFY(logIn("admin-1", u"admin"_s, u"rpjda"_s));
    // A stored digest whose check takes a good while: a million iterations. Salt and key
    // are made up, so the login fails after the whole computation.
    const SqliteFile file(dir->filePath(u"users.sqlite"_s));
    // The cost of a check comes from the count inside the stored text, not from the settings made
    // in init. Changing the file directly also leaves the open session alone, where a password
    // change through the user database would end it.
    QVERIFY(file.exec(u"UPDATE Users SET password = 'pbkdf2-sha512$1000000$%1$%2'"_s.arg(
            QString::fromLatin1(QByteArray(16, 'x').toBase64()),
            QString::fromLatin1(QByteArray(64, 'y').toBase64()))));

    // Uses an identity of its own, so the lookups below concern a different session than the login
    // in progress.
    std::unique_ptr<QThread> slow(
            QThread::create([this] { logIn("admin-2", u"admin"_s, u"rpjda"_s); }));
    slow->start();
    // While that login computes, the sessions answer: were the lock held across the digest,
    // the lookup would only return once the login had finished.
    for (int i = 0; i < 5; ++i) {
        // Five rounds of 20 ms, so the login has to take longer than about 100 ms for the test to
        // mean anything; the iteration count provides for that.
        QTest::qWait(20);
        QVERIFY(auth->getSession("admin-1"));
        // Checked after the lookup returned: a login still running proves that the lookup did not
        // wait for it.
        QVERIFY2(slow->isRunning(), "the session lookup waited for the login");
    }
    QVERIFY(slow->wait(60000));
    // The planted key does not fit the password, so the finished login leaves no session.
    QVERIFY(!auth->getSession("admin-2"));
}

TARVIK_TEST_MAIN(tst_AuthController)
#include "tst_authcontroller.moc"
