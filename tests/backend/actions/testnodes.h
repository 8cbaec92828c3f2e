// Node types that exist only for the engine's tests: a configurable node whose ports come
// from the test's own description and which counts and records its evaluations.
#pragma once

#include "actions/actionnode.h"
#include "model/nodedescription.h"

#include <functional>

class RecordingNode : public ActionNode
{
public:
    RecordingNode(ActionInstance *instance, const Model::NodeDescription &description)
        : ActionNode(instance, description)
    { }

    int evaluations = 0;
    std::function<void(RecordingNode &)> onEvaluate;

protected:
    void evaluate() override
    {
        ++evaluations;
        if (onEvaluate)
            onEvaluate(*this);
    }
};

inline Model::InputDeclaration port(const QString &name,
                                    const std::vector<Model::TypedValue::Type> &accepted = {},
                                    const Model::TypedValue &defaultValue = {},
                                    const QString &linkedProperty = QString())
{
    return Model::InputDeclaration(name, name, accepted, linkedProperty, defaultValue);
}

inline Model::PropertyDeclaration setting(const QString &name, const Model::TypedValue &value)
{
    return Model::PropertyDeclaration(name, name, value, Model::ValueLimits());
}
