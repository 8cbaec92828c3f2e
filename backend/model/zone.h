// Zones drawn on plan parts, their run-time presentation set by blueprints, and the
// kinds of control a zone offers for an action. Plain values, usable on any thread.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace Model {

// Stored and sent by name: "rect", "tri", "dot", "none", "image".
enum class ZoneShape : int32_t {
    Rect = 0,
    Tri = 1,
    Dot = 2,
    None = 3,
    Image = 4,
};

// How the zone's name label and information text are placed: "auto", "manual", "hidden".
enum class ZoneTextShape : int32_t {
    Auto = 0,
    Manual = 1,
    Hidden = 2,
};
using TextShape = ZoneTextShape;

struct Zone
{
    // A zone's identity is its uid: lists, hashes and variants of zones match zones by
    // uid alone. Whoever needs to know whether a zone changed uses sameContent.
    bool operator==(const Zone &other) const { return uid == other.uid; }
    // Every field compared exactly, the uid included.
    bool sameContent(const Zone &other) const;

    QUuid uid;
    QUuid partUid;
    QString name;
    double x = 0;
    double y = 0;
    double width = 100.0;
    double height = 100.0;
    ZoneShape shape = ZoneShape::Rect;
    // Options of the shape ("rotation", "size", "textColor"; an image zone's "hash" is
    // the hexadecimal digest of its picture).
    QVariantMap shapeParams;
    ZoneTextShape textShape = ZoneTextShape::Auto;
    // Where the label and the information text stand when texts are placed by hand.
    QRectF textLabelGeometry;
    QRectF textInfoGeometry;
    int maxTextSize = 14;
    QPointF faultsPos;
};

// Overrides that blueprints put on a zone; an unset value leaves the zone's own.
struct ZoneState
{
    ZoneState() = default;
    explicit ZoneState(const QUuid &uid)
        : uid(uid)
    { }

    bool operator==(const ZoneState &other) const = default;

    QUuid uid;
    std::optional<QString> statusText;
    std::optional<QString> color;
};

struct ZoneAction
{
    Q_GADGET

public:
    // Stored and sent by the enumerator's name.
    enum ControlType {
        ControlNone = 0,
        ControlButton = 1,
        ControlSwitch = 2,
        ControlSlider = 3,
        Control2Buttons = 4,
        Control3Buttons = 5,
        Control4Buttons = 6,
        Control5Buttons = 7,
        Control6Buttons = 8,
        ControlMenu = 9,
    };
    Q_ENUM(ControlType)

    // Defined in tarvik_conversion. Unknown values and texts give ControlNone.
    static QString controlTypeToString(int type);
    static ControlType controlTypeFromString(const QString &text);

    bool operator==(const ZoneAction &other) const = default;
};

// Defined in tarvik_conversion. Values and texts outside the enumerations read as
// Rect and Auto; texts are compared exactly.
QString zoneShapeToString(int shape);
inline QString zoneShapeToString(ZoneShape shape)
{
    return zoneShapeToString(int(shape));
}
ZoneShape zoneShapeFromString(const QString &text);
QString textShapeToString(int textShape);
inline QString textShapeToString(ZoneTextShape textShape)
{
    return textShapeToString(int(textShape));
}
ZoneTextShape textShapeFromString(const QString &text);

} // namespace Model

Q_DECLARE_METATYPE(Model::Zone)
Q_DECLARE_METATYPE(Model::ZoneState)
Q_DECLARE_METATYPE(Model::ZoneAction)
