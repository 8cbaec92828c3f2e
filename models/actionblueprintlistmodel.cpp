#include "models/actionblueprintlistmodel.h"

#include "communicator/clientcontext.h"
#include "models/actionslistmodel.h"
#include "models/blueprintclipboard.h"
#include "models/uidkeyabstractlistmodel.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMutexLocker>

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
    const NodeRow &row = m_rows[size_t(index.row())];
    const Model::NodeInstance &node = m_blueprint.nodes[size_t(index.row())];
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
    return m_blueprint.toVariant();
}

void ActionBlueprintListModel::setBlueprint(const QVariant &blueprint)
{
    applyBlueprint(Model::ActionBlueprint::fromVariant(blueprint));
}

void ActionBlueprintListModel::applyBlueprint(const Model::ActionBlueprint &blueprint)
{
    beginResetModel();
    m_blueprint = blueprint;
    m_rows = buildRows(m_blueprint);
    endResetModel();
    emit blueprintChanged();
    emit nameChanged();
    if (m_modified) {
        m_modified = false;
        emit modifiedChanged();
    }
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
    const Model::ActionBlueprint held = m_blueprint;
    applyBlueprint(held);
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
    int &count = counters[name];
    if (count > 0)
        --count;
}

} // namespace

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
            const int source = rowOfUid(input.connectionNode);
            if (source < 0)
                continue;
            addCount(m_rows[i].connectedInputs, input.name);
            addCount(m_rows[size_t(source)].connectedOutputs, input.connectionProperty);
            m_connections.setConnection(source, input.connectionProperty, int(i), input.name);
        }
    }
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
    beginInsertRows(QModelIndex(), row, row);
    const QUuid uid = m_blueprint.addNode(type, QUuid::createUuid());
    Model::NodeInstance *node = m_blueprint.findNode(uid);
    const Model::NodeDescription description = findNodeDescription(*node);
    for (const Model::PropertyDeclaration &declaration : description.properties) {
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
    m_blueprint.removeNode(m_rows[size_t(nodeIndex)].uid);
    m_rows.erase(m_rows.begin() + nodeIndex);
    endRemoveRows();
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
    const Model::TypedValue given = Model::TypedValue::fromPlainVariant(value);
    qDebug().noquote() << "Qml value:" << QString::fromUtf8(given.toJson());
    Model::TypedValue converted;
    converted.type = entry->definition.type;
    converted.payload = given.convertedPayload(converted.type);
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
    const Model::ValueLimits narrowed = Model::ValueLimits::intersected(entry->definition, given);
    const auto kind = Model::PropertyManualControl::ControlType(control);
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
    const Model::ValueLimits narrowed = Model::ValueLimits::intersected(entry->definition, given);
    entry->userLimits = narrowed;
    stored->valueLimits = narrowed;
    emitRowChanged(index, FieldValuesRole);
    markModified();
}

QVariantList ActionBlueprintListModel::exposedNodes() const
{
    QVariantList result;
    for (const NodeRow &row : m_rows) {
        QStringList texts;
        const bool control = row.type.startsWith(QStringLiteral("property_control/"));
        for (const NodeFieldValue &value : row.values) {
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
    m_blueprint.nodes = pasted.nodes;
    m_rows = buildRows(m_blueprint);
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
    for (const Model::NodeDescription &description : m_availableNodes) {
        if (description.type == node.type)
            return description;
    }
    return {};
}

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
        value.definition = declaration.valueLimits;
        value.userLimits = declaration.valueLimits;
        if (!declaration.valueLimits.hasLimits()) {
            value.definition.setDefaultLimits();
            value.userLimits.setDefaultLimits();
        }
        if (const auto stored = node.findProperty(declaration.name)) {
            value.exposed = stored->exposed;
            value.value.assignConverted(stored->value);
            value.userLimits.intersect(stored->valueLimits);
            value.userDescription = stored->userDescription;
            value.control = stored->control;
        }
        value.displayValue = prettyString(value.value, value.userLimits);
        row.fields.push_back(field);
        row.values.push_back(value);
    }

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
    Model::EntityKind kind = limits.entityLimits().entityType;
    if (kind == Model::EntityKind::Unknown)
        kind = entity.kind;
    const QString uid = entity.uid.toString();
    // A missing model, like a uid no row carries, leaves the name empty.
    const auto row = [&uid](const UidKeyAbstractListModel *model) {
        return model ? model->getByUid(uid) : QVariantMap();
    };
    const QString separator = QStringLiteral(": ");
    switch (kind) {
    case Model::EntityKind::Device:
        return row(devices).value(QStringLiteral("prettyString")).toString();
    case Model::EntityKind::Zone:
        return ActionBlueprintListModel::tr("Зона") + separator
               + row(zones).value(QStringLiteral("name")).toString();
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
    static const QVersionNumber version = QVersionNumber::fromString(QStringLiteral("5.8.0"));
    return version;
}

QVariantMap ActionBlueprintListModel::fieldToMap(const NodeField &field)
{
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
    for (auto it = counters.cbegin(); it != counters.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}
