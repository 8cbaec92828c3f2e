// The saved camera points of the 3D view: named views of one plan part that may form a
// tree (a point names its parent) and list zones, indicator and button overlays and item
// opacities of their own. Kept in the 3D scene's database beside the items, whose
// controller lends its database. References to plan parts, zones, buttons, indicators and
// 3D items that disappear are cleared here when their controllers announce a change.
//
// Owned by the backend state and built in the server instance's thread right after the
// 3D items controller; every public operation may be called from any thread. One mutex
// guards the table; the other controllers' tables are read before it is taken, and
// cameraPointsChanged is emitted after it is released.
#pragma once

#include "model/view3dcamerapoint.h"
#include "state/changeresult.h"
#include "state/existinguids.h"
#include "storage/view3dcamerapointsstorage.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <vector>

class DbManager;
class ShopPartsController;
class SystemLogDatabase;
class View3DItemsController;
class ZonesController;

class View3DCameraPointsController : public QObject
{
    Q_OBJECT

public:
    View3DCameraPointsController(ShopPartsController &shopParts, ZonesController &zones,
                                 View3DItemsController &items, DbManager *database,
                                 SystemLogDatabase &journal);

    // Drops button overlays that name buttons no longer in `buttons.buttons()` whenever
    // `buttons` emits buttonsUpdated. Called once, right after construction.
    template<typename Buttons>
    void followButtons(Buttons &buttons)
    {
        m_buttonUids = existingUids(buttons, &Buttons::buttons);
        connect(&buttons, &Buttons::buttonsUpdated, this,
                &View3DCameraPointsController::cleanupDanglingButtonUids);
    }
    // The same for indicator overlays, on indicatorsUpdated.
    template<typename Indicators>
    void followIndicators(Indicators &indicators)
    {
        m_indicatorUids = existingUids(indicators, &Indicators::indicators);
        connect(&indicators, &Indicators::indicatorsUpdated, this,
                &View3DCameraPointsController::cleanupDanglingIndicatorUids);
    }

    // Fills the table from the store; no journal entry, no signal, no clean-up. False when
    // the table could not be read or upgraded: every change and clean-up is then refused.
    bool load();
    bool isLoaded() const;
    QHash<QUuid, Model::View3DCameraPoint> cameraPoints() const;

    // Stores the point under a fresh uid (the given one is ignored) and returns that uid;
    // a null uid when it was not stored.
    QUuid addCameraPoints(const Model::View3DCameraPoint &point);
    // Replaces the point with the same uid as a whole.
    ChangeResult changeCameraPoints(const Model::View3DCameraPoint &point);
    // Removes the points, then clears parent references to points that no longer exist.
    // One outcome per uid, in order: NotFound for a uid without a point, Refused for one
    // whose row could not be deleted (it stays).
    std::vector<ChangeResult> removeCameraPoints(const std::vector<QUuid> &uids);

signals:
    void cameraPointsChanged();

public slots:
    void cleanupDanglingItems();
    void cleanupDanglingZoneUids();
    void cleanupDanglingButtonUids();
    void cleanupDanglingIndicatorUids();
    void cleanupDanglingOpacityOverrdies();

private:
    // Drops the entries of each point's list that `isGone` says are gone, stores the
    // changed points and journals their names under `text`.
    template<typename Entries, typename IsGone>
    void dropReferences(Entries Model::View3DCameraPoint::*list, IsGone isGone, const char *text);

    ShopPartsController &m_shopParts;
    ZonesController &m_zones;
    std::function<QSet<QUuid>()> m_buttonUids;
    std::function<QSet<QUuid>()> m_indicatorUids;
    View3DItemsController &m_items;
    SystemLogDatabase &m_journal;
    View3DCameraPointsStorage m_storage;
    mutable QMutex m_mutex;
    QHash<QUuid, Model::View3DCameraPoint> m_points;
    bool m_loaded = false;
};
