// A stand-in for the shell's zone, button and device list models in tests of models that
// read names from them: rows of uid, "name" and "prettyString", answered by getByUid.
#pragma once

#include "models/uidkeyabstractlistmodel.h"

#include <QHash>
#include <QUuid>

#include <utility>
#include <vector>

class NamesModel : public UidKeyAbstractListModel
{
public:
    // A row's title is its name unless `titles` gives another, as a zone's names its part.
    explicit NamesModel(const std::vector<std::pair<QUuid, QString>> &rows,
                        const QHash<QUuid, QString> &titles = {})
        : m_rows(rows)
        , m_titles(titles)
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
        if (role == Qt::UserRole + 4)
            return m_titles.value(uid, name);
        return {};
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{Qt::UserRole + 1, "uid"},
                {Qt::UserRole + 2, "name"},
                {Qt::UserRole + 3, "prettyString"},
                {Qt::UserRole + 4, "title"}};
    }

private:
    std::vector<std::pair<QUuid, QString>> m_rows;
    QHash<QUuid, QString> m_titles;
};
