// A named SQLite database file and the connections to it. DbManager itself holds no
// connection and may be used from any thread; a Client may be called from several
// threads, each of which gets a connection of its own to the same file.
//
// Error rule. Every failed statement is logged here, with its text. Outside a group each
// statement's result is the caller's to check. Inside a group (a DbManager::Transaction)
// the first failure makes the rest of the group refuse to run, and the group's result is
// what `finish()` returns: callers may leave the results of single statements in a group
// unchecked, and look at one only to stop early or to know whether rows they read are
// whole. A group whose `finish()` result is dropped has reported nothing.
#pragma once

#include <QDir>
#include <QLoggingCategory>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QSqlQuery;

Q_DECLARE_LOGGING_CATEGORY(lcTarvikSql)

class DbManager : public QObject
{
    Q_OBJECT

public:
    enum JournalMode : int { Delete = 0, Truncate = 1, Persist = 2, Memory = 3, Wal = 4, Off = 5 };

    // How long a connection waits for another connection's lock before a statement fails.
    static constexpr int BusyTimeoutMs = 10000;

    class Transaction;

    // One open connection per calling thread to the manager's file. Move-only. Statements
    // of different threads run on different connections, so a transaction and the flags
    // that follow it belong to the thread that began it. Every connection gets the busy
    // timeout, the journal mode and the client's foreign-key setting as it opens, before
    // any statement of its thread runs.
    //
    // A connection is only ever used and closed by its own thread. `close()` (and the
    // destructor and move assignment) closes the calling thread's connection; another
    // thread's connection closes when that thread's running statement or group ends, or at
    // the latest when the thread finishes, so closing never pulls a connection from under
    // a statement of another thread.
    class Client
    {
    public:
        using ResultCallback = std::function<void(QSqlQuery &)>;

        Client();
        Client(const QString &connectionName, JournalMode mode);
        Client(Client &&other) noexcept;
        Client &operator=(Client &&other) noexcept;
        Client(const Client &) = delete;
        Client &operator=(const Client &) = delete;
        ~Client();

        bool exec(const QString &sql, const QVariantMap &bindings,
                  const ResultCallback &onResult = {});
        bool exec(const QString &sql, const ResultCallback &onResult = {});
        bool execBatch(const QString &sql, const QVariantMap &bindings,
                       const ResultCallback &onResult = {});

        int getSchemaVersion();
        bool setSchemaVersion(int version);

        // Foreign-key enforcement is a property of each SQLite connection; the client keeps
        // it for every connection it opens, in whichever thread. SQLite ignores the switch
        // inside a transaction, so inside a group of the calling thread it is refused.
        bool setForeignKeys(bool enabled);

        void setForwardOnly(bool forwardOnly);
        bool isForwardOnly() const;

        bool isOpen() const;
        void close();
        QSqlError lastError() const;

        // Statement text with its bound values filled in, for log lines only.
        static QString queryString(const QSqlQuery &query);

    private:
        friend class DbManager;
        friend class Transaction;
        struct Connection;
        struct Private;

        bool run(const QString &sql, const QVariantMap &bindings, const ResultCallback &onResult,
                 bool batch);

        std::shared_ptr<Private> d;
    };

    // Scoped all-or-nothing group of statements on one client, in the calling thread. The
    // outermost guard decides: it commits when every statement since it began succeeded
    // and rolls back otherwise. Movable, not copyable; ended on the thread that began it.
    //
    // A write group takes the write lock at its start (BEGIN IMMEDIATE), so that another
    // writer waits in the busy handler instead of failing. A read group (`ReadOnly`) begins
    // deferred and takes no write lock, so a long read never holds up another thread's
    // writes; a statement in it that would change the file fails, and fails the group.
    //
    // Should the connection close while the group is open (the client closed on this
    // thread, or the thread ended with the guard still alive), the group is rolled back
    // with a warning, and the guard's commit(), rollback() and finish() report false. A
    // guard ended on another thread leaves the connection alone and reports false.
    class Transaction
    {
    public:
        enum Access { ReadWrite, ReadOnly };

        explicit Transaction(Client &client, Access access = ReadWrite);
        Transaction(Transaction &&other) noexcept;
        Transaction &operator=(Transaction &&) = delete;
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        ~Transaction();

        bool commit();
        bool rollback();
        // Ends the group as the destructor would; true only when its work was committed
        // (for a nested guard: when the enclosing group has seen no failure so far).
        bool finish();
        bool isActive() const { return !m_finished; }

    private:
        enum class End { AsFlagged, Commit, Rollback };
        bool end(End how);

        // Shared, so that a guard that outlives its connection finds it closed rather
        // than freed.
        std::shared_ptr<Client::Private> m_owner;
        std::shared_ptr<Client::Connection> m_connection;
        bool m_finished = true;
        bool m_nested = false;
        bool m_begun = false;
        bool m_readOnly = false;
        quint64 m_thread = 0;
    };

    DbManager(const QDir &dir, const QString &name, JournalMode mode, QObject *parent = nullptr);

    Q_INVOKABLE DbManager::Client open();
    Q_INVOKABLE bool exists() const;
    Q_INVOKABLE bool remove();

    QString filePath() const { return m_filePath; }
    QString name() const { return m_name; }
    JournalMode journalMode() const { return m_journalMode; }

    static QString makeFilePath(const QString &dirPath, const QString &name);
    static QString journalModeText(JournalMode mode);
    QSqlDatabase addConnection();

private:
    QString m_name;
    QString m_filePath;
    JournalMode m_journalMode;
};
