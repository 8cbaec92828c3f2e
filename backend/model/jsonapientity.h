// Resource object of every request, reply and published update: a type, an id,
// attributes and named lists of links to other resources. Plain value, usable on any thread.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace JsonAPI {

// One member of a relationship; `meta` is invalid when the link carries no extra data.
struct ResourceIdentifier
{
    QString type;
    QString id;
    QVariant meta;

    bool operator==(const ResourceIdentifier &other) const = default;
};

class Entity
{
public:
    using Relationships = QHash<QString, std::vector<ResourceIdentifier>>;

    Entity() = default;
    Entity(const QString &type, const QString &id);

    // Never fails: malformed input reads as empty values (a relationship whose members are
    // not a list as no members); what was sent under "relationships" is kept as it came.
    static Entity fromVariant(const QVariant &value);
    QVariant toVariant() const;
    operator QVariant() const { return toVariant(); }

    void setAttribute(const QString &key, const QVariant &value);
    // The attribute converted to T by the standard variant conversion (a value that does
    // not convert gives T's zero value), or defaultValue when there is no such key; a
    // JSON null counts as present.
    template<typename T>
    T attribute(const QString &key, const T &defaultValue = T()) const
    {
        const auto found = attributes.constFind(key);
        return found == attributes.cend() ? defaultValue : found->template value<T>();
    }

    std::vector<ResourceIdentifier> relationship(const QString &name) const;
    // Creates the relationship on first use; an empty meta is not written.
    void addRelationship(const QString &name, const QString &type, const QString &id,
                         const QVariantMap &meta = {});
    void appendToRelationship(const QString &name, const QString &type, const QString &id,
                              const QVariantMap &meta = {})
    {
        addRelationship(name, type, id, meta);
    }
    // Appends to the list named after the type in plural ("zone" -> "zones").
    void setToManyRelationship(const QString &type, const QString &id,
                               const QVariantMap &meta = {});

    // Accepts a whole entity map as well as its "relationships" object.
    static Relationships relationshipsFromVariant(const QVariant &value);
    QVariant relationshipsToVariant() const;

    // Type and id "invalid": what accessors hand out when a document holds no entity.
    static const Entity &placeholder();

    // The entity's value: what was sent under "relationships" is no part of it.
    bool operator==(const Entity &other) const;

    QString type;
    QString id;
    QVariantMap attributes;
    Relationships relationships;
    // The document's "relationships" member as it came, for the reader of a client's change,
    // which refuses what `relationships` reads as none or as fewer members; invalid for an
    // entity read without one or made here. A relationship added since is not in it.
    QVariant sentRelationships;
};

} // namespace JsonAPI
