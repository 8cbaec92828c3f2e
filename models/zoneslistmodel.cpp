/*
 * Keeps one row for each zone the current user may see and gives QML its figures from parts,
 * schedules, devices and zone states. Data from these sources first goes into tables keyed by uid;
 * then the rows are walked and only changed ones are announced. onZonesReceived builds new rows
 * from the same tables, so the sources may arrive in different orders, and merges them into m_rows
 * by uid. Sort keys and shared names depend on the whole list and are worked out around that
 * merge. Pictures are cached and requested by digest. Edits change a copy of a zone and send it.
 */
#include "models/zoneslistmodel.h"

#include "models/saveanswer.h"

#include "models/colortheme.h"
#include "models/deviceslistmodelbase.h"
#include "models/userslistmodel.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QPointer>
#include <QtQml>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Shape parameter of an image zone: the hexadecimal SHA-256 digest of its picture.
const QString zoneImageHashKey = u"hash"_s;

// QByteArray::fromHex skips characters that are not hexadecimal, so a malformed text would quietly
// turn into some other digest; this test rules that out. Sixty-four digits are the 32 bytes of
// SHA-256. Upper-case digits are refused too, which leaves one spelling for each digest.
bool isLowerHexDigest(const QString &text)
{
    if (text.size() != 64)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

// The fixed seed keeps the text independent of Qt's per-process hash seed. The padding lets short
// hashes compare as text in the order of their values: 0xab becomes "000000ab".
QString uidHashText(const QUuid &uid)
{
    return QString::number(qHash(uid, 0), 16).rightJustified(8, u'0');
}

} // namespace

// Makes connections only: no zones are read from the cache here, so the rows stay empty until a
// signal brings them. The communicator must not be null, as its cache is reached at once.
ZonesListModel::ZonesListModel(AbstractBackendCommunicator *communicator,
                               DevicesListModelBase *devicesModel, UsersListModel *usersModel,
                               ColorTheme *colorTheme, QObject *parent, const Clock &clock)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_devicesModel(devicesModel)
    , m_usersModel(usersModel)
    , m_colorTheme(colorTheme)
    , m_imageCache(u"zone_images"_s, ImageCacheMaxAge, clock)
    , m_access(usersModel)
{
    // A cached picture is checked, and a downloaded one stored, off the window's thread: once
    // intact or stored it shows, once found damaged it is fetched. One that could not be
    // stored is not fetched again at once, which would meet the same disk.
    m_imageCache.addCheckHandler(this, [this](const QByteArray &digest, const QString &path,
                                              const QString &storeError) {
        if (path.isEmpty()) {
            if (storeError.isEmpty())
                requestMissingImages();
            return;
        }
        const QUrl url = QUrl::fromLocalFile(path);
        // Several zones may share one picture, so each row with this digest gets the address. A
        // zone whose parameters hold no digest yields nullopt, which differs from every digest,
        // and is passed over.
        for (int i = 0; i < int(m_rows.size()); ++i) {
            ZoneModelItem &row = m_rows[std::size_t(i)];
            if (row.zone.shape != Model::ZoneShape::Image || imageDigest(row.zone) != digest
                || row.imageUrl == url)
                continue;
            row.imageUrl = url;
            notifyRow(i, {ImageUrlRole});
        }
    });
    const BackendDataCache *cache = &communicator->cache();
    connect(cache, &BackendDataCache::shopPartsChanged, this, &ZonesListModel::onPartsReceived);
    connect(cache, &BackendDataCache::schedulesChanged, this,
            &ZonesListModel::onSchedulesReceived);
    connect(cache, &BackendDataCache::zonesChanged, this, &ZonesListModel::onZonesReceived);
    connect(devicesModel, &DevicesListModelBase::deviceModesUpdated, this,
            &ZonesListModel::onDeviceModesUpdated);
    connect(devicesModel, &DevicesListModelBase::deviceStatesUpdated, this,
            &ZonesListModel::onDeviceStatesUpdated);
    connect(devicesModel, &DevicesListModelBase::deviceTypesUpdated, this,
            &ZonesListModel::onDeviceTypesUpdated);
    connect(devicesModel, &DevicesListModelBase::deviceFaultsUpdated, this,
            &ZonesListModel::onDeviceFaultsUpdated);
    connect(cache, &BackendDataCache::zoneStatesChanged, this,
            &ZonesListModel::onZoneStatesUpdated);
    connect(communicator, &AbstractBackendCommunicator::zoneImageReceived, this,
            &ZonesListModel::onImageReceived);
    connect(usersModel, &UsersListModel::usersChanged, this, &ZonesListModel::onUsersChanged);
    // The colour of a zone the power colours is the theme's: a switch recolours every such
    // row at once, not when its power next changes.
    if (colorTheme)
        connect(colorTheme, &ColorTheme::themeChanged, this, &ZonesListModel::onThemeChanged);
    // The devices model announces every change of its rows, as Qt's model contract asks; a
    // zone list counts the device tables again only after one.
    const auto deviceRowsChanged = [this] {
        // Only marks the tables as out of date; the counting waits for the next zone list or the
        // matching device slot. The later signal of each pair matters because a count made between
        // the two clears the marks before the change is complete.
        m_zonePowerStale = true;
        m_manualZonesStale = true;
    };
    connect(devicesModel, &QAbstractItemModel::dataChanged, this, deviceRowsChanged);
    connect(devicesModel, &QAbstractItemModel::rowsAboutToBeInserted, this, deviceRowsChanged);
    connect(devicesModel, &QAbstractItemModel::rowsInserted, this, deviceRowsChanged);
    connect(devicesModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, deviceRowsChanged);
    connect(devicesModel, &QAbstractItemModel::rowsRemoved, this, deviceRowsChanged);
    connect(devicesModel, &QAbstractItemModel::rowsAboutToBeMoved, this, deviceRowsChanged);
    connect(devicesModel, &QAbstractItemModel::rowsMoved, this, deviceRowsChanged);
    connect(devicesModel, &QAbstractItemModel::layoutAboutToBeChanged, this, deviceRowsChanged);
    connect(devicesModel, &QAbstractItemModel::layoutChanged, this, deviceRowsChanged);
    connect(devicesModel, &QAbstractItemModel::modelAboutToBeReset, this, deviceRowsChanged);
    connect(devicesModel, &QAbstractItemModel::modelReset, this, deviceRowsChanged);
}

// The image cache's housekeeping runs with the members' destruction.
ZonesListModel::~ZonesListModel() = default;

int ZonesListModel::rowCount(const QModelIndex &) const
{
    return int(m_rows.size());
}

QVariant ZonesListModel::data(const QModelIndex &index, int role) const
{
    // The row is tested against the current size as well, since an index kept from before a
    // removal may lie past the end.
    if (index.row() < 0 || index.column() < 0 || index.model() != this
        || index.row() >= int(m_rows.size()))
        return {};
    const ZoneModelItem &row = m_rows[std::size_t(index.row())];
    const Model::Zone &zone = row.zone;
    switch (role) {
    case UidRole:
        // The editing methods take this same text back, and findRow parses it into a uid again.
        return zone.uid.toString();
    case NameRole:
        return zone.name;
    case ScheduleNameRole:
        return row.scheduleName;
    case XRole:
        return zone.x;
    case YRole:
        return zone.y;
    case WidthRole:
        return zone.width;
    case HeightRole:
        return zone.height;
    case PartUidRole:
        return zone.partUid.toString();
    case PartNameRole:
        return row.partName;
    case TitleRole:
        // Built on reading from the names shared across the list, so a title can change while its
        // own row does not. refreshTitles and onPartsReceived announce such changes.
        return PlanItems::zoneTitle(zone.name, row.partName, m_sharedNames);
    case SortRole:
        return row.sort;
    case ManualRole:
        return row.manual;
    case PowerRole:
        return row.power;
    case ErroredDevicesCountRole:
        return row.erroredDevicesCount;
    case ColorRole:
        // Worked out on reading. Without a custom colour it follows both power and theme, which is
        // why applyZonePowers and onThemeChanged announce ColorRole.
        return row.hasCustomColor ? row.color : m_colorTheme->brightnessToColor(row.power);
    case StatusTextRole:
        // A status text that is set wins even when it is empty; only an unset one gives way to the
        // power, as in "41%".
        return row.statusText ? *row.statusText : QString::number(row.power) + u'%';
    case HasCustomColorRole:
        return row.hasCustomColor;
    case ShapeRole:
        return int(zone.shape);
    case TextShapeRole:
        return int(zone.textShape);
    case ShapeParametersRole:
        return zone.shapeParams;
    case LabelGeometryRole:
        return zone.textLabelGeometry;
    case InfoGeometryRole:
        return zone.textInfoGeometry;
    case FaultsPositionRole:
        return zone.faultsPos;
    case MaxTextSizeRole:
        return zone.maxTextSize;
    case ImageUrlRole:
        return row.imageUrl;
    case HasPowerRole:
        return row.hasPower;
    default:
        return {};
    }
}

Qt::ItemFlags ZonesListModel::flags(const QModelIndex &index) const
{
    // The root is no item (Qt's model contract); every other index answers alike, also one
    // past the rows.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> ZonesListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {UidRole, "uid"},
            {NameRole, "name"},
            {ScheduleNameRole, "scheduleName"},
            {XRole, "x"},
            {YRole, "y"},
            {WidthRole, "width"},
            {HeightRole, "height"},
            {PartUidRole, "partUid"},
            {PartNameRole, "partName"},
            {TitleRole, "title"},
            {SortRole, "sort"},
            {ManualRole, "manual"},
            {PowerRole, "power"},
            {ErroredDevicesCountRole, "erroredDevicesCount"},
            {ColorRole, "color"},
            {StatusTextRole, "statusText"},
            {HasCustomColorRole, "hasCustomColor"},
            {ShapeRole, "shape"},
            {TextShapeRole, "textShape"},
            {ShapeParametersRole, "shapeParameters"},
            {LabelGeometryRole, "labelGeometry"},
            {InfoGeometryRole, "infoGeometry"},
            {FaultsPositionRole, "faultsPosition"},
            {MaxTextSizeRole, "maxTextSize"},
            {ImageUrlRole, "imageUrl"},
            {HasPowerRole, "hasPower"},
    };
    return roles;
}

void ZonesListModel::registerQmlSingleton(ZonesListModel *instance)
{
    // Keeps the QML engine from ever deleting the instance, which stays with its C++ owner and has
    // to outlive its use from QML.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    qmlRegisterSingletonInstance("ZonesListModel", 1, 0, "ZonesListModel", instance);
}

// Gives the 32 raw bytes under which a picture is cached, requested and compared. A missing
// parameter reads as an empty text and so gives nullopt, like a malformed one.
std::optional<QByteArray> ZonesListModel::imageDigest(const Model::Zone &zone)
{
    const QString text = zone.shapeParams.value(zoneImageHashKey).toString();
    if (!isLowerHexDigest(text))
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

// The part's name orders first and the zone's name after it; the two hashes keep apart parts of
// the same name and zones of the same name. partWidth is common to the whole list, so keys made
// with different widths must not be mixed.
QString ZonesListModel::sortKey(const ZoneModelItem &row, qsizetype partWidth)
{
    // One substitution pass: a name holding "%2" stays as it is.
    return u"%1:%2:%3:%4"_s.arg(PlanItems::paddedPartName(row.partName, partWidth),
                                uidHashText(row.zone.partUid), row.zone.name,
                                uidHashText(row.zone.uid));
}

QString ZonesListModel::partName(const QUuid &partUid) const
{
    return PlanItems::partOf(m_parts, partUid).name;
}

// Sets the sort key of every row, taking over old keys where it can. The rows in previous must
// carry keys made for m_sortWidth and must not change during the call, because they are reached by
// pointer. A null previous has all keys made anew.
void ZonesListModel::refreshSortKeys(std::vector<ZoneModelItem> &rows,
                                     const std::vector<ZoneModelItem> *previous)
{
    qsizetype width = 0;
    for (const ZoneModelItem &row : rows)
        width = std::max(width, row.partName.size());
    // The width of the longest part name enters each key, so a new width makes all the old keys
    // useless.
    if (!previous || width != m_sortWidth) {
        for (ZoneModelItem &row : rows)
            row.sort = sortKey(row, width);
        m_sortWidth = width;
        return;
    }
    // Rows never move and the server lists its zones in a steady order, so the previous
    // row of a zone is most often the one after the last zone's; the index by uid is made
    // only when that guess fails.
    std::size_t next = 0;
    QHash<QUuid, const ZoneModelItem *> byUid;
    // Take old rows A, B, C, D and new rows A, C, D. A matches the guess; C meets B and goes to
    // the index, and so does D, because next still points at B. After an inserted zone, by
    // contrast, the guess holds again for the zone that follows it.
    const auto previousRow = [&](const QUuid &uid) -> const ZoneModelItem * {
        if (next < previous->size() && (*previous)[next].zone.uid == uid)
            return &(*previous)[next++];
        if (byUid.isEmpty()) {
            byUid.reserve(qsizetype(previous->size()));
            for (const ZoneModelItem &row : *previous) {
                if (!byUid.contains(row.zone.uid))
                    byUid.insert(row.zone.uid, &row);
            }
        }
        return byUid.value(uid);
    };
    for (ZoneModelItem &row : rows) {
        const ZoneModelItem *before = previousRow(row.zone.uid);
        // These fields, together with the matched uid and the width tested above, are all that
        // sortKey reads, so equal fields mean an equal key. A field added to the key has to be
        // compared here too.
        if (before && before->partName == row.partName && before->zone.partUid == row.zone.partUid
            && before->zone.name == row.zone.name)
            row.sort = before->sort;
        else
            row.sort = sortKey(row, width);
    }
}

void ZonesListModel::notifyRow(int row, const QList<int> &roles)
{
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, roles);
}

// Builds complete rows from the tables the other slots keep, then merges them into m_rows. The
// order matters: sort keys are taken over from the old rows before the merge, while titles,
// picture requests and figures read m_rows and so come after it.
void ZonesListModel::onZonesReceived(const std::vector<Model::Zone> &zones)
{
    std::vector<ZoneModelItem> rows;
    rows.reserve(zones.size());
    const Model::UserInfo user = m_access.filterUser();
    // A zone whose part is not known shows the name of a default ShopPart until onPartsReceived
    // finds the part.
    const QString defaultPartName = Model::ShopPart().name;
    for (const Model::Zone &zone : zones) {
        if (!user.canAccessZone(zone.uid))
            continue;
        const auto state = m_zoneStates.constFind(zone.uid);
        ZoneModelItem row;
        row.zone = zone;
        row.zone.width = PlanItems::shownSize(zone.width);
        row.zone.height = PlanItems::shownSize(zone.height);
        row.zone.textLabelGeometry = PlanItems::shownSize(zone.textLabelGeometry);
        row.zone.textInfoGeometry = PlanItems::shownSize(zone.textInfoGeometry);
        const auto part = m_parts.constFind(zone.partUid);
        row.partName = part != m_parts.cend() ? part->name : defaultPartName;
        row.scheduleName = m_scheduleNames.value(zone.uid);
        row.manual = m_manualZones.contains(zone.uid);
        const auto power = m_zonePower.constFind(zone.uid);
        // A zone without any device that reports power reads 100, and hasPower tells this apart
        // from a measured 100.
        row.power = power != m_zonePower.cend() ? power->first : 100;
        row.hasPower = power != m_zonePower.cend();
        row.erroredDevicesCount = m_erroredCounts.value(zone.uid, 0);
        if (state != m_zoneStates.cend()) {
            if (state->color) {
                row.color = QColor::fromString(*state->color);
                row.hasCustomColor = true;
            }
            row.statusText = state->statusText;
        }
        // May still be empty at this point; the check handler set in the constructor fills in the
        // address when the file turns out intact or has been stored.
        row.imageUrl = cachedImageUrl(zone);
        rows.push_back(std::move(row));
    }
    // Reads the keys of the old rows, so it has to run before the merge replaces them.
    refreshSortKeys(rows, m_incrementalMerges ? &m_rows : nullptr);

    // The uid is the key of the merge, whatever else changed in the zone. rows is given away here
    // and must not be read afterwards.
    DiffTransform<std::vector, ZoneModelItem> transform(
            m_rows, std::move(rows), [](const ZoneModelItem &row) { return row.zone.uid; },
            this);
    transform.apply();
    refreshTitles();

    requestMissingImages();
    // The rows announce their figures as if the tables were counted again; when no device
    // row changed since they were, counting gives the same tables.
    if (!m_incrementalMerges || m_manualZonesStale)
        collectManualZones();
    applyManualZones();
    if (!m_incrementalMerges || m_zonePowerStale)
        countZonePowers();
    applyZonePowers();
    // Takes the states from the cache again, so m_zoneStates and the rows agree with it even if
    // its own signal for them has not been handled yet.
    onZoneStatesUpdated(m_communicator->cache().zoneStates());
    finishMerge();
}

// Replays the cached zone list through the ordinary merge, so rows that appear come with their
// figures already filled in.
void ZonesListModel::onUsersChanged()
{
    // Lifting a whitelist shows the zones it hid, and a new one hides them, without
    // waiting for the next zone list.
    if (m_access.isStale())
        onZonesReceived(m_communicator->cache().zones());
}

void ZonesListModel::onPartsReceived(const std::vector<Model::ShopPart> &parts)
{
    m_parts.clear();
    m_parts.reserve(qsizetype(parts.size()));
    for (const Model::ShopPart &part : parts)
        m_parts.insert(part.uid, part);
    const QString defaultPartName = Model::ShopPart().name;
    // refreshSortKeys overwrites the keys in place, so the name and key of each row are set aside
    // first. before[i] belongs to m_rows[i], as nothing here adds or moves a row.
    std::vector<std::pair<QString, QString>> before;
    before.reserve(m_rows.size());
    for (ZoneModelItem &row : m_rows) {
        before.emplace_back(row.partName, row.sort);
        const auto part = m_parts.constFind(row.zone.partUid);
        row.partName = part != m_parts.cend() ? part->name : defaultPartName;
    }
    // Called without previous rows, since the part names in these very rows have just been
    // replaced. Renaming the part with the longest name can change the common width, and with it
    // the keys of zones in other parts.
    refreshSortKeys(m_rows);
    // Every part's save publishes all parts: only the zones whose part name or sort key
    // changed are told (a title names the part where the zone's name is shared).
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const ZoneModelItem &row = m_rows[std::size_t(i)];
        const bool partRenamed = row.partName != before[std::size_t(i)].first;
        QList<int> roles;
        if (partRenamed)
            roles << PartNameRole;
        if (row.sort != before[std::size_t(i)].second)
            roles << SortRole;
        // No refresh of m_sharedNames is needed: which names are shared depends on the zones'
        // names alone.
        if (partRenamed && m_sharedNames.contains(row.zone.name))
            roles << TitleRole;
        if (!roles.isEmpty())
            notifyRow(i, roles);
    }
}

// Needs m_rows as it stands after a merge. With zones "Hall" and "Bar", renaming "Bar" to "Hall"
// makes the name shared, and the untouched first row is told as well, because its title now has to
// name the part.
void ZonesListModel::refreshTitles()
{
    QStringList names;
    names.reserve(qsizetype(m_rows.size()));
    for (const ZoneModelItem &row : m_rows)
        names.append(row.zone.name);
    QSet<QString> shared = PlanItems::sharedNames(names);
    if (shared == m_sharedNames)
        return;
    // A rename or a new zone changes the titles of rows it did not touch: those whose name
    // came to be shared, or stopped being.
    const QSet<QString> before = std::exchange(m_sharedNames, std::move(shared));
    // m_sharedNames is already replaced by now. That is needed because a view may read TitleRole
    // while dataChanged is still being emitted.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const QString &name = m_rows[std::size_t(i)].zone.name;
        if (before.contains(name) != m_sharedNames.contains(name))
            notifyRow(i, {TitleRole});
    }
}

// A zone gathers the names of all schedule days that list it, each name once and in order of first
// appearance: the days "Work", "Work" and "Weekend" give two names. The table is kept for the rows
// that onZonesReceived builds later.
void ZonesListModel::onSchedulesReceived(const std::vector<Model::ScheduleDay> &schedules)
{
    m_scheduleNames.clear();
    for (const Model::ScheduleDay &day : schedules) {
        for (const QUuid &zone : day.zones) {
            QStringList &names = m_scheduleNames[zone];
            if (!names.contains(day.name))
                names.append(day.name);
        }
    }
    // Every schedule's save publishes all schedules: only the zones whose names changed are
    // told.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        ZoneModelItem &row = m_rows[std::size_t(i)];
        QStringList names = m_scheduleNames.value(row.zone.uid);
        if (names == row.scheduleName)
            continue;
        row.scheduleName = std::move(names);
        notifyRow(i, {ScheduleNameRole});
    }
}

void ZonesListModel::onDeviceTypesUpdated() { }

// The figures are counted from the rows of the devices model and not from the argument, because an
// average needs all devices of a zone. That model therefore has to take in the new states before
// it emits the signal.
void ZonesListModel::onDeviceStatesUpdated(const std::vector<Model::DeviceState> &)
{
    countZonePowers();
    applyZonePowers();
}

// Works in two passes over one table. The pair first holds the sum and the number of powers, and
// then the sum is replaced by the average that readers take from first. Powers of 30, 45 and 50
// give 125 / 3, cut to 41. Since first changes its meaning, the table has to be cleared before
// each count.
void ZonesListModel::countZonePowers()
{
    static const QString powerKey = u"power"_s;
    m_zonePower.clear();
    for (const DevicesListModelBase::Item &device : m_devicesModel->devices()) {
        const QVariantMap &state = device.deviceState.state;
        const auto power = state.constFind(powerKey);
        // A device that reports no power is left out instead of counting as 0; a zone with only
        // such devices gets no entry.
        if (power == state.cend())
            continue;
        std::pair<int, int> &sum = m_zonePower[device.descriptor.zoneUid];
        sum.first += power->toInt();
        sum.second += 1;
    }
    for (std::pair<int, int> &sum : m_zonePower) {
        sum.first = sum.second < 1 ? 100 : int(float(sum.first) / float(sum.second));
    }
    // From here on an incremental merge reuses the table until a device row changes.
    m_zonePowerStale = false;
}

void ZonesListModel::applyZonePowers()
{
    static const QList<int> powerOnly{PowerRole};
    static const QList<int> powerColor{PowerRole, ColorRole};
    static const QList<int> powerText{PowerRole, StatusTextRole};
    static const QList<int> powerColorText{PowerRole, ColorRole, StatusTextRole};
    for (int i = 0; i < int(m_rows.size()); ++i) {
        ZoneModelItem &row = m_rows[std::size_t(i)];
        const auto found = m_zonePower.constFind(row.zone.uid);
        // Must be the same fallback as in onZonesReceived, or each merge would announce a change
        // of power that never happened.
        const int power = found != m_zonePower.cend() ? found->first : 100;
        const bool hasPower = found != m_zonePower.cend();
        // Both values are compared: a zone whose first power report is 100 keeps its power and
        // changes only in hasPower.
        if (power == row.power && hasPower == row.hasPower)
            continue;
        QList<int> roles;
        if (power != row.power) {
            row.power = power;
            // Colour and status text depend on the power only where the server set none. A zone
            // with a custom colour and no status text that goes from 40 to 60 announces PowerRole
            // and StatusTextRole.
            const bool color = !row.hasCustomColor;
            const bool text = !row.statusText;
            roles = color ? (text ? powerColorText : powerColor) : (text ? powerText : powerOnly);
        }
        if (hasPower != row.hasPower) {
            row.hasPower = hasPower;
            // roles may share its data with one of the static lists; appending detaches it, so
            // those lists stay as they are.
            roles << HasPowerRole;
        }
        notifyRow(i, roles);
    }
}

void ZonesListModel::onDeviceModesUpdated()
{
    collectManualZones();
    applyManualZones();
}

// One device in manual mode makes its whole zone manual. Kept apart from applyManualZones, so that
// a merge can reuse the set while no device row has changed.
void ZonesListModel::collectManualZones()
{
    m_manualZones.clear();
    for (const DevicesListModelBase::Item &device : m_devicesModel->devices()) {
        if (device.mode == Model::DeviceMode::Manual)
            m_manualZones.insert(device.descriptor.zoneUid);
    }
    m_manualZonesStale = false;
}

void ZonesListModel::applyManualZones()
{
    // Only the rows whose mode changed are told: every device list comes here, and a zone
    // being edited hears nothing of another zone's devices.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        ZoneModelItem &row = m_rows[std::size_t(i)];
        const bool manual = m_manualZones.contains(row.zone.uid);
        if (manual == row.manual)
            continue;
        row.manual = manual;
        notifyRow(i, {ManualRole});
    }
}

// Counts devices that have a fault. The table is rebuilt from all devices, so a zone whose last
// fault is gone has no entry and reads 0. Rows built later by onZonesReceived take their count
// from this table without a new count.
void ZonesListModel::onDeviceFaultsUpdated()
{
    m_erroredCounts.clear();
    for (const DevicesListModelBase::Item &device : m_devicesModel->devices()) {
        if (device.faultCode != 0)
            ++m_erroredCounts[device.descriptor.zoneUid];
    }
    for (int i = 0; i < int(m_rows.size()); ++i) {
        ZoneModelItem &row = m_rows[std::size_t(i)];
        const int count = m_erroredCounts.value(row.zone.uid, 0);
        if (count == row.erroredDevicesCount)
            continue;
        row.erroredDevicesCount = count;
        notifyRow(i, {ErroredDevicesCountRole});
    }
}

// A custom colour takes nothing from the theme, so those rows are passed over.
void ZonesListModel::onThemeChanged()
{
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (!m_rows[std::size_t(i)].hasCustomColor)
            notifyRow(i, {ColorRole});
    }
}

// states has to be the full list and not just the changes: a zone missing from it loses its custom
// colour and its status text. If a uid occurs twice, the later state wins.
void ZonesListModel::onZoneStatesUpdated(const std::vector<Model::ZoneState> &states)
{
    m_zoneStates.clear();
    m_zoneStates.reserve(qsizetype(states.size()));
    for (const Model::ZoneState &state : states)
        m_zoneStates.insert(state.uid, state);

    // The loop binds a reference to this empty state for each zone that has none, so it has to
    // outlive the single pass.
    static const Model::ZoneState noState;
    static const QList<int> colorRoles{ColorRole, HasCustomColorRole};
    static const QList<int> textRoles{StatusTextRole};
    static const QList<int> colorAndTextRoles{ColorRole, HasCustomColorRole, StatusTextRole};
    for (int i = 0; i < int(m_rows.size()); ++i) {
        ZoneModelItem &row = m_rows[std::size_t(i)];
        const auto found = m_zoneStates.constFind(row.zone.uid);
        const Model::ZoneState &state = found != m_zoneStates.cend() ? *found : noState;
        bool colorChanged = false;
        if (state.color) {
            const QColor color = QColor::fromString(*state.color);
            // A row that lost its custom colour still holds the old value in color. Testing
            // hasCustomColor catches the same colour coming back, which the comparison alone would
            // miss.
            if (!row.hasCustomColor || color != row.color) {
                row.color = color;
                row.hasCustomColor = true;
                colorChanged = true;
            }
        } else if (row.hasCustomColor) {
            row.hasCustomColor = false;
            colorChanged = true;
        }
        const bool textChanged = state.statusText != row.statusText;
        if (textChanged)
            row.statusText = state.statusText;
        // An unchanged row is not told: an empty list of roles would tell the views that any
        // role changed, on every zone at every state of any one of them.
        if (!colorChanged && !textChanged)
            continue;
        notifyRow(i, colorChanged ? (textChanged ? colorAndTextRoles : colorRoles) : textRoles);
    }
}

// ---------------------------------------------------------------------------------------
// Zone images

QUrl ZonesListModel::cachedImageUrl(const Model::Zone &zone)
{
    if (zone.shape != Model::ZoneShape::Image)
        return {};
    const std::optional<QByteArray> digest = imageDigest(zone);
    if (!digest)
        return {};
    const QString path = m_imageCache.verifiedFile(*digest);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

void ZonesListModel::requestMissingImages()
{
    // Asks for a digest once, however many zones share it: m_requestedImages holds it until the
    // answer comes. A digest under check is left alone, because the check handler calls this
    // method again if the file proves damaged.
    for (const ZoneModelItem &row : m_rows) {
        if (row.zone.shape != Model::ZoneShape::Image || !row.imageUrl.isEmpty())
            continue;
        const std::optional<QByteArray> digest = imageDigest(row.zone);
        if (!digest || m_requestedImages.contains(*digest) || m_imageCache.isChecking(*digest))
            continue;
        // Noted before the request goes out. onImageReceived removes the note, and an answer that
        // came within the call would otherwise leave it behind for good, blocking later requests.
        m_requestedImages.insert(*digest);
        m_communicator->getZoneImage(*digest);
    }
}

void ZonesListModel::onImageReceived(const QByteArray &hash, const Model::ImageItem::Image &image)
{
    // Removed whatever the answer holds, so a picture that came empty or wrong can be asked for
    // again at a later zone list.
    m_requestedImages.remove(hash);
    if (image.data.isEmpty())
        return;
    // The bytes are filed under this digest and shown by each zone that names it, so bytes with
    // another digest must not get in.
    if (Model::imageHash(image) != hash) {
        qWarning() << "The zone image" << hash.toHex() << "arrived with other bytes: discarded";
        return;
    }
    // No row is touched here: the check handler sets the addresses once the file is stored.
    m_imageCache.storeVerified(hash, image.data);
}

// ---------------------------------------------------------------------------------------
// Edits: requests only; the rows follow the server's next zone list.

const ZonesListModel::ZoneModelItem *ZonesListModel::findRow(const QString &uid) const
{
    // The result points into m_rows and holds only until the rows change, so callers copy the zone
    // at once. A text that is no uid is searched for as the null uid.
    const QUuid wanted = QUuid::fromString(uid);
    for (const ZoneModelItem &row : m_rows) {
        if (row.zone.uid == wanted)
            return &row;
    }
    return nullptr;
}

void ZonesListModel::addZone(const QJSValue &value, const QJSValue &callback)
{
    // Size, part and position are set here; the other fields keep the defaults of Model::Zone. The
    // script has to supply width and height, as an absent number reads as NaN.
    Model::Zone zone;
    zone.width = value.property(u"width"_s).toNumber();
    zone.height = value.property(u"height"_s).toNumber();
    zone.partUid = QUuid::fromString(value.property(u"partUid"_s).toString());
    // Given the cache's full zone list, since m_rows leaves out the zones this user may not see.
    const QPointF position = PlanItems::positionFor(value, m_communicator->cache().zones(),
                                                    zone.partUid, zone.width, zone.height);
    zone.x = position.x();
    zone.y = position.y();
    m_communicator->addZones({zone}, deferUidCallbackUntilRows(callback, m_communicator->clock()));
}

void ZonesListModel::changeZoneGeometry(const QString &uid, double x, double y, double width,
                                        double height)
{
    const ZoneModelItem *row = findRow(uid);
    // A zone that is gone is passed over silently; there is no answer callback to tell.
    if (!row)
        return;
    // The request carries a whole zone, so the edit starts from a copy of the row's and alters the
    // geometry alone.
    Model::Zone zone = row->zone;
    zone.x = x;
    zone.y = y;
    zone.width = width;
    zone.height = height;
    m_communicator->changeZones({zone});
}

// All the moved zones go in one request. A uid given twice moves its zone once, an unknown one is
// ignored, and with no match nothing is sent.
void ZonesListModel::moveZonesByOffset(const QStringList &uids, double offsetX, double offsetY)
{
    QSet<QUuid> wanted;
    for (const QString &uid : uids)
        wanted.insert(QUuid::fromString(uid));
    std::vector<Model::Zone> moved;
    for (const ZoneModelItem &row : m_rows) {
        if (!wanted.contains(row.zone.uid))
            continue;
        Model::Zone zone = row.zone;
        zone.x += offsetX;
        zone.y += offsetY;
        moved.push_back(std::move(zone));
    }
    if (!moved.empty())
        m_communicator->changeZones(moved);
}

// False means that nothing was sent and that answer, if callable, has already been called. True
// means only that the request went out; its outcome follows through answer.
bool ZonesListModel::changeZoneName(const QString &zoneUid, const QString &name,
                                    const QJSValue &answer)
{
    const ZoneModelItem *row = findRow(zoneUid);
    if (!row) {
        // Gone from the server's list meanwhile: the editor keeps its edits and says why.
        if (answer.isCallable())
            QJSValue(answer).call({tr("Не сохранено: зона удалена на сервере")});
        return false;
    }
    Model::Zone zone = row->zone;
    zone.name = name;
    m_communicator->changeZones({zone}, SaveAnswer::toScript(*m_communicator, answer));
    return true;
}

// The keys of item are names from roleNames. An absent key leaves its field alone, so an editor
// can send just what it changed. For a new picture changeZone calls this twice: on the row's copy
// to learn the shape, and on the zone as it stands once the file is read.
void ZonesListModel::applyChanges(Model::Zone &zone, const QVariantMap &item) const
{
    const auto has = [&item](const char *key) { return item.contains(QLatin1String(key)); };
    const auto value = [&item](const char *key) { return item.value(QLatin1String(key)); };
    if (has("x"))
        zone.x = value("x").toDouble();
    if (has("y"))
        zone.y = value("y").toDouble();
    if (has("width"))
        zone.width = value("width").toDouble();
    if (has("height"))
        zone.height = value("height").toDouble();
    if (has("name"))
        zone.name = value("name").toString();
    if (has("shape"))
        zone.shape = Model::ZoneShape(value("shape").toInt());
    // Replaces the whole map, the picture's digest included, so a new digest has to be written
    // after this method has run.
    if (has("shapeParameters"))
        zone.shapeParams = value("shapeParameters").toMap();
    if (has("textShape"))
        zone.textShape = Model::ZoneTextShape(value("textShape").toInt());
    if (has("labelGeometry"))
        zone.textLabelGeometry = value("labelGeometry").toRectF();
    if (has("infoGeometry"))
        zone.textInfoGeometry = value("infoGeometry").toRectF();
    if (has("maxTextSize"))
        zone.maxTextSize = value("maxTextSize").toInt();
    if (has("faultsPosition"))
        zone.faultsPos = value("faultsPosition").toPointF();
    if (has("partUid")) {
        const QUuid part = QUuid::fromString(value("partUid").toString());
        // A part that is not in m_parts leaves the zone in the part it had.
        if (m_parts.contains(part))
            zone.partUid = part;
    }
}

// An ordinary change is sent at once, a new picture only after its file has been read on another
// thread. With a picture, true therefore means that the reading has begun, and a failure to read
// reaches the caller through answer.
bool ZonesListModel::changeZone(const QString &zoneUid, const QVariantMap &item,
                                const QJSValue &answer)
{
    const ZoneModelItem *row = findRow(zoneUid);
    if (!row) {
        // Gone from the server's list meanwhile: the editor keeps its edits and says why.
        if (answer.isCallable())
            QJSValue(answer).call({tr("Не сохранено: зона удалена на сервере")});
        return false;
    }
    Model::Zone zone = row->zone;
    // Comes before the test of the shape, as item itself may turn the zone into an image zone. For
    // another shape imagePath is ignored.
    applyChanges(zone, item);

    if (zone.shape == Model::ZoneShape::Image && item.contains(QLatin1String("imagePath"))) {
        const QString chosen = item.value(QLatin1String("imagePath")).toString();
        // toLocalFile gives an empty path for a text that is no file URL; the error further down
        // then names the chosen text instead.
        const QString path = QUrl(chosen).toLocalFile();
        // The last picture chosen for a zone is the one that goes, whichever read ends first;
        // the save of an earlier one, whose editor has moved on to the later, is not answered.
        const quint64 choice = ++m_pictureChoices[zone.uid];
        // Of the connection at the choice: one that went while the file was read loses it.
        const AbstractBackendCommunicator::ErrorsCallback answered
                = SaveAnswer::toScript(*m_communicator, answer);
        // A picture may be large and its file slow to read: the window does not wait for it.
        auto *reading = new QFutureWatcher<Model::ImageItem::Image>(this);
        // Connected before setFuture, so that a read that ends at once is not missed. With the
        // model as context the handler runs on the model's thread, and not at all once the model
        // is gone. It captures item by value because the edits are applied again there.
        connect(reading, &QFutureWatcherBase::finished, this,
                [this, reading, uid = zone.uid, item, choice, chosen, path, answered] {
                    // The watcher is the sender of this signal and is read again below, so its
                    // deletion is left to the event loop.
                    reading->deleteLater();
                    if (m_pictureChoices.value(uid) != choice)
                        return;
                    m_pictureChoices.remove(uid);
                    const Model::ImageItem::Image image = reading->result();
                    if (image.data.isEmpty()) {
                        // An empty upload would replace the stored picture with nothing.
                        const std::vector<Model::Result::Error> unreadable{
                                {QStringLiteral("image_unreadable"),
                                 tr("Не удалось прочитать файл изображения"),
                                 path.isEmpty() ? chosen : path}};
                        // The failure is told in two places: to all who listen for the
                        // communicator's errors, and to the editor that asked for the save.
                        emit m_communicator->errorsReceived(unreadable);
                        if (answered)
                            answered(unreadable);
                        return;
                    }
                    // The zone as it is now, with what was edited while the file was read.
                    const ZoneModelItem *current = findRow(uid.toString());
                    if (!current) {
                        if (answered)
                            answered({{QStringLiteral("not_found"), tr("Зона удалена на сервере"),
                                       QString()}});
                        return;
                    }
                    Model::Zone zone = current->zone;
                    applyChanges(zone, item);
                    // Has to follow applyChanges, which may have replaced the whole parameter map.
                    // toHex writes lower-case digits, the only form imageDigest accepts.
                    zone.shapeParams.insert(zoneImageHashKey,
                                            QString::fromLatin1(Model::imageHash(image).toHex()));
                    m_communicator->setZoneImage(zone, image, {}, answered);
                });
        // The worker gets its own copy of the path and touches no member of the model, so no
        // locking is needed.
        reading->setFuture(QtConcurrent::run(&Model::ImageItem::Image::fromFile, path));
        return true;
    }
    m_communicator->changeZones({zone}, SaveAnswer::toScript(*m_communicator, answer));
    return true;
}

void ZonesListModel::removeZones(const QStringList &uids)
{
    std::vector<Model::Zone> zones;
    zones.reserve(std::size_t(uids.size()));
    for (const QString &uid : uids) {
        // Only the uid is filled in. The uids are not looked up in m_rows, so one that is already
        // gone is sent like the others.
        Model::Zone zone;
        zone.uid = QUuid::fromString(uid);
        zones.push_back(std::move(zone));
    }
    m_communicator->removeZones(zones);
}
