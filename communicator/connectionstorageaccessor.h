// Mirrors the properties that a QML type derived from it declares into the storage of the
// current saved connection, and back: on another connection the properties take that
// connection's stored values, or their declared initial values where it stores none. Finds
// the connections model through the client context, which must hold it before QML creates
// an accessor. GUI thread only.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>

class ConnectionsListModel;

class ConnectionStorageAccessor : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit ConnectionStorageAccessor(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

private slots:
    void onPropertyChanged();
    void onStorageChanged(const QString &key, const QVariant &value);
    void onConnectionChanged();

private:
    QPointer<ConnectionsListModel> m_model;
    // Notifications of the property writes of construction are not stored.
    bool m_completed = false;
    // Each mirrored property's declared initial value.
    QHash<QString, QVariant> m_defaults;
};
