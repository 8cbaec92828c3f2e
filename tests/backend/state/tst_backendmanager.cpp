/*
 * Runs a real server root against temporary folders and checks what its users rely on:
 * translations, signal layout, log lines, API results, stored data and the journal. Tests that
 * need a running instance build it in its own thread, call its state object from the test thread
 * or from short-lived workers, and receive snapshots back through queued signals. Because of that,
 * a change is checked either at once through a result or a controller, or by spinning the event
 * loop until the snapshot arrives. Restarts reuse the same folder, and the earlier instance must
 * be stopped before the next one opens it.
 */
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "storage/heartbeatdatabase.h"
#include "storage/systemlogdatabase.h"

#include "devices/device.h"
#include "devices/hostdevicescontroller.h"
#include "hardware/host_devices/packetdata.h"
#include "messagecapture.h"
#include "statetestutils.h"
#include "tarviktest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QThread>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// One server instance in a thread of its own, as the client's embedded-server host runs
// it: the root is built, used and destroyed in that thread.
class ServerThread : public QThread
{
public:
    // Only stores the folder. Nothing is built until begin(), so a test can put files into the
    // folder first.
    explicit ServerThread(QString folder)
        : m_folder(std::move(folder))
    { }

    // Stops here because run() uses the semaphore and the root pointer, and a QThread must not be
    // destroyed while it still runs.
    ~ServerThread() override { stop(); }

    // Null when the root could not be built.
    BackendManager *begin()
    {
        // Starts the thread and blocks until run() has set the pointer and released the semaphore.
        // The pointer is written before the release, so it can be read here without a lock. It
        // stays valid only until stop().
        start();
        m_ready.acquire();
        return m_root;
    }

    void stop()
    {
        // Ends the event loop in run() and waits until the root on that thread's stack is
        // destroyed. A second call does no harm: tests stop explicitly when they must check what
        // is left afterwards, and the destructor then finds a finished thread.
        quit();
        wait();
    }

protected:
    void run() override
    {
        {
            // The root lives on this thread's stack, so the objects it creates while being built
            // belong to this thread, and queued calls to them run inside exec() below.
            BackendManager root(BackendManager::EmbeddedRunMode, m_folder, 0);
            m_root = &root;
            m_ready.release();
            exec();
            // Cleared before the root goes out of scope, so the member does not keep pointing at a
            // destroyed object.
            m_root = nullptr;
        }
    }

private:
    const QString m_folder;
    QSemaphore m_ready;
    BackendManager *m_root = nullptr;
};

// Runs `work` in a thread of its own that ends afterwards, as the API's request handlers
// run on workers: the database connections that thread opened close as it ends.
template<typename Work>
auto onWorker(Work work)
{
    // The result type must be default-constructible and not void, since it is created here and
    // assigned inside the thread.
    decltype(work()) result;
    // Capturing by reference is sound because wait() keeps this frame alive until the work has
    // ended. The calling thread is blocked meanwhile, so snapshots queued to it are delivered only
    // later, when its event loop runs.
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
    thread->start();
    thread->wait();
    return result;
}

// Returns the journal's texts in the given locale, in the order the journal gives them.
QStringList journalTexts(BackendManager &root, const QString &locale = u"ru_RU"_s)
{
    // Without this wait, an entry still on its way to the database would be missing from the list.
    root.journal().waitForWrites();
    QStringList texts;
    // The range ends a day ahead, so entries stamped at this very moment are not cut off at its
    // edge.
    for (const Model::LogEntry &entry :
         root.journal().get(locale, QDateTime::fromMSecsSinceEpoch(0),
                            QDateTime::currentDateTime().addDays(1)))
        texts.append(entry.action);
    return texts;
}

// Gives a null string for a result without an error, so a test that expects a code fails in the
// comparison instead of dereferencing a missing error.
QString errorCode(const Model::Result &result)
{
    return result.error() ? result.error()->code : QString();
}

// The uid is left as the model sets it, as for a zone still to be added. A test that needs a
// certain uid sets it afterwards.
Model::Zone zoneOn(const QUuid &part, const QString &name)
{
    Model::Zone zone;
    zone.partUid = part;
    zone.name = name;
    return zone;
}

// These must equal the uids in the legacy project text from the test utilities, as the take-over
// tests compare them with the keys the server loads.
const QUuid legacyPart = QUuid::fromString(u"{10000000-0000-0000-0000-000000000001}"_s);
const QUuid legacyZone = QUuid::fromString(u"{20000000-0000-0000-0000-000000000002}"_s);

// A legacy project of one part with one zone, and legacy settings, in the instance's
// backend folder; `extra` goes inside the shop element.
void writeLegacyProject(const QString &folder, const QString &extra = {})
{
    // Must run before the instance starts, since the files are taken over during start-up. A
    // failed QVERIFY here returns only from this helper, not from the calling test. Both files are
    // flushed and closed when the helper returns, before any server reads them.
    QVERIFY(QDir().mkpath(folder + u"/backend"_s));
    QFile shop(folder + u"/backend/shop.xml"_s);
    QVERIFY(shop.open(QIODevice::WriteOnly));
    shop.write(StateTest::legacyShopXml(extra));
    QFile settings(folder + u"/backend/settings.xml"_s);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(StateTest::legacySettingsXml());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. Tests share neither an instance nor a folder, so each can be run alone.
class tst_BackendManager : public QObject
{
    Q_OBJECT

private slots:
    void translate_data();
    void translate();
    void dataFolderIsCleaned();
    void metaTypes();
    void stateSignalOrder();
    void messageHandlerLines_data();
    void messageHandlerLines();
    void instanceLifecycle();
    void checkedOperations();
    void gatewaysLoadWithoutTheServerAssembly();
    void legacyProjectTakenOverOnce();
    void legacyProjectWithButtonsTakenOverWhole();
};

void tst_BackendManager::translate_data()
{
    // The rows cover several catalogues behind one call, and the cases with no match, where the
    // source text comes back unchanged. The %1 placeholder must survive translation because it is
    // filled in later.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::addRow("server text, source language")
            << u"ru_RU"_s << QByteArray("SystemMessage") << u"Удалены зоны [%1]"_s
            << u"Удалены зоны [%1]"_s;
    QTest::addRow("server text, English") << u"en_GB"_s << QByteArray("SystemMessage")
                                          << u"Удалены зоны [%1]"_s << u"Zones removed [%1]"_s;
    QTest::addRow("zone name pattern")
            << u"en_GB"_s << QByteArray("QObject") << u"Зона %1"_s << u"Zone %1"_s;
    QTest::addRow("model library's catalogue")
            << u"en_GB"_s << QByteArray("BackendState") << u"Подцех с uid %1 не найден"_s
            << u"The object with uid %1 was not found"_s;
    QTest::addRow("conversion library's catalogue")
            << u"en_GB"_s << QByteArray("Faults") << u"Нормальная работа"_s
            << u"Normal operation"_s;
    // The same text has an English translation under en_GB, yet en_US gets the source text: a
    // locale must match in full, not just by its language.
    QTest::addRow("no fallback by language") << u"en_US"_s << QByteArray("SystemMessage")
                                             << u"Удалены зоны [%1]"_s << u"Удалены зоны [%1]"_s;
    QTest::addRow("text without translation") << u"en_GB"_s << QByteArray("SystemMessage")
                                              << u"Нет такого текста"_s << u"Нет такого текста"_s;
    // This text is translated under QObject in a row above, so getting it back unchanged shows
    // that the context takes part in the lookup.
    QTest::addRow("wrong context")
            << u"en_GB"_s << QByteArray("Faults") << u"Зона %1"_s << u"Зона %1"_s;
}

void tst_BackendManager::translate()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, context);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    // Declared before the root, so the folder is removed only after the root that has files in it
    // is destroyed.
    QTemporaryDir dir;
    BackendManager root(BackendManager::EmbeddedRunMode, dir.path(), 0);
    QCOMPARE(root.translate(locale, context.constData(), source.toUtf8().constData()), expected);
}

void tst_BackendManager::dataFolderIsCleaned()
{
    QTemporaryDir dir;
    // The path steps through a folder that does not exist. It must be reduced to \"x/\" before
    // anything is created, keeping the trailing slash that the file checks below rely on when they
    // append names.
    BackendManager root(BackendManager::EmbeddedRunMode, dir.filePath(u"inst/../x/"_s), 0);
    const QString folder = dir.filePath(u"x/"_s);
    QCOMPARE(root.dataFolder(), folder);
    for (const QString &file :
         {u"backend/heartbeat.sqlite"_s, u"backend/storage.sqlite"_s, u"db/systemlog.sqlite"_s,
          u"db/statistics.sqlite"_s, u"db/users.sqlite"_s})
        QVERIFY2(QFile::exists(folder + file), qPrintable(file));
    // Had the folders been created from the raw path, \"inst\" would exist now.
    QVERIFY(!QFile::exists(dir.filePath(u"inst"_s)));
}

void tst_BackendManager::metaTypes()
{
    // Called twice to show that repeated registration is harmless.
    registerBackendMetaTypes();
    registerBackendMetaTypes();
    // An alias: the name must resolve to the very same type as PacketData, not to a second one.
    const QMetaType wireless = QMetaType::fromName("WirelessData");
    QVERIFY(wireless.isValid());
    QCOMPARE(wireless, QMetaType::fromType<PacketData>());
    // Lookup by name needs the exact registered spelling, so the template names have no space
    // after the comma. An unknown name gives an invalid type.
    for (const char *name :
         {"Model::ButtonState", "QList<Model::ButtonState>", "QHash<QUuid,Model::ButtonState>",
          "Model::Settings", "Model::Shop", "std::vector<QByteArray>", "Model::DeviceDescriptor",
          "QHash<QUuid,Model::DeviceMode>", "std::vector<Model::DeviceState>",
          "Model::IndicatorState", "QHash<QUuid,Model::ActionBlueprint>",
          "QHash<QUuid,Model::ShopPart>", "QHash<QUuid,Model::Zone>",
          "QHash<QUuid,Model::IndicatorState>", "QHash<QUuid,Model::ZoneState>",
          "std::vector<Model::ScheduleDay>", "std::vector<Model::NodeDescription>",
          "Radio::RadioType", "PacketData"})
        QVERIFY2(QMetaType::fromName(name).isValid(), name);
}

void tst_BackendManager::stateSignalOrder()
{
    // Receivers in other threads find the snapshot signals by these indices.
    const QMetaObject &meta = BackendState::staticMetaObject;
    // Skips the methods inherited from QObject, so the indices below count from the class's own
    // first method.
    const int offset = meta.methodOffset();
    // Adding, removing or moving a signal shifts the ones after it. The checks pin both ends, 0
    // and 19, and two places between, so most such shifts show up here.
    QCOMPARE(meta.methodCount() - offset, 20);
    QCOMPARE(QMetaMethod::fromSignal(&BackendState::shopChanged).methodIndex() - offset, 0);
    QCOMPARE(QMetaMethod::fromSignal(&BackendState::schedulesChanged).methodIndex() - offset, 12);
    QCOMPARE(QMetaMethod::fromSignal(&BackendState::routerDevicesChanged).methodIndex() - offset,
             17);
    QCOMPARE(QMetaMethod::fromSignal(&BackendState::zoneStatesChanged).methodIndex() - offset, 19);
    // Every own method must be a signal, with parameters known to the meta-type system: a queued
    // connection has to copy the arguments to pass them to another thread.
    for (int i = offset; i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Signal);
        for (int p = 0; p < method.parameterCount(); ++p)
            QVERIFY2(method.parameterMetaType(p).isValid(), method.methodSignature());
    }
}

void tst_BackendManager::messageHandlerLines_data()
{
    // The type travels as an int and is cast back in the test. The expected text starts after the
    // time stamp, which is matched separately.
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QString>("expected");
    QTest::addRow("warning without function")
            << int(QtWarningMsg) << QByteArray() << u"[W] careful\n"_s;
    QTest::addRow("warning with function")
            << int(QtWarningMsg) << QByteArray("void f()") << u"[W] void f():\ncareful\n"_s;
    // A warning or critical message puts the function on the first line and the text on the next,
    // while a debug message leaves the function out even when it is known.
    QTest::addRow("debug keeps one line")
            << int(QtDebugMsg) << QByteArray("void f()") << u"[D] careful\n"_s;
    QTest::addRow("info") << int(QtInfoMsg) << QByteArray() << u"[I] careful\n"_s;
    QTest::addRow("critical") << int(QtCriticalMsg) << QByteArray("g") << u"[C] g:\ncareful\n"_s;
}

void tst_BackendManager::messageHandlerLines()
{
    QFETCH(int, type);
    QFETCH(QByteArray, function);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.txt"_s);
    // The handler writes to the process's standard output: point it at a file meanwhile.
    std::fflush(stdout);
    // Keeps a second descriptor for the real output, so it can be put back after freopen. The
    // flush before it sends text already buffered to the real output and not into the file.
    const int saved = ::dup(STDOUT_FILENO);
    QVERIFY(std::freopen(QFile::encodeName(path).constData(), "w", stdout));
    // The context keeps only the pointers, so the function's bytes must outlive the call. An empty
    // row value stands for a null function name.
    const QMessageLogContext context(
            "file.cpp", 1, function.isEmpty() ? nullptr : function.constData(), "default");
    backendMessageHandler(QtMsgType(type), context, u"careful"_s);
    // Must come before the descriptor is restored. Otherwise the buffered line would go to the
    // real output and the file would stay empty.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // Checked only after the output is restored, so failure reports reach the real output.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString line = QString::fromLocal8Bit(file.readAll());
    const QRegularExpression stamp(
            u"^\\[\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]"_s);
    QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
    // The stamp takes 25 characters: two brackets, 10 for the date, a space, 8 for the time, and a
    // dot with 3 digits. The rest starts at the level mark, such as \"[W]\".
    QCOMPARE(line.mid(25), expected);
}

void tst_BackendManager::instanceLifecycle()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"instance"_s);
    ServerThread server(folder);
    BackendManager *root = server.begin();
    QVERIFY(root);
    for (const QString &file :
         {u"backend/heartbeat.sqlite"_s, u"backend/storage.sqlite"_s, u"db/systemlog.sqlite"_s})
        QVERIFY2(QFile::exists(folder + u'/' + file), qPrintable(file));
    // A fresh instance must log its start exactly once.
    const QStringList started = journalTexts(*root).filter(u"Система"_s);
    QVERIFY2(started.size() == 1, qPrintable(journalTexts(*root).join(u"; "_s)));
    QVERIFY2(QRegularExpression(
                     u"^Система запущена в '\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d'$"_s)
                     .match(started.first())
                     .hasMatch(),
             qPrintable(started.first()));
    // The same entry read in another locale comes out translated, so its text is made for the
    // reader's locale.
    QCOMPARE(journalTexts(*root, u"en_GB"_s).filter(QRegularExpression(u"^System started on '"_s)).size(), 1);

    // Snapshots arrive from the instance's thread.
    BackendState &state = root->state();
    // Written only by the lambdas below. Their context object lives in the test thread, so they
    // run there, and only while its event loop spins, as in the QTRY macros. That is why these
    // need no lock.
    QHash<QUuid, Model::Zone> zonesSnapshot;
    QHash<QUuid, Model::ZoneState> statesSnapshot;
    QHash<QUuid, Model::ShopPart> partsSnapshot;
    int zoneSnapshots = 0;
    // The receiver goes before the snapshots, and with it the snapshots still queued when
    // the test ends: none may arrive in a later test, where these variables are gone.
    QObject snapshots;
    connect(&state, &BackendState::zonesChanged, &snapshots, [&](const auto &zones) {
        zonesSnapshot = zones;
        ++zoneSnapshots;
    });
    connect(&state, &BackendState::zoneStatesChanged, &snapshots,
            [&](const auto &states) { statesSnapshot = states; });
    connect(&state, &BackendState::shopPartsChanged, &snapshots,
            [&](const auto &parts) { partsSnapshot = parts; });

    // Calls from a worker, so the change is made in neither the instance's thread nor the test's.
    const std::vector<Model::Result> partResults
            = onWorker([&] { return state.apiAddShopParts({Model::ShopPart({}, u"Цех"_s)}); });
    QCOMPARE(partResults.size(), size_t(1));
    QCOMPARE(partResults.front().key(), QByteArray("added/uid"));
    const QUuid part = QUuid::fromString(partResults.front().value().toString());
    QTRY_COMPARE(partsSnapshot.keys(), QList<QUuid>{part});

    // Results come in input order, one per zone, and a refused zone does not stop the next. Here
    // the first has no name, the second names a part that does not exist, and the third is
    // ordinary.
    const std::vector<Model::Result> zoneResults = onWorker([&] {
        return state.apiAddZones({zoneOn(part, {}), zoneOn(QUuid::createUuid(), u"Нигде"_s),
                                  zoneOn(part, u"Склад"_s)});
    });
    QCOMPARE(zoneResults.size(), size_t(3));
    QCOMPARE(zoneResults[0].key(), QByteArray("added/uid"));
    QCOMPARE(errorCode(zoneResults[1]), u"shop_part_not_found"_s);
    QCOMPARE(zoneResults[2].key(), QByteArray("added/uid"));
    const QUuid unnamed = QUuid::fromString(zoneResults[0].value().toString());
    const QUuid store = QUuid::fromString(zoneResults[2].value().toString());
    // A zone added without a name gets a numbered one.
    QCOMPARE(state.zonesController().zone(unnamed)->name, u"Зона 01"_s);
    // Two and not three: the refused zone must not reach the snapshot.
    QTRY_COMPARE(zonesSnapshot.size(), 2);

    Model::ZoneState coloured(store);
    coloured.color = u"#ff8800"_s;
    state.zonesController().setZoneState({coloured});
    QTRY_COMPARE(statesSnapshot.value(store), coloured);

    const Model::ImageItem::Image image(QByteArray("picture of the store"), u"png"_s);
    // The image is identified by the SHA-256 of its bytes. The zone's shape holds that hash as hex
    // text, while the image lookup takes the raw bytes.
    const QByteArray hash = QCryptographicHash::hash(image.data, QCryptographicHash::Sha256);
    Model::Zone pictured = *state.zonesController().zone(store);
    pictured.shape = Model::ZoneShape::Image;
    pictured.shapeParams.insert(u"hash"_s, QString::fromLatin1(hash.toHex()));
    QCOMPARE(onWorker([&] { return state.zonesController().setZoneImage(pictured, image); }),
             ChangeResult::Done);
    QCOMPARE(onWorker([&] { return state.zonesController().zoneImage(hash); }),
             std::optional(image));
    QTRY_COMPARE(zonesSnapshot.value(store).shape, Model::ZoneShape::Image);

    // Remembered so that only the entries written by the removal are compared below.
    const int entriesBefore = journalTexts(*root).size();
    // Only the uid is given. The journal entry below still names the part, so the name comes from
    // the stored part.
    const std::vector<Model::Result> removed
            = onWorker([&] { return state.apiRemoveShopParts({Model::ShopPart(part, {})}); });
    QCOMPARE(removed.size(), size_t(1));
    QCOMPARE(removed.front(), Model::Result::deleted(part));
    // The zones go in the instance's thread, which hears of the removal through its loop.
    QTRY_VERIFY(state.zonesController().zones().isEmpty());
    QTRY_VERIFY(zonesSnapshot.isEmpty() && statesSnapshot.isEmpty() && partsSnapshot.isEmpty());
    // Read after the zones are gone, when the second entry has its cause behind it. The part's
    // entry comes first, and the two zone names may come in either order.
    const QStringList entries = journalTexts(*root).mid(entriesBefore);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0], u"Удален объект 'Цех'"_s);
    QVERIFY(entries[1] == u"Удалены зоны [Зона 01, Склад]"_s
            || entries[1] == u"Удалены зоны [Склад, Зона 01]"_s);
    // With the zone that used it removed, the image must be gone from storage as well.
    QCOMPARE(onWorker([&] { return state.zonesController().zoneImage(hash); }), std::nullopt);
    QVERIFY(zoneSnapshots >= 1);

    // A part that outlives the restarts.
    const QUuid kept = QUuid::fromString(
            onWorker([&] { return state.apiAddShopParts({Model::ShopPart({}, u"Навсегда"_s)}); })
                    .front()
                    .value()
                    .toString());
    // From here on, root and state refer to a destroyed instance and must not be used.
    server.stop();
    // Every connection the instance opened, in whichever thread, is closed with it.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());

    for (int round = 0; round < 10; ++round) {
        ServerThread again(folder);
        BackendManager *restarted = again.begin();
        QVERIFY(restarted);
        QCOMPARE(restarted->state().shopPartsController().parts().keys(), QList<QUuid>{kept});
        QCOMPARE(restarted->state().zonesController().zones().size(), 0);
        const QStringList texts = journalTexts(*restarted);
        // The journal survives restarts: one entry from the first instance plus one for each
        // restart so far, so 2 in round 0 and 11 in round 9.
        QCOMPARE(texts.filter(QRegularExpression(u"^Система запущена"_s)).size(), round + 2);
        // Stopped by hand, as the destructor would act only at the end of the round, after the
        // connection check.
        again.stop();
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    }
}

void tst_BackendManager::checkedOperations()
{
    QTemporaryDir dir;
    ServerThread server(dir.path());
    BackendManager *root = server.begin();
    QVERIFY(root);
    // The calls below are made straight from the test thread and checked by their results and the
    // controllers, so no event loop has to spin.
    BackendState &state = root->state();
    const QUuid part = QUuid::fromString(
            state.apiAddShopParts({Model::ShopPart({}, u"Цех"_s)}).front().value().toString());
    const QUuid zone = QUuid::fromString(
            state.apiAddZones({zoneOn(part, u"Зал"_s)}).front().value().toString());
    const QUuid unknown = QUuid::createUuid();

    // An empty request gives an empty list, not an error.
    QVERIFY(state.apiAddZones({}).empty());
    // One known and one unknown uid in the same request: each is answered at its own position.
    const auto partChanges = state.apiChangeShopParts(
            {Model::ShopPart(part, u"Цех 2"_s), Model::ShopPart(unknown, u"X"_s)});
    QCOMPARE(partChanges[0], Model::Result::changed(part));
    QCOMPARE(errorCode(partChanges[1]), u"shop_part_not_found"_s);
    QCOMPARE(partChanges[1].error()->detail,
             u"Подцех с uid %1 не найден"_s.arg(unknown.toString()));
    QCOMPARE(errorCode(state.apiRemoveShopParts({Model::ShopPart(unknown, {})}).front()),
             u"shop_part_not_found"_s);

    Model::Zone renamed = *state.zonesController().zone(zone);
    renamed.name = u"Зал 2"_s;
    // Its part exists and only its uid is unknown, so the refusal concerns the zone and not the
    // part.
    Model::Zone stranger = zoneOn(part, u"Чужая"_s);
    stranger.uid = unknown;
    const auto zoneChanges = state.apiChangeZones({renamed, stranger});
    QCOMPARE(zoneChanges[0], Model::Result::changed(zone));
    QCOMPARE(errorCode(zoneChanges[1]), u"zone_not_found"_s);
    QCOMPARE(zoneChanges[1].error()->detail,
             u"Зона \"Чужая\" с uid %1 не найдена"_s.arg(unknown.toString()));
    // The unknown zone goes first, to show that its refusal does not keep the next one from being
    // removed.
    const auto zoneRemovals = state.apiRemoveZones({stranger, renamed});
    QCOMPARE(errorCode(zoneRemovals[0]), u"zone_not_found"_s);
    QCOMPARE(zoneRemovals[1], Model::Result::deleted(zone));

    Model::Settings settings;
    settings.pwm.byteFor80Power = 200;
    // Success is a single default result, with no uid to report.
    QCOMPARE(state.apiSetSettings(settings), std::vector<Model::Result>{Model::Result()});
    QCOMPARE(state.settingsController().settings(), settings);
    // A refused request must leave the stored settings exactly as they were, which the last
    // comparison checks.
    Model::Settings unfit = settings;
    unfit.pwm.byteFor80Power = 0;
    unfit.unfitValues = QStringList{u"pwm/80"_s};
    const auto refused = state.apiSetSettings(unfit);
    QCOMPARE(refused.size(), size_t(1));
    QCOMPARE(errorCode(refused.front()), u"settings_error"_s);
    QCOMPARE(state.settingsController().settings(), settings);
}

void tst_BackendManager::gatewaysLoadWithoutTheServerAssembly()
{
    // Tools and benchmarks build a root of their own, without the server assembly: the
    // native types of the gateway components must be known to it all the same.
    MessageCapture capture;
    QTemporaryDir dir;
    ServerThread server(dir.path());
    BackendManager *root = server.begin();
    QVERIFY(root);
    BackendState &state = root->state();
    Model::DeviceDescriptor demo;
    demo.url = QUrl(u"DemoRouter.qml"_s);
    const std::vector<Model::Result> added
            = onWorker([&] { return state.apiAddRouterDevices({demo}); });
    QCOMPARE(added.size(), size_t(1));
    QVERIFY2(!added.front().error(), qPrintable(errorCode(added.front())));
    const QUuid uid = QUuid::fromString(added.front().value().toString());
    QVERIFY(!uid.isNull());
    HostDevicesController &gateways = state.hostDevicesController();
    // Reads the captured messages anew at each call, so the wait below sees ones logged meanwhile.
    const auto unknownTypes = [&capture] { return capture.messages().filter(u"is not a type"_s); };
    // The gateway is built in the instance's thread; a component that cannot be built
    // says so in the log.
    QTRY_VERIFY_WITH_TIMEOUT(gateways.getDevice(uid) || !unknownTypes().isEmpty(), 10000);
    QVERIFY2(unknownTypes().isEmpty(), qPrintable(unknownTypes().join(u"; "_s)));
    // Compared by class name, which needs no declaration of the device's type here.
    QVERIFY2(gateways.getDevice(uid)->inherits("DemoRouterDevice"),
             gateways.getDevice(uid)->metaObject()->className());
}

void tst_BackendManager::legacyProjectTakenOverOnce()
{
    QTemporaryDir dir;
    writeLegacyProject(dir.path());
    QUuid added;
    {
        ServerThread server(dir.path());
        BackendManager *root = server.begin();
        QVERIFY(root);
        BackendState &state = root->state();
        QCOMPARE(state.shopPartsController().parts().keys(), QList<QUuid>{legacyPart});
        QCOMPARE(state.zonesController().zones().keys(), QList<QUuid>{legacyZone});
        QCOMPARE(state.zonesController().zone(legacyZone)->partUid, legacyPart);
        QCOMPARE(state.settingsController().settings().pwm.byteFor100Power, 200);
        // The source files are gone after the take-over, so a later start finds nothing to take
        // over again.
        QVERIFY(!QFile::exists(dir.filePath(u"backend/shop.xml"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"backend/settings.xml"_s)));
        // Added after the take-over: a second take-over that replaced the stored project would
        // lose this zone.
        added = QUuid::fromString(
                state.apiAddZones({zoneOn(legacyPart, u"Новая"_s)}).front().value().toString());
        QVERIFY(!added.isNull());
    }
    ServerThread server(dir.path());
    BackendManager *root = server.begin();
    QVERIFY(root);
    // The legacy zone and the added one, so nothing was lost or taken twice.
    QCOMPARE(root->state().zonesController().zones().size(), 2);
    QVERIFY(root->state().zonesController().contains(added));
    QCOMPARE(root->state().settingsController().settings().pwm.byteFor100Power, 200);
}

void tst_BackendManager::legacyProjectWithButtonsTakenOverWhole()
{
    QTemporaryDir dir;
    // The button's part_uid is the legacy part's uid, so it belongs to a part that is in the same
    // project.
    writeLegacyProject(dir.path(), uR"xml(<button uid="{40000000-0000-0000-0000-000000000005}"
        part_uid="{10000000-0000-0000-0000-000000000001}" name="On"><position x="1" y="2"/></button>)xml"_s);
    const QUuid button = QUuid::fromString(u"{40000000-0000-0000-0000-000000000005}"_s);
    {
        ServerThread server(dir.path());
        BackendManager *root = server.begin();
        QVERIFY(root);
        QCOMPARE(root->state().shopPartsController().parts().keys(), QList<QUuid>{legacyPart});
        QCOMPARE(root->state().buttonsController().buttons().keys(), QList<QUuid>{button});
        QVERIFY(!QFile::exists(dir.filePath(u"backend/shop.xml"_s)));
        // The uid alone is enough to remove a button.
        Model::Button removed;
        removed.uid = button;
        QCOMPARE(root->state().apiRemoveButtons({removed}),
                 std::vector<Model::Result>{Model::Result::deleted(button)});
    }
    // Taken over once: the removed button does not come back.
    ServerThread server(dir.path());
    BackendManager *root = server.begin();
    QVERIFY(root);
    QVERIFY(root->state().buttonsController().buttons().isEmpty());
    // The zone is still there, so the button is missing because it was removed and not because the
    // project was lost.
    QCOMPARE(root->state().zonesController().zones().keys(), QList<QUuid>{legacyZone});
}

// The moc include after this is needed because a class with Q_OBJECT is declared in a source file
// and not in a header.
TARVIK_TEST_MAIN(tst_BackendManager)
#include "tst_backendmanager.moc"
