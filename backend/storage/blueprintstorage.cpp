/*
 * Maps a blueprint, a graph of nodes with inputs, outputs and properties, onto five linked tables
 * and back. Construction creates or upgrades the tables, so that step comes before the other
 * queries. Writing goes top down, from add or change through insert to insertNode, inside a
 * transaction that the outermost method opens and finishes; the inner methods just report the
 * first failure. Reading follows the same path, with load handing each listed blueprint to
 * readNodes under one read-only transaction. Nodes refer to their blueprint by uid, while inputs,
 * outputs and properties refer to the integer row id of their node.
 */
#include "storage/blueprintstorage.h"
#include "storage/storagelogging.h"

#include <QSqlQuery>
#include <QVersionNumber>

using namespace Qt::StringLiterals;
using Model::ActionBlueprint;
using Model::NodeInstance;

namespace {

// The tables as create lays them out count as version 1 and the two upgrade steps lead to 2 and 3.
// Another step at the end of the list needs this number raised with it.
constexpr int storageVersion = 3;

// Limits are kept in the form this API version gets, whatever the running version is.
const QVersionNumber limitsVersion(5, 8, 0);

// A null text would bind as NULL and fail a NOT NULL column; empty is a value.
QString textColumn(const QString &text)
{
    return text.isNull() ? u""_s : text;
}

// Empty JSON (a void value) is stored as NULL rather than as an empty BLOB.
QVariant jsonColumn(const QVariant &value)
{
    const QByteArray json = variantToJson(value);
    return json.isEmpty() ? QVariant() : QVariant(json);
}

// A column that is NULL or does not hold exactly 16 bytes gives a null uid. connection_source may
// be NULL, so reading an input relies on this.
QUuid uidFromColumn(const QVariant &value)
{
    const QByteArray bytes = value.toByteArray();
    return bytes.size() == 16 ? QUuid::fromRfc4122(bytes) : QUuid();
}

// Pairs a node with its row id, which the three child tables use as node_id. The id is needed only
// while reading and is dropped once the node moves into its blueprint.
struct NodeRow
{
    qint64 id = 0;
    NodeInstance node;
};

} // namespace

BlueprintStorage::BlueprintStorage(DbManager *manager)
    : SqlStorageBase(manager, u"ActionBlueprints"_s, storageVersion)
{
    createOrUpgrade();
}

// Changes to existing files belong in an upgrade step, not in create: CREATE TABLE IF NOT EXISTS
// leaves a table that is already there as it is, so a column added only to the text below would
// never reach it.
bool BlueprintStorage::createOrUpgrade()
{
    // Parents come before the tables that refer to them. The ON DELETE CASCADE clauses form a
    // chain from blueprint to node to inputs, outputs and properties, on which remove and change
    // depend. SQLite follows them only on a connection that has foreign keys switched on.
    const auto create = [this] {
        return m_client.exec(u"CREATE TABLE IF NOT EXISTS ActionBlueprints ("
                             "  uid    BLOB PRIMARY KEY UNIQUE NOT NULL,"
                             "  name   TEXT NOT NULL,"
                             "  system BOOLEAN NOT NULL)"_s)
               && m_client.exec(u"CREATE TABLE IF NOT EXISTS NodeInstances ("
                                "  id            INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                                "  uid           BLOB NOT NULL,"
                                "  type          TEXT NOT NULL,"
                                "  x             REAL NOT NULL,"
                                "  y             REAL NOT NULL,"
                                "  blueprint_uid BLOB NOT NULL,"
                                "  FOREIGN KEY (blueprint_uid) REFERENCES ActionBlueprints(uid)"
                                "    ON DELETE CASCADE)"_s)
               && m_client.exec(u"CREATE TABLE IF NOT EXISTS NodeInputInstances ("
                                "  id                INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                                "  name              TEXT NOT NULL,"
                                "  connection_source BLOB,"
                                "  connection_output TEXT,"
                                "  node_id           INTEGER NOT NULL,"
                                "  FOREIGN KEY (node_id) REFERENCES NodeInstances(id)"
                                "    ON DELETE CASCADE)"_s)
               && m_client.exec(u"CREATE TABLE IF NOT EXISTS NodeOutputInstances ("
                                "  id      INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                                "  name    TEXT NOT NULL,"
                                "  node_id INTEGER NOT NULL,"
                                "  FOREIGN KEY (node_id) REFERENCES NodeInstances(id)"
                                "    ON DELETE CASCADE)"_s)
               && m_client.exec(u"CREATE TABLE IF NOT EXISTS NodePropertyInstances ("
                                "  id               INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                                "  name             TEXT NOT NULL,"
                                "  user_description TEXT NOT NULL,"
                                "  value            TEXT,"
                                "  value_limits     TEXT,"
                                "  exposed          BOOLEAN NOT NULL,"
                                "  global_name      TEXT NOT NULL,"
                                "  node_id          INTEGER NOT NULL,"
                                "  FOREIGN KEY (node_id) REFERENCES NodeInstances(id)"
                                "    ON DELETE CASCADE)"_s);
    };
    // SQLite accepts a new NOT NULL column only with a default that is not NULL, because the rows
    // already stored need a value for it. The create text lacks this column, so readNodes and
    // insertNode depend on this step having run.
    const auto addControl = [this] {
        return m_client.exec(u"ALTER TABLE NodePropertyInstances"
                             "  ADD COLUMN control TEXT NOT NULL DEFAULT ''"_s);
    };
    // The position in the list is the version a step starts from: updateEnumLimits takes 1 to 2,
    // addControl 2 to 3. Steps must not be reordered or removed, or files of a middle version
    // would get the wrong one.
    return upgradeTables(create, {[this] { return updateEnumLimits(); }, addControl});
}

// Older files kept the item names of an enum property inside its value; they belong
// in the limits, where the editors look for them.
bool BlueprintStorage::updateEnumLimits()
{
    // Two parallel lists: the limits at an index belong to the row id at the same index. If row 7
    // holds the names Low and High, 7 goes into ids and the limits built from those two names into
    // limits, so both must be appended together.
    QVariantList ids;
    QVariantList limits;
    const bool read = m_client.exec(
            u"SELECT id, value FROM NodePropertyInstances"_s, [&](QSqlQuery &query) {
                while (query.next()) {
                    const QVariantMap value = jsonToVariant(query.value(1).toByteArray()).toMap();
                    if (Model::TypedValue::fromVariant(value).type != Model::TypedValue::Enum)
                        continue;
                    const QStringList items
                            = value.value(u"value"_s).toMap().value(u"values"_s).toStringList();
                    // Without names there is nothing to move, and the row keeps the limits it has.
                    if (items.isEmpty())
                        continue;
                    ids.append(query.value(0));
                    limits.append(variantToJson(
                            Model::ValueLimits::fromEnumLimits(items).toVariant(limitsVersion)));
                }
            });
    if (!read)
        return false;
    // A table without such enum values, as in a new file, is a successful upgrade and needs no
    // batch.
    if (ids.isEmpty())
        return true;
    // Runs after the SELECT has been read to its end, so the table is not changed under an open
    // cursor. Only value_limits is written; the names stay in the value column as well.
    return m_client.execBatch(
            u"UPDATE NodePropertyInstances SET value_limits = :limits WHERE id == :id"_s,
            {{u":limits"_s, limits}, {u":id"_s, ids}});
}

std::vector<ActionBlueprint> BlueprintStorage::load(bool *ok)
{
    // Set first, so that the early return below reports a failure without further code.
    if (ok)
        *ok = false;
    std::vector<ActionBlueprint> read;
    // One transaction spans the list and the graph queries, so the nodes belong to the same state
    // of the database as the blueprints they are read for.
    DbManager::Transaction transaction(m_client, DbManager::Transaction::ReadOnly);

    const bool listed = m_client.exec(
            u"SELECT uid, name, system FROM ActionBlueprints"_s, [&read](QSqlQuery &query) {
                while (query.next()) {
                    ActionBlueprint blueprint(query.value(1).toString(),
                                              uidFromColumn(query.value(0)));
                    blueprint.system = query.value(2).toBool();
                    read.push_back(std::move(blueprint));
                }
            });
    if (!listed) {
        transaction.finish();
        return {};
    }

    std::vector<ActionBlueprint> blueprints;
    blueprints.reserve(read.size());
    // Turns false with the first blueprint left out and stays so. With three stored and one
    // unreadable, the caller gets two blueprints and false. In the last assignment finish() stands
    // left of the &&, so the transaction is ended even when this is already false.
    bool whole = true;
    for (ActionBlueprint &blueprint : read) {
        // After a failure the blueprint may hold the nodes read up to then, which is why it is
        // dropped here and not passed on.
        if (readNodes(blueprint)) {
            blueprints.push_back(std::move(blueprint));
        } else {
            whole = false;
            qCWarning(lcTarvikStorage).noquote()
                    << u"Blueprint %1 (%2) could not be read whole and is left out"_s.arg(
                               blueprint.uid.toString(), blueprint.name);
        }
    }
    // A left-out blueprint is still stored and still used by buttons, schedules and
    // panels: a caller that saved over the table would lose it for good.
    whole = transaction.finish() && whole;
    if (ok)
        *ok = whole;
    return blueprints;
}

// Appends the stored nodes to the given blueprint, whose uid must already be set. On false it may
// be filled in part, and the caller has to discard it. The queries name no order, so nodes and
// their parts come in the order SQLite returns them.
bool BlueprintStorage::readNodes(ActionBlueprint &blueprint)
{
    // The node rows are collected first, so their query is finished before the three queries for
    // each node begin.
    std::vector<NodeRow> rows;
    bool ok = m_client.exec(u"SELECT id, uid, type, x, y FROM NodeInstances"
                            "  WHERE blueprint_uid == :bp_uid"_s,
                            {{u":bp_uid"_s, blueprint.uid.toRfc4122()}}, [&rows](QSqlQuery &query) {
                                while (query.next()) {
                                    NodeRow row;
                                    row.id = query.value(0).toLongLong();
                                    row.node = NodeInstance(uidFromColumn(query.value(1)),
                                                            query.value(2).toString());
                                    row.node.x = query.value(3).toDouble();
                                    row.node.y = query.value(4).toDouble();
                                    rows.push_back(std::move(row));
                                }
                            });

    for (NodeRow &row : rows) {
        if (!ok)
            break;
        NodeInstance &node = row.node;
        // The same binding serves the three child queries. It carries the row id, not the uid of
        // the node.
        const QVariantMap id{{u":id"_s, row.id}};
        // The && chain stops at the first query that fails, and the check at the top of the loop
        // then skips the remaining nodes.
        ok = m_client.exec(u"SELECT name, connection_source, connection_output"
                           "  FROM NodeInputInstances WHERE node_id == :id"_s,
                           id,
                           [&node](QSqlQuery &query) {
                               while (query.next()) {
                                   Model::NodeInputInstance input(query.value(0).toString());
                                   input.connectionNode = uidFromColumn(query.value(1));
                                   input.connectionProperty = query.value(2).toString();
                                   node.inputs.push_back(std::move(input));
                               }
                           })
             && m_client.exec(u"SELECT name FROM NodeOutputInstances WHERE node_id == :id"_s, id,
                              [&node](QSqlQuery &query) {
                                  while (query.next())
                                      node.outputs.emplace_back(query.value(0).toString());
                              })
             && m_client.exec(
                     u"SELECT name, user_description, value, value_limits, exposed, global_name,"
                     "       control"
                     "  FROM NodePropertyInstances WHERE node_id == :id"_s,
                     id, [&node](QSqlQuery &query) {
                         while (query.next()) {
                             Model::NodePropertyInstance property(node.uid,
                                                                  query.value(0).toString());
                             property.userDescription = query.value(1).toString();
                             // Value and limits may be NULL, as jsonColumn writes them for empty
                             // JSON; toByteArray() then hands on an empty array.
                             property.value = Model::TypedValue::fromPlainVariant(
                                     jsonToVariant(query.value(2).toByteArray()));
                             property.valueLimits = Model::ValueLimits::fromVariant(
                                     jsonToVariant(query.value(3).toByteArray()));
                             property.exposed = query.value(4).toBool();
                             property.globalName = query.value(5).toString();
                             property.control = Model::PropertyManualControl::controlTypeFromString(
                                     query.value(6).toString());
                             node.properties.push_back(std::move(property));
                         }
                     });
        // A node joins the blueprint only with its inputs, outputs and properties all read.
        if (ok)
            blueprint.nodes.push_back(std::move(node));
    }
    return ok;
}

bool BlueprintStorage::add(const ActionBlueprint &blueprint)
{
    if (refusesWrites())
        return false;
    if (blueprint.system) {
        qCWarning(lcTarvikStorage).noquote()
                << u"Built-in blueprint %1 is not stored"_s.arg(blueprint.uid.toString());
        return false;
    }
    // A uid that is already stored fails on the primary key in the first statement of insert,
    // before any node is written. The outcome reported is that of finish().
    DbManager::Transaction transaction(m_client);
    insert(blueprint);
    return transaction.finish();
}

bool BlueprintStorage::change(const ActionBlueprint &blueprint)
{
    if (refusesWrites())
        return false;
    if (blueprint.system) {
        qCWarning(lcTarvikStorage).noquote()
                << u"Built-in blueprint %1 is not stored"_s.arg(blueprint.uid.toString());
        return false;
    }
    // Delete and insert share this transaction because the old graph is gone before the new one is
    // written. The nodes are inserted anew and get their row ids from SQLite again, so a row id
    // must not be kept as a lasting name for a node.
    DbManager::Transaction transaction(m_client);
    // A blueprint that is not stored is not added by a change.
    const bool found = remove(blueprint.uid);
    // For an unknown uid nothing is inserted, the transaction is still finished, and the result is
    // false.
    if (found)
        insert(blueprint);
    return transaction.finish() && found;
}

// Opens no transaction of its own, so change can call it inside the one it holds.
bool BlueprintStorage::remove(const QUuid &uid)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(u"DELETE FROM ActionBlueprints WHERE uid == :uid"_s,
                             {{u":uid"_s, uid.toRfc4122()}});
}

// Must run inside a transaction of the caller. It stops at the first failure and leaves the rows
// written so far for that transaction to deal with. The blueprint row goes first, since the node
// rows refer to its uid. Both callers turn built-in blueprints away, so system is stored as false.
bool BlueprintStorage::insert(const ActionBlueprint &blueprint)
{
    if (!m_client.exec(u"INSERT INTO ActionBlueprints (uid, name, system)"
                       "  VALUES (:uid, :name, :system)"_s,
                       {{u":uid"_s, blueprint.uid.toRfc4122()},
                        {u":name"_s, textColumn(blueprint.name)},
                        {u":system"_s, blueprint.system}}))
        return false;
    for (const NodeInstance &node : blueprint.nodes) {
        if (!insertNode(node, blueprint.uid))
            return false;
    }
    return true;
}

bool BlueprintStorage::insertNode(const NodeInstance &node, const QUuid &blueprintUid)
{
    // Takes the row id SQLite assigns to the node. If that is 42, the input, output and property
    // rows below are written with node_id 42, so the node has to be inserted before them.
    qint64 nodeId = -1;
    const bool inserted = m_client.exec(
            u"INSERT INTO NodeInstances (uid, type, x, y, blueprint_uid)"
            "  VALUES (:uid, :type, :x, :y, :blueprint_uid)"_s,
            {{u":uid"_s, node.uid.toRfc4122()},
             {u":type"_s, textColumn(node.type)},
             {u":x"_s, node.x},
             {u":y"_s, node.y},
             {u":blueprint_uid"_s, blueprintUid.toRfc4122()}},
            [&nodeId](QSqlQuery &query) { nodeId = query.lastInsertId().toLongLong(); });
    if (!inserted)
        return false;

    // No foreign key ties connection_source to a node, so an input may name one that is inserted
    // later and the nodes can be written in any order. connection_output allows NULL, hence no
    // textColumn for it.
    for (const Model::NodeInputInstance &input : node.inputs) {
        // An unconnected input keeps sixteen zero bytes, as every stored file has it.
        if (!m_client.exec(u"INSERT INTO NodeInputInstances"
                           "  (name, connection_source, connection_output, node_id)"
                           "  VALUES (:name, :source, :output, :node_id)"_s,
                           {{u":name"_s, textColumn(input.name)},
                            {u":source"_s, input.connectionNode.toRfc4122()},
                            {u":output"_s, input.connectionProperty},
                            {u":node_id"_s, nodeId}}))
            return false;
    }
    for (const Model::NodeOutputInstance &output : node.outputs) {
        if (!m_client.exec(u"INSERT INTO NodeOutputInstances (name, node_id)"
                           "  VALUES (:name, :node_id)"_s,
                           {{u":name"_s, textColumn(output.name)}, {u":node_id"_s, nodeId}}))
            return false;
    }
    // The limits use the same fixed version as updateEnumLimits, so upgraded and newly saved rows
    // share one form. Columns are named in the statement, so control may stand last here although
    // readNodes selects it in another order.
    for (const Model::NodePropertyInstance &property : node.properties) {
        if (!m_client.exec(
                    u"INSERT INTO NodePropertyInstances"
                    "  (name, user_description, value, value_limits, exposed, global_name,"
                    "   node_id, control)"
                    "  VALUES (:name, :desc, :value, :limits, :exposed, :global_name, :node_id,"
                    "          :control)"_s,
                    {{u":name"_s, textColumn(property.name)},
                     {u":desc"_s, textColumn(property.userDescription)},
                     {u":value"_s, jsonColumn(property.value.toVariant())},
                     {u":limits"_s, jsonColumn(property.valueLimits.toVariant(limitsVersion))},
                     {u":exposed"_s, property.exposed},
                     {u":global_name"_s, textColumn(property.globalName)},
                     {u":node_id"_s, nodeId},
                     {u":control"_s,
                      Model::PropertyManualControl::controlTypeToString(property.control)}}))
            return false;
    }
    return true;
}
