// A physically based material that 3D items refer to by name. Plain value,
// usable on any thread; the enumerator names are also the stored texts.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Model {

struct View3DMaterial
{
    Q_GADGET

public:
    enum CullMode : int {
        BackFaceCulling = 0,
        FrontFaceCulling = 1,
        NoCulling = 2,
    };
    Q_ENUM(CullMode)

    enum AlphaMode : int {
        Default = 0,
        Blend = 1,
        Opaque = 2,
        Mask = 3,
    };
    Q_ENUM(AlphaMode)

    enum TextureChannel : int {
        R = 0,
        G = 1,
        B = 2,
        A = 3,
    };
    Q_ENUM(TextureChannel)

    // Names compare without regard to case; anything unknown gives the first
    // enumerator (A for channels), both ways.
    static QString cullModeToString(CullMode mode);
    static CullMode cullModeFromString(const QString &text);
    static QString alphaModeToString(AlphaMode mode);
    static AlphaMode alphaModeFromString(const QString &text);
    static QString textureChannelToString(TextureChannel channel);
    static TextureChannel textureChannelFromString(const QString &text);

    // Reads a material of a bundle manifest (camelCase keys): absent keys keep the
    // defaults. Never fails.
    static View3DMaterial fromVariant(const QVariant &value);

    View3DMaterial() = default;
    View3DMaterial(const QString &name, const QString &baseColor, double roughness,
                   const QString &roughnessMap, CullMode cullMode, AlphaMode alphaMode,
                   double metalness, const QString &metalnessMap, double indexOfRefraction,
                   double normalStrength, const QString &normalMap, double specularAmount,
                   double specularTint, const QString &specularMap, double clearcoatAmount,
                   const QString &clearcoatMap, double clearcoatRoughnessAmount,
                   double thicknessFactor, const QString &thicknessMap);

    QString name;
    // "#AARRGGBB", as QColor reads it.
    QString baseColor = QStringLiteral("#ffffffff");
    double roughness = 0.5;
    QString roughnessMap;
    CullMode cullMode = NoCulling;
    AlphaMode alphaMode = Default;
    double metalness = 0;
    QString metalnessMap;
    double indexOfRefraction = 1.5;
    double normalStrength = 1.0;
    QString normalMap;
    double specularAmount = 1.0;
    double specularTint = 0;
    QString specularMap;
    double clearcoatAmount = 0;
    QString clearcoatMap;
    double clearcoatRoughnessAmount = 0;
    double thicknessFactor = 0;
    QString thicknessMap;

    // baseColor names a texture (the base colour map over opaque white) unless it
    // is empty or starts with "#".
    bool hasTexture() const;

    bool operator==(const View3DMaterial &other) const = default;
};

} // namespace Model
