#include "state/zonescontroller.h"

#include "model/resulterror.h"
#include "state/plantable.h"
#include "state/recordchanges.h"
#include "state/servertexts.h"
#include "state/shoppartscontroller.h"
#include "storage/journalscope.h"
#include "storage/storagedatabase.h"
#include "storage/systemlogdatabase.h"
#include "storage/translator.h"

#include <QCoreApplication>
#include <QStringList>

#include <utility>
#include <vector>

ZonesController::ZonesController(ShopPartsController &shopParts, StorageDatabase &storage,
                                 SystemLogDatabase &journal, const Translator &texts)
    : m_shopParts(shopParts)
    , m_journal(journal)
    , m_texts(texts)
    , m_storage(storage.dbManager())
{
    connect(&m_shopParts, &ShopPartsController::partsRemoved, this,
            &ZonesController::cleanupDanglingZones);
    // Made first, so that the states of removed zones are gone before any other receiver
    // of zonesRemoved reads them.
    connect(this, &ZonesController::zonesRemoved, this,
            &ZonesController::cleanupDanglingZoneStates);
}

bool ZonesController::load(const QHash<QUuid, Model::Zone> &legacy)
{
    {
        QMutexLocker locker(&m_mutex);
        m_loaded = PlanTable::load(m_storage, legacy, m_zones);
        if (!m_loaded)
            qWarning() << "Zones could not be loaded; changes are refused until they are";
        // Once the handed-over zones are all in: what they name stays.
        else if (!legacy.isEmpty())
            m_storage.removeUnusedImages();
    }
    cleanupDanglingZones();
    return isLoaded();
}

bool ZonesController::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return m_loaded;
}

QHash<QUuid, Model::Zone> ZonesController::zones() const
{
    QMutexLocker locker(&m_mutex);
    return m_zones;
}

std::optional<Model::Zone> ZonesController::zone(const QUuid &uid) const
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_zones.constFind(uid);
    if (it == m_zones.cend())
        return std::nullopt;
    return *it;
}

bool ZonesController::contains(const QUuid &uid) const
{
    QMutexLocker locker(&m_mutex);
    return m_zones.contains(uid);
}

QString ZonesController::newZoneName(const QString &locale) const
{
    QSet<QString> taken;
    for (const Model::Zone &zone : m_zones)
        taken.insert(zone.name);
    const QString pattern
            = m_texts.translate(locale.isEmpty() ? serverLocale() : locale, "QObject",
                                QT_TRANSLATE_NOOP("QObject", "Зона %1"));
    const bool numbered = pattern.contains(QLatin1String("%1"));
    const auto candidate = [&](qsizetype number) {
        return numbered ? pattern.arg(number, 2, 10, QLatin1Char('0')) : pattern;
    };
    const qsizetype count = m_zones.size() + 1;
    for (qsizetype number = 1; number <= count; ++number) {
        const QString name = candidate(number);
        if (!taken.contains(name))
            return name;
    }
    // Only a pattern without its number gets here.
    QString name = candidate(count);
    for (qsizetype suffix = 1; taken.contains(name); ++suffix)
        name += QLatin1Char('(') + QString::number(suffix) + QLatin1Char(')');
    return name;
}

void ZonesController::journalChange(const QUuid &uid, const QString &oldName,
                                    const QString &newName)
{
    if (oldName == newName) {
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменена зона '%1'")), {newName},
                JournalScope::about(uid));
    } else {
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменена зона '%1' -> '%2'")),
                {oldName, newName}, JournalScope::about(uid));
    }
}

// An image zone shows the picture its "hash" names, and the store keeps only the pictures
// that zones name: a zone that names one not stored, or none where it had one, would be
// left with no picture and drop the one it had for good. A zone that had none may go on
// naming none, and one whose picture was lost may keep naming it.
std::optional<Model::Result> ZonesController::missingPicture(const Model::Zone &zone,
                                                             const Model::Zone *stored)
{
    if (zone.shape != Model::ZoneShape::Image)
        return std::nullopt;
    const QString named = zone.shapeParams.value(QStringLiteral("hash")).toString();
    const QByteArray digest = ZonesStorage::imageHashOf(zone);
    const QByteArray kept = stored ? ZonesStorage::imageHashOf(*stored) : QByteArray();
    if (named.isEmpty() && kept.isEmpty())
        return std::nullopt;
    if (!digest.isEmpty() && (digest == kept || m_storage.hasImage(digest)))
        return std::nullopt;
    return Model::Result::makeError(Model::ResultError::ReferencedZoneImageMissing,
                                    {QStringLiteral("shape_params"), named});
}

QUuid ZonesController::addZone(const Model::Zone &zone, const QString &locale,
                               std::optional<Model::Result> *refused)
{
    Model::Zone added = zone;
    added.uid = QUuid::createUuid();
    {
        QMutexLocker locker(&m_mutex);
        if (!m_loaded)
            return {};
        // Judged under the lock that every prune of pictures takes.
        if (std::optional<Model::Result> missing = missingPicture(added, nullptr)) {
            if (refused)
                *refused = std::move(missing);
            return {};
        }
        if (added.name.isEmpty())
            added.name = newZoneName(locale);
        if (!m_storage.add(added))
            return {};
        m_zones.insert(added.uid, added);
    }
    m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Добавлена зона '%1'")),
                        {added.name}, JournalScope::about(added.uid));
    emit zonesAdded();
    return added.uid;
}

std::vector<RecordChange> ZonesController::changeZones(const std::vector<Model::Zone> &zones)
{
    std::vector<RecordChange> outcomes;
    RecordChanges::Renamed renamed;
    {
        QMutexLocker locker(&m_mutex);
        // No picture is dropped before the last zone is written: one that a zone of the
        // request leaves is still stored for another to take.
        outcomes = RecordChanges::changeEach(
                zones, m_loaded,
                [this](const QUuid &uid) -> Model::Zone * {
                    const auto it = m_zones.find(uid);
                    return it == m_zones.end() ? nullptr : &*it;
                },
                [this](const Model::Zone &zone, const Model::Zone &stored) {
                    return missingPicture(zone, &stored);
                },
                [this](const Model::Zone &zone) { return m_storage.change(zone); }, renamed);
        if (!renamed.empty())
            m_storage.removeUnusedImages();
    }
    for (const RecordChanges::Rename &change : renamed)
        journalChange(zones[change.index].uid, change.before, change.after);
    if (!renamed.empty())
        emit zonesChanged();
    return outcomes;
}

ChangeResult ZonesController::changeZones(const Model::Zone &zone)
{
    return changeZones(std::vector<Model::Zone>{zone}).front().outcome;
}

ChangeResult ZonesController::removeZones(const QUuid &uid)
{
    QString name;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_zones.find(uid);
        if (it == m_zones.end())
            return ChangeResult::NotFound;
        if (!m_loaded || !m_storage.remove(uid))
            return ChangeResult::Refused;
        name = it->name;
        m_zones.erase(it);
        m_storage.removeUnusedImages();
    }
    m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалена зона '%1'")),
                        {name}, JournalScope::about(uid));
    emit zonesRemoved();
    return ChangeResult::Done;
}

void ZonesController::cleanupDanglingZones()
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
        PlanTable::removeDangling(m_zones, parts, m_storage, [&removed](const Model::Zone &zone) {
            removed.push_back({{zone.uid}, zone.name});
        });
        if (!removed.empty())
            m_storage.removeUnusedImages();
    }
    if (removed.empty())
        return;
    m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалены зоны [%1]")),
                        {JournalScope::joined(removed)}, JournalScope::listing(0, removed));
    emit zonesRemoved();
}

QHash<QUuid, Model::ZoneState> ZonesController::zoneStates() const
{
    QMutexLocker locker(&m_mutex);
    return m_states;
}

void ZonesController::setZoneState(const std::vector<Model::ZoneState> &states)
{
    bool changed = false;
    {
        QMutexLocker locker(&m_mutex);
        for (const Model::ZoneState &state : states) {
            if (!m_zones.contains(state.uid))
                continue;
            const auto it = m_states.find(state.uid);
            if (it == m_states.end()) {
                m_states.insert(state.uid, state);
                changed = true;
            } else if (!(*it == state)) {
                *it = state;
                changed = true;
            }
        }
    }
    if (changed)
        emit zoneStatesChanged();
}

void ZonesController::cleanupDanglingZoneStates()
{
    bool erased = false;
    {
        QMutexLocker locker(&m_mutex);
        for (auto it = m_states.begin(); it != m_states.end();) {
            if (m_zones.contains(it.key())) {
                ++it;
            } else {
                it = m_states.erase(it);
                erased = true;
            }
        }
    }
    if (erased)
        emit zoneStatesChanged();
}

std::optional<Model::ImageItem::Image> ZonesController::zoneImage(const QByteArray &hash)
{
    return m_storage.getImage(hash);
}

bool ZonesController::hasZoneImage(const QByteArray &hash)
{
    return m_storage.hasImage(hash);
}

ChangeResult ZonesController::setZoneImage(const Model::Zone &zone,
                                           const Model::ImageItem::Image &image)
{
    if (image.data.isEmpty())
        return ChangeResult::Invalid;
    // The store keeps only the pictures that zones name: one the zone does not name would be
    // dropped again by the very change that stores it.
    if (zone.shape != Model::ZoneShape::Image
        || zone.shapeParams.value(QStringLiteral("hash")).toString().compare(
                   QString::fromLatin1(Model::imageHash(image).toHex()), Qt::CaseInsensitive)
                   != 0) {
        return ChangeResult::Invalid;
    }
    QString oldName;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_zones.find(zone.uid);
        if (it == m_zones.end())
            return ChangeResult::NotFound;
        if (!m_loaded)
            return ChangeResult::Refused;
        // The picture and the zone row that names it in one group, so that a failed change
        // leaves no picture behind; the pictures no zone names go after, under the same lock.
        DbManager::Transaction transaction(m_storage.client());
        const bool written = m_storage.addImage(image) && m_storage.change(zone);
        if (!written) {
            transaction.rollback();
            return ChangeResult::Refused;
        }
        if (!transaction.finish())
            return ChangeResult::Refused;
        oldName = it->name;
        *it = zone;
        m_storage.removeUnusedImages();
    }
    journalChange(zone.uid, oldName, zone.name);
    m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                         "Добавлено изображение для зоны '%1'")),
                        {zone.name}, JournalScope::about(zone.uid));
    emit zonesChanged();
    return ChangeResult::Done;
}
