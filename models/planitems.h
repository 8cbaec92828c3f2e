// Rules the models of things placed on plans (zones, buttons, indicators, pictures) share:
// which items the logged-in user sees, where a new item goes when the screen gives no
// position, and the part names and sort keys the plan lists group by. GUI thread.
#pragma once

#include "model/shoppart.h"
#include "model/zone.h"
#include "model/userinfo.h"

#include <QHash>
#include <QJSValue>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class UsersListModel;

namespace PlanItems {

// Plans are 4096 units wide: an automatically placed item that would reach past the right
// edge starts a new line below.
inline constexpr double PlanWidth = 4096;

// Where a new item of that size goes beside the union of its part's items: to their right,
// its bottom edge on theirs, or at their left edge below them when it would pass the plan's
// width (exactly at the edge it stays on the line); on an empty part at (0, 0).
QPointF placeBeside(const std::optional<QRectF> &others, double width, double height);

// The same over records with partUid, x, y, width and height: every item of the part
// counts, also those a whitelist hides from the user.
template<typename Record>
QPointF placeOnPart(const std::vector<Record> &records, const QUuid &partUid, double width,
                    double height)
{
    std::optional<QRectF> bounds;
    for (const Record &other : records) {
        if (other.partUid != partUid)
            continue;
        const QRectF rect(other.x, other.y, other.width, other.height);
        bounds = bounds ? bounds->united(rect) : rect;
    }
    return placeBeside(bounds, width, height);
}

// The position a screen gave in value ("x" and "y", both), or the one placeOnPart finds.
template<typename Record>
QPointF positionFor(const QJSValue &value, const std::vector<Record> &records,
                    const QUuid &partUid, double width, double height)
{
    if (value.hasOwnProperty(QStringLiteral("x")) && value.hasOwnProperty(QStringLiteral("y")))
        return {value.property(QStringLiteral("x")).toNumber(),
                value.property(QStringLiteral("y")).toNumber()};
    return placeOnPart(records, partUid, width, height);
}

// A number the screen gave, or the record's default when it gave none or no number: a
// missing size must not reach the server as NaN.
double numberOr(const QJSValue &value, const QString &key, double fallback);
// A size as a plan shows it and sends it back: one stored below 0 (before the server refused
// such sizes) reads 0, so that the item can still be moved, renamed and resized; a change
// carrying the old size would be refused.
double shownSize(double stored);
// The same for both sides of a rectangle, whose corner stays.
QRectF shownSize(const QRectF &stored);

// A text the screen gave, or the record's default when it gave none: a missing colour
// must not reach the server as "undefined".
QString textOr(const QJSValue &value, const QString &key, const QString &fallback);

// The part of that uid, or the default part (null uid, the default name) when unknown.
Model::ShopPart partOf(const QHash<QUuid, Model::ShopPart> &parts, const QUuid &partUid);

// A part name padded on the right with "#" to width characters (a longer one is kept
// whole), so that sort keys list the items part by part.
QString paddedPartName(const QString &name, qsizetype width);

// A zone's name as lists and rows name it: with its part's name, "Склад (Цех 2)", where
// another zone has the same name, so that the two can be told apart; else the name alone.
QString zoneTitle(const QString &name, const QString &partName, const QSet<QString> &sharedNames);

// The names that more than one of the names given hold.
QSet<QString> sharedNames(const QStringList &names);

// Every zone's title by its uid, as zoneTitle gives it among the zones given.
QHash<QUuid, QString> zoneTitles(const std::vector<Model::Zone> &zones,
                                 const std::vector<Model::ShopPart> &parts);

// Whether the user may see a device: by the zone it is in, so that a device in no zone
// (a gateway) shows only to a user whom no whitelist limits.
inline bool canSeeDevice(const Model::UserInfo &user, const QUuid &zoneUid)
{
    return user.canAccessZone(zoneUid);
}

// The whitelist a model's rows were last filtered by. A model takes the user through
// filterUser when it builds its rows, and rebuilds on a user list change when isStale:
// a new whitelist hides items at once, a lifted one shows them again. Without a users
// model (no shell) the user is the default record, whom no whitelist limits, as before the
// first connection.
class AccessFilter
{
public:
    explicit AccessFilter(const UsersListModel *users)
        : m_users(users)
    { }
    // The shell's users model, from the client context.
    AccessFilter();

    Model::UserInfo filterUser();
    bool isStale() const;
    const UsersListModel *users() const { return m_users; }

private:
    const UsersListModel *m_users;
    std::optional<QSet<QUuid>> m_usedWhitelist;
};

} // namespace PlanItems
