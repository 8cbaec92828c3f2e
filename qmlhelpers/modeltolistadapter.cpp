/*
 * Keeps a list in step with a model by listening to its change signals. A new model, new roles or
 * a new action rebuilds the whole list, while row signals recompute only the rows they name. Both
 * ways build an element with the same row function, which relies on role tables filled by the last
 * rebuild. A rebuild must therefore come before any single row is patched.
 */
#include "qmlhelpers/modeltolistadapter.h"

#include <QJSEngine>

ModelToListAdapter::ModelToListAdapter(QObject *parent)
    : QObject(parent)
{
    rebuildArray();
    connectModel();
}

void ModelToListAdapter::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    // Connections to the old model must go first, or its later signals would patch the list of the
    // new one.
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    // The list is rebuilt before the signal, so a handler of modelChanged already reads the new
    // model's rows.
    rebuildArray();
    connectModel();
    emit modelChanged();
}

void ModelToListAdapter::setRoles(const QStringList &roles)
{
    if (m_roles == roles)
        return;
    m_roles = roles;
    rebuildArray();
    emit rolesChanged();
}

void ModelToListAdapter::setAction(const QJSValue &action)
{
    // Functions are equal only when they are the same object, so a new function with the same text
    // still causes a rebuild.
    if (m_action.equals(action))
        return;
    m_action = action;
    // Here the signal comes before the rebuild: a handler of actionChanged still sees the old
    // list, and arrayChanged follows.
    emit actionChanged();
    rebuildArray();
}

// The shape depends on the number of roles: one gives the bare value, none gives a map of all the
// model's roles, several give a map of those named. An unknown name gives an invalid value in the
// first case and is left out of the map in the last. The caller must have checked that a model is
// set.
QVariant ModelToListAdapter::rowValue(int row) const
{
    const QModelIndex index = m_model->index(row, 0);
    QVariant element;
    if (m_roles.size() == 1) {
        const auto role = m_nameTable.constFind(m_roles.constFirst().toLatin1());
        if (role != m_nameTable.cend())
            element = m_model->data(index, *role);
    } else if (m_roles.isEmpty()) {
        QVariantMap map;
        for (auto role = m_roleTable.cbegin(); role != m_roleTable.cend(); ++role)
            map.insert(QString::fromUtf8(role.value()), m_model->data(index, role.key()));
        element = map;
    } else {
        QVariantMap map;
        for (const QString &name : m_roles) {
            const auto role = m_nameTable.constFind(name.toLatin1());
            if (role != m_nameTable.cend())
                map.insert(name, m_model->data(index, *role));
        }
        element = map;
    }
    if (m_action.isCallable()) {
        QJSEngine *engine = qjsEngine(this);
        // Without an engine the value cannot cross into script; the element stays as built.
        if (engine) {
            QJSValue result = QJSValue(m_action).call({engine->toScriptValue(element)});
            element = result.toVariant();
        }
    }
    return element;
}

void ModelToListAdapter::rebuildArray()
{
    // Without a model the list stays as it was and arrayChanged is not emitted.
    if (!m_model)
        return;
    m_roleTable = m_model->roleNames();
    // The reverse table finds a role number by name; it is cleared first so that names from an
    // earlier model do not linger.
    m_nameTable.clear();
    for (auto role = m_roleTable.cbegin(); role != m_roleTable.cend(); ++role)
        m_nameTable.insert(role.value(), role.key());
    m_array.clear();
    const int rows = m_model->rowCount();
    m_array.reserve(rows);
    for (int row = 0; row < rows; ++row)
        m_array.append(rowValue(row));
    emit arrayChanged();
}

void ModelToListAdapter::connectModel()
{
    if (!m_model)
        return;
    QAbstractItemModel *model = m_model;
    // These signals come after the model has changed, so the handlers can read the new rows from
    // it at once.
    m_modelConnections = {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                &ModelToListAdapter::onRowsInserted),
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                &ModelToListAdapter::onRowsRemoved),
        connect(model, &QAbstractItemModel::dataChanged, this,
                &ModelToListAdapter::onDataChanged),
        connect(model, &QAbstractItemModel::layoutChanged, this,
                &ModelToListAdapter::rebuildArray),
        connect(model, &QAbstractItemModel::modelReset, this,
                &ModelToListAdapter::rebuildArray),
    };
}

void ModelToListAdapter::onRowsInserted(const QModelIndex &, int first, int last)
{
    if (!m_model)
        return;
    // A full rebuild also reads the role names again, which a model may know only once it has
    // rows.
    if (m_array.isEmpty()) {
        rebuildArray();
        return;
    }
    // Rows of a tree's children, or announced past the mirrored end, cannot be placed:
    // the list is taken again from the model instead.
    if (first < 0 || last < first || first > m_array.size()) {
        rebuildArray();
        return;
    }
    // All values are built before the list is touched, so a script function run meanwhile sees it
    // unchanged. Inserting rows 1 to 2 into [a, b] then gives [a, x, y, b].
    QVariantList values;
    values.reserve(last - first + 1);
    for (int row = first; row <= last; ++row)
        values.append(rowValue(row));
    for (int i = 0; i < values.size(); ++i)
        m_array.insert(first + i, values.at(i));
    emit arrayChanged();
}

void ModelToListAdapter::onRowsRemoved(const QModelIndex &, int first, int last)
{
    if (last >= m_array.size() || first < 0 || last < first)
        return;
    // Both ends are included: rows 1 to 2 remove two elements.
    m_array.remove(first, last - first + 1);
    emit arrayChanged();
}

void ModelToListAdapter::onDataChanged(const QModelIndex &tl, const QModelIndex &br,
                                       const QList<int> &)
{
    if (!m_model)
        return;
    if (m_array.isEmpty()) {
        rebuildArray();
        return;
    }
    const int first = qMax(tl.row(), 0);
    // Rows beyond the mirrored list are not ours to place; they arrive with their insertion.
    const int last = qMin(br.row(), int(m_array.size()) - 1);
    // With five rows mirrored, a change to rows 3 to 9 recomputes 3 and 4. Each row is rebuilt
    // whole, whichever roles changed, and one signal covers the range.
    for (int row = first; row <= last; ++row)
        m_array[row] = rowValue(row);
    emit arrayChanged();
}
