// A stored viewpoint of the 3D scene with its own camera limits and its own
// overrides of item opacity, indicators and buttons. Plain value, usable on any
// thread.
#pragma once

#include <QString>
#include <QUuid>

#include <vector>

namespace Model {

struct View3DCameraPoint
{
    struct OpacityOverride
    {
        QUuid uid; // a 3D item
        double opacity = 1.0;

        bool operator==(const OpacityOverride &other) const = default;
    };

    struct IndicatorOverride
    {
        QUuid uid;
        QString prefix;
        QString postfix;
        // Empty keeps the indicator's own icon.
        QString icon;

        bool operator==(const IndicatorOverride &other) const = default;
    };

    struct ButtonOverride
    {
        QUuid uid;
        QString icon;
        // Empty keeps the button's own name.
        QString text;

        bool operator==(const ButtonOverride &other) const = default;
    };

    View3DCameraPoint() = default;
    View3DCameraPoint(const QUuid &uid, const QUuid &partUid, const QString &name, double targetX,
                      double targetY, double targetZ, double distance, double pitch, double yaw,
                      double minDistance, double maxDistance, double minPitch, double maxPitch,
                      double minYaw, double maxYaw, double fov, double overshoot, bool locked,
                      const std::vector<OpacityOverride> &opacityOverrides,
                      const std::vector<QUuid> &zones,
                      const std::vector<IndicatorOverride> &indicators,
                      const std::vector<ButtonOverride> &buttons, const QUuid &parentCameraUid);

    QUuid uid;
    QUuid partUid;
    QString name;
    double targetX = 0;
    double targetY = 0;
    double targetZ = 0;
    double distance = 0;
    double pitch = 0; // degrees
    double yaw = 0; // degrees
    double minDistance = 0;
    double maxDistance = 0;
    double minPitch = 0;
    double maxPitch = 0;
    double minYaw = 0;
    double maxYaw = 0;
    double fov = 0; // degrees
    // Slack of the limits for the client's camera control; only values below 1 act.
    double overshoot = 0;
    bool locked = false;
    std::vector<OpacityOverride> opacityOverrides;
    std::vector<QUuid> zones;
    std::vector<IndicatorOverride> indicators;
    std::vector<ButtonOverride> buttons;
    // Null at the top level.
    QUuid parentCameraUid;

    bool operator==(const View3DCameraPoint &other) const = default;
};

} // namespace Model
