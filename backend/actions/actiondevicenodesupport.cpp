#include "actions/actiondevicenodesupport.h"

#include "devices/device.h"
#include "devices/devicescontrollerbase.h"

#include <QQmlProperty>
#include <QStringList>

#include <limits>

namespace ActionDeviceNodes {

QUrl deviceTypeUrl(const QString &typeId)
{
    const QStringList parts = typeId.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return {};
    return QUrl(parts.at(1), QUrl::TolerantMode);
}

std::optional<Model::DeviceTypeInfo> deviceTypeInfo(const DevicesControllerBase *controller,
                                                    const QString &typeId)
{
    if (!controller || typeId.split(QLatin1Char('/')).size() < 2)
        return std::nullopt;
    return controller->getDeviceTypeInfo(deviceTypeUrl(typeId),
                                         DevicesControllerBase::defaultLocale());
}

Model::NodeDescription describeForType(
        Model::NodeDescription generic,
        void (*addDeviceTypePorts)(Model::NodeDescription &, const Model::DeviceTypeInfo &),
        const DevicesControllerBase *controller, const QString &typeId)
{
    if (const std::optional<Model::DeviceTypeInfo> type = deviceTypeInfo(controller, typeId))
        addDeviceTypePorts(generic, *type);
    return generic;
}

QSet<QUuid> inputZoneFilter(const Model::TypedValue &value)
{
    QSet<QUuid> zones;
    for (const Model::TypedValue &element : value.toList()) {
        const Model::EntityRef entity = element.toEntity();
        if (entity.kind == Model::EntityKind::Zone || entity.kind == Model::EntityKind::Unknown)
            zones.insert(entity.uid);
    }
    return zones;
}

QSet<QUuid> outputZoneFilter(const Model::TypedValue &value)
{
    QSet<QUuid> zones;
    for (const Model::TypedValue &element : value.toList())
        zones.insert(element.toEntity().uid);
    return zones;
}

bool passesZoneFilter(const QSet<QUuid> &filter, const Device &device)
{
    return filter.isEmpty() || filter.contains(device.zoneUid());
}

Model::TypedValue stateValues(const std::vector<std::shared_ptr<Device>> &devices,
                              const QSet<QUuid> &filter, const QString &name)
{
    std::vector<Model::TypedValue> values;
    for (const std::shared_ptr<Device> &device : devices) {
        if (!device || !passesZoneFilter(filter, *device) || !device->stateData())
            continue;
        const QQmlProperty property(device->stateData(), name);
        if (property.isValid())
            values.push_back(Model::TypedValue::fromPlainVariant(property.read()));
    }
    return Model::TypedValue::fromList(values);
}

Model::TypedValue manualFlags(const std::vector<std::shared_ptr<Device>> &devices,
                              const QSet<QUuid> &filter)
{
    std::vector<Model::TypedValue> flags;
    for (const std::shared_ptr<Device> &device : devices) {
        if (device && passesZoneFilter(filter, *device))
            flags.push_back(Model::TypedValue::fromBool(device->manualMode()));
    }
    return Model::TypedValue::fromList(flags);
}

std::vector<Device *> rawPointers(const std::vector<std::shared_ptr<Device>> &devices)
{
    std::vector<Device *> pointers;
    pointers.reserve(devices.size());
    for (const std::shared_ptr<Device> &device : devices)
        pointers.push_back(device.get());
    return pointers;
}

Model::ValueLimits zoneListLimits()
{
    return Model::ValueLimits::fromListLimits(
            Model::ValueLimits::fromEntityLimits(Model::EntityKind::Zone, {}, false), 0,
            std::numeric_limits<int>::max());
}

Model::PropertyDeclaration zoneFilterProperty(const QString &name, const QString &helpText)
{
    return Model::PropertyDeclaration(name, QStringLiteral("Фильтр зон"),
                                      Model::TypedValue::fromList({}), zoneListLimits(), helpText);
}

Model::PropertyDeclaration signalProperty(bool defaultValue, const QString &helpText)
{
    return Model::PropertyDeclaration(QStringLiteral("signal"),
                                      QStringLiteral("Сигнализировать об изменении"),
                                      Model::TypedValue::fromBool(defaultValue),
                                      Model::ValueLimits(Model::TypedValue::Bool), helpText);
}

Model::InputDeclaration signalInput()
{
    return Model::InputDeclaration(QStringLiteral("signal"),
                                   QStringLiteral("Сигнализировать об изменении"),
                                   {Model::TypedValue::Bool}, QStringLiteral("signal"),
                                   Model::TypedValue());
}

Model::InputDeclaration zoneFilterPort(const QString &name, const QString &linkedProperty)
{
    return Model::InputDeclaration(name, QStringLiteral("Фильтр зон"), {Model::TypedValue::List},
                                   linkedProperty, Model::TypedValue());
}

Model::InputDeclaration activationOutput(const QString &name, const QString &helpText)
{
    return Model::InputDeclaration(name, QStringLiteral("Активация действия"),
                                   {Model::TypedValue::Bool}, QString(), Model::TypedValue(),
                                   helpText);
}

Model::InputDeclaration manualOutput(const QString &name)
{
    return Model::InputDeclaration(
            name, QStringLiteral("Ручной режим работы"), {Model::TypedValue::List}, QString(),
            Model::TypedValue(),
            QStringLiteral("Список режимов устройств, где элемент истинен, если устройство в "
                           "ручном режиме"));
}

void appendZoneReadingPorts(Model::NodeDescription &description, bool signalDefault,
                            const QString &activationName)
{
    const QString zoneFilterName = QStringLiteral("zone_filter");
    description.properties.push_back(signalProperty(
            signalDefault,
            QStringLiteral("Если истина, то действие будет выполняться при каждом изменении "
                           "подключенных выходов")));
    description.properties.push_back(zoneFilterProperty(
            zoneFilterName,
            QStringLiteral("Если список не пуст, получает выводы только с устройств в выбранном "
                           "списке зон. Если выбрана зона, которой действие не управляет, "
                           "устройства из нее не будут учитываться")));
    description.inputs.push_back(signalInput());
    description.inputs.push_back(zoneFilterPort(zoneFilterName, zoneFilterName));
    description.outputs.push_back(activationOutput(
            activationName,
            QStringLiteral("Истинное значение, если действие было запущенно из-за изменения "
                           "выходов устройств")));
}

} // namespace ActionDeviceNodes
