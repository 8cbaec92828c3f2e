// Decides which node of the running blueprint instances drives a target on the plans (a
// zone's state, one property of an indicator): the first node that asks drives it, later
// askers wait in line in the order they asked and take over, told through their callbacks,
// when the driver lets go. It stores no values and calls no controller itself.
// One per target kind, owned by the actions controller and shared by all its instances;
// used in the controller's thread. The callbacks run synchronously inside the operation
// that causes them, with the registry's lock held; they never re-enter the registry: an
// operation a callback asks for runs after the current operation's callbacks are done.
#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Key of the indicator-property registry: one property of one indicator.
template<typename Property>
struct UidPropertyKey
{
    QUuid uid;
    Property property{};

    friend bool operator==(const UidPropertyKey &a, const UidPropertyKey &b)
    {
        return a.uid == b.uid && a.property == b.property;
    }
    friend size_t qHash(const UidPropertyKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.uid, static_cast<qint32>(key.property));
    }
};

// The drivable properties of a plan indicator, one key each in the indicator-property
// registry; the indicator node names them `ActionIndicatorNode::IndicatorProperties`.
enum class ActionIndicatorProperty : qint32 {
    Opacity = 0,
    Text = 1,
    TextColor = 2,
    Icon = 3,
    IconColor = 4
};

template<typename Key>
class ActionOwnershipRegistry
{
public:
    using KeySet = QSet<Key>;
    using KeySetCallback = std::function<void(const KeySet &)>;

    // The handle a node keeps for its whole life; destroying it hands every key it drives
    // to the next in line and forgets the subscriber.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        Subscription(Subscription &&other) noexcept { take(other); }
        Subscription &operator=(Subscription &&other) noexcept
        {
            if (this != &other) {
                finish();
                take(other);
            }
            return *this;
        }
        ~Subscription() { finish(); }

        void acquire(const KeySet &keys)
        {
            if (!usable())
                return;
            // Booked first: the callbacks of this call may already release some of them.
            m_heldKeys.unite(keys);
            registry->acquire(keys, m_uid);
        }
        void release(const KeySet &keys)
        {
            if (!usable())
                return;
            m_heldKeys.subtract(keys);
            registry->release(keys, m_uid);
        }
        void releaseAll()
        {
            if (!usable())
                return;
            registry->release(std::exchange(m_heldKeys, KeySet()), m_uid);
        }

        const QUuid &uid() const { return m_uid; }
        bool isActive() const { return active && registry; }
        // Every key acquired through this handle and not released since.
        const KeySet &heldKeys() const { return m_heldKeys; }

    private:
        friend class ActionOwnershipRegistry;
        Subscription(ActionOwnershipRegistry *r, const QUuid &u, bool a)
            : registry(r)
            , m_uid(u)
            , active(a)
        { }
        bool usable() const { return active && registry; }
        void take(Subscription &other)
        {
            registry = std::exchange(other.registry, nullptr);
            m_uid = other.m_uid;
            active = std::exchange(other.active, false);
            m_heldKeys = std::exchange(other.m_heldKeys, KeySet());
        }
        void finish()
        {
            if (!usable())
                return;
            registry->release(std::exchange(m_heldKeys, KeySet()), m_uid);
            registry->unsubscribe(m_uid);
            active = false;
        }

        ActionOwnershipRegistry *registry = nullptr;
        QUuid m_uid;
        bool active = false;
        KeySet m_heldKeys;
    };

    ActionOwnershipRegistry() = default;
    ~ActionOwnershipRegistry() = default;
    ActionOwnershipRegistry(const ActionOwnershipRegistry &) = delete;
    ActionOwnershipRegistry &operator=(const ActionOwnershipRegistry &) = delete;

    // Registers the callbacks under the uid. A uid that is already registered keeps its
    // first callbacks and gets an inert handle that never disturbs them.
    Subscription subscribe(const QUuid &uid, KeySetCallback onGained, KeySetCallback onLost)
    {
        // From a callback the lock is this thread's already; the callback being run is a
        // copy, so the table may change under it.
        std::optional<QMutexLocker<QMutex>> locker;
        if (!inCallback())
            locker.emplace(&mutex);
        if (subscribers.contains(uid))
            return Subscription(this, uid, false);
        subscribers.insert(uid, Subscriber{std::move(onGained), std::move(onLost)});
        return Subscription(this, uid, true);
    }

    // The uid asks to drive the keys; it is told once, with every key it now drives
    // (also those it drove already). Called from a callback, it runs once the callbacks
    // of the current operation are done.
    void acquire(const KeySet &keys, const QUuid &uid)
    {
        run([this, keys, uid] { acquireLocked(keys, uid); });
    }

    // The uid gives the keys up, driven or waited for. Its onLost comes first, then one
    // onGained per node that took over. From a callback: deferred as acquire.
    void release(const KeySet &keys, const QUuid &uid)
    {
        run([this, keys, uid] { releaseLocked(keys, uid); });
    }

    // Forgets the uid in every line without telling anybody: a waiter that moves up learns
    // it at its next acquire. A handle releases its keys before it comes here. From a
    // callback the uid gets no call back from then on, and its lines are walked later.
    void unsubscribe(const QUuid &uid)
    {
        if (inCallback())
            subscribers.remove(uid);
        run([this, uid] { unsubscribeLocked(uid); });
    }

    // The line of a key, driver first; empty for a free key. For inspection.
    QList<QUuid> line(const Key &key) const
    {
        std::optional<QMutexLocker<QMutex>> locker;
        if (!inCallback())
            locker.emplace(&mutex);
        return claims.value(key);
    }

private:
    struct Subscriber
    {
        KeySetCallback onGained;
        KeySetCallback onLost;
    };

    // Marks the thread that runs the callbacks while they run: a call from a callback
    // back into the registry must not wait on the lock that thread holds.
    struct Dispatch
    {
        explicit Dispatch(ActionOwnershipRegistry *r)
            : registry(r)
        {
            registry->callbackThread.store(QThread::currentThreadId());
        }
        ~Dispatch() { registry->callbackThread.store(nullptr); }
        ActionOwnershipRegistry *registry;
    };

    bool inCallback() const { return callbackThread.load() == QThread::currentThreadId(); }

    // Runs the operation under the lock, then the operations that its callbacks asked for,
    // in the order asked, so that no callback ever runs inside another's registry call.
    template<typename Operation>
    void run(Operation &&operation)
    {
        if (inCallback()) {
            deferred.push_back(std::forward<Operation>(operation));
            return;
        }
        QMutexLocker locker(&mutex);
        operation();
        while (!deferred.empty()) {
            const std::function<void()> next = std::move(deferred.front());
            deferred.erase(deferred.begin());
            next();
        }
    }

    void acquireLocked(const KeySet &keys, const QUuid &uid)
    {
        KeySet gained;
        for (const Key &key : keys) {
            auto it = claims.find(key);
            if (it == claims.end()) {
                claims.insert(key, QList<QUuid>{uid});
                gained.insert(key);
            } else if (it->constFirst() == uid) {
                gained.insert(key);
            } else if (!it->contains(uid)) {
                it->append(uid);
            }
        }
        if (!gained.isEmpty()) {
            Dispatch dispatch(this);
            notify(gained, uid, &Subscriber::onGained);
        }
    }

    void releaseLocked(const KeySet &keys, const QUuid &uid)
    {
        KeySet lost;
        QHash<QUuid, KeySet> handOver;
        for (const Key &key : keys) {
            auto it = claims.find(key);
            if (it == claims.end())
                continue;
            const qsizetype index = it->indexOf(uid);
            if (index < 0)
                continue;
            it->removeAt(index);
            if (index > 0)
                continue;
            lost.insert(key);
            if (it->isEmpty())
                claims.erase(it);
            else
                handOver[it->constFirst()].insert(key);
        }
        if (!lost.isEmpty()) {
            Dispatch dispatch(this);
            notify(lost, uid, &Subscriber::onLost);
            for (auto it = handOver.cbegin(); it != handOver.cend(); ++it)
                notify(it.value(), it.key(), &Subscriber::onGained);
        }
    }

    void unsubscribeLocked(const QUuid &uid)
    {
        subscribers.remove(uid);
        for (auto it = claims.begin(); it != claims.end();) {
            it->removeAll(uid);
            if (it->isEmpty())
                it = claims.erase(it);
            else
                ++it;
        }
    }

    // Looked up afresh for every call: an earlier callback may have unsubscribed the uid.
    void notify(const KeySet &keys, const QUuid &uid, KeySetCallback Subscriber::*which) const
    {
        const auto it = subscribers.constFind(uid);
        if (it == subscribers.cend() || !((*it).*which))
            return;
        const KeySetCallback callback = (*it).*which;
        callback(KeySet(keys));
    }

    mutable QMutex mutex;
    QHash<QUuid, Subscriber> subscribers;
    QHash<Key, QList<QUuid>> claims;
    // Operations asked for by callbacks; only the thread that holds the lock touches it.
    std::vector<std::function<void()>> deferred;
    std::atomic<Qt::HANDLE> callbackThread{nullptr};
};

// The actions controller's two registries: zone states by zone uid, indicator properties
// by indicator uid and property.
using ZoneStateOwnershipRegistry = ActionOwnershipRegistry<QUuid>;
using IndicatorPropertyKey = UidPropertyKey<ActionIndicatorProperty>;
using IndicatorOwnershipRegistry = ActionOwnershipRegistry<IndicatorPropertyKey>;
