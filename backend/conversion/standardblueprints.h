// The server's own blueprints (set power, automatic and manual mode, power by light
// sensors or by an astronomical timer) with their fixed uids. Their names and texts
// are Russian source texts of the translation context "StandardBlueprints". Every
// call builds afresh; pure functions, callable from any thread.
#pragma once

#include "model/actionblueprint.h"
#include "model/nodedescription.h"

#include <QUuid>

#include <vector>

namespace Model {

// {00000d9a-NNNN-0000-0000-0000000000NN}: N in the second group, its low byte last.
QUuid standardBlueprintUid(quint16 number);
QUuid standardBlueprintUid1(); // power by indoor light sensor
QUuid standardBlueprintUid2(); // set power
QUuid standardBlueprintUid3(); // automatic mode
QUuid standardBlueprintUid4(); // power by outdoor light sensor
QUuid standardBlueprintUid5(); // manual mode
QUuid standardBlueprintUid6(); // debugging: one node of every type
QUuid standardBlueprintUid7(); // power by indoor light sensor, PID
QUuid standardBlueprintUid8(); // power by astronomical timer

// Built in code.
ActionBlueprint makeSetPowerBlueprint();
ActionBlueprint makeOutputModeBlueprint();
ActionBlueprint makeModeBlueprint();
// One node per description, a column per category.
ActionBlueprint makeAllNodesBlueprint(const std::vector<NodeDescription> &descriptions);

// Read from ":/standard_blueprints/" and given their fixed uid, name and texts. A
// resource that cannot be read gives an empty blueprint with a null uid.
ActionBlueprint makeIndoorSensorBlueprint();
ActionBlueprint makeOutdoorSensorBlueprint();
ActionBlueprint makeIndoorSensorPidBlueprint();
ActionBlueprint makeAstroTimerBlueprint();

} // namespace Model
