/*
 * Produces the action engine's ready-made blueprints and their translated copies. The builders run
 * in array order and a result with a null uid is dropped, so the list can be shorter than the
 * array.
 */
#include "actions/actionstandardblueprints.h"

#include "conversion/standardblueprints.h"

#include <QDebug>

std::vector<Model::ActionBlueprint> engineStandardBlueprints()
{
    using Builder = Model::ActionBlueprint (*)();
    // The position here is the position in the result, so a reordering changes the order that
    // callers receive.
    static const Builder builders[] = {
            &Model::makeSetPowerBlueprint,      &Model::makeOutputModeBlueprint,
            &Model::makeModeBlueprint,          &Model::makeIndoorSensorBlueprint,
            &Model::makeOutdoorSensorBlueprint, &Model::makeIndoorSensorPidBlueprint,
            &Model::makeAstroTimerBlueprint,
    };
    std::vector<Model::ActionBlueprint> result;
    result.reserve(std::size(builders));
    for (const Builder build : builders) {
        Model::ActionBlueprint blueprint = build();
        // An unreadable resource gives a nameless empty blueprint under the null uid;
        // listing that to clients would only show a broken entry.
        if (blueprint.uid.isNull()) {
            qWarning() << "A standard blueprint could not be read; it is left out";
            continue;
        }
        result.push_back(std::move(blueprint));
    }
    return result;
}

// Works on a copy, so one source blueprint can serve several languages. `translate` must hold a
// callable, since an empty std::function throws when called.
Model::ActionBlueprint translatedBlueprint(const Model::ActionBlueprint &blueprint,
                                           const SourceTextTranslation &translate)
{
    Model::ActionBlueprint copy = blueprint;
    copy.name = translate(copy.name);
    for (Model::NodeInstance &node : copy.nodes) {
        for (Model::NodePropertyInstance &property : node.properties) {
            // Empty descriptions are skipped, whereas the name above is passed on even when empty.
            if (!property.userDescription.isEmpty())
                property.userDescription = translate(property.userDescription);
        }
    }
    return copy;
}
