/*
 * Searches and edits a graph whose wiring is stored on the receiving side: an input holds the uid
 * of its source node and the name of that node's output. Finding what an output feeds, or cutting
 * it off, therefore means walking the inputs of all nodes. Lookups scan the node vector in order
 * and the first match wins. The pointer accessors go through findNode and work on the stored node,
 * while their const counterparts work on a copy.
 */
#include "actionblueprint.h"

#include <algorithm>

namespace Model {

namespace {

// The slash belongs to the prefix, so a type that merely begins with "nested_action" does not
// match, and the uid is the second slash-separated section.
constexpr QLatin1StringView nestedActionPrefix("nested_action/");

// Node and property together form the connection, so both are cleared; the input itself stays on
// its node.
void disconnect(NodeInputInstance &input)
{
    input.connectionNode = QUuid();
    input.connectionProperty.clear();
}

} // namespace

ActionBlueprint::ActionBlueprint(const QString &name, const QUuid &uid)
    : name(name)
    , uid(uid)
{ }

NodeInstance *ActionBlueprint::findNode(const QUuid &node)
{
    for (NodeInstance &candidate : nodes) {
        if (candidate.uid == node)
            return &candidate;
    }
    return nullptr;
}

std::optional<NodeInstance> ActionBlueprint::findNodeCopy(const QUuid &node) const
{
    // The cast lets the const lookup share the search. It holds because findNode changes nothing
    // and the result is copied out before returning.
    if (const NodeInstance *found = const_cast<ActionBlueprint *>(this)->findNode(node))
        return *found;
    return std::nullopt;
}

// Null only when the node is missing. A missing property is appended to the node, which may move
// its other properties, so a pointer fetched earlier can dangle; use nodeProperty to look without
// changing the graph.
NodePropertyInstance *ActionBlueprint::findNodeProperty(const QUuid &node, const QString &property)
{
    NodeInstance *found = findNode(node);
    return found ? &found->property(property) : nullptr;
}

NodeInputInstance *ActionBlueprint::findNodeInput(const QUuid &node, const QString &input)
{
    NodeInstance *found = findNode(node);
    return found ? &found->input(input) : nullptr;
}

NodeOutputInstance *ActionBlueprint::findNodeOutput(const QUuid &node, const QString &output)
{
    NodeInstance *found = findNode(node);
    return found ? &found->output(output) : nullptr;
}

// Asks a copy of the node, so the lookup cannot add anything to the blueprint. The price is
// copying the whole node, with its ports and properties, on each call.
std::optional<NodePropertyInstance> ActionBlueprint::nodeProperty(const QUuid &node,
                                                                  const QString &property) const
{
    const std::optional<NodeInstance> found = findNodeCopy(node);
    return found ? found->findProperty(property) : std::nullopt;
}

std::optional<NodeInputInstance> ActionBlueprint::nodeInput(const QUuid &node,
                                                            const QString &input) const
{
    const std::optional<NodeInstance> found = findNodeCopy(node);
    return found ? found->findInput(input) : std::nullopt;
}

std::optional<NodeOutputInstance> ActionBlueprint::nodeOutput(const QUuid &node,
                                                              const QString &output) const
{
    const std::optional<NodeInstance> found = findNodeCopy(node);
    return found ? found->findOutput(output) : std::nullopt;
}

// If two nodes carry the same global name, the property of the earlier node is returned and the
// later one is not reachable this way.
NodePropertyInstance *ActionBlueprint::findPropertyByGlobalName(const QString &globalName)
{
    for (NodeInstance &node : nodes) {
        if (NodePropertyInstance *property = node.findPropertyByGlobalName(globalName))
            return property;
    }
    return nullptr;
}

std::optional<NodePropertyInstance> ActionBlueprint::propertyByGlobalName(
        const QString &globalName) const
{
    for (const NodeInstance &node : nodes) {
        if (auto property = node.propertyByGlobalName(globalName))
            return property;
    }
    return std::nullopt;
}

// The uid comes from the caller and is returned unchanged. It is not checked against existing
// nodes; with a duplicate, findNode keeps returning the older node. Growing the vector can move
// all nodes, which ends the validity of pointers into them.
QUuid ActionBlueprint::addNode(const QString &type, const QUuid &node)
{
    nodes.emplace_back(node, type);
    return node;
}

void ActionBlueprint::removeNode(const QUuid &node)
{
    std::erase_if(nodes, [&node](const NodeInstance &candidate) { return candidate.uid == node; });
    // Without this the remaining inputs would go on naming a node that is gone.
    resetConnectionsFromNode(node);
}

// An input has one source, so a new connection replaces the former one, while one output may feed
// many inputs. An unknown target node is ignored, but an unknown input name on an existing node
// creates that input. The source node and output are stored without looking them up.
void ActionBlueprint::setNodeInputConnection(const QUuid &sourceNode, const QString &sourceOutput,
                                             const QUuid &targetNode, const QString &targetInput)
{
    if (NodeInputInstance *input = findNodeInput(targetNode, targetInput)) {
        input->connectionNode = sourceNode;
        input->connectionProperty = sourceOutput;
    }
}

// Goes through findNodeInput, so resetting an input the node lacks leaves it with a new,
// unconnected one.
void ActionBlueprint::resetNodeInputConnection(const QUuid &node, const QString &input)
{
    if (NodeInputInstance *found = findNodeInput(node, input))
        disconnect(*found);
}

void ActionBlueprint::resetConnectionsFromNode(const QUuid &node)
{
    for (NodeInstance &candidate : nodes) {
        for (NodeInputInstance &input : candidate.inputs) {
            if (input.connectionNode == node)
                disconnect(input);
        }
    }
}

void ActionBlueprint::resetConnectionsFromOutput(const QUuid &node, const QString &output)
{
    for (NodeInstance &candidate : nodes) {
        for (NodeInputInstance &input : candidate.inputs) {
            if (input.connectionNode == node && input.connectionProperty == output)
                disconnect(input);
        }
    }
}

// The result follows node order, then input order within a node. An output is identified by the
// pair, since several nodes can have outputs of the same name.
std::vector<std::pair<QUuid, QString>> ActionBlueprint::outputConnections(
        const QUuid &node, const QString &output) const
{
    std::vector<std::pair<QUuid, QString>> connections;
    for (const NodeInstance &candidate : nodes) {
        for (const NodeInputInstance &input : candidate.inputs) {
            if (input.connectionNode == node && input.connectionProperty == output)
                connections.emplace_back(candidate.uid, input.name);
        }
    }
    return connections;
}

std::vector<ExposedPropertyValue> ActionBlueprint::exposedProperties() const
{
    std::vector<ExposedPropertyValue> values;
    for (const NodeInstance &node : nodes) {
        for (const NodePropertyInstance &property : node.properties) {
            // Three arguments select the constructor without a node, so the value's key is the
            // bare global name. The property's present value is what a new instance starts from.
            if (property.exposed)
                values.emplace_back(property.globalName, property.value, property.control);
        }
    }
    return values;
}

// Covers direct nesting only: blueprints nested inside the found ones are not followed. The set
// merges several nodes that run the same blueprint.
QSet<QUuid> ActionBlueprint::nestedBlueprintUids() const
{
    QSet<QUuid> uids;
    for (const NodeInstance &node : nodes) {
        if (!node.type.startsWith(nestedActionPrefix))
            continue;
        // Section 1 is the text between the first and second slash: "nested_action/{uid}" gives
        // "{uid}", and so would "nested_action/{uid}/more". Text that is no uid parses to a null
        // one and is skipped below.
        const QUuid nested = QUuid::fromString(node.type.section(u'/', 1, 1));
        if (!nested.isNull())
            uids.insert(nested);
    }
    return uids;
}

} // namespace Model
