// The "shop" element of legacy documents, the whole plan of older servers, with the
// elements nested in it. Each kind has readers by the format version from which they
// apply and one writer of the current form; a writer creates its element in the given
// document and leaves attaching it to the caller. Stateless; any thread.
#pragma once

#include "conversion/xmlserializer.h"
#include "model/shop.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <utility>

namespace XmlAPI {

// One element kind: its readers and the writer of the current form.
template<typename T>
using Kind = Serializer<T, QDomElement, std::function<QDomElement(const T &, QDomDocument &)>>;

// What older plan parts kept that the current records keep elsewhere: the objects on
// the part (each object now names its part) and one background image layer (now an
// image item).
struct ShopPartLegacy
{
    QSet<QUuid> itemUids;
    QUuid imageLayer;
    QPointF imageLayerPosition;
    double imageLayerWidth = 0;
    double imageLayerHeight = 0;
};

namespace Position {
inline const QString tagName = QStringLiteral("position");
QPointF fromXElement_v3(const QDomElement &element, int version);
QDomElement toXElement(const QPointF &position, QDomDocument &document);
const Kind<QPointF> &serializer();
} // namespace Position

namespace ShopPart {
using Record = std::pair<Model::ShopPart, ShopPartLegacy>;
inline const QString tagName = QStringLiteral("shop_part");
Record fromXElement_v8(const QDomElement &element, int version);
// Uid and name only: the legacy lists are never written.
QDomElement toXElement(const Model::ShopPart &part, QDomDocument &document);
const Kind<Record> &serializer();
} // namespace ShopPart

namespace TextLabel {
inline const QString tagName = QStringLiteral("text_label");
Model::TextLabel fromXElement_v3(const QDomElement &element, int version);
QDomElement toXElement(const Model::TextLabel &label, QDomDocument &document);
const Kind<Model::TextLabel> &serializer();
} // namespace TextLabel

namespace Zone {
// The zone and the uids of the devices it listed.
using Record = std::pair<Model::Zone, QSet<QUuid>>;
inline const QString tagName = QStringLiteral("zone");
Record fromXElement_v3(const QDomElement &element, int version);
Record fromXElement_v8(const QDomElement &element, int version);
// The zone without its device list: each device names its zone itself.
QDomElement toXElement(const Record &record, QDomDocument &document);
const Kind<Record> &serializer();
} // namespace Zone

namespace Indicator {
inline const QString tagName = QStringLiteral("indicator");
Model::Indicator fromXElement_v9(const QDomElement &element, int version);
QDomElement toXElement(const Model::Indicator &indicator, QDomDocument &document);
const Kind<Model::Indicator> &serializer();
} // namespace Indicator

namespace Button {
inline const QString tagName = QStringLiteral("button");
Model::Button fromXElement_v6(const QDomElement &element, int version);
QDomElement toXElement(const Model::Button &button, QDomDocument &document);
const Kind<Model::Button> &serializer();
} // namespace Button

namespace DeviceDescriptor {
inline const QString tagName = QStringLiteral("device_descriptor");
Model::DeviceDescriptor fromXElement_v8(const QDomElement &element, int version);
// The single contactor component no longer exists; its devices become one relay of
// the 16-relay component, switched on ("switchN" true for the old "switchIndex" N,
// 1 when it had none). A relay index outside 1 to 16 is refused: the result has no
// relay and the read reports it. The old "polling" becomes the type's "pollingEnabled";
// null polling members are dropped, so that the component's defaults apply.
Model::DeviceDescriptor fromLegacyContactor(const Model::DeviceDescriptor &legacy);
QDomElement toXElement(const Model::DeviceDescriptor &descriptor, QDomDocument &document);
const Kind<Model::DeviceDescriptor> &serializer();
} // namespace DeviceDescriptor

namespace ActionWrapper {
inline const QString tagName = QStringLiteral("action_wrapper");
Model::ActionWrapper fromXElement_v8(const QDomElement &element, int version);
// Nothing writes this form any more: sequences are written as blueprint instances.
QDomElement toXElement(const Model::ActionWrapper &wrapper, QDomDocument &document);
const Kind<Model::ActionWrapper> &serializer();
} // namespace ActionWrapper

namespace ActionBlueprintInstance {
inline const QString tagName = QStringLiteral("action_blueprint_instance");
Model::ActionBlueprintInstance fromXElement_v10(const QDomElement &element, int version);
QDomElement toXElement(const Model::ActionBlueprintInstance &instance, QDomDocument &document);
const Kind<Model::ActionBlueprintInstance> &serializer();
} // namespace ActionBlueprintInstance

namespace ActionSequence {
using Record = std::vector<Model::ActionBlueprintInstance>;
inline const QString tagName = QStringLiteral("action_sequence");
// Script action references, each turned into the blueprint instance replacing it.
Record fromXElement_v8(const QDomElement &element, int version);
Record fromXElement_v10(const QDomElement &element, int version);
QDomElement toXElement(const Record &sequence, QDomDocument &document);
const Kind<Record> &serializer();
} // namespace ActionSequence

namespace ScheduleDayPoint {
inline const QString tagName = QStringLiteral("schedule_day_point");
Model::ScheduleDayPoint fromXElement_v8(const QDomElement &element, int version);
QDomElement toXElement(const Model::ScheduleDayPoint &point, QDomDocument &document);
const Kind<Model::ScheduleDayPoint> &serializer();
} // namespace ScheduleDayPoint

namespace ScheduleDay {
inline const QString tagName = QStringLiteral("schedule_day");
Model::ScheduleDay fromXElement_v3(const QDomElement &element, int version);
QDomElement toXElement(const Model::ScheduleDay &day, QDomDocument &document);
const Kind<Model::ScheduleDay> &serializer();
} // namespace ScheduleDay

namespace Action {
inline const QString tagName = QStringLiteral("action");
Model::Action fromXElement_v8(const QDomElement &element, int version);
// The category is not part of the element.
QDomElement toXElement(const Model::Action &action, QDomDocument &document);
const Kind<Model::Action> &serializer();
} // namespace Action

namespace Shop {
inline const QString tagName = QStringLiteral("shop");
// Also moves the relations older layouts kept elsewhere into the records: zone device
// lists into the devices, text labels into text indicators, plan part lists into the
// objects' part uids and part image layers into image items.
Model::Shop fromXElement_v8(const QDomElement &element, int version);
// The identification attributes, and with children every collection but the text labels'
// legacy form and the image items.
QDomElement toXElement(const Model::Shop &shop, QDomDocument &document, bool withChildren);
const Kind<Model::Shop> &serializer();
// The same reader; the writer gives the identification attributes only.
const Kind<Model::Shop> &terminalSerializer();
} // namespace Shop

} // namespace XmlAPI
