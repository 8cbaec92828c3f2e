#include "storage/systemlogdatabase.h"

#include "storage/schemaupgrade.h"
#include "storage/storagelogging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int trimIntervalMs = 7'200'000;
constexpr int currentVersion = 3;

QString causeCode(Model::LogEntry::Cause cause)
{
    switch (cause) {
    case Model::LogEntry::User:
        return QStringLiteral("USR");
    case Model::LogEntry::Schedule:
        return QStringLiteral("SCH");
    case Model::LogEntry::System:
        break;
    }
    return QStringLiteral("SYS");
}

Model::LogEntry::Cause causeFromCode(const QString &code)
{
    if (code == QLatin1String("USR"))
        return Model::LogEntry::User;
    if (code == QLatin1String("SCH"))
        return Model::LogEntry::Schedule;
    return Model::LogEntry::System;
}

struct Marker
{
    qsizetype position;
    qsizetype length;
    int number;
};

// The place markers of a text (%1 to %99, %L1 alike), in the order they stand.
std::vector<Marker> markersOf(const QString &text)
{
    std::vector<Marker> markers;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%')
            continue;
        qsizetype j = i + 1;
        if (j < text.size() && text.at(j) == u'L')
            ++j;
        int number = 0;
        qsizetype digits = 0;
        while (j < text.size() && digits < 2 && text.at(j).isDigit()) {
            number = number * 10 + text.at(j).digitValue();
            ++j;
            ++digits;
        }
        if (digits > 0 && number > 0)
            markers.push_back({i, j - i, number});
    }
    return markers;
}

// The numbers the markers use, each once, lowest first: a marker's rank among them is the
// parameter it takes.
std::vector<int> markerNumbers(const std::vector<Marker> &markers)
{
    std::vector<int> numbers;
    for (const Marker &marker : markers)
        numbers.push_back(marker.number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Fills the place markers in one pass: the lowest-numbered marker takes the
// first parameter, the next one the second, and so on, every occurrence of a
// marker alike. Parameter texts are not searched again, so a name that itself
// holds "%2" comes out as written.
QString fillMarkers(const QString &text, const QStringList &parameters)
{
    const std::vector<Marker> markers = markersOf(text);
    const std::vector<int> numbers = markerNumbers(markers);

    QString result;
    qsizetype copied = 0;
    for (const Marker &marker : markers) {
        const auto rank
                = std::lower_bound(numbers.begin(), numbers.end(), marker.number) - numbers.begin();
        if (rank >= parameters.size())
            continue;
        result += QStringView(text).mid(copied, marker.position - copied);
        result += parameters.at(rank);
        copied = marker.position + marker.length;
    }
    result += QStringView(text).mid(copied);
    return result;
}

// The entries of a time range, of one user or of every user, at most `:limit` of them;
// its bindings come from rangeBindings.
const QString rangeClause
        = QStringLiteral(" FROM Log INNER JOIN LogEntries ON Log.entry_id = LogEntries.id"
                         " WHERE Log.time BETWEEN :from AND :to"
                         " AND (Log.username = :username OR :anyuser)"
                         // SQLite takes a negative limit as none.
                         " LIMIT :limit");

QVariantMap rangeBindings(const QDateTime &from, const QDateTime &to,
                          const std::optional<QString> &username, qint64 rowLimit)
{
    const QString user = username.value_or(QString());
    return {{QStringLiteral(":from"), from.toMSecsSinceEpoch()},
            {QStringLiteral(":to"), to.toMSecsSinceEpoch()},
            {QStringLiteral(":username"), user},
            {QStringLiteral(":anyuser"), user.isEmpty() ? 1 : 0},
            {QStringLiteral(":limit"), rowLimit}};
}

} // namespace

SystemLogDatabase::SystemLogDatabase(const Translator &root, const QString &folder,
                                     QThreadPool *pool, QObject *parent, const Clock &clock)
    : QObject(parent)
    , root(root)
    , clock(clock)
    , retentionClock(clock)
    , pool(pool)
    , manager(QDir(folder), QStringLiteral("systemlog"), DbManager::Wal)
{
    writer = manager.open();
    createOrUpgrade();
    trimOnSchedule();
}

SystemLogDatabase::~SystemLogDatabase()
{
    waitForWrites();
}

void SystemLogDatabase::createOrUpgrade()
{
    SchemaLadder ladder = userVersionLadder(writer, manager.filePath(), currentVersion);
    // An unreadable journal of an unknown layout is disposable: it is built anew.
    ladder.negativeIsNew = true;
    ladder.create = [this] {
        return writer.exec(uR"(DROP INDEX IF EXISTS Log_index)"_s)
               && writer.exec(uR"(DROP TRIGGER IF EXISTS Log_ring)"_s)
               && writer.exec(uR"(DROP INDEX IF EXISTS Log_time_index)"_s)
               && writer.exec(uR"(DROP TABLE IF EXISTS Log)"_s)
               && writer.exec(uR"(CREATE TABLE IF NOT EXISTS LogEntries (
                                    id   INTEGER PRIMARY KEY NOT NULL UNIQUE,
                                    text TEXT NOT NULL))"_s)
               && writer.exec(uR"(CREATE TABLE IF NOT EXISTS Log (
                                    id         INTEGER PRIMARY KEY NOT NULL UNIQUE,
                                    time       INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP,
                                    cause      TEXT NOT NULL,
                                    username   TEXT NOT NULL,
                                    parameters TEXT NOT NULL,
                                    entry_id   INTEGER NOT NULL,
                                    FOREIGN KEY (entry_id) REFERENCES LogEntries (id)))"_s)
               && writer.exec(uR"(CREATE INDEX IF NOT EXISTS Log_time_index ON Log (time))"_s);
    };
    // Texts become unique; the entries of the older layout are given up.
    ladder.steps = {[this] {
                        return writer.exec(uR"(DELETE FROM Log)"_s)
                               && writer.exec(uR"(DROP TABLE IF EXISTS LogEntries)"_s)
                               && writer.exec(uR"(CREATE TABLE LogEntries (
                                    id   INTEGER PRIMARY KEY NOT NULL UNIQUE,
                                    text TEXT NOT NULL UNIQUE))"_s);
                    },
                    // Entries say what they are about; those written before are about what
                    // nobody can tell (NULL).
                    [this] {
                        return writer.exec(uR"(ALTER TABLE Log ADD COLUMN scope TEXT)"_s);
                    }};
    const SchemaUpgradeResult result = upgradeSchema(writer, ladder);
    writable = result.ok;
    scoped = false;
    writer.exec(u"SELECT name FROM pragma_table_info('Log')"_s, [this](QSqlQuery &query) {
        while (query.next())
            scoped = scoped || query.value(0).toString() == u"scope"_s;
    });
    if (result.ok && result.changed)
        writer.exec(uR"(VACUUM)"_s);
}

void SystemLogDatabase::trimOldEntries()
{
    if (!writable)
        return;
    const qint64 cutoff = retentionClock.cutoff(&oldestKept).toMSecsSinceEpoch();
    QMutexLocker locker(&writeMutex);
    {
        DbManager::Transaction transaction(writer);
        writer.exec(QStringLiteral("DELETE FROM Log WHERE time < :cutoff"),
                    {{QStringLiteral(":cutoff"), cutoff}});
        writer.exec(QStringLiteral("DELETE FROM LogEntries"
                                   " WHERE id NOT IN (SELECT entry_id FROM Log)"));
    }
    loadTextCache();
}

QDateTime SystemLogDatabase::oldestKept(const QDateTime &now)
{
    return now.addMonths(-2);
}

void SystemLogDatabase::trimOnSchedule()
{
    trimOldEntries();
    QTimer::singleShot(trimIntervalMs, Qt::CoarseTimer, this, &SystemLogDatabase::trimOnSchedule);
}

void SystemLogDatabase::loadTextCache()
{
    QHash<QString, qint64> ids;
    const bool ok = writer.exec(
            QStringLiteral("SELECT id, text FROM LogEntries"), [&ids](QSqlQuery &query) {
                while (query.next())
                    ids.insert(query.value(1).toString(), query.value(0).toLongLong());
            });
    // An id the table may have dropped must not stay cached: without a fresh
    // list the cache starts empty and ids are looked up again as texts are written.
    textIds = ok ? ids : QHash<QString, qint64>();
}

void SystemLogDatabase::asyncLog(Model::LogEntry::Cause cause, const QString &username,
                                 const QString &text, const QStringList &parameters,
                                 const JournalScope &scope)
{
    bool startWriting = false;
    bool firstRefused = false;
    qint64 refusedBefore = 0;
    {
        QMutexLocker locker(&queueMutex);
        if (!writable) {
            locker.unlock();
            qCWarning(lcTarvikStorage).noquote()
                    << u"Journal entry refused, the journal could not be upgraded: %1"_s.arg(text);
            return;
        }
        if (qsizetype(queue.size()) >= maxQueuedEntries) {
            firstRefused = refused++ == 0;
        } else {
            refusedBefore = std::exchange(refused, 0);
            // The entry is stamped now: the pool may write it much later, with others.
            queue.push_back({clock.now().toMSecsSinceEpoch(), cause, username, text, parameters,
                             scope.toStored()});
            startWriting = !std::exchange(writing, true);
        }
    }
    // Logged outside the lock: a message handler may write to the journal.
    if (firstRefused) {
        qCWarning(lcTarvikStorage).noquote()
                << u"Journal entries refused, %1 wait to be written already: %2"_s
                           .arg(maxQueuedEntries)
                           .arg(text);
    }
    if (refusedBefore > 0) {
        qCWarning(lcTarvikStorage).noquote()
                << u"The journal takes entries again; %1 were refused"_s.arg(refusedBefore);
    }
    if (!startWriting)
        return;
    if (pool)
        pool->start([this] { writePending(); });
    else
        writePending();
}

void SystemLogDatabase::logSystem(const QString &text, const QStringList &parameters,
                                  const JournalScope &scope)
{
    asyncLog(Model::LogEntry::System, QString(), text, parameters, scope);
}

void SystemLogDatabase::logUser(const QString &username, const QString &text,
                                const QStringList &parameters, const JournalScope &scope)
{
    asyncLog(Model::LogEntry::User, username, text, parameters, scope);
}

void SystemLogDatabase::logSchedule(const QString &text, const QStringList &parameters,
                                    const JournalScope &scope)
{
    asyncLog(Model::LogEntry::Schedule, QString(), text, parameters, scope);
}

QString SystemLogDatabase::serverNameMark()
{
    // A control character starts it: no name typed in a field reads so.
    return QStringLiteral("\u001Fserver-name");
}

void SystemLogDatabase::translateParameter(const char *text, int parameter, const char *context)
{
    QMutexLocker locker(&translatedMutex);
    translatedParameters.insert(QString::fromUtf8(text),
                                {parameter, QByteArray(context)});
}

void SystemLogDatabase::translateMarkedParameter(const QString &locale, const QString &text,
                                                 QStringList &parameters) const
{
    // The mark counts only just past the parameters the text takes: anything else is an
    // entry of a writer that knew no mark, and reads as it was written.
    if (parameters.isEmpty() || parameters.last() != serverNameMark()
        || parameters.size() != qsizetype(markerNumbers(markersOf(text)).size()) + 1)
        return;
    parameters.removeLast();
    TranslatedParameter translated;
    {
        QMutexLocker locker(&translatedMutex);
        const auto found = translatedParameters.constFind(text);
        if (found == translatedParameters.cend())
            return;
        translated = *found;
    }
    if (translated.parameter < 0 || translated.parameter >= parameters.size())
        return;
    QString &name = parameters[translated.parameter];
    name = root.translate(locale, translated.context.constData(), name.toUtf8().constData(),
                          nullptr, -1);
}

QString SystemLogDatabase::localizedMark()
{
    return QStringLiteral("\u001Flocalized");
}

QString SystemLogDatabase::localizedParameter(
        const std::function<QString(const QString &locale)> &render) const
{
    QJsonObject texts{{QString(), render(QString())}};
    for (const QString &locale : root.translatedLocales())
        texts.insert(locale, render(locale));
    return QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact));
}

QString SystemLogDatabase::translate(const QString &locale, const char *context,
                                     const char *sourceText) const
{
    if (locale.isEmpty())
        return QString::fromUtf8(sourceText);
    return root.translate(locale, context, sourceText, nullptr, -1);
}

void SystemLogDatabase::localizeMarkedParameters(const QString &locale, const QString &text,
                                                 QStringList &parameters)
{
    // As for the server name mark: only just past the parameters the text takes.
    if (parameters.isEmpty() || parameters.last() != localizedMark()
        || parameters.size() != qsizetype(markerNumbers(markersOf(text)).size()) + 1)
        return;
    parameters.removeLast();
    for (QString &parameter : parameters) {
        const QJsonDocument document = QJsonDocument::fromJson(parameter.toUtf8());
        if (!document.isObject())
            continue;
        const QJsonObject texts = document.object();
        const auto found = texts.constFind(locale);
        parameter = (found != texts.constEnd() ? *found : texts.value(QString())).toString();
    }
}

void SystemLogDatabase::waitForWrites()
{
    QMutexLocker locker(&queueMutex);
    while (writing)
        queueDrained.wait(&queueMutex);
}

// One writing task at a time drains the queue. A connection may only be used by
// the thread that opened it, so each task opens its own for the entries it writes.
void SystemLogDatabase::writePending()
{
    DbManager::Client client = manager.open();
    for (;;) {
        std::vector<Pending> batch;
        {
            QMutexLocker locker(&queueMutex);
            batch.swap(queue);
            if (batch.empty()) {
                client = DbManager::Client();
                writing = false;
                queueDrained.wakeAll();
                return;
            }
        }
        writeBatch(client, batch);
    }
}

// The entries waiting together go in one transaction. Should it fail, they are
// written one by one, so that one bad entry does not take the others with it.
void SystemLogDatabase::writeBatch(DbManager::Client &client, const std::vector<Pending> &batch)
{
    QMutexLocker locker(&writeMutex);
    if (batch.size() > 1) {
        QStringList newTexts;
        bool ok = true;
        {
            DbManager::Transaction transaction(client);
            for (const Pending &entry : batch) {
                ok = insert(client, entry, &newTexts);
                if (!ok)
                    break;
            }
            ok = ok ? transaction.commit() : (transaction.rollback(), false);
        }
        if (ok)
            return;
        // Texts of the rolled-back group are gone from the table again.
        for (const QString &text : std::as_const(newTexts))
            textIds.remove(text);
    }
    for (const Pending &entry : batch)
        insert(client, entry, nullptr);
}

bool SystemLogDatabase::insert(DbManager::Client &client, const Pending &entry,
                               QStringList *newTexts)
{
    const qint64 entryId = getEntryIndex(client, entry.text, newTexts);
    if (entryId < 0) {
        if (!newTexts)
            qCWarning(lcTarvikStorage)
                    << "Journal entry lost, its text could not be stored:" << entry.text;
        return false;
    }
    const QByteArray parameters = QJsonDocument(QJsonArray::fromStringList(entry.parameters))
                                          .toJson(QJsonDocument::Indented);
    QVariantMap bindings{{QStringLiteral(":time"), entry.time},
                         {QStringLiteral(":cause"), causeCode(entry.cause)},
                         // A null text would be bound as NULL; system entries store the empty
                         // text.
                         {QStringLiteral(":username"),
                          entry.username.isNull() ? QStringLiteral("") : entry.username},
                         {QStringLiteral(":entry_id"), entryId},
                         {QStringLiteral(":parameters"), parameters}};
    if (!scoped) {
        return client.exec(
                QStringLiteral("INSERT INTO Log (time, cause, username, entry_id, parameters)"
                               " VALUES (:time, :cause, :username, :entry_id, :parameters)"),
                bindings);
    }
    bindings.insert(QStringLiteral(":scope"), QString::fromUtf8(entry.scope));
    return client.exec(
            QStringLiteral("INSERT INTO Log (time, cause, username, entry_id, parameters, scope)"
                           " VALUES (:time, :cause, :username, :entry_id, :parameters, :scope)"),
            bindings);
}

qint64 SystemLogDatabase::getEntryIndex(DbManager::Client &client, const QString &text,
                                        QStringList *newTexts)
{
    const auto cached = textIds.constFind(text);
    if (cached != textIds.constEnd())
        return *cached;
    const QVariantMap binding{{QStringLiteral(":entry"), text}};
    if (!client.exec(QStringLiteral("INSERT OR IGNORE INTO LogEntries (text) VALUES (:entry)"),
                     binding))
        return -1;
    // An ignored insert leaves no row id of its own, so the id is read back by text.
    qint64 id = -1;
    client.exec(QStringLiteral("SELECT id FROM LogEntries WHERE text = :entry"), binding,
                [&id](QSqlQuery &query) {
                    if (query.next())
                        id = query.value(0).toLongLong();
                });
    if (id >= 0) {
        textIds.insert(text, id);
        if (newTexts)
            newTexts->append(text);
    }
    return id;
}

std::vector<Model::LogEntry> SystemLogDatabase::get(const QString &locale, const QDateTime &from,
                                                    const QDateTime &to,
                                                    std::optional<QString> username, bool *ok,
                                                    const Model::UserInfo *reader) const
{
    std::vector<Model::LogEntry> entries;
    const bool read = this->read(
            locale, from, to,
            [&entries](const Model::LogEntry &entry) { entries.push_back(entry); }, -1,
            std::move(username), reader);
    if (ok)
        *ok = read;
    if (!read)
        entries.clear();
    return entries;
}

bool SystemLogDatabase::read(const QString &locale, const QDateTime &from, const QDateTime &to,
                             const std::function<void(const Model::LogEntry &)> &onEntry,
                             qint64 rowLimit, std::optional<QString> username,
                             const Model::UserInfo *reader) const
{
    // A reader no whitelist limits reads every entry.
    if (reader && !reader->zonesWhitelist)
        reader = nullptr;
    DbManager::Client client = manager.open();
    // Rows are read once, in order: no copy of the result is kept, and a row that cannot be
    // read fails the statement instead of ending it early.
    client.setForwardOnly(true);
    return client.exec(QStringLiteral("SELECT Log.time, Log.cause, Log.username, LogEntries.text,"
                                      " Log.parameters, ")
                               + (scoped ? u"Log.scope"_s : u"NULL"_s) + rangeClause,
                       rangeBindings(from, to, username, rowLimit), [&](QSqlQuery &query) {
                           while (query.next()) {
                               const std::optional<Model::LogEntry> entry = readEntry(
                                       locale, query.value(0).toLongLong(),
                                       query.value(1).toString(), query.value(2).toString(),
                                       query.value(3).toString(), query.value(4).toByteArray(),
                                       query.value(5), reader);
                               if (entry)
                                   onEntry(*entry);
                           }
                       });
}

std::optional<qint64> SystemLogDatabase::count(const QDateTime &from, const QDateTime &to,
                                               qint64 rowLimit,
                                               std::optional<QString> username) const
{
    DbManager::Client reader = manager.open();
    std::optional<qint64> found;
    const bool counted
            = reader.exec(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1") + rangeClause + u')',
                          rangeBindings(from, to, username, rowLimit), [&found](QSqlQuery &query) {
                              if (query.next())
                                  found = query.value(0).toLongLong();
                          });
    return counted ? found : std::nullopt;
}

std::optional<Model::LogEntry> SystemLogDatabase::readEntry(
        const QString &locale, qint64 time, const QString &cause, const QString &username,
        const QString &text, const QByteArray &parameters, const QVariant &scope,
        const Model::UserInfo *reader) const
{
    QStringList values;
    const QJsonDocument document = QJsonDocument::fromJson(parameters);
    if (document.isArray()) {
        for (const QJsonValue &value : document.array())
            values.append(value.toString());
    }
    if (reader) {
        // An entry of an older journal, or a scope that cannot be read, may be about anything.
        const std::optional<JournalScope> about
                = scope.isNull() ? std::nullopt
                                 : JournalScope::fromStored(scope.toString().toUtf8());
        if (!about)
            return std::nullopt;
        std::optional<QStringList> read
                = about->readBy([reader](const QUuid &uid) { return reader->canAccessZone(uid); },
                                std::move(values));
        if (!read)
            return std::nullopt;
        values = std::move(*read);
    }
    const QString translated
            = root.translate(locale, "SystemMessage", text.toUtf8().constData(), nullptr, -1);
    translateMarkedParameter(locale, text, values);
    localizeMarkedParameters(locale, text, values);
    return Model::LogEntry(QDateTime::fromMSecsSinceEpoch(time), causeFromCode(cause), username,
                           fillMarkers(translated, values));
}

qint64 SystemLogDatabase::fileSize() const
{
    return QFileInfo(manager.filePath()).size();
}
