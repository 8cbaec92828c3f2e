/*
 * Converts shops, with the records nested in them, between legacy XML elements and the model. Each
 * namespace pairs one writer with readers keyed by format version, and nested elements are read
 * through their own serializers with the document's version passed down. Shop::fromXElement_v8
 * drives a read: it collects the records by tag and then turns older layouts into the current one,
 * so zone device lists become device zones, part item lists become part uids and text labels
 * become indicators. That rework depends on order: devices are loaded before zones are applied,
 * and parts are applied last. Bad values are mostly reported through noteProblem while reading
 * goes on with a fallback.
 */
#include "conversion/xmlshop.h"

#include "conversion/xmlprotocol.h"
#include "conversion/xmlreading_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace XmlAPI {

using Detail::forEachDescendant;
using Detail::intAttribute;
using Detail::jsonList;
using Detail::jsonMap;
using Detail::noteProblem;
using Detail::numberAttribute;
using Detail::numberText;
using Detail::uidAttribute;
using Detail::uidSet;
using Detail::uidText;

namespace {

// Position has its own reader table, so the version of the surrounding document is handed on for
// it to choose from, not the version in the name of the calling reader.
QPointF readPosition(const QDomElement &position, int version)
{
    return Position::serializer().fromXml(position, version);
}

void appendText(QDomElement &element, QDomDocument &document, const QString &text)
{
    // A DOM text node has its markup characters escaped when the document is written, so JSON and
    // script text holding < or & can be passed in as it is.
    element.appendChild(document.createTextNode(text));
}

QDomElement textElement(QDomDocument &document, const QString &tag, const QString &text)
{
    QDomElement element = document.createElement(tag);
    appendText(element, document, text);
    return element;
}

// Set iteration order carries no meaning; sorted output keeps written documents stable.
QVariantList uidList(const QSet<QUuid> &uids)
{
    QList<QUuid> sorted(uids.cbegin(), uids.cend());
    // The comparison uses the same text that is written, so the order visible in the document is
    // the sorted one; QUuid's own ordering need not agree with it.
    std::sort(sorted.begin(), sorted.end(),
              [](const QUuid &a, const QUuid &b) { return uidText(a) < uidText(b); });
    QVariantList list;
    list.reserve(sorted.size());
    for (const QUuid &uid : sorted)
        list.append(uidText(uid));
    return list;
}

// Elements of the other sequence form are never read; a checked read reports them.
void noteOtherForm(const QDomElement &sequence, const QString &tag, int version)
{
    // The two ActionSequence readers call this for each other's tag: the version 8 reader reports
    // blueprint instances, the version 10 reader reports action wrappers. Without it such entries
    // would vanish from the sequence with no trace.
    forEachDescendant(sequence, tag, [version](const QDomElement &element) {
        noteProblem(element, u"a document of format version %1 cannot hold it"_s.arg(version));
    });
}

} // namespace

namespace Position {

QPointF fromXElement_v3(const QDomElement &element, int)
{
    return {numberAttribute(element, u"x"_s, QString()),
            numberAttribute(element, u"y"_s, QString())};
}

QDomElement toXElement(const QPointF &position, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"x"_s, numberText(position.x()));
    element.setAttribute(u"y"_s, numberText(position.y()));
    return element;
}

const Kind<QPointF> &serializer()
{
    // A function-local static is built on the first call, once even when several threads arrive
    // together, and lives until the program ends. That is why a reference can be handed out, and
    // why one serializer can use another without depending on initialization order between source
    // files. The other serializer() functions rely on the same.
    static const Kind<QPointF> kind(toXElement, {{3, fromXElement_v3}});
    return kind;
}

} // namespace Position

namespace ShopPart {

// Yields the part together with leftovers that the current model keeps elsewhere: the uids of the
// items on the part and its image layer. Shop::fromXElement_v8 uses up the second half once the
// items themselves are loaded.
Record fromXElement_v8(const QDomElement &element, int)
{
    Record record;
    Model::ShopPart &part = record.first;
    ShopPartLegacy &legacy = record.second;
    part.uid = uidAttribute(element, u"uid"_s);
    part.name = element.attribute(u"name"_s);
    // The four lists are merged into one set because the shop reader looks up each uid among all
    // kinds of item anyway. A missing attribute counts as the empty list "[]", so a part with only
    // buttons needs no other list.
    for (const QString &list : {u"zones"_s, u"labels"_s, u"buttons"_s, u"indicators"_s}) {
        legacy.itemUids.unite(
                uidSet(element, element.attribute(list, u"[]"_s), u"attribute \"%1\""_s.arg(list)));
    }
    // A null uid here means that the part has no image layer; the shop reader then ignores the
    // position and size read below.
    legacy.imageLayer = uidAttribute(element, u"image_layer"_s);
    legacy.imageLayerPosition = QPointF(numberAttribute(element, u"image_layer_x"_s),
                                        numberAttribute(element, u"image_layer_y"_s));
    legacy.imageLayerWidth = numberAttribute(element, u"image_layer_width"_s, u"200"_s);
    legacy.imageLayerHeight = numberAttribute(element, u"image_layer_height"_s, u"200"_s);
    return record;
}

// The item lists and the image layer are not written back. Zones, labels, buttons and indicators
// each carry their own part_uid attribute, which keeps the assignment.
QDomElement toXElement(const Model::ShopPart &part, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"uid"_s, uidText(part.uid));
    element.setAttribute(u"name"_s, part.name);
    return element;
}

const Kind<Record> &serializer()
{
    // The readers return a Record while the writer takes a plain part, so the lambda passes on the
    // first half and drops the legacy half.
    static const Kind<Record> kind(
            [](const Record &record, QDomDocument &document) {
                return toXElement(record.first, document);
            },
            {{8, fromXElement_v8}});
    return kind;
}

} // namespace ShopPart

namespace TextLabel {

// The result is an intermediate record: when a shop is read, its labels end up as indicators and
// not in the shop's label table.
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

QDomElement toXElement(const Model::TextLabel &label, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"uid"_s, uidText(label.uid));
    element.setAttribute(u"part_uid"_s, uidText(label.partUid));
    element.setAttribute(u"text"_s, label.text);
    element.appendChild(Position::serializer().toXml(label.position, document));
    element.setAttribute(u"width"_s, numberText(label.width));
    element.setAttribute(u"height"_s, numberText(label.height));
    return element;
}

const Kind<Model::TextLabel> &serializer()
{
    static const Kind<Model::TextLabel> kind(toXElement, {{3, fromXElement_v3}});
    return kind;
}

} // namespace TextLabel

namespace Zone {

// Fills neither the zone's part nor the device set. When this form is read, the part can still
// come from a part's "zones" list, and a device keeps the zone from its own zone_uid attribute.
Record fromXElement_v3(const QDomElement &element, int version)
{
    Record record;
    Model::Zone &zone = record.first;
    zone.uid = uidAttribute(element, u"uid"_s);
    zone.name = element.attribute(u"name"_s);
    // The model stores x and y as separate fields, while the document holds them in a nested
    // position element; the writer joins them into a QPointF again.
    const QPointF position = readPosition(element.firstChildElement(Position::tagName), version);
    zone.x = position.x();
    zone.y = position.y();
    zone.width = numberAttribute(element, u"width"_s, u"100"_s);
    zone.height = numberAttribute(element, u"height"_s, u"100"_s);
    return record;
}

// Extends the version 3 form by the owning part and by the devices of the zone, which stand as a
// JSON array of uid strings in the element's text. Changes to the version 3 reader therefore reach
// this form too.
Record fromXElement_v8(const QDomElement &element, int version)
{
    Record record = fromXElement_v3(element, version);
    record.first.partUid = uidAttribute(element, u"part_uid"_s);
    const QString text = element.text();
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
    // Blank text is an ordinary zone without devices and is not reported. For text that does not
    // parse, or parses to something other than an array, array() below is empty, so the zone is
    // kept with no devices.
    if (!json.isArray() && !text.trimmed().isEmpty())
        noteProblem(element, u"the device list is no JSON array"_s);
    for (const QJsonValue &device : json.array()) {
        // An entry that is not a string gives an empty string here and so a null uid. For a list
        // of one valid uid and the number 5, the uid is kept and the 5 is reported and skipped.
        const QUuid uid = QUuid::fromString(device.toString());
        if (uid.isNull()) {
            noteProblem(element, u"the device list holds an entry that is no device uid"_s);
            continue;
        }
        // The uids go into a set, so a device listed twice counts once.
        record.second.insert(uid);
    }
    return record;
}

// The device set of the record is left out on purpose of the element: membership is written as the
// zone_uid attribute of each device, and the reader accepts it from there.
QDomElement toXElement(const Record &record, QDomDocument &document)
{
    const Model::Zone &zone = record.first;
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"uid"_s, uidText(zone.uid));
    element.setAttribute(u"part_uid"_s, uidText(zone.partUid));
    element.setAttribute(u"name"_s, zone.name);
    element.appendChild(Position::serializer().toXml(QPointF(zone.x, zone.y), document));
    element.setAttribute(u"width"_s, numberText(zone.width));
    element.setAttribute(u"height"_s, numberText(zone.height));
    return element;
}

const Kind<Record> &serializer()
{
    static const Kind<Record> kind(toXElement, {{3, fromXElement_v3}, {8, fromXElement_v8}});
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
    // A missing attribute reads as "0" and passes without notice. Text such as "-1", "abc" or an
    // empty value does not convert to an unsigned decimal number; it is reported and the type
    // falls back to 0.
    const uint type = element.attribute(u"indicator_type"_s, u"0"_s).toUInt(&ok, 10);
    if (!ok) {
        noteProblem(element, u"attribute \"indicator_type\" holds \"%1\", which is no type"_s.arg(
                                     element.attribute(u"indicator_type"_s)));
    }
    indicator.indicatorType = ok ? type : 0;
    indicator.label = element.attribute(u"label"_s);
    indicator.icon = element.attribute(u"icon"_s);
    const QPointF position = readPosition(element.firstChildElement(Position::tagName), version);
    indicator.x = position.x();
    indicator.y = position.y();
    indicator.width = numberAttribute(element, u"width"_s, u"80"_s);
    indicator.height = numberAttribute(element, u"height"_s, u"80"_s);
    // The default colors stand in only for a missing attribute. One that is present but empty
    // stays empty.
    indicator.textColor = element.attribute(u"text_color"_s, u"#000000"_s);
    indicator.iconColor = element.attribute(u"icon_color"_s, u"#000000"_s);
    const QUuid device = uidAttribute(element, u"value_device"_s);
    const QString property = element.attribute(u"value_property"_s);
    // A display value needs both a device and a property name. With either one missing the
    // optional stays unset, and the writer then emits neither attribute, so the pair is kept or
    // dropped as a whole.
    if (!device.isNull() && !property.isEmpty())
        indicator.displayValue = Model::Indicator::DisplayValue{device, property};
    return indicator;
}

QDomElement toXElement(const Model::Indicator &indicator, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"uid"_s, uidText(indicator.uid));
    element.setAttribute(u"part_uid"_s, uidText(indicator.partUid));
    element.setAttribute(u"indicator_type"_s, QString::number(indicator.indicatorType));
    element.setAttribute(u"label"_s, indicator.label);
    element.setAttribute(u"icon"_s, indicator.icon);
    element.appendChild(Position::serializer().toXml(QPointF(indicator.x, indicator.y), document));
    element.setAttribute(u"width"_s, numberText(indicator.width));
    element.setAttribute(u"height"_s, numberText(indicator.height));
    element.setAttribute(u"text_color"_s, indicator.textColor);
    element.setAttribute(u"icon_color"_s, indicator.iconColor);
    if (indicator.displayValue) {
        element.setAttribute(u"value_device"_s, uidText(indicator.displayValue->device));
        element.setAttribute(u"value_property"_s, indicator.displayValue->property);
    }
    return element;
}

const Kind<Model::Indicator> &serializer()
{
    static const Kind<Model::Indicator> kind(toXElement, {{9, fromXElement_v9}});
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
    // Any nonzero number means a toggle button. A value of 2 reads as true and is written back as
    // "1".
    button.toggle = intAttribute(element, u"toggle"_s, u"0"_s) != 0;
    // The sequence element looks the same from here in both of its forms; the document's version
    // decides whether action wrappers or blueprint instances are read from it. Both give the same
    // type, so the button need not know which it was.
    button.blueprints = ActionSequence::serializer().fromXml(
            element.firstChildElement(ActionSequence::tagName), version);
    return button;
}

QDomElement toXElement(const Model::Button &button, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"uid"_s, uidText(button.uid));
    element.setAttribute(u"part_uid"_s, uidText(button.partUid));
    element.setAttribute(u"name"_s, button.name);
    element.appendChild(Position::serializer().toXml(QPointF(button.x, button.y), document));
    element.setAttribute(u"width"_s, numberText(button.width));
    element.setAttribute(u"height"_s, numberText(button.height));
    element.setAttribute(u"off_color"_s, button.offColor);
    element.setAttribute(u"on_color"_s, button.onColor);
    element.setAttribute(u"toggle"_s, button.toggle ? u"1"_s : u"0"_s);
    element.appendChild(ActionSequence::serializer().toXml(button.blueprints, document));
    return element;
}

const Kind<Model::Button> &serializer()
{
    static const Kind<Model::Button> kind(toXElement, {{6, fromXElement_v6}});
    return kind;
}

} // namespace Button

namespace DeviceDescriptor {

namespace {

// The relays of the 16-relay component are "switch1" to "switch16".
constexpr int relayCount = 16;

// The relay that the old contactor drove: its "switchIndex", 1 when it has none; none
// when the index names no relay of the 16-relay component.
std::optional<int> legacyRelay(const QVariantMap &old)
{
    // The missing key must be told apart before the conversion: value() would give an invalid
    // variant, whose toInt fails, and a contactor without an index would end up with no relay
    // instead of relay 1.
    if (!old.contains(u"switchIndex"_s))
        return 1;
    bool ok = false;
    // An index of 16 is accepted; 0, 17 and "abc" all give no relay.
    const int relay = old.value(u"switchIndex"_s).toInt(&ok);
    if (!ok || relay < 1 || relay > relayCount)
        return std::nullopt;
    return relay;
}

} // namespace

// Reads the descriptor as it stands and then replaces a single-relay contactor by its 16-relay
// successor, so the rest of the program gets the new type only from this reader. All other devices
// are returned unchanged.
Model::DeviceDescriptor fromXElement_v8(const QDomElement &element, int)
{
    const QString text = element.text();
    const QJsonDocument data = QJsonDocument::fromJson(text.toUtf8());
    // Empty text stands for a device without stored data and is not reported. Anything else that
    // is not a JSON object is reported, and the device is still created, with an empty map.
    if (!data.isObject() && !text.trimmed().isEmpty())
        noteProblem(element, u"the persistent data is no JSON object"_s);
    const Model::DeviceDescriptor descriptor(
            QUrl(element.attribute(u"url"_s), QUrl::TolerantMode), uidAttribute(element, u"uid"_s),
            uidAttribute(element, u"zone_uid"_s), intAttribute(element, u"version"_s, u"0"_s),
            Model::TypedValue::fromInteger(intAttribute(element, u"address"_s, u"0"_s)),
            data.isObject() ? data.object().toVariantMap() : QVariantMap(), QUuid());
    // The whole URL has to match. "Contactor16.qml" does not, so a device that was converted,
    // written and read again is not converted a second time.
    if (descriptor.url.toString() != u"Contactor.qml"_s)
        return descriptor;
    // The index is checked here as well as in the conversion because only this function has the
    // element that noteProblem reports on; the conversion works on a descriptor alone and can do
    // no more than log.
    if (!legacyRelay(descriptor.persistentData)) {
        noteProblem(element,
                    u"the contactor's relay \"%1\" is no relay of 1 to %2"_s
                            .arg(descriptor.persistentData.value(u"switchIndex"_s).toString())
                            .arg(relayCount));
    }
    return fromLegacyContactor(descriptor);
}

// Keeps uid, zone, version and address, so whatever refers to the device by uid still finds it.
// The persistent data is built anew from the contactor address, the relay and the polling
// settings; other keys of the old map are not carried over.
Model::DeviceDescriptor fromLegacyContactor(const Model::DeviceDescriptor &legacy)
{
    const QVariantMap &old = legacy.persistentData;
    QVariantMap data{{u"contactorAddress"_s, old.value(u"contactorAddress"_s)}};
    // The old contactor drove its one relay; the address in the relay's place, as older
    // conversions wrote it, left relay 0 (and any falsy address) switched off.
    if (const std::optional<int> relay = legacyRelay(old)) {
        // With a "switchIndex" of 3 this stores "switch3" as true. The other relays get no entry
        // at all.
        data.insert(u"switch"_s + QString::number(*relay), true);
    } else {
        qCWarning(lcTarvikLegacyXml).noquote()
                << u"The legacy contactor %1 names the relay \"%2\", which the 16-relay "
                   "component does not have; no relay is switched"_s.arg(
                           uidText(legacy.uid), old.value(u"switchIndex"_s).toString());
    }
    // The old component called its switch "polling"; the 16-relay type reads
    // "pollingEnabled", so under the old name a polled contactor would no longer be read.
    // A null member would override the component's default with nothing.
    const std::pair<QString, QString> polling[] = {{u"polling"_s, u"pollingEnabled"_s},
                                                   {u"pollingInterval"_s, u"pollingInterval"_s}};
    // Old data with "polling" true and "pollingInterval" 500 gives "pollingEnabled" true and
    // "pollingInterval" 500. A key that is missing or holds JSON null adds nothing.
    for (const auto &[oldName, name] : polling) {
        const QVariant value = old.value(oldName);
        if (value.isValid() && !value.isNull())
            data.insert(name, value);
    }
    return Model::DeviceDescriptor(QUrl(u"Contactor16.qml"_s), legacy.uid, legacy.zoneUid,
                                   legacy.version, legacy.address, data, QUuid());
}

QDomElement toXElement(const Model::DeviceDescriptor &descriptor, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"url"_s, descriptor.url.toString());
    element.setAttribute(u"uid"_s, uidText(descriptor.uid));
    element.setAttribute(u"zone_uid"_s, uidText(descriptor.zoneUid));
    element.setAttribute(u"version"_s, QString::number(descriptor.version));
    // The address is written as an integer because the reader takes this attribute with
    // intAttribute and wraps it in an integer value.
    element.setAttribute(u"address"_s, QString::number(descriptor.address.toInteger()));
    // The persistent data is the element's text, where the reader looks for it. An empty map
    // becomes an empty JSON object, which the reader accepts as an object.
    appendText(
            element, document,
            QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(descriptor.persistentData))
                                      .toJson(QJsonDocument::Indented)));
    return element;
}

const Kind<Model::DeviceDescriptor> &serializer()
{
    static const Kind<Model::DeviceDescriptor> kind(toXElement, {{8, fromXElement_v8}});
    return kind;
}

} // namespace DeviceDescriptor

namespace ActionWrapper {

// Parameters and zones are JSON inside the text of two child elements, unlike the blueprint form,
// which has property elements and a zones attribute. ActionSequence turns the result into a
// blueprint instance straight away.
Model::ActionWrapper fromXElement_v8(const QDomElement &element, int)
{
    Model::ActionWrapper wrapper;
    wrapper.action = uidAttribute(element, u"action"_s);
    wrapper.passedParameters = jsonMap(element, element.firstChildElement(u"parameters"_s).text(),
                                       u"the parameters"_s);
    wrapper.controlledZones
            = uidSet(element, element.firstChildElement(u"zones"_s).text(), u"the zone list"_s);
    return wrapper;
}

QDomElement toXElement(const Model::ActionWrapper &wrapper, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"action"_s, uidText(wrapper.action));
    element.appendChild(textElement(document, u"parameters"_s,
                                    XmlProtocol::variantToJson(wrapper.passedParameters)));
    element.appendChild(textElement(document, u"zones"_s,
                                    XmlProtocol::variantToJson(uidList(wrapper.controlledZones))));
    return element;
}

const Kind<Model::ActionWrapper> &serializer()
{
    static const Kind<Model::ActionWrapper> kind(toXElement, {{8, fromXElement_v8}});
    return kind;
}

} // namespace ActionWrapper

namespace ActionBlueprintInstance {

// Collects the exposed property values in the order in which the elements are visited. A value
// that is reported as bad is still added, so the number of properties matches the document.
Model::ActionBlueprintInstance fromXElement_v10(const QDomElement &element, int)
{
    Model::ActionBlueprintInstance instance;
    instance.blueprint = uidAttribute(element, u"blueprint"_s);
    forEachDescendant(element, u"property"_s, [&instance](const QDomElement &property) {
        const QString text = property.text();
        const Model::TypedValue value
                = Model::TypedValue::fromVariant(XmlProtocol::variantFromJson(text));
        // A void value is written as empty text; any other text must give a value.
        if (value.isVoid() && !text.trimmed().isEmpty())
            noteProblem(property, u"the value is no typed value"_s);
        else if (!value.isFinite())
            noteProblem(property, u"the value of \"%1\" is no finite number"_s.arg(
                                          property.attribute(u"name"_s)));
        instance.properties.emplace_back(uidAttribute(property, u"node"_s),
                                         property.attribute(u"name"_s), value, std::nullopt);
    });
    instance.zones = uidSet(element, element.attribute(u"zones"_s), u"attribute \"zones\""_s);
    return instance;
}

QDomElement toXElement(const Model::ActionBlueprintInstance &instance, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"blueprint"_s, uidText(instance.blueprint));
    for (const Model::ExposedPropertyValue &value : instance.properties) {
        QDomElement property = document.createElement(u"property"_s);
        property.setAttribute(u"node"_s, uidText(value.node));
        property.setAttribute(u"name"_s, value.property);
        appendText(property, document, XmlProtocol::variantToJson(value.value.toVariant()));
        element.appendChild(property);
    }
    element.setAttribute(u"zones"_s, XmlProtocol::variantToJson(uidList(instance.zones)));
    return element;
}

const Kind<Model::ActionBlueprintInstance> &serializer()
{
    static const Kind<Model::ActionBlueprintInstance> kind(toXElement, {{10, fromXElement_v10}});
    return kind;
}

} // namespace ActionBlueprintInstance

namespace ActionSequence {

// Each old wrapper is converted to a blueprint instance on the way in, so buttons and day points
// hold one kind of sequence whatever the version of the document.
Record fromXElement_v8(const QDomElement &element, int version)
{
    Record sequence;
    forEachDescendant(element, ActionWrapper::tagName, [&](const QDomElement &wrapper) {
        sequence.push_back(
                ActionWrapper::serializer().fromXml(wrapper, version).toBlueprintInstance());
    });
    noteOtherForm(element, ActionBlueprintInstance::tagName, version);
    return sequence;
}

Record fromXElement_v10(const QDomElement &element, int version)
{
    Record sequence;
    forEachDescendant(element, ActionBlueprintInstance::tagName, [&](const QDomElement &instance) {
        sequence.push_back(ActionBlueprintInstance::serializer().fromXml(instance, version));
    });
    noteOtherForm(element, ActionWrapper::tagName, version);
    return sequence;
}

// Writes the blueprint form only. The result has to be read as version 10 or later: the version 8
// reader would find no wrappers in it, return an empty sequence and report each instance.
QDomElement toXElement(const Record &sequence, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    for (const Model::ActionBlueprintInstance &instance : sequence)
        element.appendChild(ActionBlueprintInstance::serializer().toXml(instance, document));
    return element;
}

const Kind<Record> &serializer()
{
    static const Kind<Record> kind(toXElement, {{8, fromXElement_v8}, {10, fromXElement_v10}});
    return kind;
}

} // namespace ActionSequence

namespace ScheduleDayPoint {

Model::ScheduleDayPoint fromXElement_v8(const QDomElement &element, int version)
{
    Model::ScheduleDayPoint point;
    point.actions = ActionSequence::serializer().fromXml(
            element.firstChildElement(ActionSequence::tagName), version);
    const QString text = element.attribute(u"time"_s);
    const QTime time = QTime::fromString(text, Qt::ISODate);
    // The time is rebuilt from whole seconds, which drops milliseconds: "07:30:15.500" becomes
    // 07:30:15, the precision that the writer keeps.
    if (time.isValid())
        point.time = QTime(time.hour(), time.minute(), time.second());
    else if (!text.isEmpty())
        noteProblem(element,
                    u"attribute \"time\" holds \"%1\", which is no time of day"_s.arg(text));
    return point;
}

QDomElement toXElement(const Model::ScheduleDayPoint &point, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"time"_s,
                         point.time.isValid() ? point.time.toString(u"HH:mm:ss"_s) : QString());
    element.appendChild(ActionSequence::serializer().toXml(point.actions, document));
    return element;
}

const Kind<Model::ScheduleDayPoint> &serializer()
{
    static const Kind<Model::ScheduleDayPoint> kind(toXElement, {{8, fromXElement_v8}});
    return kind;
}

} // namespace ScheduleDayPoint

namespace ScheduleDay {

// The uid is read first because the warnings further down name the day by it.
Model::ScheduleDay fromXElement_v3(const QDomElement &element, int version)
{
    Model::ScheduleDay day;
    day.uid = uidAttribute(element, u"uid"_s);
    day.name = element.attribute(u"name"_s, u"Unnamed day"_s);
    forEachDescendant(element, ScheduleDayPoint::tagName, [&](const QDomElement &point) {
        // Days have a version 3 reader but points only one for version 8, so a document can be new
        // enough for the day and too old for its points. Such points are reported before they are
        // read.
        if (!ScheduleDayPoint::serializer().hasReader(version))
            noteProblem(point, u"a document of format version %1 cannot hold it"_s.arg(version));
        day.points.push_back(ScheduleDayPoint::serializer().fromXml(point, version));
    });
    // Sorting comes after the last point has been added, so the order of the elements in the
    // document does not matter.
    day.sortPoints();

    // Only Monday (0) to Sunday (6) ever match a day, and a null zone is no zone: such
    // entries would be stored as schedule content that never applies.
    const QVariantList days = jsonList(element, element.firstChildElement(u"days_of_week"_s).text(),
                                       u"the week days"_s);
    for (const QVariant &weekDay : days) {
        bool ok = false;
        // For [0, 6, 7, "x"] the day keeps 0 and 6. The 7 is a number out of range and is dropped
        // with a log warning; the "x" is no number and goes to noteProblem.
        const int number = weekDay.toInt(&ok);
        if (!ok) {
            noteProblem(element,
                        u"the week days hold \"%1\", which is no number"_s.arg(weekDay.toString()));
        } else if (number < 0 || number > 6) {
            qCWarning(lcTarvikLegacyXml).noquote()
                    << u"The legacy schedule day %1 names the week day %2, which is not one of "
                       "0 (Monday) to 6 (Sunday); it is dropped"_s.arg(uidText(day.uid))
                               .arg(number);
        } else {
            day.daysOfWeek.insert(number);
        }
    }
    day.zones = uidSet(element, element.firstChildElement(u"zones"_s).text(), u"the zone list"_s);
    // remove() tells whether the null uid was in the set, so the warning appears only when
    // something was dropped.
    if (day.zones.remove(QUuid())) {
        qCWarning(lcTarvikLegacyXml).noquote()
                << u"The legacy schedule day %1 names a null zone; it is dropped"_s.arg(
                           uidText(day.uid));
    }
    return day;
}

QDomElement toXElement(const Model::ScheduleDay &day, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"uid"_s, uidText(day.uid));
    element.setAttribute(u"name"_s, day.name);
    // The week days are held without a meaningful order; sorting a copy gives the same text for
    // the same days on each write.
    QList<int> weekDays(day.daysOfWeek.cbegin(), day.daysOfWeek.cend());
    std::sort(weekDays.begin(), weekDays.end());
    QVariantList days;
    for (int weekDay : weekDays)
        days.append(weekDay);
    element.appendChild(textElement(document, u"days_of_week"_s, XmlProtocol::variantToJson(days)));
    element.appendChild(
            textElement(document, u"zones"_s, XmlProtocol::variantToJson(uidList(day.zones))));
    for (const Model::ScheduleDayPoint &point : day.points)
        element.appendChild(ScheduleDayPoint::serializer().toXml(point, document));
    return element;
}

const Kind<Model::ScheduleDay> &serializer()
{
    static const Kind<Model::ScheduleDay> kind(toXElement, {{3, fromXElement_v3}});
    return kind;
}

} // namespace ScheduleDay

namespace Action {

Model::Action fromXElement_v8(const QDomElement &element, int)
{
    Model::Action action(uidAttribute(element, u"uid"_s), element.attribute(u"name"_s), QString(),
                         QString(), {});
    // The element's text is one JSON object with the keys "script" and "parametersDeclaration". A
    // missing key gives an empty script or no parameters.
    const QVariantMap content = jsonMap(element, element.text(), u"the script"_s);
    action.script = content.value(u"script"_s).toString();
    const QVariantList declarations = content.value(u"parametersDeclaration"_s).toList();
    action.parametersDeclaration.reserve(size_t(declarations.size()));
    for (const QVariant &declaration : declarations)
        action.parametersDeclaration.push_back(
                Model::ParameterDeclaration::fromVariant(declaration));
    return action;
}

QDomElement toXElement(const Model::Action &action, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"uid"_s, uidText(action.uid));
    element.setAttribute(u"name"_s, action.name);
    QVariantList declarations;
    declarations.reserve(qsizetype(action.parametersDeclaration.size()));
    for (const Model::ParameterDeclaration &declaration : action.parametersDeclaration)
        declarations.append(declaration.toVariant());
    // Both parts go into a single JSON object, with the same two keys that the reader looks up; a
    // key renamed here has to be renamed there too.
    appendText(element, document,
               XmlProtocol::variantToJson(QVariantMap{{u"parametersDeclaration"_s, declarations},
                                                      {u"script"_s, action.script}}));
    return element;
}

const Kind<Model::Action> &serializer()
{
    static const Kind<Model::Action> kind(toXElement, {{8, fromXElement_v8}});
    return kind;
}

} // namespace Action

namespace Shop {

// Loads the tables first and then links them. The links are found by uid in the tables filled so
// far, so a table moved behind the loop that searches it would lose its links without any message.
Model::Shop fromXElement_v8(const QDomElement &element, int version)
{
    using XmlProtocol::hashMapFromXml;
    Model::Shop shop;
    shop.uid = uidAttribute(element, u"uid"_s);
    // The fallback names are easy to spot in the result and mark a document that lacks the
    // attribute. An attribute that is present but empty is taken as it is.
    shop.factoryName = element.attribute(u"factory_name"_s, u"error_factory"_s);
    shop.terminalName = element.attribute(u"terminal_name"_s, u"error_terminal"_s);
    shop.scheduleDays
            = hashMapFromXml(element, version, ScheduleDay::tagName, ScheduleDay::serializer());
    shop.actions = hashMapFromXml(element, version, Action::tagName, Action::serializer());
    shop.buttons = hashMapFromXml(element, version, Button::tagName, Button::serializer());
    shop.devices = hashMapFromXml(element, version, DeviceDescriptor::tagName,
                                  DeviceDescriptor::serializer());

    // A zone record is a pair without a uid of its own, so the key has to be taken from its first
    // half. The parts below need the same.
    const QHash<QUuid, Zone::Record> zones
            = hashMapFromXml(element, version, Zone::tagName, Zone::serializer(),
                             [](const Zone::Record &record) { return record.first.uid; });
    for (const Zone::Record &record : zones) {
        shop.zones.insert(record.first.uid, record.first);
        for (const QUuid &device : record.second) {
            // A zone's device list overrides the zone_uid that the device element gave. Uids
            // without a device in this shop are ignored, because the zone has no place of its own
            // for them.
            auto found = shop.devices.find(device);
            if (found != shop.devices.end())
                found->zoneUid = record.first.uid;
        }
    }

    const QHash<QUuid, Model::TextLabel> labels
            = hashMapFromXml(element, version, TextLabel::tagName, TextLabel::serializer());
    // The indicators have to be loaded before the labels are added, since this assignment replaces
    // the whole table.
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
        // The indicator takes over the label's uid, which lets the part loop below find it when a
        // part's "labels" list names it. If an indicator with that uid already exists, the label
        // replaces it.
        shop.indicators.insert(label.uid, indicator);
    }

    const QHash<QUuid, ShopPart::Record> parts
            = hashMapFromXml(element, version, ShopPart::tagName, ShopPart::serializer(),
                             [](const ShopPart::Record &record) { return record.first.uid; });
    // Runs after buttons, zones, indicators and converted labels are in place, because it sets the
    // part on the stored records. An item named in a part's list gets that part even if its own
    // part_uid says otherwise.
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
        // The old image layer was a property of the part; now it is an image item of its own that
        // points back to the part. Parts without a layer add none.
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

// With withChildren false the element carries just the uid and the two names, which is what the
// terminal serializer needs.
QDomElement toXElement(const Model::Shop &shop, QDomDocument &document, bool withChildren)
{
    QDomElement element = document.createElement(tagName);
    element.setAttribute(u"uid"_s, uidText(shop.uid));
    element.setAttribute(u"factory_name"_s, shop.factoryName);
    element.setAttribute(u"terminal_name"_s, shop.terminalName);
    if (!withChildren)
        return element;

    // One generic lambda serves the tables whose records are what their serializer takes. Zones
    // and parts are written in loops of their own, since their serializers expect a pair; its
    // second half is left empty because it is not written. The reader collects records by tag, so
    // the order of the groups carries no meaning.
    const auto appendAll = [&element, &document](const auto &records, const auto &kind) {
        for (const auto &record : records)
            element.appendChild(kind.toXml(record, document));
    };
    appendAll(shop.scheduleDays, ScheduleDay::serializer());
    appendAll(shop.actions, Action::serializer());
    appendAll(shop.buttons, Button::serializer());
    for (const Model::Zone &zone : shop.zones)
        element.appendChild(Zone::serializer().toXml(Zone::Record{zone, {}}, document));
    appendAll(shop.textLabels, TextLabel::serializer());
    for (const Model::ShopPart &part : shop.parts)
        element.appendChild(ShopPart::serializer().toXml(ShopPart::Record{part, {}}, document));
    appendAll(shop.devices, DeviceDescriptor::serializer());
    appendAll(shop.indicators, Indicator::serializer());
    return element;
}

const Kind<Model::Shop> &serializer()
{
    static const Kind<Model::Shop> kind(
            [](const Model::Shop &shop, QDomDocument &document) {
                return toXElement(shop, document, true);
            },
            {{8, fromXElement_v8}});
    return kind;
}

// Differs from serializer() in the writer only: the shop is written without its contents. Both use
// the same reader, so an element from this writer reads back as a shop with its uid and names and
// empty tables.
const Kind<Model::Shop> &terminalSerializer()
{
    static const Kind<Model::Shop> kind(
            [](const Model::Shop &shop, QDomDocument &document) {
                return toXElement(shop, document, false);
            },
            {{8, fromXElement_v8}});
    return kind;
}

} // namespace Shop

} // namespace XmlAPI
