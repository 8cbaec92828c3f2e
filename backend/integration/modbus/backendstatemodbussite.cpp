/*
 * Connects the Modbus side to the server state: change signals are chained straight on to the
 * site's own signals, and reads and operations are forwarded to the state or its end-devices
 * controller. Nothing is cached here, so each read asks the state afresh. The factory at the end
 * wraps such a site in the controller that will use it.
 */
#include "integration/modbus/backendstatemodbussite.h"

#include "devices/enddevicescontroller.h"
#include "integration/modbus/modbuscontroller.h"
#include "state/backendstate.h"

// Takes the end-devices controller from the state at once, so that controller has to exist before
// the site. Tables carried by the signals pass through unchanged.
BackendStateModbusSite::BackendStateModbusSite(BackendState &state)
    : m_state(state)
{
    EndDevicesController &devices = state.endDevicesController();
    connect(&state, &BackendState::devicesChanged, this, &ModbusSite::devicesChanged);
    connect(&state, &BackendState::buttonStatesChanged, this, &ModbusSite::buttonStatesChanged);
    connect(&devices, &DevicesControllerBase::deviceTypesChanged, this,
            &ModbusSite::deviceTypesChanged);
    connect(&devices, &DevicesControllerBase::deviceStatesFullUpdate, this,
            &ModbusSite::deviceStatesFullUpdate);
    connect(&devices, &DevicesControllerBase::deviceModesFullUpdate, this,
            &ModbusSite::deviceModesFullUpdate);
}

std::vector<Model::DeviceTypeInfo> BackendStateModbusSite::deviceTypes(const QString &locale) const
{
    return m_state.endDevicesController().getDeviceTypes(locale);
}

QHash<QUuid, Model::DeviceDescriptor> BackendStateModbusSite::devices() const
{
    return m_state.endDevicesController().deviceDescriptors();
}

QHash<QUuid, Model::DeviceState> BackendStateModbusSite::deviceStates() const
{
    return m_state.endDevicesController().deviceStates();
}

QHash<QUuid, Model::DeviceMode> BackendStateModbusSite::deviceModes() const
{
    return m_state.endDevicesController().deviceModes();
}

QHash<QUuid, Model::ButtonState> BackendStateModbusSite::buttonStates() const
{
    return m_state.buttonStates();
}

void BackendStateModbusSite::executeOneshot(
        const std::vector<std::vector<Model::ActionBlueprintInstance>> &sequences)
{
    m_state.apiExecuteOneshot(sequences);
}

HeldZones BackendStateModbusSite::heldZones(
        const std::vector<std::vector<Model::ActionBlueprintInstance>> &sequences) const
{
    return m_state.heldZones(sequences);
}

void BackendStateModbusSite::changeButtonStates(const std::vector<Model::ButtonState> &states)
{
    m_state.apiChangeButtonStates(states);
}

// Returns a function that captures nothing and can be called for each server instance. The site is
// moved into the controller, while the state, configuration and journal are handed on without
// ownership and must stay alive as long as they are used. The statistics argument is part of the
// common signature and is not needed here.
ModbusMappingServiceFactory modbusMappingServiceFactory()
{
    return [](BackendState &state, StatisticsDatabase &, DbManager &configuration,
              SystemLogDatabase &journal) -> std::unique_ptr<ModbusMappingService> {
        return std::make_unique<ModbusController>(std::make_unique<BackendStateModbusSite>(state),
                                                  configuration, journal);
    };
}
