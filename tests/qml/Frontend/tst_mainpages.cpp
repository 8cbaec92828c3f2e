// The main pages of the window on the demonstration site, driven by mouse as an operator
// does: the desktop's part tabs and their stored choice, its header actions for an
// administrator and for an operator, its empty-state covers; the zone page's tabs; the
// control panel's first part; the settings tabs as the connection comes and goes and a
// schedule request; the 3D view's return to the first part when its part goes; the statistics
// tabs with their period row and actions. Screens of other modules stand as placeholders
// naming them until those modules bring them.
#include "guisite.h"
#include "messagecapture.h"
#include "model/shoppart.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

class tst_MainPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void desktopTabsFollowTheServer();
    void desktopTabClickStoresThePartOnce();
    void desktopHeaderActions_data();
    void desktopHeaderActions();
    void operatorZoomSteps();
    void zonePageTabsAreThePartsZones();
    void slidersShowTheFirstPart();
    void settingsTabsFollowTheConnection();
    void settingsOpensTheRequestedSchedule();
    void statisticsTabs_data();
    void statisticsTabs();
    void view3DFallsBackToTheFirstPart();
    void desktopCovers();

private:
    QObject *show(const QString &link, const QString &properties = u"{}"_s);
    // The page's header buttons that stand for its visible actions: their texts.
    QStringList headerActionTexts(QObject *page);
    QQuickItem *headerButton(QObject *page, const QString &text);
    QStringList tabTexts(QQuickItem *tabBar);
    QQuickItem *tab(QQuickItem *tabBar, const QString &text);
    // The demonstration server's parts, "uid|name", in name order.
    QList<std::pair<QString, QString>> serverParts();
    QString addPart(const QString &name);
    void settle();

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<QAbstractItemModelTester> m_tabsTester;
    QString m_addedPart;
};

QObject *tst_MainPages::show(const QString &link, const QString &properties)
{
    m_site->evaluate(u"nav.show(\"%1\", %2)"_s.arg(link, properties));
    if (!QTest::qWaitFor([&] { return m_site->evaluate(u"nav.currentLink"_s).toString() == link; },
                         GuiSite::WaitMs))
        return nullptr;
    auto *page = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
    // The page's own tool bar is the header once it is current.
    if (!page || !QTest::qWaitFor([&] {
            return m_site->evaluate(u"mainWindow.header"_s).value<QObject *>()
                    == page->property("appBar").value<QObject *>();
        }))
        return nullptr;
    return page;
}

QStringList tst_MainPages::headerActionTexts(QObject *page)
{
    QStringList texts;
    const QVariantList shown = page->property("appBar").value<QObject *>()->property("visibleActions").toList();
    for (const QVariant &action : shown)
        texts.append(action.value<QObject *>()->property("text").toString());
    return texts;
}

QQuickItem *tst_MainPages::headerButton(QObject *page, const QString &text)
{
    std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
        if (item->isVisible() && item->inherits("QQuickAbstractButton")
            && item->property("toolTip").toString() == text)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child))
                return found;
        }
        return nullptr;
    };
    auto *bar = page->property("appBar").value<QQuickItem *>();
    return bar ? find(bar) : nullptr;
}

QStringList tst_MainPages::tabTexts(QQuickItem *tabBar)
{
    QStringList texts;
    const int count = tabBar->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *button = nullptr;
        QMetaObject::invokeMethod(tabBar, "itemAt", Q_RETURN_ARG(QQuickItem *, button), Q_ARG(int, i));
        texts.append(button ? button->property("text").toString() : QString());
    }
    return texts;
}

QQuickItem *tst_MainPages::tab(QQuickItem *tabBar, const QString &text)
{
    const int count = tabBar->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *button = nullptr;
        QMetaObject::invokeMethod(tabBar, "itemAt", Q_RETURN_ARG(QQuickItem *, button), Q_ARG(int, i));
        if (button && button->property("text").toString() == text)
            return button;
    }
    return nullptr;
}

QList<std::pair<QString, QString>> tst_MainPages::serverParts()
{
    QList<std::pair<QString, QString>> parts;
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"shop_parts"_s);
    if (!reply)
        return parts;
    for (const QVariant &entity : reply->value(u"data"_s).toList()) {
        const QVariantMap map = entity.toMap();
        parts.append({QUuid::fromString(map.value(u"id"_s).toString()).toString(QUuid::WithBraces),
                      map.value(u"attributes"_s).toMap().value(u"name"_s).toString()});
    }
    std::sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) {
        return QString::localeAwareCompare(a.second, b.second) < 0;
    });
    return parts;
}

QString tst_MainPages::addPart(const QString &name)
{
    std::vector<QUuid> added;
    bool done = false;
    m_site->communicator().addShopParts({Model::ShopPart(QUuid(), name)},
                                        [&](const std::vector<QUuid> &uids) {
                                            added = uids;
                                            done = true;
                                        });
    if (!QTest::qWaitFor([&] { return done; }, GuiSite::WaitMs) || added.empty())
        return {};
    return added.front().toString();
}

void tst_MainPages::settle()
{
    QTRY_VERIFY(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool());
    QTest::mouseMove(m_site->window(), QPoint(m_site->window()->width() - 2, m_site->window()->height() - 2));
    QTest::qWait(300); // hover highlights fade out
    QVERIFY(m_site->waitForFrame());
}

void tst_MainPages::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_site->resize(QSize(1280, 800)));
    QVERIFY(show(u"desktop"_s));
    auto *tabs = m_site->object<QAbstractItemModel>(u"desktopTabsModel"_s);
    QVERIFY(tabs);
    m_tabsTester = std::make_unique<QAbstractItemModelTester>(
            tabs, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_MainPages::desktopTabsFollowTheServer()
{
    QObject *page = show(u"desktop"_s);
    QVERIFY(page);
    auto *bar = m_site->item(u"desktopPartsTabBar"_s);
    QVERIFY(bar);
    auto names = [this] {
        QStringList list;
        for (const auto &[uid, name] : serverParts())
            list.append(name);
        return list;
    };
    QTRY_COMPARE(tabTexts(bar), names());
    QVERIFY(!tabTexts(bar).isEmpty());

    // A new part sorts in by its name, and moves with a rename.
    m_addedPart = addPart(u"Аааа склад"_s);
    QVERIFY(!m_addedPart.isEmpty());
    QTRY_COMPARE(tabTexts(bar).value(0), u"Аааа склад"_s);
    QCOMPARE(tabTexts(bar), names());
    m_site->communicator().changeShopParts({Model::ShopPart(QUuid::fromString(m_addedPart), u"Яяя склад"_s)});
    QTRY_COMPARE(tabTexts(bar).value(tabTexts(bar).size() - 1), u"Яяя склад"_s);
    QCOMPARE(tabTexts(bar), names());
    settle();
    QVERIFY(!m_site->screenshot(u"page-desktop-wide"_s).isEmpty());
}

void tst_MainPages::desktopTabClickStoresThePartOnce()
{
    QObject *page = show(u"desktop"_s);
    QVERIFY(page);
    auto *bar = m_site->item(u"desktopPartsTabBar"_s);
    QVERIFY(bar);
    auto *storage = m_site->evaluate(u"ConnectionStorage"_s).value<QObject *>();
    QVERIFY(storage);
    const QList<std::pair<QString, QString>> parts = serverParts();
    QVERIFY(parts.size() >= 2);
    // Start from the first part, then click the second: one write of its uid.
    m_site->click(tab(bar, parts.at(0).second));
    QTRY_COMPARE(storage->property("shopUid").toString(), parts.at(0).first);
    QTRY_COMPARE(bar->property("currentIndex").toInt(), 0);
    QSignalSpy stored(storage, SIGNAL(shopUidChanged()));
    m_site->click(tab(bar, parts.at(1).second));
    QTRY_COMPARE(storage->property("shopUid").toString(), parts.at(1).first);
    QCOMPARE(bar->property("currentIndex").toInt(), 1);
    QCOMPARE(page->property("planUid").toString(), parts.at(1).first);
    // The tab of the part already shown changes nothing.
    m_site->click(tab(bar, parts.at(1).second));
    QTest::qWait(100);
    QCOMPARE(stored.count(), 1);
}

void tst_MainPages::desktopHeaderActions_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("actions");
    QTest::addRow("wide") << 1280 << QStringList{u"Режим редактирования"_s};
    QTest::addRow("narrow") << 800 << QStringList{u"Панель редактирования"_s};
}

void tst_MainPages::desktopHeaderActions()
{
    QFETCH(int, width);
    QFETCH(QStringList, actions);
    QVERIFY(m_site->resize(QSize(width, 800)));
    QObject *page = show(u"desktop"_s);
    QVERIFY(page);
    QTRY_COMPARE(headerActionTexts(page), actions);
    if (width > 960) {
        // The edit mode switch, coloured with the accent while on.
        QQuickItem *edit = headerButton(page, u"Режим редактирования"_s);
        QVERIFY(edit);
        m_site->click(edit);
        QTRY_VERIFY(m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool());
        m_site->click(edit);
        QTRY_VERIFY(!m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool());
    } else {
        settle();
        QVERIFY(!m_site->screenshot(u"page-desktop-narrow"_s).isEmpty());
    }
    QVERIFY(m_site->resize(QSize(1280, 800)));
}

void tst_MainPages::operatorZoomSteps()
{
    QVERIFY(m_site->loginAsUser());
    QObject *page = show(u"desktop"_s);
    QVERIFY(page);
    auto *storage = m_site->evaluate(u"ConnectionStorage"_s).value<QObject *>();
    QVERIFY(storage);
    storage->setProperty("shopZoomLocked", false);
    storage->setProperty("shopScale", 1.0);
    QTRY_COMPARE(headerActionTexts(page),
                 (QStringList{u"Масштаб -10%"_s, u"Масштаб 100%"_s, u"Масштаб +10%"_s}));
    QQuickItem *out = headerButton(page, u"Масштаб -10%"_s);
    QQuickItem *reset = headerButton(page, u"Масштаб 100%"_s);
    QQuickItem *in = headerButton(page, u"Масштаб +10%"_s);
    QVERIFY(out && reset && in);
    QVERIFY(!reset->isEnabled());
    m_site->click(in);
    QTRY_COMPARE(storage->property("shopScale").toReal(), 1.1);
    QVERIFY(reset->isEnabled());
    m_site->click(reset);
    QTRY_COMPARE(storage->property("shopScale").toReal(), 1.0);
    m_site->click(out);
    QTRY_COMPARE(storage->property("shopScale").toReal(), 0.9);

    // At the limits: the step that would cross one is refused, and the one before is taken.
    const qreal minimum = page->property("minimumScale").toReal();
    const qreal maximum = page->property("maximumScale").toReal();
    storage->setProperty("shopScale", minimum + 0.1);
    QTRY_VERIFY(out->isEnabled());
    storage->setProperty("shopScale", minimum + 0.05);
    QTRY_VERIFY(!out->isEnabled());
    storage->setProperty("shopScale", maximum - 0.1);
    QTRY_VERIFY(in->isEnabled());
    // The plan's zoom area never reaches its maximum: the step is refused, and the page
    // keeps the scale the plan really has.
    QObject *plan = page->property("plan").value<QObject *>();
    QVERIFY(plan);
    m_site->click(in);
    QTest::qWait(300);
    QTRY_COMPARE(storage->property("shopScale").toReal(), plan->property("shopScale").toReal());
    QVERIFY(storage->property("shopScale").toReal() < maximum - 0.09);
    storage->setProperty("shopScale", maximum - 0.05);
    QTRY_VERIFY(!in->isEnabled());

    // A locked plan offers no zoom.
    storage->setProperty("shopZoomLocked", true);
    QTRY_COMPARE(headerActionTexts(page), QStringList());
    storage->setProperty("shopZoomLocked", false);
    storage->setProperty("shopScale", 1.0);
    QVERIFY(m_site->loginAsAdmin());
}

void tst_MainPages::zonePageTabsAreThePartsZones()
{
    // The part with the most zones, and their names in order, as the client has them.
    auto *model = m_site->evaluate(u"zonesListModel"_s).value<QAbstractItemModel *>();
    QVERIFY(model);
    const QHash<int, QByteArray> roles = model->roleNames();
    QHash<QString, QStringList> byPart;
    QHash<QString, QString> uidByName;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QString name = index.data(roles.key("name")).toString();
        byPart[index.data(roles.key("partUid")).toString()].append(name);
        uidByName.insert(name, index.data(roles.key("uid")).toString());
    }
    QVERIFY(!byPart.isEmpty());
    QStringList zones;
    for (const QStringList &names : std::as_const(byPart)) {
        if (names.size() > zones.size())
            zones = names;
    }
    QVERIFY2(zones.size() >= 2, qPrintable(zones.join(u", "_s)));
    std::sort(zones.begin(), zones.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });

    QObject *page = show(u"zone"_s, u"{ uid: \"%1\" }"_s.arg(uidByName.value(zones.last())));
    QVERIFY(page);
    auto *bar = m_site->item(u"zoneTabs"_s);
    QVERIFY(bar);
    QTRY_COMPARE(tabTexts(bar), zones);
    QTRY_COMPARE(bar->property("currentIndex").toInt(), zones.size() - 1);
    // No device selected: no action.
    QCOMPARE(headerActionTexts(page), QStringList());
    QTRY_VERIFY(m_site->item(u"zoneScreen"_s)->property("screen").value<QObject *>());

    // Another zone's tab keeps the page and shows that zone; back returns to the desktop.
    m_site->click(tab(bar, zones.first()));
    QTRY_COMPARE(page->property("uid").toString(), uidByName.value(zones.first()));
    QCOMPARE(bar->property("currentIndex").toInt(), 0);
    QCOMPARE(m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>(), page);
    settle();
    QVERIFY(!m_site->screenshot(u"page-zone"_s).isEmpty());
    QVERIFY(page->property("canGoBack").toBool());
    QMetaObject::invokeMethod(page, "pop");
    QTRY_VERIFY(m_site->evaluate(u"nav.currentLink"_s).toString() != u"zone"_s);
}

void tst_MainPages::slidersShowTheFirstPart()
{
    QObject *page = show(u"sliders"_s);
    QVERIFY(page);
    const QList<std::pair<QString, QString>> parts = serverParts();
    QVERIFY(!parts.isEmpty());
    QTRY_COMPARE(page->property("partUid").toString(), parts.first().first);
    auto *bar = m_site->item(u"slidersPartsTabBar"_s);
    QVERIFY(bar);
    QCOMPARE(bar->property("currentIndex").toInt(), 0);
    QCOMPARE(headerActionTexts(page).size(), 1);
    // A click on another part's tab shows that part.
    m_site->click(tab(bar, parts.last().second));
    QTRY_COMPARE(page->property("partUid").toString(), parts.last().first);
    m_site->click(tab(bar, parts.first().second));
    QTRY_COMPARE(page->property("partUid").toString(), parts.first().first);
    settle();
    QVERIFY(!m_site->screenshot(u"page-sliders"_s).isEmpty());
}

void tst_MainPages::settingsTabsFollowTheConnection()
{
    QObject *page = show(u"settings"_s);
    QVERIFY(page);
    auto *tabs = m_site->item(u"settingsTabs"_s);
    QVERIFY(tabs);
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 0);
    const QStringList names{u"settingsTab_schedules"_s, u"settingsTab_server"_s,
                            u"settingsTab_client"_s, u"settingsTab_blueprints"_s};
    for (const QString &name : names)
        QVERIFY2(m_site->item(name)->isEnabled(), qPrintable(name));
    // The operator picks the client's tab by hand.
    m_site->click(m_site->item(u"settingsTab_client"_s));
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 2);
    m_site->click(m_site->item(u"settingsTab_server"_s));
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 1);
    settle();
    QVERIFY(!m_site->screenshot(u"page-settings"_s).isEmpty());

    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    const QString instance = m_site->shell().demoInstances().value(0);
    servers.stop(instance);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().status() != AbstractBackendCommunicator::Connected,
                             GuiSite::WaitMs);
    // Disconnected: only the client's settings.
    page = show(u"settings"_s);
    QVERIFY(page);
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 2);
    for (const QString &name : names)
        QCOMPARE(m_site->item(name)->isEnabled(), name == u"settingsTab_client"_s);
    m_site->click(m_site->item(u"settingsTab_server"_s));
    QTest::qWait(100);
    QCOMPARE(tabs->property("currentIndex").toInt(), 2);
    servers.start(instance);
    QVERIFY(m_site->waitConnected());
    page = show(u"settings"_s);
    QVERIFY(page);
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 0);
}

void tst_MainPages::settingsOpensTheRequestedSchedule()
{
    QObject *page = show(u"settings"_s);
    QVERIFY(page);
    auto *tabs = m_site->item(u"settingsTabs"_s);
    QVERIFY(tabs);
    m_site->click(m_site->item(u"settingsTab_client"_s));
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 2);
    show(u"desktop"_s);
    const QString schedule = u"{0d9a0000-0000-4000-8000-000000000001}"_s;
    QCOMPARE(show(u"settings"_s, u"{ showSchedule: \"%1\" }"_s.arg(schedule)), page);
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 0);
    QCOMPARE(page->property("showSchedule").toString(), schedule);
    // An empty request leaves the tab the operator chose.
    m_site->click(m_site->item(u"settingsTab_server"_s));
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 1);
    show(u"desktop"_s);
    QCOMPARE(show(u"settings"_s, u"{ showSchedule: \"\" }"_s), page);
    QCOMPARE(tabs->property("currentIndex").toInt(), 1);
}

void tst_MainPages::statisticsTabs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("rowShown");
    QTest::addColumn<bool>("hour");
    QTest::addColumn<bool>("comparison");
    QTest::addRow("Общая") << 0 << false << true << false;
    QTest::addRow("Электроэнергия") << 1 << true << false << false;
    QTest::addRow("Графики устройств") << 2 << true << true << true;
    QTest::addRow("Наработка устройств") << 3 << false << true << false;
    QTest::addRow("Оповещения устройств") << 4 << true << true << false;
    QTest::addRow("Журнал") << 5 << true << true << false;
}

void tst_MainPages::statisticsTabs()
{
    QFETCH(int, index);
    QFETCH(bool, rowShown);
    QFETCH(bool, hour);
    QFETCH(bool, comparison);
    QObject *page = show(u"statistics"_s);
    QVERIFY(page);
    QQuickItem *button = m_site->item(u"statisticsTab_%1"_s.arg(index));
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), QString::fromUtf8(QTest::currentDataTag()));
    m_site->click(button);
    QTRY_COMPARE(page->property("currentTabIndex").toInt(), index);
    auto *row = page->property("timeRow").value<QQuickItem *>();
    QVERIFY(row);
    QTRY_COMPARE(row->isVisible(), rowShown);
    auto *stack = m_site->item(u"statisticsStack"_s);
    QVERIFY(stack);
    // Hidden, the row gives its place to the screens.
    QTRY_COMPARE(stack->mapToItem(page->property("contentItem").value<QQuickItem *>(), QPointF()).y(),
                 rowShown ? row->height() : 0.0);
    if (rowShown) {
        QQuickItem *hourButton = m_site->item(u"hourRadioButton"_s);
        QVERIFY(hourButton);
        QCOMPARE(hourButton->parentItem()->isVisible(), hour);
        QCOMPARE(row->property("comparisonVisible").toBool(), comparison);
    }
    // The journal's screen refreshes; the screens not made yet stand as placeholders and
    // offer no action.
    auto *screen = page->property("currentScreen").value<QObject *>();
    if (index == 5) {
        QTRY_VERIFY((screen = page->property("currentScreen").value<QObject *>()));
        QTRY_COMPARE(headerActionTexts(page), QStringList{u"Обновить"_s});
        QSignalSpy announced(row, SIGNAL(dateChanged(QVariant, QVariant)));
        QQuickItem *refresh = headerButton(page, u"Обновить"_s);
        QVERIFY(refresh);
        m_site->click(refresh);
        QTRY_VERIFY(!announced.isEmpty());
        settle();
        QVERIFY(!m_site->screenshot(u"page-statistics"_s).isEmpty());
    } else if (!screen) {
        QCOMPARE(headerActionTexts(page), QStringList());
    }
}

void tst_MainPages::view3DFallsBackToTheFirstPart()
{
    m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
    QObject *page = show(u"3dview"_s);
    QVERIFY(page);
    const QList<std::pair<QString, QString>> parts = serverParts();
    QVERIFY(parts.size() >= 2);
    // A new page picks the first part by name.
    QTRY_COMPARE(page->property("shopPartUid").toString(), parts.first().first);
    auto *bar = m_site->item(u"view3DPartsTabBar"_s);
    QVERIFY(bar);
    QCOMPARE(bar->property("currentIndex").toInt(), 0);
    settle();
    QVERIFY(!m_site->screenshot(u"page-3dview"_s).isEmpty());

    // The part shown goes: the first part by name comes back within a second.
    QVERIFY(!m_addedPart.isEmpty());
    m_site->click(tab(bar, u"Яяя склад"_s));
    QTRY_COMPARE(page->property("shopPartUid").toString(), m_addedPart);
    QCOMPARE(m_site->evaluate(u"ConnectionStorage.shopUid"_s).toString(), m_addedPart);
    QElapsedTimer gone;
    m_site->communicator().removeShopParts({Model::ShopPart(QUuid::fromString(m_addedPart), u"Яяя склад"_s)});
    QTRY_VERIFY(!tab(bar, u"Яяя склад"_s));
    gone.start();
    QTRY_COMPARE_WITH_TIMEOUT(page->property("shopPartUid").toString(), parts.first().first, 1000);
    QVERIFY2(gone.elapsed() < 1000, qPrintable(QString::number(gone.elapsed())));
    QCOMPARE(bar->property("currentIndex").toInt(), 0);
    QCOMPARE(m_site->evaluate(u"ConnectionStorage.shopUid"_s).toString(), parts.first().first);
    m_addedPart.clear();
}

void tst_MainPages::desktopCovers()
{
    QObject *page = show(u"desktop"_s);
    QVERIFY(page);
    auto *noParts = m_site->item(u"noPartsPlaceholder"_s);
    auto *noConnections = m_site->item(u"noConnectionsPlaceholder"_s);
    QVERIFY(noParts && noConnections);
    QVERIFY(!noParts->isVisible());
    QVERIFY(!noConnections->isVisible());

    // No part: the cover that offers the administrator to add one.
    std::vector<Model::ShopPart> parts;
    for (const auto &[uid, name] : serverParts())
        parts.emplace_back(QUuid::fromString(uid), name);
    QVERIFY(!parts.empty());
    m_site->communicator().removeShopParts(parts);
    QTRY_VERIFY_WITH_TIMEOUT(serverParts().isEmpty(), GuiSite::WaitMs);
    QTRY_VERIFY(noParts->isVisible());
    QCOMPARE(noParts->property("title").toString(), u"Не создано ни одного объекта"_s);
    QVERIFY(noParts->property("button").value<QQuickItem *>()->isVisible());

    // No saved connection: the cover that creates one, above every other.
    QObject *connections = m_site->evaluate(u"connectionsListModel"_s).value<QObject *>();
    QVERIFY(connections);
    for (int row = connections->property("count").toInt() - 1; row >= 0; --row) {
        bool removed = false;
        QVERIFY(QMetaObject::invokeMethod(connections, "remove", Q_RETURN_ARG(bool, removed), Q_ARG(int, row)));
        QVERIFY2(removed, qPrintable(QString::number(row)));
    }
    QCOMPARE(connections->property("count").toInt(), 0);
    // The client lets the server go; the desktop is shown once that has settled, so that
    // no page change comes between the operator and the cover.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->communicator().status(), AbstractBackendCommunicator::Disconnected,
                              GuiSite::WaitMs);
    QObject *current = show(u"desktop"_s);
    QVERIFY(current);
    noConnections = m_site->item(u"noConnectionsPlaceholder"_s);
    QTRY_VERIFY(noConnections->isVisible());
    QCOMPARE(noConnections->property("title").toString(), u"Нет подключений к серверу"_s);
    auto *create = noConnections->property("button").value<QQuickItem *>();
    QVERIFY(create);
    QCOMPARE(create->property("text").toString(), u"Создать"_s);
    QVERIFY(create->isVisible());
}

TARVIK_GUI_TEST_MAIN(tst_MainPages)
#include "tst_mainpages.moc"
