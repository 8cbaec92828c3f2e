#include "actions/actionnodefactory.h"

#include "actions/actionnode.h"
#include "actions/actionvariablenode.h"

#include <QDebug>

namespace {

using NodeCreator = std::unique_ptr<ActionNode> (*)(ActionInstance *instance, const QString &type);

enum class TypeTest { Prefix, Whole };

struct NodeTypeRow
{
    TypeTest test;
    const char *word;
    // Null while the row's node class is not part of the program: the type then
    // builds nothing, like an unknown one.
    NodeCreator create;
};

template <typename Node>
std::unique_ptr<ActionNode> createPlainNode(ActionInstance *instance, const QString &)
{
    return std::make_unique<Node>(instance);
}

// The order decides: the first row that matches builds the node. "output" and "enum"
// match whole; every other word is a prefix ("output" is tested before "output_mode").
const NodeTypeRow nodeTypeRows[] = {
    {TypeTest::Prefix, "device/", nullptr},
    {TypeTest::Prefix, "device_output/", nullptr},
    {TypeTest::Prefix, "device_input/", nullptr},
    {TypeTest::Whole, "output", nullptr},
    {TypeTest::Prefix, "type/", nullptr},
    {TypeTest::Whole, "enum", nullptr},
    {TypeTest::Prefix, "math/", nullptr},
    {TypeTest::Prefix, "logic/", nullptr},
    {TypeTest::Prefix, "compare/", nullptr},
    {TypeTest::Prefix, "input", nullptr},
    {TypeTest::Prefix, "listops/", nullptr},
    {TypeTest::Prefix, "stringops/", nullptr},
    {TypeTest::Prefix, "debug", nullptr},
    {TypeTest::Prefix, "flowcontrol/", nullptr},
    {TypeTest::Prefix, "timer", nullptr},
    {TypeTest::Prefix, "system_time", nullptr},
    {TypeTest::Prefix, "time_input", nullptr},
    {TypeTest::Prefix, "timeops/", nullptr},
    {TypeTest::Prefix, "time_sunset", nullptr},
    {TypeTest::Prefix, "systemlog_output", nullptr},
    {TypeTest::Prefix, "variable", &createPlainNode<ActionVariableNode>},
    {TypeTest::Prefix, "accumulator", nullptr},
    {TypeTest::Prefix, "step_counter", nullptr},
    {TypeTest::Prefix, "PID", nullptr},
    {TypeTest::Prefix, "button", nullptr},
    {TypeTest::Prefix, "output_mode", nullptr},
    {TypeTest::Prefix, "indicator", nullptr},
    // The blueprint is the part after the first "/", fetched from the actions controller.
    {TypeTest::Prefix, "nested_action/", nullptr},
    {TypeTest::Prefix, "device_by_type", nullptr},
    {TypeTest::Prefix, "zone_state", nullptr},
    {TypeTest::Prefix, "property_control/", nullptr},
};

const NodeTypeRow *matchingRow(const QString &type)
{
    for (const NodeTypeRow &row : nodeTypeRows) {
        const QLatin1String word(row.word);
        const bool matches = row.test == TypeTest::Whole ? type == word : type.startsWith(word);
        if (matches)
            return &row;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<ActionNode> createActionNode(ActionInstance *instance,
                                             const Model::NodeInstance &node)
{
    const NodeTypeRow *row = matchingRow(node.type);
    if (!row || !row->create) {
        qWarning() << "Node type" << node.type << "not found!";
        return {};
    }
    std::unique_ptr<ActionNode> created = row->create(instance, node.type);
    created->init(node);
    return created;
}
