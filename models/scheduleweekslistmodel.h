// The week schedules of one project document for QML, one row per week with its name, uid
// and the seven day schedules it assigns to the weekday numbers 0 to 6. Read-only: data
// enters only through `update`, and nothing is sent anywhere. Its owner's thread (GUI).
#pragma once

#include "model/shop.h"

#include <QAbstractListModel>
#include <QList>

class ScheduleWeeksListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        DaysRole = Qt::UserRole + 1,
        NameRole,
        UidRole,
    };
    Q_ENUM(Roles)

    explicit ScheduleWeeksListModel(QObject *parent = nullptr);
    ~ScheduleWeeksListModel() override;

public slots:
    // Rows are the document's weeks in its table's order; a row number carries no identity
    // across updates: rows are added at or cut from the end, and every remaining row is
    // announced as changed.
    void update(const Model::Shop &shop);

public:
    // The first row of the week with the uid (any accepted form), or -1.
    Q_INVOKABLE int indexForUid(const QString &uid) const;
    // The braced uid text of the row's week; a null string for no row.
    Q_INVOKABLE QString uidForIndex(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QVariantList daysOf(const Model::ScheduleWeek &week) const;

    Model::Shop m_shop;
    QList<Model::ScheduleWeek> m_weeks;
};
