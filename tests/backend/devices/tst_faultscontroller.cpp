/*
 * Tests FaultsController from the outside: faults are reported to it, time moves on a hand-driven
 * clock, and the checks look at the signals it emits, its register of current faults, the rows in
 * the SQLite file and the histories it returns. A report travels in two stages. First the
 * batcher's worker thread reduces what was reported to one change per device and publishes it,
 * then a storage pass writes the changes, stamped with the time of the pass. The tests therefore
 * report, call runBatch() and then passAt(), since a pass writes only what a batch has already
 * delivered. The databases sit in a temporary directory that outlives start() and stop(), so a
 * test can restart the controller on the data it left behind.
 */
#include "devices/faultscontroller.h"
#include "storage/heartbeatdatabase.h"
#include "storage/translator.h"

#include "manualclock.h"
#include "sqlitefile.h"
#include "tarviktest.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>
#include <thread>

using namespace std::chrono_literals;
using Fault = Model::Fault;
using History = QHash<QUuid, std::vector<Fault>>;
using FaultHash = QHash<QUuid, Fault>;
using CodeTexts = QHash<int, QString>;

namespace {

// The server catalogue as the server root loads it: English from the compiled
// catalogue, Russian as written in the source.
class CatalogueTranslator final : public Translator
{
public:
    // A missing resource does not stop the constructor. It leaves loaded false, and init() then
    // fails the test before any text is compared.
    CatalogueTranslator() { loaded = english.load(QStringLiteral(":/i18n/tarvik_conversion_en.qm")); }

    QString translate(const QString &locale, const char *context, const char *sourceText,
                      const char *disambiguation, int n) const override
    {
        // For any other locale, and for English texts the catalogue lacks, the source text itself
        // is returned. An empty result from QTranslator means that it found no translation.
        if (locale == QLatin1String("en_GB")) {
            const QString text = english.translate(context, sourceText, disambiguation, n);
            if (!text.isEmpty())
                return text;
        }
        return QString::fromUtf8(sourceText);
    }

    bool loaded = false;

private:
    QTranslator english;
};

// The two ids differ in their first byte, so deviceA sorts before deviceB both as text and as the
// bytes stored in the database. Expected lists that hold both devices rely on this and name
// deviceA first.
const QUuid deviceA = QUuid::fromString(QStringLiteral("{0a000000-0000-0000-0000-00000000000a}"));
const QUuid deviceB = QUuid::fromString(QStringLiteral("{0b000000-0000-0000-0000-00000000000b}"));

// All times fall on one fixed day, which makes stored timestamps easy to predict: at(12, 0, 10)
// shows up in a row as 20250301120010. The milliseconds do not appear in that number.
QDateTime at(int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 3, 1), QTime(hour, minute, second, ms));
}

Fault fault(const QUuid &uid, const QDateTime &time, Fault::GeneralFault code, int detail = 0)
{
    return Fault(uid, time, code, detail);
}

// Compares the device and the time explicitly as well as with Fault's own operator, so a match
// does not depend on which fields that operator covers.
bool same(const Fault &a, const Fault &b)
{
    return a.byUid == b.byUid && a.time == b.time && a == b;
}

bool same(std::vector<Fault> actual, std::vector<Fault> expected)
{
    const auto order = [](const Fault &a, const Fault &b) {
        return std::tuple(a.byUid.toString(), a.time) < std::tuple(b.byUid.toString(), b.time);
    };
    if (actual.size() != expected.size())
        return false;
    return std::equal(actual.begin(), actual.end(), expected.begin(),
                      [](const Fault &a, const Fault &b) { return same(a, b); });
    Q_UNUSED(order);
}

// Builds the text for a failed comparison. Two characters after the opening brace are enough to
// tell the test devices apart: a communication fault of deviceA stored at 12:00:10 reads
// 0a@12:00:10.000:1/0, that is device, time, general code and detail code.
QString describe(const std::vector<Fault> &faults)
{
    QStringList parts;
    for (const Fault &f : faults)
        parts.append(QStringLiteral("%1@%2:%3/%4")
                             .arg(f.byUid.toString().mid(1, 2), f.time.toString(u"HH:mm:ss.zzz"))
                             .arg(int(f.errorCode))
                             .arg(f.detailCode));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// COMPARE_FAULTS goes position by position, so a list whose device order is not part of the test
// is sorted first. Only the device id counts here, which suits lists with one fault per device.
std::vector<Fault> sortedByDevice(std::vector<Fault> faults)
{
    std::sort(faults.begin(), faults.end(), [](const Fault &a, const Fault &b) {
        return a.byUid.toString() < b.byUid.toString();
    });
    return faults;
}

} // namespace

// Copies both arguments once, so an expression with side effects runs a single time. QVERIFY2
// returns from the enclosing function on failure, which limits the macro to functions returning
// void. An expected list written with braces has to stand inside parentheses, as in
// std::vector<Fault>({...}), or the preprocessor would split it at its commas.
#define COMPARE_FAULTS(actual, expected) \
    do { \
        const std::vector<Fault> actualFaults = (actual); \
        const std::vector<Fault> expectedFaults = (expected); \
        QVERIFY2(same(actualFaults, expectedFaults), \
                 qPrintable(describe(actualFaults) + " != " + describe(expectedFaults))); \
    } while (false)

// The macro takes a single argument, and QHash<int, QString> contains a comma, so the type has to
// be passed through its alias.
Q_DECLARE_METATYPE(CodeTexts)

class tst_FaultsController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and for data-driven tests
    // around each data row, so no row sees the files of another.
    void init();
    void cleanup();

    void initializeOnAnEmptyDatabase();
    void codeTexts_data();
    void codeTexts();
    void reportsFromSeveralThreadsReduceToOneUpdatePerDevice();
    void lastReportOfABatchCounts();
    void sameCodesChangeNothing();
    void detailCodeCountsAsAChange();
    void passesWriteChangesOnTheGrid();
    void storeTimerRunsThePassOnTheGrid();
    void faultChangedBackBetweenPassesIsNotWritten();
    void failedPassKeepsItsChangesPending();
    void restartLoadsTheStoredFaults();
    void restartThatCannotReadEveryStoredFaultSaysSo();
    void destructionPublishesAndWritesPendingReports();
    void nextStoreTime_data();
    void nextStoreTime();

    void historyShowsDownTimeAsPowerLoss();
    void history_data();
    void history();
    void emptyWindowReturnsAtOnce_data();
    void emptyWindowReturnsAtOnce();

private:
    void start(const QDateTime &time);
    void stop();
    // Lets the batcher's worker deliver what was reported so far.
    void runBatch();
    // One storage pass at `time`, as the storage timer would run it.
    void passAt(const QDateTime &time);
    // A first run that stores a fault of deviceA and one of deviceB at 12:00:10, then stops.
    bool storeFaultsOfTwoDevices();
    // Reads the file through a connection of its own, so the result is what really reached the
    // database and not what the controller remembers. Each row holds the 16 id bytes, the
    // timestamp as a number, the general code and the detail code. Rows of one pass share a
    // timestamp and are then ordered by id.
    QList<QVariantList> storedRows() const
    {
        return SqliteFile(dir->filePath(QStringLiteral("db/faults.sqlite")))
                .rows(QStringLiteral("SELECT uid, timestamp, error_general, error_detail FROM "
                                     "FullView ORDER BY timestamp, uid"));
    }

    // Replaced in init() only. Databases written before a stop() are found again by the next
    // start() within the same test.
    std::unique_ptr<QTemporaryDir> dir;
    // Shared by the heartbeat database and the controller, so it must outlive both. start() tears
    // them down before it replaces the clock.
    std::unique_ptr<ManualClock> clock;
    CatalogueTranslator translator;
    // Records when the server was running, from which the controller works out down time for the
    // history. It has to outlive the controller that was given a reference to it.
    std::unique_ptr<HeartbeatDatabase> heartbeat;
    std::unique_ptr<FaultsController> controller;
    // Both spies belong to the current controller and are created anew by start(), so their counts
    // begin at zero after a restart.
    std::unique_ptr<QSignalSpy> fullUpdates;
    std::unique_ptr<QSignalSpy> partialUpdates;
};

void tst_FaultsController::init()
{
    // Without the English catalogue the translator would quietly answer with source texts, so the
    // run stops here with a clear cause.
    QVERIFY(translator.loaded);
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    clock = std::make_unique<ManualClock>(at(12, 0));
}

void tst_FaultsController::cleanup()
{
    // The controller goes before the heartbeat database it refers to.
    stop();
    heartbeat.reset();
}

// Simulates a server start at the given time on whatever databases the directory already holds. It
// does not call initialize(), so a test can still attach spies or set expected warnings before the
// stored faults are loaded.
void tst_FaultsController::start(const QDateTime &time)
{
    stop();
    heartbeat.reset();
    clock = std::make_unique<ManualClock>(time);
    heartbeat = std::make_unique<HeartbeatDatabase>(dir->filePath(QStringLiteral("backend")),
                                                    nullptr, *clock);
    controller = std::make_unique<FaultsController>(
            translator, QDir(dir->filePath(QStringLiteral("db"))), *heartbeat, nullptr, *clock);
    fullUpdates
            = std::make_unique<QSignalSpy>(controller.get(), &FaultsController::faultsFullUpdate);
    partialUpdates = std::make_unique<QSignalSpy>(controller.get(),
                                                  &FaultsController::faultsPartialUpdate);
    // Waits until the batcher's worker sleeps on the new clock. Otherwise the first advance of a
    // test could come before the worker is waiting for it.
    QVERIFY(clock->settle());
}

void tst_FaultsController::stop()
{
    // The released clock lets the batcher's worker finish; the spies go after the
    // controller, since its worker may still be delivering to them.
    if (clock)
        clock->release();
    controller.reset();
    fullUpdates.reset();
    partialUpdates.reset();
}

// Moves the server's clock on by half a second as a side effect, which matters where a test checks
// exact times: from 12:00:09.400 it ends at 12:00:09.900.
void tst_FaultsController::runBatch()
{
    clock->advance(500ms);
    // The worker is asleep again, so the batch before it is done.
    QVERIFY(clock->settle());
}

void tst_FaultsController::passAt(const QDateTime &time)
{
    clock->set(time);
    // Moving the clock may wake the batcher's worker; let it finish first.
    QVERIFY(clock->settle());
    // Called directly, so the pass does not depend on the wall clock that drives the storage
    // timer. The rows carry the time just set on the clock.
    controller->storeChanges();
}

void tst_FaultsController::initializeOnAnEmptyDatabase()
{
    start(at(12, 0));
    // The spy can only be attached once start() has created the controller, and must be in place
    // before initialize() emits the texts.
    QSignalSpy codes(controller.get(), &FaultsController::faultCodesChanged);
    controller->initialize();
    // Listeners hear from initialize() even when nothing is stored: one full and one partial
    // update arrive, both empty.
    QCOMPARE(fullUpdates->size(), 1);
    QVERIFY(fullUpdates->first().first().value<FaultHash>().isEmpty());
    QCOMPARE(partialUpdates->size(), 1);
    QVERIFY(partialUpdates->first().first().value<std::vector<Fault>>().empty());
    QCOMPARE(codes.size(), 2);
    // The order is part of the check, Russian first and English second. codeTexts() picks the two
    // tables by the same positions.
    QCOMPARE(codes.at(0).at(1).toString(), QStringLiteral("ru_RU"));
    QCOMPARE(codes.at(1).at(1).toString(), QStringLiteral("en_GB"));
    QVERIFY(controller->currentFaults().isEmpty());
}

void tst_FaultsController::codeTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");
    QTest::addRow("none") << 0 << "Нормальная работа"
                          << "Normal operation";
    QTest::addRow("communication") << 1 << "Ошибка связи"
                                   << "Communication error";
    QTest::addRow("power loss") << 2 << "Потеря питания"
                                << "Power loss";
    QTest::addRow("device") << 3 << "Неисправность устройства"
                            << "Device failure";
    QTest::addRow("power usage") << 4 << "Ненормированное потребление"
                                 << "Irregular power usage";
    QTest::addRow("configuration") << 5 << "Некорректная конфигурация"
                                   << "Invalid configuration";
    QTest::addRow("duplicate address") << 6 << "Повторный адрес"
                                       << "Duplicate address";
    QTest::addRow("no router") << 7 << "Не выбран шлюз"
                               << "No Gateway";
    QTest::addRow("corrupt data") << 8 << "Поврежденный ответ"
                                  << "Corrupt response";
    QTest::addRow("disconnected router") << 9 << "Шлюз отключен"
                                         << "Gateway disconnected";
    QTest::addRow("authentication") << 10 << "Ошибка авторизации"
                                    << "Authorization error";
}

void tst_FaultsController::codeTexts()
{
    QFETCH(int, code);
    QFETCH(QString, russian);
    QFETCH(QString, english);
    start(at(12, 0));
    QSignalSpy codes(controller.get(), &FaultsController::faultCodesChanged);
    controller->initialize();
    QCOMPARE(codes.size(), 2);
    const CodeTexts ru = codes.at(0).at(0).value<CodeTexts>();
    const CodeTexts en = codes.at(1).at(0).value<CodeTexts>();
    // Eleven entries are the codes 0 to 10. Checking the size catches a code added without a row
    // here, and a missing one as well.
    QCOMPARE(ru.size(), 11);
    QCOMPARE(en.size(), 11);
    QCOMPARE(ru.value(code), russian);
    QCOMPARE(en.value(code), english);
}

void tst_FaultsController::reportsFromSeveralThreadsReduceToOneUpdatePerDevice()
{
    constexpr int reporters = 4;
    start(at(12, 0));
    controller->initialize();
    fullUpdates->clear();
    partialUpdates->clear();

    // Each reporter drives a device of its own through several faults and ends on
    // its own code; all of them also report the same fault of a shared device.
    std::vector<QUuid> own;
    // The list is filled before the first thread starts, so the threads only read it while they
    // run.
    for (int i = 0; i < reporters; ++i)
        own.push_back(QUuid::createUuid());
    const QUuid shared = QUuid::createUuid();
    std::vector<std::thread> threads;
    for (int i = 0; i < reporters; ++i) {
        threads.emplace_back([&, i] {
            for (int step = 0; step < 50; ++step) {
                // The detail code grows from 0 to 49, so successive reports for a device differ
                // and none of them can be mistaken for the final one.
                controller->addFault(fault(own[i], at(12, 0), Fault::FaultCommunication, step));
                controller->addFault(fault(shared, at(12, 0), Fault::FaultPowerLoss));
            }
            // The final codes are 3 to 6 with detail 0. Finding exactly these later shows that the
            // last report of each thread won over the fifty before it.
            controller->addFault(fault(own[i], at(12, 0), Fault::GeneralFault(i + 3)));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // The clock has not moved since start(), so the worker is still asleep and nothing may have
    // been published yet.
    QCOMPARE(partialUpdates->size(), 0);

    runBatch();
    QCOMPARE(fullUpdates->size(), 1);
    QCOMPARE(partialUpdates->size(), 1);
    const std::vector<Fault> changed = partialUpdates->first().first().value<std::vector<Fault>>();
    // Each thread makes 101 reports, 404 in all, and they shrink to five changes: one for each of
    // the four own devices and one for the shared device.
    QCOMPARE(changed.size(), size_t(reporters + 1));
    const FaultHash current = controller->currentFaults();
    QCOMPARE(fullUpdates->first().first().value<FaultHash>().size(), reporters + 1);
    for (int i = 0; i < reporters; ++i) {
        QCOMPARE(current.value(own[i]).errorCode, Fault::GeneralFault(i + 3));
        QCOMPARE(current.value(own[i]).detailCode, 0);
    }
    QCOMPARE(current.value(shared).errorCode, Fault::FaultPowerLoss);

    // The next interval without reports delivers nothing.
    runBatch();
    QCOMPARE(fullUpdates->size(), 1);
    QCOMPARE(partialUpdates->size(), 1);
}

void tst_FaultsController::lastReportOfABatchCounts()
{
    start(at(12, 0));
    controller->initialize();
    partialUpdates->clear();
    // Both reports fall into one batch. Only the later one may be published, with its own time of
    // 200 ms, and the communication fault in between leaves no trace.
    controller->addFault(fault(deviceA, at(12, 0, 0, 100), Fault::FaultCommunication));
    controller->addFault(fault(deviceA, at(12, 0, 0, 200), Fault::FaultNone));
    runBatch();
    QCOMPARE(partialUpdates->size(), 1);
    COMPARE_FAULTS(partialUpdates->first().first().value<std::vector<Fault>>(),
                   std::vector<Fault>({fault(deviceA, at(12, 0, 0, 200), Fault::FaultNone)}));

    // A first report of FaultNone is still new: the next pass writes it.
    passAt(at(12, 0, 10));
    QCOMPARE(storedRows(), QList<QVariantList>({{deviceA.toRfc4122(), 20250301120010LL, 0, 0}}));
}

void tst_FaultsController::sameCodesChangeNothing()
{
    start(at(12, 0));
    controller->initialize();
    partialUpdates->clear();
    fullUpdates->clear();
    controller->addFault(fault(deviceA, at(12, 0, 0, 100), Fault::FaultCommunication));
    runBatch();
    passAt(at(12, 0, 10));
    const QList<QVariantList> rows = storedRows();
    QCOMPARE(rows.size(), 1);

    controller->addFault(fault(deviceA, at(12, 0, 11), Fault::FaultCommunication));
    runBatch();
    // A batch that brings only known codes still causes a full update, hence two, while the
    // partial update is left out because no device changed.
    QCOMPARE(fullUpdates->size(), 2);
    QCOMPARE(partialUpdates->size(), 1);
    // The register keeps the time of the report that brought these codes.
    QCOMPARE(controller->currentFaults().value(deviceA).time, at(12, 0, 0, 100));
    passAt(at(12, 0, 20));
    QCOMPARE(storedRows(), rows);
}

void tst_FaultsController::detailCodeCountsAsAChange()
{
    start(at(12, 0));
    controller->initialize();
    partialUpdates->clear();
    // The general code stays the same and only the detail goes from 1 to 2, which must be
    // published as a second change.
    controller->addFault(fault(deviceA, at(12, 0), Fault::FaultDevice, 1));
    runBatch();
    controller->addFault(fault(deviceA, at(12, 0, 1), Fault::FaultDevice, 2));
    runBatch();
    QCOMPARE(partialUpdates->size(), 2);
    QCOMPARE(controller->currentFaults().value(deviceA).detailCode, 2);
}

void tst_FaultsController::passesWriteChangesOnTheGrid()
{
    start(at(12, 0, 3));
    controller->initialize();
    clock->set(at(12, 0, 3, 500));
    controller->addFault(fault(deviceA, at(12, 0, 3, 500), Fault::FaultCommunication, 4));
    // FaultNone from a device not seen before is a change too, so the pass writes two rows and not
    // one.
    controller->addFault(fault(deviceB, at(12, 0, 3, 500), Fault::FaultNone));
    runBatch();
    passAt(at(12, 0, 10));
    QCOMPARE(storedRows(), QList<QVariantList>({{deviceA.toRfc4122(), 20250301120010LL, 1, 4},
                                                {deviceB.toRfc4122(), 20250301120010LL, 0, 0}}));

    // A pass with nothing changed writes nothing.
    passAt(at(12, 0, 20));
    QCOMPARE(storedRows().size(), 2);

    controller->addFault(fault(deviceB, at(12, 0, 25), Fault::FaultDevice));
    runBatch();
    passAt(at(12, 0, 30));
    QCOMPARE(storedRows().size(), 3);
    // The row has the time of the pass, 12:00:30, not the time of the report five seconds earlier.
    QCOMPARE(storedRows().last(), QVariantList({deviceB.toRfc4122(), 20250301120030LL, 3, 0}));
}

// The timer itself, not a direct call: it is a precise one, and when it fires before
// the clock has reached its grid point it waits for the point rather than writing a row
// off the grid and then passing once more.
void tst_FaultsController::storeTimerRunsThePassOnTheGrid()
{
    // Starts 600 ms before the grid point at 12:00:10, which keeps the real waiting time of the
    // test short.
    start(at(12, 0, 9, 400));
    controller->initialize();
    // The timer is looked up by its object name, so renaming it in the controller breaks this
    // test.
    auto *timer = controller->findChild<QTimer *>(QStringLiteral("storeTimer"));
    QVERIFY(timer);
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() <= 600);
    QSignalSpy fired(timer, &QTimer::timeout);

    controller->addFault(fault(deviceA, at(12, 0, 9, 400), Fault::FaultCommunication, 2));
    runBatch();
    QCOMPARE(clock->now(), at(12, 0, 9, 900));

    // The timer's 600 ms go by on the wall clock while the server's clock still shows
    // 100 ms to the grid point: no pass yet, and the timer waits for the rest.
    QTRY_VERIFY(fired.size() >= 1);
    QCOMPARE(storedRows(), QList<QVariantList>());
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() <= 100);

    clock->set(at(12, 0, 10));
    QVERIFY(clock->settle());
    // The remaining wait of up to 100 ms passes on the wall clock, so the row is polled for and
    // not expected at once.
    QTRY_COMPARE(storedRows(),
                 QList<QVariantList>({{deviceA.toRfc4122(), 20250301120010LL, 1, 2}}));
    // The next pass is armed for the next grid point, ten seconds on.
    QVERIFY(timer->isActive());
    // The full interval is 10000 ms. The margin allows for the real time spent between arming the
    // timer and this check.
    QVERIFY2(timer->remainingTime() > 9000, qPrintable(QString::number(timer->remainingTime())));
    QCOMPARE(storedRows().size(), 1);
}

void tst_FaultsController::faultChangedBackBetweenPassesIsNotWritten()
{
    start(at(12, 0));
    controller->initialize();
    controller->addFault(fault(deviceA, at(12, 0), Fault::FaultCommunication));
    runBatch();
    passAt(at(12, 0, 10));
    // Drops the updates from initialize() and the first batch, so that only the two changes below
    // are counted.
    partialUpdates->clear();

    controller->addFault(fault(deviceA, at(12, 0, 12), Fault::FaultDevice));
    runBatch();
    controller->addFault(fault(deviceA, at(12, 0, 14), Fault::FaultCommunication));
    runBatch();
    // Both changes are published because each batch brought other codes than the one before. At
    // the pass the codes equal those stored at 12:00:10 again, so there is nothing to write and
    // the single row remains.
    QCOMPARE(partialUpdates->size(), 2);
    passAt(at(12, 0, 20));
    QCOMPARE(storedRows().size(), 1);
}

void tst_FaultsController::failedPassKeepsItsChangesPending()
{
    start(at(12, 0));
    controller->initialize();
    const SqliteFile db(dir->filePath(QStringLiteral("db/faults.sqlite")));
    // The trigger makes SQLite reject inserts into Faults, which lets a pass fail without touching
    // the controller.
    QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Faults BEGIN "
                                   "SELECT RAISE(ABORT, 'disk full'); END")));
    controller->addFault(fault(deviceA, at(12, 0), Fault::FaultCommunication));
    runBatch();
    // Both warnings must be announced before the pass that logs them. Qt Test also fails the test
    // if an announced message never comes, so this checks that the failure is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not execute sql"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stay pending"));
    passAt(at(12, 0, 10));
    QVERIFY(storedRows().isEmpty());

    QVERIFY(db.exec(QStringLiteral("DROP TRIGGER refuse")));
    passAt(at(12, 0, 20));
    // The fault that could not be written at 12:00:10 is written by the next pass without a new
    // report, and carries that pass's time, 12:00:20.
    QCOMPARE(storedRows(), QList<QVariantList>({{deviceA.toRfc4122(), 20250301120020LL, 1, 0}}));
}

bool tst_FaultsController::storeFaultsOfTwoDevices()
{
    start(at(12, 0));
    controller->initialize();
    controller->addFault(fault(deviceA, at(12, 0), Fault::FaultCommunication));
    controller->addFault(fault(deviceB, at(12, 0), Fault::FaultAuth, 3));
    runBatch();
    passAt(at(12, 0, 10));
    stop();
    // A failed check inside start() or another helper returns from that helper only. Passing the
    // state on lets the caller stop as well.
    return !QTest::currentTestFailed();
}

void tst_FaultsController::restartLoadsTheStoredFaults()
{
    QVERIFY(storeFaultsOfTwoDevices());
    start(at(13, 0));
    controller->initialize();
    // The first partial update of the new controller comes from initialize(). The loaded faults
    // have the time of their storage, 12:00:10, since the report time of 12:00:00 was not stored.
    COMPARE_FAULTS(sortedByDevice(partialUpdates->first().first().value<std::vector<Fault>>()),
                   std::vector<Fault>({fault(deviceA, at(12, 0, 10), Fault::FaultCommunication),
                                       fault(deviceB, at(12, 0, 10), Fault::FaultAuth, 3)}));
    QCOMPARE(controller->currentFaults().size(), 2);
    // Loaded faults count as stored: the next pass writes none of them.
    passAt(at(13, 0, 10));
    QCOMPARE(storedRows().size(), 2);
}

// A start whose read of the stored faults fails part-way says so, and takes no part of the
// read for the whole: the devices it did not reach would look free of faults.
void tst_FaultsController::restartThatCannotReadEveryStoredFaultSaysSo()
{
    QVERIFY(storeFaultsOfTwoDevices());
    QCOMPARE(storedRows().size(), 2);

    // The rows of the device stored second can no longer be read.
    const SqliteFile db(dir->filePath(QStringLiteral("db/faults.sqlite")));
    QVERIFY(db.exec(QStringLiteral("DROP VIEW FullView")));
    // json('not json') raises an SQLite error only when it is evaluated, that is for entities
    // after the first. The query thus delivers a good row before it fails, which is the part-way
    // failure wanted here.
    QVERIFY(db.exec(QStringLiteral(
            "CREATE VIEW FullView AS SELECT uid, timestamp,"
            " CASE WHEN entity_id > 1 THEN json('not json') ELSE error_general END"
            " AS error_general, error_detail, entity_id, utc, Faults.id AS fault_id"
            " FROM Faults LEFT JOIN Entities ON Entities.id == entity_id")));
    start(at(13, 0));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored faults could not be read"));
    controller->initialize();
    // The update is still sent but is empty: the fault of deviceA, although readable, is not
    // passed on alone.
    QCOMPARE(partialUpdates->size(), 1);
    COMPARE_FAULTS(partialUpdates->first().first().value<std::vector<Fault>>(),
                   std::vector<Fault>());
    QVERIFY(controller->currentFaults().isEmpty());
}

void tst_FaultsController::destructionPublishesAndWritesPendingReports()
{
    start(at(12, 0));
    controller->initialize();
    partialUpdates->clear();
    controller->addFault(fault(deviceA, at(12, 0), Fault::FaultDevice));
    std::vector<Fault> published;
    // stop() destroys the spies along with the controller, so the result is kept in a local
    // variable. The direct connection runs the lambda within the emission itself, whereas a queued
    // call could be lost once the sender is gone.
    connect(
            controller.get(), &FaultsController::faultsPartialUpdate, this,
            [&published](const std::vector<Fault> &faults) { published = faults; },
            Qt::DirectConnection);
    clock->set(at(12, 0, 7));
    stop();
    COMPARE_FAULTS(published, std::vector<Fault>({fault(deviceA, at(12, 0), Fault::FaultDevice)}));
    // What changed after the last grid point is not lost with the stop: it is written with
    // the time of the stop.
    const QList<QVariantList> rows = storedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(0).toByteArray(), deviceA.toRfc4122());
    QCOMPARE(rows.first().at(1).toLongLong(), 20250301120007LL);
}

void tst_FaultsController::nextStoreTime_data()
{
    // The result lies on the ten-second grid and is strictly later than the input: 12:00:10 gives
    // 12:00:20, not itself. The last two rows check the carry into the next minute and the next
    // day.
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("next");
    QTest::addRow("inside a step") << at(12, 0, 3, 500) << at(12, 0, 10);
    QTest::addRow("on the grid") << at(12, 0, 10) << at(12, 0, 20);
    QTest::addRow("end of minute") << at(12, 0, 59, 999) << at(12, 1, 0);
    QTest::addRow("end of day") << at(23, 59, 55) << QDateTime(QDate(2025, 3, 2), QTime(0, 0));
}

void tst_FaultsController::nextStoreTime()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, next);
    QCOMPARE(FaultsController::nextStoreTime(now), next);
}

void tst_FaultsController::historyShowsDownTimeAsPowerLoss()
{
    // Up from 09:00 to 10:00, down until 11:00, up again.
    start(at(9, 0));
    controller->initialize();
    controller->addFault(fault(deviceA, at(9, 5), Fault::FaultCommunication));
    runBatch();
    passAt(at(9, 10));
    controller->addFault(fault(deviceA, at(9, 25), Fault::FaultNone));
    runBatch();
    passAt(at(9, 30));
    clock->set(at(10, 0));
    // The tick at 10:00 is the last sign of life of this run, so the down time begins there.
    // Without it the history would have no such end to show.
    heartbeat->onMinuteTick();
    stop();
    heartbeat.reset();

    start(at(11, 0));
    controller->initialize();
    const History history = controller->getFaultsHistory({deviceA, deviceB}, at(9, 0), at(12, 0));
    QCOMPARE(history.size(), 2);
    // The two stored records come back at their pass times. Power loss is put in for the stop at
    // 10:00, and the state from before it, FaultNone, is repeated for the restart at 11:00.
    COMPARE_FAULTS(history.value(deviceA),
                   std::vector<Fault>({fault(deviceA, at(9, 10), Fault::FaultCommunication),
                                       fault(deviceA, at(9, 30), Fault::FaultNone),
                                       fault(deviceA, at(10, 0), Fault::FaultPowerLoss),
                                       fault(deviceA, at(11, 0), Fault::FaultNone)}));
    // A device without records gets an empty list, down-time or not.
    QVERIFY(history.contains(deviceB));
    QVERIFY(history.value(deviceB).empty());
}

using Periods = QList<std::pair<QDateTime, QDateTime>>;
using Records = std::vector<Fault>;
Q_DECLARE_METATYPE(Records)

void tst_FaultsController::history_data()
{
    QTest::addColumn<Periods>("running");
    QTest::addColumn<Records>("stored");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<qint64>("rowLimit");
    QTest::addColumn<Records>("expected");

    const Fault::GeneralFault comm = Fault::FaultCommunication;
    const Fault::GeneralFault none = Fault::FaultNone;
    const Fault::GeneralFault loss = Fault::FaultPowerLoss;

    // The fault stored at 8:30 still holds when the window opens, so it appears moved to the
    // window's start at 9:00.
    QTest::addRow("running throughout, fault from before the window")
            << Periods{{at(8, 0), at(12, 0)}}
            << Records{fault(deviceA, at(8, 30), comm), fault(deviceA, at(9, 30), none)} << at(9, 0)
            << at(10, 0) << qint64(-1)
            << Records{fault(deviceA, at(9, 0), comm), fault(deviceA, at(9, 30), none)};
    // The server is down from 8:00 to 9:30, so the window opens with power loss at 9:00. The fault
    // from 7:30 comes back when the server does, at 9:30.
    QTest::addRow("down at the window's start")
            << Periods{{at(7, 0), at(8, 0)}, {at(9, 30), at(12, 0)}}
            << Records{fault(deviceA, at(7, 30), comm)} << at(9, 0) << at(10, 0) << qint64(-1)
            << Records{fault(deviceA, at(9, 0), loss), fault(deviceA, at(9, 30), comm)};
    // The restart and a record coincide at 9:30. One entry is expected there, taken from the
    // record, and not an extra one for the restart.
    QTest::addRow("running period starts on a record")
            << Periods{{at(8, 0), at(8, 30)}, {at(9, 30), at(12, 0)}}
            << Records{fault(deviceA, at(8, 10), comm), fault(deviceA, at(9, 30), none)} << at(8, 0)
            << at(10, 0) << qint64(-1)
            << Records{fault(deviceA, at(8, 10), comm), fault(deviceA, at(8, 30), loss),
                       fault(deviceA, at(9, 30), none)};
    // The record at 9:00 lies in the gap from 8:30 to 9:30 and gets no entry of its own, yet it
    // decides the state after the gap: 9:30 shows no fault, not the communication fault from 8:10.
    QTest::addRow("records while down are not copied")
            << Periods{{at(8, 0), at(8, 30)}, {at(9, 30), at(12, 0)}}
            << Records{fault(deviceA, at(8, 10), comm), fault(deviceA, at(9, 0), none)} << at(8, 0)
            << at(10, 0) << qint64(-1)
            << Records{fault(deviceA, at(8, 10), comm), fault(deviceA, at(8, 30), loss),
                       fault(deviceA, at(9, 30), none)};
    QTest::addRow("no records") << Periods{{at(8, 0), at(8, 30)}, {at(9, 30), at(12, 0)}}
                                << Records{} << at(8, 0) << at(10, 0) << qint64(-1) << Records{};

    // A flapping device while the server was down: five records, four of them dropped from
    // the history. At the limit the history is built; past it, the store is read only to one
    // record past the limit, and what was read comes back as it is, more than the limit: a
    // history built from it would end with the wrong fault and fit the limit.
    const Records flapping{fault(deviceA, at(8, 10), comm), fault(deviceA, at(9, 0), none),
                           fault(deviceA, at(9, 5), comm), fault(deviceA, at(9, 10), none),
                           fault(deviceA, at(9, 15), comm)};
    // Five records meet the limit of five. The last one, from 9:15, supplies the fault shown when
    // the server is back at 9:30.
    QTest::addRow("records at the limit")
            << Periods{{at(8, 0), at(8, 30)}, {at(9, 30), at(12, 0)}} << flapping << at(8, 0)
            << at(10, 0) << qint64(5)
            << Records{fault(deviceA, at(8, 10), comm), fault(deviceA, at(8, 30), loss),
                       fault(deviceA, at(9, 30), comm)};
    // With a limit of three, the first four records come back unchanged, without a power loss
    // entry. A caller can tell from four being more than three that this is not a finished
    // history.
    QTest::addRow("records past the limit")
            << Periods{{at(8, 0), at(8, 30)}, {at(9, 30), at(12, 0)}} << flapping << at(8, 0)
            << at(10, 0) << qint64(3) << Records(flapping.begin(), flapping.begin() + 4);
}

void tst_FaultsController::history()
{
    QFETCH(Periods, running);
    QFETCH(Records, stored);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(qint64, rowLimit);
    QFETCH(Records, expected);

    // The server's runs, each ended by its last tick.
    for (const auto &[up, down] : running) {
        ManualClock runClock(up);
        // Uses the same path as start(), so the controller's heartbeat database finds these runs.
        // Each instance is closed at the end of its loop step before the next run opens the file.
        HeartbeatDatabase run(dir->filePath(QStringLiteral("backend")), nullptr, runClock);
        runClock.set(down);
        run.onMinuteTick();
    }
    {
        // Records are written straight to the store to give them exact times, including times at
        // which no server was running. The block closes this storage before the controller opens
        // the same directory.
        FaultsStorage storage{QDir(dir->filePath(QStringLiteral("db")))};
        QVERIFY(storage.addFaults(stored));
    }
    // The clock starts at the end of the last run, 12:00, which is after the windows of all rows,
    // so this new run does not affect the expected histories.
    start(running.last().second);
    controller->initialize();
    bool ok = false;
    const History history = controller->getFaultsHistory({deviceA}, from, to, &ok, rowLimit);
    QVERIFY(ok);
    // The device has an entry even in the row without records, where its list is empty.
    QCOMPARE(history.size(), 1);
    COMPARE_FAULTS(history.value(deviceA), expected);
}

void tst_FaultsController::emptyWindowReturnsAtOnce_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addRow("zero length") << at(10, 0) << at(10, 0);
    QTest::addRow("reversed") << at(11, 0) << at(10, 0);
    QTest::addRow("invalid") << QDateTime() << at(10, 0);
}

void tst_FaultsController::emptyWindowReturnsAtOnce()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    start(at(9, 0));
    controller->initialize();
    // A stored fault makes sure that the empty result comes from the window and not from an empty
    // database.
    controller->addFault(fault(deviceA, at(9, 0), Fault::FaultCommunication));
    runBatch();
    passAt(at(9, 0, 10));
    // The hash has no entry at all, not even an empty list for deviceA. With a proper window a
    // device without records would still be listed.
    QVERIFY(controller->getFaultsHistory({deviceA}, from, to).isEmpty());
}

TARVIK_TEST_MAIN(tst_FaultsController)
#include "tst_faultscontroller.moc"
