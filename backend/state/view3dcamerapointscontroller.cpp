/*
 * Keeps a table of camera points in memory in step with its database table: the store is written
 * first, and m_points takes the change only when the store accepted it. Names for the journal are
 * collected under the mutex and written after its release. The clean-up slots take a copy of
 * another controller's table, then lock and drop whatever that copy no longer holds. Four of them
 * share dropReferences and differ only in the list, the test and the journal text. Until load()
 * has succeeded, changes are refused and clean-ups leave the table alone.
 */
#include "state/view3dcamerapointscontroller.h"

#include "state/shoppartscontroller.h"
#include "state/view3ditemscontroller.h"
#include "state/zonescontroller.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QDebug>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

View3DCameraPointsController::View3DCameraPointsController(ShopPartsController &shopParts,
                                                           ZonesController &zones,
                                                           View3DItemsController &items,
                                                           DbManager *database,
                                                           SystemLogDatabase &journal)
    : m_shopParts(shopParts)
    , m_zones(zones)
    , m_items(items)
    , m_journal(journal)
    , m_storage(database)
{
    // Qt runs these slots in this object's thread, directly or queued, so a clean-up may come
    // later than the removal behind it. Each one therefore compares with the other table as it
    // stands at that moment.
    connect(&m_shopParts, &ShopPartsController::partsRemoved, this,
            &View3DCameraPointsController::cleanupDanglingItems);
    connect(&m_zones, &ZonesController::zonesRemoved, this,
            &View3DCameraPointsController::cleanupDanglingZoneUids);
    // itemsUpdated also fires after items were added or changed. The slot then finds nothing to
    // drop, and dropReferences neither writes nor journals.
    connect(&m_items, &View3DItemsController::itemsUpdated, this,
            &View3DCameraPointsController::cleanupDanglingOpacityOverrdies);
}

bool View3DCameraPointsController::load()
{
    bool read = false;
    // The store is read before the lock is taken, so callers of cameraPoints() are not held up by
    // the query.
    const std::vector<Model::View3DCameraPoint> stored = m_storage.load(&read);
    QMutexLocker locker(&m_mutex);
    m_points.clear();
    for (const Model::View3DCameraPoint &point : stored)
        m_points.insert(point.uid, point);
    // A table that can be read but not written counts as not loaded: cameraPoints() still returns
    // its points, while every change is refused.
    m_loaded = read && m_storage.isWritable();
    if (!m_loaded)
        qWarning() << "The 3D camera points could not be loaded; changes to them are refused";
    return m_loaded;
}

bool View3DCameraPointsController::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return m_loaded;
}

QHash<QUuid, Model::View3DCameraPoint> View3DCameraPointsController::cameraPoints() const
{
    QMutexLocker locker(&m_mutex);
    // QHash is implicitly shared, so this copy is cheap, and a later change to m_points detaches
    // from it and leaves the caller's snapshot as it was.
    return m_points;
}

QUuid View3DCameraPointsController::addCameraPoints(const Model::View3DCameraPoint &point)
{
    Model::View3DCameraPoint added = point;
    added.uid = QUuid::createUuid();
    {
        QMutexLocker locker(&m_mutex);
        // The store is not touched when the table is not loaded. When it refuses the point, the
        // table, the journal and the listeners see nothing of it.
        if (!m_loaded || !m_storage.add(added))
            return {};
        m_points.insert(added.uid, added);
    }
    m_journal.logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Добавлена 3D камера '%1'")),
            {added.name}, JournalScope::about(added.partUid));
    emit cameraPointsChanged();
    return added.uid;
}

ChangeResult View3DCameraPointsController::changeCameraPoints(const Model::View3DCameraPoint &point)
{
    QString oldName;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_points.find(point.uid);
        // Tested before m_loaded, so an unknown uid gives NotFound even while changes are refused.
        if (it == m_points.end())
            return ChangeResult::NotFound;
        if (!m_loaded || !m_storage.change(point))
            return ChangeResult::Refused;
        // Copied before the assignment overwrites it; the journal text needs both names. Renaming
        // "A" to "B" logs 'A' -> 'B', while an unchanged name logs just 'A'.
        oldName = it->name;
        *it = point;
    }
    if (oldName == point.name)
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменена 3D камера '%1'")),
                {point.name}, JournalScope::about(point.partUid));
    else
        m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                             "Изменена 3D камера '%1' -> '%2'")),
                            {oldName, point.name}, JournalScope::about(point.partUid));
    emit cameraPointsChanged();
    return ChangeResult::Done;
}

std::vector<ChangeResult> View3DCameraPointsController::removeCameraPoints(
        const std::vector<QUuid> &uids)
{
    std::vector<ChangeResult> outcomes;
    outcomes.reserve(uids.size());
    std::vector<JournalScope::Named> removed;
    std::vector<JournalScope::Named> orphaned;
    {
        // One lock spans both passes, so no reader sees a child whose parent this call has just
        // removed. With P the parent of C and C the parent of D, removing P makes C a root, while
        // D keeps C.
        QMutexLocker locker(&m_mutex);
        for (const QUuid &uid : uids) {
            const auto it = m_points.find(uid);
            // A uid given twice ends here the second time: {A, A} yields Done, then NotFound.
            if (it == m_points.end()) {
                outcomes.push_back(ChangeResult::NotFound);
                continue;
            }
            if (!m_loaded || !m_storage.remove(uid)) {
                outcomes.push_back(ChangeResult::Refused);
                continue;
            }
            // Part and name are taken before the erase, which invalidates the iterator.
            removed.push_back({{it->partUid}, it->name});
            m_points.erase(it);
            outcomes.push_back(ChangeResult::Done);
        }
        // Also repairs parent references that dangled before this call.
        for (Model::View3DCameraPoint &point : m_points) {
            if (!m_loaded || point.parentCameraUid.isNull()
                || m_points.contains(point.parentCameraUid))
                continue;
            // The change is tried on a copy, so a refused write leaves the old parent in memory,
            // as in the store, and the next removal tries again.
            Model::View3DCameraPoint repaired = point;
            repaired.parentCameraUid = QUuid();
            if (!m_storage.change(repaired))
                continue;
            point = repaired;
            orphaned.push_back({{point.partUid}, point.name});
        }
    }
    if (!removed.empty())
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалены 3D камеры [%1]")),
                {JournalScope::joined(removed)}, JournalScope::listing(0, removed));
    if (!orphaned.empty())
        m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP(
                                    "SystemMessage", "Очищены родительские камеры для камер [%1]")),
                            {JournalScope::joined(orphaned)}, JournalScope::listing(0, orphaned));
    emit cameraPointsChanged();
    return outcomes;
}

void View3DCameraPointsController::cleanupDanglingItems()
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
        // The loop header has no step, because erase() already returns the next entry. The part is
        // looked up first, so a row is deleted only when its part is gone.
        for (auto it = m_points.begin(); it != m_points.end();) {
            // A point whose row could not be deleted stays, so that memory and store agree.
            if (parts.contains(it->partUid) || !m_storage.remove(it->uid)) {
                ++it;
                continue;
            }
            removed.push_back({{it->partUid}, it->name});
            it = m_points.erase(it);
        }
    }
    if (!removed.empty())
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалены 3D камеры [%1]")),
                {JournalScope::joined(removed)}, JournalScope::listing(0, removed));
    emit cameraPointsChanged();
}

template<typename Entries, typename IsGone>
void View3DCameraPointsController::dropReferences(Entries Model::View3DCameraPoint::*list,
                                                  IsGone isGone, const char *text)
{
    std::vector<JournalScope::Named> changed;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_loaded)
            return;
        for (Model::View3DCameraPoint &point : m_points) {
            // Work on a copy, so memory changes only after the store did. With zones {Z1, Z2} and
            // Z2 gone, one entry is erased and {Z1} is stored; a point with just {Z1} erases none
            // and is skipped without a write.
            Model::View3DCameraPoint cleaned = point;
            if (std::erase_if(cleaned.*list, isGone) == 0 || !m_storage.change(cleaned))
                continue;
            point = cleaned;
            changed.push_back({{point.partUid}, point.name});
        }
    }
    if (!changed.empty())
        m_journal.logSystem(QString::fromUtf8(text), {JournalScope::joined(changed)},
                            JournalScope::listing(0, changed));
}

void View3DCameraPointsController::cleanupDanglingZoneUids()
{
    const QHash<QUuid, Model::Zone> zones = m_zones.zones();
    dropReferences(
            &Model::View3DCameraPoint::zones,
            [&zones](const QUuid &uid) { return !zones.contains(uid); },
            QT_TRANSLATE_NOOP("SystemMessage",
                              "Очищены ссылки на удаленные зоны в 3D камерах [%1]"));
}

void View3DCameraPointsController::cleanupDanglingButtonUids()
{
    // Empty until followButtons() has run. Without the lookup nobody can tell which buttons are
    // gone, and calling an empty std::function throws.
    if (!m_buttonUids)
        return;
    const QSet<QUuid> buttons = m_buttonUids();
    dropReferences(
            &Model::View3DCameraPoint::buttons,
            [&buttons](const Model::View3DCameraPoint::ButtonOverride &overlay) {
                // The whole overlay entry goes, along with the settings it carries, not just its
                // uid.
                return !buttons.contains(overlay.uid);
            },
            QT_TRANSLATE_NOOP("SystemMessage",
                              "Очищены ссылки на удаленные кнопки в 3D камерах [%1]"));
}

void View3DCameraPointsController::cleanupDanglingIndicatorUids()
{
    // The same guard: no indicator overlay is dropped before followIndicators() has supplied the
    // lookup.
    if (!m_indicatorUids)
        return;
    const QSet<QUuid> indicators = m_indicatorUids();
    dropReferences(
            &Model::View3DCameraPoint::indicators,
            [&indicators](const Model::View3DCameraPoint::IndicatorOverride &overlay) {
                return !indicators.contains(overlay.uid);
            },
            QT_TRANSLATE_NOOP("SystemMessage",
                              "Очищены ссылки на удаленные индикаторы в 3D камерах [%1]"));
}

void View3DCameraPointsController::cleanupDanglingOpacityOverrdies()
{
    // A scene that could not be read says nothing about which items are gone.
    if (!m_items.isLoaded())
        return;
    // bundle() locks the items controller's mutex and releases it before returning, so the two
    // mutexes are not held together here.
    const Model::View3DBundle scene = m_items.bundle();
    // A set, because it is asked once for each override of each point.
    QSet<QUuid> items;
    for (const Model::View3DItem &item : scene.items)
        items.insert(item.uid);
    dropReferences(
            &Model::View3DCameraPoint::opacityOverrides,
            [&items](const Model::View3DCameraPoint::OpacityOverride &entry) {
                return !items.contains(entry.uid);
            },
            QT_TRANSLATE_NOOP("SystemMessage",
                              "Очищены ссылки на удаленные 3D модели в 3D камерах [%1]"));
}
