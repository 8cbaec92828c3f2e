// The two reporting sinks of blueprint graphs: the "debug" node writes a comment and a
// value to the debug log and passes the value on; the "systemlog_output" node writes a
// system entry to the server's journal. Both live in their instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionDebugNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionDebugNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription();

protected:
    void evaluate() override;
};

class ActionSystemLogNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionSystemLogNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription();

protected:
    void evaluate() override;
};
