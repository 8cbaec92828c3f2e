/*
 * Turns loosely typed screen input and stored records into the positions, sizes, texts and titles
 * that plan items are shown with. The free functions depend on their arguments alone. AccessFilter
 * is the part with state: filterUser reads the current user and keeps that user's whitelist, and
 * isStale later compares the kept one with the current one.
 */
#include "models/planitems.h"

#include "communicator/clientcontext.h"
#include "models/userslistmodel.h"

#include <QRectF>
#include <QStringList>
#include <QSizeF>

#include <cmath>

namespace PlanItems {

QPointF placeBeside(const std::optional<QRectF> &others, double width, double height)
{
    // On an empty part the substitute has no width and the new item's own height, so the last line
    // yields (0, 0). Beside a union at (100, 50) sized 200 by 80, a 60 by 40 item goes to x 300
    // and y 130 - 40 = 90.
    const QRectF bounds = others.value_or(QRectF(0, 0, 0, height));
    if (width + bounds.right() > PlanWidth)
        return {bounds.left(), bounds.bottom()};
    return {bounds.right(), bounds.bottom() - height};
}

double numberOr(const QJSValue &value, const QString &key, double fallback)
{
    const QJSValue given = value.property(key);
    if (given.isUndefined() || given.isNull())
        return fallback;
    // Text that is no number converts to NaN, which falls back just as an infinity does.
    const double number = given.toNumber();
    return std::isfinite(number) ? number : fallback;
}

double shownSize(double stored)
{
    return stored < 0 ? 0 : stored;
}

QRectF shownSize(const QRectF &stored)
{
    return {stored.topLeft(), QSizeF(shownSize(stored.width()), shownSize(stored.height()))};
}

QString textOr(const QJSValue &value, const QString &key, const QString &fallback)
{
    const QJSValue given = value.property(key);
    if (given.isUndefined() || given.isNull())
        return fallback;
    return given.toString();
}

Model::ShopPart partOf(const QHash<QUuid, Model::ShopPart> &parts, const QUuid &partUid)
{
    const auto found = parts.constFind(partUid);
    return found != parts.cend() ? *found : Model::ShopPart();
}

QString paddedPartName(const QString &name, qsizetype width)
{
    return name.leftJustified(width, u'#');
}

AccessFilter::AccessFilter()
    : m_users(ClientContext::usersModel())
{ }

QString zoneTitle(const QString &name, const QString &partName, const QSet<QString> &sharedNames)
{
    return sharedNames.contains(name) ? QStringLiteral("%1 (%2)").arg(name, partName) : name;
}

QSet<QString> sharedNames(const QStringList &names)
{
    QSet<QString> seen;
    QSet<QString> shared;
    for (const QString &name : names) {
        if (seen.contains(name))
            shared.insert(name);
        else
            seen.insert(name);
    }
    return shared;
}

QHash<QUuid, QString> zoneTitles(const std::vector<Model::Zone> &zones,
                                 const std::vector<Model::ShopPart> &parts)
{
    QHash<QUuid, Model::ShopPart> partByUid;
    for (const Model::ShopPart &part : parts)
        partByUid.insert(part.uid, part);
    QStringList names;
    names.reserve(qsizetype(zones.size()));
    for (const Model::Zone &zone : zones)
        names.append(zone.name);
    const QSet<QString> shared = sharedNames(names);
    QHash<QUuid, QString> titles;
    for (const Model::Zone &zone : zones)
        titles.insert(zone.uid, zoneTitle(zone.name, partOf(partByUid, zone.partUid).name, shared));
    return titles;
}

Model::UserInfo AccessFilter::filterUser()
{
    Model::UserInfo user = m_users ? m_users->currentUser() : Model::UserInfo();
    // Kept from the same record that is returned, so isStale judges the rows by the whitelist they
    // were built with.
    m_usedWhitelist = user.zonesWhitelist;
    return user;
}

bool AccessFilter::isStale() const
{
    const Model::UserInfo user = m_users ? m_users->currentUser() : Model::UserInfo();
    // The whitelists are compared, not the users: a switch between users with equal whitelists is
    // no change.
    return user.zonesWhitelist != m_usedWhitelist;
}

} // namespace PlanItems
