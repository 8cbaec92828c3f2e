// The radio and bus gateways that the server's settings configure, for the radio settings
// screen: one row per MRF host, LoRa modem and RS485 bus (in that order, each kind by its
// index), with the row's settings as a map, the last reported queue latencies and a one-line
// summary. Edits post the whole settings record built from the last one received; the rows
// follow the next publication. Until the connected server's settings have arrived an edit is
// refused: posting the defaults, or another server's record, would wipe its radio
// configuration. The end of a connection forgets the rows and the record. GUI thread.
#pragma once

#include "model/radiostatus.h"
#include "model/settings.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class AbstractBackendCommunicator;

class RadioDevicesListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The rows are the connected server's: its settings have arrived. Rows empty while not
    // are no reading of its gateways.
    Q_PROPERTY(bool received READ received NOTIFY receivedChanged)
    Q_PROPERTY(
            QStringList availableComPorts READ getAvailableComPorts NOTIFY availableComPortsChanged)

public:
    // The numbers of Model::RadioType, not those of the host ports' transports.
    enum DeviceType {
        None = 0,
        MRF = 1,
        Network = 2,
        LoRa = 3,
        RS485 = 4,
    };
    Q_ENUM(DeviceType)

    struct Item
    {
        Model::RadioStatus status;
        QVariantMap config;
        quint32 averageLatency = 0;
        quint32 maximumLatency = 0;
    };

    enum Roles {
        DeviceTypeRole = Qt::UserRole + 1,
        DeviceIndexRole,
        ConfigRole,
        WorkingRole,
        LowQueueLatencyRole,
        MediumQueueLatencyRole,
        HighQueueLatencyRole,
        AverageLatencyRole,
        MaximumLatencyRole,
        PrettyStringRole,
    };
    Q_ENUM(Roles)

    explicit RadioDevicesListModel(AbstractBackendCommunicator *communicator,
                                   QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return rowCount(); }
    bool received() const { return m_settingsReceived; }

    // Append a default gateway of the kind, replace one's settings, remove one: each posts
    // the whole settings, and saved or saveRefused follows the server's answer. Out-of-range
    // indexes and the kinds without rows post them unchanged.
    Q_INVOKABLE void addDevice(RadioDevicesListModel::DeviceType deviceType);
    Q_INVOKABLE void setDeviceConfig(RadioDevicesListModel::DeviceType deviceType, int deviceIndex,
                                     const QVariant &config);
    Q_INVOKABLE void removeDevice(RadioDevicesListModel::DeviceType deviceType, int deviceIndex);
    Q_INVOKABLE void updateRadioStatus() const;
    Q_INVOKABLE void updateAvailablePorts() const;
    // The first row of that gateway; -1 when none.
    Q_INVOKABLE int indexForDevice(RadioDevicesListModel::DeviceType deviceType,
                                   int deviceIndex) const;
    // Role name to value; every value invalid outside the rows.
    Q_INVOKABLE QVariantMap get(int index) const;
    Q_INVOKABLE QStringList getAvailableComPorts() const { return m_availablePorts; }

    // The summary line of a row (invalid for the kinds without rows).
    static QVariant summaryText(const Item &item);
    // The 32-bit latency figures of a status: the average of the normal and high queues
    // (the normal one alone while the high one is idle) and the larger of that and its
    // average with the low queue.
    static void computeLatencies(Item &item);

public slots:
    void onSettingsChanged(const Model::Settings &settings);
    void onStatusChanged(const std::vector<Model::RadioStatus> &status);
    void onAvailablePortsChanged(const QStringList &ports);

signals:
    void countChanged();
    void receivedChanged();
    void availableComPortsChanged();
    // The server took the settings of the last edit.
    void saved();
    // The edit was not taken, or is not known to be: refused here before the server's
    // settings arrived, refused by the server (its reason in `message`), unanswered in time,
    // or its connection gone before the answer.
    void saveRefused(const QString &message);

private:
    // False, with a warning, while no settings of the connected server have arrived.
    bool canEdit(const char *operation);
    void onConnectionStatusChanged();
    void post(const Model::Settings &settings);

    AbstractBackendCommunicator *m_communicator;
    Model::Settings m_settings;
    bool m_settingsReceived = false;
    std::vector<Item> m_items;
    QStringList m_availablePorts;
};
