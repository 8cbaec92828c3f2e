// The clipboard text of blueprints, shared by the blueprint list and the graph editor: one
// JSON object, the blueprint map with the blueprints its nested nodes run under
// "dependencies" and the marker under "meta_info", written indented with sorted keys.
// Readers accept any layout of the same JSON. Stateless; any thread, though the system
// clipboard itself is the GUI thread's.
#pragma once

#include "model/actionblueprint.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace BlueprintClipboard {

// What a text must contain, anywhere, to be offered for pasting.
QString marker();
// The "meta_info" value: the marker with this program's version.
QString metaInfo();
bool holdsBlueprintData(const QString &text);

// The text of blueprint with, once each, the blueprints of `known` that its own nested
// nodes name; those that `known` lacks are left out, and their own nested blueprints too.
QString write(const Model::ActionBlueprint &blueprint,
              const std::vector<Model::ActionBlueprint> &known);

// The top-level object of a text that holds `marker` anywhere; none when it lacks it or is not
// one JSON object. The other clipboard formats of the client read through this too.
std::optional<QVariantMap> readMarkedObject(const QString &text, const QString &marker);
// The object as indented JSON with sorted keys, the layout of every clipboard text here.
QString writeObject(const QVariantMap &object);

// The top-level object of a text that holds the marker. None when it lacks the marker or
// is not one JSON object: such a text is no blueprint, and nothing is to be pasted.
std::optional<QVariantMap> read(const QString &text);
// The blueprint and its dependencies as the object holds them, unchanged; a missing or
// non-array "dependencies" gives none.
Model::BlueprintWithDependencies blueprintWithDependencies(const QVariantMap &object);

} // namespace BlueprintClipboard
