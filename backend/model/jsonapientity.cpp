#include "jsonapientity.h"
#include "jsonapilist_p.h"

#include <QVariantList>

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

const QString typeKey = u"type"_s;
const QString idKey = u"id"_s;
const QString attributesKey = u"attributes"_s;
const QString relationshipsKey = u"relationships"_s;
const QString dataKey = u"data"_s;
const QString metaKey = u"meta"_s;

} // namespace

bool detail::isList(const QVariant &value)
{
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QString>() || type == QMetaType::fromType<QByteArray>())
        return false;
    return QMetaType::canConvert(type, QMetaType::fromType<QVariantList>());
}

Entity::Entity(const QString &type, const QString &id)
    : type(type)
    , id(id)
{ }

Entity Entity::fromVariant(const QVariant &value)
{
    Entity entity;
    if (!value.isValid())
        return entity;
    const QVariantMap map = value.toMap();
    entity.type = map.value(typeKey).toString();
    entity.id = map.value(idKey).toString();
    entity.attributes = map.value(attributesKey).toMap();
    const auto relationships = map.constFind(relationshipsKey);
    if (relationships != map.cend()) {
        entity.relationships = relationshipsFromVariant(*relationships);
        entity.sentRelationships = *relationships;
    }
    return entity;
}

bool Entity::operator==(const Entity &other) const
{
    return type == other.type && id == other.id && attributes == other.attributes
           && relationships == other.relationships;
}

QVariant Entity::toVariant() const
{
    QVariantMap map;
    map.insert(typeKey, type);
    map.insert(idKey, id);
    if (!attributes.isEmpty())
        map.insert(attributesKey, attributes);
    if (!relationships.isEmpty())
        map.insert(relationshipsKey, relationshipsToVariant());
    return map;
}

void Entity::setAttribute(const QString &key, const QVariant &value)
{
    attributes.insert(key, value);
}

std::vector<ResourceIdentifier> Entity::relationship(const QString &name) const
{
    return relationships.value(name);
}

void Entity::addRelationship(const QString &name, const QString &type, const QString &id,
                             const QVariantMap &meta)
{
    relationships[name].push_back(
            ResourceIdentifier{type, id, meta.isEmpty() ? QVariant() : QVariant(meta)});
}

void Entity::setToManyRelationship(const QString &type, const QString &id, const QVariantMap &meta)
{
    addRelationship(type + u's', type, id, meta);
}

Entity::Relationships Entity::relationshipsFromVariant(const QVariant &value)
{
    QVariantMap object = value.toMap();
    if (object.contains(relationshipsKey))
        object = object.value(relationshipsKey).toMap();

    Relationships result;
    for (auto it = object.cbegin(); it != object.cend(); ++it) {
        const QVariantMap relationship = it.value().toMap();
        const auto data = relationship.constFind(dataKey);
        if (data == relationship.cend())
            continue;
        const QVariantList members = detail::isList(*data) ? data->toList() : QVariantList();
        std::vector<ResourceIdentifier> identifiers;
        identifiers.reserve(members.size());
        for (const QVariant &member : members) {
            const QVariantMap map = member.toMap();
            const auto meta = map.constFind(metaKey);
            identifiers.push_back(ResourceIdentifier{map.value(typeKey).toString(),
                                                     map.value(idKey).toString(),
                                                     meta == map.cend() ? QVariant() : *meta});
        }
        result.insert(it.key(), std::move(identifiers));
    }
    return result;
}

QVariant Entity::relationshipsToVariant() const
{
    QVariantMap object;
    for (auto it = relationships.cbegin(); it != relationships.cend(); ++it) {
        QVariantList members;
        members.reserve(qsizetype(it.value().size()));
        for (const ResourceIdentifier &identifier : it.value()) {
            QVariantMap member{{typeKey, identifier.type}, {idKey, identifier.id}};
            if (identifier.meta.isValid())
                member.insert(metaKey, identifier.meta);
            members.append(member);
        }
        object.insert(it.key(), QVariantMap{{dataKey, members}});
    }
    return object;
}

const Entity &Entity::placeholder()
{
    static const Entity entity(u"invalid"_s, u"invalid"_s);
    return entity;
}

} // namespace JsonAPI
