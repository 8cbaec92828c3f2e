// The base of every node of a running blueprint graph: turns a node description into
// ports, applies the values stored with the blueprint node, offers port lookups by name
// and runs the node's computation unless an input holds a Void it does not accept.
// Lives in its instance's thread as a QObject child of the instance, used under the
// instance's run lock.
#pragma once

#include "actions/actionports.h"
#include "model/nodedescription.h"
#include "model/nodeinstance.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class ActionInstance;

class ActionNode : public QObject
{
    Q_OBJECT

public:
    ActionNode(ActionInstance *instance, const Model::NodeDescription &description);
    ~ActionNode() override;

    // Takes the type id and the stored property values (converted to each property's type).
    virtual void init(const Model::NodeInstance &node);
    // Called once after the whole graph is built and linked.
    virtual void postInit();
    // Voids every output when an input holds a Void it does not accept, else evaluates.
    virtual void process();

    ActionInstance *instance() const { return m_instance; }
    QString name() const { return m_name; }
    QString typeId() const { return m_typeId; }
    const std::vector<ActionInput> &inputs() const { return m_inputs; }
    const std::vector<ActionOutput> &outputs() const { return m_outputs; }
    const std::vector<ActionProperty> &properties() const { return m_properties; }

    // Null for an unknown name, silently.
    ActionInput *findInput(const QString &name);
    ActionOutput *findOutput(const QString &name);
    ActionProperty *findProperty(const QString &name);
    ActionProperty *findPropertyByGlobalName(const QString &globalName);
    // A warning and the shared invalid port for an unknown name, so node code never
    // holds a null port.
    ActionInput &input(const QString &name);
    ActionOutput &output(const QString &name);
    ActionProperty &property(const QString &name);
    std::optional<Model::TypedValue> inputValue(const QString &name);
    std::optional<Model::TypedValue> propertyValue(const QString &name);

    // Outputs that feed at least one input.
    int linkedOutputCount() const;
    // "name [p: (property = value, ...); i: (source node->input, ...)]"
    QString debugString() const;

protected:
    // The node type's computation: reads inputs and properties, writes outputs.
    virtual void evaluate() = 0;

private:
    void createPorts(const Model::NodeDescription &description);

    ActionInstance *m_instance;
    std::vector<ActionInput> m_inputs;
    std::vector<ActionOutput> m_outputs;
    std::vector<ActionProperty> m_properties;
    QString m_name;
    QString m_typeId;
};
