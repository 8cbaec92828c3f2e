// The ports of a blueprint node: an input reads one linked output or its own value, an
// output feeds any number of inputs, a property is a stored setting that a bound input
// overrides and a mirror output carries. Plain records owned by their node; used only
// under the run lock of the node's instance, in the actions controller's thread.
#pragma once

#include "model/typedvalue.h"

#include <QString>

#include <vector>

class ActionNode;
class ActionOutput;

class ActionInput
{
public:
    ActionInput(ActionNode *node, const QString &name, bool acceptsVoid);
    // Moving keeps the link: the source output is told the input's new address.
    ActionInput(ActionInput &&other) noexcept;
    ActionInput(const ActionInput &) = delete;
    ActionInput &operator=(const ActionInput &) = delete;
    ActionInput &operator=(ActionInput &&) = delete;
    // Leaves the list of the output that feeds it.
    ~ActionInput();

    // The shared stand-in for an input a node does not have: reads Void, ignores writes.
    static ActionInput &invalid();

    ActionNode *node() const { return m_node; }
    const QString &name() const { return m_name; }
    bool acceptsVoid() const { return m_acceptsVoid; }
    bool isValid() const { return m_node != nullptr; }
    bool isLinked() const { return m_linkedOutput != nullptr; }
    ActionOutput *linkedOutput() const { return m_linkedOutput; }
    ActionNode *linkedNode() const;

    // The linked output's value, else the input's own.
    Model::TypedValue value() const { return effectiveValue(); }
    // The same without a copy, for the engine's own hot paths; valid until the next write.
    const Model::TypedValue &effectiveValue() const;
    bool isVoid() const { return effectiveValue().isVoid(); }
    // Stored unchanged; hidden while the input is linked.
    void setValue(const Model::TypedValue &value);

    // The input's half of a link; only ActionOutput::link calls it.
    void link(ActionOutput *output);
    // Forgets the output without touching its list.
    void clearLink();

private:
    friend class ActionOutput;

    ActionNode *m_node;
    QString m_name;
    bool m_acceptsVoid;
    ActionOutput *m_linkedOutput = nullptr;
    Model::TypedValue m_value;
};

class ActionOutput
{
public:
    ActionOutput(ActionNode *node, const QString &name);
    ActionOutput(ActionOutput &&other) noexcept;
    ActionOutput(const ActionOutput &) = delete;
    ActionOutput &operator=(const ActionOutput &) = delete;
    ActionOutput &operator=(ActionOutput &&) = delete;
    // The inputs it fed stay, unlinked, and read their own values again.
    ~ActionOutput();

    static ActionOutput &invalid();

    ActionNode *node() const { return m_node; }
    const QString &name() const { return m_name; }
    bool isValid() const { return m_node != nullptr; }
    bool isLinked() const { return !m_linkedInputs.empty(); }
    Model::TypedValue value() const { return m_value; }
    const Model::TypedValue &currentValue() const { return m_value; }
    void setValue(const Model::TypedValue &value);
    const std::vector<ActionInput *> &linkedInputs() const { return m_linkedInputs; }

    // Connects the input to this output, detaching it from any other; once per input.
    void link(ActionInput *input);
    // Drops every occurrence of the input and clears its link.
    void unlink(ActionInput *input);
    // The nodes of the linked inputs in list order, once per linked input.
    std::vector<ActionNode *> linkedNodes() const;

private:
    friend class ActionInput;
    void replaceInput(ActionInput *from, ActionInput *to);

    ActionNode *m_node;
    QString m_name;
    Model::TypedValue m_value;
    std::vector<ActionInput *> m_linkedInputs;
};

class ActionProperty
{
public:
    ActionProperty(ActionNode *node, const QString &name, const Model::TypedValue &value);
    ActionProperty(ActionProperty &&other) noexcept = default;
    ActionProperty(const ActionProperty &) = delete;
    ActionProperty &operator=(const ActionProperty &) = delete;
    ActionProperty &operator=(ActionProperty &&) = delete;

    static ActionProperty &invalid();

    ActionNode *node() const { return m_node; }
    const QString &name() const { return m_name; }
    bool isValid() const { return m_node != nullptr; }
    QString globalName() const { return m_globalName; }
    void setGlobalName(const QString &name);
    ActionInput *boundInput() const { return m_boundInput; }
    // Invalid or null ports store null.
    void setBoundInput(ActionInput *input);
    ActionOutput *mirrorOutput() const { return m_mirrorOutput; }
    void setMirrorOutput(ActionOutput *output);

    // A linked bound input's value, else the property's own.
    Model::TypedValue value() const { return effectiveValue(); }
    const Model::TypedValue &effectiveValue() const;
    // Converted to the property's own type; the bound input gets the value as given,
    // the mirror output the converted one.
    void setValue(const Model::TypedValue &value);

private:
    ActionNode *m_node;
    QString m_name;
    QString m_globalName;
    Model::TypedValue m_value;
    ActionInput *m_boundInput = nullptr;
    ActionOutput *m_mirrorOutput = nullptr;
};
