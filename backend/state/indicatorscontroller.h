// The server's plan indicators (labels on plan parts) and the run-time overrides that
// blueprints put on them (never stored, empty after every start). Owned by the backend
// state and built in the server instance's thread, after the plan parts controller; every
// operation may be called from any thread. One mutex guards indicators and states; the
// journal is written and signals are emitted after it is released, and the plan parts
// table is read before it is taken.
#pragma once

#include "model/indicator.h"
#include "state/changeresult.h"
#include "storage/indicatorsstorage.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QUuid>

class ShopPartsController;
class StorageDatabase;
class SystemLogDatabase;

class IndicatorsController : public QObject
{
    Q_OBJECT

public:
    IndicatorsController(ShopPartsController &shopParts, StorageDatabase &storage,
                         SystemLogDatabase &journal);

    // Once at start, after the plan parts: indicators handed over from a legacy project
    // replace the stored ones; without them the stored indicators are read. Then the
    // indicators whose plan part is gone are removed. False when the store could not be
    // read or the handed-over indicators not written: changes are then refused until a
    // later load succeeds.
    bool load(const QHash<QUuid, Model::Indicator> &legacy);
    bool isLoaded() const;

    QHash<QUuid, Model::Indicator> indicators() const;
    bool contains(const QUuid &uid) const;
    QHash<QUuid, Model::IndicatorState> indicatorStates() const;
    // The state of one indicator, or an empty state with a null uid for an unknown one.
    Model::IndicatorState indicatorState(const QUuid &uid) const;
    // Replaces the indicator's state as a whole (an unset field clears that override).
    // True when it changed; false for an unknown indicator or an equal state.
    bool setIndicatorState(const Model::IndicatorState &state);

    // Adds the indicator under a fresh uid (the given one is ignored) with an empty state;
    // the plan part is not checked here. A null uid when the indicator was refused.
    QUuid addIndicators(const Model::Indicator &indicator);
    // Replaces the indicator with the same uid as a whole; its state stays.
    ChangeResult changeIndicators(const Model::Indicator &indicator);
    // Removes the indicator and its state.
    ChangeResult removeIndicators(const QUuid &uid);

signals:
    void indicatorStateChanged(const Model::IndicatorState &state);
    void indicatorsUpdated();

public slots:
    // Removes the indicators whose plan part no longer exists.
    void cleanupDanglingIndicators();

private:
    mutable QMutex m_mutex;
    ShopPartsController &m_shopParts;
    SystemLogDatabase &m_journal;
    IndicatorsStorage m_storage;
    QHash<QUuid, Model::Indicator> m_indicators;
    QHash<QUuid, Model::IndicatorState> m_states;
    bool m_loaded = false;
};
