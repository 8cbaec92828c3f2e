// JSON:API entity "view_3d_camera_point": a saved viewpoint of a plan part's 3D view with
// its limits and overrides. Stateless free functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/view3dcamerapoint.h"

#include <QVariant>

namespace JsonAPI::View3DCameraPoint {

QVariant toVariant(const Model::View3DCameraPoint &point);
// Never fails. A missing number reads as 0, except "fov" (60) and "overshoot" (1);
// override elements too short to name a uid are skipped.
Model::View3DCameraPoint fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::View3DCameraPoint
