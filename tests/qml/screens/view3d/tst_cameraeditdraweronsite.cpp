// The camera point edit drawer of the 3D building screen in the client's main window on the
// demonstration site (GuiSite), as "admin", by mouse and keys: a point made by "Добавить
// камеру" opens with its view and default limits; the distance slider and typed values preview
// on the scene camera, and a number typed past its limits is marked, never clamped, and holds
// "Сохранить"; a limit takes effect when its editing ends; the
// parent list leaves out the point's own family, and "<Не выбрано>" clears the parent; the four
// lists (zones, model opacities, indicators, buttons) are edited, saved and shown in the panels;
// closing without "Сохранить" sends nothing; the drawer through another point's save, its own
// point's removal elsewhere and a lost connection. Seeded through the client's API: a bundle of
// our own with boxes in two parts, an indicator, and a family of camera points. Screenshots
// "CameraEditDrawer", "CameraEditDrawerPreview", "CameraEditDrawerTwoStations",
// "CameraEditDrawerEveryField", "CameraEditDrawerZoneBesideEveryField",
// "CameraEditDrawerAnotherSaved", "CameraEditDrawerRemovedThere" and
// "CameraEditDrawerLostAndBack".
#include "bundlezip.h"
#include "eachfield.h"
#include "guisite.h"
#include "quickitems.h"
#include "refusedchanges.h"
#include "sitesteps.h"
#include "view3dscreentest.h"

#include "communicator/backenddatacache.h"
#include "conversion/jsonapibutton.h"
#include "model/button.h"
#include "model/indicator.h"
#include "model/view3dcamerapoint.h"

#include <QFile>
#include <QHash>
#include <QJsonValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

} // namespace

// Every value a property takes, as it takes it: a look now and then could miss one that
// passes (a 2 on the way to 20).
class PropertyTrail : public QObject
{
    Q_OBJECT

public:
    PropertyTrail(QObject *target, const QString &name)
        : m_property(target, name)
    {
        m_property.connectNotifySignal(this, SLOT(record()));
    }
    QList<double> values;

public slots:
    void record() { values << m_property.read().toDouble(); }

private:
    QQmlProperty m_property;
};

class tst_CameraEditDrawerOnSite : public View3DScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void addedPointOpensWithItsView();
    void parentListLeavesOutTheFamily();
    void listsAreSavedAndReachThePanels();
    void closingWithoutSaveLeavesNothing();
    void refusedSaveKeepsTheDrawer();
    void numberPastItsLimitHoldsSave_data();
    void numberPastItsLimitHoldsSave();
    void savedBesideAnotherStation_data();
    void savedBesideAnotherStation();
    void entryDialogEditsTheEntryItWasOpenedOn_data();
    void entryDialogEditsTheEntryItWasOpenedOn();
    void editThroughAnEvent_data();
    void editThroughAnEvent();

private:
    QObject *drawer() { return screenObject(u"cameraEditDrawer"_s); }
    QObject *column() { return drawer()->property("editColumn").value<QObject *>(); }
    QVariant inColumn(const QString &expression) { return m_site->evaluate(expression, column()); }
    QQuickItem *columnItem(const QString &expression)
    {
        return inColumn(expression).value<QQuickItem *>();
    }
    QObject *camera() { return screenObject(u"camera"_s); }

    // The sidebar's "Редактировать" row, as it shows while one object is selected.
    QQuickItem *sidebarEditRow()
    {
        QQuickItem *found = nullptr;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (found || !item)
                return;
            if (item->objectName() == u"shopEditButton"_s && item->isVisible()
                && item->property("text").toString() == u"Редактировать"_s)
                found = item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(m_site->window()->contentItem());
        return found;
    }
    // Clicks the sidebar's "Редактировать" once it has faded in and stopped sliding (its row
    // moves while the rows above it come and go); true once the drawer is open.
    bool clickEditRow()
    {
        QQuickItem *row = nullptr;
        QPointF last(-1, -1);
        if (!QTest::qWaitFor(
                    [&] {
                        row = sidebarEditRow();
                        if (!row || !row->isEnabled() || row->opacity() != 1.0)
                            return false;
                        m_site->waitForFrame();
                        const QPointF at = row->mapToScene(QPointF(0, 0));
                        const bool still = at == last;
                        last = at;
                        return still;
                    },
                    GuiSite::WaitMs))
            return false;
        m_site->click(row);
        return QTest::qWaitFor(
                [this] {
                    return drawer()->property("opened").toBool() && column()
                           && drawer()->property("uid").toString()
                                      == inScreen(u"cameraSelector.selectedCamera.uid"_s)
                                                 .toString();
                },
                GuiSite::WaitMs);
    }
    // Selects the point's pin and opens the drawer from the sidebar, as an operator does.
    bool openFor(const QString &uid)
    {
        setEditing(true);
        inScreen(u"views.forEach(view => view.deselectAll())"_s);
        inScreen(u"selectCamera(\"%1\")"_s.arg(uid));
        return clickEditRow();
    }
    bool closeByEscape()
    {
        m_site->pressKey(Qt::Key_Escape);
        return QTest::qWaitFor([this] { return !drawer()->property("visible").toBool(); },
                               GuiSite::WaitMs);
    }
    // Scrolls the drawer to the item once the columns have placed their rows anew (which they
    // do when the next frame is prepared, not as a row comes).
    void reveal(QQuickItem *item)
    {
        m_site->waitForFrame();
        revealInDialog(item);
    }
    // Clicks the field in view and types over its text.
    void typeInto(QQuickItem *field, const QString &text)
    {
        QVERIFY(field);
        reveal(field);
        m_site->click(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), GuiSite::WaitMs);
        m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
        m_site->typeText(text);
    }
    void leaveField() { m_site->pressKey(Qt::Key_Tab); }
    // The row of the open list of a menu field that shows this text, clicked.
    bool chooseInList(QObject *field, const QString &text)
    {
        QQuickItem *list = m_site->evaluate(u"list"_s, field).value<QQuickItem *>();
        if (!QTest::qWaitFor(
                    [field] {
                        return field->property("popup")
                                .value<QObject *>()
                                ->property("opened")
                                .toBool();
                    },
                    GuiSite::WaitMs))
            return false;
        const int count = field->property("count").toInt();
        const QString role = field->property("textRole").toString();
        for (int i = 0; i < count; ++i) {
            if (m_site->evaluate(u"String(get(%1)[\"%2\"])"_s.arg(i).arg(role), field).toString()
                == text)
                m_site->evaluate(u"list.positionViewAtIndex(%1, ListView.Contain)"_s.arg(i), field);
        }
        m_site->waitForFrame();
        QQuickItem *contentItem = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *row : contentItem->childItems()) {
            if (row->isVisible() && row->property("text").toString() == text) {
                m_site->click(row);
                // Until the list has gone: while it closes it still takes the clicks, and
                // it hands the focus back to its field as it finishes.
                return QTest::qWaitFor(
                        [field] {
                            return !field->property("popup")
                                            .value<QObject *>()
                                            ->property("visible")
                                            .toBool();
                        },
                        GuiSite::WaitMs);
            }
        }
        return false;
    }
    void openList(QQuickItem *field)
    {
        reveal(field);
        m_site->click(field);
    }
    // The records of a resource the server holds now: the client's cache may still hold one an
    // earlier case removed, which a point may not name.
    QList<QUuid> serverUids(const QString &resource)
    {
        QList<QUuid> uids;
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
        for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList())
            uids << QUuid::fromString(entry.toMap().value(u"id"_s).toString());
        return uids;
    }
    QVariantMap serverPoint(const QString &uid)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"view_3d_camera_points"_s);
        for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            const QVariantMap record = entry.toMap();
            if (QUuid::fromString(record.value(u"id"_s).toString()) == QUuid::fromString(uid))
                return record.value(u"attributes"_s).toMap();
        }
        return {};
    }
    // Stores the detail point with these attributes as station B; true once the server took
    // them.
    bool postPoint(const QVariantMap &attributes)
    {
        const QVariantMap entity{{u"type"_s, u"view_3d_camera_point"_s},
                                 {u"id"_s, QUuid::fromString(m_detail).toString(QUuid::WithoutBraces)},
                                 {u"attributes"_s, attributes}};
        const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, u"view_3d_camera_points"_s,
                                                             QJsonDocument::fromVariant(entity).toVariant());
        if (!reply || reply->contains(u"errors"_s)) {
            qWarning().noquote() << "station B's change refused:"
                                 << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "no reply");
            return false;
        }
        return true;
    }
    bool changePointAlone(const QString &path, const QVariant &value);
    // A request behind everything sent so far: once the server shows it, anything the client
    // sent before it has been applied too.
    void sendMarker(const QString &name)
    {
        inScreen(u"view3DCameraPointsListModel.change(\"%1\", { name: \"%2\" })"_s.arg(m_root,
                                                                                       name));
        QTRY_COMPARE_WITH_TIMEOUT(serverPoint(m_root).value(u"name"_s).toString(), name,
                                  GuiSite::WaitMs);
    }
    QString zoneName(const QString &uid)
    {
        for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
            if (zone.uid == QUuid::fromString(uid))
                return zone.name;
        }
        return {};
    }
    std::vector<QUuid> addPoint(const Model::View3DCameraPoint &point)
    {
        std::vector<QUuid> added;
        m_site->communicator().addView3DCameraPoints(
                {point}, [&added](const std::vector<QUuid> &uids) { added = uids; });
        if (!QTest::qWaitFor([&added] { return !added.empty(); }, GuiSite::WaitMs))
            return {};
        return added;
    }

    QString m_part;
    QString m_otherPart;
    QStringList m_zonesHere;
    QString m_indicator;
    QString m_button;
    QString m_buttonName;
    QString m_box;
    QString m_secondBox;
    QString m_foreignBox;
    QString m_root;
    QString m_overview;
    QString m_detail;
    QString m_closeUp;
    QString m_there;
};

void tst_CameraEditDrawerOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    AbstractBackendCommunicator &backend = m_site->communicator();
    QTRY_VERIFY_WITH_TIMEOUT(backend.cache().shopParts().size() == 2, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!backend.cache().buttons().empty(), GuiSite::WaitMs);
    m_part = backend.cache().zones().front().partUid.toString();
    for (const Model::ShopPart &part : backend.cache().shopParts()) {
        if (part.uid.toString() != m_part)
            m_otherPart = part.uid.toString();
    }
    for (const Model::Zone &zone : backend.cache().zones()) {
        if (zone.partUid.toString() == m_part)
            m_zonesHere << zone.uid.toString();
    }
    // The picker's filter must have something to leave out.
    QVERIFY(m_zonesHere.size() >= 2);
    QVERIFY(int(backend.cache().zones().size()) > m_zonesHere.size());
    m_button = backend.cache().buttons().front().uid.toString();
    m_buttonName = backend.cache().buttons().front().name;

    Model::Indicator indicator;
    indicator.partUid = QUuid::fromString(m_part);
    indicator.label = u"Температура"_s;
    std::vector<QUuid> indicators;
    backend.addIndicators({indicator},
                          [&indicators](const std::vector<QUuid> &uids) { indicators = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(int(indicators.size()), 1, GuiSite::WaitMs);
    m_indicator = indicators[0].toString();

    m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
    QVERIFY(showPage());
    QStringList items;
    const auto collect = [&items](const std::vector<QUuid> &uids) {
        for (const QUuid &uid : uids)
            items << uid.toString();
    };
    backend.addView3DBundle(boxBundle({u"Ящик"_s, u"Второй ящик"_s}), QUuid::fromString(m_part),
                            collect);
    QTRY_COMPARE_WITH_TIMEOUT(items.size(), 2, GuiSite::WaitMs);
    backend.addView3DBundle(boxBundle({u"Чужой ящик"_s}), QUuid::fromString(m_otherPart), collect);
    QTRY_COMPARE_WITH_TIMEOUT(items.size(), 3, GuiSite::WaitMs);
    m_box = items[0];
    m_secondBox = items[1];
    m_foreignBox = items[2];

    // A family: the root, the overview below it (locked, with an override of 0.12345), a
    // detail below that and a close-up below the detail; and a point of the other part.
    using Point = Model::View3DCameraPoint;
    const QUuid part = QUuid::fromString(m_part);
    std::vector<QUuid> added
            = addPoint(Point(QUuid(), part, u"Корень"_s, 0, 0, 0, 30, 60, 0, 1, 300, 0, 89, -180,
                             180, 60, 1, false, {}, {}, {}, {}, QUuid()));
    QCOMPARE(int(added.size()), 1);
    m_root = added[0].toString();
    added = addPoint(Point(QUuid(), part, u"Обзор"_s, 1, 2, 0, 12, 55, -90, 2, 250, 5, 80, -170,
                           170, 50, 0.5, true, {{QUuid::fromString(m_secondBox), 0.12345}}, {}, {},
                           {}, QUuid::fromString(m_root)));
    QCOMPARE(int(added.size()), 1);
    m_overview = added[0].toString();
    added = addPoint(Point(QUuid(), part, u"Деталь"_s, 0, 0, 0, 8, 40, 10, 1, 300, 0, 89, -180, 180,
                           60, 1, false, {}, {}, {}, {}, QUuid::fromString(m_overview)));
    QCOMPARE(int(added.size()), 1);
    m_detail = added[0].toString();
    added = addPoint(Point(QUuid(), part, u"Крупно"_s, 0, 0, 0, 4, 40, 10, 1, 300, 0, 89, -180, 180,
                           60, 1, false, {}, {}, {}, {}, QUuid::fromString(m_detail)));
    QCOMPARE(int(added.size()), 1);
    m_closeUp = added[0].toString();
    added = addPoint(Point(QUuid(), QUuid::fromString(m_otherPart), u"Там"_s, 0, 0, 0, 20, 45, 0, 1,
                           300, 0, 89, -180, 180, 60, 1, false, {}, {}, {}, {}, QUuid()));
    QCOMPARE(int(added.size()), 1);
    m_there = added[0].toString();
    for (const QString &uid : {m_root, m_overview, m_detail, m_closeUp, m_there})
        QTRY_VERIFY_WITH_TIMEOUT(
                inScreen(u"view3DCameraPointsListModel.getIndexByUid(\"%1\")"_s.arg(uid)).toInt()
                        >= 0,
                GuiSite::WaitMs);
}

void tst_CameraEditDrawerOnSite::init()
{
    if (m_site->evaluate(u"nav.currentLink"_s).toString() != u"3dview"_s)
        QVERIFY(showPage());
    if (drawer()->property("visible").toBool())
        QVERIFY(closeByEscape());
    setEditing(false);
    inScreen(u"views.forEach(view => view.deselectAll())"_s);
    inScreen(u"cameraSelector.select(\"%1\")"_s.arg(m_overview));
    QTRY_COMPARE_WITH_TIMEOUT(page()->property("shopPartUid").toString(), m_part, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"cameraSelector.selectedCamera.uid"_s).toString(),
                              m_overview, GuiSite::WaitMs);
    m_site->waitForFrame();
}

void tst_CameraEditDrawerOnSite::addedPointOpensWithItsView()
{
    setEditing(true);
    // A view of our own, then "Добавить камеру" from the add button's menu.
    inScreen(u"camera.setViewCenter(Qt.vector3d(1.5, -2, 0.25)); camera.setDistance(25);"
             " camera.setPitch(50); camera.setYaw(30)"_s);
    const QStringList before
            = inScreen(u"(function () { const uids = [];"
                       " for (let i = 0; i < cameraSelector.sortedCamerasModel.count; ++i)"
                       " uids.push(String(cameraSelector.sortedCamerasModel.get(i).uid));"
                       " return uids })()"_s)
                      .toStringList();
    m_site->click(m_site->item<QQuickItem>(u"view3DAddButton"_s));
    QQuickItem *entry = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((entry = m_site->item<QQuickItem>(u"view3DAddCameraEntry"_s))
                                     && entry->isVisible(),
                             GuiSite::WaitMs);
    m_site->click(entry);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"camerasView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    const QString added = inScreen(u"camerasView.selectedItems[0].uid"_s).toString();
    QVERIFY(!before.contains(added));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"cameraSelector.selectedCamera.uid"_s).toString(), added,
                              GuiSite::WaitMs);

    // The selected pin, edited from the sidebar.
    QVERIFY(clickEditRow());
    QCOMPARE(drawer()->property("uid").toString(), added);
    QVERIFY(column());

    // Between the sidebars, over the lower half of the window at most.
    QQuickItem *screenItem = qobject_cast<QQuickItem *>(screen());
    QQuickItem *drawerItem
            = m_site->evaluate(u"contentItem.parent"_s, drawer()).value<QQuickItem *>();
    const QRectF screenRect
            = screenItem->mapRectToScene(QRectF(0, 0, screenItem->width(), screenItem->height()));
    const QRectF drawerRect
            = drawerItem->mapRectToScene(QRectF(0, 0, drawerItem->width(), drawerItem->height()));
    QVERIFY2(drawerRect.left() >= screenRect.left() && drawerRect.right() <= screenRect.right(),
             qPrintable(u"drawer %1..%2, screen %3..%4"_s.arg(drawerRect.left())
                                .arg(drawerRect.right())
                                .arg(screenRect.left())
                                .arg(screenRect.right())));
    QVERIFY(drawerRect.height() <= m_site->window()->height() / 2 + 1);

    // The view it was made from, the model's name and the default limits.
    const QVariantMap stored
            = inScreen(u"view3DCameraPointsListModel.getByUid(\"%1\")"_s.arg(added)).toMap();
    QVERIFY(stored.value(u"name"_s).toString().startsWith(u"Камера "_s));
    QCOMPARE(inColumn(u"nameField.text"_s).toString(), stored.value(u"name"_s).toString());
    const struct
    {
        const char *field;
        double value;
    } expected[] = {
            {"targetXField.value", 1.5},       {"targetYField.value", -2},
            {"targetZField.value", 0.25},      {"distanceRow.valueField.value", 25},
            {"distanceRow.minimum", 1},        {"distanceRow.maximum", 300},
            {"pitchRow.valueField.value", 50}, {"pitchRow.minimum", 0},
            {"pitchRow.maximum", 89},          {"yawRow.valueField.value", 30},
            {"yawRow.minimum", -180},          {"yawRow.maximum", 180},
            {"fovRow.valueField.value", 60},   {"overshootRow.valueField.value", 1},
    };
    for (const auto &[field, value] : expected) {
        const double shown = inColumn(QString::fromLatin1(field)).toDouble();
        QVERIFY2(std::abs(shown - value) < 1e-4,
                 qPrintable(u"%1 = %2"_s.arg(QString::fromLatin1(field)).arg(shown)));
    }
    QCOMPARE(inColumn(u"parentCameraField.selectedUid"_s).toString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(near(camera()->property("distance").toDouble(), 25), GuiSite::WaitMs);

    // The distance slider dragged to the right: the camera follows it step by step.
    PropertyTrail cameraDistance(camera(), u"distance"_s);
    QQuickItem *slider = columnItem(u"distanceRow.slider"_s);
    QQuickItem *handle = slider->property("handle").value<QQuickItem *>();
    reveal(slider);
    m_site->waitForFrame();
    QPoint at = GuiSite::centreOf(handle);
    QTest::mousePress(m_site->window(), Qt::LeftButton, Qt::NoModifier, at);
    for (int step = 0; step < 4; ++step) {
        at += QPoint(15, 0);
        QTest::mouseMove(m_site->window(), at);
        m_site->waitForFrame();
    }
    QTest::mouseRelease(m_site->window(), Qt::LeftButton, Qt::NoModifier, at);
    const double dragged = inColumn(u"distanceRow.valueField.value"_s).toDouble();
    QVERIFY2(dragged > 26, qPrintable(QString::number(dragged)));
    QVERIFY2(cameraDistance.values.size() >= 2,
             qPrintable(QString::number(cameraDistance.values.size())));
    for (qsizetype i = 1; i < cameraDistance.values.size(); ++i)
        QVERIFY(cameraDistance.values[i] > cameraDistance.values[i - 1]);
    QVERIFY(near(camera()->property("distance").toDouble(), dragged));
    QVERIFY(near(slider->property("value").toDouble(), dragged));

    // 500 is past the maximum: the field keeps it and its mark, once left too, and the
    // distance (the camera's too) stays where it was, never at the limit.
    QQuickItem *distanceField = columnItem(u"distanceRow.valueField"_s);
    const double beforeTyped = distanceField->property("value").toDouble();
    TARVIK_STEP(typeInto(distanceField, u"500"_s));
    QCOMPARE(distanceField->property("text").toString(), u"500"_s);
    QVERIFY(distanceField->property("hasError").toBool());
    leaveField();
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(distanceField->property("text").toString(), u"500"_s);
    QVERIFY(distanceField->property("hasError").toBool());
    QCOMPARE(distanceField->property("value").toDouble(), beforeTyped);
    QTRY_VERIFY_WITH_TIMEOUT(near(camera()->property("distance").toDouble(), beforeTyped),
                             GuiSite::WaitMs);

    // A maximum of 20 under a distance of 40 counts once typed: the distance never passes 2.
    TARVIK_STEP(typeInto(distanceField, u"40"_s));
    leaveField();
    QTRY_VERIFY_WITH_TIMEOUT(near(camera()->property("distance").toDouble(), 40), GuiSite::WaitMs);
    PropertyTrail distanceValues(distanceField, u"value"_s);
    QQuickItem *maximumField = columnItem(u"distanceRow.maximumField"_s);
    TARVIK_STEP(typeInto(maximumField, u"20"_s));
    QCOMPARE(distanceField->property("value").toDouble(), 40.0);
    leaveField();
    QTRY_COMPARE_WITH_TIMEOUT(distanceField->property("value").toDouble(), 20.0, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(near(camera()->property("distance").toDouble(), 20), GuiSite::WaitMs);
    QCOMPARE(distanceValues.values, QList<double>{20.0});
    QCOMPARE(inColumn(u"distanceRow.maximum"_s).toDouble(), 20.0);
    QCOMPARE(slider->property("to").toDouble(), 20.0);
    // Raising the maximum again leaves the distance where it is.
    TARVIK_STEP(typeInto(maximumField, u"200"_s));
    leaveField();
    QTRY_COMPARE_WITH_TIMEOUT(inColumn(u"distanceRow.maximum"_s).toDouble(), 200.0,
                              GuiSite::WaitMs);
    QCOMPARE(distanceField->property("value").toDouble(), 20.0);
    // A minimum above the maximum is marked and takes no effect: the minimum stays, and so
    // does the distance.
    QQuickItem *minimumField = columnItem(u"distanceRow.minimumField"_s);
    TARVIK_STEP(typeInto(minimumField, u"250"_s));
    leaveField();
    QVERIFY(m_site->waitForFrame());
    QVERIFY(minimumField->property("hasError").toBool());
    QCOMPARE(minimumField->property("text").toString(), u"250"_s);
    QCOMPARE(inColumn(u"distanceRow.minimum"_s).toDouble(), 1.0);
    QCOMPARE(distanceField->property("value").toDouble(), 20.0);

    // Closed without saving: nothing reaches the server, and the next opening shows the stored
    // values again.
    QVERIFY(closeByEscape());
    TARVIK_STEP(sendMarker(u"Корень после закрытия"_s));
    const QVariantMap server = serverPoint(added);
    QVERIFY(near(server.value(u"distance"_s).toDouble(), 25));
    QVERIFY(near(server.value(u"min_distance"_s).toDouble(), 1));
    QVERIFY(near(server.value(u"max_distance"_s).toDouble(), 300));
    QVERIFY(openFor(added));
    QCOMPARE(inColumn(u"distanceRow.valueField.value"_s).toDouble(), 25.0);
    QCOMPARE(inColumn(u"distanceRow.minimum"_s).toDouble(), 1.0);
    QCOMPARE(inColumn(u"distanceRow.maximum"_s).toDouble(), 300.0);
    QVERIFY(closeByEscape());

    inScreen(u"view3DCameraPointsListModel.remove([\"%1\"], null)"_s.arg(added));
    QTRY_VERIFY_WITH_TIMEOUT(serverPoint(added).isEmpty(), GuiSite::WaitMs);
}

void tst_CameraEditDrawerOnSite::parentListLeavesOutTheFamily()
{
    QVERIFY(openFor(m_overview));
    QObject *field = inColumn(u"parentCameraField"_s).value<QObject *>();
    QTRY_COMPARE_WITH_TIMEOUT(field->property("selectedUid").toString(), m_root, GuiSite::WaitMs);
    QCOMPARE(field->property("selectedText").toString(),
             inScreen(u"view3DCameraPointsListModel.getByUid(\"%1\").name"_s.arg(m_root))
                     .toString());

    // Every point but the overview and the two below it.
    QTRY_VERIFY_WITH_TIMEOUT(field->property("count").toInt() > 0, GuiSite::WaitMs);
    QSet<QString> offered;
    for (int i = 0; i < field->property("count").toInt(); ++i)
        offered << m_site->evaluate(u"String(get(%1).uid)"_s.arg(i), field).toString();
    const QStringList all
            = inScreen(u"(function () { const uids = [];"
                       " for (let i = 0; i < cameraSelector.sortedCamerasModel.count; ++i)"
                       " uids.push(String(cameraSelector.sortedCamerasModel.get(i).uid));"
                       " return uids })()"_s)
                      .toStringList();
    QSet<QString> expected(all.cbegin(), all.cend());
    for (const QString &uid : {m_overview, m_detail, m_closeUp}) {
        QVERIFY(expected.remove(uid));
    }
    QCOMPARE(offered, expected);
    QVERIFY(offered.contains(m_root) && offered.contains(m_there));

    // Save sends the whole point: twenty keys.
    QStringList keys = inColumn(u"Object.keys(editedPoint())"_s).toStringList();
    keys.sort();
    QStringList twenty{u"name"_s,
                       u"targetX"_s,
                       u"targetY"_s,
                       u"targetZ"_s,
                       u"distance"_s,
                       u"minDistance"_s,
                       u"maxDistance"_s,
                       u"pitch"_s,
                       u"minPitch"_s,
                       u"maxPitch"_s,
                       u"yaw"_s,
                       u"minYaw"_s,
                       u"maxYaw"_s,
                       u"fov"_s,
                       u"overshoot"_s,
                       u"zones"_s,
                       u"opacityOverrides"_s,
                       u"indicators"_s,
                       u"buttons"_s,
                       u"parentCameraUid"_s};
    twenty.sort();
    QCOMPARE(keys, twenty);

    // "<Не выбрано>" from the open list, then "Сохранить": the parent is gone at the server,
    // the point stays locked and its numbers are as stored.
    const QVariantMap before = serverPoint(m_overview);
    openList(qobject_cast<QQuickItem *>(field));
    QTRY_VERIFY_WITH_TIMEOUT(
            field->property("popup").value<QObject *>()->property("opened").toBool(),
            GuiSite::WaitMs);
    m_site->waitForFrame();
    QQuickItem *nothing = m_site->item<QQuickItem>(u"cameraEditNoParent"_s);
    QVERIFY(nothing);
    m_site->click(nothing);
    QTRY_VERIFY_WITH_TIMEOUT(
            !field->property("popup").value<QObject *>()->property("visible").toBool(),
            GuiSite::WaitMs);
    QCOMPARE(field->property("selectedUid").toString(), QString());
    m_site->click(qobject_cast<QQuickItem *>(drawer()->property("saveButton").value<QObject *>()));
    QTRY_VERIFY_WITH_TIMEOUT(!drawer()->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
            QUuid::fromString(serverPoint(m_overview).value(u"parent_camera_uid"_s).toString())
                    .isNull(),
            GuiSite::WaitMs);
    const QVariantMap after = serverPoint(m_overview);
    QCOMPARE(after.value(u"locked"_s).toBool(), true);
    for (const QString &key : {u"target_x"_s, u"target_y"_s, u"distance"_s, u"min_distance"_s,
                               u"max_distance"_s, u"pitch"_s, u"min_pitch"_s, u"max_pitch"_s,
                               u"yaw"_s, u"min_yaw"_s, u"max_yaw"_s, u"fov"_s, u"overshoot"_s})
        QVERIFY2(near(after.value(key).toDouble(), before.value(key).toDouble()), qPrintable(key));
    QCOMPARE(after.value(u"name"_s), before.value(u"name"_s));
    QCOMPARE(after.value(u"opacity_overrides"_s), before.value(u"opacity_overrides"_s));
}

void tst_CameraEditDrawerOnSite::listsAreSavedAndReachThePanels()
{
    QVERIFY(openFor(m_overview));
    // The stored override of 0.12345, as a percentage with two decimals.
    QObject *opacityRow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
            (opacityRow = m_site->object<QObject>(u"cameraEditRow_opacityOverrides_0"_s)),
            GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(opacityRow->property("subText").toString(), u"Видимость: 12.35%"_s,
                              GuiSite::WaitMs);
    QCOMPARE(opacityRow->property("text").toString(), u"Второй ящик"_s);
    QQuickItem *zonesEmpty = m_site->item<QQuickItem>(u"cameraEditEmpty_zones"_s);
    QVERIFY(zonesEmpty && zonesEmpty->isVisible());

    // Zones: only the part's, and the same zone twice in a row counts once.
    QObject *picker = inColumn(u"entityMenu"_s).value<QObject *>();
    QQuickItem *addZone = m_site->item<QQuickItem>(u"cameraEditAdd_zones"_s);
    QVERIFY(addZone);
    reveal(addZone);
    m_site->click(addZone);
    QTRY_VERIFY_WITH_TIMEOUT(
            picker->property("popup").value<QObject *>()->property("opened").toBool(),
            GuiSite::WaitMs);
    QCOMPARE(picker->property("count").toInt(), m_zonesHere.size());
    for (int i = 0; i < m_zonesHere.size(); ++i)
        QCOMPARE(m_site->evaluate(u"String(get(%1).partUid)"_s.arg(i), picker).toString(), m_part);
    const QString first = m_zonesHere[0];
    const QString second = m_zonesHere[1];
    QVERIFY(chooseInList(picker, zoneName(first)));
    QTRY_VERIFY_WITH_TIMEOUT(
            !picker->property("popup").value<QObject *>()->property("visible").toBool(),
            GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("zones").toStringList(), QStringList{first},
                              GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!zonesEmpty->isVisible(), GuiSite::WaitMs);
    for (const QString &zone : {first, second, first}) {
        // The rows above push the button down.
        reveal(addZone);
        m_site->click(addZone);
        QVERIFY(chooseInList(picker, zoneName(zone)));
        QTRY_VERIFY_WITH_TIMEOUT(
                !picker->property("popup").value<QObject *>()->property("visible").toBool(),
                GuiSite::WaitMs);
    }
    QCOMPARE(drawer()->property("zones").toStringList(), (QStringList{first, second, first}));
    // The last row's delete button.
    QQuickItem *lastZone = m_site->item<QQuickItem>(u"cameraEditRow_zones_2"_s);
    QVERIFY(lastZone);
    QCOMPARE(lastZone->property("text").toString(), zoneName(first));
    m_site->click(findIn(lastZone, u"cameraEditRemove"_s));
    QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("zones").toStringList(),
                              (QStringList{first, second}), GuiSite::WaitMs);

    // An opacity override for "Ящик": OK waits for a model; the slider untouched gives 1.
    QQuickItem *addOpacity = m_site->item<QQuickItem>(u"cameraEditAdd_opacityOverrides"_s);
    reveal(addOpacity);
    m_site->click(addOpacity);
    QObject *opacityDialog = inColumn(u"opacityDialog"_s).value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(opacityDialog->property("opened").toBool(), GuiSite::WaitMs);
    QQuickItem *ok = opacityDialog->property("positiveButton").value<QQuickItem *>();
    QObject *content = opacityDialog->property("item").value<QObject *>();
    QObject *modelField = content->property("targetField").value<QObject *>();
    QVERIFY(!ok->isEnabled());
    QVERIFY(modelField->property("hasError").toBool());
    QCOMPARE(modelField->property("errorText").toString(), u"Выберите 3D модель"_s);
    // Only the point's part's models, the site's own among them: not the other part's box.
    int partModels = 0;
    for (const Model::View3DItem &item : m_site->communicator().cache().view3DBundle().items)
        partModels += item.partUid == QUuid::fromString(m_part) ? 1 : 0;
    QVERIFY(partModels > 2);
    QTRY_COMPARE_WITH_TIMEOUT(modelField->property("count").toInt(), partModels, GuiSite::WaitMs);
    m_site->click(qobject_cast<QQuickItem *>(modelField));
    QVERIFY(chooseInList(modelField, u"Ящик"_s));
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);
    m_site->click(ok);
    QTRY_VERIFY_WITH_TIMEOUT(!opacityDialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("opacityOverrides").toList().size(), 2,
                              GuiSite::WaitMs);
    QVariantMap addedOverride = drawer()->property("opacityOverrides").toList()[1].toMap();
    QCOMPARE(addedOverride.value(u"uid"_s).toString(), m_box);
    QCOMPARE(addedOverride.value(u"opacity"_s).toDouble(), 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->object<QObject>(u"cameraEditRow_opacityOverrides_1"_s)
                                      ->property("subText")
                                      .toString(),
                              u"Видимость: 100%"_s, GuiSite::WaitMs);

    // The first entry edited: its model and opacity shown; another model chosen replaces the
    // entry where it stands.
    QQuickItem *firstRow = m_site->item<QQuickItem>(u"cameraEditRow_opacityOverrides_0"_s);
    reveal(firstRow);
    m_site->click(firstRow);
    QTRY_VERIFY_WITH_TIMEOUT(opacityDialog->property("opened").toBool(), GuiSite::WaitMs);
    content = opacityDialog->property("item").value<QObject *>();
    modelField = content->property("targetField").value<QObject *>();
    QTRY_COMPARE_WITH_TIMEOUT(modelField->property("selectedText").toString(), u"Второй ящик"_s,
                              GuiSite::WaitMs);
    QVERIFY(near(m_site->evaluate(u"opacitySlider.value"_s, content).toDouble(), 0.12345));
    m_site->click(qobject_cast<QQuickItem *>(modelField));
    QVERIFY(chooseInList(modelField, u"Ящик"_s));
    ok = opacityDialog->property("positiveButton").value<QQuickItem *>();
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);
    m_site->click(ok);
    QTRY_VERIFY_WITH_TIMEOUT(!opacityDialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            drawer()->property("opacityOverrides").toList()[0].toMap().value(u"uid"_s).toString(),
            m_box, GuiSite::WaitMs);
    QCOMPARE(drawer()->property("opacityOverrides").toList().size(), 2);
    QVERIFY(near(drawer()->property("opacityOverrides")
                         .toList()[0]
                         .toMap()
                         .value(u"opacity"_s)
                         .toDouble(),
                 0.12345));

    // An indicator with its prefix and postfix.
    QQuickItem *addIndicator = m_site->item<QQuickItem>(u"cameraEditAdd_indicators"_s);
    reveal(addIndicator);
    m_site->click(addIndicator);
    QObject *indicatorDialog = inColumn(u"indicatorDialog"_s).value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(indicatorDialog->property("opened").toBool(), GuiSite::WaitMs);
    content = indicatorDialog->property("item").value<QObject *>();
    QObject *indicatorField = content->property("targetField").value<QObject *>();
    QVERIFY(!indicatorDialog->property("positiveButton").value<QQuickItem *>()->isEnabled());
    m_site->click(qobject_cast<QQuickItem *>(indicatorField));
    QVERIFY(chooseInList(indicatorField, u"Температура"_s));
    TARVIK_STEP(typeInto(content->property("prefixField").value<QQuickItem *>(), u"Сейчас "_s));
    TARVIK_STEP(typeInto(content->property("postfixField").value<QQuickItem *>(), u" °C"_s));
    QQuickItem *indicatorOk = indicatorDialog->property("positiveButton").value<QQuickItem *>();
    QTRY_VERIFY_WITH_TIMEOUT(indicatorOk->isEnabled(), GuiSite::WaitMs);
    m_site->click(indicatorOk);
    QTRY_VERIFY_WITH_TIMEOUT(!indicatorDialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("indicators").toList().size(), 1, GuiSite::WaitMs);
    const QVariantMap indicatorEntry = drawer()->property("indicators").toList()[0].toMap();
    QCOMPARE(indicatorEntry.value(u"uid"_s).toString(), m_indicator);
    QCOMPARE(indicatorEntry.value(u"prefix"_s).toString(), u"Сейчас "_s);
    QCOMPARE(indicatorEntry.value(u"postfix"_s).toString(), u" °C"_s);
    QCOMPARE(indicatorEntry.value(u"icon"_s).toString(), QString());

    // A button with its text replaced. A button of the other plan part beside the site's: the
    // menu heads each button with the part the server holds it in.
    Model::Button officeButton;
    officeButton.name = u"Свет другой части"_s;
    officeButton.partUid = QUuid::fromString(m_otherPart);
    const std::optional<QVariantMap> buttonAdded = m_site->api(
            u"POST"_s, u"buttons"_s,
            QJsonDocument::fromVariant(JsonAPI::Button::toVariant(officeButton)).toVariant());
    QVERIFY(buttonAdded && !buttonAdded->contains(u"errors"_s));
    const QUuid officeButtonUid
            = QUuid::fromString(ApiTest::reportedIds(*buttonAdded, u"added"_s).value(0));
    const auto removeOfficeButton = qScopeGuard(
            [&] { AtServer::removeRecord(*m_site, u"buttons"_s, officeButtonUid); });
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m_site->communicator().cache().buttons().cbegin(),
                                         m_site->communicator().cache().buttons().cend(),
                                         [&](const Model::Button &button) {
                                             return button.uid == officeButtonUid;
                                         }),
                             GuiSite::WaitMs);
    QQuickItem *addButton = m_site->item<QQuickItem>(u"cameraEditAdd_buttons"_s);
    reveal(addButton);
    m_site->click(addButton);
    QObject *buttonDialog = inColumn(u"buttonDialog"_s).value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(buttonDialog->property("opened").toBool(), GuiSite::WaitMs);
    content = buttonDialog->property("item").value<QObject *>();
    QObject *buttonField = content->property("targetField").value<QObject *>();
    m_site->click(qobject_cast<QQuickItem *>(buttonField));
    QTRY_VERIFY_WITH_TIMEOUT(buttonField->property("popup").value<QObject *>()->property("opened").toBool(),
                             GuiSite::WaitMs);
    const auto buttonParts = [this] {
        QHash<QUuid, QString> parts;
        const std::optional<QVariantMap> served = m_site->api(u"GET"_s, u"shop_parts"_s);
        for (const QVariant &entry : served ? served->value(u"data"_s).toList() : QVariantList())
            parts.insert(QUuid::fromString(entry.toMap().value(u"id"_s).toString()),
                         entry.toMap().value(u"attributes"_s).toMap().value(u"name"_s).toString());
        QHash<QString, QString> byName;
        const std::optional<QVariantMap> buttons = m_site->api(u"GET"_s, u"buttons"_s);
        for (const QVariant &entry : buttons ? buttons->value(u"data"_s).toList() : QVariantList()) {
            const QVariantMap attributes = entry.toMap().value(u"attributes"_s).toMap();
            byName.insert(attributes.value(u"name"_s).toString(),
                          parts.value(QUuid::fromString(attributes.value(u"part_uid"_s).toString())));
        }
        return byName;
    };
    QVERIFY(rowsStandUnderTheirParts(
            *m_site, m_site->evaluate(u"list"_s, buttonField).value<QQuickItem *>(),
            u"cameraEditPartSection"_s, buttonParts, {m_buttonName, officeButton.name},
            u"the button menu"_s));
    QVERIFY(chooseInList(buttonField, m_buttonName));
    TARVIK_STEP(typeInto(content->property("textField").value<QQuickItem *>(), u"Свет"_s));
    QQuickItem *buttonOk = buttonDialog->property("positiveButton").value<QQuickItem *>();
    QTRY_VERIFY_WITH_TIMEOUT(buttonOk->isEnabled(), GuiSite::WaitMs);
    m_site->click(buttonOk);
    QTRY_VERIFY_WITH_TIMEOUT(!buttonDialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("buttons").toList().size(), 1, GuiSite::WaitMs);

    // The lists in view for the screenshots; then the preview shows the scene through.
    QQuickItem *zonesHeader = m_site->item<QQuickItem>(u"cameraEditZones"_s);
    reveal(zonesHeader);
    m_site->waitForFrame();
    m_site->waitForFrame();
    QVERIFY(!m_site->screenshot(u"CameraEditDrawer"_s).isEmpty());
    QObject *preview = drawer()->property("previewBox").value<QObject *>();
    m_site->click(qobject_cast<QQuickItem *>(preview));
    QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("opacity").toDouble(), 0.5, GuiSite::WaitMs);
    m_site->waitForFrame();
    m_site->waitForFrame();
    QVERIFY(!m_site->screenshot(u"CameraEditDrawerPreview"_s).isEmpty());

    // Saved together; the server holds the four lists.
    m_site->click(qobject_cast<QQuickItem *>(drawer()->property("saveButton").value<QObject *>()));
    QTRY_VERIFY_WITH_TIMEOUT(!drawer()->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(serverPoint(m_overview).value(u"buttons"_s).toList().size() == 1,
                             GuiSite::WaitMs);
    const QVariantMap stored = serverPoint(m_overview);
    QStringList zones;
    for (const QVariant &zone : stored.value(u"zones"_s).toList())
        zones << QUuid::fromString(zone.toString()).toString();
    QCOMPARE(zones, (QStringList{first, second}));
    const QVariantList overrides = stored.value(u"opacity_overrides"_s).toList();
    QCOMPARE(overrides.size(), 2);
    QCOMPARE(QUuid::fromString(overrides[0].toList()[0].toString()), QUuid::fromString(m_box));
    QVERIFY(near(overrides[0].toList()[1].toDouble(), 0.12345));
    QCOMPARE(QUuid::fromString(overrides[1].toList()[0].toString()), QUuid::fromString(m_box));
    QVERIFY(near(overrides[1].toList()[1].toDouble(), 1));
    const QVariantList indicator = stored.value(u"indicators"_s).toList()[0].toList();
    QCOMPARE(QUuid::fromString(indicator[0].toString()), QUuid::fromString(m_indicator));
    QCOMPARE(indicator[1].toString(), u"Сейчас "_s);
    QCOMPARE(indicator[2].toString(), u" °C"_s);
    const QVariantList button = stored.value(u"buttons"_s).toList()[0].toList();
    QCOMPARE(QUuid::fromString(button[0].toString()), QUuid::fromString(m_button));
    QCOMPARE(button[2].toString(), u"Свет"_s);

    // Editing off: the point's panels show the indicator's card and the button.
    setEditing(false);
    QObject *card = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
            (card = m_site->object<QObject>(u"view3DIndicatorCard_"_s + m_indicator))
                    && card->property("visible").toBool(),
            GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(card->property("text").toString().startsWith(u"Сейчас "_s),
                             GuiSite::WaitMs);
    QVERIFY(card->property("text").toString().endsWith(u" °C"_s));
    QObject *slot = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((slot = m_site->object<QObject>(u"view3DButtonSlot_"_s + m_button))
                                     && slot->property("visible").toBool(),
                             GuiSite::WaitMs);
    QQuickItem *panelButton = findIn(qobject_cast<QQuickItem *>(slot), u"view3DPanelButton"_s);
    QVERIFY(panelButton);
    QCOMPARE(panelButton->property("text").toString(), u"Свет"_s);

    // The preview check stays set at the next opening; cleared for the other cases.
    QVERIFY(openFor(m_overview));
    QCOMPARE(drawer()->property("opacity").toDouble(), 0.5);
    m_site->click(qobject_cast<QQuickItem *>(drawer()->property("previewBox").value<QObject *>()));
    QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("opacity").toDouble(), 1.0, GuiSite::WaitMs);
    QVERIFY(closeByEscape());
}

void tst_CameraEditDrawerOnSite::closingWithoutSaveLeavesNothing()
{
    const QVariantMap stored = serverPoint(m_overview);
    QVERIFY(!stored.isEmpty());
    QVERIFY(openFor(m_overview));
    const int zonesBefore = drawer()->property("zones").toList().size();
    const int overridesBefore = drawer()->property("opacityOverrides").toList().size();
    QCOMPARE(zonesBefore, stored.value(u"zones"_s).toList().size());
    QVERIFY(overridesBefore > 0);

    TARVIK_STEP(typeInto(columnItem(u"nameField"_s), u"Черновик"_s));
    TARVIK_STEP(typeInto(columnItem(u"distanceRow.valueField"_s), u"99"_s));
    leaveField();
    QQuickItem *firstOverride = m_site->item<QQuickItem>(u"cameraEditRow_opacityOverrides_0"_s);
    reveal(firstOverride);
    m_site->click(findIn(firstOverride, u"cameraEditRemove"_s));
    QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("opacityOverrides").toList().size(),
                              overridesBefore - 1, GuiSite::WaitMs);

    // A button entry whose button is gone (removed from the site meanwhile): an empty title,
    // and its dialog opens with no button chosen, in error, OK disabled.
    const int buttonsBefore = drawer()->property("buttons").toList().size();
    inScreen(u"cameraEditDrawer.appendTo(\"buttons\", { uid: \"%1\", icon: \"\", text: \"\" })"_s
                     .arg(QUuid::createUuid().toString()));
    QQuickItem *gone = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
            (gone = m_site->item<QQuickItem>(u"cameraEditRow_buttons_%1"_s.arg(buttonsBefore))),
            GuiSite::WaitMs);
    QCOMPARE(gone->property("text").toString(), QString());
    reveal(gone);
    m_site->click(gone);
    QObject *buttonDialog = inColumn(u"buttonDialog"_s).value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(buttonDialog->property("opened").toBool(), GuiSite::WaitMs);
    QObject *buttonField = buttonDialog->property("item")
                                   .value<QObject *>()
                                   ->property("targetField")
                                   .value<QObject *>();
    QCOMPARE(buttonField->property("selectedIndex").toInt(), -1);
    QVERIFY(buttonField->property("hasError").toBool());
    QVERIFY(!buttonDialog->property("positiveButton").value<QQuickItem *>()->isEnabled());
    m_site->click(buttonDialog->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY_WITH_TIMEOUT(!buttonDialog->property("visible").toBool(), GuiSite::WaitMs);
    QCOMPARE(drawer()->property("buttons").toList().size(), buttonsBefore + 1);

    // A press outside the drawer, on the scene above it, closes it.
    m_site->clickAt(QPoint(m_site->window()->width() / 2, 80));
    QTRY_VERIFY_WITH_TIMEOUT(!drawer()->property("visible").toBool(), GuiSite::WaitMs);
    TARVIK_STEP(sendMarker(u"Корень снова"_s));
    const QVariantMap after = serverPoint(m_overview);
    QCOMPARE(after.value(u"name"_s), stored.value(u"name"_s));
    QCOMPARE(after.value(u"distance"_s), stored.value(u"distance"_s));
    QCOMPARE(after.value(u"opacity_overrides"_s), stored.value(u"opacity_overrides"_s));
    QCOMPARE(after.value(u"zones"_s), stored.value(u"zones"_s));
    QCOMPARE(after.value(u"buttons"_s), stored.value(u"buttons"_s));

    // Opened again: the stored name, numbers and lists.
    QVERIFY(openFor(m_overview));
    QCOMPARE(inColumn(u"nameField.text"_s).toString(), stored.value(u"name"_s).toString());
    QVERIFY(near(inColumn(u"distanceRow.valueField.value"_s).toDouble(),
                 stored.value(u"distance"_s).toDouble()));
    QCOMPARE(drawer()->property("opacityOverrides").toList().size(), overridesBefore);
    QCOMPARE(drawer()->property("zones").toList().size(), zonesBefore);
    QCOMPARE(drawer()->property("buttons").toList().size(), buttonsBefore);
    QVERIFY(closeByEscape());
}

// Station B renames the point while its name is typed here; then the scene's store refuses
// every change of the camera points, as a full disk would: "Сохранить" leaves the drawer open
// with the typed name and the server's reason, the server keeps B's name, and no notice says
// that the save went over B's change. Once the store takes writes again, "Сохранить" saves the
// same edit, closes the drawer, and that notice comes.
void tst_CameraEditDrawerOnSite::refusedSaveKeepsTheDrawer()
{
    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());
    const QVariantMap stored = serverPoint(m_detail);
    QVERIFY(!stored.isEmpty());
    const QString typed = stored.value(u"name"_s).toString() + u" отказ"_s;
    const QString other = stored.value(u"name"_s).toString() + u" B"_s;
    const auto restore = qScopeGuard([&] {
        if (drawer()->property("visible").toBool())
            closeByEscape();
        if (!postPoint(stored)
            || !QTest::qWaitFor(
                    [&] { return serverPoint(m_detail).value(u"name"_s) == stored.value(u"name"_s); },
                    GuiSite::WaitMs))
            qWarning("the detail point did not come back as it was");
    });
    QVERIFY(openFor(m_detail));
    QObject *merge = column()->findChild<QObject *>(u"fieldMerge"_s);
    QVERIFY(merge);
    QQuickItem *name = columnItem(u"nameField"_s);
    QVERIFY(name);
    TARVIK_STEP(typeInto(name, typed));
    QCOMPARE(name->property("text").toString(), typed);
    QVariantMap renamed = stored;
    renamed.insert(u"name"_s, other);
    QVERIFY(postPoint(renamed));
    QVERIFY2(QTest::qWaitFor([merge] { return !merge->property("clashes").toStringList().isEmpty(); },
                             GuiSite::WaitMs),
             "station B's name never reached the drawer");

    RefusedChanges refused(*m_site, u"View3DCameraPoints"_s, u"backend/view3ditems_storage.sqlite"_s);
    QVERIFY(refused.active());
    const qsizetype beforeSave = snacks.texts.size();
    auto *save = qobject_cast<QQuickItem *>(drawer()->property("saveButton").value<QObject *>());
    QVERIFY(save && save->isEnabled());
    m_site->click(save);
    QVERIFY2(QTest::qWaitFor([this] { return !drawer()->property("refusal").toString().isEmpty(); },
                             GuiSite::WaitMs),
             "the drawer did not say that its save was refused");
    const QString refusal = drawer()->property("refusal").toString();
    QVERIFY2(refusal.startsWith(u"Не сохранено: "_s), qPrintable(refusal));
    QQuickItem *shown = m_site->item<QQuickItem>(u"cameraEditRefusal"_s);
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->property("text").toString(), refusal);
    QVERIFY(drawer()->property("visible").toBool());
    QCOMPARE(columnItem(u"nameField"_s), name);
    QCOMPARE(name->property("text").toString(), typed);
    QCOMPARE(serverPoint(m_detail).value(u"name"_s).toString(), other);
    const auto savedOver = [&] {
        const QStringList told = snacks.texts.mid(beforeSave);
        return std::any_of(told.cbegin(), told.cend(), [](const QString &text) {
            return text.contains(u"сохранено вместо изменений другой станции"_s);
        });
    };
    QVERIFY2(!savedOver(), qPrintable(snacks.texts.mid(beforeSave).join(u" | "_s)));
    // The central report says it over the drawer too; the drawer stays once it is read.
    QVERIFY(closeCentralReport(*m_site));
    QVERIFY(drawer()->property("visible").toBool());
    m_site->waitForFrame();
    QVERIFY(!m_site->screenshot(u"CameraEditDrawerRefused"_s).isEmpty());

    QVERIFY(refused.lift());
    m_site->click(save);
    QVERIFY(QTest::qWaitFor([this] { return !drawer()->property("visible").toBool(); }, GuiSite::WaitMs));
    QCOMPARE(serverPoint(m_detail).value(u"name"_s).toString(), typed);
    QVERIFY2(QTest::qWaitFor(savedOver, GuiSite::WaitMs), qPrintable(snacks.texts.mid(beforeSave).join(u" | "_s)));
}

void tst_CameraEditDrawerOnSite::numberPastItsLimitHoldsSave_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("marked");

    QTest::addRow("angle one past the top") << u"fovRow.valueField"_s << u"fov"_s << u"180"_s << true;
    QTest::addRow("angle at the top") << u"fovRow.valueField"_s << u"fov"_s << u"179"_s << false;
    QTest::addRow("angle one past the bottom") << u"fovRow.valueField"_s << u"fov"_s << u"9"_s << true;
    QTest::addRow("angle at the bottom") << u"fovRow.valueField"_s << u"fov"_s << u"10"_s << false;
    // The overview's own limits: 2 to 250.
    QTest::addRow("distance one past its maximum")
            << u"distanceRow.valueField"_s << u"distance"_s << u"251"_s << true;
    QTest::addRow("distance at its maximum")
            << u"distanceRow.valueField"_s << u"distance"_s << u"250"_s << false;
}

// A number typed past its field's limits stays as typed and marked, and "Сохранить" is
// refused: the server keeps the point's number, never the limit in its place. A number at the
// limit saves as typed.
void tst_CameraEditDrawerOnSite::numberPastItsLimitHoldsSave()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(bool, marked);
    const QVariantMap stored = serverPoint(m_overview);
    QVERIFY(!stored.isEmpty());
    // The overview as it was, for the later cases.
    const auto restoreAtEnd = qScopeGuard([&] {
        inScreen(u"view3DCameraPointsListModel.change(\"%1\", { %2: %3 })"_s.arg(
                m_overview, key, stored.value(key).toString()));
        // A case after this one would meet the overview changed: say so where it is not put back.
        if (!QTest::qWaitFor([&] { return serverPoint(m_overview).value(key) == stored.value(key); },
                             GuiSite::WaitMs))
            qWarning().noquote() << "the overview's" << key << "was not put back";
    });
    QVERIFY(openFor(m_overview));
    QQuickItem *number = columnItem(field);
    QVERIFY(number);
    auto *save = qobject_cast<QQuickItem *>(drawer()->property("saveButton").value<QObject *>());
    QVERIFY(save);
    QVERIFY(save->isEnabled());

    TARVIK_STEP(typeInto(number, typed));
    leaveField();
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(number->property("text").toString(), typed);
    QCOMPARE(number->property("hasError").toBool(), marked);
    if (!marked) {
        QVERIFY(save->isEnabled());
        m_site->click(save);
        QTRY_COMPARE_WITH_TIMEOUT(serverPoint(m_overview).value(key).toDouble(), typed.toDouble(),
                                  GuiSite::WaitMs);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!save->isEnabled(), GuiSite::WaitMs);
    reveal(number);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"CameraEditDrawerMarked_"_s + key + u"_"_s + typed).isEmpty());
    // The refused button takes no click: the drawer stays with the typed number.
    m_site->click(save);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(drawer()->property("visible").toBool());
    QCOMPARE(number->property("text").toString(), typed);
    TARVIK_STEP(sendMarker(u"Корень %1"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces))));
    QCOMPARE(serverPoint(m_overview).value(key), stored.value(key));
    QVERIFY(closeByEscape());
}

void tst_CameraEditDrawerOnSite::savedBesideAnotherStation_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("sameField");
    QTest::addRow("another field") << u"name"_s << false;
    QTest::addRow("the same field") << u"name"_s << true;
    // A list is edited here in place: B's change of another field must not put the stored
    // list back over it.
    QTest::addRow("a list edited here, another field") << u"zones"_s << false;
}

// Station B saves the detail point as it stands at the server with the field at that path of
// the drawer's record changed alone, away from `value` (as the drawer's merge holds it), to
// another value the server takes: true once it did.
bool tst_CameraEditDrawerOnSite::changePointAlone(const QString &path, const QVariant &value)
{
    QVariantMap attributes = serverPoint(m_detail);
    const double number = value.toDouble();
    const auto bareUid = [](const QString &uid) { return QUuid::fromString(uid).toString(QUuid::WithoutBraces); };
    const bool empty = QJsonDocument::fromJson(value.toString().toUtf8()).array().isEmpty();
    const QHash<QString, QString> numbers{
            {u"targetX"_s, u"target_x"_s}, {u"targetY"_s, u"target_y"_s}, {u"targetZ"_s, u"target_z"_s},
            {u"distance"_s, u"distance"_s}, {u"pitch"_s, u"pitch"_s}, {u"yaw"_s, u"yaw"_s}, {u"fov"_s, u"fov"_s}};
    // A lower limit up one and an upper one down one stay round the point's view.
    const QHash<QString, QString> minima{
            {u"minDistance"_s, u"min_distance"_s}, {u"minPitch"_s, u"min_pitch"_s}, {u"minYaw"_s, u"min_yaw"_s}};
    const QHash<QString, QString> maxima{
            {u"maxDistance"_s, u"max_distance"_s}, {u"maxPitch"_s, u"max_pitch"_s}, {u"maxYaw"_s, u"max_yaw"_s}};
    if (path == u"name"_s) {
        attributes.insert(path, value.toString() + u" B"_s);
    } else if (numbers.contains(path) || minima.contains(path)) {
        attributes.insert(numbers.value(path, minima.value(path)), number + 1);
    } else if (maxima.contains(path)) {
        attributes.insert(maxima.value(path), number - 1);
    } else if (path == u"overshoot"_s) {
        attributes.insert(path, number > 0.5 ? number - 0.25 : number + 0.25);
    } else if (path == u"parentCameraUid"_s) {
        // Another point above it in its family: the root in place of the overview.
        const bool onRoot = QUuid::fromString(value.toString()) == QUuid::fromString(m_root);
        attributes.insert(u"parent_camera_uid"_s, bareUid(onRoot ? m_overview : m_root));
    } else if (path == u"zones"_s) {
        attributes.insert(path, empty ? QVariantList{bareUid(m_zonesHere.first())} : QVariantList());
    } else if (path == u"opacityOverrides"_s) {
        attributes.insert(u"opacity_overrides"_s,
                          empty ? QVariantList{QVariant(QVariantList{bareUid(m_box), 0.5})} : QVariantList());
    } else if (path == u"indicators"_s) {
        attributes.insert(path, empty ? QVariantList{QVariant(QVariantList{bareUid(m_indicator), u"Сейчас "_s,
                                                                           QString(), QString()})}
                                      : QVariantList());
    } else if (path == u"buttons"_s) {
        attributes.insert(path, empty ? QVariantList{QVariant(QVariantList{bareUid(m_button), QString(), u"Свет"_s})}
                                      : QVariantList());
    } else {
        return false;
    }
    return postPoint(attributes);
}

// Two stations: A (this window) types the point's name in the drawer, or adds a zone to its
// list; B, the server's API client, saves the point with another name, or with each other
// field of the drawer changed alone in turn. The drawer takes in each of B's changes as it
// comes and keeps the edit here; A's save writes that field alone and keeps everything B
// saved; where both named it A's name is stored and A is told, by the field's label.
void tst_CameraEditDrawerOnSite::savedBesideAnotherStation()
{
    QFETCH(QString, edited);
    QFETCH(bool, sameField);
    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());
    const QVariantMap stored = serverPoint(m_detail);
    QVERIFY(!stored.isEmpty());
    // The point as it was for the cases after, whatever this one left.
    const auto restore = qScopeGuard([&] {
        if (drawer()->property("visible").toBool())
            closeByEscape();
        // A point left changed would fail the cases after for no fault of theirs: say so.
        if (!postPoint(stored)
            || !QTest::qWaitFor(
                    [&] {
                        return inScreen(u"view3DCameraPointsListModel.getByUid(\"%1\").name"_s.arg(m_detail))
                                       .toString()
                               == stored.value(u"name"_s).toString();
                    },
                    GuiSite::WaitMs))
            qWarning("the detail point did not come back as it was");
    });
    const QString typed = stored.value(u"name"_s).toString() + u" A"_s;
    const QString other = stored.value(u"name"_s).toString() + u" B"_s;
    QVERIFY(openFor(m_detail));
    QObject *merge = column()->findChild<QObject *>(u"fieldMerge"_s);
    QVERIFY(merge);
    const QString zone = m_zonesHere.first();
    if (edited == u"zones"_s) {
        QObject *picker = inColumn(u"entityMenu"_s).value<QObject *>();
        QQuickItem *addZone = m_site->item<QQuickItem>(u"cameraEditAdd_zones"_s);
        QVERIFY(picker && addZone);
        reveal(addZone);
        m_site->click(addZone);
        QVERIFY(chooseInList(picker, zoneName(zone)));
        QTRY_COMPARE_WITH_TIMEOUT(drawer()->property("zones").toStringList(), QStringList{zone}, GuiSite::WaitMs);
    } else {
        TARVIK_STEP(typeInto(columnItem(u"nameField"_s), typed));
        QTRY_COMPARE_WITH_TIMEOUT(inColumn(u"nameField.text"_s).toString(), typed, GuiSite::WaitMs);
    }

    // The notices name the point as the server holds it when they come: by station B's name
    // where B renamed it.
    const QString current = sameField ? other : stored.value(u"name"_s).toString();
    const QString clash = u"Камера «%1»: другая станция изменила то, что вы правите (Название). Ваши изменения "
                          "остались; сохранение запишет их вместо изменений другой станции."_s
                                  .arg(current);
    if (sameField) {
        QVariantMap attributes = stored;
        attributes.insert(u"name"_s, other);
        QVERIFY(postPoint(attributes));
        QVERIFY(snacks.waitFor(0, clash));
        QVERIFY(waitForShownMessage(clash));
        QVERIFY(!m_site->screenshot(u"CameraEditDrawerTwoStations"_s).isEmpty());
    } else {
        // Every field of the drawer's record but the one edited here.
        QVariantMap walked;
        const QStringList failures = EachField::takeEachField(
                *m_site, merge, [this](const QString &path, const QVariant &value) {
                    return changePointAlone(path, value);
                }, {}, &walked);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"\n"_s)));
        QCOMPARE(walked.size() + 1, EachField::leaves(EachField::serverOf(merge)).size());
        QVERIFY(!m_site->screenshot(edited == u"zones"_s ? u"CameraEditDrawerZoneBesideEveryField"_s
                                                         : u"CameraEditDrawerEveryField"_s)
                         .isEmpty());
    }
    if (edited == u"zones"_s)
        QCOMPARE(drawer()->property("zones").toStringList(), QStringList{zone});
    else
        QCOMPARE(inColumn(u"nameField.text"_s).toString(), typed);

    const QVariantMap held = serverPoint(m_detail);
    m_site->click(qobject_cast<QQuickItem *>(drawer()->property("saveButton").value<QObject *>()));
    if (edited == u"zones"_s) {
        QTRY_COMPARE_WITH_TIMEOUT(serverPoint(m_detail).value(u"zones"_s).toStringList().size(), 1, GuiSite::WaitMs);
        QCOMPARE(QUuid::fromString(serverPoint(m_detail).value(u"zones"_s).toStringList().first()), QUuid::fromString(zone));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(serverPoint(m_detail).value(u"name"_s).toString(), typed, GuiSite::WaitMs);
    }
    // The save wrote the field edited here alone: every other attribute stays as B left it.
    const QStringList written = EachField::changedLeaves(held, serverPoint(m_detail));
    QVERIFY2(written == QStringList{edited}, qPrintable(written.join(u", "_s)));
    QCOMPARE(snacks.texts.contains(clash), sameField);
    if (sameField)
        QVERIFY(snacks.waitFor(0, u"Камера «%1»: сохранено вместо изменений другой станции (Название)"_s
                                          .arg(current)));
    QTRY_VERIFY_WITH_TIMEOUT(!drawer()->property("visible").toBool() || closeByEscape(), GuiSite::WaitMs);
}

void tst_CameraEditDrawerOnSite::entryDialogEditsTheEntryItWasOpenedOn_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("oneTarget");
    QTest::addColumn<QString>("event");
    for (const char *list : {"opacityOverrides", "indicators", "buttons"}) {
        for (const bool oneTarget : {false, true}) {
            for (const char *event : {"nothing changed there", "the entry before removed", "the two swapped",
                                      "itself removed"}) {
                // With both entries on one target, the one left after B removed the entry
                // opened on cannot be told from that entry changed there; the drawer takes it
                // for the latter.
                if (oneTarget && qstrcmp(event, "itself removed") == 0)
                    continue;
                QTest::addRow("%s, %s, %s", list, oneTarget ? "one target" : "two targets", event)
                        << QString::fromLatin1(list) << oneTarget << QString::fromLatin1(event);
            }
        }
    }
}

// The detail point holds two entries in one of its lists, on two targets or both on one.
// Station A opens the second entry's dialog from its row and edits it by keys; station B
// meanwhile saves nothing, or saves the point with the entry before removed, the two swapped, or
// the one edited removed, which A's drawer takes in. A's OK changes the entry the dialog was
// opened on, wherever it stands now, and no other; one that B removed comes back with A's edit,
// and A is told. A's save stores it so.
void tst_CameraEditDrawerOnSite::entryDialogEditsTheEntryItWasOpenedOn()
{
    QFETCH(QString, list);
    QFETCH(bool, oneTarget);
    QFETCH(QString, event);
    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());
    const QVariantMap stored = serverPoint(m_detail);
    QVERIFY(!stored.isEmpty());
    // A second button made for the case goes once the point no longer names it.
    QUuid addedButton;
    const auto removeAddedButton = qScopeGuard([&] {
        if (!addedButton.isNull())
            AtServer::removeRecord(*m_site, u"buttons"_s, addedButton);
    });
    const auto restore = qScopeGuard([&] {
        if (drawer()->property("visible").toBool())
            closeByEscape();
        if (!postPoint(stored)
            || !QTest::qWaitFor(
                    [&] {
                        return inScreen(u"view3DCameraPointsListModel.getByUid(\"%1\").%2.length"_s
                                                .arg(m_detail, list))
                                       .toInt()
                               == stored.value(list == u"opacityOverrides"_s ? u"opacity_overrides"_s : list)
                                          .toList()
                                          .size();
                    },
                    GuiSite::WaitMs))
            qWarning("the detail point did not come back as it was");
    });
    const auto bare = [](const QString &uid) { return QUuid::fromString(uid).toString(QUuid::WithoutBraces); };
    const AbstractBackendCommunicator &backend = m_site->communicator();
    // The two targets, each entry on the wire and in the drawer's form, and the edit: the
    // field's name in the dialog, the text typed, and the entry as the edit makes it.
    QString first;
    QString second;
    std::function<QVariant(const QString &uid, const QString &value)> wire;
    QString wireKey;
    QString dialogName;
    QString fieldName;
    QString typed;
    QString firstValue = u"Первая"_s;
    QString secondValue = u"Вторая"_s;
    if (list == u"opacityOverrides"_s) {
        first = m_box;
        second = m_secondBox;
        wireKey = u"opacity_overrides"_s;
        wire = [&](const QString &uid, const QString &value) {
            return QVariant(QVariantList{bare(uid), value.toDouble()});
        };
        firstValue = u"0.25"_s;
        secondValue = u"0.75"_s;
        dialogName = u"opacityDialog"_s;
        fieldName = u"opacitySlider.spinbox"_s;
        typed = u"0.5"_s;
    } else if (list == u"indicators"_s) {
        first = m_indicator;
        for (const QUuid &indicator : serverUids(u"indicators"_s)) {
            if (indicator != QUuid::fromString(m_indicator))
                second = indicator.toString();
        }
        wireKey = list;
        wire = [&](const QString &uid, const QString &value) {
            return QVariant(QVariantList{bare(uid), value, QString(), QString()});
        };
        dialogName = u"indicatorDialog"_s;
        fieldName = u"prefixField"_s;
        typed = u"Правка"_s;
    } else {
        first = m_button;
        for (const QUuid &button : serverUids(u"buttons"_s)) {
            if (button != QUuid::fromString(m_button))
                second = button.toString();
        }
        if (second.isEmpty() && !oneTarget) {
            Model::Button button;
            button.name = u"Второй свет"_s;
            button.partUid = QUuid::fromString(m_part);
            const std::optional<QVariantMap> added = m_site->api(
                    u"POST"_s, u"buttons"_s,
                    QJsonDocument::fromVariant(JsonAPI::Button::toVariant(button)).toVariant());
            QVERIFY(added && !added->contains(u"errors"_s));
            addedButton = QUuid::fromString(ApiTest::reportedIds(*added, u"added"_s).value(0));
            QVERIFY(!addedButton.isNull());
            QTRY_VERIFY_WITH_TIMEOUT(std::any_of(backend.cache().buttons().cbegin(), backend.cache().buttons().cend(),
                                                 [&](const Model::Button &held) { return held.uid == addedButton; }),
                                     GuiSite::WaitMs);
            second = addedButton.toString();
        }
        wireKey = list;
        wire = [&](const QString &uid, const QString &value) {
            return QVariant(QVariantList{bare(uid), QString(), value});
        };
        dialogName = u"buttonDialog"_s;
        fieldName = u"textField"_s;
        typed = u"Правка"_s;
    }
    if (oneTarget)
        second = first;
    QVERIFY2(!second.isEmpty(), "the site has a second target for the list");
    // The server's list as uid and value pairs, the value of the field edited.
    const auto held = [&]() {
        QStringList entries;
        for (const QVariant &entry : serverPoint(m_detail).value(wireKey).toList()) {
            const QVariantList fields = entry.toList();
            const QString value = list == u"opacityOverrides"_s ? QString::number(fields.value(1).toDouble())
                                : list == u"indicators"_s ? fields.value(1).toString()
                                                          : fields.value(2).toString();
            entries << QUuid::fromString(fields.value(0).toString()).toString() + u" "_s + value;
        }
        return entries;
    };
    const auto postList = [&](const QList<std::pair<QString, QString>> &entries) {
        QVariantMap attributes = serverPoint(m_detail);
        QVariantList values;
        for (const auto &[uid, value] : entries)
            values << wire(uid, value);
        attributes.insert(wireKey, values);
        return postPoint(attributes);
    };
    const auto drawerList = [&] {
        QStringList entries;
        for (const QVariant &entry : drawer()->property(list.toLatin1()).toList()) {
            const QVariantMap fields = entry.toMap();
            const QString value = list == u"opacityOverrides"_s ? QString::number(fields.value(u"opacity"_s).toDouble())
                                : list == u"indicators"_s ? fields.value(u"prefix"_s).toString()
                                                          : fields.value(u"text"_s).toString();
            entries << QUuid::fromString(fields.value(u"uid"_s).toString()).toString() + u" "_s + value;
        }
        return entries;
    };
    const QString firstEntry = QUuid::fromString(first).toString() + u" "_s + firstValue;
    const QString secondEntry = QUuid::fromString(second).toString() + u" "_s + secondValue;
    const QString editedEntry = QUuid::fromString(second).toString() + u" "_s + typed;
    QVERIFY(postList({{first, firstValue}, {second, secondValue}}));
    QTRY_COMPARE_WITH_TIMEOUT(held(), (QStringList{firstEntry, secondEntry}), GuiSite::WaitMs);

    QVERIFY(openFor(m_detail));
    QTRY_COMPARE_WITH_TIMEOUT(drawerList(), (QStringList{firstEntry, secondEntry}), GuiSite::WaitMs);
    QQuickItem *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = m_site->item<QQuickItem>(u"cameraEditRow_%1_1"_s.arg(list))), GuiSite::WaitMs);
    reveal(row);
    m_site->click(row);
    QObject *dialog = inColumn(dialogName).value<QObject *>();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), GuiSite::WaitMs);
    QObject *content = dialog->property("item").value<QObject *>();
    QVERIFY(content);
    QObject *target = content->property("targetField").value<QObject *>();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"String(get(selectedIndex).uid)"_s, target).toString(), second,
                              GuiSite::WaitMs);
    auto *field = m_site->evaluate(fieldName, content).value<QQuickItem *>();
    TARVIK_STEP(typeInto(field, typed));
    leaveField();

    QList<std::pair<QString, QString>> changed;
    QStringList expected;
    if (event == u"nothing changed there") {
        changed = {{first, firstValue}, {second, secondValue}};
        expected = {firstEntry, editedEntry};
    } else if (event == u"the entry before removed") {
        changed = {{second, secondValue}};
        expected = {editedEntry};
    } else if (event == u"the two swapped") {
        changed = {{second, secondValue}, {first, firstValue}};
        expected = {editedEntry, firstEntry};
    } else {
        changed = {{first, firstValue}};
        expected = {firstEntry, editedEntry};
    }
    QStringList changedEntries;
    for (const auto &[uid, value] : changed)
        changedEntries << QUuid::fromString(uid).toString() + u" "_s + value;
    if (event != u"nothing changed there")
        QVERIFY(postList(changed));
    QTRY_COMPARE_WITH_TIMEOUT(drawerList(), changedEntries, GuiSite::WaitMs);
    QVERIFY(dialog->property("opened").toBool());
    if (event == u"the two swapped" && !oneTarget)
        QVERIFY(!m_site->screenshot(u"CameraEditDrawer-%1-dialog-after-a-swap-elsewhere"_s.arg(list)).isEmpty());

    const qsizetype told = snacks.texts.size();
    QQuickItem *ok = dialog->property("positiveButton").value<QQuickItem *>();
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);
    m_site->click(ok);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(drawerList(), expected, GuiSite::WaitMs);
    if (event == u"itself removed") {
        const QString title = inColumn(u"%1.title"_s.arg(list == u"opacityOverrides"_s ? u"opacitySection"_s
                                                         : list == u"indicators"_s   ? u"indicatorsSection"_s
                                                                                     : u"buttonsSection"_s))
                                      .toString();
        QVERIFY(snacks.waitFor(told, u"%1: другая станция удалила эту запись, она добавлена снова с вашими "
                                      "изменениями"_s.arg(title)));
    } else {
        QVERIFY(m_site->waitForFrame());
        QCOMPARE(snacks.texts.mid(told), QStringList());
    }
    m_site->click(qobject_cast<QQuickItem *>(drawer()->property("saveButton").value<QObject *>()));
    QTRY_COMPARE_WITH_TIMEOUT(held(), expected, GuiSite::WaitMs);
}

void tst_CameraEditDrawerOnSite::editThroughAnEvent_data()
{
    QTest::addColumn<QString>("event");
    QTest::addRow("another point saved") << u"another saved"_s;
    QTest::addRow("removed there") << u"removed there"_s;
    QTest::addRow("connection lost and back") << u"lost and back"_s;
}

// The drawer open on a point of the case's own, its name typed, through what comes from
// elsewhere. Station B saves another point: the edit stays, and "Сохранить" writes the name
// alone onto this point and nothing onto the other. B removes this point: the drawer says it
// is gone and keeps every field as it was, the save is refused with the drawer left open, the
// point is not made anew at the server and the other point is as B left it. The connection
// lost and back with nothing sent: the edit stays, and once it is back the save writes the
// name alone.
void tst_CameraEditDrawerOnSite::editThroughAnEvent()
{
    QFETCH(QString, event);
    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());
    using Point = Model::View3DCameraPoint;
    const std::vector<QUuid> added
            = addPoint(Point(QUuid(), QUuid::fromString(m_part), u"Случай"_s, 0, 0, 0, 10, 45, 0, 1, 300, 0,
                             89, -180, 180, 60, 1, false, {}, {}, {}, {}, QUuid()));
    QCOMPARE(int(added.size()), 1);
    const QString point = added.front().toString();
    const QString barePoint = added.front().toString(QUuid::WithoutBraces);
    const QVariantMap other = serverPoint(m_detail);
    QVERIFY(!other.isEmpty());
    const auto restore = qScopeGuard([&] {
        if (drawer()->property("visible").toBool())
            closeByEscape();
        if (!serverPoint(point).isEmpty())
            m_site->api(u"DELETE"_s, u"view_3d_camera_points/"_s + barePoint);
        if (serverPoint(m_detail) != other)
            postPoint(other);
        if (!QTest::qWaitFor(
                    [&] {
                        return serverPoint(point).isEmpty()
                               && inScreen(u"view3DCameraPointsListModel.getByUid(\"%1\").name"_s.arg(m_detail))
                                                  .toString()
                                          == other.value(u"name"_s).toString();
                    },
                    GuiSite::WaitMs))
            qWarning("the case's point did not go, or the detail point did not come back as it was");
    });
    QTRY_VERIFY_WITH_TIMEOUT(
            inScreen(u"view3DCameraPointsListModel.getIndexByUid(\"%1\")"_s.arg(point)).toInt() >= 0,
            GuiSite::WaitMs);
    const QVariantMap held = serverPoint(point);
    QVERIFY(!held.isEmpty());

    QVERIFY(openFor(point));
    QObject *merge = column()->findChild<QObject *>(u"fieldMerge"_s);
    QVERIFY(merge);
    QQuickItem *name = columnItem(u"nameField"_s);
    QVERIFY(name);
    const QString typed = u"Случай A"_s;
    TARVIK_STEP(typeInto(name, typed));
    QTRY_COMPARE_WITH_TIMEOUT(name->property("text").toString(), typed, GuiSite::WaitMs);
    const QVariantMap shown = inColumn(u"shownFields()"_s).toMap();
    const auto hasEdits = [merge] {
        QVariant edited;
        return QMetaObject::invokeMethod(merge, "hasEdits", Q_RETURN_ARG(QVariant, edited)) && edited.toBool();
    };
    QVERIFY(hasEdits());
    const qsizetype told = snacks.texts.size();
    auto *save = qobject_cast<QQuickItem *>(drawer()->property("saveButton").value<QObject *>());
    QVERIFY(save);
    const auto savedName = [&] {
        QTRY_COMPARE_WITH_TIMEOUT(serverPoint(point).value(u"name"_s).toString(), typed, GuiSite::WaitMs);
        const QStringList written = EachField::changedLeaves(held, serverPoint(point));
        QVERIFY2(written == QStringList{u"name"_s}, qPrintable(written.join(u", "_s)));
    };

    if (event == u"another saved"_s) {
        QVariantMap renamed = other;
        const QString elsewhere = other.value(u"name"_s).toString() + u" B"_s;
        renamed.insert(u"name"_s, elsewhere);
        QVERIFY(postPoint(renamed));
        QTRY_COMPARE_WITH_TIMEOUT(
                inScreen(u"view3DCameraPointsListModel.getByUid(\"%1\").name"_s.arg(m_detail)).toString(),
                elsewhere, GuiSite::WaitMs);
        QVERIFY(m_site->waitForFrame());
        QCOMPARE(name->property("text").toString(), typed);
        QCOMPARE(inColumn(u"shownFields()"_s).toMap(), shown);
        QVERIFY(hasEdits());
        QVERIFY(!m_site->screenshot(u"CameraEditDrawerAnotherSaved"_s).isEmpty());
        QVERIFY(save->isEnabled());
        m_site->click(save);
        QVERIFY(QTest::qWaitFor([this] { return !drawer()->property("visible").toBool(); }, GuiSite::WaitMs));
        TARVIK_STEP(savedName());
        QVariantMap expected = other;
        expected.insert(u"name"_s, elsewhere);
        QCOMPARE(serverPoint(m_detail), expected);
    } else if (event == u"removed there"_s) {
        QVERIFY(m_site->api(u"DELETE"_s, u"view_3d_camera_points/"_s + barePoint));
        QTRY_VERIFY_WITH_TIMEOUT(
                inScreen(u"view3DCameraPointsListModel.getIndexByUid(\"%1\")"_s.arg(point)).toInt() < 0,
                GuiSite::WaitMs);
        // Its removal is no other station's change of what is edited here.
        const QStringList since = snacks.texts.mid(told);
        QVERIFY2(std::none_of(since.cbegin(), since.cend(),
                              [](const QString &text) { return text.contains(u"другая станция"_s); }),
                 qPrintable(since.join(u" | "_s)));
        QQuickItem *gone = findIn(qobject_cast<QQuickItem *>(column()), u"goneCameraLabel"_s);
        QVERIFY(gone);
        QVERIFY2(QTest::qWaitFor([gone] { return gone->isVisible(); }, GuiSite::WaitMs),
                 "the drawer did not say that the point is gone");
        QVERIFY(drawer()->property("visible").toBool());
        QCOMPARE(columnItem(u"nameField"_s), name);
        QCOMPARE(name->property("text").toString(), typed);
        QCOMPARE(inColumn(u"shownFields()"_s).toMap(), shown);
        QVERIFY(hasEdits());
        reveal(gone);
        QVERIFY(!m_site->screenshot(u"CameraEditDrawerRemovedThere"_s).isEmpty());
        QVERIFY(save->isEnabled());
        m_site->click(save);
        QVERIFY2(QTest::qWaitFor([this] { return !drawer()->property("refusal").toString().isEmpty(); },
                                 GuiSite::WaitMs),
                 "the drawer did not say that its save was refused");
        QCOMPARE(drawer()->property("refusal").toString(), u"Не сохранено: камера удалена на сервере"_s);
        QQuickItem *refusal = m_site->item<QQuickItem>(u"cameraEditRefusal"_s);
        QVERIFY(refusal && refusal->isVisible());
        QVERIFY(drawer()->property("visible").toBool());
        QCOMPARE(name->property("text").toString(), typed);
        // Refused before anything went out: nothing made anew, nothing written elsewhere.
        QVERIFY(serverPoint(point).isEmpty());
        QCOMPARE(serverPoint(m_detail), other);
    } else {
        // Held from before: while the connection is down the page stack shows what it shows
        // then, and the screen is not the page on top.
        QObject *const openDrawer = drawer();
        QObject *const openColumn = column();
        {
            ServerOutage outage(*m_site);
            QVERIFY(outage.lost());
            QVERIFY(m_site->waitForFrame());
            QVERIFY(openDrawer->property("visible").toBool());
            QCOMPARE(openDrawer->property("editColumn").value<QObject *>(), openColumn);
            QCOMPARE(name->property("text").toString(), typed);
            QVERIFY(hasEdits());
            QVERIFY(!m_site->screenshot(u"CameraEditDrawerLostAndBack"_s).isEmpty());
            QVERIFY(outage.restore());
        }
        QTRY_VERIFY_WITH_TIMEOUT(
                inScreen(u"view3DCameraPointsListModel.getIndexByUid(\"%1\")"_s.arg(point)).toInt() >= 0,
                GuiSite::WaitMs);
        QVERIFY(m_site->waitForFrame());
        QCOMPARE(drawer(), openDrawer);
        QVERIFY(drawer()->property("visible").toBool());
        QCOMPARE(column(), openColumn);
        QCOMPARE(columnItem(u"nameField"_s), name);
        QCOMPARE(name->property("text").toString(), typed);
        QCOMPARE(inColumn(u"shownFields()"_s).toMap(), shown);
        QVERIFY(hasEdits());
        QVERIFY(save->isEnabled());
        m_site->click(save);
        QVERIFY(QTest::qWaitFor([this] { return !drawer()->property("visible").toBool(); }, GuiSite::WaitMs));
        TARVIK_STEP(savedName());
        QCOMPARE(serverPoint(m_detail), other);
    }
}

TARVIK_GUI_TEST_MAIN(tst_CameraEditDrawerOnSite)
#include "tst_cameraeditdraweronsite.moc"
