#include "devicesstatisticsexporter.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/backenddatacache.h"
#include "communicator/clientcontext.h"
#include "model/shoppart.h"
#include "model/zone.h"
#include "models/deviceslistmodelbase.h"
#include "models/planitems.h"
#include "models/statistics/csvstatisticstable.h"
#include "models/statistics/statisticsprovider.h"
#include "storage/clock.h"

#include <QSet>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct DeviceRow
{
    QUuid uid;
    QUrl url;
    QUuid zoneUid;
    QString sort;
    QString prettyString;
};

struct ExportCopies
{
    std::vector<DeviceRow> devices;
    QHash<QUuid, QString> zoneTitles; // with the part where two zones share a name
    QHash<QUrl, Model::DeviceTypeInfo> types;
    Model::Statistics statistics;
    QDateTime receivedAt;
    int fileFormat = 0;
};

// Decimals show three places, whole numbers none; the CSV writes them so.
QString numberFormat(const QString &type)
{
    if (type == QStringLiteral("double"))
        return QStringLiteral("0.000");
    if (type == QStringLiteral("int"))
        return QStringLiteral("0");
    return QString();
}

// A number stays a number for the workbook; a logical value is its word, as on the screen.
QVariant cellValue(const QVariant &value, const QString &type)
{
    if (type == QStringLiteral("double"))
        return value.toDouble();
    if (type == QStringLiteral("int"))
        return value.toLongLong();
    if (type == QStringLiteral("bool"))
        return DevicesStatisticsExporter::valueText(value, type);
    return value;
}

void fillTable(CsvStatisticsTable &table, const ExportCopies &copies)
{
    // The server dates a slot at its end and rewrites the running one as it goes: that row is
    // dated when its value was read, never at an end still to come, and a row of a slot not
    // yet begun holds no value of anything that has happened.
    bool running = false;
    for (const DeviceRow &device : copies.devices) {
        const auto item = std::find_if(
                copies.statistics.items.cbegin(), copies.statistics.items.cend(),
                [&device](const Model::Statistics::Item &item) { return item.uid == device.uid; });
        if (item == copies.statistics.items.cend())
            continue;
        const Model::DeviceTypeInfo type = copies.types.value(device.url);
        const bool byZone = type.statistics.group == Model::DeviceTypeInfo::Statistics::Group::Zone;
        const QString title = byZone ? copies.zoneTitles.value(device.zoneUid)
                                             + QStringLiteral(" - ") + type.name
                                     : device.prettyString;
        QHash<QString, Model::DeviceTypeInfo::Statistics::Field> fields;
        for (const Model::DeviceTypeInfo::Statistics::Field &field : type.statistics.fields)
            fields.insert(field.name, field);
        std::optional<QDateTime> runningEnd;
        QSet<QString> overKeys;
        for (const Model::Statistics::SampleRef sample : item->values) {
            const QDateTime time = sample.time();
            if (time <= copies.receivedAt)
                overKeys.insert(table.timeKey(time));
            else if (!runningEnd || time < *runningEnd)
                runningEnd = time;
        }
        // A slot begun within the minute of the row before it is no row of its own yet.
        if (runningEnd && overKeys.contains(table.timeKey(copies.receivedAt)))
            runningEnd.reset();
        for (const Model::Statistics::SampleRef sample : item->values) {
            QDateTime time = sample.time();
            if (time > copies.receivedAt) {
                if (!runningEnd || time != *runningEnd)
                    continue;
                time = copies.receivedAt;
                running = true;
            }
            const qsizetype count = std::min(sample.valueCount(), item->schema.size());
            for (qsizetype i = 0; i < count; ++i) {
                const Model::DeviceTypeInfo::Statistics::Field field = fields.value(item->schema[i]);
                const QString column = title + QStringLiteral("; ") + field.description;
                const QString format = numberFormat(field.type);
                if (!format.isEmpty())
                    table.setColumnNumberFormat(column, format);
                table.setValue(column, time, cellValue(sample.value(i), field.type));
            }
        }
    }
    // After every device's columns, so that the note stands last.
    const QString note = DevicesStatisticsExporter::tr("Период ещё не закончился: значение на %1")
                                 .arg(copies.receivedAt.toString(QStringLiteral("HH:mm")));
    if (running)
        table.setValue(DevicesStatisticsExporter::tr("Примечание"), copies.receivedAt, note);
}

} // namespace

DevicesStatisticsExporter::DevicesStatisticsExporter(QObject *parent)
    : DevicesStatisticsExporter(Clock::system(), parent)
{ }

DevicesStatisticsExporter::DevicesStatisticsExporter(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

DevicesStatisticsExporter::~DevicesStatisticsExporter()
{
    // A task reports through this object and reads the clock: neither may go before it.
    for (QFuture<void> &task : m_tasks)
        task.waitForFinished();
}

void DevicesStatisticsExporter::setProvider(StatisticsProvider *provider)
{
    if (m_provider == provider)
        return;
    if (m_provider)
        disconnect(m_provider, &StatisticsProvider::rawStatisticsReceived, this,
                   &DevicesStatisticsExporter::onRawStatisticsReceived);
    m_provider = provider;
    if (m_provider)
        connect(m_provider, &StatisticsProvider::rawStatisticsReceived, this,
                &DevicesStatisticsExporter::onRawStatisticsReceived);
    emit providerChanged();
}

void DevicesStatisticsExporter::setFileFormat(int format)
{
    if (m_fileFormat == format)
        return;
    m_fileFormat = format;
    emit fileFormatChanged();
}

void DevicesStatisticsExporter::setFields(const QVariantMap &fields)
{
    if (m_fields == fields)
        return;
    m_fields = fields;
    emit fieldsChanged();
}

void DevicesStatisticsExporter::setChangesOnly(bool changesOnly)
{
    if (m_changesOnly == changesOnly)
        return;
    m_changesOnly = changesOnly;
    emit changedOnlyChanged();
}

void DevicesStatisticsExporter::onRawStatisticsReceived(const Model::Statistics &statistics)
{
    // A failed or unanswered query is no period without data: no file is written from it,
    // and the screen hears of the failure instead of waiting for ever.
    if (!statistics.failure.isEmpty()) {
        qWarning() << "Device statistics not exported:" << statistics.failure;
        emit exportFinished(QString());
        return;
    }
    m_statistics.items = statistics.items;
    m_statistics.from = statistics.from;
    m_statistics.to = statistics.to;
    m_receivedAt = m_clock.now();
    emit exportReady();
}

QString DevicesStatisticsExporter::valueText(const QVariant &value, const QString &type)
{
    if (type == QStringLiteral("double"))
        return QString::number(value.toDouble(), 'f', 3);
    if (type == QStringLiteral("bool"))
        return value.toBool() ? tr("Вкл.") : tr("Выкл.");
    if (type == QStringLiteral("int"))
        return QString::number(value.toLongLong());
    return value.toString();
}

void DevicesStatisticsExporter::exportToFile()
{
    emit exportStarted();
    AbstractBackendCommunicator *communicator = ClientContext::communicator();
    if (!communicator)
        return;

    ExportCopies copies;
    const Model::UserInfo user = PlanItems::AccessFilter().filterUser();
    if (const auto *devices = qobject_cast<const DevicesListModelBase *>(
                ClientContext::devicesModel())) {
        copies.devices.reserve(devices->devices().size());
        // The file holds what the screen lists: the devices the user may see.
        for (const DevicesListModelBase::Item &item : devices->devices())
            if (PlanItems::canSeeDevice(user, item.descriptor.zoneUid))
                copies.devices.push_back({item.descriptor.uid, item.descriptor.url,
                                      item.descriptor.zoneUid, item.sort, item.prettyString});
        copies.types = devices->deviceTypes();
    }
    std::sort(copies.devices.begin(), copies.devices.end(),
              [](const DeviceRow &a, const DeviceRow &b) { return a.sort < b.sort; });
    // Titled among the zones the user sees, as the screen's lists title them.
    std::vector<Model::Zone> zones;
    for (const Model::Zone &zone : communicator->cache().zones()) {
        if (user.canAccessZone(zone.uid))
            zones.push_back(zone);
    }
    copies.zoneTitles = PlanItems::zoneTitles(zones, communicator->cache().shopParts());
    copies.statistics = m_statistics;
    copies.receivedAt = m_receivedAt;
    copies.fileFormat = m_fileFormat;

    // Finished tasks need no waiting for.
    m_tasks.removeIf([](const QFuture<void> &task) { return task.isFinished(); });
    m_tasks.append(QtConcurrent::run([this, copies = std::move(copies)] {
        CsvStatisticsTable table(m_clock);
        table.setFileFormat(copies.fileFormat);
        table.setDateFormat(CsvStatisticsTable::Full);
        table.setSheetName(tr("Статистика устройств"));
        fillTable(table, copies);
        emit exportFetched();
        emit exportFinished(table.saveToDownloads(tr("Статистика_устройств")));
    }));
}
