// The per-device statistics rows fed through the in-process communicator: rows per field of
// the zone's devices (zone-grouped types once and first, a savings row after a lamp's power),
// one request per owner, period and kind whose reply fills every row of its owner, period
// and comparison changes, replies without data and failed ones (each clears only its own
// series, and a failed one says why on its owner's rows until the owner's next answer),
// dropped requests whose late notifications change nothing, and the series
// arithmetic: bucket lengths, savings, comparison shift, value limits and time spans.
#include "clientmodelfixture.h"
#include "modelnotifications.h"
#include "statisticsreadfailures.h"

#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/jsonapistatistics.h"
#include "manualclock.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/statistics/devicestatisticsprovidermodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTranslator>
#include <QUrlQuery>

#include <atomic>
#include <cmath>
#include <memory>

using Model::Statistics;
using Field = Model::DeviceTypeInfo::Statistics::Field;
using Provider = DeviceStatisticsProviderModel;
using Roles = Provider::Roles;

namespace {

// The number goes into the first 32-bit field alone, so number 3 gives data1 0x5d000003, and
// rows() gets a device's number back by subtracting 0x5d000000. The base keeps the uid from being
// null even for number 0, which matters because a null uid means "no zone" here.
QUuid numberedUid(quint32 number)
{
    return QUuid(0x5d000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The zones' numbers start at 100, clear of the device numbers 1 to 9, so a row's owner uid can be
// told to be a zone's or a device's by its value alone.
const QUuid hall = numberedUid(100);
const QUuid yard = numberedUid(101);

// The period ends on the day's last millisecond rather than on the next midnight. Its length in
// whole seconds is therefore 86399, which the check of the comparison query's end depends on.
const QDateTime dayStart(QDate(2024, 3, 7), QTime(0, 0));
const QDateTime dayEnd(QDate(2024, 3, 7), QTime(23, 59, 59, 999));

// Declares the fields as "double" and derives their descriptions: "power" in exactly this case
// becomes "Мощность, %", anything else is "Поле " plus the key. So "Power" of LampCase.qml shows
// as "Поле Power", and the expected texts in rows_data() rely on that.
Model::DeviceTypeInfo type(const QString &url, const QString &name, bool byZone,
                           const QStringList &fields)
{
    Model::DeviceTypeInfo info{QUrl(url)};
    info.name = name;
    info.hasRadio = false;
    std::vector<Field> declared;
    for (const QString &field : fields)
        declared.push_back({field, field == u"power" ? QStringLiteral("Мощность, %")
                                                     : QStringLiteral("Поле ") + field,
                            QStringLiteral("double")});
    info.statistics = Model::DeviceTypeInfo::Statistics(
            QUrl(url),
            byZone ? Model::DeviceTypeInfo::Statistics::Group::Zone
                   : Model::DeviceTypeInfo::Statistics::Group::None,
            declared);
    return info;
}

// A series of one field with a sample each minute from `start`.
Statistics::Item minutes(const QUuid &uid, const QString &type, const QString &field,
                         const QDateTime &start, const QList<double> &values)
{
    Statistics::Item item{uid, type, {field}, {}};
    // Value i is stamped i minutes after the start: {1, 2, 3} from 00:10 gives samples at 00:10,
    // 00:11 and 00:12. Over a period of up to four days, with its one-minute buckets, each value
    // then falls into a bucket of its own.
    for (qsizetype i = 0; i < values.size(); ++i)
        item.values.emplace_back(start.addSecs(60 * i), {values[i]});
    return item;
}

// Meant for series without gaps, where plain lists of numbers can be compared. Where empty buckets
// matter, the tests compare through shown(), which makes them visible.
QList<double> numbers(const QVariantList &values)
{
    QList<double> result;
    for (const QVariant &value : values)
        result.append(value.toDouble());
    return result;
}

// The values as the chart reads them, "-" for a bucket that holds no value.
QString shown(const QVariantList &values)
{
    // An empty bucket is recognised by its non-finite number, so a list of no value, 40 and 60
    // reads "- 40 60". A real 0 stays "0" and can't be mistaken for a gap.
    QStringList parts;
    for (const QVariant &value : values) {
        const double number = value.toDouble();
        parts.append(std::isfinite(number) ? QString::number(number) : QStringLiteral("-"));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// A test usually sets a zone, calls requestOne, and finds the resulting requests waiting in
// m_comm->requests. answer() then replies to them. Replies are decoded on pool threads, so their
// effect on the model has to be awaited with a QTRY macro before the rows are checked.
class tst_DeviceStatisticsProviderModel
    : public QObject
    , private ClientModelFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row as well as each test function, so no
    // rows, pending requests or clock changes carry over from one case to the next.
    void init();
    void cleanup();

    void rows_data();
    void rows();
    void sameZoneTextChangesNothing();
    void devicesUpdateRebuilds();
    void oneRequestServesAnOwner();
    void samePeriodWithoutComparison();
    void comparisonStartAloneResets();
    void emptyReplies_data();
    void emptyReplies();
    void failedRequestSaysWhy_data();
    void failedRequestSaysWhy();
    void droppedRequestsChangeNothing();
    void destroyedWithPendingRequests();

    void pointInterval_data();
    void pointInterval();
    void savings_data();
    void savings();
    void valueLimits_data();
    void valueLimits();
    void seriesWithoutTheField();
    void comparisonShiftAndRange();
    void singlePointKeepsPeriod();
    void samplesBeforeThePeriod();
    void timeWithoutSamplesIsNoValue();
    void samplesOnlyAfterThePeriod();
    void periodStillRunningIsSaid_data();
    void periodStillRunningIsSaid();

private:
    // Answers the outstanding statistics requests in order: the first with `statistics`,
    // the rest without data.
    void answer(const Statistics &statistics);
    // Asks for the dimmer's rows over `from` … `to` with the comparison from `comparisonFrom`,
    // leaves the normal queries for `answer` and gives back the comparison's, to be answered
    // after them.
    QList<FakeCommunicator::Request> requestDimmerWithComparison(const QDateTime &from,
                                                                 const QDateTime &to,
                                                                 const QDateTime &comparisonFrom);
    // Gives -1 if the model has no row for this owner and field. For types grouped by zone the
    // owner is the zone's uid, not a device's.
    int rowOf(const QUuid &uid, const QString &fieldKey) const;
    // The row's value under the role QML reads by that name.
    QVariant roleNamed(const QUuid &uid, const QString &fieldKey, const QByteArray &name) const;
    // The reference points into the model's own rows, so it has to be fetched again after anything
    // that rebuilds them, such as a change of zone.
    const Provider::Item &row(const QUuid &uid, const QString &fieldKey) const;

    // The members stand in order of dependence: both list models and the statistics model hold on
    // to the clock, the statistics model uses the device list, and the tester watches the
    // statistics model. Destruction in reverse order, here or in cleanup(), keeps each one alive
    // for its users.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<HostDevicesListModel> m_gateways;
    std::unique_ptr<EndDevicesListModel> m_devices;
    std::unique_ptr<Provider> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // Loaded for each case but installed only by the translated case of rows(). The other cases
    // see the untranslated Russian source texts.
    QTranslator m_translator;
};

void tst_DeviceStatisticsProviderModel::init()
{
    QVERIFY(m_translator.load(QStringLiteral(":/i18n/tarvik_models_en.qm")));
    startClient();
    // Noon on the day after dayStart, so a period of that whole day is already over when its
    // answer arrives. Tests of a period still running set the clock back themselves.
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 3, 8), QTime(12, 0)));
    m_gateways = std::make_unique<HostDevicesListModel>(m_comm.get(), nullptr, *m_clock);
    m_devices = std::make_unique<EndDevicesListModel>(m_comm.get(), m_gateways.get(), nullptr,
                                                      *m_clock);
    m_model = std::make_unique<Provider>(m_comm.get(), m_devices.get(), nullptr, *m_clock);
    // Checks the model's consistency on its own whenever the model signals a change, and reports a
    // broken rule as a failure of the running test. Row insertions, resets and indexes are thus
    // covered without explicit checks.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    connectClient();

    // The types differ in what decides their rows: Lamp.qml is grouped by zone, LampPro.qml and
    // Dimmer.qml have the same fields but only the former gets a savings row, LampCase.qml has its
    // power field in another case, and Sensor.qml has no power at all.
    m_comm->publish(
            "device_types/ru_RU",
            entities(std::vector<Model::DeviceTypeInfo>{
                             type("Lamp.qml", "Светильник", true, {"power"}),
                             type("LampPro.qml", "Светильник Pro", false, {"power", "i", "u"}),
                             type("Dimmer.qml", "Диммер", false, {"power", "i", "u"}),
                             type("LampCase.qml", "Светильник Case", false, {"Power"}),
                             type("Sensor.qml", "Датчик", false, {"temp"})},
                     JsonAPI::DeviceTypeInfo::toVariant));
    // Addresses give the devices' sort order.
    std::vector<JsonAPI::Entity> devices;
    // The number is both the uid's and the address. Devices 1 and 2 share the hall's lamp rows, 6
    // belongs to no zone, 7 has a type that is not declared and so gets no rows, and 8 is alone in
    // the yard.
    for (const auto &[number, url, zone] : std::vector<std::tuple<quint32, QString, QUuid>>{
                 {1, "Lamp.qml", hall},
                 {2, "Lamp.qml", hall},
                 {3, "LampPro.qml", hall},
                 {4, "Dimmer.qml", hall},
                 {5, "LampCase.qml", hall},
                 {6, "Sensor.qml", QUuid()},
                 {7, "Unknown.qml", hall},
                 {8, "Lamp.qml", yard}}) {
        // The address is the device's number, which makes the sort order of the list the order of
        // the numbers. The expected rows are written down in that order.
        const Model::DeviceDescriptor descriptor(QUrl(url), numberedUid(number), zone, 1,
                                                 Model::TypedValue::fromInteger(number), {},
                                                 QUuid());
        devices.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                descriptor, JsonBackendCommunicator::clientVersion())));
    }
    m_comm->publish("devices", devices);
    // Tests count the outstanding requests exactly, for example two for one query, so anything
    // sent while the client was being set up has to go first.
    m_comm->requests.clear();
    // All eight devices are listed, the one of the undeclared type too. A device without
    // statistics rows is still a device of the list.
    QCOMPARE(m_devices->rowCount(), 8);
}

void tst_DeviceStatisticsProviderModel::cleanup()
{
    // Removing a translator that was not installed does nothing, so this needs no check of whether
    // the case was the translated one.
    QCoreApplication::removeTranslator(&m_translator);
    // Users go before what they use: the tester, the model, the device list, the gateways, then
    // the client, and last the clock they were given. destroyedWithPendingRequests() has emptied
    // the first two already, and resetting an empty pointer does nothing.
    m_tester.reset();
    m_model.reset();
    m_devices.reset();
    m_gateways.reset();
    stopClient();
    m_clock.reset();
}

QList<FakeCommunicator::Request> tst_DeviceStatisticsProviderModel::requestDimmerWithComparison(
        const QDateTime &from, const QDateTime &to, const QDateTime &comparisonFrom)
{
    // With the comparison on, this leaves four requests in the list: two series of the normal
    // query, then two of the comparison's. The order matters, because the two queries are told
    // apart below by position alone.
    m_model->requestOne(from, to, "Dimmer.qml", numberedUid(4).toString(), comparisonFrom);
    const FakeCommunicator::Request hour = m_comm->take(QStringLiteral("statistics"));
    const FakeCommunicator::Request minute = m_comm->take(QStringLiteral("statistics"));
    // What remains after taking the normal query's two requests is the comparison's. With the
    // comparison off nothing remains and an empty list is returned, which valueLimits() relies on
    // for its cases without comparison values.
    const QList<FakeCommunicator::Request> comparisonQuery = m_comm->requests;
    // The two taken requests go back in their old order, so that the next answer() gives its data
    // to the first of them and does not touch the comparison query.
    m_comm->requests = {hour, minute};
    return comparisonQuery;
}

void tst_DeviceStatisticsProviderModel::answer(const Statistics &statistics)
{
    bool first = true;
    // take() hands out a request with an empty id when none is left, which ends the loop. With
    // nothing outstanding the function does nothing, so callers may pass it an empty tail of a
    // request list.
    for (FakeCommunicator::Request request = m_comm->take(QStringLiteral("statistics"));
         !request.id.isEmpty(); request = m_comm->take(QStringLiteral("statistics"))) {
        // A query consists of two requests and ends only when both are answered. The data goes
        // into one reply and the other stays empty, so the samples arrive once. If a comparison
        // query is outstanding too, it is answered as having no data.
        JsonAPI::Response response(JsonAPI::Statistics::toVariant(first ? statistics
                                                                        : Statistics()));
        // The reply carries the client's own version, matching the version with which the
        // fixture's devices were written.
        response.serverVersion = JsonBackendCommunicator::clientVersion();
        m_comm->reply(request, response);
        first = false;
    }
}

// Counts the communicator's decoded statistics answers, which its pool threads emit at once.
class DecodedAnswers
{
public:
    explicit DecodedAnswers(AbstractBackendCommunicator *communicator)
    {
        // The direct connection runs the counter in the emitting pool thread at once. A queued one
        // would need the test's event loop to run, and that loop would also deliver the answer to
        // the model, while droppedRequestsChangeNothing() wants to act between the two.
        QObject::connect(
                communicator, &AbstractBackendCommunicator::statisticsReceived, &m_receiver,
                [this] { ++m_count; }, Qt::DirectConnection);
    }
    int size() const { return m_count.load(); }

private:
    // Context object of the connection: when it is destroyed, the lambda is disconnected from the
    // communicator.
    QObject m_receiver;
    // Incremented on pool threads while the test thread polls it through size(), hence atomic.
    std::atomic<int> m_count{0};
};

int tst_DeviceStatisticsProviderModel::rowOf(const QUuid &uid, const QString &fieldKey) const
{
    // Both parts of the key are needed: an owner has several rows, and the same field key occurs
    // under several owners. The savings row is found by Provider::economyKey in place of a field's
    // key.
    for (std::size_t i = 0; i < m_model->rows().size(); ++i) {
        if (m_model->rows()[i].uid == uid && m_model->rows()[i].fieldKey == fieldKey)
            return int(i);
    }
    return -1;
}

QVariant tst_DeviceStatisticsProviderModel::roleNamed(const QUuid &uid, const QString &fieldKey,
                                                     const QByteArray &name) const
{
    // Looks the role number up by its name, the way a QML delegate addresses it, so a renamed role
    // shows up here. The -1 marks an unknown name.
    const int key = m_model->roleNames().key(name, -1);
    const int found = rowOf(uid, fieldKey);
    // An unknown role or a missing row gives an invalid QVariant, which reads as an empty text,
    // false or an invalid date.
    return key < 0 || found < 0 ? QVariant() : m_model->data(m_model->index(found), key);
}

const Provider::Item &tst_DeviceStatisticsProviderModel::row(const QUuid &uid,
                                                             const QString &fieldKey) const
{
    // A missing row is compared as a default-made item instead of being read at index -1. It is
    // static because the function returns a reference.
    static const Provider::Item none;
    const int found = rowOf(uid, fieldKey);
    return found < 0 ? none : m_model->rows()[std::size_t(found)];
}

void tst_DeviceStatisticsProviderModel::rows_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("english");
    // "owner|name|field|index": owner "zone" or a device number, name "title" for the
    // device's own title.
    QTest::addColumn<QStringList>("expected");

    // The two hall lamps fold into one pair of zone rows ahead of the devices. The index restarts
    // at 0 with each owner and counts the savings row, so "Поле i" has index 2 for device 3 but 1
    // for device 4, which has no savings. Device 7 has no row.
    const QStringList hallRows{
            "zone|Статистика зоны, Светильник|Мощность, %|0",
            "zone|Статистика зоны, Светильник|Степень экономии, %|1",
            "3|title|Мощность, %|0",
            "3|title|Степень экономии, %|1",
            "3|title|Поле i|2",
            "3|title|Поле u|3",
            "4|title|Мощность, %|0",
            "4|title|Поле i|1",
            "4|title|Поле u|2",
            "5|title|Поле Power|0"};
    QTest::addRow("zone with lamps, types with and without savings")
            << hall.toString() << false << hallRows;
    QTest::addRow("braces are optional") << hall.toString(QUuid::WithoutBraces) << false
                                         << hallRows;
    // Only the model's own words are translated, "Zone statistics" and "Savings, %". The type's
    // name and the field's description come with the published type and stay as they were sent.
    QTest::addRow("translated")
            << yard.toString() << true
            << QStringList{"zone|Zone statistics, Светильник|Мощность, %|0",
                           "zone|Zone statistics, Светильник|Savings, %|1"};
    QTest::addRow("empty text: devices of no zone")
            << QString() << false << QStringList{"6|title|Поле temp|0"};
    // A text that is no uid parses to the null uid, so "hall" gives the same rows as the empty
    // text: those of the sensor, the one device without a zone.
    QTest::addRow("no uid: devices of no zone")
            << QStringLiteral("hall") << false << QStringList{"6|title|Поле temp|0"};
    // No device is in zone 102, so the model ends up without rows, yet the change of zone and the
    // reset are still announced once each.
    QTest::addRow("zone without devices") << numberedUid(102).toString() << false
                                          << QStringList{};
}

void tst_DeviceStatisticsProviderModel::rows()
{
    QFETCH(QString, zone);
    QFETCH(bool, english);
    QFETCH(QStringList, expected);

    // Installed before the zone is set, so the rows under test are built with the translation in
    // place. cleanup() takes it out again even if a check fails halfway.
    if (english)
        QCoreApplication::installTranslator(&m_translator);
    // The devices' sort texts order them by address.
    for (std::size_t i = 0; i + 1 < 5; ++i)
        QVERIFY(m_devices->devices()[i].sort < m_devices->devices()[i + 1].sort);

    // Null for the empty text and for "hall". The expected owner and the expected zoneUid() below
    // are derived from the parsed uid, not from the text given.
    const QUuid zoneUid = QUuid::fromString(zone);
    // Start elsewhere, so that every case changes the zone.
    m_model->setZoneUid(numberedUid(103).toString());
    // The spies start after the move to zone 103, so they count the signals of the one change
    // under test.
    QSignalSpy changed(m_model.get(), &Provider::zoneUidChanged);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    m_model->setZoneUid(zone);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(reset.size(), 1);
    // The property reads back in the one form QUuid::toString() gives, with braces, whichever
    // spelling was set.
    QCOMPARE(m_model->zoneUid(), zoneUid.toString());

    QStringList actual;
    // Turns each row into the "owner|name|field|index" form of the data table, reading it only
    // through the roles that views use.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QModelIndex index = m_model->index(r);
        // The owner stays "?" if the uid is neither the zone's nor a listed device's, so a wrong
        // owner shows up readably in the comparison of the lists.
        const QUuid uid = QUuid::fromString(index.data(Roles::DeviceUidRole).toString());
        QString owner = QStringLiteral("?");
        QString name = index.data(Roles::DeviceNameRole).toString();
        // For devices of no zone zoneUid is null, and a null owner must not pass for a zone row.
        // Without the second condition, two null uids would match.
        if (uid == zoneUid && !uid.isNull()) {
            owner = QStringLiteral("zone");
        } else {
            for (const DevicesListModelBase::Item &device : m_devices->devices()) {
                if (device.descriptor.uid == uid) {
                    owner = QString::number(device.descriptor.uid.data1 - 0x5d000000u);
                    // The device's own title is replaced by a fixed word, so the table does not
                    // depend on how the device list composes titles.
                    if (name == device.prettyString)
                        name = QStringLiteral("title");
                }
            }
        }
        actual << owner + u'|' + name + u'|' + index.data(Roles::FieldNameRole).toString()
                        + u'|' + index.data(Roles::FieldIndexRole).toString();
        // Rows just built have no series and a maximum of 0. Rows emptied by a new period differ:
        // comparisonStartAloneResets() finds a maximum of 1 there.
        QCOMPARE(index.data(Roles::LoadedRole).toBool(), false);
        QCOMPARE(index.data(Roles::PointsRole).toList(), QVariantList());
        QCOMPARE(index.data(Roles::MaxValueRole).toDouble(), 0.0);
    }
    QCOMPARE(actual, expected);
    if (!expected.isEmpty() && expected.front().startsWith(u"zone")) {
        // The zone's row has no single device behind it, so its type role names the type whose
        // devices are grouped.
        QCOMPARE(m_model->index(0).data(Roles::DeviceTypeRole).toString(),
                 QStringLiteral("Lamp.qml"));
    }
}

void tst_DeviceStatisticsProviderModel::sameZoneTextChangesNothing()
{
    m_model->setZoneUid(hall.toString());
    // Attached after the first change of zone, so its list stays empty only if the two calls below
    // do nothing at all.
    ModelNotifications notifications(m_model.get());
    QSignalSpy changed(m_model.get(), &Provider::zoneUidChanged);
    // The zone is compared as a uid, not as text: leaving out the braces or using capitals gives
    // the same zone. A needless rebuild would throw away loaded series and pending requests.
    m_model->setZoneUid(hall.toString(QUuid::WithoutBraces));
    m_model->setZoneUid(hall.toString().toUpper());
    QVERIFY(changed.isEmpty());
    QVERIFY(notifications.lines.isEmpty());
    // The ten rows are those listed as hallRows in rows_data().
    QCOMPARE(m_model->rowCount(), 10);
}

void tst_DeviceStatisticsProviderModel::devicesUpdateRebuilds()
{
    m_model->setZoneUid(yard.toString());
    // The yard holds a single lamp, whose zone group gives two rows: power and savings.
    QCOMPARE(m_model->rowCount(), 2);
    m_model->requestOne(dayStart, dayEnd, "Lamp.qml", yard.toString(), QDateTime());
    QCOMPARE(m_model->pendingRequestCount(), 1);
    // A second lamp joins the yard: the rows are made again and the request is dropped.
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    // The added device is of the type Sensor.qml, which is not grouped by zone. It therefore
    // brings a row of its own and takes the count from 2 to 3.
    const Model::DeviceDescriptor sensor(QUrl("Sensor.qml"), numberedUid(9), yard, 1,
                                         Model::TypedValue::fromInteger(9), {}, QUuid());
    // The present devices are sent again along with the new one, so the publish holds the yard's
    // lamp and the sensor together.
    std::vector<JsonAPI::Entity> devices;
    for (const DevicesListModelBase::Item &item : m_devices->devices())
        devices.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                item.descriptor, JsonBackendCommunicator::clientVersion())));
    devices.push_back(JsonAPI::Entity::fromVariant(
            JsonAPI::DeviceDescriptor::toVariant(sensor, JsonBackendCommunicator::clientVersion())));
    m_comm->publish("devices", devices);
    // At least one reset is required but no exact number, since what matters is the final rows,
    // not how many rebuilds led to them.
    QVERIFY(reset.size() >= 1);
    QCOMPARE(m_model->rowCount(), 3);
    // The request belonged to rows that are gone. Nothing asks again by itself, so the count falls
    // to 0 and the new rows wait for the next requestOne.
    QCOMPARE(m_model->pendingRequestCount(), 0);
}

void tst_DeviceStatisticsProviderModel::oneRequestServesAnOwner()
{
    m_model->setZoneUid(hall.toString());
    QSignalSpy from(m_model.get(), &Provider::fromChanged);
    QSignalSpy to(m_model.get(), &Provider::toChanged);
    QSignalSpy comparisonFrom(m_model.get(), &Provider::comparisonFromChanged);
    // An owner of four rows: power, savings, i and u. One request has to fill them all.
    const QString pro = numberedUid(3).toString();
    m_model->requestOne(dayStart, dayEnd, "LampPro.qml", pro, QDateTime());
    m_model->requestOne(dayStart, dayEnd, "LampPro.qml", pro, QDateTime());
    // The second identical call finds the period unchanged and the same query pending, so it
    // neither signals nor sends anything.
    QCOMPARE(from.size(), 1);
    QCOMPARE(to.size(), 1);
    // The comparison is off and its start was given as an invalid time, so the property keeps its
    // value.
    QCOMPARE(comparisonFrom.size(), 0);
    QCOMPARE(m_model->from(), dayStart);
    // pendingRequestCount() counts queries, while m_comm->requests counts what was sent for them,
    // two per query. Hence 1 here and 2 there.
    QCOMPARE(m_model->pendingRequestCount(), 1);
    // One query: its hourly and minute series, each for the one owner.
    QCOMPARE(m_comm->requests.size(), 2);
    // Both requests must name the one owner with its one type and start at the period's beginning,
    // so neither series asks for other devices' data.
    for (const FakeCommunicator::Request &request : std::as_const(m_comm->requests)) {
        const JsonAPI::Statistics::Request query =
                JsonAPI::Statistics::requestFromQuery(request.document.query.value_or(QUrlQuery()));
        QCOMPARE(query.entities.keys(), QList<QUuid>{numberedUid(3)});
        QCOMPARE(query.entities.value(numberedUid(3)), QStringList{"LampPro.qml"});
        QCOMPARE(query.from, dayStart);
    }

    // The reply has power and i but leaves out u, which the type declares. The samples start one
    // minute into the period, so the first one-minute bucket stays empty.
    Statistics::Item item{numberedUid(3), "LampPro.qml", {"power", "i"}, {}};
    item.values.emplace_back(dayStart.addSecs(60), {40.0, 2.5});
    item.values.emplace_back(dayStart.addSecs(120), {60.0, 3.5});
    ModelNotifications notifications(m_model.get());
    answer(Statistics({item}, dayStart, dayEnd));
    QTRY_VERIFY(row(numberedUid(3), "power").loaded);
    QCOMPARE(m_model->pendingRequestCount(), 0);
    // Every row of the owner, each told only of its own change.
    const int power = rowOf(numberedUid(3), "power");
    // A line reads "change", first row, number of rows, roles. The answer gives four lines of one
    // row each instead of one line for the whole model, so rows of other owners are not refreshed.
    QCOMPARE(notifications.lines,
             (QStringList{QStringLiteral("change %1 1 [263,262,264,265,268,266,270,271]").arg(power),
                          QStringLiteral("change %1 1 [263,262,264,265,268,266,270,271]").arg(power + 1),
                          QStringLiteral("change %1 1 [263,262,264,265,268,266,270,271]").arg(power + 2),
                          QStringLiteral("change %1 1 [263,262,264,265,268,266,270,271]").arg(power + 3)}));
    // Minute buckets from the period's start: nothing in the first minute, which holds no
    // value (no reading is no 0, nor a 0 % saving).
    QCOMPARE(shown(row(numberedUid(3), "power").points), QStringLiteral("- 40 60"));
    // The series of each field is taken by the field's place in the item's schema: the second
    // number of each sample belongs to "i".
    QCOMPARE(shown(row(numberedUid(3), "i").points), QStringLiteral("- 2.5 3.5"));
    // Savings are 100 less the power: 40 gives 60 and 60 gives 40. The empty first minute stays
    // empty; it does not turn into a saving.
    QCOMPARE(shown(row(numberedUid(3), Provider::economyKey).points), QStringLiteral("- 60 40"));
    // A field the reply lacks: loaded, no points.
    QVERIFY(row(numberedUid(3), "u").loaded);
    QVERIFY(row(numberedUid(3), "u").points.isEmpty());
    QCOMPARE(row(numberedUid(3), "power").from, dayStart);
    // The row ends at the start of its last filled bucket, two minutes in, not at the end of the
    // period asked for. The chart thus spans what there is to show.
    QCOMPARE(row(numberedUid(3), "power").to, dayStart.addSecs(120));
    // The dimmer's rows were not asked for.
    QVERIFY(!row(numberedUid(4), "power").loaded);
}

void tst_DeviceStatisticsProviderModel::samePeriodWithoutComparison()
{
    // The comparison is never switched on in this test, so the comparison starts passed below
    // should have no effect.
    m_model->setZoneUid(hall.toString());
    const QString dimmer = numberedUid(4).toString();
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", dimmer, dayStart.addDays(-7));
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", dayStart, {5, 6})},
                      dayStart, dayEnd));
    QTRY_VERIFY(row(numberedUid(4), "power").loaded);

    ModelNotifications notifications(m_model.get());
    QSignalSpy comparisonFrom(m_model.get(), &Provider::comparisonFromChanged);
    // Comparison is off: another comparison start is no new period.
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", dimmer, dayStart.addDays(-1));
    // The rows keep what was loaded and announce nothing, although requestOne was called with
    // another comparison start.
    QVERIFY(notifications.lines.isEmpty());
    QVERIFY(comparisonFrom.isEmpty());
    QVERIFY(row(numberedUid(4), "power").loaded);
    QCOMPARE(m_comm->requests.size(), 2); // the normal query's two series, nothing more
}

void tst_DeviceStatisticsProviderModel::comparisonStartAloneResets()
{
    m_model->setZoneUid(hall.toString());
    m_model->setComparisonEnabled(true);
    const QString dimmer = numberedUid(4).toString();
    const QDateTime weekBefore = dayStart.addDays(-7);
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", dimmer, weekBefore);
    // With the comparison on, one call makes two queries: the period itself and the same span from
    // the comparison's start.
    QCOMPARE(m_model->pendingRequestCount(), 2);
    QCOMPARE(m_model->comparisonFrom(), weekBefore);
    // The comparison query ends on whole seconds after its start.
    const QList<FakeCommunicator::Request> sent = m_comm->requests;
    // secsTo drops the milliseconds: from 00:00:00 to 23:59:59.999 is 86399 s, so the comparison
    // query ends at 23:59:59 a week earlier, without the .999.
    QCOMPARE(JsonAPI::Statistics::requestFromQuery(sent.last().document.query.value_or(QUrlQuery())).to,
             weekBefore.addSecs(dayStart.secsTo(dayEnd)));
    // Replies to all four requests. Only the first carries data, so the comparison query ends
    // without any and the power row still counts as loaded.
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", dayStart, {5, 6})},
                      dayStart, dayEnd));
    QTRY_COMPARE(m_model->pendingRequestCount(), 0);
    QVERIFY(row(numberedUid(4), "power").loaded);

    QSignalSpy from(m_model.get(), &Provider::fromChanged);
    QSignalSpy to(m_model.get(), &Provider::toChanged);
    QSignalSpy comparisonFrom(m_model.get(), &Provider::comparisonFromChanged);
    ModelNotifications notifications(m_model.get());
    // Only the comparison's start differs from the call above. With the comparison on that is
    // enough to count as a new period.
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", dimmer, dayStart.addDays(-1));
    QCOMPARE(from.size(), 0);
    QCOMPARE(to.size(), 0);
    QCOMPARE(comparisonFrom.size(), 1);
    // One notification spans the whole model, since a new period empties the rows of all owners,
    // not just those of the dimmer.
    QCOMPARE(notifications.lines,
             QStringList{QStringLiteral("change 0 %1 [268,266,267,264,265,262,263,270,271]")
                                 .arg(m_model->rowCount())});
    for (const Provider::Item &item : m_model->rows()) {
        QVERIFY(!item.loaded);
        QVERIFY(item.points.isEmpty());
        // An emptied row keeps a maximum of 1, so its value range is not of zero height while it
        // waits.
        QCOMPARE(item.maxValue, 1.0);
    }
    // The emptied rows need both series again, so the normal query is repeated although its own
    // period did not change.
    QCOMPARE(m_model->pendingRequestCount(), 2);
}

void tst_DeviceStatisticsProviderModel::emptyReplies_data()
{
    QTest::addColumn<bool>("comparison");
    QTest::addColumn<bool>("fail"); // the request times out instead of an empty answer
    QTest::addColumn<QList<double>>("points"); // after the empty reply
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");

    // Without any data the value range falls back to 0 to 1, the same whether the server answered
    // without data or not at all.
    QTest::addRow("no data, comparison off") << false << false << QList<double>{} << 0.0 << 1.0;
    QTest::addRow("failed, comparison off") << false << true << QList<double>{} << 0.0 << 1.0;
    // The normal series arrived first; an empty comparison leaves it standing.
    QTest::addRow("no comparison data") << true << false << QList<double>{5, 6} << 5.0 << 6.0;
    QTest::addRow("failed comparison") << true << true << QList<double>{5, 6} << 5.0 << 6.0;
}

void tst_DeviceStatisticsProviderModel::emptyReplies()
{
    QFETCH(bool, comparison);
    QFETCH(bool, fail);
    QFETCH(QList<double>, points);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);

    m_model->setZoneUid(hall.toString());
    m_model->setComparisonEnabled(comparison);
    const QString dimmer = numberedUid(4).toString();
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", dimmer, dayStart.addDays(-7));
    if (comparison) {
        // Only the normal query's series: the comparison query waits.
        const FakeCommunicator::Request hour = m_comm->take(QStringLiteral("statistics"));
        const FakeCommunicator::Request minute = m_comm->take(QStringLiteral("statistics"));
        const QList<FakeCommunicator::Request> comparisonQuery = m_comm->requests;
        m_comm->requests = {hour, minute};
        answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", dayStart, {5, 6})},
                          dayStart, dayEnd));
        // The normal query has ended and only the comparison's is left. Its points have to be
        // there already, or the end of the test could not show that the empty comparison left them
        // alone.
        QTRY_COMPARE(m_model->pendingRequestCount(), 1);
        QCOMPARE(numbers(row(numberedUid(4), "power").points), (QList<double>{5, 6}));
        m_comm->requests = comparisonQuery;
    }
    // Both ways must end the wait: the expiry of the outstanding requests and an answer that holds
    // no data. A row left unloaded would look as if it were still waiting.
    if (fail)
        m_comm->expire();
    else
        answer(Statistics());
    QTRY_COMPARE(m_model->pendingRequestCount(), 0);
    // "i" gets no sample in any of the cases, so it stands for the rows without data, while
    // "power" may hold the normal series.
    for (const QString &field : {QStringLiteral("power"), QStringLiteral("i")}) {
        const Provider::Item &item = row(numberedUid(4), field);
        QVERIFY(item.loaded);
        QVERIFY(item.comparisonPoints.isEmpty());
    }
    QCOMPARE(row(numberedUid(4), "i").minValue, 0.0);
    QCOMPARE(row(numberedUid(4), "i").maxValue, 1.0);
    // Read, if empty: dated by the normal answer.
    QCOMPARE(roleNamed(numberedUid(4), "i", "readAt").toDateTime(), m_clock->now());
    QCOMPARE(numbers(row(numberedUid(4), "power").points), points);
    QCOMPARE(row(numberedUid(4), "power").minValue, minValue);
    QCOMPARE(row(numberedUid(4), "power").maxValue, maxValue);
    // Other owners' rows are not touched.
    QVERIFY(!row(numberedUid(3), "power").loaded);
}

void tst_DeviceStatisticsProviderModel::failedRequestSaysWhy_data()
{
    QTest::addColumn<bool>("comparison"); // the comparison query fails, else the normal one
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    for (const bool comparison : {false, true}) {
        // Each way a read can fail is run twice, once failing the normal query and once the
        // comparison's. The title gives the case its name and the reason is the text expected on
        // the rows.
        StatisticsReadFailures::forEach([comparison](const char *title, const QString &failure,
                                                     const QString &reason) {
            QTest::addRow("%s: %s", comparison ? "comparison" : "normal", title)
                    << comparison << failure << reason;
        });
    }
}

// A query of which a series fails (here its minutes, its hours answered) ends its owner's
// wait with the reason on each of its rows and none of its points, the series of the other
// query left as they came; the owner's next answer clears the reason. Other owners' rows are
// not touched.
void tst_DeviceStatisticsProviderModel::failedRequestSaysWhy()
{
    QFETCH(bool, comparison);
    QFETCH(QString, failure);
    QFETCH(QString, reason);

    m_model->setZoneUid(hall.toString());
    m_model->setComparisonEnabled(comparison);
    const QString dimmer = numberedUid(4).toString();
    // Used for the first normal answer and again for the repeated request, so the points after
    // recovery can be compared with the same values.
    const Statistics normal({minutes(numberedUid(4), "Dimmer.qml", "power", dayStart, {5, 6})},
                            dayStart, dayEnd);
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", dimmer, dayStart.addDays(-7));
    QCOMPARE(m_comm->requests.size(), comparison ? 4 : 2);
    if (comparison) {
        // Requests 0 and 1 belong to the normal query, 2 and 3 to the comparison. The normal one
        // is answered first, so that the failure below hits the comparison query alone.
        QList<FakeCommunicator::Request> comparisonQuery = m_comm->requests.mid(2);
        m_comm->requests = m_comm->requests.mid(0, 2);
        answer(normal);
        QTRY_COMPARE_WITH_TIMEOUT(m_model->pendingRequestCount(), 1, TarvikTest::DefaultWaitMs);
        m_comm->requests = comparisonQuery;
    }
    // Now just the query that is to fail is outstanding. Its first request is answered and its
    // second fails, which makes it a query with half an answer.
    const FakeCommunicator::Request hours = m_comm->take(QStringLiteral("statistics"));
    const FakeCommunicator::Request minutesQuery = m_comm->take(QStringLiteral("statistics"));
    QVERIFY(!hours.id.isEmpty() && !minutesQuery.id.isEmpty());
    m_comm->requests = {hours};
    // The 7 and 8 delivered here must not show up later: half an answer is dropped with the failed
    // query. The samples are dated in the failing query's own period, so their absence can't come
    // from falling outside it.
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power",
                               comparison ? dayStart.addDays(-7) : dayStart, {7, 8})},
                      dayStart, dayEnd));
    StatisticsReadFailures::fail(*m_comm, minutesQuery, failure, reason);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->pendingRequestCount(), 0, TarvikTest::DefaultWaitMs);

    // All three fields are checked, including "i" and "u", for which no samples were sent: the
    // reason belongs to the owner, not to a field with data.
    for (const QString &field : {QStringLiteral("power"), QStringLiteral("i"),
                                 QStringLiteral("u")}) {
        const Provider::Item &item = row(numberedUid(4), field);
        QVERIFY2(item.loaded, qPrintable(field));
        QCOMPARE(roleNamed(numberedUid(4), field, "error").toString(), reason);
        QVERIFY(item.comparisonPoints.isEmpty());
    }
    // If the comparison failed, the normal 5 and 6 stand. If the normal query failed, the row is
    // empty and does not show the 7 and 8 of the half that was answered.
    QCOMPARE(numbers(row(numberedUid(4), "power").points),
             (comparison ? QList<double>{5, 6} : QList<double>{}));
    QVERIFY(!row(numberedUid(3), "power").loaded);
    QCOMPARE(roleNamed(numberedUid(3), "power", "error").toString(), QString());

    // Asked again for the same period, both queries answered: the reason goes.
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", dimmer, dayStart.addDays(-7));
    // The period is the same, yet asking again sends the queries anew, because the failed ones are
    // no longer pending.
    const QList<FakeCommunicator::Request> asked = m_comm->requests;
    QCOMPARE(asked.size(), comparison ? 4 : 2);
    m_comm->requests = asked.mid(0, 2);
    answer(normal);
    m_comm->requests = asked.mid(2);
    // With the comparison off the list set just above is empty, and this call answers nothing.
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", dayStart.addDays(-7),
                               {1, 2})},
                      dayStart, dayEnd));
    QTRY_COMPARE_WITH_TIMEOUT(m_model->pendingRequestCount(), 0, TarvikTest::DefaultWaitMs);
    QCOMPARE(roleNamed(numberedUid(4), "power", "error").toString(), QString());
    QCOMPARE(numbers(row(numberedUid(4), "power").points), (QList<double>{5, 6}));
    // The samples lie a week before the period and are moved onto its grid, so 1 and 2 take the
    // first two buckets.
    if (comparison)
        QCOMPARE(numbers(row(numberedUid(4), "power").comparisonPoints), (QList<double>{1, 2}));
}

void tst_DeviceStatisticsProviderModel::droppedRequestsChangeNothing()
{
    m_model->setZoneUid(hall.toString());
    const QString dimmer = numberedUid(4).toString();
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", dimmer, QDateTime());
    const QList<FakeCommunicator::Request> first = m_comm->requests;
    // The answer is on its way (decoded on the communicator's pool, queued to the request)
    // when a new period drops the request and asks again for the same owner.
    DecodedAnswers decoded(m_comm.get());
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", dayStart, {5, 6})},
                      dayStart, dayEnd));
    // Both requests of the dropped query have been decoded, so the answers exist before the period
    // changes.
    QTRY_COMPARE(decoded.size(), 2);
    const QDateTime nextDay = dayStart.addDays(1);
    m_model->requestOne(nextDay, dayEnd.addDays(1), "Dimmer.qml", dimmer, QDateTime());
    // Only the new period's query counts. The dropped one is not awaited any more, even though the
    // owner is the same.
    QCOMPARE(m_model->pendingRequestCount(), 1);
    QCOMPARE(m_comm->requests.size(), 2);
    // Nothing observable marks the end of the late notifications, as they are meant to have no
    // effect. A fixed wait gives them time to arrive before the rows are checked.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    // A late answer taken for the new query's would have brought this to 0 and filled the rows
    // with 5 and 6.
    QCOMPARE(m_model->pendingRequestCount(), 1);
    for (const Provider::Item &item : m_model->rows()) {
        QVERIFY(!item.loaded);
        QVERIFY(item.points.isEmpty());
    }
    // The new request still takes its own answer.
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", nextDay, {7})}, nextDay,
                      dayEnd.addDays(1)));
    QTRY_VERIFY(row(numberedUid(4), "power").loaded);
    // Only the new day's value is there. The 5 and 6 of the dropped query would show here if they
    // had been merged in.
    QCOMPARE(numbers(row(numberedUid(4), "power").points), QList<double>{7});

    // A rebuild drops requests the same way.
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", dimmer, QDateTime());
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", dayStart, {5, 6})},
                      dayStart, dayEnd));
    // The counter runs on through the test: two answers each for the first query, the new day's
    // and this one make 6.
    QTRY_COMPARE(decoded.size(), 6);
    // Leaving the zone and coming back ends with the same rows as before, newly built. A late
    // answer could match them by owner and field, so the request itself has to be gone.
    m_model->setZoneUid(yard.toString());
    m_model->setZoneUid(hall.toString());
    QCOMPARE(m_model->pendingRequestCount(), 0);
    QTest::qWait(50);
    QCoreApplication::processEvents();
    QVERIFY(!row(numberedUid(4), "power").loaded);
}

void tst_DeviceStatisticsProviderModel::destroyedWithPendingRequests()
{
    m_model->setZoneUid(hall.toString());
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", numberedUid(4).toString(), QDateTime());
    // The tester refers to the model and goes first. The two requests stay in the communicator's
    // list, where answer() still finds them.
    m_tester.reset();
    m_model.reset();
    // The answer finds no request and no model: nothing to crash on under the sanitizers.
    DecodedAnswers decoded(m_comm.get());
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", dayStart, {5})}, dayStart,
                      dayEnd));
    // Confirms that the answers were decoded and sent out, so the test does exercise an answer
    // that comes after the model is gone.
    QTRY_COMPARE(decoded.size(), 2);
    QTest::qWait(20);
}

void tst_DeviceStatisticsProviderModel::pointInterval_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("seconds");

    // The cases sit on both sides of each step: up to 4 days gives minutes, 5 to 14 ten minutes,
    // 15 to 60 hours, and 61 or more four hours.
    for (const auto &[days, seconds] : std::vector<std::pair<int, int>>{
                 {0, 60}, {4, 60}, {5, 600}, {14, 600}, {15, 3600}, {60, 3600}, {61, 14400},
                 {366, 14400}})
        QTest::addRow("%d days", days) << days << seconds;
}

void tst_DeviceStatisticsProviderModel::pointInterval()
{
    QFETCH(int, days);
    QFETCH(int, seconds);
    // Calendar days: late on the first day to early on the last counts them all.
    const QDateTime from(QDate(2024, 3, 1), QTime(23, 30));
    // For 5 days the time elapsed is only 4 days and 40 minutes, yet the result is that of 5 days.
    // For 0 days the end even lies before the start, and the interval is still one minute.
    const QDateTime to(QDate(2024, 3, 1).addDays(days), QTime(0, 10));
    QCOMPARE(Provider::pointInterval(from, to), seconds);
}

void tst_DeviceStatisticsProviderModel::savings_data()
{
    QTest::addColumn<QList<double>>("powers");
    QTest::addColumn<QList<double>>("savings");

    // A saving is 100 less the power, but only for powers above 0 and up to 100: 30 gives 70,
    // while 0 gives 0 because a lamp that is off saves nothing here. Both -5 and 150 give 0 as
    // well.
    QTest::addRow("full, dimmed, off, below, above")
            << QList<double>{100, 30, 0, -5, 150} << QList<double>{0, 70, 0, 0, 0};
    // Values just inside the two limits are not cut off: 0.5 gives 99.5 and 99.5 gives 0.5.
    QTest::addRow("edges of the clamp") << QList<double>{0.5, 99.5, 1}
                                        << QList<double>{99.5, 0.5, 99};
}

void tst_DeviceStatisticsProviderModel::savings()
{
    QFETCH(QList<double>, powers);
    QFETCH(QList<double>, savings);

    m_model->setZoneUid(hall.toString());
    // For a type grouped by zone the owner to ask for is the zone. The answer's item carries the
    // zone's uid as well, otherwise it would not find the rows.
    m_model->requestOne(dayStart, dayEnd, "Lamp.qml", hall.toString(), QDateTime());
    answer(Statistics({minutes(hall, "Lamp.qml", "power", dayStart, powers)}, dayStart, dayEnd));
    QTRY_VERIFY(row(hall, Provider::economyKey).loaded);
    const Provider::Item &economy = row(hall, Provider::economyKey);
    QCOMPARE(numbers(economy.points), savings);
    // The range of the savings row is fixed at 0 to 100 and does not follow the values, which in
    // the first case reach no higher than 70.
    QCOMPARE(economy.minValue, 0.0);
    QCOMPARE(economy.maxValue, 100.0);
    // The clamping applies to the savings alone. The power row shows -5 and 150 as they came.
    QCOMPARE(numbers(row(hall, "power").points), powers);
}

void tst_DeviceStatisticsProviderModel::valueLimits_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<double>>("comparison");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");

    // The limits are rounded to one decimal, 7.26 to 7.3, and the minimum is the smallest value,
    // 3, not 0.
    QTest::addRow("3.0 to 7.26") << QList<double>{3.0, 5, 7.26} << QList<double>{} << 3.0 << 7.3;
    // The maximum starts from 0 and negative values do not lower it: for -0.05 and -4 it stays 0
    // instead of becoming -0.1.
    QTest::addRow("negative: the maximum stays 0")
            << QList<double>{-0.05, -4} << QList<double>{} << -4.0 << 0.0;
    QTest::addRow("12.34 and -0.05") << QList<double>{12.34, -0.05} << QList<double>{} << -0.1
                                     << 12.3;
    QTest::addRow("halves away from zero") << QList<double>{0.25, -0.25} << QList<double>{}
                                           << -0.3 << 0.3;
    // The limits cover both series: the row's own lie between 3 and 4, and the comparison's 1.04
    // and 9.96 widen them to 1.0 and 10.0.
    QTest::addRow("comparison widens both") << QList<double>{3, 4} << QList<double>{1.04, 9.96}
                                            << 1.0 << 10.0;
}

void tst_DeviceStatisticsProviderModel::valueLimits()
{
    QFETCH(QList<double>, values);
    QFETCH(QList<double>, comparison);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);

    m_model->setZoneUid(hall.toString());
    // An empty comparison list means a case without comparison. No second query is sent then, and
    // the branch further down has nothing to answer.
    m_model->setComparisonEnabled(!comparison.isEmpty());
    const QDateTime comparisonFrom = dayStart.addDays(-7);
    const QList<FakeCommunicator::Request> comparisonQuery
            = requestDimmerWithComparison(dayStart, dayEnd, comparisonFrom);
    // The values sit on whole minutes after the start, one per bucket.
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", dayStart, values)},
                      dayStart, dayEnd));
    if (!comparison.isEmpty()) {
        QTRY_COMPARE(m_model->pendingRequestCount(), 1);
        m_comm->requests = comparisonQuery;
        answer(Statistics(
                {minutes(numberedUid(4), "Dimmer.qml", "power", comparisonFrom, comparison)},
                comparisonFrom, comparisonFrom.addDays(1)));
    }
    QTRY_COMPARE(m_model->pendingRequestCount(), 0);
    const Provider::Item &power = row(numberedUid(4), "power");
    // Only the limits are rounded; the points keep their full values, such as 7.26 under a maximum
    // of 7.3.
    QCOMPARE(numbers(power.points), values);
    QCOMPARE(numbers(power.comparisonPoints), comparison);
    QCOMPARE(power.minValue, minValue);
    QCOMPARE(power.maxValue, maxValue);
    // The roles must give the same limits as the item, since views read nothing else.
    const QModelIndex index = m_model->index(rowOf(numberedUid(4), "power"));
    QCOMPARE(index.data(Roles::MinValueRole).toDouble(), minValue);
    QCOMPARE(index.data(Roles::MaxValueRole).toDouble(), maxValue);
}

void tst_DeviceStatisticsProviderModel::seriesWithoutTheField()
{
    m_model->setZoneUid(hall.toString());
    m_model->requestOne(dayStart, dayEnd, "Lamp.qml", hall.toString(), QDateTime());
    // The answer has data for the right owner, but only for a field the type does not declare.
    answer(Statistics({minutes(hall, "Lamp.qml", "current", dayStart, {1, 2})}, dayStart,
                      dayEnd));
    QTRY_VERIFY(row(hall, "power").loaded);
    const Provider::Item &power = row(hall, "power");
    QVERIFY(power.points.isEmpty());
    // The range is 0 to 0 here, unlike the 0 to 1 after an answer without any data in
    // emptyReplies().
    QCOMPARE(power.minValue, 0.0);
    QCOMPARE(power.maxValue, 0.0);
    const Provider::Item &economy = row(hall, Provider::economyKey);
    // The savings are derived from the power, so without power there are no points, while the
    // fixed range of 0 to 100 remains.
    QVERIFY(economy.loaded);
    QVERIFY(economy.points.isEmpty());
    QCOMPARE(economy.minValue, 0.0);
    QCOMPARE(economy.maxValue, 100.0);
}

void tst_DeviceStatisticsProviderModel::comparisonShiftAndRange()
{
    m_model->setZoneUid(hall.toString());
    m_model->setComparisonEnabled(true);
    // A week: ten-minute buckets.
    const QDateTime weekEnd = dayStart.addDays(7).addMSecs(-1);
    const QDateTime comparisonFrom = dayStart.addDays(-7);
    const QList<FakeCommunicator::Request> comparisonQuery
            = requestDimmerWithComparison(dayStart, weekEnd, comparisonFrom);
    // The normal series: two samples in the first bucket, one in the fourth, ending there.
    Statistics::Item normal{numberedUid(4), "Dimmer.qml", {"power"}, {}};
    // The first two samples, at 1 and 9 minutes, share bucket 0 and are averaged to 15. The one at
    // 35 minutes falls into bucket 3, and buckets 1 and 2 between them stay empty.
    normal.values.emplace_back(dayStart.addSecs(60), {10.0});
    normal.values.emplace_back(dayStart.addSecs(9 * 60), {20.0});
    normal.values.emplace_back(dayStart.addSecs(35 * 60), {4.0});
    answer(Statistics({normal}, dayStart, weekEnd));
    QTRY_COMPARE(m_model->pendingRequestCount(), 1);
    QCOMPARE(shown(row(numberedUid(4), "power").points), QStringLiteral("15 - - 4"));

    // The comparison: 90 minutes after its start lands 90 minutes after the period's, and
    // it runs further.
    Statistics::Item earlier{numberedUid(4), "Dimmer.qml", {"power"}, {}};
    // Counted from the comparison's own start, 5 minutes is bucket 0 and 90 minutes is bucket 9,
    // so the series has ten places, eight of them empty.
    earlier.values.emplace_back(comparisonFrom.addSecs(5 * 60), {1.0});
    earlier.values.emplace_back(comparisonFrom.addSecs(90 * 60), {3.0});
    m_comm->requests = comparisonQuery;
    answer(Statistics({earlier}, comparisonFrom, comparisonFrom.addDays(7)));
    QTRY_COMPARE(m_model->pendingRequestCount(), 0);
    const Provider::Item &power = row(numberedUid(4), "power");
    QCOMPARE(shown(power.comparisonPoints), QStringLiteral("1 - - - - - - - - 3"));
    QCOMPARE(shown(power.points), QStringLiteral("15 - - 4"));
    QCOMPARE(power.from, dayStart);
    // The row now ends with the longer of the two series: the comparison's last bucket at 90
    // minutes, not its own last one at 30.
    QCOMPARE(power.to, dayStart.addSecs(90 * 60));
    // The maximum is that of the averaged buckets: 15, although one sample was 20. The minimum
    // comes from the comparison.
    QCOMPARE(power.maxValue, 15.0);
    QCOMPARE(power.minValue, 1.0);
    // Off again: the row spans its own series only at the next reply; the data stays.
    m_model->setComparisonEnabled(false);
    // Ten places as before: switching the comparison off does not discard its series. Only their
    // number is compared, as most of them hold no value.
    QCOMPARE(numbers(row(numberedUid(4), "power").comparisonPoints).size(), 10);
}

void tst_DeviceStatisticsProviderModel::singlePointKeepsPeriod()
{
    m_model->setZoneUid(hall.toString());
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", numberedUid(4).toString(), QDateTime());
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", dayStart.addSecs(600),
                               {1, 2, 3})},
                      dayStart, dayEnd));
    QTRY_VERIFY(row(numberedUid(4), "power").loaded);
    QCOMPARE(row(numberedUid(4), "power").from, dayStart);
    // The last sample is 600 + 2 * 60 = 720 s after the start, which is where the row ends. The
    // start stays that of the period, although the data begins ten minutes later.
    QCOMPARE(row(numberedUid(4), "power").to, dayStart.addSecs(720));

    // A new period unsets the times; a single point then spans the whole period.
    const QDateTime nextDay = dayStart.addDays(1);
    m_model->requestOne(nextDay, dayEnd.addDays(1), "Dimmer.qml", numberedUid(4).toString(),
                        QDateTime());
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", nextDay, {8})}, nextDay,
                      dayEnd.addDays(1)));
    QTRY_VERIFY(row(numberedUid(4), "power").loaded);
    const Provider::Item &power = row(numberedUid(4), "power");
    // One bucket starts and ends the series at the same time, which would leave a row of no
    // length. The end asked for is used instead.
    QCOMPARE(numbers(power.points), QList<double>{8});
    QCOMPARE(power.from, nextDay);
    QCOMPARE(power.to, dayEnd.addDays(1));
}

// Minutes in which the server did not run hold no samples: their buckets keep their places
// on the grid (the points' times stay implied) but hold no value, and bound nothing. A bucket
// with one sample, at its last millisecond, holds that sample; the empty one after it none.
void tst_DeviceStatisticsProviderModel::timeWithoutSamplesIsNoValue()
{
    m_model->setZoneUid(hall.toString());
    m_model->setComparisonEnabled(true);
    const QDateTime comparisonFrom = dayStart.addDays(-1);
    const QList<FakeCommunicator::Request> comparisonQuery
            = requestDimmerWithComparison(dayStart, dayEnd, comparisonFrom);
    Statistics::Item normal{numberedUid(4), "Dimmer.qml", {"power"}, {}};
    normal.values.emplace_back(dayStart, {50.0});
    // 119999 ms after the start is still in the second minute, bucket 1. One millisecond later it
    // would belong to bucket 2, which has to stay empty.
    normal.values.emplace_back(dayStart.addMSecs(2 * 60000 - 1), {70.0});
    // No server from 00:02 to 00:06.
    normal.values.emplace_back(dayStart.addSecs(6 * 60), {60.0});
    // Two samples in minute 7, 30 and 50, give one bucket of 40.
    normal.values.emplace_back(dayStart.addSecs(7 * 60), {30.0});
    normal.values.emplace_back(dayStart.addSecs(7 * 60 + 30), {50.0});
    answer(Statistics({normal}, dayStart, dayEnd));
    QTRY_COMPARE(m_model->pendingRequestCount(), 1);
    QCOMPARE(shown(row(numberedUid(4), "power").points), QStringLiteral("50 70 - - - - 60 40"));
    // The lowest bucket is the averaged 40. The four empty ones do not count as 0, nor does the
    // single sample of 30 set the limit.
    QCOMPARE(row(numberedUid(4), "power").minValue, 40.0);
    QCOMPARE(row(numberedUid(4), "power").maxValue, 70.0);
    QCOMPARE(row(numberedUid(4), "power").to, dayStart.addSecs(7 * 60));

    Statistics::Item earlier{numberedUid(4), "Dimmer.qml", {"power"}, {}};
    // The comparison has a gap of its own, in minutes 1 and 2, at other places than the normal
    // series. Neither series fills or cuts the gaps of the other.
    earlier.values.emplace_back(comparisonFrom, {20.0});
    earlier.values.emplace_back(comparisonFrom.addSecs(3 * 60), {80.0});
    m_comm->requests = comparisonQuery;
    answer(Statistics({earlier}, comparisonFrom, dayStart));
    QTRY_COMPARE(m_model->pendingRequestCount(), 0);
    const Provider::Item &power = row(numberedUid(4), "power");
    QCOMPARE(shown(power.comparisonPoints), QStringLiteral("20 - - 80"));
    QCOMPARE(shown(power.points), QStringLiteral("50 70 - - - - 60 40"));
    // Both limits now come from the comparison, 20 and 80, and again nothing comes from the empty
    // places.
    QCOMPARE(power.minValue, 20.0);
    QCOMPARE(power.maxValue, 80.0);
    // What QML reads under the role: the same places, no value in the gap.
    QCOMPARE(shown(roleNamed(numberedUid(4), "power", "points").toList()),
             QStringLiteral("50 70 - - - - 60 40"));
}

// Samples only at or after the period's end leave every bucket of the period without a
// value: the row has no data (the chart's "no data"), not a day of empty places, and bounds
// nothing.
void tst_DeviceStatisticsProviderModel::samplesOnlyAfterThePeriod()
{
    m_model->setZoneUid(hall.toString());
    m_model->requestOne(dayStart, dayEnd, "Dimmer.qml", numberedUid(4).toString(), QDateTime());
    Statistics::Item item{numberedUid(4), "Dimmer.qml", {"power"}, {}};
    // One millisecond after 23:59:59.999, which is the first moment outside the period.
    item.values.emplace_back(dayEnd.addMSecs(1), {50.0});
    answer(Statistics({item}, dayStart, dayEnd));
    QTRY_VERIFY(row(numberedUid(4), "power").loaded);
    const Provider::Item &power = row(numberedUid(4), "power");
    QCOMPARE(power.points.size(), 0);
    // The 50 lies outside and does not reach the limits, so they stay at 0.
    QCOMPARE(power.minValue, 0.0);
    QCOMPARE(power.maxValue, 0.0);
    // With no bucket to end at, the row keeps the end of the period.
    QCOMPARE(power.to, dayEnd);
}

void tst_DeviceStatisticsProviderModel::samplesBeforeThePeriod()
{
    // An hourly sample stamped before the period's start must not push the data off the
    // grid.
    m_model->setZoneUid(hall.toString());
    // The grid starts at 00:30, the start of the period asked for, and not at the full hour.
    const QDateTime from = dayStart.addSecs(30 * 60);
    m_model->requestOne(from, dayEnd, "Dimmer.qml", numberedUid(4).toString(), QDateTime());
    Statistics::Item item{numberedUid(4), "Dimmer.qml", {"power"}, {}};
    // Half an hour before the period. Its 50 must appear in no bucket, and the two later samples
    // must keep their places at minutes 1 and 2 of the grid.
    item.values.emplace_back(dayStart, {50.0});
    item.values.emplace_back(from.addSecs(60), {7.0});
    item.values.emplace_back(from.addSecs(120), {9.0});
    answer(Statistics({item}, from, dayEnd));
    QTRY_VERIFY(row(numberedUid(4), "power").loaded);
    QCOMPARE(shown(row(numberedUid(4), "power").points), QStringLiteral("- 7 9"));
}




// An answer dates the chart with the clock: read before the period's end, the period still
// runs and the chart says so; read at its end or later, it is over. A comparison answer dates
// nothing, and a new period forgets the date.
void tst_DeviceStatisticsProviderModel::periodStillRunningIsSaid_data()
{
    QTest::addColumn<QTime>("readAt");
    QTest::addColumn<bool>("open");

    // The two cases around 13:00 fix the edge: one millisecond before the end the period is open,
    // at the end itself it is over.
    QTest::addRow("a moment before the hour's end") << QTime(12, 59, 59, 999) << true;
    QTest::addRow("at the hour's end") << QTime(13, 0) << false;
    QTest::addRow("well within the hour") << QTime(12, 3) << true;
    QTest::addRow("after the hour") << QTime(14, 30) << false;
}

void tst_DeviceStatisticsProviderModel::periodStillRunningIsSaid()
{
    QFETCH(QTime, readAt);
    QFETCH(bool, open);

    const QDate day = dayStart.date();
    const QDateTime hourStart(day, QTime(12, 0));
    const QDateTime hourEnd(day, QTime(13, 0));
    m_model->setZoneUid(hall.toString());
    m_model->setComparisonEnabled(true);
    const QString dimmer = numberedUid(4).toString();
    // Set before the answer comes, because the row is dated by the clock at that moment.
    m_clock->set(QDateTime(day, readAt));
    // The normal query first; its date is the clock's when the answer came.
    const QList<FakeCommunicator::Request> comparisonQuery
            = requestDimmerWithComparison(hourStart, hourEnd, hourStart.addDays(-1));
    answer(Statistics({minutes(numberedUid(4), "Dimmer.qml", "power", hourStart.addSecs(60), {5, 6})},
                      hourStart, hourEnd));
    QTRY_COMPARE(m_model->pendingRequestCount(), 1);
    // "i" got no samples but is dated as well: the date belongs to the answer for the owner, not
    // to the data of one field.
    for (const QString &field : {QStringLiteral("power"), QStringLiteral("i")}) {
        QCOMPARE(roleNamed(numberedUid(4), field, "readAt").toDateTime(), QDateTime(day, readAt));
        QCOMPARE(roleNamed(numberedUid(4), field, "periodOpen").toBool(), open);
    }
    // The comparison's answer, later, leaves the date.
    m_clock->advance(std::chrono::hours(3));
    m_comm->requests = comparisonQuery;
    answer(Statistics());
    QTRY_COMPARE(m_model->pendingRequestCount(), 0);
    QCOMPARE(roleNamed(numberedUid(4), "power", "readAt").toDateTime(), QDateTime(day, readAt));
    QCOMPARE(roleNamed(numberedUid(4), "power", "periodOpen").toBool(), open);
    // Another period: not read yet.
    m_model->requestOne(hourEnd, hourEnd.addSecs(3600), "Dimmer.qml", dimmer, hourStart);
    // The row of a new period has no date until it is answered, and without a date it is not
    // called open.
    QVERIFY(!roleNamed(numberedUid(4), "power", "readAt").toDateTime().isValid());
    QVERIFY(!roleNamed(numberedUid(4), "power", "periodOpen").toBool());
}

// The test class is declared in a source file and not in a header, so the code moc makes for its
// Q_OBJECT has to be included at the end of this same file.
TARVIK_TEST_MAIN(tst_DeviceStatisticsProviderModel)

#include "tst_devicestatisticsprovidermodel.moc"
