// A stand-in for the shell's zone, button and device list models in tests of models that
// read names from them: rows of uid, "name" and "prettyString", answered by getByUid.
#pragma once

#include "models/uidkeyabstractlistmodel.h"

#include <QUuid>

#include <utility>
#include <vector>

class NamesModel : public UidKeyAbstractListModel
{
public:
    explicit NamesModel(const std::vector<std::pair<QUuid, QString>> &rows)
        : m_rows(rows)
    { }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const auto &[uid, name] = m_rows[size_t(index.row())];
        if (role == Qt::UserRole + 1)
            return uid.toString();
        if (role == Qt::UserRole + 2 || role == Qt::UserRole + 3)
            return name;
        return {};
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{Qt::UserRole + 1, "uid"},
                {Qt::UserRole + 2, "name"},
                {Qt::UserRole + 3, "prettyString"}};
    }

private:
    std::vector<std::pair<QUuid, QString>> m_rows;
};
