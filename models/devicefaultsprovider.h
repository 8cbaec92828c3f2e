// The fault history screen's model: one row per end device of the selected zone, each with
// the device's faults over a chosen window as a timeline (per fault code one series of 0/1
// slot values, at most 147 slots) and as a plain list. The rows follow the end-device
// model; histories are asked from the server per request id and turned into timelines on
// the global thread pool, the results coming back to the GUI thread one device at a time.
// Also the fault code texts and the codes seen in the histories loaded since the last
// rebuild, for the charts' colours and legend. A request that fails ends its rows' wait with
// the reason and no lines. GUI thread, but for the background task.
#pragma once

#include "model/devicedescriptor.h"
#include "model/fault.h"
#include "models/uidkeyabstractlistmodel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QVariantList>

#include <vector>

class DevicesListModelBase;

class DeviceFaultsProvider : public UidKeyAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString zoneUid READ zoneUid WRITE setZoneUid NOTIFY zoneUidChanged FINAL)
    Q_PROPERTY(QDateTime from READ from WRITE setFrom NOTIFY fromChanged FINAL)
    Q_PROPERTY(QDateTime to READ to WRITE setTo NOTIFY toChanged FINAL)
    // Code (as decimal text) to its text, for the codes the server names.
    Q_PROPERTY(QVariantMap faultCodes READ faultCodes NOTIFY faultCodesChanged FINAL)
    // Those codes ascending: the order of the timelines' series.
    Q_PROPERTY(QList<int> faultCodeNumbers READ faultCodeNumbers NOTIFY faultCodesChanged FINAL)
    Q_PROPERTY(QList<int> usedFaultCodes READ usedFaultCodes NOTIFY usedFaultCodesChanged FINAL)

public:
    using History = QMap<QUuid, std::vector<Model::Fault>>;

    struct Item
    {
        Model::DeviceDescriptor descriptor;
        QString name;
        QString sort;
        QVariantList faultsModel;
        QVariantList faultsList;
        // The wait for the last request has ended, with the history or with `error`.
        bool loaded = false;
        // Why the history of the last finished request could not be read; empty after one
        // that brought it.
        QString error;
    };

    enum Roles {
        UidRole = Qt::UserRole + 1,
        ZoneUidRole,
        NameRole,
        SortRole,
        FaultsModelRole,
        FaultsListRole,
        LoadedRole,
        ErrorRole,
    };
    Q_ENUM(Roles)

    // Both must outlive the provider.
    DeviceFaultsProvider(AbstractBackendCommunicator *communicator,
                         DevicesListModelBase *devicesModel, QObject *parent = nullptr);
    ~DeviceFaultsProvider() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString zoneUid() const { return m_zoneUid.toString(); }
    // Text that is no uid selects the devices without a zone.
    void setZoneUid(const QString &uid);
    QDateTime from() const { return m_from; }
    void setFrom(const QDateTime &from);
    QDateTime to() const { return m_to; }
    void setTo(const QDateTime &to);
    QVariantMap faultCodes() const { return m_faultCodes; }
    QList<int> faultCodeNumbers() const { return m_faultCodeNumbers; }
    QList<int> usedFaultCodes() const;

    // Asks the history of all rows, or of one, for the current window; the rows' "loaded"
    // stays false until their result is placed or the request has failed.
    Q_INVOKABLE void request();
    Q_INVOKABLE void requestOne(const QString &uid);

    static constexpr int SlotCount = 144;
    // One list per fault code of `codes`, in that order, of slot values (1 when the slot
    // holds the code), or [0.0] when there is no slot or no record. A window that is empty,
    // inverted or has an invalid bound has no slot.
    static QVariantList buildFaultsModel(const std::vector<Model::Fault> &faults,
                                         const QDateTime &from, const QDateTime &to,
                                         const QDateTime &now, const QList<int> &codes,
                                         int slotCount = SlotCount);
    // {"time", "faultCode", "faultDetail"} per record, in order.
    static QVariantList buildFaultsList(const std::vector<Model::Fault> &faults);

public slots:
    void onDevicesUpdated();
    void onFaultCodesUpdated(const QHash<int, QString> &changed);
    // A row asked about that the reply does not name gets an empty history.
    void onFaultsHistoryReceived(const QMap<QUuid, std::vector<Model::Fault>> &faults,
                                 const QUuid &requestId);
    // The rows of that request end their wait with `reason` and no lines, but for those a
    // later request still pending asks about as well.
    void onFaultsHistoryFailed(const QUuid &requestId, const QString &reason);
    void deferredHistoryUpdate(const QUuid &uid, const QVariantList &model,
                               const QVariantList &list, const QSet<int> &usedCodes);

signals:
    void devicesUpdated();
    void zoneUidChanged();
    void fromChanged();
    void toChanged();
    void faultCodesChanged();
    void usedFaultCodesChanged();

private:
    int findRow(const QUuid &uid) const;
    void markAllUnloaded();
    void sendRequest(const std::vector<QUuid> &uids);

    AbstractBackendCommunicator *m_communicator;
    DevicesListModelBase *m_devicesModel;
    QUuid m_zoneUid;
    QDateTime m_from;
    QDateTime m_to;
    std::vector<Item> m_items;
    QVariantMap m_faultCodes;
    QList<int> m_faultCodeNumbers;
    QSet<int> m_usedCodes;
    // Each request not yet answered, with the devices it asks about.
    QHash<QUuid, std::vector<QUuid>> m_pendingRequests;
};
