/*
 * Gives the BACnet side its reads, operations and change notices by passing them on to the server
 * state. Single lookups in the base class go through the virtual full-table reads, so an
 * implementation supplies the tables and gets `zone` and `button` with them. In the backend
 * implementation notices travel up as signals chained to signals, while reads and writes travel
 * down to a controller or to the state. It stores no data of its own, only the reference to the
 * state, which therefore has to outlive it.
 */
#include "integration/bacnet/bacnetsite.h"

#include "devices/enddevicescontroller.h"
#include "devices/faultscontroller.h"
#include "state/backendstate.h"
#include "state/buttonscontroller.h"
#include "state/zonescontroller.h"

#include <QTimeZone>

BacnetSite::~BacnetSite() = default;

HeldZones BacnetSite::heldZones(
        const std::vector<std::vector<Model::ActionBlueprintInstance>> &) const
{
    return {};
}

// Looks the uid up in a full table fetched for this call. The table is held in a local because the
// iterator points into it: searching the returned temporary directly would leave the iterator
// dangling on the next line. An unknown uid gives no value.
std::optional<Model::Zone> BacnetSite::zone(const QUuid &uid) const
{
    const auto all = zones();
    const auto found = all.constFind(uid);
    if (found == all.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<Model::Button> BacnetSite::button(const QUuid &uid) const
{
    const auto all = buttons();
    const auto found = all.constFind(uid);
    if (found == all.constEnd())
        return std::nullopt;
    return *found;
}

// The controllers are asked for here, so the state must already have them when the site is built.
// Added, changed and removed zones all end in the same argument-free notice: a listener learns
// that the list differs, not how, and has to read `zones` again.
BackendBacnetSite::BackendBacnetSite(BackendState &state, QObject *parent)
    : BacnetSite(parent)
    , m_state(state)
{
    ZonesController &zones = state.zonesController();
    connect(&zones, &ZonesController::zonesAdded, this, &BacnetSite::zonesChanged);
    connect(&zones, &ZonesController::zonesChanged, this, &BacnetSite::zonesChanged);
    connect(&zones, &ZonesController::zonesRemoved, this, &BacnetSite::zonesChanged);
    connect(&state.buttonsController(), &ButtonsController::buttonsUpdated, this,
            &BacnetSite::buttonsChanged);
    EndDevicesController &devices = state.endDevicesController();
    connect(&devices, &DevicesControllerBase::devicesUpdated, this, &BacnetSite::deviceListChanged);
    connect(&devices, &DevicesControllerBase::deviceStatesFullUpdate, this,
            &BacnetSite::deviceStatesFullUpdate);
    connect(&devices, &DevicesControllerBase::deviceModesFullUpdate, this,
            &BacnetSite::deviceModesFullUpdate);
    connect(&state, &BackendState::devicesChanged, this, &BacnetSite::devicesChanged);
    connect(&state, &BackendState::buttonStatesChanged, this, &BacnetSite::buttonStatesChanged);
    connect(&state.faultsController(), &FaultsController::faultsPartialUpdate, this,
            &BacnetSite::faultsPartialUpdate);
}

QHash<QUuid, Model::Zone> BackendBacnetSite::zones() const
{
    return m_state.zonesController().zones();
}

QHash<QUuid, Model::Button> BackendBacnetSite::buttons() const
{
    return m_state.buttonsController().buttons();
}

QHash<QUuid, Model::DeviceDescriptor> BackendBacnetSite::devices() const
{
    return m_state.endDevicesController().deviceDescriptors();
}

// Descriptors, states and modes are fetched by separate calls with nothing holding them together,
// so a caller that joins them by uid must cope with a device found in one table and not in
// another.
QHash<QUuid, Model::DeviceState> BackendBacnetSite::deviceStates() const
{
    return m_state.endDevicesController().deviceStates();
}

QHash<QUuid, Model::DeviceMode> BackendBacnetSite::deviceModes() const
{
    return m_state.endDevicesController().deviceModes();
}

QHash<QUuid, Model::Fault> BackendBacnetSite::currentFaults() const
{
    return m_state.faultsController().currentFaults();
}

Model::DeviceTypeInfo BackendBacnetSite::deviceType(const QUrl &url, const QString &locale) const
{
    return m_state.endDevicesController().getDeviceTypeInfo(url, locale);
}

QString BackendBacnetSite::translate(const QString &locale, const char *context,
                                     const char *sourceText) const
{
    return m_state.translate(locale, context, sourceText);
}

// Built anew from the current time and the system zone id on each call, so a clock that was set
// between two calls shows in the second.
Model::TimeInfo BackendBacnetSite::timeInfo() const
{
    return Model::TimeInfo(QDateTime::currentDateTime(),
                           QString::fromUtf8(QTimeZone::systemTimeZoneId()), false);
}

void BackendBacnetSite::executeOneshot(
        const std::vector<std::vector<Model::ActionBlueprintInstance>> &runs)
{
    m_state.apiExecuteOneshot(runs);
}

void BackendBacnetSite::changeButtonStates(const std::vector<Model::ButtonState> &states)
{
    m_state.apiChangeButtonStates(states);
}

void BackendBacnetSite::setTimeDate(const Model::TimeInfo &time)
{
    m_state.apiSetTimeDate(time);
}

HeldZones BackendBacnetSite::heldZones(
        const std::vector<std::vector<Model::ActionBlueprintInstance>> &runs) const
{
    return m_state.heldZones(runs);
}
