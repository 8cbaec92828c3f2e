#include "dbmanager.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTarvikSql, "tarvik.sql")

using namespace Qt::StringLiterals;

namespace {

// A number that no other thread of this process ever gets, unlike a QThread pointer or a
// native thread id, which are reused once their thread has ended.
quint64 currentThreadToken()
{
    static std::atomic<quint64> next{1};
    thread_local const quint64 token = next++;
    return token;
}

// The statement as written, never its bound values, whatever the database: device rows
// hold meter and camera passwords just as the users file holds digests.
void warnFailed(const char *what, const QString &statement, const QString &error)
{
    qWarning().noquote() << u"Can not %1 sql: \"%2\";\nError: %3"_s.arg(
            QLatin1String(what), statement.simplified(), error);
}

} // namespace

struct DbManager::Client::Connection
{
    ~Connection() { close(); }

    // Rolls back an open group and closes the connection; the thread that owns it calls
    // this. Later statements and guards holding it find `closed` set.
    void close();

    QString name;
    QSqlDatabase db;
    bool inTransaction = false;
    bool transactionOk = true;
    bool forwardOnly = false;
    int foreignKeys = -1; // -1: never set on this connection
    int running = 0; // statements of this thread now running on it (row callbacks nest)
    // SQLite keeps a connection read-only for good when it opened while the file could not be
    // written. Such a connection is opened anew before its next statement or group once the
    // file takes writes, so that a store writable again is written by every thread, not only
    // by those that first reached it while it was writable.
    bool readOnly = false;
    std::atomic<bool> closed{false};
};

struct DbManager::Client::Private
{
    QMutex mutex;
    QString baseName;
    QString filePath;
    JournalMode mode = Delete;
    std::atomic<bool> open{false};
    std::atomic<int> foreignKeys{-1};
    std::unordered_map<quint64, std::shared_ptr<Connection>> connections;
    std::unordered_map<quint64, QMetaObject::Connection> finishedHooks;

    bool openConnection(Connection &connection);
    // Opens a read-only connection anew once its file takes writes; only between statements
    // and groups of its thread.
    void reopenIfWritable(Connection &connection);
    // Brings the connection's foreign-key enforcement in line with the client's setting;
    // outside a transaction only, where the pragma takes effect.
    bool applyForeignKeys(Connection &connection);
    std::shared_ptr<Connection> threadConnection(const std::shared_ptr<Private> &self);
    std::shared_ptr<Connection> findThreadConnection();
    void adopt(const std::shared_ptr<Private> &self, std::shared_ptr<Connection> connection);
    // Closes the calling thread's connection, if it has one.
    void dropThreadConnection();
    // After the client closed, a thread's connection closes as soon as nothing of that
    // thread uses it any more.
    void dropIfLetGo(const Connection &connection);
};

// Whether the calling process may write the file now, by its effective ids; a file not made
// yet is left to SQLite.
static bool takesWrites(const QString &filePath)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(filePath).constData(), W_OK, AT_EACCESS) == 0
           || errno == ENOENT;
}

// Runs one of the layer's own statements (pragmas, transaction control) on a connection.
static bool execPlain(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    warnFailed("execute", sql, query.lastError().text());
    return false;
}

void DbManager::Client::Connection::close()
{
    if (closed.exchange(true))
        return;
    if (inTransaction) {
        qWarning().noquote()
                << u"Closing db [%1] inside a transaction: the group is rolled back"_s.arg(name);
        if (db.isOpen())
            execPlain(db, u"ROLLBACK"_s);
        inTransaction = false;
        transactionOk = false;
    }
    if (db.isValid() && db.isOpen())
        db.close();
    db = QSqlDatabase(); // the registry removes a connection only once no handle refers to it
    QSqlDatabase::removeDatabase(name);
}

bool DbManager::Client::Private::openConnection(Connection &connection)
{
    if (!connection.db.isValid() || !connection.db.open()) {
        qWarning().noquote() << u"Can not open db [%1]!"_s.arg(connection.name);
        return false;
    }
    // Every setting of the connection is in place before its first statement, which may
    // well be the begin of a group, where the foreign-keys pragma would do nothing. The
    // busy timeout comes first so that switching the journal mode already waits for other
    // connections instead of failing with "database is locked".
    execPlain(connection.db, u"PRAGMA busy_timeout = %1;"_s.arg(BusyTimeoutMs));
    execPlain(connection.db, u"PRAGMA journal_mode = %1;"_s.arg(journalModeText(mode)));
    applyForeignKeys(connection);
    connection.readOnly = !takesWrites(filePath);
    return true;
}

void DbManager::Client::Private::reopenIfWritable(Connection &connection)
{
    if (!connection.readOnly || connection.running > 0 || connection.inTransaction
        || connection.closed || !takesWrites(filePath))
        return;
    qInfo().noquote() << u"db [%1] takes writes again; its connection is opened anew"_s.arg(
            connection.name);
    connection.db.close();
    connection.foreignKeys = -1;
    // A connection that fails to open stays marked, and is tried again at its next use.
    if (!openConnection(connection))
        connection.readOnly = true;
}

bool DbManager::Client::Private::applyForeignKeys(Connection &connection)
{
    const int wanted = foreignKeys;
    if (wanted < 0 || connection.foreignKeys == wanted)
        return true;
    if (connection.inTransaction)
        return false;
    if (!execPlain(connection.db, u"PRAGMA foreign_keys = %1;"_s.arg(wanted ? u"ON"_s : u"OFF"_s)))
        return false;
    connection.foreignKeys = wanted;
    return true;
}

std::shared_ptr<DbManager::Client::Connection> DbManager::Client::Private::findThreadConnection()
{
    QMutexLocker locker(&mutex);
    auto it = connections.find(currentThreadToken());
    return it != connections.end() ? it->second : nullptr;
}

std::shared_ptr<DbManager::Client::Connection> DbManager::Client::Private::threadConnection(
        const std::shared_ptr<Private> &self)
{
    if (!open)
        return nullptr;
    if (auto existing = findThreadConnection())
        return existing;

    // First statement of this thread: it gets a connection of its own, opened here so that
    // it belongs to this thread, and closed here at the latest when the thread ends.
    auto connection = std::make_shared<Connection>();
    connection->name = baseName + QUuid::createUuid().toString();
    connection->db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection->name);
    connection->db.setDatabaseName(filePath);
    if (!openConnection(*connection))
        return nullptr; // closed again as it goes
    adopt(self, connection);
    return connection;
}

void DbManager::Client::Private::adopt(const std::shared_ptr<Private> &self,
                                       std::shared_ptr<Connection> connection)
{
    QMetaObject::Connection hook;
    if (QThread *thread = QThread::currentThread()) {
        // The hook runs in the ending thread and holds the client's registry, so that a
        // connection left behind by a closed client is still closed by its own thread.
        hook = QObject::connect(thread, &QThread::finished,
                                [self] { self->dropThreadConnection(); });
    }
    const quint64 token = currentThreadToken();
    QMutexLocker locker(&mutex);
    connections.insert_or_assign(token, std::move(connection));
    if (hook)
        finishedHooks.insert_or_assign(token, hook);
}

void DbManager::Client::Private::dropThreadConnection()
{
    const quint64 token = currentThreadToken();
    std::shared_ptr<Connection> connection;
    QMetaObject::Connection hook;
    {
        QMutexLocker locker(&mutex);
        auto it = connections.find(token);
        if (it != connections.end()) {
            connection = std::move(it->second);
            connections.erase(it);
        }
        auto found = finishedHooks.find(token);
        if (found != finishedHooks.end()) {
            hook = found->second;
            finishedHooks.erase(found);
        }
    }
    if (hook)
        QObject::disconnect(hook);
    if (connection)
        connection->close();
}

void DbManager::Client::Private::dropIfLetGo(const Connection &connection)
{
    if (open || connection.running > 0 || connection.inTransaction)
        return;
    // Only the connection's own thread closes it.
    if (findThreadConnection().get() == &connection)
        dropThreadConnection();
}

DbManager::Client::Client() = default;

DbManager::Client::Client(const QString &connectionName, JournalMode mode)
    : d(std::make_shared<Private>())
{
    auto primary = std::make_shared<Connection>();
    primary->name = connectionName;
    primary->db = QSqlDatabase::database(connectionName, false);
    d->baseName = connectionName;
    d->filePath = primary->db.databaseName();
    d->mode = mode;
    d->open = d->openConnection(*primary);
    if (d->open)
        d->adopt(d, std::move(primary));
}

DbManager::Client::Client(Client &&other) noexcept
    : d(std::move(other.d))
{ }

DbManager::Client &DbManager::Client::operator=(Client &&other) noexcept
{
    if (this != &other) {
        close();
        d = std::move(other.d);
    }
    return *this;
}

DbManager::Client::~Client()
{
    close();
}

static QString expandListBindings(const QString &sql, const QVariantMap &bindings)
{
    QString text = sql;
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantList || !it.key().startsWith(u':'))
            continue;
        const qsizetype count = it.value().toList().size();
        QStringList names;
        names.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            names.append(it.key() + QString::number(i));
        // Whole placeholders only: ":id" must not rewrite the start of ":idx".
        const QRegularExpression placeholder(u"(?<![\\w:])"_s + QRegularExpression::escape(it.key())
                                             + u"(?!\\w)"_s);
        text.replace(placeholder, names.join(u','));
    }
    return text;
}

bool DbManager::Client::run(const QString &sql, const QVariantMap &bindings,
                            const ResultCallback &onResult, bool batch)
{
    // Held for the whole statement: the client object itself may be closed or destroyed by
    // another thread while this statement runs, and is not touched again after the start.
    const std::shared_ptr<Private> owner = d;
    if (!owner || !owner->open) {
        qWarning().noquote() << "Trying to execute SQL on invalid Client:" << sql;
        if (owner) {
            if (const auto left = owner->findThreadConnection())
                owner->dropIfLetGo(*left); // left behind on this thread by the close
        }
        return false;
    }
    const std::shared_ptr<Connection> connection = owner->threadConnection(owner);
    if (!connection)
        return false; // this thread's connection could not be opened; already logged

    if (connection->inTransaction && !connection->transactionOk)
        return false;

    owner->reopenIfWritable(*connection);
    owner->applyForeignKeys(*connection);

    // Counts this statement while it runs; the last one out closes the connection of a
    // client that was closed meanwhile.
    struct Running
    {
        Running(Private &owner, Connection &connection)
            : owner(owner)
            , connection(connection)
        {
            ++connection.running;
        }
        ~Running()
        {
            --connection.running;
            owner.dropIfLetGo(connection);
        }
        Private &owner;
        Connection &connection;
    } running(*owner, *connection);

    QSqlQuery query(connection->db);
    query.setForwardOnly(connection->forwardOnly);

    const QString text = batch ? sql : expandListBindings(sql, bindings);
    if (!query.prepare(text)) {
        connection->transactionOk = false;
        warnFailed("prepare", text, query.lastError().text());
        return false;
    }

    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it) {
        if (!batch && it.value().typeId() == QMetaType::QVariantList && it.key().startsWith(u':')) {
            const QVariantList values = it.value().toList();
            for (qsizetype i = 0; i < values.size(); ++i)
                query.bindValue(it.key() + QString::number(i), values.at(i));
        } else {
            query.bindValue(it.key(), it.value());
        }
    }

    const bool executed = batch ? query.execBatch() : query.exec();
    if (!executed) {
        connection->transactionOk = false;
        warnFailed("execute", text, query.lastError().text());
        return false;
    }

    if (onResult) {
        onResult(query);
        if (connection->closed) {
            // Closed on this thread from inside the callback: the rows it read may have
            // been cut short.
            qWarning().noquote() << u"Connection closed while reading: \"%1\""_s.arg(
                    text.simplified());
            return false;
        }
        if (query.isForwardOnly() && query.lastError().isValid()) {
            connection->transactionOk = false;
            qWarning().noquote() << u"Forward only query failed: \"%1\";\nError: %2"_s.arg(
                    text.simplified(), query.lastError().text());
            return false;
        }
    }
    return true;
}

bool DbManager::Client::exec(const QString &sql, const QVariantMap &bindings,
                             const ResultCallback &onResult)
{
    return run(sql, bindings, onResult, false);
}

bool DbManager::Client::exec(const QString &sql, const ResultCallback &onResult)
{
    return run(sql, {}, onResult, false);
}

bool DbManager::Client::execBatch(const QString &sql, const QVariantMap &bindings,
                                  const ResultCallback &onResult)
{
    return run(sql, bindings, onResult, true);
}

int DbManager::Client::getSchemaVersion()
{
    int version = -1;
    exec(u"PRAGMA user_version;"_s, [&version](QSqlQuery &query) {
        if (query.next())
            version = query.value(0).toInt();
    });
    return version;
}

bool DbManager::Client::setSchemaVersion(int version)
{
    return exec(u"PRAGMA user_version = %1;"_s.arg(version));
}

bool DbManager::Client::setForeignKeys(bool enabled)
{
    const QString sql = u"PRAGMA foreign_keys = %1;"_s.arg(enabled ? u"ON"_s : u"OFF"_s);
    const std::shared_ptr<Connection> connection = d ? d->threadConnection(d) : nullptr;
    if (!connection)
        return exec(sql); // refused with the usual warning
    if (connection->inTransaction) {
        qWarning().noquote() << u"Can not switch foreign keys inside a transaction: \"%1\""_s.arg(
                sql);
        return false;
    }
    d->foreignKeys = enabled ? 1 : 0;
    return d->applyForeignKeys(*connection);
}

void DbManager::Client::setForwardOnly(bool forwardOnly)
{
    if (const auto connection = d ? d->threadConnection(d) : nullptr)
        connection->forwardOnly = forwardOnly;
}

bool DbManager::Client::isForwardOnly() const
{
    const auto connection = d ? d->findThreadConnection() : nullptr;
    return connection && connection->forwardOnly;
}

bool DbManager::Client::isOpen() const
{
    return d && d->open;
}

void DbManager::Client::close()
{
    if (!d)
        return;
    d->open = false;
    // Other threads' connections close on their own threads (Private::dropIfLetGo and the
    // thread-end hook), never here, where one of them may be in the middle of a statement.
    d->dropThreadConnection();
}

QSqlError DbManager::Client::lastError() const
{
    const auto connection = d ? d->findThreadConnection() : nullptr;
    return connection ? connection->db.lastError() : QSqlError();
}

QString DbManager::Client::queryString(const QSqlQuery &query)
{
    static const QRegularExpression placeholder(u":\\w+"_s);
    QString text = query.executedQuery();
    if (text.isEmpty())
        text = query.lastQuery();
    const QVariantList values = query.boundValues();
    qsizetype from = 0;
    for (const QVariant &value : values) {
        QString rendered;
        if (value.typeId() == QMetaType::QByteArray)
            rendered = u"x'"_s + QString::fromLatin1(value.toByteArray().toHex()) + u"'"_s;
        else if (value.typeId() == QMetaType::QString)
            rendered = u"'"_s + value.toString() + u"'"_s;
        else
            rendered = value.toString();
        const QRegularExpressionMatch match = placeholder.match(text, from);
        if (!match.hasMatch())
            break;
        text.replace(match.capturedStart(), match.capturedLength(), rendered);
        // Continue after the value, so a value holding ":word" is not taken for a placeholder.
        from = match.capturedStart() + rendered.size();
    }
    return text.simplified();
}

// Transaction ---------------------------------------------------------------------------

DbManager::Transaction::Transaction(Client &client, Access access)
{
    std::shared_ptr<Client::Connection> connection
            = client.d ? client.d->threadConnection(client.d) : nullptr;
    if (!connection)
        return; // statements on this client fail by themselves and say why
    m_owner = client.d;
    m_connection = connection;
    m_thread = currentThreadToken();
    if (connection->inTransaction) {
        m_nested = true;
        return;
    }
    m_owner->reopenIfWritable(*connection);
    // The last chance for a pending foreign-key switch before the group makes it a no-op.
    m_owner->applyForeignKeys(*connection);
    connection->inTransaction = true;
    connection->transactionOk = true;
    m_finished = false;
    m_readOnly = access == ReadOnly;
    if (m_readOnly) {
        // A read takes no write lock, so it never makes another thread's write wait; the
        // query_only switch turns a write slipped into the group into a failure of the group.
        m_begun = execPlain(connection->db, u"BEGIN DEFERRED"_s);
        if (m_begun && !execPlain(connection->db, u"PRAGMA query_only = ON;"_s))
            connection->transactionOk = false;
    } else {
        // Taking the write lock at the start makes a waiting writer wait in the busy handler;
        // a deferred transaction that upgrades later would fail at once instead.
        m_begun = execPlain(connection->db, u"BEGIN IMMEDIATE"_s);
    }
    if (!m_begun)
        connection->transactionOk = false; // nothing may run outside the group
}

DbManager::Transaction::Transaction(Transaction &&other) noexcept
    : m_owner(std::move(other.m_owner))
    , m_connection(std::move(other.m_connection))
    , m_finished(other.m_finished)
    , m_nested(other.m_nested)
    , m_begun(other.m_begun)
    , m_readOnly(other.m_readOnly)
    , m_thread(other.m_thread)
{
    other.m_finished = true;
    other.m_nested = false;
    other.m_begun = false;
    other.m_readOnly = false;
}

DbManager::Transaction::~Transaction()
{
    end(End::AsFlagged);
}

bool DbManager::Transaction::commit()
{
    return end(End::Commit);
}

bool DbManager::Transaction::rollback()
{
    return end(End::Rollback);
}

bool DbManager::Transaction::finish()
{
    return end(End::AsFlagged);
}

bool DbManager::Transaction::end(End how)
{
    Client::Connection *connection = m_connection.get();
    if (m_nested) {
        if (!connection || connection->closed || !connection->inTransaction)
            return false;
        // An inner rollback cannot undo part of the group, so the whole group must fail.
        if (how == End::Rollback)
            connection->transactionOk = false;
        return how == End::AsFlagged && connection->transactionOk;
    }
    if (m_finished || !connection)
        return false;
    m_finished = true;
    // A connection that closed under the group has rolled it back and said so.
    if (connection->closed || !connection->inTransaction)
        return false;
    if (m_thread != currentThreadToken()) {
        // The connection belongs to the other thread, which may be using it right now; the
        // group ends there at the latest with the thread.
        qWarning().noquote() << u"A transaction on db [%1] was ended on another thread; "
                                "nothing is committed"_s.arg(connection->name);
        return false;
    }

    connection->inTransaction = false;
    bool result = false;
    if (m_begun) {
        const bool commit
                = how == End::Commit || (how == End::AsFlagged && connection->transactionOk);
        if (commit) {
            result = execPlain(connection->db, u"COMMIT"_s);
            if (!result) {
                // Never leave the connection inside the group. A full disk or an I/O error
                // has rolled it back already, and SQLite then refuses this ROLLBACK with "no
                // transaction is active": nothing more to say beside the COMMIT's own error.
                QSqlQuery rollback(connection->db);
                if (!rollback.exec(u"ROLLBACK"_s)
                    && !rollback.lastError().text().contains(u"no transaction is active"_s)) {
                    warnFailed("execute", u"ROLLBACK"_s, rollback.lastError().text());
                }
            }
        } else {
            const bool rolledBack = execPlain(connection->db, u"ROLLBACK"_s);
            result = how == End::Rollback && rolledBack;
        }
        if (m_readOnly)
            execPlain(connection->db, u"PRAGMA query_only = OFF;"_s);
    }
    m_owner->dropIfLetGo(*connection);
    return result;
}

// DbManager -----------------------------------------------------------------------------

DbManager::DbManager(const QDir &dir, const QString &name, JournalMode mode, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_filePath(makeFilePath(dir.absolutePath(), name))
    , m_journalMode(mode)
{
    QDir(dir).mkpath(u"."_s);
}

DbManager::Client DbManager::open()
{
    const QString connectionName = addConnection().connectionName();
    Client client(connectionName, m_journalMode);
    return client;
}

bool DbManager::exists() const
{
    return QFileInfo::exists(m_filePath);
}

bool DbManager::remove()
{
    bool removed = QFile::remove(m_filePath);
    if (m_journalMode != Wal)
        return removed;
    // SQLite deletes the side files itself when the last connection closes cleanly, so one
    // that is absent is no failure.
    for (const auto &suffix : {u"-shm"_s, u"-wal"_s}) {
        const QString side = m_filePath + suffix;
        if (QFileInfo::exists(side) && !QFile::remove(side))
            removed = false;
    }
    return removed;
}

QString DbManager::makeFilePath(const QString &dirPath, const QString &name)
{
    QString path = dirPath + u'/' + name;
    if (!path.endsWith(u".sqlite"_s))
        path += u".sqlite"_s;
    return path;
}

QString DbManager::journalModeText(JournalMode mode)
{
    switch (mode) {
    case Delete:
        return u"DELETE"_s;
    case Truncate:
        return u"TRUNCATE"_s;
    case Persist:
        return u"PERSIST"_s;
    case Memory:
        return u"MEMORY"_s;
    case Wal:
        return u"WAL"_s;
    case Off:
        return u"OFF"_s;
    }
    return u"DELETE"_s;
}

QSqlDatabase DbManager::addConnection()
{
    const QString connectionName = m_name + QUuid::createUuid().toString();
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
    db.setDatabaseName(m_filePath);
    return db;
}
