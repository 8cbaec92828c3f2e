/*
 * Keeps one row per published device descriptor and joins to it, by uid, what arrives separately:
 * state, mode, fault and power-on hours, with the type found by url. A descriptor list goes
 * through onDevicesUpdated, which overwrites rows in place or hands a new list to the diff; the
 * other slots write into the existing rows. Where such a slot may leave a row unlike what makeRow
 * would now build, it sets m_rowsStale, and the next descriptor list makes all rows again. Faults
 * come from the cache or, for old servers, from an estimate out of each device's error counter;
 * m_estimateFaultsLocally chooses. Edits from QML become descriptors, filled up from the row they
 * name, and go out through the request functions.
 */
#include "models/deviceslistmodelbase.h"

#include "models/saveanswer.h"

#include "communicator/backenddatacache.h"
#include "conversion/jsonapidevice.h"

#include <QSet>

#include <cmath>

namespace {

// For a server below this version the faults are estimated here. The comparison is strict and goes
// segment by segment as numbers: 4.9.9 lies below, 4.10.0 does not. A null version compares below
// it too, so an unknown server counts as old.
const QVersionNumber localFaultsBelow(4, 10, 0);
// Below this version the error counter of a Beacon.qml device is not turned into an estimate.
const QVersionNumber beaconErrorsFrom(4, 5, 0);

using Roles = DevicesListModelBase::Roles;

// The roles a descriptor merge announces for the surviving rows: all but state, type
// description, mode and hasRadio.
const QList<int> &mergeRoles()
{
    // Both ways of merging compare by this list, so a republication announces the same roles
    // whether it ran in place or through the diff. A role that depends on the descriptor but is
    // missing here would leave views with the old value.
    static const QList<int> roles{Roles::UidRole,
                                  Roles::AddressRole,
                                  Roles::UrlRole,
                                  Roles::VersionRole,
                                  Roles::DataRole,
                                  Roles::PrettyStringRole,
                                  Roles::SortRole,
                                  Roles::ZoneUidRole,
                                  Roles::CommonTypeRole,
                                  Roles::RadioUidRole,
                                  Roles::IsRadioValidRole,
                                  Roles::RadioStringRole,
                                  Roles::PowerOnHoursRole,
                                  Roles::IsRadioRawRole,
                                  Roles::HasCustomRadioRole,
                                  Roles::CustomAddressStringRole,
                                  Roles::FaultCodeRole,
                                  Roles::FaultDetailRole,
                                  Roles::FaultTimeRole,
                                  Roles::FaultCodeStringRole,
                                  Roles::DeviceTypeRole};
    return roles;
}

// A row is kept for a republished descriptor only when every value is what was received,
// which QVariant's equality alone does not tell (it takes "1" and 1 as equal). The
// communicator's reader hands out an unchanged device as the record the row already shares,
// which this finds at a glance.
bool sameDescriptor(const Model::DeviceDescriptor &a, const Model::DeviceDescriptor &b)
{
    return JsonAPI::DeviceDescriptor::identical(a, b);
}

// The -1 marks hours that nobody has reported, as distinct from the 0 of a device that has not run
// yet. It reaches QML unchanged through PowerOnHoursRole.
Model::DevicePowerOnInfo unknownPowerOn(const QUuid &uid)
{
    Model::DevicePowerOnInfo info(uid);
    info.powerOnHours = -1.0;
    return info;
}

// Repeated texts collapse into one entry, and callers can test each row with a single hash lookup
// instead of walking the list.
QSet<QUuid> parsedUids(const QStringList &texts)
{
    QSet<QUuid> uids;
    for (const QString &text : texts) {
        const QUuid uid = QUuid::fromString(text);
        // A text that is no uid matches no row, not the rows without a zone.
        if (!uid.isNull())
            uids.insert(uid);
    }
    return uids;
}

} // namespace

// Nothing is read from the cache at this point; the model starts without rows. The slots for
// descriptors, states, modes, types and power-on hours are not connected here, so they have to be
// driven from elsewhere.
DevicesListModelBase::DevicesListModelBase(AbstractBackendCommunicator *communicator,
                                           QObject *parent, const Clock &clock)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_clock(clock)
{
    BackendDataCache *cache = &communicator->cache();
    connect(cache, &BackendDataCache::faultsChanged, this, &DevicesListModelBase::onFaultsUpdated);
    connect(cache, &BackendDataCache::faultCodesChanged, this,
            &DevicesListModelBase::onFaultCodesUpdated);
    connect(communicator, &AbstractBackendCommunicator::settingsReceived, this,
            &DevicesListModelBase::onSettingsUpdated);
    connect(communicator, &AbstractBackendCommunicator::statusChanged, this,
            &DevicesListModelBase::onBackendConnectionStatusChanged);
    connect(communicator, &AbstractBackendCommunicator::serverVersionChanged, this,
            &DevicesListModelBase::onServerVersionChanged);
}

DevicesListModelBase::~DevicesListModelBase() = default;

int DevicesListModelBase::rowCount(const QModelIndex &) const
{
    return int(m_items.size());
}

// Most values are stored in the row, while those of the type are looked up by url at each call; a
// changed type table therefore shows at once, provided the change is announced. An index outside
// the rows gives false, an unknown role an empty variant.
QVariant DevicesListModelBase::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model()
        || index.row() >= int(m_items.size()))
        return false;
    const Item &item = m_items[std::size_t(index.row())];
    switch (role) {
    case UidRole:
        return item.descriptor.uid.toString();
    case AddressRole:
        return item.descriptor.address.toPlainVariant();
    case UrlRole:
        return item.descriptor.url.toString();
    case VersionRole:
        return item.descriptor.version;
    case DataRole:
        return item.descriptor.persistentData;
    case StateRole:
        return item.deviceState.state;
    case TypeInfoRole:
        return Model::DeviceTypeInfo::toVariant(typeInfo(item.descriptor.url));
    case ModeRole:
        // Mode 0 is automatic; every other value reads as manual.
        return item.mode != 0 ? QStringLiteral("manual") : QStringLiteral("auto");
    case PrettyStringRole:
        return item.prettyString;
    case SortRole:
        return item.sort;
    case ZoneUidRole:
        return item.descriptor.zoneUid.toString();
    case CommonTypeRole:
        return typeInfo(item.descriptor.url).commonType;
    case RadioUidRole:
        return item.descriptor.radioUid.toString();
    case IsRadioValidRole:
        return item.isRadioValid;
    case RadioStringRole:
        return item.radioString;
    case PowerOnHoursRole:
        // The hours as the server holds them, parts of an hour too: a device that has run
        // twenty minutes has run, and a count may lie past what an int takes.
        return item.powerOnInfo.powerOnHours;
    case IsRadioRawRole:
    case HasCustomRadioRole:
        return false;
    case CustomAddressStringRole:
        return QStringLiteral("Cu/A");
    case FaultCodeRole:
        return item.faultCode;
    case FaultDetailRole:
        return item.faultDetail;
    case FaultTimeRole:
        return item.faultTime;
    case FaultCodeStringRole:
        return item.faultCodeString;
    case HasRadioRole:
        return item.hasRadio;
    case DeviceTypeRole:
        return item.deviceType;
    default:
        return {};
    }
}

QHash<int, QByteArray> DevicesListModelBase::roleNames() const
{
    // Built once and shared by all calls. A role left out here could still be read through data()
    // in C++, but QML would have no name for it.
    static const QHash<int, QByteArray> names{
            {UidRole, "uid"},
            {AddressRole, "address"},
            {UrlRole, "url"},
            {VersionRole, "version"},
            {DataRole, "data"},
            {StateRole, "state"},
            {TypeInfoRole, "typeInfo"},
            {ModeRole, "mode"},
            {PrettyStringRole, "prettyString"},
            {SortRole, "sort"},
            {ZoneUidRole, "zoneUid"},
            {CommonTypeRole, "commonType"},
            {RadioUidRole, "radioUid"},
            {IsRadioValidRole, "isRadioValid"},
            {RadioStringRole, "radioString"},
            {PowerOnHoursRole, "powerOnHours"},
            {IsRadioRawRole, "isRadioRaw"},
            {HasCustomRadioRole, "hasCustomRadio"},
            {CustomAddressStringRole, "customAddressString"},
            {FaultCodeRole, "faultCode"},
            {FaultDetailRole, "faultDetail"},
            {FaultTimeRole, "faultTime"},
            {FaultCodeStringRole, "faultCodeString"},
            {HasRadioRole, "hasRadio"},
            {DeviceTypeRole, "deviceType"},
    };
    return names;
}

// ---------------------------------------------------------------------------------------
// Native accessors

const DevicesListModelBase::Item *DevicesListModelBase::findItem(const QUuid &uid) const
{
    // A linear scan in which the first row wins if a uid occurs twice. The pointer leads into
    // m_items, so it must not be kept across an update that replaces or moves rows.
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&uid](const Item &item) {
        return item.descriptor.uid == uid;
    });
    return found == m_items.cend() ? nullptr : &*found;
}

bool DevicesListModelBase::containsDevice(const QUuid &uid) const
{
    return findItem(uid) != nullptr;
}

std::vector<Model::DeviceMode> DevicesListModelBase::modesForZone(const QUuid &zoneUid) const
{
    // A null zone uid means all rows here, so the rows without a zone cannot be asked for on their
    // own.
    std::vector<Model::DeviceMode> modes;
    for (const Item &item : m_items) {
        if (zoneUid.isNull() || item.descriptor.zoneUid == zoneUid)
            modes.emplace_back(item.descriptor.uid, Model::DeviceMode::Mode(item.mode));
    }
    return modes;
}

std::vector<DevicesListModelBase::TypeState> DevicesListModelBase::typeStatesForZone(
        const QUuid &zoneUid) const
{
    // Gives one entry per matching row, in row order. A device of unknown type still counts, with
    // a default type info, and a null zone uid again means all rows.
    std::vector<TypeState> result;
    for (const Item &item : m_items) {
        if (zoneUid.isNull() || item.descriptor.zoneUid == zoneUid)
            result.push_back({typeInfo(item.descriptor.url), item.deviceState});
    }
    return result;
}

// Returns a copy, which the caller may keep across type updates, unlike the reference that
// typeInfo hands out. An unknown uid gives a default info.
Model::DeviceTypeInfo DevicesListModelBase::typeInfoForDevice(const QUuid &uid) const
{
    const Item *item = findItem(uid);
    return item ? typeInfo(item->descriptor.url) : Model::DeviceTypeInfo();
}

QString DevicesListModelBase::addressText(const Model::DeviceDescriptor &descriptor)
{
    return descriptor.address.toString();
}

const Model::DeviceTypeInfo &DevicesListModelBase::typeInfo(const QUrl &url) const
{
    // The shared default lets callers use the result without a null check. A reference into
    // m_typeInfos is good only until the table is changed, so a caller that inserts types must
    // finish comparing first.
    static const Model::DeviceTypeInfo unknown;
    const auto found = m_typeInfos.constFind(url);
    return found == m_typeInfos.cend() ? unknown : *found;
}

// ---------------------------------------------------------------------------------------
// Derived texts and the fault estimate

QString DevicesListModelBase::renderTitle(const Model::DeviceDescriptor &descriptor,
                                          const Model::DeviceTypeInfo &typeInfo)
{
    // Templates are cached by their text, not by type: types with the same text share one compiled
    // template, and a type whose text changes gets a new one without any invalidation. The lookup
    // inserts a null pointer on first use, which is filled right below.
    std::shared_ptr<Model::MustacheTemplate> &compiled = m_templates[typeInfo.entryString];
    if (!compiled)
        compiled = std::make_shared<Model::MustacheTemplate>(typeInfo.entryString);
    return compiled->render(Model::DeviceDescriptor::toVariant(descriptor).toMap());
}

// Zero padding makes text comparison follow the numbers: order 7 with address 42 begins
// "07:00042:", which sorts before "10:". Wider values are not cut, so the numeric order holds up
// to 99 and 99999. The uid's hash at the end separates devices with equal titles, and its fixed
// seed keeps their order the same from one run to the next.
QString DevicesListModelBase::sortKey(const Model::DeviceDescriptor &descriptor,
                                      const Model::DeviceTypeInfo &typeInfo, const QString &title)
{
    return QStringLiteral("%1:%2:%3:%4")
            .arg(typeInfo.sortOrder, 2, 10, QLatin1Char('0'))
            .arg(addressText(descriptor), 5, QLatin1Char('0'))
            .arg(title)
            .arg(qulonglong(qHash(descriptor.uid, 0)), 8, 16, QLatin1Char('0'));
}

// Takes the counter as that many polls failed in a row and reckons back to when the first of them
// was due. Without an estimate only `since` is set, to now.
DevicesListModelBase::ErrorEstimate DevicesListModelBase::estimateErrors(
        const QVersionNumber &serverVersion, const Model::DeviceDescriptor &descriptor,
        const Model::DeviceState &state, const QDateTime &now)
{
    ErrorEstimate estimate;
    estimate.since = now;
    if (serverVersion < beaconErrorsFrom && descriptor.url == QUrl(QStringLiteral("Beacon.qml")))
        return estimate;
    const int errors = state.state.value(QStringLiteral("errors")).toInt();
    const int interval = descriptor.persistentData.value(QStringLiteral("pollingInterval")).toInt();
    // A missing counter or interval also reads as 0. The interval must be ruled out here because
    // the modulo below would divide by it.
    if (errors == 0 || interval == 0)
        return estimate;
    const qint64 time = now.toMSecsSinceEpoch();
    // The start of the current polling slot. With now at 1000250 ms, an interval of 1000 and 3
    // errors, the slot starts at 1000000 and `since` becomes 997000, 3 full seconds ago. The
    // product below is taken in 64 bits: 50000 errors at 60000 ms are 3000000000 ms, more than an
    // int holds.
    const qint64 slot = time - time % interval;
    estimate.errors = errors;
    // Moved from now, so that the result keeps now's time zone.
    estimate.since = now.addMSecs(slot - qint64(errors) * interval - time);
    estimate.secondsSince = int(estimate.since.secsTo(now));
    return estimate;
}

// The detail code is always 0, since a counter tells nothing more. Without errors the time is
// `now`, so the fault time of a healthy estimated row moves on with each estimate.
Model::Fault DevicesListModelBase::estimatedFault(const Model::DeviceDescriptor &descriptor,
                                                  const Model::DeviceState &state,
                                                  const QDateTime &now) const
{
    const ErrorEstimate estimate
            = estimateErrors(m_communicator->serverVersion(), descriptor, state, now);
    return Model::Fault(
            descriptor.uid, estimate.since,
            estimate.isFault() ? Model::Fault::FaultCommunication : Model::Fault::FaultNone, 0);
}

// A code the cache has no text for gives an empty string.
QString DevicesListModelBase::faultText(int code) const
{
    return m_communicator->cache().faultCodes().value(code);
}

void DevicesListModelBase::notifyRow(int row, const QList<int> &roles)
{
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, roles);
}

// An empty model has nothing to go stale, since the next list builds all its rows anyway. The mark
// is taken back at the end of a full merge in onDevicesUpdated.
void DevicesListModelBase::markRowsStale()
{
    if (!m_items.empty())
        m_rowsStale = true;
}

// Writes and announces just the values that differ, so a repeated fault costs the views nothing.
// The single notice comes after all four fields are written, as a directly connected view reads
// the row during the signal and would otherwise see a new code beside an old text.
void DevicesListModelBase::updateItemFault(int row, int code, int detail, const QDateTime &time,
                                           const QString &text)
{
    Item &item = m_items[std::size_t(row)];
    QList<int> roles;
    if (item.faultCode != code) {
        item.faultCode = code;
        roles.append(FaultCodeRole);
    }
    if (item.faultCodeString != text) {
        item.faultCodeString = text;
        roles.append(FaultCodeStringRole);
    }
    if (item.faultDetail != detail) {
        item.faultDetail = detail;
        roles.append(FaultDetailRole);
    }
    if (item.faultTime != time) {
        item.faultTime = time;
        roles.append(FaultTimeRole);
    }
    if (!roles.isEmpty())
        notifyRow(row, roles);
}

// ---------------------------------------------------------------------------------------
// Updates

DevicesListModelBase::Item DevicesListModelBase::makeRow(
        const Model::DeviceDescriptor &descriptor, const Model::Fault *fault, const Item *old,
        const QDateTime &now)
{
    // From `old`, which may be null, only the title and sort key are taken over; the rest is
    // joined anew from the current tables. That is what makes a row built here the measure of
    // whether existing rows are stale. A device missing from the mode or state table keeps the
    // defaults of Item.
    const QUuid &uid = descriptor.uid;
    const QHash<QUuid, Model::DeviceMode> &modes = modesTable();
    const QHash<QUuid, Model::DeviceState> &states = statesTable();
    Item row;
    row.descriptor = descriptor;
    if (const auto mode = modes.constFind(uid); mode != modes.cend())
        row.mode = mode->mode;
    if (const auto state = states.constFind(uid); state != states.cend())
        row.deviceState = *state;
    // The estimate reads the row's state, so the state must have been set above. While estimating,
    // a fault from the cache is ignored and the detail keeps its default.
    if (m_estimateFaultsLocally) {
        const Model::Fault estimate = estimatedFault(descriptor, row.deviceState, now);
        row.faultCode = estimate.errorCode;
        row.faultTime = estimate.time;
    } else if (fault) {
        row.faultCode = fault->errorCode;
        row.faultDetail = fault->detailCode;
        row.faultTime = fault->time;
    }
    if (const auto power = m_powerOnInfos.constFind(uid); power != m_powerOnInfos.cend())
        row.powerOnInfo = *power;
    else
        row.powerOnInfo = unknownPowerOn(uid);
    const Model::DeviceTypeInfo &type = typeInfo(descriptor.url);
    // A type that needs no gateway is valid whatever its descriptor names; otherwise the gateway
    // has to exist.
    row.isRadioValid = !type.hasRadio || radioExists(descriptor);
    // A row whose descriptor is unchanged keeps its title and sort key: rendering is the
    // costly part of a republication. Its type cannot have changed unseen, since a type
    // update re-renders the rows it concerns.
    if (old && sameDescriptor(old->descriptor, descriptor)) {
        row.prettyString = old->prettyString;
        row.sort = old->sort;
    } else {
        row.prettyString = renderTitle(descriptor, type);
        row.sort = sortKey(descriptor, type, row.prettyString);
    }
    row.radioString = radioTitle(descriptor, type);
    row.hasRadio = type.hasRadio;
    row.deviceType = radioTransport(descriptor);
    // Looked up last, once the code is settled by either branch. Code 0 gets its text as well,
    // which onFaultsUpdated relies on when it looks for rows that still carry a fault.
    row.faultCodeString = m_communicator->cache().faultCodes().value(row.faultCode);
    return row;
}

// Returns false without having touched a row, so that the caller can go on to the full merge; true
// means the rows now match the list, even if none had to change.
bool DevicesListModelBase::republishInPlace(const std::vector<Model::DeviceDescriptor> &descriptors)
{
    // With unique rows and the same uids at the same places, the merge removes and appends
    // nothing and overwrites each row with the record at its place.
    if (!m_rowsUnique || descriptors.size() != m_items.size())
        return false;
    // One pass over the rows: an unchanged descriptor over rows that follow their tables
    // gives the row it has, so only the changed ones are made again.
    std::vector<std::size_t> changed;
    // This pass only reads. All uids must be compared before the first row is written, since a
    // mismatch found later would leave some rows new and others old.
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        const Model::DeviceDescriptor &descriptor = m_items[i].descriptor;
        if (descriptors[i].uid != descriptor.uid)
            return false;
        if (!sameDescriptor(descriptors[i], descriptor))
            changed.push_back(i);
    }
    // The few changed rows are looked up directly in the map; building a hash of all faults, as
    // the full merge does, would pay off only for many rows.
    const QMap<QUuid, Model::Fault> &faults = m_communicator->cache().faults();
    const QDateTime now = m_clock.now();
    std::vector<int> rows;
    std::vector<QVariantList> before;
    rows.reserve(changed.size());
    before.reserve(changed.size());
    for (const std::size_t i : changed) {
        rows.push_back(int(i));
        // The values must be taken before the row is overwritten, because they are what the new
        // ones are compared with afterwards. `before` runs parallel to `rows`.
        before.push_back(shownValues(int(i), mergeRoles()));
        const auto fault = faults.constFind(descriptors[i].uid);
        // The row may serve as its own predecessor: makeRow returns a separate value, and the
        // assignment happens once it has finished reading the old row.
        m_items[i] = makeRow(descriptors[i], fault != faults.cend() ? &*fault : nullptr,
                             &m_items[i], now);
    }
    // Only the rows made again are told, of what they show anew, as the whole merge tells
    // them: the list published again after another device's save leaves the others, and a
    // device dialog open on one of them, alone.
    announceChangedRoles(mergeRoles(), rows, before);
    return true;
}

// Tries the cheapest way first: overwriting in place when the uids stand as before, then a new
// list that copies the unchanged rows, and finally a new list with each row made again. The last
// applies when rows are stale, faults are estimated or incremental merges are off. On each way
// devicesUpdated comes after the rows are in place, so a listener can read them from the model.
void DevicesListModelBase::onDevicesUpdated(const std::vector<Model::DeviceDescriptor> &descriptors)
{
    // The estimate reads the clock, so estimated rows are made again at every update.
    const bool reuseRows = m_incrementalMerges && !m_rowsStale && !m_estimateFaultsLocally;
    if (reuseRows && republishInPlace(descriptors)) {
        emit devicesUpdated(descriptors);
        return;
    }

    const BackendDataCache &cache = m_communicator->cache();
    // Indexed once: a lookup in the map compares uids by their variant first, which costs
    // more than the whole hash.
    QHash<QUuid, const Model::Fault *> faults;
    faults.reserve(cache.faults().size());
    for (auto it = cache.faults().cbegin(); it != cache.faults().cend(); ++it)
        faults.insert(it.key(), &it.value());
    // One time for the whole pass, so that all estimates of this update are reckoned from the same
    // moment.
    const QDateTime now = m_clock.now();

    // These pointers lead into m_items and hold only as long as it is not modified. If a uid
    // occurs twice, the later row is the one found.
    QHash<QUuid, const Item *> previous;
    previous.reserve(qsizetype(m_items.size()));
    for (const Item &item : m_items)
        previous.insert(item.descriptor.uid, &item);

    std::vector<Item> rows;
    rows.reserve(descriptors.size());
    for (const Model::DeviceDescriptor &descriptor : descriptors) {
        const Item *old = previous.value(descriptor.uid);
        // A plain copy is enough here because reuseRows guarantees that the old row still follows
        // its tables; an equal descriptor alone would not show a changed mode or fault.
        if (reuseRows && old && sameDescriptor(old->descriptor, descriptor))
            rows.push_back(*old);
        else
            rows.push_back(makeRow(descriptor, faults.value(descriptor.uid), old, now));
    }
    // Dropped before the diff changes m_items, after which the pointers would dangle.
    previous.clear();

    // Rows are matched by uid, so a device that stays in the list is treated as the same row even
    // when its content has changed.
    DiffTransform<std::vector, Item> diff(
            m_items, std::move(rows), [](const Item &item) { return item.descriptor.uid; }, this);
    diff.comparedRoles = mergeRoles();
    diff.apply();

    // Five rows with four distinct uids give a set of 4, and the next list then skips the in-place
    // way, which relies on each uid standing for one row.
    QSet<QUuid> uids;
    uids.reserve(qsizetype(m_items.size()));
    for (const Item &item : m_items)
        uids.insert(item.descriptor.uid);
    m_rowsUnique = uids.size() == qsizetype(m_items.size());
    // Each row has now either been made from the current tables or was copied while known to
    // follow them, so nothing is left to catch up on.
    m_rowsStale = false;
    emit devicesUpdated(descriptors);
}

void DevicesListModelBase::onDeviceStatesUpdated(const QHash<QUuid, Model::DeviceState> &allStates,
                                                 const std::vector<Model::DeviceState> &changed)
{
    // The pointers lead into `changed` and live no longer than this call. The hash also folds
    // repeated uids, so its size, not that of the list, is what can be compared with the table's.
    QHash<QUuid, const Model::DeviceState *> byUid;
    byUid.reserve(qsizetype(changed.size()));
    for (const Model::DeviceState &state : changed)
        byUid.insert(state.uid, &state); // the later of two states wins
    // The changed states are part of the table; when they are all of it, the table was
    // replaced and a row outside it has no state any more, which this pass does not clear.
    const bool wholeTable = allStates.size() == byUid.size();
    std::vector<int> updatedRows;
    for (int row = 0; row < int(m_items.size()); ++row) {
        Item &item = m_items[std::size_t(row)];
        const auto found = byUid.constFind(item.descriptor.uid);
        if (found == byUid.cend()) {
            // A row that never had a state has a null uid and an empty state, and needs no mark.
            // An emptied table counts as a whole one as well, 0 entries against 0, so rows that
            // still hold a state are marked then too.
            if (wholeTable && !m_rowsStale
                && (!item.deviceState.uid.isNull() || !item.deviceState.state.isEmpty()))
                m_rowsStale = true;
            continue;
        }
        // All states are written before the first notice goes out, so a listener never sees half a
        // batch. The state is not compared with the old one; a row named in the batch is announced
        // even if nothing differs.
        item.deviceState = **found;
        updatedRows.push_back(row);
    }
    // One notice per run of adjacent rows: a site's batch names thousands of rows, and each
    // notice costs every proxy and view above the model a pass of its own.
    for (std::size_t first = 0; first < updatedRows.size();) {
        std::size_t last = first;
        while (last + 1 < updatedRows.size() && updatedRows[last + 1] == updatedRows[last] + 1)
            ++last;
        emit dataChanged(index(updatedRows[first], 0), index(updatedRows[last], 0), {StateRole});
        first = last + 1;
    }
    // The estimate depends on the state just written, so it has to follow the loop above. Only the
    // rows of this batch are estimated again; the others keep the estimate of their last state.
    if (m_estimateFaultsLocally) {
        const QDateTime now = m_clock.now();
        for (const int row : updatedRows) {
            const Item &item = m_items[std::size_t(row)];
            const Model::Fault fault = estimatedFault(item.descriptor, item.deviceState, now);
            updateItemFault(row, fault.errorCode, 0, fault.time, faultText(fault.errorCode));
        }
        emit deviceFaultsUpdated();
    }
    emit deviceStatesUpdated(changed);
}

// Expects the whole table, not just the changes: a row without an entry is taken as having left
// it.
void DevicesListModelBase::onDeviceModesUpdated(const QHash<QUuid, Model::DeviceMode> &modes)
{
    for (int row = 0; row < int(m_items.size()); ++row) {
        Item &item = m_items[std::size_t(row)];
        const auto found = modes.constFind(item.descriptor.uid);
        if (found == modes.cend()) {
            // Out of the table a row is automatic; this pass leaves it as it was.
            if (item.mode != 0)
                m_rowsStale = true;
            continue;
        }
        if (found->mode == item.mode)
            continue;
        item.mode = found->mode;
        notifyRow(row, {ModeRole});
    }
    // Sent even when no row changed, so listeners must not take it as proof of a change.
    emit deviceModesUpdated();
}

void DevicesListModelBase::onDeviceTypesUpdated(const std::vector<Model::DeviceTypeInfo> &types)
{
    // Titles and sort keys are made again only for the types whose template or order
    // changed; the rest of a row's texts are cheap.
    // Whether a type now needs a gateway is not weighed here row by row.
    markRowsStale();
    QSet<QUrl> retitled;
    for (const Model::DeviceTypeInfo &type : types) {
        // Compared before the insertion below, because this reference may lead into the table that
        // is about to change. A type seen for the first time is compared with the default info, so
        // one with a template counts as changed and its rows get their titles.
        const Model::DeviceTypeInfo &before = typeInfo(type.url);
        if (before.entryString != type.entryString || before.sortOrder != type.sortOrder)
            retitled.insert(type.url);
        // Types the list does not name stay in the table, so a partial list is fine.
        m_typeInfos.insert(type.url, type);
    }
    for (Item &item : m_items) {
        const Model::DeviceTypeInfo &type = typeInfo(item.descriptor.url);
        if (retitled.contains(item.descriptor.url)) {
            item.prettyString = renderTitle(item.descriptor, type);
            item.sort = sortKey(item.descriptor, type, item.prettyString);
        }
        item.radioString = radioTitle(item.descriptor, type);
        item.hasRadio = type.hasRadio;
        // Only this direction is settled here: a type without need of a gateway makes the row
        // valid. The reverse needs a look at the gateways and is left to makeRow, which the stale
        // mark set above brings about with the next descriptor list.
        if (!item.isRadioValid && !item.hasRadio)
            item.isRadioValid = true;
    }
    emit deviceTypesUpdated();
    // Without rows the last index would be row -1, an invalid one, so no range is announced.
    if (!m_items.empty()) {
        emit dataChanged(index(0, 0), index(int(m_items.size()) - 1, 0),
                         {TypeInfoRole, PrettyStringRole, SortRole, CommonTypeRole, RadioStringRole,
                          HasCustomRadioRole, CustomAddressStringRole, IsRadioValidRole});
    }
}

void DevicesListModelBase::onFaultsUpdated(const QMap<QUuid, Model::Fault> &all,
                                           const QMap<QUuid, Model::Fault> &changed)
{
    // As with the states: changed faults that are the whole table replaced it, and a row
    // outside it keeps a fault that a new row would not have.
    const bool wholeTable = all.size() == changed.size();
    // What a row without a fault shows as its text, needed below to recognise one that already
    // looks as makeRow would build it.
    const QString noFaultText = faultText(0);
    // No changes against a filled table leave nothing to do. No changes against an empty table
    // mean that it was cleared, and the rows still have to be checked for leftovers.
    if (!changed.isEmpty() || wholeTable) {
        for (int row = 0; row < int(m_items.size()); ++row) {
            const Item &item = m_items[std::size_t(row)];
            const auto found = changed.constFind(item.descriptor.uid);
            if (found == changed.cend()) {
                // A row with code 0, no detail, no valid time and the text of code 0 equals a
                // newly made one without a fault; a difference in any of these marks the rows.
                if (wholeTable && !m_rowsStale
                    && (item.faultCode != 0 || item.faultDetail != 0 || item.faultTime.isValid()
                        || item.faultCodeString != noFaultText))
                    m_rowsStale = true;
                continue;
            }
            updateItemFault(row, found->errorCode, found->detailCode, found->time,
                            faultText(found->errorCode));
        }
    }
    emit deviceFaultsUpdated();
}

void DevicesListModelBase::onFaultCodesUpdated(const QHash<int, QString> &codes)
{
    for (int row = 0; row < int(m_items.size()); ++row) {
        Item &item = m_items[std::size_t(row)];
        const auto found = codes.constFind(item.faultCode);
        if (found == codes.cend()) {
            // Whether the text of a code not named here still holds is not decided in this pass.
            // The rows are marked instead, and the next descriptor list looks the text up again.
            if (!item.faultCodeString.isEmpty())
                m_rowsStale = true;
            continue;
        }
        if (*found == item.faultCodeString)
            continue;
        item.faultCodeString = *found;
        notifyRow(row, {FaultCodeStringRole});
    }
    // The text is part of what listeners show of a fault, so a change of texts is reported like a
    // change of faults.
    emit deviceFaultsUpdated();
}

void DevicesListModelBase::onSettingsUpdated(const Model::Settings &settings)
{
    m_settings = settings;
}

// The list replaces the earlier one: a device it does not name goes back to -1, even if its hours
// were known before. The table is kept beside the rows so that makeRow can give the hours to
// devices that arrive later. Rows and table agree afterwards, so no stale mark is needed.
void DevicesListModelBase::onDevicePowerOnInfoUpdated(
        const std::vector<Model::DevicePowerOnInfo> &powerInfo)
{
    m_powerOnInfos.clear();
    for (const Model::DevicePowerOnInfo &info : powerInfo)
        m_powerOnInfos.insert(info.uid, info);
    for (Item &item : m_items) {
        const QUuid &uid = item.descriptor.uid;
        const auto found = m_powerOnInfos.constFind(uid);
        item.powerOnInfo = found != m_powerOnInfos.cend() ? *found : unknownPowerOn(uid);
    }
    if (!m_items.empty())
        emit dataChanged(index(0, 0), index(int(m_items.size()) - 1, 0), {PowerOnHoursRole});
}

void DevicesListModelBase::onBackendConnectionStatusChanged(
        AbstractBackendCommunicator::Status status)
{
    // The rows stay visible with their last values while there is no connection. Without the mark,
    // a descriptor list that comes back unchanged after reconnecting would keep states and faults
    // from before the break.
    if (status == AbstractBackendCommunicator::Disconnected
        || status == AbstractBackendCommunicator::Connecting) {
        m_powerOnInfos.clear();
        // The cache empties its tables too, and the rows keep what they had.
        markRowsStale();
    }
}

void DevicesListModelBase::onServerVersionChanged()
{
    const bool old = m_communicator->serverVersion() < localFaultsBelow;
    // Most version changes end here. Going from 4.10.0 to 4.11.0 changes nothing, while going from
    // 4.9.2 to 4.10.0 crosses the limit and moves the rows from estimates to the server's faults.
    if (old == m_estimateFaultsLocally)
        return;
    m_estimateFaultsLocally = old;
    markRowsStale();
    // The switch reuses the ordinary slots by passing the complete table as the changed part, so
    // each row found in it is brought to the new source. Rows outside the table keep their fault
    // until the next descriptor list, which the stale mark forces to make them again.
    if (old) {
        const QHash<QUuid, Model::DeviceState> &states = statesTable();
        onDeviceStatesUpdated(states,
                              std::vector<Model::DeviceState>(states.cbegin(), states.cend()));
    } else {
        const QMap<QUuid, Model::Fault> &faults = m_communicator->cache().faults();
        onFaultsUpdated(faults, faults);
    }
}

// ---------------------------------------------------------------------------------------
// Edits from QML

Model::DeviceDescriptor DevicesListModelBase::descriptorFromJs(const QJSValue &object) const
{
    // A uid with a row starts from that row's descriptor, so QML can send just the fields it
    // edits. An unknown uid is kept on an otherwise blank descriptor, and an object without one,
    // such as a new device, gets a null uid.
    Model::DeviceDescriptor descriptor;
    const Item *existing = nullptr;
    if (object.hasOwnProperty(QStringLiteral("uid"))) {
        descriptor.uid = QUuid::fromString(object.property(QStringLiteral("uid")).toString());
        if (!descriptor.uid.isNull())
            existing = findItem(descriptor.uid);
        // What the object does not name stays as the row has it.
        if (existing)
            descriptor = existing->descriptor;
    }
    const auto has = [&object](const QString &name) {
        return object.hasOwnProperty(name);
    };
    const auto property = [&object](const QString &name) {
        return object.property(name);
    };
    if (has(QStringLiteral("url")))
        descriptor.url = QUrl(property(QStringLiteral("url")).toString());
    if (has(QStringLiteral("address")))
        descriptor.address = Model::TypedValue::fromPlainVariant(
                property(QStringLiteral("address")).toVariant());
    if (has(QStringLiteral("data"))) {
        // Merged key by key into what the row has: {a: 1, b: 2} edited with {b: 3} gives {a: 1, b:
        // 3}. A key therefore cannot be removed by leaving it out.
        const QVariantMap data = property(QStringLiteral("data")).toVariant().toMap();
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            descriptor.persistentData.insert(it.key(), it.value());
    }
    if (has(QStringLiteral("version")))
        descriptor.version = property(QStringLiteral("version")).toInt();
    // Text that is no uid gives a null one, which takes the device out of its zone; leaving the
    // property out keeps the zone as it is.
    if (has(QStringLiteral("zoneUid")))
        descriptor.zoneUid = QUuid::fromString(property(QStringLiteral("zoneUid")).toString());
    if (has(QStringLiteral("radioUid")))
        descriptor.radioUid = QUuid::fromString(property(QStringLiteral("radioUid")).toString());
    return descriptor;
}

void DevicesListModelBase::addDevice(const QJSValue &value, const QJSValue &callback,
                                     const QJSValue &answer)
{
    std::vector<Model::DeviceDescriptor> descriptors;
    // Arrays are tested first because an array is an object to QJSValue as well and would
    // otherwise be read as one device. Elements that are no objects are skipped, so positions in
    // the request may differ from those in the array.
    if (value.isArray()) {
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        for (quint32 i = 0; i < length; ++i) {
            const QJSValue element = value.property(i);
            if (element.isObject())
                descriptors.push_back(descriptorFromJs(element));
        }
    } else if (value.isObject()) {
        descriptors.push_back(descriptorFromJs(value));
    }
    requestAddDevices(descriptors, callback, SaveAnswer::toScript(*m_communicator, answer));
}

bool DevicesListModelBase::changeDevice(const QJSValue &value, const QJSValue &answer)
{
    std::vector<Model::DeviceDescriptor> descriptors;
    if (value.isArray()) {
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        for (quint32 i = 0; i < length; ++i)
            descriptors.push_back(descriptorFromJs(value.property(i)));
    } else {
        descriptors.push_back(descriptorFromJs(value));
    }
    // The objects may be partial, since descriptorFromJs has filled them up from their rows. The
    // true returned below says that the request was handed over, not that the change was saved;
    // the outcome goes to `answer`.
    requestChangeDevices(descriptors, SaveAnswer::toScript(*m_communicator, answer));
    return true;
}

void DevicesListModelBase::removeDevices(const QStringList &uids)
{
    std::vector<Model::DeviceDescriptor> descriptors;
    descriptors.reserve(std::size_t(uids.size()));
    for (const QString &uid : uids) {
        // Just the uid is filled in, so whoever carries out the removal has to go by it and cannot
        // read the device's other fields from this descriptor.
        Model::DeviceDescriptor descriptor;
        descriptor.uid = QUuid::fromString(uid);
        descriptors.push_back(descriptor);
    }
    requestRemoveDevices(descriptors);
}

QVariant DevicesListModelBase::uidsRead() const
{
    // Without a connection the result is an invalid variant, which differs from the empty list of
    // a connected model without devices. The list can later serve as `before` in takenOf.
    if (m_communicator->status() != AbstractBackendCommunicator::Connected)
        return {};
    QStringList texts;
    texts.reserve(qsizetype(m_items.size()));
    for (const Item &item : m_items)
        texts << item.descriptor.uid.toString(QUuid::WithBraces);
    return texts;
}

// Tells which elements of an array of additions have arrived, by their positions in it. A row
// counts as added when its uid is not in `before`, and is matched by content, as the element
// cannot know the uid it was given.
QList<int> DevicesListModelBase::takenOf(const QJSValue &value, const QStringList &before) const
{
    QSet<QUuid> held;
    for (const QString &uid : before)
        held.insert(QUuid::fromString(uid));
    // A device as an addition names it: the server gives the uid and may write the address in
    // a form of its own.
    const auto key = [](const Model::DeviceDescriptor &device) {
        return QStringList{device.url.toString(), device.zoneUid.toString(), device.radioUid.toString(),
                           device.address.toString()};
    };
    // Counts instead of a set, so that equal devices are told apart by number: with two new rows
    // and three equal elements at 0, 1 and 2, the result is 0 and 1.
    QHash<QStringList, int> added;
    for (const Item &item : m_items) {
        if (!held.contains(item.descriptor.uid))
            ++added[key(item.descriptor)];
    }
    QList<int> taken;
    const quint32 length = value.isArray() ? value.property(QStringLiteral("length")).toUInt() : 0;
    for (quint32 i = 0; i < length; ++i) {
        const QJSValue element = value.property(i);
        if (!element.isObject())
            continue;
        // Read by the same function as in addDevice, so both see an element alike. A key without
        // new rows is inserted with 0 and matches nothing. The reference is used up before the
        // next insertion could move it.
        int &rows = added[key(descriptorFromJs(element))];
        if (rows > 0) {
            --rows;
            taken << int(i);
        }
    }
    return taken;
}

void DevicesListModelBase::callDeviceFunction(const QStringList &uids, const QString &function,
                                              const QVariantMap &params) const
{
    // All devices get the same function and parameters, and the calls go out together as one
    // request.
    std::vector<Model::DeviceFunctionCall> calls;
    calls.reserve(std::size_t(uids.size()));
    for (const QString &uid : uids)
        calls.emplace_back(QUuid::fromString(uid), function, params);
    requestDeviceFunctionCalls(calls);
}

QStringList DevicesListModelBase::zonesToDevices(const QStringList &uids) const
{
    return devicesNaming(&Model::DeviceDescriptor::zoneUid, uids);
}

QStringList DevicesListModelBase::gatewaysToDevices(const QStringList &uids) const
{
    return devicesNaming(&Model::DeviceDescriptor::radioUid, uids);
}

QStringList DevicesListModelBase::devicesNaming(QUuid Model::DeviceDescriptor::*field,
                                                const QStringList &uids) const
{
    // The member pointer lets the zone and gateway lookups share this scan. Rows whose field is
    // null never match, as parsedUids lets no null uid in. The result follows the order of the
    // rows.
    const QSet<QUuid> named = parsedUids(uids);
    QStringList devices;
    for (const Item &item : m_items) {
        if (named.contains(item.descriptor.*field))
            devices.append(item.descriptor.uid.toString());
    }
    return devices;
}

QStringList DevicesListModelBase::devicesToZones(const QStringList &uids) const
{
    const QSet<QUuid> devices = parsedUids(uids);
    // Several devices of one zone give that zone once. The set has no defined order, so callers
    // must not rely on the order of the result; devices without a zone add nothing.
    QSet<QString> zones;
    for (const Item &item : m_items) {
        if (devices.contains(item.descriptor.uid) && !item.descriptor.zoneUid.isNull())
            zones.insert(item.descriptor.zoneUid.toString());
    }
    return zones.values();
}
