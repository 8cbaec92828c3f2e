/*
 * Builds lists of node descriptions for the blueprint editor. A constant table pairs each fixed
 * type id with a function that describes it; the list made from it is built once and shared
 * untranslated. A request copies that list through the caller's translation function, adds entries
 * derived from the device types the controller reports, and ends with the blueprints. Apart from
 * constants, the shared list is all that outlives a call.
 */
#include "actions/actionnodecatalogue.h"

#include "actions/actionaccumnode.h"
#include "actions/actionbasictypenode.h"
#include "actions/actionboollogicnode.h"
#include "actions/actionbuttonnode.h"
#include "actions/actioncomparisonnode.h"
#include "actions/actioncounternode.h"
#include "actions/actiondebugnodes.h"
#include "actions/actiondevicebytypenode.h"
#include "actions/actiondeviceinputnode.h"
#include "actions/actiondeviceoutputnode.h"
#include "actions/actionflowcontrolnode.h"
#include "actions/actionindicatornode.h"
#include "actions/actioninputnode.h"
#include "actions/actionlistopsnode.h"
#include "actions/actionmathnode.h"
#include "actions/actionnestedactionnode.h"
#include "actions/actionoutputmodenode.h"
#include "actions/actionoutputnode.h"
#include "actions/actionpidnode.h"
#include "actions/actionpropertycontrolnode.h"
#include "actions/actionsingledeviceinputnode.h"
#include "actions/actionstringopsnode.h"
#include "actions/actiontimenodes.h"
#include "actions/actiontimeopsnode.h"
#include "actions/actiontimernode.h"
#include "actions/actiontimesunsetnode.h"
#include "actions/actionvariablenode.h"
#include "actions/actionzonestatenode.h"
#include "devices/devicescontrollerbase.h"

#include <algorithm>

namespace {

using Describe = Model::NodeDescription (*)(const QString &type);

// Adapts a class whose description does not depend on the type id to the Describe signature. The
// id is ignored, so the table row must spell the same id that the class writes into its own
// description, as the "output" and "output_mode" rows do.
template <typename Node>
Model::NodeDescription describePlain(const QString &)
{
    return Node::nodeDescription();
}

// The row's id is also the argument of its function, so rows can share a function and still get
// different descriptions: the six "type/" rows all use basicType. An id added here also needs a
// matching row in the factory's table, or the editor would offer a node that createActionNode
// cannot build.
struct CatalogueRow
{
    const char *type;
    Describe describe;
};

// These constants hold lambdas without captures, which convert to plain function pointers. Each
// works in two steps: the node class turns the type id into its own kind or operation, then
// describes that one. They must stand above the table, whose rows copy their values.
const Describe basicType = [](const QString &type) {
    return ActionBasicTypeNode::nodeDescription(ActionBasicTypeNode::kindFromTypeId(type));
};
const Describe math = [](const QString &type) {
    return ActionMathNode::nodeDescription(ActionMathNode::operationForType(type));
};
const Describe logic = [](const QString &type) {
    return ActionBoolLogicNode::nodeDescription(ActionBoolLogicNode::operationFromTypeId(type));
};
const Describe compare = [](const QString &type) {
    return ActionComparisonNode::nodeDescription(ActionComparisonNode::operationFromTypeId(type));
};
const Describe flow = [](const QString &type) {
    return ActionFlowControlNode::nodeDescription(
            ActionFlowControlNode::operationFromTypeId(type));
};
const Describe listOps = [](const QString &type) {
    return ActionListOpsNode::nodeDescription(ActionListOpsNode::operationFromTypeId(type));
};
const Describe stringOps = [](const QString &type) {
    return ActionStringOpsNode::nodeDescription(ActionStringOpsNode::operationForType(type));
};
const Describe timeOps = [](const QString &type) {
    return ActionTimeOpsNode::nodeDescription(ActionTimeOpsNode::operationFromTypeId(type));
};
// A yes-or-no choice: every id that isEnumTypeId rejects gets the Number description, not just
// "property_control/number".
const Describe propertyControl = [](const QString &type) {
    return ActionPropertyControlNode::nodeDescription(
            ActionPropertyControlNode::isEnumTypeId(type) ? ActionPropertyControlNode::Enum
                                                          : ActionPropertyControlNode::Number);
};

// The editor's order. "enum" and "debug" can be built but are not offered.
const CatalogueRow catalogueRows[] = {
        {"type/integer", basicType},
        {"type/double", basicType},
        {"type/bool", basicType},
        {"type/string", basicType},
        {"type/list", basicType},
        {"type/enum", basicType},
        {"variable", &describePlain<ActionVariableNode>},
        {"math/add", math},
        {"math/sub", math},
        {"math/mul", math},
        {"math/div", math},
        {"accumulator", &describePlain<ActionAccumNode>},
        {"step_counter", &describePlain<ActionCounterNode>},
        {"PID", &describePlain<ActionPIDNode>},
        {"math/pow", math},
        {"math/abs", math},
        {"math/max", math},
        {"math/min", math},
        {"math/clamp", math},
        {"math/round", math},
        {"math/trig", math},
        {"math/atrig", math},
        {"logic/and", logic},
        {"logic/or", logic},
        {"logic/not", logic},
        {"logic/xor", logic},
        {"compare/lesser", compare},
        {"compare/greater", compare},
        {"compare/equals", compare},
        {"compare/lesseroreq", compare},
        {"compare/greateroreq", compare},
        {"compare/noteq", compare},
        {"flowcontrol/gate", flow},
        {"flowcontrol/reverse_gate", flow},
        {"flowcontrol/branch", flow},
        {"flowcontrol/once", flow},
        {"flowcontrol/flipflop", flow},
        {"flowcontrol/changed", flow},
        {"flowcontrol/is_input_not_void", flow},
        {"flowcontrol/on_void_input", flow},
        {"listops/length", listOps},
        {"listops/getbyindex", listOps},
        {"listops/indexof", listOps},
        {"listops/concat", listOps},
        {"listops/slice", listOps},
        {"listops/fromhex", listOps},
        {"listops/tohex", listOps},
        {"listops/accumulate", listOps},
        {"listops/average", listOps},
        {"listops/min", listOps},
        {"listops/max", listOps},
        {"listops/sort", listOps},
        {"listops/foreach", listOps},
        {"stringops/length", stringOps},
        {"stringops/concat", stringOps},
        {"stringops/getbyindex", stringOps},
        {"stringops/slice", stringOps},
        {"stringops/find", stringOps},
        {"stringops/replace", stringOps},
        {"timer", &describePlain<ActionTimerNode>},
        {"system_time", &describePlain<ActionTimeNode>},
        {"time_input", &describePlain<ActionTimeInputNode>},
        {"timeops/fromstring", timeOps},
        {"timeops/tostring", timeOps},
        {"timeops/format", timeOps},
        {"timeops/compare", timeOps},
        {"timeops/difference_ms", timeOps},
        {"timeops/add_interval_ms", timeOps},
        {"time_sunset", &describePlain<ActionTimeSunsetNode>},
        {"systemlog_output", &describePlain<ActionSystemLogNode>},
        {"button", &describePlain<ActionButtonNode>},
        {"indicator", &describePlain<ActionIndicatorNode>},
        {"zone_state", &describePlain<ActionZoneStateNode>},
        {"property_control/number", propertyControl},
        {"property_control/enum", propertyControl},
        {"input", &describePlain<ActionInputNode>},
        {"output", &describePlain<ActionOutputNode>},
        {"output_mode", &describePlain<ActionOutputModeNode>},
        {"device_by_type", &describePlain<ActionDeviceByTypeNode>},
};

// Changes the port in place, so give it only ports of a copy. The port's name must not be
// translated, because nodes find their ports by name: ActionOutputNode reads input("value") in
// every locale.
void translatePort(Model::InputDeclaration &port, const NodeTextTranslation &translate)
{
    port.description = translate(port.description);
    port.helpText = translate(port.helpText);
}

using AddDeviceTypePorts = void (*)(Model::NodeDescription &, const Model::DeviceTypeInfo &);

// One family's entries: the generic description, extended per device type, kept when
// `keep` finds ports enough for the family.
void appendDeviceFamily(std::vector<Model::NodeDescription> &list,
                        const std::vector<Model::DeviceTypeInfo> &types,
                        const Model::NodeDescription &base, AddDeviceTypePorts addPorts,
                        bool (*keep)(const Model::NodeDescription &))
{
    for (const Model::DeviceTypeInfo &type : types) {
        // A fresh copy per type keeps the ports of one device type out of the next one's entry.
        Model::NodeDescription description = base;
        addPorts(description, type);
        // Tested after addPorts, because the port count that decides must include the ports just
        // added.
        if (keep(description))
            list.push_back(std::move(description));
    }
}

} // namespace

// Works on a full copy, since the argument may be an element of the shared constant list, which
// has to stay untranslated for the next locale. translateText must hold a callable: an empty
// std::function throws at the first text that is not empty.
Model::NodeDescription translateNodeDescription(const Model::NodeDescription &description,
                                                const NodeTextTranslation &translateText)
{
    // Most help texts are empty; the catalogue has no entry for them.
    const NodeTextTranslation translate = [&translateText](const QString &text) {
        return text.isEmpty() ? text : translateText(text);
    };
    Model::NodeDescription copy = description;
    copy.name = translate(copy.name);
    copy.helpText = translate(copy.helpText);
    copy.category = translate(copy.category);
    for (Model::InputDeclaration &port : copy.inputs)
        translatePort(port, translate);
    for (Model::InputDeclaration &port : copy.outputs)
        translatePort(port, translate);
    for (Model::PropertyDeclaration &property : copy.properties) {
        property.description = translate(property.description);
        property.helpText = translate(property.helpText);
        // Limits of any other kind stay as copied.
        if (std::holds_alternative<Model::EnumLimits>(property.valueLimits.limits)) {
            // The items keep their number and order, because a value refers to an item by its
            // index: in the "output_mode" node index 0 means manual mode whatever the item is
            // called.
            QStringList items = property.valueLimits.enumItems();
            for (QString &item : items)
                item = translate(item);
            // The loop changed a separate list, so the limits are rebuilt from it; without this
            // the translated items would be lost.
            property.valueLimits = Model::ValueLimits::fromEnumLimits(items);
        }
    }
    return copy;
}

// The reference stays valid until the program ends. Callers must copy an entry before changing it,
// as translateNodeDescription does.
const std::vector<Model::NodeDescription> &staticNodeDescriptionList()
{
    static const std::vector<Model::NodeDescription> list = [] {
        std::vector<Model::NodeDescription> built;
        built.reserve(std::size(catalogueRows));
        // Table order becomes list order, and the row's id goes to the row's own function:
        // {"math/add", math} calls math("math/add").
        for (const CatalogueRow &row : catalogueRows)
            built.push_back(row.describe(QString::fromUtf8(row.type)));
        return built;
    }();
    return list;
}

// Translates anew on every call and stores nothing, so calls for different locales do not affect
// each other.
std::vector<Model::NodeDescription> staticNodeDescriptions(const NodeTextTranslation &translate)
{
    std::vector<Model::NodeDescription> translated;
    translated.reserve(staticNodeDescriptionList().size());
    for (const Model::NodeDescription &description : staticNodeDescriptionList())
        translated.push_back(translateNodeDescription(description, translate));
    return translated;
}

// The families walk the same sorted types one after the other, so the result is grouped by family
// first and by sortOrder within it. For types A and B it runs outputs A, B, then device inputs A,
// B, then single devices A, B, minus the entries a family rejects.
std::vector<Model::NodeDescription> deviceNodeDescriptions(const DevicesControllerBase *devices,
                                                           const QString &locale,
                                                           const NodeTextTranslation &translate)
{
    std::vector<Model::NodeDescription> list;
    // Without a controller there are no device types; the empty list still lets
    // allNodeDescriptions return its other entries.
    if (!devices)
        return list;
    std::vector<Model::DeviceTypeInfo> types = devices->getDeviceTypes(locale);
    // Must come before the first family, because appendDeviceFamily keeps the order it is given.
    std::sort(types.begin(), types.end(),
              [](const Model::DeviceTypeInfo &a, const Model::DeviceTypeInfo &b) {
                  return a.sortOrder < b.sortOrder;
              });
    // The generic description is translated before any port is added. The type's own texts were
    // already fetched for the locale by getDeviceTypes, so they do not pass through translate. An
    // entry left without inputs is dropped.
    appendDeviceFamily(list, types,
                       translateNodeDescription(ActionDeviceOutputNode::nodeDescription(),
                                                translate),
                       &ActionDeviceOutputNode::addDeviceTypePorts,
                       [](const Model::NodeDescription &d) { return !d.inputs.empty(); });
    // Two outputs are enough to keep an entry; a device type that leaves it with one or none is
    // dropped.
    appendDeviceFamily(list, types,
                       translateNodeDescription(ActionDeviceInputNode::nodeDescription(),
                                                translate),
                       &ActionDeviceInputNode::addDeviceTypePorts,
                       [](const Model::NodeDescription &d) { return d.outputs.size() > 1; });
    // Same threshold as above, but another class adds the ports, so a type may pass there and fail
    // here.
    appendDeviceFamily(list, types,
                       translateNodeDescription(ActionSingleDeviceInputNode::nodeDescription(),
                                                translate),
                       &ActionSingleDeviceInputNode::addDeviceTypePorts,
                       [](const Model::NodeDescription &d) { return d.outputs.size() > 1; });
    return list;
}

std::vector<Model::NodeDescription> allNodeDescriptions(
        const DevicesControllerBase *devices, const QString &locale,
        const QHash<QUuid, Model::ActionBlueprint> &blueprints,
        const NodeTextTranslation &translate)
{
    std::vector<Model::NodeDescription> list = staticNodeDescriptions(translate);
    std::vector<Model::NodeDescription> deviceEntries
            = deviceNodeDescriptions(devices, locale, translate);
    // Moves the descriptions instead of copying them; deviceEntries must not be read after this.
    list.insert(list.end(), std::make_move_iterator(deviceEntries.begin()),
                std::make_move_iterator(deviceEntries.end()));
    // A QHash yields its values in no defined order, so nothing may rely on the order of the
    // nested entries.
    for (const Model::ActionBlueprint &blueprint : blueprints)
        list.push_back(translateNodeDescription(
                ActionNestedActionNode::nodeDescription(blueprint), translate));
    return list;
}
