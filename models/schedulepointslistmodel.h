// The timeline of one day schedule while the schedule editor works on it (QML type
// "SchedulePointsListModel" 1.0): rows ascending by time from 00:00:00, each point lasting
// until the next begins and the last until 23:59:59, with a description and a colour of
// its actions in the client's theme. A working copy: it never talks to the server; the editor saves `points`.
// GUI thread.
#pragma once

#include "model/actionblueprint.h"
#include "model/scheduleday.h"
#include "models/colortheme.h"
#include "models/deviceslistmodelbase.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include <utility>
#include <vector>

class SchedulePointsListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(std::vector<Model::ScheduleDayPoint> points READ getPoints WRITE assignPoints
                       NOTIFY pointsChanged)
    Q_PROPERTY(std::vector<Model::ActionBlueprint> blueprints READ blueprints WRITE
                       setBlueprints NOTIFY blueprintsChanged)
    Q_PROPERTY(DevicesListModelBase *devicesModel READ devicesModel WRITE setDevicesModel NOTIFY
                       devicesModelChanged)

public:
    enum Roles {
        HourRole = Qt::UserRole + 1,
        MinuteRole,
        SecondRole,
        TimeRole,
        DurationRole,
        ActionsRole,
        ActionsDescriptionRole,
        ColorRole,
    };
    Q_ENUM(Roles)

    struct Item
    {
        QTime time;
        QVariant actions; // the variant list of the point's actions
        QString actionsDescription;
        QColor color;
    };

    // Starts with the shell's devices model, when it has one.
    explicit SchedulePointsListModel(QObject *parent = nullptr);
    ~SchedulePointsListModel() override;

    // Makes "SchedulePointsListModel" creatable in QML; once per process.
    static void registerQmlType();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Sorted by time, the order of equal times kept; a point at 00:00:00 without actions
    // is put in front when the first one is later. Points without a valid time are left
    // out, as they have no place on the timeline.
    void assignPoints(const std::vector<Model::ScheduleDayPoint> &points);
    std::vector<Model::ActionBlueprint> blueprints() const;
    void setBlueprints(const std::vector<Model::ActionBlueprint> &blueprints);
    DevicesListModelBase *devicesModel() const { return m_devicesModel; }
    // Not owned and not watched: the devices model must outlive this model.
    void setDevicesModel(DevicesListModelBase *model);

    Q_INVOKABLE std::vector<Model::ScheduleDayPoint> getPoints() const;
    // Whether the two lists lay out the same timeline once taken in as `points` takes them,
    // each point's actions as a row keeps them.
    Q_INVOKABLE bool sameTimeline(const std::vector<Model::ScheduleDayPoint> &a,
                                  const std::vector<Model::ScheduleDayPoint> &b) const;
    // A point at h:m:s lasting `duration` seconds (to 23:59:59 when it would not end later
    // the same day): points beginning inside its span are removed or the last of them
    // pushed to its end, and a point begun earlier that lasts beyond it goes on after it.
    Q_INVOKABLE void add(int h, int m, int s, int duration, const QVariant &actions);
    // The row's point replaced by the map's "hour", "minute", "second" (the row's own by
    // default), "duration" (the row's) and "actions" (none when missing).
    Q_INVOKABLE void change(int index, const QVariant &obj);
    // The span goes to the point before; a timeline left without a point at midnight gets
    // a set-power 0 point there.
    Q_INVOKABLE void remove(int index);
    // The two points trade actions; the times stay where they are.
    Q_INVOKABLE void swap(int from, int to);
    // The row as a point clipboard text.
    Q_INVOKABLE void copyToClipboard(int index) const;
    // The row of the point that begins at h:m:s, -1 when none does: no two points begin at
    // one time, so the time names a point wherever the rows stand, where an index names one
    // only until the timeline is taken in anew (another station's may put points before it).
    Q_INVOKABLE int rowAt(int h, int m, int s) const;
    // Whether the row's point runs these actions (a list of action maps, as the "actions" role
    // gives them); false for an index that is no row.
    Q_INVOKABLE bool runs(int index, const QVariant &actions) const;

    // The clipboard text of a row (empty for no row), and the marker its "meta_info" holds.
    QString clipboardText(int index) const;
    static QString clipboardMarker();

    // The action a midnight point put back by the editing operations runs: set power 0.
    static Model::ActionBlueprintInstance defaultMidnightAction();

signals:
    void pointsChanged();
    void blueprintsChanged();
    void devicesModelChanged();

private:
    // The points as the rows lay them out: valid times only, whole seconds, ascending.
    static std::vector<Model::ScheduleDayPoint>
    timelineOf(const std::vector<Model::ScheduleDayPoint> &points);
    bool isRow(int row) const { return row >= 0 && row < rowCount(); }
    QTime endOf(int row) const;
    int durationOf(int row) const;
    Item makeItem(const Model::ScheduleDayPoint &point) const;
    std::pair<QString, QColor> describeAction(const Model::ActionBlueprintInstance &action) const;
    QHash<QUuid, QString> entityNames() const;
    void resetItems(const std::vector<Model::ScheduleDayPoint> &points);
    // The rows' descriptions and colours from the blueprints and names known now; the rows
    // themselves stay.
    void describeItemsAnew();
    void notifyDurationsChanged();
    void notifyRowChanged(int row, const QList<int> &roles);
    void insertItem(int row, const Item &item);
    void removeItems(int first, int last);
    void traceRows() const;

    // The client's theme ("Colors" of its engine), which the screens show; a model made
    // where there is none keeps a light one of its own.
    const ColorTheme &colorTheme() const { return m_clientTheme ? *m_clientTheme : m_ownTheme; }
    ColorTheme m_ownTheme;
    QPointer<ColorTheme> m_clientTheme;
    std::vector<Item> m_items;
    QHash<QUuid, Model::ActionBlueprint> m_blueprints;
    DevicesListModelBase *m_devicesModel = nullptr;
};
