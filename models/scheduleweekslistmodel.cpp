/*
 * Turns the weeks of a project document into list rows. `update` stores the whole document beside
 * the list of weeks, because a week holds only references to its days, which `daysOf` looks up in
 * the stored document each time the days role is read. Both copies must therefore come from the
 * same `update`.
 */
#include "models/scheduleweekslistmodel.h"

ScheduleWeeksListModel::ScheduleWeeksListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

ScheduleWeeksListModel::~ScheduleWeeksListModel() = default;

void ScheduleWeeksListModel::update(const Model::Shop &shop)
{
    m_shop = shop;
    QList<Model::ScheduleWeek> weeks;
    weeks.reserve(shop.scheduleWeeks.size());
    for (const Model::ScheduleWeek &week : shop.scheduleWeeks)
        weeks.append(week);

    // Only the difference in size is announced as inserted or removed rows: going from 3 weeks to
    // 5 inserts rows 3 to 4, from 5 to 3 removes them. The new list moves in between begin and
    // end, where views expect the row count to change.
    const int previous = int(m_weeks.size());
    const int count = int(weeks.size());
    if (count > previous) {
        beginInsertRows({}, previous, count - 1);
        m_weeks = std::move(weeks);
        endInsertRows();
    } else if (count < previous) {
        beginRemoveRows({}, count, previous - 1);
        m_weeks = std::move(weeks);
        endRemoveRows();
    } else {
        m_weeks = std::move(weeks);
    }
    // An empty list has no valid index to announce. The empty role list means that any role may
    // have changed.
    if (count > 0)
        emit dataChanged(index(0), index(count - 1), {});
}

int ScheduleWeeksListModel::indexForUid(const QString &uid) const
{
    if (uid.isNull())
        return -1;
    const QUuid wanted = QUuid::fromString(uid);
    for (int row = 0; row < m_weeks.size(); ++row) {
        if (m_weeks[row].uid == wanted)
            return row;
    }
    return -1;
}

QString ScheduleWeeksListModel::uidForIndex(int index) const
{
    if (index < 0 || index >= m_weeks.size())
        return {};
    return m_weeks[index].uid.toString(QUuid::WithBraces);
}

int ScheduleWeeksListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_weeks.size());
}

QVariant ScheduleWeeksListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() < 0
        || index.row() >= m_weeks.size())
        return {};
    const Model::ScheduleWeek &week = m_weeks[index.row()];
    switch (role) {
    case DaysRole:
        return daysOf(week);
    case NameRole:
        return week.name;
    case UidRole:
        return week.uid.toString(QUuid::WithBraces);
    default:
        return {};
    }
}

Qt::ItemFlags ScheduleWeeksListModel::flags(const QModelIndex &index) const
{
    // The root of a list has no flags in Qt's contract, which proxies and views rely on.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> ScheduleWeeksListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {DaysRole, "days"},
            {NameRole, "name"},
            {UidRole, "uid"},
    };
    return roles;
}

QVariantList ScheduleWeeksListModel::daysOf(const Model::ScheduleWeek &week) const
{
    QVariantList days;
    days.reserve(7);
    for (int number = 0; number < 7; ++number) {
        Model::ScheduleDay day;
        // A weekday without an assignment gives a default-constructed day, as does an assigned key
        // the document's table lacks, so there are always seven entries and the position is the
        // weekday number.
        const auto assigned = week.days.constFind(number);
        if (assigned != week.days.cend())
            day = m_shop.scheduleDays.value(assigned.value());
        days.append(Model::ScheduleDay::toVariant(day));
    }
    return days;
}
