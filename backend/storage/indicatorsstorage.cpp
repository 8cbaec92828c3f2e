/*
 * Maps Model::Indicator values to rows of one table and back, each operation running a single SQL
 * statement. The constructor creates or upgrades the table before any other method can be called.
 * The two writes that carry a whole indicator, add and change, take their values by name from one
 * shared set of bindings, while load reads columns by position, so its SELECT list and its indexes
 * must move together. The writing methods ask refusesWrites() first and return false without a
 * statement when it holds.
 */
#include "storage/indicatorsstorage.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// A null text would bind as NULL and fail a NOT NULL column; empty is a value.
QString textColumn(const QString &text)
{
    // The literal has a size of 0 but points at real data, so isNull() is false for it; returning
    // QString() here would bring the NULL back.
    return text.isNull() ? u""_s : text;
}

// Serves both the INSERT of add and the UPDATE of change, which name the same 15 placeholders;
// :uid is a stored value in the first and the row to match in the second. A new column needs an
// entry here, a place in both statements and one in load.
QVariantMap bindings(const Model::Indicator &indicator)
{
    const auto &display = indicator.displayValue;
    // Uids are bound as the 16 bytes of toRfc4122. The WHERE clauses and load depend on that form,
    // because SQLite does not treat a blob and a text as equal.
    return {
            {u":uid"_s, indicator.uid.toRfc4122()},
            {u":part_uid"_s, indicator.partUid.toRfc4122()},
            {u":indicator_type"_s, indicator.indicatorType},
            {u":label"_s, textColumn(indicator.label)},
            {u":icon"_s, textColumn(indicator.icon)},
            {u":x"_s, indicator.x},
            {u":y"_s, indicator.y},
            {u":width"_s, indicator.width},
            {u":height"_s, indicator.height},
            {u":text_color"_s, textColumn(indicator.textColor)},
            {u":icon_color"_s, textColumn(indicator.iconColor)},
            // Both columns NULL stand for "no display value".
            {u":display_device"_s, display ? QVariant(display->device.toRfc4122())
                                           : QVariant(QMetaType::fromType<QByteArray>())},
            {u":display_property"_s, display ? QVariant(textColumn(display->property))
                                             : QVariant(QMetaType::fromType<QString>())},
            {u":horizontal_alignment"_s, indicator.horizontalAlignment},
            {u":opacity"_s, indicator.opacity},
    };
}

} // namespace

// The 3 goes with one creation step and the two ALTER steps of createOrUpgrade; a further step
// needs a higher number.
IndicatorsStorage::IndicatorsStorage(DbManager *manager)
    : SqlStorageBase(manager, u"Indicators"_s, 3)
{
    createOrUpgrade();
}

bool IndicatorsStorage::createOrUpgrade()
{
    // The table in its first shape. The two later columns must stay out of it, since ALTER TABLE
    // would then fail on a duplicate column name.
    const auto create = [this] {
        return m_client.exec(u"CREATE TABLE IF NOT EXISTS Indicators (         "
                             "uid              BLOB PRIMARY KEY UNIQUE NOT NULL, "
                             "part_uid         BLOB NOT NULL,                    "
                             "indicator_type   INTEGER NOT NULL,                 "
                             "label            TEXT NOT NULL,                    "
                             "icon             TEXT NOT NULL,                    "
                             "x                REAL NOT NULL,                    "
                             "y                REAL NOT NULL,                    "
                             "width            REAL NOT NULL,                    "
                             "height           REAL NOT NULL,                    "
                             "text_color       TEXT NOT NULL,                    "
                             "icon_color       TEXT NOT NULL,                    "
                             "display_device   BLOB,                             "
                             "display_property TEXT                            )"_s);
    };
    // SQLite adds a NOT NULL column to a table only with a default that is not NULL; rows already
    // there read as 0.
    const auto addAlignment = [this] {
        return m_client.exec(u"ALTER TABLE Indicators ADD COLUMN horizontal_alignment "
                             "INTEGER NOT NULL DEFAULT 0"_s);
    };
    // Indicators stored before this column existed read back with opacity 1.
    const auto addOpacity = [this] {
        return m_client.exec(
                u"ALTER TABLE Indicators ADD COLUMN opacity REAL NOT NULL DEFAULT 1"_s);
    };
    // The steps are listed in the order in which tables gain the columns, so new ones belong at
    // the end.
    return upgradeTables(create, {addAlignment, addOpacity});
}

std::vector<Model::Indicator> IndicatorsStorage::load(bool *ok)
{
    std::vector<Model::Indicator> indicators;
    const bool read = m_client.exec(
            u"SELECT uid, part_uid, indicator_type, label, icon, x, y, width, height, "
            "text_color, icon_color, display_device, display_property, horizontal_alignment, "
            "opacity FROM Indicators"_s,
            [&indicators](QSqlQuery &q) {
                while (q.next()) {
                    Model::Indicator indicator;
                    indicator.uid = QUuid::fromRfc4122(q.value(0).toByteArray());
                    indicator.partUid = QUuid::fromRfc4122(q.value(1).toByteArray());
                    indicator.indicatorType = q.value(2).toUInt();
                    indicator.label = q.value(3).toString();
                    indicator.icon = q.value(4).toString();
                    indicator.x = q.value(5).toDouble();
                    indicator.y = q.value(6).toDouble();
                    indicator.width = q.value(7).toDouble();
                    indicator.height = q.value(8).toDouble();
                    indicator.textColor = q.value(9).toString();
                    indicator.iconColor = q.value(10).toString();
                    // A display value needs both halves: a device with a NULL property loads as
                    // none. An empty property text is not NULL and is kept.
                    if (!q.isNull(11) && !q.isNull(12)) {
                        indicator.displayValue = Model::Indicator::DisplayValue{
                                QUuid::fromRfc4122(q.value(11).toByteArray()),
                                q.value(12).toString()};
                    }
                    indicator.horizontalAlignment = q.value(13).toUInt();
                    indicator.opacity = q.value(14).toDouble();
                    indicators.push_back(indicator);
                }
            });
    // Rows gathered before a failure are dropped, so a caller does not take part of the table for
    // the whole.
    if (!read)
        indicators.clear();
    if (ok)
        *ok = read;
    return indicators;
}

// A plain INSERT: a uid that is already stored violates the primary key, and the existing row
// stays as it was.
bool IndicatorsStorage::add(const Model::Indicator &indicator)
{
    if (refusesWrites())
        return false;
    return m_client.exec(
            u"INSERT INTO Indicators (uid, part_uid, indicator_type, label, icon, x, y, width, "
            "height, text_color, icon_color, display_device, display_property, "
            "horizontal_alignment, opacity) "
            "VALUES (:uid, :part_uid, :indicator_type, :label, :icon, :x, :y, :width, :height, "
            ":text_color, :icon_color, :display_device, :display_property, "
            ":horizontal_alignment, :opacity)"_s,
            bindings(indicator));
}

bool IndicatorsStorage::change(const Model::Indicator &indicator)
{
    if (refusesWrites())
        return false;
    // An UPDATE whose uid matches no row is no error in SQL, hence execAffectingRows here and in
    // remove instead of a plain exec.
    return execAffectingRows(
            u"UPDATE Indicators SET part_uid = :part_uid, "
            "indicator_type = :indicator_type, label = :label, icon = :icon, "
            "x = :x, y = :y, width = :width, height = :height, "
            "text_color = :text_color, icon_color = :icon_color, "
            "display_device = :display_device, display_property = :display_property, "
            "horizontal_alignment = :horizontal_alignment, opacity = :opacity "
            "WHERE uid == :uid"_s,
            bindings(indicator));
}

bool IndicatorsStorage::remove(const QUuid &uid)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(u"DELETE FROM Indicators WHERE uid == :uid"_s,
                             {{u":uid"_s, uid.toRfc4122()}});
}

bool IndicatorsStorage::clear()
{
    if (refusesWrites())
        return false;
    // Deleting from an empty table is a success, so this one does not go through
    // execAffectingRows.
    return m_client.exec(u"DELETE FROM Indicators"_s);
}
