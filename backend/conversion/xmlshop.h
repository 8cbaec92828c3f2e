// The "shop" element of legacy documents, the whole plan of older servers, with the
// elements nested in it. Only the readers live here: the plan is read once, when a
// legacy configuration is handed over at start. Stateless; any thread.
#pragma once

#include "conversion/xmlserializer.h"
#include "model/shop.h"

#include <QDomElement>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <utility>

namespace XmlAPI {

// A kind that is only read: the readers by the format version from which they apply.
template<typename T>
using ReadOnlyKind = Serializer<T, QDomElement, std::nullptr_t>;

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
const ReadOnlyKind<QPointF> &serializer();
} // namespace Position

namespace ShopPart {
using Record = std::pair<Model::ShopPart, ShopPartLegacy>;
inline const QString tagName = QStringLiteral("shop_part");
Record fromXElement_v8(const QDomElement &element, int version);
const ReadOnlyKind<Record> &serializer();
} // namespace ShopPart

namespace TextLabel {
inline const QString tagName = QStringLiteral("text_label");
Model::TextLabel fromXElement_v3(const QDomElement &element, int version);
const ReadOnlyKind<Model::TextLabel> &serializer();
} // namespace TextLabel

namespace Zone {
// The zone and the uids of the devices it listed.
using Record = std::pair<Model::Zone, QSet<QUuid>>;
inline const QString tagName = QStringLiteral("zone");
Record fromXElement_v3(const QDomElement &element, int version);
Record fromXElement_v8(const QDomElement &element, int version);
const ReadOnlyKind<Record> &serializer();
} // namespace Zone

namespace Indicator {
inline const QString tagName = QStringLiteral("indicator");
Model::Indicator fromXElement_v9(const QDomElement &element, int version);
const ReadOnlyKind<Model::Indicator> &serializer();
} // namespace Indicator

namespace Button {
inline const QString tagName = QStringLiteral("button");
Model::Button fromXElement_v6(const QDomElement &element, int version);
const ReadOnlyKind<Model::Button> &serializer();
} // namespace Button

namespace DeviceDescriptor {
inline const QString tagName = QStringLiteral("device_descriptor");
Model::DeviceDescriptor fromXElement_v8(const QDomElement &element, int version);
// The single contactor component no longer exists; its devices become one relay of
// the 16-relay component.
Model::DeviceDescriptor fromLegacyContactor(const Model::DeviceDescriptor &legacy);
const ReadOnlyKind<Model::DeviceDescriptor> &serializer();
} // namespace DeviceDescriptor

namespace ActionWrapper {
inline const QString tagName = QStringLiteral("action_wrapper");
Model::ActionWrapper fromXElement_v8(const QDomElement &element, int version);
const ReadOnlyKind<Model::ActionWrapper> &serializer();
} // namespace ActionWrapper

namespace ActionBlueprintInstance {
inline const QString tagName = QStringLiteral("action_blueprint_instance");
Model::ActionBlueprintInstance fromXElement_v10(const QDomElement &element, int version);
const ReadOnlyKind<Model::ActionBlueprintInstance> &serializer();
} // namespace ActionBlueprintInstance

namespace ActionSequence {
using Record = std::vector<Model::ActionBlueprintInstance>;
inline const QString tagName = QStringLiteral("action_sequence");
// Script action references, each turned into the blueprint instance replacing it.
Record fromXElement_v8(const QDomElement &element, int version);
Record fromXElement_v10(const QDomElement &element, int version);
const ReadOnlyKind<Record> &serializer();
} // namespace ActionSequence

namespace ScheduleDayPoint {
inline const QString tagName = QStringLiteral("schedule_day_point");
Model::ScheduleDayPoint fromXElement_v8(const QDomElement &element, int version);
const ReadOnlyKind<Model::ScheduleDayPoint> &serializer();
} // namespace ScheduleDayPoint

namespace ScheduleDay {
inline const QString tagName = QStringLiteral("schedule_day");
Model::ScheduleDay fromXElement_v3(const QDomElement &element, int version);
const ReadOnlyKind<Model::ScheduleDay> &serializer();
} // namespace ScheduleDay

namespace Action {
inline const QString tagName = QStringLiteral("action");
Model::Action fromXElement_v8(const QDomElement &element, int version);
const ReadOnlyKind<Model::Action> &serializer();
} // namespace Action

namespace Shop {
inline const QString tagName = QStringLiteral("shop");
// Also moves the relations older layouts kept elsewhere into the records: zone device
// lists into the devices, text labels into text indicators, plan part lists into the
// objects' part uids and part image layers into image items.
Model::Shop fromXElement_v8(const QDomElement &element, int version);
const ReadOnlyKind<Model::Shop> &serializer();
} // namespace Shop

} // namespace XmlAPI
