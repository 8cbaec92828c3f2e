/*
 * Holds a copy of one role in one column of a model and tells listeners when the copy really
 * differs. read() rebuilds the whole copy, while readRows() patches the rows named by dataChanged
 * and falls back to read() where a patch would not fit. Changes of model, role or column end in
 * read(); LineSources can follow the result through the notify signal of `array`.
 */
#include "modelsource.h"

#include <algorithm>

void ModelSource::setModel(QAbstractItemModel *model)
{
    if (model == m_model)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        // Drops the signals' differing arguments. On destroyed, m_model is already null, so read()
        // empties the array.
        const auto reread = [this] { read(); };
        m_connections
                = {connect(model, &QAbstractItemModel::dataChanged, this, &ModelSource::readRows),
                   connect(model, &QAbstractItemModel::rowsInserted, this, reread),
                   connect(model, &QAbstractItemModel::rowsRemoved, this, reread),
                   connect(model, &QAbstractItemModel::rowsMoved, this, reread),
                   connect(model, &QAbstractItemModel::modelReset, this, reread),
                   connect(model, &QAbstractItemModel::layoutChanged, this, reread),
                   connect(model, &QObject::destroyed, this, reread)};
    }
    emit modelChanged();
    read();
}

void ModelSource::setRoleName(const QString &roleName)
{
    if (roleName == m_roleName)
        return;
    m_roleName = roleName;
    emit roleNameChanged();
    read();
}

void ModelSource::setColumn(int column)
{
    if (column == m_column)
        return;
    m_column = column;
    emit columnChanged();
    read();
}

void ModelSource::setWrap(bool wrap)
{
    if (wrap == m_wrap)
        return;
    // No read here: wrapping affects the lookup in item(), not the values held.
    m_wrap = wrap;
    emit wrapChanged();
}

QVariant ModelSource::item(int index) const
{
    const int count = itemCount();
    if (count == 0)
        return {};
    // The remainder of a negative number is negative in C++, hence the added count: with 5 items,
    // index -1 gives 4 and index 7 gives 2.
    if (m_wrap)
        return m_array.at(((index % count) + count) % count);
    return index >= 0 && index < count ? m_array.at(index) : QVariant();
}

// A model that rewrites its rows one by one (a ListModel's set) would otherwise cost a read of
// every row per row.
void ModelSource::readRows(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QList<int> &roles)
{
    if (!m_model || m_roleName.isEmpty())
        return;
    const int role = m_model->roleNames().key(m_roleName.toUtf8(), -1);
    // An empty list of roles means, by Qt's convention, that all of them may have changed.
    if (role < 0 || (!roles.isEmpty() && !roles.contains(role)))
        return;
    // Patching needs top-level rows, a range that covers m_column and one array entry per row;
    // otherwise values could land in the wrong place. Invalid indexes have column -1 and end here
    // as well.
    if (topLeft.parent().isValid() || topLeft.column() > m_column || bottomRight.column() < m_column
        || m_array.size() != m_model->rowCount()) {
        read();
        return;
    }
    bool changed = false;
    for (int row = std::max(0, topLeft.row()); row <= bottomRight.row() && row < m_array.size();
         ++row) {
        QVariant value = m_model->data(m_model->index(row, m_column), role);
        // Compared first, so that rewriting equal values causes no signal.
        if (value != m_array.at(row)) {
            m_array[row] = std::move(value);
            changed = true;
        }
    }
    // One signal for the whole range, since each one may make a chart read all values again.
    if (changed)
        emit arrayChanged();
}

void ModelSource::read()
{
    QVariantList values;
    if (m_model && !m_roleName.isEmpty()) {
        const int role = m_model->roleNames().key(m_roleName.toUtf8(), -1);
        if (role >= 0) {
            const int rows = m_model->rowCount();
            values.reserve(rows);
            for (int row = 0; row < rows; ++row)
                values.append(m_model->data(m_model->index(row, m_column), role));
        }
    }
    // With no model or an unknown role `values` is empty, so an array filled before is cleared and
    // announced.
    if (values == m_array)
        return;
    m_array = values;
    emit arrayChanged();
}
