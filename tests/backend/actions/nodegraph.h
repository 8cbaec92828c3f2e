// Blueprints for the node tests, written the way the editor stores them, and an instance
// that counts the runs its nodes ask for.
#pragma once

#include "actions/actioninstance.h"
#include "actions/actionnode.h"
#include "model/actionblueprint.h"

#include <QHash>
#include <QUuid>

#include <utility>
#include <vector>

class NodeGraph
{
public:
    QUuid add(const QString &type,
              const std::vector<std::pair<QString, Model::TypedValue>> &properties = {})
    {
        const QUuid uid = QUuid::createUuid();
        Model::NodeInstance node(uid, type);
        for (const auto &[name, value] : properties)
            node.property(name).value = value;
        indexes.insert(uid, int(blueprint.nodes.size()));
        blueprint.nodes.push_back(node);
        return uid;
    }

    void link(const QUuid &from, const QString &output, const QUuid &to, const QString &input)
    {
        Model::NodeInputInstance &port = blueprint.findNode(to)->input(input);
        port.connectionNode = from;
        port.connectionProperty = output;
    }

    // A variable node that takes whatever reaches it and so makes the output linked.
    QUuid sink(const QUuid &from, const QString &output)
    {
        const QUuid uid = add(QStringLiteral("variable"),
                              {{QStringLiteral("name"),
                                Model::TypedValue::fromString(QUuid::createUuid().toString())}});
        link(from, output, uid, QStringLiteral("input"));
        return uid;
    }

    // A variable node whose output carries the instance variable of that name.
    QUuid source(const QString &variable)
    {
        return add(QStringLiteral("variable"),
                   {{QStringLiteral("name"), Model::TypedValue::fromString(variable)}});
    }

    // The built node of a blueprint node; every node of these graphs is built.
    static ActionNode *node(const ActionInstance &instance, int index)
    {
        return instance.nodes().at(size_t(index));
    }
    ActionNode *node(const ActionInstance &instance, const QUuid &uid) const
    {
        return node(instance, indexes.value(uid));
    }

    Model::ActionBlueprint blueprint{QStringLiteral("nodes"), QUuid::createUuid()};
    QHash<QUuid, int> indexes;
};

class CountingInstance : public ActionInstance
{
public:
    using ActionInstance::ActionInstance;

    void tryExecute() override
    {
        ++runRequests;
        ActionInstance::tryExecute();
    }

    // Held by a test, it stands for a run in progress.
    QMutex &lock() { return runMutex; }

    int runRequests = 0;
};
