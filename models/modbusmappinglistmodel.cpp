/*
 * Keeps an editable copy of the server's Modbus map in m_mapping, beside m_base, the server's map
 * that the edits are measured against. A read replaces a copy without edits; over an edited one,
 * mergeWith carries the edits onto the newer map and records the clashes. A save reads, merges,
 * sends and reads back. Each reply carries the m_connection value it was requested under and is
 * dropped once that number has moved on, after a lost connection or a change of server. Changes of
 * entries also recompute which rows overlap.
 */
#include "modbusmappinglistmodel.h"

#include "communicator/abstractbackendcommunicator.h"
#include "conversion/networkaddress.h"
#include "models/export/xlsxdocument.h"
#include "models/statistics/metershourlylistmodel.h"
#include "models/fieldmerge.h"
#include "storage/clock.h"

#include <QHash>
#include <QSet>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

// Modbus register addresses are 16 bits wide, so this is the highest register an entry can start
// at.
constexpr int LastRegister = 65535;

bool isKnownType(int type)
{
    return type == ModbusMappingListModel::TypeZone || type == ModbusMappingListModel::TypeProperty
            || type == ModbusMappingListModel::TypeButton;
}

// Fields missing from the map take neutral values: a multiplier of 1.0, a cast to int16 and array
// index 0.
Model::ModbusMapping::PropertyItem propertyTarget(const QUuid &uid, const QVariantMap &properties)
{
    Model::ModbusMapping::PropertyItem item;
    item.uid = uid;
    item.property = properties.value(QStringLiteral("property")).toString();
    item.conversion.multiplier = properties.value(QStringLiteral("multiplier"), 1.0).toDouble();
    // Any number is kept as given: a cast outside the list spans nothing and is shown as
    // "float64", the same as the server reads it.
    item.conversion.cast = Model::ModbusMapping::NumberCast(
            properties.value(QStringLiteral("cast"), int(Model::ModbusMapping::CastToInt16))
                    .toInt());
    item.arrayIndex = int(properties.value(QStringLiteral("arrayIndex"), 0).toUInt());
    return item;
}

// The item of a known type with that target.
Model::ModbusMapping::MapItem makeItem(int address, int type, const QUuid &uid,
                                       const QVariantMap &properties)
{
    switch (type) {
    case ModbusMappingListModel::TypeZone:
        return {address, Model::ModbusMapping::ZoneItem(uid)};
    case ModbusMappingListModel::TypeProperty:
        return {address, propertyTarget(uid, properties)};
    // Callers test isKnownType first, so what reaches this branch is a button.
    default:
        return {address, Model::ModbusMapping::ButtonItem(uid)};
    }
}

const Model::ModbusMapping::PropertyItem *asProperty(const Model::ModbusMapping::MapItem &item)
{
    // The type is tested as well as the variant, because change() can give an item an unknown type
    // while its old property target stays in the variant. Such an item must not be treated as a
    // property.
    if (item.type != Model::ModbusMapping::MapItem::TypeProperty)
        return nullptr;
    return std::get_if<Model::ModbusMapping::PropertyItem>(&item.item);
}

bool sameItem(const Model::ModbusMapping::MapItem &a, const Model::ModbusMapping::MapItem &b)
{
    // The variant index is compared too, since std::get below would throw if b held another kind
    // of target than a.
    if (a.type != b.type || a.address != b.address || a.item.index() != b.item.index())
        return false;
    if (const auto *property = std::get_if<Model::ModbusMapping::PropertyItem>(&a.item)) {
        const auto &other = std::get<Model::ModbusMapping::PropertyItem>(b.item);
        return property->uid == other.uid && property->property == other.property
                && property->arrayIndex == other.arrayIndex
                && property->conversion.cast == other.conversion.cast
                && property->conversion.multiplier == other.conversion.multiplier;
    }
    // Past this point neither item holds a property, and the uid is all that tells such targets
    // apart.
    const auto uidOf = [](const auto &target) { return target.uid; };
    return std::visit(uidOf, a.item) == std::visit(uidOf, b.item);
}

bool sameMapping(const Model::ModbusMapping &a, const Model::ModbusMapping &b)
{
    // The server state is left out, so a new report from the server does not count as an edit. The
    // order of the entries does count: the same entries in another order make a different map.
    return a.enabled == b.enabled && a.port == b.port && a.bindAddress == b.bindAddress
            && a.deviceId == b.deviceId
            && std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), sameItem);
}

// The entries of a map by what tells them apart for a merge: the table and the first
// register, and a count where several entries share them (an overlap still to mend).
std::vector<std::pair<QString, const Model::ModbusMapping::MapItem *>>
keyedItems(const Model::ModbusMapping &mapping)
{
    std::vector<std::pair<QString, const Model::ModbusMapping::MapItem *>> keyed;
    QHash<QString, int> seen;
    for (const Model::ModbusMapping::MapItem &item : mapping.items) {
        // The address is padded to five digits, so the text order of the keys within a type is
        // also the order of the registers. An entry of type 1 at register 42 gets "1:00042", and a
        // second one there gets "1:00042#1".
        const QString slot = QStringLiteral("%1:%2").arg(int(item.type)).arg(item.address, 5, 10,
                                                                              QLatin1Char('0'));
        const int count = seen[slot]++;
        // The stored pointer leads into the caller's mapping, which must stay alive and unchanged
        // while the list is in use.
        keyed.emplace_back(count == 0 ? slot : slot + QStringLiteral("#%1").arg(count), &item);
    }
    return keyed;
}

QVariantMap itemFields(const Model::ModbusMapping::MapItem &item)
{
    QVariantMap fields{{QStringLiteral("type"), int(item.type)},
                       {QStringLiteral("address"), item.address},
                       {QStringLiteral("uid"), std::visit([](const auto &target) { return target.uid; },
                                                          item.item)
                                                       .toString()}};
    if (const Model::ModbusMapping::PropertyItem *property = asProperty(item)) {
        fields.insert(QStringLiteral("property"), property->property);
        fields.insert(QStringLiteral("cast"), int(property->conversion.cast));
        fields.insert(QStringLiteral("multiplier"), property->conversion.multiplier);
        fields.insert(QStringLiteral("arrayIndex"), property->arrayIndex);
    }
    return fields;
}

// The mapping as the fields a merge compares: the settings, and the entries keyed as above.
QVariantMap mappingFields(const Model::ModbusMapping &mapping)
{
    QVariantMap items;
    for (const auto &[key, item] : keyedItems(mapping))
        items.insert(key, itemFields(*item));
    return {{QStringLiteral("enabled"), mapping.enabled},
            {QStringLiteral("bindAddress"), mapping.bindAddress},
            {QStringLiteral("port"), mapping.port},
            {QStringLiteral("deviceId"), mapping.deviceId},
            {QStringLiteral("items"), items}};
}

// The mapping that the merged fields describe. The entries keep the order of the copy's,
// then of the server's map: the rows stay where the page shows them, and a copy without
// edits is the server's map as it holds it.
Model::ModbusMapping mappingOf(const QVariantMap &fields, const Model::ModbusMapping &latest,
                               const Model::ModbusMapping &copy)
{
    // Starting from the server's map keeps whatever the merged fields do not name as the server
    // has it.
    Model::ModbusMapping mapping = latest;
    mapping.enabled = fields.value(QStringLiteral("enabled")).toBool();
    mapping.bindAddress = fields.value(QStringLiteral("bindAddress")).toString();
    mapping.port = fields.value(QStringLiteral("port")).toInt();
    mapping.deviceId = fields.value(QStringLiteral("deviceId")).toInt();
    mapping.items.clear();
    const QVariantMap items = fields.value(QStringLiteral("items")).toMap();
    QSet<QString> placed;
    // The copy is walked first and the server's map second, and placed keeps an entry that is in
    // both from being added twice. If the copy has A and B and the merge leaves A and C, then A
    // comes from the first pass, C from the second, and B is dropped because the merged entries no
    // longer name it.
    for (const Model::ModbusMapping *source : {&copy, &latest}) {
        for (const auto &[key, item] : keyedItems(*source)) {
            if (placed.contains(key) || !items.contains(key))
                continue;
            placed.insert(key);
            const QVariantMap entry = items.value(key).toMap();
            const int type = entry.value(QStringLiteral("type")).toInt();
            // makeItem cannot build a target for an unknown type, so the source's entry is carried
            // over whole.
            if (!isKnownType(type)) {
                mapping.items.push_back(*item);
                continue;
            }
            mapping.items.push_back(makeItem(entry.value(QStringLiteral("address")).toInt(), type,
                                             QUuid::fromString(entry.value(QStringLiteral("uid")).toString()),
                                             entry));
        }
    }
    return mapping;
}

} // namespace

ModbusMappingListModel::ModbusMappingListModel(AbstractBackendCommunicator *communicator,
                                               QObject *parent)
    : ModbusMappingListModel(communicator, Clock::system(), parent)
{ }

ModbusMappingListModel::ModbusMappingListModel(AbstractBackendCommunicator *communicator,
                                               const Clock &clock, QObject *parent)
    : QAbstractListModel(parent)
    , m_communicator(communicator)
    , m_clock(clock)
    , m_serverAddress(communicator->address())
{
    // Another server's copy is neither shown nor saved over this one's map: the copy goes,
    // and so does any read still on its way from the last server. A connection to another
    // server made while one is still being made changes neither the address property nor
    // the status: the endpoint's change is all that tells of it.
    connect(m_communicator, &AbstractBackendCommunicator::addressChanged, this,
            &ModbusMappingListModel::leaveAnotherServer);
    connect(m_communicator, &AbstractBackendCommunicator::endpointAddressChanged, this,
            &ModbusMappingListModel::leaveAnotherServer);
    // A dropped connection may come back to a server changed meanwhile: its next read decides
    // what the copy's edits are edits of.
    connect(m_communicator, &AbstractBackendCommunicator::statusChanged, this, [this] {
        // Each status other than Connected starts a new connection number, which orphans the
        // replies still on their way. With the received flag down, save() refuses until the next
        // read. The copy and its edits stay, unless the address turns out to have changed as well.
        if (m_communicator->status() == AbstractBackendCommunicator::Connected)
            return;
        ++m_connection;
        setReceived(false);
        leaveAnotherServer();
    });
}

void ModbusMappingListModel::leaveAnotherServer()
{
    // Two address signals and the status change lead here for the same event. The first call
    // stores the new address, so the others find it equal and leave the copy alone.
    if (m_communicator->address() == m_serverAddress)
        return;
    ++m_connection;
    m_serverAddress = m_communicator->address();
    // Taking an empty map also drops the edits, the clashes and the server map held for them, so
    // nothing of the last server can enter a later merge. With m_baseFromServer false, the first
    // read from the new server replaces the copy even if it was edited in between.
    takeMapping(takeServerState(Model::ModbusMapping()));
    m_baseFromServer = false;
    setReceived(false);
}

int ModbusMappingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_mapping.items.size());
}

QVariant ModbusMappingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_mapping.items.size()))
        return {};
    const Model::ModbusMapping::MapItem &item = m_mapping.items[size_t(index.row())];
    const Model::ModbusMapping::PropertyItem *property = asProperty(item);
    switch (role) {
    case TypeRole:
        return int(item.type);
    case AddressRole:
        return item.address;
    case UidRole:
        // An item of unknown type may still hold its former target; the uid is withheld so that
        // the row does not appear bound to it.
        if (!isKnownType(item.type))
            return {};
        return std::visit([](const auto &target) { return target.uid.toString(); }, item.item);
    case SpanRole:
        return item.registerCount();
    case PropertyRole:
        return property ? QVariant(property->property) : QVariant();
    case CastRole:
        return property ? QVariant(int(property->conversion.cast)) : QVariant();
    case CastStringRole:
        return property ? QVariant(Model::ModbusMapping::castToString(property->conversion.cast))
                        : QVariant();
    case MultiplierRole:
        return property ? QVariant(property->conversion.multiplier) : QVariant();
    case ArrayIndexRole:
        return property ? QVariant(uint(property->arrayIndex)) : QVariant();
    case IsValidRole:
        return !m_invalidRows.contains(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> ModbusMappingListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
            {TypeRole, "type"},
            {AddressRole, "address"},
            {UidRole, "uid"},
            {SpanRole, "span"},
            {PropertyRole, "property"},
            {CastRole, "cast"},
            {CastStringRole, "castString"},
            {MultiplierRole, "multiplier"},
            {ArrayIndexRole, "arrayIndex"},
            {IsValidRole, "isValid"},
    };
    return names;
}

void ModbusMappingListModel::setEnabled(bool enabled)
{
    if (m_mapping.enabled == enabled)
        return;
    m_mapping.enabled = enabled;
    emit enabledChanged();
    noteEdit();
}

void ModbusMappingListModel::setAddress(const QString &address)
{
    if (m_mapping.bindAddress == address)
        return;
    m_mapping.bindAddress = address;
    emit addressChanged();
    noteEdit();
}

void ModbusMappingListModel::setPort(int port)
{
    if (port < 0 || port > 65535) {
        qWarning("ModbusMappingListModel, port %d out of range", port);
        // The signal goes out although the value stays the same, so that a field bound to the port
        // reads the stored number again in place of the refused one.
        emit portChanged();
        return;
    }
    if (m_mapping.port == port)
        return;
    m_mapping.port = port;
    emit portChanged();
    noteEdit();
}

void ModbusMappingListModel::setDeviceId(int deviceId)
{
    // The Modbus unit identifier is a single byte, hence the limit of 255.
    if (deviceId < 0 || deviceId > 255) {
        qWarning("ModbusMappingListModel, device id %d out of range", deviceId);
        emit deviceIdChanged();
        return;
    }
    if (m_mapping.deviceId == deviceId)
        return;
    m_mapping.deviceId = deviceId;
    emit deviceIdChanged();
    noteEdit();
}

void ModbusMappingListModel::update()
{
    // The singleton goes with its QML engine; a reply after that finds nothing to fill.
    QPointer<ModbusMappingListModel> self(this);
    // The connection number is captured when the request is made. If it was 7 and the connection
    // drops before the reply, m_connection is 8 by then and the reply is ignored.
    m_communicator->getModbusMapping(
            [self, connection = m_connection](const Model::ModbusMapping &mapping) {
                if (!self || connection != self->m_connection)
                    return;
                // The copy is filled before the received flag is raised, so whoever reacts to
                // receivedChanged already finds the server's values.
                self->onMappingRead(self->takeServerState(mapping));
                self->setReceived(true);
            });
}

// Splits a read into two parts: the reason why the server does not serve the map, if it gives one,
// goes to m_serverError, and the settings are returned with the state blanked. The state therefore
// does not reach the copy, the base or what a save sends.
Model::ModbusMapping ModbusMappingListModel::takeServerState(const Model::ModbusMapping &read)
{
    const QString error = read.serverState.unservedReason(read.enabled);
    if (error != m_serverError) {
        m_serverError = error;
        emit serverErrorChanged();
    }
    Model::ModbusMapping settings = read;
    settings.serverState = {};
    return settings;
}

// Unlike update(), this discards the local edits and the standing clashes: whatever was changed
// here, the copy becomes the server's map.
void ModbusMappingListModel::reload()
{
    QPointer<ModbusMappingListModel> self(this);
    m_communicator->getModbusMapping(
            [self, connection = m_connection](const Model::ModbusMapping &mapping) {
                if (!self || connection != self->m_connection)
                    return;
                self->takeMapping(self->takeServerState(mapping));
                self->m_baseFromServer = true;
                self->setReceived(true);
            });
}

// True means only that the first read was requested. The outcome follows as notSaved, saveRefused,
// saved, savedNotServed or savedNotReadBack, and none of them comes if the connection changes on
// the way.
bool ModbusMappingListModel::save()
{
    if (!m_received) {
        qWarning("Modbus mapping not saved: the connected server's mapping has not been read yet");
        return false;
    }
    // The copy may be older than what another station saved since: the server's map is read
    // first, and only what was edited here goes over it.
    QPointer<ModbusMappingListModel> self(this);
    m_communicator->getModbusMapping(
            [self, connection = m_connection](const Model::ModbusMapping &read) {
                if (!self || connection != self->m_connection)
                    return;
                // The clashes known from earlier reads are noted before the merge can change them.
                // Those that the new merge does not report are appended, so the announcement
                // covers both the old and the new ones without repeats.
                const QStringList standing = self->m_clashes.paths();
                QStringList clashes = self->mergeWith(self->takeServerState(read));
                for (const QString &path : standing) {
                    if (!clashes.contains(path))
                        clashes.append(path);
                }
                if (!clashes.isEmpty())
                    emit self->savedOverOtherStation(clashes);
                // By now m_mapping is the merged map, so what is sent also contains what other
                // stations changed since the last read.
                self->send(self->m_mapping);
            },
            [self, connection = m_connection] {
                if (self && connection == self->m_connection)
                    emit self->notSaved(tr("Карта Modbus не сохранена: сервер не ответил на "
                                           "чтение своей карты"));
            });
    return true;
}

void ModbusMappingListModel::send(const Model::ModbusMapping &sent)
{
    QPointer<ModbusMappingListModel> self(this);
    // The callback keeps its own copy of what was sent, because m_mapping can be edited while the
    // request is on its way. If port 502 was sent and the field was set to 503 before the reply,
    // the base becomes 502 and the 503 still counts as an edit.
    m_communicator->setModbusMapping(sent, [self, sent, connection = m_connection] {
        if (!self || connection != self->m_connection)
            return;
        // The server holds what was sent: the read that follows compares with it, and edits
        // made while the save was on its way stay edits.
        self->m_base = sent;
        // The clashes have to be cleared before setServerMapping, which compares their paths with
        // those last announced and emits the change.
        self->m_clashes.clear();
        self->setServerMapping(std::nullopt);
        self->noteEdit();
        // Taken is not yet served: the read back tells whether the server could listen.
        self->m_communicator->getModbusMapping(
                [self, connection](const Model::ModbusMapping &mapping) {
                    if (!self || connection != self->m_connection)
                        return;
                    self->onMappingRead(self->takeServerState(mapping));
                    self->setReceived(true);
                    // takeServerState has just set the error from this read, so the choice between
                    // the two signals rests on the map as the server reports it after the save.
                    if (self->m_serverError.isEmpty())
                        emit self->saved();
                    else
                        emit self->savedNotServed(self->m_serverError);
                },
                // The server took the map all the same: silence would leave the operator
                // thinking it was not saved.
                [self, connection] {
                    if (self && connection == self->m_connection)
                        emit self->savedNotReadBack();
                });
    }, [self, connection = m_connection] {
        if (self && connection == self->m_connection)
            emit self->saveRefused();
    });
}

void ModbusMappingListModel::setReceived(bool received)
{
    if (m_received == received)
        return;
    m_received = received;
    emit receivedChanged();
}

void ModbusMappingListModel::takeServerMapping()
{
    // With no clash standing there is no held server map, and the copy falls back to m_base, which
    // undoes the edits. value_or returns a copy, and that matters: takeMapping overwrites m_base
    // and resets m_serverMapping while still reading its argument.
    takeMapping(m_serverMapping.value_or(m_base));
}

void ModbusMappingListModel::onMappingRead(const Model::ModbusMapping &mapping)
{
    // Edits of the default record, made before this server's first read, are no edits of
    // its mapping.
    if (!m_hasEdits || !m_baseFromServer) {
        takeMapping(mapping);
        m_baseFromServer = true;
        return;
    }
    mergeWith(mapping);
}

QStringList ModbusMappingListModel::mergeWith(const Model::ModbusMapping &latest)
{
    // The merge needs the old base to tell local edits from changes made on the server, so m_base
    // may move to the latest map only afterwards. Moved earlier, it would make each difference
    // between the copy and the server look like a local edit.
    const FieldMerge::Outcome outcome
            = m_clashes.merge(mappingFields(m_base), mappingFields(m_mapping), mappingFields(latest));
    const Model::ModbusMapping merged = mappingOf(outcome.merged, latest, m_mapping);
    m_base = latest;
    // setCopy announces all the settings again, so it is skipped when the merge leaves the copy as
    // it was.
    if (!sameMapping(merged, m_mapping))
        setCopy(merged);
    // The server's map is held only while clashes stand, as the version that takeServerMapping can
    // switch to.
    setServerMapping(m_clashes.isEmpty() ? std::nullopt : std::optional(latest));
    noteEdit();
    return outcome.clashes;
}

// Copy and base become the same map, so the closing noteEdit finds nothing edited. The clashes are
// cleared first because setServerMapping announces them.
void ModbusMappingListModel::takeMapping(const Model::ModbusMapping &mapping)
{
    m_base = mapping;
    m_clashes.clear();
    setCopy(mapping);
    setServerMapping(std::nullopt);
    noteEdit();
}

void ModbusMappingListModel::setCopy(const Model::ModbusMapping &mapping)
{
    // Entries and invalid rows are saved before they are overwritten, as the comparison further
    // down needs both the old and the new ones.
    const std::vector<Model::ModbusMapping::MapItem> before = m_mapping.items;
    const QSet<int> invalidBefore = m_invalidRows;
    // As many entries as shown (the periodic read, another station's change of one entry):
    // the rows stay and only those that changed are told, so that the row being edited
    // keeps its field, its focus and its dialogs. Made anew, every row would be.
    const bool sameRows = before.size() == mapping.items.size();
    // A reset has to be opened before m_mapping changes, or views would see a row count they were
    // not warned of.
    if (!sameRows)
        beginResetModel();
    m_mapping = mapping;
    recomputeInvalid();
    if (!sameRows) {
        endResetModel();
    } else {
        for (int row = 0; row < int(mapping.items.size()); ++row) {
            // A row can become valid or invalid through a change in another one, so validity is
            // compared separately. If the entry in row 0 moves onto the registers of row 3, row 3
            // is announced although its own entry is the same.
            const bool validity = invalidBefore.contains(row) != m_invalidRows.contains(row);
            if (!sameItem(before[size_t(row)], mapping.items[size_t(row)]) || validity)
                emit dataChanged(index(row), index(row));
        }
    }
    // Each setting is told anew: its field takes the value only where it is not being typed.
    emit hasInvalidChanged();
    emit enabledChanged();
    emit addressChanged();
    emit portChanged();
    emit deviceIdChanged();
}

void ModbusMappingListModel::noteEdit()
{
    // The whole maps are compared instead of counting changes, so setting a field back to the
    // server's value removes the edit mark again.
    const bool edited = !sameMapping(m_mapping, m_base);
    if (edited == m_hasEdits)
        return;
    m_hasEdits = edited;
    emit hasEditsChanged();
}

void ModbusMappingListModel::setServerMapping(std::optional<Model::ModbusMapping> mapping)
{
    const bool was = m_serverMapping.has_value();
    m_serverMapping = std::move(mapping);
    // Only the appearance or disappearance of a held map is announced; replacing one held map with
    // another emits nothing here.
    if (was != m_serverMapping.has_value())
        emit serverChangedChanged();
    // Every change of the clashes ends here.
    if (m_announcedClashes != m_clashes.paths()) {
        m_announcedClashes = m_clashes.paths();
        emit clashesChanged();
    }
}

// Looks an entry up by its content, for a caller whose row number may have gone stale after a
// merge or a removal. Of several identical entries the first row is returned, and -1 when none
// matches or the type is unknown.
int ModbusMappingListModel::rowOfEntry(const QVariantMap &entry) const
{
    const int type = entry.value(QStringLiteral("type"), -1).toInt();
    const int address = entry.value(QStringLiteral("address"), -1).toInt();
    const QUuid uid = QUuid::fromString(entry.value(QStringLiteral("uid")).toString());
    for (int row = 0; row < int(m_mapping.items.size()); ++row) {
        const Model::ModbusMapping::MapItem &item = m_mapping.items[size_t(row)];
        if (int(item.type) != type || item.address != address || !isKnownType(item.type))
            continue;
        if (std::visit([](const auto &target) { return target.uid; }, item.item) != uid)
            continue;
        // For a property the uid is not enough: entries may show the same property with another
        // cast, multiplier or array index, and these have to match too.
        if (const Model::ModbusMapping::PropertyItem *property = asProperty(item)) {
            if (property->property != entry.value(QStringLiteral("property")).toString()
                || property->arrayIndex != entry.value(QStringLiteral("arrayIndex")).toInt()
                || int(property->conversion.cast) != entry.value(QStringLiteral("cast")).toInt()
                || property->conversion.multiplier
                           != entry.value(QStringLiteral("multiplier")).toDouble())
                continue;
        }
        return row;
    }
    return -1;
}

void ModbusMappingListModel::add(int address, TypeEnum type, const QUuid &uid,
                                 const QVariantMap &properties)
{
    if (!isKnownType(type))
        return;
    if (address < 0 || address > LastRegister) {
        qWarning("ModbusMappingListModel, add address %d out of range", address);
        return;
    }
    const int row = int(m_mapping.items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_mapping.items.push_back(makeItem(address, type, uid, properties));
    endInsertRows();
    // The new entry may overlap rows that were valid until now, so validity is worked out for the
    // whole list and not just for the added row.
    announceValidity();
    noteEdit();
}

void ModbusMappingListModel::change(int index, int address, TypeEnum type, const QUuid &uid,
                                    const QVariantMap &properties)
{
    if (index < 0 || index >= int(m_mapping.items.size())) {
        qWarning("ModbusMappingListModel, change index out of bounds");
        return;
    }
    if (address < 0 || address > LastRegister) {
        qWarning("ModbusMappingListModel, change address %d out of range", address);
        return;
    }
    Model::ModbusMapping::MapItem &item = m_mapping.items[size_t(index)];
    if (isKnownType(type)) {
        item = makeItem(address, type, uid, properties);
    } else {
        // An unknown type keeps the old target; the item then spans nothing.
        item.address = address;
        item.type = Model::ModbusMapping::MapItem::Type(type);
    }
    recomputeInvalid();
    const QModelIndex last = this->index(int(m_mapping.items.size()) - 1);
    // Moving one entry can create or lift an overlap in another row, so the validity role is
    // announced for the whole list, and the full set of roles only for the changed row. The
    // parameter hides the inherited index(), which is why it is called through this.
    emit dataChanged(this->index(0), last, {IsValidRole});
    emit dataChanged(this->index(index), this->index(index));
    emit hasInvalidChanged();
    noteEdit();
}

void ModbusMappingListModel::remove(int index)
{
    if (index < 0 || index >= int(m_mapping.items.size())) {
        qWarning("ModbusMappingListModel, remove index out of bounds");
        return;
    }
    beginRemoveRows(QModelIndex(), index, index);
    m_mapping.items.erase(m_mapping.items.begin() + index);
    endRemoveRows();
    // The rows below the removed one have moved up, so the row numbers in m_invalidRows are out of
    // date until they are recomputed here.
    announceValidity();
    noteEdit();
}

void ModbusMappingListModel::announceValidity()
{
    recomputeInvalid();
    // An empty list has no first or last row to name, but hasInvalidChanged still goes out, since
    // removing the last entry can end a conflict.
    if (!m_mapping.items.empty())
        emit dataChanged(index(0), index(int(m_mapping.items.size()) - 1), {IsValidRole});
    emit hasInvalidChanged();
}

void ModbusMappingListModel::recomputeInvalid()
{
    m_invalidRows.clear();
    // A conflict points at two entries inside m_mapping.items, and the distance from the first
    // element gives the row. This works only while the vector is not changed between the search
    // and the subtraction. An entry in several conflicts is still stored once, because the rows
    // form a set.
    const Model::ModbusMapping::MapItem *first = m_mapping.items.data();
    for (const Model::ModbusMapping::Conflict &conflict : m_mapping.findOverlapingMapItems()) {
        m_invalidRows.insert(int(conflict.first - first));
        m_invalidRows.insert(int(conflict.second - first));
    }
}

int ModbusMappingListModel::nextAfter(const std::optional<int> &type) const
{
    int next = 0;
    for (const Model::ModbusMapping::MapItem &item : m_mapping.items) {
        // The highest end is taken, not the first gap: entries at 0 spanning 2 registers and at 10
        // spanning 4 give 14. With a type given, only entries of that type count; without one, all
        // do.
        if (!type || item.type == *type)
            next = std::max(next, item.address + item.registerCount());
    }
    // An entry at 65534 that spans 2 registers ends at 65536, which is no register, so the result
    // is 0. An empty list gives 0 as well.
    return next > LastRegister ? 0 : next;
}

int ModbusMappingListModel::nextUnusedAddress(TypeEnum type) const
{
    return nextAfter(int(type));
}

bool ModbusMappingListModel::usableAddress(const QString &text) const
{
    return NetworkAddress::isNumeric(text);
}

int ModbusMappingListModel::nextUnusedAddress() const
{
    return nextAfter(std::nullopt);
}

QString ModbusMappingListModel::exportToExcelFile(const QVariantList &exportData) const
{
    XlsxDocument document(tr("Карта Modbus"));
    document.write(1, 1, tr("Начальный регистр"));
    document.write(1, 2, tr("Конечный регистр"));
    document.write(1, 3, tr("Тип данных"));
    document.write(1, 4, tr("Привязка"));
    const XlsxDocument::Format registerFormat{QStringLiteral("000000"),
                                              XlsxDocument::Alignment::Left};
    // Row 1 holds the headings, so the data starts in row 2.
    int row = 2;
    for (const QVariant &element : exportData) {
        const QVariantMap map = element.toMap();
        document.write(row, 1, map.value(QStringLiteral("start")).toUInt(), registerFormat);
        document.write(row, 2, map.value(QStringLiteral("end")).toUInt(), registerFormat);
        document.write(row, 3, map.value(QStringLiteral("type")).toString());
        document.write(row, 4, map.value(QStringLiteral("name")).toString());
        ++row;
    }
    document.fitColumnWidths();
    // These widths are set after the fitting, so that the fixed 20 is what the two register
    // columns end up with.
    document.setColumnWidth(1, 20);
    document.setColumnWidth(2, 20);
    const QString path = MetersHourlyListModel::makeExportFileName(
            QStandardPaths::DownloadLocation, tr("Карта Modbus"), m_clock.now());
    // An empty path tells the caller that the file could not be saved.
    return document.saveAs(path) ? path : QString();
}
