// The standard blueprints as the action engine keeps them: built afresh at every load of
// the blueprint table, where they replace stored blueprints of the same uid, and shown to
// clients with their texts in the client's language. Pure functions, any thread.
#pragma once

#include "model/actionblueprint.h"

#include <QString>

#include <functional>
#include <vector>

// The translation context of the standard blueprints' names and property descriptions.
inline constexpr char standardBlueprintsContext[] = "StandardBlueprints";

// In the order the table receives them: set power, automatic mode, manual mode, indoor
// sensor, outdoor sensor, indoor sensor with PID, astronomical timer. A blueprint whose
// resource could not be read is left out, with a warning.
std::vector<Model::ActionBlueprint> engineStandardBlueprints();

// The blueprint's name and every node property's user description passed through
// `translate` (source text in, text for the client out); the graph is unchanged.
using SourceTextTranslation = std::function<QString(const QString &sourceText)>;
Model::ActionBlueprint translatedBlueprint(const Model::ActionBlueprint &blueprint,
                                           const SourceTextTranslation &translate);
