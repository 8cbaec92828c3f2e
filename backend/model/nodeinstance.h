// One node of a blueprint graph with its input and output ports and its
// properties. Nodes and ports refer to each other by uid and name only. Plain
// values, usable on any thread; callers that share one synchronise themselves.
#pragma once

#include "model/propertymanualcontrol.h"
#include "model/typedvalue.h"
#include "model/valuelimits.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace Model {

struct NodeInputInstance
{
    NodeInputInstance() = default;
    explicit NodeInputInstance(const QString &name);

    bool isConnected() const { return !connectionNode.isNull(); }

    QString name;
    // Node whose output named connectionProperty feeds this input; null: unconnected.
    QUuid connectionNode;
    QString connectionProperty;
};

struct NodeOutputInstance
{
    NodeOutputInstance() = default;
    explicit NodeOutputInstance(const QString &name);

    QString name;
};

struct NodePropertyInstance
{
    NodePropertyInstance() = default;
    explicit NodePropertyInstance(const QString &name);
    // The global name becomes "{node uid}|name", the key under which a value given
    // by node and property name finds this property.
    NodePropertyInstance(const QUuid &node, const QString &name);

    QString name;
    QString userDescription;
    TypedValue value;
    ValueLimits valueLimits;
    PropertyManualControl::ControlType control = PropertyManualControl::ControlNone;
    bool exposed = false;
    QString globalName;
};

struct NodeInstance
{
    NodeInstance() = default;
    NodeInstance(const QUuid &uid, const QString &type);

    // Lookups take the first match in stored order.
    std::optional<NodeInputInstance> findInput(const QString &name) const;
    std::optional<NodeOutputInstance> findOutput(const QString &name) const;
    std::optional<NodePropertyInstance> findProperty(const QString &name) const;
    std::optional<NodePropertyInstance> propertyByGlobalName(const QString &globalName) const;
    NodePropertyInstance *findPropertyByGlobalName(const QString &globalName);

    // Find or append: a missing port or property is added and returned. References
    // stay valid until the same vector next grows.
    NodeInputInstance &input(const QString &name);
    NodeOutputInstance &output(const QString &name);
    NodePropertyInstance &property(const QString &name);

    // Node map; defined in tarvik_conversion.
    static NodeInstance fromVariant(const QVariant &variant);
    QVariant toVariant() const;

    QUuid uid;
    // Node class of the action engine, e.g. "math/sub", or "nested_action/{uid}" for a
    // node that runs another blueprint.
    QString type;
    double x = 0;
    double y = 0;
    std::vector<NodeInputInstance> inputs;
    std::vector<NodeOutputInstance> outputs;
    std::vector<NodePropertyInstance> properties;
};

} // namespace Model
