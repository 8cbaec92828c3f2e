/*
 * Builds a graph of nodes from a blueprint, runs them in dependency order and publishes the values
 * of the controlled properties. build creates the nodes, links them, applies stored values, calls
 * postInit and then sorts, and the order of these steps matters. runMutex guards the graph during
 * runs and rebuilds, while exposedMutex guards only the published table, so that table can be read
 * while a run is going on. Where both are held, runMutex is taken first. Device writes from the
 * nodes pass through to the host's queue.
 */
#include "actions/actioninstance.h"

#include "actions/actioninstancehost.h"
#include "actions/actionnode.h"
#include "actions/actionnodefactory.h"
#include "actions/actionsdevicepropertyqueue.h"
#include "actions/actionslogging.h"
#include "devices/device.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>

#include <unordered_set>

namespace {
const QString propertyControlPrefix = QStringLiteral("property_control/");
}

ActionInstance::ActionInstance(const Model::ActionBlueprint &blueprint, ActionInstanceHost *host,
                               DevicesControllerBase *devicesController,
                               const QSet<QUuid> &zones, ActionMode mode,
                               const std::vector<Model::ExposedPropertyValue> &values,
                               QObject *parent)
    : QObject(parent)
    , m_blueprint(blueprint)
    , m_host(host)
    , m_devicesController(devicesController)
    , m_zones(zones)
    , m_mode(mode)
    , m_initialValues(values)
{
    // Nobody else can reach the object yet, so the build runs without runMutex.
    build();
    qCDebug(actionsLog()) << "CREATED action instance" << m_blueprint.name << "mode:" << m_mode;
}

// Deletes the nodes here, before the members go, so a node destructor can still call back into the
// instance, for example through releaseDeviceProperty. The lock waits for a run in progress.
ActionInstance::~ActionInstance()
{
    {
        QMutexLocker locker(&runMutex);
        clearGraph();
    }
    qCDebug(actionsLog()) << "DESTROYED action instance" << m_blueprint.name << "mode:" << m_mode;
}

// The lookup tables hold plain pointers into the nodes, so they are emptied before the nodes they
// point to are deleted. m_nodes is the owner.
void ActionInstance::clearGraph()
{
    m_exposedProperties.clear();
    m_controlledProperties.clear();
    m_nodesByUid.clear();
    m_runOrder.clear();
    for (ActionNode *node : m_nodes)
        delete node;
    m_nodes.clear();
}

void ActionInstance::execute()
{
    QMutexLocker locker(&runMutex);
    runNodes();
    publishExposedProperties();
}

void ActionInstance::tryExecute()
{
    // A trigger raised while a run is in progress (even by that run) is dropped: no
    // queue of run requests, so a device echo can never start an endless chain.
    if (!runMutex.tryLock())
        return;
    runNodes();
    runMutex.unlock();
    publishExposedProperties();
}

void ActionInstance::runNodes()
{
    for (ActionNode *node : m_runOrder)
        node->process();
}

void ActionInstance::reinitialize()
{
    QMutexLocker locker(&runMutex);
    build();
}

void ActionInstance::setBlueprint(const Model::ActionBlueprint &blueprint)
{
    QMutexLocker locker(&runMutex);
    m_blueprint = blueprint;
    // With the tables empty, build finds no controlled values to save, so values from the old
    // blueprint do not override those of the new one. reinitialize leaves the tables filled, so
    // properties that are both controlled and exposed keep their values.
    m_exposedProperties.clear();
    m_controlledProperties.clear();
    build();
}

void ActionInstance::build()
{
    std::vector<std::shared_ptr<Device>> fresh;
    if (m_host)
        fresh = m_host->devicesInZones(m_zones);
    // Has to be read before clearGraph, since the tables point into the nodes about to be deleted.
    const std::vector<Model::ExposedPropertyValue> saved = controlledPropertyValues();

    {
        QMutexLocker locker(&exposedMutex);
        // With no published value left, the first publish after a build finds each key missing and
        // so announces the values even if they are the same as before.
        m_publishedValues.clear();
    }
    clearGraph();
    // Only now: the old device nodes released their queue entries while their devices
    // were still held.
    m_devices = std::move(fresh);

    for (const Model::NodeInstance &stored : m_blueprint.nodes) {
        std::unique_ptr<ActionNode> created = createActionNode(this, stored);
        // A node that cannot be created is left out, and links to or from it are dropped by the
        // lookups in the second loop.
        if (!created)
            continue;
        ActionNode *node = created.release();
        const bool isPropertyControl = stored.type.startsWith(propertyControlPrefix);
        for (const Model::NodePropertyInstance &property : stored.properties) {
            if (property.globalName.isEmpty())
                continue;
            ActionProperty *port = node->findPropertyByGlobalName(property.globalName);
            if (!port)
                continue;
            if (property.exposed)
                m_exposedProperties.insert(property.globalName, port);
            // Exposed and controlled are separate: a property can be in both tables, in one or in
            // neither. In a property_control node each globally named property counts as
            // controlled, even with ControlNone.
            if (property.control != Model::PropertyManualControl::ControlNone || isPropertyControl)
                m_controlledProperties.insert(property.globalName, port);
        }
        m_nodesByUid.insert(stored.uid, node);
        m_nodes.push_back(node);
    }

    // Links need a second pass because a node can take its input from one stored after it.
    for (const Model::NodeInstance &stored : m_blueprint.nodes) {
        ActionNode *node = m_nodesByUid.value(stored.uid);
        if (!node)
            continue;
        for (const Model::NodeInputInstance &storedInput : stored.inputs) {
            if (storedInput.connectionNode.isNull())
                continue;
            ActionNode *source = m_nodesByUid.value(storedInput.connectionNode);
            ActionInput *input = node->findInput(storedInput.name);
            if (!source || !input)
                continue;
            if (ActionOutput *output = source->findOutput(storedInput.connectionProperty))
                output->link(input);
        }
    }

    // Later values win: with 20 from the constructor and 23 saved before the rebuild, an exposed
    // property ends at 23.
    applyPropertyValues(m_initialValues);
    applyPropertyValues(saved);

    // Comes after links and values because nodes may read them here; the input node, for one,
    // takes its property name and the device list in postInit.
    for (ActionNode *node : m_nodes)
        node->postInit();
    m_runOrder = sortNodes();

    if (actionsLog().isDebugEnabled()) {
        for (const ActionNode *node : m_runOrder)
            qCDebug(actionsLog()).noquote() << node->debugString();
    }
}

// Takes a node once the sources of its linked inputs are placed, sweeping the pending list until
// it is empty. If A and C both need B and were created as A, B, C, the first sweep places B and C
// and the second places A.
std::vector<ActionNode *> ActionInstance::sortNodes() const
{
    // Pending keeps creation order, which makes the order among nodes that become
    // ready together, and the choice of the node that breaks a cycle, reproducible.
    std::vector<ActionNode *> pending = m_nodes;
    std::unordered_set<const ActionNode *> done;
    std::vector<ActionNode *> result;
    result.reserve(pending.size());

    const auto isReady = [&done](const ActionNode *node) {
        for (const ActionInput &input : node->inputs()) {
            const ActionNode *upstream = input.linkedNode();
            if (upstream && !done.count(upstream))
                return false;
        }
        return true;
    };

    while (!pending.empty()) {
        bool moved = false;
        for (auto it = pending.begin(); it != pending.end();) {
            if (isReady(*it)) {
                done.insert(*it);
                result.push_back(*it);
                it = pending.erase(it);
                moved = true;
            } else {
                ++it;
            }
        }
        if (moved || pending.empty())
            continue;
        qCDebug(actionsLog()) << "Cycle detected";
        // Placing one node of the blocked rest counts it as done, which can free the others. If A
        // and B feed each other and A was created first, A is placed first and B follows, so A
        // runs before B has produced this run's output.
        auto breaker = std::find_if(pending.begin(), pending.end(), [](const ActionNode *node) {
            return node->linkedOutputCount() > 0;
        });
        // A blocked pass always holds a node with a linked output; the fallback only
        // guarantees that the loop ends.
        if (breaker == pending.end())
            breaker = pending.begin();
        qCDebug(actionsLog()).noquote()
                << "Removing cycle by prematurely executing" << (*breaker)->debugString();
        done.insert(*breaker);
        result.push_back(*breaker);
        pending.erase(breaker);
    }
    return result;
}

void ActionInstance::applyPropertyValues(const std::vector<Model::ExposedPropertyValue> &values)
{
    for (const Model::ExposedPropertyValue &value : values) {
        if (ActionProperty *property = m_exposedProperties.value(value.key()))
            property->setValue(value.value);
    }
}

std::vector<Model::ExposedPropertyValue> ActionInstance::controlledPropertyValues() const
{
    std::vector<Model::ExposedPropertyValue> values;
    if (m_controlledProperties.isEmpty())
        return values;
    values.reserve(m_controlledProperties.size());
    for (auto it = m_controlledProperties.cbegin(); it != m_controlledProperties.cend(); ++it)
        values.emplace_back(it.value()->globalName(), it.value()->effectiveValue(), std::nullopt);
    return values;
}

// The tables are tried before the search through the nodes, which also finds properties that are
// neither exposed nor controlled. An unknown name gives Void.
Model::TypedValue ActionInstance::globalPropertyValue(const QString &name) const
{
    if (const ActionProperty *property = m_exposedProperties.value(name))
        return property->value();
    if (const ActionProperty *property = m_controlledProperties.value(name))
        return property->value();
    for (ActionNode *node : m_nodes)
        if (const ActionProperty *property = node->findPropertyByGlobalName(name))
            return property->value();
    return {};
}

void ActionInstance::publishExposedProperties()
{
    const std::vector<Model::ExposedPropertyValue> current = controlledPropertyValues();
    {
        QMutexLocker locker(&exposedMutex);
        if (current.empty())
            return;
        bool changed = false;
        for (const Model::ExposedPropertyValue &value : current) {
            // Counts as a change if the key is new or a non-Void value differs: 5 to 6 does, 5 to
            // Void does not.
            const auto published = m_publishedValues.constFind(value.key());
            if (published == m_publishedValues.cend()
                || (!value.value.isVoid() && !(value.value == published->value))) {
                changed = true;
                break;
            }
        }
        if (!changed)
            return;
        // A value that turned Void keeps its last published value in the table.
        QHash<QString, Model::ExposedPropertyValue> table;
        table.reserve(qsizetype(current.size()));
        for (const Model::ExposedPropertyValue &value : current) {
            const QString key = value.key();
            const auto published = m_publishedValues.constFind(key);
            if (value.value.isVoid() && published != m_publishedValues.cend())
                table.insert(key, *published);
            else
                table.insert(key, value);
        }
        m_publishedValues = std::move(table);
    }
    // Emitted after exposedMutex is released, so a directly connected slot can call
    // exposedPropertyValues without waiting for a lock its own thread holds.
    emit exposedPropertiesChanged(current);
}

std::vector<Model::ExposedPropertyValue> ActionInstance::exposedPropertyValues() const
{
    QMutexLocker locker(&exposedMutex);
    return std::vector<Model::ExposedPropertyValue>(m_publishedValues.cbegin(),
                                                    m_publishedValues.cend());
}

void ActionInstance::setExposedPropertyValues(
        const std::vector<Model::ExposedPropertyValue> &values)
{
    QMutexLocker locker(&runMutex);
    for (const Model::ExposedPropertyValue &value : values) {
        const QString key = value.key();
        ActionProperty *property = m_controlledProperties.value(key);
        if (!property)
            continue;
        ActionNode *node = property->node();
        // The value of a property-control node is accepted whatever its control setting, and
        // setActivation is called by name, so its class need not be known here. The direct
        // connection makes the call finish before the next value is handled.
        if (node && node->typeId().startsWith(propertyControlPrefix)
            && property->name() == QLatin1String("value")) {
            property->setValue(value.value);
            // The property-control node reports the user's change on its next evaluation.
            QMetaObject::invokeMethod(node, "setActivation", Qt::DirectConnection,
                                      Q_ARG(bool, true));
            continue;
        }
        // Needed although the property is in the controlled table: nodes under property_control/
        // put properties there that may have ControlNone, and those not handled above are skipped
        // here.
        const std::optional<Model::NodePropertyInstance> stored =
                m_blueprint.propertyByGlobalName(key);
        if (stored && stored->control != Model::PropertyManualControl::ControlNone)
            property->setValue(value.value);
    }
}

Model::TypedValue ActionInstance::variable(const QString &name) const
{
    return m_variables.value(name);
}

// build does not touch m_variables, so variables survive a rebuild and a change of blueprint.
void ActionInstance::setVariable(const QString &name, const Model::TypedValue &value)
{
    m_variables.insert(name, value);
}

// Passes the node and the instance's mode along with the value. Without a host or a queue nothing
// is written and the caller is not told.
void ActionInstance::writeDeviceProperty(const QByteArray &name,
                                         const std::vector<Device *> &devices, ActionNode *node,
                                         const QVariant &value)
{
    if (ActionsDevicePropertyQueue *queue = m_host ? m_host->propertyQueue() : nullptr)
        queue->write(name, devices, node, m_mode, value);
}

void ActionInstance::releaseDeviceProperty(const QByteArray &name,
                                           const std::vector<Device *> &devices, ActionNode *node)
{
    if (ActionsDevicePropertyQueue *queue = m_host ? m_host->propertyQueue() : nullptr)
        queue->release(name, devices, node, m_mode);
}

// Unlike property writes, mode writes go to the queue without m_mode.
void ActionInstance::writeDeviceMode(const std::vector<Device *> &devices, ActionNode *node,
                                     int mode)
{
    if (ActionsDevicePropertyQueue *queue = m_host ? m_host->propertyQueue() : nullptr)
        queue->writeMode(devices, node, mode);
}

void ActionInstance::releaseDeviceMode(const std::vector<Device *> &devices, ActionNode *node)
{
    if (ActionsDevicePropertyQueue *queue = m_host ? m_host->propertyQueue() : nullptr)
        queue->releaseMode(devices, node);
}
