// An end devices controller with its gateways' controller over temporary databases, as a
// server instance has it, loading the shipped device and gateway components from the
// resources; statistics records are kept for the tests to read. Lives in the test's
// thread, which stands in for the server instance's thread.
#pragma once

#include "devices/deviceproperties.h"
#include "devices/devicestatisticssink.h"
#include "devices/enddevice.h"
#include "devices/enddevicescontroller.h"
#include "devices/enddevicessite.h"

#include "../../devices/devicetestsupport.h"

#include <QTest>

#include <memory>

class RecordingStatistics final : public DeviceStatisticsSink
{
public:
    void logStatistics(const Model::DeviceDescriptor &device, const QVariant &value) override
    {
        records[device.uid].append(value.toMap());
    }
    void registerDevices(const std::vector<Model::DeviceTypeInfo> &) override { }

    QHash<QUuid, QList<QVariantMap>> records;
};

class ComponentSite final : public EndDevicesSite
{
public:
    static QUuid zone()
    {
        return QUuid::fromString(QStringLiteral("{0e000000-0000-0000-0000-0000000000a1}"));
    }
    Model::Settings radioSettings() const override { return {}; }
    bool storeRadioSettings(const Model::Settings &) override { return true; }
    std::optional<QSet<QUuid>> zoneUids() const override { return QSet<QUuid>{zone()}; }
};

struct ComponentFixture
{
    // The clock stamps faults and is the devices' instance clock.
    explicit ComponentFixture(const Clock &clock = Clock::system())
        : faults(clock)
        , controller(faults.journal, faults.storage, &statistics, faults.faults, site, nullptr,
                     nullptr)
    {
        loaded = controller.load({});
    }

    // Adds and waits until the object exists; null uid when either failed.
    QUuid addGateway(const QString &url, const QVariantMap &data = {})
    {
        return add(controller.hostDevices(),
                   Model::DeviceDescriptor(QUrl(url), QUuid(), QUuid(), 1, Model::TypedValue(),
                                           data, QUuid()));
    }
    QUuid addDevice(const QString &url, const Model::TypedValue &address,
                    const QUuid &gateway, const QVariantMap &data = {})
    {
        return add(controller,
                   Model::DeviceDescriptor(QUrl(url), QUuid(), ComponentSite::zone(), 1, address,
                                           data, gateway));
    }

    EndDevice *device(const QUuid &uid) const
    {
        return qobject_cast<EndDevice *>(controller.getDevice(uid).get());
    }
    template<typename T>
    T *gateway(const QUuid &uid)
    {
        return qobject_cast<T *>(controller.hostDevices().getDevice(uid).get());
    }
    QVariant state(const QUuid &uid, const QString &name) const
    {
        return readQmlProperty(device(uid)->stateData(), name);
    }
    // A write as the action engine or the API makes it.
    bool write(const QUuid &uid, const QString &name, const QVariant &value)
    {
        return device(uid)->stateData()->write(name, value);
    }
    QList<QVariantMap> records(const QUuid &uid) const { return statistics.records.value(uid); }

    FaultsRegister faults;
    ComponentSite site;
    RecordingStatistics statistics;
    EndDevicesController controller;
    bool loaded = false;

private:
    static QUuid add(DevicesControllerBase &target, const Model::DeviceDescriptor &descriptor)
    {
        const auto uids = target.addDevices({descriptor});
        if (uids.size() != 1 || !uids.front())
            return {};
        const QUuid uid = *uids.front();
        if (!QTest::qWaitFor([&] { return target.getDevice(uid) != nullptr; }))
            return {};
        return uid;
    }
};
