/*
 * Lays one day's schedule out as rows, each a start time with its actions, and lets QML edit them.
 * Rows store no length: a row lasts until the next one begins, the last until 23:59:59, so the
 * edits tell the views that durations changed. Points coming in are first sorted and given a
 * midnight point; add, change, remove and swap then work on m_items and rely on ascending times,
 * and getPoints turns the rows back into points. Each row's text and colour are worked out from
 * blueprints, entity names and theme when the row is made, and refreshed in place when one of the
 * setters or the theme calls for it.
 */
#include "models/schedulepointslistmodel.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/backenddatacache.h"
#include "communicator/clientcontext.h"
#include "conversion/programversion.h"
#include "conversion/standardblueprints.h"
#include "models/blueprintclipboard.h"
#include "models/planitems.h"

#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QStringList>

#include <algorithm>

namespace {

// The first row of a laid out day begins here; timelineOf, remove and change put a point at this
// time when none is there.
const QTime kDayStart(0, 0, 0);
// The last second of the day stands in for midnight, which QTime can't express as an end. A single
// row at 00:00:00 therefore lasts 86399 seconds, not 86400.
const QTime kDayEnd(23, 59, 59);

// Serves rows without actions, and is also the starting colour in describeAction for a blueprint
// that exposes at most one property.
const QColor kNoActionsColor(0xf0, 0xf0, 0xf0);

// Rows are addressed by hour, minute and second only. A leftover millisecond would make the exact
// comparisons with kDayStart and in rowAt fail.
QTime toWholeSeconds(const QTime &time)
{
    return QTime(time.hour(), time.minute(), time.second());
}

} // namespace

// The devices model is looked up once, here; a model of another type casts to null, which
// entityNames tolerates. setDevicesModel can replace it later.
SchedulePointsListModel::SchedulePointsListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_devicesModel(qobject_cast<DevicesListModelBase *>(ClientContext::devicesModel()))
{
    Model::registerScheduleMetaTypes();
    // A point of power 0 is coloured as the theme colours an off lamp: a switch of the
    // client's theme recolours such points at once.
    const int colorsType = qmlTypeId("colors", 1, 0, "Colors");
    // qmlTypeId gives a negative number when the type is not registered. Without an engine or that
    // type nothing is connected, and rows are not recoloured on a theme switch.
    if (QQmlEngine *engine = ClientContext::qmlEngine(); engine && colorsType >= 0)
        m_clientTheme = engine->singletonInstance<ColorTheme *>(colorsType);
    if (m_clientTheme) {
        connect(m_clientTheme, &ColorTheme::themeChanged, this,
                &SchedulePointsListModel::describeItemsAnew);
    }
}

SchedulePointsListModel::~SchedulePointsListModel() = default;

void SchedulePointsListModel::registerQmlType()
{
    // The static initialiser runs once per process, so repeated calls register nothing more.
    static const bool registered = [] {
        qmlRegisterType<SchedulePointsListModel>("SchedulePointsListModel", 1, 0,
                                                 "SchedulePointsListModel");
        return true;
    }();
    Q_UNUSED(registered)
}

int SchedulePointsListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a row has no children, so a valid parent must report 0.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SchedulePointsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.column() != 0 || !isRow(index.row()))
        return {};
    const Item &item = m_items[std::size_t(index.row())];
    switch (role) {
    case HourRole:
        return item.time.hour();
    case MinuteRole:
        return item.time.minute();
    case SecondRole:
        return item.time.second();
    case TimeRole:
        // QML receives a date with a time. The day is a fixed filler, so only the time part means
        // anything and two rows can be compared by it.
        return QDateTime(QDate(2010, 1, 1), item.time, Qt::LocalTime);
    case DurationRole:
        return durationOf(index.row());
    case ActionsRole:
        return item.actions;
    case ActionsDescriptionRole:
        return item.actionsDescription;
    case ColorRole:
        return item.color;
    default:
        return {};
    }
}

QHash<int, QByteArray> SchedulePointsListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {HourRole, "hour"},
            {MinuteRole, "minute"},
            {SecondRole, "second"},
            {TimeRole, "time"},
            {DurationRole, "duration"},
            {ActionsRole, "actions"},
            {ActionsDescriptionRole, "actionsDescription"},
            {ColorRole, "color"},
    };
    return roles;
}

void SchedulePointsListModel::assignPoints(const std::vector<Model::ScheduleDayPoint> &points)
{
    const std::vector<Model::ScheduleDayPoint> timeline = timelineOf(points);
    // The timeline the rows already lay out (this station's own save coming back from the
    // server) keeps them: rows made anew would lose a click on a point as the answer comes.
    // (Compared row for row: the comparison puts a midnight point in front of rows that lack
    // one, so no rows at all would read as a bare midnight point.)
    if (m_items.size() != timeline.size() || !sameTimeline(timeline, getPoints()))
        resetItems(timeline);
    // Sent even when the rows were kept, so a listener can't take it as proof that something
    // differs.
    emit pointsChanged();
}

// Both sides go through timelineOf first, so the order of the points, their milliseconds and a
// missing empty midnight point make no difference. The four-iterator std::equal also returns false
// for different lengths, so neither list is read past its end.
bool SchedulePointsListModel::sameTimeline(const std::vector<Model::ScheduleDayPoint> &a,
                                           const std::vector<Model::ScheduleDayPoint> &b) const
{
    const std::vector<Model::ScheduleDayPoint> first = timelineOf(a);
    const std::vector<Model::ScheduleDayPoint> second = timelineOf(b);
    // The actions as the rows keep them, so that a row's points equal what they were made of.
    const auto asKept = [](const Model::ScheduleDayPoint &point) {
        return Model::ActionBlueprintInstance::listFromVariant(
                Model::ActionBlueprintInstance::listToVariant(point.actions));
    };
    return std::equal(first.cbegin(), first.cend(), second.cbegin(), second.cend(),
                      [&asKept](const Model::ScheduleDayPoint &x, const Model::ScheduleDayPoint &y) {
                          return x.time == y.time && Model::sameInstances(asKept(x), asKept(y));
                      });
}

// Points at 08:30 and 06:00 become 00:00, 06:00, 08:30. An empty list becomes a single midnight
// point, so the result is never empty. The extra place reserved is for that midnight point.
std::vector<Model::ScheduleDayPoint>
SchedulePointsListModel::timelineOf(const std::vector<Model::ScheduleDayPoint> &points)
{
    std::vector<Model::ScheduleDayPoint> timeline;
    timeline.reserve(points.size() + 1);
    for (const Model::ScheduleDayPoint &point : points) {
        if (!point.time.isValid()) {
            qWarning() << "Schedule point without a valid time left out of the timeline";
            continue;
        }
        timeline.push_back(point);
        timeline.back().time = toWholeSeconds(point.time);
    }
    // Every operation on the rows relies on ascending times; equal times keep their order.
    std::stable_sort(timeline.begin(), timeline.end(), Model::ScheduleDayPoint::earlier);
    if (timeline.empty() || timeline.front().time != kDayStart) {
        // This filler has no actions, unlike the one remove inserts, which sets power to 0. Giving
        // it actions here would add to a schedule something its sender never put there.
        Model::ScheduleDayPoint first;
        first.time = kDayStart;
        timeline.insert(timeline.begin(), first);
    }
    return timeline;
}

std::vector<Model::ActionBlueprint> SchedulePointsListModel::blueprints() const
{
    return std::vector<Model::ActionBlueprint>(m_blueprints.cbegin(), m_blueprints.cend());
}

// Blueprints are keyed by uid, so the later of two with the same uid stays. The rows are described
// again before the signal, so that its listeners already read the new texts.
void SchedulePointsListModel::setBlueprints(const std::vector<Model::ActionBlueprint> &blueprints)
{
    m_blueprints.clear();
    for (const Model::ActionBlueprint &blueprint : blueprints)
        m_blueprints.insert(blueprint.uid, blueprint);
    describeItemsAnew();
    emit blueprintsChanged();
}

// Null is accepted: device uids then have no name in the descriptions.
void SchedulePointsListModel::setDevicesModel(DevicesListModelBase *model)
{
    m_devicesModel = model;
    describeItemsAnew();
    emit devicesModelChanged();
}

void SchedulePointsListModel::describeItemsAnew()
{
    // Every published blueprint list comes here, whoever changed what: a reset would make
    // each row's delegate anew, and a click on a row as it comes would go nowhere.
    const std::vector<Model::ScheduleDayPoint> points = getPoints();
    // Row numbers match between points and m_items because getPoints makes exactly one point per
    // row, in order. Only text and colour are copied over; time and actions stay untouched.
    for (std::size_t row = 0; row < points.size(); ++row) {
        const Item described = makeItem(points[row]);
        Item &item = m_items[row];
        if (described.actionsDescription == item.actionsDescription && described.color == item.color)
            continue;
        item.actionsDescription = described.actionsDescription;
        item.color = described.color;
        notifyRowChanged(int(row), {ActionsDescriptionRole, ColorRole});
    }
}

std::vector<Model::ScheduleDayPoint> SchedulePointsListModel::getPoints() const
{
    std::vector<Model::ScheduleDayPoint> points;
    points.reserve(m_items.size());
    for (const Item &item : m_items) {
        Model::ScheduleDayPoint point;
        point.time = toWholeSeconds(item.time);
        point.actions = Model::ActionBlueprintInstance::listFromVariant(item.actions);
        points.push_back(std::move(point));
    }
    return points;
}

// Lays a point over the timeline from its start for `duration` seconds. Rows beginning inside that
// span are removed or moved to its end, and a row that encloses the span is split around it. Since
// lengths are only implied by the next row, the span is kept by what begins at its end, not by a
// stored value.
void SchedulePointsListModel::add(int h, int m, int s, int duration, const QVariant &actions)
{
    const QTime start(h, m, s);
    if (!start.isValid()) {
        qWarning() << "Schedule point" << h << m << s << "is no time of day; nothing added";
        return;
    }
    traceRows();
    int seconds = duration;
    QTime end = start.addSecs(seconds);
    qDebug() << "Adding:" << start << "--" << end;
    // addSecs wraps at midnight, so an end that is not after the start means the span left the
    // day, or was 0. A start at 23:30:00 with 3600 seconds gives 00:30:00 and is cut to 1799
    // seconds, ending at 23:59:59.
    if (!(end > start)) {
        seconds = start.secsTo(kDayEnd);
        end = start.addSecs(seconds);
        qDebug() << "Corrected end:" << end;
    }

    Model::ScheduleDayPoint point;
    point.time = start;
    point.actions = Model::ActionBlueprintInstance::listFromVariant(actions);
    const Item added = makeItem(point);

    // A point at 23:59:59 has no span at all; it still replaces one that begins there, so
    // that two rows never share a time.
    const auto covers = [&start, &end](const QTime &time) {
        return time >= start && (time < end || time == start);
    };
    const int count = rowCount();
    int covered = 0;
    while (covered < count && !covers(m_items[std::size_t(covered)].time))
        ++covered;

    int place = 0;
    if (covered < count) {
        // Times ascend, so the rows beginning inside the span are one unbroken run, `covered` to
        // `last`; `after` is the first row at or beyond the end.
        int after = covered + 1;
        while (after < count && m_items[std::size_t(after)].time < end)
            ++after;
        const int last = after - 1;
        qDebug() << "Intersect begin" << m_items[std::size_t(covered)].time << "--"
                 << endOf(covered);
        if (after < count)
            qDebug() << "Intersect end" << m_items[std::size_t(after)].time << "--"
                     << endOf(after);
        qDebug() << "Last intersection" << m_items[std::size_t(last)].time << "--" << endOf(last);
        Item &lastItem = m_items[std::size_t(last)];
        // One row begins exactly with the new point. As the day's last row it goes on after the
        // new one: a sole 00:00 row and a new hour at 00:00 give 00:00 new, 01:00 old. With a row
        // behind it, it is replaced, and the new row runs up to that following row.
        if (last == covered && lastItem.time == start) {
            if (last == count - 1 && end < kDayEnd) {
                qDebug() << "Adjusting beggining as it's the last point and the new point is not "
                            "long enough"
                         << lastItem.time << "->" << end << "(" << end << "<" << kDayEnd << ")";
                lastItem.time = end;
                notifyRowChanged(last,
                                 {HourRole, MinuteRole, SecondRole, TimeRole, DurationRole});
            } else {
                qDebug() << "Removing as beggining is identical to the new point" << lastItem.time
                         << "--" << endOf(last);
                removeItems(last, last);
            }
        } else {
            // The last covered row outlives the span, so its remainder is kept by moving its
            // start. With rows at 08:00, 09:00 and 10:00, a new point at 08:00 for 5400 seconds
            // moves 09:00 to 09:30, then 08:00 is removed and the new row takes its place.
            if (endOf(last) > end) {
                qDebug() << "Adjusting" << lastItem.time << "->" << end;
                lastItem.time = end;
                notifyRowChanged(last,
                                 {HourRole, MinuteRole, SecondRole, TimeRole, DurationRole});
            } else {
                qDebug() << "Removing as the ending is identical to the new point"
                         << lastItem.time << "--" << endOf(last);
                removeItems(last, last);
            }
            // The last row is dealt with before the ones ahead of it: removing from the back
            // leaves the index `covered` and those up to last - 1 valid.
            if (last > covered) {
                qDebug() << "Removing" << m_items[std::size_t(covered)].time << ":"
                         << m_items[std::size_t(last - 1)].time;
                removeItems(covered, last - 1);
            }
        }
        place = covered;
    } else {
        qDebug() << "No intersecting points";
        int previous = -1;
        for (int row = 0; row < count; ++row) {
            if (m_items[std::size_t(row)].time < start)
                previous = row;
        }
        if (previous < 0) {
            qDebug() << "No previous point";
        } else {
            qDebug() << "Previous point:" << m_items[std::size_t(previous)].time << "--"
                     << endOf(previous);
            place = previous + 1;
            // The earlier point goes on after the new one ends.
            if (endOf(previous) > end) {
                // A copy, because the earlier row must keep its own start. With only a 00:00 row,
                // adding 08:00 for an hour first puts the copy at 09:00; the new row then goes in
                // at the same place and pushes the copy behind it, giving 00:00, 08:00, 09:00.
                Item rest = m_items[std::size_t(previous)];
                rest.time = end;
                insertItem(place, rest);
                qDebug() << "Duplicating previous point as:" << end << "--" << endOf(place);
            }
        }
    }
    if (place < rowCount())
        qDebug() << "Inserting at" << m_items[std::size_t(place)].time.toString();
    else
        qDebug() << "Inserting at" << "the end";
    insertItem(place, added);
    notifyDurationsChanged();
}

// Edits a row by removing it and adding it again. A key missing from `obj` keeps the row's present
// hour, minute, second or duration; "actions" has no such fallback, so callers should pass it each
// time. An invalid time is refused before anything is touched.
void SchedulePointsListModel::change(int index, const QVariant &obj)
{
    if (!isRow(index))
        return;
    const Item old = m_items[std::size_t(index)];
    const QVariantMap map = obj.toMap();
    const int h = map.value(QStringLiteral("hour"), old.time.hour()).toInt();
    const int m = map.value(QStringLiteral("minute"), old.time.minute()).toInt();
    const int s = map.value(QStringLiteral("second"), old.time.second()).toInt();
    const QTime newTime(h, m, s);
    if (!newTime.isValid()) {
        qWarning() << "Schedule point" << h << m << s << "is no time of day; row" << index
                   << "left as it is";
        return;
    }
    // Must be read before the row is removed, since a duration is computed from the rows as they
    // stand.
    const int duration = map.value(QStringLiteral("duration"), durationOf(index)).toInt();
    const QVariant actions = map.value(QStringLiteral("actions"));
    traceRows();
    qDebug() << "Point change index:" << index << old.time;

    // If this was the midnight row, a default one is put in its place. Moving 00:00 to 08:00 thus
    // leaves a power 0 point until 08:00; an edit that stays at midnight has `add` replace that
    // default.
    remove(index);

    // The point that followed the edited one begins where the edited one now ends, as long
    // as that keeps it before its own successor on the same day; otherwise `add` covers it.
    int next = 0;
    while (next < rowCount() && !(m_items[std::size_t(next)].time > newTime))
        ++next;
    // True only when the edited point stays between the same neighbours. Row 0 never gets here,
    // because remove leaves a midnight row in front and `next` is then at least 1.
    if (next == index && index < rowCount()) {
        const QTime pushed = newTime.addSecs(duration);
        const QTime limit
                = next + 1 < rowCount() ? m_items[std::size_t(next + 1)].time : kDayEnd;
        // With rows 00:00, 08:00, 10:00, 12:00, shortening 08:00 to one hour moves 10:00 to 09:00,
        // so `add` finds the gap already fitting and makes no copy of the 00:00 row. The first
        // test rejects a zero duration and one that wraps past midnight.
        if (pushed > newTime && pushed < limit) {
            qDebug() << "Adjusting next point" << m_items[std::size_t(next)].time << "-->"
                     << pushed;
            m_items[std::size_t(next)].time = pushed;
            notifyRowChanged(next, {TimeRole, HourRole, MinuteRole, SecondRole, DurationRole});
        }
    }

    add(h, m, s, duration, actions);

    if (m_items.empty() || m_items.front().time > kDayStart) {
        const int untilFirst = kDayStart.secsTo(m_items.empty() ? kDayEnd : m_items.front().time);
        add(0, 0, 0, untilFirst, QVariantList{defaultMidnightAction().toVariant()});
    }
}

// The row before the removed one lasts longer by itself, as its end is the next row's start. Only
// the midnight row has nothing before it: a default point takes its place and runs up to the next
// row, or through the whole day when no row is left.
void SchedulePointsListModel::remove(int index)
{
    if (!isRow(index))
        return;
    qDebug() << "Removing index" << index << m_items[std::size_t(index)].time << "--"
             << endOf(index);
    removeItems(index, index);
    if (!m_items.empty() && m_items.front().time == kDayStart) {
        notifyDurationsChanged();
        return;
    }
    Model::ScheduleDayPoint point;
    point.time = kDayStart;
    point.actions.push_back(defaultMidnightAction());
    insertItem(0, makeItem(point));
    qDebug() << "Empty schedule or the first point is not at midnight, inserting default "
                "midnight point"
             << m_items.front().time << endOf(0);
    notifyDurationsChanged();
}

// Times belong to the places and actions to the rows: 08:00 A and 10:00 B become 08:00 B and 10:00
// A, so the order of times holds.
void SchedulePointsListModel::swap(int from, int to)
{
    if (from == to || !isRow(from) || !isRow(to))
        return;
    const auto exchange = [this, from, to] {
        Item &first = m_items[std::size_t(from)];
        Item &second = m_items[std::size_t(to)];
        std::swap(first, second);
        // Swapping the times back leaves each place with the time it had.
        std::swap(first.time, second.time);
    };
    if (std::abs(from - to) == 1) {
        // Qt wants the row before which the moved one lands, counted before the move. Going down
        // by one that is to + 1; passing `to` would describe no move at all, which beginMoveRows
        // refuses.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        exchange();
        endMoveRows();
        notifyDurationsChanged();
        // The move carried each view's row along with the time it displayed, while the times
        // stayed in place, so they have to be read again.
        emit dataChanged(index(0), index(rowCount() - 1),
                         {HourRole, MinuteRole, SecondRole, TimeRole});
        return;
    }
    // Moving one row past others would shift the rows between: the two rows only trade
    // their actions.
    exchange();
    const QList<int> roles{ActionsRole, ActionsDescriptionRole, ColorRole};
    notifyRowChanged(from, roles);
    notifyRowChanged(to, roles);
}

void SchedulePointsListModel::copyToClipboard(int index) const
{
    if (!isRow(index))
        return;
    QGuiApplication::clipboard()->setText(clipboardText(index), QClipboard::Clipboard);
}

// Finds a row that begins exactly then, not the one in force: with a row at 08:00, asking for
// 08:30 gives -1. An invalid time gives -1 as well.
int SchedulePointsListModel::rowAt(int h, int m, int s) const
{
    const QTime time(h, m, s);
    for (int row = 0; time.isValid() && row < rowCount(); ++row) {
        if (m_items[std::size_t(row)].time == time)
            return row;
    }
    return -1;
}

// Both sides are converted from variants, so the row's kept actions and those passed in are
// compared in the same form.
bool SchedulePointsListModel::runs(int index, const QVariant &actions) const
{
    return isRow(index)
            && Model::sameInstances(
                    Model::ActionBlueprintInstance::listFromVariant(m_items[std::size_t(index)].actions),
                    Model::ActionBlueprintInstance::listFromVariant(actions));
}

// The time keys are plural here, while `change` reads "hour", "minute" and "second". Passed to
// `change` unaltered, this object would leave the row's time as it was.
QString SchedulePointsListModel::clipboardText(int index) const
{
    if (!isRow(index))
        return {};
    const Item &item = m_items[std::size_t(index)];
    return BlueprintClipboard::writeObject(QVariantMap{
            {QStringLiteral("actions"), item.actions},
            {QStringLiteral("hours"), item.time.hour()},
            {QStringLiteral("meta_info"),
             QStringLiteral("%1, version %2")
                     .arg(clipboardMarker(), Model::programVersion().toString())},
            {QStringLiteral("minutes"), item.time.minute()},
            {QStringLiteral("seconds"), item.time.second()},
    });
}

QString SchedulePointsListModel::clipboardMarker()
{
    return QStringLiteral("TarvikDured schedule point data");
}

// Refers to a standard blueprint by uid. While that blueprint is not among those set,
// describeAction gives the row an empty text and a light grey.
Model::ActionBlueprintInstance SchedulePointsListModel::defaultMidnightAction()
{
    return Model::ActionBlueprintInstance(
            Model::standardBlueprintUid2(),
            {Model::ExposedPropertyValue(QUuid(), QStringLiteral("power"),
                                         Model::TypedValue::fromInteger(0), std::nullopt)},
            QSet<QUuid>());
}

// `row` must be a valid row; the last one has no successor and ends with the day.
QTime SchedulePointsListModel::endOf(int row) const
{
    return row + 1 < rowCount() ? m_items[std::size_t(row + 1)].time : kDayEnd;
}

// Rows at 00:00 and 06:00 last 21600 and 64799 seconds.
int SchedulePointsListModel::durationOf(int row) const
{
    return int(m_items[std::size_t(row)].time.secsTo(endOf(row)));
}

// Several actions have their texts joined with a blank line between them, and the colour of a
// single action gives way to a blue that darkens with their number: factor 120 for two, 130 for
// three.
SchedulePointsListModel::Item
SchedulePointsListModel::makeItem(const Model::ScheduleDayPoint &point) const
{
    Item item;
    item.time = point.time;
    item.actions = Model::ActionBlueprintInstance::listToVariant(point.actions);
    if (point.actions.empty()) {
        item.color = kNoActionsColor;
        return item;
    }
    QStringList texts;
    for (const Model::ActionBlueprintInstance &action : point.actions) {
        auto [text, color] = describeAction(action);
        texts << text;
        item.color = color;
    }
    item.actionsDescription = texts.join(QStringLiteral("\n\n"));
    const int count = int(point.actions.size());
    if (count > 1)
        item.color = colorTheme().blue().darker(100 + 10 * count);
    return item;
}

std::pair<QString, QColor>
SchedulePointsListModel::describeAction(const Model::ActionBlueprintInstance &action) const
{
    const auto found = m_blueprints.constFind(action.blueprint);
    if (found == m_blueprints.cend())
        return {QString(), colorTheme().grey().lighter(150)};
    const Model::ActionBlueprint &blueprint = found.value();
    const std::vector<Model::ExposedPropertyValue> exposed = blueprint.exposedProperties();
    // Only a starting value. In the loop an entity property turns it blue and "power" gives the
    // brightness colour, and when several such properties have values, the last one decides.
    QColor color = exposed.size() <= 1 ? kNoActionsColor : colorTheme().blue();
    const QHash<QUuid, QString> names = entityNames();
    const QString unknown = tr("<Отсутствует>");
    QStringList lines{blueprint.name};
    for (const Model::ExposedPropertyValue &property : exposed) {
        const QString key = property.key();
        // A property the action holds no value for is left out, so it gets no line and has no say
        // in the colour.
        const std::optional<Model::ExposedPropertyValue> value = action.propertyValue(key);
        if (!value)
            continue;
        const std::optional<Model::NodePropertyInstance> node
                = blueprint.propertyByGlobalName(key);
        const QString text = value->value.toDisplayString(
                node ? node->valueLimits : Model::ValueLimits(), &names, unknown);
        if (property.value.type == Model::TypedValue::Entity)
            color = colorTheme().blue();
        else if (key == QLatin1String("power"))
            color = colorTheme().brightnessToColor(int(value->value.toInteger()));
        lines << QStringLiteral("%1 = %2").arg(node ? node->userDescription
                                                    : QStringLiteral("Error"),
                                               text);
    }
    return {lines.join(QStringLiteral("\n    ")), color};
}

// Later inserts replace earlier ones with the same uid, so the order of the sources decides which
// name wins. The names are read at the moment of describing; a row keeps its finished text until
// it is described again.
QHash<QUuid, QString> SchedulePointsListModel::entityNames() const
{
    QHash<QUuid, QString> names;
    if (m_devicesModel) {
        for (const DevicesListModelBase::Item &device : m_devicesModel->devices())
            names.insert(device.descriptor.uid, device.prettyString);
    }
    if (const AbstractBackendCommunicator *communicator = ClientContext::communicator()) {
        const BackendDataCache &cache = communicator->cache();
        for (const Model::Button &button : cache.buttons())
            names.insert(button.uid, button.name);
        for (const Model::Indicator &indicator : cache.indicators())
            names.insert(indicator.uid, indicator.label);
        names.insert(PlanItems::zoneTitles(cache.zones(), cache.shopParts()));
        for (const Model::ShopPart &part : cache.shopParts())
            names.insert(part.uid, part.name);
    }
    return names;
}

// Takes the points as they come, so they must already have passed through timelineOf. Views drop
// their delegates on a reset, which is why assignPoints avoids it for an unchanged timeline.
void SchedulePointsListModel::resetItems(const std::vector<Model::ScheduleDayPoint> &points)
{
    beginResetModel();
    m_items.clear();
    m_items.reserve(points.size());
    for (const Model::ScheduleDayPoint &point : points)
        m_items.push_back(makeItem(point));
    endResetModel();
}

void SchedulePointsListModel::notifyDurationsChanged()
{
    // With no rows the range would be made of invalid indexes.
    if (m_items.empty())
        return;
    emit dataChanged(index(0), index(rowCount() - 1), {DurationRole});
}

void SchedulePointsListModel::notifyRowChanged(int row, const QList<int> &roles)
{
    emit dataChanged(index(row), index(row), roles);
}

// The caller picks a row that keeps the times ascending, and then reports the changed durations
// itself; the same goes for removeItems.
void SchedulePointsListModel::insertItem(int row, const Item &item)
{
    beginInsertRows({}, row, row);
    m_items.insert(m_items.begin() + row, item);
    endInsertRows();
}

// `last` is included, as Qt's remove call expects, whereas erase takes an end past it, hence the +
// 1.
void SchedulePointsListModel::removeItems(int first, int last)
{
    beginRemoveRows({}, first, last);
    m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
    endRemoveRows();
}

void SchedulePointsListModel::traceRows() const
{
    qDebug() << "Points:" << rowCount();
    for (const Item &item : m_items)
        qDebug() << item.time;
    qDebug() << "----";
}
