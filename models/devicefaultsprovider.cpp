/*
 * Lists the devices of one zone with their fault histories over a time window, as rows for QML.
 * Rows are rebuilt from the devices model; histories are asked for separately through request or
 * requestOne, each under a fresh id kept in m_pendingRequests until its answer comes. A reply is
 * turned into chart series and a plain list on the global thread pool, then handed back to the GUI
 * thread, one device at a time. The rows, the window and the fault codes are touched on the
 * provider's own thread only; the pool task works on copies.
 */
#include "models/devicefaultsprovider.h"

#include "communicator/backenddatacache.h"
#include "models/deviceslistmodelbase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <optional>

namespace {

QList<QUuid> historyUids(const DeviceFaultsProvider::History &faults)
{
    return faults.keys();
}

} // namespace

DeviceFaultsProvider::DeviceFaultsProvider(AbstractBackendCommunicator *communicator,
                                           DevicesListModelBase *devicesModel, QObject *parent)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_devicesModel(devicesModel)
{
    // The queued connection below has to copy the history into an event, which needs the type
    // known to the meta-object system.
    qRegisterMetaType<History>();
    connect(devicesModel, &DevicesListModelBase::devicesUpdated, this,
            &DeviceFaultsProvider::onDevicesUpdated);
    connect(devicesModel, &DevicesListModelBase::deviceTypesUpdated, this,
            &DeviceFaultsProvider::onDevicesUpdated);
    connect(&communicator->cache(), &BackendDataCache::faultCodesChanged, this,
            &DeviceFaultsProvider::onFaultCodesUpdated);
    // The communicator decodes histories on its own pool.
    connect(communicator, &AbstractBackendCommunicator::faultsHistoryReceived, this,
            &DeviceFaultsProvider::onFaultsHistoryReceived, Qt::QueuedConnection);
    connect(communicator, &AbstractBackendCommunicator::faultsHistoryFailed, this,
            &DeviceFaultsProvider::onFaultsHistoryFailed, Qt::QueuedConnection);
}

DeviceFaultsProvider::~DeviceFaultsProvider() = default;

int DeviceFaultsProvider::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant DeviceFaultsProvider::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= int(m_items.size()))
        return {};
    const Item &item = m_items[std::size_t(index.row())];
    switch (role) {
    case UidRole:
        return item.descriptor.uid.toString();
    case ZoneUidRole:
        return item.descriptor.zoneUid.toString();
    case NameRole:
        return item.name;
    case SortRole:
        return item.sort;
    case FaultsModelRole:
        return item.faultsModel;
    case FaultsListRole:
        return item.faultsList;
    case LoadedRole:
        return item.loaded;
    case ErrorRole:
        return item.error;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceFaultsProvider::roleNames() const
{
    static const QHash<int, QByteArray> names{
            {UidRole, "uid"},
            {ZoneUidRole, "zoneUid"},
            {NameRole, "name"},
            {SortRole, "sort"},
            {FaultsModelRole, "faultsModel"},
            {FaultsListRole, "faultsList"},
            {LoadedRole, "loaded"},
            {ErrorRole, "error"},
    };
    return names;
}

void DeviceFaultsProvider::setZoneUid(const QString &uid)
{
    // A string that is no uid parses to the null uid, which then selects the devices whose zone
    // uid is null.
    const QUuid parsed = QUuid::fromString(uid);
    if (parsed == m_zoneUid)
        return;
    m_zoneUid = parsed;
    // The rows are rebuilt before the signal, so whoever hears zoneUidChanged already finds the
    // new zone's devices.
    onDevicesUpdated();
    emit zoneUidChanged();
}

void DeviceFaultsProvider::setFrom(const QDateTime &from)
{
    // Validity is compared too, so going between an unset and a set time counts as a change
    // whatever == says of the pair. The setters only mark the rows as not loaded; a new history
    // comes when request or requestOne is called.
    if (from == m_from && from.isValid() == m_from.isValid())
        return;
    m_from = from;
    markAllUnloaded();
    emit fromChanged();
}

void DeviceFaultsProvider::setTo(const QDateTime &to)
{
    if (to == m_to && to.isValid() == m_to.isValid())
        return;
    m_to = to;
    markAllUnloaded();
    emit toChanged();
}

QList<int> DeviceFaultsProvider::usedFaultCodes() const
{
    QList<int> codes(m_usedCodes.begin(), m_usedCodes.end());
    // A QSet has no defined order; sorting gives the readers a stable list.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Clears only the flag: the earlier lines and error text stay in the rows until an answer replaces
// them.
void DeviceFaultsProvider::markAllUnloaded()
{
    for (Item &item : m_items)
        item.loaded = false;
    // Qt's contract has no empty range.
    if (!m_items.empty())
        emit dataChanged(index(0, 0), index(int(m_items.size()) - 1, 0), {LoadedRole});
}

void DeviceFaultsProvider::request()
{
    if (m_items.empty())
        return;
    std::vector<QUuid> uids;
    uids.reserve(m_items.size());
    for (const Item &item : m_items)
        uids.push_back(item.descriptor.uid);
    markAllUnloaded();
    sendRequest(uids);
}

void DeviceFaultsProvider::requestOne(const QString &uid)
{
    const int row = findRow(QUuid::fromString(uid));
    if (row < 0)
        return;
    Item &item = m_items[std::size_t(row)];
    item.loaded = false;
    emit dataChanged(index(row, 0), index(row, 0), {LoadedRole});
    sendRequest({item.descriptor.uid});
}

// The id is the only link from an answer back to the devices it was asked for, and both answer
// handlers drop an id that is not in the map. Several requests may be open at once, also for the
// same device.
void DeviceFaultsProvider::sendRequest(const std::vector<QUuid> &uids)
{
    const QUuid requestId = QUuid::createUuid();
    m_pendingRequests.insert(requestId, uids);
    m_communicator->getFaultsHistory(m_from, m_to, uids, requestId);
}

int DeviceFaultsProvider::findRow(const QUuid &uid) const
{
    for (std::size_t row = 0; row < m_items.size(); ++row) {
        if (m_items[row].descriptor.uid == uid)
            return int(row);
    }
    return -1;
}

// Builds the zone's rows afresh from the devices model and lets the diff turn the old rows into
// them, matched by device uid. Runs on a change of devices, of device types or of the zone.
void DeviceFaultsProvider::onDevicesUpdated()
{
    const std::vector<DevicesListModelBase::Item> &devices = m_devicesModel->devices();
    std::vector<Item> newItems;
    newItems.reserve(devices.size());
    for (const DevicesListModelBase::Item &device : devices) {
        if (device.descriptor.zoneUid != m_zoneUid)
            continue;
        Item item;
        item.descriptor = device.descriptor;
        item.name = device.prettyString;
        item.sort = device.sort;
        const int row = findRow(device.descriptor.uid);
        // The devices model knows nothing of histories, so a device that stays in the list takes
        // its own from the old row, which must happen before the diff replaces m_items.
        if (row >= 0) {
            item.faultsModel = m_items[std::size_t(row)].faultsModel;
            item.faultsList = m_items[std::size_t(row)].faultsList;
            item.error = m_items[std::size_t(row)].error;
        }
        newItems.push_back(std::move(item));
    }

    // deferredHistoryUpdate only ever adds codes, so this is where the set shrinks; it grows again
    // with the histories that arrive afterwards.
    m_usedCodes.clear();
    emit usedFaultCodesChanged();

    DiffTransform<std::vector, Item> diff(
            m_items, std::move(newItems), [](const Item &item) { return item.descriptor.uid; },
            this);
    diff.comparedRoles = {ZoneUidRole, NameRole, SortRole};
    diff.apply();
    emit devicesUpdated();
}

void DeviceFaultsProvider::onFaultCodesUpdated(const QHash<int, QString> &changed)
{
    // Only the codes the server names: one code of 2^31 must not make 2^31 entries.
    m_faultCodes.clear();
    m_faultCodeNumbers = changed.keys();
    // This order is also the order of the series in faultsModel: entry i there belongs to code i
    // here, so the keys of the hash must not be used unsorted.
    std::sort(m_faultCodeNumbers.begin(), m_faultCodeNumbers.end());
    for (auto it = changed.begin(); it != changed.end(); ++it)
        m_faultCodes.insert(QString::number(it.key()), it.value());
    emit faultCodesChanged();
}

void DeviceFaultsProvider::onFaultsHistoryReceived(
        const QMap<QUuid, std::vector<Model::Fault>> &reply, const QUuid &requestId)
{
    const auto pending = m_pendingRequests.constFind(requestId);
    if (pending == m_pendingRequests.cend())
        return;
    // The server leaves out what it holds nothing for (a window of no length): that row's
    // wait ends all the same.
    History faults = reply;
    for (const QUuid &uid : pending.value()) {
        if (!faults.contains(uid))
            faults.insert(uid, {});
    }
    // Erased only after the loop above, which reads the uids through this iterator. A second
    // answer with the same id then finds nothing and is dropped.
    m_pendingRequests.erase(pending);
    const QDateTime now = m_communicator->cache().time();
    qDebug() << "Received" << historyUids(faults);

    // The task works on this window and these codes: the screen may change them meanwhile.
    const QDateTime from = m_from;
    const QDateTime to = m_to;
    const QList<int> codes = m_faultCodeNumbers;
    QPointer<DeviceFaultsProvider> provider(this);
    // Building the series takes slots × codes steps for each device, so it runs off the GUI
    // thread. Everything it needs is captured by value.
    QThreadPool::globalInstance()->start(
            [provider = std::move(provider), faults, now, from, to, codes]() mutable {
                const QList<QUuid> uids = historyUids(faults);
                qDebug() << "Concurrent run" << uids;
                for (auto it = faults.cbegin(); it != faults.cend(); ++it) {
                    QVariantList model = buildFaultsModel(it.value(), from, to, now, codes);
                    QVariantList list = buildFaultsList(it.value());
                    // From here on the name hides the captured list of known codes: this set holds
                    // the codes that occur in this device's history, for the used codes.
                    QSet<int> codes;
                    for (const Model::Fault &fault : it.value())
                        codes.insert(int(fault.errorCode));
                    QCoreApplication *application = QCoreApplication::instance();
                    // The application object may already be gone at shutdown; then there is no
                    // event loop left to deliver to.
                    if (!application)
                        break;
                    // Delivered on the GUI thread, and only while the provider exists: the task
                    // never touches it itself.
                    QMetaObject::invokeMethod(
                            application,
                            [provider, uid = it.key(), model = std::move(model),
                             list = std::move(list), codes = std::move(codes)] {
                                if (provider)
                                    provider->deferredHistoryUpdate(uid, model, list, codes);
                            },
                            Qt::QueuedConnection);
                }
                qDebug() << "Concurrent end" << uids;
            });
}

// Ends the wait of the devices of a failed request by giving them an error text instead of lines.
// The uids are copied first because the erase invalidates the iterator, and the erase comes before
// the search below so that the failed request does not count as one still open.
void DeviceFaultsProvider::onFaultsHistoryFailed(const QUuid &requestId, const QString &reason)
{
    const auto pending = m_pendingRequests.constFind(requestId);
    if (pending == m_pendingRequests.cend())
        return;
    const std::vector<QUuid> uids = pending.value();
    m_pendingRequests.erase(pending);
    qDebug() << "Faults history failed:" << reason;
    const QString text = reason.isEmpty() ? tr("Сервер не назвал причину") : reason;
    for (const QUuid &uid : uids) {
        // A device that another open request also covers keeps waiting for that answer. If one
        // request asked for A and B, a second for A alone, and the first fails, only B shows the
        // error.
        const bool askedAgain = std::any_of(m_pendingRequests.cbegin(), m_pendingRequests.cend(),
                                            [&uid](const std::vector<QUuid> &asked) {
                                                return std::find(asked.cbegin(), asked.cend(), uid)
                                                       != asked.cend();
                                            });
        const int row = findRow(uid);
        if (askedAgain || row < 0)
            continue;
        Item &item = m_items[std::size_t(row)];
        // The lines of an earlier window must not stand for this one.
        item.faultsModel.clear();
        item.faultsList.clear();
        // Loaded means that the wait is over, not that it succeeded; the error text tells the two
        // apart.
        item.loaded = true;
        item.error = text;
        emit dataChanged(index(row, 0), index(row, 0),
                         {FaultsModelRole, FaultsListRole, LoadedRole, ErrorRole});
    }
}

void DeviceFaultsProvider::deferredHistoryUpdate(const QUuid &uid, const QVariantList &model,
                                                 const QVariantList &list,
                                                 const QSet<int> &usedCodes)
{
    // The zone or the devices may have changed while the task ran; a result for a device without a
    // row is dropped.
    const int row = findRow(uid);
    if (row < 0)
        return;
    qDebug() << "Deferred start" << uid;
    Item &item = m_items[std::size_t(row)];
    item.faultsModel = model;
    item.faultsList = list;
    item.loaded = true;
    item.error.clear();
    emit dataChanged(index(row, 0), index(row, 0),
                     {FaultsModelRole, FaultsListRole, LoadedRole, ErrorRole});
    const QSet<int> united = m_usedCodes + usedCodes;
    if (united != m_usedCodes) {
        m_usedCodes = united;
        emit usedFaultCodesChanged();
    }
    qDebug() << "Deferred end" << uid;
}

// Gives one series of 0 and 1 per code, in the order of codes, with one value per time slot. The
// faults must come in ascending time, since the walk passes over them once and never goes back.
// Codes missing from the list get no series. Without faults, or without a usable window, each
// series is a single 0.
QVariantList DeviceFaultsProvider::buildFaultsModel(const std::vector<Model::Fault> &faults,
                                                    const QDateTime &from, const QDateTime &to,
                                                    const QDateTime &now,
                                                    const QList<int> &codes, int slotCount)
{
    std::vector<QVariantList> series(std::size_t(codes.size()));
    if (!faults.empty() && from.isValid() && to.isValid() && slotCount > 0) {
        const qint64 span = from.secsTo(to);
        // A slot lasts at least a minute, or the whole span if that is shorter. With 60 slots, an
        // hour gives 60 s and a day 1440 s. A window that ends before it starts gives no positive
        // step and so no slots.
        const qint64 step = std::max(span / slotCount, std::min<qint64>(span, 60));
        // A window of no length has no slot: the walk would not advance.
        if (step > 0) {
            std::size_t next = 0;
            std::optional<int> lastCode;
            QSet<int> held;
            // The end is included, so an hour in steps of 60 s gives 61 slots, the last one
            // starting at the end itself.
            for (QDateTime start = from; start <= to; start = start.addSecs(step)) {
                const QDateTime end = start.addSecs(step);
                held.clear();
                bool took = false;
                // There is no lower bound, so faults from before the window fall into the first
                // slot. A slot holding several faults marks each of their codes.
                while (next < faults.size() && faults[next].time < end) {
                    lastCode = int(faults[next].errorCode);
                    held.insert(*lastCode);
                    took = true;
                    ++next;
                }
                // A code lasts until the next fault replaces it, but not past the present. With 60
                // s slots and codes 3 and 7, a fault 7 at second 70 leaves slot 0 at 0 for both,
                // sets 7 in slot 1, and keeps it set in the quiet slots after it up to the one
                // that contains now.
                if (!took && lastCode && start <= now)
                    held.insert(*lastCode);
                for (std::size_t i = 0; i < series.size(); ++i)
                    series[i].append(held.contains(codes[qsizetype(i)]) ? 1 : 0);
            }
        }
    }
    QVariantList result;
    result.reserve(qsizetype(series.size()));
    // One entry per code: appending a list itself would splice its elements in.
    for (QVariantList &values : series)
        result.append(QVariant(values.isEmpty() ? QVariantList{0.0} : std::move(values)));
    return result;
}

// Keeps all faults in the order received, including those whose code has no series in the chart.
QVariantList DeviceFaultsProvider::buildFaultsList(const std::vector<Model::Fault> &faults)
{
    QVariantList list;
    list.reserve(qsizetype(faults.size()));
    for (const Model::Fault &fault : faults) {
        list.append(QVariantMap{
                {QStringLiteral("time"), fault.time},
                {QStringLiteral("faultCode"), int(fault.errorCode)},
                {QStringLiteral("faultDetail"), fault.detailCode},
        });
    }
    return list;
}
