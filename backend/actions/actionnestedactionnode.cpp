/*
 * Runs a whole blueprint as one step of another graph. The node's ports are derived from the
 * blueprint's exposed properties. Each evaluation pushes the port values into a nested instance,
 * created on first need, runs it, and copies its global property values back under the same keys.
 * Run requests raised inside travel the opposite way, through the owner chain to the outermost
 * instance, which then reaches this node again in its normal run. When the blueprint table
 * changes, the node swaps in the new blueprint but keeps its ports.
 */
#include "actions/actionnestedactionnode.h"

#include "actions/actioninstancehost.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QDebug>

using Model::TypedValue;

namespace {

const QString executeName = QStringLiteral("execute");
// Holds one underscore, at its end: evaluate() recovers the key by cutting a port name at its
// first underscore. Another underscore in the prefix would leave part of it in the key.
const QString nestedPrefix = QStringLiteral("nested_");

// Only marked for translation here; the journal gets this text and the blueprint name for %1 as
// separate arguments.
const char journalSelfNesting[] = QT_TRANSLATE_NOOP(
        "SystemMessage", "Действие '%1' вложено само в себя, вложенное действие не выполняется");

} // namespace

ActionNestedActionNode::ActionNestedActionNode(ActionInstance *instance,
                                               const Model::ActionBlueprint &blueprint)
    : ActionNode(instance, nodeDescription(blueprint))
    , blueprint(blueprint)
    , blueprintUid(blueprint.uid)
{
    // The controller that owns the blueprint table; hosts without a table (tests) have
    // no such signal.
    auto *controller = dynamic_cast<QObject *>(instance ? instance->actionsController() : nullptr);
    // A string-based connect to a signal that does not exist logs a warning at run time, so the
    // signal is looked up first.
    if (controller && controller->metaObject()->indexOfSignal("blueprintsUpdated()") >= 0)
        connect(controller, SIGNAL(blueprintsUpdated()), this, SLOT(onBlueprintsUpdated()));
}

ActionNestedActionNode::~ActionNestedActionNode() = default;

Model::NodeDescription ActionNestedActionNode::nodeDescription(const Model::ActionBlueprint &blueprint)
{
    return describeBlueprint(blueprint);
}

Model::NodeDescription ActionNestedActionNode::describeBlueprint(
        const Model::ActionBlueprint &blueprint)
{
    Model::NodeDescription description(QLatin1String(typePrefix) + blueprint.uid.toString(),
                                       QStringLiteral("Вложенное действие"));
    description.name = blueprint.name;
    description.category = QStringLiteral("Вложенные действия");
    description.inputs.emplace_back(executeName, QStringLiteral("Выполнять"),
                                    std::vector<TypedValue::Type>{TypedValue::Bool}, executeName,
                                    TypedValue());
    description.properties.emplace_back(executeName, QStringLiteral("Выполнять"),
                                        TypedValue::fromBool(true), Model::ValueLimits());
    // The exposed value supplies type and default, while the description and limits come from the
    // first node property published under the same global name. A key that no node property
    // carries gets no port.
    for (const Model::ExposedPropertyValue &exposed : blueprint.exposedProperties()) {
        const QString key = exposed.key();
        const Model::NodePropertyInstance *source = nullptr;
        for (const Model::NodeInstance &node : blueprint.nodes) {
            for (const Model::NodePropertyInstance &property : node.properties) {
                if (property.globalName == key) {
                    source = &property;
                    break;
                }
            }
            if (source)
                break;
        }
        if (!source)
            continue;
        const QString name = nestedPrefix + key;
        // Port and linked property share one name, which makes the base constructor bind the input
        // to the property and the property to the output.
        const Model::InputDeclaration port(name, source->userDescription, {exposed.value.type},
                                           name, TypedValue());
        description.inputs.push_back(port);
        description.outputs.push_back(port);
        description.properties.emplace_back(name, source->userDescription, exposed.value,
                                            source->valueLimits);
    }
    return description;
}

bool ActionNestedActionNode::nestsItself() const
{
    // Climbs from the holding instance to the outermost one, where the cast gives null and ends
    // the loop. If A holds B and B holds A, the node for A inside B compares with B, then with A,
    // and stops there.
    for (const ActionInstance *level = instance(); level;) {
        if (level->blueprint().uid == blueprint.uid)
            return true;
        const auto *nested = qobject_cast<const ActionNestedInstance *>(level);
        level = nested ? nested->owner() : nullptr;
    }
    return false;
}

void ActionNestedActionNode::evaluate()
{
    // The uid is null while the blueprint is gone from the table; the outputs then keep their last
    // values.
    if (blueprint.uid.isNull())
        return;
    if (nestsItself()) {
        // Reported once per node: the holding graph may run every second.
        if (!selfNestingReported) {
            selfNestingReported = true;
            qWarning().noquote() << "Blueprint" << blueprint.name << blueprint.uid.toString()
                                 << "contains itself; its nested node is not run";
            ActionInstanceHost *host = instance()->actionsController();
            if (SystemLogDatabase *journal = host ? host->systemLog() : nullptr)
                journal->logSystem(QString::fromUtf8(journalSelfNesting), {blueprint.name},
                                   JournalScope::everyone());
        }
        nestedInstance.reset();
        return;
    }

    const TypedValue exec = property(executeName).value();
    // Void counts as off. Switching off destroys the nested instance with any state its nodes
    // hold, so the next run that is on starts from a new one; the outputs are left as they are.
    if (exec.isVoid() || !exec.toBool()) {
        nestedInstance.reset();
        return;
    }

    std::vector<Model::ExposedPropertyValue> values;
    for (const ActionProperty &port : properties()) {
        if (port.name() == executeName)
            continue;
        // Takes everything after the first underscore, so "nested_room_temp" gives "room_temp" and
        // underscores within the key survive.
        values.emplace_back(port.name().section(QLatin1Char('_'), 1), port.value(), std::nullopt);
    }
    // An existing instance is reused, so its nodes live on between runs; only a new one takes the
    // values through its constructor.
    if (nestedInstance)
        nestedInstance->applyPropertyValues(values);
    else
        nestedInstance = std::make_unique<ActionNestedInstance>(instance(), blueprint, values);
    // The qualified call bypasses the override, which would pass the request to the owner and
    // start the holding graph again from within its own run.
    nestedInstance->ActionInstance::execute();

    for (const Model::ExposedPropertyValue &value : values) {
        const QString key = value.key();
        const TypedValue result = nestedInstance->globalPropertyValue(key);
        // A Void result leaves the property at the value it had before the run.
        if (!result.isVoid())
            property(nestedPrefix + key).setValue(result);
    }
}

void ActionNestedActionNode::onBlueprintsUpdated()
{
    ActionInstanceHost *host = instance()->actionsController();
    // The uid the node was built for, not the current blueprint's: that one is null while
    // the blueprint is gone, and one added again under the uid is to be picked up.
    if (!host || blueprintUid.isNull())
        return;
    blueprint = host->blueprint(blueprintUid);
    // Compares with the direct holder only; the full chain is checked by nestsItself() before the
    // next run.
    if (nestedInstance && blueprint.uid != instance()->blueprint().uid)
        nestedInstance->setBlueprint(blueprint);
}

// The owner must not be null, as its controllers, zones and mode are read before the base is
// built. The pointer does not own it.
ActionNestedInstance::ActionNestedInstance(ActionInstance *owner,
                                           const Model::ActionBlueprint &blueprint,
                                           const std::vector<Model::ExposedPropertyValue> &values)
    : ActionInstance(blueprint, owner->actionsController(), owner->devicesController(),
                     owner->zones(), owner->mode(), values)
    , m_owner(owner)
{ }

void ActionNestedInstance::execute()
{
    // With deeper nesting the owner is itself a nested instance, so the virtual call climbs level
    // by level to the top.
    m_owner->execute();
}

void ActionNestedInstance::tryExecute()
{
    m_owner->tryExecute();
}
