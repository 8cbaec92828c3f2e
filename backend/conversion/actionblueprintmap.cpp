// Blueprint and node maps: the form of the standard blueprint files and of the
// blueprints the client copies to and pastes from the clipboard.
#include "model/actionblueprint.h"

#include "conversion/programversion.h"

#include <QVariantList>
#include <QVersionNumber>

namespace Model {

namespace {

// Goes through text, so a variant holding a QUuid works as well as a string. A missing key or
// unreadable text gives the null uid and no error.
QUuid uidFromText(const QVariant &value)
{
    return QUuid::fromString(value.toString());
}

// The one written form of uids in these maps; the null uid is written as text too and reads back
// as null.
QString uidText(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces);
}

// A connection is stored at its receiving end, as the uid of the other node and the name of a
// property there. NodeInstance::fromVariant reads these keys back itself.
QVariantMap inputToMap(const NodeInputInstance &input)
{
    QVariantMap map;
    map.insert(QStringLiteral("name"), input.name);
    map.insert(QStringLiteral("connectionNode"), uidText(input.connectionNode));
    map.insert(QStringLiteral("connectionProperty"), input.connectionProperty);
    return map;
}

QVariantMap propertyToMap(const NodePropertyInstance &property)
{
    QVariantMap map;
    map.insert(QStringLiteral("name"), property.name);
    map.insert(QStringLiteral("userDescription"), property.userDescription);
    map.insert(QStringLiteral("value"), property.value.toVariant());
    // Limits are written for a particular program version, here the one programVersion() returns;
    // the reading side passes none.
    map.insert(QStringLiteral("valueLimits"), property.valueLimits.toVariant(programVersion()));
    map.insert(QStringLiteral("exposed"), property.exposed);
    map.insert(QStringLiteral("globalName"), property.globalName);
    map.insert(QStringLiteral("control"),
               PropertyManualControl::controlTypeToString(property.control));
    return map;
}

// Counterpart of propertyToMap; the key names must match, since a misspelt or missing one silently
// reads as a default, such as false for "exposed". A missing control reaches controlTypeFromString
// as empty text, so unlike in an exposed value there is no unset state.
NodePropertyInstance propertyFromMap(const QVariantMap &map)
{
    NodePropertyInstance property(map.value(QStringLiteral("name")).toString());
    property.globalName = map.value(QStringLiteral("globalName")).toString();
    property.userDescription = map.value(QStringLiteral("userDescription")).toString();
    property.exposed = map.value(QStringLiteral("exposed")).toBool();
    property.value = TypedValue::fromVariant(map.value(QStringLiteral("value")));
    property.valueLimits = ValueLimits::fromVariant(map.value(QStringLiteral("valueLimits")));
    property.control = PropertyManualControl::controlTypeFromString(
            map.value(QStringLiteral("control")).toString());
    return property;
}

} // namespace

// Rebuilds a node from nested maps. The lists keep their order, and an entry that is no map still
// takes its place, with an empty name, so later entries do not shift.
NodeInstance NodeInstance::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    NodeInstance node(uidFromText(map.value(QStringLiteral("uid"))),
                      map.value(QStringLiteral("type")).toString());
    node.x = map.value(QStringLiteral("x")).toDouble();
    node.y = map.value(QStringLiteral("y")).toDouble();

    const QVariantList inputs = map.value(QStringLiteral("inputs")).toList();
    node.inputs.reserve(inputs.size());
    for (const QVariant &item : inputs) {
        const QVariantMap inputMap = item.toMap();
        // The reference points into the vector and is used only within this round, before the next
        // emplace_back could move the elements.
        NodeInputInstance &input
                = node.inputs.emplace_back(inputMap.value(QStringLiteral("name")).toString());
        input.connectionProperty = inputMap.value(QStringLiteral("connectionProperty")).toString();
        input.connectionNode = uidFromText(inputMap.value(QStringLiteral("connectionNode")));
    }

    const QVariantList outputs = map.value(QStringLiteral("outputs")).toList();
    node.outputs.reserve(outputs.size());
    for (const QVariant &item : outputs)
        node.outputs.emplace_back(item.toMap().value(QStringLiteral("name")).toString());

    const QVariantList properties = map.value(QStringLiteral("properties")).toList();
    node.properties.reserve(properties.size());
    for (const QVariant &item : properties)
        node.properties.push_back(propertyFromMap(item.toMap()));
    return node;
}

QVariant NodeInstance::toVariant() const
{
    QVariantList inputList;
    inputList.reserve(qsizetype(inputs.size()));
    for (const NodeInputInstance &input : inputs)
        inputList.append(inputToMap(input));

    // Outputs carry a name and nothing about connections, as those are recorded on the inputs.
    QVariantList outputList;
    outputList.reserve(qsizetype(outputs.size()));
    for (const NodeOutputInstance &output : outputs)
        outputList.append(QVariantMap{{QStringLiteral("name"), output.name}});

    QVariantList propertyList;
    propertyList.reserve(qsizetype(properties.size()));
    for (const NodePropertyInstance &property : properties)
        propertyList.append(propertyToMap(property));

    QVariantMap map;
    map.insert(QStringLiteral("uid"), uidText(uid));
    map.insert(QStringLiteral("type"), type);
    map.insert(QStringLiteral("x"), x);
    map.insert(QStringLiteral("y"), y);
    map.insert(QStringLiteral("inputs"), inputList);
    map.insert(QStringLiteral("outputs"), outputList);
    map.insert(QStringLiteral("properties"), propertyList);
    return map;
}

// Reads the blueprint's own fields, then each node through NodeInstance::fromVariant. Connections
// are taken as they stand: whether a connectionNode names a node of this blueprint is not looked
// at here.
ActionBlueprint ActionBlueprint::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    ActionBlueprint blueprint(map.value(QStringLiteral("name")).toString(),
                              uidFromText(map.value(QStringLiteral("uid"))));
    // A map without this key gives a blueprint that is not marked as system.
    blueprint.system = map.value(QStringLiteral("system")).toBool();
    const QVariantList nodes = map.value(QStringLiteral("nodes")).toList();
    blueprint.nodes.reserve(nodes.size());
    for (const QVariant &node : nodes)
        blueprint.nodes.push_back(NodeInstance::fromVariant(node));
    return blueprint;
}

// Produces nested maps and lists with uids as text, which fromVariant accepts. Nodes are written
// in their stored order, so reading the result back keeps that order.
QVariant ActionBlueprint::toVariant() const
{
    QVariantList nodeList;
    nodeList.reserve(qsizetype(nodes.size()));
    for (const NodeInstance &node : nodes)
        nodeList.append(node.toVariant());

    QVariantMap map;
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("uid"), uidText(uid));
    map.insert(QStringLiteral("system"), system);
    map.insert(QStringLiteral("nodes"), nodeList);
    return map;
}

} // namespace Model
