/*
 * Gives access to the ports and properties of a graph node in two ways. The const lookups return
 * copies, so editing a result leaves the node unchanged, while input(), output() and property()
 * return references into the node and append an entry when the name is missing. Properties can
 * also be found by their global name, which is composed when the property is constructed.
 */
#include "nodeinstance.h"

namespace Model {

namespace {

template<typename Port>
Port *firstNamed(std::vector<Port> &ports, const QString &name)
{
    for (Port &port : ports) {
        if (port.name == name)
            return &port;
    }
    return nullptr;
}

// Turns a null pointer into an empty optional, so callers of the const lookups never hold a
// pointer into the vectors.
template<typename Port>
std::optional<Port> copyOf(const Port *port)
{
    if (port)
        return *port;
    return std::nullopt;
}

} // namespace

NodeInputInstance::NodeInputInstance(const QString &name)
    : name(name)
{ }

NodeOutputInstance::NodeOutputInstance(const QString &name)
    : name(name)
{ }

NodePropertyInstance::NodePropertyInstance(const QString &name)
    : name(name)
{ }

// The key is composed once here; changing name or the node's uid later does not update it.
NodePropertyInstance::NodePropertyInstance(const QUuid &node, const QString &name)
    : name(name)
    , globalName(node.toString(QUuid::WithBraces) + u'|' + name)
{ }

NodeInstance::NodeInstance(const QUuid &uid, const QString &type)
    : uid(uid)
    , type(type)
{ }

std::optional<NodeInputInstance> NodeInstance::findInput(const QString &name) const
{
    // firstNamed takes a mutable vector, hence the cast; it only reads, and the match is copied
    // before returning.
    return copyOf(firstNamed(const_cast<std::vector<NodeInputInstance> &>(inputs), name));
}

std::optional<NodeOutputInstance> NodeInstance::findOutput(const QString &name) const
{
    return copyOf(firstNamed(const_cast<std::vector<NodeOutputInstance> &>(outputs), name));
}

std::optional<NodePropertyInstance> NodeInstance::findProperty(const QString &name) const
{
    return copyOf(firstNamed(const_cast<std::vector<NodePropertyInstance> &>(properties), name));
}

std::optional<NodePropertyInstance> NodeInstance::propertyByGlobalName(
        const QString &globalName) const
{
    return copyOf(const_cast<NodeInstance *>(this)->findPropertyByGlobalName(globalName));
}

NodePropertyInstance *NodeInstance::findPropertyByGlobalName(const QString &globalName)
{
    for (NodePropertyInstance &property : properties) {
        if (property.globalName == globalName)
            return &property;
    }
    return nullptr;
}

NodeInputInstance &NodeInstance::input(const QString &name)
{
    if (NodeInputInstance *found = firstNamed(inputs, name))
        return *found;
    return inputs.emplace_back(name);
}

NodeOutputInstance &NodeInstance::output(const QString &name)
{
    if (NodeOutputInstance *found = firstNamed(outputs, name))
        return *found;
    return outputs.emplace_back(name);
}

NodePropertyInstance &NodeInstance::property(const QString &name)
{
    if (NodePropertyInstance *found = firstNamed(properties, name))
        return *found;
    // Passes the current uid into the global name, so the node's uid must be set before its
    // properties are added this way.
    return properties.emplace_back(uid, name);
}

} // namespace Model
