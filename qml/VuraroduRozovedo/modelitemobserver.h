// Holds on to one row of any item model for QML: found by the value of one role (as a rule
// "uid") or pointed at by row number, and followed through sorting, filtering, inserts,
// removals and resets. Only top-level rows of column 0 are looked at.
#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ModelItemObserver : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)
    Q_PROPERTY(QByteArray followRoleName READ followRoleName WRITE setFollowRoleName
                   NOTIFY itemSearchRoleChanged)
    Q_PROPERTY(QVariant followValue READ followValue WRITE setFollowValue NOTIFY itemSearchValueChanged)
    Q_PROPERTY(QAbstractItemModel *sourceModel READ sourceModel WRITE setSourceModel NOTIFY modelChanged)
    Q_PROPERTY(QStringList roles READ roles WRITE setRoles NOTIFY rolesChanged)
    Q_PROPERTY(QVariant item READ item NOTIFY itemChanged)
    Q_PROPERTY(bool followItemAfterSort READ followItemAfterSort WRITE setFollowItemAfterSort
                   NOTIFY followItemAfterSortChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)

public:
    explicit ModelItemObserver(QObject *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int row);
    int currentIndex() const { return itemIndex(); }

    QByteArray followRoleName() const { return m_followRoleName; }
    void setFollowRoleName(const QByteArray &name);

    QVariant followValue() const { return m_followValue; }
    void setFollowValue(const QVariant &value);

    QAbstractItemModel *sourceModel() const { return m_model.data(); }
    void setSourceModel(QAbstractItemModel *model);

    QStringList roles() const { return m_roles; }
    void setRoles(const QStringList &roles);

    // A copy of the followed row's data, one entry per role of the model; null without a
    // model, without a valid followed row or when no row was asked for.
    QVariant item() const;

    bool followItemAfterSort() const { return m_followItemAfterSort; }
    void setFollowItemAfterSort(bool follow);

    // The first top-level row whose data for the role equals the value; -1 when none does.
    Q_INVOKABLE int indexByFieldId(int roleId, const QVariant &value) const;
    Q_INVOKABLE int indexByField(const QByteArray &roleName, const QVariant &value) const;

signals:
    void itemIndexChanged();
    void itemSearchRoleChanged();
    void itemSearchValueChanged();
    void modelChanged();
    void rolesChanged();
    void itemChanged();
    void followItemAfterSortChanged();
    void currentIndexChanged();

private slots:
    void onModelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                            const QList<int> &roles);
    void onModelReset();
    void onLayoutChanged();
    void onRowsChanged();

private:
    int roleId(const QByteArray &name) const;
    void resolveObservedRoles();
    void rebuildItem();
    void searchFollowValue();
    void applyFollowRoleName();
    void checkFollow();

    QPointer<QAbstractItemModel> m_model;
    int m_requestedRow = -1;
    QPersistentModelIndex m_followed;
    QHash<int, QByteArray> m_roleNames;
    QStringList m_roles;
    QSet<int> m_observedRoleIds;
    QVariantMap m_item;
    bool m_followItemAfterSort = false;
    QByteArray m_followRoleName;
    int m_followRoleId = -1;
    QVariant m_followValue;
};
