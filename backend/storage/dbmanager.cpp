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
#include <unordered_map>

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

void warnFailed(const char *what, const QString &statement, const QString &error)
{
    qWarning().noquote() << u"Can not %1 sql: \"%2\";\nError: %3"_s.arg(QLatin1String(what),
                                                                        statement, error);
}

} // namespace

struct DbManager::Client::Connection
{
    QString name;
    QSqlDatabase db;
    bool inTransaction = false;
    bool transactionOk = true;
    bool forwardOnly = false;
    int foreignKeys = -1; // -1: never set on this connection
};

struct DbManager::Client::Private
{
    QMutex mutex;
    QString baseName;
    QString filePath;
    JournalMode mode = Delete;
    bool logBoundValues = true;
    std::atomic<bool> open{false};
    std::atomic<int> foreignKeys{-1};
    std::unordered_map<quint64, std::unique_ptr<Connection>> connections;
    std::unordered_map<quint64, QMetaObject::Connection> finishedHooks;

    bool openConnection(Connection &connection);
    void dropConnection(quint64 token);
    static void closeConnection(std::unique_ptr<Connection> connection);
};

// Runs one of the layer's own statements (pragmas, transaction control) on a connection.
static bool execPlain(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    warnFailed("execute", sql, query.lastError().text());
    return false;
}

bool DbManager::Client::Private::openConnection(Connection &connection)
{
    if (!connection.db.isValid() || !connection.db.open()) {
        qWarning().noquote() << u"Can not open db [%1]!"_s.arg(connection.name);
        return false;
    }
    // The busy timeout comes first so that switching the journal mode already waits for
    // other connections instead of failing with "database is locked".
    execPlain(connection.db, u"PRAGMA busy_timeout = %1;"_s.arg(BusyTimeoutMs));
    execPlain(connection.db, u"PRAGMA journal_mode = %1;"_s.arg(journalModeText(mode)));
    return true;
}

void DbManager::Client::Private::closeConnection(std::unique_ptr<Connection> connection)
{
    if (!connection)
        return;
    const QString name = connection->name;
    if (connection->db.isValid() && connection->db.isOpen())
        connection->db.close();
    connection.reset(); // the registry removes a connection only once no handle refers to it
    QSqlDatabase::removeDatabase(name);
}

void DbManager::Client::Private::dropConnection(quint64 token)
{
    std::unique_ptr<Connection> connection;
    {
        QMutexLocker locker(&mutex);
        auto it = connections.find(token);
        if (it == connections.end())
            return;
        connection = std::move(it->second);
        connections.erase(it);
        finishedHooks.erase(token);
    }
    closeConnection(std::move(connection));
}

DbManager::Client::Client() = default;

DbManager::Client::Client(const QString &connectionName, JournalMode mode)
    : d(std::make_shared<Private>())
{
    auto primary = std::make_unique<Connection>();
    primary->name = connectionName;
    primary->db = QSqlDatabase::database(connectionName, false);
    d->baseName = connectionName;
    d->filePath = primary->db.databaseName();
    d->mode = mode;
    d->open = d->openConnection(*primary);
    d->connections.emplace(currentThreadToken(), std::move(primary));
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

DbManager::Client::Connection *DbManager::Client::threadConnection()
{
    if (!d || !d->open)
        return nullptr;
    const quint64 token = currentThreadToken();
    {
        QMutexLocker locker(&d->mutex);
        auto it = d->connections.find(token);
        if (it != d->connections.end())
            return it->second.get();
    }

    // First statement of this thread: it gets a connection of its own, opened here so that
    // it belongs to this thread, and closed here when the thread ends.
    auto connection = std::make_unique<Connection>();
    connection->name = d->baseName + QUuid::createUuid().toString();
    connection->db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection->name);
    connection->db.setDatabaseName(d->filePath);
    if (!d->openConnection(*connection)) {
        Private::closeConnection(std::move(connection));
        return nullptr;
    }

    Connection *result = connection.get();
    QMutexLocker locker(&d->mutex);
    d->connections.emplace(token, std::move(connection));
    if (QThread *thread = QThread::currentThread()) {
        std::weak_ptr<Private> weak = d;
        d->finishedHooks.emplace(token, QObject::connect(thread, &QThread::finished, [weak, token] {
                                     if (auto shared = weak.lock())
                                         shared->dropConnection(token);
                                 }));
    }
    return result;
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
    if (!d || !d->open) {
        qWarning().noquote() << "Trying to execute SQL on invalid Client:" << sql;
        return false;
    }
    Connection *connection = threadConnection();
    if (!connection)
        return false; // this thread's connection could not be opened; already logged

    if (connection->inTransaction && !connection->transactionOk)
        return false;

    const int foreignKeys = d->foreignKeys;
    if (foreignKeys >= 0 && connection->foreignKeys != foreignKeys
        && !connection->inTransaction) { // the pragma does nothing inside a transaction
        execPlain(connection->db,
                  u"PRAGMA foreign_keys = %1;"_s.arg(foreignKeys ? u"ON"_s : u"OFF"_s));
        connection->foreignKeys = foreignKeys;
    }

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
        warnFailed("execute", failedStatementText(query, text), query.lastError().text());
        return false;
    }

    if (onResult) {
        onResult(query);
        if (query.isForwardOnly() && query.lastError().isValid()) {
            connection->transactionOk = false;
            qWarning().noquote() << u"Forward only query failed: \"%1\";\nError: %2"_s.arg(
                    failedStatementText(query, text), query.lastError().text());
            return false;
        }
    }
    return true;
}

QString DbManager::Client::failedStatementText(const QSqlQuery &query,
                                               const QString &fallback) const
{
    if (d && d->logBoundValues)
        return queryString(query);
    return fallback.simplified();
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
    if (d)
        d->foreignKeys = enabled ? 1 : 0;
    if (Connection *connection = threadConnection())
        connection->foreignKeys = enabled ? 1 : 0; // the statement below applies it here
    return exec(u"PRAGMA foreign_keys = %1;"_s.arg(enabled ? u"ON"_s : u"OFF"_s));
}

void DbManager::Client::setForwardOnly(bool forwardOnly)
{
    if (Connection *connection = threadConnection())
        connection->forwardOnly = forwardOnly;
}

bool DbManager::Client::isForwardOnly() const
{
    if (!d)
        return false;
    QMutexLocker locker(&d->mutex);
    auto it = d->connections.find(currentThreadToken());
    return it != d->connections.end() && it->second->forwardOnly;
}

bool DbManager::Client::isOpen() const
{
    return d && d->open;
}

void DbManager::Client::close()
{
    if (!d)
        return;
    std::unordered_map<quint64, std::unique_ptr<Connection>> connections;
    {
        QMutexLocker locker(&d->mutex);
        d->open = false;
        for (auto &hook : d->finishedHooks)
            QObject::disconnect(hook.second);
        d->finishedHooks.clear();
        connections.swap(d->connections);
    }
    for (auto &entry : connections)
        Private::closeConnection(std::move(entry.second));
}

QSqlError DbManager::Client::lastError() const
{
    if (!d)
        return {};
    QMutexLocker locker(&d->mutex);
    auto it = d->connections.find(currentThreadToken());
    return it != d->connections.end() ? it->second->db.lastError() : QSqlError();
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

DbManager::Transaction::Transaction(Client &client)
{
    Client::Connection *connection = client.threadConnection();
    if (!connection)
        return; // statements on this client fail by themselves and say why
    m_connection = connection;
    if (connection->inTransaction) {
        m_nested = true;
        return;
    }
    connection->inTransaction = true;
    connection->transactionOk = true;
    m_finished = false;
    // Taking the write lock at the start makes a waiting writer wait in the busy handler;
    // a deferred transaction that upgrades later would fail at once instead.
    m_begun = execPlain(connection->db, u"BEGIN IMMEDIATE"_s);
    if (!m_begun)
        connection->transactionOk = false; // nothing may run outside the group
}

DbManager::Transaction::Transaction(Transaction &&other) noexcept
    : m_connection(other.m_connection)
    , m_finished(other.m_finished)
    , m_nested(other.m_nested)
    , m_begun(other.m_begun)
{
    other.m_connection = nullptr;
    other.m_finished = true;
    other.m_nested = false;
    other.m_begun = false;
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
    Client::Connection *connection = m_connection;
    if (m_nested) {
        if (!connection || !connection->inTransaction)
            return false;
        // An inner rollback cannot undo part of the group, so the whole group must fail.
        if (how == End::Rollback)
            connection->transactionOk = false;
        return how == End::AsFlagged && connection->transactionOk;
    }
    if (m_finished || !connection || !connection->inTransaction)
        return false;

    connection->inTransaction = false;
    m_finished = true;
    if (!m_begun)
        return false;

    const bool commit = how == End::Commit || (how == End::AsFlagged && connection->transactionOk);
    if (commit) {
        if (execPlain(connection->db, u"COMMIT"_s))
            return true;
        execPlain(connection->db, u"ROLLBACK"_s); // never leave the connection inside it
        return false;
    }
    const bool rolledBack = execPlain(connection->db, u"ROLLBACK"_s);
    return how == End::Rollback && rolledBack;
}

// DbManager -----------------------------------------------------------------------------

DbManager::DbManager(const QDir &dir, const QString &name, JournalMode mode, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_filePath(makeFilePath(dir.absolutePath(), name))
    , m_journalMode(mode)
    , m_logBoundValues(QFileInfo(m_filePath).fileName() != u"users.sqlite"_s)
{
    QDir(dir).mkpath(u"."_s);
}

DbManager::Client DbManager::open()
{
    const QString connectionName = addConnection().connectionName();
    Client client(connectionName, m_journalMode);
    client.d->logBoundValues = m_logBoundValues;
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
