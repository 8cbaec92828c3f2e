// The base of the client's list models whose rows are records keyed by a uid: lookups by
// uid for QML, the queue of JavaScript callbacks that wait for an add's rows, and the merge
// of a published record list into the rows. Subclasses keep their rows in a std::vector,
// number their roles from Qt::UserRole + 1 and name the first one "uid" (braced text).
// GUI thread only; the callback queue alone is guarded, by its own mutex.
#pragma once

#include "communicator/abstractbackendcommunicator.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QJSValue>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

class UidKeyAbstractListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Consecutive rows first .. first + count - 1.
    struct Range
    {
        int first = 0;
        int count = 0;
        bool operator==(const Range &other) const = default;
    };

    template<template<typename...> class Container, typename Item>
    class DiffTransform;

    explicit UidKeyAbstractListModel(QObject *parent = nullptr);
    // Drops the queued callbacks uncalled.
    ~UidKeyAbstractListModel() override;

    // Role name to value of the first row whose "uid" text equals uid exactly (braces,
    // lower case); empty when none does.
    Q_INVOKABLE virtual QVariantMap getByUid(const QString &uid) const;
    // The first such row's number; -1 when none.
    Q_INVOKABLE virtual int getIndexByUid(const QString &uid) const;

    // Calls a JavaScript function with one array of the uids as braced texts, made in the
    // client's QML engine. Anything but a function is ignored; without an engine nothing
    // is called and a warning says so.
    static void callJsWithUids(const std::vector<QUuid> &uids, QJSValue callback);

protected:
    // A uid callback for a communicator's add operation: each call queues the function
    // with the uids, to be called on the event-loop pass after the model's next merge.
    // A reply that added nothing (a refused add) calls neither.
    AbstractBackendCommunicator::UidListCallback deferUidCallback(QJSValue callback);
    // A uid callback that calls the function at once, from the reply.
    static AbstractBackendCommunicator::UidListCallback immediateUidCallback(QJSValue callback);
    // Calls and empties the queue. Subclasses post it after each merge (postDeferredCallbacks).
    void processDeferredCallbacks();
    // Posts processDeferredCallbacks to a later pass of the event loop, after every
    // synchronous reaction to the merge's notifications; dropped with the model.
    void postDeferredCallbacks();
    // Like deferUidCallback, but the function also waits until every uid of the reply has a
    // row: a list merged between the add's reply and the one that holds the new records
    // must not hand the screen uids it cannot find yet. Models using it call
    // finishMerge after each merge. A row that has not come `AddedRowsWaitMs` after the
    // reply, by `clock`, never will (another operator removed the item, or the whitelist
    // hides it): the function is then called with no uids. `clock` outlives the model.
    AbstractBackendCommunicator::UidListCallback deferUidCallbackUntilRows(QJSValue callback,
                                                                           const Clock &clock);
    // After a merge: queues the waiting adds whose rows all exist, and those whose wait is
    // over, then posts the drain.
    void finishMerge();

    // As long as the server may take to answer a request.
    static constexpr qint64 AddedRowsWaitMs = 300000;

    // What a row shows of `roles`, in their order.
    QVariantList shownValues(int row, const QList<int> &roles) const;
    // Tells each of `rows` (ascending) of the roles whose values differ from what it showed,
    // `before` (its shownValues, in the same order), and nothing of the others; neighbouring
    // rows that changed the same roles share one notice.
    void announceChangedRoles(const QList<int> &roles, const std::vector<int> &rows,
                              const std::vector<QVariantList> &before);

private:
    struct DeferredCallback
    {
        QJSValue callback;
        std::vector<QUuid> uids;
    };

    struct PendingAdd
    {
        std::vector<QUuid> uids;
        AbstractBackendCommunicator::UidListCallback queue;
        QJSValue callback;
        QDateTime giveUpAt;
    };

    int uidRole() const;
    int findRow(const QString &uid, int role) const;
    // Hands the waiting adds whose rows all exist to the queue; true when any was.
    bool releaseAddedRows();
    // Queues the waiting adds whose wait is over, with no uids; true when any was.
    bool giveUpOverdueAdds();
    // The check of the waiting adds while no merge comes; re-armed while any waits.
    void pendingAddsPass();
    void armPendingAddsPass();

    QMutex m_callbackMutex;
    std::vector<DeferredCallback> m_deferredCallbacks;
    std::vector<PendingAdd> m_pendingAdds;
    const Clock *m_addsClock = nullptr;
    // Wall-clock wake-ups only: whether a wait is over is the clock's to say.
    QTimer m_pendingAddsTimer;
};

// Merges a new record list into a model's rows in place: runs of rows whose uid vanished
// are removed front to back (one notification each, numbered against the rows as they
// stand then), the surviving rows are overwritten in place by the first new record of
// their uid and announced by one change over all of them, and records with uids the rows
// did not have are appended in list order with one insertion. Rows never move. A merge
// that leaves no rows announces no change: Qt's contract has no empty range.
// By default a surviving row is announced only with the roles whose values the merge
// changed (neighbouring rows with the same roles in one notice), so that a list published
// again after another record's save leaves every other row, and a field being edited in
// it, alone. A model that replaces `rowsChanged` is told of all surviving rows at once.
// Built on the stack of an update handler, applied once; it refers to both lists and the
// model without owning them.
template<template<typename...> class Container, typename Item>
class UidKeyAbstractListModel::DiffTransform
{
public:
    using Items = Container<Item>;
    using GetUid = std::function<QUuid(const Item &)>;
    using Notify = std::function<void(const Range &)>;

    DiffTransform(Items &items, const Items &newItems, GetUid getUid,
                  UidKeyAbstractListModel *model)
        : items(items)
        , newItems(newItems)
        , getUid(std::move(getUid))
        , model(model)
    {
        rowsChanged = DefaultRowsChanged{this};
        beginInsert = [this](const Range &range) {
            this->model->beginInsertRows({}, range.first, range.first + range.count - 1);
        };
        endInsert = [this](const Range &) {
            this->model->endInsertRows();
        };
        beginRemove = [this](const Range &range) {
            this->model->beginRemoveRows({}, range.first, range.first + range.count - 1);
        };
        endRemove = [this](const Range &) {
            this->model->endRemoveRows();
        };
    }
    // The same for a new list the model discards after the merge: its items are moved
    // into the rows instead of copied.
    DiffTransform(Items &items, Items &&newItems, GetUid getUid, UidKeyAbstractListModel *model)
        : DiffTransform(items, std::as_const(newItems), std::move(getUid), model)
    {
        m_consumable = &newItems;
    }
    DiffTransform(const DiffTransform &) = delete;
    DiffTransform &operator=(const DiffTransform &) = delete;

    void indexItems()
    {
        oldUids.clear();
        oldUids.reserve(qsizetype(items.size()));
        for (const Item &item : items)
            oldUids.insert(getUid(item));
        hasRepeatedRows = oldUids.size() < qsizetype(items.size());
        newItemsByUid.clear();
        newItemsByUid.reserve(qsizetype(newItems.size()));
        for (const Item &item : newItems) {
            // The first occurrence of a repeated uid is kept.
            const QUuid uid = getUid(item);
            if (!newItemsByUid.contains(uid))
                newItemsByUid.insert(uid, &item);
        }
    }

    void apply()
    {
        indexItems();

        const auto removeRun = [this](int first, int count) {
            const Range range{first, count};
            beginRemove(range);
            items.erase(items.begin() + first, items.begin() + first + count);
            endRemove(range);
        };
        int runFirst = -1;
        for (int row = 0; row < int(items.size()); ++row) {
            const bool vanished = !newItemsByUid.contains(getUid(items[std::size_t(row)]));
            if (vanished) {
                if (runFirst < 0)
                    runFirst = row;
            } else if (runFirst >= 0) {
                removeRun(runFirst, row - runFirst);
                row = runFirst;
                runFirst = -1;
            }
        }
        if (runFirst >= 0)
            removeRun(runFirst, int(items.size()) - runFirst);

        // Only rows take these items (their uids are never appended), so the first row of a
        // uid may take its item whole; a later row of the same uid copies from that row.
        // What each surviving row shows before it takes its new item.
        m_shown.clear();
        if (rowsChanged.template target<DefaultRowsChanged>()) {
            m_shown.reserve(items.size());
            const QList<int> shown = roles();
            for (int row = 0; row < int(items.size()); ++row)
                m_shown.push_back(model->shownValues(row, shown));
        }
        QSet<QUuid> moved;
        for (Item &item : items) {
            const QUuid uid = getUid(item);
            const auto source = newItemsByUid.find(uid);
            if (m_consumable && !moved.contains(uid)) {
                item = std::move(*const_cast<Item *>(*source));
                *source = &item;
                if (hasRepeatedRows)
                    moved.insert(uid);
            } else {
                item = **source;
            }
        }
        if (!items.empty())
            rowsChanged(Range{0, int(items.size())});

        const auto isNew = [this](const Item &item) {
            return !oldUids.contains(getUid(item));
        };
        const int added = int(std::count_if(newItems.begin(), newItems.end(), isNew));
        if (added == 0)
            return;
        const Range range{int(items.size()), added};
        beginInsert(range);
        items.reserve(items.size() + std::size_t(added));
        if (m_consumable) {
            for (Item &item : *m_consumable) {
                if (isNew(item))
                    items.push_back(std::move(item));
            }
        } else {
            std::copy_if(newItems.begin(), newItems.end(), std::back_inserter(items), isNew);
        }
        endInsert(range);
    }

    QSet<QUuid> oldUids;
    // The first item of each uid in the new list; points into newItems.
    QHash<QUuid, const Item *> newItemsByUid;
    Items &items;
    const Items &newItems;
    GetUid getUid;
    UidKeyAbstractListModel *model;
    // A model may replace any of these between construction and apply, never with an
    // empty function.
    Notify rowsChanged;
    // The roles a surviving row is compared and announced on by the default `rowsChanged`;
    // all of the model's when empty.
    QList<int> comparedRoles;
    Notify beginInsert;
    Notify endInsert;
    Notify beginRemove;
    Notify endRemove;

private:
    Items *m_consumable = nullptr;
    bool hasRepeatedRows = false;

    // The default `rowsChanged`, the only reader of the values shown before the merge.
    struct DefaultRowsChanged
    {
        DiffTransform *merge;
        void operator()(const Range &range) const { merge->defaultRowsChanged(range); }
    };
    std::vector<QVariantList> m_shown;

    QList<int> roles() const
    {
        if (!comparedRoles.isEmpty())
            return comparedRoles;
        // All roles of the model, in a fixed order.
        QList<int> keys = model->roleNames().keys();
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    void defaultRowsChanged(const Range &range)
    {
        const QList<int> all = roles();
        if (m_shown.size() != items.size()) {
            emit model->dataChanged(model->index(range.first, 0),
                                    model->index(range.first + range.count - 1, 0), all);
            return;
        }
        std::vector<int> rows(std::size_t(range.count));
        std::iota(rows.begin(), rows.end(), range.first);
        std::vector<QVariantList> before(m_shown.begin() + range.first,
                                         m_shown.begin() + range.first + range.count);
        model->announceChangedRoles(all, rows, before);
    }
};

