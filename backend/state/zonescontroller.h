// The server's zones (areas on plan parts), the run-time states that blueprints put on
// them (colour and status text, never stored), and the pictures of image zones (stored
// once per SHA-256 digest). Owned by the backend state and built in the server
// instance's thread, after the plan parts controller; every operation may be called from
// any thread. One mutex guards zones and states; signals are emitted and the journal
// written after it is released. The plan parts table is read before the mutex is taken.
#pragma once

#include "model/imageitem.h"
#include "model/result.h"
#include "model/zone.h"
#include "state/changeresult.h"
#include "storage/zonesstorage.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>
#include <vector>

class ShopPartsController;
class StorageDatabase;
class SystemLogDatabase;
class Translator;

class ZonesController : public QObject
{
    Q_OBJECT

public:
    // `texts` renders the default names of unnamed zones in the server's own language.
    ZonesController(ShopPartsController &shopParts, StorageDatabase &storage,
                    SystemLogDatabase &journal, const Translator &texts);

    // Once at start, after the plan parts: zones handed over from a legacy project replace
    // the stored ones; without them the stored zones are read. Then the zones whose plan
    // part is gone are removed. False when the store could not be read or the handed-over
    // zones not written: changes are then refused until a later load succeeds.
    bool load(const QHash<QUuid, Model::Zone> &legacy);
    bool isLoaded() const;

    QHash<QUuid, Model::Zone> zones() const;
    std::optional<Model::Zone> zone(const QUuid &uid) const;
    bool contains(const QUuid &uid) const;

    // Adds the zone under a fresh uid (the given one is ignored); an empty name becomes
    // the first free default name in the locale of the one who asked (the server's own
    // when none is given). The plan part is not checked here. Returns the new uid, or a
    // null uid when the zone was refused: by the store, or (with `refused` set) for naming a
    // picture the store does not hold.
    QUuid addZone(const Model::Zone &zone, const QString &locale = QString(),
                  std::optional<Model::Result> *refused = nullptr);
    // The zones of one request, each replacing the zone with its uid as a whole (its state
    // stays); one outcome per zone, in order. The picture each names is judged against the
    // store as the request found it, and none that a zone of the request still names is
    // dropped before the last is written; then the pictures no zone names are dropped, once.
    // A zone may keep the picture it names, stored or not; a new one that is not stored is
    // refused (Invalid, naming it).
    std::vector<RecordChange> changeZones(const std::vector<Model::Zone> &zones);
    // The same for one zone.
    ChangeResult changeZones(const Model::Zone &zone);
    ChangeResult removeZones(const QUuid &uid);

    QHash<QUuid, Model::ZoneState> zoneStates() const;
    // Applies, in order, the states of existing zones, each replacing the zone's state as
    // a whole; states of unknown zones are skipped.
    void setZoneState(const std::vector<Model::ZoneState> &states);

    // The stored picture with that digest.
    std::optional<Model::ImageItem::Image> zoneImage(const QByteArray &hash);
    bool hasZoneImage(const QByteArray &hash);
    // Stores the picture and replaces the zone record, in one store transaction. Invalid
    // for a picture without data and for a zone that is not an image zone naming the
    // picture's digest, NotFound for an unknown zone.
    ChangeResult setZoneImage(const Model::Zone &zone, const Model::ImageItem::Image &image);

signals:
    void zonesAdded();
    void zonesChanged();
    void zonesRemoved();
    void zoneStatesChanged();

private slots:
    void cleanupDanglingZones();
    void cleanupDanglingZoneStates();

private:
    // Under the mutex.
    QString newZoneName(const QString &locale) const;
    std::optional<Model::Result> missingPicture(const Model::Zone &zone,
                                                const Model::Zone *stored);
    void journalChange(const QUuid &uid, const QString &oldName, const QString &newName);

    mutable QMutex m_mutex;
    ShopPartsController &m_shopParts;
    SystemLogDatabase &m_journal;
    const Translator &m_texts;
    ZonesStorage m_storage;
    QHash<QUuid, Model::Zone> m_zones;
    QHash<QUuid, Model::ZoneState> m_states;
    bool m_loaded = false;
};
