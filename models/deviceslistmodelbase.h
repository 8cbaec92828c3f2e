// The common part of the client's two device lists, end devices and gateways: one row per
// configured device in the order of the published list, joined with its state, mode, type,
// power-on hours and fault, and the texts the screens show (title from the type's mustache
// template, sort key, gateway title). Rows follow the communicator's and the data cache's
// signals; the QML edits only send requests and the rows change with the next publication.
// While the server is older than 4.10.0 the rows' communication faults are estimated here
// from the devices' error counters. GUI thread.
#pragma once

#include "conversion/mustachetemplate.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/fault.h"
#include "model/settings.h"
#include "models/uidkeyabstractlistmodel.h"
#include "storage/clock.h"

#include <QDateTime>
#include <QHash>
#include <QJSValue>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVersionNumber>

#include <memory>
#include <vector>

class DevicesListModelBase : public UidKeyAbstractListModel
{
    Q_OBJECT

public:
    struct Item
    {
        Model::DeviceDescriptor descriptor;
        // Null uid and empty map while none is known.
        Model::DeviceState deviceState;
        int mode = 0; // 0 automatic, else manual
        bool isRadioValid = false; // the gateway exists, or the type needs none
        // Hours -1 and an invalid time while none is known.
        Model::DevicePowerOnInfo powerOnInfo;
        QString sort;
        QString prettyString;
        QString radioString; // the gateway's title
        bool hasRadio = true;
        int faultCode = 0;
        int faultDetail = 0;
        QDateTime faultTime; // invalid while no fault record is known
        QString faultCodeString;
        // The transport of the device's gateway, a RadioDevicesListModel::DeviceType; None
        // while the gateway is unknown.
        int deviceType = 0;
    };

    struct ErrorEstimate
    {
        int errors = 0; // consecutive failed polls
        QDateTime since;
        int secondsSince = 0;
        bool isFault() const { return errors > 5; }
    };

    struct TypeState
    {
        Model::DeviceTypeInfo typeInfo;
        Model::DeviceState state;
    };

    enum Roles {
        UidRole = Qt::UserRole + 1,
        AddressRole,
        UrlRole,
        VersionRole,
        DataRole,
        StateRole,
        TypeInfoRole,
        ModeRole,
        PrettyStringRole,
        SortRole,
        ZoneUidRole,
        CommonTypeRole,
        RadioUidRole,
        IsRadioValidRole,
        RadioStringRole,
        PowerOnHoursRole,
        IsRadioRawRole,
        HasCustomRadioRole,
        CustomAddressStringRole,
        FaultCodeRole,
        FaultDetailRole,
        FaultTimeRole,
        FaultCodeStringRole,
        HasRadioRole,
        DeviceTypeRole,
    };
    Q_ENUM(Roles)

    // The fault estimate reads `clock`, which must outlive the model.
    DevicesListModelBase(AbstractBackendCommunicator *communicator, QObject *parent = nullptr,
                         const Clock &clock = Clock::system());
    ~DevicesListModelBase() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // value: one device object or an array of them ("uid", "url", "address", "data",
    // "version", "zoneUid", "radioUid", all optional). The callback gets the new uids as
    // soon as the server's reply arrives, before the rows may hold them. A function `answer`
    // hears the server's answer as changeDevice's does.
    Q_INVOKABLE void addDevice(const QJSValue &value, const QJSValue &callback,
                               const QJSValue &answer = QJSValue());
    // Each object is merged with the row of its uid: what it does not name stays. A function
    // `answer` hears the server's answer: the refusal's text, empty once it took every
    // device (SaveAnswer::toScript). True: the change went, and so will be answered.
    Q_INVOKABLE bool changeDevice(const QJSValue &value, const QJSValue &answer = QJSValue());
    Q_INVOKABLE void removeDevices(const QStringList &uids);
    // The uid texts of every row as read from the server, for `takenOf`; null while not
    // connected, when the emptied list is no reading.
    Q_INVOKABLE QVariant uidsRead() const;
    // Which of the devices of `value` (as addDevice takes them) the server holds now though it
    // held none such when `before` was read (the uids of its rows then): their indexes, each
    // standing for one row of the same type, zone, gateway and address that `before` lacks.
    // An addition answered "connection lost", "no answer" or refused in part sends again
    // only the others.
    Q_INVOKABLE QList<int> takenOf(const QJSValue &value, const QStringList &before) const;
    Q_INVOKABLE QStringList zonesToDevices(const QStringList &uids) const;
    // The devices that work through these gateways (their radio uid).
    Q_INVOKABLE QStringList gatewaysToDevices(const QStringList &uids) const;
    Q_INVOKABLE QStringList devicesToZones(const QStringList &uids) const;
    Q_INVOKABLE void callDeviceFunction(const QStringList &uids, const QString &function,
                                        const QVariantMap &params) const;

    // Valid until the model's next update.
    const std::vector<Item> &devices() const { return m_items; }
    const QHash<QUrl, Model::DeviceTypeInfo> &deviceTypes() const { return m_typeInfos; }
    bool containsDevice(const QUuid &uid) const;
    // A null zone takes every row.
    std::vector<Model::DeviceMode> modesForZone(const QUuid &zoneUid) const;
    std::vector<TypeState> typeStatesForZone(const QUuid &zoneUid) const;
    // The default type when no row has the uid.
    Model::DeviceTypeInfo typeInfoForDevice(const QUuid &uid) const;
    static QString addressText(const Model::DeviceDescriptor &descriptor);

    // What an older server leaves to the client: how many polls in a row failed and since
    // when, from the state's "errors" and the data's "pollingInterval" (ms).
    static ErrorEstimate estimateErrors(const QVersionNumber &serverVersion,
                                        const Model::DeviceDescriptor &descriptor,
                                        const Model::DeviceState &state, const QDateTime &now);
    // The sort key "type order:address:title:uid hash".
    static QString sortKey(const Model::DeviceDescriptor &descriptor,
                           const Model::DeviceTypeInfo &typeInfo, const QString &title);

    // Whether a republication may keep the rows whose descriptors and joined tables have not
    // changed since they were made, rather than making every row again. On by default; the
    // tests and the benchmark turn it off to compare both ways, which give the same rows and
    // the same notifications.
    void setIncrementalMerges(bool on) { m_incrementalMerges = on; }

public slots:
    virtual void onSettingsUpdated(const Model::Settings &settings);

signals:
    void deviceTypesUpdated();
    void deviceStatesUpdated(const std::vector<Model::DeviceState> &updated);
    void devicesUpdated(const std::vector<Model::DeviceDescriptor> &updated);
    void deviceModesUpdated();
    void deviceFaultsUpdated();

protected slots:
    void onDevicesUpdated(const std::vector<Model::DeviceDescriptor> &descriptors);
    void onDeviceStatesUpdated(const QHash<QUuid, Model::DeviceState> &allStates,
                               const std::vector<Model::DeviceState> &changed);
    void onDeviceModesUpdated(const QHash<QUuid, Model::DeviceMode> &modes);
    void onDeviceTypesUpdated(const std::vector<Model::DeviceTypeInfo> &types);
    void onFaultsUpdated(const QMap<QUuid, Model::Fault> &all,
                         const QMap<QUuid, Model::Fault> &changed);
    void onFaultCodesUpdated(const QHash<int, QString> &codes);
    void onDevicePowerOnInfoUpdated(const std::vector<Model::DevicePowerOnInfo> &powerInfo);
    void onBackendConnectionStatusChanged(AbstractBackendCommunicator::Status status);
    void onServerVersionChanged();

protected:
    // What differs between end devices and gateways: the communicator operations, the
    // mode and state tables and the gateway of a device.
    virtual void requestAddDevices(const std::vector<Model::DeviceDescriptor> &descriptors,
                                   const QJSValue &callback,
                                   AbstractBackendCommunicator::ErrorsCallback answer)
            = 0;
    virtual void requestChangeDevices(const std::vector<Model::DeviceDescriptor> &descriptors,
                                      AbstractBackendCommunicator::ErrorsCallback answer)
            = 0;
    virtual void requestRemoveDevices(const std::vector<Model::DeviceDescriptor> &descriptors) = 0;
    virtual void requestDeviceFunctionCalls(
            const std::vector<Model::DeviceFunctionCall> &calls) const = 0;
    virtual const QHash<QUuid, Model::DeviceMode> &modesTable() const = 0;
    virtual const QHash<QUuid, Model::DeviceState> &statesTable() const = 0;
    virtual bool radioExists(const Model::DeviceDescriptor &descriptor) const = 0;
    virtual QString radioTitle(const Model::DeviceDescriptor &descriptor,
                               const Model::DeviceTypeInfo &typeInfo) const = 0;
    // The transport of the device's gateway (RadioDevicesListModel::DeviceType); gateways
    // themselves have none.
    virtual int radioTransport(const Model::DeviceDescriptor &) const { return 0; }

    // The type of a url; the default type for one not received.
    const Model::DeviceTypeInfo &typeInfo(const QUrl &url) const;
    // The device's title from its type's template, compiled once per template text.
    QString renderTitle(const Model::DeviceDescriptor &descriptor,
                        const Model::DeviceTypeInfo &typeInfo);
    // Stores a fault in a row and notifies the roles that changed, if any.
    void updateItemFault(int row, int code, int detail, const QDateTime &time, const QString &text);
    void notifyRow(int row, const QList<int> &roles);
    // The rows may no longer be what the tables they join would make of their descriptors
    // (a table changed in a way the handlers do not mirror row by row): the next
    // republication makes every row again.
    void markRowsStale();

    AbstractBackendCommunicator *m_communicator;
    const Clock &m_clock;
    QHash<QUuid, Model::DevicePowerOnInfo> m_powerOnInfos;
    QHash<QUrl, Model::DeviceTypeInfo> m_typeInfos;
    std::vector<Item> m_items;
    Model::Settings m_settings;
    bool m_estimateFaultsLocally = false;

private:
    Model::Fault estimatedFault(const Model::DeviceDescriptor &descriptor,
                                const Model::DeviceState &state, const QDateTime &now) const;
    QString faultText(int code) const;

    const Item *findItem(const QUuid &uid) const;
    // The rows whose descriptor names one of these uids in `field`, in row order; a text that
    // is no uid names nothing (not the rows whose field is null).
    QStringList devicesNaming(QUuid Model::DeviceDescriptor::*field, const QStringList &uids) const;
    // A row as the tables make it of a descriptor; `old` is the row of its uid before the
    // update, whose title and sort key an unchanged descriptor keeps.
    Item makeRow(const Model::DeviceDescriptor &descriptor, const Model::Fault *fault,
                 const Item *old, const QDateTime &now);
    // The republication of the rows' uids in the rows' order, merged without moving a row;
    // false when the list is not that and nothing was done.
    bool republishInPlace(const std::vector<Model::DeviceDescriptor> &descriptors);
    Model::DeviceDescriptor descriptorFromJs(const QJSValue &object) const;

    // Compiled templates by their text.
    QHash<QString, std::shared_ptr<Model::MustacheTemplate>> m_templates;
    bool m_incrementalMerges = true;
    // While false, every row is what makeRow gives for its descriptor from the current tables.
    bool m_rowsStale = false;
    // No two rows share a uid.
    bool m_rowsUnique = true;
};
