// The power-on hours model fed through the in-process communicator: every publication
// replaces the rows as they came, hours and counting dates go to the server as one request
// (a day's start in local time, also where the zone skips midnight), and the power-on report
// read back with openpyxl: title merged over four columns, the devices with hours in sort
// order, names of unknown zones and plan parts, a Downloads that cannot be written, and a
// model destroyed while its report is written.
#include "clientmodelfixture.h"

#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/jsonapipoweron.h"
#include "conversion/jsonapizone.h"
#include "manualclock.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/export/xlsxdocument.h"
#include "models/statistics/devicepoweronstatisticslistmodel.h"

#include "tarviktest.h"
#include "xlsxreadback.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTranslator>

#include <ctime>
#include <limits>
#include <memory>

using Roles = DevicePowerOnStatisticsListModel::Roles;
using namespace Qt::StringLiterals;

namespace {

// The number lands in the first field, so numberedUid(7) is
// {90000007-0000-0000-0000-000000000000}. Different small numbers give different uids and none
// gives the null uid, which the tests build separately with QUuid().
QUuid numberedUid(quint32 number)
{
    return QUuid(0x90000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

const QUuid workshop = numberedUid(100); // a zone on a cached plan part
const QUuid store = numberedUid(101); // a zone whose plan part is not cached
const QUuid mainPart = numberedUid(200);

// Without a third argument lastUpdate stays an invalid QDateTime, for tests that look at the hours
// alone.
Model::DevicePowerOnInfo info(quint32 number, double hours,
                              const QDateTime &lastUpdate = QDateTime())
{
    Model::DevicePowerOnInfo record(numberedUid(number));
    record.powerOnHours = hours;
    record.lastUpdate = lastUpdate;
    return record;
}

// The local zone for a scope: TZ set and read again, the previous one back at the end.
class LocalZone
{
public:
    // qgetenv() returns an empty array both for an unset TZ and for an empty one, so m_had keeps
    // the two apart for the destructor.
    explicit LocalZone(const QByteArray &zone)
        : m_previous(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        // The variable has to change before tzset(), which makes the C library read TZ again. With
        // qputenv() alone, local time conversions could go on using the zone read earlier.
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        // A TZ that was not there is removed rather than set to an empty string, since an empty TZ
        // means UTC to the C library and not the system's zone.
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_previous;
    bool m_had;
};

} // namespace

// Qt Test calls init() and cleanup() around each test function and again around each data row, so
// no row sees models left by the one before. The _data functions run outside that pair: when they
// build their rows the translators are not installed and the models do not exist.
class tst_DevicePowerOnStatisticsListModel
    : public QObject
    , private ClientModelFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void publicationsReplaceRows_data();
    void publicationsReplaceRows();
    void dataOutsideRowsAndRoles();
    void setPowerOnHours_data();
    void setPowerOnHours();
    void setPowerOnDate_data();
    void setPowerOnDate();
    void invalidDateSendsNothing();
    void refusedCorrection_data();
    void refusedCorrection();

    void report();
    void reportWithoutHours();
    void reportRowsOnlyForCountedHours_data();
    void reportRowsOnlyForCountedHours();
    void reportToUnwritableDownloads();
    void destroyedWhileExporting();

private:
    // The records of the one power-on request sent since the last call.
    std::vector<Model::DevicePowerOnInfo> sentRecords();
    // Publishes three devices (two in zones) and the hours of two, as the server does.
    void publishSite(const std::vector<Model::DevicePowerOnInfo> &hours);
    QString exportOnce(DevicePowerOnStatisticsListModel &model);
    QString title(quint32 number) const;

    // Declared in the order in which init() builds them: the clock and the earlier models are
    // handed to the later ones, so a new model belongs after whatever it is given. cleanup() takes
    // them down from the other end.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<HostDevicesListModel> m_gateways;
    std::unique_ptr<EndDevicesListModel> m_devices;
    std::unique_ptr<DevicePowerOnStatisticsListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QTranslator m_translator;
    QTranslator m_recordTranslator;
    // The place where the reports are expected, looked up in init() and emptied both before and
    // after a test.
    QString m_downloads;
};

// Sets up the translators first, then the client and the chain of models, and connects last, so
// the models and the tester are already listening when the first data can arrive.
void tst_DevicePowerOnStatisticsListModel::init()
{
    QVERIFY(m_translator.load(QStringLiteral(":/i18n/tarvik_models_en.qm")));
    QVERIFY(m_recordTranslator.load(QStringLiteral(":/i18n/tarvik_model_en.qm")));
    QCoreApplication::installTranslator(&m_translator);
    QCoreApplication::installTranslator(&m_recordTranslator);
    m_downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The path may hold a plain file, which reportToUnwritableDownloads() puts there, or a folder
    // from an export. QFile::remove() deals with the first and removeRecursively() with the
    // second, and the call that does not fit does no harm.
    QFile::remove(m_downloads);
    QDir(m_downloads).removeRecursively();

    startClient();
    // The seconds are deliberately not zero: the report's file name shows them (120005) while its
    // title stops at the minute (12:00).
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 6, 1), QTime(12, 0, 5)));
    m_gateways = std::make_unique<HostDevicesListModel>(m_comm.get(), nullptr, *m_clock);
    m_devices = std::make_unique<EndDevicesListModel>(m_comm.get(), m_gateways.get(), nullptr,
                                                      *m_clock);
    m_model = std::make_unique<DevicePowerOnStatisticsListModel>(m_comm.get(), m_devices.get(),
                                                                 *m_clock);
    // In QtTest mode a breach of the model rules, such as a change of rows without its signals, is
    // reported as a failure of the running test.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    connectClient();
}

// Takes everything down in the reverse order of use: the tester before the model it watches, a
// model before the one it was given, the clock after all of them. destroyedWhileExporting() has
// already reset two of these pointers, and resetting an empty one does nothing.
void tst_DevicePowerOnStatisticsListModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_devices.reset();
    m_gateways.reset();
    stopClient();
    m_clock.reset();
    QCoreApplication::removeTranslator(&m_recordTranslator);
    QCoreApplication::removeTranslator(&m_translator);
    QFile::remove(m_downloads);
    QDir(m_downloads).removeRecursively();
}

// Fails the test unless exactly one request is waiting and it is a Post, then decodes its records.
// A request with no records is valid and gives an empty vector.
std::vector<Model::DevicePowerOnInfo> tst_DevicePowerOnStatisticsListModel::sentRecords()
{
    // QCOMPARE leaves the enclosing function with a plain return, which does not compile in one
    // that returns a value, hence the lambda. A failure is recorded but ends just the lambda, and
    // the lines below still run.
    [&] { QCOMPARE(m_comm->requests.size(), 1); }();
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("power_on_statistics"));
    [&] { QCOMPARE(request.document.method, JsonAPI::Request::Post); }();
    // The leading colons pick the free helper; without them the name would find this member
    // function.
    return ::sentRecords(request, JsonAPI::DevicePowerOnInfo::fromVariant);
}

// Builds the site for the report tests: devices 3 and 4 in the workshop, 2 in the store, 1 in zone
// numberedUid(102), which is not among the zones published. The caller chooses the hours, also for
// uids that match no device.
void tst_DevicePowerOnStatisticsListModel::publishSite(
        const std::vector<Model::DevicePowerOnInfo> &hours)
{
    publishParts({Model::ShopPart(mainPart, QStringLiteral("Main building"))});
    Model::Zone first;
    first.uid = workshop;
    first.partUid = mainPart;
    first.name = QStringLiteral("Workshop");
    Model::Zone second;
    second.uid = store;
    // Part 201 is not among the published parts, so the store has a name of its own but no object
    // name to go with it.
    second.partUid = numberedUid(201);
    second.name = QStringLiteral("Store");
    m_comm->publish("zones", entities(std::vector<Model::Zone>{first, second},
                                      JsonAPI::Zone::toVariant));
    Model::DeviceTypeInfo lamp{QUrl(QStringLiteral("Lamp.qml"))};
    lamp.name = QStringLiteral("Lamp");
    lamp.hasRadio = false;
    m_comm->publish("device_types/ru_RU", entities(std::vector<Model::DeviceTypeInfo>{lamp},
                                                   JsonAPI::DeviceTypeInfo::toVariant));
    std::vector<JsonAPI::Entity> devices;
    // Addresses give the sort order: 1, 2, 3, 4.
    for (const auto &[number, zone] : std::vector<std::pair<quint32, QUuid>>{
                 {4, workshop}, {2, store}, {1, numberedUid(102)}, {3, workshop}}) {
        // The number serves both as uid and as address, so a test can name a device by its place
        // in the sort order. They are published as 4, 2, 1, 3, so a report that kept the order of
        // arrival would differ from a sorted one.
        const Model::DeviceDescriptor descriptor(QUrl(QStringLiteral("Lamp.qml")),
                                                 numberedUid(number), zone, 1,
                                                 Model::TypedValue::fromInteger(number), {},
                                                 QUuid());
        devices.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                descriptor, JsonBackendCommunicator::clientVersion())));
    }
    m_comm->publish("devices", devices);
    m_comm->publish("power_on_statistics", entities(hours, JsonAPI::DevicePowerOnInfo::toVariant));
    // Requests recorded while the data came in are dropped, so that the list starts empty for the
    // test.
    m_comm->requests.clear();
    // A device that was not taken over would otherwise show up later as a puzzling gap in the
    // report. In a failure this leaves publishSite() alone, and the calling test goes on.
    QCOMPARE(m_devices->rowCount(), 4);
}

QString tst_DevicePowerOnStatisticsListModel::exportOnce(DevicePowerOnStatisticsListModel &model)
{
    // The spy has to exist before the export starts, or a signal sent at once would be missed.
    QSignalSpy finished(&model, &DevicePowerOnStatisticsListModel::exportFinished);
    model.exportToFile();
    // QTRY_COMPARE keeps the event loop running while it waits, so a result delivered through the
    // loop can arrive.
    [&] { QTRY_COMPARE(finished.size(), 1); }();
    return finished.isEmpty() ? QStringLiteral("<none>") : finished.front().front().toString();
}

// Takes the expected name from the devices model itself, so the report is checked against the text
// that model holds and not against a copy of its format. An unknown number gives an empty string.
QString tst_DevicePowerOnStatisticsListModel::title(quint32 number) const
{
    for (const DevicesListModelBase::Item &item : m_devices->devices()) {
        if (item.descriptor.uid == numberedUid(number))
            return item.prettyString;
    }
    return {};
}

void tst_DevicePowerOnStatisticsListModel::publicationsReplaceRows_data()
{
    QTest::addColumn<QList<int>>("numbers"); // 0: the null uid
    QTest::addColumn<int>("firstOfTwo"); // the row getIndexByUid gives for uid 7

    QTest::addRow("empty publication") << QList<int>{} << -1;
    QTest::addRow("order kept, no sorting") << QList<int>{9, 7, 8} << 1;
    // Uid 7 stands in rows 1 and 3, and the lookup has to give 1.
    QTest::addRow("duplicates stay, the first is found") << QList<int>{5, 7, 6, 7} << 1;
    QTest::addRow("null uid") << QList<int>{0} << -1;
}

// Two other records are published first, so that replacing differs from appending: for the empty
// publication the count must drop from 2 to 0.
void tst_DevicePowerOnStatisticsListModel::publicationsReplaceRows()
{
    QFETCH(QList<int>, numbers);
    QFETCH(int, firstOfTwo);

    m_comm->publish("power_on_statistics",
                    entities(std::vector<Model::DevicePowerOnInfo>{info(1, 3), info(2, 4)},
                             JsonAPI::DevicePowerOnInfo::toVariant));
    QCOMPARE(m_model->rowCount(), 2);

    std::vector<Model::DevicePowerOnInfo> records;
    const QDateTime updated(QDate(2024, 5, 1), QTime(8, 30));
    for (int number : numbers) {
        // The hours depend on the number, 19.75 for 9 and 17.75 for 7, so values that ended up in
        // another record's row are noticed.
        Model::DevicePowerOnInfo record = info(quint32(number), 10.75 + number, updated);
        if (number == 0)
            record.uid = QUuid();
        records.push_back(record);
    }
    // Created after the first publication, so it counts the second alone: one publication must
    // cause one reset, also when it is empty.
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    m_comm->publish("power_on_statistics", entities(records, JsonAPI::DevicePowerOnInfo::toVariant));
    QCOMPARE(reset.size(), 1);
    QCOMPARE(m_model->rowCount(), numbers.size());
    for (int row = 0; row < numbers.size(); ++row) {
        const QModelIndex index = m_model->index(row);
        const QString uid = numbers[row] == 0 ? QUuid().toString()
                                              : numberedUid(quint32(numbers[row])).toString();
        QCOMPARE(index.data(Roles::UidRole).toString(), uid);
        QCOMPARE(index.data(Roles::HoursRole).toDouble(), 10.75 + numbers[row]);
        QCOMPARE(index.data(Roles::LastUpdateRole).toDateTime(), updated);
    }
    QCOMPARE(m_model->getIndexByUid(numberedUid(7).toString()), firstOfTwo);
    // The loop above compares with QUuid's own text; the literal also fixes that a null uid is
    // shown as zeros and not as an empty string.
    if (numbers == QList<int>{0})
        QCOMPARE(m_model->index(0).data(Roles::UidRole).toString(),
                 QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
}

void tst_DevicePowerOnStatisticsListModel::dataOutsideRowsAndRoles()
{
    m_comm->publish("power_on_statistics",
                    entities(std::vector<Model::DevicePowerOnInfo>{info(1, 3)},
                             JsonAPI::DevicePowerOnInfo::toVariant));
    // The numbers follow Qt::UserRole, which is 256. Below, 256 and 300 try a role on either side
    // of the three.
    QCOMPARE(m_model->roleNames(),
             (QHash<int, QByteArray>{{257, "uid"}, {258, "lastUpdate"}, {259, "hours"}}));
    QVERIFY(m_model->index(0).data(Roles::UidRole).isValid());
    QVERIFY(!m_model->index(0).data(300).isValid());
    QVERIFY(!m_model->index(0).data(256).isValid());
    // Asked through the model on purpose: QModelIndex::data() on an invalid index returns an
    // invalid QVariant without ever calling the model.
    QVERIFY(!m_model->data(m_model->index(1, 0, QModelIndex()), Roles::UidRole).isValid());
    // A row used as parent has no children, as the item model rules require of a flat list.
    QCOMPARE(m_model->rowCount(m_model->index(0)), 0);
}

void tst_DevicePowerOnStatisticsListModel::setPowerOnHours_data()
{
    QTest::addColumn<QStringList>("uids");
    QTest::addColumn<double>("hours");
    QTest::addColumn<QList<QUuid>>("sent");

    const QUuid one = numberedUid(1);
    const QUuid two = numberedUid(2);
    QTest::addRow("braced uid, fraction kept") << QStringList{one.toString()} << 12.5
                                               << QList<QUuid>{one};
    QTest::addRow("without braces, in order")
            << QStringList{two.toString(QUuid::WithoutBraces), one.toString()} << 3.0
            << QList<QUuid>{two, one};
    // A text that is no uid is not dropped: the record is still sent, with the null uid in its
    // place.
    QTest::addRow("no uid gives the null uid") << QStringList{QStringLiteral("lamp")} << 1.0
                                               << QList<QUuid>{QUuid()};
    QTest::addRow("empty list still sends") << QStringList{} << 5.0 << QList<QUuid>{};
}

void tst_DevicePowerOnStatisticsListModel::setPowerOnHours()
{
    QFETCH(QStringList, uids);
    QFETCH(double, hours);
    QFETCH(QList<QUuid>, sent);

    m_comm->publish("power_on_statistics",
                    entities(std::vector<Model::DevicePowerOnInfo>{info(1, 3)},
                             JsonAPI::DevicePowerOnInfo::toVariant));
    m_model->setPowerOnHours(uids, hours);
    const std::vector<Model::DevicePowerOnInfo> records = sentRecords();
    // Compared before the loop, which uses the same index in both lists.
    QCOMPARE(records.size(), std::size_t(sent.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i].uid, sent[qsizetype(i)]);
        QCOMPARE(records[i].powerOnHours, hours);
        // The time of the correction comes from the clock given to the model, not from the system.
        QCOMPARE(records[i].lastUpdate, m_clock->now());
    }
    // The rows wait for the server's publication.
    QCOMPARE(m_model->rowCount(), 1);
    // Row 0 is uid 1 with 3 hours. In the first data row 12.5 has just been sent for it, and the
    // model must still show 3.
    QCOMPARE(m_model->index(0).data(Roles::HoursRole).toDouble(), 3.0);
}

void tst_DevicePowerOnStatisticsListModel::refusedCorrection_data()
{
    QTest::addColumn<QString>("answer"); // "accepted", "refused" or "unanswered"
    QTest::addColumn<QString>("message"); // empty: no refusal reported
    QTest::addRow("accepted") << u"accepted"_s << QString();
    QTest::addRow("refused") << u"refused"_s << u"Недостаточно прав"_s;
    // The communicator's own text for a time-out, in the language installed.
    QTest::addRow("unanswered") << u"unanswered"_s << u"-"_s;
}

// The server's word on a correction reaches the screen; an accepted one says nothing.
void tst_DevicePowerOnStatisticsListModel::refusedCorrection()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    // Looked up here and not in the data function, because the translators are installed by
    // init(), which runs after the rows are built.
    if (message == u"-"_s)
        message = QCoreApplication::translate("JsonBackendCommunicator", "Сервер не ответил");
    QSignalSpy refused(m_model.get(), &DevicePowerOnStatisticsListModel::correctionRefused);
    m_model->setPowerOnHours({numberedUid(1).toString()}, 10);
    QCOMPARE(m_comm->requests.size(), 1);
    const FakeCommunicator::Request request = m_comm->requests.front();
    if (answer == u"accepted"_s)
        m_comm->replyUids(request, {});
    else if (answer == u"refused"_s)
        m_comm->replyErrors(request, {{u"forbidden"_s, message, QString()}});
    else
        m_comm->expire();
    // Gives anything queued the chance to arrive. Otherwise the accepted case could pass merely
    // because a signal was still on its way.
    QCoreApplication::processEvents();
    if (message.isEmpty()) {
        QVERIFY(refused.isEmpty());
    } else {
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.front().front().toString(), message);
    }
}

void tst_DevicePowerOnStatisticsListModel::setPowerOnDate_data()
{
    QTest::addColumn<QByteArray>("zone"); // empty: the test's own
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("start"); // local

    QTest::addRow("afternoon") << QByteArray() << QDateTime(QDate(2024, 3, 5), QTime(15, 20))
                               << QDate(2024, 3, 5) << QTime(0, 0);
    // 23:59 must go back to 00:00 of the same day, not on to the nearer midnight.
    QTest::addRow("a minute before midnight")
            << QByteArray() << QDateTime(QDate(2024, 3, 5), QTime(23, 59)) << QDate(2024, 3, 5)
            << QTime(0, 0);
    // Guards against counting back in hours: where clocks jump from 02:00 to 03:00, noon is 11
    // hours after midnight, and going back 12 would land at 23:00 on 30 March.
    QTest::addRow("the day clocks go forward")
            << QByteArray() << QDateTime(QDate(2024, 3, 31), QTime(12, 0)) << QDate(2024, 3, 31)
            << QTime(0, 0);
    // Chile moved its clocks from 00:00 to 01:00 on 8 September 2024: that day has no
    // midnight, and the count starts at its first hour.
    QTest::addRow("midnight skipped") << QByteArray("America/Santiago")
                                      << QDateTime(QDate(2024, 9, 8), QTime(15, 20))
                                      << QDate(2024, 9, 8) << QTime(1, 0);
}

// Checks that a counting date is sent as zero hours together with the start of that day, one
// record per uid and in the order given.
void tst_DevicePowerOnStatisticsListModel::setPowerOnDate()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, date);
    QFETCH(QDate, day);
    QFETCH(QTime, start);

    // Lives until the end of the function, so the conversions below use the same zone, and a check
    // that fails early still restores the old one.
    std::unique_ptr<LocalZone> localZone;
    if (!zone.isEmpty()) {
        localZone = std::make_unique<LocalZone>(zone);
        // The value was built by the data function in the test's own zone. Its date and time are
        // kept as read from the wall, 15:20, and taken afresh as local time in the new zone.
        date = QDateTime(date.date(), date.time()); // in the new zone
    }
    m_model->setPowerOnDate({numberedUid(1).toString(), numberedUid(2).toString()}, date);
    const std::vector<Model::DevicePowerOnInfo> records = sentRecords();
    QCOMPARE(records.size(), std::size_t(2));
    for (const Model::DevicePowerOnInfo &record : records) {
        QCOMPARE(record.powerOnHours, 0.0);
        QVERIFY(record.lastUpdate.isValid());
        // The request may carry the time in another form, so it is brought back to local time
        // before the day and hour are compared.
        const QDateTime local = record.lastUpdate.toLocalTime();
        QCOMPARE(local.date(), day);
        QCOMPARE(local.time(), start);
    }
    QCOMPARE(records[0].uid, numberedUid(1));
    QCOMPARE(records[1].uid, numberedUid(2));
}

// Besides the missing request the warning is required too: Qt Test fails a test whose announced
// message never appears, and it has to be announced before the call.
void tst_DevicePowerOnStatisticsListModel::invalidDateSendsNothing()
{
    // Zero hours without a start would wipe the count.
    QTest::ignoreMessage(QtWarningMsg, "Power-on counting date not set: no valid date given");
    m_model->setPowerOnDate({numberedUid(1).toString()}, QDateTime());
    QVERIFY(m_comm->requests.isEmpty());
}

void tst_DevicePowerOnStatisticsListModel::report()
{
    // 4: 12.9 h in the workshop; 2: 0 h in the store, whose plan part is not cached; 1: 0.5 h
    // in a zone nobody published; 3: no record (-1), left out.
    publishSite({info(4, 12.9), info(2, 0), info(1, 0.5), info(9, 40)});
    const QString path = exportOnce(*m_model);
    QCOMPARE(path, m_downloads + QStringLiteral("/Devices power-on hours_2024-06-01_120005.xlsx"));

    const QJsonObject book = XlsxReadBack::read(path);
    // The sheet is named as the report is, in the program's language.
    QCOMPARE(book.value("sheets").toArray(), QJsonArray{"Devices power-on hours"});
    QCOMPARE(book.value("merged").toArray(), QJsonArray{"A1:D1"});
    const QJsonObject cells = book.value("cells").toObject();
    // A cell that is absent gives an empty object, so a comparison fails with an empty text
    // instead of stopping the read.
    const auto cell = [&cells](const char *name) {
        return cells.value(QLatin1String(name)).toObject();
    };
    QCOMPARE(cell("A1").value("value").toString(),
             QStringLiteral("Device power-on hours at 2024-06-01 12:00"));
    QCOMPARE(cell("A1").value("align").toString(), QStringLiteral("center"));
    const QStringList headers{"Device", "Zone", "Object", "Power-on hours"};
    const char *headerCells[] = {"A2", "B2", "C2", "D2"};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(cell(headerCells[c]).value("value").toString(), headers[c]);
        QCOMPARE(cell(headerCells[c]).value("align").toString(), QStringLiteral("center"));
    }
    // In sort order; hours to the hundredth, as the screen shows them (half an hour is no
    // zero); the defaults for what the cache lacks.
    const QList<QStringList> rows{{title(1), QString(), "Object", "0.5"},
                                  {title(2), "Store", "Object", "0"},
                                  {title(4), "Workshop", "Main building", "12.9"}};
    // Data starts in row 3, below the title and the headers, so r = 0 and c = 3 is cell D3.
    for (int r = 0; r < rows.size(); ++r) {
        const QString row = QString::number(r + 3);
        for (int c = 0; c < 4; ++c) {
            const QJsonObject value = cells.value(QChar(u'A' + c) + row).toObject();
            // Hours are stored as numbers and rounded just for display: 0.5 stays 0.5 in the cell
            // and the format shows it as 0.50.
            if (c == 3) {
                QCOMPARE(value.value("format").toString(), QStringLiteral("0.00"));
                QCOMPARE(value.value("value").toDouble(), rows[r][c].toDouble());
            } else {
                QCOMPARE(value.value("value").toString(), rows[r][c]);
            }
        }
    }
    // Three devices have hours and fill rows 3 to 5, so a cell in A6 would mean that device 3 or
    // the unmatched uid 9 got in.
    QVERIFY(!cells.contains("A6"));
    // Widths follow the headers and data, not the title that spans them.
    const QJsonObject widths = book.value("widths").toObject();
    // The width is the longest text plus one: 14 characters of "Power-on hours" give 15, and in
    // column B "Workshop" with 8 gives 9.
    QCOMPARE(widths.value("D").toDouble(), double(QStringLiteral("Power-on hours").size() + 1));
    QCOMPARE(widths.value("B").toDouble(), double(QStringLiteral("Workshop").size() + 1));
}

// Devices without hours are no failure: a file is still written, with the title and the headers
// alone. The list of cells can be compared whole because QJsonObject returns its keys sorted.
void tst_DevicePowerOnStatisticsListModel::reportWithoutHours()
{
    publishSite({});
    const QString path = exportOnce(*m_model);
    QVERIFY(!path.isEmpty());
    const QJsonObject cells = XlsxReadBack::read(path).value("cells").toObject();
    QCOMPARE(cells.keys(), (QStringList{"A1", "A2", "B2", "C2", "D2"}));
}

void tst_DevicePowerOnStatisticsListModel::reportRowsOnlyForCountedHours_data()
{
    QTest::addColumn<QList<double>>("hours");
    QTest::addColumn<QStringList>("written"); // the devices' names, in the rows' order
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so a check for "less than zero" would let it through.
    QTest::addRow("hours, NaN, negative") << QList<double>{5.0, nan, -0.5} << QStringList{"d0"};
    QTest::addRow("NaN first") << QList<double>{nan, 2.0} << QStringList{"d1"};
    // Zero is a count and stays, while -0.001 goes although it would be displayed as zero.
    QTest::addRow("zero and just below") << QList<double>{0.0, -0.001} << QStringList{"d0"};
    QTest::addRow("no record") << QList<double>{-1.0} << QStringList{};
    const double inf = std::numeric_limits<double>::infinity();
    // Positive infinity passes a check for "not negative", so it has to be excluded for itself.
    QTest::addRow("infinity, both signs") << QList<double>{inf, 3.0, -inf} << QStringList{"d1"};
}

// Hours that are not a count (no record, negative, NaN, infinite) leave the device out of the report.
void tst_DevicePowerOnStatisticsListModel::reportRowsOnlyForCountedHours()
{
    QFETCH(QList<double>, hours);
    QFETCH(QStringList, written);
    std::vector<DevicePowerOnStatisticsListModel::ReportDevice> devices;
    for (int i = 0; i < hours.size(); ++i)
        devices.push_back({workshop, QString::number(i), u"d%1"_s.arg(i), hours[i]});
    XlsxDocument document(QStringLiteral("Лист"));
    DevicePowerOnStatisticsListModel::fillReport(document, devices, {}, {},
                                                 m_clock->now().toLocalTime());
    QStringList found;
    // Stops at the first empty row, so this also checks that a device left out leaves no gap: for
    // NaN and 2.0, d1 must stand in row 3, or nothing would be found.
    for (int row = 3; document.read(row, 1).isValid(); ++row)
        found.append(document.read(row, 1).toString());
    QCOMPARE(found, written);
}

void tst_DevicePowerOnStatisticsListModel::reportToUnwritableDownloads()
{
    publishSite({info(4, 1)});
    // A plain file where the folder should be: nothing can be saved in it, whoever runs.
    QDir().mkpath(QFileInfo(m_downloads).absolutePath());
    QFile blocker(m_downloads);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(exportOnce(*m_model), QString());
}

void tst_DevicePowerOnStatisticsListModel::destroyedWhileExporting()
{
    publishSite({info(4, 1), info(2, 2)});
    // The tester watches the model, so it goes first, as in cleanup().
    m_tester.reset();
    m_model->exportToFile();
    // It waits for its task: a task that emitted on a destroyed model would fail under the
    // sanitizers; the file is complete once the model is gone.
    m_model.reset();
    const QJsonObject cells =
            XlsxReadBack::read(m_downloads
                               + QStringLiteral("/Devices power-on hours_2024-06-01_120005.xlsx"))
                    .value("cells")
                    .toObject();
    // Device 2 with 2 hours sorts first and takes row 3, so device 4 with its 1 hour is in row 4.
    QCOMPARE(cells.value("D4").toObject().value("value").toInt(), 1);
}

// The moc file included below is needed because the class with Q_OBJECT is declared in this source
// file and not in a header.
TARVIK_TEST_MAIN(tst_DevicePowerOnStatisticsListModel)
#include "tst_devicepoweronstatisticslistmodel.moc"
