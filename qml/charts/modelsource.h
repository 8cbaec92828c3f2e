// The values of one role of a list model, in row order, as a chart source; read again
// whenever the model changes. GUI thread.
#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ModelSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)
    Q_PROPERTY(int column READ column WRITE setColumn NOTIFY columnChanged)
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap NOTIFY wrapChanged)
    Q_PROPERTY(QVariantList array READ array NOTIFY arrayChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY arrayChanged)

public:
    using QObject::QObject;

    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    QString roleName() const { return m_roleName; }
    void setRoleName(const QString &roleName);
    int column() const { return m_column; }
    void setColumn(int column);
    bool wrap() const { return m_wrap; }
    void setWrap(bool wrap);
    QVariantList array() const { return m_array; }
    int itemCount() const { return int(m_array.size()); }

    // The value at `index`; past the end it starts again at the beginning with `wrap`, else it
    // is undefined.
    Q_INVOKABLE QVariant item(int index) const;

signals:
    void modelChanged();
    void roleNameChanged();
    void columnChanged();
    void wrapChanged();
    void arrayChanged();

private:
    void read();
    void readRows(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                  const QList<int> &roles);

    QPointer<QAbstractItemModel> m_model;
    QString m_roleName;
    int m_column = 0;
    bool m_wrap = false;
    QVariantList m_array;
    QList<QMetaObject::Connection> m_connections;
};
