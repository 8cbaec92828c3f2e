/*
 * Builds a camera point by copying each argument unchanged into the field of the same name.
 */
#include "model/view3dcamerapoint.h"

namespace Model {

// Fourteen doubles stand in a row from targetX to overshoot, so two swapped arguments still
// compile; callers must keep the declared order. Nothing is clamped or compared: a minPitch of 10
// with a maxPitch of -10 is stored as given, and distance may lie outside its limits.
View3DCameraPoint::View3DCameraPoint(
        const QUuid &uid, const QUuid &partUid, const QString &name, double targetX, double targetY,
        double targetZ, double distance, double pitch, double yaw, double minDistance,
        double maxDistance, double minPitch, double maxPitch, double minYaw, double maxYaw,
        double fov, double overshoot, bool locked,
        const std::vector<OpacityOverride> &opacityOverrides, const std::vector<QUuid> &zones,
        const std::vector<IndicatorOverride> &indicators,
        const std::vector<ButtonOverride> &buttons, const QUuid &parentCameraUid)
    : uid(uid)
    , partUid(partUid)
    , name(name)
    , targetX(targetX)
    , targetY(targetY)
    , targetZ(targetZ)
    , distance(distance)
    , pitch(pitch)
    , yaw(yaw)
    , minDistance(minDistance)
    , maxDistance(maxDistance)
    , minPitch(minPitch)
    , maxPitch(maxPitch)
    , minYaw(minYaw)
    , maxYaw(maxYaw)
    , fov(fov)
    , overshoot(overshoot)
    , locked(locked)
    , opacityOverrides(opacityOverrides)
    , zones(zones)
    , indicators(indicators)
    , buttons(buttons)
    , parentCameraUid(parentCameraUid)
{ }

} // namespace Model
