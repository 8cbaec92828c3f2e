/*
 * Stores each panel button as one row of a single table, with its list of blueprint instances
 * packed as JSON into one column. Construction creates or upgrades the table before the other
 * methods use it. Adding and changing draw on one shared set of bound values, and loading unpacks
 * the same columns again. The methods that write ask refusesWrites() first and then run a single
 * statement, so no transaction is opened here.
 */
#include "storage/buttonsstorage.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// A null text would bind as NULL and fail a NOT NULL column; empty is a value.
QString textColumn(const QString &text)
{
    return text.isNull() ? u""_s : text;
}

// Serves both the INSERT and the UPDATE, so each key must appear as a placeholder in both
// statements. A new column needs an entry here, a place in both statements and one in the SELECT
// of load. Note that :actions fills the column action_sequence.
QVariantMap bindings(const Model::Button &button)
{
    return {
            {u":uid"_s, button.uid.toRfc4122()},
            {u":part_uid"_s, button.partUid.toRfc4122()},
            {u":name"_s, textColumn(button.name)},
            {u":x"_s, button.x},
            {u":y"_s, button.y},
            {u":width"_s, button.width},
            {u":height"_s, button.height},
            {u":on_color"_s, textColumn(button.onColor)},
            {u":off_color"_s, textColumn(button.offColor)},
            {u":toggle"_s, button.toggle},
            {u":actions"_s,
             variantToJson(Model::ActionBlueprintInstance::listToVariant(button.blueprints))},
            {u":visible"_s, button.visible},
    };
}

} // namespace

// Version 2 is the table from create plus the one upgrade step.
ButtonsStorage::ButtonsStorage(DbManager *manager)
    : SqlStorageBase(manager, u"Buttons"_s, 2)
{
    createOrUpgrade();
}

bool ButtonsStorage::createOrUpgrade()
{
    const auto create = [this] {
        return m_client.exec(u"CREATE TABLE IF NOT EXISTS Buttons (          "
                             "uid             BLOB PRIMARY KEY UNIQUE NOT NULL, "
                             "part_uid        BLOB NOT NULL,                    "
                             "name            TEXT NOT NULL,                    "
                             "x               REAL NOT NULL,                    "
                             "y               REAL NOT NULL,                    "
                             "width           REAL NOT NULL,                    "
                             "height          REAL NOT NULL,                    "
                             "on_color        TEXT NOT NULL,                    "
                             "off_color       TEXT NOT NULL,                    "
                             "toggle          BOOL NOT NULL,                    "
                             "action_sequence TEXT                            )"_s);
    };
    // The default of 1 keeps buttons stored before this column existed visible. The column is
    // missing from create, so the other statements depend on this step.
    const auto addVisible = [this] {
        return m_client.exec(u"ALTER TABLE Buttons ADD COLUMN  visible  BOOL NOT NULL DEFAULT 1"_s);
    };
    return upgradeTables(create, {addVisible});
}

std::vector<Model::Button> ButtonsStorage::load(bool *ok)
{
    std::vector<Model::Button> buttons;
    // Values are fetched by position, so the order of the columns here and the indexes below must
    // change together: uid is 0 and visible, the last, is 11.
    const bool read = m_client.exec(
            u"SELECT uid, part_uid, name, x, y, width, height, on_color, off_color, toggle, "
            "action_sequence, visible FROM Buttons"_s,
            [&buttons](QSqlQuery &q) {
                while (q.next()) {
                    Model::Button button;
                    button.uid = QUuid::fromRfc4122(q.value(0).toByteArray());
                    button.partUid = QUuid::fromRfc4122(q.value(1).toByteArray());
                    button.name = q.value(2).toString();
                    button.x = q.value(3).toDouble();
                    button.y = q.value(4).toDouble();
                    button.width = q.value(5).toDouble();
                    button.height = q.value(6).toDouble();
                    button.onColor = q.value(7).toString();
                    button.offColor = q.value(8).toString();
                    button.toggle = q.value(9).toBool();
                    button.blueprints = Model::ActionBlueprintInstance::listFromVariant(
                            jsonToVariant(q.value(10).toByteArray()));
                    button.visible = q.value(11).toBool();
                    buttons.push_back(button);
                }
            });
    // Rows may have been appended before the failure; a partial list is not handed out.
    if (!read)
        buttons.clear();
    if (ok)
        *ok = read;
    return buttons;
}

// A uid that is already stored violates the primary key, so the insertion fails and the existing
// row stays as it was.
bool ButtonsStorage::add(const Model::Button &button)
{
    if (refusesWrites())
        return false;
    return m_client.exec(u"INSERT INTO Buttons (uid, part_uid, name, x, y, width, height, "
                         "on_color, off_color, toggle, action_sequence, visible) "
                         "VALUES (:uid, :part_uid, :name, :x, :y, :width, :height, :on_color, "
                         ":off_color, :toggle, :actions, :visible)"_s,
                         bindings(button));
}

// Overwrites every column except uid, which only selects the row. The caller therefore has to pass
// a complete button, not just the fields that differ.
bool ButtonsStorage::change(const Model::Button &button)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(
            u"UPDATE Buttons SET name = :name, part_uid = :part_uid, x = :x, "
            "y = :y, width = :width, height = :height, on_color = :on_color, "
            "off_color = :off_color, toggle = :toggle, action_sequence = :actions, "
            "visible = :visible WHERE uid == :uid"_s,
            bindings(button));
}

// Deletes at most one row, as uid is the primary key.
bool ButtonsStorage::remove(const QUuid &uid)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(u"DELETE FROM Buttons WHERE uid == :uid"_s,
                             {{u":uid"_s, uid.toRfc4122()}});
}

// Uses plain exec, unlike remove: emptying a table that has no rows is a success too.
bool ButtonsStorage::clear()
{
    if (refusesWrites())
        return false;
    return m_client.exec(u"DELETE FROM Buttons"_s);
}
