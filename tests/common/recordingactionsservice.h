// A stand-in for the actions controller. It records, in order, every start (with the
// handle it gave), stop and single run it is asked for, with their zones, mode and values,
// and keeps the handles still running. Its blueprint table is what the blueprint
// operations change and decides which blueprints start: an unknown one gets a null handle.
// Standard blueprints and the system flag are refused as the real controller refuses them;
// like it, it names a blueprint removed from the table by the name it had.
// An optional hook runs inside each start, stop and single run, as a blueprint run would.
// Used on the test's thread; record and table are guarded, so the calls may come from any
// thread. A test that includes this header also includes "moc_recordingactionsservice.cpp".
#pragma once

#include "state/actionsservice.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <utility>
#include <vector>

class RecordingActionsService final : public QObject, public ActionsService
{
    Q_OBJECT

public:
    struct Call
    {
        enum Kind { Activate, Deactivate, Singleshot };
        Kind kind;
        QUuid uid; // the blueprint, or the handle of a stop
        QSet<QUuid> zones;
        ActionMode mode = Manual;
        std::vector<Model::ExposedPropertyValue> values;
        QUuid handle; // what an activation returned
    };

    QObject *object() override { return this; }

    ActionHandle activate(const QUuid &blueprintUid, const QSet<QUuid> &zones, ActionMode mode,
                          const std::vector<Model::ExposedPropertyValue> &values) override
    {
        QUuid handle;
        {
            QMutexLocker locker(&m_mutex);
            if (m_blueprints.contains(blueprintUid))
                handle = QUuid::createUuid();
        }
        record({Call::Activate, blueprintUid, zones, mode, values, handle});
        return handle;
    }
    void deactivate(const ActionHandle &handle) override
    {
        record({Call::Deactivate, handle, {}, Manual, {}, {}});
    }
    void singleshot(const QUuid &blueprintUid, const QSet<QUuid> &zones, ActionMode mode,
                    const std::vector<Model::ExposedPropertyValue> &values) override
    {
        record({Call::Singleshot, blueprintUid, zones, mode, values, {}});
    }
    void singleshot(const std::vector<Model::ActionBlueprintInstance> &instances,
                    ActionMode mode) override
    {
        for (const Model::ActionBlueprintInstance &instance : instances)
            singleshot(instance.blueprint, instance.zones, mode, instance.properties);
    }
    void setActiveActionProperties(const ActionHandle &handle,
                                   const std::vector<Model::ExposedPropertyValue> &) override
    {
        QMutexLocker locker(&m_mutex);
        m_propertyChanges.append(handle);
    }
    std::vector<Model::ActiveAction> activeActions() const override { return {}; }

    QUuid addBlueprint(const Model::ActionBlueprint &blueprint) override
    {
        Model::ActionBlueprint added = blueprint;
        added.uid = QUuid::createUuid();
        putBlueprint(added);
        return added.uid;
    }
    QUuid addBlueprints(const Model::BlueprintWithDependencies &blueprints) override
    {
        return addBlueprint(blueprints.blueprint);
    }
    bool changeBlueprints(const Model::ActionBlueprint &blueprint) override
    {
        QMutexLocker locker(&m_mutex);
        if (!m_blueprints.contains(blueprint.uid))
            return false;
        m_blueprints.insert(blueprint.uid, blueprint);
        return true;
    }
    bool removeBlueprints(const QUuid &uid) override
    {
        QMutexLocker locker(&m_mutex);
        const auto found = m_blueprints.constFind(uid);
        if (found == m_blueprints.cend())
            return false;
        m_removedNames.insert(uid, found->name);
        m_blueprints.erase(found);
        return true;
    }
    QString lastKnownName(const QUuid &uid) const override
    {
        QMutexLocker locker(&m_mutex);
        const auto held = m_blueprints.constFind(uid);
        return held != m_blueprints.cend() ? held->name : m_removedNames.value(uid);
    }
    // Standard blueprints and the system flag are the engine's: as the real controller does.
    ChangeResult changeBlueprint(const Model::ActionBlueprint &blueprint) override
    {
        {
            QMutexLocker locker(&m_mutex);
            const auto found = m_blueprints.constFind(blueprint.uid);
            if (found != m_blueprints.cend() && (found->system || blueprint.system))
                return ChangeResult::Invalid;
        }
        return ActionsService::changeBlueprint(blueprint);
    }
    ChangeResult removeBlueprint(const QUuid &uid) override
    {
        {
            QMutexLocker locker(&m_mutex);
            const auto found = m_blueprints.constFind(uid);
            if (found != m_blueprints.cend() && found->system)
                return ChangeResult::Invalid;
        }
        return ActionsService::removeBlueprint(uid);
    }
    void loadBlueprints() override { }
    QHash<QUuid, Model::ActionBlueprint> blueprints(const QString &) const override
    {
        QMutexLocker locker(&m_mutex);
        return m_blueprints;
    }
    Model::ActionBlueprint blueprint(const QUuid &uid) const override
    {
        QMutexLocker locker(&m_mutex);
        return m_blueprints.value(uid);
    }
    std::vector<Model::NodeDescription> nodeDescriptions(const QString &) const override
    {
        return {};
    }

    // Puts the blueprint in the table under its own uid, replacing one there.
    void putBlueprint(const Model::ActionBlueprint &blueprint)
    {
        QMutexLocker locker(&m_mutex);
        m_blueprints.insert(blueprint.uid, blueprint);
    }
    // An empty blueprint under `uid`: one that starts.
    void putBlueprint(const QUuid &uid)
    {
        Model::ActionBlueprint known;
        known.uid = uid;
        putBlueprint(known);
    }

    // The calls recorded so far, in order; the record starts again empty.
    std::vector<Call> takeCalls()
    {
        QMutexLocker locker(&m_mutex);
        return std::exchange(m_calls, {});
    }
    // The starts not yet taken, in order, with their handles.
    QList<Call> activations() const
    {
        QMutexLocker locker(&m_mutex);
        QList<Call> starts;
        for (const Call &call : m_calls) {
            if (call.kind == Call::Activate)
                starts.append(call);
        }
        return starts;
    }
    // The handles of the stops not yet taken, in order.
    QList<QUuid> deactivations() const
    {
        QMutexLocker locker(&m_mutex);
        QList<QUuid> stops;
        for (const Call &call : m_calls) {
            if (call.kind == Call::Deactivate)
                stops.append(call.uid);
        }
        return stops;
    }
    // The handles of the activations not yet stopped.
    QSet<QUuid> running() const
    {
        QMutexLocker locker(&m_mutex);
        return m_running;
    }
    // The handles whose values were changed, in order.
    QList<QUuid> propertyChanges() const
    {
        QMutexLocker locker(&m_mutex);
        return m_propertyChanges;
    }

    // Runs inside every start, stop and single run, without the recorder's lock.
    std::function<void(const Call &)> onCall;

signals:
    void blueprintsUpdated();
    void activeActionsUpdated();

private:
    void record(const Call &call)
    {
        if (onCall)
            onCall(call);
        QMutexLocker locker(&m_mutex);
        m_calls.push_back(call);
        if (call.kind == Call::Activate && !call.handle.isNull())
            m_running.insert(call.handle);
        else if (call.kind == Call::Deactivate)
            m_running.remove(call.uid);
    }

    mutable QMutex m_mutex;
    QHash<QUuid, Model::ActionBlueprint> m_blueprints;
    QHash<QUuid, QString> m_removedNames;
    std::vector<Call> m_calls;
    QSet<QUuid> m_running;
    QList<QUuid> m_propertyChanges;
};
