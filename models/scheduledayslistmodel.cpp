/*
 * Mirrors the server's schedule days as rows and sends each change back as a request. Edits work
 * on a copy of a row's day and leave the rows alone; the published list returns through
 * onSchedulesUpdated, which merges it by uid and announces, for the rows kept, just the roles that
 * differ. Each row holds ready-made forms of the uid, weekdays and zones beside the day itself, so
 * both have to come from the same publication. The clipboard methods carry one day as marked text
 * and paste it as a new day.
 */
#include "models/scheduledayslistmodel.h"

#include "conversion/programversion.h"
#include "conversion/standardblueprints.h"
#include "models/blueprintclipboard.h"
#include "models/saveanswer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>

namespace {

// Duplicates collapse and the order is lost. QUuid::fromString gives the null uid for a text it
// cannot parse, so all such texts end up as one null entry.
QSet<QUuid> uidSet(const QStringList &texts)
{
    QSet<QUuid> result;
    for (const QString &text : texts)
        result.insert(QUuid::fromString(text));
    return result;
}

// Calls a JavaScript function without arguments; anything else is ignored.
AbstractBackendCommunicator::CompletionCallback jsCompletion(QJSValue callback)
{
    if (!callback.isCallable())
        return {};
    return [callback] { SaveAnswer::callScript(callback); };
}

} // namespace

// Works out the forms that data() and changedRoles() read, once per publication. Inside the
// constructor `day` means the parameter, not the member of the same name. An item is rebuilt
// rather than patched when its day changes, or these forms would go stale.
ScheduleDaysListModel::Item::Item(const Model::ScheduleDay &day)
    : day(day)
    , uid(day.uid.toString(QUuid::WithBraces))
    , name(day.name)
    , days(day.daysOfWeek.cbegin(), day.daysOfWeek.cend())
{
    // The weekdays come from a set as well; unsorted, two equal sets could list differently and
    // changedRoles() would report a change that is none.
    std::sort(days.begin(), days.end());
    for (const QUuid &zone : day.zones)
        zones << zone.toString(QUuid::WithBraces);
    // A set's order follows its history, not its content: the same zones must read the same.
    std::sort(zones.begin(), zones.end());
}

ScheduleDaysListModel::ScheduleDaysListModel(AbstractBackendCommunicator *communicator,
                                             QObject *parent)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
{
    Model::registerScheduleMetaTypes();
    qRegisterMetaType<QList<int>>();
    connect(communicator, &AbstractBackendCommunicator::schedulesReceived, this,
            &ScheduleDaysListModel::onSchedulesUpdated);
}

ScheduleDaysListModel::~ScheduleDaysListModel() = default;

int ScheduleDaysListModel::rowCount(const QModelIndex &) const
{
    return int(m_items.size());
}

QVariant ScheduleDaysListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0
        || index.row() >= rowCount())
        return {};
    const Item &item = m_items[std::size_t(index.row())];
    switch (role) {
    case UidRole:
        return item.uid;
    case NameRole:
        return item.name;
    case PointsRole:
        return QVariant::fromValue(item.day.points);
    case DaysRole:
        return QVariant::fromValue(item.days);
    case ZonesRole:
        return item.zones;
    default:
        return {};
    }
}

// Sends the whole day with one field replaced. True means that the request went out, not that the
// row changed: the new value shows, with its dataChanged, once the server publishes the list.
bool ScheduleDaysListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return false;
    Model::ScheduleDay day = m_items[std::size_t(index.row())].day;
    switch (role) {
    case UidRole:
        // The uid is the key by which the merge and the requests recognise a day, so it cannot be
        // edited.
        return false;
    case NameRole:
        day.name = value.toString();
        break;
    case PointsRole:
        day.points = value.value<std::vector<Model::ScheduleDayPoint>>();
        break;
    case DaysRole: {
        const QList<int> days = value.value<QList<int>>();
        day.daysOfWeek = QSet<int>(days.cbegin(), days.cend());
        break;
    }
    case ZonesRole:
        day.zones = uidSet(value.toStringList());
        break;
    default:
        break;
    }
    m_communicator->changeDays({day});
    return true;
}

Qt::ItemFlags ScheduleDaysListModel::flags(const QModelIndex &index) const
{
    // The root of a list has no flags in Qt's contract, which proxies and views rely on.
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable views offer no editor of their own; setData still works when called
    // directly.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> ScheduleDaysListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {UidRole, "uid"},       {NameRole, "name"},   {PointsRole, "points"},
            {DaysRole, "days"},     {ZonesRole, "zones"},
    };
    return roles;
}

void ScheduleDaysListModel::onSchedulesUpdated(const std::vector<Model::ScheduleDay> &schedules)
{
    std::vector<Item> received;
    received.reserve(schedules.size());
    for (const Model::ScheduleDay &day : schedules)
        received.emplace_back(day);
    // Every station's save publishes the whole list: a row is announced only with the roles
    // whose values it changed, or a day being edited would be read anew from an unchanged row.
    const std::vector<Item> before = m_items;
    // Merges `received` into m_items in place. The copy taken above is needed because m_items
    // already holds the new values when rowsChanged runs.
    DiffTransform<std::vector, Item> transform(
            m_items, std::move(received), [](const Item &item) { return item.day.uid; }, this);
    // Captures locals by reference, which is valid because apply() runs before this method
    // returns.
    transform.rowsChanged = [this, &before, &transform](const Range &range) {
        // The rows kept are the earlier rows whose uids the list still has, in their order.
        std::vector<const Item *> kept;
        kept.reserve(before.size());
        for (const Item &item : before) {
            // With rows A, B, C before and A, C, D received, `kept` is A, C, which pairs with rows
            // 0 and 1 at the time of the call.
            if (transform.newItemsByUid.contains(item.day.uid))
                kept.push_back(&item);
        }
        announceChanges(range, kept);
    };
    transform.apply();
    // Sent after every publication, also when the number of days is the same.
    emit countChanged();
}

// The uid is not compared, since the two items were paired by it. Weekdays and zones are compared
// in their sorted forms, so a different set order alone is no change.
QList<int> ScheduleDaysListModel::changedRoles(const Item &before, const Item &after)
{
    QList<int> roles;
    if (before.name != after.name)
        roles << NameRole;
    if (before.day.points != after.day.points)
        roles << PointsRole;
    if (before.days != after.days)
        roles << DaysRole;
    if (before.zones != after.zones)
        roles << ZonesRole;
    return roles;
}

// Walks the rows in runs with equal changed roles. If rows 0 and 1 changed their name, row 2
// nothing and row 3 its weekdays, two signals go out: rows 0 to 1 with NameRole and row 3 with
// DaysRole.
void ScheduleDaysListModel::announceChanges(const Range &range,
                                            const std::vector<const Item *> &before)
{
    // The merge changes every row it keeps, and only those: one earlier row for each.
    Q_ASSERT(range.first == 0 && std::size_t(range.count) == before.size());
    // Neighbouring rows with the same roles changed share one notification.
    int first = -1;
    QList<int> firstRoles;
    const auto flush = [this, &first, &firstRoles](int end) {
        // A run without changes must stay silent: Qt takes dataChanged with an empty role list to
        // mean that every role changed.
        if (first >= 0 && !firstRoles.isEmpty())
            emit dataChanged(index(first, 0), index(end - 1, 0), firstRoles);
        first = -1;
    };
    const int end = range.first + range.count;
    for (int row = range.first; row < end; ++row) {
        const std::size_t at = std::size_t(row);
        const QList<int> roles = changedRoles(*before[at], m_items[at]);
        // `first` is -1 at the first row, so that row opens a run even if its roles are empty,
        // like the initial firstRoles.
        if (first >= 0 && roles == firstRoles)
            continue;
        flush(row);
        first = row;
        firstRoles = roles;
    }
    // The last run has no following row to close it.
    flush(end);
}

void ScheduleDaysListModel::addDay(QJSValue callback)
{
    const QString base = tr("Расписание");
    const auto taken = [this](const QString &name) {
        return std::any_of(m_items.cbegin(), m_items.cend(),
                           [&name](const Item &item) { return item.name == name; });
    };
    // The plain name is tried first, then numbers from 01: with the plain name and 01 taken, the
    // new day gets 02. The number is padded to two digits and simply grows wider from 100. Only
    // names in the current rows are considered.
    QString name = base;
    for (int number = 1; taken(name); ++number)
        name = QStringLiteral("%1 %2").arg(base).arg(number, 2, 10, QLatin1Char('0'));

    Model::ScheduleDay day;
    day.name = name;
    // The new day gets one point at 00:00 with a single action, which gives the property named
    // power the integer 0. Weekdays and zones are not set here.
    Model::ScheduleDayPoint point;
    point.time = QTime(0, 0, 0);
    point.actions.emplace_back(
            Model::standardBlueprintUid2(),
            std::vector<Model::ExposedPropertyValue>{Model::ExposedPropertyValue(
                    QStringLiteral("power"), Model::TypedValue::fromInteger(0), std::nullopt)},
            QSet<QUuid>());
    day.points.push_back(point);
    // The uid comes with the reply, before the server's new list may have arrived.
    m_communicator->addDays({day}, immediateUidCallback(std::move(callback)));
}

// False means that no row has this uid; nothing is sent then and neither function is called. After
// true, the server's answer decides which of the two functions runs.
bool ScheduleDaysListModel::changeDay(const QString &uid, const QString &name,
                                      const std::vector<Model::ScheduleDayPoint> &points,
                                      const QList<int> &days, const QStringList &zones,
                                      QJSValue callback, QJSValue refused)
{
    const QUuid wanted = QUuid::fromString(uid);
    const auto row = std::find_if(m_items.cbegin(), m_items.cend(),
                                  [&wanted](const Item &item) { return item.day.uid == wanted; });
    if (row == m_items.cend())
        return false;
    // Starts from the row's day, so whatever the parameters do not cover goes back to the server
    // as it came.
    Model::ScheduleDay day = row->day;
    day.name = name;
    day.points = points;
    day.daysOfWeek = QSet<int>(days.cbegin(), days.cend());
    day.zones = uidSet(zones);
    // One callable function is enough to ask for the answer; callScript ignores the other. With
    // neither, an empty callback is passed.
    const bool told = callback.isCallable() || refused.isCallable();
    m_communicator->changeDays(
            {day}, !told ? AbstractBackendCommunicator::ErrorsCallback()
                         : SaveAnswer::told(*m_communicator,
                                            [callback, refused](const QString &refusal) {
                                                if (refusal.isEmpty())
                                                    SaveAnswer::callScript(callback);
                                                else
                                                    SaveAnswer::callScript(refused, {refusal});
                                            }));
    return true;
}

void ScheduleDaysListModel::removeDay(const QString &uid, QJSValue callback)
{
    // Only the uid is filled in to name the day. It is not looked up in the rows, so the request
    // goes out even for a day that is not listed.
    Model::ScheduleDay day;
    day.uid = QUuid::fromString(uid);
    m_communicator->removeDays({day}, jsCompletion(std::move(callback)));
}

// Names the other days that hold the zone on at least one of the weekdays given. For weekdays 1
// and 2, a day with 2 and 3 is named and one with 3 and 4 is not.
QStringList ScheduleDaysListModel::usedBy(const QString &zoneUid, const QString &dayUid,
                                          const QList<int> &days) const
{
    const QUuid zone = QUuid::fromString(zoneUid);
    const QUuid edited = QUuid::fromString(dayUid);
    const QSet<int> wanted(days.cbegin(), days.cend());
    QStringList names;
    for (const Item &item : m_items) {
        // The day being edited is passed over, as it would otherwise clash with itself.
        if (item.day.uid == edited || !item.day.zones.contains(zone))
            continue;
        if (item.day.daysOfWeek.intersects(wanted))
            names << item.name;
    }
    return names;
}

// Afterwards the zones belong to exactly the schedules named. If a zone is on A and B, and B and C
// are chosen, A is sent without it, B and C with it, and a day D that never had it is not sent.
bool ScheduleDaysListModel::quickSetSchedule(const QStringList &zones,
                                             const QStringList &schedules, QJSValue answer)
{
    std::vector<Model::ScheduleDay> changed;
    for (const Item &item : m_items) {
        Model::ScheduleDay day = item.day;
        bool removed = false;
        if (!day.zones.isEmpty()) {
            // remove() stands to the left of || so that it runs for every zone; the other way
            // round, the first hit would short-circuit the rest and leave those zones in place.
            for (const QString &zone : zones)
                removed = day.zones.remove(QUuid::fromString(zone)) || removed;
        }
        // Compared as text, so the schedules must come in the braced form that UidRole hands out.
        // The zones are parsed and carry no such demand.
        if (schedules.contains(item.uid)) {
            for (const QString &zone : zones)
                day.zones.insert(QUuid::fromString(zone));
            // A chosen day is sent even if it already had all the zones.
            changed.push_back(day);
        } else if (removed) {
            changed.push_back(day);
        }
    }
    // All the days go in one request, so `answer` hears one result for the whole change. The list
    // may be empty. The value returned says nothing of the outcome.
    m_communicator->changeDays(changed, SaveAnswer::toScript(*m_communicator, std::move(answer)));
    return true;
}

// Collects the union: a day holding any one of the zones is listed, once, even if it lacks the
// others. Sorting gives equal results the same order, which a hash set does not promise.
QStringList ScheduleDaysListModel::commonScheduleForZones(const QStringList &zones) const
{
    QSet<QString> uids;
    for (const QString &zone : zones) {
        const QUuid uid = QUuid::fromString(zone);
        for (const Item &item : m_items) {
            if (item.day.zones.contains(uid))
                uids.insert(item.uid);
        }
    }
    QStringList result(uids.cbegin(), uids.cend());
    std::sort(result.begin(), result.end());
    return result;
}

// Written by clipboardText() and looked for by dayFromClipboardText(); the two have to agree, so a
// new wording also affects texts copied earlier.
QString ScheduleDaysListModel::clipboardMarker()
{
    return QStringLiteral("TarvikDured schedule data");
}

QString ScheduleDaysListModel::clipboardText(const Model::ScheduleDay &day)
{
    QVariantMap object = Model::ScheduleDay::toVariant(day).toMap();
    // Placed among the day's own keys; insert() replaces, so a field of the day under this name
    // would be lost.
    object.insert(QStringLiteral("meta_info"),
                  QStringLiteral("%1, version %2")
                          .arg(clipboardMarker(), Model::programVersion().toString()));
    return BlueprintClipboard::writeObject(object);
}

std::optional<Model::ScheduleDay> ScheduleDaysListModel::dayFromClipboardText(const QString &text)
{
    const std::optional<QVariantMap> object
            = BlueprintClipboard::readMarkedObject(text, clipboardMarker());
    if (!object)
        return std::nullopt;
    return Model::ScheduleDay::fromVariant(*object);
}

// Compares texts without parsing them: `uid` has to be in the braced form of UidRole, and any
// other leaves the clipboard as it was.
void ScheduleDaysListModel::copyToClipboard(const QString &uid) const
{
    const auto row = std::find_if(m_items.cbegin(), m_items.cend(),
                                  [&uid](const Item &item) { return item.uid == uid; });
    if (row == m_items.cend())
        return;
    QGuiApplication::clipboard()->setText(clipboardText(row->day), QClipboard::Clipboard);
}

void ScheduleDaysListModel::addFromClipboard(QJSValue callback) const
{
    // A text with the marker that is not a day's JSON object is no day: pasting it would
    // add an empty day under a name of its own.
    std::optional<Model::ScheduleDay> day
            = dayFromClipboardText(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
    // With no day in the clipboard nothing is sent, and the callback is not called.
    if (!day)
        return;
    // The copied uid names the original day; it is cleared so that the paste is sent as a day of
    // its own.
    day->uid = QUuid();
    day->name = day->name + QLatin1Char(' ') + tr("Копия");
    // The row is not added here, which is how the method can be const: it appears with the
    // server's next list.
    m_communicator->addDays({*day}, immediateUidCallback(std::move(callback)));
}
