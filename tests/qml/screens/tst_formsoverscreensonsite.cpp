// Forms that a screen opens over another screen, through a lost connection, in the main window
// of the client on the demonstration site: the device form opened from a lamp's card on the
// zone screen that the plan's edit mode opens keeps what was typed while the server is away
// and after it is back, its zone screen with it, and saves it then; the gateway and account
// forms over the settings page likewise; and no page of the window's navigator is taken from
// the operator when the connection goes and comes back. Every effect is read back from the
// server. And every dialog of the screens, however it closes, ends with its positive button at
// the right edge.
#include "guisite.h"
#include "quickitems.h"
#include "sitesteps.h"

#include "communicator/backenddatacache.h"
#include "model/zone.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

class tst_FormsOverScreensOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void deviceFormKeepsItsEditThroughAnOutage();
    void settingsFormKeepsItsEditThroughAnOutage_data();
    void settingsFormKeepsItsEditThroughAnOutage();
    void noPageMovesThroughAnOutage_data();
    void noPageMovesThroughAnOutage();
    void operatorsPageStaysThroughAnOutage_data();
    void operatorsPageStaysThroughAnOutage();
    void everyDialogEndsWithItsPositiveButton_data();
    void everyDialogEndsWithItsPositiveButton();

private:
    QString currentLink() { return m_site->evaluate(u"nav.currentLink"_s).toString(); }
    QObject *currentPage() { return m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>(); }
    // The record of that resource at the server with that uid: its attributes.
    QVariantMap attributes(const QString &resource, const QString &uid)
    {
        return AtServer::record(*m_site, resource, QUuid::fromString(uid));
    }
    // The first record of that resource at the server that `fits`: its uid, braced.
    QString firstRecord(const QString &resource, const std::function<bool(const QVariantMap &)> &fits);
    // Until the page of that link is current and its stack stands still.
    bool onPage(const QString &link);
    // The plan's zone screen of the zone of that name, opened as an operator does: the plan in
    // edit mode, the sidebar's zone row's menu, "Редактировать зону...". The zone screen.
    QQuickItem *openZoneScreen(const QString &zoneName, const QString &zone, const QString &part);
    // The connection lost and back while `check` holds, which runs once the client is no
    // longer connected; then until the client has read the server again (its devices,
    // gateways and accounts in) and the window stands still.
    bool throughOutage(const std::function<bool()> &whileAway);
    // The page of the row's link and properties shown, then the connection lost and back: the
    // same page shown, not made anew.
    void pageStaysThroughAnOutage();
    // The lamp's repeat interval field of the device form (its number and unit fields).
    static QQuickItem *intervalOf(QQuickItem *form);
    // Every dialog of the window made so far (declared in a page, a screen, a form, the window
    // itself), each opened, its buttons read as they show, and closed again: the positive
    // button stands at the right edge of the footer with the negative one before it. Dialogs
    // in `seen` are not opened again; the failures go to `wrong`, each named.
    void readDialogButtons(QSet<QObject *> &seen, QStringList &wrong);
    // How often a case read dialogs again because some were made anew while it read them.
    int m_dialogPasses = 0;
    // The links of the navigator's own table of pages, but the loading page (where the
    // window waits for a connection) and the debugging page (a developer's, opened on a model
    // by hand); a failure when there is no navigator.
    QStringList navigatorLinks();
    // What each page of the navigator is opened with, by link; a page added to the navigator
    // and not here fails its rows.
    QHash<QString, QString> pageProperties();
    // The connection's switch of a main page, put back as it was when the value goes.
    struct SwitchedOn
    {
        std::function<void()> back;
        ~SwitchedOn()
        {
            if (back)
                back();
        }
    };
    // The page of that link shown as the side bar shows it, with the connection's switch of a
    // main page turned on first as the client's settings turn it on.
    bool showPageOn(const QString &link, const QString &properties, SwitchedOn *switchedOn);

    std::unique_ptr<GuiSite> m_site;
};

void tst_FormsOverScreensOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_site->resize(GuiSite::WindowSize));
}

void tst_FormsOverScreensOnSite::cleanup()
{
    // A form a failed case left open would take the clicks of the cases after.
    m_site->evaluate(u"shopController.isEditingEnabled = false"_s);
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_site->reportsRead());
}

QString tst_FormsOverScreensOnSite::firstRecord(const QString &resource,
                                                const std::function<bool(const QVariantMap &)> &fits)
{
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
    for (const QVariant &record : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
        const QVariantMap entity = record.toMap();
        if (fits(entity.value(u"attributes"_s).toMap()))
            return QUuid::fromString(u"{%1}"_s.arg(entity.value(u"id"_s).toString().remove(u'{').remove(u'}')))
                    .toString();
    }
    return {};
}

bool tst_FormsOverScreensOnSite::onPage(const QString &link)
{
    return QTest::qWaitFor([&] { return currentLink() == link; }, GuiSite::WaitMs)
           && QTest::qWaitFor([&] { return !m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool(); },
                              GuiSite::WaitMs);
}

QQuickItem *tst_FormsOverScreensOnSite::openZoneScreen(const QString &zoneName, const QString &zone,
                                                       const QString &part)
{
    if (!showLink(*m_site, u"desktop"_s))
        return nullptr;
    QQuickItem *page = qobject_cast<QQuickItem *>(currentPage());
    // The part tabs lie in the window's header, the page's tool bar.
    QQuickItem *bar = m_site->item(u"desktopPartsTabBar"_s);
    const QString partName = attributes(u"shop_parts"_s, part).value(u"name"_s).toString();
    if (!bar || partName.isEmpty()) {
        QTest::qFail("the desktop shows no part tabs", __FILE__, __LINE__);
        return nullptr;
    }
    const auto partShown = [&] {
        return QUuid::fromString(m_site->evaluate(u"ConnectionStorage.shopUid"_s).toString()) == QUuid::fromString(part);
    };
    if (!partShown()
        && !m_site->clickWhenStill([&] { return findIn(bar, u"partTab_"_s + partName); }, partShown)) {
        QTest::qFail(qPrintable(u"the desktop did not show the part "_s + partName), __FILE__, __LINE__);
        return nullptr;
    }
    const auto editing = [&] { return m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool(); };
    if (!editing() && !m_site->clickWhenStill([&] { return actionButton(*m_site, u"editModeAction"_s); }, editing)) {
        QTest::qFail("the plan's edit mode did not come on", __FILE__, __LINE__);
        return nullptr;
    }
    QQuickItem *sidebar = findIn(page, u"shopSidebar"_s);
    // The panel slides in from the page's right edge.
    if (!sidebar || !QTest::qWaitFor([&] { return sidebar->x() + sidebar->width() == sidebar->parentItem()->width(); },
                                     GuiSite::WaitMs)) {
        QTest::qFail("the plan editor's sidebar did not slide in", __FILE__, __LINE__);
        return nullptr;
    }
    QQuickItem *zonesTab = findIn(sidebar, u"shopTabButton1"_s);
    const auto zonesShown = [&] { return shownItem(sidebar, u"zonesListView"_s); };
    if (!zonesTab || !m_site->clickWhenStill([&] { return zonesTab; }, [&] { return zonesShown() != nullptr; })) {
        m_site->screenshot(u"forms-over-screens-no-zones-tab"_s);
        QTest::qFail("the sidebar's zones tab did not show", __FILE__, __LINE__);
        return nullptr;
    }
    QQuickItem *zones = zonesShown();
    const auto row = [&] { return shownItem(zones, u"zoneRow"_s, "text", zoneName); };
    if (!QTest::qWaitFor([&] { return row() != nullptr; }, GuiSite::WaitMs)) {
        QTest::qFail(qPrintable(u"the sidebar shows no zone "_s + zoneName), __FILE__, __LINE__);
        return nullptr;
    }
    QObject *menu = m_site->object(u"zoneEditMenu"_s);
    if (!menu || !openPopupBy(*m_site, [&] { return findIn(row(), u"rowMenuButton"_s); }, menu))
        return nullptr;
    if (!m_site->clickWhenStill([&] { return m_site->item(u"editZoneEntry"_s); },
                                [&] { return currentLink() == u"zone"_s; })
        || !onPage(u"zone"_s)) {
        QTest::qFail("\"Редактировать зону...\" did not open the zone page", __FILE__, __LINE__);
        return nullptr;
    }
    QQuickItem *screen = currentPage()->property("zone").value<QQuickItem *>();
    if (!screen || screen->property("uid").toString() != zone) {
        QTest::qFail("the zone page does not show the zone", __FILE__, __LINE__);
        return nullptr;
    }
    return screen;
}

bool tst_FormsOverScreensOnSite::throughOutage(const std::function<bool()> &whileAway)
{
    ServerOutage outage(*m_site);
    if (!outage.lost())
        return false;
    if (!whileAway())
        return false;
    if (!outage.restore())
        return false;
    // The lists are read anew once the connection is back: what a form shows is then measured
    // against the server's reading, and the page the window chose on connecting has come in.
    const auto read = [this] {
        for (const char *list : {"devicesListModel", "zonesListModel"}) {
            auto *model = m_site->evaluate(QString::fromLatin1(list)).value<QAbstractItemModel *>();
            if (!model || model->rowCount() == 0)
                return false;
        }
        return !m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool();
    };
    if (!QTest::qWaitFor(read, GuiSite::WaitMs)) {
        QTest::qFail("the client did not read the server again", __FILE__, __LINE__);
        return false;
    }
    return m_site->waitUntilSettled() && m_site->waitForFrame();
}

QQuickItem *tst_FormsOverScreensOnSite::intervalOf(QQuickItem *form)
{
    QQuickItem *loader = findIn(form, u"parameter repeatInterval"_s);
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

// The plan in edit mode, a zone's "Редактировать зону...", a lamp's card: the device form. A
// repeat interval of 25 s typed, the server stopped: the form stays with the edit, OK waits
// and the form says so. The server started again: the form and the zone screen stay, with
// the edit, and the server holds what it held; OK then saves 25 000 ms.
void tst_FormsOverScreensOnSite::deviceFormKeepsItsEditThroughAnOutage()
{
    const QString zoneName = u"Сборочный участок"_s;
    const QString zone = firstRecord(u"zones"_s, [&](const QVariantMap &z) { return z.value(u"name"_s) == zoneName; });
    QVERIFY(!zone.isEmpty());
    const QString part = QUuid::fromString(attributes(u"zones"_s, zone).value(u"part_uid"_s).toString()).toString();
    const QString lamp = firstRecord(u"devices"_s, [&](const QVariantMap &device) {
        return device.value(u"url"_s) == u"Lamp.qml"_s
               && QUuid::fromString(device.value(u"zone_uid"_s).toString()) == QUuid::fromString(zone);
    });
    QVERIFY(!lamp.isEmpty());
    const QVariantMap before = attributes(u"devices"_s, lamp);
    const qlonglong held = before.value(u"persistent_data"_s).toMap().value(u"repeatInterval"_s).toLongLong();
    QVERIFY(held != 25000);
    const auto putBack = qScopeGuard([&] {
        m_site->api(u"POST"_s, u"devices"_s,
                    QVariantMap{{u"type"_s, u"device"_s}, {u"id"_s, lamp.mid(1, 36)}, {u"attributes"_s, before}});
    });

    QQuickItem *screen = openZoneScreen(zoneName, zone, part);
    QVERIFY(screen);
    const QPointer<QQuickItem> zoneScreen = screen;
    const QPointer<QObject> zonePage = currentPage();
    // The form goes with the zone page where the page goes.
    const QPointer<QObject> form = screen->property("deviceEditDialog").value<QObject *>();
    QVERIFY(form);
    const auto card = [&] { return findIn(findIn(screen, u"zoneTile "_s + lamp), u"cardHeader"_s); };
    QVERIFY(QTest::qWaitFor([&] { return card() != nullptr; }, GuiSite::WaitMs));
    QVERIFY(openPopupBy(*m_site, card, form));
    const auto closeForm = qScopeGuard([&] {
        if (form && form->property("visible").toBool())
            QMetaObject::invokeMethod(form, "close");
    });
    QQuickItem *content = form->property("item").value<QQuickItem *>();
    QQuickItem *interval = intervalOf(content);
    QVERIFY(interval);
    QQuickItem *number = interval->property("valueField").value<QQuickItem *>();
    QQuickItem *unit = interval->property("unitField").value<QQuickItem *>();
    QVERIFY(number && unit);
    if (unit->property("selectedText").toString() != u"Секунды"_s)
        QVERIFY(pickInMenu(*m_site, unit, u"Секунды"_s));
    QVERIFY(typeInto(*m_site, number, u"25"_s));
    QTRY_COMPARE_WITH_TIMEOUT(interval->property("milliseconds").toLongLong(), 25000, GuiSite::WaitMs);
    QQuickItem *ok = form->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok && ok->isEnabled());

    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());
    QVERIFY(throughOutage([&] {
        if (!snacks.waitFor(0, u"Устройство «%1»: связи с сервером нет. Ваши изменения остались, сохранить их можно после подключения."_s
                                       .arg(form->property("title").toString()))) {
            QTest::qFail("the form did not say that its edit stays", __FILE__, __LINE__);
            return false;
        }
        if (!QTest::qWaitFor([&] { return !ok->isEnabled(); }, GuiSite::WaitMs)) {
            QTest::qFail("OK does not wait for the connection", __FILE__, __LINE__);
            return false;
        }
        return waitForStillPicture(*m_site) && !m_site->screenshot(u"device-form-away"_s).isEmpty();
    }));
    QVERIFY2(zonePage && currentPage() == zonePage.data(),
             qPrintable(u"the window went from the zone page to "_s + currentLink()));
    QVERIFY2(zoneScreen, "the zone screen went with the connection");
    QVERIFY2(form && form->property("visible").toBool(), "the device form went with the connection");
    QCOMPARE(form->property("item").value<QQuickItem *>(), content);
    QCOMPARE(intervalOf(content), interval);
    QCOMPARE(interval->property("milliseconds").toLongLong(), 25000);
    QCOMPARE(attributes(u"devices"_s, lamp).value(u"persistent_data"_s).toMap().value(u"repeatInterval"_s).toLongLong(),
             held);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"device-form-back"_s).isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);
    QVERIFY(m_site->click(ok));
    QTRY_VERIFY_WITH_TIMEOUT(!form->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            attributes(u"devices"_s, lamp).value(u"persistent_data"_s).toMap().value(u"repeatInterval"_s).toLongLong(),
            25000, GuiSite::WaitMs);
}

void tst_FormsOverScreensOnSite::settingsFormKeepsItsEditThroughAnOutage_data()
{
    QTest::addColumn<QString>("form");
    QTest::addRow("gateway form") << u"gateway form"_s;
    QTest::addRow("account form") << u"account form"_s;
}

// The settings page's server tab, a gateway's or an account's form open over it with a field
// edited: the connection lost and back leaves the settings page, its tab and the form with the
// edit, and OK then saves it at the server.
void tst_FormsOverScreensOnSite::settingsFormKeepsItsEditThroughAnOutage()
{
    QFETCH(QString, form);
    const bool gateway = form == u"gateway form"_s;
    QVERIFY(showLink(*m_site, u"settings"_s));
    QVERIFY(onPage(u"settings"_s));
    QObject *settings = currentPage();
    const auto shownTab = [&] { return settings->property("shownTab").toInt(); };
    if (shownTab() != 1)
        QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"settingsTab_server"_s); },
                                       [&] { return shownTab() == 1; }));
    QQuickItem *server = m_site->item(u"settingsEditor"_s);
    QVERIFY(server);
    // Another station's account, which the accounts page reads as it opens.
    if (!gateway)
        QVERIFY(setAccountAtTheServer(*m_site, u"night"_s, u"user"_s, u"7781"_s));
    const int index = gateway ? 2 : 1;
    // The page is made anew from another tab, with what the server holds now.
    if (server->property("currentIndex").toInt() == index)
        QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"settingsTab 0"_s); },
                                       [&] { return server->property("currentIndex").toInt() == 0; }));
    const auto page = [&] {
        QQuickItem *frame = server->property("currentItem").value<QQuickItem *>();
        return frame && server->property("currentIndex").toInt() == index
                       ? frame->property("page").value<QQuickItem *>() : nullptr;
    };
    if (!page())
        QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"settingsTab %1"_s.arg(index)); },
                                       [&] { return page() != nullptr; }));
    const QPointer<QQuickItem> shownPage = page();

    QPointer<QObject> dialog;
    QQuickItem *field = nullptr;
    QString resource;
    QString uid;
    QString typed;
    std::function<QString()> stored;
    if (gateway) {
        resource = u"router_devices"_s;
        // The gateway of the first card, in view as the page opens.
        QVERIFY(QTest::qWaitFor([&] { return findIn(shownPage, u"gatewayCard"_s) != nullptr; }, GuiSite::WaitMs));
        QVERIFY(m_site->waitForFrame());
        qreal top = std::numeric_limits<qreal>::max();
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->isVisible() && item->objectName().startsWith(u"gateway {"_s)) {
                const qreal y = item->mapToScene(QPointF(0, 0)).y();
                if (y < top) {
                    top = y;
                    uid = item->objectName().mid(8);
                }
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(shownPage);
        QVERIFY(!uid.isEmpty());
        stored = [&] { return attributes(resource, uid).value(u"persistent_data"_s).toMap().value(u"name"_s).toString(); };
        dialog = shownPage->findChild<QObject *>(u"gatewayEditDialog"_s);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitFor([&] { return findIn(shownPage, u"gateway "_s + uid) != nullptr; }, GuiSite::WaitMs));
        if (!openPopupBy(*m_site, [&] { return findIn(findIn(shownPage, u"gateway "_s + uid), u"cardHeader"_s); },
                         dialog)) {
            m_site->screenshot(u"forms-over-screens-no-gateway-form"_s);
            return;
        }
        QQuickItem *loader = findIn(dialog->property("item").value<QQuickItem *>(), u"parameter name"_s);
        field = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    } else {
        resource = u"users"_s;
        uid = u"night"_s;
        stored = [&] {
            const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"users"_s);
            for (const QVariant &record : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
                const QVariantMap user = record.toMap();
                if (user.value(u"id"_s) == u"night"_s)
                    return user.value(u"attributes"_s).toMap().value(u"group"_s).toString();
            }
            return QString();
        };
        dialog = shownPage->findChild<QObject *>(u"userEditDialog"_s);
        QVERIFY(dialog);
        if (!QTest::qWaitFor([&] { return shownItem(shownPage, u"userRow night"_s) != nullptr; }, GuiSite::WaitMs)) {
            m_site->screenshot(u"forms-over-screens-no-account"_s);
            QFAIL("the accounts page shows no row of the account");
        }
        QVERIFY(openPopupBy(*m_site, [&] { return shownItem(shownPage, u"userRow night"_s); }, dialog));
        field = findIn(dialog->property("item").value<QQuickItem *>(), u"accessLevelField"_s);
    }
    QVERIFY2(field, "the form has no field to edit");
    const auto closeForm = qScopeGuard([&] {
        if (dialog && dialog->property("visible").toBool())
            QMetaObject::invokeMethod(dialog, "close");
    });
    const QString held = stored();
    if (gateway) {
        typed = held + u" А"_s;
        QVERIFY(typeInto(*m_site, field, typed));
    } else {
        typed = u"admin"_s;
        QVERIFY(pickInMenu(*m_site, field, u"Администратор"_s));
    }
    QQuickItem *ok = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok);
    const QString picture = QString(form).replace(u' ', u'-');
    QVERIFY(throughOutage([&] {
        return waitForStillPicture(*m_site) && !m_site->screenshot(picture + u"-away"_s).isEmpty();
    }));
    QVERIFY2(currentPage() == settings, qPrintable(u"the window went from the settings page to "_s + currentLink()));
    QCOMPARE(shownTab(), 1);
    QVERIFY2(shownPage && page() == shownPage.data(), "the server tab's page went with the connection");
    QVERIFY2(dialog && dialog->property("visible").toBool(), "the form went with the connection");
    QCOMPARE(stored(), held);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(picture + u"-back"_s).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);
    QVERIFY(m_site->click(ok));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(stored(), typed, GuiSite::WaitMs);
    if (gateway) {
        QVariantMap attributesThen = attributes(resource, uid);
        QVariantMap data = attributesThen.value(u"persistent_data"_s).toMap();
        data.insert(u"name"_s, held);
        attributesThen.insert(u"persistent_data"_s, data);
        const std::optional<QVariantMap> putBack = m_site->api(
                u"POST"_s, resource,
                QVariantMap{{u"type"_s, u"router_device"_s}, {u"id"_s, uid.mid(1, 36)}, {u"attributes"_s, attributesThen}});
        QVERIFY(putBack && !putBack->contains(u"errors"_s));
    }
}

QStringList tst_FormsOverScreensOnSite::navigatorLinks()
{
    const QObject *nav = m_site->object(u"nav"_s);
    if (!nav) {
        QTest::qFail("the window has no navigator", __FILE__, __LINE__);
        return {};
    }
    const QStringList none{u"loading"_s, u"debugModel"_s};
    QStringList links;
    for (const QObject *entry : nav->findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString link = entry->property("link").toString();
        if (!link.isEmpty() && !none.contains(link))
            links << link;
    }
    return links;
}

QHash<QString, QString> tst_FormsOverScreensOnSite::pageProperties()
{
    const std::vector<Model::Zone> zones = m_site->communicator().cache().zones();
    return {
            {u"desktop"_s, u"{}"_s},
            {u"sliders"_s, u"{}"_s},
            {u"statistics"_s, u"{}"_s},
            {u"settings"_s, u"{}"_s},
            {u"3dview"_s, u"{}"_s},
            {u"zone"_s, u"{ uid: \"%1\" }"_s.arg(zones.empty() ? QString() : zones.front().uid.toString())},
            {u"meter_graph"_s, u"{}"_s},
            {u"faults_history_list"_s, u"{ title: \"\", model: [] }"_s},
    };
}

bool tst_FormsOverScreensOnSite::showPageOn(const QString &link, const QString &properties,
                                            SwitchedOn *switchedOn)
{
    if (properties.isEmpty()) {
        QTest::qFail("a page of the navigator that this table does not open", __FILE__, __LINE__);
        return false;
    }
    // A main page the connection's settings switch off is left for the first one shown.
    QObject *storage = m_site->evaluate(u"ConnectionStorage"_s).value<QObject *>();
    const QHash<QString, const char *> switches{{u"desktop"_s, "desktopEnabled"},
                                                {u"3dview"_s, "view3DEnabled"},
                                                {u"sliders"_s, "slidersEnabled"},
                                                {u"statistics"_s, "statisticsEnabled"}};
    if (const char *pageSwitch = switches.value(link); pageSwitch && storage) {
        const bool wasOn = storage->property(pageSwitch).toBool();
        switchedOn->back = [storage, pageSwitch, wasOn] { storage->setProperty(pageSwitch, wasOn); };
        storage->setProperty(pageSwitch, true);
    }
    m_site->evaluate(u"mainWindow.showPage(\"%1\", %2)"_s.arg(link, properties));
    return onPage(link);
}

void tst_FormsOverScreensOnSite::noPageMovesThroughAnOutage_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("properties");
    const QHash<QString, QString> opened = pageProperties();
    for (const QString &link : navigatorLinks())
        QTest::addRow("%s", qPrintable(link)) << link << opened.value(link);
}

// The page shown when the connection goes is the page shown once it is back, the same page,
// whichever it is: a form open over it stays over it.
void tst_FormsOverScreensOnSite::noPageMovesThroughAnOutage()
{
    TARVIK_STEP(pageStaysThroughAnOutage());
}

void tst_FormsOverScreensOnSite::pageStaysThroughAnOutage()
{
    QFETCH(QString, link);
    QFETCH(QString, properties);
    SwitchedOn switchedOn;
    QVERIFY(showPageOn(link, properties, &switchedOn));
    const QPointer<QObject> page = currentPage();
    QVERIFY(throughOutage([] { return true; }));
    QVERIFY2(currentLink() == link, qPrintable(u"the window went to "_s + currentLink()));
    QVERIFY2(page && currentPage() == page.data(), "the page was made anew");
}

void tst_FormsOverScreensOnSite::operatorsPageStaysThroughAnOutage_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("properties");
    const QHash<QString, QString> opened = pageProperties();
    for (const QString &link : {u"statistics"_s, u"meter_graph"_s, u"faults_history_list"_s})
        QTest::addRow("%s", qPrintable(link)) << link << opened.value(link);
}

// An operator of the group "user" on a page of the statistics keeps it through a lost
// connection as the administrator does.
void tst_FormsOverScreensOnSite::operatorsPageStaysThroughAnOutage()
{
    const auto backAsAdmin = qScopeGuard([this] { m_site->loginAsAdmin(); });
    QVERIFY(m_site->loginAsUser());
    TARVIK_STEP(pageStaysThroughAnOutage());
}

void tst_FormsOverScreensOnSite::everyDialogEndsWithItsPositiveButton_data()
{
    noPageMovesThroughAnOutage_data();
}

namespace {

// The shown buttons of the item, left to right as the window shows them.
QList<QQuickItem *> shownButtons(QQuickItem *root)
{
    QList<QQuickItem *> buttons;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() == 0)
            return;
        if (item->inherits("QQuickAbstractButton") && item->width() > 0)
            buttons << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    if (root)
        walk(root);
    std::sort(buttons.begin(), buttons.end(), [](const QQuickItem *a, const QQuickItem *b) {
        return a->mapToScene(QPointF(0, 0)).x() < b->mapToScene(QPointF(0, 0)).x();
    });
    return buttons;
}

// The role the button has in its dialog's button box; -1 where it has none.
int roleOf(const QQuickItem *button)
{
    for (const QObject *child : button->children()) {
        if (child->inherits("QQuickDialogButtonBoxAttached"))
            return child->property("buttonRole").toInt();
    }
    return -1;
}

QString textOf(const QQuickItem *button)
{
    return button->property("text").toString().remove(u'&');
}

} // namespace

void tst_FormsOverScreensOnSite::readDialogButtons(QSet<QObject *> &seen, QStringList &wrong)
{
    // Declared by what is made so far, in the window's objects and in its items, shown or not.
    // Held guarded: a view that makes its rows anew while another dialog is open (a
    // publication of the server) frees the dialogs its rows declared.
    QList<QPointer<QObject>> dialogs;
    // Set when a dialog went before it was read: what was made anew is collected again.
    bool madeAnew = false;
    const auto take = [&](QObject *object) {
        if (object->inherits("QQuickDialog") && !seen.contains(object) && !dialogs.contains(object))
            dialogs << object;
    };
    for (QObject *object : m_site->window()->findChildren<QObject *>())
        take(object);
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        for (QObject *child : item->children())
            take(child);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(m_site->window()->contentItem());
    for (const QPointer<QObject> &dialog : std::as_const(dialogs)) {
        if (!dialog) {
            qDebug("a dialog went before it was read: its screen made it anew");
            madeAnew = true;
            continue;
        }
        QObject *const raw = dialog;
        seen.insert(raw);
        const QString name = dialog->objectName().isEmpty()
                ? QString::fromLatin1(dialog->metaObject()->className()).section(u'_', 0, 0) + u" «"_s
                          + dialog->property("title").toString() + u"»"_s
                : dialog->objectName();
        if (dialog->property("visible").toBool())
            continue;
        // A dialog declared in a drawer shows over it: the drawer opens first, as its menu
        // entry is in it.
        QPointer<QObject> holder;
        for (QObject *up = dialog->parent(); up && !holder;) {
            if (up->inherits("QQuickPopup"))
                holder = up;
            const auto *item = qobject_cast<QQuickItem *>(up);
            up = item && item->parentItem() ? item->parentItem() : up->parent();
        }
        if (holder && !holder->property("opened").toBool()) {
            QMetaObject::invokeMethod(holder, "open");
            QVERIFY(QTest::qWaitFor([&] { return !holder || holder->property("opened").toBool(); },
                                    GuiSite::WaitMs));
        } else {
            holder = nullptr;
        }
        const auto closeHolder = qScopeGuard([&] {
            if (holder) {
                QMetaObject::invokeMethod(holder, "close");
                QTest::qWaitFor([&] { return !holder || !holder->property("visible").toBool(); },
                                GuiSite::WaitMs);
            }
        });
        QMetaObject::invokeMethod(dialog, "open");
        if (!QTest::qWaitFor([&] { return !dialog || dialog->property("opened").toBool(); },
                             GuiSite::WaitMs)) {
            wrong << name + u": did not open"_s;
            continue;
        }
        QVERIFY(m_site->waitUntilSettled());
        QVERIFY(m_site->waitForFrame());
        if (!dialog) {
            qDebug().noquote() << name << "went while it was open: its screen made it anew";
            seen.remove(raw);
            madeAnew = true;
            continue;
        }
        QObject *loader = dialog->property("loader").value<QObject *>();
        if (loader && loader->property("status").toInt() == 3)
            wrong << name + u": its form did not load"_s;
        const QList<QQuickItem *> buttons = shownButtons(dialog->property("footer").value<QQuickItem *>());
        const QString positiveText = dialog->property("positiveButtonText").toString();
        const QString negativeText = dialog->property("negativeButtonText").toString();
        QQuickItem *positive = dialog->property("positiveButton").value<QQuickItem *>();
        QQuickItem *negative = dialog->property("negativeButton").value<QQuickItem *>();
        // A footer of the dialog's own names its buttons by the dialog's texts; a plain dialog's
        // button box by their roles.
        if (!buttons.contains(positive)) {
            positive = nullptr;
            for (QQuickItem *button : buttons) {
                const int role = roleOf(button);
                if ((!positiveText.isEmpty() && textOf(button) == positiveText)
                    || (positiveText.isEmpty() && (role == 0 || role == 5 || role == 8)))
                    positive = button;
            }
        }
        if (!buttons.contains(negative)) {
            negative = nullptr;
            for (QQuickItem *button : buttons) {
                const int role = roleOf(button);
                if ((!negativeText.isEmpty() && textOf(button) == negativeText)
                    || (negativeText.isEmpty() && (role == 1 || role == 6)))
                    negative = button;
            }
        }
        QStringList order;
        for (const QQuickItem *button : buttons)
            order << textOf(button);
        const QString read = name + u": "_s + order.join(u"  "_s);
        qDebug().noquote() << "dialog" << read;
        if (!positive && buttons.size() > 1)
            wrong << read + u" (no button of it reads its positive text or has a positive role)"_s;
        else if (positive && buttons.last() != positive)
            wrong << read + u" (the positive button is not at the right edge)"_s;
        else if (positive && negative && buttons.indexOf(negative) > buttons.indexOf(positive))
            wrong << read + u" (the negative button stands after the positive one)"_s;
        QMetaObject::invokeMethod(dialog, "close");
        if (!QTest::qWaitFor([&] { return !dialog || !dialog->property("visible").toBool(); },
                             GuiSite::WaitMs))
            wrong << name + u": did not close"_s;
        QVERIFY(m_site->waitUntilSettled());
    }
    if (madeAnew) {
        // Once more, for the copies; a screen whose dialogs never stay is a fault of its own.
        if (++m_dialogPasses > 5) {
            wrong << u"the dialogs of a screen kept being made anew while they were read"_s;
            return;
        }
        readDialogButtons(seen, wrong);
    }
}

// On every page of the navigator, on the settings page in every tab and every page of its
// screens and on the statistics page in every tab, every dialog made there reads "Отмена" and
// then its positive button at the right edge, the way it closes (at the click or on the
// server's answer) whatever it is.
void tst_FormsOverScreensOnSite::everyDialogEndsWithItsPositiveButton()
{
    QFETCH(QString, link);
    QFETCH(QString, properties);
    SwitchedOn switchedOn;
    QVERIFY(showPageOn(link, properties, &switchedOn));
    m_dialogPasses = 0;
    QSet<QObject *> seen;
    QStringList wrong;
    TARVIK_STEP(readDialogButtons(seen, wrong));
    if (link == u"settings"_s) {
        QObject *settings = currentPage();
        // Each tab of the page, and each page of the tabs' editor screens.
        for (int tab = 0; tab < 4; ++tab) {
            const QString tabName = QStringList{u"settingsTab_schedules"_s, u"settingsTab_server"_s,
                                                u"settingsTab_client"_s, u"settingsTab_blueprints"_s}.at(tab);
            QVERIFY(m_site->clickWhenStill([&] { return m_site->item(tabName); },
                                           [&] { return settings->property("shownTab").toInt() == tab; }));
            TARVIK_STEP(readDialogButtons(seen, wrong));
            const QList<std::pair<QString, QString>> editors{{u"settingsEditor"_s, u"settingsTab %1"_s},
                                                             {u"clientSettingsEditor"_s, u"clientSettingsRow %1"_s}};
            for (const auto &editorRows : editors) {
                const QString editorName = editorRows.first;
                const QString rowName = editorRows.second;
                QQuickItem *editor = tab == (editorName == u"settingsEditor"_s ? 1 : 2) ? m_site->item(editorName) : nullptr;
                if (!editor)
                    continue;
                QObject *list = editor->property("list").value<QObject *>();
                const int rows = list ? list->property("count").toInt() : 0;
                QVERIFY2(rows > 0, qPrintable(editorName));
                for (int row = 0; row < rows; ++row) {
                    QVERIFY(m_site->clickWhenStill([&] { return m_site->item(rowName.arg(row)); },
                                                   [&] { return editor->property("currentIndex").toInt() == row; }));
                    TARVIK_STEP(readDialogButtons(seen, wrong));
                }
            }
        }
    }
    if (link == u"statistics"_s) {
        // Each tab of the page: a tab's screen is made when it is first shown.
        QObject *statistics = currentPage();
        QObject *tabs = m_site->object(u"statisticsTabs"_s);
        QVERIFY(tabs);
        const int count = tabs->property("count").toInt();
        QVERIFY2(count > 1, "the statistics page has no tabs");
        for (int tab = 0; tab < count; ++tab) {
            QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"statisticsTab_%1"_s.arg(tab)); },
                                           [&] { return statistics->property("currentTabIndex").toInt() == tab; }));
            QVERIFY(m_site->waitUntilSettled());
            TARVIK_STEP(readDialogButtons(seen, wrong));
        }
    }
    QVERIFY2(!seen.isEmpty(), "no dialog was read");
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"\n"_s)));
}

TARVIK_GUI_TEST_MAIN(tst_FormsOverScreensOnSite)

#include "tst_formsoverscreensonsite.moc"
