// Field-by-field comparison of blueprint records for the tests (the records
// themselves define no equality). Each helper records a failure through QCOMPARE;
// callers check QTest::currentTestFailed() when they go on afterwards.
#pragma once

#include "model/actionblueprint.h"

#include <QTest>

namespace BlueprintComparison {

// QCOMPARE returns from the enclosing function at the first mismatch, so one call reports at most
// one difference and leaves the fields after it unchecked.
inline void compareNodes(const Model::NodeInstance &actual, const Model::NodeInstance &expected)
{
    QCOMPARE(actual.uid, expected.uid);
    QCOMPARE(actual.type, expected.type);
    QCOMPARE(actual.x, expected.x);
    QCOMPARE(actual.y, expected.y);
    // The sizes come before the loop: a mismatch returns here, so the loop, bounded by the
    // expected size, cannot index past the end of the actual inputs. Entries are paired by index,
    // so inputs named a, b against b, a fail at index 0.
    QCOMPARE(actual.inputs.size(), expected.inputs.size());
    for (size_t i = 0; i < expected.inputs.size(); ++i) {
        QCOMPARE(actual.inputs[i].name, expected.inputs[i].name);
        QCOMPARE(actual.inputs[i].connectionNode, expected.inputs[i].connectionNode);
        QCOMPARE(actual.inputs[i].connectionProperty, expected.inputs[i].connectionProperty);
    }
    QCOMPARE(actual.outputs.size(), expected.outputs.size());
    for (size_t i = 0; i < expected.outputs.size(); ++i)
        QCOMPARE(actual.outputs[i].name, expected.outputs[i].name);
    QCOMPARE(actual.properties.size(), expected.properties.size());
    for (size_t i = 0; i < expected.properties.size(); ++i) {
        const Model::NodePropertyInstance &a = actual.properties[i];
        const Model::NodePropertyInstance &e = expected.properties[i];
        QCOMPARE(a.name, e.name);
        QCOMPARE(a.userDescription, e.userDescription);
        QCOMPARE(a.value, e.value);
        QCOMPARE(a.valueLimits, e.valueLimits);
        QCOMPARE(a.control, e.control);
        QCOMPARE(a.exposed, e.exposed);
        QCOMPARE(a.globalName, e.globalName);
    }
}

inline void compareBlueprints(const Model::ActionBlueprint &actual,
                              const Model::ActionBlueprint &expected)
{
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.uid, expected.uid);
    QCOMPARE(actual.system, expected.system);
    QCOMPARE(actual.nodes.size(), expected.nodes.size());
    for (size_t i = 0; i < expected.nodes.size(); ++i) {
        compareNodes(actual.nodes[i], expected.nodes[i]);
        // A failed QCOMPARE in compareNodes leaves only that function; without this check the loop
        // would go on to the next node. The flag belongs to the whole test function, so a failure
        // recorded before this call also ends the loop after its first node.
        if (QTest::currentTestFailed())
            return;
    }
}

// Takes a single pair; a caller that holds lists has to compare their sizes before it indexes
// them.
inline void compareValues(const Model::ExposedPropertyValue &actual,
                          const Model::ExposedPropertyValue &expected)
{
    QCOMPARE(actual.node, expected.node);
    QCOMPARE(actual.property, expected.property);
    QCOMPARE(actual.value, expected.value);
    QCOMPARE(actual.control, expected.control);
}

} // namespace BlueprintComparison
