// The power-on hours the server keeps per device, as last published under
// "power_on_statistics", and the client's way to change them: new hours counted from now, or
// a day from whose start the server counts again. Also writes the power-on report, a
// workbook of every end device's hours by zone and plan part, in a task on the global pool
// from copies taken here; the model waits for those tasks when it is destroyed. GUI thread.
#pragma once

#include "model/devicestate.h"
#include "models/uidkeyabstractlistmodel.h"

#include <QDateTime>
#include <QFuture>
#include <QJSValue>
#include <QList>
#include <QStringList>

#include <vector>

class Clock;
class DevicesListModelBase;
class XlsxDocument;

namespace Model {
struct ShopPart;
struct Zone;
} // namespace Model

class DevicePowerOnStatisticsListModel : public UidKeyAbstractListModel
{
    Q_OBJECT
    // The most hours the server takes for a device (Model::DevicePowerOnInfo::MaximumHours).
    Q_PROPERTY(double maximumHours READ maximumHours CONSTANT)

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        LastUpdateRole,
        HoursRole,
    };

    // One end device as the report reads it.
    struct ReportDevice
    {
        QUuid zoneUid;
        QString sort;
        QString prettyString;
        double powerOnHours = -1;
    };

    // Neither pointer is owned; both must outlive the model. `clock` gives the times sent
    // and the report's title and file name.
    DevicePowerOnStatisticsListModel(AbstractBackendCommunicator *communicator,
                                     DevicesListModelBase *devicesModel,
                                     QObject *parent = nullptr);
    DevicePowerOnStatisticsListModel(AbstractBackendCommunicator *communicator,
                                     DevicesListModelBase *devicesModel, const Clock &clock,
                                     QObject *parent = nullptr);
    ~DevicePowerOnStatisticsListModel() override;

    static double maximumHours() { return Model::DevicePowerOnInfo::MaximumHours; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The hours, fraction kept, counted from now. A text that is no uid is sent as the null
    // uid, and the server refuses it. A function `answer` hears the server's answer as a
    // form does (SaveAnswer::toScript: "" once it kept every device's hours, else why not);
    // true: the correction went, and so will be answered.
    Q_INVOKABLE bool setPowerOnHours(const QStringList &uids, double hours,
                                     const QJSValue &answer = QJSValue());
    // Zero hours counted from the start of the day of `date`; its time of day is ignored.
    // Nothing, and false, for a date that is none.
    Q_INVOKABLE bool setPowerOnDate(const QStringList &uids, const QDateTime &date,
                                    const QJSValue &answer = QJSValue());
    // Starts the report and returns at once; `exportFinished` tells where it went.
    Q_INVOKABLE void exportToFile();

    // The report's workbook: title (merged over A1:D1), headers, then one row per device
    // with finite hours of at least 0, in the given order, hours truncated to whole numbers.
    static void fillReport(XlsxDocument &document, const std::vector<ReportDevice> &devices,
                           const std::vector<Model::Zone> &zones,
                           const std::vector<Model::ShopPart> &parts, const QDateTime &now);

signals:
    // The saved file's full path, or an empty text when it could not be saved. Emitted from
    // the export's pool thread.
    void exportFinished(const QString &path);

private slots:
    void onPowerInfoUpdated(const std::vector<Model::DevicePowerOnInfo> &info);

private:
    void send(const QStringList &uids, double hours, const QDateTime &lastUpdate,
              const QJSValue &answer);

    AbstractBackendCommunicator *m_communicator;
    DevicesListModelBase *m_devicesModel;
    const Clock &m_clock;
    std::vector<Model::DevicePowerOnInfo> m_rows;
    QList<QFuture<void>> m_exports;
};
