#include "bacnetmappinglistmodel.h"

#include "communicator/abstractbackendcommunicator.h"

#include <QPointer>

namespace {

template<typename Field, typename Value>
bool store(Field &field, const Value &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

BacnetMappingListModel::BacnetMappingListModel(AbstractBackendCommunicator *communicator,
                                               QObject *parent)
    : QAbstractListModel(parent)
    , m_communicator(communicator)
    , m_replyId(QUuid::createUuid())
{
    connect(m_communicator, &AbstractBackendCommunicator::bacnetMappingReceived, this,
            &BacnetMappingListModel::onBacnetMappingUpdated);
}

int BacnetMappingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_mapping.entries.size());
}

QVariant BacnetMappingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_mapping.entries.size()))
        return {};
    const Model::BacnetMapping::Entry &entry = m_mapping.entries[size_t(index.row())];
    switch (role) {
    case TypeRole:
        return uint(entry.type);
    case ObjectTypeRole:
        return uint(entry.objectType);
    case InstanceIdRole:
        return uint(entry.instanceId);
    case UnitsRole:
        return int(entry.units);
    case NameRole:
        return entry.name;
    case DescriptionRole:
        return entry.description;
    case UidRole:
        return entry.uid.toString();
    case PropertyRole:
        return entry.property;
    case ArrayIndexRole:
        return uint(entry.arrayIndex);
    case MultiplierRole:
        return entry.multiplier;
    case EnumItemsRole:
        return entry.enumItems;
    case DuplicateRole:
        return isDuplicate(entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> BacnetMappingListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
            {TypeRole, "type"},
            {ObjectTypeRole, "objectType"},
            {InstanceIdRole, "instanceId"},
            {UnitsRole, "units"},
            {NameRole, "name"},
            {DescriptionRole, "description"},
            {UidRole, "uid"},
            {PropertyRole, "property"},
            {ArrayIndexRole, "arrayIndex"},
            {MultiplierRole, "multiplier"},
            {EnumItemsRole, "enumItems"},
            {DuplicateRole, "duplicate"},
    };
    return names;
}

void BacnetMappingListModel::setEnabled(bool value)
{
    if (store(m_mapping.enabled, value))
        emit enabledChanged();
}

void BacnetMappingListModel::setDeviceName(const QString &value)
{
    if (store(m_mapping.deviceName, value))
        emit deviceNameChanged();
}

void BacnetMappingListModel::setDeviceId(int value)
{
    if (value < 0) {
        qWarning("BacnetMappingListModel, device id %d out of range", value);
        emit deviceIdChanged();
        return;
    }
    if (store(m_mapping.deviceId, quint32(value)))
        emit deviceIdChanged();
}

void BacnetMappingListModel::setInterfaceName(const QString &value)
{
    if (store(m_mapping.interfaceName, value))
        emit interfaceNameChanged();
}

void BacnetMappingListModel::setPort(int value)
{
    if (value < 0 || value > 65535) {
        qWarning("BacnetMappingListModel, port %d out of range", value);
        emit portChanged();
        return;
    }
    if (store(m_mapping.port, quint16(value)))
        emit portChanged();
}

void BacnetMappingListModel::setNatGlobalIPv4(const QString &value)
{
    if (store(m_mapping.natGlobalIPv4, value))
        emit natGlobalIPv4Changed();
}

void BacnetMappingListModel::setBroadcastIPv4(const QString &value)
{
    if (store(m_mapping.broadcastIPv4, value))
        emit broadcastIPv4Changed();
}

void BacnetMappingListModel::setApduTimeout(int value)
{
    if (value < 0 || value > 65535) {
        qWarning("BacnetMappingListModel, APDU time-out %d out of range", value);
        emit apduTimeoutChanged();
        return;
    }
    if (store(m_mapping.apduTimeout, quint16(value)))
        emit apduTimeoutChanged();
}

void BacnetMappingListModel::setApduRetries(int value)
{
    if (value < 0 || value > 255) {
        qWarning("BacnetMappingListModel, APDU retries %d out of range", value);
        emit apduRetriesChanged();
        return;
    }
    if (store(m_mapping.apduRetries, quint8(value)))
        emit apduRetriesChanged();
}

void BacnetMappingListModel::setLocation(const QString &value)
{
    if (store(m_mapping.location, value))
        emit locationChanged();
}

void BacnetMappingListModel::setAllowTimeChange(bool value)
{
    if (store(m_mapping.allowTimeChange, value))
        emit allowTimeChangeChanged();
}

void BacnetMappingListModel::setLocale(const QString &value)
{
    if (store(m_mapping.locale, value))
        emit localeChanged();
}

void BacnetMappingListModel::onBacnetMappingUpdated(const QUuid &replyId,
                                                    const Model::BacnetMapping &updated)
{
    // Other editors read through the same communicator; their readings are theirs.
    if (replyId != m_replyId)
        return;
    beginResetModel();
    m_mapping = updated;
    rebuildDuplicates();
    endResetModel();
    emit availableInterfacesChanged();
    emit enabledChanged();
    emit deviceNameChanged();
    emit deviceIdChanged();
    emit interfaceNameChanged();
    emit portChanged();
    emit natGlobalIPv4Changed();
    emit broadcastIPv4Changed();
    emit apduTimeoutChanged();
    emit apduRetriesChanged();
    emit localeChanged();
    emit locationChanged();
    emit allowTimeChangeChanged();
}

void BacnetMappingListModel::setEntry(int index, const QVariantMap &values)
{
    if (index < 0 || index >= int(m_mapping.entries.size()))
        return;
    Model::BacnetMapping::Entry &entry = m_mapping.entries[size_t(index)];
    QList<int> roles;
    if (values.contains(QStringLiteral("objectType"))) {
        entry.objectType = Model::BacnetMapping::ObjectType(
                values.value(QStringLiteral("objectType")).toUInt());
        roles.append(ObjectTypeRole);
    }
    if (values.contains(QStringLiteral("description"))) {
        entry.description = values.value(QStringLiteral("description")).toString();
        roles.append(DescriptionRole);
    }
    if (values.contains(QStringLiteral("multiplier"))) {
        entry.multiplier = values.value(QStringLiteral("multiplier")).toDouble();
        roles.append(MultiplierRole);
    }
    if (values.contains(QStringLiteral("instanceId"))) {
        entry.instanceId = values.value(QStringLiteral("instanceId")).toUInt();
        roles.append(InstanceIdRole);
    }
    const QModelIndex row = this->index(index);
    emit dataChanged(row, row, roles);
    rebuildDuplicates();
    emit dataChanged(this->index(0), this->index(int(m_mapping.entries.size()) - 1),
                     {DuplicateRole});
}

void BacnetMappingListModel::refresh()
{
    m_communicator->getBacnetMapping(m_replyId);
}

void BacnetMappingListModel::save()
{
    // The singleton goes with its QML engine; a confirmation after that asks for nothing.
    QPointer<BacnetMappingListModel> self(this);
    m_communicator->setBacnetMapping(m_mapping, [self] {
        if (!self)
            return;
        emit self->saved();
        self->refresh();
    });
}

void BacnetMappingListModel::resetEntries()
{
    beginResetModel();
    m_mapping.entries.clear();
    rebuildDuplicates();
    endResetModel();
    save();
}

void BacnetMappingListModel::rebuildDuplicates()
{
    m_duplicateCounts.clear();
    for (const Model::BacnetMapping::Entry &entry : m_mapping.entries)
        ++m_duplicateCounts[{quint32(entry.objectType), entry.instanceId}];
}

bool BacnetMappingListModel::isDuplicate(const Model::BacnetMapping::Entry &entry) const
{
    return m_duplicateCounts.value({quint32(entry.objectType), entry.instanceId}) > 1;
}
