// A fixture for the compute nodes' tests: a blueprint holding one node under test whose
// inputs are fed, and whose outputs may be collected, by variable nodes, run as a real
// instance with a host that has no devices. Feeding a variable node lets a test put any
// value, Void included, on a linked input between runs.
#pragma once

#include "actions/actioninstance.h"
#include "actions/actioninstancehost.h"
#include "actions/actionnode.h"

#include "nodegraph.h"

#include <QTest>

#include <cmath>
#include <memory>

namespace Model {
// Readable values in failed comparisons.
inline char *toString(const TypedValue &value)
{
    if (value.isVoid())
        return qstrdup("Void");
    return qstrdup(QStringLiteral("%1(%2)")
                           .arg(TypedValue::typeToString(value.type), value.toString())
                           .toUtf8()
                           .constData());
}
} // namespace Model

// Same type and payload; doubles within rounding, NaN equal to NaN.
inline bool sameTypedValue(const Model::TypedValue &actual, const Model::TypedValue &expected)
{
    if (actual.type != expected.type)
        return false;
    if (actual.type != Model::TypedValue::Double)
        return actual == expected;
    const double a = actual.toDouble();
    const double b = expected.toDouble();
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b) || a == 0.0 || b == 0.0)
        return a == b;
    return qFuzzyCompare(a, b);
}

#define COMPARE_TYPED(actual, expected)                                                        \
    do {                                                                                       \
        const Model::TypedValue compareActual = (actual);                                      \
        const Model::TypedValue compareExpected = (expected);                                  \
        if (!sameTypedValue(compareActual, compareExpected))                                   \
            QTest::qCompare(compareActual, compareExpected, #actual, #expected, __FILE__,      \
                            __LINE__);                                                         \
        if (QTest::currentTestFailed())                                                        \
            return;                                                                            \
    } while (false)

class NoDevicesHost final : public ActionInstanceHost
{
public:
    std::vector<std::shared_ptr<Device>> devicesInZones(const QSet<QUuid> &) const override
    {
        return {};
    }
    Model::ActionBlueprint blueprint(const QUuid &) const override { return {}; }
    ActionsDevicePropertyQueue *propertyQueue() override { return nullptr; }
};

// The node tests' blueprints, with feeding and collecting variables named by the test.
class ComputeGraph : public NodeGraph
{
public:
    // A variable node that puts the instance variable of that name on the input.
    void feed(const QUuid &node, const QString &input, const QString &variable)
    {
        link(source(variable), QStringLiteral("output"), node, input);
    }

    // A variable node that stores what the output carries under that name.
    void collect(const QUuid &node, const QString &output, const QString &variable)
    {
        const QUuid sink = add(QStringLiteral("variable"),
                               {{QStringLiteral("name"), Model::TypedValue::fromString(variable)}});
        link(node, output, sink, QStringLiteral("input"));
    }

    std::unique_ptr<ActionInstance> instantiate()
    {
        return std::make_unique<ActionInstance>(blueprint, &host, nullptr, QSet<QUuid>(),
                                                ActionInstance::Automatic,
                                                std::vector<Model::ExposedPropertyValue>());
    }

    NoDevicesHost host;
};

// The built instance of a graph with one node under test: every named input is fed from
// the variable of the same name, so set() puts a value there before a run.
class NodeProbe
{
public:
    NodeProbe(const QString &type, const QStringList &linkedInputs,
              const std::vector<std::pair<QString, Model::TypedValue>> &properties = {},
              const QStringList &collectedOutputs = {})
    {
        const QUuid uid = graph.add(type, properties);
        for (const QString &input : linkedInputs)
            graph.feed(uid, input, input);
        for (const QString &output : collectedOutputs)
            graph.collect(uid, output, QStringLiteral("out:") + output);
        instance = graph.instantiate();
        for (ActionNode *candidate : instance->nodes())
            if (candidate->typeId() == type)
                node = candidate;
    }

    NodeProbe &set(const QString &input, const Model::TypedValue &value)
    {
        instance->setVariable(input, value);
        return *this;
    }
    NodeProbe &run()
    {
        instance->execute();
        return *this;
    }
    Model::TypedValue out(const QString &output) const { return node->output(output).value(); }

    ComputeGraph graph;
    std::unique_ptr<ActionInstance> instance;
    ActionNode *node = nullptr;
};

// Short value makers for the tables.
namespace typed {
inline Model::TypedValue I(qint64 value) { return Model::TypedValue::fromInteger(value); }
inline Model::TypedValue D(double value) { return Model::TypedValue::fromDouble(value); }
inline Model::TypedValue B(bool value) { return Model::TypedValue::fromBool(value); }
inline Model::TypedValue S(const QString &value) { return Model::TypedValue::fromString(value); }
inline Model::TypedValue E(qint64 index) { return Model::TypedValue::fromEnum(Model::EnumValue(index)); }
inline Model::TypedValue L(const std::vector<Model::TypedValue> &values)
{
    return Model::TypedValue::fromList(values);
}
inline Model::TypedValue V() { return Model::TypedValue(); }
} // namespace typed

using TypedValues = QList<Model::TypedValue>;
using NamedValues = std::vector<std::pair<QString, Model::TypedValue>>;
Q_DECLARE_METATYPE(NamedValues)

// The columns of a table of single runs: the node type, the inputs fed and their values,
// the stored property values, and the outputs read after the run with what they hold.
inline void addSingleRunColumns()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<TypedValues>("values");
    QTest::addColumn<NamedValues>("properties");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<TypedValues>("expected");
}

// Runs the current row of such a table once, with every output read also linked.
inline void checkSingleRun()
{
    QFETCH(QString, type);
    QFETCH(QStringList, ports);
    QFETCH(TypedValues, values);
    QFETCH(NamedValues, properties);
    QFETCH(QStringList, outputs);
    QFETCH(TypedValues, expected);
    NodeProbe probe(type, ports, properties, outputs);
    QVERIFY(probe.node);
    for (qsizetype i = 0; i < ports.size(); ++i)
        probe.set(ports[i], values[i]);
    probe.run();
    for (qsizetype i = 0; i < outputs.size(); ++i)
        COMPARE_TYPED(probe.out(outputs[i]), expected[i]);
}
