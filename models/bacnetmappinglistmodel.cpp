#include "bacnetmappinglistmodel.h"

#include "communicator/abstractbackendcommunicator.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

template<typename Field, typename Value>
bool store(Field &field, const Value &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

bool sameEntry(const Model::BacnetMapping::Entry &a, const Model::BacnetMapping::Entry &b)
{
    return a.type == b.type && a.objectType == b.objectType && a.instanceId == b.instanceId
            && a.units == b.units && a.name == b.name && a.description == b.description
            && a.uid == b.uid && a.property == b.property && a.arrayIndex == b.arrayIndex
            && a.multiplier == b.multiplier && a.enumItems == b.enumItems;
}

// The settings and objects a user edits; what the server fills in for the editor (its
// interfaces, the structured views) is no edit.
bool sameMapping(const Model::BacnetMapping &a, const Model::BacnetMapping &b)
{
    return a.enabled == b.enabled && a.deviceName == b.deviceName && a.deviceId == b.deviceId
            && a.interfaceName == b.interfaceName && a.port == b.port
            && a.natGlobalIPv4 == b.natGlobalIPv4 && a.broadcastIPv4 == b.broadcastIPv4
            && a.apduTimeout == b.apduTimeout && a.apduRetries == b.apduRetries
            && a.location == b.location && a.allowTimeChange == b.allowTimeChange
            && a.locale == b.locale
            && std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                          sameEntry);
}

// What a user edits of an object; the rest the server generates.
QVariantMap entryFields(const Model::BacnetMapping::Entry &entry)
{
    return {{QStringLiteral("objectType"), uint(entry.objectType)},
            {QStringLiteral("instanceId"), uint(entry.instanceId)},
            {QStringLiteral("description"), entry.description},
            {QStringLiteral("multiplier"), entry.multiplier}};
}

// The mapping as the fields a merge compares: the settings, and the objects keyed by what
// they expose (the same while an object is renamed or renumbered).
QVariantMap mappingFields(const Model::BacnetMapping &mapping)
{
    QVariantMap entries;
    for (const Model::BacnetMapping::Entry &entry : mapping.entries)
        entries.insert(QString::fromLatin1(Model::BacnetMapping::objectPath(entry)), entryFields(entry));
    return {{QStringLiteral("enabled"), mapping.enabled},
            {QStringLiteral("deviceName"), mapping.deviceName},
            {QStringLiteral("deviceId"), uint(mapping.deviceId)},
            {QStringLiteral("interfaceName"), mapping.interfaceName},
            {QStringLiteral("port"), mapping.port},
            {QStringLiteral("natGlobalIPv4"), mapping.natGlobalIPv4},
            {QStringLiteral("broadcastIPv4"), mapping.broadcastIPv4},
            {QStringLiteral("apduTimeout"), mapping.apduTimeout},
            {QStringLiteral("apduRetries"), mapping.apduRetries},
            {QStringLiteral("location"), mapping.location},
            {QStringLiteral("allowTimeChange"), mapping.allowTimeChange},
            {QStringLiteral("locale"), mapping.locale},
            {QStringLiteral("entries"), entries}};
}

// The mapping that the merged fields describe, on the server's `latest` (what the server
// fills in, the generated part of each object). The objects keep the order of the copy's,
// then of the server's.
Model::BacnetMapping mappingOf(const QVariantMap &fields, const Model::BacnetMapping &latest,
                               const Model::BacnetMapping &copy)
{
    Model::BacnetMapping mapping = latest;
    mapping.enabled = fields.value(QStringLiteral("enabled")).toBool();
    mapping.deviceName = fields.value(QStringLiteral("deviceName")).toString();
    mapping.deviceId = fields.value(QStringLiteral("deviceId")).toUInt();
    mapping.interfaceName = fields.value(QStringLiteral("interfaceName")).toString();
    mapping.port = fields.value(QStringLiteral("port")).toInt();
    mapping.natGlobalIPv4 = fields.value(QStringLiteral("natGlobalIPv4")).toString();
    mapping.broadcastIPv4 = fields.value(QStringLiteral("broadcastIPv4")).toString();
    mapping.apduTimeout = fields.value(QStringLiteral("apduTimeout")).toInt();
    mapping.apduRetries = fields.value(QStringLiteral("apduRetries")).toInt();
    mapping.location = fields.value(QStringLiteral("location")).toString();
    mapping.allowTimeChange = fields.value(QStringLiteral("allowTimeChange")).toBool();
    mapping.locale = fields.value(QStringLiteral("locale")).toString();
    const QVariantMap entries = fields.value(QStringLiteral("entries")).toMap();
    QHash<QString, Model::BacnetMapping::Entry> generated;
    for (const Model::BacnetMapping::Entry &entry : latest.entries)
        generated.insert(QString::fromLatin1(Model::BacnetMapping::objectPath(entry)), entry);
    mapping.entries.clear();
    QSet<QString> placed;
    for (const Model::BacnetMapping *source : {&copy, &latest}) {
        for (const Model::BacnetMapping::Entry &entry : source->entries) {
            const QString key = QString::fromLatin1(Model::BacnetMapping::objectPath(entry));
            if (placed.contains(key) || !entries.contains(key))
                continue;
            placed.insert(key);
            Model::BacnetMapping::Entry merged = generated.value(key, entry);
            const QVariantMap edited = entries.value(key).toMap();
            merged.objectType = Model::BacnetMapping::ObjectType(
                    edited.value(QStringLiteral("objectType")).toUInt());
            merged.instanceId = edited.value(QStringLiteral("instanceId")).toUInt();
            merged.description = edited.value(QStringLiteral("description")).toString();
            merged.multiplier = edited.value(QStringLiteral("multiplier")).toDouble();
            mapping.entries.push_back(merged);
        }
    }
    return mapping;
}

} // namespace

BacnetMappingListModel::BacnetMappingListModel(AbstractBackendCommunicator *communicator,
                                               QObject *parent)
    : QAbstractListModel(parent)
    , m_communicator(communicator)
    , m_replyId(QUuid::createUuid())
    , m_serverAddress(communicator->address())
{
    connect(m_communicator, &AbstractBackendCommunicator::bacnetMappingReceived, this,
            &BacnetMappingListModel::onBacnetMappingUpdated);
    // Another server's copy is neither shown nor saved over this one's mapping: the copy goes,
    // and so does any reading still on its way from the last server. A connection to another
    // server made while one is still being made changes neither the address property nor the
    // status: the endpoint's change is all that tells of it.
    connect(m_communicator, &AbstractBackendCommunicator::addressChanged, this,
            &BacnetMappingListModel::leaveAnotherServer);
    connect(m_communicator, &AbstractBackendCommunicator::endpointAddressChanged, this,
            &BacnetMappingListModel::leaveAnotherServer);
    // A dropped connection may come back to a server changed meanwhile: its next reading
    // decides what the copy's edits are edits of.
    connect(m_communicator, &AbstractBackendCommunicator::statusChanged, this, [this] {
        if (m_communicator->status() == AbstractBackendCommunicator::Connected)
            return;
        newConnection();
        leaveAnotherServer();
    });
}

void BacnetMappingListModel::leaveAnotherServer()
{
    if (m_communicator->address() == m_serverAddress)
        return;
    newConnection();
    m_serverAddress = m_communicator->address();
    m_takeNextReading = false;
    takeMapping(Model::BacnetMapping());
    m_baseFromServer = false;
}

void BacnetMappingListModel::newConnection()
{
    m_replyId = QUuid::createUuid();
    m_saveReadId = QUuid();
    m_readBackId = QUuid();
    m_resetOnSave = false;
    setReceived(false);
}

Model::BacnetMapping BacnetMappingListModel::takeServerState(const Model::BacnetMapping &read)
{
    const QString error = read.serverState.unservedReason(read.enabled);
    if (error != m_serverError) {
        m_serverError = error;
        emit serverErrorChanged();
    }
    Model::BacnetMapping settings = read;
    settings.serverState = {};
    return settings;
}

void BacnetMappingListModel::setReceived(bool received)
{
    if (m_received == received)
        return;
    m_received = received;
    emit receivedChanged();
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
    case KeyRole:
        return QString::fromLatin1(Model::BacnetMapping::objectPath(entry));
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
            {KeyRole, "key"},
    };
    return names;
}

void BacnetMappingListModel::setEnabled(bool value)
{
    if (store(m_mapping.enabled, value)) {
        emit enabledChanged();
        noteEdit();
    }
}

void BacnetMappingListModel::setDeviceName(const QString &value)
{
    if (store(m_mapping.deviceName, value)) {
        emit deviceNameChanged();
        noteEdit();
    }
}

void BacnetMappingListModel::setDeviceId(int value)
{
    // The server refuses a device number past the last instance: it would be no device of ours.
    if (value < 0 || quint32(value) > Model::BacnetMapping::LastInstance) {
        qWarning("BacnetMappingListModel, device id %d out of range", value);
        emit deviceIdChanged();
        return;
    }
    if (store(m_mapping.deviceId, quint32(value))) {
        emit deviceIdChanged();
        noteEdit();
    }
}

void BacnetMappingListModel::setInterfaceName(const QString &value)
{
    if (store(m_mapping.interfaceName, value)) {
        emit interfaceNameChanged();
        noteEdit();
    }
}

void BacnetMappingListModel::setPort(int value)
{
    if (value < 0 || value > 65535) {
        qWarning("BacnetMappingListModel, port %d out of range", value);
        emit portChanged();
        return;
    }
    if (store(m_mapping.port, quint16(value))) {
        emit portChanged();
        noteEdit();
    }
}

void BacnetMappingListModel::setNatGlobalIPv4(const QString &value)
{
    if (store(m_mapping.natGlobalIPv4, value)) {
        emit natGlobalIPv4Changed();
        noteEdit();
    }
}

void BacnetMappingListModel::setBroadcastIPv4(const QString &value)
{
    if (store(m_mapping.broadcastIPv4, value)) {
        emit broadcastIPv4Changed();
        noteEdit();
    }
}

void BacnetMappingListModel::setApduTimeout(int value)
{
    if (value < 0 || value > 65535) {
        qWarning("BacnetMappingListModel, APDU time-out %d out of range", value);
        emit apduTimeoutChanged();
        return;
    }
    if (store(m_mapping.apduTimeout, quint16(value))) {
        emit apduTimeoutChanged();
        noteEdit();
    }
}

void BacnetMappingListModel::setApduRetries(int value)
{
    if (value < 0 || value > 255) {
        qWarning("BacnetMappingListModel, APDU retries %d out of range", value);
        emit apduRetriesChanged();
        return;
    }
    if (store(m_mapping.apduRetries, quint8(value))) {
        emit apduRetriesChanged();
        noteEdit();
    }
}

void BacnetMappingListModel::setLocation(const QString &value)
{
    if (store(m_mapping.location, value)) {
        emit locationChanged();
        noteEdit();
    }
}

void BacnetMappingListModel::setAllowTimeChange(bool value)
{
    if (store(m_mapping.allowTimeChange, value)) {
        emit allowTimeChangeChanged();
        noteEdit();
    }
}

void BacnetMappingListModel::setLocale(const QString &value)
{
    if (store(m_mapping.locale, value)) {
        emit localeChanged();
        noteEdit();
    }
}

void BacnetMappingListModel::onBacnetMappingUpdated(const QUuid &replyId,
                                                    const Model::BacnetMapping &read)
{
    if (!m_saveReadId.isNull() && replyId == m_saveReadId) {
        m_saveReadId = QUuid();
        saveOver(takeServerState(read));
        return;
    }
    // Other editors read through the same communicator; their readings are theirs.
    const bool afterSave = !m_readBackId.isNull() && replyId == m_readBackId;
    if (replyId != m_replyId && !afterSave)
        return;
    takeReading(takeServerState(read));
    if (!afterSave)
        return;
    m_readBackId = QUuid();
    // Taken is not yet served: the save is done once the device serves the mapping.
    if (m_serverError.isEmpty())
        emit saved();
    else
        emit savedNotServed(m_serverError);
}

void BacnetMappingListModel::takeReading(const Model::BacnetMapping &updated)
{
    // Edits of the default record, made before this server's first reading, are no edits of
    // its mapping.
    if (!m_hasEdits || m_takeNextReading || !m_baseFromServer) {
        m_takeNextReading = false;
        takeMapping(updated);
        m_baseFromServer = true;
        setReceived(true);
        return;
    }
    setReceived(true);
    mergeWith(updated);
}

QStringList BacnetMappingListModel::mergeWith(const Model::BacnetMapping &latest)
{
    const FieldMerge::Outcome outcome
            = m_clashes.merge(mappingFields(m_base), mappingFields(m_mapping), mappingFields(latest));
    // What the server fills in for the editor follows it, as do the fields not edited here.
    const Model::BacnetMapping merged = mappingOf(outcome.merged, latest, m_mapping);
    m_base = latest;
    if (!sameMapping(merged, m_mapping)) {
        setCopy(merged);
    } else {
        const bool interfacesChanged = m_mapping.availableInterfaces != merged.availableInterfaces;
        m_mapping.availableInterfaces = merged.availableInterfaces;
        m_mapping.views = merged.views;
        if (interfacesChanged)
            emit availableInterfacesChanged();
    }
    setServerMapping(m_clashes.isEmpty() ? std::nullopt : std::optional(latest));
    noteEdit();
    return outcome.clashes;
}

void BacnetMappingListModel::saveOver(const Model::BacnetMapping &latest)
{
    const QStringList standing = m_clashes.paths();
    QStringList clashes = mergeWith(latest);
    for (const QString &path : standing) {
        if (!clashes.contains(path))
            clashes.append(path);
    }
    if (std::exchange(m_resetOnSave, false)) {
        // A reset sends no objects, not even those the server made meanwhile.
        Model::BacnetMapping emptied = m_mapping;
        emptied.entries.clear();
        setCopy(emptied);
        noteEdit();
    } else if (!clashes.isEmpty()) {
        emit savedOverOtherStation(clashes);
    }
    // The singleton goes with its QML engine; a confirmation after that asks for nothing.
    QPointer<BacnetMappingListModel> self(this);
    const Model::BacnetMapping sent = m_mapping;
    m_communicator->setBacnetMapping(sent, [self, sent, replyId = m_replyId] {
        if (!self || replyId != self->m_replyId)
            return;
        // The server holds what was sent: the reading that follows compares with it, and
        // edits made while the save was on its way stay edits.
        self->m_base = sent;
        self->m_clashes.clear();
        self->setServerMapping(std::nullopt);
        self->noteEdit();
        const QUuid readId = QUuid::createUuid();
        self->m_readBackId = readId;
        // The server took the map all the same: silence would leave the operator thinking it
        // was not saved.
        self->m_communicator->getBacnetMapping(readId, [self, readId] {
            if (!self || readId != self->m_readBackId)
                return;
            self->m_readBackId = QUuid();
            emit self->savedNotReadBack();
        });
    }, [self, replyId = m_replyId] {
        if (self && replyId == self->m_replyId)
            emit self->saveRefused();
    });
}

void BacnetMappingListModel::takeServerMapping()
{
    takeMapping(m_serverMapping.value_or(m_base));
}

int BacnetMappingListModel::rowOfKey(const QString &key) const
{
    for (int row = 0; row < int(m_mapping.entries.size()); ++row) {
        if (QString::fromLatin1(Model::BacnetMapping::objectPath(m_mapping.entries[size_t(row)]))
            == key)
            return row;
    }
    return -1;
}

int BacnetMappingListModel::utf8Bytes(const QString &text) const
{
    return int(text.toUtf8().size());
}

bool BacnetMappingListModel::usableAddress(const QString &key, const QString &text) const
{
    Model::BacnetMapping probe;
    if (key == u"interface_name")
        probe.interfaceName = text;
    else if (key == u"broadcast_ipv4")
        probe.broadcastIPv4 = text;
    else if (key == u"nat_global_ipv4")
        probe.natGlobalIPv4 = text;
    return !probe.unusableAddresses().contains(key);
}

void BacnetMappingListModel::noteEdit()
{
    const bool edited = !sameMapping(m_mapping, m_base);
    if (edited == m_hasEdits)
        return;
    m_hasEdits = edited;
    emit hasEditsChanged();
}

void BacnetMappingListModel::setServerMapping(std::optional<Model::BacnetMapping> mapping)
{
    const bool was = m_serverMapping.has_value();
    m_serverMapping = std::move(mapping);
    if (was != m_serverMapping.has_value())
        emit serverChangedChanged();
    // Every change of the clashes ends here.
    if (m_announcedClashes != m_clashes.paths()) {
        m_announcedClashes = m_clashes.paths();
        emit clashesChanged();
    }
}

void BacnetMappingListModel::takeMapping(const Model::BacnetMapping &mapping)
{
    m_base = mapping;
    m_clashes.clear();
    setCopy(mapping);
    setServerMapping(std::nullopt);
    noteEdit();
}

void BacnetMappingListModel::setCopy(const Model::BacnetMapping &mapping)
{
    // The same objects in the same order (the reading after every save, an object another
    // station changed): the rows stay, and those that changed are told. Made anew, every row
    // would stand at the top of the list until it is laid out again, and a click that came
    // meanwhile would open another object than the one under the pointer.
    const auto sameObject = [](const Model::BacnetMapping::Entry &a,
                               const Model::BacnetMapping::Entry &b) {
        return Model::BacnetMapping::objectPath(a) == Model::BacnetMapping::objectPath(b);
    };
    if (std::equal(m_mapping.entries.begin(), m_mapping.entries.end(), mapping.entries.begin(),
                   mapping.entries.end(), sameObject)) {
        QList<int> changed;
        for (std::size_t row = 0; row < mapping.entries.size(); ++row) {
            if (!sameEntry(m_mapping.entries[row], mapping.entries[row]))
                changed.append(int(row));
        }
        const QList<bool> marked = duplicateMarks();
        m_mapping = mapping;
        rebuildDuplicates();
        for (const int row : std::as_const(changed))
            emit dataChanged(index(row), index(row));
        announceDuplicateMarks(marked, changed);
    } else {
        beginResetModel();
        m_mapping = mapping;
        rebuildDuplicates();
        endResetModel();
    }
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
    // The marks as they stand before the entry changes: a mark is read against the counts.
    const QList<bool> marked = duplicateMarks();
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
    // Nothing set is nothing to tell (an empty list of roles would tell every role).
    if (roles.isEmpty())
        return;
    const QModelIndex row = this->index(index);
    emit dataChanged(row, row, roles);
    rebuildDuplicates();
    announceDuplicateMarks(marked, {});
    noteEdit();
}

void BacnetMappingListModel::refresh()
{
    m_communicator->getBacnetMapping(m_replyId);
}

void BacnetMappingListModel::reload()
{
    m_takeNextReading = true;
    refresh();
}

bool BacnetMappingListModel::save()
{
    if (!m_received) {
        qWarning("BACnet mapping not saved: the connected server's mapping has not been read yet");
        return false;
    }
    // The copy may be older than what another station saved since: the server's mapping is
    // read first, and only what was edited here goes over it. Without that reading nothing is
    // sent: the copy alone could undo another station's save.
    const QUuid readId = QUuid::createUuid();
    m_saveReadId = readId;
    QPointer<BacnetMappingListModel> self(this);
    m_communicator->getBacnetMapping(readId, [self, readId] {
        if (!self || readId != self->m_saveReadId)
            return;
        self->m_saveReadId = QUuid();
        self->m_resetOnSave = false;
        emit self->saveRefused();
    });
    return true;
}

bool BacnetMappingListModel::resetEntries()
{
    if (!m_received) {
        qWarning("BACnet objects not reset: the connected server's mapping has not been read yet");
        return false;
    }
    beginResetModel();
    m_mapping.entries.clear();
    rebuildDuplicates();
    endResetModel();
    noteEdit();
    const bool sending = save();
    m_resetOnSave = sending;
    return sending;
}

void BacnetMappingListModel::rebuildDuplicates()
{
    m_duplicateCounts.clear();
    for (const Model::BacnetMapping::Entry &entry : m_mapping.entries)
        ++m_duplicateCounts[{quint32(entry.objectType), entry.instanceId}];
}

QList<bool> BacnetMappingListModel::duplicateMarks() const
{
    QList<bool> marks;
    marks.reserve(qsizetype(m_mapping.entries.size()));
    for (const Model::BacnetMapping::Entry &entry : m_mapping.entries)
        marks.append(isDuplicate(entry));
    return marks;
}

void BacnetMappingListModel::announceDuplicateMarks(const QList<bool> &before,
                                                    const QList<int> &told)
{
    // A mark is told only where it changed: the other rows, one being edited among them,
    // hear nothing of another entry's change.
    for (int row = 0; row < int(m_mapping.entries.size()) && row < before.size(); ++row) {
        if (told.contains(row) || before.at(row) == isDuplicate(m_mapping.entries[size_t(row)]))
            continue;
        emit dataChanged(index(row), index(row), {DuplicateRole});
    }
}

bool BacnetMappingListModel::isDuplicate(const Model::BacnetMapping::Entry &entry) const
{
    return m_duplicateCounts.value({quint32(entry.objectType), entry.instanceId}) > 1;
}
