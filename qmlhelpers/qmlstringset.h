// A set of distinct strings with change notification, for QML code that needs membership
// tests and insertion without duplicates under bindings.
#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

class QmlStringSet : public QObject
{
    Q_OBJECT
    // In the set's own order: neither sorted nor stable between runs.
    Q_PROPERTY(QStringList values READ values NOTIFY valuesChanged)

public:
    explicit QmlStringSet(QObject *parent = nullptr);

    QStringList values() const { return m_values.values(); }

    Q_INVOKABLE void insert(const QString &value);
    Q_INVOKABLE bool contains(const QString &value) const;
    Q_INVOKABLE bool remove(const QString &value);
    Q_INVOKABLE void clear();

signals:
    void valuesChanged();

private:
    QSet<QString> m_values;
};
