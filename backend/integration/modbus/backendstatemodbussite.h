// The Modbus TCP server's view of a server instance: forwards the full-update signals of the
// server state and of its end-devices controller and calls the state's checked operations.
// Lives in the server instance's thread; built by the state's Modbus factory after the
// controllers it reads, and destroyed before them.
#pragma once

#include "integration/modbus/modbussite.h"
#include "state/mappingservices.h"

class BackendState;

class BackendStateModbusSite : public ModbusSite
{
    Q_OBJECT

public:
    explicit BackendStateModbusSite(BackendState &state);

    std::vector<Model::DeviceTypeInfo> deviceTypes(const QString &locale) const override;
    QHash<QUuid, Model::DeviceDescriptor> devices() const override;
    QHash<QUuid, Model::DeviceState> deviceStates() const override;
    QHash<QUuid, Model::DeviceMode> deviceModes() const override;
    QHash<QUuid, Model::ButtonState> buttonStates() const override;
    void executeOneshot(
            const std::vector<std::vector<Model::ActionBlueprintInstance>> &sequences) override;
    HeldZones heldZones(const std::vector<std::vector<Model::ActionBlueprintInstance>> &sequences)
            const override;
    void changeButtonStates(const std::vector<Model::ButtonState> &states) override;

private:
    BackendState &m_state;
};

// What the server root builds its Modbus map controller with.
ModbusMappingServiceFactory modbusMappingServiceFactory();
