#include "conversion/xmlshop.h"

#include "conversion/xmlprotocol.h"

#include <QDomNodeList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace XmlAPI {

namespace {

QUuid uidAttribute(const QDomElement &element, const QString &name)
{
    return QUuid::fromString(element.attribute(name));
}

// A present attribute that is no number reads as 0; only a missing one takes the default.
double numberAttribute(const QDomElement &element, const QString &name,
                       const QString &fallback = u"0"_s)
{
    return element.attribute(name, fallback).toDouble();
}

int intAttribute(const QDomElement &element, const QString &name, const QString &fallback)
{
    bool ok = false;
    const int value = element.attribute(name, fallback).toInt(&ok, 10);
    return ok ? value : 0;
}

// A JSON object text as a map; anything else gives the empty map.
QVariantMap jsonMap(const QString &json)
{
    const QVariant map = XmlProtocol::variantFromJson(json);
    return map.typeId() == QMetaType::QVariantMap ? map.toMap() : QVariantMap();
}

QVariantList jsonList(const QString &json)
{
    const QVariant list = XmlProtocol::variantFromJson(json);
    return list.typeId() == QMetaType::QVariantList ? list.toList() : QVariantList();
}

// Every entry of a JSON array text as a uid; entries that are no uid add the null uid.
QSet<QUuid> uidSet(const QString &json)
{
    QSet<QUuid> uids;
    for (const QVariant &entry : jsonList(json))
        uids.insert(QUuid::fromString(entry.toString()));
    return uids;
}

// Every descendant element of the tag, at any depth, in document order.
template<typename Function>
void forEachDescendant(const QDomElement &parent, const QString &tag, Function function)
{
    const QDomNodeList nodes = parent.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomNode node = nodes.item(i);
        if (node.isElement())
            function(node.toElement());
    }
}

// A collection keyed by the records' uids; a later element with the same key wins.
template<typename T, typename Key>
QHash<QUuid, T> hashMapFromXml(const QDomElement &parent, int version, const QString &tag,
                               const ReadOnlyKind<T> &kind, Key key)
{
    QHash<QUuid, T> records;
    forEachDescendant(parent, tag, [&](const QDomElement &element) {
        T record = kind.fromXml(element, version);
        const QUuid uid = key(record);
        records.insert(uid, std::move(record));
    });
    return records;
}

template<typename T>
QHash<QUuid, T> hashMapFromXml(const QDomElement &parent, int version, const QString &tag,
                               const ReadOnlyKind<T> &kind)
{
    return hashMapFromXml(parent, version, tag, kind, [](const T &record) { return record.uid; });
}

QPointF readPosition(const QDomElement &position, int version)
{
    return Position::serializer().fromXml(position, version);
}

} // namespace

namespace Position {

QPointF fromXElement_v3(const QDomElement &element, int)
{
    return {numberAttribute(element, u"x"_s, QString()),
            numberAttribute(element, u"y"_s, QString())};
}

const ReadOnlyKind<QPointF> &serializer()
{
    static const ReadOnlyKind<QPointF> kind(nullptr, {{3, fromXElement_v3}});
    return kind;
}

} // namespace Position

namespace ShopPart {

Record fromXElement_v8(const QDomElement &element, int)
{
    Record record;
    Model::ShopPart &part = record.first;
    ShopPartLegacy &legacy = record.second;
    part.uid = uidAttribute(element, u"uid"_s);
    part.name = element.attribute(u"name"_s);
    for (const QString &list : {u"zones"_s, u"labels"_s, u"buttons"_s, u"indicators"_s})
        legacy.itemUids.unite(uidSet(element.attribute(list, u"[]"_s)));
    legacy.imageLayer = uidAttribute(element, u"image_layer"_s);
    legacy.imageLayerPosition = QPointF(numberAttribute(element, u"image_layer_x"_s),
                                        numberAttribute(element, u"image_layer_y"_s));
    legacy.imageLayerWidth = numberAttribute(element, u"image_layer_width"_s, u"200"_s);
    legacy.imageLayerHeight = numberAttribute(element, u"image_layer_height"_s, u"200"_s);
    return record;
}

const ReadOnlyKind<Record> &serializer()
{
    static const ReadOnlyKind<Record> kind(nullptr, {{8, fromXElement_v8}});
    return kind;
}

} // namespace ShopPart

namespace TextLabel {

Model::TextLabel fromXElement_v3(const QDomElement &element, int version)
{
    Model::TextLabel label;
    label.uid = uidAttribute(element, u"uid"_s);
    label.partUid = uidAttribute(element, u"part_uid"_s);
    label.text = element.attribute(u"text"_s);
    // The position may sit deeper than a direct child.
    label.position = readPosition(element.elementsByTagName(Position::tagName).item(0).toElement(),
                                  version);
    label.width = numberAttribute(element, u"width"_s);
    label.height = numberAttribute(element, u"height"_s);
    return label;
}

const ReadOnlyKind<Model::TextLabel> &serializer()
{
    static const ReadOnlyKind<Model::TextLabel> kind(nullptr, {{3, fromXElement_v3}});
    return kind;
}

} // namespace TextLabel

namespace Zone {

Record fromXElement_v3(const QDomElement &element, int version)
{
    Record record;
    Model::Zone &zone = record.first;
    zone.uid = uidAttribute(element, u"uid"_s);
    zone.name = element.attribute(u"name"_s);
    const QPointF position = readPosition(element.firstChildElement(Position::tagName), version);
    zone.x = position.x();
    zone.y = position.y();
    zone.width = numberAttribute(element, u"width"_s, u"100"_s);
    zone.height = numberAttribute(element, u"height"_s, u"100"_s);
    return record;
}

Record fromXElement_v8(const QDomElement &element, int version)
{
    Record record = fromXElement_v3(element, version);
    record.first.partUid = uidAttribute(element, u"part_uid"_s);
    const QJsonArray devices = QJsonDocument::fromJson(element.text().toUtf8()).array();
    for (const QJsonValue &device : devices) {
        if (!device.isString())
            continue;
        const QUuid uid = QUuid::fromString(device.toString());
        if (!uid.isNull())
            record.second.insert(uid);
    }
    return record;
}

const ReadOnlyKind<Record> &serializer()
{
    static const ReadOnlyKind<Record> kind(nullptr, {{3, fromXElement_v3}, {8, fromXElement_v8}});
    return kind;
}

} // namespace Zone

namespace Indicator {

Model::Indicator fromXElement_v9(const QDomElement &element, int version)
{
    Model::Indicator indicator;
    indicator.uid = uidAttribute(element, u"uid"_s);
    indicator.partUid = uidAttribute(element, u"part_uid"_s);
    bool ok = false;
    const uint type = element.attribute(u"indicator_type"_s, u"0"_s).toUInt(&ok, 10);
    indicator.indicatorType = ok ? type : 0;
    indicator.label = element.attribute(u"label"_s);
    indicator.icon = element.attribute(u"icon"_s);
    const QPointF position = readPosition(element.firstChildElement(Position::tagName), version);
    indicator.x = position.x();
    indicator.y = position.y();
    indicator.width = numberAttribute(element, u"width"_s, u"80"_s);
    indicator.height = numberAttribute(element, u"height"_s, u"80"_s);
    indicator.textColor = element.attribute(u"text_color"_s, u"#000000"_s);
    indicator.iconColor = element.attribute(u"icon_color"_s, u"#000000"_s);
    const QUuid device = uidAttribute(element, u"value_device"_s);
    const QString property = element.attribute(u"value_property"_s);
    if (!device.isNull() && !property.isEmpty())
        indicator.displayValue = Model::Indicator::DisplayValue{device, property};
    return indicator;
}

const ReadOnlyKind<Model::Indicator> &serializer()
{
    static const ReadOnlyKind<Model::Indicator> kind(nullptr, {{9, fromXElement_v9}});
    return kind;
}

} // namespace Indicator

namespace Button {

Model::Button fromXElement_v6(const QDomElement &element, int version)
{
    Model::Button button;
    button.uid = uidAttribute(element, u"uid"_s);
    button.partUid = uidAttribute(element, u"part_uid"_s);
    button.name = element.attribute(u"name"_s);
    const QPointF position = readPosition(element.firstChildElement(Position::tagName), version);
    button.x = position.x();
    button.y = position.y();
    button.width = numberAttribute(element, u"width"_s, u"80"_s);
    button.height = numberAttribute(element, u"height"_s, u"80"_s);
    button.offColor = element.attribute(u"off_color"_s, u"#707070"_s);
    button.onColor = element.attribute(u"on_color"_s, u"#FF1010"_s);
    button.toggle = intAttribute(element, u"toggle"_s, u"0"_s) != 0;
    button.blueprints = ActionSequence::serializer().fromXml(
            element.firstChildElement(ActionSequence::tagName), version);
    return button;
}

const ReadOnlyKind<Model::Button> &serializer()
{
    static const ReadOnlyKind<Model::Button> kind(nullptr, {{6, fromXElement_v6}});
    return kind;
}

} // namespace Button

namespace DeviceDescriptor {

Model::DeviceDescriptor fromXElement_v8(const QDomElement &element, int)
{
    const QJsonDocument data = QJsonDocument::fromJson(element.text().toUtf8());
    const Model::DeviceDescriptor descriptor(
            QUrl(element.attribute(u"url"_s), QUrl::TolerantMode), uidAttribute(element, u"uid"_s),
            uidAttribute(element, u"zone_uid"_s), intAttribute(element, u"version"_s, u"0"_s),
            Model::TypedValue::fromInteger(intAttribute(element, u"address"_s, u"0"_s)),
            data.isObject() ? data.object().toVariantMap() : QVariantMap(), QUuid());
    if (descriptor.url.toString() == u"Contactor.qml"_s)
        return fromLegacyContactor(descriptor);
    return descriptor;
}

Model::DeviceDescriptor fromLegacyContactor(const Model::DeviceDescriptor &legacy)
{
    const QVariantMap &old = legacy.persistentData;
    const QVariant address = old.value(u"contactorAddress"_s);
    const int relay = old.contains(u"switchIndex"_s) ? old.value(u"switchIndex"_s).toInt() : 1;
    const QVariantMap data{
            {u"contactorAddress"_s, address},
            {u"switch"_s + QString::number(relay), address},
            {u"polling"_s, old.value(u"polling"_s)},
            {u"pollingInterval"_s, old.value(u"pollingInterval"_s)},
    };
    return Model::DeviceDescriptor(QUrl(u"Contactor16.qml"_s), legacy.uid, legacy.zoneUid,
                                   legacy.version, legacy.address, data, QUuid());
}

const ReadOnlyKind<Model::DeviceDescriptor> &serializer()
{
    static const ReadOnlyKind<Model::DeviceDescriptor> kind(nullptr, {{8, fromXElement_v8}});
    return kind;
}

} // namespace DeviceDescriptor

namespace ActionWrapper {

Model::ActionWrapper fromXElement_v8(const QDomElement &element, int)
{
    Model::ActionWrapper wrapper;
    wrapper.action = uidAttribute(element, u"action"_s);
    wrapper.passedParameters = jsonMap(element.firstChildElement(u"parameters"_s).text());
    wrapper.controlledZones = uidSet(element.firstChildElement(u"zones"_s).text());
    return wrapper;
}

const ReadOnlyKind<Model::ActionWrapper> &serializer()
{
    static const ReadOnlyKind<Model::ActionWrapper> kind(nullptr, {{8, fromXElement_v8}});
    return kind;
}

} // namespace ActionWrapper

namespace ActionBlueprintInstance {

Model::ActionBlueprintInstance fromXElement_v10(const QDomElement &element, int)
{
    Model::ActionBlueprintInstance instance;
    instance.blueprint = uidAttribute(element, u"blueprint"_s);
    forEachDescendant(element, u"property"_s, [&instance](const QDomElement &property) {
        instance.properties.emplace_back(
                uidAttribute(property, u"node"_s), property.attribute(u"name"_s),
                Model::TypedValue::fromVariant(XmlProtocol::variantFromJson(property.text())),
                std::nullopt);
    });
    instance.zones = uidSet(element.attribute(u"zones"_s));
    return instance;
}

const ReadOnlyKind<Model::ActionBlueprintInstance> &serializer()
{
    static const ReadOnlyKind<Model::ActionBlueprintInstance> kind(nullptr,
                                                                   {{10, fromXElement_v10}});
    return kind;
}

} // namespace ActionBlueprintInstance

namespace ActionSequence {

Record fromXElement_v8(const QDomElement &element, int version)
{
    Record sequence;
    forEachDescendant(element, ActionWrapper::tagName, [&](const QDomElement &wrapper) {
        sequence.push_back(
                ActionWrapper::serializer().fromXml(wrapper, version).toBlueprintInstance());
    });
    return sequence;
}

Record fromXElement_v10(const QDomElement &element, int version)
{
    Record sequence;
    forEachDescendant(element, ActionBlueprintInstance::tagName, [&](const QDomElement &instance) {
        sequence.push_back(ActionBlueprintInstance::serializer().fromXml(instance, version));
    });
    return sequence;
}

const ReadOnlyKind<Record> &serializer()
{
    static const ReadOnlyKind<Record> kind(nullptr, {{8, fromXElement_v8}, {10, fromXElement_v10}});
    return kind;
}

} // namespace ActionSequence

namespace ScheduleDayPoint {

Model::ScheduleDayPoint fromXElement_v8(const QDomElement &element, int version)
{
    Model::ScheduleDayPoint point;
    point.actions = ActionSequence::serializer().fromXml(
            element.firstChildElement(ActionSequence::tagName), version);
    const QTime time = QTime::fromString(element.attribute(u"time"_s), Qt::ISODate);
    if (time.isValid())
        point.time = QTime(time.hour(), time.minute(), time.second());
    return point;
}

const ReadOnlyKind<Model::ScheduleDayPoint> &serializer()
{
    static const ReadOnlyKind<Model::ScheduleDayPoint> kind(nullptr, {{8, fromXElement_v8}});
    return kind;
}

} // namespace ScheduleDayPoint

namespace ScheduleDay {

Model::ScheduleDay fromXElement_v3(const QDomElement &element, int version)
{
    Model::ScheduleDay day;
    day.uid = uidAttribute(element, u"uid"_s);
    day.name = element.attribute(u"name"_s, u"Unnamed day"_s);
    forEachDescendant(element, ScheduleDayPoint::tagName, [&](const QDomElement &point) {
        day.points.push_back(ScheduleDayPoint::serializer().fromXml(point, version));
    });
    day.sortPoints();
    const QVariantList days = jsonList(element.firstChildElement(u"days_of_week"_s).text());
    for (const QVariant &weekDay : days)
        day.daysOfWeek.insert(weekDay.toInt());
    day.zones = uidSet(element.firstChildElement(u"zones"_s).text());
    return day;
}

const ReadOnlyKind<Model::ScheduleDay> &serializer()
{
    static const ReadOnlyKind<Model::ScheduleDay> kind(nullptr, {{3, fromXElement_v3}});
    return kind;
}

} // namespace ScheduleDay

namespace Action {

Model::Action fromXElement_v8(const QDomElement &element, int)
{
    Model::Action action;
    action.uid = uidAttribute(element, u"uid"_s);
    action.name = element.attribute(u"name"_s);
    const QVariantMap content = jsonMap(element.text());
    action.script = content.value(u"script"_s).toString();
    const QVariantList declarations = content.value(u"parametersDeclaration"_s).toList();
    action.parametersDeclaration.reserve(size_t(declarations.size()));
    for (const QVariant &declaration : declarations)
        action.parametersDeclaration.push_back(
                Model::ParameterDeclaration::fromVariant(declaration));
    return action;
}

const ReadOnlyKind<Model::Action> &serializer()
{
    static const ReadOnlyKind<Model::Action> kind(nullptr, {{8, fromXElement_v8}});
    return kind;
}

} // namespace Action

namespace Shop {

Model::Shop fromXElement_v8(const QDomElement &element, int version)
{
    Model::Shop shop;
    shop.uid = uidAttribute(element, u"uid"_s);
    shop.factoryName = element.attribute(u"factory_name"_s, u"error_factory"_s);
    shop.terminalName = element.attribute(u"terminal_name"_s, u"error_terminal"_s);
    shop.scheduleDays
            = hashMapFromXml(element, version, ScheduleDay::tagName, ScheduleDay::serializer());
    shop.actions = hashMapFromXml(element, version, Action::tagName, Action::serializer());
    shop.buttons = hashMapFromXml(element, version, Button::tagName, Button::serializer());
    shop.devices = hashMapFromXml(element, version, DeviceDescriptor::tagName,
                                  DeviceDescriptor::serializer());

    const QHash<QUuid, Zone::Record> zones
            = hashMapFromXml(element, version, Zone::tagName, Zone::serializer(),
                             [](const Zone::Record &record) { return record.first.uid; });
    for (const Zone::Record &record : zones) {
        shop.zones.insert(record.first.uid, record.first);
        for (const QUuid &device : record.second) {
            auto found = shop.devices.find(device);
            if (found != shop.devices.end())
                found->zoneUid = record.first.uid;
        }
    }

    const QHash<QUuid, Model::TextLabel> labels
            = hashMapFromXml(element, version, TextLabel::tagName, TextLabel::serializer());
    shop.indicators = hashMapFromXml(element, version, Indicator::tagName, Indicator::serializer());
    // Free text labels are shown as text indicators now.
    for (const Model::TextLabel &label : labels) {
        Model::Indicator indicator;
        indicator.uid = label.uid;
        indicator.partUid = label.partUid;
        indicator.indicatorType = 0;
        indicator.label = label.text;
        indicator.x = label.position.x();
        indicator.y = label.position.y();
        indicator.width = label.width;
        indicator.height = label.height;
        shop.indicators.insert(label.uid, indicator);
    }

    const QHash<QUuid, ShopPart::Record> parts
            = hashMapFromXml(element, version, ShopPart::tagName, ShopPart::serializer(),
                             [](const ShopPart::Record &record) { return record.first.uid; });
    for (const ShopPart::Record &record : parts) {
        const QUuid &partUid = record.first.uid;
        const ShopPartLegacy &legacy = record.second;
        shop.parts.insert(partUid, record.first);
        for (const QUuid &item : legacy.itemUids) {
            if (auto button = shop.buttons.find(item); button != shop.buttons.end())
                button->partUid = partUid;
            if (auto zone = shop.zones.find(item); zone != shop.zones.end())
                zone->partUid = partUid;
            if (auto label = shop.textLabels.find(item); label != shop.textLabels.end())
                label->partUid = partUid;
            if (auto indicator = shop.indicators.find(item); indicator != shop.indicators.end())
                indicator->partUid = partUid;
        }
        if (!legacy.imageLayer.isNull()) {
            Model::ImageItem image(legacy.imageLayer);
            image.partUid = partUid;
            image.x = legacy.imageLayerPosition.x();
            image.y = legacy.imageLayerPosition.y();
            image.width = legacy.imageLayerWidth;
            image.height = legacy.imageLayerHeight;
            shop.imageItems.insert(image.uid, image);
        }
    }
    return shop;
}

const ReadOnlyKind<Model::Shop> &serializer()
{
    static const ReadOnlyKind<Model::Shop> kind(nullptr, {{8, fromXElement_v8}});
    return kind;
}

} // namespace Shop

} // namespace XmlAPI
