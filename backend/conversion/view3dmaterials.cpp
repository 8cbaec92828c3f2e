// Names of the 3D scene's enumerations, content digests, and the readers of
// manifest textures and materials.
#include "model/view3dbundle.h"
#include "model/view3dmaterial.h"
#include "model/view3dtexture.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace Model {

namespace {

// Texts of an enumeration in value order; index 0 is the fallback both ways.
template<typename Enum, std::size_t N>
QString enumToText(Enum value, const QString (&names)[N], std::size_t fallback)
{
    // A negative value turns into a huge unsigned index and so takes the fallback too, just like a
    // value past the end of the table.
    const auto index = std::size_t(value);
    return index < N ? names[index] : names[fallback];
}

// Compares with each candidate (value, text) in the given order, ignoring case.
template<typename Enum, std::size_t N>
Enum textToEnum(const QString &text, const std::pair<Enum, QString> (&candidates)[N], Enum fallback)
{
    // The text must match in full apart from case: "LINEAR" finds Linear, while " linear" with a
    // leading space gives the fallback.
    for (const auto &[value, name] : candidates) {
        if (text.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return fallback;
}

// These tables are indexed by enumerator value, so their order has to follow the enumerations; a
// new enumerator needs its text at the matching position.
const QString mipFilterNames[] = {u"None"_s, u"Nearest"_s, u"Linear"_s};
const QString cullModeNames[] = {u"BackFaceCulling"_s, u"FrontFaceCulling"_s, u"NoCulling"_s};
const QString alphaModeNames[] = {u"Default"_s, u"Blend"_s, u"Opaque"_s, u"Mask"_s};
// Channels fall back to "A" at index 3, not to the first entry as the other tables do.
const QString channelNames[] = {u"R"_s, u"G"_s, u"B"_s, u"A"_s};

// Returns the 32 raw bytes of the digest, not hexadecimal text.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

QString View3DTexture::mipFilterToString(MipFilter filter)
{
    return enumToText(filter, mipFilterNames, 0);
}

// None has no entry among the candidates because it is the fallback: "None", an empty text and an
// unknown one all give it.
View3DTexture::MipFilter View3DTexture::mipFilterFromString(const QString &text)
{
    static const std::pair<MipFilter, QString> candidates[]
            = {{Nearest, u"Nearest"_s}, {Linear, u"Linear"_s}};
    return textToEnum(text, candidates, None);
}

QString View3DMaterial::cullModeToString(CullMode mode)
{
    return enumToText(mode, cullModeNames, 0);
}

// BackFaceCulling is likewise reached only through the fallback, so an unknown mode reads the same
// as the default one.
View3DMaterial::CullMode View3DMaterial::cullModeFromString(const QString &text)
{
    static const std::pair<CullMode, QString> candidates[]
            = {{NoCulling, u"NoCulling"_s}, {FrontFaceCulling, u"FrontFaceCulling"_s}};
    return textToEnum(text, candidates, BackFaceCulling);
}

QString View3DMaterial::alphaModeToString(AlphaMode mode)
{
    return enumToText(mode, alphaModeNames, 0);
}

// Default stands for the text "Default" as well as for anything not listed.
View3DMaterial::AlphaMode View3DMaterial::alphaModeFromString(const QString &text)
{
    static const std::pair<AlphaMode, QString> candidates[]
            = {{Blend, u"Blend"_s}, {Opaque, u"Opaque"_s}, {Mask, u"Mask"_s}};
    return textToEnum(text, candidates, Default);
}

// The fallback index 3 agrees with textureChannelFromString, which gives A for unknown text.
QString View3DMaterial::textureChannelToString(TextureChannel channel)
{
    return enumToText(channel, channelNames, 3);
}

View3DMaterial::TextureChannel View3DMaterial::textureChannelFromString(const QString &text)
{
    static const std::pair<TextureChannel, QString> candidates[]
            = {{R, u"R"_s}, {G, u"G"_s}, {B, u"B"_s}};
    return textToEnum(text, candidates, A);
}

// baseColor holds either a colour or a texture reference, told apart by the leading '#': "#ff0000"
// is a colour and "wood" a texture. A colour word such as "red" would count as a texture, and an
// empty text is neither.
bool View3DMaterial::hasTexture() const
{
    return !baseColor.isEmpty() && !baseColor.startsWith(u'#');
}

// Depends on the content alone, so equal bytes give equal hashes. Images use the same digest.
QByteArray View3DModel::hash(const QByteArray &bytes)
{
    return sha256(bytes);
}

QByteArray View3DImage::hash(const QByteArray &bytes)
{
    return sha256(bytes);
}

// Missing keys give an empty name, no mipmaps and the filter None. An empty image hash passes here
// but is refused by View3DBundle::fromManifest.
View3DTexture View3DTexture::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    View3DTexture texture;
    texture.name = map.value(u"name"_s).toString();
    texture.generateMipmaps = map.value(u"generateMipmaps"_s).toBool();
    texture.mipFilter = mipFilterFromString(map.value(u"mipFilter"_s).toString());
    texture.imageHash = map.value(u"imageHash"_s).toString().toLatin1();
    return texture;
}

// Touches a field only when its key is present, so the defaults set by View3DMaterial itself
// survive a sparse manifest. The key texts match the field names.
View3DMaterial View3DMaterial::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    View3DMaterial material;
    material.name = map.value(u"name"_s).toString();

    const auto readText = [&map](const QString &key, QString &field) {
        const auto it = map.constFind(key);
        if (it != map.cend())
            field = it->toString();
    };
    const auto readNumber = [&map](const QString &key, double &field) {
        const auto it = map.constFind(key);
        if (it != map.cend())
            field = it->toDouble();
    };

    readText(u"baseColor"_s, material.baseColor);
    // Numbers are stored as given, without limiting them to a range, here and in the lines below.
    readNumber(u"roughness"_s, material.roughness);
    readText(u"roughnessMap"_s, material.roughnessMap);
    // A missing key keeps the material's own default, while an unknown text sets BackFaceCulling.
    // Alpha mode below works the same way with Default.
    if (const auto it = map.constFind(u"cullMode"_s); it != map.cend())
        material.cullMode = cullModeFromString(it->toString());
    if (const auto it = map.constFind(u"alphaMode"_s); it != map.cend())
        material.alphaMode = alphaModeFromString(it->toString());
    readNumber(u"metalness"_s, material.metalness);
    readText(u"metalnessMap"_s, material.metalnessMap);
    readNumber(u"indexOfRefraction"_s, material.indexOfRefraction);
    readNumber(u"normalStrength"_s, material.normalStrength);
    readText(u"normalMap"_s, material.normalMap);
    readNumber(u"specularAmount"_s, material.specularAmount);
    readNumber(u"specularTint"_s, material.specularTint);
    readText(u"specularMap"_s, material.specularMap);
    readNumber(u"clearcoatAmount"_s, material.clearcoatAmount);
    readNumber(u"clearcoatRoughnessAmount"_s, material.clearcoatRoughnessAmount);
    readText(u"clearcoatMap"_s, material.clearcoatMap);
    readNumber(u"thicknessFactor"_s, material.thicknessFactor);
    readText(u"thicknessMap"_s, material.thicknessMap);
    return material;
}

} // namespace Model
