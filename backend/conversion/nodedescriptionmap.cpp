// Declaration maps of node catalogue entries, as the "node_description" entities
// carry them.
#include "model/nodedescription.h"

#include "conversion/programversion.h"

#include <QVariantList>
#include <QVersionNumber>

namespace Model {

InputDeclaration InputDeclaration::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    std::vector<TypedValue::Type> acceptedTypes;
    const QVariantList types = map.value(QStringLiteral("acceptedTypes")).toList();
    acceptedTypes.reserve(types.size());
    for (const QVariant &type : types)
        acceptedTypes.push_back(TypedValue::typeFromString(type.toString()));
    return InputDeclaration(map.value(QStringLiteral("name")).toString(),
                            map.value(QStringLiteral("description")).toString(), acceptedTypes,
                            map.value(QStringLiteral("linkedProperty")).toString(),
                            TypedValue::fromVariant(map.value(QStringLiteral("defaultValue"))),
                            map.value(QStringLiteral("helpText")).toString());
}

QVariant InputDeclaration::toVariant() const
{
    QVariantList types;
    types.reserve(qsizetype(acceptedTypes.size()));
    for (TypedValue::Type type : acceptedTypes)
        types.append(TypedValue::typeToString(type));
    QVariantMap map;
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("description"), description);
    map.insert(QStringLiteral("helpText"), helpText);
    map.insert(QStringLiteral("acceptedTypes"), types);
    map.insert(QStringLiteral("linkedProperty"), linkedProperty);
    map.insert(QStringLiteral("defaultValue"), defaultValue.toVariant());
    return map;
}

PropertyDeclaration PropertyDeclaration::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    return PropertyDeclaration(map.value(QStringLiteral("name")).toString(),
                               map.value(QStringLiteral("description")).toString(),
                               TypedValue::fromVariant(map.value(QStringLiteral("defaultValue"))),
                               ValueLimits::fromVariant(map.value(QStringLiteral("valueLimits"))),
                               map.value(QStringLiteral("helpText")).toString());
}

QVariant PropertyDeclaration::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("description"), description);
    map.insert(QStringLiteral("helpText"), helpText);
    map.insert(QStringLiteral("defaultValue"), defaultValue.toVariant());
    map.insert(QStringLiteral("valueLimits"), valueLimits.toVariant(programVersion()));
    return map;
}

} // namespace Model
