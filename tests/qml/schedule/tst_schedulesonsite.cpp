// The schedules screen in a window of the client on the demonstration site, driven by mouse
// and keys as an operator drives it: the settings page opening a requested schedule, the
// search, a point added through the point dialog and the day saved, a schedule copied and
// pasted back as a new one, a marked text that is no schedule, a zone that another schedule
// holds on a checked day, a removal confirmed, and a day's unsaved edits kept while another
// station saves. Every effect is read back from the server; the saved and removed messages
// wait for its confirmation.
#include "guisite.h"
#include "sitesteps.h"

#include "conversion/jsonapischeduleday.h"
#include "conversion/standardblueprints.h"
#include "model/actionblueprint.h"
#include "model/jsonapientity.h"

#include <QAbstractItemModelTester>
#include <QByteArrayView>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSet>
#include <QTime>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What a person clicks or types into: controls, text inputs and mouse areas.
bool isControl(const QMetaObject *type)
{
    for (const QMetaObject *base = type; base; base = base->superClass()) {
        const QLatin1StringView name(base->className());
        if (name == "QQuickControl"_L1 || name == "QQuickTextInput"_L1
            || name == "QQuickMouseArea"_L1)
            return true;
    }
    return false;
}

// A point at that hour with one action of the blueprint, its one parameter given that value.
Model::ScheduleDayPoint actionPoint(int hour, const QUuid &blueprint, const QString &parameter,
                                    const Model::TypedValue &value)
{
    Model::ScheduleDayPoint point;
    point.time = QTime(hour, 0, 0);
    point.actions.emplace_back(
            blueprint,
            std::vector<Model::ExposedPropertyValue>{Model::ExposedPropertyValue(parameter, value, std::nullopt)},
            QSet<QUuid>());
    return point;
}

Model::ScheduleDayPoint powerPoint(int hour, int power)
{
    return actionPoint(hour, Model::standardBlueprintUid2(), u"power"_s, Model::TypedValue::fromInteger(power));
}

QStringList pointTimes(const Model::ScheduleDay &day)
{
    QStringList times;
    for (const Model::ScheduleDayPoint &point : day.points)
        times << point.time.toString(u"HH:mm:ss"_s);
    return times;
}

// Each point as its start time and the power its actions set ("-" for none), as an operator
// reads a timeline of set-power points.
QStringList timeline(const std::vector<Model::ScheduleDayPoint> &points)
{
    QStringList shown;
    for (const Model::ScheduleDayPoint &point : points) {
        QString power = u"-"_s;
        for (const Model::ActionBlueprintInstance &action : point.actions) {
            if (const std::optional<Model::ExposedPropertyValue> value = action.propertyValue(u"power"_s))
                power = QString::number(value->value.toInteger());
        }
        shown << point.time.toString(u"HH:mm"_s) + u' ' + power;
    }
    return shown;
}

} // namespace

class tst_SchedulesOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void settingsPageOpensTheRequestedSchedule();
    void firstScheduleShownAndSearch();
    void formatTime_data();
    void formatTime();
    void formatDuration_data();
    void formatDuration();
    void lastPointRunsToMidnight();
    void dayLeftWithEditsAsks_data();
    void dayLeftWithEditsAsks();
    void dayLeftWithOneEditAsks_data();
    void dayLeftWithOneEditAsks();
    void saveWithoutTheServerAnsweredAtOnce_data();
    void saveWithoutTheServerAnsweredAtOnce();
    void pointAddedAndDaySaved();
    void noFloatingButtonHidesAControl_data();
    void noFloatingButtonHidesAControl();
    void pointStartMustBeBeforeEnd_data();
    void pointStartMustBeBeforeEnd();
    void actionTimeStoredAsTheServerReadsIt_data();
    void actionTimeStoredAsTheServerReadsIt();
    void userBlueprintReachedByTheWheel();
    void pointCopiedAndPasted();
    void pointsSwappedByDragging();
    void copiedAndPasted();
    void markedTextThatIsNoScheduleAddsNothing();
    void zoneHeldByAnotherSchedule();
    void zoneHeadingsNameTheirParts();
    void removedAfterConfirmation();
    void rowMenuActsOnTheDayItWasOpenedOn();
    void editsKeptWhileAnotherStationSaves_data();
    void editsKeptWhileAnotherStationSaves();
    void everyFieldTakenWhileAnotherStationSaves_data();
    void everyFieldTakenWhileAnotherStationSaves();
    void pointDialogChangesThePointItWasOpenedOn_data();
    void pointDialogChangesThePointItWasOpenedOn();
    void pointMenuActsOnThePointItWasOpenedOn_data();
    void pointMenuActsOnThePointItWasOpenedOn();
    void unfinishedActionTextCountsAsAnEdit_data();
    void unfinishedActionTextCountsAsAnEdit();
    void dayWalkedByKeys();
    void ctrlSSavesTheDay();

private:
    // Null until the screen's own window is shown (the settings page's case runs in the main
    // window).
    QObject *screen() const
    {
        return m_screenWindow ? m_screenWindow->property("screen").value<QObject *>() : nullptr;
    }
    // The screen alone in a window of its own, as every case but the settings page's acts on
    // it; shown once, by whichever case comes first, so that each case also runs alone, and
    // anew (the one before closed) where `fresh` asks for the screen as it opens.
    bool showScreenWindow(bool fresh = false)
    {
        if (!m_screenWindow || fresh) {
            if (!m_screenWindow && !showLink(*m_site, u"desktop"_s))
                return false;
            if (m_screenWindow)
                m_screenWindow->close();
            m_screenWindow = m_site->showWindow(
                    QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/SchedulesSite.qml"_s));
            m_screenUsed = false;
        }
        return m_screenWindow && screen();
    }
    // The client's main window, whatever window the helpers act on.
    QQuickWindow *mainWindow() const
    {
        return qobject_cast<QQuickWindow *>(m_site->shell().engine()->rootObjects().value(0));
    }
    QQuickItem *editorItem() const
    {
        QObject *view = screen();
        QQuickItem *current = view ? view->property("currentItem").value<QQuickItem *>() : nullptr;
        return current ? current->property("weekEditor").value<QQuickItem *>() : nullptr;
    }
    QString shownName() const
    {
        QQuickItem *editor = editorItem();
        if (!editor)
            return {};
        QQmlExpression name(qmlContext(editor), editor,
                            u"modelData ? String(modelData.name) : \"\""_s);
        return name.evaluate().toString();
    }
    QStringList snacks() const
    {
        return m_site->window()
                ->property("snackbar")
                .value<QObject *>()
                ->property("texts")
                .toStringList();
    }
    QObject *dialog() const
    {
        return editorItem()->property("pointEditorWindow").value<QObject *>();
    }
    QQuickItem *dialogContent() const { return dialog()->property("item").value<QQuickItem *>(); }
    // The server's day schedules as its API gives them.
    std::vector<Model::ScheduleDay> storedDays()
    {
        std::vector<Model::ScheduleDay> days;
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"schedule_days"_s);
        if (!reply)
            return days;
        for (const QVariant &entity : reply->value(u"data"_s).toList())
            days.push_back(JsonAPI::ScheduleDay::fromVariant(JsonAPI::Entity::fromVariant(entity)));
        return days;
    }
    std::optional<Model::ScheduleDay> stored(const QString &name)
    {
        for (const Model::ScheduleDay &day : storedDays()) {
            if (day.name == name)
                return day;
        }
        return std::nullopt;
    }
    // Adds a day through the client's communicator and waits for its row.
    QString seed(const Model::ScheduleDay &day)
    {
        std::vector<QUuid> added;
        m_site->communicator().addDays({day},
                                       [&added](const std::vector<QUuid> &uids) { added = uids; });
        if (!QTest::qWaitFor([&added] { return !added.empty(); }, GuiSite::WaitMs))
            return {};
        const QString uid = added.front().toString(QUuid::WithBraces);
        ScheduleDaysListModel &model = m_site->shell().models()->schedules;
        if (!QTest::qWaitFor([&] { return model.getIndexByUid(uid) >= 0; }, GuiSite::WaitMs))
            return {};
        return uid;
    }
    // The visible item under that object name, searched from `root` (the window when null).
    QQuickItem *find(const QString &name, QQuickItem *root = nullptr) const
    {
        std::function<QQuickItem *(QQuickItem *)> search = [&](QQuickItem *item) -> QQuickItem * {
            if (!item->isVisible())
                return nullptr;
            if (item->objectName() == name)
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = search(child))
                    return found;
            }
            return nullptr;
        };
        return search(root ? root : m_site->window()->contentItem());
    }
    // Clicks the row once it stands still (the list is laid out anew when the window's width
    // changes), and again when the click was lost.
    bool selectRow(const QString &name)
    {
        return m_site->clickWhenStill([&] { return find(u"scheduleRow "_s + name); },
                                      [&] { return shownName() == name; }, 3, 10000);
    }
    void openRowMenu(const QString &name)
    {
        QQuickItem *row = find(u"scheduleRow "_s + name);
        QVERIFY2(row, qPrintable(name));
        m_site->click(find(u"menuButton"_s, row));
        QObject *menu = screen()->property("listMenu").value<QObject *>();
        QTRY_VERIFY(menu->property("opened").toBool());
    }
    // Opens the point dialog on a new point by its button.
    bool openNewPoint()
    {
        QQuickItem *editor = editorItem();
        if (!editor)
            return false;
        QQuickItem *button = find(u"addPointButton"_s, editor);
        if (!button)
            return false;
        if (!revealInScreen(button))
            return false;
        m_site->click(button);
        return QTest::qWaitFor(
                [&] { return dialog()->property("opened").toBool() && dialogContent(); }, GuiSite::WaitMs);
    }
    // Scrolls the editor's flickable so that the item is in view, as the wheel would.
    // Drags the editor's first point row onto the second by the mouse; false when a row is
    // missing or the first is not lifted.
    bool dragFirstPointOntoSecond(QQuickItem *editor)
    {
        QQuickItem *row0 = find(u"pointRow 0"_s, editor);
        QQuickItem *row1 = find(u"pointRow 1"_s, editor);
        if (!row0 || !row1)
            return false;
        if (!revealInScreen(row0))
            return false;
        QQuickWindow *window = m_site->window();
        const QPoint from = row0->mapToScene(QPointF(row0->width() / 2, row0->height() / 2)).toPoint();
        const QPoint to = row1->mapToScene(QPointF(row1->width() / 2, row1->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        if (!QTest::qWaitFor([&] { return row0->property("held").toBool(); }, GuiSite::WaitMs)) {
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from);
            return false;
        }
        // Lifted, then moved onto the next row and let go there. (Moved on further while the
        // displaced row still slides up, the drag would meet it again and swap back.)
        for (const int dy : {8, 16, 24})
            QTest::mouseMove(window, from + QPoint(0, dy), 15);
        QTest::mouseMove(window, to, 15);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to, 15);
        return true;
    }
    // Scrolls the editor's view so that the item stands in its upper third, and waits for the
    // frame. False when that item is gone after the frame: a publication of the day (the
    // answer to a save) makes its point rows anew, and the row found before it must be found
    // again.
    [[nodiscard]] bool revealInScreen(QQuickItem *item)
    {
        const QPointer<QQuickItem> kept(item);
        QQuickItem *current = screen()->property("currentItem").value<QQuickItem *>();
        auto *flick = current->property("flickable").value<QQuickItem *>();
        QQuickItem *content = flick->property("contentItem").value<QQuickItem *>();
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal maxY = qMax(0.0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", qBound(0.0, top - flick->height() / 3, maxY));
        m_site->waitForFrame();
        return !kept.isNull();
    }
    // The point row at that place in the shown day, brought into view; null while the frame
    // made it anew.
    QQuickItem *revealedPoint(int place)
    {
        QQuickItem *row = find(u"pointRow %1"_s.arg(place), editorItem());
        return row && revealInScreen(row) ? row : nullptr;
    }
    // The controls of the shown editor that lie, where the editor's view shows them, under its
    // floating save button, each named by its object name or text.
    QStringList controlsUnderTheButton() const
    {
        QQuickItem *current = screen()->property("currentItem").value<QQuickItem *>();
        auto *flick = current->property("flickable").value<QQuickItem *>();
        auto *fab = current->property("saveFab").value<QQuickItem *>();
        const QRectF button = fab->mapRectToScene(QRectF(0, 0, fab->width(), fab->height()));
        const QRectF shown = flick->mapRectToScene(QRectF(0, 0, flick->width(), flick->height()));
        QStringList covered;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible() || item->opacity() == 0)
                return;
            const QMetaObject *type = item->metaObject();
            if (isControl(type)) {
                const QRectF seen = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                                            .intersected(shown);
                if (!seen.isEmpty() && seen.intersects(button)) {
                    const QString text = item->property("text").toString();
                    covered << (item->objectName().isEmpty() ? text : item->objectName())
                                    + u" ("_s + QString::fromLatin1(type->className()) + u')';
                }
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(flick->property("contentItem").value<QQuickItem *>());
        return covered;
    }
    // Waits until the editor's view and its save button stand still, the view not flicked.
    bool settled() const
    {
        QQuickItem *current = screen()->property("currentItem").value<QQuickItem *>();
        auto *flick = current->property("flickable").value<QQuickItem *>();
        auto *fab = current->property("saveFab").value<QQuickItem *>();
        return m_site
                ->stillValue([&]() -> QVariant {
                    if (flick->property("moving").toBool())
                        return {};
                    return QRectF(flick->property("contentY").toReal(), fab->width(), fab->x(),
                                  fab->height());
                })
                .isValid();
    }
    QObject *question() const
    {
        return screen()->property("unsavedEditsDialog").value<QObject *>();
    }
    // Clicks the row of another day, once, and waits for the question about the shown one's
    // edits; without it, says what the click did instead.
    bool leaveFor(const QString &name)
    {
        const QString left = shownName();
        const auto asked = [this] { return question() && question()->property("opened").toBool(); };
        const bool clicked = m_site->clickWhenStill(
                [&] { return find(u"scheduleRow "_s + name); },
                [&] { return asked() || shownName() != left; }, 1, GuiSite::WaitMs);
        if (!clicked || !asked()) {
            QTest::qFail(qPrintable(u"no question before \"%1\" was left for \"%2\": the screen "
                                    "shows \"%3\""_s.arg(left, name, shownName())),
                         __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    bool closeDialog(QObject *popup)
    {
        return QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, GuiSite::WaitMs);
    }
    // Confirms the open point dialog and saves the shown day by its floating button, until
    // the saved message came with the server's confirmation.
    void acceptPointAndSave(const QString &dayName)
    {
        QQuickItem *ok = dialog()->property("positiveButton").value<QQuickItem *>();
        QTRY_VERIFY(ok->isEnabled());
        QVERIFY(m_site->click(ok));
        QVERIFY(closeDialog(dialog()));
        TARVIK_STEP(saveShownDay(dayName));
    }
    void saveShownDay(const QString &dayName)
    {
        QVERIFY(saveByTheButton());
        QCOMPARE(snacks().last(), u"Расписание '%1' cохранено"_s.arg(dayName));
    }
    // Clicks the shown day's floating save button; true once the one message of the save came,
    // false, with the test failed, when a step failed.
    bool saveByTheButton()
    {
        const qsizetype before = snacks().size();
        QQuickItem *fab = find(u"saveFab"_s);
        if (!fab) {
            QTest::qFail("the shown day has no save button", __FILE__, __LINE__);
            return false;
        }
        if (!m_site->click(fab))
            return false;
        if (!QTest::qWaitFor([&] { return snacks().size() == before + 1; }, GuiSite::WaitMs)) {
            QTest::qFail(qPrintable(u"%1 messages after the save, where %2 were due: %3"_s
                                            .arg(snacks().size())
                                            .arg(before + 1)
                                            .arg(snacks().join(u" | "_s))),
                         __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    // Station B: the days sent as the server's API client, another station's, sends them
    // (those with a uid changed, the others added); true once the server took them.
    bool sendAsOtherStation(const Model::ScheduleDay &day)
    {
        const QVariant entity
                = QJsonDocument::fromVariant(JsonAPI::ScheduleDay::toVariant(day).toMap()).toVariant();
        const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, u"schedule_days"_s, entity);
        if (!reply || reply->contains(u"errors"_s)) {
            qWarning().noquote() << "station B's day refused:"
                                 << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "no reply");
            return false;
        }
        return true;
    }
    // Scrolls the list of days so that the row is in the middle of its view, as the wheel
    // would: the days the earlier cases added push a late name out of sight.
    bool revealRow(const QString &name)
    {
        QObject *view = screen();
        auto *list = view ? view->property("list").value<QQuickItem *>() : nullptr;
        auto *sortModel = view ? view->property("sortModel").value<QAbstractItemModel *>() : nullptr;
        if (!list || !sortModel) {
            QTest::qFail("the schedules screen is not shown", __FILE__, __LINE__);
            return false;
        }
        const int nameRole = sortModel->roleNames().key("name");
        for (int row = 0; row < sortModel->rowCount(); ++row) {
            if (sortModel->index(row, 0).data(nameRole).toString() == name) {
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row),
                                          Q_ARG(int, 1));
                return m_site->waitForFrame();
            }
        }
        return false;
    }
    // The day of that name shown in the editor, its row scrolled into view and clicked; a day
    // an earlier case left edited is given up first, as the question offers.
    // The shown editor's timeline as `timeline` reads it.
    QStringList shownTimeline() const
    {
        QQuickItem *editor = editorItem();
        auto *points = editor ? editor->property("pointsModel").value<QAbstractItemModel *>()
                              : nullptr;
        std::vector<Model::ScheduleDayPoint> result;
        if (points)
            QMetaObject::invokeMethod(points, "getPoints",
                                      Q_RETURN_ARG(std::vector<Model::ScheduleDayPoint>, result));
        return timeline(result);
    }
    // Stores the day at the server (its uid set), shows it (in the screen's window, opened
    // first where it is not yet) and waits until its editor shows its timeline; false, with a
    // failure, when a step failed.
    bool seedAndShow(Model::ScheduleDay &day)
    {
        // Run alone, a case opens the screen's window itself.
        if (m_site->window()->title() != u"schedules"_s
            && !m_site->showWindow(
                    QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/SchedulesSite.qml"_s)))
            return false;
        const QString uid = seed(day);
        if (uid.isEmpty()) {
            QTest::qFail("the day was not stored", __FILE__, __LINE__);
            return false;
        }
        day.uid = QUuid::fromString(uid);
        if (!showDay(day.name) || !editorItem())
            return false;
        const QStringList wanted = timeline(day.points);
        return QTest::qWaitFor([&] { return shownTimeline() == wanted; }, GuiSite::WaitMs);
    }
    // The day of the point cases, named `prefix` and the row's tag, with a point at 00:00 (power
    // 20) and one at 12:00 (power 60), stored and shown as seedAndShow does.
    bool seedAndShowTwoPoints(const QString &prefix, Model::ScheduleDay &day)
    {
        day.name = prefix + QString::fromLatin1(QTest::currentDataTag());
        day.points = {powerPoint(0, 20), powerPoint(12, 60)};
        return seedAndShow(day);
    }
    // Station B saves the day with these points, and this station's editor shows them; false,
    // with the test failed, when a step failed.
    bool otherStationSavesPoints(const Model::ScheduleDay &day,
                                 const std::vector<Model::ScheduleDayPoint> &points)
    {
        Model::ScheduleDay changed = day;
        changed.points = points;
        if (!sendAsOtherStation(changed)) {
            QTest::qFail("the server refused station B's day", __FILE__, __LINE__);
            return false;
        }
        if (!arrived([&](const Model::ScheduleDay &held) { return held == changed; })) {
            QTest::qFail("station B's day did not reach this station", __FILE__, __LINE__);
            return false;
        }
        const QStringList wanted = timeline(points);
        if (!QTest::qWaitFor([&] { return shownTimeline() == wanted; }, GuiSite::WaitMs)) {
            QTest::qFail(qPrintable(u"the editor shows %1 where station B saved %2"_s.arg(
                                 shownTimeline().join(u", "_s), wanted.join(u", "_s))),
                         __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    void removeSeeded(const Model::ScheduleDay &day)
    {
        if (!day.uid.isNull())
            m_site->api(u"DELETE"_s, u"schedule_days/"_s + day.uid.toString(QUuid::WithoutBraces));
    }
    // A zone of the site other than the one the cases tick (the last such the cache holds),
    // by uid and name; a null uid where the site has no other.
    std::pair<QUuid, QString> otherZoneOfSite() const
    {
        std::pair<QUuid, QString> other;
        for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
            if (zone.uid != QUuid::fromString(m_zone))
                other = {zone.uid, zone.name};
        }
        return other;
    }
    bool showDay(const QString &name)
    {
        if (!revealRow(name))
            return false;
        if (editorItem() && editorItem()->property("hasUnsavedEdits").toBool()) {
            if (!leaveFor(name)
                || !m_site->click(question()->property("discardButton").value<QQuickItem *>())
                || !closeDialog(question())
                || !QTest::qWaitFor([&] { return shownName() == name; }, GuiSite::WaitMs))
                return false;
        }
        return selectRow(name);
    }
    // "Night" with the point from 08:00 to 18:00 in its timeline that the point added and
    // saved leaves, sent as another station would where a case runs without that one before
    // it; true once this station holds it.
    bool nightWithItsAddedPoint()
    {
        std::optional<Model::ScheduleDay> night = stored(u"Night"_s);
        if (!night)
            return false;
        const QStringList times{u"00:00:00"_s, u"08:00:00"_s, u"18:00:00"_s, u"22:00:00"_s};
        if (pointTimes(*night) == times)
            return true;
        night->points = {powerPoint(0, 0), powerPoint(8, 50), powerPoint(18, 0), powerPoint(22, 40)};
        return sendAsOtherStation(*night) && arrived([&](const Model::ScheduleDay &held) {
                   return held.uid == night->uid && pointTimes(held) == times;
               });
    }
    // The row of this station's model that holds the day as `wanted` says, once it does.
    bool arrived(const std::function<bool(const Model::ScheduleDay &)> &wanted)
    {
        const ScheduleDaysListModel &model = m_site->shell().models()->schedules;
        return QTest::qWaitFor(
                [&] {
                    return std::any_of(model.items().cbegin(), model.items().cend(),
                                       [&](const ScheduleDaysListModel::Item &item) {
                                           return wanted(item.day);
                                       });
                },
                GuiSite::WaitMs);
    }

    std::unique_ptr<GuiSite> m_site;
    QPointer<QQuickWindow> m_screenWindow;
    // Whether a case has acted on the shown screen since it opened.
    bool m_screenUsed = false;
    QString m_zone;
    QString m_zoneName;
    QString m_night;
    QString m_other;
    // "Night" and "Other" as the server answered them once seeded: put back before each case.
    std::vector<Model::ScheduleDay> m_seeded;
};

void tst_SchedulesOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    // Zones that no schedule of the site holds yet, so that only this test's days name them.
    QSet<QUuid> held;
    for (const Model::ScheduleDay &day : storedDays())
        held.unite(day.zones);
    const auto zones = m_site->communicator().cache().zones();
    std::vector<Model::Zone> sorted;
    for (const Model::Zone &zone : zones) {
        if (!held.contains(zone.uid))
            sorted.push_back(zone);
    }
    QVERIFY(sorted.size() >= 2);
    std::sort(sorted.begin(), sorted.end(),
              [](const Model::Zone &a, const Model::Zone &b) { return a.name < b.name; });
    m_zone = sorted[0].uid.toString(QUuid::WithBraces);
    m_zoneName = sorted[0].name;

    // "Night" runs on workdays over the second zone; "Other" holds the first zone on Monday.
    Model::ScheduleDay night;
    night.name = u"Night"_s;
    night.points = {powerPoint(0, 0), powerPoint(22, 40)};
    night.daysOfWeek = {0, 1, 2, 3, 4};
    night.zones = {sorted[1].uid};
    m_night = seed(night);
    QVERIFY(!m_night.isEmpty());
    Model::ScheduleDay other;
    other.name = u"Other"_s;
    other.points = {powerPoint(0, 100)};
    other.daysOfWeek = {0};
    other.zones = {sorted[0].uid};
    m_other = seed(other);
    QVERIFY(!m_other.isEmpty());
    for (const QString &name : {u"Night"_s, u"Other"_s}) {
        const std::optional<Model::ScheduleDay> held = stored(name);
        QVERIFY(held);
        m_seeded.push_back(*held);
    }
}

// Each case starts on the screen (the settings page's on the main window) with no edits of
// the case before it shown, given up as the question offers, and with "Night" and "Other" as
// they were seeded: the cases that save or change them leave them otherwise.
void tst_SchedulesOnSite::init()
{
    const QByteArrayView function(QTest::currentTestFunction());
    if (function != "settingsPageOpensTheRequestedSchedule") {
        QVERIFY(showScreenWindow());
        QVERIFY(m_site->waitUntilSettled());
        if (editorItem() && editorItem()->property("hasUnsavedEdits").toBool()) {
            const QString shown = shownName();
            QVERIFY(showDay(shown == u"Night"_s ? u"Other"_s : u"Night"_s));
        }
        if (function != "firstScheduleShownAndSearch")
            m_screenUsed = true;
    }
    for (const Model::ScheduleDay &seeded : m_seeded) {
        const std::optional<QVariantMap> reply = m_site->api(
                u"GET"_s, u"schedule_days/"_s + seeded.uid.toString(QUuid::WithoutBraces));
        QVERIFY(reply);
        const Model::ScheduleDay held = JsonAPI::ScheduleDay::fromVariant(
                JsonAPI::Entity::fromVariant(reply->value(u"data"_s)));
        if (held == seeded)
            continue;
        QVERIFY(sendAsOtherStation(seeded));
        QVERIFY(arrived([&](const Model::ScheduleDay &day) { return day == seeded; }));
    }
}

// The settings page (the main window's "settings" link) holds the screen in its first tab and
// opens the schedule it is asked for.
void tst_SchedulesOnSite::settingsPageOpensTheRequestedSchedule()
{
    // In the main window, whichever window the cases before acted on.
    QQuickWindow *main = mainWindow();
    QVERIFY(main);
    const auto inMain = [&](const QString &name) { return find(name, main->contentItem()); };
    m_site->evaluate(u"nav.show(\"settings\", { showSchedule: \"%1\" })"_s.arg(m_other), main);
    QQuickItem *tabs = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tabs = inMain(u"settingsTabs"_s)), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabs->property("currentIndex").toInt(), 0, GuiSite::WaitMs);
    QObject *shown = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((shown = inMain(u"schedulesEditor"_s)), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(shown->property("followUid").toString(), m_other, GuiSite::WaitMs);
    QObject *observer = shown->property("observer").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(observer->property("currentIndex").toInt() >= 0, GuiSite::WaitMs);
    QCOMPARE(shown->property("currentIndex").toInt(), observer->property("currentIndex").toInt());
    QTRY_VERIFY_WITH_TIMEOUT(shown->property("currentItem").value<QObject *>() != nullptr,
                             GuiSite::WaitMs);

    // Back to the desktop, and from here on the screen stands alone in a window of its own.
    m_site->evaluate(u"nav.show(\"desktop\")"_s, main);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s, main).toString() == u"desktop"_s
                                     && !m_site->evaluate(u"mainWindow.pageStack.busy"_s, main).toBool(),
                             GuiSite::WaitMs);
    QVERIFY(showScreenWindow());
}

void tst_SchedulesOnSite::firstScheduleShownAndSearch()
{
    // The screen as it opens: what an earlier case chose goes with the screen before.
    QVERIFY(showScreenWindow(m_screenUsed));
    m_screenUsed = true;
    QObject *view = screen();
    auto *sortModel = view->property("sortModel").value<QAbstractItemModel *>();
    QAbstractItemModelTester tester(sortModel,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Nothing chosen: the first schedule by name is shown.
    QTRY_VERIFY(editorItem() != nullptr);
    const int uidRole = sortModel->roleNames().key("uid");
    const int nameRole = sortModel->roleNames().key("name");
    QCOMPARE(view->property("followUid").toString(),
             sortModel->index(0, 0).data(uidRole).toString());
    QStringList names;
    for (int row = 0; row < sortModel->rowCount(); ++row)
        names << sortModel->index(row, 0).data(nameRole).toString();
    QStringList sorted = names;
    // In the order of the user's language, letter case aside, as the role sorter orders.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded()) < 0;
    });
    QCOMPARE(names, sorted);
    QVERIFY(!find(u"schedulesPlaceholder"_s));

    // Any case, anywhere in the name; a point matches only itself, and matching nothing still
    // shows no placeholder.
    QQuickItem *search = view->property("searchField").value<QQuickItem *>();
    QVERIFY(typeInto(*m_site, search, u"IGH"_s));
    QTRY_COMPARE(sortModel->rowCount(), int(names.filter(u"igh"_s, Qt::CaseInsensitive).size()));
    QVERIFY(sortModel->rowCount() >= 1);
    QVERIFY(typeInto(*m_site, search, u"."_s));
    QTRY_COMPARE(view->property("filterString").toString(), u"."_s);
    QTRY_COMPARE(sortModel->rowCount(), int(names.filter(u"."_s).size()));
    QVERIFY(!find(u"schedulesPlaceholder"_s));
    QVERIFY(typeInto(*m_site, search, QString()));
    QTRY_COMPARE(sortModel->rowCount(), int(names.size()));
}

void tst_SchedulesOnSite::formatTime_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::addRow("morning") << QVariantList{7, 5, 3} << u"07:05:03"_s;
    QTest::addRow("last second") << QVariantList{23, 59, 59} << u"23:59:59"_s;
    QTest::addRow("midnight") << QVariantList{0, 0, 0} << u"00:00:00"_s;
    QTest::addRow("no seconds") << QVariantList{12, 30} << u"12:30"_s;
}

void tst_SchedulesOnSite::formatTime()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QString, text);

    QVERIFY(selectRow(u"Night"_s));
    QStringList numbers;
    for (const QVariant &argument : arguments)
        numbers << argument.toString();
    QCOMPARE(m_site->evaluate(u"formatTime(%1)"_s.arg(numbers.join(u", "_s)), editorItem())
                     .toString(),
             text);
}

void tst_SchedulesOnSite::formatDuration_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::addRow("whole day") << 86399 << u"23 ч 59 м 59 с"_s;
    QTest::addRow("hour and a half") << 5400 << u"1 ч 30 м "_s;
    QTest::addRow("one hour") << 3600 << u"1 ч "_s;
    QTest::addRow("hour and seconds") << 3605 << u"1 ч 5 с"_s;
    QTest::addRow("minute and a half") << 90 << u"1 м 30 с"_s;
    QTest::addRow("one minute") << 60 << u"1 м "_s;
    QTest::addRow("seconds") << 45 << u"45 с"_s;
    QTest::addRow("one second") << 1 << u"1 с"_s;
    QTest::addRow("nothing") << 0 << QString();
}

void tst_SchedulesOnSite::formatDuration()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);

    QVERIFY(selectRow(u"Night"_s));
    QCOMPARE(m_site->evaluate(u"formatDuration(%1)"_s.arg(seconds), editorItem()).toString(), text);
}

// The last point of a day lasts until midnight: one at 23:00 runs for an hour.
void tst_SchedulesOnSite::lastPointRunsToMidnight()
{
    Model::ScheduleDay late;
    late.name = u"Late"_s;
    late.points = {powerPoint(0, 0), powerPoint(23, 50)};
    QVERIFY(!seed(late).isEmpty());
    QCOMPARE(pointTimes(*stored(u"Late"_s)), (QStringList{u"00:00:00"_s, u"23:00:00"_s}));
    QVERIFY(selectRow(u"Late"_s));
    QQuickItem *editor = editorItem();
    QQuickItem *last = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((last = find(u"pointRow 1"_s, editor)), GuiSite::WaitMs);
    QCOMPARE(find(u"pointTime"_s, last)->property("text").toString(), u"23:00:00"_s);
    QCOMPARE(find(u"pointDuration"_s, last)->property("text").toString(), u"Длительность: 1 ч "_s);
    QCOMPARE(find(u"pointDuration"_s, find(u"pointRow 0"_s, editor))->property("text").toString(),
             u"Длительность: 23 ч "_s);
}

void tst_SchedulesOnSite::dayLeftWithEditsAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("firstDay");
    QTest::addColumn<int>("tickedDay");
    // Days of their own: the saved day holds the zone on its days from then on.
    QTest::addRow("stay") << u"stayButton"_s << 5 << 6;
    QTest::addRow("save") << u"saveButton"_s << 5 << 6;
    QTest::addRow("discard") << u"discardButton"_s << 2 << 3;
}

// A day renamed, with a day and a zone ticked, and then left for another day: the question
// comes first. Staying keeps the edits on the screen and the server's day as it was; saving
// sends them all and shows the other day; going on without them shows the other day and
// leaves the server's day as it was, as the day shows again when chosen.
void tst_SchedulesOnSite::dayLeftWithEditsAsks()
{
    QFETCH(QString, answer);
    QFETCH(int, firstDay);
    QFETCH(int, tickedDay);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString name = u"Edited "_s + tag;
    const QString renamed = u"Renamed "_s + tag;
    Model::ScheduleDay day;
    day.name = name;
    day.points = {powerPoint(0, 20)};
    day.daysOfWeek = {firstDay};
    const QString uid = seed(day);
    QVERIFY(!uid.isEmpty());
    QVERIFY(selectRow(name));
    QQuickItem *editor = editorItem();

    QVERIFY(typeInto(*m_site, editor->property("dayNameField").value<QQuickItem *>(), renamed));
    QQuickItem *ticked = find(u"dayBox %1"_s.arg(tickedDay), editor);
    QVERIFY(ticked);
    QVERIFY(revealInScreen(ticked));
    QVERIFY(m_site->click(ticked));
    QTRY_VERIFY_WITH_TIMEOUT(ticked->property("checked").toBool(), GuiSite::WaitMs);
    QQuickItem *zone = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((zone = find(u"scheduleZone "_s + m_zoneName, editor)), GuiSite::WaitMs);
    QVERIFY(revealInScreen(zone));
    QVERIFY(m_site->click(zone));
    QTRY_VERIFY_WITH_TIMEOUT(zone->property("checked").toBool(), GuiSite::WaitMs);

    if (!leaveFor(u"Night"_s)) {
        const std::optional<Model::ScheduleDay> kept = stored(name);
        QVERIFY2(false, qPrintable(u"the server still holds \"%1\" on %2 day(s) over %3 zone(s)"_s
                                           .arg(kept ? kept->name : QString())
                                           .arg(kept ? kept->daysOfWeek.size() : 0)
                                           .arg(kept ? kept->zones.size() : 0)));
    }
    QVERIFY(editor->property("hasUnsavedEdits").toBool());
    QObject *asked = question();
    QCOMPARE(asked->property("text").toString(),
             u"Изменения расписания «%1» не сохранены. Сохранить их?"_s.arg(name));
    if (answer == u"stayButton"_s) {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"schedules-unsaved-question"_s).isEmpty());
    }
    const QStringList before = snacks();
    QVERIFY(m_site->click(asked->property(answer.toLatin1()).value<QQuickItem *>()));
    QVERIFY(closeDialog(asked));

    const std::optional<Model::ScheduleDay> stored = this->stored(answer == u"saveButton"_s ? renamed : name);
    QVERIFY(stored);
    if (answer == u"stayButton"_s) {
        QCOMPARE(shownName(), name);
        QCOMPARE(editorItem(), editor);
        QCOMPARE(editor->property("dayNameField").value<QQuickItem *>()->property("text").toString(), renamed);
        QVERIFY(ticked->property("checked").toBool());
        QVERIFY(zone->property("checked").toBool());
        QVERIFY(editor->property("hasUnsavedEdits").toBool());
        QCOMPARE(stored->daysOfWeek, (QSet<int>{firstDay}));
        QVERIFY(stored->zones.isEmpty());
        // Left again, and this time for good, as the next row does.
        QVERIFY(leaveFor(u"Night"_s));
        QVERIFY(m_site->click(asked->property("discardButton").value<QQuickItem *>()));
        QVERIFY(closeDialog(asked));
        QTRY_COMPARE_WITH_TIMEOUT(shownName(), u"Night"_s, GuiSite::WaitMs);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(shownName(), u"Night"_s, GuiSite::WaitMs);
    if (answer == u"saveButton"_s) {
        QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before.size() + 1, GuiSite::WaitMs);
        QCOMPARE(snacks().last(), u"Расписание '%1' cохранено"_s.arg(renamed));
        const std::optional<Model::ScheduleDay> saved = this->stored(renamed);
        QVERIFY(saved);
        QCOMPARE(saved->uid.toString(QUuid::WithBraces), uid);
        QCOMPARE(saved->daysOfWeek, (QSet<int>{firstDay, tickedDay}));
        QCOMPARE(saved->zones, (QSet<QUuid>{QUuid::fromString(m_zone)}));
        QVERIFY(!this->stored(name));
        return;
    }
    QCOMPARE(snacks(), before);
    QVERIFY(!this->stored(renamed));
    QCOMPARE(stored->daysOfWeek, (QSet<int>{firstDay}));
    QVERIFY(stored->zones.isEmpty());
    QVERIFY(selectRow(name));
    QQuickItem *again = editorItem();
    QCOMPARE(again->property("dayNameField").value<QQuickItem *>()->property("text").toString(), name);
    QVERIFY(!find(u"dayBox %1"_s.arg(tickedDay), again)->property("checked").toBool());
    QVERIFY(!again->property("hasUnsavedEdits").toBool());
}

void tst_SchedulesOnSite::saveWithoutTheServerAnsweredAtOnce_data()
{
    QTest::addColumn<QString>("way");
    QTest::addRow("the save button") << u"button"_s;
    QTest::addRow("the question of the day left") << u"question"_s;
}

// A day renamed and saved while the server is away, by its button or through the question
// of a way out: nothing is sent, the operator is told so at once (no wait for an answer that
// cannot come), the day keeps its edit, and the server its name; back on line, the save
// stores it.
void tst_SchedulesOnSite::saveWithoutTheServerAnsweredAtOnce()
{
    QFETCH(QString, way);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    const QString name = u"Away "_s + tag;
    const QString renamed = u"Back "_s + tag;
    Model::ScheduleDay day;
    day.name = name;
    day.points = {powerPoint(0, 20)};
    day.daysOfWeek = {3};
    const QString uid = seed(day);
    QVERIFY(!uid.isEmpty());
    const auto removeDay = qScopeGuard([&] {
        const std::optional<Model::ScheduleDay> left = stored(renamed) ? stored(renamed) : stored(name);
        if (left)
            m_site->communicator().removeDays({*left});
    });
    QVERIFY(selectRow(name));
    QQuickItem *editor = editorItem();
    QQuickItem *nameField = editor->property("dayNameField").value<QQuickItem *>();
    QVERIFY(typeInto(*m_site, nameField, renamed));
    QTRY_VERIFY_WITH_TIMEOUT(editor->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    const QString notSent = u"Расписание '%1': Не сохранено: связи с сервером нет, изменения не отправлены"_s.arg(renamed);
    {
        ServerOutage outage(*m_site);
        QVERIFY(outage.lost());
        QVERIFY(m_site->waitUntilSettled());
        const qsizetype before = snacks().size();
        if (way == u"button"_s) {
            QQuickItem *fab = find(u"saveFab"_s);
            QVERIFY(fab);
            QVERIFY(m_site->click(fab));
        } else {
            // A search that hides the day asks about its edits: "Сохранить".
            QQuickItem *search = find(u"scheduleSearchField"_s);
            QVERIFY(search);
            QVERIFY(typeInto(*m_site, search, u"ночь"_s));
            QObject *asked = question();
            QTRY_VERIFY_WITH_TIMEOUT(asked->property("opened").toBool(), GuiSite::WaitMs);
            QVERIFY(m_site->click(asked->property("saveButton").value<QQuickItem *>()));
            // Not after the question's wait for an answer: at once.
            QVERIFY2(QTest::qWaitFor([&] { return !asked->property("visible").toBool(); },
                                     asked->property("answerTimeoutMs").toInt() / 2),
                     "the question waited for an answer to a save that was not sent");
        }
        QVERIFY2(QTest::qWaitFor([&] { return snacks().mid(before).contains(notSent); },
                                 GuiSite::WaitMs),
                 qPrintable(u"the operator was told: "_s + snacks().mid(before).join(u" | "_s)));
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"schedules-save-not-sent-"_s + tag).isEmpty());
        QCOMPARE(editorItem(), editor);
        QCOMPARE(nameField->property("text").toString(), renamed);
        QVERIFY(editor->property("hasUnsavedEdits").toBool());
        QVERIFY(outage.restore());
    }
    QVERIFY(stored(name));
    QVERIFY(!stored(renamed));
    QTRY_COMPARE_WITH_TIMEOUT(shownName(), name, GuiSite::WaitMs);
    QCOMPARE(nameField->property("text").toString(), renamed);
    QVERIFY(saveByTheButton());
    QCOMPARE(snacks().last(), u"Расписание '%1' cохранено"_s.arg(renamed));
    QTRY_VERIFY_WITH_TIMEOUT(stored(renamed).has_value(), GuiSite::WaitMs);
}

void tst_SchedulesOnSite::dayLeftWithOneEditAsks_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addRow("name alone") << u"name"_s;
    QTest::addRow("one day ticked alone") << u"day"_s;
    QTest::addRow("one zone ticked alone") << u"zone"_s;
    QTest::addRow("a point added") << u"add point"_s;
    QTest::addRow("a point's time changed") << u"point time"_s;
    QTest::addRow("two points swapped") << u"swap points"_s;
}

// Each kind of edit on its own is an edit of the day: left for another day, the day asks
// first, and going on without the edit leaves the server's day as it was.
void tst_SchedulesOnSite::dayLeftWithOneEditAsks()
{
    QFETCH(QString, edit);
    const QString name = u"Single "_s + QString::fromLatin1(QTest::currentDataTag());
    Model::ScheduleDay day;
    day.name = name;
    day.points = {powerPoint(0, 20), powerPoint(12, 60)};
    // A day on which no other schedule of the site holds the zone ticked.
    day.daysOfWeek = {1};
    const QString uid = seed(day);
    QVERIFY(!uid.isEmpty());
    const std::optional<Model::ScheduleDay> before = stored(name);
    QVERIFY(before);
    // Gone again after the row: the later cases click rows of a list that fits the window.
    const auto removeDay = qScopeGuard([&] {
        bool removed = false;
        m_site->communicator().removeDays({*before}, [&removed] { removed = true; });
        ScheduleDaysListModel &model = m_site->shell().models()->schedules;
        if (!QTest::qWaitFor([&] { return removed && model.getIndexByUid(uid) < 0; }, GuiSite::WaitMs))
            qWarning() << "The day" << name << "was not removed after its case";
    });
    QVERIFY(selectRow(name));
    QQuickItem *editor = editorItem();
    QVERIFY(editor);
    QVERIFY(!editor->property("hasUnsavedEdits").toBool());
    auto *points = editor->property("pointsModel").value<QAbstractItemModel *>();
    QTRY_COMPARE_WITH_TIMEOUT(points->rowCount(), 2, GuiSite::WaitMs);

    const auto tick = [&](QQuickItem *box) {
        QVERIFY(box);
        QVERIFY(revealInScreen(box));
        QVERIFY(m_site->click(box));
        QTRY_VERIFY_WITH_TIMEOUT(box->property("checked").toBool(), GuiSite::WaitMs);
    };
    if (edit == u"name"_s) {
        QVERIFY(typeInto(*m_site, editor->property("dayNameField").value<QQuickItem *>(),
                         name + u" renamed"_s));
    } else if (edit == u"day"_s) {
        TARVIK_STEP(tick(find(u"dayBox 2"_s, editor)));
    } else if (edit == u"zone"_s) {
        QQuickItem *zone = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((zone = find(u"scheduleZone "_s + m_zoneName, editor)), GuiSite::WaitMs);
        TARVIK_STEP(tick(zone));
    } else if (edit == u"add point"_s) {
        QVERIFY(openNewPoint());
        QVERIFY(typeInto(*m_site, dialogContent()->property("timePicker").value<QQuickItem *>(), u"08:00:00"_s));
        QVERIFY(typeInto(*m_site, dialogContent()->property("durationPicker").value<QQuickItem *>(), u"09:00:00"_s));
        QQuickItem *ok = dialog()->property("positiveButton").value<QQuickItem *>();
        QTRY_VERIFY(ok->isEnabled());
        QVERIFY(m_site->click(ok));
        QVERIFY(closeDialog(dialog()));
        QTRY_VERIFY_WITH_TIMEOUT(points->rowCount() > 2, GuiSite::WaitMs);
    } else if (edit == u"point time"_s) {
        QQuickItem *row = find(u"pointRow 1"_s, editor);
        QVERIFY(row);
        QVERIFY(revealInScreen(row));
        QVERIFY(m_site->click(row));
        QTRY_VERIFY_WITH_TIMEOUT(dialog()->property("opened").toBool() && dialogContent(), GuiSite::WaitMs);
        QVERIFY(typeInto(*m_site, dialogContent()->property("timePicker").value<QQuickItem *>(), u"13:00:00"_s));
        QQuickItem *ok = dialog()->property("positiveButton").value<QQuickItem *>();
        QTRY_VERIFY(ok->isEnabled());
        QVERIFY(m_site->click(ok));
        QVERIFY(closeDialog(dialog()));
        const int hourRole = points->roleNames().key("hour");
        QTRY_COMPARE_WITH_TIMEOUT(points->index(points->rowCount() - 1, 0).data(hourRole).toInt(), 13,
                                  GuiSite::WaitMs);
    } else if (edit == u"swap points"_s) {
        const int descriptionRole = points->roleNames().key("actionsDescription");
        const QString first = points->index(0, 0).data(descriptionRole).toString();
        QVERIFY(dragFirstPointOntoSecond(editor));
        QTRY_COMPARE(points->index(1, 0).data(descriptionRole).toString(), first);
    }

    if (!leaveFor(u"Night"_s))
        return;
    QObject *asked = question();
    QCOMPARE(asked->property("text").toString(),
             u"Изменения расписания «%1» не сохранены. Сохранить их?"_s.arg(name));
    QVERIFY(m_site->click(asked->property("discardButton").value<QQuickItem *>()));
    QVERIFY(closeDialog(asked));
    QTRY_COMPARE_WITH_TIMEOUT(shownName(), u"Night"_s, GuiSite::WaitMs);
    const std::optional<Model::ScheduleDay> after = stored(name);
    QVERIFY2(after, "the day is stored under its name still");
    QCOMPARE(after->points, before->points);
    QCOMPARE(after->daysOfWeek, before->daysOfWeek);
    QCOMPARE(after->zones, before->zones);
}

// A new point offered from 00:00:00 to 23:59:59, set to 08:00–18:00 by typing, cuts into the
// day's timeline; nothing reaches the server before the save, and the saved message follows
// the server's confirmation.
void tst_SchedulesOnSite::pointAddedAndDaySaved()
{
    QVERIFY(selectRow(u"Night"_s));
    QQuickItem *editor = editorItem();
    auto *points = editor->property("pointsModel").value<QAbstractItemModel *>();
    QAbstractItemModelTester tester(points, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(points->rowCount(), 2);
    QQuickItem *firstDuration = find(u"pointDuration"_s, editor);
    QVERIFY(firstDuration);
    QCOMPARE(firstDuration->property("text").toString(), u"Длительность: 22 ч "_s);

    QVERIFY(openNewPoint());
    // A point not yet made is titled as one.
    QCOMPARE(dialog()->property("title").toString(), u"Новая точка"_s);
    QQuickItem *start = dialogContent()->property("timePicker").value<QQuickItem *>();
    QQuickItem *end = dialogContent()->property("durationPicker").value<QQuickItem *>();
    QCOMPARE(start->property("text").toString(), u"00:00:00"_s);
    QCOMPARE(end->property("text").toString(), u"23:59:59"_s);
    auto *actions = dialogContent()->property("paramEditor").value<QQuickItem *>();
    QCOMPARE(actions->property("count").toInt(), 1);
    QVERIFY(typeInto(*m_site, start, u"08:00:00"_s));
    QVERIFY(typeInto(*m_site, end, u"18:00:00"_s));
    QTRY_VERIFY(dialog()->property("positiveButton").value<QQuickItem *>()->isEnabled());
    QVERIFY(!m_site->screenshot(u"schedule-point-editor"_s).isEmpty());
    m_site->click(dialog()->property("positiveButton").value<QQuickItem *>());
    QVERIFY(closeDialog(dialog()));

    QTRY_COMPARE(points->rowCount(), 4);
    const int hourRole = points->roleNames().key("hour");
    QList<int> hours;
    for (int row = 0; row < points->rowCount(); ++row)
        hours << points->index(row, 0).data(hourRole).toInt();
    QCOMPARE(hours, (QList<int>{0, 8, 18, 22}));
    // Still only on the screen.
    QCOMPARE(pointTimes(*stored(u"Night"_s)), (QStringList{u"00:00:00"_s, u"22:00:00"_s}));

    // The save button is extended at the top and near the bottom of the day, compressed in
    // between.
    QQuickItem *fab = find(u"saveFab"_s);
    QVERIFY(fab);
    QQuickItem *current = screen()->property("currentItem").value<QQuickItem *>();
    auto *flick = current->property("flickable").value<QQuickItem *>();
    const qreal bottom = flick->property("contentHeight").toReal() - flick->height();
    QVERIFY2(bottom > flick->height() * 0.2, "the day fits its view: nothing to scroll");
    flick->setProperty("contentY", bottom / 2);
    QTRY_VERIFY(!fab->property("extended").toBool());
    flick->setProperty("contentY", bottom);
    QTRY_VERIFY(fab->property("extended").toBool());
    flick->setProperty("contentY", 0);
    QTRY_VERIFY(fab->property("extended").toBool());
    QVERIFY(!m_site->screenshot(u"schedules-screen"_s).isEmpty());

    const QStringList before = snacks();
    m_site->click(fab);
    QTRY_COMPARE(snacks().size(), before.size() + 1);
    QCOMPARE(snacks().last(), u"Расписание 'Night' cохранено"_s);
    // The message came with the confirmation: the server holds the day already.
    const std::optional<Model::ScheduleDay> saved = stored(u"Night"_s);
    QVERIFY(saved);
    QCOMPARE(pointTimes(*saved),
             (QStringList{u"00:00:00"_s, u"08:00:00"_s, u"18:00:00"_s, u"22:00:00"_s}));
    QCOMPARE(saved->daysOfWeek, (QSet<int>{0, 1, 2, 3, 4}));
    QCOMPARE(saved->points[1].actions.size(), std::size_t(1));
    QCOMPARE(saved->points[1].actions[0].blueprint, Model::standardBlueprintUid2());
}

void tst_SchedulesOnSite::noFloatingButtonHidesAControl_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addRow("wide") << GuiSite::WindowSize;
    // The main window's narrow form: the editor is a page of its own.
    QTest::addRow("narrow") << QSize(800, 800);
}

// Wherever the wheel scrolls the day to, the floating save button lies over none of its
// controls.
void tst_SchedulesOnSite::noFloatingButtonHidesAControl()
{
    QFETCH(QSize, size);

    // Back to the list and the wide window afterwards, as the other cases expect.
    const auto restore = qScopeGuard([this] {
        m_site->evaluate(u"pageStack.pop(null)"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"pageStack.busy"_s).toBool(), GuiSite::WaitMs);
        QVERIFY(m_site->resize(GuiSite::WindowSize));
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->property("narrowLayout").toBool(), GuiSite::WaitMs);
    });
    QVERIFY(m_site->resize(size));
    QTRY_COMPARE_WITH_TIMEOUT(screen()->property("mobile").toBool(), size.width() < 960,
                              GuiSite::WaitMs);
    QVERIFY(selectRow(u"Night"_s));
    QQuickItem *current = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((current = screen()->property("currentItem").value<QQuickItem *>())
                                     && current->isVisible() && current->width() > 0,
                             GuiSite::WaitMs);
    auto *flick = current->property("flickable").value<QQuickItem *>();
    // The editor reaches the window's right edge: beside the list, or as a page of its own.
    QTRY_COMPARE_WITH_TIMEOUT(current->mapRectToScene(QRectF(0, 0, current->width(), 1)).right(),
                              qreal(size.width()), GuiSite::WaitMs);
    const auto wheel = [&](int angle) {
        const QPointF at = flick->mapToScene(QPointF(flick->width() / 2, flick->height() / 2));
        QWheelEvent event(at, m_site->window()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(GuiSite::inputTimestamp());
        QCoreApplication::sendEvent(m_site->window(), &event);
        return settled();
    };
    const auto contentY = [flick] { return flick->property("contentY").toReal(); };
    for (int step = 0; step < 100 && contentY() > 0; ++step)
        QVERIFY(wheel(120));
    QCOMPARE(contentY(), 0.0);
    QVERIFY(settled());
    QVERIFY(!m_site->screenshot(u"schedules-screen-"_s + QString::fromLatin1(QTest::currentDataTag()))
                     .isEmpty());

    QStringList covered;
    qreal previous = -1;
    for (int step = 0; step < 100 && contentY() != previous; ++step) {
        previous = contentY();
        for (const QString &control : controlsUnderTheButton())
            covered << u"%1 at %2"_s.arg(control).arg(previous);
        QVERIFY(wheel(-120));
    }
    QVERIFY2(previous > flick->height() * 0.2, "the day fits its view: nothing to scroll");
    for (const QString &control : std::as_const(covered))
        qWarning().noquote() << "under the save button:" << control;
    QCOMPARE(covered, QStringList());
}

void tst_SchedulesOnSite::pointStartMustBeBeforeEnd_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("equal") << u"08:00:00"_s << u"08:00:00"_s << false;
    QTest::addRow("end before start") << u"10:00:00"_s << u"09:59:59"_s << false;
    QTest::addRow("one second") << u"10:00:00"_s << u"10:00:01"_s << true;
    // No time of day at all: the field's own error, not a time carried into the next day.
    QTest::addRow("end past midnight") << u"10:00:00"_s << u"24:00:00"_s << false;
    QTest::addRow("start past the hour") << u"10:60:00"_s << u"11:00:00"_s << false;
}

void tst_SchedulesOnSite::pointStartMustBeBeforeEnd()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, accepted);

    QVERIFY(selectRow(u"Night"_s));
    QVERIFY(openNewPoint());
    QQuickItem *startField = dialogContent()->property("timePicker").value<QQuickItem *>();
    QQuickItem *endField = dialogContent()->property("durationPicker").value<QQuickItem *>();
    QVERIFY(typeInto(*m_site, startField, start));
    QVERIFY(typeInto(*m_site, endField, end));
    QQuickItem *ok = dialog()->property("positiveButton").value<QQuickItem *>();
    QTRY_COMPARE(ok->isEnabled(), accepted);
    const bool startTyped = startField->property("timeValid").toBool();
    const bool endTyped = endField->property("timeValid").toBool();
    QCOMPARE(startTyped && endTyped, !start.contains(u":60"_s) && !end.startsWith(u"24"_s));
    const QString formatError = u"Время в виде ЧЧ:ММ:СС"_s;
    if (startTyped && endTyped) {
        QCOMPARE(startField->property("hasError").toBool(), !accepted);
        QCOMPARE(endField->property("hasError").toBool(), !accepted);
        QCOMPARE(startField->property("errorText").toString(),
                 u"Время начала должно быть меньше, чем время конца"_s);
        // Each field says what is wrong with the pair, not that it is no time.
        QCOMPARE(endField->property("errorText").toString(),
                 u"Время конца должно быть больше, чем время начала"_s);
    } else {
        QQuickItem *wrong = startTyped ? endField : startField;
        QVERIFY(wrong->property("hasError").toBool());
        QCOMPARE(wrong->property("errorText").toString(), formatError);
    }
    if (!accepted && start == end)
        QVERIFY(!m_site->screenshot(u"schedule-point-error"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QVERIFY(closeDialog(dialog()));
}

void tst_SchedulesOnSite::actionTimeStoredAsTheServerReadsIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("expected");
    QTest::addRow("hours and minutes") << u"12:30"_s << false << u"12:30:00"_s;
    QTest::addRow("with seconds, Enter") << u"18:45:00"_s << true << u"18:45:00"_s;
}

// A time typed into a time parameter of a point's action reaches the server's schedule as the
// blueprint's time node reads it, "HH:mm:ss" of the time the field holds, whatever the text
// was when the typing stopped; the point opened again shows that time.
void tst_SchedulesOnSite::actionTimeStoredAsTheServerReadsIt()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, expected);

    // A blueprint whose one parameter is the time of its time node, and a day that runs it.
    const QString dayName = u"Timed "_s + QString::fromLatin1(QTest::currentDataTag());
    const QUuid node = QUuid::createUuid();
    Model::NodePropertyInstance time(node, u"time"_s);
    time.userDescription = u"Время пуска"_s;
    time.value = Model::TypedValue::fromString(u"08:00:00"_s);
    time.valueLimits = Model::ValueLimits::fromStringLimits(0, 64, QString());
    time.valueLimits.setInputHint(Model::InputHint::StringTime);
    time.exposed = true;
    Model::NodeInstance timeNode(node, u"time_input"_s);
    timeNode.properties.push_back(time);
    Model::ActionBlueprint blueprint(u"Пуск по времени "_s + QString::fromLatin1(QTest::currentDataTag()),
                                     QUuid());
    blueprint.nodes.push_back(timeNode);
    std::vector<QUuid> added;
    m_site->communicator().addBlueprints({blueprint},
                                         [&added](const std::vector<QUuid> &uids) { added = uids; });
    QTRY_VERIFY_WITH_TIMEOUT(!added.empty(), GuiSite::WaitMs);
    const QUuid blueprintUid = added.front();
    QVERIFY(!blueprintUid.isNull());
    const Model::ScheduleDayPoint point = actionPoint(0, blueprintUid, time.globalName, time.value);
    Model::ScheduleDay day;
    day.name = dayName;
    day.points = {point};
    QVERIFY(!seed(day).isEmpty());

    QVERIFY(selectRow(dayName));
    QQuickItem *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = find(u"pointRow 0"_s, editorItem())), GuiSite::WaitMs);
    // A blueprint list published while the day is shown (another station renamed the
    // blueprint) leaves its point rows as they are: a row made anew under the pointer loses
    // the click.
    const QPointer<QQuickItem> shownRow = row;
    Model::ActionBlueprint renamed = blueprint;
    renamed.uid = blueprintUid;
    renamed.name += u" (изм.)"_s;
    bool answered = false;
    m_site->communicator().changeBlueprints(
            {renamed}, [&answered](const std::vector<Model::Result::Error> &errors) {
                answered = errors.empty();
            });
    const ActionsListModel &actions = m_site->shell().models()->actions;
    QTRY_VERIFY_WITH_TIMEOUT(answered
                                     && actions.getByUid(blueprintUid.toString()).value(u"name"_s)
                                             == renamed.name,
                             GuiSite::WaitMs);
    QVERIFY2(shownRow, "the point row was made anew when the blueprint list came");
    // The row as it stands when clicked: looked up anew until it stands still, and clicked
    // again where a click went nowhere.
    const auto openPoint = [&] {
        return m_site->clickWhenStill(
                [&] { return revealedPoint(0); },
                [&] { return dialog()->property("opened").toBool() && dialogContent(); }, 3,
                GuiSite::WaitMs);
    };
    // The time parameter's field, once the action's card has its editors.
    const auto timeField = [&]() -> QQuickItem * {
        QQuickItem *editor = nullptr;
        if (!QTest::qWaitFor(
                    [&] {
                        QQuickItem *loader = find(u"valueEditor"_s, dialogContent());
                        editor = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
                        return editor && editor->property("selectedTime").isValid();
                    },
                    GuiSite::WaitMs))
            return nullptr;
        return editor;
    };
    QVERIFY(openPoint());
    QQuickItem *field = timeField();
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), u"08:00:00"_s);
    QVERIFY(typeInto(*m_site, field, typed));
    QVERIFY(!field->property("hasError").toBool());
    QVERIFY(!m_site->screenshot(u"schedule-point-action-time"_s).isEmpty());
    if (enter) {
        // The field leaves Enter to its dialog, which takes the point as OK does. (A click on
        // OK after it went to a dialog already on its way out.)
        QVERIFY(m_site->pressKey(Qt::Key_Return));
    } else {
        QQuickItem *ok = dialog()->property("positiveButton").value<QQuickItem *>();
        QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);
        QVERIFY(m_site->click(ok));
    }
    QVERIFY(closeDialog(dialog()));
    const QPointer<QQuickItem> rowBeforeSave = find(u"pointRow 0"_s, editorItem());
    QVERIFY(rowBeforeSave);
    TARVIK_STEP(saveShownDay(dayName));
    const auto timeIn = [&](const std::vector<Model::ScheduleDayPoint> &points) {
        if (points.size() != 1 || points[0].actions.size() != 1)
            return QString();
        const std::optional<Model::ExposedPropertyValue> value
                = points[0].actions[0].propertyValue(time.globalName);
        return value ? value->value.toPlainVariant().toString() : QString();
    };
    const std::optional<Model::ScheduleDay> saved = stored(dayName);
    QVERIFY(saved);
    QCOMPARE(timeIn(saved->points), expected);
    // The day as the server publishes it after the save, taken in by the client's list and so
    // by the editor: the same timeline as the rows lay out leaves them standing (a row made
    // anew would lose a click on it as the answer comes).
    ScheduleDaysListModel &days = m_site->shell().models()->schedules;
    QVERIFY(QTest::qWaitFor(
            [&] {
                const int row = days.getIndexByUid(saved->uid.toString(QUuid::WithBraces));
                return row >= 0
                    && timeIn(days.index(row, 0)
                                      .data(ScheduleDaysListModel::PointsRole)
                                      .value<std::vector<Model::ScheduleDayPoint>>())
                    == expected;
            },
            GuiSite::WaitMs));
    QVERIFY(m_site->waitForFrame());
    QVERIFY2(rowBeforeSave, "the point row was made anew when the saved day came back");

    // Opened again, the point's field shows the stored time, not an empty field in error.
    QVERIFY(openPoint());
    QQuickItem *reopened = timeField();
    QVERIFY(reopened);
    QCOMPARE(reopened->property("text").toString(), expected);
    QVERIFY(!reopened->property("hasError").toBool());
    // A text that is no time is the field's error, and the point cannot be taken with it.
    QQuickItem *ok = dialog()->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok->isEnabled());
    QVERIFY(typeInto(*m_site, reopened, u"23:75"_s));
    QVERIFY(reopened->property("hasError").toBool());
    QTRY_VERIFY(!ok->isEnabled());
    QVERIFY(typeInto(*m_site, reopened, expected));
    QTRY_VERIFY(ok->isEnabled());
    m_site->pressKey(Qt::Key_Escape);
    QVERIFY(closeDialog(dialog()));
}

// The action list of a point's action opens with the standard blueprints first; the wheel
// scrolls it down to the user's own, which a click then chooses, and the saved day runs it.
void tst_SchedulesOnSite::userBlueprintReachedByTheWheel()
{
    const QString name = u"Свет по колесу"_s;
    // Blueprints of the user's before it, of names that sort first, as the earlier cases
    // leave some: the list is longer than its view also when the case runs alone.
    std::vector<Model::ActionBlueprint> before;
    for (int filler = 1; filler <= 3; ++filler)
        before.emplace_back(u"Пуск по колесу %1"_s.arg(filler), QUuid());
    std::vector<QUuid> fillers;
    m_site->communicator().addBlueprints(before,
                                         [&fillers](const std::vector<QUuid> &uids) { fillers = uids; });
    QTRY_VERIFY_WITH_TIMEOUT(fillers.size() == before.size(), GuiSite::WaitMs);
    for (const QUuid &filler : fillers)
        QTRY_VERIFY_WITH_TIMEOUT(m_site->shell().models()->actions.getIndexByUid(filler.toString()) >= 0,
                                 GuiSite::WaitMs);
    std::vector<QUuid> added;
    m_site->communicator().addBlueprints({Model::ActionBlueprint(name, QUuid())},
                                         [&added](const std::vector<QUuid> &uids) { added = uids; });
    QTRY_VERIFY_WITH_TIMEOUT(!added.empty() && !added.front().isNull(), GuiSite::WaitMs);
    const QUuid blueprint = added.front();
    QTRY_VERIFY_WITH_TIMEOUT(m_site->shell().models()->actions.getIndexByUid(blueprint.toString()) >= 0,
                             GuiSite::WaitMs);

    QVERIFY(selectRow(u"Other"_s));
    QVERIFY(openNewPoint());
    QVERIFY(typeInto(*m_site, dialogContent()->property("timePicker").value<QQuickItem *>(), u"12:00:00"_s));
    QVERIFY(typeInto(*m_site, dialogContent()->property("durationPicker").value<QQuickItem *>(), u"13:00:00"_s));
    QQuickItem *picker = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((picker = find(u"actionPicker"_s, dialogContent())), GuiSite::WaitMs);
    auto *popup = picker->property("popup").value<QObject *>();
    auto *list = picker->property("list").value<QQuickItem *>();
    QVERIFY(popup && list);
    QVERIFY(m_site->clickWhenStill([&] { return picker; },
                                   [&] { return popup->property("opened").toBool(); }));
    QVERIFY(m_site->waitForFrame());
    // The row of the user's blueprint, once the list has made it and shows it whole.
    const auto shownRow = [&]() -> QQuickItem * {
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        for (QQuickItem *row : content->childItems()) {
            if (row->isVisible() && row->property("text").toString() == name
                && view.contains(row->mapRectToScene(QRectF(0, 0, row->width(), row->height()))))
                return row;
        }
        return nullptr;
    };
    QVERIFY2(!shownRow(), "the user's blueprint is in view before any scrolling");
    const qreal top = list->property("contentY").toReal();
    const auto wheel = [&] {
        const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        QWheelEvent event(at, m_site->window()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(GuiSite::inputTimestamp());
        QCoreApplication::sendEvent(m_site->window(), &event);
        return m_site->waitForFrame();
    };
    QVERIFY(wheel());
    QTRY_VERIFY2_WITH_TIMEOUT(list->property("contentY").toReal() > top,
                              "the wheel does not scroll the action list", GuiSite::WaitMs);
    for (int step = 0; step < 50 && !shownRow(); ++step) {
        QVERIFY(wheel());
        // The step glides: the list stands still before the next one is judged.
        QVERIFY(QTest::qWaitFor([&] { return !list->property("moving").toBool(); }, GuiSite::WaitMs));
    }
    QVERIFY2(shownRow(), "the wheel never brought the user's blueprint into view");
    QVERIFY(!m_site->screenshot(u"schedule-point-action-list"_s).isEmpty());
    QVERIFY(m_site->clickWhenStill(shownRow, [&] { return !popup->property("visible").toBool(); }));
    QTRY_COMPARE(picker->property("selector").toString(), blueprint.toString());

    TARVIK_STEP(acceptPointAndSave(u"Other"_s));
    const std::optional<Model::ScheduleDay> saved = stored(u"Other"_s);
    QVERIFY(saved);
    bool runs = false;
    for (const Model::ScheduleDayPoint &point : saved->points) {
        for (const auto &action : point.actions)
            runs = runs || action.blueprint == blueprint;
    }
    QVERIFY2(runs, "the saved day does not run the chosen blueprint");
}

// A copied point is offered again from its start to the end of the day: the clipboard holds
// no length.
void tst_SchedulesOnSite::pointCopiedAndPasted()
{
    QVERIFY(nightWithItsAddedPoint());
    QVERIFY(selectRow(u"Night"_s));
    QQuickItem *editor = editorItem();
    QQuickItem *row = find(u"pointRow 1"_s, editor);
    QVERIFY(row);
    QCOMPARE(find(u"pointTime"_s, row)->property("text").toString(), u"08:00:00"_s);
    QQuickItem *menuButton = find(u"pointMenuButton"_s, row);
    QVERIFY(revealInScreen(menuButton));
    QGuiApplication::clipboard()->setText(u"before"_s);
    QTRY_VERIFY(!find(u"pastePointButton"_s, editor));
    m_site->click(menuButton);
    QObject *menu = editor->property("delegateMenu").value<QObject *>();
    QTRY_VERIFY(menu->property("opened").toBool());
    m_site->click(m_site->item(u"copyPointEntry"_s));
    QTRY_VERIFY(
            QGuiApplication::clipboard()->text().contains(u"TarvikDured schedule point data"_s));
    QCOMPARE(snacks().last(), u"Точка скопирована в буфер обмена"_s);
    // The closing menu is modal: its overlay would take the next click.
    QTRY_VERIFY(!menu->property("visible").toBool());
    // A schedule's paste button stays hidden for a point's text.
    QVERIFY(!find(u"pasteScheduleButton"_s));

    QQuickItem *paste = nullptr;
    QTRY_VERIFY((paste = find(u"pastePointButton"_s, editor)));
    QVERIFY(revealInScreen(paste));
    m_site->click(paste);
    QTRY_VERIFY(dialog()->property("opened").toBool() && dialogContent());
    QCOMPARE(dialogContent()
                     ->property("timePicker")
                     .value<QQuickItem *>()
                     ->property("text")
                     .toString(),
             u"08:00:00"_s);
    QCOMPARE(dialogContent()
                     ->property("durationPicker")
                     .value<QQuickItem *>()
                     ->property("text")
                     .toString(),
             u"23:59:59"_s);
    QCOMPARE(dialogContent()
                     ->property("paramEditor")
                     .value<QQuickItem *>()
                     ->property("count")
                     .toInt(),
             1);
    m_site->pressKey(Qt::Key_Escape);
    QVERIFY(closeDialog(dialog()));
}

// A long press lifts a point; dragged over the next one it takes that one's place in the
// timeline's actions while both start times stay.
void tst_SchedulesOnSite::pointsSwappedByDragging()
{
    QVERIFY(nightWithItsAddedPoint());
    QVERIFY(selectRow(u"Night"_s));
    QQuickItem *editor = editorItem();
    auto *points = editor->property("pointsModel").value<QAbstractItemModel *>();
    const int descriptionRole = points->roleNames().key("actionsDescription");
    const int hourRole = points->roleNames().key("hour");
    const QString first = points->index(0, 0).data(descriptionRole).toString();
    const QString second = points->index(1, 0).data(descriptionRole).toString();
    QVERIFY(first != second);
    QVERIFY(dragFirstPointOntoSecond(editor));
    QTRY_COMPARE(points->index(0, 0).data(descriptionRole).toString(), second);
    QCOMPARE(points->index(1, 0).data(descriptionRole).toString(), first);
    QCOMPARE(points->index(0, 0).data(hourRole).toInt(), 0);
    QCOMPARE(points->index(1, 0).data(hourRole).toInt(), 8);
    // A long press opens no dialog.
    QVERIFY(!dialog()->property("visible").toBool());

    // The swap is an edit of the day: leaving it asks, and going on without it leaves the
    // server's day as it was.
    const std::optional<Model::ScheduleDay> before = stored(u"Night"_s);
    QVERIFY(before);
    QVERIFY(editor->property("hasUnsavedEdits").toBool());
    QVERIFY(leaveFor(u"Other"_s));
    QVERIFY(m_site->click(question()->property("discardButton").value<QQuickItem *>()));
    QVERIFY(closeDialog(question()));
    QTRY_COMPARE_WITH_TIMEOUT(shownName(), u"Other"_s, GuiSite::WaitMs);
    QCOMPARE(stored(u"Night"_s)->points, before->points);
}

void tst_SchedulesOnSite::copiedAndPasted()
{
    const std::optional<Model::ScheduleDay> night = stored(u"Night"_s);
    QVERIFY(night);
    QVERIFY(!night->zones.isEmpty());
    QGuiApplication::clipboard()->setText(u"before"_s);
    QTRY_VERIFY(!find(u"pasteScheduleButton"_s));

    TARVIK_STEP(openRowMenu(u"Night"_s));
    m_site->click(m_site->item(u"copyEntry"_s));
    QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(u"TarvikDured schedule data"_s));
    const QString text = QGuiApplication::clipboard()->text();
    // One indented object.
    QVERIFY2(text.startsWith(u"{\n    \""_s), qPrintable(text.left(40)));
    QVERIFY(text.contains(u"\"meta_info\": \"TarvikDured schedule data, version 5.8.0\""_s));
    QCOMPARE(snacks().last(), u"Расписание 'Night' скопировано в буфер обмена"_s);

    QQuickItem *paste = nullptr;
    QTRY_VERIFY((paste = find(u"pasteScheduleButton"_s)));
    m_site->click(paste);
    std::optional<Model::ScheduleDay> copy;
    QTRY_VERIFY_WITH_TIMEOUT((copy = stored(u"Night Копия"_s)).has_value(), GuiSite::WaitMs);
    QCOMPARE(copy->points, night->points);
    QCOMPARE(copy->daysOfWeek, night->daysOfWeek);
    // The zones come along: the editor warns of a zone that two days share.
    QCOMPARE(copy->zones, night->zones);
    QVERIFY(copy->uid != night->uid);
    // The new schedule is shown as soon as its row arrives.
    QTRY_COMPARE(screen()->property("followUid").toString(), copy->uid.toString(QUuid::WithBraces));
    QTRY_COMPARE(shownName(), u"Night Копия"_s);
}

void tst_SchedulesOnSite::markedTextThatIsNoScheduleAddsNothing()
{
    QSet<QUuid> before;
    for (const Model::ScheduleDay &day : storedDays())
        before.insert(day.uid);
    QGuiApplication::clipboard()->setText(u"TarvikDured schedule data, but no JSON"_s);
    QQuickItem *paste = nullptr;
    QTRY_VERIFY((paste = find(u"pasteScheduleButton"_s)));
    m_site->click(paste);
    // An add sent after it is stored alone.
    m_site->click(find(u"addScheduleButton"_s));
    QTRY_VERIFY_WITH_TIMEOUT(storedDays().size() > std::size_t(before.size()), GuiSite::WaitMs);
    const std::vector<Model::ScheduleDay> days = storedDays();
    QCOMPARE(days.size(), std::size_t(before.size() + 1));
    const auto added
            = std::find_if(days.cbegin(), days.cend(), [&before](const Model::ScheduleDay &day) {
                  return !before.contains(day.uid);
              });
    QVERIFY(added != days.cend());
    QVERIFY2(added->name.startsWith(u"Расписание"_s), qPrintable(added->name));
    QCOMPARE(pointTimes(*added), QStringList{u"00:00:00"_s});
    // Selected as soon as its row arrived.
    QTRY_COMPARE(screen()->property("followUid").toString(),
                 added->uid.toString(QUuid::WithBraces));
    QTRY_COMPARE(shownName(), added->name);
}

// "Other" holds the first zone on Monday: while Monday is checked in "Night", that zone names
// it and cannot be checked; unchecking Monday frees it.
void tst_SchedulesOnSite::zoneHeldByAnotherSchedule()
{
    QVERIFY(selectRow(u"Night"_s));
    QQuickItem *editor = editorItem();
    // The zone's row as the list shows it now: the list makes its rows anew when the zones'
    // schedule names or the zones themselves change, so a row found before a change may be
    // gone after it.
    const auto zone = [&] { return find(u"scheduleZone "_s + m_zoneName, editor); };
    const auto zoneText = [&] {
        QQuickItem *row = zone();
        return row ? row->property("subText").toString() : u"(no row)"_s;
    };
    // The row brought into view, found again where that frame made it anew.
    const auto revealedZone = [&]() -> QQuickItem * {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QQuickItem *row = zone();
            if (row && revealInScreen(row))
                return zone();
        }
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(zone(), GuiSite::WaitMs);
    QQuickItem *monday = find(u"dayBox 0"_s, editor);
    QVERIFY(monday);
    QVERIFY(monday->property("checked").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(zoneText(), u"Используется: Other"_s, GuiSite::WaitMs);
    QVERIFY(!zone()->isEnabled());
    QQuickItem *held = revealedZone();
    QVERIFY(held);
    QVERIFY(!m_site->screenshot(u"schedules-screen-zones"_s).isEmpty());
    m_site->click(held);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(zone() && !zone()->property("checked").toBool());

    QVERIFY(revealInScreen(monday));
    m_site->click(monday);
    QTRY_VERIFY(!monday->property("checked").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(zone() && zone()->isEnabled(), GuiSite::WaitMs);
    QCOMPARE(zoneText(), QString());
    QVERIFY(m_site->clickWhenStill(revealedZone,
                                   [&] { return zone() && zone()->property("checked").toBool(); }));
    // Monday checked again: the zone now checked here shows the conflict in red, and stays
    // enabled so that it can be unchecked.
    QVERIFY(revealInScreen(monday));
    m_site->click(monday);
    QTRY_COMPARE_WITH_TIMEOUT(zoneText(), u"Используется: Other"_s, GuiSite::WaitMs);
    QVERIFY(zone()->isEnabled());
    QVERIFY(zone()->property("checked").toBool());
    QCOMPARE(zone()->property("textColor").value<QColor>(), QColor(u"#f44336"_s));
}

// A third plan part ordered by name unlike by position and by uid (see ThirdPart):
// over every zone of the day's list stands the part that the server holds it in, as the list
// opens and while zones are added, renamed and moved between the parts with the day open.
void tst_SchedulesOnSite::zoneHeadingsNameTheirParts()
{
    // Run alone, the case opens the screen's window itself.
    if (m_site->window()->title() != u"schedules"_s) {
        QVERIFY(m_site->showWindow(
                QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/SchedulesSite.qml"_s)));
    }
    const auto partOf = [this] { return AtServer::partsOfZones(*m_site); };
    const QStringList siteZones = partOf().keys();
    std::optional<ThirdPart> third;
    ThirdPart &parts = third.emplace(*m_site);
    QVERIFY(parts.valid());
    QVERIFY(parts.waitForClient());
    QVERIFY(selectRow(u"Night"_s));
    QQuickItem *list = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((list = find(u"scheduleZones"_s, editorItem())), GuiSite::WaitMs);
    const QPointer<QQuickItem> shownList(list);
    QStringList names = partOf().keys();
    const QString heading = u"zoneSectionHeader"_s;
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"opened"_s));

    const QUuid office = parts.partUids.value(u"Офис"_s);
    const QUuid workshop = parts.partUids.value(u"Производственный цех"_s);
    const QUuid added = AtServer::addZone(*m_site, parts.part, u"Кладовая"_s, 500);
    QVERIFY(!added.isNull());
    parts.zones.push_back(added);
    names << u"Кладовая"_s;
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"a zone added"_s));

    // The workshop's "Склад" renamed to sort first of all zones, the office's meeting room
    // moved to the new part, and the new part's first zone to the workshop.
    const QUuid store = parts.keep(u"Склад"_s);
    QVERIFY(AtServer::changeZone(*m_site, store, u"Аппаратная"_s, workshop));
    names.replace(names.indexOf(u"Склад"_s), u"Аппаратная"_s);
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"renamed"_s));
    const QUuid meeting = parts.keep(u"Переговорная"_s);
    QVERIFY(AtServer::changeZone(*m_site, meeting, u"Переговорная"_s, parts.part));
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names,
                                     u"moved to the new part"_s));
    QVERIFY(AtServer::changeZone(*m_site, parts.zones.front(), u"Бухгалтерия"_s, workshop));
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names,
                                     u"moved to the workshop"_s));
    QVERIFY(AtServer::changeZone(*m_site, parts.zones.back(), u"Кладовая"_s, office));
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names,
                                     u"moved to the office"_s));
    QVERIFY(shownList);
    // The list's later rows in the picture.
    QVERIFY(revealInScreen(find(u"scheduleZone Бухгалтерия"_s, list)));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"schedules-screen-zone-headings"_s).isEmpty());

    // The part and its zones taken back: the list is the site's again before the next case
    // clicks its rows.
    third.reset();
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, siteZones, u"put back"_s));
}

void tst_SchedulesOnSite::removedAfterConfirmation()
{
    const QString name = u"Night Копия"_s;
    // The copy that the paste makes, made here where the case runs alone.
    if (!stored(name)) {
        Model::ScheduleDay copy;
        copy.name = name;
        copy.points = {powerPoint(0, 0)};
        QVERIFY(!seed(copy).isEmpty());
    }
    QVERIFY(stored(name));
    // The list lays a new row out on a later frame than the model gains it.
    QTRY_VERIFY_WITH_TIMEOUT(find(u"scheduleRow "_s + name), GuiSite::WaitMs);
    auto *confirmation = m_site->window()->property("confirmationDialog").value<QObject *>();

    // Cancelled: nothing sent, nothing said.
    QStringList before = snacks();
    TARVIK_STEP(openRowMenu(name));
    m_site->click(m_site->item(u"removeEntry"_s));
    QTRY_VERIFY(confirmation->property("opened").toBool());
    QCOMPARE(confirmation->property("text").toString(), u"Удалить расписание 'Night Копия'?"_s);
    m_site->click(confirmation->property("negativeButton").value<QQuickItem *>());
    QVERIFY(closeDialog(confirmation));
    QCOMPARE(snacks(), before);

    TARVIK_STEP(openRowMenu(name));
    m_site->click(m_site->item(u"removeEntry"_s));
    QTRY_VERIFY(confirmation->property("opened").toBool());
    m_site->click(confirmation->property("positiveButton").value<QQuickItem *>());
    QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before.size() + 1, GuiSite::WaitMs);
    QCOMPARE(snacks().last(), u"Расписание 'Night Копия' удалено"_s);
    QVERIFY(!stored(name));
    QTRY_VERIFY(!find(u"scheduleRow "_s + name));
}

// The row menu acts on the day it was opened on: station B renames the day listed before it
// while the menu is open, past it, so the rows are sorted anew under the menu. "Удалить" asks
// about the day opened on and removes it alone.
void tst_SchedulesOnSite::rowMenuActsOnTheDayItWasOpenedOn()
{
    Model::ScheduleDay before;
    before.name = u"Меню А"_s;
    before.points = {powerPoint(1, 0)};
    Model::ScheduleDay opened;
    opened.name = u"Меню Б"_s;
    opened.points = {powerPoint(2, 0)};
    before.uid = QUuid::fromString(seed(before));
    opened.uid = QUuid::fromString(seed(opened));
    const auto removeSeededDays = qScopeGuard([&] {
        removeSeeded(before);
        removeSeeded(opened);
    });
    QVERIFY(!before.uid.isNull() && !opened.uid.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(find(u"scheduleRow "_s + opened.name), GuiSite::WaitMs);
    QVERIFY(revealRow(opened.name));
    TARVIK_STEP(openRowMenu(opened.name));
    QObject *menu = screen()->property("listMenu").value<QObject *>();

    Model::ScheduleDay renamed = before;
    renamed.name = u"Меню Я"_s;
    QVERIFY(sendAsOtherStation(renamed));
    QTRY_VERIFY_WITH_TIMEOUT(find(u"scheduleRow "_s + renamed.name), GuiSite::WaitMs);
    QVERIFY(menu->property("opened").toBool());
    auto *confirmation = m_site->window()->property("confirmationDialog").value<QObject *>();
    m_site->click(m_site->item(u"removeEntry"_s));
    QTRY_VERIFY_WITH_TIMEOUT(confirmation->property("opened").toBool(), GuiSite::WaitMs);
    QCOMPARE(confirmation->property("text").toString(), u"Удалить расписание 'Меню Б'?"_s);
    m_site->click(confirmation->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY_WITH_TIMEOUT(!stored(opened.name), GuiSite::WaitMs);
    QVERIFY(stored(renamed.name));
}

void tst_SchedulesOnSite::editsKeptWhileAnotherStationSaves_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("pointAddedHere");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("overOtherStation");
    // A ticks only a zone: no day, no point, no name of its own.
    QTest::addColumn<bool>("zoneAloneHere");
    const QString clash = u"Расписание «%1» изменено на другой станции в том, что вы правите. "
                          "Ваши изменения остались; сохранение запишет их вместо изменений "
                          "другой станции."_s;
    const QString kept = u"Расписание «%1» изменено на другой станции. Ваши несохранённые "
                         "изменения остались."_s;
    QTest::addRow("another day saved") << u"other"_s << true << QString() << false << false;
    QTest::addRow("a day added before it") << u"added"_s << true << QString() << false << false;
    // B renames the day and ticks Wednesday and a second zone: the name clashes with A's, the
    // day and the zone are taken in.
    QTest::addRow("the same day renamed") << u"renamed"_s << true << clash << true << false;
    // B changes only the timeline, which A left alone: it is taken in beside A's edits.
    QTest::addRow("the same day's points") << u"points"_s << false << kept << false << false;
    // Both changed the timeline: A's stays, and the save writes it over B's.
    QTest::addRow("both changed the points") << u"points"_s << true << clash << true << false;
    // A ticked only a zone and B renames the day: A takes B's name, its tick stays, and it is
    // told that its unsaved edits stayed; the save stores both.
    QTest::addRow("a zone alone, the day renamed") << u"name"_s << false << kept << false << true;
}

// Two stations on one server: station A (this window) ticks Friday and a zone, adds a point,
// types a day's new name (or ticks the zone alone), and has not saved; station B (the server's API client) saves
// another day, adds one, or changes the same day. A's field keeps its text and the keyboard,
// the ticks and the timeline stay, and A's save stores A's edits. Where B changed the same
// day, A is told at once, what B changed that A left alone is taken in, and the save says
// when it wrote A's edit over B's change.
void tst_SchedulesOnSite::editsKeptWhileAnotherStationSaves()
{
    QFETCH(QString, change);
    QFETCH(bool, pointAddedHere);
    QFETCH(QString, notice);
    QFETCH(bool, overOtherStation);
    QFETCH(bool, zoneAloneHere);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString name = u"Выходной "_s + tag;
    // What the name field shows once B has saved, and what A's save stores.
    QString typed = zoneAloneHere ? name : name + u" A"_s;
    std::vector<QString> made;
    const auto removeMade = qScopeGuard([&] {
        // Each row's days go, so that no later row finds the zone taken on their days.
        for (const QString &uid : made)
            m_site->api(u"DELETE"_s, u"schedule_days/"_s + QUuid::fromString(uid).toString(QUuid::WithoutBraces));
    });
    Model::ScheduleDay day;
    day.name = name;
    day.points = {powerPoint(0, 20)};
    const QString uid = seed(day);
    QVERIFY(!uid.isEmpty());
    made.push_back(uid);
    day.uid = QUuid::fromString(uid);
    Model::ScheduleDay neighbour;
    neighbour.name = u"Соседний "_s + tag;
    neighbour.points = {powerPoint(0, 30)};
    const QString neighbourUid = seed(neighbour);
    QVERIFY(!neighbourUid.isEmpty());
    made.push_back(neighbourUid);
    neighbour.uid = QUuid::fromString(neighbourUid);
    // The zone B ticks in the same day: any other of the site.
    const std::pair<QUuid, QString> other = otherZoneOfSite();
    const QUuid otherZone = other.first;
    const QString otherZoneName = other.second;
    QVERIFY(!otherZone.isNull());

    QVERIFY(showDay(name));
    QQuickItem *editor = editorItem();
    QVERIFY(editor);
    auto *points = editor->property("pointsModel").value<QAbstractItemModel *>();
    const auto shownPoints = [points] {
        std::vector<Model::ScheduleDayPoint> result;
        QMetaObject::invokeMethod(points, "getPoints",
                                  Q_RETURN_ARG(std::vector<Model::ScheduleDayPoint>, result));
        return result;
    };
    // The ticks and the point first: a box or a button takes the keyboard when clicked, and
    // the name field is to keep it.
    QQuickItem *friday = find(u"dayBox 4"_s, editor);
    QQuickItem *wednesday = find(u"dayBox 2"_s, editor);
    QVERIFY(friday && wednesday);
    if (!zoneAloneHere) {
        QVERIFY(revealInScreen(friday));
        QVERIFY(m_site->click(friday));
        QTRY_VERIFY_WITH_TIMEOUT(friday->property("checked").toBool(), GuiSite::WaitMs);
    }
    QQuickItem *zone = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((zone = find(u"scheduleZone "_s + m_zoneName, editor)), GuiSite::WaitMs);
    QVERIFY(revealInScreen(zone));
    QVERIFY2(zone->isEnabled(), qPrintable(zone->property("subText").toString()));
    QVERIFY(m_site->click(zone));
    QTRY_VERIFY_WITH_TIMEOUT(zone->property("checked").toBool(), GuiSite::WaitMs);
    if (pointAddedHere) {
        QVERIFY(openNewPoint());
        QVERIFY(typeInto(*m_site, dialogContent()->property("timePicker").value<QQuickItem *>(),
                         u"09:00:00"_s));
        QVERIFY(typeInto(*m_site, dialogContent()->property("durationPicker").value<QQuickItem *>(),
                         u"17:00:00"_s));
        QQuickItem *ok = dialog()->property("positiveButton").value<QQuickItem *>();
        QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);
        QVERIFY(m_site->click(ok));
        QVERIFY(closeDialog(dialog()));
        QTRY_COMPARE_WITH_TIMEOUT(points->rowCount(), 3, GuiSite::WaitMs);
    }
    const std::vector<Model::ScheduleDayPoint> pointsHere = shownPoints();
    auto *field = editor->property("dayNameField").value<QQuickItem *>();
    if (!zoneAloneHere) {
        QVERIFY(revealInScreen(field));
        QVERIFY(typeInto(*m_site, field, typed));
    }
    auto *input = field->property("textInput").value<QQuickItem *>();
    QVERIFY(input);
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), typed, GuiSite::WaitMs);
    QCOMPARE(input->hasActiveFocus(), !zoneAloneHere);
    QVERIFY(editor->property("hasUnsavedEdits").toBool());
    const QStringList before = snacks();

    // Station B.
    QString told;
    QSet<int> savedDays;
    if (!zoneAloneHere)
        savedDays.insert(4);
    QSet<QUuid> savedZones{QUuid::fromString(m_zone)};
    std::vector<Model::ScheduleDayPoint> savedPoints = pointsHere;
    if (change == u"other"_s) {
        neighbour.daysOfWeek = {1};
        QVERIFY(sendAsOtherStation(neighbour));
        QVERIFY(arrived([&](const Model::ScheduleDay &held) { return held == neighbour; }));
    } else if (change == u"added"_s) {
        Model::ScheduleDay added;
        // Sorted before A's day, so every row from there down moves.
        added.name = u"Будни "_s + tag;
        added.points = {powerPoint(0, 40)};
        QVERIFY(sendAsOtherStation(added));
        QVERIFY(arrived([&](const Model::ScheduleDay &held) { return held.name == added.name; }));
        for (const Model::ScheduleDay &stored : storedDays()) {
            if (stored.name == added.name)
                made.push_back(stored.uid.toString(QUuid::WithBraces));
        }
        QTRY_VERIFY(find(u"scheduleRow "_s + added.name));
    } else if (change == u"renamed"_s) {
        Model::ScheduleDay renamed = day;
        renamed.name = name + u" B"_s;
        renamed.daysOfWeek = {2};
        renamed.zones = {otherZone};
        QVERIFY(sendAsOtherStation(renamed));
        QVERIFY(arrived([&](const Model::ScheduleDay &held) { return held == renamed; }));
        told = notice.arg(renamed.name);
        savedDays = {2, 4};
        savedZones.insert(otherZone);
    } else if (change == u"name"_s) {
        Model::ScheduleDay renamed = day;
        renamed.name = name + u" B"_s;
        QVERIFY(sendAsOtherStation(renamed));
        QVERIFY(arrived([&](const Model::ScheduleDay &held) { return held == renamed; }));
        told = notice.arg(renamed.name);
        typed = renamed.name;
    } else {
        Model::ScheduleDay timed = day;
        timed.points = {powerPoint(0, 20), powerPoint(7, 60)};
        QVERIFY(sendAsOtherStation(timed));
        QVERIFY(arrived([&](const Model::ScheduleDay &held) { return held == timed; }));
        told = notice.arg(name);
        if (!pointAddedHere)
            savedPoints = timed.points;
    }
    // What the publication did to the window is done once a frame has been drawn after it.
    QVERIFY(m_site->waitForFrame());

    QCOMPARE(editorItem(), editor);
    QCOMPARE(field->property("text").toString(), typed);
    QCOMPARE(input->hasActiveFocus(), !zoneAloneHere);
    QCOMPARE(friday->property("checked").toBool(), savedDays.contains(4));
    QCOMPARE(wednesday->property("checked").toBool(), savedDays.contains(2));
    QCOMPARE(shownPoints(), savedPoints);
    QVERIFY(editor->property("hasUnsavedEdits").toBool());
    // The zone list makes its rows anew when the zones' schedule names change: the rows are
    // the ones shown now.
    QVERIFY((zone = find(u"scheduleZone "_s + m_zoneName, editor)));
    QVERIFY(zone->property("checked").toBool());
    QQuickItem *secondZone = find(u"scheduleZone "_s + otherZoneName, editor);
    QVERIFY(secondZone);
    QCOMPARE(secondZone->property("checked").toBool(), savedZones.contains(otherZone));
    if (told.isEmpty()) {
        QCOMPARE(snacks(), before);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before.size() + 1, GuiSite::WaitMs);
        QCOMPARE(snacks().last(), told);
    }
    if (change == u"renamed"_s) {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"schedules-changed-at-another-station"_s).isEmpty());
    }

    QVERIFY(saveByTheButton());
    QCOMPARE(snacks().last(), overOtherStation
                                      ? u"Расписание '%1' сохранено вместо изменений другой станции"_s.arg(typed)
                                      : u"Расписание '%1' cохранено"_s.arg(typed));
    const std::optional<Model::ScheduleDay> saved = stored(typed);
    QVERIFY(saved);
    QCOMPARE(saved->uid, day.uid);
    QCOMPARE(saved->daysOfWeek, savedDays);
    QCOMPARE(saved->zones, savedZones);
    QCOMPARE(saved->points, savedPoints);
    QTRY_VERIFY_WITH_TIMEOUT(!editor->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QCOMPARE(field->property("text").toString(), typed);
    // What B saved for the other day stays as B saved it.
    if (change == u"other"_s) {
        const std::optional<Model::ScheduleDay> other = stored(neighbour.name);
        QVERIFY(other);
        QCOMPARE(other->daysOfWeek, neighbour.daysOfWeek);
    }
}

void tst_SchedulesOnSite::everyFieldTakenWhileAnotherStationSaves_data()
{
    QTest::addColumn<QString>("editedHere");
    // A types a name of its own; B goes over every other field.
    QTest::addRow("the name edited here") << u"name"_s;
    // A ticks Friday; B goes over every other field.
    QTest::addRow("a week day ticked here") << u"week_days"_s;
}

// Station A (this window) keeps one edit of its own while station B (the server's API client)
// changes every other field of the day alone, one after the other: the fields are those of the
// day as the server answers it (its attributes, the first and the last point's own, and its
// relationships), so a field the record gains is walked too and fails here until B can change
// it. After each change the editor shows B's value beside A's edit and says the edits here
// stayed; A's save stores all B left plus A's edit.
void tst_SchedulesOnSite::everyFieldTakenWhileAnotherStationSaves()
{
    QFETCH(QString, editedHere);
    Model::ScheduleDay day;
    // A zone of its own, so that the server answers the day's zones too.
    day.zones = {QUuid::fromString(m_zone)};
    QVERIFY(seedAndShowTwoPoints(u"Каждое поле "_s, day));
    const auto removeDay = qScopeGuard([&] { removeSeeded(day); });
    QQuickItem *editor = editorItem();
    QVERIFY(editor);
    const QString uid = day.uid.toString(QUuid::WithoutBraces);
    // The zone B ticks: any other of the site than the one the other cases tick.
    const std::pair<QUuid, QString> other = otherZoneOfSite();
    const QUuid otherZone = other.first;
    const QString otherZoneName = other.second;
    QVERIFY(!otherZone.isNull());

    // The day as the server answers it now.
    const auto serverRecord = [&]() -> QVariantMap {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"schedule_days/"_s + uid);
        return reply ? reply->value(u"data"_s).toMap() : QVariantMap();
    };
    const QVariantMap record = serverRecord();
    QVERIFY2(!record.isEmpty(), "the server does not answer the day");
    QStringList fields;
    const QVariantMap attributes = record.value(u"attributes"_s).toMap();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantList || it.key() != u"points"_s) {
            fields << it.key();
            continue;
        }
        // A point's own fields, of the first point and of the last.
        const QVariantList points = it.value().toList();
        QVERIFY(points.size() >= 2);
        for (const qsizetype at : {qsizetype(0), points.size() - 1}) {
            const QVariantMap point = points[at].toMap();
            for (auto field = point.cbegin(); field != point.cend(); ++field)
                fields << u"points/%1/%2"_s.arg(at).arg(field.key());
        }
    }
    const QVariantMap relationships = record.value(u"relationships"_s).toMap();
    for (auto it = relationships.cbegin(); it != relationships.cend(); ++it)
        fields << it.key();
    QVERIFY2(fields.removeAll(editedHere) == 1, qPrintable(fields.join(u", "_s)));
    // The timeline begins at midnight: the first point has no other valid time (one moved later
    // is shown behind a bare midnight point the editor puts before it).
    QVERIFY2(fields.removeAll(u"points/0/time"_s) == 1, qPrintable(fields.join(u", "_s)));
    qInfo().noquote() << "station B changes in turn:" << fields.join(u", "_s);

    // A's edit, by mouse and keys.
    auto *nameField = editor->property("dayNameField").value<QQuickItem *>();
    QVERIFY(nameField);
    QQuickItem *friday = find(u"dayBox 4"_s, editor);
    QVERIFY(friday);
    QString typed;
    if (editedHere == u"name"_s) {
        typed = day.name + u" A"_s;
        QVERIFY(revealInScreen(nameField));
        QVERIFY(typeInto(*m_site, nameField, typed));
        QTRY_COMPARE_WITH_TIMEOUT(nameField->property("text").toString(), typed, GuiSite::WaitMs);
    } else {
        QVERIFY(revealInScreen(friday));
        QVERIFY(m_site->click(friday));
        QTRY_VERIFY_WITH_TIMEOUT(friday->property("checked").toBool(), GuiSite::WaitMs);
    }
    QVERIFY(editor->property("hasUnsavedEdits").toBool());
    auto *points = editor->property("pointsModel").value<QAbstractItemModel *>();
    QVERIFY(points);
    const auto shownPoints = [points] {
        std::vector<Model::ScheduleDayPoint> result;
        QMetaObject::invokeMethod(points, "getPoints",
                                  Q_RETURN_ARG(std::vector<Model::ScheduleDayPoint>, result));
        return result;
    };
    const QString kept = u"Расписание «%1» изменено на другой станции. Ваши несохранённые "
                         "изменения остались."_s;

    // B's day as the server holds it after each change; with A's edit on it, what is shown.
    Model::ScheduleDay held = day;
    const auto shown = [&] {
        Model::ScheduleDay wanted = held;
        if (editedHere == u"name"_s)
            wanted.name = typed;
        else
            wanted.daysOfWeek.insert(4);
        return wanted;
    };
    for (const QString &field : std::as_const(fields)) {
        Model::ScheduleDay changed = JsonAPI::ScheduleDay::fromVariant(
                JsonAPI::Entity::fromVariant(serverRecord()));
        QCOMPARE(changed, held);
        const QStringList path = field.split(u'/');
        if (field == u"name"_s) {
            changed.name += u" B"_s;
        } else if (field == u"week_days"_s) {
            // The first and the last day of the week: a walk of the boxes that stops short
            // or starts late misses one.
            changed.daysOfWeek = {0, 6};
        } else if (field == u"zones"_s || field == u"zone"_s) {
            changed.zones.insert(otherZone);
        } else if (path.size() == 3 && path[0] == u"points"_s && path[2] == u"time"_s) {
            Model::ScheduleDayPoint &point = changed.points.at(path[1].toUInt());
            point.time = point.time.addSecs(3600);
        } else if (path.size() == 3 && path[0] == u"points"_s && path[2] == u"blueprints"_s) {
            Model::ScheduleDayPoint &point = changed.points.at(path[1].toUInt());
            std::optional<Model::ExposedPropertyValue> power;
            for (const Model::ActionBlueprintInstance &action : point.actions) {
                if (!power)
                    power = action.propertyValue(u"power"_s);
            }
            QVERIFY2(power, qPrintable(field));
            point.actions = powerPoint(0, int(power->value.toInteger()) + 5).actions;
        } else {
            QFAIL(qPrintable(u"station B has no other value for the day's field %1"_s.arg(field)));
        }
        const QStringList before = snacks();
        QVERIFY2(sendAsOtherStation(changed), qPrintable(field));
        QVERIFY2(arrived([&](const Model::ScheduleDay &day) { return day == changed; }),
                 qPrintable(field));
        held = changed;
        const Model::ScheduleDay wanted = shown();
        // B's change shown beside A's edit, before A saves.
        QVERIFY2(QTest::qWaitFor([&] { return shownTimeline() == timeline(wanted.points); },
                                 GuiSite::WaitMs),
                 qPrintable(u"%1: the editor shows %2 where station B saved %3"_s.arg(
                         field, shownTimeline().join(u", "_s),
                         timeline(wanted.points).join(u", "_s))));
        QVERIFY(m_site->waitForFrame());
        QVERIFY2(shownPoints() == wanted.points, qPrintable(field));
        QCOMPARE(nameField->property("text").toString(), wanted.name);
        for (int weekDay = 0; weekDay < 7; ++weekDay) {
            QQuickItem *box = find(u"dayBox %1"_s.arg(weekDay), editor);
            QVERIFY(box);
            QVERIFY2(box->property("checked").toBool() == wanted.daysOfWeek.contains(weekDay),
                     qPrintable(u"%1: week day %2"_s.arg(field).arg(weekDay)));
        }
        for (const auto &[zoneUid, zoneName] : {std::pair{QUuid::fromString(m_zone), m_zoneName},
                                                std::pair{otherZone, otherZoneName}}) {
            QQuickItem *row = find(u"scheduleZone "_s + zoneName, editor);
            QVERIFY2(row, qPrintable(zoneName));
            QVERIFY2(row->property("checked").toBool() == wanted.zones.contains(zoneUid),
                     qPrintable(u"%1: zone %2"_s.arg(field, zoneName)));
        }
        QVERIFY(editor->property("hasUnsavedEdits").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before.size() + 1, GuiSite::WaitMs);
        QCOMPARE(snacks().last(), kept.arg(held.name));
    }
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"schedules-every-field-changed-at-another-station-"_s + editedHere).isEmpty());

    const Model::ScheduleDay wanted = shown();
    QVERIFY(saveByTheButton());
    QCOMPARE(snacks().last(), u"Расписание '%1' cохранено"_s.arg(wanted.name));
    const Model::ScheduleDay saved = JsonAPI::ScheduleDay::fromVariant(
            JsonAPI::Entity::fromVariant(serverRecord()));
    QCOMPARE(saved.name, wanted.name);
    QCOMPARE(saved.daysOfWeek, wanted.daysOfWeek);
    QCOMPARE(saved.zones, wanted.zones);
    QCOMPARE(saved.points, wanted.points);
    QTRY_VERIFY_WITH_TIMEOUT(!editor->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

void tst_SchedulesOnSite::pointDialogChangesThePointItWasOpenedOn_data()
{
    QTest::addColumn<std::vector<Model::ScheduleDayPoint>>("stationB");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("told");
    // B's point before it moves its row down by one: OK still moves the point opened, and
    // B's stays.
    QTest::addRow("a point added before it")
            << std::vector{powerPoint(0, 20), powerPoint(6, 40), powerPoint(12, 60)}
            << QStringList{u"00:00 20"_s, u"06:00 40"_s, u"13:00 60"_s} << false;
    // B removed the point: the operator's edit is not lost with it.
    QTest::addRow("its point removed") << std::vector{powerPoint(0, 20)}
                                       << QStringList{u"00:00 20"_s, u"13:00 60"_s} << true;
    // B changed the point itself: the operator's edit takes its place, and says so.
    QTest::addRow("its point changed") << std::vector{powerPoint(0, 20), powerPoint(12, 80)}
                                       << QStringList{u"00:00 20"_s, u"13:00 60"_s} << true;
}

// Station A (this window) opens the day's point at 12:00 and types 13:00 as its start; while
// the dialog is open station B (the server's API client) saves the day with its timeline
// changed. OK changes the point the dialog was opened on, wherever its row now stands, never
// the point that now has its place in the list; where B dropped or changed that very point, A
// is told and its edit stays. The save stores it.
void tst_SchedulesOnSite::pointDialogChangesThePointItWasOpenedOn()
{
    QFETCH(std::vector<Model::ScheduleDayPoint>, stationB);
    QFETCH(QStringList, expected);
    QFETCH(bool, told);
    Model::ScheduleDay day;
    const auto removeDay = qScopeGuard([&] { removeSeeded(day); });
    QVERIFY(seedAndShowTwoPoints(u"Точка "_s, day));
    const QString name = day.name;
    QQuickItem *editor = editorItem();
    QVERIFY(m_site->clickWhenStill(
            [&] { return revealedPoint(1); },
            [&] { return dialog()->property("opened").toBool() && dialogContent(); }));
    QCOMPARE(dialog()->property("title").toString(), u"Редактирование точки"_s);
    QVERIFY(typeInto(*m_site, dialogContent()->property("timePicker").value<QQuickItem *>(), u"13:00:00"_s));
    QQuickItem *ok = dialog()->property("positiveButton").value<QQuickItem *>();
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);

    // Station B, while the dialog is open. The timeline behind the dialog is B's then: nothing
    // was edited in it here. Where B dropped or changed the point the dialog holds an edit of,
    // that is said at once, while the dialog is open, and not again at its OK.
    const QStringList before = snacks();
    QVERIFY(otherStationSavesPoints(day, stationB));
    QVERIFY(dialog()->property("opened").toBool());
    const QString clash = u"Расписание «%1» изменено на другой станции в том, что вы правите. "
                          "Ваши изменения остались; сохранение запишет их вместо изменений "
                          "другой станции."_s.arg(name);
    if (told) {
        QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before.size() + 1, GuiSite::WaitMs);
        QCOMPARE(snacks().last(), clash);
    }
    QVERIFY(dialog()->property("opened").toBool());

    QVERIFY(m_site->click(ok));
    QVERIFY(closeDialog(dialog()));
    QTRY_COMPARE_WITH_TIMEOUT(shownTimeline(), expected, GuiSite::WaitMs);
    QVERIFY(editor->property("hasUnsavedEdits").toBool());
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(snacks().size(), before.size() + (told ? 1 : 0));
    if (QTest::currentDataTag() == QByteArrayView("a point added before it"))
        QVERIFY(!m_site->screenshot(u"schedules-point-kept-while-another-station-saves"_s).isEmpty());

    QVERIFY(saveByTheButton());
    QCOMPARE(snacks().last(), told ? u"Расписание '%1' сохранено вместо изменений другой станции"_s.arg(name)
                                   : u"Расписание '%1' cохранено"_s.arg(name));
    const std::optional<Model::ScheduleDay> saved = stored(name);
    QVERIFY(saved);
    QCOMPARE(timeline(saved->points), expected);
}

void tst_SchedulesOnSite::unfinishedActionTextCountsAsAnEdit_data()
{
    QTest::addColumn<bool>("sameField");
    QTest::addRow("a point's action, B saves the parameter being typed") << true;
    QTest::addRow("a point's action, B renames the day") << false;
}

// Station A opens the day's point and types a text into its action's parameter without
// confirming it; station B saves the day with that parameter changed, or renames the day. The
// text is an edit of the point: B's value of it is a clash, said at once (and not again at OK),
// and the save says it wrote A's point over B's; B's name is taken in beside it, with no word
// of a clash. The text stays while B's save comes, and the server holds it once A saved.
void tst_SchedulesOnSite::unfinishedActionTextCountsAsAnEdit()
{
    QFETCH(bool, sameField);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // A blueprint whose one parameter is the text its search node looks for.
    const QUuid node = QUuid::createUuid();
    Model::NodePropertyInstance text(node, u"search_string"_s);
    text.userDescription = u"Искомый текст"_s;
    text.value = Model::TypedValue::fromString(u"первый"_s);
    text.valueLimits = Model::ValueLimits::fromStringLimits(0, 64, QString());
    text.exposed = true;
    Model::NodeInstance search(node, u"stringops/find"_s);
    search.properties.push_back(text);
    Model::ActionBlueprint blueprint(u"Текст точки "_s + tag, QUuid());
    blueprint.nodes.push_back(search);
    std::vector<QUuid> added;
    m_site->communicator().addBlueprints({blueprint},
                                         [&added](const std::vector<QUuid> &uids) { added = uids; });
    QTRY_VERIFY_WITH_TIMEOUT(!added.empty() && !added.front().isNull(), GuiSite::WaitMs);
    const QUuid blueprintUid = added.front();
    const auto blueprintRemoved = qScopeGuard([&] {
        m_site->api(u"DELETE"_s, u"blueprints/"_s + blueprintUid.toString(QUuid::WithoutBraces));
    });
    const Model::ScheduleDayPoint point = actionPoint(0, blueprintUid, text.globalName, text.value);
    Model::ScheduleDay day;
    const auto removeDay = qScopeGuard([&] { removeSeeded(day); });
    day.name = u"Текст "_s + tag;
    day.points = {point};
    QVERIFY(seedAndShow(day));
    // The text the day's point gives, as the server holds the day of that name.
    const auto storedText = [&](const QString &name) -> QString {
        const std::optional<Model::ScheduleDay> held = stored(name);
        if (!held || held->points.size() != 1 || held->points[0].actions.size() != 1)
            return u"<no such point>"_s;
        const std::optional<Model::ExposedPropertyValue> value
                = held->points[0].actions[0].propertyValue(text.globalName);
        return value ? value->value.toString() : u"<no such parameter>"_s;
    };

    QVERIFY(m_site->clickWhenStill(
            [&] { return revealedPoint(0); },
            [&] { return dialog()->property("opened").toBool() && dialogContent(); }, 3, GuiSite::WaitMs));
    QPointer<QQuickItem> field;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         QQuickItem *loader = find(u"valueEditor"_s, dialogContent());
                         field = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
                         return field && field->property("text").toString() == u"первый"_s;
                     },
                     GuiSite::WaitMs),
             "the point's action shows no field with its text");
    const QString typed = u"abc"_s;
    QVERIFY(typeInto(*m_site, field, typed));
    const QStringList before = snacks();

    // Station B, while the dialog is open with the text unconfirmed.
    Model::ScheduleDay changed = day;
    if (sameField)
        changed.points[0].actions[0].properties[0].value = Model::TypedValue::fromString(u"Станция B"_s);
    else
        changed.name = day.name + u" B"_s;
    QVERIFY(sendAsOtherStation(changed));
    QVERIFY(arrived([&](const Model::ScheduleDay &held) { return held == changed; }));
    QVERIFY(m_site->waitForFrame());
    const QString clash = u"Расписание «%1» изменено на другой станции в том, что вы правите. "
                          "Ваши изменения остались; сохранение запишет их вместо изменений "
                          "другой станции."_s.arg(changed.name);
    if (sameField) {
        QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before.size() + 1, GuiSite::WaitMs);
        QCOMPARE(snacks().last(), clash);
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"schedules-point-text-changed-at-another-station"_s).isEmpty());
    } else {
        QVERIFY(QTest::qWaitFor([&] { return shownName() == changed.name; }, GuiSite::WaitMs));
        QCOMPARE(snacks(), before);
    }
    QVERIFY2(field, "the card made its field anew");
    QCOMPARE(field->property("text").toString(), typed);
    QVERIFY(dialog()->property("opened").toBool());

    // The text confirmed by leaving the field, the point taken by OK: the clash is not said
    // again.
    QVERIFY(m_site->pressKey(Qt::Key_Tab));
    QQuickItem *ok = dialog()->property("positiveButton").value<QQuickItem *>();
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);
    QVERIFY(m_site->click(ok));
    QVERIFY(closeDialog(dialog()));
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(snacks().size(), before.size() + (sameField ? 1 : 0));
    QVERIFY(saveByTheButton());
    QCOMPARE(snacks().last(), sameField
                                      ? u"Расписание '%1' сохранено вместо изменений другой станции"_s.arg(changed.name)
                                      : u"Расписание '%1' cохранено"_s.arg(changed.name));
    QCOMPARE(storedText(changed.name), typed);
    if (!sameField)
        QVERIFY2(!tellsOfClash(snacks().mid(before.size())), qPrintable(snacks().join(u" | "_s)));
}

void tst_SchedulesOnSite::pointMenuActsOnThePointItWasOpenedOn_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<std::vector<Model::ScheduleDayPoint>>("stationB");
    // The timeline after the entry, and the hour of the point copied (-1: none).
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("copiedHour");
    QTest::addColumn<QString>("notice");
    const QString clash = u"Расписание «%1» изменено на другой станции в том, что вы правите. "
                          "Ваши изменения остались; сохранение запишет их вместо изменений "
                          "другой станции."_s;
    const auto added = std::vector{powerPoint(0, 20), powerPoint(6, 40), powerPoint(12, 60)};
    const auto dropped = std::vector{powerPoint(0, 20)};
    const auto changed = std::vector{powerPoint(0, 20), powerPoint(12, 80)};
    // B's point before it moves the row opened on down by one: the entry still takes that one.
    QTest::addRow("removed, a point added before it")
            << u"removePointEntry"_s << added << QStringList{u"00:00 20"_s, u"06:00 40"_s} << -1
            << QString();
    // B removed it already: nothing else goes.
    QTest::addRow("removed, its point removed")
            << u"removePointEntry"_s << dropped << QStringList{u"00:00 20"_s} << -1 << QString();
    // B changed it: it goes as asked, and the operator is told.
    QTest::addRow("removed, its point changed")
            << u"removePointEntry"_s << changed << QStringList{u"00:00 20"_s} << -1 << clash;
    QTest::addRow("copied, a point added before it")
            << u"copyPointEntry"_s << added
            << QStringList{u"00:00 20"_s, u"06:00 40"_s, u"12:00 60"_s} << 12
            << u"Точка скопирована в буфер обмена"_s;
    QTest::addRow("copied, its point removed")
            << u"copyPointEntry"_s << dropped << QStringList{u"00:00 20"_s} << -1
            << u"Точка удалена на другой станции и не скопирована"_s;
}

// Station A opens the menu of the day's point at 12:00; while it is open station B saves the
// day with its timeline changed. "Удалить" and "Копировать в буфер" act on the point the menu
// was opened on, wherever its row now stands, never on the point that took its place in the
// list. The removal is saved as A made it.
void tst_SchedulesOnSite::pointMenuActsOnThePointItWasOpenedOn()
{
    QFETCH(QString, entry);
    QFETCH(std::vector<Model::ScheduleDayPoint>, stationB);
    QFETCH(QStringList, expected);
    QFETCH(int, copiedHour);
    QFETCH(QString, notice);
    Model::ScheduleDay day;
    const auto removeDay = qScopeGuard([&] { removeSeeded(day); });
    QVERIFY(seedAndShowTwoPoints(u"Меню "_s, day));
    const QString name = day.name;
    QQuickItem *editor = editorItem();
    QObject *menu = editor->property("delegateMenu").value<QObject *>();
    QVERIFY(m_site->clickWhenStill(
            [&] {
                QQuickItem *row = revealedPoint(1);
                return row ? find(u"pointMenuButton"_s, row) : nullptr;
            },
            [&] { return menu->property("opened").toBool(); }));

    QVERIFY(otherStationSavesPoints(day, stationB));
    QVERIFY(menu->property("opened").toBool());
    QGuiApplication::clipboard()->setText(u"before"_s);
    const QStringList before = snacks();

    QVERIFY(m_site->click(m_site->item(entry)));
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(shownTimeline(), expected, GuiSite::WaitMs);
    if (notice.isEmpty()) {
        QVERIFY(m_site->waitForFrame());
        QCOMPARE(snacks(), before);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before.size() + 1, GuiSite::WaitMs);
        QCOMPARE(snacks().last(), notice.contains(u"%1"_s) ? notice.arg(name) : notice);
    }
    const QString clipboard = QGuiApplication::clipboard()->text();
    if (copiedHour < 0) {
        QCOMPARE(clipboard, u"before"_s);
    } else {
        const QVariantMap copied = QJsonDocument::fromJson(clipboard.toUtf8()).toVariant().toMap();
        QCOMPARE(copied.value(u"hours"_s).toInt(), copiedHour);
    }
    if (QTest::currentDataTag() == QByteArrayView("removed, a point added before it"))
        QVERIFY(!m_site->screenshot(u"schedules-point-menu-while-another-station-saves"_s).isEmpty());
    // Nothing edited here where nothing was left to remove.
    if (entry != u"removePointEntry"_s || expected == timeline(stationB))
        return;

    QVERIFY(saveByTheButton());
    const std::optional<Model::ScheduleDay> saved = stored(name);
    QVERIFY(saved);
    QCOMPARE(timeline(saved->points), expected);
}

// The day editor by keys alone, on a day of 13 points that runs longer than its view: Tab
// walks the point rows, their menu buttons and the week days, and whatever it reaches stands
// whole in the editor's view (the view once stayed at the top while Sunday was ticked unseen);
// Enter opens a point row; Space ticks Sunday, and the save button that Tab reaches saves the
// day, which the server then holds with Sunday.
void tst_SchedulesOnSite::dayWalkedByKeys()
{
    Model::ScheduleDay day;
    day.name = u"Клавиши"_s;
    for (int hour = 0; hour < 13; ++hour)
        day.points.push_back(powerPoint(hour, hour * 5));
    day.daysOfWeek = {0};
    const QString uid = seed(day);
    QVERIFY(!uid.isEmpty());
    const auto removeDay = qScopeGuard([&] {
        m_site->api(u"DELETE"_s, u"schedule_days/"_s + QUuid::fromString(uid).toString(QUuid::WithoutBraces));
    });
    // Run alone, the case puts the screen into its window itself (the main window's "screen"
    // is its display, no schedules screen).
    if (!screen() || !screen()->property("list").value<QQuickItem *>()) {
        QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/SchedulesSite.qml"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(screen() && editorItem(), GuiSite::WaitMs);
    }
    QVERIFY(showDay(day.name));
    QQuickItem *editor = editorItem();
    QVERIFY(editor);
    QQuickItem *current = screen()->property("currentItem").value<QQuickItem *>();
    auto *flick = current->property("flickable").value<QQuickItem *>();
    QTRY_VERIFY_WITH_TIMEOUT(find(u"pointRow 12"_s, editor), GuiSite::WaitMs);
    QVERIFY2(flick->property("contentHeight").toReal() > 2 * flick->height(),
             "the day fits its view: nothing for the keys to bring in");
    QQuickItem *sunday = find(u"dayBox 6"_s, editor);
    QVERIFY(sunday);
    QVERIFY(!sunday->property("checked").toBool());

    // Where the focused item stands in the editor's view; empty when it is whole in it.
    const auto outOfView = [&](QQuickItem *item) -> QString {
        const QRectF place = item->mapRectToItem(flick, QRectF(0, 0, item->width(), item->height()));
        if (place.top() >= -0.5 && place.bottom() <= flick->height() + 0.5)
            return {};
        return u"%1 at %2..%3 of a view of %4"_s.arg(item->objectName())
                .arg(place.top()).arg(place.bottom()).arg(flick->height());
    };
    const auto focused = [&] { return m_site->window()->activeFocusItem(); };
    // The keyboard's mark on the item (its ring, or a row's own) is shown.
    const auto marked = [&](QQuickItem *item, const QString &ring) {
        QQuickItem *mark = find(ring, item);
        return mark && mark->isVisible() && mark->width() > 0 && mark->height() > 0;
    };
    // From the name field, by Tab, each stop checked in view, until `target` has the keyboard.
    const auto walkTo = [&](QQuickItem *target, int most) -> bool {
        QQuickItem *name = find(u"dayNameField"_s, editor);
        flick->setProperty("contentY", 0);
        if (!m_site->click(name) || !QTest::qWaitFor([&] { return name->hasActiveFocus(); }, GuiSite::WaitMs))
            return false;
        for (int i = 0; i < most && !target->hasActiveFocus(); ++i) {
            if (!m_site->pressKey(Qt::Key_Tab) || !focused())
                return false;
            QQuickItem *stop = focused();
            if (!flick->isAncestorOf(stop))
                continue;
            QString where;
            if (!QTest::qWaitFor([&] { where = outOfView(stop); return where.isEmpty(); }, GuiSite::WaitMs)) {
                QTest::qFail(qPrintable(u"Tab stop %1 is out of view: %2"_s.arg(i + 1).arg(where)),
                             __FILE__, __LINE__);
                return false;
            }
        }
        return target->hasActiveFocus();
    };

    // The last point by Tab (two stops a row: the row and its menu button), opened by Enter.
    QQuickItem *lastRow = find(u"pointRow 12"_s, editor);
    QVERIFY(walkTo(lastRow, 30));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(outOfView(lastRow).isEmpty());
    QVERIFY(marked(lastRow, u"pointFocusRing"_s));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"schedule-point-row-by-tab"_s).isEmpty());
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->property("opened").toBool() && dialogContent(), GuiSite::WaitMs);
    QCOMPARE(dialog()->property("pointIndex").toInt(), 12);
    QCOMPARE(dialogContent()->property("timePicker").value<QQuickItem *>()->property("text").toString(),
             u"12:00:00"_s);
    QVERIFY(m_site->pressKey(Qt::Key_Escape));
    QVERIFY(closeDialog(dialog()));
    // Space opens it as well.
    QTRY_VERIFY_WITH_TIMEOUT(lastRow->hasActiveFocus(), GuiSite::WaitMs);
    QVERIFY(m_site->pressKey(Qt::Key_Space));
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->property("opened").toBool() && dialogContent(), GuiSite::WaitMs);
    QCOMPARE(dialog()->property("pointIndex").toInt(), 12);
    QVERIFY(m_site->pressKey(Qt::Key_Escape));
    QVERIFY(closeDialog(dialog()));
    QVERIFY(!editor->property("hasUnsavedEdits").toBool());

    // On to the week days: Sunday's box stands in view as it takes the keyboard.
    QVERIFY(walkTo(sunday, 50));
    QVERIFY(m_site->waitForFrame());
    QVERIFY2(outOfView(sunday).isEmpty(), qPrintable(outOfView(sunday)));
    QVERIFY(m_site->pressKey(Qt::Key_Space));
    QTRY_VERIFY_WITH_TIMEOUT(sunday->property("checked").toBool(), GuiSite::WaitMs);
    QVERIFY(marked(sunday, u"keyboardFocusRing"_s));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"schedule-sunday-by-keys"_s).isEmpty());

    // The save button by Tab, its mark seen, and Enter saves.
    QQuickItem *fab = find(u"saveFab"_s);
    QVERIFY(fab);
    QVERIFY(tabTo(*m_site, fab, 60));
    QVERIFY(fab->property("visualFocus").toBool());
    QVERIFY(marked(fab, u"keyboardFocusRing"_s));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"schedule-save-button-by-tab"_s).isEmpty());
    const QStringList before = snacks();
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before.size() + 1, GuiSite::WaitMs);
    QCOMPARE(snacks().last(), u"Расписание '%1' cохранено"_s.arg(day.name));
    const std::optional<Model::ScheduleDay> saved = stored(day.name);
    QVERIFY(saved);
    QCOMPARE(saved->daysOfWeek, (QSet<int>{0, 6}));
    QCOMPARE(saved->points.size(), std::size_t(13));
}

// Ctrl+S saves the day shown, as the save button does, wherever the focus stands in it: a
// name typed is at the server, told as saved, and no edit is left.
void tst_SchedulesOnSite::ctrlSSavesTheDay()
{
    Model::ScheduleDay day;
    day.name = u"Saved by keys"_s;
    day.points = {powerPoint(0, 20)};
    const QString uid = seed(day);
    QVERIFY(!uid.isEmpty());
    QVERIFY(selectRow(day.name));
    QQuickItem *editor = editorItem();
    const QString renamed = u"Saved by Ctrl+S"_s;
    QVERIFY(typeInto(*m_site, editor->property("dayNameField").value<QQuickItem *>(), renamed));
    QTRY_VERIFY_WITH_TIMEOUT(editor->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    const QStringList before = snacks();
    QVERIFY(m_site->pressKey(Qt::Key_S, Qt::ControlModifier));
    QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before.size() + 1, GuiSite::WaitMs);
    QCOMPARE(snacks().last(), u"Расписание '%1' cохранено"_s.arg(renamed));
    const std::optional<Model::ScheduleDay> saved = stored(renamed);
    QVERIFY(saved);
    QCOMPARE(saved->uid.toString(QUuid::WithBraces), uid);
    QTRY_VERIFY_WITH_TIMEOUT(!editor->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

TARVIK_GUI_TEST_MAIN(tst_SchedulesOnSite)
#include "tst_schedulesonsite.moc"
