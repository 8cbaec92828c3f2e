/*
 * Turns the type id of a stored node into a live node object. createActionNode asks matchingRow
 * for the first table row that fits the id, lets that row's creator construct the node, then hands
 * the stored node to init. The creators share one signature, so classes that need the id, classes
 * that do not, and the nested action, which needs a blueprint, can sit in one table. The result
 * belongs to the caller.
 */
#include "actions/actionnodefactory.h"

#include "actions/actiondebugnodes.h"
#include "actions/actiondevicebytypenode.h"
#include "actions/actiondeviceinputnode.h"
#include "actions/actiondeviceoutputnode.h"
#include "actions/actioninputnode.h"
#include "actions/actionnode.h"
#include "actions/actionoutputmodenode.h"
#include "actions/actionoutputnode.h"
#include "actions/actionsingledeviceinputnode.h"
#include "actions/actionaccumnode.h"
#include "actions/actionbuttonnode.h"
#include "actions/actionbasictypenode.h"
#include "actions/actionindicatornode.h"
#include "actions/actionpropertycontrolnode.h"
#include "actions/actionzonestatenode.h"
#include "actions/actionboollogicnode.h"
#include "actions/actioncomparisonnode.h"
#include "actions/actioncounternode.h"
#include "actions/actionenumnode.h"
#include "actions/actionflowcontrolnode.h"
#include "actions/actionlistopsnode.h"
#include "actions/actionmathnode.h"
#include "actions/actionnestedactionnode.h"
#include "actions/actioninstancehost.h"
#include "actions/actionpidnode.h"
#include "actions/actionstringopsnode.h"
#include "actions/actiontimenodes.h"
#include "actions/actiontimeopsnode.h"
#include "actions/actiontimernode.h"
#include "actions/actiontimesunsetnode.h"
#include "actions/actionvariablenode.h"

#include <QDebug>

namespace {

using NodeCreator = std::unique_ptr<ActionNode> (*)(ActionInstance *instance, const QString &type);

// Whole matters where a word begins a longer one: as a prefix, "output" would also catch
// "output_mode", whose row stands further down, and build the wrong class.
enum class TypeTest { Prefix, Whole };

struct NodeTypeRow
{
    TypeTest test;
    // Compared as Latin-1 and with regard to case, so the row "PID" does not match the id "pid".
    const char *word;
    // Null while the row's node class is not part of the program: the type then
    // builds nothing, like an unknown one.
    NodeCreator create;
};

// Drops the id, so a prefix row using this creator builds the same node whatever follows its word.
template <typename Node>
std::unique_ptr<ActionNode> createPlainNode(ActionInstance *instance, const QString &)
{
    return std::make_unique<Node>(instance);
}

// Nodes that take their device type or their operation from the type id.
template <typename Node>
std::unique_ptr<ActionNode> createTypedNode(ActionInstance *instance, const QString &type)
{
    return std::make_unique<Node>(instance, type);
}

// With no instance, or an instance without an actions controller, the node is still built, from a
// default-constructed blueprint.
std::unique_ptr<ActionNode> createNestedActionNode(ActionInstance *instance, const QString &type)
{
    // Everything after the first slash is taken, so "nested_action/X" gives "X". Text that is not
    // a UUID becomes a null QUuid instead of raising an error.
    const QUuid uid = QUuid::fromString(type.section(QLatin1Char('/'), 1));
    ActionInstanceHost *host = instance ? instance->actionsController() : nullptr;
    return std::make_unique<ActionNestedActionNode>(
            instance, host ? host->blueprint(uid) : Model::ActionBlueprint());
}

// The order decides: the first row that matches builds the node. "output" and "enum"
// match whole; every other word is a prefix ("output" is tested before "output_mode").
const NodeTypeRow nodeTypeRows[] = {
    {TypeTest::Prefix, "device/", &createTypedNode<ActionSingleDeviceInputNode>},
    {TypeTest::Prefix, "device_output/", &createTypedNode<ActionDeviceOutputNode>},
    {TypeTest::Prefix, "device_input/", &createTypedNode<ActionDeviceInputNode>},
    {TypeTest::Whole, "output", &createPlainNode<ActionOutputNode>},
    {TypeTest::Prefix, "type/", &createTypedNode<ActionBasicTypeNode>},
    {TypeTest::Whole, "enum", &createPlainNode<ActionEnumNode>},
    {TypeTest::Prefix, "math/", &createTypedNode<ActionMathNode>},
    {TypeTest::Prefix, "logic/", &createTypedNode<ActionBoolLogicNode>},
    {TypeTest::Prefix, "compare/", &createTypedNode<ActionComparisonNode>},
    {TypeTest::Prefix, "input", &createPlainNode<ActionInputNode>},
    {TypeTest::Prefix, "listops/", &createTypedNode<ActionListOpsNode>},
    {TypeTest::Prefix, "stringops/", &createTypedNode<ActionStringOpsNode>},
    {TypeTest::Prefix, "debug", &createPlainNode<ActionDebugNode>},
    {TypeTest::Prefix, "flowcontrol/", &createTypedNode<ActionFlowControlNode>},
    {TypeTest::Prefix, "timer", &createPlainNode<ActionTimerNode>},
    {TypeTest::Prefix, "system_time", &createPlainNode<ActionTimeNode>},
    {TypeTest::Prefix, "time_input", &createPlainNode<ActionTimeInputNode>},
    {TypeTest::Prefix, "timeops/", &createTypedNode<ActionTimeOpsNode>},
    {TypeTest::Prefix, "time_sunset", &createPlainNode<ActionTimeSunsetNode>},
    {TypeTest::Prefix, "systemlog_output", &createPlainNode<ActionSystemLogNode>},
    {TypeTest::Prefix, "variable", &createPlainNode<ActionVariableNode>},
    {TypeTest::Prefix, "accumulator", &createPlainNode<ActionAccumNode>},
    {TypeTest::Prefix, "step_counter", &createPlainNode<ActionCounterNode>},
    {TypeTest::Prefix, "PID", &createPlainNode<ActionPIDNode>},
    {TypeTest::Prefix, "button", &createPlainNode<ActionButtonNode>},
    {TypeTest::Prefix, "output_mode", &createPlainNode<ActionOutputModeNode>},
    {TypeTest::Prefix, "indicator", &createPlainNode<ActionIndicatorNode>},
    // The blueprint is the part after the first "/", fetched from the actions controller.
    {TypeTest::Prefix, "nested_action/", &createNestedActionNode},
    {TypeTest::Prefix, "device_by_type", &createPlainNode<ActionDeviceByTypeNode>},
    {TypeTest::Prefix, "zone_state", &createPlainNode<ActionZoneStateNode>},
    {TypeTest::Prefix, "property_control/", &createTypedNode<ActionPropertyControlNode>},
};

// The pointer leads into the static table, so it stays valid and is not to be freed; null means
// that no row fits.
const NodeTypeRow *matchingRow(const QString &type)
{
    // For "device_input/x" the word "device/" fails, because "_" follows "device" in the id;
    // "device_output/" fails too, and the third row matches. The slash in "device/" is what keeps
    // the longer device ids out of the first row.
    for (const NodeTypeRow &row : nodeTypeRows) {
        const QLatin1String word(row.word);
        const bool matches = row.test == TypeTest::Whole ? type == word : type.startsWith(word);
        if (matches)
            return &row;
    }
    return nullptr;
}

} // namespace

// The caller must check for null before using the result.
std::unique_ptr<ActionNode> createActionNode(ActionInstance *instance,
                                             const Model::NodeInstance &node)
{
    const NodeTypeRow *row = matchingRow(node.type);
    if (!row || !row->create) {
        qWarning() << "Node type" << node.type << "not found!";
        return {};
    }
    std::unique_ptr<ActionNode> created = row->create(instance, node.type);
    // The creators pass on the instance and, where needed, the type id or blueprint, but no stored
    // values. Those reach the node only here, so a node must not be returned without this call.
    created->init(node);
    return created;
}
