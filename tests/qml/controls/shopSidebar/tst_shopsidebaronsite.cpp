// The plan editor's sidebar in a window of the client on the demonstration site (GuiSite), set
// up as the plan page sets it up: an administrator ticking the edit check box slides the
// 320-pixel panel in and the plan narrows; zone rows ask for selection and are marked only
// when the host's selection says so; the scale slider in the footer; deleting a zone from its
// menu asks first, naming ten of its devices and counting the others, and the zone is gone at
// the server; below 960 pixels the sidebar is a drawer
// whose button list switches a button at the server; a user sees no check box and a tab bar
// 70 high; a plan part's rename dialog follows another station's rename and waits for a lost
// connection with what was typed; the screenshots "shop-sidebar" and "shop-sidebar-drawer".
#include "apitestsupport.h"
#include "guisite.h"
#include "sitesteps.h"
#include "steppinganimationdriver.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapizone.h"
#include "model/devicedescriptor.h"
#include "model/shoppart.h"
#include "model/zone.h"

#include <algorithm>

#include <QQmlContext>
#include <QQuickItem>
#include <QStringList>
#include <QUuid>
#include <QVersionNumber>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

class tst_ShopSidebarOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void administratorSlidesThePanelIn();
    void zoneRowsOnlyAskForSelection();
    void scaleSliderStepsThePlan();
    void zoneDeletionAsksAndReachesTheServer();
    void zoneDeletionTakesTheIndicatorsValue();
    void zoneDeletionCountsTheDevicesItDoesNotName();
    void narrowWindowUsesTheDrawer();
    void userSeesNoCheckBox();
    void partRenameFollowsTheServer();
    void partRenameWaitsForTheConnection();

private:
    QObject *host() const { return m_site->window(); }
    QObject *contextObject(const QString &name) const
    {
        return m_site->shell().engine()->rootContext()->contextProperty(name).value<QObject *>();
    }
    bool editing() const { return contextObject(u"shopController"_s)->property("isEditingEnabled").toBool(); }
    void setEditing(bool on)
    {
        QVERIFY(contextObject(u"shopController"_s)->setProperty("isEditingEnabled", on));
    }
    QQuickItem *sidebar() const { return host()->property("sidebar").value<QQuickItem *>(); }
    QQuickItem *planArea() const { return host()->property("planArea").value<QQuickItem *>(); }
    QString partUid(const QString &name) const
    {
        for (const Model::ShopPart &part : m_site->communicator().cache().shopParts()) {
            if (part.name == name)
                return part.uid.toString();
        }
        return {};
    }
    // The shown item with that object name whose text is `text` (any text when empty).
    QQuickItem *shown(const QString &objectName, const QString &text = {}) const
    {
        return find(m_site->window()->contentItem(), objectName, text);
    }
    static QQuickItem *find(QQuickItem *root, const QString &objectName, const QString &text)
    {
        if (!root->isVisible())
            return nullptr;
        if (root->objectName() == objectName
            && (text.isEmpty() || root->property("text").toString() == text))
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = find(child, objectName, text))
                return found;
        }
        return nullptr;
    }
    // Clicks the tab and waits until its list is the sidebar's current content.
    void openTab(int index, const QString &listName);
    QVariantMap serverRecord(const QString &resource, const QString &uid);
    // The uids of the devices the server places in the zone.
    QStringList serverDevicesOf(const QString &zoneUid);
    QString zoneUid(const QString &name) const
    {
        for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
            if (zone.name == name)
                return zone.uid.toString();
        }
        return {};
    }
    // The zone's row menu in the zones tab of that part, and its "Удалить": the confirmation
    // dialog once it shows, with nothing removed yet; null, with a failure, when it did not.
    QObject *askToRemoveZone(const QString &part, const QString &zone);
    // Accepts the dialog; true once the server has neither the zone nor its devices.
    bool acceptRemoval(QObject *dialog, const QString &zoneUid, const QStringList &devices);
    bool resizeTo(int width);
    // A plan part of the case's own, shown in the objects tab of the panel, with its rename
    // dialog opened from the row's menu as a person opens it; the part goes again with it.
    struct PartRename
    {
        GuiSite *site = nullptr;
        QUuid part;
        QObject *dialog = nullptr;
        QQuickItem *field = nullptr;
        ~PartRename()
        {
            if (site && !part.isNull())
                AtServer::removeRecord(*site, u"shop_parts"_s, part);
        }
    };
    // True with the dialog and its name field in `rename`; false with a failure.
    bool openPartRename(const QString &name, PartRename &rename);

    // The slide is watched for its middle, which a loaded machine's wall clock can skip.
    SteppingAnimationDriver m_animations;
    std::unique_ptr<GuiSite> m_site;
};

void tst_ShopSidebarOnSite::openTab(int index, const QString &listName)
{
    // Not while the panel slides.
    if (!sidebar()->property("mobile").toBool())
        QTRY_COMPARE(sidebar()->x(), m_site->window()->width() - 320.0);
    QQuickItem *tab = shown(u"shopTabButton%1"_s.arg(index));
    QVERIFY(tab);
    QTRY_VERIFY(tab->isEnabled());
    m_site->click(tab);
    QTRY_COMPARE(shown(u"shopTabBar"_s)->property("currentIndex").toInt(), index);
    QTRY_VERIFY(sidebar()->property("item").value<QObject *>()->property("currentItem")
                        .value<QObject *>()
                && sidebar()->property("item").value<QObject *>()->property("currentItem")
                                   .value<QObject *>()->objectName() == listName);
}

QVariantMap tst_ShopSidebarOnSite::serverRecord(const QString &resource, const QString &uid)
{
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
    if (!reply)
        return {};
    const QString bare = QUuid::fromString(uid).toString(QUuid::WithoutBraces);
    for (const QVariant &entry : reply->value(u"data"_s).toList()) {
        const QVariantMap record = entry.toMap();
        if (QUuid::fromString(record.value(u"id"_s).toString()).toString(QUuid::WithoutBraces) == bare)
            return record.value(u"attributes"_s).toMap();
    }
    return {};
}

bool tst_ShopSidebarOnSite::openPartRename(const QString &name, PartRename &rename)
{
    rename.site = m_site.get();
    rename.part = AtServer::addPart(*m_site, name);
    if (rename.part.isNull())
        return false;
    setEditing(true);
    if (!resizeTo(1280))
        return false;
    openTab(0, u"objectsListView"_s);
    if (QTest::currentTestFailed())
        return false;
    QQuickItem *row = nullptr;
    if (!QTest::qWaitFor([&] { return (row = shown(u"objectRow"_s, name)) != nullptr; }, GuiSite::WaitMs)) {
        QTest::qFail(qPrintable(name + u" has no row"_s), __FILE__, __LINE__);
        return false;
    }
    QObject *menu = m_site->object(u"objectMenu"_s);
    QObject *dialog = m_site->object(u"objectDialog"_s);
    if (!menu || !dialog || !openPopupBy(*m_site, [&] { return find(row, u"rowMenuButton"_s, {}); }, menu)
        || !openPopupBy(*m_site, [this] { return shown(u"renameObjectEntry"_s); }, dialog))
        return false;
    rename.dialog = dialog;
    rename.field = shown(u"objectNameField"_s);
    return rename.field != nullptr;
}

// The rename dialog shows another station's rename while its field is left alone, and OK then
// writes no old name back: the server keeps the other station's name. The same edited here
// keeps the edit and says whose it saves over.
void tst_ShopSidebarOnSite::partRenameFollowsTheServer()
{
    PartRename rename;
    QVERIFY(openPartRename(u"Участок для имени"_s, rename));
    const QUuid part = rename.part;
    QObject *dialog = rename.dialog;
    QQuickItem *field = rename.field;
    QCOMPARE(field->property("text").toString(), u"Участок для имени"_s);
    QVERIFY(AtServer::renamePart(*m_site, part, u"Участок склада"_s));
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), u"Участок склада"_s, GuiSite::WaitMs);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"shop-sidebar-part-rename-followed"_s).isEmpty());
    QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    // No name of the dialog's opening written back over the other station's.
    QCOMPARE(serverRecord(u"shop_parts"_s, part.toString()).value(u"name"_s).toString(), u"Участок склада"_s);
}

// While the connection is down the rename dialog keeps what was typed, its OK waits for the
// connection and it says so, never that the part was removed; back on line, OK renames it.
void tst_ShopSidebarOnSite::partRenameWaitsForTheConnection()
{
    PartRename rename;
    QVERIFY(openPartRename(u"Участок без связи"_s, rename));
    const QUuid part = rename.part;
    QObject *dialog = rename.dialog;
    QQuickItem *field = rename.field;
    QVERIFY(typeInto(*m_site, field, u"Участок на связи"_s));
    auto *ok = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok);
    {
        ServerOutage outage(*m_site);
        QVERIFY(outage.lost());
        QTRY_VERIFY_WITH_TIMEOUT(!ok->isEnabled(), GuiSite::WaitMs);
        QQuickItem *note = shown(u"notConnectedNote"_s);
        QVERIFY2(note, "the dialog does not say that it waits for the connection");
        QVERIFY(!field->property("helperText").toString().contains(u"удалён"_s));
        QVERIFY(dialog->property("refusal").toString().isEmpty());
        QCOMPARE(field->property("text").toString(), u"Участок на связи"_s);
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"shop-sidebar-part-rename-not-connected"_s).isEmpty());
        QVERIFY(outage.restore());
    }
    QVERIFY(dialog->property("visible").toBool());
    QCOMPARE(field->property("text").toString(), u"Участок на связи"_s);
    QCOMPARE(serverRecord(u"shop_parts"_s, part.toString()).value(u"name"_s).toString(), u"Участок без связи"_s);
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);
    QVERIFY(m_site->click(ok));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QCOMPARE(serverRecord(u"shop_parts"_s, part.toString()).value(u"name"_s).toString(), u"Участок на связи"_s);
}

bool tst_ShopSidebarOnSite::resizeTo(int width)
{
    QQuickWindow *window = m_site->window();
    window->resize(width, GuiSite::WindowSize.height());
    return QTest::qWaitFor([window, width] { return window->contentItem()->width() == width; },
                           GuiSite::WaitMs);
}

void tst_ShopSidebarOnSite::initTestCase()
{
    m_animations.install();
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().cache().shopParts().size() == 2,
                             GuiSite::WaitMs);
    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/ShopSidebarSite.qml"_s)));
    QTRY_COMPARE(m_site->communicator().userGroup(), u"admin"_s);
    TARVIK_STEP(setEditing(false));
    // The sidebar settles on the first part by name when the page has none.
    QTRY_COMPARE_WITH_TIMEOUT(host()->property("partUid").toString(), partUid(u"Офис"_s),
                              GuiSite::WaitMs);
}

void tst_ShopSidebarOnSite::administratorSlidesThePanelIn()
{
    // From control mode in a wide window, whatever the cases before left.
    host()->setProperty("partUid", partUid(u"Офис"_s));
    TARVIK_STEP(setEditing(false));
    QVERIFY(resizeTo(1280));
    // Edit mode off: the panel is out of view (once it has slid out) and the plan has the width.
    QTRY_VERIFY_WITH_TIMEOUT(!shown(u"desktopSidebar"_s), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(planArea()->width(), 1280.0, GuiSite::WaitMs);

    // The page's edit action slides it in; the check box shows the flag. Its places are kept
    // as it goes, each frame of the stepping clock moving it by one step.
    QList<qreal> places;
    const auto onX = connect(sidebar(), &QQuickItem::xChanged, this,
                             [&] { places.append(sidebar()->x()); });
    m_site->click(shown(u"editModeButton"_s));
    QTRY_VERIFY(editing());
    QTRY_VERIFY(shown(u"desktopSidebar"_s));
    QTRY_COMPARE(sidebar()->x(), 960.0);
    disconnect(onX);
    QVERIFY2(std::any_of(places.cbegin(), places.cend(),
                         [](qreal x) { return x > 960 && x < 1280; }),
             "the panel jumped in instead of sliding");
    QCOMPARE(planArea()->width(), 960.0);
    QQuickItem *checkBox = shown(u"editingModeCheckBox"_s);
    QVERIFY(checkBox);
    QCOMPARE(checkBox->property("text").toString(), u"Режим редактирования"_s);
    QVERIFY(checkBox->property("checked").toBool());
    QCOMPARE(shown(u"shopTabBar"_s)->height(), 48.0);
    // Tabs of a 320-pixel sidebar are icons only.
    QCOMPARE(shown(u"shopTabButton1"_s)->property("text").toString(), QString());
    QVERIFY(shown(u"shopTabButton3"_s)->isEnabled());
    QVERIFY(shown(u"sidebarAddButton"_s));

    // Unticked, it slides out and hides at the end; the last two tabs give up.
    m_site->click(checkBox);
    QTRY_VERIFY(!editing());
    QTRY_COMPARE(planArea()->width(), 1280.0);
    QTRY_VERIFY(!shown(u"desktopSidebar"_s));

    // Ticked in the drawer of a narrow window, then widened: the panel slides in and the plan
    // narrows with it.
    QVERIFY(resizeTo(900));
    m_site->click(shown(u"openSidebarButton"_s));
    auto *drawer = sidebar()->property("mobileSidebar").value<QObject *>();
    QTRY_COMPARE(drawer->property("position").toDouble(), 1.0);
    QVERIFY(!shown(u"shopTabButton3"_s)->isEnabled());
    checkBox = shown(u"editingModeCheckBox"_s);
    QVERIFY(checkBox);
    m_site->click(checkBox);
    QTRY_VERIFY(editing());
    QTRY_VERIFY(shown(u"shopTabButton3"_s)->isEnabled());
    QVERIFY(!shown(u"desktopSidebar"_s));
    QVERIFY(resizeTo(1280));
    QTRY_VERIFY(!drawer->property("visible").toBool());
    QTRY_VERIFY(shown(u"desktopSidebar"_s));
    QTRY_COMPARE(sidebar()->x(), 960.0);
    QCOMPARE(sidebar()->width(), 320.0);
    QCOMPARE(planArea()->width(), 960.0);
}

void tst_ShopSidebarOnSite::zoneRowsOnlyAskForSelection()
{
    TARVIK_STEP(setEditing(true));
    host()->setProperty("partUid", partUid(u"Производственный цех"_s));
    TARVIK_STEP(openTab(1, u"zonesListView"_s));
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = shown(u"zoneRow"_s, u"Склад"_s)));
    QVERIFY(!row->property("highlighted").toBool());
    // The workshop's zones as the server holds them (a case before may have removed one),
    // and none of the office's.
    const std::optional<QVariantMap> zones = m_site->api(u"GET"_s, u"zones"_s);
    QVERIFY(zones);
    int workshopZones = 0;
    for (const QVariant &zone : zones->value(u"data"_s).toList()) {
        const QString part = zone.toMap().value(u"attributes"_s).toMap().value(u"part_uid"_s).toString();
        workshopZones += QUuid::fromString(part) == QUuid::fromString(partUid(u"Производственный цех"_s));
    }
    QVERIFY(workshopZones >= 2);
    QQuickItem *list = shown(u"zonesListView"_s);
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), workshopZones, GuiSite::WaitMs);
    // The row as the full list shows it: one found while the list was still filling may
    // since stand for another zone or have moved.
    QTRY_VERIFY((row = shown(u"zoneRow"_s, u"Склад"_s)));
    QVERIFY(!row->property("highlighted").toBool());

    // Clicked once it stands still: the panel and its tab may still be sliding in on a loaded
    // machine, and a click there lands beside the row. The click toggles, so a second one
    // comes only after the whole wait.
    const auto storeRow = [this] { return shown(u"zoneRow"_s, u"Склад"_s); };
    QVERIFY(m_site->clickWhenStill(storeRow,
                                   [&] {
                                       QQuickItem *now = storeRow();
                                       return now && now->property("highlighted").toBool();
                                   },
                                   3, GuiSite::WaitMs));
    QVERIFY((row = storeRow()));
    QCOMPARE(host()->property("selectedZones").toList().size(), 1);
    // The edit action fades in while something is selected.
    QTRY_VERIFY(shown(u"shopEditButton"_s));
    QTRY_COMPARE(shown(u"shopEditButton"_s)->opacity(), 1.0);
    QVERIFY(m_site->screenshot(u"shop-sidebar"_s).size() > 0);

    // Asked to deselect; the mark goes only when the host's selection does.
    QSignalSpy asked(list, SIGNAL(zoneSelected(QString,bool)));
    host()->setProperty("selectedZones", QVariantList{});
    QTRY_VERIFY(!row->property("highlighted").toBool());
    m_site->click(row);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).at(1).toBool(), true);
    QTRY_VERIFY(row->property("highlighted").toBool());
    m_site->click(row);
    QCOMPARE(asked.at(1).at(1).toBool(), false);
    QTRY_VERIFY(!row->property("highlighted").toBool());
}

void tst_ShopSidebarOnSite::scaleSliderStepsThePlan()
{
    TARVIK_STEP(setEditing(true));
    QTRY_COMPARE(sidebar()->x(), 960.0);
    QQuickItem *slider = shown(u"scaleSlider"_s);
    QVERIFY(slider);
    QQuickItem *decrease = shown(u"scaleDecreaseButton"_s);
    QQuickItem *reset = shown(u"scaleResetButton"_s);
    QVERIFY(decrease && reset);
    // Below the tab content, inside the sidebar.
    QVERIFY(slider->mapToScene(QPointF()).y() > shown(u"shopSwipeView"_s)->mapToScene(QPointF()).y());
    for (int i = 0; i < 6; ++i)
        m_site->click(decrease);
    // The page's minimum of 0.5 stops it.
    QTRY_COMPARE(host()->property("planScale").toDouble(), 0.5);
    QCOMPARE(reset->property("text").toString(), u"50%"_s);
    m_site->click(reset);
    QTRY_COMPARE(host()->property("planScale").toDouble(), 1.0);
}

QStringList tst_ShopSidebarOnSite::serverDevicesOf(const QString &zoneUid)
{
    QStringList uids;
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"devices"_s);
    if (!reply)
        return uids;
    for (const QVariant &entry : reply->value(u"data"_s).toList()) {
        const QVariantMap record = entry.toMap();
        if (QUuid::fromString(record.value(u"attributes"_s).toMap().value(u"zone_uid"_s).toString())
            == QUuid::fromString(zoneUid))
            uids.append(QUuid::fromString(record.value(u"id"_s).toString()).toString());
    }
    uids.sort();
    return uids;
}

QObject *tst_ShopSidebarOnSite::askToRemoveZone(const QString &part, const QString &zone)
{
    setEditing(true);
    host()->setProperty("partUid", partUid(part));
    openTab(1, u"zonesListView"_s);
    if (QTest::currentTestFailed())
        return nullptr;
    QQuickItem *row = nullptr;
    if (!QTest::qWaitFor([&] { return (row = shown(u"zoneRow"_s, zone)) != nullptr; },
                         GuiSite::WaitMs)) {
        QTest::qFail(qPrintable(zone + u" has no row"_s), __FILE__, __LINE__);
        return nullptr;
    }
    QQuickItem *menuButton = find(row, u"rowMenuButton"_s, {});
    if (!menuButton || !m_site->click(menuButton))
        return nullptr;
    QQuickItem *entry = nullptr;
    if (!QTest::qWaitFor([&] {
            return (entry = shown(u"removeZoneEntry"_s)) && entry->opacity() == 1.0;
        }, GuiSite::WaitMs)) {
        QTest::qFail("the zone's menu did not open", __FILE__, __LINE__);
        return nullptr;
    }
    if (!m_site->click(entry))
        return nullptr;
    auto *dialog = host()->property("confirmationDialog").value<QObject *>();
    if (!QTest::qWaitFor([dialog] { return dialog->property("opened").toBool(); },
                         GuiSite::WaitMs)) {
        QTest::qFail("no question was asked", __FILE__, __LINE__);
        return nullptr;
    }
    return dialog;
}

bool tst_ShopSidebarOnSite::acceptRemoval(QObject *dialog, const QString &zoneUid,
                                          const QStringList &devices)
{
    auto *accept = dialog->property("positiveButton").value<QQuickItem *>();
    if (!accept || !m_site->click(accept))
        return false;
    const bool gone = QTest::qWaitFor(
            [&] {
                return serverRecord(u"zones"_s, zoneUid).isEmpty()
                        && serverDevicesOf(zoneUid).isEmpty()
                        && std::none_of(devices.cbegin(), devices.cend(), [&](const QString &uid) {
                               return !serverRecord(u"devices"_s, uid).isEmpty();
                           });
            },
            GuiSite::WaitMs);
    if (!gone)
        QTest::qFail("the server still has the zone or its devices", __FILE__, __LINE__);
    return gone;
}

// The question names the devices that the server removes with the zone, and once accepted
// the server has neither.
void tst_ShopSidebarOnSite::zoneDeletionAsksAndReachesTheServer()
{
    const QString uid = zoneUid(u"Проходная"_s);
    QVERIFY(!serverRecord(u"zones"_s, uid).isEmpty());
    const QStringList devices = serverDevicesOf(uid);
    QCOMPARE(devices.size(), 2);

    QObject *dialog = askToRemoveZone(u"Производственный цех"_s, u"Проходная"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->property("text").toString(),
             u"Удалить зону 'Проходная'? Вместе с ней будут удалены её устройства:\n"
             "• Датчик сухого контакта: 4, адрес на шине 1, входы: нет\n"
             "• Маяк: 7"_s);
    QCOMPARE(dialog->property("positiveButtonText").toString(), u"Удалить"_s);
    QCOMPARE(dialog->property("negativeButtonText").toString(), u"Отмена"_s);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"shop-sidebar-zone-question"_s).isEmpty());
    // Asking deletes nothing.
    QVERIFY(!serverRecord(u"zones"_s, uid).isEmpty());
    QCOMPARE(serverDevicesOf(uid), devices);
    QVERIFY(acceptRemoval(dialog, uid, devices));
    QTRY_VERIFY_WITH_TIMEOUT(!shown(u"zoneRow"_s, u"Проходная"_s), GuiSite::WaitMs);
    QVERIFY(shown(u"zoneRow"_s, u"Склад"_s));
}

// The office's indicator shows the temperature sensor of the server room. Removing the zone
// removes the sensor, and the indicator then shows no value, not the last one it had; the
// server keeps the indicator as it was, naming the device that is gone.
void tst_ShopSidebarOnSite::zoneDeletionTakesTheIndicatorsValue()
{
    const QString uid = zoneUid(u"Серверная"_s);
    const QStringList devices = serverDevicesOf(uid);
    QCOMPARE(devices.size(), 2);
    host()->setProperty("partUid", partUid(u"Офис"_s));
    auto *view = host()->property("indicatorsView").value<QObject *>();
    QVERIFY(view);
    QQuickItem *tile = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tile = find(m_site->window()->contentItem(), u"indicatorTile"_s, {})),
                             GuiSite::WaitMs);
    const QString indicator = tile->property("uid").toString();
    const QVariantMap stored = serverRecord(u"indicators"_s, indicator);
    const QString device
            = QUuid::fromString(stored.value(u"display_value_device"_s).toString()).toString();
    QVERIFY2(devices.contains(device), qPrintable(device));
    QTRY_VERIFY_WITH_TIMEOUT(!tile->property("text").toString().isEmpty(), GuiSite::WaitMs);

    QObject *dialog = askToRemoveZone(u"Офис"_s, u"Серверная"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->property("text").toString(),
             u"Удалить зону 'Серверная'? Вместе с ней будут удалены её устройства:\n"
             "• Датчик температуры: 6\n"
             "• Электросчетчик Энергомера: 9, адрес на шине 9"_s);
    QVERIFY(acceptRemoval(dialog, uid, devices));
    QTRY_COMPARE_WITH_TIMEOUT(tile->property("text").toString(), QString(), GuiSite::WaitMs);
    // The record stays as the operator made it.
    QCOMPARE(serverRecord(u"indicators"_s, indicator), stored);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"shop-sidebar-zone-removed"_s).isEmpty());
}

// A zone of twelve lamps: the question names ten of them in title order and counts the two it
// leaves out; a cancelled question removes nothing, an accepted one the zone and all twelve.
void tst_ShopSidebarOnSite::zoneDeletionCountsTheDevicesItDoesNotName()
{
    Model::Zone zone;
    zone.partUid = QUuid::fromString(partUid(u"Офис"_s));
    zone.name = u"Склад ламп"_s;
    const std::optional<QVariantMap> zoneReply
            = m_site->api(u"POST"_s, u"zones"_s, JsonAPI::Zone::toVariant(zone));
    QVERIFY(zoneReply && !zoneReply->contains(u"errors"_s));
    const QString uid
            = QUuid::fromString(ApiTest::reportedIds(*zoneReply, u"added"_s).value(0)).toString();
    QVERIFY(!QUuid::fromString(uid).isNull());

    const std::vector<Model::DeviceDescriptor> descriptors
            = m_site->communicator().cache().deviceDescriptors();
    const auto lamp = std::find_if(descriptors.cbegin(), descriptors.cend(), [](const auto &device) {
        return device.url.toString() == u"Lamp.qml"_s;
    });
    QVERIFY(lamp != descriptors.cend());
    // Added from the last address down, so the list is not in title order by itself.
    for (int address = 81; address >= 70; --address) {
        Model::DeviceDescriptor device = *lamp;
        device.uid = QUuid();
        device.zoneUid = QUuid::fromString(uid);
        device.address = Model::TypedValue::fromInteger(address);
        // Unnamed: the title is the type's and the address.
        device.persistentData.remove(u"name"_s);
        const std::optional<QVariantMap> reply = m_site->api(
                u"POST"_s, u"devices"_s,
                JsonAPI::DeviceDescriptor::toVariant(device, QVersionNumber(5, 8, 0)));
        QVERIFY2(reply && !reply->contains(u"errors"_s), qPrintable(QString::number(address)));
    }
    const QStringList devices = serverDevicesOf(uid);
    QCOMPARE(devices.size(), 12);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->communicator().cache().deviceDescriptors().size(),
                              descriptors.size() + 12, GuiSite::WaitMs);

    QObject *dialog = askToRemoveZone(u"Офис"_s, zone.name);
    QVERIFY(dialog);
    // Line by line: a line missing or out of place is named.
    QStringList named{u"Удалить зону 'Склад ламп'? Вместе с ней будут удалены её устройства:"_s};
    for (int address = 70; address < 80; ++address)
        named << u"• Светильник: %1"_s.arg(address);
    named << u"• и ещё 2"_s;
    QCOMPARE(dialog->property("text").toString().split(u'\n'), named);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"shop-sidebar-zone-question-twelve"_s).isEmpty());
    QVERIFY(!serverRecord(u"zones"_s, uid).isEmpty());
    QCOMPARE(serverDevicesOf(uid), devices);

    auto *cancel = dialog->property("negativeButton").value<QQuickItem *>();
    QVERIFY(cancel);
    QVERIFY(m_site->click(cancel));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(!serverRecord(u"zones"_s, uid).isEmpty());
    QCOMPARE(serverDevicesOf(uid), devices);

    dialog = askToRemoveZone(u"Офис"_s, zone.name);
    QVERIFY(dialog);
    QVERIFY(acceptRemoval(dialog, uid, devices));
    QTRY_VERIFY_WITH_TIMEOUT(!shown(u"zoneRow"_s, zone.name), GuiSite::WaitMs);
}

void tst_ShopSidebarOnSite::narrowWindowUsesTheDrawer()
{
    TARVIK_STEP(setEditing(true));
    QVERIFY(resizeTo(900));
    QTRY_VERIFY(sidebar()->property("mobile").toBool());
    // Edit mode on, yet the panel stays out of view and the plan takes the width.
    QTRY_COMPARE(planArea()->width(), 900.0);
    QTRY_VERIFY(!shown(u"desktopSidebar"_s));
    auto *drawer = sidebar()->property("mobileSidebar").value<QObject *>();
    QVERIFY(!drawer->property("visible").toBool());

    // Control mode, as an operator uses the drawer: buttons switch.
    TARVIK_STEP(setEditing(false));
    QQuickItem *open = shown(u"openSidebarButton"_s);
    QVERIFY(open);
    m_site->click(open);
    QTRY_VERIFY(drawer->property("visible").toBool());
    QTRY_COMPARE(drawer->property("position").toDouble(), 1.0);
    QCOMPARE(drawer->property("width").toDouble(), 320.0);
    // The same content object, now in the drawer.
    QVERIFY(shown(u"editingModeCheckBox"_s));
    host()->setProperty("partUid", partUid(u"Производственный цех"_s));
    TARVIK_STEP(openTab(2, u"buttonsListView"_s));
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = shown(u"buttonRow"_s, u"Автоматический режим"_s)));
    QString uid;
    for (const Model::Button &button : m_site->communicator().cache().buttons()) {
        if (button.name == u"Автоматический режим"_s)
            uid = button.uid.toString();
    }
    QVERIFY(!uid.isEmpty());
    // From state 0, whatever came before.
    if (serverRecord(u"button_states"_s, uid).value(u"state"_s).toInt() == 1) {
        m_site->click(row);
        QTRY_COMPARE_WITH_TIMEOUT(serverRecord(u"button_states"_s, uid).value(u"state"_s).toInt(), 0,
                                  GuiSite::WaitMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!row->property("highlighted").toBool(), GuiSite::WaitMs);
    m_site->click(row);
    QTRY_COMPARE_WITH_TIMEOUT(serverRecord(u"button_states"_s, uid).value(u"state"_s).toInt(), 1,
                              GuiSite::WaitMs);
    // Marked once the server has published the new state.
    QTRY_VERIFY_WITH_TIMEOUT(row->property("highlighted").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->screenshot(u"shop-sidebar-drawer"_s).size() > 0);

    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!drawer->property("visible").toBool());

    // Widening with the drawer open closes it and brings the content back to the panel.
    m_site->click(open);
    QTRY_VERIFY(drawer->property("visible").toBool());
    TARVIK_STEP(setEditing(true));
    QVERIFY(resizeTo(1280));
    QTRY_VERIFY(!drawer->property("visible").toBool());
    QTRY_COMPARE(sidebar()->x(), 960.0);
    QVERIFY(shown(u"desktopSidebar"_s));
    QVERIFY(shown(u"editingModeCheckBox"_s));
}

void tst_ShopSidebarOnSite::userSeesNoCheckBox()
{
    TARVIK_STEP(setEditing(true));
    bool added = false;
    Model::UserInfo user;
    user.login = u"user"_s;
    user.password = u"user-password"_s;
    user.group = u"user"_s;
    m_site->communicator().addUsers({user}, [&added] { added = true; });
    QTRY_VERIFY_WITH_TIMEOUT(added, GuiSite::WaitMs);

    // Over to a connection as the user, and back.
    QObject *connections = contextObject(u"connectionsListModel"_s);
    bool ok = false;
    QMetaObject::invokeMethod(connections, "add", Q_RETURN_ARG(bool, ok),
                              Q_ARG(QString, u"Оператор"_s), Q_ARG(QString, m_site->address()),
                              Q_ARG(QString, u"user"_s), Q_ARG(QString, u"user-password"_s),
                              Q_ARG(QVariant, QVariant()));
    QVERIFY(ok);
    const int userRow = connections->property("count").toInt() - 1;
    const int adminRow = connections->property("currentIndex").toInt();
    QMetaObject::invokeMethod(connections, "activate", Q_ARG(int, userRow));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->communicator().userGroup(), u"user"_s, GuiSite::WaitMs);
    QVERIFY(m_site->waitConnected());

    // Edit mode goes off for a user, the panel slides out, and there is no check box.
    QTRY_VERIFY(!editing());
    QTRY_VERIFY(!shown(u"desktopSidebar"_s));
    QVERIFY(resizeTo(900));
    m_site->click(shown(u"openSidebarButton"_s));
    auto *drawer = sidebar()->property("mobileSidebar").value<QObject *>();
    QTRY_VERIFY(drawer->property("visible").toBool());
    QTRY_VERIFY(shown(u"shopTabBar"_s));
    QVERIFY(!shown(u"editingModeCheckBox"_s));
    QCOMPARE(shown(u"shopHeaderPane"_s) ? shown(u"shopHeaderPane"_s)->height() : 0.0, 0.0);
    QCOMPARE(shown(u"shopTabBar"_s)->height(), 70.0);
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!drawer->property("visible").toBool());
    QVERIFY(resizeTo(1280));

    QMetaObject::invokeMethod(connections, "activate", Q_ARG(int, adminRow));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->communicator().userGroup(), u"admin"_s, GuiSite::WaitMs);
    QVERIFY(m_site->waitConnected());
    TARVIK_STEP(setEditing(true));
    QTRY_VERIFY(shown(u"editingModeCheckBox"_s));
    QCOMPARE(shown(u"shopTabBar"_s)->height(), 48.0);
    QTRY_COMPARE(sidebar()->x(), 960.0);
}

TARVIK_GUI_TEST_MAIN(tst_ShopSidebarOnSite)
#include "tst_shopsidebaronsite.moc"
