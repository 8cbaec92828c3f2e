/*
 * Shows one action blueprint to QML as a flat list of nodes and carries edits back into it. Row i
 * of m_rows holds the texts, fields and counters drawn for m_blueprint.nodes[i], so both vectors
 * must grow, shrink and be replaced together. Rows are built from the node and its catalogue
 * description; wires are stored in the node inputs, and the counters and m_connections are derived
 * from them. A whole blueprint enters through a model reset, while takeRecord() applies a merged
 * record row by row. Values still being typed live apart in m_typed.
 */
#include "models/actionblueprintlistmodel.h"

#include "communicator/clientcontext.h"
#include "models/actionslistmodel.h"
#include "models/blueprintclipboard.h"
#include "models/uidkeyabstractlistmodel.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QUuid>

#include <optional>
#include <utility>

// Without an actions model the constructor stops early: the catalogue is not filled, and rows get
// neither names nor fields.
ActionBlueprintListModel::ActionBlueprintListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_devices(ClientContext::devicesModel())
    , m_actions(ClientContext::actionsModel())
    , m_zones(ClientContext::zonesModel())
    , m_shopParts(ClientContext::shopPartsModel())
    , m_buttons(ClientContext::buttonsModel())
{
    if (!m_actions)
        return;
    QMutexLocker locker(&m_catalogueMutex);
    m_availableNodes = m_actions->availableNodes();
    connect(m_actions.data(), &ActionsListModel::availableNodesChanged, this,
            &ActionBlueprintListModel::onAvailableNodesChanged);
}

ActionBlueprintListModel::~ActionBlueprintListModel() = default;

int ActionBlueprintListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ActionBlueprintListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isRow(index.row()))
        return {};
    return roleData(m_rows[size_t(index.row())], m_blueprint.nodes[size_t(index.row())], role);
}

QVariant ActionBlueprintListModel::roleData(const NodeRow &row, const Model::NodeInstance &node,
                                            int role) const
{
    // Type and position come from the node itself, the rest from the row built for it. Taking both
    // as arguments, not a row number, lets changedRoles() ask about a row that is not in the model
    // yet.
    switch (role) {
    case UidRole:
        return row.uid;
    case NameRole:
        return row.name;
    case HelpTextRole:
        return row.helpText;
    case CategoryRole:
        return row.category;
    case TypeRole:
        return node.type;
    case XRole:
        return node.x;
    case YRole:
        return node.y;
    case FieldsRole: {
        QVariantList fields;
        for (const NodeField &field : row.fields)
            fields.append(fieldToMap(field));
        return fields;
    }
    case FieldValuesRole: {
        QVariantList values;
        for (const NodeFieldValue &value : row.values)
            values.append(fieldValueToMap(value));
        return values;
    }
    case ConnectedInputsRole:
        return countersToMap(row.connectedInputs);
    case ConnectedOutputsRole:
        return countersToMap(row.connectedOutputs);
    default:
        return {};
    }
}

QList<int> ActionBlueprintListModel::changedRoles(const NodeRow &before,
                                                  const Model::NodeInstance &beforeNode,
                                                  const NodeRow &after,
                                                  const Model::NodeInstance &afterNode) const
{
    QList<int> roles;
    // Compares what QML would see, role by role. The roles from UidRole to ConnectedOutputsRole
    // must be consecutive numbers; one outside that range would not be reported as changed.
    for (int role = UidRole; role <= ConnectedOutputsRole; ++role) {
        if (roleData(before, beforeNode, role) != roleData(after, afterNode, role))
            roles.append(role);
    }
    return roles;
}

void ActionBlueprintListModel::replaceRow(int row, NodeRow next, const Model::NodeInstance &node)
{
    // The wire counts are the connections' to keep: a row built anew has none.
    next.connectedInputs = m_rows[size_t(row)].connectedInputs;
    next.connectedOutputs = m_rows[size_t(row)].connectedOutputs;
    // Compared before the assignments below overwrite the old state. The node is stored even when
    // no role differs, since it also holds things no role shows, such as the source of a wire.
    const QList<int> roles
            = changedRoles(m_rows[size_t(row)], m_blueprint.nodes[size_t(row)], next, node);
    m_blueprint.nodes[size_t(row)] = node;
    m_rows[size_t(row)] = std::move(next);
    // Only what changed: a tile whose fields are announced makes its editors anew, and an
    // editor being typed into would lose its text.
    if (!roles.isEmpty())
        emit dataChanged(index(row), index(row), roles);
}

QHash<int, QByteArray> ActionBlueprintListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
            {UidRole, "uid"},
            {NameRole, "name"},
            {HelpTextRole, "helpText"},
            {CategoryRole, "category"},
            {TypeRole, "type"},
            {XRole, "x"},
            {YRole, "y"},
            {FieldsRole, "fields"},
            {FieldValuesRole, "fieldValues"},
            {ConnectedInputsRole, "connectedInputs"},
            {ConnectedOutputsRole, "connectedOutputs"},
    };
    return names;
}

QVariant ActionBlueprintListModel::blueprint() const
{
    // Without an order set by orderLike() the nodes leave in row order. Otherwise a copy is filled
    // by savedOrder(), and neither the rows nor m_blueprint move.
    if (m_order.empty())
        return m_blueprint.toVariant();
    Model::ActionBlueprint ordered = m_blueprint;
    ordered.nodes.clear();
    for (const size_t row : savedOrder())
        ordered.nodes.push_back(m_blueprint.nodes[row]);
    return ordered.toVariant();
}

// Yields every row exactly once: first those named in m_order, then the rest in row order. With
// rows A, B, C and the order C, X, A, the unknown X is skipped, C gives 2, A gives 0, and the
// second loop adds 1, so the result is 2, 0, 1.
std::vector<size_t> ActionBlueprintListModel::savedOrder() const
{
    std::vector<size_t> rows;
    rows.reserve(m_blueprint.nodes.size());
    std::vector<bool> placed(m_blueprint.nodes.size(), false);
    for (const QUuid &uid : m_order) {
        const int row = rowOfUid(uid);
        // The placed flag keeps a uid that is listed twice from saving its node twice.
        if (row >= 0 && !placed[size_t(row)]) {
            rows.push_back(size_t(row));
            placed[size_t(row)] = true;
        }
    }
    for (size_t row = 0; row < m_blueprint.nodes.size(); ++row) {
        if (!placed[row])
            rows.push_back(row);
    }
    return rows;
}

void ActionBlueprintListModel::setBlueprint(const QVariant &blueprint)
{
    applyBlueprint(Model::ActionBlueprint::fromVariant(blueprint));
}

// Typed values, the saved order and the modified flag all belonged to the blueprint shown before,
// so they go together with it.
void ActionBlueprintListModel::applyBlueprint(const Model::ActionBlueprint &blueprint)
{
    beginResetModel();
    m_blueprint = blueprint;
    // Every tile is made anew, without what was typed into it.
    m_typed.clear();
    m_rows = buildRows(m_blueprint);
    m_order.clear();
    endResetModel();
    emit blueprintChanged();
    emit nameChanged();
    if (m_modified) {
        m_modified = false;
        emit modifiedChanged();
    }
    // buildRows() leaves the counters empty. They are filled after the reset has ended, because
    // this call announces changes to rows the views must already know.
    refreshConnections();
}

void ActionBlueprintListModel::onAvailableNodesChanged(
        const std::vector<Model::NodeDescription> &nodes)
{
    {
        // Only the copy is guarded: the reset below calls into QML, which may read back.
        QMutexLocker locker(&m_catalogueMutex);
        m_availableNodes = nodes;
    }
    // The node types' texts change, never the blueprint: its edits stay, and so does
    // `modified`.
    rebuildRows();
}

void ActionBlueprintListModel::rebuildRows()
{
    // The catalogue comes again with every blueprint saved anywhere, as a rule the same for
    // the node types of this one: a row is announced only where its texts or fields changed,
    // so that no tile is made anew and none loses what is being typed into it, nor an open
    // dialog the field it edits. The wires stay: they do not depend on the catalogue.
    for (int row = 0; row < rowCount(); ++row) {
        const Model::NodeInstance node = m_blueprint.nodes[size_t(row)];
        replaceRow(row, buildRow(node), node);
    }
}

void ActionBlueprintListModel::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged();
}

// ---------------------------------------------------------------------------------------
// The merge with another station's save

namespace {

const QChar linkSeparator = u'|';

// A value given for a property (a field's, typed or confirmed), as the node holds it: of the
// property's declared type.
Model::TypedValue declaredValue(const QVariant &value, Model::TypedValue::Type type)
{
    Model::TypedValue converted;
    converted.type = type;
    // With the declared type on both sides, callers can compare the result with a stored value by
    // ==.
    converted.payload = Model::TypedValue::fromPlainVariant(value).convertedPayload(type);
    return converted;
}

// Record keys and paths are compared as strings, so each uid has to go through this one form; the
// same uid without braces would count as another node.
QString uidText(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces);
}

// These four keys are shared by mergeRecord(), which writes them, and by takeRecord(),
// propertyPath() and fieldLabel(), which read them or build paths from them. All have to agree on
// them.
const QString &nameKey()
{
    static const QString key = QStringLiteral("name");
    return key;
}

const QString &nodesKey()
{
    static const QString key = QStringLiteral("nodes");
    return key;
}

const QString &linksKey()
{
    static const QString key = QStringLiteral("links");
    return key;
}

const QString &propertiesKey()
{
    static const QString key = QStringLiteral("properties");
    return key;
}

// "{node uid}|name" split at its first separator: a uid holds none.
std::pair<QUuid, QString> splitEnd(const QString &end)
{
    // For "{u}|a|b" the name is "a|b", so a name may itself hold the separator. Without a
    // separator the result is a null uid and an empty name.
    const qsizetype at = end.indexOf(linkSeparator);
    if (at < 0)
        return {};
    return {QUuid::fromString(end.left(at)), end.mid(at + 1)};
}

} // namespace

// Turns the blueprint into maps keyed by uid and name, so that two versions can be compared entry
// by entry whatever the order of their nodes. That order is lost here, which is why takeRecord()
// has to rebuild it.
QVariantMap ActionBlueprintListModel::mergeRecord(const Model::ActionBlueprint &blueprint)
{
    QVariantMap nodes;
    QVariantMap links;
    for (const Model::NodeInstance &node : blueprint.nodes) {
        const QString uid = uidText(node.uid);
        QVariantMap properties;
        // The stored form is a list of property maps. Keyed by name, one property can change
        // without touching its neighbours.
        const QVariantList stored = node.toVariant().toMap().value(propertiesKey()).toList();
        for (const QVariant &property : stored) {
            const QVariantMap map = property.toMap();
            properties.insert(map.value(nameKey()).toString(), map);
        }
        nodes.insert(uid, QVariantMap{{QStringLiteral("type"), node.type},
                                      {QStringLiteral("x"), node.x},
                                      {QStringLiteral("y"), node.y},
                                      {propertiesKey(), properties}});
        for (const Model::NodeInputInstance &input : node.inputs) {
            if (input.isConnected()) {
                // Keyed by the input, because an input holds at most one wire while an output may
                // feed several. Output "out" of node A wired to input "in" of node B gives the key
                // "{B}|in" with the value "{A}|out"; an unconnected input has no entry.
                links.insert(uid + linkSeparator + input.name,
                             uidText(input.connectionNode) + linkSeparator
                                     + input.connectionProperty);
            }
        }
    }
    return {{nameKey(), blueprint.name}, {nodesKey(), nodes}, {linksKey(), links}};
}

QVariantMap ActionBlueprintListModel::recordOf(const QVariant &blueprint) const
{
    return mergeRecord(Model::ActionBlueprint::fromVariant(blueprint));
}

void ActionBlueprintListModel::setTyped(const QString &node, const QString &property,
                                        const QVariant &value)
{
    const QUuid uid = QUuid::fromString(node);
    if (uid.isNull() || property.isEmpty())
        return;
    // A null or invalid value means that nothing is typed any more, and takes the entry away
    // below.
    if (value.isValid() && !value.isNull()) {
        m_typed[uid].insert(property, value);
        return;
    }
    const auto typed = m_typed.find(uid);
    if (typed == m_typed.end())
        return;
    // The last property takes the node's entry with it, so m_typed keeps no empty maps.
    typed->remove(property);
    if (typed->isEmpty())
        m_typed.erase(typed);
}

// Gives the typed value in the type its field declares. The result is empty when nothing is typed,
// when the node has no row, or when its row has no such field; an entry can outlive its node, so
// callers must expect that.
std::optional<Model::TypedValue> ActionBlueprintListModel::typedValue(const QUuid &node,
                                                                      const QString &property) const
{
    const auto typed = m_typed.constFind(node);
    if (typed == m_typed.cend() || !typed->contains(property))
        return std::nullopt;
    const int row = rowOfUid(node);
    if (row < 0)
        return std::nullopt;
    for (const NodeFieldValue &value : m_rows[size_t(row)].values) {
        if (value.name == property)
            return declaredValue(typed->value(property), value.definition.type);
    }
    return std::nullopt;
}

QVariantMap ActionBlueprintListModel::editingRecord() const
{
    // A copy: the record shows typed values as if they were confirmed, while m_blueprint and the
    // modified flag stay as they are.
    Model::ActionBlueprint shown = m_blueprint;
    for (auto node = m_typed.cbegin(); node != m_typed.cend(); ++node) {
        for (auto it = node->cbegin(); it != node->cend(); ++it) {
            const std::optional<Model::TypedValue> value = typedValue(node.key(), it.key());
            Model::NodePropertyInstance *property
                    = value ? shown.findNodeProperty(node.key(), it.key()) : nullptr;
            if (property)
                property->value = *value;
        }
    }
    return mergeRecord(shown);
}

QString ActionBlueprintListModel::propertyPath(const QString &node, const QString &property)
{
    // Gives for example "nodes.{uid}.properties.delay". Parsing the uid and writing it again
    // brings it to the braced form of the record's keys.
    return QStringList{nodesKey(), uidText(QUuid::fromString(node)), propertiesKey(), property}.join(u'.');
}

// Makes the model show a merged record. The complete next blueprint is built aside first; then the
// rows follow in three steps: nodes gone are removed, those kept are updated, new ones are
// appended. There is no reset, so tiles of unchanged nodes stay alive. With A, B, C shown and A,
// C, D in the record, the order is A, C, D: row 1 is removed, rows 0 and 1 are compared, and D is
// inserted as row 2. Returns the labels of wires that could not be kept.
QStringList ActionBlueprintListModel::takeRecord(const QVariantMap &record)
{
    const QVariantMap nodes = record.value(nodesKey()).toMap();
    // The nodes shown stay in their order; those new here follow in the record's.
    QStringList order;
    for (const Model::NodeInstance &node : m_blueprint.nodes) {
        const QString uid = uidText(node.uid);
        if (nodes.contains(uid))
            order.append(uid);
    }
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        if (!order.contains(it.key()))
            order.append(it.key());
    }
    Model::ActionBlueprint next(record.value(nameKey()).toString(), m_blueprint.uid);
    // The record carries neither the uid nor `system`, so both come from the blueprint shown.
    next.system = m_blueprint.system;
    for (const QString &uid : std::as_const(order)) {
        const QVariantMap fields = nodes.value(uid).toMap();
        const QVariantMap properties = fields.value(propertiesKey()).toMap();
        const std::optional<Model::NodeInstance> shown
                = m_blueprint.findNodeCopy(QUuid::fromString(uid));
        // The properties in the order the node holds them, the new ones after them.
        QStringList names;
        if (shown) {
            for (const Model::NodePropertyInstance &property : shown->properties) {
                if (properties.contains(property.name))
                    names.append(property.name);
            }
        }
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            if (!names.contains(it.key()))
                names.append(it.key());
        }
        QVariantList propertyList;
        for (const QString &name : std::as_const(names))
            propertyList.append(properties.value(name));
        // The record has the uid as a key and the properties as a map; fromVariant() is given the
        // uid as a field and the properties as a list.
        QVariantMap nodeMap = fields;
        nodeMap.insert(QStringLiteral("uid"), uid);
        nodeMap.insert(propertiesKey(), propertyList);
        Model::NodeInstance node = Model::NodeInstance::fromVariant(nodeMap);
        if (shown) {
            for (Model::NodePropertyInstance &property : node.properties) {
                const std::optional<Model::TypedValue> typed = typedValue(node.uid, property.name);
                const std::optional<Model::NodePropertyInstance> held
                        = typed ? shown->findProperty(property.name) : std::nullopt;
                // editingRecord() puts typed values into its record, so a merge can bring them
                // back here. A value equal to the typed one is not taken as confirmed: with 10
                // held and 25 typed, the node keeps 10 and the 25 stays in m_typed.
                if (held && property.value == *typed)
                    property.value = held->value;
            }
            // The ports are names only; their wires come from the links.
            node.inputs = shown->inputs;
            node.outputs = shown->outputs;
            // Every wire is cut first, so that a link missing from the record ends up disconnected
            // and is not left over from the node shown.
            for (Model::NodeInputInstance &input : node.inputs) {
                input.connectionNode = QUuid();
                input.connectionProperty.clear();
            }
        }
        next.nodes.push_back(std::move(node));
    }
    // Links wait until all nodes are in `next`, since a source may come later in the order than
    // its destination.
    const QVariantMap links = record.value(linksKey()).toMap();
    QStringList dropped;
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        const auto [destination, input] = splitEnd(it.key());
        const auto [source, output] = splitEnd(it.value().toString());
        // Both ends must exist in the merged result; a wire that has lost one of its nodes is left
        // out and reported to the caller.
        if (next.findNode(destination) && next.findNode(source)) {
            next.setNodeInputConnection(source, output, destination, input);
            continue;
        }
        // Named while the nodes gone are still rows here, so that the words name them.
        dropped.append(fieldLabel(linksKey() + u'.' + it.key()));
    }

    // Rows of nodes gone, last first; what is left is the head of the next order.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (next.findNode(m_rows[size_t(row)].uid))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_blueprint.nodes.erase(m_blueprint.nodes.begin() + row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }
    for (int row = 0; row < rowCount(); ++row) {
        const Model::NodeInstance &node = next.nodes[size_t(row)];
        if (node.toVariant() == m_blueprint.nodes[size_t(row)].toVariant())
            continue;
        replaceRow(row, buildRow(node), node);
    }
    if (next.nodes.size() > m_rows.size()) {
        const int first = rowCount();
        // Qt takes the first and last row inclusively: with 2 rows kept and 4 nodes in `next`,
        // this announces rows 2 to 3.
        beginInsertRows(QModelIndex(), first, int(next.nodes.size()) - 1);
        for (size_t i = size_t(first); i < next.nodes.size(); ++i) {
            m_blueprint.nodes.push_back(next.nodes[i]);
            m_rows.push_back(buildRow(next.nodes[i]));
        }
        endInsertRows();
    }
    const bool renamed = m_blueprint.name != next.name;
    m_blueprint.name = next.name;
    // Replaced rows kept their old counters and inserted ones have none, so all are counted anew
    // once the rows are final.
    refreshConnections();
    emit blueprintChanged();
    if (renamed)
        emit nameChanged();
    return dropped;
}

// Sets only the sequence in which blueprint() and exposedNodes() list the nodes; no row moves. An
// empty list returns to the row order, and uids without a row may be given, since savedOrder()
// passes over them.
void ActionBlueprintListModel::orderLike(const QStringList &order)
{
    std::vector<QUuid> uids;
    uids.reserve(size_t(order.size()));
    for (const QString &uid : order)
        uids.push_back(QUuid::fromString(uid));
    if (uids == m_order)
        return;
    m_order = std::move(uids);
    emit blueprintChanged();
}

int ActionBlueprintListModel::rowOf(const QString &uid) const
{
    const QUuid parsed = QUuid::fromString(uid);
    return parsed.isNull() ? -1 : rowOfUid(parsed);
}

QString ActionBlueprintListModel::nodeName(const QUuid &uid) const
{
    const int row = rowOfUid(uid);
    if (row >= 0)
        return m_rows[size_t(row)].name;
    if (!m_actions)
        return {};
    // A node removed here may still be in the saved blueprint of the same uid, so a message about
    // it can name it by its type's name in the catalogue.
    for (const Model::ActionBlueprint &blueprint : m_actions->blueprints()) {
        if (blueprint.uid != m_blueprint.uid)
            continue;
        if (const std::optional<Model::NodeInstance> node = blueprint.findNodeCopy(uid))
            return findNodeDescription(*node).name;
    }
    return {};
}

// Puts a record path into words. "name" gives the blueprint's title, "links.{uid}|in" the wire of
// an input, "nodes.{uid}" the node, and "nodes.{uid}.properties.delay" the node with its property.
// A path of another kind gives an empty string.
QString ActionBlueprintListModel::fieldLabel(const QString &path) const
{
    const QStringList keys = path.split(u'.');
    if (keys.value(0) == nameKey())
        return tr("Название схемы");
    const auto named = [this](const QUuid &uid) {
        const QString name = nodeName(uid);
        return name.isEmpty() ? tr("Узел") : tr("Узел «%1»").arg(name);
    };
    if (keys.value(0) == linksKey() && keys.size() > 1) {
        // An input name may hold dots, so the pieces after the first key are joined again:
        // "links.{u}|a.b" was cut into three and becomes "{u}|a.b" here.
        const auto [node, input] = splitEnd(keys.mid(1).join(u'.'));
        return tr("%1: связь входа «%2»").arg(named(node), input);
    }
    if (keys.value(0) != nodesKey() || keys.size() < 2)
        return {};
    const QUuid uid = QUuid::fromString(keys.at(1));
    if (keys.value(2) != propertiesKey() || keys.size() < 4)
        return named(uid);
    // The property by the words its field row shows.
    const QString &property = keys.at(3);
    // The field's description is preferred; without a row or a description the property's own name
    // has to do.
    const int row = rowOfUid(uid);
    if (row >= 0) {
        for (const NodeField &field : m_rows[size_t(row)].fields) {
            if (field.property == property && !field.description.isEmpty())
                return QStringLiteral("%1: %2").arg(named(uid), field.description);
        }
    }
    return QStringLiteral("%1: %2").arg(named(uid), property);
}

void ActionBlueprintListModel::setName(const QString &name)
{
    m_blueprint.name = name;
    emit nameChanged();
}

int ActionBlueprintListModel::rowOfUid(const QUuid &uid) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].uid == uid)
            return int(i);
    }
    return -1;
}

namespace {

void addCount(QHash<QString, int> &counters, const QString &name)
{
    counters[name] += 1;
}

void subtractCount(QHash<QString, int> &counters, const QString &name)
{
    // Stops at 0, so taking away a wire that was not counted changes nothing. A counter brought
    // down to 0 stays in the map until refreshConnections() clears it.
    int &count = counters[name];
    if (count > 0)
        --count;
}

} // namespace

// Recounts all wires from the node inputs, where they are stored. Rows that are removed or rebuilt
// as a whole need this, because m_connections addresses nodes by row and not by uid: once row 1 is
// gone, the former row 2 has to be entered as row 1.
void ActionBlueprintListModel::refreshConnections()
{
    m_connections.clear();
    for (NodeRow &row : m_rows) {
        row.connectedInputs.clear();
        row.connectedOutputs.clear();
    }
    for (size_t i = 0; i < m_blueprint.nodes.size(); ++i) {
        for (const Model::NodeInputInstance &input : m_blueprint.nodes[i].inputs) {
            if (!input.isConnected())
                continue;
            // A wire whose source has no row is neither counted nor entered in m_connections; the
            // input keeps its reference in the blueprint.
            const int source = rowOfUid(input.connectionNode);
            if (source < 0)
                continue;
            addCount(m_rows[i].connectedInputs, input.name);
            addCount(m_rows[size_t(source)].connectedOutputs, input.connectionProperty);
            m_connections.setConnection(source, input.connectionProperty, int(i), input.name);
        }
    }
    // An empty list has no first and last index to announce. Otherwise both counter roles are
    // announced for all rows, even where no number changed.
    if (!m_rows.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1),
                         {ConnectedInputsRole, ConnectedOutputsRole});
    }
}

void ActionBlueprintListModel::markModified()
{
    if (m_modified)
        return;
    m_modified = true;
    emit modifiedChanged();
}

void ActionBlueprintListModel::emitRowChanged(int row, int role)
{
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {role});
}

void ActionBlueprintListModel::makeConnection(int sourceIndex, const QString &output, int destIndex,
                                              const QString &input)
{
    if (!isRow(sourceIndex) || !isRow(destIndex))
        return;
    // An input takes one wire, so the old one goes first, while the blueprint still names its
    // source. Moving "in" from A to B lowers the counters of A's output and of "in" from 1 to 0;
    // the lines below then raise B's output and "in" to 1.
    removeConnection(destIndex, input);
    m_blueprint.setNodeInputConnection(m_rows[size_t(sourceIndex)].uid, output,
                                       m_rows[size_t(destIndex)].uid, input);
    m_connections.setConnection(sourceIndex, output, destIndex, input);
    addCount(m_rows[size_t(destIndex)].connectedInputs, input);
    addCount(m_rows[size_t(sourceIndex)].connectedOutputs, output);
    emitRowChanged(destIndex, ConnectedInputsRole);
    emitRowChanged(sourceIndex, ConnectedOutputsRole);
    markModified();
}

void ActionBlueprintListModel::removeConnection(int destIndex, const QString &input)
{
    if (!isRow(destIndex))
        return;
    const QUuid destination = m_rows[size_t(destIndex)].uid;
    // Read before the reset below, which forgets the output that fed this input; its counter has
    // to go down too. A source without a row gives -1 and has no counter to lower.
    if (const auto existing = m_blueprint.nodeInput(destination, input)) {
        const int source = existing->isConnected() ? rowOfUid(existing->connectionNode) : -1;
        if (source >= 0) {
            subtractCount(m_rows[size_t(source)].connectedOutputs, existing->connectionProperty);
            emitRowChanged(source, ConnectedOutputsRole);
        }
    }
    m_blueprint.resetNodeInputConnection(destination, input);
    m_connections.removeConnection(destIndex, input);
    subtractCount(m_rows[size_t(destIndex)].connectedInputs, input);
    emitRowChanged(destIndex, ConnectedInputsRole);
    markModified();
}

void ActionBlueprintListModel::addNode(const QString &type, double x, double y)
{
    const int row = rowCount();
    // Node and row are both appended between the begin and end calls, so that the two vectors are
    // the same length again when the views ask for the new row.
    beginInsertRows(QModelIndex(), row, row);
    const QUuid uid = m_blueprint.addNode(type, QUuid::createUuid());
    Model::NodeInstance *node = m_blueprint.findNode(uid);
    const Model::NodeDescription description = findNodeDescription(*node);
    for (const Model::PropertyDeclaration &declaration : description.properties) {
        // Defaults and limits are written into the node itself, so blueprint() hands them out with
        // it. A type that is not in the catalogue declares nothing, and its node gets none.
        Model::NodePropertyInstance &property = node->property(declaration.name);
        property.value = declaration.defaultValue;
        property.valueLimits = declaration.valueLimits;
    }
    node->x = x;
    node->y = y;
    m_rows.push_back(buildRow(*node));
    endInsertRows();
    markModified();
}

int ActionBlueprintListModel::duplicateNode(int nodeIndex)
{
    if (!isRow(nodeIndex))
        return -1;
    // A copy, not a reference: adding a node below may move the vector's contents.
    const Model::NodeInstance original = m_blueprint.nodes[size_t(nodeIndex)];
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    const QUuid uid = m_blueprint.addNode(original.type, QUuid::createUuid());
    Model::NodeInstance *copy = m_blueprint.findNode(uid);
    for (const Model::NodePropertyInstance &source : original.properties) {
        // The global name is the new node's own, built by property().
        Model::NodePropertyInstance &property = copy->property(source.name);
        property.value = source.value;
        property.valueLimits = source.valueLimits;
        property.exposed = source.exposed;
        property.userDescription = source.userDescription;
        property.control = source.control;
    }
    // The position is the original's own, so the duplicate lies exactly on top of it; the
    // original's wires are not copied.
    copy->x = original.x;
    copy->y = original.y;
    m_rows.push_back(buildRow(*copy));
    endInsertRows();
    markModified();
    return rowCount() - 1;
}

void ActionBlueprintListModel::removeNode(int nodeIndex)
{
    if (!isRow(nodeIndex))
        return;
    beginRemoveRows(QModelIndex(), nodeIndex, nodeIndex);
    // The uid is read from the row, so the row must go after the node.
    m_blueprint.removeNode(m_rows[size_t(nodeIndex)].uid);
    m_rows.erase(m_rows.begin() + nodeIndex);
    endRemoveRows();
    // Rows behind the removed one have moved up by one and its wires no longer count, so counters
    // and m_connections are rebuilt.
    refreshConnections();
    markModified();
}

void ActionBlueprintListModel::setNodePosition(int index, double x, double y)
{
    if (!isRow(index))
        return;
    Model::NodeInstance &node = m_blueprint.nodes[size_t(index)];
    node.x = x;
    node.y = y;
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed, {XRole, YRole});
    markModified();
}

// Finds both copies of a property: the one stored in the blueprint and the one its row shows.
// Either both pointers are set or both are null, so the setters cannot update just one. They point
// into the model's containers and must not be kept once nodes or rows are added or removed.
std::pair<Model::NodePropertyInstance *, ActionBlueprintListModel::NodeFieldValue *>
ActionBlueprintListModel::findPropertyAndValue(int index, const QString &property)
{
    if (!isRow(index))
        return {nullptr, nullptr};
    NodeRow &row = m_rows[size_t(index)];
    Model::NodePropertyInstance *stored = m_blueprint.findNodeProperty(row.uid, property);
    for (NodeFieldValue &value : row.values) {
        if (value.name == property)
            return {stored, stored ? &value : nullptr};
    }
    return {nullptr, nullptr};
}

void ActionBlueprintListModel::setNodeProperty(int index, const QString &name,
                                               const QVariant &value)
{
    const auto [stored, entry] = findPropertyAndValue(index, name);
    if (!stored || !entry)
        return;
    qDebug().noquote() << "Qml value:" << QString::fromUtf8(Model::TypedValue::fromPlainVariant(value).toJson());
    const Model::TypedValue converted = declaredValue(value, entry->definition.type);
    // Both copies must match before the edit is skipped. The row holds the value converted to the
    // declared type, while the node may still hold it in another; then it is stored anew although
    // the text looks the same.
    if (converted == stored->value && converted == entry->value)
        return;
    entry->value = converted;
    entry->displayValue = prettyString(
            converted, Model::ValueLimits::intersected(entry->definition, entry->userLimits));
    stored->value = converted;
    emitRowChanged(index, FieldValuesRole);
    markModified();
}

void ActionBlueprintListModel::setNodePropertySettings(int index, const QString &property,
                                                       bool exposed, const QString &userDescription,
                                                       const QVariant &limits, int control)
{
    const auto [stored, entry] = findPropertyAndValue(index, property);
    if (!stored || !entry)
        return;
    const Model::ValueLimits given = Model::ValueLimits::fromVariant(limits.toMap());
    qDebug().noquote() << "Property limits:" << given.toVariant(apiVersion());
    // What is given can only narrow what the node type declares: with 0 to 100 declared and 20 to
    // 200 given, 20 to 100 is kept.
    const Model::ValueLimits narrowed = Model::ValueLimits::intersected(entry->definition, given);
    const auto kind = Model::PropertyManualControl::ControlType(control);
    // The row is not rebuilt here, so each setting is written twice: to the row for QML and to the
    // node for blueprint().
    entry->exposed = exposed;
    entry->userDescription = userDescription;
    entry->userLimits = narrowed;
    entry->control = control;
    stored->exposed = exposed;
    stored->userDescription = userDescription;
    stored->valueLimits = narrowed;
    stored->control = kind;
    emitRowChanged(index, FieldValuesRole);
    markModified();
}

void ActionBlueprintListModel::setNodePropertyUserLimits(int index, const QString &property,
                                                         const QVariant &limits)
{
    const auto [stored, entry] = findPropertyAndValue(index, property);
    if (!stored || !entry)
        return;
    const Model::ValueLimits given = Model::ValueLimits::fromVariant(limits.toMap());
    qDebug().noquote() << "Property limits:" << given.toVariant(apiVersion());
    // Narrowed as in setNodePropertySettings(), but exposure, description and control keep their
    // values.
    const Model::ValueLimits narrowed = Model::ValueLimits::intersected(entry->definition, given);
    entry->userLimits = narrowed;
    stored->valueLimits = narrowed;
    emitRowChanged(index, FieldValuesRole);
    markModified();
}

// Gives the same map as the property's entry in FieldValuesRole, but by uid, so it still finds the
// node after rows have shifted. The map is empty when the node or the property is not there.
QVariantMap ActionBlueprintListModel::fieldValueOf(const QString &uid, const QString &property) const
{
    const int row = rowOf(uid);
    if (row < 0)
        return {};
    for (const NodeFieldValue &value : m_rows[size_t(row)].values) {
        if (value.name == property)
            return fieldValueToMap(value);
    }
    return {};
}

QVariantMap ActionBlueprintListModel::limitsAsStored(const QString &uid, const QString &property,
                                                     const QVariant &limits) const
{
    const int row = rowOf(uid);
    if (row < 0)
        return {};
    for (const NodeFieldValue &value : m_rows[size_t(row)].values) {
        if (value.name != property)
            continue;
        const Model::ValueLimits given = Model::ValueLimits::fromVariant(limits.toMap());
        // The same intersection as in the setters and the same version as in fieldValueToMap(), so
        // the result can be compared with a stored "userLimits" without writing anything.
        return Model::ValueLimits::intersected(value.definition, given).toVariant(apiVersion());
    }
    return {};
}

QVariantList ActionBlueprintListModel::exposedNodes() const
{
    QVariantList result;
    for (const size_t at : savedOrder()) {
        const NodeRow &row = m_rows[at];
        QStringList texts;
        // Nodes of a "property_control/" type are listed even when nothing is exposed, under the
        // text of their "description" property, or under the node's name if that text is empty.
        const bool control = row.type.startsWith(QStringLiteral("property_control/"));
        for (const NodeFieldValue &value : row.values) {
            // An exposed property goes by the user's description, or else by its own name. If it
            // is itself called "description", this branch takes it and it is added once.
            if (value.exposed) {
                texts.append(value.userDescription.isEmpty() ? value.name : value.userDescription);
            } else if (control && value.name == QStringLiteral("description")) {
                texts.append(value.displayValue.isEmpty() ? row.name : value.displayValue);
            }
        }
        if (!texts.isEmpty()) {
            result.append(QVariantMap{{QStringLiteral("uid"), row.uid.toString()},
                                      {QStringLiteral("properties"), texts}});
        }
    }
    return result;
}

bool ActionBlueprintListModel::replaceFromClipboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // A text that holds the marker but no blueprint object would empty the graph.
    const std::optional<QVariantMap> object = BlueprintClipboard::read(clipboard->text());
    if (!object)
        return false;
    const Model::ActionBlueprint pasted = Model::ActionBlueprint::fromVariant(*object);
    beginResetModel();
    // Only the nodes are taken over. Name, uid and `system` stay, so this remains the same
    // blueprint with other contents.
    m_blueprint.nodes = pasted.nodes;
    m_rows = buildRows(m_blueprint);
    m_order.clear();
    endResetModel();
    refreshConnections();
    markModified();
    return true;
}

// ---------------------------------------------------------------------------------------
// Rows

Model::NodeDescription ActionBlueprintListModel::findNodeDescription(
        const Model::NodeInstance &node) const
{
    // A type that is not in the catalogue gives an empty description: its node is shown without
    // name and fields but stays in the blueprint.
    for (const Model::NodeDescription &description : m_availableNodes) {
        if (description.type == node.type)
            return description;
    }
    return {};
}

// Joins the catalogue's description with what the node stores. `fields` says what to draw: one
// line per declared property, then one for each input and each output that is not tied to a
// property. `values` has one entry per declared property, in the same order. Properties the node
// stores beyond the declared ones get no line but remain in the blueprint.
ActionBlueprintListModel::NodeRow ActionBlueprintListModel::buildRow(
        const Model::NodeInstance &node) const
{
    const Model::NodeDescription description = findNodeDescription(node);
    NodeRow row;
    row.uid = node.uid;
    row.type = node.type;
    row.name = description.name;
    row.helpText = description.helpText;
    row.category = description.category;

    for (const Model::PropertyDeclaration &declaration : description.properties) {
        NodeField field;
        field.property = declaration.name;
        field.description = declaration.description;
        field.type = Model::TypedValue::typeToString(declaration.defaultValue.type);

        NodeFieldValue value;
        value.name = declaration.name;
        value.value = declaration.defaultValue;
        // `definition` stays as the type declares it, while `userLimits` is narrowed below by what
        // the node stores. The setters intersect with `definition`, so a user's narrowing can be
        // widened again later.
        value.definition = declaration.valueLimits;
        value.userLimits = declaration.valueLimits;
        if (!declaration.valueLimits.hasLimits()) {
            value.definition.setDefaultLimits();
            value.userLimits.setDefaultLimits();
        }
        if (const auto stored = node.findProperty(declaration.name)) {
            value.exposed = stored->exposed;
            // Converted, so a value stored in another type is shown in the declared one. A
            // property the node does not store keeps the declared default.
            value.value.assignConverted(stored->value);
            value.userLimits.intersect(stored->valueLimits);
            value.userDescription = stored->userDescription;
            value.control = stored->control;
        }
        value.displayValue = prettyString(value.value, value.userLimits);
        row.fields.push_back(field);
        row.values.push_back(value);
    }

    // The pointer holds only until the next push_back on row.fields, so the loops below use it at
    // once.
    const auto fieldOfProperty = [&row](const QString &property) -> NodeField * {
        for (NodeField &field : row.fields) {
            if (field.property == property)
                return &field;
        }
        return nullptr;
    };

    for (const Model::InputDeclaration &input : description.inputs) {
        const bool acceptsVoid = std::find(input.acceptedTypes.begin(), input.acceptedTypes.end(),
                                           Model::TypedValue::Void)
                                 != input.acceptedTypes.end();
        // A tied port shares the property's line: input "in" tied to "delay" adds its name and
        // types to the "delay" field. If no such property is declared, the port gets no line at
        // all.
        if (!input.linkedProperty.isEmpty()) {
            if (NodeField *field = fieldOfProperty(input.linkedProperty)) {
                field->input = input.name;
                field->inputTypes = typeNames(input.acceptedTypes);
                field->canBeVoid = acceptsVoid;
            }
            continue;
        }
        NodeField field;
        field.input = input.name;
        field.description = input.description;
        field.inputTypes = typeNames(input.acceptedTypes);
        field.canBeVoid = acceptsVoid;
        // Set when nothing can stand in for a wire: there is no default value and void is not
        // accepted. A tied input is not marked, as its property supplies the value.
        field.requiresInput = input.defaultValue.isVoid() && !acceptsVoid;
        row.fields.push_back(field);
    }

    for (const Model::InputDeclaration &output : description.outputs) {
        if (!output.linkedProperty.isEmpty()) {
            if (NodeField *field = fieldOfProperty(output.linkedProperty)) {
                field->output = output.name;
                field->outputTypes = typeNames(output.acceptedTypes);
            }
            continue;
        }
        NodeField field;
        field.output = output.name;
        field.description = output.description;
        field.outputTypes = typeNames(output.acceptedTypes);
        row.fields.push_back(field);
    }
    return row;
}

std::vector<ActionBlueprintListModel::NodeRow> ActionBlueprintListModel::buildRows(
        const Model::ActionBlueprint &blueprint) const
{
    std::vector<NodeRow> rows;
    rows.reserve(blueprint.nodes.size());
    // One row per node in the same order, unknown types included, since rows and nodes are matched
    // by position throughout.
    for (const Model::NodeInstance &node : blueprint.nodes)
        rows.push_back(buildRow(node));
    return rows;
}

QStringList ActionBlueprintListModel::typeNames(const std::vector<Model::TypedValue::Type> &types)
{
    QStringList names;
    for (const Model::TypedValue::Type type : types) {
        if (type != Model::TypedValue::Void)
            names.append(Model::TypedValue::typeToString(type));
    }
    return names;
}

namespace {

QString entityText(const Model::TypedValue &value, const Model::ValueLimits &limits,
                   const UidKeyAbstractListModel *devices, const UidKeyAbstractListModel *zones,
                   const UidKeyAbstractListModel *shopParts, const UidKeyAbstractListModel *buttons)
{
    const Model::EntityRef entity = value.toEntity();
    // The limits decide which model is asked; the value's own kind counts only when they name
    // none.
    Model::EntityKind kind = limits.entityLimits().entityType;
    if (kind == Model::EntityKind::Unknown)
        kind = entity.kind;
    const QString uid = entity.uid.toString();
    // A missing model, like a uid no row carries, leaves the name empty. A list emptied while
    // the server is away is no reading: the name last read stays until it is read again.
    static QHash<QString, QVariantMap> lastRead;
    // lastRead is shared by all calls. A filled model overwrites the entry, even with an empty map
    // when the uid is unknown, so an entity that was deleted loses its name; only a model without
    // rows falls back to the last reading.
    const auto row = [&uid](const UidKeyAbstractListModel *model) {
        if (!model)
            return QVariantMap();
        if (model->rowCount() == 0)
            return lastRead.value(uid);
        const QVariantMap found = model->getByUid(uid);
        lastRead.insert(uid, found);
        return found;
    };
    const QString separator = QStringLiteral(": ");
    switch (kind) {
    case Model::EntityKind::Device:
        return row(devices).value(QStringLiteral("prettyString")).toString();
    case Model::EntityKind::Zone:
        // Titled with its part where another zone has the same name.
        return ActionBlueprintListModel::tr("Зона") + separator
               + row(zones).value(QStringLiteral("title")).toString();
    case Model::EntityKind::Button:
        return ActionBlueprintListModel::tr("Кнопка") + separator
               + row(buttons).value(QStringLiteral("name")).toString();
    case Model::EntityKind::Part:
        return ActionBlueprintListModel::tr("Объект") + separator
               + row(shopParts).value(QStringLiteral("name")).toString();
    case Model::EntityKind::Indicator:
    case Model::EntityKind::Unknown:
        break;
    }
    return ActionBlueprintListModel::tr("Неизвестно") + separator + value.toString();
}

} // namespace

// Picks the form by the type in the limits, not by the value's own, because an enumeration's
// number needs the item names kept there. Static and given its models, so it can be called without
// a blueprint model.
QString ActionBlueprintListModel::prettyString(const Model::TypedValue &value,
                                               const Model::ValueLimits &limits,
                                               const UidKeyAbstractListModel *devices,
                                               const UidKeyAbstractListModel *zones,
                                               const UidKeyAbstractListModel *shopParts,
                                               const UidKeyAbstractListModel *buttons)
{
    switch (limits.type) {
    case Model::TypedValue::Bool:
        return value.toBool() ? tr("Да") : tr("Нет");
    case Model::TypedValue::List: {
        // Elements go through this same function with the element limits, so nested lists and
        // lists of entities work too. Two booleans give "[Да, Нет]".
        const Model::ValueLimits element
                = Model::ValueLimits::fromElementLimits(limits.listLimits());
        QStringList texts;
        for (const Model::TypedValue &item : value.toList())
            texts.append(prettyString(item, element, devices, zones, shopParts, buttons));
        // An empty list in words: a bare pair of brackets says nothing to an operator.
        if (texts.isEmpty())
            return tr("Список пуст");
        return u'[' + texts.join(QStringLiteral(", ")) + u']';
    }
    case Model::TypedValue::Entity:
        return entityText(value, limits, devices, zones, shopParts, buttons);
    case Model::TypedValue::Enum: {
        const QStringList items = limits.enumItems();
        const qint64 position = value.toEnumIndex();
        // With two items, index 1 gives the second one, while 2 or -1 lies outside and is shown as
        // the bare number.
        if (position >= 0 && position < items.size())
            return items[qsizetype(position)];
        return QString::number(position);
    }
    case Model::TypedValue::Void:
    case Model::TypedValue::Integer:
    case Model::TypedValue::Double:
    case Model::TypedValue::String:
        break;
    }
    // A boolean the field does not declare (an untyped field, a text field given one) reads
    // as yes or no too: its own text form is the program's "True".
    if (value.type == Model::TypedValue::Bool)
        return value.toBool() ? tr("Да") : tr("Нет");
    return value.toString();
}

QString ActionBlueprintListModel::prettyString(const Model::TypedValue &value,
                                               const Model::ValueLimits &limits) const
{
    return prettyString(value, limits, m_devices.data(), m_zones.data(), m_shopParts.data(),
                        m_buttons.data());
}

const QVersionNumber &ActionBlueprintListModel::apiVersion()
{
    // Limits handed to QML are written in the form of this one version, so that maps from
    // different methods here can be compared.
    static const QVersionNumber version = QVersionNumber::fromString(QStringLiteral("5.8.0"));
    return version;
}

QVariantMap ActionBlueprintListModel::fieldToMap(const NodeField &field)
{
    // An empty "input", "output" or "property" means the line has no such part; a field made from
    // an untied input has only the first.
    return {
            {QStringLiteral("input"), field.input},
            {QStringLiteral("output"), field.output},
            {QStringLiteral("property"), field.property},
            {QStringLiteral("description"), field.description},
            {QStringLiteral("type"), field.type},
            {QStringLiteral("inputTypes"), field.inputTypes},
            {QStringLiteral("outputTypes"), field.outputTypes},
            {QStringLiteral("requiresInput"), field.requiresInput},
            {QStringLiteral("canBeVoid"), field.canBeVoid},
    };
}

QVariantMap ActionBlueprintListModel::fieldValueToMap(const NodeFieldValue &value)
{
    // "definition" and "userLimits" go out side by side, so an editor has both the widest range
    // allowed and the range now set.
    return {
            {QStringLiteral("name"), value.name},
            {QStringLiteral("value"), value.value.toPlainVariant()},
            {QStringLiteral("definition"), value.definition.toVariant(apiVersion())},
            {QStringLiteral("displayValue"), value.displayValue},
            {QStringLiteral("exposed"), value.exposed},
            {QStringLiteral("userDescription"), value.userDescription},
            {QStringLiteral("userLimits"), value.userLimits.toVariant(apiVersion())},
            {QStringLiteral("control"), value.control},
    };
}

QVariantMap ActionBlueprintListModel::countersToMap(const QHash<QString, int> &counters)
{
    QVariantMap map;
    // Counters at 0 are passed on too, so a name in the map does not prove that a wire exists.
    for (auto it = counters.cbegin(); it != counters.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}
