// Storage classes called from pool threads, as the API handlers call them: each thread
// works through a connection of its own, which must behave like the constructing
// thread's one from its first statement on, and must survive the storage object going
// away under a statement that is still running.
#include "storage/blueprintstorage.h"
#include "storage/modbusmappingstorage.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;
using Model::ActionBlueprint;
using Model::ModbusMapping;
using Model::NodeInstance;

namespace {

const QUuid blueprintUid{u"{b1b1b1b1-7777-4333-8444-555555555555}"_s};

ActionBlueprint blueprintWithNodes(const QStringList &nodeUids)
{
    ActionBlueprint blueprint(u"Lobby"_s, blueprintUid);
    for (const QString &uid : nodeUids) {
        NodeInstance node(QUuid(uid), u"flowcontrol/gate"_s);
        node.inputs.emplace_back(u"in"_s);
        node.outputs.emplace_back(u"out"_s);
        node.properties.emplace_back(node.uid, u"level"_s);
        blueprint.nodes.push_back(node);
    }
    return blueprint;
}

ModbusMapping mappingOfZones(const QList<quint16> &addresses)
{
    ModbusMapping mapping;
    for (quint16 address : addresses)
        mapping.items.emplace_back(address, ModbusMapping::ZoneItem(QUuid::createUuidV5(
                                                    QUuid(), QString::number(address))));
    return mapping;
}

QList<quint16> addressesOf(const ModbusMapping &mapping)
{
    QList<quint16> addresses;
    for (const auto &item : mapping.items)
        addresses << item.address;
    return addresses;
}

} // namespace

class tst_StorageThreads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void blueprintChangeFromFreshThread();
    void modbusSaveFromFreshThread();
    void storageDestroyedUnderRunningQuery();

private:
    // Runs `work` on a thread that has never touched any client, and returns its result.
    template<typename Work>
    static auto onFreshThread(Work work)
    {
        QThreadPool pool;
        auto future = QtConcurrent::run(&pool, work);
        auto result = future.result();
        pool.waitForDone();
        return result;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DbManager> m_db;
};

void tst_StorageThreads::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<DbManager>(QDir(m_dir->path()), u"storage"_s, DbManager::Wal);
}

void tst_StorageThreads::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void tst_StorageThreads::blueprintChangeFromFreshThread()
{
    BlueprintStorage storage(m_db.get());
    QVERIFY(storage.add(blueprintWithNodes({u"{c1c1c1c1-7777-4333-8444-555555555555}"_s,
                                            u"{c2c2c2c2-7777-4333-8444-555555555555}"_s})));

    // The change opens its group before its first statement on that thread: the removal
    // in it must still take the old nodes and their rows along.
    const ActionBlueprint changed
            = blueprintWithNodes({u"{c3c3c3c3-7777-4333-8444-555555555555}"_s});
    QVERIFY(onFreshThread([&] { return storage.change(changed); }));

    const std::vector<ActionBlueprint> loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    QCOMPARE(loaded.front().nodes.size(), size_t(1));
    QCOMPARE(loaded.front().nodes.front().uid, changed.nodes.front().uid);
    for (const QString &table : {u"NodeInstances"_s, u"NodeInputInstances"_s,
                                 u"NodeOutputInstances"_s, u"NodePropertyInstances"_s})
        QCOMPARE(StorageTest::count(storage.client(), table), 1);
}

void tst_StorageThreads::modbusSaveFromFreshThread()
{
    ModbusMappingStorage storage(m_db.get());
    QVERIFY(storage.save(mappingOfZones({10, 11, 12})));

    // Replacing a stored map deletes its rows and relies on the cascade to clear the
    // zone rows, whose mapping ids come back with the new rows.
    QVERIFY(onFreshThread([&] { return storage.save(mappingOfZones({20, 21})); }));
    QCOMPARE(addressesOf(storage.load()), (QList<quint16>{20, 21}));
    QCOMPARE(StorageTest::count(storage.client(), u"ModbusMappingZone"_s), 2);
}

void tst_StorageThreads::storageDestroyedUnderRunningQuery()
{
    auto storage = std::make_unique<BlueprintStorage>(m_db.get());
    constexpr int nodes = 20;
    QStringList uids;
    for (int i = 0; i < nodes; ++i)
        uids << QUuid::createUuidV5(QUuid(), QString::number(i)).toString();
    QVERIFY(storage->add(blueprintWithNodes(uids)));
    const qsizetype before = QSqlDatabase::connectionNames().size();

    QThreadPool pool;
    QSemaphore firstRowRead;
    QSemaphore storageGone;
    DbManager::Client *client = &storage->client();
    // The task touches nothing of the storage once its statement runs: what must hold is
    // the connection it runs on.
    auto reading = QtConcurrent::run(&pool, [client, &firstRowRead, &storageGone] {
        int rows = 0;
        const bool ok = client->exec(u"SELECT uid FROM NodeInstances"_s, [&](QSqlQuery &query) {
            while (query.next()) {
                if (++rows == 1) {
                    firstRowRead.release();
                    storageGone.acquire();
                }
            }
        });
        return ok ? rows : -1;
    });

    firstRowRead.acquire();
    storage.reset();
    storageGone.release();
    QCOMPARE(reading.result(), nodes);
    // The reading thread closed its own connection as its statement ended; the storage's
    // own connection went with the storage.
    QCOMPARE(QSqlDatabase::connectionNames().size(), before - 1);
    pool.waitForDone();
}

TARVIK_TEST_MAIN(tst_StorageThreads)
#include "tst_storagethreads.moc"
