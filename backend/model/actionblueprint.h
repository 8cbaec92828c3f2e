// A blueprint: a scenario of the server as a graph of typed nodes, with the
// operations the editor and the action engine change and search it through.
// Plain value, usable on any thread; callers that share one synchronise themselves.
#pragma once

#include "model/actionblueprintinstance.h"
#include "model/nodeinstance.h"

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace Model {

class ActionBlueprint
{
public:
    ActionBlueprint() = default;
    ActionBlueprint(const QString &name, const QUuid &uid);

    // Pointers stay valid until the next addNode or removeNode (nodes), or until the
    // owning node's vector next grows (ports and properties). The find* accessors of
    // ports and properties append a missing one to an existing node.
    NodeInstance *findNode(const QUuid &node);
    std::optional<NodeInstance> findNodeCopy(const QUuid &node) const;
    NodePropertyInstance *findNodeProperty(const QUuid &node, const QString &property);
    NodeInputInstance *findNodeInput(const QUuid &node, const QString &input);
    NodeOutputInstance *findNodeOutput(const QUuid &node, const QString &output);
    std::optional<NodePropertyInstance> nodeProperty(const QUuid &node,
                                                     const QString &property) const;
    std::optional<NodeInputInstance> nodeInput(const QUuid &node, const QString &input) const;
    std::optional<NodeOutputInstance> nodeOutput(const QUuid &node, const QString &output) const;
    NodePropertyInstance *findPropertyByGlobalName(const QString &globalName);
    std::optional<NodePropertyInstance> propertyByGlobalName(const QString &globalName) const;

    QUuid addNode(const QString &type, const QUuid &node);
    // Removes every node with the uid and unwires every input it fed.
    void removeNode(const QUuid &node);
    void setNodeInputConnection(const QUuid &sourceNode, const QString &sourceOutput,
                                const QUuid &targetNode, const QString &targetInput);
    void resetNodeInputConnection(const QUuid &node, const QString &input);
    void resetConnectionsFromNode(const QUuid &node);
    void resetConnectionsFromOutput(const QUuid &node, const QString &output);
    // The inputs fed by one output, as (node uid, input name).
    std::vector<std::pair<QUuid, QString>> outputConnections(const QUuid &node,
                                                             const QString &output) const;

    // One value per exposed property, addressed by global name.
    std::vector<ExposedPropertyValue> exposedProperties() const;
    // Blueprints this graph runs through its "nested_action/{uid}" nodes.
    QSet<QUuid> nestedBlueprintUids() const;

    // Blueprint map, as the standard blueprint files and the clipboard hold it;
    // defined in tarvik_conversion.
    static ActionBlueprint fromVariant(const QVariant &variant);
    QVariant toVariant() const;

    QString name;
    QUuid uid;
    // Supplied by the server itself rather than drawn by a user.
    bool system = false;
    std::vector<NodeInstance> nodes;
};

// A blueprint with the blueprints its nested-action nodes run.
struct BlueprintWithDependencies
{
    ActionBlueprint blueprint;
    std::vector<ActionBlueprint> dependencies;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::ActionBlueprint)
Q_DECLARE_METATYPE(std::vector<Model::ActionBlueprint>)
