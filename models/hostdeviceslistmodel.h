// The configured gateways ("router devices") for QML: context property
// "hostDevicesListModel". Gateways have no modes and no power-on hours. GUI thread.
#pragma once

#include "models/deviceslistmodelbase.h"

// Supplies what differs for gateways: the requests to send and the tables to read. The rows and
// their handlers are inherited, so this class keeps no device data of its own.
class HostDevicesListModel : public DevicesListModelBase
{
    Q_OBJECT

public:
    explicit HostDevicesListModel(AbstractBackendCommunicator *communicator,
                                  QObject *parent = nullptr, const Clock &clock = Clock::system());

protected:
    void requestAddDevices(const std::vector<Model::DeviceDescriptor> &descriptors,
                           const QJSValue &callback,
                           AbstractBackendCommunicator::ErrorsCallback answer) override;
    void requestChangeDevices(const std::vector<Model::DeviceDescriptor> &descriptors,
                              AbstractBackendCommunicator::ErrorsCallback answer) override;
    void requestRemoveDevices(const std::vector<Model::DeviceDescriptor> &descriptors) override;
    void requestDeviceFunctionCalls(
            const std::vector<Model::DeviceFunctionCall> &calls) const override;
    const QHash<QUuid, Model::DeviceMode> &modesTable() const override { return m_noModes; }
    const QHash<QUuid, Model::DeviceState> &statesTable() const override;
    // True for every gateway, whatever its type; whether the type has a radio is looked at only in
    // radioTitle.
    bool radioExists(const Model::DeviceDescriptor &) const override { return true; }
    QString radioTitle(const Model::DeviceDescriptor &descriptor,
                       const Model::DeviceTypeInfo &typeInfo) const override;

private:
    // Stays empty for the model's lifetime. modesTable returns a reference, so the empty table
    // must be a member: a local one would be gone before the caller reads it.
    const QHash<QUuid, Model::DeviceMode> m_noModes;
};
