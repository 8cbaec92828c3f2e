// The users, settings, system time, statistics, journal, backup, restore and factory reset
// resources against a real server root. Host programs run through a recording runner and
// the host's fixed files lie below a temporary system root: nothing here touches this
// machine's clock, services or /opt.
#include "api/server/jsonapidispatcher.h"
#include "devices/faultscontroller.h"
#include "model/keyvaluemessage.h"
#include "model/result.h"
#include "model/shoppart.h"
#include "model/zone.h"
#include "state/authcontroller.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "storage/faultsstorage.h"
#include "storage/statisticsdatabase.h"
#include "storage/systemlogdatabase.h"
#include "storage/usersdatabase.h"

#include "apitestsupport.h"
#include "manualclock.h"
#include "recordingcommandrunner.h"
#include "smallfilesystem.h"
#include "sqlitefile.h"
#include "tarviktest.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QUrlQuery>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <future>

using namespace ApiTest;

namespace {

// The password of the built-in "admin" account. No case creates that account: initTestCase logs in
// with this value on a server started over an empty folder, and the backup case does so again on a
// second server, so it has to match what a new server sets up.
const QString adminPassword = QStringLiteral("rpjda");
// The one device the statistics cases write and ask about. It is fixed rather than random because
// writeLampStatistics looks for rows already stored under it, and would write a second set under a
// new id.
const QUuid lamp = QUuid::fromString(QStringLiteral("{2b000000-0000-4000-8000-000000000002}"));
// The time of the lamp's first row. Stored rows and expected answers are both counted from here,
// and it is in UTC so that the machine's own zone does not shift the ranges that are asked for.
const QDateTime statisticsStart(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);

// Bytes that are no JSON object give an empty map rather than an error. A check for an absent key
// therefore also passes on a reply that could not be parsed, so the cases check the error code
// first.
QVariantMap replyDocument(const JsonAPIDispatcher::Reply &reply)
{
    return QJsonDocument::fromJson(reply.bytes).toVariant().toMap();
}

// What a test compares: a key/value reply's topic, the error code, or the data's shape.
QString outcome(const JsonAPIDispatcher::Reply &reply)
{
    // The kind is looked at before anything is parsed, because a key/value reply is not JSON and
    // would come out below as an empty document. A reply without a topic gives "kv:" and so still
    // differs from "kv:system_backup".
    if (reply.kind == JsonAPIDispatcher::Reply::KeyValue) {
        const KeyValueMessage message = KeyValueMessage::fromByteArray(reply.bytes);
        const auto *topic = message.find("topic");
        return QStringLiteral("kv:") + (topic ? QString::fromUtf8(topic->second) : QString());
    }
    // An error code takes precedence over data and is returned bare, with no prefix. A test that
    // expects "access_denied_error" can thus not be met by a reply that carries a record.
    const QVariantMap document = replyDocument(reply);
    const QString code = errorCode(document);
    if (!code.isEmpty())
        return code;
    const QVariant data = document.value("data");
    // Some resources answer a list and others a single record, and the prefix keeps the two apart.
    // The first entry's type stands for the whole list; an empty list gives "list:", which is what
    // the journal rows of everySlotByGroup expect for a range in which nothing was logged.
    if (data.typeId() == QMetaType::QVariantList) {
        const QVariantList list = data.toList();
        return "list:" + (list.isEmpty() ? QString() : list[0].toMap().value("type").toString());
    }
    return "data:" + data.toMap().value("type").toString();
}

// The ids a change report lists under "added", "changed" or "deleted".
QStringList reported(const QVariantMap &document, const QString &event)
{
    // Walks data, relationships, the event and its data in turn. A step that is not there yields
    // an empty map, so an event the report leaves out gives an empty list, the same as one listed
    // with no members.
    QStringList ids;
    const QVariantList members = dataEntity(document)
                                         .value("relationships")
                                         .toMap()
                                         .value(event)
                                         .toMap()
                                         .value("data")
                                         .toList();
    for (const QVariant &member : members)
        ids.append(member.toMap().value("id").toString());
    return ids;
}

// Builds the record a client posts for a user; the login serves as the id too. Leaving out the
// password leaves out the attribute altogether, which the server takes as "keep the stored one" on
// a change, while an empty string would be sent as a password.
QVariantMap userEntity(const QString &login, const QString &group,
                       const std::optional<QString> &password = std::nullopt,
                       const QVariant &whitelist = {})
{
    // Null for no whitelist and no access list: a change may not leave them out.
    QVariantMap attributes{{"login", login},
                           {"group", group},
                           {"zones_whitelist", QVariant::fromValue(nullptr)},
                           {"access_list", QVariant::fromValue(nullptr)}};
    // Requests carry the password as Base64 of its UTF-8 bytes.
    if (password)
        attributes.insert("password", QString::fromLatin1(password->toUtf8().toBase64()));
    // Validity, not emptiness, decides here: the default QVariant is invalid and leaves the null
    // in place, while an empty QVariantList is valid and would be sent as a whitelist that names
    // no zone.
    if (whitelist.isValid())
        attributes.insert("zones_whitelist", whitelist);
    return {{"type", "user"}, {"id", login}, {"attributes", attributes}};
}

// A settings record with a whole power table and one radio row. Just the 100 percent level varies,
// so a test can tell its own write from another: 250 posted in settingsRoundTrip must come back as
// byteFor100Power 250. The radio row stays in the shared server after the case that posted it.
QVariantMap fullSettings(int level100)
{
    return {{"type", "settings"},
            {"id", "1"},
            {"attributes", QVariantMap{{"pwm", QVariantMap{{"0", 0},
                                                           {"20", 40},
                                                           {"40", 90},
                                                           {"60", 140},
                                                           {"80", 200},
                                                           {"100", level100}}},
                                       {"mrf", QVariantList{QVariantMap{{"pan", 7},
                                                                        {"address", 12289},
                                                                        {"channel", 20},
                                                                        {"duty_cycle", "duty50"}}}},
                                       {"lora", QVariantList()},
                                       {"rs485", QVariantList()}}}};
}

// Time and zone go in as plain strings without a check, so that the refusal cases can send text
// that is no time and no zone through the same helper.
QVariantMap timeEntity(const QString &time, const QString &zone, bool ntp)
{
    return {{"type", "time_info"},
            {"id", "1"},
            {"attributes", QVariantMap{{"time", time}, {"timezone", zone}, {"ntp", ntp}}}};
}

// Builds a statistics request for the lamp. The table is either empty or carries its own slash:
// "/hour" gives "statistics/hour?from=…". The kinds are JSON text put into the object as they
// stand, giving {"<lamp id>":["Lamp.qml"]}, so a caller must pass a well-formed array.
QString statisticsLink(const QString &table, const QDateTime &from, const QDateTime &to,
                       const QString &kinds = QStringLiteral("[\"Lamp.qml\"]"))
{
    QUrlQuery query;
    query.addQueryItem("from", from.toString(Qt::ISODate));
    query.addQueryItem("to", to.toString(Qt::ISODate));
    // Braces, quotes and brackets are percent-encoded before the item is added, because QUrlQuery
    // expects its keys and values in percent-encoded form; encoding the finished query again would
    // not be the same.
    query.addQueryItem("entities", QString::fromUtf8(QUrl::toPercentEncoding(
                                           QStringLiteral("{\"%1\":%2}")
                                                   .arg(lamp.toString(QUuid::WithoutBraces), kinds))));
    return "statistics" + table + "?" + query.toString(QUrl::FullyEncoded);
}

// Both bounds are milliseconds since the epoch, unlike the ISO times of the statistics and the
// formatted local times of the faults. Passing seconds here would silently ask for a range in
// January 1970.
QString journalLink(qint64 from, qint64 to)
{
    return QStringLiteral("system_log?from=%1&to=%2").arg(from).arg(to);
}

// Drops the folder of the program so that a comparison does not depend on where the host keeps its
// tools: a run of timedatectl by full path and one by bare name both give {"timedatectl", "show",
// "--all"}.
QStringList commandLine(const RecordingCommandRunner::Command &command)
{
    return QStringList{QFileInfo(command.program).fileName()} + command.arguments;
}

// A recording runner whose updater writes the archive it is asked for, as the real one
// does, and then reports the preset exit code.
class BackupWritingRunner : public RecordingCommandRunner
{
public:
    // Stands in for the updater in three steps: wait if a backup is held, write the archive, then
    // let the base class record the command and answer. The command is therefore recorded last, so
    // a held backup does not show in commands() yet. The exit code is independent of the file: a
    // run may leave an archive and still report failure.
    CommandResult run(const QString &program, const QStringList &arguments,
                      std::chrono::milliseconds timeout) override
    {
        // A long backup: the updater ends only when the test lets it.
        if (arguments.value(0) == "--make-backup" && holdsBackup)
            gate.acquire();
        // The second argument is the path the host wants the archive at. If it cannot be opened
        // nothing is written, and the host sees the same as with writesArchive off: a tool that
        // ended without leaving a file.
        if (arguments.value(0) == "--make-backup" && writesArchive) {
            QFile archive(arguments.value(1));
            if (archive.open(QIODevice::WriteOnly))
                archive.write(archiveBytes);
        }
        return RecordingCommandRunner::run(program, arguments, timeout);
    }

    // The length is spelled out because the text holds a zero byte: a QByteArray built from the
    // bare literal would stop there and keep just "TKB2". The zero also shows whether a reply
    // carries the archive as bytes and not as text.
    QByteArray archiveBytes = QByteArray("TKB2\x00\x01 archive", 15);
    // Set these switches before the request that starts the backup, since run may be entered on
    // another thread than the test's and reads them without a lock.
    bool writesArchive = true;
    bool holdsBackup = false;
    // Starts with no permits, so a held backup blocks in run until the test releases one. Whoever
    // sets holdsBackup must see to a release on every way out of the test, or the thread that runs
    // the backup never ends.
    QSemaphore gate;
};

// The entries of a ZIP archive held in memory, each with its content.
QMap<QString, QByteArray> zipEntries(const QByteArray &archive)
{
    // The map is ordered by name, so callers can compare its keys with a fixed list whatever order
    // the archive was packed in. An archive that does not open gives an empty map, which such a
    // comparison then reports.
    QMap<QString, QByteArray> entries;
    QBuffer buffer;
    buffer.setData(archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        // One entry that cannot be opened discards those already read: a partly readable archive
        // must not look like a smaller but valid one.
        if (!entry.open(QIODevice::ReadOnly))
            return {};
        entries.insert(entry.getActualFileName(), entry.readAll());
    }
    return entries;
}

// A read at the cap of three rows and past it: the rows in the range, the unreadable ones
// after them, and the error the request is answered with.
void capRows()
{
    // Columns and rows go to the data table of the test function that is being prepared, so the
    // journal and the fault cases can share this by calling it from their own _data slot.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("unreadableAfter");
    QTest::addColumn<QString>("code");

    QTest::addRow("at the cap") << 3 << 0 << "";
    QTest::addRow("one past the cap") << 4 << 0 << "query_size_error";
    // With a cap of three, the fourth row is enough to know there are too many. The five behind it
    // fail when read, so a reader that went on to count them would answer a storage error instead
    // of query_size_error.
    QTest::addRow("one past the cap, more behind it") << 4 << 5 << "query_size_error";
}

// The faults a fault history reply holds for the device.
qsizetype faultsOf(const QVariantMap &reply, const QUuid &device)
{
    // The reply groups faults under the device id written with braces, as QUuid::toString gives
    // it. A device that is not in the reply counts as zero faults.
    return dataEntity(reply)
            .value("attributes")
            .toMap()
            .value("by_uid")
            .toMap()
            .value(device.toString())
            .toList()
            .size();
}

// The first database file of that name below the folder; empty when there is none.
QString databaseFile(const QString &folder, const QString &name)
{
    // Searching the whole tree keeps the cases independent of how the server arranges its data
    // folder. It relies on the file name occurring once there, since the order in which the
    // iterator finds files is not fixed.
    QDirIterator files(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

// While it lives, the table or view `name` of an SQLite file answers every column as
// before, except that `column` cannot be read (the statement fails) in the rows that the
// SQL condition `unreadable` selects; a reader that reaches such a row sees its read fail
// there. The table or view is put back as it was when this goes.
class UnreadableRows
{
public:
    // Moves the real table or view to a second name and puts a view in its place under the old
    // one, so readers run their usual statements and fail where the test wants. Construct it after
    // the test has written its rows: SQLite takes no plain INSERT into a view, so the substituted
    // name accepts no new rows while this lives.
    UnreadableRows(const QString &path, const QString &name, const QString &column,
                   const QString &unreadable)
        : file(path)
        , name(name)
        , kept(name + QStringLiteral("_kept"))
        , viewSql(file.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view'"
                                            " AND name = '%1'")
                                     .arg(name))
                          .toString())
    {
        // A view cannot be renamed: its statement is kept under the other name instead.
        if (viewSql.isEmpty()) {
            // If the rename fails nothing has changed yet, so the early return leaves swapped
            // false and the destructor does not touch the file.
            if (!file.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(name, kept)))
                return;
        } else {
            QString keptSql = viewSql;
            // The stored statement begins with CREATE VIEW and the name, and replacing the name
            // there creates a copy under the other one. The word boundaries keep longer names
            // intact: for FullView, a mention of EntityFullView stays as it is.
            keptSql.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name)), kept);
            if (!file.exec(keptSql) || !file.exec(QStringLiteral("DROP VIEW %1").arg(name)))
                return;
        }
        // From here on the original lives under the kept name and has to be put back, even if
        // building the substitute fails below. That is why this is a flag apart from ready.
        swapped = true;
        QStringList columns;
        bool found = false;
        for (const QVariantList &row :
             file.rows(QStringLiteral("PRAGMA table_info(%1)").arg(kept))) {
            const QString each = row.value(1).toString();
            found = found || each == column;
            // SQLite's json() raises an error for text that is not JSON, and CASE evaluates it
            // just for the rows the condition selects. For column data and condition "time > 5"
            // the item reads CASE WHEN time > 5 THEN json('unreadable') ELSE data END AS data:
            // rows up to 5 come out as stored, and the statement fails at the first one after.
            columns.append(each == column ? QStringLiteral("CASE WHEN %1 THEN json('unreadable')"
                                                           " ELSE %2 END AS %2")
                                                    .arg(unreadable, each)
                                          : each);
        }
        // A column that is not there would leave a substitute in which everything can still be
        // read, so the view is not made and isReady stays false. The test then stops at its
        // isReady check instead of at a puzzling reply later.
        ready = found
                && file.exec(QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3")
                                     .arg(name, columns.join(QStringLiteral(", ")), kept));
    }
    // Runs on a failed check too, since a failing QVERIFY or QCOMPARE returns from the test
    // function. The store is shared by the whole run, so without this one failing case would break
    // those after it.
    ~UnreadableRows()
    {
        if (!swapped)
            return;
        // The substitute has to go first, as it occupies the name the original gets back. IF
        // EXISTS covers a constructor that moved the original but did not get as far as creating
        // the view.
        file.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(name));
        if (viewSql.isEmpty()) {
            file.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(kept, name));
        } else {
            // A view comes back from its saved statement, not by renaming the copy: the copy's
            // text was altered, the saved one is exactly what the file held before.
            file.exec(QStringLiteral("DROP VIEW %1").arg(kept));
            file.exec(viewSql);
        }
    }
    // A copy would restore the same file a second time when it was destroyed, dropping the view
    // that the first one had just put back.
    UnreadableRows(const UnreadableRows &) = delete;
    UnreadableRows &operator=(const UnreadableRows &) = delete;

    // To be checked by each case before it relies on the rows being unreadable; the constructor
    // itself reports nothing when one of its statements fails.
    bool isReady() const { return ready; }

private:
    // Stays the first member: members are initialised in the order of their declaration, and
    // viewSql is read through this file.
    const SqliteFile file;
    const QString name;
    const QString kept;
    const QString viewSql;
    bool swapped = false;
    bool ready = false;
};

} // namespace

// One server, one dispatcher and three sessions serve the whole run, while the host and its
// command runner are renewed before each case. Qt Test calls the private slots in the order they
// are declared, and what a case leaves in the store, the clock or the temporary folder is there
// for the next, so moving a slot can change what it finds.
class TestSystemResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void everySlotByGroup_data();
    void everySlotByGroup();

    void usersAddedChangedRemoved();
    void userPostedBackKeepsPassword();
    void passwordThatIsNoBase64Refused_data();
    void passwordThatIsNoBase64Refused();
    void lastAdministratorStays_data();
    void lastAdministratorStays();
    void usersRefusals();

    void settingsRoundTrip();
    void settingsWithoutWholePowerTable_data();
    void settingsWithoutWholePowerTable();

    void systemTimeRead();
    void systemTimeSet_data();
    void systemTimeSet();
    void systemTimeRefused_data();
    void systemTimeRefused();
    void systemTimeFailureToldInWords_data();
    void systemTimeFailureToldInWords();

    void statisticsOfALamp_data();
    void statisticsOfALamp();
    void statisticsKinds_data();
    void statisticsKinds();
    void statisticsLimits_data();
    void statisticsLimits();
    void unreadableStatisticsAreAnError_data();
    void unreadableStatisticsAreAnError();
    void statisticsInfo();
    void unreadableStatisticsInfoIsAnError_data();
    void unreadableStatisticsInfoIsAnError();
    void journalInEnglish();
    void journalLimits_data();
    void journalLimits();
    void journalReadStopsPastItsCap_data();
    void journalReadStopsPastItsCap();
    void unreadableJournalIsAnError_data();
    void unreadableJournalIsAnError();
    void faultsLimits_data();
    void faultsLimits();
    void faultsReadStopsPastItsCap_data();
    void faultsReadStopsPastItsCap();
    void unreadableFaultsAreAnError_data();
    void unreadableFaultsAreAnError();

    void backupReply();
    void backupFailures_data();
    void backupFailures();
    void backupWithoutUpdaterRestoresOnAFreshServer();
    void slowBackupGoesToALaterRequest();
    // Stays ahead of restoreRemovesOnlyItsOwnFile and restoreFailures: it expects the archive's
    // name to carry the manual clock's starting time, and those two move that clock on.
    void restoreStartsTheUpdater();
    void restoreWithoutArchiveRefused_data();
    void restoreWithoutArchiveRefused();
    void restoreRemovesOnlyItsOwnFile();
    void restoreFailures();
    void restoreWithoutTheUpdaterRefusedBeforeAnything();
    void restoreOntoAFullDisk();
    void factoryReset();

private:
    // Three minute entries and two hourly aggregates of one lamp, written once.
    void writeLampStatistics()
    {
        // Callers ask for the rows without knowing whether an earlier case wrote them: the lookup
        // by minute finds them and nothing is written twice. A QVERIFY that fails in here returns
        // from this helper alone; the case is marked as failed but carries on.
        StatisticsDatabase &statistics = m_root->statistics();
        const StatisticsDatabase::BlobSchema schema{{"power", StatisticsDatabase::Data::Int}};
        if (statistics
                    .get(lamp, statisticsStart.addDays(-1), statisticsStart.addDays(1),
                         StatisticsDatabase::Minute)
                    .items.empty()) {
            QVERIFY(statistics.logEntity(lamp, "Lamp.qml", schema, "Hall lamp"));
            std::vector<StatisticsDatabase::LogItem> minuteRows;
            for (int minute = 0; minute < 3; ++minute) {
                // Gives rows at 0, 60 and 120 seconds after the start, with power 0, 10 and 20.
                // The minute requests expect exactly these three, and the request with a row limit
                // of two is refused because of the third.
                minuteRows.push_back({lamp,
                                      "Lamp.qml",
                                      schema,
                                      statisticsStart.addSecs(60 * minute),
                                      {{"power", 10 * minute}}});
            }
            QVERIFY(statistics.log(minuteRows, StatisticsDatabase::Minute));
            // The hourly rows are written directly, not computed from the minute ones. Their
            // times, the start and one hour later, are what the hour requests and the first and
            // last time in statisticsInfo are compared with.
            QVERIFY(statistics.log(
                    {{lamp, "Lamp.qml", schema, statisticsStart, {{"power", 5}}},
                     {lamp, "Lamp.qml", schema, statisticsStart.addSecs(3600), {{"power", 7}}}},
                    StatisticsDatabase::Hourly));
        }
    }

    // Hands the request straight to the dispatcher on the calling thread, with no socket in
    // between. The identity names a session that initTestCase logged in: "user" is the login
    // "operator", not a login of that name.
    JsonAPIDispatcher::Reply call(const QByteArray &identity, const QVariantMap &document)
    {
        return m_dispatcher->handleRequest(document, identity);
    }
    JsonAPIDispatcher::Reply admin(const QString &method, const QString &link,
                                   const QVariant &data = {})
    {
        return call("admin", request(method, link, data));
    }
    // The journal as the journal database holds it now, source texts.
    QStringList journalTexts()
    {
        // Journal entries reach the database after the request that caused them has been answered,
        // so reading without this wait could miss the newest one, which is often the very entry a
        // case checks.
        m_root->journal().waitForWrites();
        QStringList texts;
        for (const Model::LogEntry &entry :
             m_root->journal().get({}, QDateTime::fromMSecsSinceEpoch(0),
                                   QDateTime::currentDateTimeUtc().addDays(1)))
            texts.append(entry.username + ": " + entry.action);
        return texts;
    }
    // The journal of [from, to] as the session of `identity` reads it, in its language.
    QStringList journalRead(const QByteArray &identity, qint64 from, qint64 to)
    {
        // Unlike journalTexts this goes through the API, so the texts come back in the session's
        // language and limited to the given range. Both helpers give "user: action", which lets
        // one expected list be compared with either.
        m_root->journal().waitForWrites();
        QStringList actions;
        const QVariantList entries
                = replyDocument(call(identity, request("GET", journalLink(from, to))))
                          .value("data")
                          .toList();
        for (const QVariant &entry : entries) {
            const QVariantMap attributes = entry.toMap().value("attributes").toMap();
            actions.append(attributes.value("username").toString() + ": "
                           + attributes.value("action").toString());
        }
        return actions;
    }
    // Journal rows written into the store behind the journal, a second apart from `firstMs`
    // on; each call of a test takes a day of its own in 2001, which no other entry reaches.
    qint64 journalDay()
    {
        // The counter moves on with each call: the first gives midnight of 1 January 2001, the
        // second that of 2 January. Cases write a handful of rows a second apart and read one
        // minute, so rows of different calls cannot meet in a reply.
        return QDateTime(QDate(2001, 1, 1).addDays(m_journalDays++), QTime(0, 0), Qt::UTC)
                .toMSecsSinceEpoch();
    }
    // The text is put into the statement as it is, so it must not contain a single quote. The
    // count must be at least one: the recursion starts with row 0 before it compares anything, so
    // a count of zero would still write a row.
    bool writeJournalRows(qint64 firstMs, int count, const QString &text)
    {
        const SqliteFile file(databaseFile(m_folder.path(), "systemlog.sqlite"));
        // The text has a table of its own and the log rows refer to it by id. IGNORE lets a text
        // that is already there stand, so a data-driven case can write the same text again for its
        // next row. The recursive part then numbers rows from 0: a count of 3 gives firstMs,
        // firstMs + 1000 and firstMs + 2000.
        return file.exec(QStringLiteral("INSERT OR IGNORE INTO LogEntries (text) VALUES ('%1')")
                                 .arg(text))
               && file.exec(QStringLiteral(
                                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM"
                                    " n WHERE i + 1 < %1)"
                                    " INSERT INTO Log (time, cause, username, parameters, entry_id)"
                                    " SELECT %2 + i * 1000, 'SYS', '', '[]',"
                                    " (SELECT id FROM LogEntries WHERE text = '%3') FROM n")
                                    .arg(count)
                                    .arg(firstMs)
                                    .arg(text));
    }
    // Faults of one device written into the store behind the faults register, in the current
    // run of the server: it shows them as they are.
    bool writeFaults(const QUuid &device, const QList<QDateTime> &times)
    {
        // The number of faults collected so far picks the code, so the first, third and fifth are
        // communication faults and those between them FaultNone.
        std::vector<Model::Fault> faults;
        for (const QDateTime &time : times) {
            faults.emplace_back(device, time,
                                faults.size() % 2 == 0 ? Model::Fault::FaultCommunication
                                                       : Model::Fault::FaultNone,
                                0);
        }
        return FaultsStorage(QDir(m_root->dbFolder())).addFaults(faults);
    }
    // The fault history request of a client for the devices, over [from, to].
    static QString faultsLink(const QStringList &uids, const QDateTime &from, const QDateTime &to)
    {
        // The bounds are sent in local time and whole seconds, so the milliseconds of the given
        // times are lost. The cases keep their faults at least ten seconds inside the range, where
        // this makes no difference.
        const QString format = "yyyy-MM-dd HH:mm:ss";
        QUrlQuery query;
        query.addQueryItem("uids", QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(
                                           QJsonDocument(QJsonArray::fromStringList(uids))
                                                   .toJson(QJsonDocument::Compact)))));
        query.addQueryItem("from",
                           QString::fromUtf8(QUrl::toPercentEncoding(from.toString(format))));
        query.addQueryItem("to", QString::fromUtf8(QUrl::toPercentEncoding(to.toString(format))));
        return "faults?" + query.toString(QUrl::FullyEncoded);
    }
    // The hand-over file tells the updater what to do. No file gives an empty string, which is how
    // the cases check that no job was handed over, so whichever case makes that check removes an
    // earlier file first.
    QString updaterArguments() const
    {
        QFile file(m_systemRoot.filePath("opt/tarvik/.updater-args"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The host with its fixed files and its temporary folder below the test's own folders. Cases
    // that need a temporary folder that is full or not there build their own root and change just
    // the last argument.
    SystemRoot testRoot() const { return SystemRoot(m_systemRoot.path(), {}, m_temporary.path()); }
    // Lists folders as well as files, because a backup is made in a folder of its own and that
    // must be gone after the request too.
    QStringList temporaryFiles() const
    {
        return QDir(m_temporary.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    int m_journalDays = 0;
    // The folders are declared ahead of the server objects, so they are destroyed after them and
    // no database file is removed while a server still has it open.
    QTemporaryDir m_folder;
    QTemporaryDir m_systemRoot;
    QTemporaryDir m_temporary;
    // The dispatcher's clock, not the server root's, which runs on system time. File names of
    // backups and uploads and the reported system time follow this one; journal entries carry real
    // time.
    ManualClock m_clock{QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30), Qt::UTC)};
    std::unique_ptr<BackendManager> m_root;
    std::unique_ptr<JsonAPIDispatcher> m_dispatcher;
    // The host holds this by plain pointer. Replacing it takes the order used in init: first give
    // the dispatcher a host with the new runner, then let go of the old runner, because the old
    // host may still use it until it is destroyed.
    std::unique_ptr<BackupWritingRunner> m_runner;
    // The backend state's, which sets the clock; it records for the whole run.
    std::shared_ptr<RecordingCommandRunner> m_stateCommands
            = std::make_shared<RecordingCommandRunner>();
};

void TestSystemResources::initTestCase()
{
    QVERIFY(m_folder.isValid() && m_systemRoot.isValid() && m_temporary.isValid());
    QVERIFY(QDir(m_systemRoot.path()).mkpath("opt/tarvik"));
    // An empty file is enough: programs are recorded and not run, and the host just looks whether
    // the updater is there. Without it a backup is packed by the server itself and a restore is
    // refused.
    QFile updater(m_systemRoot.filePath("opt/tarvik/TarvikUpdater"));
    QVERIFY(updater.open(QIODevice::WriteOnly));
    updater.close();

    BackendServices services;
    // Setting the clock goes through the server's state and this runner, while reading it goes
    // through the host and the runner that is renewed for each case. A case about setting the time
    // must therefore look here for its commands.
    services.commands = m_stateCommands;
    m_root = std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, m_folder.path(), 0,
                                              ApiProviderFactory(), Clock::system(), services);
    QVERIFY(m_root->auth().users().insertUser("operator", "secret", "user"));
    m_dispatcher = std::make_unique<JsonAPIDispatcher>(m_root->state(), m_root->statistics(),
                                                       m_root->journal(), m_root->auth(), m_clock);
    // Three sessions are enough for the run: an administrator and a plain user in English, and the
    // same administrator in Russian. The last one lets a case compare the wording of one reply in
    // both languages.
    QCOMPARE(outcome(call("admin", loginRequest("admin", adminPassword, "en_GB"))), "data:auth");
    QCOMPARE(outcome(call("user", loginRequest("operator", "secret", "en_GB"))), "data:auth");
    QCOMPARE(outcome(call("admin-ru", loginRequest("admin", adminPassword, "ru_RU"))), "data:auth");
}

void TestSystemResources::init()
{
    // A fresh runner per test; the host that used the previous one goes first, after its
    // background work.
    auto runner = std::make_unique<BackupWritingRunner>();
    // Destroying the previous host waits for its background work, which still runs commands on the
    // previous runner; that runner is alive until the assignment below. Two cases also call init
    // in their middle to start again with an empty command list.
    m_dispatcher->setHost(
            std::make_unique<HostSystem>(runner.get(), testRoot()));
    m_runner = std::move(runner);
    // Cases lower the limits to provoke refusals, and the dispatcher lives on after them, so the
    // defaults are put back here and not at the end of a case that may have failed half way.
    m_dispatcher->setQueryLimits({});
}

void TestSystemResources::cleanupTestCase()
{
    // Goes first: it owns the host that uses the runner, and it was built on the state, databases
    // and accounts of the root. Taking down either of the others before it would leave it with
    // dangling references.
    m_dispatcher.reset();
    m_runner.reset();
    m_root.reset();
}

void TestSystemResources::everySlotByGroup_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<bool>("adminOnly");
    QTest::addColumn<QString>("adminOutcome");

    const QVariant none;
    // The first second of 1970, in which nothing is logged. The reply is then an empty list
    // whatever earlier cases have written to the journal.
    const QString range = journalLink(0, 1000);
    QTest::addRow("users get-one") << "GET"
                                   << "users/admin" << none << false << "data:user";
    QTest::addRow("users get-all") << "GET"
                                   << "users" << none << false << "list:user";
    // Leaves the account "guest" behind on purpose: the row after next removes it by id, so these
    // rows have to keep their order.
    QTest::addRow("users post") << "POST"
                                << "users" << QVariant(userEntity("guest", "user", "pass")) << true
                                << "data:response";
    QTest::addRow("users delete-one") << "DELETE"
                                      << "users/guest" << none << true << "data:response";
    // The body names a user who does not exist. That is answered with a report and not with an
    // error, and no account is removed, so the sessions of the other cases keep their users.
    QTest::addRow("users delete-all")
            << "DELETE"
            << "users" << QVariant(userEntity("nobody", "user")) << true << "data:response";
    QTest::addRow("settings get-one") << "GET"
                                      << "settings/1" << none << false << "data:settings";
    QTest::addRow("settings get-all") << "GET"
                                      << "settings" << none << false << "data:settings";
    QTest::addRow("settings post")
            << "POST"
            << "settings" << QVariant(fullSettings(255)) << true << "data:response";
    QTest::addRow("system_time get-one") << "GET"
                                         << "system_time/1" << none << false << "list:time_info";
    QTest::addRow("system_time get-all") << "GET"
                                         << "system_time" << none << false << "list:time_info";
    QTest::addRow("system_time post")
            << "POST"
            << "system_time" << QVariant(timeEntity("2024-06-01T08:00:00", "Europe/Tallinn", false))
            << true << "data:response";
    QTest::addRow("statistics get-one")
            << "GET" << statisticsLink("/hour", statisticsStart, statisticsStart.addDays(1)) << none
            << false << "data:statistics";
    QTest::addRow("statistics get-all")
            << "GET" << statisticsLink("", statisticsStart, statisticsStart.addDays(1)) << none
            << false << "data:statistics";
    QTest::addRow("statistics_info get-one")
            << "GET"
            << "statistics_info/1" << none << false << "data:statistics_info";
    QTest::addRow("statistics_info get-all")
            << "GET"
            << "statistics_info" << none << false << "data:statistics_info";
    QTest::addRow("system_log get-one")
            << "GET"
            << "system_log/1?from=0&to=1000" << none << false << "list:";
    QTest::addRow("system_log get-all") << "GET" << range << none << false << "list:";
    QTest::addRow("system_backup get-all") << "GET"
                                           << "system_backup" << none << true << "kv:system_backup";
    QTest::addRow("system_backup_restore post")
            << "POST"
            << "system_backup_restore"
            << QVariant(QVariantMap{{"type", "binary_wrapper"},
                                    {"id", ""},
                                    {"attributes", QVariantMap{{"data", "archive"}}}})
            << true << "data:response";
    QTest::addRow("system_factory_reset post")
            << "POST"
            << "system_factory_reset" << none << true << "data:response";
}

void TestSystemResources::everySlotByGroup()
{
    QFETCH(QString, method);
    QFETCH(QString, link);
    QFETCH(QVariant, data);
    QFETCH(bool, adminOnly);
    QFETCH(QString, adminOutcome);

    // Taken before the user's request, so that a refused one can be shown to have left neither a
    // journal entry nor a command behind.
    const QStringList journalBefore = journalTexts();
    const qsizetype stateCommandsBefore = m_stateCommands->commands().size();
    // The plain user asks first. If the request took effect despite the refusal, the checks below
    // would see it before the administrator's own request makes the same change.
    const QString userOutcome = outcome(call("user", request(method, link, data)));
    if (adminOnly) {
        QCOMPARE(userOutcome, "access_denied_error");
        QCOMPARE(journalTexts(), journalBefore);
        QVERIFY(updaterArguments().isEmpty());
    } else {
        QCOMPARE(userOutcome, adminOutcome);
    }
    // Whatever a refused user asked for, no host program was run, not even later.
    m_dispatcher->setHost(
            std::make_unique<HostSystem>(m_runner.get(), testRoot()));
    // Just for refused requests: a user may read the system time, and that does run host programs.
    // The host has been replaced by now, which waits for its background work, so a command started
    // late would be in the list as well.
    if (adminOnly) {
        QCOMPARE(m_runner->commands().size(), 0);
        QCOMPARE(m_stateCommands->commands().size(), stateCommandsBefore);
    }

    QCOMPARE(outcome(admin(method, link, data)), adminOutcome);
    // The restore and factory reset rows write the hand-over file, and the next administrator-only
    // row requires that there is none after the user's attempt.
    QFile::remove(m_systemRoot.filePath("opt/tarvik/.updater-args"));
}

void TestSystemResources::usersAddedChangedRemoved()
{
    // A whitelist names records that are there: two zones of a plan part.
    BackendState &state = m_root->state();
    // The zones are made through the state directly, since the case is about users and not about
    // zones. Each result carries the id of the record it added, and a zone needs a plan part to
    // belong to.
    const std::vector<Model::Result> parts = state.apiAddShopParts({Model::ShopPart(QUuid(), "Hall")});
    QCOMPARE(parts.size(), std::size_t(1));
    Model::Zone zone;
    zone.partUid = QUuid::fromString(parts.front().value().toString());
    // The same record twice, with no id of its own, gives two zones with ids the server chose.
    const std::vector<Model::Result> zones = state.apiAddZones({zone, zone});
    QCOMPARE(zones.size(), std::size_t(2));
    const QString zoneA = zones.front().value().toString();
    const QString zoneB = zones.back().value().toString();
    QVERIFY(!QUuid::fromString(zoneA).isNull() && !QUuid::fromString(zoneB).isNull());
    QCOMPARE(outcome(admin("POST", "users", userEntity("anna", "user", "first"))), "data:response");
    // One request holds a known and a new user. The report has to sort them: anna was added just
    // before and is changed, bert is new and is added, and each ends up with the whitelist sent
    // for that one.
    QVariantMap report = replyDocument(
            admin("POST", "users",
                  QVariantList{userEntity("anna", "user", "second", QVariantList{zoneA}),
                               userEntity("bert", "user", "third", QVariantList{zoneB})}));
    QCOMPARE(reported(report, "changed"), QStringList{"anna"});
    QCOMPARE(reported(report, "added"), QStringList{"bert"});
    QCOMPARE(m_root->auth().users().getUserWhitelist("anna"), QSet<QUuid>{QUuid(zoneA)});
    QCOMPARE(m_root->auth().users().getUserWhitelist("bert"), QSet<QUuid>{QUuid(zoneB)});
    // A change that does carry a password replaces the stored one; userPostedBackKeepsPassword
    // covers a change that does not.
    QVERIFY(m_root->auth().users().checkCredentials("anna", "second"));

    const QVariantMap anna = dataEntity(replyDocument(admin("GET", "users/anna")));
    QCOMPARE(anna.value("id"), "anna");
    QCOMPARE(anna.value("attributes").toMap().value("zones_whitelist").toList(),
             QVariantList{zoneA});

    report = replyDocument(admin("DELETE", "users/anna"));
    QCOMPARE(reported(report, "deleted"), QStringList{"anna"});
    QVERIFY(!m_root->auth().users().hasUser("anna"));
    // Without id only the users in the body go.
    QCOMPARE(outcome(admin("DELETE", "users", userEntity("bert", "user"))), "data:response");
    QVERIFY(!m_root->auth().users().hasUser("bert"));
    // A delete without an id is not a request to empty the table: the user not named in the body
    // is still there. The "user" session of the later cases depends on that account.
    QVERIFY(m_root->auth().users().hasUser("operator"));

    // The entries are looked for anywhere in the journal, not at its end, as the requests above
    // logged several of them. The texts are the stored source texts, not the English the session
    // would read.
    const QStringList journal = journalTexts();
    QVERIFY(journal.contains("admin: Добавление пользователя"));
    QVERIFY(journal.contains("admin: Изменение пользователя"));
    QVERIFY(journal.contains("admin: Удаление пользователя"));
}

void TestSystemResources::userPostedBackKeepsPassword()
{
    QCOMPARE(outcome(admin("POST", "users", userEntity("boris", "user", "tiger"))),
             "data:response");
    // Neither group ever sees a password or a digest.
    for (const QByteArray &identity : {QByteArray("admin"), QByteArray("user")}) {
        const QVariantList users
                = replyDocument(call(identity, request("GET", "users"))).value("data").toList();
        // The administrator, the operator and boris are there by now. The lower bound keeps the
        // loop below from passing on an empty list.
        QVERIFY(users.size() >= 3);
        for (const QVariant &user : users)
            QVERIFY(!user.toMap().value("attributes").toMap().contains("password"));
        QVERIFY(!dataEntity(replyDocument(call(identity, request("GET", "users/boris"))))
                         .value("attributes")
                         .toMap()
                         .contains("password"));
    }

    // Read, changed in its group, posted back: the password stays.
    QVariantMap boris = dataEntity(replyDocument(admin("GET", "users/boris")));
    // What was read has no password attribute, so posting it back sends none, and the old password
    // must still work after the group has changed.
    QVariantMap attributes = boris.value("attributes").toMap();
    attributes.insert("group", "admin");
    boris.insert("attributes", attributes);
    QCOMPARE(outcome(admin("POST", "users", boris)), "data:response");
    QCOMPARE(m_root->auth().users().getUserInfo("boris").group, "admin");
    QVERIFY(m_root->auth().users().checkCredentials("boris", "tiger"));
    // Has to go again: boris is an administrator by now, and lastAdministratorStays relies on
    // "admin" being the last one.
    QCOMPARE(outcome(admin("DELETE", "users/boris")), "data:response");
}

void TestSystemResources::passwordThatIsNoBase64Refused_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addRow("plain text") << "tiger!";
    // A lenient decoder such as the default of QByteArray::fromBase64 skips the asterisk and reads
    // dGlnZXI=, which is "tiger". The row makes sure that the text is refused instead of repaired.
    QTest::addRow("Base64 alphabet broken inside") << "dGln*ZXI=";
    QTest::addRow("Cyrillic") << "пароль";
    // Base64 of the bytes ff fe: no UTF-8 text.
    QTest::addRow("bytes that are no UTF-8") << "//4=";
}

// A password sent as it was typed, or as bytes no UTF-8 text has, was stored as what it decoded
// to, and that login never worked: refused by name, on add and on change, and the stored
// password stays.
void TestSystemResources::passwordThatIsNoBase64Refused()
{
    QFETCH(QString, sent);
    UsersDatabase &users = m_root->auth().users();
    QVERIFY(!users.hasUser("carla"));
    // A failed check returns from the function, and the next data row starts by requiring that
    // carla does not exist. The guard removes the account on such a return as well.
    const auto forgetCarla = qScopeGuard([&users] {
        if (users.hasUser("carla"))
            users.removeUser("carla");
    });
    // The attribute is overwritten after the record is built, because userEntity would turn the
    // text into proper Base64 and the faulty value would never be sent.
    const auto withPassword = [&sent] {
        QVariantMap user = userEntity("carla", "user");
        QVariantMap attributes = user.value("attributes").toMap();
        attributes.insert("password", sent);
        user.insert("attributes", attributes);
        return user;
    };
    // Sent while carla is unknown, so this takes the path that adds a user. The same record is
    // sent again after she has been added properly, and then takes the path that changes one.
    QVariantMap reply = replyDocument(call("admin", request("POST", "users", withPassword())));
    QCOMPARE(errorCode(reply), "invalid_value");
    // The title ends with the name of the attribute in brackets, so the client can tell which of
    // the values was refused.
    QVERIFY2(errorTitle(reply).endsWith("[password]"), qPrintable(errorTitle(reply)));
    QVERIFY(!users.hasUser("carla"));

    QCOMPARE(outcome(admin("POST", "users", userEntity("carla", "user", "first"))), "data:response");
    reply = replyDocument(call("admin", request("POST", "users", withPassword())));
    QCOMPARE(errorCode(reply), "invalid_value");
    QVERIFY(users.checkCredentials("carla", "first"));
}

void TestSystemResources::lastAdministratorStays_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("code");

    QTest::addRow("delete-one") << "DELETE"
                                << "users/admin" << QVariant() << "user_delete_failure";
    // Deleting by a body that names the last administrator must be refused just as deleting by id
    // is; the two requests reach different slots of the dispatcher.
    QTest::addRow("delete-all") << "DELETE"
                                << "users" << QVariant(userEntity("admin", "admin"))
                                << "user_delete_failure";
    // Demoting has its own code, since it is a change and not a removal. The record carries no
    // password, so the group is what would change.
    QTest::addRow("demoted") << "POST"
                             << "users" << QVariant(userEntity("admin", "user"))
                             << "user_change_failure";
}

void TestSystemResources::lastAdministratorStays()
{
    QFETCH(QString, method);
    QFETCH(QString, link);
    QFETCH(QVariant, data);
    QFETCH(QString, code);

    QCOMPARE(outcome(admin(method, link, data)), code);
    // The group and the password are both read back from the store: the refusal must not leave a
    // half-made change such as an administrator turned into a user.
    QCOMPARE(m_root->auth().users().getUserInfo("admin").group, "admin");
    QVERIFY(m_root->auth().users().checkCredentials("admin", adminPassword));
    // The refused attempt is journalled too, with a text that ends in the words for "failed".
    QVERIFY(journalTexts().last().endsWith("не удалось"));
}

void TestSystemResources::usersRefusals()
{
    const QVariantMap missing = replyDocument(admin("GET", "users/nobody"));
    QCOMPARE(errorCode(missing), "user_not_found");
    QCOMPARE(errorTitle(missing), "User not found");

    // The group is neither "user" nor "admin". The account must not be created with some fallback
    // group, which the lookup below checks.
    QCOMPARE(outcome(admin("POST", "users", userEntity("clara", "janitor", "x"))),
             "user_add_failure");
    QVERIFY(!m_root->auth().users().hasUser("clara"));
    QCOMPARE(journalTexts().last(), "admin: Добавление пользователя не удалось");

    // An empty body changes nobody and removes nobody.
    const int users = int(m_root->auth().users().allUsers().size());
    QCOMPARE(outcome(admin("POST", "users", QVariantList())), "data:response");
    // For a delete, an empty list means that nobody is named, not that everybody is meant. The
    // count of accounts after both requests shows it.
    QCOMPARE(outcome(admin("DELETE", "users", QVariantList())), "data:response");
    QCOMPARE(int(m_root->auth().users().allUsers().size()), users);
}

void TestSystemResources::settingsRoundTrip()
{
    QCOMPARE(outcome(admin("POST", "settings", fullSettings(250))), "data:response");
    // Kept as a copy, so that it can still be compared after the settings have been posted a
    // second time.
    const Model::Settings stored = m_root->state().settingsController().settings();
    QCOMPARE(stored.pwm.byteFor100Power, 250);
    QCOMPARE(stored.pwm.byteFor20Power, 40);
    QCOMPARE(int(stored.mrf.size()), 1);
    QCOMPARE(stored.mrf[0].hostChannel, 20);

    // The id in the link does not matter: there is one settings record, and "any" brings the same
    // one as a request without an id.
    const QVariantMap read = dataEntity(replyDocument(admin("GET", "settings/any")));
    QCOMPARE(read, dataEntity(replyDocument(admin("GET", "settings"))));
    QCOMPARE(read.value("attributes").toMap().value("pwm").toMap().value("100").toInt(), 250);
    // What was read goes back unchanged.
    QCOMPARE(outcome(admin("POST", "settings", read)), "data:response");
    QCOMPARE(m_root->state().settingsController().settings(), stored);

    const QStringList journal = journalTexts();
    QVERIFY(journal.contains("admin: Изменение настроек системы"));
    // Nothing stands before the colon, so this entry was logged without a user: the server records
    // the saving itself, next to the administrator's change.
    QVERIFY(journal.contains(": Сохранены настройки"));
}

void TestSystemResources::settingsWithoutWholePowerTable_data()
{
    QTest::addColumn<QVariant>("pwm");

    // An invalid value stands for leaving the attribute out, which the test does by removing it;
    // it is not sent as null.
    QTest::addRow("no table") << QVariant();
    QTest::addRow("level missing")
            << QVariant(QVariantMap{{"0", 0}, {"20", 40}, {"40", 90}, {"60", 140}, {"80", 200}});
    // All six levels are present here, but one holds a list. A conversion to a number would
    // quietly turn it into 0, so the type has to be looked at and not just the key.
    QTest::addRow("level no number") << QVariant(QVariantMap{
            {"0", 0}, {"20", 40}, {"40", QVariantList()}, {"60", 140}, {"80", 200}, {"100", 255}});
    QTest::addRow("table no object") << QVariant(QVariantList{0, 40, 90, 140, 200, 255});
}

void TestSystemResources::settingsWithoutWholePowerTable()
{
    QFETCH(QVariant, pwm);

    const Model::Settings before = m_root->state().settingsController().settings();
    // The level given here does not reach the server: the table that holds it is replaced by the
    // row's value or removed. It serves to have a record that is whole in everything else, radio
    // rows included.
    QVariantMap entity = fullSettings(1);
    QVariantMap attributes = entity.value("attributes").toMap();
    if (pwm.isValid())
        attributes.insert("pwm", pwm);
    else
        attributes.remove("pwm");
    entity.insert("attributes", attributes);
    const QVariantMap reply = replyDocument(admin("POST", "settings", entity));
    QCOMPARE(errorCode(reply), "settings_error");
    QVERIFY(errorTitle(reply).contains("pwm"));
    // Comparing the whole settings, not the power table alone, shows that a refused record has not
    // had its other parts stored.
    QCOMPARE(m_root->state().settingsController().settings(), before);
}

void TestSystemResources::systemTimeRead()
{
    // The preset stands for a tool that ran, ended with code 0 and printed these lines. The runner
    // gives the same answer to every command, so the one text serves both commands of this
    // request.
    m_runner->setResult({true, 0, "NTP=yes\nTimezone=Europe/Tallinn\nTimeUSec=x\n", {}});
    const QVariantList list
            = replyDocument(call("user", request("GET", "system_time"))).value("data").toList();
    QCOMPARE(list.size(), 1);
    const QVariantMap attributes = list[0].toMap().value("attributes").toMap();
    QCOMPARE(attributes.value("ntp"), true);
    // The time comes from the dispatcher's clock and not from the tool's output, where the time is
    // no more than "x".
    QCOMPARE(QDateTime::fromString(attributes.value("time").toString(), Qt::ISODate),
             m_clock.now());
    // The same runner answers every command: its lines stand for the zones.
    QCOMPARE(attributes.value("timezones_list").toStringList(),
             (QStringList{"NTP=yes", "Timezone=Europe/Tallinn", "TimeUSec=x"}));
    const QList<RecordingCommandRunner::Command> commands = m_runner->commands();
    QCOMPARE(commands.size(), 2);
    QCOMPARE(commandLine(commands[0]), (QStringList{"timedatectl", "show", "--all"}));
    QCOMPARE(commandLine(commands[1]), (QStringList{"timedatectl", "list-timezones"}));

    // Older systemd: the human-readable form.
    init();
    // Exit code 1 for every command: "show" fails, so the second command must be "status". Even
    // with both failing, the request is answered with the time record, only without what the tool
    // would have told.
    m_runner->setResult({true, 1, {}, {}});
    QCOMPARE(outcome(admin("GET", "system_time")), "list:time_info");
    QCOMPARE(commandLine(m_runner->commands().value(1)), (QStringList{"timedatectl", "status"}));
}

void TestSystemResources::systemTimeSet_data()
{
    QTest::addColumn<bool>("ntp");
    QTest::addColumn<QList<QStringList>>("commands");

    // The tool refuses to set a time while synchronisation is on, so it is switched off before the
    // time is set. The time is passed on as it was sent, with a space for the T, and is not
    // converted to the zone.
    QTest::addRow("manual clock") << false
                                  << QList<QStringList>{
                                             {"timedatectl", "set-ntp", "false"},
                                             {"timedatectl", "set-time", "2024-06-01 08:00:00"},
                                             {"timedatectl", "set-timezone", "Europe/Tallinn"}};
    // Here synchronisation comes last, after the given time and zone have been set, so the steps
    // differ in their order and not just in one argument.
    QTest::addRow("synchronised") << true
                                  << QList<QStringList>{
                                             {"timedatectl", "set-time", "2024-06-01 08:00:00"},
                                             {"timedatectl", "set-timezone", "Europe/Tallinn"},
                                             {"timedatectl", "set-ntp", "true"}};
}

void TestSystemResources::systemTimeSet()
{
    QFETCH(bool, ntp);
    QFETCH(QList<QStringList>, commands);

    // This runner records for the whole run, so the commands of this request are the ones after
    // the count taken here.
    const qsizetype before = m_stateCommands->commands().size();
    QCOMPARE(outcome(admin("POST", "system_time",
                           timeEntity("2024-06-01T08:00:00", "Europe/Tallinn", ntp))),
             "data:response");
    const QList<RecordingCommandRunner::Command> ran = m_stateCommands->commands().mid(before);
    QCOMPARE(ran.size(), commands.size());
    for (qsizetype i = 0; i < commands.size(); ++i)
        QCOMPARE(commandLine(ran[i]), commands[i]);
    QCOMPARE(journalTexts().last(), "admin: Изменение системного времени");

    // A clock tool that fails is reported, not answered as done.
    m_stateCommands->setResult({true, 1, {}, {}});
    // The outcome is kept and compared only after the tool has been set to succeed again. A
    // comparison in between would return on failure and leave a failing tool for the cases that
    // follow.
    const QString failed = outcome(
            admin("POST", "system_time", timeEntity("2024-06-01T08:00:00", "Europe/Tallinn", ntp)));
    m_stateCommands->setResult({true, 0, {}, {}});
    QCOMPARE(failed, "system_time_error");
}

void TestSystemResources::systemTimeRefused_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("zone");

    QTest::addRow("no time") << ""
                             << "Europe/Tallinn";
    QTest::addRow("garbage time") << "yesterday"
                                  << "Europe/Tallinn";
    QTest::addRow("no zone") << "2024-06-01T08:00:00"
                             << "";
    // A value that starts with a dash would be read by the tool as an option, and the next one
    // climbs out of the folder in which zones are looked up by name. Both must be stopped before a
    // command line is built from them.
    QTest::addRow("option as zone") << "2024-06-01T08:00:00"
                                    << "--help";
    QTest::addRow("path as zone") << "2024-06-01T08:00:00"
                                  << "../../etc/passwd";
}

void TestSystemResources::systemTimeRefused()
{
    QFETCH(QString, time);
    QFETCH(QString, zone);

    // The order of the steps depends on this flag, so both are tried: in neither may a first step
    // such as switching NTP off run before the zone is found to be wrong.
    for (const bool ntp : {false, true}) {
        const qsizetype before = m_stateCommands->commands().size();
        const QVariantMap reply
                = replyDocument(admin("POST", "system_time", timeEntity(time, zone, ntp)));
        QCOMPARE(errorCode(reply), "system_time_error");
        QCOMPARE(errorTitle(reply), "Invalid system time or time zone");
        QCOMPARE(m_stateCommands->commands().size(), before);
    }
}

void TestSystemResources::systemTimeFailureToldInWords_data()
{
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<bool>("timesOut");
    QTest::addColumn<bool>("ntp");
    QTest::addColumn<QStringList>("done");
    QTest::addColumn<QStringList>("doneInEnglish");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("titleInEnglish");

    // The texts the journal stores, with the English a reader in that language gets further down.
    // The lists below give them in the order in which the steps run, and the test compares them in
    // that order.
    const QString ntpOff = "admin: Синхронизация времени по NTP выключена";
    const QString ntpOn = "admin: Синхронизация времени по NTP включена";
    const QString timeSet = "admin: Системное время установлено: 2024-06-01 08:00:00";
    const QString zoneSet = "admin: Часовой пояс установлен: Europe/Tallinn";
    const QString ntpOffInEnglish = "admin: NTP time synchronisation switched off";
    const QString ntpOnInEnglish = "admin: NTP time synchronisation switched on";
    const QString timeSetInEnglish = "admin: System time set: 2024-06-01 08:00:00";
    const QString zoneSetInEnglish = "admin: Time zone set: Europe/Tallinn";

    // A step that fails with an exit code does not stop the rest: the time was not set, yet NTP
    // was switched off and the zone set, so those two are journalled and the title names just the
    // step that was left undone.
    QTest::addRow("time") << QStringList{"timedatectl set-time"} << false << false
                          << QStringList{ntpOff, zoneSet}
                          << QStringList{ntpOffInEnglish, zoneSetInEnglish}
                          << "Не удалось установить системное время: время не установлено"
                          << "Could not set the system time: the time was not set";
    QTest::addRow("zone") << QStringList{"timedatectl set-timezone"} << false << false
                          << QStringList{ntpOff, timeSet}
                          << QStringList{ntpOffInEnglish, timeSetInEnglish}
                          << "Не удалось установить системное время: часовой пояс не установлен"
                          << "Could not set the system time: the time zone was not set";
    QTest::addRow("NTP off") << QStringList{"timedatectl set-ntp"} << false << false
                             << QStringList{timeSet, zoneSet}
                             << QStringList{timeSetInEnglish, zoneSetInEnglish}
                             << "Не удалось установить системное время: синхронизация времени по "
                                "NTP не выключена"
                             << "Could not set the system time: NTP time synchronisation was not "
                                "switched off";
    // The same command fails as in the row above, but the request asked for synchronisation to be
    // on, so the words must follow the direction asked for and not the command.
    QTest::addRow("NTP on") << QStringList{"timedatectl set-ntp"} << false << true
                            << QStringList{timeSet, zoneSet}
                            << QStringList{timeSetInEnglish, zoneSetInEnglish}
                            << "Не удалось установить системное время: синхронизация времени по "
                               "NTP не включена"
                            << "Could not set the system time: NTP time synchronisation was not "
                               "switched on";
    QTest::addRow("zone with NTP on") << QStringList{"timedatectl set-timezone"} << false << true
                                      << QStringList{timeSet, ntpOn}
                                      << QStringList{timeSetInEnglish, ntpOnInEnglish}
                                      << "Не удалось установить системное время: часовой пояс не "
                                         "установлен"
                                      << "Could not set the system time: the time zone was not set";
    // A tool that does not answer ends the sequence. NTP was switched off before, the time hung,
    // and the zone is not tried, so one entry is journalled although two steps are outstanding;
    // the title says so instead of listing the zone as failed.
    QTest::addRow("time, tool hangs")
            << QStringList{"timedatectl set-time"} << true << false << QStringList{ntpOff}
            << QStringList{ntpOffInEnglish}
            << "Не удалось установить системное время: время не установлено: программа "
               "timedatectl не ответила, дальше ничего не выполнялось"
            << "Could not set the system time: the time was not set: timedatectl did not answer, "
               "nothing after it was tried";
    // With each step failing, the title joins the three parts with semicolons in the order they
    // were tried, and nothing at all is journalled.
    QTest::addRow("every step")
            << QStringList{"timedatectl set-ntp", "timedatectl set-time", "timedatectl set-timezone"}
            << false << false << QStringList() << QStringList()
            << "Не удалось установить системное время: синхронизация времени по NTP не выключена; "
               "время не установлено; часовой пояс не установлен"
            << "Could not set the system time: NTP time synchronisation was not switched off; the "
               "time was not set; the time zone was not set";
}

// A clock the tool did not wholly set is said in words, in the asker's language, each step
// that failed by what was left undone; the journal records each step that was done, read in
// the reader's language. A clock that was set is recorded as one change.
void TestSystemResources::systemTimeFailureToldInWords()
{
    QFETCH(QStringList, failing);
    QFETCH(bool, timesOut);
    QFETCH(bool, ntp);
    QFETCH(QStringList, done);
    QFETCH(QStringList, doneInEnglish);
    QFETCH(QString, title);
    QFETCH(QString, titleInEnglish);

    CommandResult failure{true, 1, {}, {}};
    // The two failures differ in kind: the first ran and returned 1, the second did not finish and
    // is marked as timed out. Only the second makes the server give up on the steps after it.
    if (timesOut)
        failure = CommandResult{false, -1, {}, {}, true};
    const QVariantMap entity = timeEntity("2024-06-01T08:00:00", "Europe/Tallinn", ntp);
    // The same failure is provoked once per language. The title follows the session that asked,
    // while the stored journal texts must come out the same in both rounds.
    for (const auto &[identity, expected] :
         {std::pair{QByteArray("admin"), titleInEnglish}, std::pair{QByteArray("admin-ru"), title}}) {
        // What the round before journalled was stamped before this millisecond ends.
        const qint64 from = QDateTime::currentMSecsSinceEpoch() + 1;
        QVERIFY(QTest::qWaitFor([from] { return QDateTime::currentMSecsSinceEpoch() >= from; }));
        const QStringList journalBefore = journalTexts();
        for (const QString &command : failing)
            m_stateCommands->setResultFor(command, failure);
        const QVariantMap reply = replyDocument(call(identity, request("POST", "system_time", entity)));
        // Reset before the first comparison, so that a mismatch does not leave these commands
        // failing for the cases that come later.
        for (const QString &command : failing)
            m_stateCommands->setResultFor(command, {true, 0, {}, {}});
        QCOMPARE(errorCode(reply), "system_time_error");
        QCOMPARE(errorTitle(reply), expected);
        QCOMPARE(journalTexts(), journalBefore + done);
        const qint64 to = QDateTime::currentMSecsSinceEpoch();
        // Each round is read back in both languages: the language of the reader counts, not that
        // of the session that set the clock.
        QCOMPARE(journalRead("admin-ru", from, to), done);
        QCOMPARE(journalRead("admin", from, to), doneInEnglish);
    }

    // Nor is a request refused before anything ran.
    const QStringList journalBefore = journalTexts();
    QCOMPARE(outcome(admin("POST", "system_time", timeEntity("2024-06-01T08:00:00", "--help", ntp))),
             "system_time_error");
    QCOMPARE(journalTexts(), journalBefore);

    QCOMPARE(outcome(admin("POST", "system_time", entity)), "data:response");
    // A clock that was set completely gives a single entry for the change, not one for each of its
    // three steps.
    QCOMPARE(journalTexts(), journalBefore + QStringList{"admin: Изменение системного времени"});
}

void TestSystemResources::statisticsOfALamp_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<int>>("minutes");

    QTest::addRow("minute") << "/minute" << QList<int>{0, 1, 2};
    QTest::addRow("hour") << "/hour" << QList<int>{0, 60};
    // The name of the table is matched with its letter case, and "Minute" is not "minute": the
    // reply comes from the hourly aggregates, at 0 and 60 minutes.
    QTest::addRow("other letter case") << "/Minute" << QList<int>{0, 60};
    // Without an id the minute table answers, so the three minute rows are expected and not the
    // hourly ones.
    QTest::addRow("no id") << "" << QList<int>{0, 1, 2};
}

void TestSystemResources::statisticsOfALamp()
{
    QFETCH(QString, table);
    QFETCH(QList<int>, minutes);

    writeLampStatistics();

    const QVariantMap entity = dataEntity(replyDocument(call(
            "user",
            request("GET", statisticsLink(table, statisticsStart, statisticsStart.addDays(1))))));
    QCOMPARE(entity.value("type"), "statistics");
    const QVariantList series = entity.value("attributes").toMap().value("data").toList();
    QCOMPARE(series.size(), 1);
    QCOMPARE(series[0].toMap().value("type"), "Lamp.qml");
    QList<int> found;
    for (const QVariant &row : series[0].toMap().value("values").toList()) {
        const QDateTime time = QDateTime::fromString(row.toList().value(0).toString(), Qt::ISODate);
        QVERIFY(time.isValid());
        // Turns the time of a row back into minutes after the start: 3600 seconds later gives 60.
        // The expected lists are therefore independent of dates and of the zone the reply is
        // written in.
        found.append(int(statisticsStart.secsTo(time) / 60));
    }
    QCOMPARE(found, minutes);
}

void TestSystemResources::statisticsKinds_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<int>("series");

    QTest::addRow("its kind") << "[\"Lamp.qml\"]" << 1;
    // A kind the lamp has no rows for is not an error; the reply just holds no series.
    QTest::addRow("another kind") << "[\"Other.qml\"]" << 0;
    // The empty string is a wildcard: the lamp's series is found without naming its kind. The next
    // row shows that it keeps this meaning in a list that also names a kind without rows.
    QTest::addRow("empty kind: every kind") << "[\"\"]" << 1;
    QTest::addRow("empty kind beside another") << "[\"Other.qml\",\"\"]" << 1;
}

void TestSystemResources::statisticsKinds()
{
    QFETCH(QString, kinds);
    QFETCH(int, series);

    writeLampStatistics();
    const QVariantMap entity = dataEntity(replyDocument(
            call("user", request("GET", statisticsLink("/hour", statisticsStart,
                                                       statisticsStart.addDays(1), kinds)))));
    QCOMPARE(entity.value("attributes").toMap().value("data").toList().size(), series);
}

void TestSystemResources::statisticsLimits_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<qint64>("rowLimit");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("limitInTitle");

    const QDateTime from = statisticsStart;
    // One day past the limit, with the row below exactly at it: 31 days are answered, 32 are
    // refused. The title must tell the client the number of days allowed.
    QTest::addRow("minute range past a month") << statisticsLink("/minute", from, from.addDays(32))
                                               << qint64(1000) << "query_range_error"
                                               << "31";
    QTest::addRow("minute range of a month")
            << statisticsLink("/minute", from, from.addDays(31)) << qint64(1000) << ""
            << "";
    QTest::addRow("hourly range past a year") << statisticsLink("/hour", from, from.addDays(367))
                                              << qint64(1000) << "query_range_error"
                                              << "366";
    // Open bounds count as a range that is too long, not as a request for everything there is.
    QTest::addRow("no bounds") << "statistics/minute" << qint64(1000) << "query_range_error"
                               << "31";
    // Puts an x in front of the date, so that the bound is there but cannot be read. It must be
    // treated like one that was left out.
    QTest::addRow("unparsable bound")
            << statisticsLink("/minute", from, from.addDays(1)).replace("from=", "from=x")
            << qint64(1000) << "query_range_error"
            << "31";
    // The lamp's three minute rows, which an earlier case has stored, against a limit of two.
    QTest::addRow("too many rows")
            << statisticsLink("/minute", from, from.addDays(1)) << qint64(2) << "query_size_error"
            << "2";
}

void TestSystemResources::statisticsLimits()
{
    QFETCH(QString, link);
    QFETCH(qint64, rowLimit);
    QFETCH(QString, code);
    QFETCH(QString, limitInTitle);

    QueryLimits limits;
    limits.statisticsRows = rowLimit;
    m_dispatcher->setQueryLimits(limits);
    const QVariantMap reply = replyDocument(call("user", request("GET", link)));
    QCOMPARE(errorCode(reply), code);
    // Rows that expect no error leave this text empty, and every string contains the empty one, so
    // the check has no effect for them.
    QVERIFY(errorTitle(reply).contains(limitInTitle));
}

// A statistics store that cannot be read answers an error, never an empty or a shortened
// series: the client would draw "no values" where the store failed.
void TestSystemResources::unreadableStatisticsAreAnError_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("unreadable");

    // The condition is put into the SQL as it is: "1" holds for every row, so the very first read
    // fails.
    QTest::addRow("the entities") << "EntityFullView" << "blob_schema" << "1";
    QTest::addRow("the rows' times") << "Entries" << "time" << "1";
    QTest::addRow("the rows' values") << "Entries" << "data" << "1";
    // Past the first row: the read fails once it has begun.
    QTest::addRow("a row after the first")
            << "Entries" << "data"
            << QStringLiteral("time > %1").arg(statisticsStart.toMSecsSinceEpoch());
}

void TestSystemResources::unreadableStatisticsAreAnError()
{
    QFETCH(QString, object);
    QFETCH(QString, column);
    QFETCH(QString, unreadable);

    writeLampStatistics();
    const QString link = statisticsLink("/minute", statisticsStart, statisticsStart.addDays(1));
    // The same request succeeds first. The error further down can then come from nothing but the
    // rows that have been made unreadable in between.
    QCOMPARE(errorCode(replyDocument(call("user", request("GET", link)))), QString());

    const QString path = databaseFile(m_folder.path(), "statistics.sqlite");
    QVERIFY(!path.isEmpty());
    const UnreadableRows rows(path, object, column, unreadable);
    QVERIFY(rows.isReady());
    const QVariantMap reply = replyDocument(call("user", request("GET", link)));
    QCOMPARE(errorCode(reply), QString("storage_error"));
    QCOMPARE(errorTitle(reply), QString("Could not read the statistics"));
    QVERIFY(!reply.contains("data"));
}

void TestSystemResources::statisticsInfo()
{
    writeLampStatistics();
    // The volume's free space moves with whatever else writes to it: compared apart.
    const auto read = [this](const QByteArray &identity, const QString &link) {
        // The lambda takes the free space out of the attributes and hands it back separately, so
        // that the remaining ones can be compared as a whole between the two requests.
        QVariantMap attributes = dataEntity(replyDocument(call(identity, request("GET", link))))
                                         .value("attributes")
                                         .toMap();
        const qint64 available = attributes.take("available_size").toLongLong();
        return std::pair(attributes, available);
    };
    const auto [attributes, available] = read("admin", "statistics_info");
    const auto [one, oneAvailable] = read("user", "statistics_info/x");
    // The id is of no importance here either, and the plain user gets the same figures as the
    // administrator.
    QCOMPARE(one, attributes);
    QVERIFY(available > 0 && oneAvailable > 0);
    // Compared with the size of the file as the server itself measures it; the requests in this
    // case write no statistics or journal entries that could change it in between.
    QCOMPARE(attributes.value("statistics_size").toLongLong(), m_root->statistics().fileSize());
    QCOMPARE(attributes.value("log_size").toLongLong(), m_root->journal().fileSize());
    QVERIFY(attributes.value("statistics_size").toLongLong() > 0);
    // The hourly aggregates written by the lamp test.
    QCOMPARE(QDateTime::fromString(attributes.value("data_from").toString(), Qt::ISODate),
             statisticsStart);
    QCOMPARE(QDateTime::fromString(attributes.value("data_to").toString(), Qt::ISODate),
             statisticsStart.addSecs(3600));
}

// The span of the history that cannot be read is an error, never null times: the client
// would say the store holds nothing.
void TestSystemResources::unreadableStatisticsInfoIsAnError_data()
{
    QTest::addColumn<QString>("unreadable");
    QTest::addRow("every aggregate") << "1";
    // The first aggregate can still be read. A reader that took the span from it alone would
    // answer with a time that looks right, so the failure on the later row must reach the client.
    QTest::addRow("an aggregate after the first")
            << QStringLiteral("time > %1").arg(statisticsStart.toMSecsSinceEpoch());
}

void TestSystemResources::unreadableStatisticsInfoIsAnError()
{
    QFETCH(QString, unreadable);
    writeLampStatistics();
    QCOMPARE(errorCode(replyDocument(call("user", request("GET", "statistics_info")))), QString());

    const QString path = databaseFile(m_folder.path(), "statistics.sqlite");
    QVERIFY(!path.isEmpty());
    const UnreadableRows rows(path, "HourlyEntries", "time", unreadable);
    QVERIFY(rows.isReady());
    // With and without an id are two slots of the dispatcher, and either could turn a failed read
    // into empty times on its own.
    for (const QString link : {"statistics_info", "statistics_info/x"}) {
        const QVariantMap reply = replyDocument(call("user", request("GET", link)));
        QCOMPARE(errorCode(reply), QString("storage_error"));
        QCOMPARE(errorTitle(reply), QString("Could not read the statistics"));
        QVERIFY(!reply.contains("data"));
    }
}

void TestSystemResources::journalInEnglish()
{
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(outcome(admin("POST", "users", userEntity("dora", "user", "pw"))), "data:response");
    QCOMPARE(outcome(admin("DELETE", "users/dora")), "data:response");
    // The end of the range is taken after the writes are done, so that both entries are stored and
    // lie before it.
    m_root->journal().waitForWrites();
    const qint64 to = QDateTime::currentMSecsSinceEpoch();

    QStringList actions;
    const QVariantList entries = replyDocument(call("user", request("GET", journalLink(from, to))))
                                         .value("data")
                                         .toList();
    for (const QVariant &entry : entries) {
        const QVariantMap attributes = entry.toMap().value("attributes").toMap();
        QCOMPARE(entry.toMap().value("type"), "log_entry");
        actions.append(attributes.value("username").toString() + ": "
                       + attributes.value("action").toString());
    }
    // The server stores its own source texts; the English session gets them translated. The exact
    // list also shows that entries come oldest first and that nothing else was logged in the
    // range.
    QCOMPARE(actions, (QStringList{"admin: User added", "admin: User removed"}));

    // Only "from": "to" is the epoch, nothing lies between.
    QCOMPARE(replyDocument(
                     call("user", request("GET", QStringLiteral("system_log?from=%1").arg(from))))
                     .value("data")
                     .toList()
                     .size(),
             0);
}

void TestSystemResources::journalLimits_data()
{
    QTest::addColumn<qint64>("days");
    QTest::addColumn<qint64>("rowLimit");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("limitInTitle");

    QTest::addRow("a year") << qint64(366) << qint64(100000) << ""
                            << "";
    QTest::addRow("past a year") << qint64(367) << qint64(100000) << "query_range_error"
                                 << "366";
    QTest::addRow("too many rows") << qint64(1) << qint64(1) << "query_size_error"
                                   << "1";
}

void TestSystemResources::journalLimits()
{
    QFETCH(qint64, days);
    QFETCH(qint64, rowLimit);
    QFETCH(QString, code);
    QFETCH(QString, limitInTitle);

    // Two entries, logged for everyone so that the plain user may read them. With a limit of one
    // row the second is too many.
    m_root->journal().logSystem("Сохранены настройки", {}, JournalScope::everyone());
    m_root->journal().logSystem("Сохранены настройки", {}, JournalScope::everyone());
    m_root->journal().waitForWrites();
    QueryLimits limits;
    limits.journalRows = rowLimit;
    m_dispatcher->setQueryLimits(limits);
    // The range ends a second from now, so that the entries just logged lie inside it. The days
    // are 64-bit, which the product needs: 366 times 86400000 milliseconds is over 31 thousand
    // million.
    const qint64 to = QDateTime::currentMSecsSinceEpoch() + 1000;
    const QVariantMap reply
            = replyDocument(call("user", request("GET", journalLink(to - days * 86400000, to))));
    QCOMPARE(errorCode(reply), code);
    QVERIFY(errorTitle(reply).contains(limitInTitle));
}

// The journal is read up to one entry past the rows one reply may carry and no further: the
// entries after it cannot be read here, and a read that went on would fail on them.
void TestSystemResources::journalReadStopsPastItsCap_data()
{
    capRows();
}

void TestSystemResources::journalReadStopsPastItsCap()
{
    QFETCH(int, rows);
    QFETCH(int, unreadableAfter);
    QFETCH(QString, code);

    QueryLimits limits;
    limits.journalRows = 3;
    m_dispatcher->setQueryLimits(limits);
    const qint64 first = journalDay();
    QVERIFY(writeJournalRows(first, rows, "Проверка предела журнала"));
    if (unreadableAfter > 0) {
        // These rows follow the first ones without a gap: with four rows they begin at 4000 ms and
        // end at 8000 ms. They have a text of their own, by which the condition below picks them
        // out.
        QVERIFY(writeJournalRows(first + rows * 1000, unreadableAfter,
                                 "Проверка предела журнала: дальше"));
    }
    // Made after the rows are written, since LogEntries is a view from here until the end of the
    // case and takes no new texts. Where no such rows were written the condition selects nothing
    // and the read is undisturbed.
    const UnreadableRows unreadable(databaseFile(m_folder.path(), "systemlog.sqlite"), "LogEntries",
                                    "text", "text = 'Проверка предела журнала: дальше'");
    QVERIFY(unreadable.isReady());

    // One minute covers even the longest data row, nine entries a second apart, so the number of
    // rows and not the range decides the outcome.
    const QVariantMap reply
            = replyDocument(call("user", request("GET", journalLink(first, first + 60000))));
    QCOMPARE(errorCode(reply), code);
    if (code.isEmpty()) {
        QCOMPARE(reply.value("data").toList().size(), rows);
    } else {
        QVERIFY(errorTitle(reply).contains("3"));
        QVERIFY(!reply.contains("data"));
    }
}

// A journal that cannot be read answers an error, never an empty or a shortened list.
void TestSystemResources::unreadableJournalIsAnError_data()
{
    QTest::addColumn<QString>("unreadable");

    QTest::addRow("every row") << "1";
    // Past the first row: the read fails once it has begun.
    QTest::addRow("a row after the first") << "text = 'Проверка журнала: дальше'";
}

void TestSystemResources::unreadableJournalIsAnError()
{
    QFETCH(QString, unreadable);

    const qint64 first = journalDay();
    // One entry with a text that stays readable in the second data row, then two that do not. A
    // reply with just the first entry would be the shortened list that must not be given.
    QVERIFY(writeJournalRows(first, 1, "Проверка журнала"));
    QVERIFY(writeJournalRows(first + 1000, 2, "Проверка журнала: дальше"));
    const QString link = journalLink(first, first + 60000);
    QCOMPARE(replyDocument(call("user", request("GET", link))).value("data").toList().size(), 3);

    const UnreadableRows rows(databaseFile(m_folder.path(), "systemlog.sqlite"), "LogEntries",
                              "text", unreadable);
    QVERIFY(rows.isReady());
    const QVariantMap reply = replyDocument(call("user", request("GET", link)));
    QCOMPARE(errorCode(reply), QString("storage_error"));
    QCOMPARE(errorTitle(reply), QString("Could not read the journal"));
    QVERIFY(!reply.contains("data"));
}

// The fault history is bounded as the journal is: both ends of a range of at most a year,
// a number of devices and of faults in the reply.
void TestSystemResources::faultsLimits_data()
{
    QTest::addColumn<qint64>("days");
    QTest::addColumn<int>("uids");
    QTest::addColumn<bool>("bothBounds");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("limitInTitle");

    QTest::addRow("a year") << qint64(366) << 3 << true << "" << "";
    QTest::addRow("past a year") << qint64(367) << 3 << true << "query_range_error" << "366";
    QTest::addRow("no end") << qint64(1) << 3 << false << "query_range_error" << "366";
    // Four devices are allowed and five are not. The ids are counted as asked for: three or four
    // of them belong to devices without a fault.
    QTest::addRow("devices at the limit") << qint64(1) << 4 << true << "" << "";
    QTest::addRow("devices past the limit") << qint64(1) << 5 << true << "query_size_error" << "4";
    // A single device makes the test lower the row limit to one, while two faults are stored for
    // it.
    QTest::addRow("faults past the limit") << qint64(1) << 1 << true << "query_size_error" << "1";
}

void TestSystemResources::faultsLimits()
{
    QFETCH(qint64, days);
    QFETCH(int, uids);
    QFETCH(bool, bothBounds);
    QFETCH(QString, code);
    QFETCH(QString, limitInTitle);

    // Two faults of one device in the store.
    const QUuid device = QUuid::createUuid();
    FaultsController &faults = m_root->state().faultsController();
    // The controller takes a fault in on its own time, so each is awaited as the current one and
    // then stored before the next is added. That way the history holds two faults and not just the
    // latest.
    for (const auto code : {Model::Fault::FaultCommunication, Model::Fault::FaultNone}) {
        faults.addFault(Model::Fault(device, {}, code, 0));
        QTRY_VERIFY(faults.currentFaults().contains(device)
                    && faults.currentFaults().value(device).errorCode == code);
        faults.storeChanges();
    }

    QueryLimits limits;
    limits.faultUids = 4;
    // The number of devices chooses the row limit: the row with one device tests the faults, the
    // others need a limit that their two faults do not reach.
    limits.faultRows = uids == 1 ? 1 : 100;
    m_dispatcher->setQueryLimits(limits);
    // The device with the faults comes first and random ids fill up the list. They have no faults
    // and serve just to reach the number of devices.
    QJsonArray list{device.toString()};
    while (list.size() < uids)
        list.append(QUuid::createUuid().toString());
    const QString format = "yyyy-MM-dd HH:mm:ss";
    // A minute ahead, so that faults stamped a moment ago lie inside the range although the bounds
    // are sent without milliseconds.
    const QDateTime to = QDateTime::currentDateTime().addSecs(60);
    QUrlQuery query;
    query.addQueryItem("uids", QString::fromUtf8(QUrl::toPercentEncoding(
                                       QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)))));
    query.addQueryItem("from", QString::fromUtf8(QUrl::toPercentEncoding(
                                       to.addDays(-days).toString(format))));
    if (bothBounds)
        query.addQueryItem("to", QString::fromUtf8(QUrl::toPercentEncoding(to.toString(format))));
    const QVariantMap reply = replyDocument(
            call("user", request("GET", "faults?" + query.toString(QUrl::FullyEncoded))));
    QCOMPARE(errorCode(reply), code);
    QVERIFY(errorTitle(reply).contains(limitInTitle));
    if (code.isEmpty()) {
        const QVariantMap byUid
                = dataEntity(reply).value("attributes").toMap().value("by_uid").toMap();
        QCOMPARE(byUid.value(device.toString()).toList().size(), 2);
    }
}

// The fault history is read up to one fault past the rows one reply may carry and no
// further: the faults after it cannot be read here, and a read that went on would fail on
// them.
void TestSystemResources::faultsReadStopsPastItsCap_data()
{
    capRows();
}

void TestSystemResources::faultsReadStopsPastItsCap()
{
    QFETCH(int, rows);
    QFETCH(int, unreadableAfter);
    QFETCH(QString, code);

    QueryLimits limits;
    limits.faultRows = 3;
    m_dispatcher->setQueryLimits(limits);
    const QUuid device = QUuid::createUuid();
    const QDateTime from = QDateTime::currentDateTime();
    QList<QDateTime> times;
    for (int i = 0; i < rows + unreadableAfter; ++i)
        times.append(from.addSecs(10 * (i + 1)));
    QVERIFY(writeFaults(device, times));
    // Faults lie 10, 20, 30 seconds and so on after the start. With four rows the limit is at 50
    // seconds: the faults at 10 to 40 can be read, those from the fifth on cannot. The column
    // holds whole seconds, hence the conversion.
    const qint64 unreadableFrom = from.addSecs(10 * (rows + 1)).toSecsSinceEpoch();
    const UnreadableRows unreadable(databaseFile(m_folder.path(), "faults.sqlite"), "FullView",
                                    "error_general",
                                    QStringLiteral("utc >= %1").arg(unreadableFrom));
    // The substitute is in place before the request. With nothing stored behind the rows, the
    // condition selects no fault and the reply must still be complete.
    QVERIFY(unreadable.isReady());

    const QVariantMap reply = replyDocument(call(
            "user", request("GET", faultsLink({device.toString()}, from, from.addSecs(3600)))));
    QCOMPARE(errorCode(reply), code);
    if (code.isEmpty()) {
        QCOMPARE(faultsOf(reply, device), rows);
    } else {
        QVERIFY(errorTitle(reply).contains("3"));
        QVERIFY(!reply.contains("data"));
    }
}

// A fault store that cannot be read answers an error, never an empty or a shortened
// history.
void TestSystemResources::unreadableFaultsAreAnError_data()
{
    // An index into the three times of the test: 0 makes the fault at 10 seconds and those after
    // it unreadable, 1 leaves the first one readable.
    QTest::addColumn<int>("unreadableFrom");

    QTest::addRow("every row") << 0;
    // Past the first row: the read fails once it has begun.
    QTest::addRow("a row after the first") << 1;
}

void TestSystemResources::unreadableFaultsAreAnError()
{
    QFETCH(int, unreadableFrom);

    const QUuid device = QUuid::createUuid();
    const QDateTime from = QDateTime::currentDateTime();
    const QList<QDateTime> times{from.addSecs(10), from.addSecs(20), from.addSecs(30)};
    QVERIFY(writeFaults(device, times));
    const QString link = faultsLink({device.toString()}, from, from.addSecs(3600));
    // Shows that the three faults can be read before the view is replaced, so that the error below
    // is not due to how they were written.
    QCOMPARE(faultsOf(replyDocument(call("user", request("GET", link))), device), times.size());

    // The view every reader goes through.
    const UnreadableRows rows(
            databaseFile(m_folder.path(), "faults.sqlite"), "FullView", "error_general",
            QStringLiteral("utc >= %1").arg(times[unreadableFrom].toSecsSinceEpoch()));
    QVERIFY(rows.isReady());
    const QVariantMap reply = replyDocument(call("user", request("GET", link)));
    QCOMPARE(errorCode(reply), QString("storage_error"));
    QVERIFY(!reply.contains("data"));
}

void TestSystemResources::backupReply()
{
    const JsonAPIDispatcher::Reply reply = admin("GET", "system_backup");
    // The archive travels as a key/value message and not as JSON, so its bytes arrive unchanged.
    // The pairs are compared by position: topic, file name, then data.
    QCOMPARE(reply.kind, JsonAPIDispatcher::Reply::KeyValue);
    const KeyValueMessage message = KeyValueMessage::fromByteArray(reply.bytes);
    QCOMPARE(message.pairs.size(), size_t(3));
    QCOMPARE(message.pairs[0], (KeyValueMessage::Pair{"topic", "system_backup"}));
    QCOMPARE(message.pairs[1].first, "filename");
    QCOMPARE(message.pairs[2], (KeyValueMessage::Pair{"data", m_runner->archiveBytes}));

    const QString file = QString::fromUtf8(message.pairs[1].second);
    // The name carries the clock's time in the machine's own zone, so the expected stamp is
    // converted the same way and the case holds in any zone.
    const QString stamp = m_clock.now().toLocalTime().toString("yyyyMMdd_HHmmss");
    QCOMPARE(QFileInfo(file).fileName(), "tarvik_backup_" + stamp + ".tkb2");
    QVERIFY(file.startsWith(m_temporary.path() + "/"));
    // Neither the archive nor its folder outlive the request.
    QVERIFY(!QFile::exists(file));
    QVERIFY(temporaryFiles().filter("tarvik_backup").isEmpty());

    const QList<RecordingCommandRunner::Command> commands = m_runner->commands();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands[0].program, m_systemRoot.filePath("opt/tarvik/TarvikUpdater"));
    // The updater is told the very path that the reply names, so the bytes sent are those it wrote
    // there, and it is asked to leave the statistics out.
    QCOMPARE(commands[0].arguments, (QStringList{"--make-backup", file, "--no-statistics"}));
}

void TestSystemResources::backupFailures_data()
{
    QTest::addColumn<bool>("toolFails");
    QTest::addColumn<bool>("writesFile");

    // Exit code 2 although an archive was written: the code decides, and the file must not be
    // sent. The row below is the reverse, code 0 without a file, which is no success either.
    QTest::addRow("tool failed, file left") << true << true;
    QTest::addRow("no file") << false << false;
}

void TestSystemResources::backupFailures()
{
    QFETCH(bool, toolFails);
    QFETCH(bool, writesFile);

    m_runner->setResult({true, toolFails ? 2 : 0, {}, {}});
    m_runner->writesArchive = writesFile;
    const QVariantMap reply = replyDocument(admin("GET", "system_backup"));
    QCOMPARE(errorCode(reply), "backup_failed_error");
    QCOMPARE(errorTitle(reply), "Failed to create a backup");
    QCOMPARE(m_runner->commands().size(), 1);
    // Whatever the failed run left has to be gone, including the folder made for it.
    QVERIFY(temporaryFiles().filter("tarvik_backup").isEmpty());
}

// Without the updater the server packs its own configuration: the client's archive layout,
// no accounts, no history, and a fresh server on it serves what this one does.
void TestSystemResources::backupWithoutUpdaterRestoresOnAFreshServer()
{
    const QVariantMap part{{"type", "shop_part"}, {"id", ""}, {"attributes", QVariantMap{{"name", "Backed up"}}}};
    const QVariantMap added = replyDocument(admin("POST", "shop_parts", QVariantList{part}));
    QCOMPARE(reported(added, "added").size(), 1);
    // Moved away just for the one request and put back before the reply is checked, so that a
    // failed comparison does not leave the later cases without an updater.
    const QString updater = m_systemRoot.filePath("opt/tarvik/TarvikUpdater");
    QVERIFY(QFile::rename(updater, updater + ".away"));
    // Has to be announced before the request. Qt Test also fails the case if the warning does not
    // come, so this doubles as a check that the server noticed.
    QTest::ignoreMessage(QtWarningMsg, "Could not find TarvikUpdater!");
    const JsonAPIDispatcher::Reply reply = admin("GET", "system_backup");
    QVERIFY(QFile::rename(updater + ".away", updater));
    QCOMPARE(outcome(reply), "kv:system_backup");
    QCOMPARE(m_runner->commands().size(), 0);
    QVERIFY(temporaryFiles().filter("tarvik_backup").isEmpty());

    const KeyValueMessage message = KeyValueMessage::fromByteArray(reply.bytes);
    const QMap<QString, QByteArray> entries = zipEntries(message.find("data")->second);
    // Two databases and nothing more: no accounts, statistics, journal or faults. The keys come
    // sorted, so the order of packing does not matter.
    QCOMPARE(entries.keys(), (QStringList{"backend/storage.sqlite",
                                          "backend/view3ditems_storage.sqlite"}));

    // Declared ahead of the second server, so that the folder is removed only after that server
    // has been destroyed and has let go of its files.
    QTemporaryDir restored;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QVERIFY(QDir(restored.path()).mkpath(QFileInfo(it.key()).path()));
        QFile file(restored.filePath(it.key()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(it.value()), it.value().size());
    }
    // A complete second server on the unpacked files, which shows more than comparing the files
    // would: the archive has to be something a server can start on.
    BackendManager fresh(BackendManager::EmbeddedRunMode, restored.path(), 0, ApiProviderFactory(),
                         Clock::system(), {});
    JsonAPIDispatcher freshApi(fresh.state(), fresh.statistics(), fresh.journal(), fresh.auth(),
                               m_clock);
    // The archive holds no accounts, so this login works with the password a new server sets up
    // and not with anything carried over.
    QCOMPARE(outcome(freshApi.handleRequest(loginRequest("admin", adminPassword, "en_GB"),
                                            QByteArray("fresh"))),
             "data:auth");
    // Differences are collected over all the resources and reported together at the end, each with
    // both versions, the restored one first.
    QStringList differing;
    // The radio rows an earlier case posted in the settings become gateways at a start, on
    // any server: the settings and gateways are compared on the demonstration site instead.
    for (const char *resource : {"shop_parts", "zones", "devices", "schedule_days", "blueprints",
                                 "buttons", "indicators", "image_items"}) {
        const QByteArray here = QJsonDocument::fromVariant(
                replyDocument(admin("GET", resource)).value("data")).toJson(QJsonDocument::Compact);
        const QByteArray there = QJsonDocument::fromVariant(
                replyDocument(freshApi.handleRequest(request("GET", resource), QByteArray("fresh")))
                        .value("data")).toJson(QJsonDocument::Compact);
        if (there != here)
            differing << QString::fromUtf8(resource + QByteArray(":\n") + there + "\n" + here);
    }
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(u'\n')));
    // Guards against two servers that agree because both have nothing: the part added at the start
    // must be there.
    QVERIFY(replyDocument(freshApi.handleRequest(request("GET", "shop_parts"), QByteArray("fresh")))
                    .value("data").toList().size() >= 1);
}

// A backup that takes longer than the request's wait does not hold the request: it answers
// at once, and the finished archive goes to the next request, made once.
void TestSystemResources::slowBackupGoesToALaterRequest()
{
    ProcessTimeouts timeouts;
    // With no time to wait, a request that starts a backup has to answer before the backup can be
    // done. The updater is held as well, so the outcome does not depend on how fast the machine
    // is.
    timeouts.backupReply = std::chrono::milliseconds(0);
    auto runner = std::make_unique<BackupWritingRunner>();
    runner->holdsBackup = true;
    m_dispatcher->setHost(std::make_unique<HostSystem>(runner.get(), testRoot(), timeouts));
    m_runner = std::move(runner);
    BackupWritingRunner &updater = *m_runner;
    // Declared before the guard below, and therefore destroyed after it. The future of std::async
    // waits for its thread when it is destroyed; in the other order an early return could wait for
    // a backup that nobody releases.
    std::future<JsonAPIDispatcher::Reply> first;
    // Lets the updater end whatever the test's outcome, before the request's thread is joined.
    const auto release = qScopeGuard([&updater] { updater.gate.release(100); });

    // Asked from a thread of its own, so that a request which did wait for the updater shows as a
    // timeout after 30 seconds and does not block the test itself.
    first = std::async(std::launch::async, [this] { return admin("GET", "system_backup"); });
    QTRY_VERIFY_WITH_TIMEOUT(first.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                             30000);
    const QVariantMap pending = replyDocument(first.get());
    QCOMPARE(errorCode(pending), "backup_in_progress");
    QVERIFY(!pending.contains("data") || pending.value("data").isNull());
    // Asked again while it runs: no second updater.
    QCOMPARE(errorCode(replyDocument(admin("GET", "system_backup"))), "backup_in_progress");

    // One permit for the one held run. The updater writes the archive and ends, at a moment the
    // test cannot know, so it goes on asking until the archive comes.
    updater.gate.release();
    JsonAPIDispatcher::Reply reply;
    // Each request that finds it still running answers at once; the first after its end gets it.
    QVERIFY(QTest::qWaitFor(
            [&] {
                reply = admin("GET", "system_backup");
                return reply.kind == JsonAPIDispatcher::Reply::KeyValue;
            },
            30000));
    const KeyValueMessage message = KeyValueMessage::fromByteArray(reply.bytes);
    QCOMPARE(message.find("data")->second, updater.archiveBytes);
    // Counted after all the repeated requests: they were served by the run that was under way, and
    // none of them started another.
    QCOMPARE(updater.commands().size(), 1);
    QVERIFY(!QFile::exists(QString::fromUtf8(message.find("filename")->second)));
    QVERIFY(temporaryFiles().filter("tarvik_backup").isEmpty());
}

void TestSystemResources::restoreStartsTheUpdater()
{
    // 15 letters and spaces, a zero byte and a byte that is no valid UTF-8 make the 17. An upload
    // that was treated as text on its way would arrive shortened or changed.
    const QByteArray archive("TKB2 restore me\x00\xff", 17);
    const QVariantMap upload{
            {"type", "binary_wrapper"}, {"id", ""}, {"attributes", QVariantMap{{"data", archive}}}};
    QCOMPARE(outcome(admin("POST", "system_backup_restore", upload)), "data:response");

    // The name is made from the manual clock, in UTC and to the second. The expected time is the
    // one the clock was created with, so no earlier case may have moved it.
    const QString file = m_temporary.filePath("backup_restore_2024-05-01T10:20:30Z.tkb2");
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), archive);
    // The updater reads its job from this file: one line for the command and one for the path. The
    // path must be that of the archive checked above.
    QCOMPARE(updaterArguments(), "UPDATER_CMD=--restore-backup\nUPDATER_PATH=" + file);
    // The service starts after the reply.
    QTRY_COMPARE(m_runner->commands().size(), 1);
    // Started detached: the server does not wait for the service, which is going to replace the
    // server's own data.
    QCOMPARE(m_runner->commands()[0].detached, true);
    QCOMPARE(commandLine(m_runner->commands()[0]),
             (QStringList{"systemctl", "start", "TarvikUpdater"}));
}

void TestSystemResources::restoreWithoutArchiveRefused_data()
{
    QTest::addColumn<QVariantMap>("upload");
    // Here the attributes are left out altogether; the rows below send the data, but empty, once
    // as bytes and once as text.
    QTest::addRow("no data") << QVariantMap{{"type", "binary_wrapper"}, {"id", ""}};
    QTest::addRow("empty data") << QVariantMap{
            {"type", "binary_wrapper"}, {"id", ""}, {"attributes", QVariantMap{{"data", QByteArray()}}}};
    QTest::addRow("empty text") << QVariantMap{
            {"type", "binary_wrapper"}, {"id", ""}, {"attributes", QVariantMap{{"data", ""}}}};
}

// An upload without an archive is refused: no file is written, the updater is not started.
void TestSystemResources::restoreWithoutArchiveRefused()
{
    QFETCH(QVariantMap, upload);
    // The hand-over file is written before the updater is started: none means no start.
    QFile::remove(m_systemRoot.filePath("opt/tarvik/.updater-args"));
    // The archive of the previous case is still in the folder, so the listing is compared with
    // what was there before and not with an empty one.
    const QStringList before = temporaryFiles();
    const QVariantMap reply = replyDocument(admin("POST", "system_backup_restore", upload));
    QCOMPARE(errorCode(reply), "backup_restore_failed");
    QVERIFY(!reply.value("data").toMap().contains("type"));
    QCOMPARE(updaterArguments(), QString());
    QCOMPARE(temporaryFiles(), before);
    QCOMPARE(m_runner->commands().size(), 0);
}

void TestSystemResources::restoreRemovesOnlyItsOwnFile()
{
    QDir temporary(m_temporary.path());
    QVERIFY(temporary.mkpath("other"));
    // Files with the same extension as an upload, one beside it and one in a folder below. A
    // clean-up that went by the extension would take them.
    for (const char *name : {"mine.tkb2", "other/theirs.tkb2"}) {
        QFile foreign(temporary.filePath(name));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
    }
    const QVariantMap upload{
            {"type", "binary_wrapper"}, {"id", ""}, {"attributes", QVariantMap{{"data", "first"}}}};
    QCOMPARE(outcome(admin("POST", "system_backup_restore", upload)), "data:response");
    // Everything after the marker is the path, as it is the last line of the hand-over file.
    const QString first = updaterArguments().section("UPDATER_PATH=", 1);
    QVERIFY(QFile::exists(first));
    // The name of an upload is precise to the second. Without this step the second one would get
    // the name of the first, and it could not be seen whether the first was removed.
    m_clock.advance(std::chrono::seconds(5));
    QCOMPARE(outcome(admin("POST", "system_backup_restore", upload)), "data:response");
    const QString second = updaterArguments().section("UPDATER_PATH=", 1);
    QVERIFY(second != first);
    // An upload stays for the updater after its request has been answered, and the next upload is
    // what removes it.
    QVERIFY(!QFile::exists(first));
    QVERIFY(QFile::exists(second));
    QVERIFY(temporary.exists("mine.tkb2"));
    QVERIFY(temporary.exists("other/theirs.tkb2"));
}

void TestSystemResources::restoreFailures()
{
    const QVariantMap upload{{"type", "binary_wrapper"},
                             {"id", ""},
                             {"attributes", QVariantMap{{"data", "archive"}}}};
    // No folder to write the archive to.
    m_dispatcher->setHost(std::make_unique<HostSystem>(
            m_runner.get(),
            SystemRoot(m_systemRoot.path(), {}, m_temporary.filePath("missing/folder"))));
    // The temporary folder of this host does not exist, so writing the upload fails before there
    // is anything to hand over.
    QVariantMap reply = replyDocument(admin("POST", "system_backup_restore", upload));
    QCOMPARE(errorCode(reply), "backup_restore_failed");
    QCOMPARE(errorTitle(reply), "Failed to restore the backup");

    // No hand-over file, the updater there: it would never learn of the job.
    init();
    // A name of its own: the earlier restores' files stay where they are.
    m_clock.advance(std::chrono::minutes(1));
    const QStringList before = temporaryFiles();
    const QString handOver = m_systemRoot.filePath("opt/tarvik/.updater-args");
    // The path must be free for the folder that takes its place. Opening a folder for writing
    // fails for root as well, which taking away the write permission would not achieve.
    QFile::remove(handOver);
    // A folder where the file goes takes no file.
    QVERIFY(QDir().mkdir(handOver));
    reply = replyDocument(admin("POST", "system_backup_restore", upload));
    // The factory reset hands over its job through the same file, so it is asked while the file
    // cannot be written and gets a code of its own.
    const QString factoryCode = errorCode(replyDocument(admin("POST", "system_factory_reset")));
    // Removed before the results are compared, so that later cases find the path free even if one
    // of the comparisons fails.
    QVERIFY(QDir().rmdir(handOver));
    QCOMPARE(errorCode(reply), "backup_restore_failed");
    QCOMPARE(factoryCode, "factory_reset_failed");
    // The upload that nobody will restore does not stay in the temporary folder.
    QCOMPARE(temporaryFiles(), before);
    init();
    QCOMPARE(m_runner->commands().size(), 0);
}

// Where the controller device's updater is not, the server says so to a client that asks
// before it offers the restore, and refuses an upload with that reason before anything is
// written or started; once the updater is there again it restores.
void TestSystemResources::restoreWithoutTheUpdaterRefusedBeforeAnything()
{
    const QString why = "A backup cannot be restored on this server: restores are made by the "
                        "controller device's updater, which this machine does not have";
    const QString updater = m_systemRoot.filePath("opt/tarvik/TarvikUpdater");
    QVERIFY(QFile::rename(updater, updater + ".away"));
    // Brings the updater back if a check fails on the way. The end of the case does it by hand, to
    // go on with the updater in place, and dismisses the guard first so that the file is not
    // renamed twice.
    auto back = qScopeGuard([&updater] { QFile::rename(updater + ".away", updater); });
    QFile::remove(m_systemRoot.filePath("opt/tarvik/.updater-args"));

    // A read of the same resource tells whether a restore is possible, and why not, as an ordinary
    // record and not as an error. The client can ask before it lets somebody choose an archive.
    QVariantMap reply = replyDocument(admin("GET", "system_backup_restore"));
    QCOMPARE(errorCode(reply), QString());
    QVariantMap state = dataEntity(reply);
    QCOMPARE(state.value("type").toString(), "system_backup_restore");
    QCOMPARE(state.value("attributes").toMap().value("available"), QVariant(false));
    QCOMPARE(state.value("attributes").toMap().value("reason").toString(), why);
    // Users get no say in restores.
    QCOMPARE(errorCode(replyDocument(call("user", request("GET", "system_backup_restore")))),
             "access_denied_error");

    const QStringList before = temporaryFiles();
    const QVariantMap upload{
            {"type", "binary_wrapper"}, {"id", ""}, {"attributes", QVariantMap{{"data", "archive"}}}};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Restore refused: "));
    reply = replyDocument(admin("POST", "system_backup_restore", upload));
    QCOMPARE(errorCode(reply), "backup_restore_failed");
    // The same sentence as the read gave, so that a client that uploads without asking learns the
    // reason too.
    QCOMPARE(errorTitle(reply), why);
    QCOMPARE(temporaryFiles(), before);
    QCOMPARE(updaterArguments(), QString());
    QCOMPARE(m_runner->commands().size(), 0);

    back.dismiss();
    QVERIFY(QFile::rename(updater + ".away", updater));
    state = dataEntity(replyDocument(admin("GET", "system_backup_restore")));
    // The state follows the file on the disk without a restart: the same host answers, and the
    // upload refused before is now taken.
    QCOMPARE(state.value("attributes").toMap().value("available"), QVariant(true));
    QCOMPARE(state.value("attributes").toMap().value("reason").toString(), QString());
    QCOMPARE(outcome(admin("POST", "system_backup_restore", upload)), "data:response");
    QVERIFY(updaterArguments().startsWith("UPDATER_CMD=--restore-backup\n"));
}

// An upload the disk cannot take is refused: the updater is never started on an empty file.
void TestSystemResources::restoreOntoAFullDisk()
{
    const QString folder = m_temporary.filePath("full");
    QVERIFY(QDir().mkpath(folder));
    // Mounts a small file system on the folder for as long as this object lives. Where the test
    // has no right to do so the case is skipped, not failed.
    const SmallFileSystem disk(folder);
    if (!disk.isMounted())
        QSKIP("no right to mount a small file system here");
    QVERIFY(disk.fill());
    QFile::remove(m_systemRoot.filePath("opt/tarvik/.updater-args"));
    m_dispatcher->setHost(std::make_unique<HostSystem>(
            m_runner.get(), SystemRoot(m_systemRoot.path(), {}, folder)));
    // One buffer's worth, which a buffered write takes and the disk refuses only as it is
    // flushed.
    const QVariantMap upload{{"type", "binary_wrapper"},
                             {"id", ""},
                             {"attributes", QVariantMap{{"data", QByteArray(6144, 'a')}}}};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write the backup to restore"));
    const QVariantMap reply = replyDocument(admin("POST", "system_backup_restore", upload));
    QCOMPARE(errorCode(reply), "backup_restore_failed");
    // The filler is what used up the space. Nothing beside it means that the partly written upload
    // has been removed again.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"filler"});
    // No hand-over file: the failed write was noticed before the job was handed over, although the
    // data had at first been accepted into a buffer.
    QCOMPARE(updaterArguments(), QString());
    // The host that had the upload goes first, after its background work.
    m_dispatcher->setHost(std::make_unique<HostSystem>(m_runner.get(), testRoot()));
    QCOMPARE(m_runner->commands().size(), 0);
}

void TestSystemResources::factoryReset()
{
    QCOMPARE(outcome(admin("POST", "system_factory_reset")), "data:response");
    // The same two lines as for a restore, with the path left empty, since this command needs no
    // archive.
    QCOMPARE(updaterArguments(), "UPDATER_CMD=--remove-configuration\nUPDATER_PATH=");
    // The service is started after the reply has been given, so the command may appear a moment
    // later and is waited for.
    QTRY_COMPARE(m_runner->commands().size(), 1);
    QCOMPARE(commandLine(m_runner->commands()[0]),
             (QStringList{"systemctl", "start", "TarvikUpdater"}));
}

TARVIK_TEST_MAIN(TestSystemResources)
#include "tst_systemresources.moc"
