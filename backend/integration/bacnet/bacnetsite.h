// What the BACnet/IP device and its map generator need of the server instance: the zones,
// buttons, devices and faults they show, the operations a client's write runs and the
// host's clock, with the change notices that keep them in step. `BackendBacnetSite` is the
// server state's; tests hand in their own. Reads and operations may be called from any
// thread (the BACnet server thread calls them); signals come from the server instance's
// thread.
#pragma once

#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/fault.h"
#include "model/timeinfo.h"
#include "model/zone.h"
#include "state/heldzones.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

class BackendState;

class BacnetSite : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~BacnetSite() override;

    virtual QHash<QUuid, Model::Zone> zones() const = 0;
    virtual QHash<QUuid, Model::Button> buttons() const = 0;
    virtual QHash<QUuid, Model::DeviceDescriptor> devices() const = 0;
    virtual QHash<QUuid, Model::DeviceState> deviceStates() const = 0;
    virtual QHash<QUuid, Model::DeviceMode> deviceModes() const = 0;
    virtual QHash<QUuid, Model::Fault> currentFaults() const = 0;
    virtual Model::DeviceTypeInfo deviceType(const QUrl &url, const QString &locale) const = 0;
    // The server's catalogues; the source text itself where a locale has none.
    virtual QString translate(const QString &locale, const char *context,
                              const char *sourceText) const = 0;
    // The host's clock as it is now: its time zone is kept when a client sets the time.
    virtual Model::TimeInfo timeInfo() const = 0;

    // Results are not reported: the effects come back through the change notices.
    virtual void executeOneshot(
            const std::vector<std::vector<Model::ActionBlueprintInstance>> &runs) = 0;
    virtual void changeButtonStates(const std::vector<Model::ButtonState> &states) = 0;
    virtual void setTimeDate(const Model::TimeInfo &time) = 0;
    // The zones of `runs` that a switched-on toggle button holds against them,
    // so that running them would change nothing, with the button. A site without such
    // buttons holds none.
    virtual HeldZones heldZones(
            const std::vector<std::vector<Model::ActionBlueprintInstance>> &runs) const;

    std::optional<Model::Zone> zone(const QUuid &uid) const;
    std::optional<Model::Button> button(const QUuid &uid) const;

signals:
    // The lists the object map is generated from changed.
    void zonesChanged();
    void buttonsChanged();
    void deviceListChanged();
    // Full tables, and the faults that changed.
    void devicesChanged(const QHash<QUuid, Model::DeviceDescriptor> &devices);
    void deviceStatesFullUpdate(const QHash<QUuid, Model::DeviceState> &states);
    void deviceModesFullUpdate(const QHash<QUuid, Model::DeviceMode> &modes);
    void buttonStatesChanged(const QHash<QUuid, Model::ButtonState> &states);
    void faultsPartialUpdate(const std::vector<Model::Fault> &faults);
};

// The server state's site: its controllers, its checked api operations (journalled as their
// callers journal them) and its clock, which runs the host's tool through the state's
// command runner.
class BackendBacnetSite final : public BacnetSite
{
    Q_OBJECT

public:
    explicit BackendBacnetSite(BackendState &state, QObject *parent = nullptr);

    QHash<QUuid, Model::Zone> zones() const override;
    QHash<QUuid, Model::Button> buttons() const override;
    QHash<QUuid, Model::DeviceDescriptor> devices() const override;
    QHash<QUuid, Model::DeviceState> deviceStates() const override;
    QHash<QUuid, Model::DeviceMode> deviceModes() const override;
    QHash<QUuid, Model::Fault> currentFaults() const override;
    Model::DeviceTypeInfo deviceType(const QUrl &url, const QString &locale) const override;
    QString translate(const QString &locale, const char *context,
                      const char *sourceText) const override;
    Model::TimeInfo timeInfo() const override;
    void executeOneshot(
            const std::vector<std::vector<Model::ActionBlueprintInstance>> &runs) override;
    void changeButtonStates(const std::vector<Model::ButtonState> &states) override;
    void setTimeDate(const Model::TimeInfo &time) override;
    HeldZones heldZones(
            const std::vector<std::vector<Model::ActionBlueprintInstance>> &runs) const override;

private:
    BackendState &m_state;
};
