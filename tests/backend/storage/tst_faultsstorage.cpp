/*
 * Checks how FaultsStorage records device faults in an SQLite file and reads them back, as the
 * latest fault of each device or as the history within a time window. Tests write through
 * addFaults() and read through loadLatest() or loadFaults(), while file() gives them a separate
 * way into the same faults.sqlite to inspect rows, plant damage or prepare an older layout. The
 * storage and file() meet only in the directory that init() replaces before each test function and
 * data row. COMPARE_FAULTS is the common check, since the equality of Fault alone ignores device
 * and time.
 */
#include "storage/faultsstorage.h"

#include "localzone.h"
#include "sqlitefile.h"
#include "tarviktest.h"

#include <QTemporaryDir>

#include <memory>

using Fault = Model::Fault;
using History = QHash<QUuid, std::vector<Fault>>;

namespace {

// Fixed uids whose text order is A, B, C, so results sorted by uid have a known order.
const QUuid deviceA = QUuid::fromString(QStringLiteral("{0a000000-0000-0000-0000-00000000000a}"));
const QUuid deviceB = QUuid::fromString(QStringLiteral("{0b000000-0000-0000-0000-00000000000b}"));
const QUuid deviceC = QUuid::fromString(QStringLiteral("{0c000000-0000-0000-0000-00000000000c}"));

QDateTime at(int hour, int minute, int second = 0, int ms = 0)
{
    // Built as local time on a fixed day. The decimal timestamps expected below, such as
    // 20250301120003, are therefore the same in whatever zone the tests run.
    return QDateTime(QDate(2025, 3, 1), QTime(hour, minute, second, ms));
}

Fault fault(const QUuid &uid, const QDateTime &time, Fault::GeneralFault code, int detail = 0)
{
    return Fault(uid, time, code, detail);
}

// Faults compare by codes only; the history checks every field.
bool same(const std::vector<Fault> &actual, const std::vector<Fault> &expected)
{
    // The sizes must agree before the loop, which indexes both vectors by the positions of the
    // first. Order counts too, so callers sort results whose order is not part of the test.
    if (actual.size() != expected.size())
        return false;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i].byUid != expected[i].byUid || actual[i].time != expected[i].time
            || !(actual[i] == expected[i]))
            return false;
    }
    return true;
}

QString describe(const std::vector<Fault> &faults)
{
    QStringList parts;
    // Writes each fault as uid@time:code/detail with milliseconds, so a failure message shows a
    // difference in any field that same() looks at.
    for (const Fault &f : faults)
        parts.append(QStringLiteral("%1@%2:%3/%4")
                             .arg(f.byUid.toString(), f.time.toString(Qt::ISODateWithMs))
                             .arg(int(f.errorCode))
                             .arg(f.detailCode));
    return parts.join(QStringLiteral(", "));
}

} // namespace

// A macro and not a function, so that a failed check returns from the test itself. Both arguments
// appear twice, so pass only expressions that can be evaluated again. Expected lists are wrapped
// as std::vector<Fault>({...}) because the preprocessor would split a bare braced list at its
// commas.
#define COMPARE_FAULTS(actual, expected) \
    QVERIFY2(same(actual, expected), qPrintable(describe(actual) + " != " + describe(expected)))

class tst_FaultsStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void newDatabaseLayout();
    void latestFaultOfEveryDevice();
    void timesKeepWholeSeconds();
    void entityRowsAreCreatedOnce();
    void failedWriteKeepsNothing();
    void unknownStoredCodeIsADeviceFault();
    void window();
    void emptyUidList();
    void windowStopsPastItsLimit_data();
    void windowStopsPastItsLimit();
    void repeatedAutumnHour();
    void upgradeGivesOlderRowsTheirInstant();
    void failedUpgradeRefusesFaults();
    void unreadableFaultsAreReported_data();
    void unreadableFaultsAreReported();

private:
    // Returns a new SqliteFile for each call. It names the file the storage uses in the same
    // directory, so the two must agree on faults.sqlite.
    SqliteFile file() const { return SqliteFile(dir->filePath(QStringLiteral("faults.sqlite"))); }

    std::unique_ptr<QTemporaryDir> dir;
};

void tst_FaultsStorage::init()
{
    // Assigning the new directory deletes the previous one, so no fault or entity id is carried
    // into the next test or data row.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void tst_FaultsStorage::newDatabaseLayout()
{
    FaultsStorage storage{QDir(dir->path())};
    const SqliteFile db = file();
    // Version 2 is the layout with the UTC column; the upgrade tests below start from version 1
    // and are measured against the same number.
    QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), 2);
    QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // Internal objects of SQLite start with sqlite_ and are left out. Sorting by name makes the
    // list comparable and lets the same query show that a second opening added nothing.
    const QList<QVariantList> objects = db.rows(QStringLiteral(
            "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"));
    QCOMPARE(objects, QList<QVariantList>({{"table", "Entities"},
                                           {"table", "Faults"},
                                           {"index", "Faults_entity_id_timestamp_index"},
                                           {"index", "Faults_entity_id_utc_index"},
                                           {"index", "Faults_timestamp_index"},
                                           {"view", "FullView"}}));
    // Opening an existing file again changes nothing.
    FaultsStorage again{QDir(dir->path())};
    QCOMPARE(file().rows(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE "
                                        "'sqlite_%' ORDER BY name")),
             objects);
}

void tst_FaultsStorage::latestFaultOfEveryDevice()
{
    FaultsStorage storage{QDir(dir->path())};
    QVERIFY(storage.addFaults({fault(deviceA, at(12, 0), Fault::FaultCommunication),
                               fault(deviceB, at(12, 0), Fault::FaultDevice, 7)}));
    // A cleared fault is a row of its own with FaultNone. It must replace the 12:00 fault as the
    // latest one, not make the device vanish from the result.
    QVERIFY(storage.addFaults({fault(deviceA, at(12, 10), Fault::FaultNone)}));
    // Two rows of one device at its latest time are both returned.
    QVERIFY(storage.addFaults({fault(deviceB, at(12, 20), Fault::FaultAuth),
                               fault(deviceB, at(12, 20), Fault::FaultNoRouter)}));

    std::vector<Fault> latest = storage.loadLatest();
    // Sorted by device and then by code, because the two faults of device B share one time and
    // could not be told apart by it.
    std::sort(latest.begin(), latest.end(), [](const Fault &a, const Fault &b) {
        return std::tuple(a.byUid.toString(), int(a.errorCode))
               < std::tuple(b.byUid.toString(), int(b.errorCode));
    });
    COMPARE_FAULTS(latest, std::vector<Fault>({fault(deviceA, at(12, 10), Fault::FaultNone),
                                               fault(deviceB, at(12, 20), Fault::FaultNoRouter),
                                               fault(deviceB, at(12, 20), Fault::FaultAuth)}));

    // A second storage on the same file reads what the first wrote.
    FaultsStorage reader{QDir(dir->path())};
    QCOMPARE(reader.loadLatest().size(), size_t(3));
}

void tst_FaultsStorage::timesKeepWholeSeconds()
{
    FaultsStorage storage{QDir(dir->path())};
    // The half second is there to be lost: 12:00:03.500 is stored as 20250301120003 and loads as
    // 12:00:03.000.
    QVERIFY(storage.addFaults({fault(deviceA, at(12, 0, 3, 500), Fault::FaultDevice, 42)}));
    QCOMPARE(file().value(QStringLiteral("SELECT timestamp FROM Faults")).toLongLong(),
             20250301120003LL);
    COMPARE_FAULTS(storage.loadLatest(),
                   std::vector<Fault>({fault(deviceA, at(12, 0, 3), Fault::FaultDevice, 42)}));
}

void tst_FaultsStorage::entityRowsAreCreatedOnce()
{
    FaultsStorage storage{QDir(dir->path())};
    const std::optional<qint64> id = storage.getOrAddEntityId(deviceA);
    QVERIFY(id);
    // Asking twice must return the same id. The batch that follows names the device twice more and
    // must still leave a single row in Entities.
    QCOMPARE(storage.getOrAddEntityId(deviceA), id);
    QVERIFY(storage.addFaults({fault(deviceA, at(12, 0), Fault::FaultNone),
                               fault(deviceA, at(12, 1), Fault::FaultDevice)}));
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Entities")).toInt(), 1);
    // The uid is stored as its 16 raw bytes and not as text.
    QCOMPARE(file().value(QStringLiteral("SELECT uid FROM Entities")).toByteArray(),
             deviceA.toRfc4122());

    // A storage opened later finds the row instead of adding another.
    FaultsStorage later{QDir(dir->path())};
    // This storage has not handed out the id itself, so it has to look it up in the file. A second
    // row for the same uid would split the history of the device between two ids.
    QCOMPARE(later.getOrAddEntityId(deviceA), id);
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Entities")).toInt(), 1);
}

void tst_FaultsStorage::failedWriteKeepsNothing()
{
    FaultsStorage storage{QDir(dir->path())};
    // Makes the insert into Faults fail for detail 99 only, so the same storage can write other
    // faults later. The failure comes from inside the database, at the point where a new device
    // already needs its entity row.
    QVERIFY(file().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Faults "
                                       "WHEN NEW.error_detail = 99 BEGIN "
                                       "SELECT RAISE(ABORT, 'refused'); END")));
    // Has to be announced before the call that logs it. Qt Test also fails the test if the message
    // never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not execute sql"));
    QVERIFY(!storage.addFaults({fault(deviceA, at(12, 0), Fault::FaultDevice, 99)}));
    // An entity row left behind here would mean that the device and its fault are not written as
    // one unit.
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Entities")).toInt(), 0);
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Faults")).toInt(), 0);

    // The rolled-back entity id may now belong to another device; device A must
    // not keep it.
    QVERIFY(file().exec(QStringLiteral("DROP TRIGGER refuse")));
    // Device B goes first to claim the id freed by the rollback. If that id were 1 and the storage
    // still remembered 1 for device A, the next fault of A would be saved under B, and the
    // comparison below would find the wrong uid.
    QVERIFY(storage.addFaults({fault(deviceB, at(12, 1), Fault::FaultAuth)}));
    QVERIFY(storage.addFaults({fault(deviceA, at(12, 2), Fault::FaultDevice, 99)}));
    std::vector<Fault> latest = storage.loadLatest();
    std::sort(latest.begin(), latest.end(),
              [](const Fault &a, const Fault &b) { return a.time < b.time; });
    COMPARE_FAULTS(latest, std::vector<Fault>({fault(deviceB, at(12, 1), Fault::FaultAuth),
                                               fault(deviceA, at(12, 2), Fault::FaultDevice, 99)}));
}

// A row written by a newer program (or damaged) may hold a code this one does not know.
void tst_FaultsStorage::unknownStoredCodeIsADeviceFault()
{
    FaultsStorage storage{QDir(dir->path())};
    QVERIFY(storage.addFaults({fault(deviceA, at(12, 0), Fault::FaultCommunication, 4)}));
    // Replaces the known code behind the storage's back. Only the code is translated on loading:
    // 4242 becomes FaultDevice, while the detail 4 stays as stored.
    QVERIFY(file().exec(QStringLiteral("UPDATE Faults SET error_general = 4242")));
    COMPARE_FAULTS(storage.loadLatest(),
                   std::vector<Fault>({fault(deviceA, at(12, 0), Fault::FaultDevice, 4)}));
}

// Both ends of the window belong to it. A device's last fault before the start is moved to the
// start, so a caller knows the state from the first moment on.
void tst_FaultsStorage::window()
{
    FaultsStorage storage{QDir(dir->path())};
    // A: one fault long before the window, then one inside it and one at its end.
    // B: a fault exactly at the window's start. C: only after the window.
    QVERIFY(storage.addFaults({fault(deviceA, at(8, 0), Fault::FaultCommunication),
                               fault(deviceA, at(9, 0), Fault::FaultDevice),
                               fault(deviceA, at(10, 30), Fault::FaultNone),
                               fault(deviceA, at(11, 0), Fault::FaultPowerUsage),
                               fault(deviceB, at(10, 0), Fault::FaultAuth),
                               fault(deviceC, at(11, 30), Fault::FaultDevice)}));
    // An unknown uid is still a valid question: it gets an entry with an empty list, just like
    // device C, whose only fault comes after the window.
    const QUuid notStored = QUuid::createUuid();
    const History history
            = storage.loadFaults({deviceA, deviceB, deviceC, notStored}, at(10, 0), at(11, 0));

    // One entry for each uid asked for, including the two without faults, so callers can tell "no
    // faults" from "not asked".
    QCOMPARE(history.size(), 4);
    // The fault in effect at the start carries the start's time.
    COMPARE_FAULTS(history.value(deviceA),
                   std::vector<Fault>({fault(deviceA, at(10, 0), Fault::FaultDevice),
                                       fault(deviceA, at(10, 30), Fault::FaultNone),
                                       fault(deviceA, at(11, 0), Fault::FaultPowerUsage)}));
    // A fault exactly at the start appears once, not a second time as the fault in effect.
    COMPARE_FAULTS(history.value(deviceB),
                   std::vector<Fault>({fault(deviceB, at(10, 0), Fault::FaultAuth)}));
    QVERIFY(history.contains(deviceC));
    QVERIFY(history.value(deviceC).empty());
    QVERIFY(history.contains(notStored));
    QVERIFY(history.value(notStored).empty());

    // A device not asked for gets no entry.
    QVERIFY(!storage.loadFaults({deviceB}, at(10, 0), at(11, 0)).contains(deviceA));
}

// The read holds at most one fault past the limit, the faults in effect at the start
// counted: so a caller that refuses more than the limit knows it, and no more is read.
void tst_FaultsStorage::windowStopsPastItsLimit_data()
{
    // The expected count is the smaller of 7 and limit + 1, with -1 meaning no limit. Limit 6
    // reads 7 faults, which tells the caller that 6 was exceeded; limit 7 also reads 7, which
    // tells it that nothing is missing.
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("faults");

    // Three devices in effect at the start, and four faults of A after it: seven in all.
    QTest::addRow("no limit") << qint64(-1) << 7;
    QTest::addRow("above") << qint64(8) << 7;
    QTest::addRow("at the limit") << qint64(7) << 7;
    QTest::addRow("one below") << qint64(6) << 7;
    QTest::addRow("within the faults in effect") << qint64(1) << 2;
    QTest::addRow("zero") << qint64(0) << 1;
}

void tst_FaultsStorage::windowStopsPastItsLimit()
{
    QFETCH(qint64, limit);
    QFETCH(int, faults);
    FaultsStorage storage{QDir(dir->path())};
    // The three faults at 9:00 lie before the window and so become the faults in effect at 10:00.
    // They use up the limit first, which is why limit 1 gives 2 faults although none of the later
    // ones is reached.
    QVERIFY(storage.addFaults({fault(deviceA, at(9, 0), Fault::FaultCommunication),
                               fault(deviceB, at(9, 0), Fault::FaultDevice),
                               fault(deviceC, at(9, 0), Fault::FaultAuth),
                               fault(deviceA, at(10, 10), Fault::FaultNone),
                               fault(deviceA, at(10, 20), Fault::FaultDevice),
                               fault(deviceA, at(10, 30), Fault::FaultNone),
                               fault(deviceA, at(10, 40), Fault::FaultDevice)}));
    // Starts as false so that the check below passes only if the storage sets it. Stopping at the
    // limit is a successful read, not a failure.
    bool ok = false;
    const History history
            = storage.loadFaults({deviceA, deviceB, deviceC}, at(10, 0), at(11, 0), &ok, limit);
    QVERIFY(ok);
    // The limit applies to the devices together, so the count is summed over the whole hash.
    int read = 0;
    for (const std::vector<Fault> &each : history)
        read += int(each.size());
    QCOMPARE(read, faults);
    // What is read is the start of the history, in its order.
    if (read == 7) {
        COMPARE_FAULTS(history.value(deviceA),
                       std::vector<Fault>({fault(deviceA, at(10, 0), Fault::FaultCommunication),
                                           fault(deviceA, at(10, 10), Fault::FaultNone),
                                           fault(deviceA, at(10, 20), Fault::FaultDevice),
                                           fault(deviceA, at(10, 30), Fault::FaultNone),
                                           fault(deviceA, at(10, 40), Fault::FaultDevice)}));
    }
}

void tst_FaultsStorage::emptyUidList()
{
    FaultsStorage storage{QDir(dir->path())};
    QVERIFY(storage.addFaults({fault(deviceA, at(10, 0), Fault::FaultDevice)}));
    // An empty list means no devices, not all of them: the fault at 10:00 lies inside the window
    // and must still not be returned.
    QVERIFY(storage.loadFaults({}, at(9, 0), at(11, 0)).isEmpty());
}

void tst_FaultsStorage::repeatedAutumnHour()
{
    // 27 October 2024 in Europe/Berlin: the local hour from 02:00 to 03:00 happens twice,
    // first in summer time (00:00 to 01:00 UTC), then in winter time.
    const LocalZone berlin("Europe/Berlin");
    // Times are given in UTC, where they are unambiguous, and then turned into the local times the
    // storage is handed.
    const auto utc = [](int day, int hour, int minute) {
        return QDateTime(QDate(2024, 10, day), QTime(hour, minute), Qt::UTC).toLocalTime();
    };
    FaultsStorage storage{QDir(dir->path())};
    QVERIFY(storage.addFaults({fault(deviceA, utc(26, 23, 0), Fault::FaultCommunication)}));
    QVERIFY(storage.addFaults({fault(deviceA, utc(27, 0, 50), Fault::FaultDevice)})); // 02:50
    // The later fault has the smaller wall-clock time: 02:20 in winter time follows 02:50 in
    // summer time. Ordered by the decimal timestamp, 20241027022000 would come before
    // 20241027025000 and the wrong fault would be the latest.
    QVERIFY(storage.addFaults({fault(deviceA, utc(27, 1, 20), Fault::FaultNone)})); // 02:20

    COMPARE_FAULTS(storage.loadLatest(),
                   std::vector<Fault>({fault(deviceA, utc(27, 1, 20), Fault::FaultNone)}));
    // The window lasts an hour, yet both ends read 02:30 on the clock. Compared by wall-clock time
    // it would shrink to one moment and miss the faults at 02:50 and 02:20.
    const History history = storage.loadFaults({deviceA}, utc(27, 0, 30), utc(27, 1, 30));
    COMPARE_FAULTS(history.value(deviceA),
                   std::vector<Fault>({fault(deviceA, utc(27, 0, 30), Fault::FaultCommunication),
                                       fault(deviceA, utc(27, 0, 50), Fault::FaultDevice),
                                       fault(deviceA, utc(27, 1, 20), Fault::FaultNone)}));
}

// Files of the first layout: Entities, Faults with decimal times, the view, version 1.
static void writeVersion1File(const SqliteFile &db, bool withFaultsTable)
{
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE Entities (id INTEGER PRIMARY KEY,"
                                   " uid BLOB NOT NULL)")));
    // Leaving out Faults, and with it the view that reads from it, gives a file that claims
    // version 1 but cannot be upgraded.
    if (withFaultsTable) {
        QVERIFY(db.exec(QStringLiteral(
                "CREATE TABLE Faults (id INTEGER PRIMARY KEY, timestamp INTEGER NOT NULL,"
                " error_general INTEGER NOT NULL DEFAULT 0,"
                " error_detail INTEGER NOT NULL DEFAULT 0, entity_id INTEGER NOT NULL)")));
        QVERIFY(db.exec(QStringLiteral("CREATE VIEW FullView AS SELECT uid, timestamp,"
                                       " error_general, error_detail, entity_id FROM Faults"
                                       " LEFT JOIN Entities ON Entities.id == entity_id")));
    }
    // This number is what marks the file as the first layout; without it user_version would stay
    // at SQLite's default of 0.
    QVERIFY(db.exec(QStringLiteral("PRAGMA user_version = 1")));
}

void tst_FaultsStorage::upgradeGivesOlderRowsTheirInstant()
{
    const SqliteFile db = file();
    writeVersion1File(db, true);
    // The uid is written as a blob literal from its hex digits, so it matches the raw bytes the
    // storage looks for.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO Entities (id, uid) VALUES (1, X'%1')")
                            .arg(QString::fromLatin1(deviceA.toRfc4122().toHex()))));
    // The row has only the decimal local time, as the first layout knows no utc column. It stands
    // for at(10, 0).
    QVERIFY(db.exec(QStringLiteral("INSERT INTO Faults (timestamp, error_general, entity_id)"
                                   " VALUES (20250301100000, %1, 1)")
                            .arg(int(Fault::FaultDevice))));

    FaultsStorage storage{QDir(dir->path())};
    QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), 2);
    // The upgrade reads 20250301100000 as local time and stores its seconds since the epoch.
    QCOMPARE(db.value(QStringLiteral("SELECT utc FROM Faults")).toLongLong(),
             at(10, 0).toSecsSinceEpoch());
    // A row written after the upgrade must line up with the older one. Both fall inside the
    // window, so each keeps its own time and no fault is moved to the start.
    QVERIFY(storage.addFaults({fault(deviceA, at(10, 30), Fault::FaultNone)}));
    COMPARE_FAULTS(storage.loadFaults({deviceA}, at(9, 0), at(11, 0)).value(deviceA),
                   std::vector<Fault>({fault(deviceA, at(10, 0), Fault::FaultDevice),
                                       fault(deviceA, at(10, 30), Fault::FaultNone)}));
}

void tst_FaultsStorage::failedUpgradeRefusesFaults()
{
    const SqliteFile db = file();
    writeVersion1File(db, false); // the step that adds the UTC key finds no Faults table
    // The constructor does the upgrade and logs both messages, so they have to be announced before
    // the storage is created.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not (prepare|execute) sql"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be upgraded: step 1 to 2"));
    FaultsStorage storage{QDir(dir->path())};
    // The version must not advance when a step fails, or the file would pass for the new layout
    // without having it.
    QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Faults refused"));
    // Refusing comes before anything is written: not even the entity row for the device may
    // appear.
    QVERIFY(!storage.addFaults({fault(deviceA, at(10, 0), Fault::FaultDevice)}));
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM Entities")).toInt(), 0);
}

// Each row holds the SQL of a view that replaces FullView. SQLite's json() raises an error on
// malformed text, so the first view cannot be read at all, while the second yields the rows of
// entity 1 and fails on higher ids.
void tst_FaultsStorage::unreadableFaultsAreReported_data()
{
    QTest::addColumn<QString>("view");
    // The view every reader goes through can no longer be read.
    QTest::addRow("every row") << QStringLiteral("CREATE VIEW FullView AS SELECT * FROM Faults"
                                                 " WHERE json('not json') IS NOT NULL");
    // Past the first device: the read fails once it has begun, and what it read before is
    // no whole answer.
    QTest::addRow("the rows of later devices")
            << QStringLiteral("CREATE VIEW FullView AS SELECT uid, timestamp,"
                              " CASE WHEN entity_id > 1 THEN json('not json')"
                              " ELSE error_general END AS error_general,"
                              " error_detail, entity_id, utc, Faults.id AS fault_id"
                              " FROM Faults LEFT JOIN Entities ON Entities.id == entity_id");
}

void tst_FaultsStorage::unreadableFaultsAreReported()
{
    QFETCH(QString, view);
    FaultsStorage storage{QDir(dir->path())};
    // Written in separate calls to fix the order of the entity ids: device A comes first and gets
    // id 1, so the second view can still read A but fails on B and C.
    QVERIFY(storage.addFaults({fault(deviceA, at(12, 0), Fault::FaultCommunication)}));
    QVERIFY(storage.addFaults({fault(deviceB, at(12, 1), Fault::FaultDevice)}));
    QVERIFY(storage.addFaults({fault(deviceC, at(12, 2), Fault::FaultAuth)}));
    bool ok = false;
    // Shows that the same calls succeed with the proper view, so the failures below can only come
    // from the replaced one. It also leaves ok at true, which the next loadLatest() has to reset.
    QCOMPARE(storage.loadLatest(&ok).size(), size_t(3));
    QVERIFY(ok);
    QCOMPARE(storage.loadFaults({deviceA, deviceB, deviceC}, at(11, 0), at(13, 0), &ok).size(), 3);
    QVERIFY(ok);
    // The view is swapped while the storage stays open, so the error turns up in a read and not
    // during construction.
    QVERIFY(file().exec(QStringLiteral("DROP VIEW FullView")));
    QVERIFY(file().exec(view));
    const std::vector<Fault> latest = storage.loadLatest(&ok);
    QVERIFY2(!ok, qPrintable(describe(latest)));
    // Rows read before the error are dropped. A partial list would look like a complete answer in
    // which the remaining devices have no faults.
    QVERIFY(latest.empty());
    QVERIFY(storage.loadFaults({deviceA, deviceB, deviceC}, at(11, 0), at(13, 0), &ok).isEmpty());
    QVERIFY(!ok);
}

TARVIK_TEST_MAIN(tst_FaultsStorage)
#include "tst_faultsstorage.moc"
