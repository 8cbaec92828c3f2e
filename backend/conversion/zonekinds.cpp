// Texts of the zone enumerations as storage, the API and the legacy documents write them.
#include "model/zone.h"

#include <QMetaEnum>

#include <array>

using namespace Qt::StringLiterals;

namespace Model {

namespace {

const std::array<QString, 5> &shapeNames()
{
    static const std::array<QString, 5> names{u"rect"_s, u"tri"_s, u"dot"_s, u"none"_s, u"image"_s};
    return names;
}

const std::array<QString, 3> &textShapeNames()
{
    static const std::array<QString, 3> names{u"auto"_s, u"manual"_s, u"hidden"_s};
    return names;
}

} // namespace

QString zoneShapeToString(int shape)
{
    const auto &names = shapeNames();
    return shape >= 0 && size_t(shape) < names.size() ? names[size_t(shape)] : names[0];
}

ZoneShape zoneShapeFromString(const QString &text)
{
    const auto &names = shapeNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text)
            return ZoneShape(i);
    }
    return ZoneShape::Rect;
}

QString textShapeToString(int textShape)
{
    const auto &names = textShapeNames();
    return textShape >= 0 && size_t(textShape) < names.size() ? names[size_t(textShape)] : names[0];
}

ZoneTextShape textShapeFromString(const QString &text)
{
    const auto &names = textShapeNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text)
            return ZoneTextShape(i);
    }
    return ZoneTextShape::Auto;
}

QString ZoneAction::controlTypeToString(int type)
{
    const QMetaEnum meta = QMetaEnum::fromType<ControlType>();
    const char *key = meta.valueToKey(type);
    return QString::fromLatin1(key ? key : meta.valueToKey(ControlNone));
}

ZoneAction::ControlType ZoneAction::controlTypeFromString(const QString &text)
{
    // Exact names only: QMetaEnum would also take a scoped "ZoneAction::..." key.
    const QMetaEnum meta = QMetaEnum::fromType<ControlType>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (text == QLatin1StringView(meta.key(i)))
            return ControlType(meta.value(i));
    }
    return ControlNone;
}

} // namespace Model
