// Proxy names, press actions, and the readers of manifest items and whole bundles.
#include "model/view3dbundle.h"
#include "model/view3ditem.h"

using namespace Qt::StringLiterals;

namespace Model {

namespace {

// A list element or the value of a list key. Qt would turn a lone text into a
// one-element list; a manifest that gives a text where a list belongs has no list.
QVariantList listOf(const QVariant &value)
{
    // Real lists are converted directly. Other types pass only if Qt can convert them, with text
    // and byte arrays refused; everything else, including a missing key, gives an empty list that
    // the callers' loops simply skip.
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return value.toList();
    default:
        return value.canConvert<QVariantList>() && value.typeId() != QMetaType::QString
                               && value.typeId() != QMetaType::QByteArray
                       ? value.toList()
                       : QVariantList();
    }
}

// A missing or malformed uid becomes a null uid, without any error.
QUuid uidOf(const QVariant &value)
{
    return QUuid::fromString(value.toString());
}

// Reads the value of key, or the given default when the map lacks it.
QVariant valueOr(const QVariantMap &map, const QString &key, const QVariant &fallback)
{
    const auto it = map.constFind(key);
    return it != map.cend() ? *it : fallback;
}

} // namespace

QString View3DItem::proxyTypeToString(ProxyType type)
{
    // Without a default label the compiler can warn when an enumerator is added; ProxyNone and
    // values outside the enumeration end in the empty text below.
    switch (type) {
    case ProxyZone:
        return u"zone"_s;
    case ProxyButton:
        return u"button"_s;
    case ProxyNone:
        break;
    }
    return u""_s;
}

// Matches exactly, including case, so "Zone" reads as ProxyNone just like any unknown text.
View3DItem::ProxyType View3DItem::proxyTypeFromString(const QString &text)
{
    if (text == u"zone"_s)
        return ProxyZone;
    if (text == u"button"_s)
        return ProxyButton;
    return ProxyNone;
}

// A value that is not a map gives an action with an empty name and no parameters; it is still
// added to the item's list.
View3DItem::PressAction View3DItem::parametersFromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    return {map.value(u"name"_s).toString(), map.value(u"parameters"_s).toMap()};
}

QVariant View3DItem::parametersToVariant(const PressAction &action)
{
    return QVariantMap{{u"name"_s, action.name}, {u"parameters"_s, action.parameters}};
}

// Reads leniently and reports nothing; the file name check happens later, in fromManifest.
View3DItem View3DItem::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    View3DItem item;
    item.uid = uidOf(map.value(u"uid"_s));
    item.partUid = uidOf(map.value(u"partUid"_s));
    item.name = map.value(u"name"_s).toString();
    item.x = map.value(u"x"_s).toDouble();
    item.y = map.value(u"y"_s).toDouble();
    item.z = map.value(u"z"_s).toDouble();
    // Scale and opacity default to 1, because the 0 of a plain conversion would make the item
    // vanish. With rotationW at 1 and the other parts at 0, a missing rotation is the identity
    // quaternion.
    item.scaleX = valueOr(map, u"scaleX"_s, 1.0).toDouble();
    item.scaleY = valueOr(map, u"scaleY"_s, 1.0).toDouble();
    item.scaleZ = valueOr(map, u"scaleZ"_s, 1.0).toDouble();
    item.rotationW = valueOr(map, u"rotationW"_s, 1.0).toDouble();
    item.rotationX = map.value(u"rotationX"_s).toDouble();
    item.rotationY = map.value(u"rotationY"_s).toDouble();
    item.rotationZ = map.value(u"rotationZ"_s).toDouble();
    item.opacity = valueOr(map, u"opacity"_s, 1.0f).toFloat();
    item.locked = map.value(u"locked"_s).toBool();
    item.modelHash = map.value(u"modelHash"_s).toString().toLatin1();
    // A lone text in place of the list gives no materials, as listOf refuses it.
    for (const QVariant &material : listOf(map.value(u"materials"_s)))
        item.materials.append(material.toString());
    item.proxyType = proxyTypeFromString(map.value(u"proxyType"_s).toString());
    item.proxyUid = uidOf(map.value(u"proxyUid"_s));
    item.useProxyColor = map.value(u"useProxyColor"_s).toBool();
    for (const QVariant &action : listOf(map.value(u"pressActions"_s)))
        item.pressActions.push_back(parametersFromVariant(action));
    return item;
}

// Keeps the manifest's order in all three lists and does not check that items refer to existing
// materials or textures.
View3DBundle View3DBundle::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    View3DBundle bundle;
    for (const QVariant &texture : listOf(map.value(u"textures"_s)))
        bundle.textures.push_back(View3DTexture::fromVariant(texture));
    for (const QVariant &material : listOf(map.value(u"materials"_s)))
        bundle.materials.push_back(View3DMaterial::fromVariant(material));
    for (const QVariant &item : listOf(map.value(u"items"_s)))
        bundle.items.push_back(View3DItem::fromVariant(item));
    return bundle;
}

// Accepts "chair.mesh" but refuses "a/b", "C:x", "..", the empty text and names with control
// characters below 0x20. Dots inside a name are allowed.
bool View3DBundle::isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return false;
    // ':' would name a drive or a stream on Windows.
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// Parses the whole manifest first and then checks the file names, items before textures, stopping
// at the first refusal. On success the error text is left untouched.
std::optional<View3DBundle> View3DBundle::fromManifest(const QVariant &value, QString *error)
{
    View3DBundle bundle = fromVariant(value);
    // The error pointer may be null. Returning nullopt lets each check refuse in a single return
    // statement.
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    for (const View3DItem &item : bundle.items) {
        const QString file = QString::fromLatin1(item.modelHash);
        // An item without a model hash is refused as well, since an empty name is not plain. The
        // two-argument arg replaces both markers in one pass, so a "%2" inside the item's name is
        // not expanded.
        if (!isPlainFileName(file))
            return refuse(
                    u"Item \"%1\" names the model file \"%2\", which is no plain file name"_s.arg(
                            item.name, file));
    }
    for (const View3DTexture &texture : bundle.textures) {
        const QString file = QString::fromLatin1(texture.imageHash);
        // Applies the same rule to textures, so each one has to name an image file.
        if (!isPlainFileName(file))
            return refuse(
                    u"Texture \"%1\" names the image file \"%2\", which is no plain file name"_s
                            .arg(texture.name, file));
    }
    return bundle;
}

} // namespace Model
