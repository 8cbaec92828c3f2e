// The 3D scene's resources: the saved viewpoints ("view_3d_camera_points", record pattern,
// each guarded by the whitelist through the plan part it belongs to), the scene itself
// ("view_3d_items", read whole, changed and removed item by item but never added to), the
// import of a ZIP bundle of models into a plan part ("view_3d_bundle_archive") and the
// binary downloads of a model or texture by the hexadecimal text of its digest
// ("view_3d_model", "view_3d_texture"). Handlers run on the endpoints' request pool.
#pragma once

#include "api/resources/recordresource.h"
#include "model/view3dcamerapoint.h"

namespace View3DResources {

// Get-one, get-all, post and delete-one of the camera points.
RecordResource::RecordKind<Model::View3DCameraPoint> cameraPoints(
        const JsonAPIDispatcher &dispatcher);
// Delete-all of the camera points: each listed point is judged by the plan part of the
// stored point, so nobody removes a point of a foreign part by naming another part.
JsonAPIDispatcher::Reply removeListedCameraPoints(const JsonAPIDispatcher &dispatcher,
                                                  const JsonAPI::Request &request);

JsonAPIDispatcher::Reply getScene(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request);
// Changes the listed items; entities without a uid are dropped.
JsonAPIDispatcher::Reply changeItems(const JsonAPIDispatcher &dispatcher,
                                     const JsonAPI::Request &request);
JsonAPIDispatcher::Reply removeItem(const JsonAPIDispatcher &dispatcher,
                                    const JsonAPI::Request &request);
JsonAPIDispatcher::Reply removeListedItems(const JsonAPIDispatcher &dispatcher,
                                           const JsonAPI::Request &request);

// A key/value upload with "part_uid" (16 bytes, RFC 4122 order) and "archive" (ZIP bytes).
JsonAPIDispatcher::Reply importArchive(const JsonAPIDispatcher &dispatcher,
                                       const JsonAPI::Request &request);
// Clients before 5.1.1 get the model unpacked, later ones the stored packed bytes.
JsonAPIDispatcher::Reply getModel(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request);
JsonAPIDispatcher::Reply getTexture(const JsonAPIDispatcher &dispatcher,
                                    const JsonAPI::Request &request);

} // namespace View3DResources
