// A blueprint used as one node of another ("nested_action/<uid>"): its ports come from the
// nested blueprint's exposed properties, and while its "execute" property is true every run
// of the holding instance applies the node's values to a private instance of the nested
// blueprint, runs it and writes its results back to the node's outputs. Lives in its
// instance's thread, as does the nested instance.
#pragma once

#include "actions/actioninstance.h"
#include "actions/actionnode.h"
#include "model/actionblueprint.h"

#include <memory>

class ActionNestedInstance;

class ActionNestedActionNode : public ActionNode
{
    Q_OBJECT

public:
    ActionNestedActionNode(ActionInstance *instance, const Model::ActionBlueprint &blueprint);
    ~ActionNestedActionNode() override;

    static constexpr char typePrefix[] = "nested_action/";

    // The node type offered for a blueprint: "nested_action/" and the braced uid.
    static Model::NodeDescription nodeDescription(const Model::ActionBlueprint &blueprint);
    static Model::NodeDescription describeBlueprint(const Model::ActionBlueprint &blueprint);

    ActionNestedInstance *nested() const { return nestedInstance.get(); }

protected:
    void evaluate() override;

private slots:
    // Takes the blueprint's new version from the table (empty when it is gone) and
    // rebuilds a running nested instance from it; the node's ports stay as built.
    void onBlueprintsUpdated();

private:
    // True when the nested blueprint is the blueprint of this node's instance or of one of
    // the instances that hold it: running it would nest instances without end.
    bool nestsItself() const;

    Model::ActionBlueprint blueprint;
    // The nested blueprint's uid as the node's type names it; kept while the blueprint is
    // gone from the table.
    QUuid blueprintUid;
    std::unique_ptr<ActionNestedInstance> nestedInstance;
    bool selfNestingReported = false;
};

// The private instance of a nested blueprint: shares zones, mode and controllers with the
// instance that holds the node, and hands every run request raised inside it (a timer, a
// device, a button) up to that instance, so the whole top-level graph runs.
class ActionNestedInstance : public ActionInstance
{
    Q_OBJECT

public:
    ActionNestedInstance(ActionInstance *owner, const Model::ActionBlueprint &blueprint,
                         const std::vector<Model::ExposedPropertyValue> &values);

    void execute() override;
    void tryExecute() override;

    ActionInstance *owner() const { return m_owner; }

private:
    friend class ActionNestedActionNode;

    ActionInstance *m_owner;
};
