// The configured end devices for QML: context property "devicesListModel". Each row also
// shows whether its gateway exists in the gateway model and that gateway's title, and
// follows that model's updates, with the transport of that gateway (so that a card can read a
// LoRa signal on its own scale). GUI thread.
#pragma once

#include "models/deviceslistmodelbase.h"

class HostDevicesListModel;

class EndDevicesListModel : public DevicesListModelBase
{
    Q_OBJECT

public:
    // hostDevices must outlive this model.
    EndDevicesListModel(AbstractBackendCommunicator *communicator,
                        HostDevicesListModel *hostDevices, QObject *parent = nullptr,
                        const Clock &clock = Clock::system());

protected:
    void requestAddDevices(const std::vector<Model::DeviceDescriptor> &descriptors,
                           const QJSValue &callback,
                           AbstractBackendCommunicator::ErrorsCallback answer) override;
    void requestChangeDevices(const std::vector<Model::DeviceDescriptor> &descriptors,
                              AbstractBackendCommunicator::ErrorsCallback answer) override;
    void requestRemoveDevices(const std::vector<Model::DeviceDescriptor> &descriptors) override;
    void requestDeviceFunctionCalls(
            const std::vector<Model::DeviceFunctionCall> &calls) const override;
    const QHash<QUuid, Model::DeviceMode> &modesTable() const override;
    const QHash<QUuid, Model::DeviceState> &statesTable() const override;
    bool radioExists(const Model::DeviceDescriptor &descriptor) const override;
    QString radioTitle(const Model::DeviceDescriptor &descriptor,
                       const Model::DeviceTypeInfo &typeInfo) const override;
    int radioTransport(const Model::DeviceDescriptor &descriptor) const override;

private:
    // After each gateway update: validity and gateway title of every row.
    void updateRadioInfo();
    const Item *findGateway(const QUuid &uid) const;

    HostDevicesListModel *m_hostDevices;
};
