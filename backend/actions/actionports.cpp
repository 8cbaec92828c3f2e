/*
 * Carries values between nodes by having readers follow pointers, so a value set on an output is
 * seen at once by its linked inputs and by properties bound to them. Each link is held twice, as a
 * pointer in the input and an entry in the output's list. Links are made and removed through
 * ActionOutput::link and unlink, which keep both halves in step, while moves and destructors
 * repair the other side. Ports with a null node are the shared invalid ones, and their setters do
 * nothing.
 */
#include "actions/actionports.h"

#include <algorithm>

namespace {
// Every write to these is ignored (their node is null), so they never change after
// static initialisation and may be shared by every graph of every thread.
ActionInput invalidInputPort(nullptr, QStringLiteral("__invalidInput__"), false);
ActionOutput invalidOutputPort(nullptr, QStringLiteral("__invalidOutput__"));
ActionProperty invalidPropertyPort(nullptr, QStringLiteral("__invalidProperty__"),
                                   Model::TypedValue());
} // namespace

ActionInput::ActionInput(ActionNode *node, const QString &name, bool acceptsVoid)
    : m_node(node)
    , m_name(name)
    , m_acceptsVoid(acceptsVoid)
{ }

// The new address takes the old one's place in the output's list, and the source is left unlinked
// so that its destructor does not go back to that output.
ActionInput::ActionInput(ActionInput &&other) noexcept
    : m_node(other.m_node)
    , m_name(std::move(other.m_name))
    , m_acceptsVoid(other.m_acceptsVoid)
    , m_linkedOutput(other.m_linkedOutput)
    , m_value(std::move(other.m_value))
{
    if (m_linkedOutput)
        m_linkedOutput->replaceInput(&other, this);
    other.m_linkedOutput = nullptr;
}

ActionInput::~ActionInput()
{
    if (m_linkedOutput)
        m_linkedOutput->unlink(this);
}

ActionInput &ActionInput::invalid()
{
    return invalidInputPort;
}

ActionNode *ActionInput::linkedNode() const
{
    return m_linkedOutput ? m_linkedOutput->node() : nullptr;
}

const Model::TypedValue &ActionInput::effectiveValue() const
{
    // A link wins even when the output holds Void: the input's own value does not fill in for it.
    return m_linkedOutput ? m_linkedOutput->currentValue() : m_value;
}

void ActionInput::setValue(const Model::TypedValue &value)
{
    // A number that is not finite is no value: it would reach devices and clients and
    // never compare equal to itself.
    if (isValid())
        m_value = value.isFinite() ? value : Model::TypedValue();
}

void ActionInput::link(ActionOutput *output)
{
    if (!isValid())
        return;
    // Unlinking from the former output comes first, because that call clears m_linkedOutput; done
    // after the assignment, the former list entry would go but the order of the two halves would
    // be harder to keep right.
    if (m_linkedOutput && m_linkedOutput != output)
        m_linkedOutput->unlink(this);
    m_linkedOutput = output;
}

void ActionInput::clearLink()
{
    if (isValid())
        m_linkedOutput = nullptr;
}

ActionOutput::ActionOutput(ActionNode *node, const QString &name)
    : m_node(node)
    , m_name(name)
{ }

ActionOutput::ActionOutput(ActionOutput &&other) noexcept
    : m_node(other.m_node)
    , m_name(std::move(other.m_name))
    , m_value(std::move(other.m_value))
    , m_linkedInputs(std::move(other.m_linkedInputs))
{
    other.m_linkedInputs.clear();
    // The inputs still point at the old address, so each is redirected here; the emptied source
    // list keeps the old output's destructor from clearing these links.
    for (ActionInput *input : m_linkedInputs)
        input->m_linkedOutput = this;
}

ActionOutput::~ActionOutput()
{
    // Uses clearLink and not unlink, which would erase from the list while this loop walks it.
    for (ActionInput *input : m_linkedInputs)
        input->clearLink();
}

ActionOutput &ActionOutput::invalid()
{
    return invalidOutputPort;
}

void ActionOutput::setValue(const Model::TypedValue &value)
{
    // A node's result that is not finite (asin(2), inf - inf, ...) gives no value, so
    // nothing downstream writes it.
    if (isValid())
        m_value = value.isFinite() ? value : Model::TypedValue();
}

void ActionOutput::link(ActionInput *input)
{
    if (!isValid() || !input)
        return;
    if (std::find(m_linkedInputs.begin(), m_linkedInputs.end(), input) != m_linkedInputs.end())
        return;
    // An invalid input refuses the link, so it never enters the list.
    if (!input->isValid())
        return;
    m_linkedInputs.push_back(input);
    // The input detaches itself from any former output in this call, so an input is fed by one
    // output at a time.
    input->link(this);
}

void ActionOutput::unlink(ActionInput *input)
{
    if (!isValid() || !input)
        return;
    m_linkedInputs.erase(std::remove(m_linkedInputs.begin(), m_linkedInputs.end(), input),
                         m_linkedInputs.end());
    // An input that already points at another output keeps that link.
    if (input->m_linkedOutput == this)
        input->clearLink();
}

std::vector<ActionNode *> ActionOutput::linkedNodes() const
{
    std::vector<ActionNode *> nodes;
    nodes.reserve(m_linkedInputs.size());
    for (const ActionInput *input : m_linkedInputs)
        nodes.push_back(input->node());
    return nodes;
}

void ActionOutput::replaceInput(ActionInput *from, ActionInput *to)
{
    std::replace(m_linkedInputs.begin(), m_linkedInputs.end(), from, to);
}

ActionProperty::ActionProperty(ActionNode *node, const QString &name,
                               const Model::TypedValue &value)
    : m_node(node)
    , m_name(name)
    , m_value(value.isFinite() ? value : Model::TypedValue())
{ }

ActionProperty &ActionProperty::invalid()
{
    return invalidPropertyPort;
}

void ActionProperty::setGlobalName(const QString &name)
{
    if (isValid())
        m_globalName = name;
}

// The property holds a bare pointer, and moving a port does not update it, so bind once the ports
// have reached their final addresses.
void ActionProperty::setBoundInput(ActionInput *input)
{
    if (isValid())
        m_boundInput = input && input->isValid() ? input : nullptr;
}

void ActionProperty::setMirrorOutput(ActionOutput *output)
{
    if (isValid())
        m_mirrorOutput = output && output->isValid() ? output : nullptr;
}

const Model::TypedValue &ActionProperty::effectiveValue() const
{
    // An unlinked bound input is passed over, even if its own value differs from the property's.
    if (m_boundInput && m_boundInput->isLinked())
        return m_boundInput->effectiveValue();
    return m_value;
}

void ActionProperty::setValue(const Model::TypedValue &value)
{
    if (!isValid())
        return;
    // Text such as "nan" converts to a number that is not finite: the setting stays.
    Model::TypedValue converted = m_value;
    // Conversion works on a copy, so a refused value leaves the property, the bound input and the
    // mirror output all as they were.
    converted.assignConverted(value);
    if (!converted.isFinite())
        return;
    m_value = std::move(converted);
    if (m_boundInput)
        m_boundInput->setValue(value);
    // The mirror gets the stored setting, even while a linked input overrides what effectiveValue
    // returns.
    if (m_mirrorOutput)
        m_mirrorOutput->setValue(m_value);
}
