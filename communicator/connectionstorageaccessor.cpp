/*
 * Keeps the properties of a QML object and the values stored for the current connection equal in
 * both directions. Completion notes each declared property's initial value, connects its notify
 * signal, and then takes the stored value or stores the initial one. From then on a property
 * change goes to the model and a model change to the property. Both directions write only when the
 * values differ, which ends the echo between them.
 */
#include "communicator/connectionstorageaccessor.h"

#include "communicator/clientcontext.h"
#include "communicator/connectionslistmodel.h"

#include <QDebug>
#include <QMetaMethod>
#include <QQmlProperty>

namespace {

// QML names a property's notify signal after it, with this suffix.
constexpr qsizetype NotifySuffixLength = sizeof("Changed") - 1;

} // namespace

ConnectionStorageAccessor::ConnectionStorageAccessor(QObject *parent)
    : QObject(parent)
    , m_model(qobject_cast<ConnectionsListModel *>(ClientContext::connectionsModel()))
{
    if (!m_model) {
        qWarning() << "No saved connections to keep QML settings in: they are not stored";
        return;
    }
    connect(m_model, &ConnectionsListModel::storedValueChanged, this,
            &ConnectionStorageAccessor::onStorageChanged);
    connect(m_model, &ConnectionsListModel::currentConnectionChanged, this,
            &ConnectionStorageAccessor::onConnectionChanged);
}

void ConnectionStorageAccessor::componentComplete()
{
    qDebug() << "Component complete";
    const QMetaObject *meta = metaObject();
    // The notify signal is a QMetaMethod, so connect() needs the slot as one too. It is found by
    // its exact signature text, which has to follow any renaming of the slot.
    const QMetaMethod slot = staticMetaObject.method(
            staticMetaObject.indexOfSlot("onPropertyChanged()"));
    // The properties the QML type adds to the ones it inherits.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        qDebug() << name;
        const QQmlProperty handle(this, name);
        // Read before a stored value is written over it, so that another connection can be given
        // the declared value later.
        m_defaults.insert(name, handle.read());
        if (property.hasNotifySignal())
            connect(this, property.notifySignal(), this, slot);
        if (!m_model)
            continue;
        if (m_model->hasStoredValue(name))
            handle.write(m_model->getStoredValue(name));
        else
            m_model->setStoredValue(name, handle.read());
    }
    m_completed = true;
}

void ConnectionStorageAccessor::onPropertyChanged()
{
    if (!m_completed || !m_model)
        return;
    // One slot serves every property; the index of the calling signal tells which one changed.
    const QMetaMethod signal = metaObject()->method(senderSignalIndex());
    const QString signalName = QString::fromLatin1(signal.name());
    // `volumeChanged` has 13 characters; without the 7 of the suffix, `volume` remains.
    const QString name = signalName.left(signalName.size() - NotifySuffixLength);
    const QQmlProperty handle(this, name);
    if (!handle.isValid())
        return;
    const QVariant value = handle.read();
    qDebug() << "QML Property changed" << name << "=" << value;
    if (!m_model->hasStoredValue(name) || m_model->getStoredValue(name) != value)
        m_model->setStoredValue(name, value);
}

void ConnectionStorageAccessor::onStorageChanged(const QString &key, const QVariant &value)
{
    // Only the declared properties: a stored key the type does not declare stays stored.
    if (!m_defaults.contains(key))
        return;
    QQmlProperty handle(this, key);
    if (!handle.isValid() || !handle.isWritable())
        return;
    if (handle.read() != value) {
        qDebug() << "Storage property changed" << key << "=" << value;
        handle.write(value);
    }
}

void ConnectionStorageAccessor::onConnectionChanged()
{
    if (!m_model)
        return;
    // Fills only the gaps: a value the new connection already stores stays as it is.
    for (auto it = m_defaults.cbegin(); it != m_defaults.cend(); ++it) {
        if (!m_model->hasStoredValue(it.key()))
            m_model->setStoredValue(it.key(), it.value());
    }
}
