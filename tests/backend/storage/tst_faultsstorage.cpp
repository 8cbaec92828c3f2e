#include "storage/faultsstorage.h"

#include "sqlitefile.h"
#include "tarviktest.h"

#include <QTemporaryDir>

#include <memory>

using Fault = Model::Fault;
using History = QHash<QUuid, std::vector<Fault>>;

namespace {

const QUuid deviceA = QUuid::fromString(QStringLiteral("{0a000000-0000-0000-0000-00000000000a}"));
const QUuid deviceB = QUuid::fromString(QStringLiteral("{0b000000-0000-0000-0000-00000000000b}"));
const QUuid deviceC = QUuid::fromString(QStringLiteral("{0c000000-0000-0000-0000-00000000000c}"));

QDateTime at(int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 3, 1), QTime(hour, minute, second, ms));
}

Fault fault(const QUuid &uid, const QDateTime &time, Fault::GeneralFault code, int detail = 0)
{
    return Fault(uid, time, code, detail);
}

// Faults compare by codes only; the history checks every field.
bool same(const std::vector<Fault> &actual, const std::vector<Fault> &expected)
{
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
    for (const Fault &f : faults)
        parts.append(QStringLiteral("%1@%2:%3/%4")
                             .arg(f.byUid.toString(), f.time.toString(Qt::ISODateWithMs))
                             .arg(int(f.errorCode))
                             .arg(f.detailCode));
    return parts.join(QStringLiteral(", "));
}

} // namespace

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
    void window();
    void emptyUidList();

private:
    SqliteFile file() const { return SqliteFile(dir->filePath(QStringLiteral("faults.sqlite"))); }

    std::unique_ptr<QTemporaryDir> dir;
};

void tst_FaultsStorage::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void tst_FaultsStorage::newDatabaseLayout()
{
    FaultsStorage storage{QDir(dir->path())};
    const SqliteFile db = file();
    QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    const QList<QVariantList> objects = db.rows(QStringLiteral(
            "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"));
    QCOMPARE(objects, QList<QVariantList>({{"table", "Entities"},
                                           {"table", "Faults"},
                                           {"index", "Faults_entity_id_timestamp_index"},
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
    QVERIFY(storage.addFaults({fault(deviceA, at(12, 10), Fault::FaultNone)}));
    // Two rows of one device at its latest time are both returned.
    QVERIFY(storage.addFaults({fault(deviceB, at(12, 20), Fault::FaultAuth),
                               fault(deviceB, at(12, 20), Fault::FaultNoRouter)}));

    std::vector<Fault> latest = storage.loadLatest();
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
    QCOMPARE(storage.getOrAddEntityId(deviceA), id);
    QVERIFY(storage.addFaults({fault(deviceA, at(12, 0), Fault::FaultNone),
                               fault(deviceA, at(12, 1), Fault::FaultDevice)}));
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Entities")).toInt(), 1);
    QCOMPARE(file().value(QStringLiteral("SELECT uid FROM Entities")).toByteArray(),
             deviceA.toRfc4122());

    // A storage opened later finds the row instead of adding another.
    FaultsStorage later{QDir(dir->path())};
    QCOMPARE(later.getOrAddEntityId(deviceA), id);
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Entities")).toInt(), 1);
}

void tst_FaultsStorage::failedWriteKeepsNothing()
{
    FaultsStorage storage{QDir(dir->path())};
    QVERIFY(file().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Faults "
                                       "WHEN NEW.error_detail = 99 BEGIN "
                                       "SELECT RAISE(ABORT, 'refused'); END")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not execute sql"));
    QVERIFY(!storage.addFaults({fault(deviceA, at(12, 0), Fault::FaultDevice, 99)}));
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Entities")).toInt(), 0);
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Faults")).toInt(), 0);

    // The rolled-back entity id may now belong to another device; device A must
    // not keep it.
    QVERIFY(file().exec(QStringLiteral("DROP TRIGGER refuse")));
    QVERIFY(storage.addFaults({fault(deviceB, at(12, 1), Fault::FaultAuth)}));
    QVERIFY(storage.addFaults({fault(deviceA, at(12, 2), Fault::FaultDevice, 99)}));
    std::vector<Fault> latest = storage.loadLatest();
    std::sort(latest.begin(), latest.end(),
              [](const Fault &a, const Fault &b) { return a.time < b.time; });
    COMPARE_FAULTS(latest, std::vector<Fault>({fault(deviceB, at(12, 1), Fault::FaultAuth),
                                               fault(deviceA, at(12, 2), Fault::FaultDevice, 99)}));
}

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
    const QUuid notStored = QUuid::createUuid();
    const History history
            = storage.loadFaults({deviceA, deviceB, deviceC, notStored}, at(10, 0), at(11, 0));

    QCOMPARE(history.size(), 4);
    // The fault in effect at the start carries the start's time.
    COMPARE_FAULTS(history.value(deviceA),
                   std::vector<Fault>({fault(deviceA, at(10, 0), Fault::FaultDevice),
                                       fault(deviceA, at(10, 30), Fault::FaultNone),
                                       fault(deviceA, at(11, 0), Fault::FaultPowerUsage)}));
    COMPARE_FAULTS(history.value(deviceB),
                   std::vector<Fault>({fault(deviceB, at(10, 0), Fault::FaultAuth)}));
    QVERIFY(history.contains(deviceC));
    QVERIFY(history.value(deviceC).empty());
    QVERIFY(history.contains(notStored));
    QVERIFY(history.value(notStored).empty());

    // A device not asked for gets no entry.
    QVERIFY(!storage.loadFaults({deviceB}, at(10, 0), at(11, 0)).contains(deviceA));
}

void tst_FaultsStorage::emptyUidList()
{
    FaultsStorage storage{QDir(dir->path())};
    QVERIFY(storage.addFaults({fault(deviceA, at(10, 0), Fault::FaultDevice)}));
    QVERIFY(storage.loadFaults({}, at(9, 0), at(11, 0)).isEmpty());
}

TARVIK_TEST_MAIN(tst_FaultsStorage)
#include "tst_faultsstorage.moc"
