// The device statistics export over devices, types and zones fed through the in-process
// communicator: columns per device title and field (zone-grouped types share theirs), rows
// per minute key in the order they first appear, values by field type, CSV read as UTF-8
// text and XLSX read back with openpyxl, the export before any delivery, the provider
// property, a missing shell, a failed save, and an exporter destroyed while its task runs.
#include "fakecommunicator.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/jsonapizone.h"
#include "manualclock.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/statistics/devicesstatisticsexporter.h"
#include "models/statistics/statisticsprovider.h"

#include "tarviktest.h"
#include "xlsxreadback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThreadPool>
#include <QStandardPaths>
#include <QTranslator>

#include <memory>

namespace {

using Field = Model::DeviceTypeInfo::Statistics::Field;

QUuid numberedUid(quint32 number)
{
    return QUuid(0xe5000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

const QUuid hall = numberedUid(100);

Model::DeviceDescriptor device(quint32 number, const QString &url, const QUuid &zone)
{
    return Model::DeviceDescriptor(QUrl(url), numberedUid(number), zone, 1,
                                   Model::TypedValue::fromInteger(number), {}, QUuid());
}

Model::DeviceTypeInfo type(const QString &url, const QString &name, bool byZone,
                           const std::vector<Field> &fields)
{
    Model::DeviceTypeInfo info{QUrl(url)};
    info.name = name;
    info.hasRadio = false;
    info.statistics = Model::DeviceTypeInfo::Statistics(
            QUrl(url),
            byZone ? Model::DeviceTypeInfo::Statistics::Group::Zone
                   : Model::DeviceTypeInfo::Statistics::Group::None,
            fields);
    return info;
}

template<typename Record, typename Writer>
std::vector<JsonAPI::Entity> entities(const std::vector<Record> &records, Writer writer)
{
    std::vector<JsonAPI::Entity> result;
    for (const Record &record : records)
        result.push_back(JsonAPI::Entity::fromVariant(writer(record)));
    return result;
}

QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 7), QTime(hour, minute, second));
}

QJsonArray row(const QStringList &cells)
{
    return QJsonArray::fromStringList(cells);
}

// Two lamps sharing their columns, a sensor with an undeclared field, a device of an unknown
// type and one that is not listed.
Model::Statistics sampleStatistics()
{
    Model::Statistics statistics;
    const QStringList lampSchema{QStringLiteral("power"), QStringLiteral("on")};
    // The sensor's item comes first in the reply, yet the rows follow the sorted devices.
    statistics.addSample(numberedUid(3), {QStringLiteral("temp"), QStringLiteral("humidity")},
                         QStringLiteral("Sensor.qml"), at(9, 59), {21, 40});
    statistics.addSample(numberedUid(1), lampSchema, QStringLiteral("Lamp.qml"), at(10, 0, 10),
                         {2.5, true});
    statistics.addSample(numberedUid(1), lampSchema, QStringLiteral("Lamp.qml"), at(10, 1),
                         {1, false});
    // The second lamp shares the first one's columns; in the same minute the later one wins.
    statistics.addSample(numberedUid(2), lampSchema, QStringLiteral("Lamp.qml"), at(10, 0, 40),
                         {7.25});
    // A device of an unknown type: its fields have no description and no type.
    statistics.addSample(numberedUid(4), {QStringLiteral("x")}, QStringLiteral("Unknown.qml"),
                         at(10, 1), {QStringLiteral("raw")});
    // A series of a device that is not listed adds nothing.
    statistics.addSample(numberedUid(9), lampSchema, QStringLiteral("Lamp.qml"), at(11, 0), {5.0});
    return statistics;
}

} // namespace

class tst_DevicesStatisticsExporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valueText_data();
    void valueText();
    void csvTable();
    void periodNotOverIsMarked_data();
    void periodNotOverIsMarked();
    void xlsxTable();
    void xlsxBeforeAnyDelivery();
    void providerProperty();
    void withoutShellOnlyStarts();
    void unknownFileFormatFinishesEmpty();
    void failedQueryFinishesEmpty();
    void destroyedWhileExporting();

private:
    // Runs one export and gives the path it reported.
    QString exportOnce(DevicesStatisticsExporter &exporter);
    QString title(quint32 number) const;
    QString sortKey(quint32 number) const;

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<HostDevicesListModel> m_gateways;
    std::unique_ptr<EndDevicesListModel> m_devices;
    std::unique_ptr<ClientContext::Scope> m_context;
    QTranslator m_translator;
    QString m_downloads;
};

void tst_DevicesStatisticsExporter::init()
{
    QVERIFY(m_translator.load(QStringLiteral(":/i18n/tarvik_models_en.qm")));
    QCoreApplication::installTranslator(&m_translator);
    m_downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir(m_downloads).removeRecursively();

    m_engine = std::make_unique<QQmlEngine>();
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 6, 1), QTime(12, 0, 5)));
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_comm->login();
    m_comm->requests.clear();
    m_gateways = std::make_unique<HostDevicesListModel>(m_comm.get(), nullptr, *m_clock);
    m_devices = std::make_unique<EndDevicesListModel>(m_comm.get(), m_gateways.get(), nullptr,
                                                      *m_clock);
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{m_comm.get(), m_engine.get(), nullptr, m_devices.get()});
    m_comm->publish("settings", {});

    Model::Zone zone;
    zone.uid = hall;
    zone.name = QStringLiteral("Цех");
    m_comm->publish("zones", entities(std::vector<Model::Zone>{zone}, JsonAPI::Zone::toVariant));
    m_comm->publish(
            "device_types/ru_RU",
            entities(std::vector<Model::DeviceTypeInfo>{
                             type(QStringLiteral("Lamp.qml"), QStringLiteral("Светильник"), true,
                                  {{QStringLiteral("power"), QStringLiteral("Мощность, %"),
                                    QStringLiteral("double")},
                                   {QStringLiteral("on"), QStringLiteral("Включен"),
                                    QStringLiteral("bool")}}),
                             type(QStringLiteral("Sensor.qml"), QStringLiteral("Датчик"), false,
                                  {{QStringLiteral("temp"), QStringLiteral("Температура, °C"),
                                    QStringLiteral("int")}})},
                     JsonAPI::DeviceTypeInfo::toVariant));
    std::vector<JsonAPI::Entity> devices;
    for (const Model::DeviceDescriptor &descriptor :
         {device(1, QStringLiteral("Lamp.qml"), hall), device(2, QStringLiteral("Lamp.qml"), hall),
          device(3, QStringLiteral("Sensor.qml"), QUuid()),
          device(4, QStringLiteral("Unknown.qml"), QUuid())})
        devices.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                descriptor, JsonBackendCommunicator::clientVersion())));
    m_comm->publish("devices", devices);
    QCOMPARE(m_devices->rowCount(), 4);
}

void tst_DevicesStatisticsExporter::cleanup()
{
    m_context.reset();
    m_devices.reset();
    m_gateways.reset();
    m_comm.reset();
    m_clock.reset();
    m_engine.reset();
    QCoreApplication::removeTranslator(&m_translator);
}

QString tst_DevicesStatisticsExporter::exportOnce(DevicesStatisticsExporter &exporter)
{
    QSignalSpy started(&exporter, &DevicesStatisticsExporter::exportStarted);
    QSignalSpy fetched(&exporter, &DevicesStatisticsExporter::exportFetched);
    QSignalSpy finished(&exporter, &DevicesStatisticsExporter::exportFinished);
    exporter.exportToFile();
    [&] {
        QCOMPARE(started.size(), 1);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(fetched.size(), 1);
    }();
    return finished.isEmpty() ? QString() : finished.front().front().toString();
}

QString tst_DevicesStatisticsExporter::title(quint32 number) const
{
    for (const DevicesListModelBase::Item &item : m_devices->devices()) {
        if (item.descriptor.uid == numberedUid(number))
            return item.prettyString;
    }
    return {};
}

QString tst_DevicesStatisticsExporter::sortKey(quint32 number) const
{
    for (const DevicesListModelBase::Item &item : m_devices->devices()) {
        if (item.descriptor.uid == numberedUid(number))
            return item.sort;
    }
    return {};
}

void tst_DevicesStatisticsExporter::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");

    QTest::addRow("double 2.5") << QVariant(2.5) << "double" << "2.500";
    QTest::addRow("double 1") << QVariant(1) << "double" << "1.000";
    QTest::addRow("double rounds at three decimals") << QVariant(0.12349) << "double" << "0.123";
    QTest::addRow("bool true") << QVariant(true) << "bool" << "ON";
    QTest::addRow("bool false") << QVariant(false) << "bool" << "OFF";
    QTest::addRow("int 7") << QVariant(7) << "int" << "7";
    QTest::addRow("int -3") << QVariant(-3.0) << "int" << "-3";
    QTest::addRow("a type in another case is no double") << QVariant(2.5) << "Double" << "2.5";
    QTest::addRow("no type") << QVariant(QStringLiteral("abc")) << "" << "abc";
}

void tst_DevicesStatisticsExporter::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, type);
    QFETCH(QString, text);
    QCOMPARE(DevicesStatisticsExporter::valueText(value, type), text);
}

void tst_DevicesStatisticsExporter::csvTable()
{
    StatisticsProvider provider;
    DevicesStatisticsExporter exporter(*m_clock);
    exporter.setProvider(&provider);
    QSignalSpy ready(&exporter, &DevicesStatisticsExporter::exportReady);

    const Model::Statistics statistics = sampleStatistics();
    emit provider.rawStatisticsReceived(statistics);
    QCOMPARE(ready.size(), 1);

    // Writing these changes nothing in the file.
    exporter.setChangesOnly(false);
    exporter.setFields({{QStringLiteral("power"), false}});

    const QString path = exportOnce(exporter);
    QCOMPARE(path, m_downloads + QStringLiteral("/Device_Statistics_20240601120005.csv"));

    // Devices go by their sort keys: the lamps, then the sensor, then the unknown device.
    QVERIFY(sortKey(1) < sortKey(2));
    QVERIFY(sortKey(2) < sortKey(3));
    QVERIFY(sortKey(3) < sortKey(4));
    const QString lamp = QStringLiteral("Цех - Светильник; ");
    const QString sensor = title(3) + QStringLiteral("; ");
    const QString unknown = title(4) + QStringLiteral("; ");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Цех - Светильник")));
    // The sensor's undeclared "humidity" is plain text under a title without description.
    // Rows come in the order their keys were first set: the lamps' minutes, then the
    // sensor's earlier one.
    QCOMPARE(XlsxReadBack::readCsv(path),
             (QJsonArray{row({QStringLiteral("Time"), lamp + QStringLiteral("Мощность, %"),
                              lamp + QStringLiteral("Включен"),
                              sensor + QStringLiteral("Температура, °C"), sensor, unknown}),
                         row({QStringLiteral("07.03.2024 10:00"), QStringLiteral("7.250"),
                              QStringLiteral("ON"), QString(), QString(), QString()}),
                         row({QStringLiteral("07.03.2024 10:01"), QStringLiteral("1.000"),
                              QStringLiteral("OFF"), QString(), QString(), QStringLiteral("raw")}),
                         row({QStringLiteral("07.03.2024 09:59"), QString(), QString(),
                              QStringLiteral("21"), QStringLiteral("40"), QString()})}));
}

// The server dates an aggregate row at the end of its period and rewrites the running one
// every minute: the running period's row is dated when its value came, never at its end still
// to come, and says so in a last column; a row of a period not yet begun is none, nor is one
// begun within the minute of the row before it; a row dated at that very moment is over.
void tst_DevicesStatisticsExporter::periodNotOverIsMarked_data()
{
    QTest::addColumn<QTime>("received");
    QTest::addColumn<QStringList>("times"); // the rows' times, in the file's order
    QTest::addColumn<QString>("marked");    // the running row's time, empty without one

    QTest::addRow("mid-period") << QTime(12, 10, 30)
                                << QStringList{"12:00", "12:10"} << QStringLiteral("12:10");
    QTest::addRow("just before a period's end") << QTime(12, 19, 59, 999)
                                                << QStringList{"12:00", "12:19"}
                                                << QStringLiteral("12:19");
    QTest::addRow("at a period's end") << QTime(12, 20) << QStringList{"12:00", "12:20"} << QString();
    QTest::addRow("a minute into the next") << QTime(12, 21)
                                            << QStringList{"12:00", "12:20", "12:21"}
                                            << QStringLiteral("12:21");
    QTest::addRow("every period over") << QTime(12, 40, 0, 1)
                                       << QStringList{"12:00", "12:20", "12:40"} << QString();
}

void tst_DevicesStatisticsExporter::periodNotOverIsMarked()
{
    QFETCH(QTime, received);
    QFETCH(QStringList, times);
    QFETCH(QString, marked);

    const QDate day(2024, 6, 1);
    m_clock->set(QDateTime(day, received));
    Model::Statistics statistics;
    const QStringList schema{QStringLiteral("power"), QStringLiteral("on")};
    int power = 10;
    for (const QTime &end : {QTime(12, 0), QTime(12, 20), QTime(12, 40)})
        statistics.addSample(numberedUid(1), schema, QStringLiteral("Lamp.qml"), QDateTime(day, end),
                             {power++, true});
    StatisticsProvider provider;
    DevicesStatisticsExporter exporter(*m_clock);
    exporter.setProvider(&provider);
    emit provider.rawStatisticsReceived(statistics);
    // Exported later: what counts is when the statistics came.
    m_clock->advance(std::chrono::minutes(30));

    const QJsonArray table = XlsxReadBack::readCsv(exportOnce(exporter));
    QCOMPARE(table.size(), times.size() + 1);
    const QJsonArray header = table.at(0).toArray();
    const bool noted = !marked.isEmpty();
    QCOMPARE(header.size(), noted ? 4 : 3);
    if (noted)
        QCOMPARE(header.last().toString(), QStringLiteral("Note"));
    const QString note = QStringLiteral("The period is not over yet: value as of %1")
                                 .arg(received.toString(QStringLiteral("HH:mm")));
    for (int row = 1; row < table.size(); ++row) {
        const QJsonArray cells = table.at(row).toArray();
        const QString time = cells.at(0).toString().right(5);
        QCOMPARE(time, times.at(row - 1));
        // Each row holds its own period's value: the running one that of the period it is in.
        QCOMPARE(cells.at(1).toString(), QStringLiteral("%1.000").arg(10 + row - 1));
        if (noted)
            QCOMPARE(cells.last().toString(), time == marked ? note : QString());
    }
}

// The workbook holds the same table with typed cells: the times as date-times shown as in
// the CSV, decimals and whole numbers as numbers, the logical values as their words; its
// sheet is named after the export.
void tst_DevicesStatisticsExporter::xlsxTable()
{
    StatisticsProvider provider;
    DevicesStatisticsExporter exporter(*m_clock);
    exporter.setProvider(&provider);
    exporter.setFileFormat(1);
    emit provider.rawStatisticsReceived(sampleStatistics());
    const QString path = exportOnce(exporter);
    QCOMPARE(path, m_downloads + QStringLiteral("/Device_Statistics_20240601120005.xlsx"));

    const QJsonObject book = XlsxReadBack::read(path);
    const QJsonObject cells = book.value("cells").toObject();
    const auto cell = [&cells](const char *name) {
        return cells.value(QLatin1String(name)).toObject();
    };
    QCOMPARE(cell("A1").value("value").toString(), QStringLiteral("Time"));
    QCOMPARE(cell("B1").value("value").toString(),
             QStringLiteral("Цех - Светильник; Мощность, %"));
    const QStringList times{"2024-03-07T10:00:00", "2024-03-07T10:01:00", "2024-03-07T09:59:00"};
    for (int i = 0; i < times.size(); ++i) {
        const QJsonObject time = cell(qPrintable(QStringLiteral("A%1").arg(i + 2)));
        QCOMPARE(time.value("type").toString(), QStringLiteral("datetime"));
        QCOMPARE(time.value("value").toString(), times[i]);
        QCOMPARE(time.value("format").toString(), QStringLiteral("DD.MM.YYYY HH:MM"));
    }
    QCOMPARE(cell("B2").value("kind").toString(), QStringLiteral("n"));
    QCOMPARE(cell("B2").value("value").toDouble(), 7.25);
    QCOMPARE(cell("B2").value("format").toString(), QStringLiteral("0.000"));
    QCOMPARE(cell("B3").value("value").toDouble(), 1.0);
    QCOMPARE(cell("C2").value("kind").toString(), QStringLiteral("s"));
    QCOMPARE(cell("C2").value("value").toString(), QStringLiteral("ON"));
    QCOMPARE(cell("C3").value("value").toString(), QStringLiteral("OFF"));
    QCOMPARE(cell("D4").value("kind").toString(), QStringLiteral("n"));
    QCOMPARE(cell("D4").value("value").toDouble(), 21.0);
    QCOMPARE(cell("D4").value("format").toString(), QStringLiteral("0"));
    // Without a declared type a value stays what it came as: a number or a text.
    QCOMPARE(cell("E4").value("kind").toString(), QStringLiteral("n"));
    QCOMPARE(cell("E4").value("value").toDouble(), 40.0);
    QCOMPARE(cell("F3").value("kind").toString(), QStringLiteral("s"));
    QCOMPARE(cell("F3").value("value").toString(), QStringLiteral("raw"));
    const QString sheet = QCoreApplication::translate("DevicesStatisticsExporter",
                                                      "Статистика устройств");
    QCOMPARE(book.value("sheets").toArray(), QJsonArray{sheet});
    QVERIFY(sheet != QStringLiteral("Sheet1"));
}

void tst_DevicesStatisticsExporter::xlsxBeforeAnyDelivery()
{
    DevicesStatisticsExporter exporter(*m_clock);
    exporter.setFileFormat(1);
    const QString csvPath = [&] {
        DevicesStatisticsExporter csv(*m_clock);
        return exportOnce(csv);
    }();
    // A lone row inside braces would be copied rather than nested: wrap it in a QJsonValue.
    QCOMPARE(XlsxReadBack::readCsv(csvPath),
             (QJsonArray{QJsonValue(row({QStringLiteral("Time")}))}));

    const QString path = exportOnce(exporter);
    QCOMPARE(path, m_downloads + QStringLiteral("/Device_Statistics_20240601120005.xlsx"));
    const QJsonObject cells = XlsxReadBack::read(path).value("cells").toObject();
    QCOMPARE(cells.keys(), QStringList{"A1"});
    QCOMPARE(cells.value("A1").toObject().value("value").toString(), QStringLiteral("Time"));
}

void tst_DevicesStatisticsExporter::providerProperty()
{
    StatisticsProvider first;
    StatisticsProvider second;
    DevicesStatisticsExporter exporter(*m_clock);
    QSignalSpy changed(&exporter, &DevicesStatisticsExporter::providerChanged);
    QSignalSpy ready(&exporter, &DevicesStatisticsExporter::exportReady);
    exporter.setProvider(&first);
    exporter.setProvider(&first);
    QCOMPARE(changed.size(), 1);
    exporter.setProvider(&second);
    QCOMPARE(changed.size(), 2);
    emit first.rawStatisticsReceived(Model::Statistics());
    QVERIFY(ready.isEmpty());
    emit second.rawStatisticsReceived(Model::Statistics());
    QCOMPARE(ready.size(), 1);
    exporter.setProvider(nullptr);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(exporter.provider(), nullptr);
    emit second.rawStatisticsReceived(Model::Statistics());
    QCOMPARE(ready.size(), 1);

    QSignalSpy format(&exporter, &DevicesStatisticsExporter::fileFormatChanged);
    exporter.setFileFormat(0);
    exporter.setFileFormat(1);
    QCOMPARE(format.size(), 1);
}

void tst_DevicesStatisticsExporter::withoutShellOnlyStarts()
{
    ClientContext::Scope noShell({});
    DevicesStatisticsExporter exporter(*m_clock);
    QSignalSpy started(&exporter, &DevicesStatisticsExporter::exportStarted);
    QSignalSpy fetched(&exporter, &DevicesStatisticsExporter::exportFetched);
    QSignalSpy finished(&exporter, &DevicesStatisticsExporter::exportFinished);
    exporter.exportToFile();
    QCOMPARE(started.size(), 1);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(fetched.isEmpty());
    QVERIFY(finished.isEmpty());
    QVERIFY(!QFileInfo::exists(m_downloads));
}

void tst_DevicesStatisticsExporter::unknownFileFormatFinishesEmpty()
{
    DevicesStatisticsExporter exporter(*m_clock);
    exporter.setFileFormat(2);
    QCOMPARE(exportOnce(exporter), QString());
    QVERIFY(QDir(m_downloads).entryList(QDir::Files).isEmpty());
}

// A query that failed or went unanswered writes no file and reports the failure at once; the
// same period delivered without data still gives its (empty) table.
void tst_DevicesStatisticsExporter::failedQueryFinishesEmpty()
{
    StatisticsProvider provider;
    DevicesStatisticsExporter exporter(*m_clock);
    exporter.setProvider(&provider);
    QSignalSpy ready(&exporter, &DevicesStatisticsExporter::exportReady);
    QSignalSpy finished(&exporter, &DevicesStatisticsExporter::exportFinished);

    Model::Statistics failed;
    failed.from = m_clock->now().addDays(-1);
    failed.to = m_clock->now();
    failed.failure = QStringLiteral("Сервер не ответил");
    emit provider.rawStatisticsReceived(failed);
    QVERIFY(ready.isEmpty());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.front().front().toString(), QString());
    QVERIFY(!QFileInfo::exists(m_downloads) || QDir(m_downloads).entryList(QDir::Files).isEmpty());

    failed.failure.clear();
    emit provider.rawStatisticsReceived(failed);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(finished.size(), 1);
    exporter.setFileFormat(0);
    QVERIFY(QFileInfo::exists(exportOnce(exporter)));
}

void tst_DevicesStatisticsExporter::destroyedWhileExporting()
{
    Model::Statistics statistics;
    for (int minute = 0; minute < 600; ++minute)
        statistics.addSample(numberedUid(3), {QStringLiteral("temp")}, QStringLiteral("Sensor.qml"),
                             at(0, 0).addSecs(60 * minute), {minute});
    StatisticsProvider provider;
    auto exporter = std::make_unique<DevicesStatisticsExporter>(*m_clock);
    exporter->setProvider(&provider);
    emit provider.rawStatisticsReceived(statistics);
    exporter->exportToFile();
    // It waits for its task: under the sanitizers a task that reported to a destroyed
    // exporter would fail here; the file is complete once it is gone.
    exporter.reset();
    const QString path = m_downloads + QStringLiteral("/Device_Statistics_20240601120005.csv");
    QCOMPARE(XlsxReadBack::readCsv(path).size(), 601);
}

TARVIK_TEST_MAIN(tst_DevicesStatisticsExporter)
#include "tst_devicesstatisticsexporter.moc"
