// The day schedules of the connected server, for QML (context property "schedulesListModel"):
// one row per day, merged by uid from each list the server publishes; a row is announced only
// when its day changed, with the roles that did. Every edit, the
// clipboard paste included, is only sent: the rows change with the server's next list.
// GUI thread.
#pragma once

#include "model/scheduleday.h"
#include "models/uidkeyabstractlistmodel.h"

#include <QJSValue>
#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

class ScheduleDaysListModel : public UidKeyAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        NameRole,
        PointsRole,
        DaysRole,
        ZonesRole,
    };
    Q_ENUM(Roles)

    struct Item
    {
        explicit Item(const Model::ScheduleDay &day);

        Model::ScheduleDay day;
        QString uid;
        QString name;
        QList<int> days; // ascending
        QStringList zones;
    };

    // The communicator must outlive the model.
    explicit ScheduleDaysListModel(AbstractBackendCommunicator *communicator,
                                   QObject *parent = nullptr);
    ~ScheduleDaysListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Sends the row's day with the role's new value; the row itself stays as it is.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Item> &items() const { return m_items; }

    // The marker a clipboard text must hold to be pasted as a day.
    static QString clipboardMarker();

signals:
    void countChanged();

public slots:
    void onSchedulesUpdated(const std::vector<Model::ScheduleDay> &schedules);

public:
    // Sends a new day under the first free default name, with one point at midnight that
    // sets power 0; a function `callback` receives the array of the uid texts the server
    // reports.
    Q_INVOKABLE void addDay(QJSValue callback);
    // Sends the row's day (uid in any form) with everything but its uid replaced; nothing,
    // and false, when no row has the uid. A function `callback` is called, without arguments,
    // once the server has stored the day, a function `refused` with the reason once the change
    // was not kept: refused, not answered, not sent (SaveAnswer::refusal).
    Q_INVOKABLE bool changeDay(const QString &uid, const QString &name,
                               const std::vector<Model::ScheduleDayPoint> &points,
                               const QList<int> &days, const QStringList &zones,
                               QJSValue callback = QJSValue(), QJSValue refused = QJSValue());
    // Sends the removal of the uid, also of one no row has; `callback` as for changeDay,
    // once the server has removed it.
    Q_INVOKABLE void removeDay(const QString &uid, QJSValue callback = QJSValue());
    // Names of the other days that hold the zone on any of the week days.
    Q_INVOKABLE QStringList usedBy(const QString &zoneUid, const QString &dayUid,
                                   const QList<int> &days) const;
    // Puts the day of the row whose "uid" text is exactly `uid` on the clipboard.
    Q_INVOKABLE void copyToClipboard(const QString &uid) const;
    // Sends the day on the clipboard as a new day named "<name> Копия" with its points, week
    // days and zones (the editor warns of a zone that two days of one week day share); a
    // text without the marker, or one that is no JSON object, sends nothing.
    Q_INVOKABLE void addFromClipboard(QJSValue callback) const;
    // Makes the zones belong to exactly the schedules named by their "uid" texts, in one
    // change request (sent also when nothing changes). A function `answer` hears the
    // server's answer as a form does (SaveAnswer::toScript); true: the change went, and so
    // will be answered.
    Q_INVOKABLE bool quickSetSchedule(const QStringList &zones, const QStringList &schedules,
                                      QJSValue answer = QJSValue());
    // "uid" texts of every schedule holding any of the zones, ascending.
    Q_INVOKABLE QStringList commonScheduleForZones(const QStringList &zones) const;

    // The clipboard text of a day, and the day a clipboard text holds (none when it lacks
    // the marker or is not one JSON object).
    static QString clipboardText(const Model::ScheduleDay &day);
    static std::optional<Model::ScheduleDay> dayFromClipboardText(const QString &text);

private:
    // The roles whose values differ between the two items of one uid, ascending.
    static QList<int> changedRoles(const Item &before, const Item &after);
    // Tells the views of the rows in `range` that changed from `before` (the same rows ahead
    // of the merge), with the roles that changed.
    void announceChanges(const Range &range, const std::vector<const Item *> &before);

    AbstractBackendCommunicator *m_communicator = nullptr;
    std::vector<Item> m_items;
};
