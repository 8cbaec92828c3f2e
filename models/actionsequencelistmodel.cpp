/*
 * Keeps a sequence of blueprint instances as rows, beside a table of blueprints by uid from which
 * parameter names, limits and defaults are read. A sequence set from outside is first fitted to
 * that table, then shown either by a reset or, when the row structure is unchanged, by announcing
 * the rows that differ. Edits change the rows in place and emit actionSequenceChanged, while
 * setActionSequence does not, so a listener can write the sequence back without being called again
 * by that write. The typed functions work on a copy of the rows with unconfirmed input laid over
 * it.
 */
#include "models/actionsequencelistmodel.h"

#include "communicator/clientcontext.h"
#include "conversion/programversion.h"
#include "conversion/standardblueprints.h"
#include "model/actionblueprintinstance.h"
#include "model/typedvalue.h"
#include "models/actionblueprintlistmodel.h"
#include "models/uidkeyabstractlistmodel.h"

#include <QList>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

ActionSequenceListModel::ActionSequenceListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ActionSequenceListModel::registerQmlType()
{
    // The static's initialiser makes repeated calls harmless: the type is registered on the first
    // one.
    static const bool registered = [] {
        qmlRegisterType<ActionSequenceListModel>("ActionSequenceListModel", 1, 0,
                                                 "ActionSequenceListModel");
        return true;
    }();
    Q_UNUSED(registered)
}

int ActionSequenceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> ActionSequenceListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {BlueprintRole, "blueprint"},
            {ZonesRole, "zones"},
            {PropertiesRole, "properties"},
            {ValuesRole, "values"},
    };
    return roles;
}

Model::ActionBlueprint ActionSequenceListModel::blueprintOf(const QUuid &uid) const
{
    // A blueprint the table lacks has no nodes, and so no parameters.
    return m_blueprints.value(uid);
}

QVariantList ActionSequenceListModel::propertiesOf(const Model::ActionBlueprintInstance &row) const
{
    const Model::ActionBlueprint blueprint = blueprintOf(row.blueprint);
    QVariantList result;
    // valuesOf() walks the same exposedProperties() in the same order, so entry i of "properties"
    // and entry i of "values" describe one parameter. A change to the order or filtering here has
    // to be made there as well.
    for (const Model::ExposedPropertyValue &exposed : blueprint.exposedProperties()) {
        const Model::NodePropertyInstance property
                = blueprint.propertyByGlobalName(exposed.key()).value_or(
                        Model::NodePropertyInstance());
        result << QVariantMap{
                {QStringLiteral("name"), property.globalName},
                {QStringLiteral("description"),
                 property.userDescription.isEmpty() ? property.name : property.userDescription},
                {QStringLiteral("type"), Model::TypedValue::typeToString(property.value.type)},
        };
    }
    return result;
}

QVariantList ActionSequenceListModel::valuesOf(const Model::ActionBlueprintInstance &row) const
{
    const Model::ActionBlueprint blueprint = blueprintOf(row.blueprint);
    const UidKeyAbstractListModel *devices = ClientContext::devicesModel();
    const UidKeyAbstractListModel *zones = ClientContext::zonesModel();
    const UidKeyAbstractListModel *shopParts = ClientContext::shopPartsModel();
    const UidKeyAbstractListModel *buttons = ClientContext::buttonsModel();
    QVariantList result;
    for (const Model::ExposedPropertyValue &exposed : blueprint.exposedProperties()) {
        // Starts from the blueprint's default and lets the row override it. Value and control are
        // overridden separately: a row that stores the value 70 without a control shows 70 with
        // the blueprint's control. Looking up by key means the order of the row's own properties
        // does not matter.
        Model::TypedValue value = exposed.value;
        std::optional<Model::PropertyManualControl::ControlType> control = exposed.control;
        if (const auto stored = row.propertyValue(exposed.key())) {
            value = stored->value;
            if (stored->control)
                control = stored->control;
        }
        const Model::NodePropertyInstance property
                = blueprint.propertyByGlobalName(exposed.key()).value_or(
                        Model::NodePropertyInstance());
        // The limits come from the blueprint even when the value comes from the row. The display
        // text is made from the same value and limits, so the two entries agree.
        result << QVariantMap{
                {QStringLiteral("definition"),
                 property.valueLimits.toVariant(Model::programVersion())},
                {QStringLiteral("value"), value.toPlainVariant()},
                {QStringLiteral("control"),
                 int(control.value_or(Model::PropertyManualControl::ControlNone))},
                {QStringLiteral("displayValue"),
                 ActionBlueprintListModel::prettyString(value, property.valueLimits, devices,
                                                        zones, shopParts, buttons)},
        };
    }
    return result;
}

QVariant ActionSequenceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isRow(index.row()))
        return {};
    const Model::ActionBlueprintInstance &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case BlueprintRole:
        return row.blueprint.toString(QUuid::WithBraces);
    case ZonesRole: {
        QVariantList zones;
        // The zones are kept as a set, so their order in this list is unspecified and need not
        // match the order given to setZones().
        for (const QUuid &zone : row.zones)
            zones << zone.toString(QUuid::WithBraces);
        return zones;
    }
    case PropertiesRole:
        return propertiesOf(row);
    case ValuesRole:
        return valuesOf(row);
    default:
        return {};
    }
}

std::vector<Model::ActionBlueprint> ActionSequenceListModel::blueprints() const
{
    // The order is that of the hash, not the one in which setBlueprints() received them.
    return std::vector<Model::ActionBlueprint>(m_blueprints.cbegin(), m_blueprints.cend());
}

void ActionSequenceListModel::setBlueprints(const std::vector<Model::ActionBlueprint> &blueprints)
{
    // When two blueprints share a uid, the later one replaces the earlier.
    QHash<QUuid, Model::ActionBlueprint> next;
    for (const Model::ActionBlueprint &blueprint : blueprints)
        next.insert(blueprint.uid, blueprint);
    // Every station's blueprint save publishes the whole table: the same table again tells
    // nothing, and another blueprint's change tells only the rows that show it, so that a
    // value being typed in another row keeps its field.
    const bool same = next.size() == m_blueprints.size()
                      && std::all_of(next.cbegin(), next.cend(), [this](const Model::ActionBlueprint &blueprint) {
                             // Blueprints are compared by their variant form. With equal table
                             // sizes, finding each new uid in the held table with equal content is
                             // enough; no second pass is needed for removed ones.
                             const auto held = m_blueprints.constFind(blueprint.uid);
                             return held != m_blueprints.cend()
                                    && held->toVariant() == blueprint.toVariant();
                         });
    if (same)
        return;
    // Has to be taken before the table is replaced, because the properties and values of a row are
    // computed from the table at each read.
    const std::vector<QVariantList> before = shownRows();
    m_blueprints = std::move(next);
    announceChangedRows(before);
    emit blueprintsChanged();
    // The rows are not refitted to the new table here: a stored value whose property is no longer
    // exposed stays in m_rows until setActionSequence() runs reconciled(). The signal goes out
    // although m_rows itself is unchanged, so that a listener can write the sequence back and have
    // that done.
    emit actionSequenceChanged();
}

QVariant ActionSequenceListModel::actionSequence() const
{
    return Model::ActionBlueprintInstance::listToVariant(m_rows);
}

// Fits each row's stored values to what its blueprint exposes now, leaving the number and order of
// rows alone. With values for a and b stored and a blueprint that exposes b and c, the row keeps
// its b, loses a and gains c with the blueprint's default.
std::vector<Model::ActionBlueprintInstance> ActionSequenceListModel::reconciled(
        std::vector<Model::ActionBlueprintInstance> rows) const
{
    if (m_blueprints.isEmpty())
        return rows;
    for (Model::ActionBlueprintInstance &row : rows) {
        const auto found = m_blueprints.constFind(row.blueprint);
        // Without its blueprint there is no telling which values still apply, so the row keeps
        // what it has instead of losing the user's settings.
        if (found == m_blueprints.cend())
            continue;
        const Model::ActionBlueprint &blueprint = *found;
        std::erase_if(row.properties, [&blueprint](const Model::ExposedPropertyValue &value) {
            const auto property = blueprint.propertyByGlobalName(value.key());
            return !property || !property->exposed;
        });
        for (const Model::ExposedPropertyValue &exposed : blueprint.exposedProperties()) {
            // Missing properties go to the end, so a row's properties need not follow the
            // blueprint's order; readers look them up by key.
            if (!row.propertyValue(exposed.key()))
                row.properties.push_back(exposed);
        }
    }
    return rows;
}

void ActionSequenceListModel::setActionSequence(const QVariant &sequence)
{
    // Fitting comes before the comparison and the assignment, so the rows compared and stored
    // already hold the defaults of newly exposed properties.
    std::vector<Model::ActionBlueprintInstance> rows
            = reconciled(Model::ActionBlueprintInstance::listFromVariant(sequence));
    // The same actions of the same blueprints (the host's record published again, the
    // sequence written back after a change of the blueprints): the rows stay, and only those
    // whose values changed are told.
    const bool sameRows = std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), m_rows.cend(),
                                     [](const Model::ActionBlueprintInstance &a,
                                        const Model::ActionBlueprintInstance &b) {
                                         return a.blueprint == b.blueprint;
                                     });
    // The comparison covers the number of rows and the blueprint at each position, nothing else.
    // Rows of blueprints A, B that arrive as A, B with other zones or values stay in place; A, C
    // or B, A leads to the reset below.
    if (sameRows) {
        const std::vector<QVariantList> before = shownRows();
        m_rows = std::move(rows);
        announceChangedRows(before);
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QList<int> ActionSequenceListModel::shownRoles()
{
    // shownRows() stores its values in this order and announceChangedRows() maps positions back to
    // roles by it. A role left out here would never be announced by that comparison.
    return {BlueprintRole, ZonesRole, PropertiesRole, ValuesRole};
}

std::vector<QVariantList> ActionSequenceListModel::shownRows() const
{
    std::vector<QVariantList> shown;
    shown.reserve(m_rows.size());
    for (int row = 0; row < rowCount(); ++row) {
        QVariantList values;
        // Reads through data(), so the snapshot holds what a view would get, including texts
        // computed from the blueprints and the names in the shell's list models. It stays as taken
        // when the rows or the table change afterwards.
        for (const int role : shownRoles())
            values.append(data(index(row, 0), role));
        shown.push_back(values);
    }
    return shown;
}

void ActionSequenceListModel::announceChangedRows(const std::vector<QVariantList> &before)
{
    const std::vector<QVariantList> after = shownRows();
    const QList<int> roles = shownRoles();
    // Compares row by row, so it suits changes that keep the number and order of rows; insertions,
    // removals and resets need their own model signals. Both callers keep the row structure.
    for (std::size_t row = 0; row < after.size() && row < before.size(); ++row) {
        QList<int> changed;
        for (qsizetype at = 0; at < roles.size(); ++at) {
            if (!(before[row].at(at) == after[row].at(at)))
                changed.append(roles.at(at));
        }
        if (!changed.isEmpty())
            emit dataChanged(index(int(row), 0), index(int(row), 0), changed);
    }
}

void ActionSequenceListModel::add()
{
    // The new row goes to the end, and the view is told of the insertion before m_rows grows.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    const QUuid uid = Model::standardBlueprintUid2();
    // The table's own copy of the blueprint takes precedence, so its defaults apply; the built-in
    // one fills in when the table lacks that uid. In that case the row stores parameter values,
    // but propertiesOf() and valuesOf() list none until the table holds the blueprint.
    const Model::ActionBlueprint blueprint
            = m_blueprints.contains(uid) ? m_blueprints.value(uid) : Model::makeSetPowerBlueprint();
    // Starts without zones; setZones() fills them in.
    m_rows.emplace_back(uid, blueprint.exposedProperties(), QSet<QUuid>());
    endInsertRows();
    emit actionSequenceChanged();
}

void ActionSequenceListModel::remove(int index)
{
    if (!isRow(index))
        return;
    beginRemoveRows({}, index, index);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
    emit actionSequenceChanged();
}

void ActionSequenceListModel::setZones(int index, const QVariantList &zones)
{
    if (!isRow(index))
        return;
    // Repeated zones collapse into one, and a text that is no uid becomes the null uid.
    QSet<QUuid> uids;
    for (const QVariant &zone : zones)
        uids.insert(QUuid::fromString(zone.toString()));
    m_rows[std::size_t(index)].zones = uids;
    const QModelIndex changed = this->index(index, 0);
    // Announced even when the set is the same as before; there is no comparison here as there is
    // in setPropertyValue().
    emit dataChanged(changed, changed, {ZonesRole});
    emit actionSequenceChanged();
}

void ActionSequenceListModel::setBlueprint(int index, const QString &uid)
{
    if (!isRow(index))
        return;
    Model::ActionBlueprintInstance &row = m_rows[std::size_t(index)];
    const QUuid wanted = QUuid::fromString(uid);
    // Choosing the blueprint already shown must not go on, since the steps below would put
    // unmatched values back to their defaults.
    if (wanted == row.blueprint)
        return;
    // Looked up before row.blueprint is overwritten: the old blueprint's descriptions and defaults
    // decide below which values are carried over. A uid the table lacks gives an empty blueprint,
    // which leaves the row without parameters. The zones are kept in either case.
    const Model::ActionBlueprint oldBlueprint = blueprintOf(row.blueprint);
    const Model::ActionBlueprint newBlueprint = blueprintOf(wanted);
    // A copy, because the next assignments replace the row's properties.
    const std::vector<Model::ExposedPropertyValue> oldValues = row.properties;
    row.blueprint = wanted;
    row.properties = newBlueprint.exposedProperties();
    for (Model::ExposedPropertyValue &value : row.properties) {
        // The new blueprint's own controls apply.
        value.control.reset();
        // A value the user changed follows to the property that means the same: the same
        // description and type. Defaults are not carried, the new blueprint's stand.
        const QString description = newBlueprint.propertyByGlobalName(value.key())
                                            .value_or(Model::NodePropertyInstance())
                                            .userDescription;
        // Without a user description nothing ties the property to an old one, so the default
        // stays.
        if (description.isEmpty())
            continue;
        // The first match in the old row's order wins. Say the old "Level" has the default 100 and
        // the row holds 70: a "Level" of the same type in the new blueprint gets 70. Had the row
        // held 100, it would count as untouched and the new default would stand.
        for (const Model::ExposedPropertyValue &old : oldValues) {
            if (old.value.type != value.value.type)
                continue;
            const Model::NodePropertyInstance oldProperty
                    = oldBlueprint.propertyByGlobalName(old.key())
                              .value_or(Model::NodePropertyInstance());
            // An old property that its blueprint no longer has yields an empty description here,
            // which cannot equal the non-empty one sought, so its value is not carried.
            if (oldProperty.userDescription != description || old.value == oldProperty.value)
                continue;
            value.value.assignConverted(old.value);
            break;
        }
    }
    // The row reference is not used from here on, as a handler of this signal may replace m_rows
    // by writing a sequence back.
    emit actionSequenceChanged();
    const QModelIndex changed = this->index(index, 0);
    emit dataChanged(changed, changed, {BlueprintRole, PropertiesRole, ValuesRole});
}

std::vector<Model::ActionBlueprintInstance> ActionSequenceListModel::typedRows(
        const QVariantList &typed) const
{
    // Works on a copy: what is being typed must not reach the rows or cause signals before it is
    // confirmed through setPropertyValue().
    std::vector<Model::ActionBlueprintInstance> rows = m_rows;
    // Entry i of the typed list belongs to row i. A shorter list leaves the remaining rows as
    // stored, and surplus entries are ignored.
    for (qsizetype index = 0; index < typed.size() && index < qsizetype(rows.size()); ++index) {
        const QVariantMap texts = typed.at(index).toMap();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            Model::ExposedPropertyValue *stored = rows[std::size_t(index)].findProperty(it.key());
            // An undefined or null entry means that nothing is being typed there, so the stored
            // value stands; names the row does not hold are skipped. The conversion is the one
            // setPropertyValue() uses, so the result matches what confirming the text would store.
            if (stored && it.value().isValid() && !it.value().isNull())
                stored->value.assignConverted(Model::TypedValue::fromPlainVariant(it.value()));
        }
    }
    return rows;
}

QVariant ActionSequenceListModel::typedSequence(const QVariantList &typed) const
{
    return Model::ActionBlueprintInstance::listToVariant(typedRows(typed));
}

bool ActionSequenceListModel::typedDiffersFrom(const QVariant &sequence, const QVariantList &typed) const
{
    // The given sequence is fitted like the rows were when they were set. Otherwise a saved
    // sequence that lacks a newly exposed property would count as different from rows that hold
    // its default, without any edit by the user.
    return !Model::sameInstances(typedRows(typed),
                                 reconciled(Model::ActionBlueprintInstance::listFromVariant(sequence)));
}

void ActionSequenceListModel::setPropertyValue(int index, const QString &name,
                                               const QVariant &value)
{
    if (!isRow(index))
        return;
    Model::ExposedPropertyValue *stored = m_rows[std::size_t(index)].findProperty(name);
    if (!stored) {
        // Nothing was stored, yet the signal goes out, so listeners read the sequence again.
        emit actionSequenceChanged();
        return;
    }
    // Converts on a copy, so that the comparison is between values of the stored type. Input that
    // converts to the value already held ends here without a signal.
    Model::TypedValue updated = stored->value;
    updated.assignConverted(Model::TypedValue::fromPlainVariant(value));
    if (updated == stored->value)
        return;
    // The stored control is left as it is; setPropertyControl() changes that separately.
    stored->value = updated;
    const QModelIndex changed = this->index(index, 0);
    emit dataChanged(changed, changed, {ValuesRole});
    emit actionSequenceChanged();
}

void ActionSequenceListModel::setPropertyControl(int index, const QString &name,
                                                 Model::PropertyManualControl::ControlType value)
{
    if (!isRow(index))
        return;
    Model::ActionBlueprintInstance &row = m_rows[std::size_t(index)];
    Model::ExposedPropertyValue *stored = row.findProperty(name);
    if (!stored) {
        emit actionSequenceChanged();
        return;
    }
    const auto found = m_blueprints.constFind(row.blueprint);
    // Whether the choice is an override can only be told against the blueprint's own control, so
    // without the blueprint the row stays unchanged and no signal is sent.
    if (found == m_blueprints.cend())
        return;
    // With the override cleared, valuesOf() falls back to the control that the blueprint exposes,
    // so a later change of it in the blueprint shows in this row. A stored override hides such a
    // change.
    const auto property = found->propertyByGlobalName(stored->key());
    // The blueprint's own control is no override.
    if (property && property->control == value)
        stored->control.reset();
    else
        stored->control = value;
    // Sent even when the same control is chosen again. ValuesRole is enough, because the control
    // is part of the "values" entries and not of "properties".
    const QModelIndex changed = this->index(index, 0);
    emit dataChanged(changed, changed, {ValuesRole});
    emit actionSequenceChanged();
}
