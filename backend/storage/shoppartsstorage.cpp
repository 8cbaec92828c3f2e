/*
 * Stores shop parts as rows of uid and name. Construction creates the table through the base
 * class, and every write first asks the base whether that upgrade succeeded; load has no such
 * check.
 */
#include "storage/shoppartsstorage.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// A null text would bind as NULL and fail the NOT NULL column; an empty name is a name.
QString textColumn(const QString &text)
{
    return text.isNull() ? u""_s : text;
}

} // namespace

ShopPartsStorage::ShopPartsStorage(DbManager *manager)
    : SqlStorageBase(manager, u"ShopParts"_s, 1)
{
    createOrUpgrade();
}

bool ShopPartsStorage::createOrUpgrade()
{
    return upgradeTables([this] {
        return m_client.exec(u"CREATE TABLE IF NOT EXISTS ShopParts (     "
                             "uid  BLOB PRIMARY KEY UNIQUE NOT NULL,   "
                             "name TEXT NOT NULL                     )"_s);
    });
}

std::vector<Model::ShopPart> ShopPartsStorage::load(bool *ok)
{
    std::vector<Model::ShopPart> parts;
    // The uid comes back from the same RFC 4122 bytes that add binds.
    const bool read = m_client.exec(u"SELECT uid, name  FROM ShopParts"_s, [&parts](QSqlQuery &q) {
        while (q.next()) {
            parts.emplace_back(QUuid::fromRfc4122(q.value(0).toByteArray()), q.value(1).toString());
        }
    });
    // Rows collected before a failure are dropped, so the caller gets the whole table or nothing.
    if (!read)
        parts.clear();
    if (ok)
        *ok = read;
    return parts;
}

bool ShopPartsStorage::add(const Model::ShopPart &part)
{
    if (refusesWrites())
        return false;
    return m_client.exec(u"INSERT INTO ShopParts (uid, name)VALUES (:uid, :name)             "_s,
                         {{u":uid"_s, part.uid.toRfc4122()}, {u":name"_s, textColumn(part.name)}});
}

bool ShopPartsStorage::change(const Model::ShopPart &part)
{
    if (refusesWrites())
        return false;
    // False also when no row has this uid. Setting the name a part already has still counts as an
    // affected row in SQLite.
    return execAffectingRows(
            u"UPDATE ShopParts       SET name = :name  WHERE uid == :uid  "_s,
            {{u":uid"_s, part.uid.toRfc4122()}, {u":name"_s, textColumn(part.name)}});
}

bool ShopPartsStorage::remove(const QUuid &uid)
{
    if (refusesWrites())
        return false;
    // As in change, an absent uid gives false.
    return execAffectingRows(u"DELETE              FROM ShopParts   WHERE uid == :uid"_s,
                             {{u":uid"_s, uid.toRfc4122()}});
}

bool ShopPartsStorage::clear()
{
    if (refusesWrites())
        return false;
    // Unlike remove, this reports only whether the statement ran, so clearing an empty table
    // succeeds.
    return m_client.exec(u"DELETE            FROM ShopParts"_s);
}
