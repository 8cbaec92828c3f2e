// The main pages of the window on the demonstration site, driven by mouse as an operator
// does: the desktop's part tabs and their stored choice, its header actions for an
// administrator and for an operator, its sidebar as a panel and as a narrow window's drawer,
// its lock and scale kept per connection across a second server, its empty-state covers; the
// zone page's tabs and its selection edited by type and removed; the control panel's first
// part; the settings tabs as the connection comes and goes and a schedule request; the 3D
// view's return to the first part when its part goes; the statistics tabs with their period
// row and actions; the zone page's tabs after its zone moves to another part, and the 3D
// view's tab after a part chosen in its sidebar.
#include "childprocess.h"
#include "guisite.h"
#include "messagecapture.h"
#include "sitesteps.h"
#include "communicator/connectionslistmodel.h"
#include "model/shoppart.h"
#include "model/zone.h"

#include <QAbstractItemModelTester>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlListReference>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Every file below `from`, at the same place below `to`.
bool copyFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).path()))
            return false;
        QFile::remove(target);
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace

class tst_MainPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void desktopTabsFollowTheServer();
    void desktopTabClickStoresThePartOnce();
    void desktopHeaderActions_data();
    void desktopHeaderActions();
    void desktopSidebarEditsThePlan();
    void operatorZoomSteps();
    void desktopNarrowDrawerHoldsTheSidebar();
    void lockStaysWithItsConnection();
    void zonePageTabsAreThePartsZones();
    void zonePageEditsAndRemovesTheSelection();
    void zonePageTabsFollowAMovedZone();
    void slidersShowTheFirstPart();
    void settingsTabsFollowTheConnection();
    void settingsOpensTheRequestedSchedule();
    void statisticsTabs_data();
    void statisticsTabs();
    void view3DFallsBackToTheFirstPart();
    void view3DTabFollowsThePartChosenInTheSidebar();
    void desktopCovers();

private:
    QObject *show(const QString &link, const QString &properties = u"{}"_s);
    // The page's header buttons that stand for its visible actions: their texts.
    QStringList headerActionTexts(QObject *page);
    QQuickItem *headerButton(QObject *page, const QString &text);
    // Clicks the header's button of that action as the bar shows it now: the bar makes its
    // buttons afresh whenever the page's shown actions change, so the button is looked up
    // after a frame, right before the click. False when there is no such enabled button.
    bool clickHeaderButton(QObject *page, const QString &text);
    // Clicks, as a person does, an item that views may still be moving or making afresh (a
    // tab of a bar that scrolls, a row of a list that slides in): once the part of it inside
    // `area` has stood still in the window over a whole animation tick, at that part's centre,
    // looked up again for each look. Frames come more often than animations step, so frames
    // alone can show a sliding list as still. False when it never came to rest.
    bool clickResting(const std::function<QQuickItem *()> &find, QQuickItem *area = nullptr);
    QStringList tabTexts(QQuickItem *tabBar);
    // The first item under `item` with that object name (and text, when one is given),
    // through the visual tree: a sidebar's rows and tabs, a drawer's content.
    static QQuickItem *findIn(QQuickItem *item, const QString &name, const QString &text = {});
    QQuickItem *tab(QQuickItem *tabBar, const QString &text);
    // The demonstration server's parts, "uid|name", in name order.
    QList<std::pair<QString, QString>> serverParts();
    QString addPart(const QString &name);
    void settle();
    // Opens the connections drawer from the desktop's connection button and clicks the row
    // of that saved connection; returns once the client is connected there.
    void switchConnection(const QString &address, const QString &login, const QString &password);

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<QAbstractItemModelTester> m_tabsTester;
    QString m_addedPart;
    // The second server of the connection switch: the headless program on a folder of its own.
    QTemporaryDir m_secondData;
    QProcess m_secondServer;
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
        }, GuiSite::WaitMs))
        return nullptr;
    // The stack view takes no click while its transition runs: a person clicks once the page
    // has come in.
    if (!QTest::qWaitFor([&] { return !m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool(); },
                         GuiSite::WaitMs))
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

bool tst_MainPages::clickHeaderButton(QObject *page, const QString &text)
{
    if (!m_site->waitForFrame())
        return false;
    QQuickItem *button = headerButton(page, text);
    if (!button || !button->isEnabled())
        return false;
    m_site->clickAt(
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    return true;
}

bool tst_MainPages::clickResting(const std::function<QQuickItem *()> &find, QQuickItem *area)
{
    const std::optional<QPoint> resting = m_site->stillCentre(find, area);
    return resting && m_site->clickAt(*resting);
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

QQuickItem *tst_MainPages::findIn(QQuickItem *item, const QString &name, const QString &text)
{
    if (item->objectName() == name && (text.isEmpty() || item->property("text").toString() == text))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name, text))
            return found;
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
    // The hover highlight of what the pointer left fades out over a few frames.
    QVERIFY(waitForStillPicture(*m_site));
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

void tst_MainPages::cleanupTestCase()
{
    m_tabsTester.reset();
    m_site.reset();
    if (m_secondServer.state() != QProcess::NotRunning) {
        m_secondServer.terminate();
        if (!m_secondServer.waitForFinished(30000))
            m_secondServer.kill();
        m_secondServer.waitForFinished();
    }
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
    TARVIK_STEP(settle());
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
    QVERIFY(m_site->click(tab(bar, parts.at(1).second)));
    QVERIFY(m_site->waitForFrame());
    // Only a bounded wait shows that nothing is stored late.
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
        QVERIFY(clickHeaderButton(page, u"Режим редактирования"_s));
        QTRY_VERIFY(m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool());
        QVERIFY(clickHeaderButton(page, u"Режим редактирования"_s));
        QTRY_VERIFY(!m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool());
    } else {
        TARVIK_STEP(settle());
        QVERIFY(!m_site->screenshot(u"page-desktop-narrow"_s).isEmpty());
    }
    QVERIFY(m_site->resize(QSize(1280, 800)));
}

void tst_MainPages::desktopSidebarEditsThePlan()
{
    QVERIFY(m_site->resize(QSize(1280, 800)));
    QObject *page = show(u"desktop"_s);
    QVERIFY(page);
    auto *pageItem = qobject_cast<QQuickItem *>(page);
    auto *storage = m_site->evaluate(u"ConnectionStorage"_s).value<QObject *>();
    QVERIFY(pageItem && storage);
    storage->setProperty("shopZoomLocked", false);
    storage->setProperty("shopScale", 1.0);
    m_site->evaluate(u"shopController.isEditingEnabled = false"_s);
    const auto find = &tst_MainPages::findIn;
    QQuickItem *sidebar = find(pageItem, u"shopSidebar"_s, {});
    QVERIFY(sidebar && sidebar->parentItem());
    const qreal right = sidebar->parentItem()->width();
    // Out of edit mode the panel lies beyond the page's right edge.
    QTRY_COMPARE(sidebar->x(), right);

    QVERIFY(clickHeaderButton(page, u"Режим редактирования"_s));
    QTRY_VERIFY(m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool());
    QTRY_COMPARE(sidebar->x() + sidebar->width(), right);
    QVERIFY(sidebar->width() > 0);

    // The five tabs, in their order; indicators and images only in edit mode.
    const QStringList titles{u"Объекты"_s, u"Зоны"_s, u"Кнопки"_s, u"Индикаторы"_s,
                             u"Изображения"_s};
    for (int index = 0; index < titles.size(); ++index) {
        auto *button = find(sidebar, u"shopTabButton%1"_s.arg(index), {});
        QVERIFY2(button, qPrintable(titles.at(index)));
        QCOMPARE(button->property("tab").value<QObject *>()->property("title").toString(),
                 titles.at(index));
        QVERIFY(button->isEnabled());
    }

    // Objects: the add button adds a part at the server; a row shows its part.
    const auto before = serverParts();
    QQuickItem *objects = find(sidebar, u"objectsListView"_s, {});
    QVERIFY(objects);
    auto *add = find(objects, u"sidebarAddButton"_s, {});
    QVERIFY(add && add->isVisible());
    m_site->click(add);
    QTRY_COMPARE_WITH_TIMEOUT(serverParts().size(), before.size() + 1, GuiSite::WaitMs);
    const auto parts = serverParts();
    QVERIFY(parts.size() >= 2);
    const QString wantedUid = parts.at(1).first;
    const QString wantedName = parts.at(1).second;
    if (storage->property("shopUid").toString() == wantedUid)
        storage->setProperty("shopUid", parts.at(0).first);
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = find(objects, u"objectRow"_s, wantedName)) != nullptr);
    m_site->click(row);
    QTRY_COMPARE(storage->property("shopUid").toString(), wantedUid);
    QTRY_COMPARE(page->property("partsTabbar").value<QObject *>()->property("currentIndex").toInt(),
                 1);

    // The scale slider writes the connection's scale; its lock sets the connection's lock.
    auto *increase = find(sidebar, u"scaleIncreaseButton"_s, {});
    auto *lock = find(sidebar, u"scaleLockButton"_s, {});
    QVERIFY(increase && lock);
    m_site->click(increase);
    QTRY_COMPARE(storage->property("shopScale").toReal(), 1.1);
    m_site->click(lock);
    QTRY_VERIFY(storage->property("shopZoomLocked").toBool());
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"page-desktop-edit"_s).isEmpty());
    m_site->click(lock);
    QTRY_VERIFY(!storage->property("shopZoomLocked").toBool());
    // A scale set elsewhere reaches the slider.
    storage->setProperty("shopScale", 1.0);
    QTRY_COMPARE(find(sidebar, u"scaleSlider"_s, {})->property("value").toReal(), 1.0);

    // Out of edit mode the indicators and images tabs are refused and the panel leaves.
    QVERIFY(clickHeaderButton(page, u"Режим редактирования"_s));
    QTRY_VERIFY(!m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool());
    QTRY_COMPARE(sidebar->x(), right);
    QVERIFY(!find(sidebar, u"shopTabButton3"_s, {})->isEnabled());
    QVERIFY(!find(sidebar, u"shopTabButton4"_s, {})->isEnabled());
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
    // The step first asks the page for the maximum; the plan's own scale then takes its place.
    QSignalSpy stepped(page, SIGNAL(planScaleChanged()));
    QVERIFY(m_site->click(in));
    QTRY_VERIFY(stepped.count() > 0);
    QTRY_COMPARE(storage->property("shopScale").toReal(), plan->property("shopScale").toReal());
    QVERIFY(storage->property("shopScale").toReal() < maximum - 0.09);
    storage->setProperty("shopScale", maximum - 0.05);
    QTRY_VERIFY(!in->isEnabled());

    // A locked plan offers no zoom.
    storage->setProperty("shopZoomLocked", true);
    QTRY_COMPARE(headerActionTexts(page), QStringList());
    storage->setProperty("shopZoomLocked", false);
    storage->setProperty("shopScale", 1.0);

    // A narrow window: the drawer's action comes first and the last zoom step goes to the
    // overflow menu, where it still steps.
    QVERIFY(m_site->resize(QSize(800, 800)));
    QTRY_COMPARE(headerActionTexts(page),
                 (QStringList{u"Панель редактирования"_s, u"Масштаб -10%"_s, u"Масштаб 100%"_s,
                              u"Масштаб +10%"_s}));
    auto *bar = page->property("appBar").value<QQuickItem *>();
    QVERIFY(bar);
    const QVariantList overflow = bar->property("overflowActions").toList();
    QCOMPARE(overflow.size(), 1);
    QCOMPARE(overflow.first().value<QObject *>()->property("text").toString(), u"Масштаб +10%"_s);
    QVERIFY(!headerButton(page, u"Масштаб +10%"_s));
    QQuickItem *more = findIn(bar, u"appBarOverflowButton"_s);
    QVERIFY(more && more->isVisible());
    m_site->click(more);
    auto *menu = bar->findChild<QObject *>(u"overflowMenu"_s);
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem *entry = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, 0));
    QVERIFY(entry);
    QCOMPARE(entry->property("text").toString(), u"Масштаб +10%"_s);
    m_site->click(entry);
    QTRY_COMPARE(storage->property("shopScale").toReal(), 1.1);
    QTRY_VERIFY(!menu->property("visible").toBool());
    storage->setProperty("shopScale", 1.0);
    QVERIFY(m_site->resize(QSize(1280, 800)));
    QVERIFY(m_site->loginAsAdmin());
}

void tst_MainPages::desktopNarrowDrawerHoldsTheSidebar()
{
    auto *storage = m_site->evaluate(u"ConnectionStorage"_s).value<QObject *>();
    QVERIFY(storage);
    storage->setProperty("shopZoomLocked", false);
    storage->setProperty("shopScale", 1.0);
    m_site->evaluate(u"shopController.isEditingEnabled = false"_s);
    QVERIFY(m_site->resize(QSize(800, 800)));
    QObject *page = show(u"desktop"_s);
    QVERIFY(page);
    QQuickItem *sidebar = findIn(qobject_cast<QQuickItem *>(page), u"shopSidebar"_s);
    QVERIFY(sidebar);
    auto *drawer = sidebar->property("mobileSidebar").value<QObject *>();
    auto *controls = sidebar->property("item").value<QQuickItem *>();
    QVERIFY(drawer && controls);
    QVERIFY(!drawer->property("visible").toBool());
    QTRY_COMPARE(headerActionTexts(page), QStringList{u"Панель редактирования"_s});

    // The header's action opens the drawer with the sidebar's content, inside the window.
    QVERIFY(clickHeaderButton(page, u"Панель редактирования"_s));
    QTRY_VERIFY(drawer->property("opened").toBool());
    auto *drawerContent = drawer->property("contentItem").value<QQuickItem *>();
    QVERIFY(drawerContent && drawerContent->isAncestorOf(controls));
    QVERIFY(controls->isVisible());
    const QRectF shown
            = controls->mapRectToScene(QRectF(0, 0, controls->width(), controls->height()));
    QVERIFY2(QRectF(0, 0, 800, 800).contains(shown.adjusted(1, 1, -1, -1)),
             qPrintable(u"%1,%2 %3x%4"_s.arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())));
    QVERIFY(shown.width() > 200);

    // The administrator's edit-mode switch is in the drawer; it opens the edit-only tabs.
    auto *editSwitch = controls->property("editingButton").value<QQuickItem *>();
    QVERIFY(editSwitch && editSwitch->isVisible());
    QQuickItem *indicators = findIn(controls, u"shopTabButton3"_s);
    QVERIFY(indicators);
    QVERIFY(!indicators->isEnabled());
    m_site->click(editSwitch);
    QTRY_VERIFY(m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool());
    QTRY_VERIFY(indicators->isEnabled());
    // Narrow, the header has no edit-mode switch, and nothing selected offers no edit.
    QCOMPARE(headerActionTexts(page), QStringList{u"Панель редактирования"_s});

    // Tabs and rows of the drawer work by mouse: a part chosen there is shown.
    // The tab row follows the chosen tab: each is clicked once the row stands still, and
    // again when a loaded machine started the row's slide just as the click went.
    const auto pickTab = [&](int index) {
        const QString name = u"shopTabButton%1"_s.arg(index);
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!clickResting([&] { return findIn(controls, name); }, controls))
                return false;
            if (QTest::qWaitFor(
                        [&] { return controls->property("selectedIndex").toInt() == index; },
                        5000))
                return true;
        }
        return false;
    };
    QVERIFY(pickTab(1));
    QVERIFY(pickTab(0));
    const QList<std::pair<QString, QString>> parts = serverParts();
    QVERIFY(parts.size() >= 2);
    const int wanted = storage->property("shopUid").toString() == parts.at(0).first ? 1 : 0;
    // The objects' list slides in anew: its row is clicked once it stands still.
    QVERIFY(clickResting([&]() -> QQuickItem * {
        auto *shown = controls->property("currentItem").value<QQuickItem *>();
        return shown ? findIn(shown, u"objectRow"_s, parts.at(wanted).second) : nullptr;
    }));
    QTRY_COMPARE(storage->property("shopUid").toString(), parts.at(wanted).first);
    QTRY_COMPARE(page->property("partsTabbar").value<QObject *>()->property("currentIndex").toInt(),
                 wanted);
    // The scale slider sits at the drawer's foot.
    QQuickItem *increase = findIn(controls, u"scaleIncreaseButton"_s);
    QVERIFY(increase && increase->isVisible());
    m_site->click(increase);
    QTRY_COMPARE(storage->property("shopScale").toReal(), 1.1);
    QVERIFY(drawer->property("visible").toBool());
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"page-desktop-drawer"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!drawer->property("visible").toBool());

    // Widening the window closes an open drawer and hands the content to the panel, which
    // edit mode slides in.
    QVERIFY(clickHeaderButton(page, u"Панель редактирования"_s));
    QTRY_VERIFY(drawer->property("opened").toBool());
    QVERIFY(m_site->resize(QSize(1280, 800)));
    QTRY_VERIFY(!drawer->property("visible").toBool());
    QTRY_VERIFY(!drawerContent->isAncestorOf(controls));
    QTRY_COMPARE(sidebar->x() + sidebar->width(), sidebar->parentItem()->width());
    QTRY_VERIFY(controls->isVisible());
    QTRY_COMPARE(headerActionTexts(page), QStringList{u"Режим редактирования"_s});

    m_site->evaluate(u"shopController.isEditingEnabled = false"_s);
    storage->setProperty("shopScale", 1.0);
}

void tst_MainPages::switchConnection(const QString &address, const QString &login,
                                     const QString &password)
{
    QQuickItem *button = m_site->item(u"desktopConnectionButton"_s);
    QVERIFY(button && button->isVisible());
    m_site->click(button);
    QObject *drawer = m_site->object(u"connectionsDrawer"_s);
    QVERIFY(drawer);
    QTRY_VERIFY(drawer->property("opened").toBool());
    const int row
            = m_site->evaluate(u"connectionsListModel.getConnectionIndex(\"%1\", \"%2\", \"%3\")"_s
                                       .arg(address, login, password))
                      .toInt();
    QVERIFY(row >= 0);
    QQuickItem *entry = m_site->item(u"connectionRow%1"_s.arg(row));
    QVERIFY(entry);
    m_site->click(entry);
    QTRY_VERIFY(!drawer->property("visible").toBool());
    QCOMPARE(m_site->evaluate(u"connectionsListModel.currentIndex"_s).toInt(), row);
    QCOMPARE(m_site->communicator().address(), address);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->communicator().status(),
                              AbstractBackendCommunicator::Connected, GuiSite::WaitMs);
}

void tst_MainPages::lockStaysWithItsConnection()
{
    // A second server: the headless program on a folder of its own.
    const quint16 port = ApiTest::freePortPair();
    QVERIFY(port);
    QVERIFY(m_secondData.isValid());
    TarvikTest::endWithTest(m_secondServer);
    m_secondServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_secondServer.setStandardOutputFile(QProcess::nullDevice());
    m_secondServer.start(QStringLiteral(TARVIK_BACKEND_PROGRAM),
                         {u"--data-dir"_s, m_secondData.path(), u"--port"_s, QString::number(port),
                          u"--bind"_s, u"127.0.0.1"_s});
    QVERIFY(m_secondServer.waitForStarted());
    const QString second = u"127.0.0.1:%1"_s.arg(port);
    QVERIFY(m_site->evaluate(
                          u"connectionsListModel.add(\"Второй сервер\", \"%1\", \"admin\", \"rpjda\", {})"_s
                                  .arg(second))
                    .toBool());

    QVERIFY(m_site->resize(QSize(1280, 800)));
    QObject *page = show(u"desktop"_s);
    QVERIFY(page);
    auto *storage = m_site->evaluate(u"ConnectionStorage"_s).value<QObject *>();
    QVERIFY(storage);
    storage->setProperty("shopZoomLocked", false);
    storage->setProperty("shopScale", 1.0);
    auto *bar = m_site->item(u"desktopPartsTabBar"_s);
    QVERIFY(bar);
    const QList<std::pair<QString, QString>> parts = serverParts();
    QVERIFY(parts.size() >= 2);
    m_site->click(tab(bar, parts.at(1).second));
    QTRY_COMPARE(storage->property("shopUid").toString(), parts.at(1).first);

    // The administrator zooms to 130 % with the sidebar's slider and locks the plan where it is.
    QVERIFY(clickHeaderButton(page, u"Режим редактирования"_s));
    QTRY_VERIFY(m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool());
    QQuickItem *sidebar = findIn(qobject_cast<QQuickItem *>(page), u"shopSidebar"_s);
    QVERIFY(sidebar);
    QTRY_COMPARE(sidebar->x() + sidebar->width(), sidebar->parentItem()->width());
    QQuickItem *slider = findIn(sidebar, u"scaleSlider"_s);
    QQuickItem *increase = findIn(sidebar, u"scaleIncreaseButton"_s);
    QQuickItem *lock = findIn(sidebar, u"scaleLockButton"_s);
    QVERIFY(slider && increase && lock);
    for (const qreal scale : {1.1, 1.2, 1.3}) {
        m_site->click(increase);
        QTRY_COMPARE(storage->property("shopScale").toReal(), scale);
    }
    // The plan scrolled to a position, which the lock stores from the plan's flickable.
    auto *flickable = page->property("planFlickable").value<QObject *>();
    QVERIFY(flickable);
    flickable->setProperty("contentX", 120.0);
    flickable->setProperty("contentY", 80.0);
    m_site->click(lock);
    QTRY_VERIFY(storage->property("shopZoomLocked").toBool());
    QCOMPARE(storage->property("shopContentX").toReal(), 120.0);
    QCOMPARE(storage->property("shopContentY").toReal(), 80.0);

    // The second connection has its own: unlocked, at 100 %, at the origin, no part chosen.
    TARVIK_STEP(switchConnection(second, u"admin"_s, u"rpjda"_s));
    page = show(u"desktop"_s);
    QVERIFY(page);
    // The header names it whole: the bar has room for more than the name.
    QQuickItem *name = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((name = m_site->item(u"connectionDisplayName"_s))
                                     && name->property("text").toString() == u"Второй сервер"_s,
                             GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    // Judged once back on the first connection, which the cases after this one need.
    const bool nameCut = name->property("truncated").toBool();
    const QString nameRoom = u"%1 px for a name %2 px wide"_s.arg(name->width())
                                     .arg(name->property("implicitWidth").toReal());
    QVERIFY(!m_site->screenshot(u"page-desktop-second-connection"_s).isEmpty());
    QTRY_VERIFY(!storage->property("shopZoomLocked").toBool());
    QCOMPARE(storage->property("shopScale").toReal(), 1.0);
    QCOMPARE(storage->property("shopContentX").toReal(), 0.0);
    QCOMPARE(storage->property("shopContentY").toReal(), 0.0);
    QCOMPARE(storage->property("shopUid").toString(), QString());
    QTRY_COMPARE(slider->property("value").toReal(), 1.0);
    QVERIFY(!slider->property("locked").toBool());
    // A change there stays there.
    m_site->click(increase);
    QTRY_COMPARE(storage->property("shopScale").toReal(), 1.1);

    // Back on the first: still locked, at 130 %, at the stored position, on the same part.
    TARVIK_STEP(switchConnection(m_site->address(), u"admin"_s, u"rpjda"_s));
    QVERIFY(m_site->waitConnected());
    QVERIFY2(!nameCut, qPrintable(nameRoom));
    page = show(u"desktop"_s);
    QVERIFY(page);
    QTRY_VERIFY(storage->property("shopZoomLocked").toBool());
    QCOMPARE(storage->property("shopScale").toReal(), 1.3);
    QCOMPARE(storage->property("shopContentX").toReal(), 120.0);
    QCOMPARE(storage->property("shopContentY").toReal(), 80.0);
    QCOMPARE(storage->property("shopUid").toString(), parts.at(1).first);
    QCOMPARE(page->property("planScale").toReal(), 1.3);
    QTRY_COMPARE(slider->property("value").toReal(), 1.3);
    QVERIFY(slider->property("locked").toBool());
    QTRY_COMPARE(bar->property("currentIndex").toInt(), 1);

    // Released, the plan keeps its scale.
    m_site->click(lock);
    QTRY_VERIFY(!storage->property("shopZoomLocked").toBool());
    QCOMPARE(storage->property("shopScale").toReal(), 1.3);
    storage->setProperty("shopScale", 1.0);
    m_site->evaluate(u"shopController.isEditingEnabled = false"_s);
    const int row
            = m_site->evaluate(
                            u"connectionsListModel.getConnectionIndex(\"%1\", \"admin\", \"rpjda\")"_s
                                    .arg(second))
                      .toInt();
    QVERIFY(row >= 0);
    QVERIFY(m_site->evaluate(u"connectionsListModel.remove(%1)"_s.arg(row)).toBool());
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
    // The zone screen shows the zone.
    QObject *screen = nullptr;
    QTRY_VERIFY((screen = page->property("zone").value<QObject *>()) != nullptr);
    QCOMPARE(screen->property("uid").toString(), uidByName.value(zones.last()));

    // Another zone's tab keeps the page and shows that zone; back returns to the desktop.
    m_site->click(tab(bar, zones.first()));
    QTRY_COMPARE(page->property("uid").toString(), uidByName.value(zones.first()));
    QTRY_COMPARE(screen->property("uid").toString(), uidByName.value(zones.first()));
    QCOMPARE(bar->property("currentIndex").toInt(), 0);
    QCOMPARE(m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>(), page);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"page-zone"_s).isEmpty());
    QVERIFY(page->property("canGoBack").toBool());
    QMetaObject::invokeMethod(page, "pop");
    QTRY_VERIFY(m_site->evaluate(u"nav.currentLink"_s).toString() != u"zone"_s);
}

// The zone moves to another part at the server while its page is open: the tabs become that
// part's zones, the moved one current.
void tst_MainPages::zonePageTabsFollowAMovedZone()
{
    const std::vector<Model::Zone> zones = m_site->communicator().cache().zones();
    QHash<QUuid, QStringList> byPart;
    for (const Model::Zone &zone : zones)
        byPart[zone.partUid].append(zone.name);
    // A zone of a part with other zones, and a part with zones of its own to move it to.
    std::optional<Model::Zone> moved;
    QUuid target;
    for (const Model::Zone &zone : zones) {
        if (byPart.value(zone.partUid).size() < 2)
            continue;
        for (auto part = byPart.cbegin(); part != byPart.cend(); ++part) {
            if (part.key() != zone.partUid && !part.value().isEmpty())
                target = part.key();
        }
        if (!target.isNull()) {
            moved = zone;
            break;
        }
    }
    QVERIFY(moved && !target.isNull());
    const auto sorted = [](QStringList names) {
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return QString::localeAwareCompare(a, b) < 0;
        });
        return names;
    };

    // The page is shown by the uid as the zones list gives it.
    auto *model = m_site->evaluate(u"zonesListModel"_s).value<QAbstractItemModel *>();
    QVERIFY(model);
    const int uidRole = model->roleNames().key("uid");
    QString shownUid;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString uid = model->index(row, 0).data(uidRole).toString();
        if (QUuid::fromString(uid) == moved->uid)
            shownUid = uid;
    }
    QVERIFY(!shownUid.isEmpty());
    QObject *page = show(u"zone"_s, u"{ uid: \"%1\" }"_s.arg(shownUid));
    QVERIFY(page);
    auto *bar = m_site->item(u"zoneTabs"_s);
    QVERIFY(bar);
    QTRY_COMPARE_WITH_TIMEOUT(tabTexts(bar), sorted(byPart.value(moved->partUid)), GuiSite::WaitMs);

    Model::Zone there = *moved;
    there.partUid = target;
    m_site->communicator().changeZones({there});
    const auto partAtServer = [&] {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"zones"_s);
        for (const QVariant &entity : reply.value_or(QVariantMap()).value(u"data"_s).toList()) {
            const QVariantMap map = entity.toMap();
            if (QUuid::fromString(map.value(u"id"_s).toString()) == moved->uid)
                return QUuid::fromString(map.value(u"attributes"_s).toMap().value(u"part_uid"_s).toString());
        }
        return QUuid();
    };
    QTRY_COMPARE_WITH_TIMEOUT(partAtServer(), target, GuiSite::WaitMs);
    const QStringList expected = sorted(byPart.value(target) + QStringList{moved->name});
    QTRY_COMPARE_WITH_TIMEOUT(tabTexts(bar), expected, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar->property("currentIndex").toInt(), int(expected.indexOf(moved->name)), GuiSite::WaitMs);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"page-zone-moved"_s).isEmpty());

    // And back.
    m_site->communicator().changeZones({*moved});
    QTRY_COMPARE_WITH_TIMEOUT(partAtServer(), moved->partUid, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabTexts(bar), sorted(byPart.value(moved->partUid)), GuiSite::WaitMs);
    QMetaObject::invokeMethod(page, "pop");
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString() != u"zone"_s, GuiSite::WaitMs);
}

void tst_MainPages::zonePageEditsAndRemovesTheSelection()
{
    // Three devices of three types added through the API to a zone that has another device,
    // picked in an order other than their types' sort order.
    QString zone;
    for (const QVariant &entity :
         m_site->api(u"GET"_s, u"zones"_s).value_or(QVariantMap()).value(u"data"_s).toList()) {
        if (entity.toMap().value(u"attributes"_s).toMap().value(u"name"_s) == u"Переговорная"_s)
            zone = entity.toMap().value(u"id"_s).toString();
    }
    const QVariantList gateways = m_site->api(u"GET"_s, u"router_devices"_s)
                                          .value_or(QVariantMap())
                                          .value(u"data"_s)
                                          .toList();
    QVERIFY(!zone.isEmpty() && !gateways.isEmpty());
    const QString gateway = gateways.first().toMap().value(u"id"_s).toString();
    const auto bare = [](const QString &uid) {
        return QUuid::fromString(uid).toString(QUuid::WithoutBraces);
    };
    QStringList added;
    int address = 60;
    for (const QString &url : {u"Lamp.qml"_s, u"Beacon.qml"_s, u"PollingLightSensor.qml"_s}) {
        const QVariantMap attributes{
                {u"url"_s, url},
                {u"version"_s, 1},
                {u"persistent_data"_s, QVariantMap()},
                {u"zone_uid"_s, bare(zone)},
                {u"radio_uid"_s, bare(gateway)},
                {u"address"_s, QVariantMap{{u"type"_s, u"integer"_s}, {u"value"_s, address++}}}};
        const std::optional<QVariantMap> reply
                = m_site->api(u"POST"_s, u"devices"_s,
                              QVariantMap{{u"type"_s, u"device"_s},
                                          {u"id"_s, u"new"_s},
                                          {u"attributes"_s, attributes}});
        QVERIFY2(reply && !reply->contains(u"errors"_s), qPrintable(url));
        added.append(
                QUuid::fromString(ApiTest::reportedIds(*reply, u"added"_s).value(0)).toString());
        QVERIFY2(!QUuid::fromString(added.last()).isNull(), qPrintable(url));
    }
    // Their types as the client knows them.
    auto *devices = m_site->evaluate(u"devicesListModel"_s).value<QAbstractItemModel *>();
    QVERIFY(devices);
    const QHash<int, QByteArray> roles = devices->roleNames();
    struct Device
    {
        QString uid;
        QString typeName;
        int typeSort;
    };
    QList<Device> picked;
    const auto known = [&] {
        picked.clear();
        for (int row = 0; row < devices->rowCount(); ++row) {
            const QModelIndex index = devices->index(row, 0);
            const QString uid = index.data(roles.key("uid")).toString();
            if (!added.contains(QUuid::fromString(uid).toString()))
                continue;
            const QVariantMap type = index.data(roles.key("typeInfo")).toMap();
            picked.append(
                    {uid, type.value(u"name"_s).toString(), type.value(u"sortOrder"_s).toInt()});
        }
        return picked.size() == 3;
    };
    QTRY_VERIFY_WITH_TIMEOUT(known(), GuiSite::WaitMs);
    zone = QUuid::fromString(zone).toString();
    std::sort(picked.begin(), picked.end(),
              [](const Device &a, const Device &b) { return a.typeSort > b.typeSort; });
    QList<Device> menuOrder = picked;
    std::stable_sort(menuOrder.begin(), menuOrder.end(),
                     [](const Device &a, const Device &b) { return a.typeSort < b.typeSort; });
    QStringList expectedMenu;
    for (const Device &device : std::as_const(menuOrder))
        expectedMenu.append(device.typeName);
    QCOMPARE(expectedMenu.removeDuplicates(), 0);

    QObject *page = show(u"zone"_s, u"{ uid: \"%1\" }"_s.arg(zone));
    QVERIFY(page);
    auto *pageItem = qobject_cast<QQuickItem *>(page);
    QObject *screen = nullptr;
    QTRY_VERIFY((screen = page->property("zone").value<QObject *>()) != nullptr);
    const auto header = [&](const Device &device) -> QQuickItem * {
        QQuickItem *tile = findIn(pageItem, u"zoneTile "_s + device.uid);
        return tile ? findIn(tile, u"cardHeader"_s) : nullptr;
    };
    for (const Device &device : std::as_const(picked)) {
        QTRY_VERIFY2(header(device), qPrintable(device.uid));
        const QRectF area = header(device)->mapRectToScene(
                QRectF(0, 0, header(device)->width(), header(device)->height()));
        QVERIFY2(QRectF(QPointF(0, 0), m_site->window()->size()).contains(area),
                 qPrintable(device.uid));
    }

    // Press and hold starts the selection; clicks add to it. A person presses a card once
    // the grid has laid the new cards out and they rest.
    QRectF last;
    QTRY_VERIFY([&] {
        QQuickItem *card = header(picked.at(0));
        const QRectF now = card ? card->mapRectToScene(QRectF(0, 0, card->width(), card->height()))
                                : QRectF();
        const bool resting = !now.isEmpty() && now == last;
        last = now;
        return resting;
    }());
    QVERIFY(m_site->waitForFrame());
    const QPoint first = header(picked.at(0))
                                 ->mapToScene(QPointF(header(picked.at(0))->width() / 2,
                                                      header(picked.at(0))->height() / 2))
                                 .toPoint();
    QTest::mousePress(m_site->window(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 300);
    QTest::mouseRelease(m_site->window(), Qt::LeftButton, Qt::NoModifier, first);
    QTRY_COMPARE(screen->property("selectedCount").toInt(), 1);
    m_site->click(header(picked.at(1)));
    QTRY_COMPARE(screen->property("selectedCount").toInt(), 2);
    m_site->click(header(picked.at(2)));
    QTRY_COMPARE(screen->property("selectedCount").toInt(), 3);
    // The zone's own device is left out: all four actions.
    QVERIFY(!screen->property("allSelected").toBool());
    QTRY_COMPARE(headerActionTexts(page),
                 (QStringList{u"Выделить все"_s, u"Снять выделение"_s,
                              u"Редактировать выделенные"_s, u"Удалить выделенные"_s}));

    // Three types: the menu of the types, in their sort order; an entry edits its type's devices.
    QVERIFY(clickHeaderButton(page, u"Редактировать выделенные"_s));
    auto *menu = page->property("editByTypeMenu").value<QObject *>();
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    QStringList entries;
    for (int i = 0; i < expectedMenu.size() + 1; ++i) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        if (!entry)
            continue;
        entries.append(entry->property("text").toString());
        // The whole name shows.
        QVERIFY2(entry->width() >= entry->implicitWidth(), qPrintable(entries.last()));
    }
    QCOMPARE(entries, expectedMenu);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"page-zone-selection"_s).isEmpty());
    QQuickItem *entry = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, 0));
    QVERIFY(entry);
    m_site->click(entry);
    QTRY_VERIFY(!menu->property("visible").toBool());
    auto *dialog = screen->property("deviceEditDialog").value<QObject *>();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), GuiSite::WaitMs);
    QVariant uids = dialog->property("uids");
    if (uids.canConvert<QJSValue>())
        uids = uids.value<QJSValue>().toVariant();
    QCOMPARE(uids.toStringList(), QStringList{menuOrder.first().uid});
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(screen->property("selectedCount").toInt(), 3);

    // Removal asks first; "Отмена" keeps the devices, "Удалить" removes them at the server.
    const auto serverHas = [this](const QString &uid) {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"devices"_s);
        if (!reply)
            return true;
        for (const QVariant &entity : reply->value(u"data"_s).toList()) {
            if (QUuid::fromString(entity.toMap().value(u"id"_s).toString())
                == QUuid::fromString(uid))
                return true;
        }
        return false;
    };
    QObject *confirmation = m_site->object(u"confirmationDialog"_s);
    QVERIFY(confirmation);
    QVERIFY(clickHeaderButton(page, u"Удалить выделенные"_s));
    QTRY_VERIFY(confirmation->property("opened").toBool());
    QCOMPARE(confirmation->property("text").toString(), u"Удалить все выделенные устройства?"_s);
    auto *cancel = confirmation->property("negativeButton").value<QQuickItem *>();
    auto *confirm = confirmation->property("positiveButton").value<QQuickItem *>();
    QVERIFY(cancel && confirm);
    QCOMPARE(cancel->property("text").toString(), u"Отмена"_s);
    QCOMPARE(confirm->property("text").toString(), u"Удалить"_s);
    m_site->click(cancel);
    QTRY_VERIFY(!confirmation->property("visible").toBool());
    // Only a bounded wait shows that a cancelled removal sends nothing late.
    QTest::qWait(300);
    for (const Device &device : std::as_const(picked))
        QVERIFY(serverHas(device.uid));
    QCOMPARE(screen->property("selectedCount").toInt(), 3);
    QVERIFY(clickHeaderButton(page, u"Удалить выделенные"_s));
    QTRY_VERIFY(confirmation->property("opened").toBool());
    m_site->click(confirm);
    QTRY_VERIFY(!confirmation->property("visible").toBool());
    for (const Device &device : std::as_const(picked))
        QTRY_VERIFY_WITH_TIMEOUT(!serverHas(device.uid), GuiSite::WaitMs);
    QTRY_COMPARE(screen->property("selectedCount").toInt(), 0);
    QTRY_COMPARE(headerActionTexts(page), QStringList());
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
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"page-sliders"_s).isEmpty());

    // The one action opens the drawer of the part's buttons: one tab, no edit-mode switch.
    auto *sidebar = page->findChild<QQuickItem *>(u"slidersSidebar"_s);
    QVERIFY(sidebar);
    auto *drawer = sidebar->property("mobileSidebar").value<QObject *>();
    QVERIFY(drawer);
    QVERIFY(!drawer->property("visible").toBool());
    const QVariantList actions
            = page->property("appBar").value<QObject *>()->property("visibleActions").toList();
    QCOMPARE(actions.size(), 1);
    QVERIFY(clickHeaderButton(page,
                              actions.first().value<QObject *>()->property("toolTip").toString()));
    QTRY_VERIFY(drawer->property("opened").toBool());
    auto *controls = sidebar->property("item").value<QQuickItem *>();
    QVERIFY(controls);
    QCOMPARE(QQmlListReference(controls, "tabs").count(), 1);
    QVERIFY(!controls->property("editingButton").value<QQuickItem *>()->isVisible());
    QTest::keyClick(m_site->window(), Qt::Key_Escape);
    QTRY_VERIFY(!drawer->property("visible").toBool());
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
    TARVIK_STEP(settle());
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
    QVERIFY(m_site->click(m_site->item(u"settingsTab_server"_s)));
    QVERIFY(m_site->waitForFrame());
    // Only a bounded wait shows that the disabled tab is not taken late.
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
    // The page keeps its tab between visits: the one it had is chosen again after.
    const QStringList names{u"settingsTab_schedules"_s, u"settingsTab_server"_s,
                            u"settingsTab_client"_s, u"settingsTab_blueprints"_s};
    QTRY_VERIFY(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool());
    const int found = tabs->property("currentIndex").toInt();
    QVERIFY(found >= 0 && found < names.size());
    const auto chooseAgain = qScopeGuard([&] {
        if (show(u"settings"_s) && tabs->property("currentIndex").toInt() != found)
            QVERIFY(m_site->clickWhenStill([&] { return m_site->item(names.at(found)); },
                                           [&] { return tabs->property("currentIndex").toInt() == found; }));
    });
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
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("rowShown");
    QTest::addColumn<bool>("hour");
    QTest::addColumn<bool>("comparison");
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<bool>("exportable");
    QTest::addRow("Общая") << 0 << u"Overview"_s << false << true << false << true << false;
    QTest::addRow("Электроэнергия") << 1 << u"Meters"_s << true << false << false << true << true;
    QTest::addRow("Графики устройств") << 2 << u"Devices"_s << true << true << true << true << true;
    QTest::addRow("Наработка устройств")
            << 3 << u"PowerOnStatistics"_s << false << true << false << false << true;
    QTest::addRow("Оповещения устройств")
            << 4 << u"DeviceFaults"_s << true << true << false << false << false;
    QTest::addRow("Журнал") << 5 << u"Journal"_s << true << true << false << true << false;
}

void tst_MainPages::statisticsTabs()
{
    QFETCH(int, index);
    QFETCH(QString, type);
    QFETCH(bool, rowShown);
    QFETCH(bool, hour);
    QFETCH(bool, comparison);
    QFETCH(bool, refresh);
    QFETCH(bool, exportable);
    QObject *page = show(u"statistics"_s);
    QVERIFY(page);
    QQuickItem *button = m_site->item(u"statisticsTab_%1"_s.arg(index));
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), QString::fromUtf8(QTest::currentDataTag()));
    // The last tabs lie past the bar's right edge at 1280 px: the bar is scrolled to the tab
    // first, as a person drags it into view. The bar also moves after each change of screen:
    // the screen slides in, then its actions take their place beside the bar, whose width and
    // scroll follow. A person clicks the tab once it stands still, on the part the bar shows.
    auto *list = m_site->item<QQuickItem>(u"statisticsTabs"_s)
                         ->property("contentItem")
                         .value<QQuickItem *>();
    QVERIFY(list);
    if (list->metaObject()->indexOfMethod("positionViewAtIndex(int,int)") >= 0) {
        constexpr int Contain = 4;
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index),
                                  Q_ARG(int, Contain));
    }
    QVERIFY(clickResting([&] { return button; }, list));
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
    // The tab's screen, made from the page's own file, offers its own actions.
    QObject *holder = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((holder = stack->property("currentItem").value<QObject *>())
                                     && holder->objectName() == u"statistics%1Screen"_s.arg(type),
                             GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(page->property("currentScreen").value<QObject *>(), GuiSite::WaitMs);
    QStringList expected;
    if (refresh)
        expected.append(u"refreshAction"_s);
    if (exportable)
        expected.append(u"exportAction"_s);
    const auto shownActions = [&] {
        QStringList names;
        const QVariantList shown
                = page->property("appBar").value<QObject *>()->property("visibleActions").toList();
        for (const QVariant &action : shown)
            names.append(action.value<QObject *>()->objectName());
        return names;
    };
    QTRY_COMPARE(shownActions(), expected);
    // The refresh action has the time row announce its period again.
    if (refresh && rowShown) {
        QSignalSpy announced(row, SIGNAL(dateChanged(QVariant, QVariant)));
        QVERIFY(clickHeaderButton(page, u"Обновить"_s));
        QTRY_VERIFY(!announced.isEmpty());
    }
    if (index == 5) {
        TARVIK_STEP(settle());
        QVERIFY(!m_site->screenshot(u"page-statistics"_s).isEmpty());
    }
}

void tst_MainPages::view3DFallsBackToTheFirstPart()
{
    // The part "Яяя склад" that the desktop tabs case adds and renames, added where the case
    // runs alone.
    if (m_addedPart.isEmpty()) {
        m_addedPart = addPart(u"Яяя склад"_s);
        QVERIFY(!m_addedPart.isEmpty());
        const auto known = [this] {
            const auto parts = m_site->communicator().cache().shopParts();
            return std::any_of(parts.cbegin(), parts.cend(), [this](const Model::ShopPart &part) {
                return part.uid == QUuid::fromString(m_addedPart);
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(known(), GuiSite::WaitMs);
    }
    // A failure before the removal leaves no part of this case for the cases after it.
    const auto removeAdded = qScopeGuard([this] {
        if (!QTest::currentTestFailed() || m_addedPart.isEmpty())
            return;
        m_site->communicator().removeShopParts(
                {Model::ShopPart(QUuid::fromString(m_addedPart), u"Яяя склад"_s)});
        m_addedPart.clear();
    });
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
    TARVIK_STEP(settle());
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
    // The selector still holds a point: one of the part now shown when it has any, else the
    // first in its order, whatever its part, while the page stays where it fell back.
    auto *selector = m_site->item(u"view3DCameraSelector"_s);
    QVERIFY(selector);
    auto *points = selector->property("sortedCamerasModel").value<QAbstractItemModel *>();
    QVERIFY(points && points->rowCount() > 0);
    const int partRole = points->roleNames().key("partUid", -1);
    const int uidRole = points->roleNames().key("uid", -1);
    QVERIFY(partRole >= 0 && uidRole >= 0);
    QString expectedPoint = points->index(0, 0).data(uidRole).toString();
    for (int row = points->rowCount() - 1; row >= 0; --row) {
        if (points->index(row, 0).data(partRole).toString() == parts.first().first)
            expectedPoint = points->index(row, 0).data(uidRole).toString();
    }
    QTRY_COMPARE(selector->property("selectedCamera").toMap().value(u"uid"_s).toString(), expectedPoint);
    QCOMPARE(page->property("shopPartUid").toString(), parts.first().first);
    m_addedPart.clear();
}

// A part chosen in the sidebar's list of objects changes the scene and makes its tab current,
// also after the page itself chose its first part.
void tst_MainPages::view3DTabFollowsThePartChosenInTheSidebar()
{
    m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
    QObject *page = show(u"3dview"_s);
    QVERIFY(page);
    const QList<std::pair<QString, QString>> parts = serverParts();
    QVERIFY(parts.size() >= 2);
    auto *bar = m_site->item(u"view3DPartsTabBar"_s);
    QVERIFY(bar);
    QTRY_VERIFY_WITH_TIMEOUT(!page->property("shopPartUid").toString().isEmpty(), GuiSite::WaitMs);
    // The sidebar shows in edit mode.
    QVERIFY(clickHeaderButton(page, u"Режим редактирования"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool(), GuiSite::WaitMs);
    auto *sidebar = m_site->item(u"view3DSidebar"_s);
    QVERIFY(sidebar);
    QTRY_VERIFY_WITH_TIMEOUT(sidebar->isVisible() && sidebar->width() > 0, GuiSite::WaitMs);
    // Shown rows only: the sidebar's other tabs keep theirs.
    const std::function<QQuickItem *(QQuickItem *, const QString &, const QString &)> shownIn =
            [&](QQuickItem *item, const QString &name, const QString &text) -> QQuickItem * {
        if (!item->isVisible())
            return nullptr;
        if (item->objectName() == name && (text.isEmpty() || item->property("text").toString() == text))
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = shownIn(child, name, text))
                return found;
        }
        return nullptr;
    };
    const auto choose = [&](const QString &name) {
        QVERIFY(clickResting([&] { return shownIn(sidebar, u"shopTabButton0"_s, QString()); }));
        QTRY_VERIFY_WITH_TIMEOUT(shownIn(sidebar, u"shopTabBar"_s, QString())
                                         && shownIn(sidebar, u"shopTabBar"_s, QString())->property("currentIndex").toInt() == 0,
                                 GuiSite::WaitMs);
        QVERIFY(clickResting([&] { return shownIn(sidebar, u"objectRow"_s, name); }, sidebar));
    };
    // The part shown goes at the server and the page falls back to the first part; then the
    // operator picks parts in the sidebar.
    const QString passing = addPart(u"Яяя временный"_s);
    QVERIFY(!passing.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(tab(bar, u"Яяя временный"_s), GuiSite::WaitMs);
    QVERIFY(clickResting([&] { return tab(bar, u"Яяя временный"_s); }, bar));
    QTRY_COMPARE_WITH_TIMEOUT(page->property("shopPartUid").toString(), passing, GuiSite::WaitMs);
    m_site->communicator().removeShopParts({Model::ShopPart(QUuid::fromString(passing), u"Яяя временный"_s)});
    QTRY_VERIFY_WITH_TIMEOUT(serverParts() == parts, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(page->property("shopPartUid").toString(), parts.first().first, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar->property("currentIndex").toInt(), 0, GuiSite::WaitMs);
    for (const int index : {1, 0, int(parts.size()) - 1}) {
        choose(parts.at(index).second);
        if (index == 1)
            QVERIFY(!m_site->screenshot(u"page-3dview-objects"_s).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(page->property("shopPartUid").toString(), parts.at(index).first, GuiSite::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bar->property("currentIndex").toInt(), index, GuiSite::WaitMs);
        QCOMPARE(tabTexts(bar).value(index), parts.at(index).second);
    }
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"page-3dview-sidebar-part"_s).isEmpty());
    // The page keeps its part between visits: back on the first, where the page put itself.
    choose(parts.first().second);
    QTRY_COMPARE_WITH_TIMEOUT(page->property("shopPartUid").toString(), parts.first().first, GuiSite::WaitMs);
    QVERIFY(clickHeaderButton(page, u"Режим редактирования"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"shopController.isEditingEnabled"_s).toBool(), GuiSite::WaitMs);
}

// The covers of a site without parts and of a station without connections. The server's data
// as it was is kept first, and it and the saved connections are put back after, so that the
// cases after this one find the demonstration site.
void tst_MainPages::desktopCovers()
{
    QTemporaryDir kept;
    QVERIFY(kept.isValid());
    QVERIFY(m_site->seedBeforeStart(
            [&](const QString &folder) { return copyFolder(folder, kept.path()); }));
    const QList<std::pair<QString, QString>> siteParts = serverParts();
    ConnectionsListModel &model = *m_site->shell().connectionsListModel();
    QVariantList saved;
    for (int row = 0; row < model.count(); ++row)
        saved.append(model.get(row));
    const int chosen = model.currentIndex();
    const auto putBack = qScopeGuard([&] {
        if (model.count() == 0) {
            for (const QVariant &row : std::as_const(saved)) {
                const QVariantMap map = row.toMap();
                QVERIFY2(model.add(map.value(u"name"_s).toString(),
                                   map.value(u"address"_s).toString(),
                                   map.value(u"login"_s).toString(),
                                   map.value(u"password"_s).toString(), map.value(u"storage"_s)),
                         qPrintable(map.value(u"name"_s).toString()));
            }
            model.activate(chosen);
        }
        QVERIFY(m_site->seedBeforeStart([&](const QString &folder) {
            return QDir(folder).removeRecursively() && QDir().mkpath(folder)
                    && copyFolder(kept.path(), folder);
        }));
        QTRY_COMPARE_WITH_TIMEOUT(serverParts(), siteParts, GuiSite::WaitMs);
    });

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
    QObject *connections = &model;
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
    QObject *dialog = m_site->object(u"tabAddDialog"_s);
    QVERIFY(dialog);
    QVERIFY(!dialog->property("opened").toBool());
    m_site->click(create);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QMetaObject::invokeMethod(dialog, "close");
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

TARVIK_GUI_TEST_MAIN(tst_MainPages)
#include "tst_mainpages.moc"
