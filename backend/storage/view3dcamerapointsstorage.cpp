/*
 * Keeps camera points in one SQLite table, a row per point: plain values in columns of their own,
 * the four lists as JSON text. Construction tries to bring the table to the current layout before
 * any other method can run. load turns rows back into records, while add and change send a record
 * out through one shared binding map. The list entries are written and read by position, so
 * pointBindings and load must change together. The writers ask refusesWrites first and return
 * false without touching the table when it says yes.
 */
#include "view3dcamerapointsstorage.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// A new column needs this raised, a further step in createOrUpgrade, and its name in
// pointBindings, both write statements and load.
constexpr int TargetVersion = 5;

const QString table = u"View3DCameraPoints"_s;

// Exactly 16 bytes make a uid; any other length gives the null uid. The x'' default of parent_uid
// has length 0 and so reads as null, as do the 16 zero bytes written for a null uid.
QUuid uidFrom(const QByteArray &bytes)
{
    return bytes.size() == 16 ? QUuid::fromRfc4122(bytes) : QUuid();
}

// Inside the JSON lists a uid is the hex text of its 16 bytes, without dashes or braces.
QString uidToHex(const QUuid &uid)
{
    return QString::fromLatin1(uid.toRfc4122().toHex());
}

// QByteArray::fromHex skips characters that are not hex digits, so 32 digits give 16 bytes with or
// without dashes. Text with fewer digits gives a shorter array, which uidFrom turns into the null
// uid.
QUuid uidFromHex(const QVariant &value)
{
    return uidFrom(QByteArray::fromHex(value.toString().toLatin1()));
}

// Where parsing gives no value, toList gives an empty list, so the loops in load have nothing to
// visit.
QVariantList listColumn(const QVariant &value)
{
    return jsonToVariant(value.toByteArray()).toList();
}

// The keys are the placeholders of both the INSERT in add and the UPDATE in change. Binding goes
// by name, so the two statements may order their columns differently, but each placeholder they
// use needs an entry here.
QVariantMap pointBindings(const Model::View3DCameraPoint &point)
{
    QVariantList opacities;
    // Each entry becomes a small list wrapped in QVariant. Without the wrapper, append would take
    // its list overload and join the elements flat: two entries would give four loose values
    // instead of two pairs.
    for (const auto &entry : point.opacityOverrides)
        opacities.append(QVariant(QVariantList{uidToHex(entry.uid), entry.opacity}));
    QVariantList zones;
    for (const QUuid &zone : point.zones)
        zones.append(uidToHex(zone));
    QVariantList indicators;
    for (const auto &entry : point.indicators)
        indicators.append(QVariant(
                QVariantList{uidToHex(entry.uid), entry.prefix, entry.postfix, entry.icon}));
    // The icon comes second here but last in an indicator entry; load reads both kinds by these
    // positions.
    QVariantList buttons;
    for (const auto &entry : point.buttons)
        buttons.append(QVariant(QVariantList{uidToHex(entry.uid), entry.icon, entry.text}));

    return {
            {u":uid"_s, point.uid.toRfc4122()},
            {u":part_uid"_s, point.partUid.toRfc4122()},
            {u":name"_s, point.name},
            {u":target_x"_s, point.targetX},
            {u":target_y"_s, point.targetY},
            {u":target_z"_s, point.targetZ},
            {u":distance"_s, point.distance},
            {u":pitch"_s, point.pitch},
            {u":yaw"_s, point.yaw},
            {u":min_distance"_s, point.minDistance},
            {u":max_distance"_s, point.maxDistance},
            {u":min_pitch"_s, point.minPitch},
            {u":max_pitch"_s, point.maxPitch},
            {u":min_yaw"_s, point.minYaw},
            {u":max_yaw"_s, point.maxYaw},
            {u":locked"_s, point.locked},
            {u":models_opacity"_s, variantToJson(opacities)},
            {u":zones"_s, variantToJson(zones)},
            {u":indicators"_s, variantToJson(indicators)},
            {u":buttons"_s, variantToJson(buttons)},
            {u":parent_uid"_s, point.parentCameraUid.toRfc4122()},
            {u":fov"_s, point.fov},
            {u":overshoot"_s, point.overshoot},
    };
}

// A file upgraded before its version row was written already holds some of the columns;
// adding one again would fail the upgrade at every start.
bool addColumn(DbManager::Client &client, const QString &column, const QString &declaration)
{
    bool exists = false;
    client.exec(u"SELECT 1 FROM pragma_table_info(:table) WHERE name == :column"_s,
                {{u":table"_s, table}, {u":column"_s, column}},
                [&exists](QSqlQuery &query) { exists = query.next(); });
    return exists
           || client.exec(
                   u"ALTER TABLE View3DCameraPoints ADD COLUMN %1 %2"_s.arg(column, declaration));
}

} // namespace

View3DCameraPointsStorage::View3DCameraPointsStorage(DbManager *manager)
    : SqlStorageBase(manager, table, TargetVersion)
{
    createOrUpgrade();
}

// Climbs from the stored layout to the current one, each step adding what its layout brought. A
// file at 2 skips the CREATE and the list columns, gains parent_uid, fov and overshoot, and is
// then marked 5; a new file at 0 takes the whole ladder.
void View3DCameraPointsStorage::createOrUpgrade()
{
    DbManager::Transaction transaction(m_client);
    const int stored = getVersion();
    // A negative version, the current one or a newer one leaves the table as it is.
    if (stored < 0 || stored >= TargetVersion)
        return;

    // Creates layout 1 only; later columns belong to the steps below, which run for a new file
    // too. IF NOT EXISTS lets a table without a version row keep its points.
    if (stored == 0) {
        m_client.exec(u"CREATE TABLE IF NOT EXISTS View3DCameraPoints ("
                      "  uid          BLOB PRIMARY KEY UNIQUE NOT NULL,"
                      "  part_uid     BLOB NOT NULL,"
                      "  name         TEXT,"
                      "  target_x     REAL NOT NULL DEFAULT 0,"
                      "  target_y     REAL NOT NULL DEFAULT 0,"
                      "  target_z     REAL NOT NULL DEFAULT 0,"
                      "  distance     REAL NOT NULL DEFAULT 40,"
                      "  pitch        REAL NOT NULL DEFAULT 45,"
                      "  yaw          REAL NOT NULL DEFAULT 0,"
                      "  min_distance REAL NOT NULL DEFAULT 10,"
                      "  max_distance REAL NOT NULL DEFAULT 300,"
                      "  min_pitch    REAL NOT NULL DEFAULT 0,"
                      "  max_pitch    REAL NOT NULL DEFAULT 89,"
                      "  min_yaw      REAL NOT NULL DEFAULT -180,"
                      "  max_yaw      REAL NOT NULL DEFAULT 180,"
                      "  locked       BOOL NOT NULL DEFAULT 0)"_s);
    }
    if (stored <= 1) {
        // SQLite accepts a NOT NULL column in ALTER TABLE only with a default that is not NULL,
        // and the rows already there take that default.
        for (const QString &column :
             {u"models_opacity"_s, u"zones"_s, u"indicators"_s, u"buttons"_s})
            addColumn(m_client, column, u"TEXT NOT NULL DEFAULT ''"_s);
    }
    if (stored <= 2)
        addColumn(m_client, u"parent_uid"_s, u"BLOB NOT NULL DEFAULT x''"_s);
    if (stored <= 3)
        addColumn(m_client, u"fov"_s, u"REAL NOT NULL DEFAULT 60"_s);
    if (stored <= 4)
        addColumn(m_client, u"overshoot"_s, u"REAL NOT NULL DEFAULT 1"_s);
    setVersion(TargetVersion);
    transaction.finish();
}

std::vector<Model::View3DCameraPoint> View3DCameraPointsStorage::load(bool *ok)
{
    std::vector<Model::View3DCameraPoint> points;
    // The callback reads by position in this SELECT, where locked follows fov and overshoot,
    // unlike in the table. Moving a name here means renumbering the value() calls.
    const bool read = m_client.exec(
            u"SELECT uid, part_uid, name, target_x, target_y, target_z, distance, pitch, yaw,"
            "  min_distance, max_distance, min_pitch, max_pitch, min_yaw, max_yaw, fov,"
            "  overshoot, locked, models_opacity, zones, indicators, buttons, parent_uid"
            " FROM View3DCameraPoints"_s,
            [&points](QSqlQuery &query) {
                using Point = Model::View3DCameraPoint;
                while (query.next()) {
                    std::vector<Point::OpacityOverride> opacities;
                    for (const QVariant &element : listColumn(query.value(18))) {
                        const QVariantList entry = element.toList();
                        // Guards at(0), which needs at least one element.
                        if (entry.isEmpty())
                            continue;
                        // An entry holding just a uid counts as opacity 1.0.
                        opacities.push_back({uidFromHex(entry.at(0)),
                                             entry.size() > 1 ? entry.at(1).toDouble() : 1.0});
                    }
                    std::vector<QUuid> zones;
                    for (const QVariant &element : listColumn(query.value(19)))
                        zones.push_back(uidFromHex(element));
                    std::vector<Point::IndicatorOverride> indicators;
                    for (const QVariant &element : listColumn(query.value(20))) {
                        const QVariantList entry = element.toList();
                        if (entry.isEmpty())
                            continue;
                        // QList::value gives an invalid QVariant past the end, so a short entry
                        // yields empty texts instead of reading out of range.
                        indicators.push_back({uidFromHex(entry.at(0)), entry.value(1).toString(),
                                              entry.value(2).toString(),
                                              entry.value(3).toString()});
                    }
                    std::vector<Point::ButtonOverride> buttons;
                    for (const QVariant &element : listColumn(query.value(21))) {
                        const QVariantList entry = element.toList();
                        if (entry.isEmpty())
                            continue;
                        buttons.push_back({uidFromHex(entry.at(0)), entry.value(1).toString(),
                                           entry.value(2).toString()});
                    }

                    points.emplace_back(uidFrom(query.value(0).toByteArray()),
                                        uidFrom(query.value(1).toByteArray()),
                                        query.value(2).toString(), query.value(3).toDouble(),
                                        query.value(4).toDouble(), query.value(5).toDouble(),
                                        query.value(6).toDouble(), query.value(7).toDouble(),
                                        query.value(8).toDouble(), query.value(9).toDouble(),
                                        query.value(10).toDouble(), query.value(11).toDouble(),
                                        query.value(12).toDouble(), query.value(13).toDouble(),
                                        query.value(14).toDouble(), query.value(15).toDouble(),
                                        query.value(16).toDouble(), query.value(17).toBool(),
                                        opacities, zones, indicators, buttons,
                                        uidFrom(query.value(22).toByteArray()));
                }
            });
    if (ok)
        *ok = read;
    // Rows read before a failure are dropped, so a caller gets the full set or nothing.
    if (!read)
        points.clear();
    return points;
}

bool View3DCameraPointsStorage::add(const Model::View3DCameraPoint &point)
{
    if (refusesWrites())
        return false;
    // uid is the primary key, so adding a point whose uid is already stored fails and leaves the
    // old row untouched.
    return m_client.exec(
            u"INSERT INTO View3DCameraPoints (uid, part_uid, name, target_x, target_y, target_z,"
            "  distance, pitch, yaw, min_distance, max_distance, min_pitch, max_pitch, min_yaw,"
            "  max_yaw, locked, models_opacity, zones, indicators, buttons, parent_uid, fov,"
            "  overshoot)"
            " VALUES (:uid, :part_uid, :name, :target_x, :target_y, :target_z, :distance, :pitch,"
            "  :yaw, :min_distance, :max_distance, :min_pitch, :max_pitch, :min_yaw, :max_yaw,"
            "  :locked, :models_opacity, :zones, :indicators, :buttons, :parent_uid, :fov,"
            "  :overshoot)"_s,
            pointBindings(point));
}

bool View3DCameraPointsStorage::change(const Model::View3DCameraPoint &point)
{
    if (refusesWrites())
        return false;
    // Rewrites every column except uid, which picks the row.
    return execAffectingRows(
            u"UPDATE View3DCameraPoints SET part_uid = :part_uid, name = :name,"
            "  target_x = :target_x, target_y = :target_y, target_z = :target_z,"
            "  distance = :distance, pitch = :pitch, yaw = :yaw, min_distance = :min_distance,"
            "  max_distance = :max_distance, min_pitch = :min_pitch, max_pitch = :max_pitch,"
            "  min_yaw = :min_yaw, max_yaw = :max_yaw, locked = :locked,"
            "  models_opacity = :models_opacity, zones = :zones, indicators = :indicators,"
            "  buttons = :buttons, parent_uid = :parent_uid, fov = :fov, overshoot = :overshoot"
            " WHERE uid == :uid"_s,
            pointBindings(point));
}

bool View3DCameraPointsStorage::remove(const QUuid &uid)
{
    if (refusesWrites())
        return false;
    // Points naming this uid in parent_uid keep it: the column has no foreign key, so nothing
    // cascades.
    return execAffectingRows(u"DELETE FROM View3DCameraPoints WHERE uid == :uid"_s,
                             {{u":uid"_s, uid.toRfc4122()}});
}

bool View3DCameraPointsStorage::clear()
{
    if (refusesWrites())
        return false;
    // Deleting from an already empty table is still a successful statement.
    return m_client.exec(u"DELETE FROM View3DCameraPoints"_s);
}
