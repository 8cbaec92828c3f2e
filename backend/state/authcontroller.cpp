/*
 * Checks logins, keeps the resulting sessions in memory by connection identity, and slows down
 * peers that keep failing. A login notes the rights revision under the mutex, checks the password
 * without it, and stores the session only if the revision has not moved since. The users store
 * calls back into endRights and updateLists, which move that revision and then drop or correct the
 * open sessions. Session lookups return copies and refresh the idle time, which the timer-driven
 * doTtlCheck compares with its limit.
 */
#include "state/authcontroller.h"

#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QDir>
#include <QMutexLocker>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Revisions a login sees change while it checks before it gives up; each change means
// another thread ended someone's rights in that short time.
constexpr int loginRounds = 3;

} // namespace

AuthController::AuthController(const QString &folder, quint32 ttlSeconds,
                               SystemLogDatabase &journal, QObject *parent, const Clock &clock,
                               const UsersDatabase::Settings &settings)
    : QObject(parent)
    , m_manager(QDir(folder), u"users"_s, DbManager::Delete)
    , m_users(&m_manager, settings)
    , m_clock(clock)
    , m_ttlTimer(this)
    , m_ttl(ttlSeconds)
    , m_journal(journal)
{
    m_users.setRightsEndedHandler([this](const QString &login) { endRights(login); });
    m_users.setListsChangedHandler([this](const QString &login) { updateLists(login); });
    // Widened before multiplying: in 32 bits the product would wrap for a ttl above 4294967
    // seconds.
    m_ttlTimer.setInterval(std::chrono::milliseconds(qint64(m_ttl) * 1000));
    connect(&m_ttlTimer, &QTimer::timeout, this, &AuthController::doTtlCheck);
    m_ttlTimer.start();
}

AuthController::~AuthController()
{
    // The handlers capture this, and m_users is destroyed after the mutex and the session table
    // declared below it. Clearing them first keeps a late callback from reaching members that are
    // already gone.
    m_ttlTimer.stop();
    m_users.setRightsEndedHandler({});
    m_users.setListsChangedHandler({});
}

qint64 AuthController::nowMs() const
{
    return m_clock.monotonicMs();
}

std::optional<Model::UserInfo> AuthController::login(const QByteArray &identity,
                                                     const QString &login, const QString &password,
                                                     const QString &locale,
                                                     const QVersionNumber &clientVersion,
                                                     const QString &peer)
{
    const QString peerName = peer.isEmpty() ? QString::fromLatin1(identity.toHex()) : peer;
    std::optional<Model::UserInfo> user;
    bool startedWait = false;
    for (int round = 0; round < loginRounds; ++round) {
        quint64 revision = 0;
        {
            QMutexLocker locker(&m_mutex);
            // Asked again in each round and before the credentials are checked, so a peer that
            // must wait costs no database read or digest.
            if (isHeldBack(peerName, nowMs()))
                return std::nullopt;
            revision = m_rightsRevision;
        }
        // The database and the digest take their time without the lock, so that requests of
        // other sessions go on meanwhile.
        user = m_users.checkCredentials(login, password);

        // The revision check and the insert share one lock. Rights that end before it move the
        // revision and force another round; rights that end after it find the new session in the
        // table and remove it.
        QMutexLocker locker(&m_mutex);
        if (m_rightsRevision != revision) {
            // Someone's rights ended while this login checked: what it read may be gone.
            user.reset();
            continue;
        }
        const qint64 now = nowMs();
        if (user) {
            m_failures.remove(peerName);
            m_sessions.insert(identity, Session{*user, now, locale, clientVersion});
        } else {
            startedWait = recordFailure(peerName, now);
        }
        break;
    }

    // The user is also absent when every round saw the revision move. That is journalled as a
    // failed login but not counted against the peer, because recordFailure was not reached.
    if (user) {
        m_journal.logUser(
                login,
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Пользователь авторизован '%1'")),
                {login}, JournalScope::everyone());
    } else {
        m_journal.logUser(login,
                          QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                           "Авторизация пользователя не удалась")),
                          {}, JournalScope::everyone());
        if (startedWait) {
            m_journal.logSystem(
                    QStringLiteral(QT_TRANSLATE_NOOP(
                            "SystemMessage",
                            "Попытки входа с '%1' временно отклоняются после %2 неудачных подряд")),
                    {peerName, QString::number(FailuresBeforeDelay)}, JournalScope::everyone());
        }
    }
    return user;
}

bool AuthController::isHeldBack(const QString &peer, qint64 now)
{
    const auto found = m_failures.constFind(peer);
    return found != m_failures.cend() && now < found->blockedUntil;
}

bool AuthController::recordFailure(const QString &peer, qint64 now)
{
    // A peer whose last failure has lapsed and who waits no more starts a new run; dropping
    // such records here keeps the table as small as the peers that currently fail.
    m_failures.removeIf([now](const auto &entry) {
        const PeerFailures &failures = entry.value();
        return now >= failures.blockedUntil
               && (failures.recent.empty() || now - failures.recent.back() > FailureWindowMs);
    });

    // Taken only after the clean-up above, which may have removed this peer's own record; the run
    // then starts again with no delay and nothing journalled.
    PeerFailures &failures = m_failures[peer];
    std::erase_if(failures.recent, [now](qint64 time) { return now - time > FailureWindowMs; });
    failures.recent.push_back(now);
    // Only the newest five times are kept, so the list stays short however long a run lasts.
    if (failures.recent.size() > size_t(FailuresBeforeDelay))
        failures.recent.erase(failures.recent.begin());
    if (failures.recent.size() < size_t(FailuresBeforeDelay))
        return false;

    // The fifth recent failure sets a wait of 2000 ms. Further ones double it to 4000, 8000, 16000
    // and 32000, and the next doubling, 64000, is cut to 60000.
    failures.delay
            = failures.delay == 0 ? FirstDelayMs : std::min(failures.delay * 2, LongestDelayMs);
    failures.blockedUntil = now + failures.delay;
    // One journal entry per run: later failures lengthen the wait but return false, so repeated
    // attempts do not flood the journal.
    if (failures.journalled)
        return false;
    failures.journalled = true;
    return true;
}

void AuthController::endRights(const QString &login)
{
    QMutexLocker locker(&m_mutex);
    // Moved even when the user has no open session, since a login for that user may be between its
    // two locks.
    ++m_rightsRevision;
    m_sessions.removeIf([&login](const auto &entry) { return entry.value().user.login == login; });
}

void AuthController::updateLists(const QString &login)
{
    quint64 revision = 0;
    {
        QMutexLocker locker(&m_mutex);
        revision = ++m_rightsRevision;
    }
    // Read after the change was stored and after the revision moved: what is read is at
    // least as new as the change, and a login checking meanwhile starts over.
    const Model::UserInfo stored = m_users.getUserInfo(login);
    if (stored.login != login)
        return; // removed meanwhile: its sessions ended with it
    QMutexLocker locker(&m_mutex);
    quint64 &applied = m_listsRevision[login];
    // Two updates may read the store in one order and get here in the other. If revision 8 was
    // applied first, the update holding 7 stops here and leaves the newer lists in place.
    if (applied > revision)
        return;
    applied = revision;
    for (Session &session : m_sessions) {
        if (session.user.login != login)
            continue;
        // Only the two lists are replaced; the other user fields stay as they were at login.
        session.user.zonesWhitelist = stored.zonesWhitelist;
        session.user.accessList = stored.accessList;
    }
}

std::optional<AuthController::Session> AuthController::getSession(const QByteArray &identity)
{
    const qint64 now = nowMs();
    QMutexLocker locker(&m_mutex);
    const auto found = m_sessions.find(identity);
    if (found == m_sessions.end())
        return std::nullopt;
    // getSessionUser and getSessionUserAndGroup come through here too, so any of these lookups
    // keeps a session alive.
    found->lastAccessMs = now;
    return *found;
}

std::optional<Model::UserInfo> AuthController::getSessionUser(const QByteArray &identity)
{
    const std::optional<Session> session = getSession(identity);
    return session ? std::optional(session->user) : std::nullopt;
}

std::optional<Model::UserInfo> AuthController::getSessionUserAndGroup(const QByteArray &identity,
                                                                      QString &group)
{
    const std::optional<Session> session = getSession(identity);
    if (!session)
        return std::nullopt;
    // Written only when a session exists; otherwise the caller's string is left as it was.
    group = session->user.group;
    return session->user;
}

void AuthController::endSession(const QByteArray &identity)
{
    QMutexLocker locker(&m_mutex);
    m_sessions.remove(identity);
}

qsizetype AuthController::sessionCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_sessions.size();
}

void AuthController::doTtlCheck()
{
    const qint64 now = nowMs();
    // With a ttl of 360 the limit is 720000 ms. The check runs every 360 seconds, so an idle
    // session ends between about 12 and 18 minutes after its last use.
    const qint64 limitMs = qint64(m_ttl) * 2000;
    QStringList expired;
    {
        QMutexLocker locker(&m_mutex);
        m_sessions.removeIf([&](const auto &entry) {
            // A lookup may refresh a session while this check waits for the lock. The signed
            // difference is then zero or negative, and the session stays.
            if (now - entry.value().lastAccessMs <= limitMs)
                return false;
            // Collected here and journalled after the lock is released, once per session, so a
            // login with two idle sessions appears twice.
            expired << entry.value().user.login;
            return true;
        });
    }
    for (const QString &login : std::as_const(expired))
        m_journal.logUser(login,
                          QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Сессия истекла '%1'")),
                          {login}, JournalScope::everyone());
}
