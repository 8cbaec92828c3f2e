/*
 * Serves a flat list of doubles to views and announces each change to them: added values as
 * inserted rows, replacement or emptying as a model reset.
 */
#include "models/statistics/chartlinemodel.h"

int ChartLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_values.size());
}

QVariant ChartLineModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || role != ValueRole)
        return {};
    return m_values.at(index.row());
}

QHash<int, QByteArray> ChartLineModel::roleNames() const
{
    return {{ValueRole, QByteArrayLiteral("value")}};
}

void ChartLineModel::append(const QList<double> &values)
{
    // An empty insertion would put the last row before the first, a range beginInsertRows does not
    // accept.
    if (values.isEmpty())
        return;
    const int first = int(m_values.size());
    // The last row is inclusive, hence the -1: two values added to three rows announce rows 3 to
    // 4.
    beginInsertRows(QModelIndex(), first, first + int(values.size()) - 1);
    m_values.append(values);
    endInsertRows();
}

void ChartLineModel::setValues(const QList<double> &values)
{
    beginResetModel();
    m_values = values;
    endResetModel();
}

void ChartLineModel::clear()
{
    if (m_values.isEmpty())
        return;
    beginResetModel();
    m_values.clear();
    endResetModel();
}
