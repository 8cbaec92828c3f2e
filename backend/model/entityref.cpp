#include "model/entityref.h"

#include <array>

namespace Model {

namespace {

const std::array<QString, 6> &kindNames()
{
    static const std::array<QString, 6> names
            = {QStringLiteral("device"), QStringLiteral("zone"),      QStringLiteral("button"),
               QStringLiteral("part"),   QStringLiteral("indicator"), QStringLiteral("unknown")};
    return names;
}

} // namespace

QString EntityRef::kindToString(EntityKind kind)
{
    const auto index = static_cast<int32_t>(kind);
    if (index < 0 || index >= int32_t(kindNames().size()))
        return {};
    return kindNames()[index];
}

EntityKind EntityRef::kindFromString(const QString &text)
{
    const auto &names = kindNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text)
            return static_cast<EntityKind>(i);
    }
    // Empty and unmatched texts read as the first kind.
    return EntityKind::Device;
}

} // namespace Model
