// Mirrors the top-level rows of an item model as a plain list for QML bindings: one element
// per row, built from the chosen roles and optionally passed through a script function.
// Inserts, removals and data changes patch the list; resets and layout changes rebuild it.
#pragma once

#include <QAbstractItemModel>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>

class ModelToListAdapter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList array READ array NOTIFY arrayChanged)
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QStringList roles READ roles WRITE setRoles NOTIFY rolesChanged)
    Q_PROPERTY(QJSValue action READ action WRITE setAction NOTIFY actionChanged)

public:
    explicit ModelToListAdapter(QObject *parent = nullptr);

    QVariantList array() const { return m_array; }
    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    QStringList roles() const { return m_roles; }
    void setRoles(const QStringList &roles);
    QJSValue action() const { return m_action; }
    void setAction(const QJSValue &action);

signals:
    void arrayChanged();
    void modelChanged();
    void rolesChanged();
    void actionChanged();

private slots:
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onDataChanged(const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles);

private:
    QVariant rowValue(int row) const;
    void rebuildArray();
    void connectModel();

    QVariantList m_array;
    // Not owned: a model destroyed while set reads as null and leaves the list as it was.
    QPointer<QAbstractItemModel> m_model;
    QStringList m_roles;
    QJSValue m_action;
    QHash<int, QByteArray> m_roleTable;
    QHash<QByteArray, int> m_nameTable;
    QList<QMetaObject::Connection> m_modelConnections;
};
