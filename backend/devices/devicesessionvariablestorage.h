// Named values that device scripts keep for the length of a server run; nothing is
// stored or published. Used in the thread of its owner (a devices controller's thread).
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class DeviceSessionVariableStorage : public QObject
{
    Q_OBJECT

public:
    explicit DeviceSessionVariableStorage(QObject *parent = nullptr);

    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    // An invalid value when key is not stored.
    Q_INVOKABLE QVariant getValue(const QString &key) const;
    Q_INVOKABLE bool hasValue(const QString &key) const;
    Q_INVOKABLE void unsetValue(const QString &key);

signals:
    // After every setValue, also when the value did not change.
    void valueChanged(const QString &key, const QVariant &value) const;
    // After every unsetValue, also when the key was not stored.
    void valueUnset(const QString &key) const;

private:
    QHash<QString, QVariant> values;
};
