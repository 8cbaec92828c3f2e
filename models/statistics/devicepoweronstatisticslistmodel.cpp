/*
 * Mirrors the published power-on records as rows and sends corrections back through the
 * communicator. A correction does not touch the rows, which change only when the next publication
 * replaces them all. The report does not read those rows either: exportToFile gathers the hours
 * from the devices model, filters and sorts them, and hands the copies to a pool task. That task
 * lays out the workbook with fillReport, saves it and emits exportFinished.
 */
#include "models/statistics/devicepoweronstatisticslistmodel.h"

#include "communicator/backenddatacache.h"
#include "model/shoppart.h"
#include "model/zone.h"
#include "models/deviceslistmodelbase.h"
#include "models/export/xlsxdocument.h"
#include "models/planitems.h"
#include "models/statistics/metershourlylistmodel.h"
#include "models/statistics/spreadsheetexport.h"
#include "storage/clock.h"

#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

DevicePowerOnStatisticsListModel::DevicePowerOnStatisticsListModel(
        AbstractBackendCommunicator *communicator, DevicesListModelBase *devicesModel,
        QObject *parent)
    : DevicePowerOnStatisticsListModel(communicator, devicesModel, Clock::system(), parent)
{ }

DevicePowerOnStatisticsListModel::DevicePowerOnStatisticsListModel(
        AbstractBackendCommunicator *communicator, DevicesListModelBase *devicesModel,
        const Clock &clock, QObject *parent)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_devicesModel(devicesModel)
    , m_clock(clock)
{
    // Without a communicator the model stays empty, corrections are dropped, and a report finds no
    // zones or plan parts to name.
    if (m_communicator) {
        connect(m_communicator, &AbstractBackendCommunicator::powerOnStatisticsReceived, this,
                &DevicePowerOnStatisticsListModel::onPowerInfoUpdated);
    }
}

// Blocks the destroying thread until the slowest running report is finished. The tasks capture a
// bare `this`, which nothing else keeps alive for them.
DevicePowerOnStatisticsListModel::~DevicePowerOnStatisticsListModel()
{
    // A report task emits through this object and reads the clock.
    for (QFuture<void> &task : m_exports)
        task.waitForFinished();
}

int DevicePowerOnStatisticsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DevicePowerOnStatisticsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Model::DevicePowerOnInfo &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case UidRole:
        // Braced text, a form that QUuid::fromString in send reads back, so a view can pass the
        // role's value straight to the setters.
        return row.uid.toString();
    case LastUpdateRole:
        return row.lastUpdate;
    case HoursRole:
        return row.powerOnHours;
    default:
        return {};
    }
}

QHash<int, QByteArray> DevicePowerOnStatisticsListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
            {UidRole, "uid"}, {LastUpdateRole, "lastUpdate"}, {HoursRole, "hours"}};
    return names;
}

// Each publication is taken as the complete list: a device missing from it loses its row. The
// reset also invalidates persistent indexes held by views.
void DevicePowerOnStatisticsListModel::onPowerInfoUpdated(
        const std::vector<Model::DevicePowerOnInfo> &info)
{
    beginResetModel();
    m_rows = info;
    endResetModel();
}

// Builds one record per uid, all with the same hours. An invalid `lastUpdate` stands for the
// current time, read anew for each record, so the times within one batch may differ slightly.
void DevicePowerOnStatisticsListModel::send(const QStringList &uids, double hours,
                                            const QDateTime &lastUpdate)
{
    if (!m_communicator)
        return;
    std::vector<Model::DevicePowerOnInfo> records;
    records.reserve(std::size_t(uids.size()));
    for (const QString &text : uids) {
        Model::DevicePowerOnInfo record(QUuid::fromString(text));
        record.powerOnHours = hours;
        record.lastUpdate = lastUpdate.isValid() ? lastUpdate : m_clock.now();
        records.push_back(record);
    }
    m_communicator->setPowerOnStatistics(
            records, [self = QPointer<DevicePowerOnStatisticsListModel>(this)](
                             const std::vector<Model::Result::Error> &errors) {
                // The answer may come after the model has been destroyed, hence the guarded
                // pointer. An empty error list ends here without a signal.
                if (!self || errors.empty())
                    return;
                QStringList messages;
                // The detail is preferred and the code is the fallback. An error with detail "A"
                // followed by one with only the code "b" is reported once, as "A" and "b" on two
                // lines.
                for (const Model::Result::Error &error : errors)
                    messages.append(error.detail.isEmpty() ? error.code : error.detail);
                emit self->correctionRefused(messages.join(u'\n'));
            });
}

void DevicePowerOnStatisticsListModel::setPowerOnHours(const QStringList &uids, double hours)
{
    // The invalid date makes send count from the current time.
    send(uids, hours, QDateTime());
}

void DevicePowerOnStatisticsListModel::setPowerOnDate(const QStringList &uids,
                                                      const QDateTime &date)
{
    // Zero hours with no start would wipe the devices' counts for nothing.
    if (!date.isValid()) {
        qWarning() << "Power-on counting date not set: no valid date given";
        return;
    }
    // The day the user sees; startOfDay is the day's first valid time where a zone skips
    // midnight.
    send(uids, 0.0, date.toLocalTime().date().startOfDay());
}

void DevicePowerOnStatisticsListModel::fillReport(XlsxDocument &document,
                                                  const std::vector<ReportDevice> &devices,
                                                  const std::vector<Model::Zone> &zones,
                                                  const std::vector<Model::ShopPart> &parts,
                                                  const QDateTime &now)
{
    // Zones and parts are indexed once, so each device costs two hash lookups instead of two
    // searches. If a uid occurs twice, the later entry replaces the earlier.
    QHash<QUuid, Model::Zone> zoneByUid;
    for (const Model::Zone &zone : zones)
        zoneByUid.insert(zone.uid, zone);
    QHash<QUuid, Model::ShopPart> partByUid;
    for (const Model::ShopPart &part : parts)
        partByUid.insert(part.uid, part);

    XlsxDocument::Format centred;
    centred.alignment = XlsxAlignment::Center;
    document.write(1, 1, tr("Наработка устройств на %1").arg(now.toString(u"yyyy-MM-dd HH:mm")),
                   centred);
    document.mergeCells(1, 1, 1, 4);
    const QStringList headers{tr("Устройство"), tr("Зона"), tr("Объект"), tr("Наработка, часы")};
    // Workbook columns count from 1 and the list from 0, hence the -1.
    for (int column = 1; column <= 4; ++column)
        document.write(2, column, headers[column - 1], centred);

    // Row 1 holds the title and row 2 the headers. The row advances only after a device is
    // written, so a skipped device leaves no gap.
    int row = 3;
    for (const ReportDevice &device : devices) {
        // -1 marks a device the last publication has no record of; NaN and infinity are no
        // count either, and infinity has no whole number to be written as.
        if (!(device.powerOnHours >= 0) || !std::isfinite(device.powerOnHours))
            continue;
        // An unknown zone yields a default-constructed one, whose part is then looked up in the
        // same way, so the device keeps its row and hours.
        const Model::Zone zone = zoneByUid.value(device.zoneUid);
        const Model::ShopPart part = partByUid.value(zone.partUid);
        document.write(row, 1, device.prettyString);
        document.write(row, 2, zone.name);
        document.write(row, 3, part.name);
        // As the screen shows them: to the hundredth of an hour, never cut to whole hours.
        XlsxDocument::Format hundredths;
        hundredths.numberFormat = QStringLiteral("0.00");
        // The value itself is rounded, not only its display: 12.347 becomes 1234.7, then 1235, and
        // is stored as 12.35.
        document.write(row, 4, std::round(device.powerOnHours * 100) / 100, hundredths);
        ++row;
    }
    // Sized by the headers and the data: the merged title sizes none of the columns.
    document.fitColumnWidths();
}

void DevicePowerOnStatisticsListModel::exportToFile()
{
    // All model and cache data is copied here, before the task starts, because the pool thread
    // must not read objects that the GUI thread may be changing. Without a devices model the
    // workbook holds just its title and headers.
    std::vector<ReportDevice> devices;
    if (m_devicesModel) {
        devices.reserve(m_devicesModel->devices().size());
        // The report holds what the screen lists: the devices the user may see.
        const Model::UserInfo user = PlanItems::AccessFilter().filterUser();
        for (const DevicesListModelBase::Item &item : m_devicesModel->devices())
            if (PlanItems::canSeeDevice(user, item.descriptor.zoneUid))
                devices.push_back({item.descriptor.zoneUid, item.sort, item.prettyString,
                               item.powerOnInfo.powerOnHours});
    }
    // This order becomes the row order of the report, as fillReport does not sort. Keys compare as
    // plain strings, not by locale, and devices with equal keys may come in either order.
    std::sort(devices.begin(), devices.end(),
              [](const ReportDevice &a, const ReportDevice &b) { return a.sort < b.sort; });
    std::vector<Model::Zone> zones;
    std::vector<Model::ShopPart> parts;
    if (m_communicator) {
        zones = m_communicator->cache().zones();
        parts = m_communicator->cache().shopParts();
    }

    // Finished tasks are dropped so that the list does not grow with every export. Running ones
    // must stay, since the destructor waits only for the tasks listed here.
    m_exports.removeIf([](const QFuture<void> &task) { return task.isFinished(); });
    m_exports.append(QtConcurrent::run([this, devices = std::move(devices),
                                        zones = std::move(zones), parts = std::move(parts)] {
        XlsxDocument document(tr("Наработка устройств"));
        fillReport(document, devices, zones, parts, m_clock.now());
        const QString folder = SpreadsheetExport::standardFolder(QStandardPaths::DownloadLocation);
        // The clock is read again after the workbook is filled, so the time in the file name can
        // be later than the one in the title.
        const QString path = MetersHourlyListModel::makeExportFileName(
                QStandardPaths::DownloadLocation, tr("Наработка устройств"), m_clock.now());
        // A fresh account often has no Downloads folder until something lands there.
        const bool saved = QDir().mkpath(folder) && document.saveAs(path);
        // If the folder cannot be made, saving is not attempted, and either failure is reported as
        // a null path. A receiver living in the GUI thread gets the signal queued under the
        // default connection type.
        emit exportFinished(saved ? path : QString());
    }));
}
