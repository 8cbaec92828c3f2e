#include "actions/actionnode.h"

#include "actions/actioninstance.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>

// The instance becomes the QObject parent and so deletes the node along with itself. The type id
// stays empty until init().
ActionNode::ActionNode(ActionInstance *instance, const Model::NodeDescription &description)
    : QObject(instance)
    , m_instance(instance)
{
    createPorts(description);
}

ActionNode::~ActionNode()
{
    // Properties point at inputs and outputs; inputs leave their sources' lists; outputs
    // unlink the inputs of nodes that live on.
    m_properties.clear();
    m_inputs.clear();
    m_outputs.clear();
}

void ActionNode::createPorts(const Model::NodeDescription &description)
{
    // Room for the exact counts is set aside first, so no port is moved while the lists fill.
    m_properties.reserve(description.properties.size());
    m_inputs.reserve(description.inputs.size());
    m_outputs.reserve(description.outputs.size());
    for (const Model::PropertyDeclaration &declaration : description.properties)
        m_properties.emplace_back(this, declaration.name, declaration.defaultValue);
    for (const Model::InputDeclaration &declaration : description.inputs) {
        // Of the accepted types, the port is told only whether Void is among them; process() bases
        // its decision on that flag.
        const bool acceptsVoid = std::find(declaration.acceptedTypes.begin(),
                                           declaration.acceptedTypes.end(),
                                           Model::TypedValue::Void)
                != declaration.acceptedTypes.end();
        m_inputs.emplace_back(this, declaration.name, acceptsVoid);
        m_inputs.back().setValue(declaration.defaultValue);
    }
    for (const Model::InputDeclaration &declaration : description.outputs) {
        m_outputs.emplace_back(this, declaration.name);
        m_outputs.back().setValue(declaration.defaultValue);
    }
    // Bindings and mirrors only now: the lists no longer grow, so port addresses hold.
    const auto attachDeclared = [this](const std::vector<Model::InputDeclaration> &declarations,
                                       const char *missingPortText, auto findPort, auto attach) {
        // Serves inputs and outputs alike, with the lookup and the binding passed in. A port that
        // names no property, or one the node does not have, keeps its declared default.
        for (const Model::InputDeclaration &declaration : declarations) {
            if (declaration.linkedProperty.isEmpty())
                continue;
            ActionProperty *property = findProperty(declaration.linkedProperty);
            if (!property)
                continue;
            auto *port = findPort(declaration.name);
            if (!port) {
                qWarning() << missingPortText << declaration.name << "for property"
                           << property->name();
                continue;
            }
            // The property's value replaces the port's declared default. The nested action's
            // "execute" input is declared with a Void default but its property with true, so it
            // starts as true and an unlinked node still gets past the Void check in process().
            port->setValue(property->effectiveValue());
            attach(*property, port);
        }
    };
    attachDeclared(
            description.inputs, "Could not find linked input",
            [this](const QString &name) { return findInput(name); },
            [](ActionProperty &property, ActionInput *input) { property.setBoundInput(input); });
    attachDeclared(
            description.outputs, "Could not find linked output",
            [this](const QString &name) { return findOutput(name); },
            [](ActionProperty &property, ActionOutput *output) {
                property.setMirrorOutput(output);
            });
    m_name = description.name;
}

void ActionNode::init(const Model::NodeInstance &node)
{
    m_typeId = node.type;
    // Declared properties that the stored node does not mention keep the defaults from the
    // description.
    for (const Model::NodePropertyInstance &stored : node.properties) {
        ActionProperty *property = findProperty(stored.name);
        if (!property)
            continue; // a property the node type no longer declares
        // From here on findPropertyByGlobalName() can match the property under the name the
        // blueprint gave it.
        property->setGlobalName(stored.globalName);
        property->setValue(stored.value);
    }
}

void ActionNode::postInit() { }

void ActionNode::process()
{
    // One unaccepted Void is enough to skip the computation. The outputs are voided rather than
    // left alone, so linked nodes do not go on working with results of an earlier run. An
    // evaluate() override can therefore rely on such inputs holding a value.
    for (const ActionInput &input : m_inputs) {
        if (!input.acceptsVoid() && input.isVoid()) {
            for (ActionOutput &output : m_outputs)
                output.setValue(Model::TypedValue());
            return;
        }
    }
    evaluate();
}

// A linear scan in declaration order, so the first of two equal names wins, as in the lookups
// below. The pointer stays valid for the node's lifetime because the lists keep their size after
// construction.
ActionInput *ActionNode::findInput(const QString &name)
{
    for (ActionInput &input : m_inputs)
        if (input.name() == name)
            return &input;
    return nullptr;
}

ActionOutput *ActionNode::findOutput(const QString &name)
{
    for (ActionOutput &output : m_outputs)
        if (output.name() == name)
            return &output;
    return nullptr;
}

ActionProperty *ActionNode::findProperty(const QString &name)
{
    for (ActionProperty &property : m_properties)
        if (property.name() == name)
            return &property;
    return nullptr;
}

ActionProperty *ActionNode::findPropertyByGlobalName(const QString &globalName)
{
    for (ActionProperty &property : m_properties)
        if (property.globalName() == globalName)
            return &property;
    return nullptr;
}

ActionInput &ActionNode::input(const QString &name)
{
    if (ActionInput *found = findInput(name))
        return *found;
    qWarning() << "Trying to access invalid input" << name << "in node" << m_name;
    // The caller gets an ordinary reference and cannot tell that the name was wrong; code that has
    // to know uses findInput() or inputValue().
    return ActionInput::invalid();
}

ActionOutput &ActionNode::output(const QString &name)
{
    if (ActionOutput *found = findOutput(name))
        return *found;
    qWarning() << "Trying to access invalid output" << name << "in node" << m_name;
    return ActionOutput::invalid();
}

ActionProperty &ActionNode::property(const QString &name)
{
    if (ActionProperty *found = findProperty(name))
        return *found;
    qWarning() << "Trying to access invalid property" << name << "in node" << m_name;
    return ActionProperty::invalid();
}

// An empty optional means there is no such input, whereas an existing input without a value gives
// a Void inside the optional.
std::optional<Model::TypedValue> ActionNode::inputValue(const QString &name)
{
    if (const ActionInput *found = findInput(name))
        return found->value();
    return std::nullopt;
}

std::optional<Model::TypedValue> ActionNode::propertyValue(const QString &name)
{
    if (const ActionProperty *found = findProperty(name))
        return found->value();
    return std::nullopt;
}

int ActionNode::linkedOutputCount() const
{
    // Counts outputs, not links: one output feeding three inputs adds 1.
    return int(std::count_if(m_outputs.begin(), m_outputs.end(),
                             [](const ActionOutput &output) { return output.isLinked(); }));
}

QString ActionNode::debugString() const
{
    QStringList properties;
    for (const ActionProperty &property : m_properties)
        properties << QStringLiteral("%1 = %2").arg(property.name(),
                                                    property.effectiveValue().toString());
    QStringList links;
    // Unlinked inputs are left out, and the check has to come first because linkedNode() is
    // dereferenced.
    for (const ActionInput &input : m_inputs)
        if (input.isLinked())
            links << QStringLiteral("%1->%2").arg(input.linkedNode()->name(), input.name());
    // All three texts go into a single arg() call, which substitutes in one pass. With chained
    // calls, a "%2" inside a node name would be taken for a placeholder.
    return QStringLiteral("%1 [p: (%2); i: (%3)]")
            .arg(m_name, properties.join(QStringLiteral(", ")), links.join(QStringLiteral(", ")));
}
