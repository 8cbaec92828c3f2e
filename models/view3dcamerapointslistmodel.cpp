/*
 * Keeps the camera points that the logged-in user may see as rows for QML and sends edits of them
 * to the server. Each publication runs through onCameraPointsUpdated: filter by the current user,
 * merge into m_rows, then rebuild what is derived from the rows, namely the longest name and the
 * tree of parents that camerasForZone walks. A change of the user's whitelist runs the same path
 * again from the communicator's cache. Edits leave m_rows alone; their effect shows once the
 * server publishes its list. Shop parts only supply names for the sort text.
 */
#include "models/view3dcamerapointslistmodel.h"

#include "models/saveanswer.h"
#include "models/userslistmodel.h"

#include <QVariantList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One braced form for every uid that leaves the model, so that texts from different roles and from
// camerasForZone compare equal in QML when the uids are equal.
QString cameraUidText(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces);
}

// Takes the text with or without braces; a text that is no uid gives the null uid.
QUuid cameraUidFrom(const QVariant &value)
{
    return QUuid::fromString(value.toString());
}

// Converts the items one by one in their order. A null value reads as an empty list, so a key
// given as null clears its field.
template<typename Item, typename Read>
std::vector<Item> readCameraList(const QVariant &value, Read read)
{
    std::vector<Item> result;
    const QVariantList items = value.toList();
    result.reserve(std::size_t(items.size()));
    for (const QVariant &item : items)
        result.push_back(read(item));
    return result;
}

} // namespace

View3DCameraPointsListModel::View3DCameraPointsListModel(
        AbstractBackendCommunicator *communicator, UsersListModel *usersModel, QObject *parent)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_usersModel(usersModel)
{
    connect(communicator, &AbstractBackendCommunicator::view3DCameraPointsReceived, this,
            &View3DCameraPointsListModel::onCameraPointsUpdated);
    // usersChanged comes after every list of users, so onUsersChanged itself finds out whether the
    // whitelist differs.
    connect(usersModel, &UsersListModel::usersChanged, this,
            &View3DCameraPointsListModel::onUsersChanged);
    connect(communicator, &AbstractBackendCommunicator::shopPartsReceived, this,
            &View3DCameraPointsListModel::onShopPartsUpdated);
}

View3DCameraPointsListModel::~View3DCameraPointsListModel() = default;

int View3DCameraPointsListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has rows only under the root; a row asked for its children must answer 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant View3DCameraPointsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    return value(m_rows[std::size_t(index.row())], role);
}

// Nested records become maps with the same keys that applyParams reads, so a list taken from a
// role can be edited in QML and handed back as a parameter. A key renamed here has to be renamed
// there as well.
QVariant View3DCameraPointsListModel::value(const Model::View3DCameraPoint &point, int role) const
{
    switch (role) {
    case UidRole:
        return cameraUidText(point.uid);
    case PartUidRole:
        return cameraUidText(point.partUid);
    case NameRole:
        return point.name;
    case TargetXRole:
        return point.targetX;
    case TargetYRole:
        return point.targetY;
    case TargetZRole:
        return point.targetZ;
    case DistanceRole:
        return point.distance;
    case PitchRole:
        return point.pitch;
    case YawRole:
        return point.yaw;
    case MinDistanceRole:
        return point.minDistance;
    case MaxDistanceRole:
        return point.maxDistance;
    case MinPitchRole:
        return point.minPitch;
    case MaxPitchRole:
        return point.maxPitch;
    case MinYawRole:
        return point.minYaw;
    case MaxYawRole:
        return point.maxYaw;
    case FovRole:
        return point.fov;
    case OvershootRole:
        return point.overshoot;
    case LockedRole:
        return point.locked;
    case OpacityOverridesRole: {
        QVariantList list;
        for (const auto &item : point.opacityOverrides)
            list.append(QVariantMap{{u"uid"_s, cameraUidText(item.uid)}, {u"opacity"_s, item.opacity}});
        return list;
    }
    case ZonesRole: {
        QVariantList list;
        for (const QUuid &zone : point.zones)
            list.append(cameraUidText(zone));
        return list;
    }
    case ButtonsRole: {
        QVariantList list;
        for (const auto &item : point.buttons)
            list.append(QVariantMap{{u"uid"_s, cameraUidText(item.uid)},
                                    {u"icon"_s, item.icon},
                                    {u"text"_s, item.text}});
        return list;
    }
    case IndicatorsRole: {
        QVariantList list;
        for (const auto &item : point.indicators)
            list.append(QVariantMap{{u"uid"_s, cameraUidText(item.uid)},
                                    {u"prefix"_s, item.prefix},
                                    {u"postfix"_s, item.postfix},
                                    {u"icon"_s, item.icon}});
        return list;
    }
    case ParentCameraUidRole:
        return cameraUidText(point.parentCameraUid);
    // Orders by part name, part uid, parent, then own name; the part's uid keeps two parts of the
    // same name from mixing. In a part "Hall" the text is "Hall:{part uid}:{parent uid}:Камера
    // 01". A top-level camera carries the all-zero parent uid, so in plain text order it comes
    // before the child cameras of its part. Until the shop parts arrive the part name is empty.
    case SortRole:
        return m_partNames.value(point.partUid) + u':' + cameraUidText(point.partUid) + u':'
                + cameraUidText(point.parentCameraUid) + u':' + point.name;
    default:
        return {};
    }
}

Qt::ItemFlags View3DCameraPointsListModel::flags(const QModelIndex &index) const
{
    // The root of a list has no flags in Qt's contract, which proxies and views rely on.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> View3DCameraPointsListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {UidRole, "uid"},
            {PartUidRole, "partUid"},
            {NameRole, "name"},
            {TargetXRole, "targetX"},
            {TargetYRole, "targetY"},
            {TargetZRole, "targetZ"},
            {DistanceRole, "distance"},
            {PitchRole, "pitch"},
            {YawRole, "yaw"},
            {MinDistanceRole, "minDistance"},
            {MaxDistanceRole, "maxDistance"},
            {MinPitchRole, "minPitch"},
            {MaxPitchRole, "maxPitch"},
            {MinYawRole, "minYaw"},
            {MaxYawRole, "maxYaw"},
            {FovRole, "fov"},
            {OvershootRole, "overshoot"},
            {LockedRole, "locked"},
            {OpacityOverridesRole, "opacityOverrides"},
            {ZonesRole, "zones"},
            {ButtonsRole, "buttons"},
            {IndicatorsRole, "indicators"},
            {ParentCameraUidRole, "parentCameraUid"},
            {SortRole, "sort"},
    };
    return roles;
}

// Starting values, each within its own limits: distance 40 lies between 1 and 300, pitch 45
// between 0 and 89, yaw 0 between -180 and 180. A change to a limit has to keep that. add
// overwrites what its caller names; remove uses the record merely to carry a uid.
Model::View3DCameraPoint View3DCameraPointsListModel::newPoint()
{
    Model::View3DCameraPoint point;
    point.distance = 40;
    point.pitch = 45;
    point.yaw = 0;
    point.minDistance = 1;
    point.maxDistance = 300;
    point.minPitch = 0;
    point.maxPitch = 89;
    point.minYaw = -180;
    point.maxYaw = 180;
    point.fov = 60;
    point.overshoot = 1;
    return point;
}

// One more than the highest number that ends a name in the rows: "Камера 07" and "Холл 12" make
// highest 12 and the result "Камера 13". Without rows it is "Камера 01".
QString View3DCameraPointsListModel::nextDefaultName() const
{
    int highest = 0;
    for (const Model::View3DCameraPoint &row : m_rows) {
        bool ok = false;
        // toInt ignores white space around the digits, so "Камера 5" gives 5 from " 5". A tail
        // such as "ра" leaves ok false and the name is passed over.
        const int number = row.name.right(2).toInt(&ok, 10);
        if (ok && number > highest)
            highest = number;
    }
    // Padding to two digits fits the two characters read above: 8 is written "08".
    return tr("Камера %1").arg(highest + 1, 2, 10, QLatin1Char('0'));
}

// Overwrites only fields whose key is present, which lets add and change share it: {yaw: 30} sets
// yaw and leaves pitch as it was. A key present with a null value still counts and gives "", 0,
// false or an empty list. uid and partUid are not read, so params can neither give a point another
// identity nor move it to another part.
void View3DCameraPointsListModel::applyParams(Model::View3DCameraPoint &point,
                                              const QVariantMap &params)
{
    if (const auto it = params.constFind(u"name"_s); it != params.cend())
        point.name = it->toString();
    // Pointers to members let one loop serve these fields; a further number needs a row here, and
    // its role in value and roleNames to be readable.
    const std::pair<QString, double Model::View3DCameraPoint::*> numbers[] = {
            {u"targetX"_s, &Model::View3DCameraPoint::targetX},
            {u"targetY"_s, &Model::View3DCameraPoint::targetY},
            {u"targetZ"_s, &Model::View3DCameraPoint::targetZ},
            {u"distance"_s, &Model::View3DCameraPoint::distance},
            {u"pitch"_s, &Model::View3DCameraPoint::pitch},
            {u"yaw"_s, &Model::View3DCameraPoint::yaw},
            {u"minDistance"_s, &Model::View3DCameraPoint::minDistance},
            {u"maxDistance"_s, &Model::View3DCameraPoint::maxDistance},
            {u"minPitch"_s, &Model::View3DCameraPoint::minPitch},
            {u"maxPitch"_s, &Model::View3DCameraPoint::maxPitch},
            {u"minYaw"_s, &Model::View3DCameraPoint::minYaw},
            {u"maxYaw"_s, &Model::View3DCameraPoint::maxYaw},
            {u"fov"_s, &Model::View3DCameraPoint::fov},
            {u"overshoot"_s, &Model::View3DCameraPoint::overshoot},
    };
    for (const auto &[key, field] : numbers) {
        if (const auto it = params.constFind(key); it != params.cend())
            point.*field = it->toDouble();
    }
    if (const auto it = params.constFind(u"locked"_s); it != params.cend())
        point.locked = it->toBool();
    if (const auto it = params.constFind(u"opacityOverrides"_s); it != params.cend()) {
        // The new list replaces the stored one whole, as it does for zones, buttons and
        // indicators: to alter one opacity the caller sends the other entries too.
        point.opacityOverrides = readCameraList<Model::View3DCameraPoint::OpacityOverride>(
                *it, [](const QVariant &item) {
                    const QVariantMap map = item.toMap();
                    return Model::View3DCameraPoint::OpacityOverride{
                            cameraUidFrom(map.value(u"uid"_s)), map.value(u"opacity"_s).toDouble()};
                });
    }
    if (const auto it = params.constFind(u"zones"_s); it != params.cend())
        point.zones = readCameraList<QUuid>(*it, cameraUidFrom);
    if (const auto it = params.constFind(u"buttons"_s); it != params.cend()) {
        point.buttons = readCameraList<Model::View3DCameraPoint::ButtonOverride>(
                *it, [](const QVariant &item) {
                    const QVariantMap map = item.toMap();
                    return Model::View3DCameraPoint::ButtonOverride{
                            cameraUidFrom(map.value(u"uid"_s)), map.value(u"icon"_s).toString(),
                            map.value(u"text"_s).toString()};
                });
    }
    if (const auto it = params.constFind(u"indicators"_s); it != params.cend()) {
        point.indicators = readCameraList<Model::View3DCameraPoint::IndicatorOverride>(
                *it, [](const QVariant &item) {
                    const QVariantMap map = item.toMap();
                    return Model::View3DCameraPoint::IndicatorOverride{
                            cameraUidFrom(map.value(u"uid"_s)), map.value(u"prefix"_s).toString(),
                            map.value(u"postfix"_s).toString(), map.value(u"icon"_s).toString()};
                });
    }
    // The null uid makes the camera top-level for camerasForZone.
    if (const auto it = params.constFind(u"parentCameraUid"_s); it != params.cend())
        point.parentCameraUid = cameraUidFrom(*it);
}

void View3DCameraPointsListModel::add(const QString &partUid, const QVariantMap &params,
                                      QJSValue callback)
{
    Model::View3DCameraPoint point = newPoint();
    point.partUid = QUuid::fromString(partUid);
    // Set before applyParams, so that a name in params wins over the numbered one.
    point.name = nextDefaultName();
    applyParams(point, params);
    // The server gives the point its uid; its publication may come before or after the reply.
    m_communicator->addView3DCameraPoints({point}, deferUidCallbackUntilRows(std::move(callback), m_communicator->clock()));
}

// Returns whether a request went out, not whether the server accepted it; `answer` is for that. A
// uid without a row sends nothing.
bool View3DCameraPointsListModel::change(const QString &uid, const QVariantMap &params,
                                         const QJSValue &answer)
{
    const QUuid wanted = QUuid::fromString(uid);
    const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                  [&wanted](const Model::View3DCameraPoint &point) {
                                      return point.uid == wanted;
                                  });
    if (row == m_rows.cend()) {
        if (answer.isCallable())
            SaveAnswer::callScript(answer, {SaveAnswer::missingRecord(*m_communicator, tr("Не сохранено: камера удалена на сервере"))});
        return false;
    }
    // A copy is edited, so the row keeps its values if the server refuses. The point is sent
    // whole, with the fields that params does not name as the row holds them.
    Model::View3DCameraPoint point = *row;
    applyParams(point, params);
    m_communicator->changeView3DCameraPoints({point},
                                             SaveAnswer::toScript(*m_communicator, answer));
    return true;
}

// The uids go out in one request, and the rows stay until a publication arrives without them. The
// callback gets no argument.
void View3DCameraPointsListModel::remove(const QStringList &uids, QJSValue callback)
{
    std::vector<Model::View3DCameraPoint> points;
    points.reserve(std::size_t(uids.size()));
    for (const QString &uid : uids) {
        Model::View3DCameraPoint point = newPoint();
        point.uid = QUuid::fromString(uid);
        points.push_back(point);
    }
    m_communicator->removeView3DCameraPoints(points, [callback]() mutable {
        if (callback.isCallable())
            callback.call();
    });
}

// The merge comes first, because the longest name and the tree are read from m_rows. As the tree
// holds only filtered rows, camerasForZone cannot name a camera that the filter dropped.
void View3DCameraPointsListModel::onCameraPointsUpdated(
        const std::vector<Model::View3DCameraPoint> &cameraPoints)
{
    const Model::UserInfo user = m_usersModel->currentUser();
    std::vector<Model::View3DCameraPoint> visible;
    visible.reserve(cameraPoints.size());
    for (const Model::View3DCameraPoint &point : cameraPoints) {
        // The part that the point belongs to is checked here, not the zones it watches.
        if (user.canAccessZone(point.partUid))
            visible.push_back(point);
    }
    // Kept for onUsersChanged, which compares it with the current whitelist to tell whether the
    // rows need filtering again.
    m_appliedWhitelist = user.zonesWhitelist;
    DiffTransform<std::vector, Model::View3DCameraPoint> transform(
            m_rows, std::move(visible),
            [](const Model::View3DCameraPoint &point) { return point.uid; }, this);
    transform.apply();

    // The first of the longest names, so that equal lengths keep a stable answer.
    m_longestName.clear();
    for (const Model::View3DCameraPoint &row : m_rows) {
        if (row.name.size() > m_longestName.size())
            m_longestName = row.name;
    }
    // Also when unchanged: the 3D view sizes its camera list on every publication.
    emit longestNameChanged();

    m_cameraTree = buildCameraTree(m_rows);
    finishMerge();
}

// No whitelist and an empty one compare as different, so going from unrestricted to an empty set
// filters again. The points come from the cache because m_rows has lost those filtered out
// earlier.
void View3DCameraPointsListModel::onUsersChanged()
{
    // Also when the whitelist is lifted: the rows filtered under it would stay short until
    // the server next publishes its camera points.
    if (m_usersModel->currentUser().zonesWhitelist != m_appliedWhitelist)
        onCameraPointsUpdated(m_communicator->cache().view3DCameraPoints());
}

// The names serve only the sort text, so SortRole alone is reported as changed.
void View3DCameraPointsListModel::onShopPartsUpdated(const std::vector<Model::ShopPart> &parts)
{
    m_partNames.clear();
    for (const Model::ShopPart &part : parts)
        m_partNames.insert(part.uid, part.name);
    // Without rows the last index would be row -1, which is invalid.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {SortRole});
}

// Compares each row with every row to find its children, so 200 points cost 40,000 comparisons.
// This is done once per merge, and the walks then only look nodes up.
View3DCameraPointsListModel::CameraTree View3DCameraPointsListModel::buildCameraTree(
        const std::vector<Model::View3DCameraPoint> &rows)
{
    CameraTree tree;
    tree.reserve(qsizetype(rows.size()));
    for (const Model::View3DCameraPoint &row : rows) {
        CameraNode node;
        node.uid = row.uid;
        node.parentUid = row.parentCameraUid;
        node.name = row.name;
        for (const Model::View3DCameraPoint &other : rows) {
            if (other.parentCameraUid == row.uid)
                node.children.push_back(other.uid);
        }
        node.zones = QSet<QUuid>(row.zones.cbegin(), row.zones.cend());
        tree.insert(row.uid, node);
    }
    // Needs the finished tree: siblings are compared by names looked up in it, and a child may be
    // inserted after its parent. The stable sort leaves equal names in row order.
    for (CameraNode &node : tree) {
        std::stable_sort(node.children.begin(), node.children.end(),
                         [&tree](const QUuid &left, const QUuid &right) {
                             return tree.value(left).name < tree.value(right).name;
                         });
    }
    return tree;
}

// Walks breadth-first from the children of start, nearer levels first. If A has children B and C,
// B has child D, and C and D see the zone, the queue runs B, C, D and the result is C, D: B is
// left out but still passes on its child.
std::vector<QUuid> View3DCameraPointsListModel::descendantsSeeingZone(const CameraNode &start,
                                                                      const QUuid &zone) const
{
    std::vector<QUuid> result;
    std::vector<QUuid> queue = start.children;
    // In a forest each point is queued once; the set only guards against a published list
    // that repeats a uid under two parents, which would otherwise queue a loop without end.
    QSet<QUuid> queued(queue.cbegin(), queue.cend());
    // The queue grows while it is read, hence an index instead of an iterator and a copy of the
    // uid: push_back may move the elements.
    for (std::size_t position = 0; position < queue.size(); ++position) {
        const QUuid uid = queue[position];
        const auto node = m_cameraTree.constFind(uid);
        if (node == m_cameraTree.cend())
            continue;
        if (node->zones.contains(zone))
            result.push_back(uid);
        for (const QUuid &child : node->children) {
            // start is not in `queued`, so it is tested by itself; otherwise a loop of parents
            // would lead back to it.
            if (child != start.uid && !queued.contains(child)) {
                queued.insert(child);
                queue.push_back(child);
            }
        }
    }
    return result;
}

// Cameras watching the zone, those related to the current one first: below it, above it, then
// under each top-level camera by name. Let top-level T have children A and B, and A a child A1,
// all watching the zone. With A current the result is A1, T, A, B: the current camera joins only
// in the last step.
QStringList View3DCameraPointsListModel::camerasForZone(const QString &zone,
                                                        const QString &currentCamera) const
{
    const QUuid zoneUid = QUuid::fromString(zone);
    const QUuid current = QUuid::fromString(currentCamera);
    QStringList result;
    if (m_cameraTree.isEmpty())
        return result;
    QSet<QUuid> listed;
    const auto append = [&result, &listed](const QUuid &uid) {
        result.append(cameraUidText(uid));
        listed.insert(uid);
    };

    if (const auto currentNode = m_cameraTree.constFind(current);
        currentNode != m_cameraTree.cend()) {
        for (const QUuid &uid : descendantsSeeingZone(*currentNode, zoneUid))
            append(uid);
        // A loop of parents in which no camera watches the zone would never reach a null
        // parent: the walk ends where it returns to a camera it passed.
        QSet<QUuid> visited{current};
        // Climbs to a top-level camera or to a parent that has no row. Ancestors that do not watch
        // the zone are stepped over, not stopped at.
        for (QUuid ancestor = currentNode->parentUid; !ancestor.isNull();) {
            if (visited.contains(ancestor))
                break;
            visited.insert(ancestor);
            const auto node = m_cameraTree.constFind(ancestor);
            if (node == m_cameraTree.cend())
                break;
            if (node->zones.contains(zoneUid)) {
                // Without a loop no ancestor is also a descendant, so one already listed means
                // that the walk has come round.
                if (listed.contains(ancestor))
                    break;
                append(ancestor);
            }
            ancestor = node->parentUid;
        }
    }

    // The pointers into the tree hold because nothing here alters it. The tree's own order says
    // nothing about names, hence the sort.
    std::vector<const CameraNode *> topLevel;
    for (const CameraNode &node : m_cameraTree) {
        if (node.parentUid.isNull())
            topLevel.push_back(&node);
    }
    std::sort(topLevel.begin(), topLevel.end(), [](const CameraNode *left, const CameraNode *right) {
        return left->name < right->name;
    });
    for (const CameraNode *top : topLevel) {
        if (top->zones.contains(zoneUid) && !listed.contains(top->uid))
            append(top->uid);
        // This passes through the current camera's tree again: `listed` drops what the first two
        // steps gave, while its siblings and the camera itself are added now.
        for (const QUuid &uid : descendantsSeeingZone(*top, zoneUid)) {
            if (!listed.contains(uid))
                append(uid);
        }
    }
    return result;
}
