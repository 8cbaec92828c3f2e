// Records what a model tells its views, one line per notification: "remove 0 1",
// "insert 2 1", "change 0 2 [257,258]" (first row, row count, roles), "reset".
#pragma once

#include <QAbstractItemModel>
#include <QStringList>

// Turns a model's signals into text lines in the order they were emitted, so a test can compare a
// whole sequence at once. It declares no signals or slots of its own, so it needs no Q_OBJECT.
class ModelNotifications : public QObject
{
public:
    explicit ModelNotifications(QAbstractItemModel *model)
    {
        // With `this` as context, the connections end when the recorder is destroyed.
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    // `last` is inclusive: rows 2 to 4 give "remove 2 3".
                    lines << QStringLiteral("remove %1 %2").arg(first).arg(last - first + 1);
                });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    lines << QStringLiteral("insert %1 %2").arg(first).arg(last - first + 1);
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QList<int> &roles) {
                    QStringList numbers;
                    for (int role : roles)
                        numbers << QString::number(role);
                    // An empty role list, Qt's way of saying that all roles may have changed, is
                    // written as "[]".
                    lines << QStringLiteral("change %1 %2 [%3]")
                                     .arg(topLeft.row())
                                     .arg(bottomRight.row() - topLeft.row() + 1)
                                     .arg(numbers.join(u','));
                });
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { lines << QStringLiteral("reset"); });
    }

    // Grows with every notification; nothing here clears it.
    QStringList lines;
};
