/*
 * Keeps two hashes with the same keys, the indicators and their run-time states. Loading, adding
 * and removing touch both under one lock, so a state can be set exactly for the indicators that
 * exist. Indicators go through the store before memory changes, while states live in memory only.
 * Cleanup follows every load and every removal of plan parts.
 */
#include "state/indicatorscontroller.h"

#include "state/plantable.h"
#include "state/shoppartscontroller.h"
#include "storage/journalscope.h"
#include "storage/storagedatabase.h"
#include "storage/systemlogdatabase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

IndicatorsController::IndicatorsController(ShopPartsController &shopParts,
                                           StorageDatabase &storage, SystemLogDatabase &journal)
    : m_shopParts(shopParts)
    , m_journal(journal)
    , m_storage(storage.dbManager())
{
    connect(&m_shopParts, &ShopPartsController::partsRemoved, this,
            &IndicatorsController::cleanupDanglingIndicators);
}

bool IndicatorsController::load(const QHash<QUuid, Model::Indicator> &legacy)
{
    {
        QMutexLocker locker(&m_mutex);
        m_loaded = PlanTable::load(m_storage, legacy, m_indicators);
        // States are rebuilt from the loaded keys, one empty state per indicator. This drops
        // earlier overrides, and setIndicatorState relies on the entries being there.
        m_states.clear();
        for (auto it = m_indicators.cbegin(); it != m_indicators.cend(); ++it)
            m_states.insert(it.key(), Model::IndicatorState(it.key()));
        if (!m_loaded)
            qWarning() << "Indicators could not be loaded; changes are refused until they are";
    }
    // Called after the lock is released, because it takes m_mutex itself.
    cleanupDanglingIndicators();
    return isLoaded();
}

bool IndicatorsController::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return m_loaded;
}

QHash<QUuid, Model::Indicator> IndicatorsController::indicators() const
{
    QMutexLocker locker(&m_mutex);
    // Qt's hash is implicitly shared: the copy is cheap, and later changes here do not show in it.
    return m_indicators;
}

bool IndicatorsController::contains(const QUuid &uid) const
{
    QMutexLocker locker(&m_mutex);
    return m_indicators.contains(uid);
}

QHash<QUuid, Model::IndicatorState> IndicatorsController::indicatorStates() const
{
    QMutexLocker locker(&m_mutex);
    return m_states;
}

Model::IndicatorState IndicatorsController::indicatorState(const QUuid &uid) const
{
    QMutexLocker locker(&m_mutex);
    return m_states.value(uid);
}

bool IndicatorsController::setIndicatorState(const Model::IndicatorState &state)
{
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_states.find(state.uid);
        // Needs no m_loaded check, as nothing is stored. Leaving on an equal state keeps a
        // blueprint that repeats the same value from causing a signal each time.
        if (it == m_states.end() || *it == state)
            return false;
        *it = state;
    }
    emit indicatorStateChanged(state);
    return true;
}

QUuid IndicatorsController::addIndicators(const Model::Indicator &indicator)
{
    Model::Indicator added = indicator;
    added.uid = QUuid::createUuid();
    const Model::IndicatorState state(added.uid);
    {
        QMutexLocker locker(&m_mutex);
        // The store decides first; after a refusal neither hash has changed, and the null uid
        // tells the caller.
        if (!m_loaded || !m_storage.add(added))
            return {};
        m_indicators.insert(added.uid, added);
        m_states.insert(added.uid, state);
    }
    m_journal.logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Добавлен индикатор '%1'")),
            {added.label}, JournalScope::about(added.uid));
    // Both hashes already hold the new indicator, so a listener to either signal can look it up.
    emit indicatorStateChanged(state);
    emit indicatorsUpdated();
    return added.uid;
}

ChangeResult IndicatorsController::changeIndicators(const Model::Indicator &indicator)
{
    QString oldLabel;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_indicators.find(indicator.uid);
        // An unknown uid gives NotFound even while the table is not loaded; Refused is kept for
        // indicators that exist.
        if (it == m_indicators.end())
            return ChangeResult::NotFound;
        if (!m_loaded || !m_storage.change(indicator))
            return ChangeResult::Refused;
        // Saved before the assignment below replaces it: the journal names both labels when they
        // differ and one when they are equal.
        oldLabel = it->label;
        *it = indicator;
    }
    if (oldLabel == indicator.label) {
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменен индикатор '%1'")),
                {indicator.label}, JournalScope::about(indicator.uid));
    } else {
        m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                             "Изменен индикатор '%1' -> '%2'")),
                            {oldLabel, indicator.label}, JournalScope::about(indicator.uid));
    }
    emit indicatorsUpdated();
    return ChangeResult::Done;
}

ChangeResult IndicatorsController::removeIndicators(const QUuid &uid)
{
    QString label;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_indicators.find(uid);
        if (it == m_indicators.end())
            return ChangeResult::NotFound;
        if (!m_loaded || !m_storage.remove(uid))
            return ChangeResult::Refused;
        // Copied first, because erasing invalidates `it` and the journal entry is written only
        // after the lock is released.
        label = it->label;
        m_indicators.erase(it);
        // Without this the state would outlive its indicator, and setIndicatorState would still
        // accept it.
        m_states.remove(uid);
    }
    m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удален индикатор '%1'")),
                        {label}, JournalScope::about(uid));
    emit indicatorsUpdated();
    return ChangeResult::Done;
}

void IndicatorsController::cleanupDanglingIndicators()
{
    // A plan parts table that could not be read says nothing about which parts are gone.
    if (!m_shopParts.isLoaded())
        return;
    const QHash<QUuid, Model::ShopPart> parts = m_shopParts.parts();
    std::vector<JournalScope::Named> removed;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_loaded)
            return;
        // The callback runs with m_mutex held, so it works on the members directly; calling a
        // public method of this class from it would deadlock. It collects the labels for the
        // journal and keeps the states' keys equal to the indicators'.
        PlanTable::removeDangling(m_indicators, parts, m_storage,
                                  [&](const Model::Indicator &indicator) {
                                      removed.push_back({{indicator.uid}, indicator.label});
                                      m_states.remove(indicator.uid);
                                  });
    }
    // When nothing was removed, there is neither a journal entry nor a signal.
    if (removed.empty())
        return;
    m_journal.logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалены индикаторы [%1]")),
            {JournalScope::joined(removed)}, JournalScope::listing(0, removed));
    emit indicatorsUpdated();
}
