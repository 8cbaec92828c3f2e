#include "conversion/jsonapidevice.h"

#include "conversion/jsonapivalues.h"
#include "conversion/radiouid.h"

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

bool isOlderPeer(const QVersionNumber &peerVersion)
{
    static const QVersionNumber currentFormSince(4, 10, 0);
    return QVersionNumber::compare(peerVersion, currentFormSince) < 0;
}

} // namespace

QVariant DeviceDescriptor::toVariant(const Model::DeviceDescriptor &device,
                                     const QVersionNumber &peerVersion)
{
    Entity entity(u"device"_s, uidText(device.uid));
    entity.setAttribute(u"zone_uid"_s, uidText(device.zoneUid));
    entity.setAttribute(u"version"_s, device.version);
    entity.setAttribute(u"url"_s, device.url.toString(QUrl::FullyEncoded));
    if (isOlderPeer(peerVersion)) {
        entity.setAttribute(u"address"_s, device.address.toInteger());
        entity.setAttribute(u"persistentData"_s, device.persistentData);
        // Older peers know every device by a radio; a device on none was on LoRa there.
        const auto radio = Model::parseRadioUid(device.radioUid);
        entity.setAttribute(
                u"radio_type"_s,
                Model::radioTypeToString(radio ? radio->first : Model::RadioType::Lora));
        entity.setAttribute(u"radio_index"_s, radio ? radio->second : 0);
    } else {
        entity.setAttribute(u"address"_s, device.address.toVariant());
        entity.setAttribute(u"persistent_data"_s, device.persistentData);
        entity.setAttribute(u"radio_uid"_s, uidText(device.radioUid));
    }
    return entity.toVariant();
}

Model::DeviceDescriptor DeviceDescriptor::fromVariant(const Entity &entity,
                                                      const QVersionNumber &peerVersion)
{
    Model::TypedValue address;
    QVariantMap persistentData;
    QUuid radioUid;
    if (isOlderPeer(peerVersion)) {
        address = Model::TypedValue::fromInteger(entity.attribute<qint64>(u"address"_s));
        persistentData = entity.attribute<QVariantMap>(u"persistentData"_s);
        const auto type = Model::radioTypeFromString(entity.attribute<QString>(u"radio_type"_s));
        radioUid = Model::makeRadioUid(type, entity.attribute<int>(u"radio_index"_s) & 0xff);
    } else {
        address = Model::TypedValue::fromVariant(entity.attribute<QVariantMap>(u"address"_s));
        persistentData = entity.attribute<QVariantMap>(u"persistent_data"_s);
        radioUid = uidFromVariant(entity.attributes.value(u"radio_uid"_s));
    }
    return Model::DeviceDescriptor(
            QUrl(entity.attribute<QString>(u"url"_s)), QUuid::fromString(entity.id),
            uidFromVariant(entity.attributes.value(u"zone_uid"_s)),
            entity.attribute<int>(u"version"_s), address, persistentData, radioUid);
}

QString DeviceDescriptor::passwordMask()
{
    return u"********"_s;
}

QSet<QString> DeviceDescriptor::passwordParameters(const Model::DeviceTypeInfo &type)
{
    QSet<QString> names;
    for (const Model::DeviceTypeInfo::Parameter &parameter : type.parameters) {
        if (parameter.limits.definition.inputHint == Model::InputHint::Password)
            names.insert(parameter.identificator);
    }
    return names;
}

Model::DeviceDescriptor DeviceDescriptor::maskPasswords(const Model::DeviceDescriptor &device,
                                                        const QSet<QString> &passwordParameters)
{
    Model::DeviceDescriptor masked = device;
    for (const QString &name : passwordParameters) {
        // An empty value gives nothing away and tells the client that none is set. A
        // password may be a list of bytes (a meter's), which has no text form.
        const auto found = masked.persistentData.find(name);
        if (found == masked.persistentData.end())
            continue;
        const bool empty = found->typeId() == QMetaType::QVariantList
                                   ? found->toList().isEmpty()
                                   : found->toString().isEmpty();
        if (!empty)
            *found = passwordMask();
    }
    return masked;
}

void DeviceDescriptor::keepMaskedPasswords(Model::DeviceDescriptor &incoming,
                                           const Model::DeviceDescriptor &stored,
                                           const QSet<QString> &passwordParameters)
{
    for (const QString &name : passwordParameters) {
        const auto found = incoming.persistentData.find(name);
        if (found == incoming.persistentData.end() || found->toString() != passwordMask())
            continue;
        const auto old = stored.persistentData.constFind(name);
        if (old == stored.persistentData.cend())
            incoming.persistentData.erase(found);
        else
            *found = *old;
    }
}

} // namespace JsonAPI
