// A 3D model placed in the building scene, optionally standing for a zone or a
// panel button. Plain value, usable on any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace Model {

struct View3DItem
{
    enum ProxyType : int {
        ProxyNone = 0,
        ProxyZone = 1,
        ProxyButton = 2,
    };

    // What happens when the user presses the item ("set_camera" with "camera",
    // "set_camera_by_zone" with "zone").
    struct PressAction
    {
        QString name;
        QVariantMap parameters;

        bool operator==(const PressAction &other) const = default;
    };

    // "zone", "button" and the empty text; reading is case-sensitive.
    static QString proxyTypeToString(ProxyType type);
    static ProxyType proxyTypeFromString(const QString &text);

    // A press action as the map {"name", "parameters"}.
    static PressAction parametersFromVariant(const QVariant &value);
    static QVariant parametersToVariant(const PressAction &action);

    // Reads an item of a bundle manifest (camelCase keys); never fails.
    static View3DItem fromVariant(const QVariant &value);

    QUuid uid;
    QUuid partUid;
    QString name;
    double x = 0;
    double y = 0;
    double z = 0;
    double scaleX = 1;
    double scaleY = 1;
    double scaleZ = 1;
    // Identity rotation, so that an item made in code stands as its model was drawn.
    double rotationW = 1;
    double rotationX = 0;
    double rotationY = 0;
    double rotationZ = 0;
    float opacity = 1.0f;
    bool locked = false;
    // SHA-256 digest of the model file, the key of the bundle's model table.
    QByteArray modelHash;
    QStringList materials;
    ProxyType proxyType = ProxyNone;
    QUuid proxyUid;
    bool useProxyColor = false;
    std::vector<PressAction> pressActions;

    bool operator==(const View3DItem &other) const = default;
};

} // namespace Model
