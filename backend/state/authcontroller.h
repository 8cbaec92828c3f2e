// The server instance's gatekeeper: checks logins against the users store it owns, keeps one
// session per client connection and ends sessions that stay idle. Built and destroyed in the
// server instance's thread, where the expiry check runs; `login`, the session lookups and
// the store's operations are called from the API's worker threads.
#pragma once

#include "model/userinfo.h"
#include "storage/clock.h"
#include "storage/dbmanager.h"
#include "storage/usersdatabase.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVersionNumber>

#include <optional>

class SystemLogDatabase;

class AuthController : public QObject
{
    Q_OBJECT

public:
    struct Session
    {
        // The user as stored at login (or at the last change that kept the user's rights);
        // it carries no password.
        Model::UserInfo user;
        // When the session was last used, on the monotonic clock (Clock::monotonicMs): its
        // idleness must not stretch or shrink when the station's clock is set.
        qint64 lastAccessMs = 0;
        QString locale;
        QVersionNumber clientVersion;
    };

    // Consecutive failed logins from one peer within `FailureWindowMs` after which that peer's
    // attempts are refused for a while; each further failure doubles the wait up to the cap.
    // The window and the wait are counted on the monotonic clock.
    static constexpr int FailuresBeforeDelay = 5;
    static constexpr qint64 FailureWindowMs = 60'000;
    static constexpr qint64 FirstDelayMs = 2'000;
    static constexpr qint64 LongestDelayMs = 60'000;

    // Opens (creating when new) "users.sqlite" in `folder`. Sessions idle for more than twice
    // `ttlSeconds` end at the next check, which runs every `ttlSeconds`.
    AuthController(const QString &folder, quint32 ttlSeconds, SystemLogDatabase &journal,
                   QObject *parent = nullptr, const Clock &clock = Clock::system(),
                   const UsersDatabase::Settings &settings = {});
    ~AuthController() override;

    UsersDatabase &users() { return m_users; }

    // Checks the credentials and, when they hold, opens or replaces the session of `identity`
    // and returns the user (without password); absent otherwise, also while `peer` is held
    // back after repeated failures. `peer` names the remote end for that count (its address);
    // when empty the identity stands for it. The attempt is journalled here, successful or
    // not, so the caller answers it without a journal entry of its own.
    std::optional<Model::UserInfo> login(const QByteArray &identity, const QString &login,
                                         const QString &password, const QString &locale,
                                         const QVersionNumber &clientVersion,
                                         const QString &peer = {});

    // A copy of the identity's session, its last access set to now; absent without one.
    std::optional<Session> getSession(const QByteArray &identity);
    std::optional<Model::UserInfo> getSessionUser(const QByteArray &identity);
    std::optional<Model::UserInfo> getSessionUserAndGroup(const QByteArray &identity,
                                                          QString &group);
    // The identity's connection has closed: its session ends at once.
    void endSession(const QByteArray &identity);
    qsizetype sessionCount() const;

public slots:
    void doTtlCheck();

private:
    struct PeerFailures
    {
        // Monotonic times of the last failures in a row, oldest first.
        std::vector<qint64> recent;
        qint64 blockedUntil = 0; // monotonic
        qint64 delay = 0;
        bool journalled = false;
    };

    // Now on the monotonic clock: every age, window and wait here is a difference of these.
    qint64 nowMs() const;
    // Under m_mutex. True when `peer` must wait; drops failure records that have lapsed.
    bool isHeldBack(const QString &peer, qint64 now);
    // Under m_mutex. True when this failure starts the peer's first wait of its run.
    bool recordFailure(const QString &peer, qint64 now);
    void endRights(const QString &login);
    // Gives the login's sessions the user's stored lists.
    void updateLists(const QString &login);

    DbManager m_manager;
    UsersDatabase m_users;
    const Clock &m_clock;
    // Guards the sessions, the failure counts and the revision; never held across a database
    // call, a digest or the journal.
    mutable QMutex m_mutex;
    QHash<QByteArray, Session> m_sessions;
    QHash<QString, PeerFailures> m_failures;
    // Counts the ends of rights and the list changes; a login that saw it change while it
    // checked starts over.
    quint64 m_rightsRevision = 0;
    // Per login, the revision whose stored lists its sessions hold: a list update read
    // before another's does not overwrite it.
    QHash<QString, quint64> m_listsRevision;
    QTimer m_ttlTimer;
    const quint32 m_ttl;
    SystemLogDatabase &m_journal;
};
