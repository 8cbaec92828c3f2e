/*
 * Finds rows by their uid text and holds back the JavaScript callbacks of adds until the rows they
 * name exist. A reply that waits for rows enters m_pendingAdds; releaseAddedRows moves it to
 * m_deferredCallbacks once its uids all have rows, giveUpOverdueAdds moves it there without uids
 * when its time is up, and processDeferredCallbacks calls the functions on a later event-loop
 * pass. Subclasses drive this by calling finishMerge after a merge, and a timer covers the time
 * between merges. The last two methods narrow change notices to the roles that differ.
 */
#include "models/uidkeyabstractlistmodel.h"

#include "communicator/clientcontext.h"

#include <QDebug>
#include <QPointer>
#include <QQmlEngine>

namespace {

// How often the waiting adds are looked at while no merge comes.
constexpr qint64 PendingAddsPassMs = 1000;

} // namespace

UidKeyAbstractListModel::UidKeyAbstractListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Single shot, because armPendingAddsPass works out a new wait each time it runs.
    m_pendingAddsTimer.setSingleShot(true);
    connect(&m_pendingAddsTimer, &QTimer::timeout, this,
            &UidKeyAbstractListModel::pendingAddsPass);
}

UidKeyAbstractListModel::~UidKeyAbstractListModel() = default;

int UidKeyAbstractListModel::uidRole() const
{
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        if (it.value() == "uid")
            return it.key();
    }
    // Without a "uid" role the lookups find nothing, as findRow turns a negative role into -1, and
    // releaseAddedRows releases nothing.
    return -1;
}

int UidKeyAbstractListModel::findRow(const QString &uid, int role) const
{
    if (role < 0)
        return -1;
    const int rows = rowCount({});
    const QVariant wanted(uid);
    for (int row = 0; row < rows; ++row) {
        if (data(index(row, 0), role) == wanted)
            return row;
    }
    return -1;
}

QVariantMap UidKeyAbstractListModel::getByUid(const QString &uid) const
{
    const int row = findRow(uid, uidRole());
    if (row < 0)
        return {};
    QVariantMap result;
    const QModelIndex at = index(row, 0);
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        result.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return result;
}

int UidKeyAbstractListModel::getIndexByUid(const QString &uid) const
{
    return findRow(uid, uidRole());
}

void UidKeyAbstractListModel::callJsWithUids(const std::vector<QUuid> &uids, QJSValue callback)
{
    if (!callback.isCallable())
        return;
    QQmlEngine *engine = ClientContext::qmlEngine();
    if (!engine) {
        qWarning() << "No QML engine to hand the uids" << uids << "to their callback";
        return;
    }
    QJSValue array = engine->newArray(uint(uids.size()));
    for (std::size_t i = 0; i < uids.size(); ++i)
        array.setProperty(quint32(i), uids[i].toString());
    // The callback's result and script errors are the screen's own business.
    callback.call({array});
}

AbstractBackendCommunicator::UidListCallback UidKeyAbstractListModel::deferUidCallback(
        QJSValue callback)
{
    // A reply may outlive the model: its callback is then dropped.
    return [model = QPointer<UidKeyAbstractListModel>(this),
            callback](const std::vector<QUuid> &uids) {
        // The communicator reports a refused add with no uids; the screens take the
        // first uid as the new item's, so there is nothing to hand on.
        if (!model || uids.empty())
            return;
        QMutexLocker locker(&model->m_callbackMutex);
        model->m_deferredCallbacks.push_back({callback, uids});
    };
}

AbstractBackendCommunicator::UidListCallback UidKeyAbstractListModel::immediateUidCallback(
        QJSValue callback)
{
    // Captures no model, so unlike the deferred kinds it still calls the function after the model
    // is gone.
    return [callback](const std::vector<QUuid> &uids) {
        if (!uids.empty())
            callJsWithUids(uids, callback);
    };
}

void UidKeyAbstractListModel::processDeferredCallbacks()
{
    std::vector<DeferredCallback> due;
    {
        QMutexLocker locker(&m_callbackMutex);
        // The swap empties the queue in one step and the lock ends with this block. QMutex is not
        // recursive by default, so a callback that queued another entry while it was held would
        // deadlock.
        due.swap(m_deferredCallbacks);
    }
    // Unlocked: a callback that adds again queues its own entry for a later merge.
    for (const DeferredCallback &entry : due)
        callJsWithUids(entry.uids, entry.callback);
}

void UidKeyAbstractListModel::postDeferredCallbacks()
{
    QMetaObject::invokeMethod(this, &UidKeyAbstractListModel::processDeferredCallbacks,
                              Qt::QueuedConnection);
}

AbstractBackendCommunicator::UidListCallback UidKeyAbstractListModel::deferUidCallbackUntilRows(
        QJSValue callback, const Clock &clock)
{
    // The reply may come before or after the list that holds the new records.
    return [model = QPointer<UidKeyAbstractListModel>(this), clock = &clock, callback,
            queue = deferUidCallback(callback)](const std::vector<QUuid> &uids) {
        if (!model || uids.empty())
            return;
        // One clock serves all waiting adds, so the adds of one model must share it for their
        // giveUpAt times to be comparable.
        model->m_addsClock = clock;
        model->m_pendingAdds.push_back(
                {uids, queue, callback, clock->now().addMSecs(AddedRowsWaitMs)});
        // The rows may have been merged before this reply, and no further merge need follow, so
        // the release is tried here as well.
        if (model->releaseAddedRows())
            model->postDeferredCallbacks();
        model->armPendingAddsPass();
    };
}

bool UidKeyAbstractListModel::giveUpOverdueAdds()
{
    if (m_pendingAdds.empty() || !m_addsClock)
        return false;
    const QDateTime now = m_addsClock->now();
    bool gaveUp = false;
    for (auto it = m_pendingAdds.begin(); it != m_pendingAdds.end();) {
        // The deadline itself counts as overdue: for a reply at 0 ms, giveUpAt is 300000, so the
        // add still waits at 299999 and is given up at 300000.
        if (now < it->giveUpAt) {
            ++it;
            continue;
        }
        qWarning() << "The added items" << it->uids << "have no rows yet: their add is given up";
        {
            QMutexLocker locker(&m_callbackMutex);
            // Pushed directly, because the add's own queue function ignores an empty uid list and
            // the callback would never be called.
            m_deferredCallbacks.push_back({it->callback, {}});
        }
        gaveUp = true;
        it = m_pendingAdds.erase(it);
    }
    return gaveUp;
}

void UidKeyAbstractListModel::pendingAddsPass()
{
    if (giveUpOverdueAdds())
        postDeferredCallbacks();
    armPendingAddsPass();
}

void UidKeyAbstractListModel::armPendingAddsPass()
{
    if (m_pendingAdds.empty() || !m_addsClock) {
        m_pendingAddsTimer.stop();
        return;
    }
    const QDateTime now = m_addsClock->now();
    qint64 wait = PendingAddsPassMs;
    // Waits until the nearest deadline, but at most one pass: 5000 ms left gives 1000, 400 left
    // gives 400, and an overdue add gives 0. The cap lets a clock that runs differently from the
    // timer be noticed.
    for (const PendingAdd &add : m_pendingAdds)
        wait = std::min(wait, std::max<qint64>(now.msecsTo(add.giveUpAt), 0));
    m_pendingAddsTimer.start(int(wait));
}

bool UidKeyAbstractListModel::releaseAddedRows()
{
    if (m_pendingAdds.empty())
        return false;
    const int role = uidRole();
    if (role < 0)
        return false;
    // The uid texts are collected once, so each waiting uid costs a set lookup instead of a scan
    // of the rows.
    QSet<QString> present;
    const int count = rowCount();
    present.reserve(count);
    for (int row = 0; row < count; ++row)
        present.insert(data(index(row, 0), role).toString());
    bool released = false;
    for (auto it = m_pendingAdds.begin(); it != m_pendingAdds.end();) {
        const bool ready = std::all_of(it->uids.begin(), it->uids.end(), [&present](const QUuid &uid) {
            return present.contains(uid.toString());
        });
        if (!ready) {
            ++it;
            continue;
        }
        // This only appends to m_deferredCallbacks and runs no JavaScript, so m_pendingAdds cannot
        // change under the iterator.
        it->queue(it->uids);
        released = true;
        it = m_pendingAdds.erase(it);
    }
    return released;
}

void UidKeyAbstractListModel::finishMerge()
{
    // Release comes before giving up, so an add whose rows arrive with this merge gets its uids
    // even if its wait is already over.
    releaseAddedRows();
    giveUpOverdueAdds();
    armPendingAddsPass();
    // Posted even if nothing was released above, since entries from deferUidCallback go straight
    // to the queue and wait for this drain.
    postDeferredCallbacks();
}

QVariantList UidKeyAbstractListModel::shownValues(int row, const QList<int> &roles) const
{
    const QModelIndex at = index(row, 0);
    QVariantList values;
    values.reserve(roles.size());
    for (const int role : roles)
        values.append(data(at, role));
    return values;
}

void UidKeyAbstractListModel::announceChangedRoles(const QList<int> &roles,
                                                   const std::vector<int> &rows,
                                                   const std::vector<QVariantList> &before)
{
    int first = -1;
    int last = -1;
    QList<int> firstRoles;
    const auto flush = [this, &first, &last, &firstRoles] {
        // Qt reads an empty role list as a change of all roles, so a run of unchanged rows must be
        // skipped, not sent.
        if (first >= 0 && !firstRoles.isEmpty())
            emit dataChanged(index(first, 0), index(last, 0), firstRoles);
        first = -1;
    };
    for (std::size_t at = 0; at < rows.size() && at < before.size(); ++at) {
        const int row = rows[at];
        const QVariantList now = shownValues(row, roles);
        QList<int> changed;
        for (qsizetype role = 0; role < roles.size() && role < before[at].size(); ++role) {
            if (!(before[at].at(role) == now.at(role)))
                changed.append(roles.at(role));
        }
        // If rows 3, 4 and 6 changed the same role, 4 extends the run of 3, while 6 is not 4 + 1
        // and flushes it: the notices cover 3 to 4, then 6.
        if (first >= 0 && row == last + 1 && changed == firstRoles) {
            last = row;
            continue;
        }
        flush();
        first = row;
        last = row;
        firstRoles = changed;
    }
    // The last run is still open when the loop ends and would otherwise go unannounced.
    flush();
}
