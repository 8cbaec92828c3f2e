// The node catalogue that the blueprint editor offers: the node types that need nothing
// but themselves, one node type per device type for each device node family, and one
// nested-action node type per blueprint, with their texts translated for a locale
// (context "ActionNode"). Pure functions, usable on any thread; the fixed list is built
// once, thread-safely, on first use.
#pragma once

#include "model/actionblueprint.h"
#include "model/nodedescription.h"

#include <QHash>
#include <QUuid>

#include <functional>
#include <vector>

class DevicesControllerBase;

// The translation context of every node text.
inline constexpr char actionNodeContext[] = "ActionNode";

// Source text in, the locale's text out (the source itself when there is no translation).
using NodeTextTranslation = std::function<QString(const QString &sourceText)>;

// A copy with the name, help text, category, port descriptions and help texts and enum
// item texts translated; type id and port names stay as they are.
Model::NodeDescription translateNodeDescription(const Model::NodeDescription &description,
                                                const NodeTextTranslation &translate);

// The 79 node types that need nothing but themselves, untranslated, in the editor's order.
const std::vector<Model::NodeDescription> &staticNodeDescriptionList();

std::vector<Model::NodeDescription> staticNodeDescriptions(const NodeTextTranslation &translate);
// Per family (outputs, device inputs, single devices), one entry per device type in
// sort order; the device type's own texts come from the devices controller in the locale.
std::vector<Model::NodeDescription> deviceNodeDescriptions(const DevicesControllerBase *devices,
                                                           const QString &locale,
                                                           const NodeTextTranslation &translate);
// Static entries, device entries, then one nested-action entry per blueprint.
std::vector<Model::NodeDescription> allNodeDescriptions(
        const DevicesControllerBase *devices, const QString &locale,
        const QHash<QUuid, Model::ActionBlueprint> &blueprints,
        const NodeTextTranslation &translate);
