#include "modelsource.h"

void ModelSource::setModel(QAbstractItemModel *model)
{
    if (model == m_model)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        const auto reread = [this] { read(); };
        m_connections = {
                connect(model, &QAbstractItemModel::dataChanged, this, reread),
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
    m_wrap = wrap;
    emit wrapChanged();
}

QVariant ModelSource::item(int index) const
{
    const int count = itemCount();
    if (count == 0)
        return {};
    if (m_wrap)
        return m_array.at(((index % count) + count) % count);
    return index >= 0 && index < count ? m_array.at(index) : QVariant();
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
    if (values == m_array)
        return;
    m_array = values;
    emit arrayChanged();
}
