// The main window on the demonstration site, as an operator uses it: the sidebar in its wide
// and narrow forms with the entries the connection and the user allow, every page of the
// navigator's table and every tab and dialog its menus reach (each compiled in, none a stand-in,
// none warning), the loading page while the server is away and the return to the page that was
// open, the PIN after idle time (an open prompt becoming the lock, the console closed, the wait
// after five wrong PINs), the saved connections read anew, a change of user refused and taken,
// the version dialog's contacts, the blinking alarm of unread errors, and the exit.
#include "framerateanimationdriver.h"
#include "guisite.h"
#include "messagecapture.h"
#include "sitesteps.h"
#include "model/userinfo.h"

#include <QAbstractItemModelTester>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScopeGuard>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QStringList adminEntries{u"Рабочий стол"_s, u"Панель управления"_s, u"3D Вид"_s,
                               u"Статистика"_s, u"Настройки"_s};
const QStringList disconnectedEntries{u"Статус подключения"_s, u"Настройки"_s};

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsOnTheDefaultPage();
    void entriesFollowTheConnectionsFlags();
    void wideAndNarrow_data();
    void wideAndNarrow();
    void entriesOpenTheirPages_data();
    void entriesOpenTheirPages();
    void everyLinkOpensWithoutWarnings();
    void userChangeFollowsTheGroup();
    void refusedUserChangeKeepsTheConnection();
    void reconnectionReturnsToThePage_data();
    void reconnectionReturnsToThePage();
    void idleBringsThePincodeAndClosesTheConsole();
    void idleLocksAnOpenPromptAndWrongPinsWait();
    void closeUnderAPromptGoesWithItAtIdle();
    void settingsAskForThePinWhereverOpened_data();
    void settingsAskForThePinWhereverOpened();
    void menuToolTipLeavesTheDrawerFree();
    void connectionsReloadedActivateTheFirst();
    void versionDialogShowsNoMadeUpContacts();
    void everyScreenAndDialogOpensWithoutWarnings();
    void unreadErrorsBlink();
    // Last: it ends the event loop.
    void confirmedExitEndsTheProgram();

private:
    QString currentLink() { return m_site->evaluate(u"nav.currentLink"_s).toString(); }
    QObject *currentPage()
    {
        return m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
    }
    QStringList entries() const;
    // The 3D view on, as the flags case leaves the demonstration connection (its archive has
    // none): the entries are then the administrator's all. Turned on where a case runs alone.
    void view3DOn()
    {
        m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
        QTRY_COMPARE(entries(), adminEntries);
    }
    bool resize(int width, int height);
    QObject *leftForm(const QString &name);
    // The header's left action button, null while it is hidden.
    QQuickItem *leftActionButton();
    void show(const QString &link);
    void openDrawer();
    void changeUser(const QString &login, const QString &password);
    // The user-change dialog filled and confirmed by keys alone: the login, Enter, the
    // password, Enter.
    void changeUserByKeys(const QString &login, const QString &password);
    // Adds, through the server's API as the site's administrator, a user of group "user";
    // true once the server confirmed it.
    bool addOperator(const QString &login, const QString &password);
    // The server's journal entries of users since `fromMs`, "user: action".
    QStringList journalSince(qint64 fromMs);
    // Until the page stack rests, with the mouse away from every control, for a picture.
    void settle();
    // Takes one way to the settings page, as the operator does.
    void openSettingsBy(const QString &way);
    void restartTheServer();

    std::unique_ptr<GuiSite> m_site;
    QAbstractItemModel *m_entries = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_entriesTester;
};

QStringList tst_MainWindow::entries() const
{
    QStringList texts;
    const int textRole = m_entries->roleNames().key("text");
    for (int row = 0; row < m_entries->rowCount(); ++row)
        texts.append(m_entries->index(row, 0).data(textRole).toString());
    return texts;
}

// The left sidebar's current form when it is the named one: the plan pages' sidebars use the
// same names for their panel and drawer.
QObject *tst_MainWindow::leftForm(const QString &name)
{
    QObject *loader = m_site->object(u"leftSidebarLoader"_s);
    QObject *form = loader ? loader->property("item").value<QObject *>() : nullptr;
    return form && form->objectName() == name ? form : nullptr;
}

bool tst_MainWindow::resize(int width, int height)
{
    if (!m_site->resize(QSize(width, height)))
        return false;
    // The sidebar's form follows the width.
    const bool narrow = width < 960;
    return QTest::qWaitFor([this, narrow] {
        return m_site->evaluate(u"leftSidebar.mobileAspect"_s).toBool() == narrow
               && leftForm(narrow ? u"mobileSidebar"_s : u"desktopSidebar"_s)
               && !leftForm(narrow ? u"desktopSidebar"_s : u"mobileSidebar"_s);
    }, GuiSite::WaitMs);
}

QQuickItem *tst_MainWindow::leftActionButton()
{
    auto *bar = m_site->evaluate(u"mainWindow.header"_s).value<QQuickItem *>();
    if (!bar)
        return nullptr;
    auto *button = bar->findChild<QQuickItem *>(u"leftActionButton"_s);
    return button && button->isVisible() ? button : nullptr;
}

void tst_MainWindow::show(const QString &link)
{
    m_site->evaluate(u"nav.show(\"%1\")"_s.arg(link));
    QTRY_COMPARE(currentLink(), link);
}

void tst_MainWindow::settle()
{
    QTRY_VERIFY(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool());
    QTest::mouseMove(m_site->window(), QPoint(m_site->window()->width() - 2, m_site->window()->height() - 2));
    // Hover highlights fade out.
    QTest::qWait(400);
}

void tst_MainWindow::openDrawer()
{
    QQuickItem *menu = leftActionButton();
    QVERIFY(menu);
    m_site->click(menu);
    QObject *drawer = leftForm(u"mobileSidebar"_s);
    QVERIFY(drawer);
    QTRY_COMPARE(drawer->property("position").toReal(), 1.0);
}

void tst_MainWindow::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    m_entries = m_site->object<QAbstractItemModel>(u"navigationModel"_s);
    QVERIFY(m_entries);
    m_entriesTester = std::make_unique<QAbstractItemModelTester>(
            m_entries, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The demonstration connection of this archive has no 3D view.
    QTRY_COMPARE_WITH_TIMEOUT(entries(), (QStringList{u"Рабочий стол"_s, u"Панель управления"_s,
                                                      u"Статистика"_s, u"Настройки"_s}),
                              GuiSite::WaitMs);
}

void tst_MainWindow::startsOnTheDefaultPage()
{
    QCOMPARE(m_site->window()->title(), u"Tarvik Dured 5.8.0"_s);
    // The splash goes by itself in 400 ms.
    QObject *splash = m_site->object(u"splash"_s);
    QVERIFY(splash);
    QTRY_VERIFY(!splash->property("visible").toBool());
    QCOMPARE(m_site->evaluate(u"backendConnections.defaultLink"_s).toString(), u"desktop"_s);
    QTRY_COMPARE(currentLink(), u"desktop"_s);
    // The header is the current page's own tool bar.
    QObject *page = currentPage();
    QVERIFY(page);
    QCOMPARE(m_site->evaluate(u"mainWindow.header"_s).value<QObject *>(),
             page->property("appBar").value<QObject *>());

    // The splash as it shows at start, brought back for the picture.
    TARVIK_STEP(settle());
    splash->setProperty("opacity", 1.0);
    splash->setProperty("visible", true);
    QVERIFY(!m_site->screenshot(u"main-splash"_s).isEmpty());
    splash->setProperty("visible", false);
}

void tst_MainWindow::entriesFollowTheConnectionsFlags()
{
    // The 3D view off, as the archive has it (checked at start) and a case before may have
    // left it; the operator turns it on.
    m_site->evaluate(u"ConnectionStorage.view3DEnabled = false"_s);
    QTRY_COMPARE(entries(), (QStringList{u"Рабочий стол"_s, u"Панель управления"_s,
                                         u"Статистика"_s, u"Настройки"_s}));
    m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
    QTRY_COMPARE(entries(), adminEntries);
    QCOMPARE(m_site->evaluate(u"backendConnections.defaultLink"_s).toString(), u"desktop"_s);
    m_site->evaluate(u"ConnectionStorage.desktopEnabled = false"_s);
    QTRY_COMPARE(entries(), (QStringList{u"Панель управления"_s, u"3D Вид"_s, u"Статистика"_s,
                                         u"Настройки"_s}));
    QCOMPARE(m_site->evaluate(u"backendConnections.defaultLink"_s).toString(), u"3dview"_s);
    m_site->evaluate(u"ConnectionStorage.desktopEnabled = true"_s);
    QTRY_COMPARE(entries(), adminEntries);
}

void tst_MainWindow::wideAndNarrow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("narrow");
    QTest::addRow("959: drawer") << 959 << true;
    QTest::addRow("960: strip") << 960 << false;
}

void tst_MainWindow::wideAndNarrow()
{
    QFETCH(int, width);
    QFETCH(bool, narrow);
    TARVIK_STEP(show(u"desktop"_s));
    QVERIFY(resize(width, 700));
    QCOMPARE(m_site->evaluate(u"mainWindow.mobileAspect"_s).toBool(), narrow);
    auto *strip = qobject_cast<QQuickItem *>(leftForm(u"desktopSidebar"_s));
    QObject *drawer = leftForm(u"mobileSidebar"_s);
    if (narrow) {
        QVERIFY(!strip || !strip->isVisible());
        QVERIFY(drawer);
        QVERIFY(!drawer->property("visible").toBool());
        QCOMPARE(m_site->evaluate(u"leftSidebar.opened"_s).toBool(), false);
        QVERIFY(leftActionButton());
        QCOMPARE(leftActionButton()->property("toolTip").toString(), u"Меню навигации"_s);
        // The page and its tool bar take the whole width.
        QCOMPARE(m_site->evaluate(u"mainWindow.header.x"_s).toReal(), 0.0);
        TARVIK_STEP(openDrawer());
        QCOMPARE(drawer->property("width").toReal(), 240.0);
        QCOMPARE(m_site->evaluate(u"leftSidebar.opened"_s).toBool(), true);
        m_site->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!drawer->property("visible").toBool());
    } else {
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(strip->width(), 100.0);
        QCOMPARE(strip->height(), 700.0);
        // No menu on a wide window, and nothing to go back to.
        QVERIFY(!leftActionButton());
        QCOMPARE(m_site->evaluate(u"mainWindow.header.x"_s).toReal(), 100.0);
        QCOMPARE(m_site->evaluate(u"mainWindow.pageStack.x"_s).toReal(), 100.0);
        const QImage shot = m_site->window()->grabWindow();
        const qreal ratio = m_site->window()->devicePixelRatio();
        // The strip is dark from top to bottom, beside the white page.
        for (int y : {5, 350, 690}) {
            const QColor pixel = shot.pixelColor(int(4 * ratio), int(y * ratio));
            QVERIFY2(pixel.lightness() < 80, qPrintable(u"%1 at y %2"_s.arg(pixel.name()).arg(y)));
        }
    }
}

void tst_MainWindow::entriesOpenTheirPages_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("title");
    const QList<std::pair<QString, QString>> pages{{u"sliders"_s, u"Управление"_s},
                                                   {u"3dview"_s, u"3D Вид"_s},
                                                   {u"statistics"_s, u"Статистика"_s},
                                                   {u"settings"_s, u"Настройки"_s},
                                                   {u"desktop"_s, u"Рабочий стол"_s}};
    for (bool narrow : {false, true}) {
        for (const auto &[link, title] : pages)
            QTest::addRow("%s %s", narrow ? "drawer" : "strip", qPrintable(link))
                    << narrow << link << title;
    }
}

void tst_MainWindow::entriesOpenTheirPages()
{
    QFETCH(bool, narrow);
    QFETCH(QString, link);
    QFETCH(QString, title);
    TARVIK_STEP(view3DOn());
    QVERIFY(resize(narrow ? 800 : 1600, 900));
    QTRY_COMPARE(entries(), adminEntries);
    if (narrow)
        TARVIK_STEP(openDrawer());
    QQuickItem *entry = m_site->item((narrow ? u"drawerEntry_"_s : u"sidebarEntry_"_s) + link);
    QVERIFY(entry);
    QTRY_VERIFY(entry->isVisible());
    m_site->click(entry);
    QTRY_COMPARE(currentLink(), link);
    // The page brings its own tool bar into the header.
    QObject *page = currentPage();
    QVERIFY(page);
    QTRY_COMPARE(m_site->evaluate(u"mainWindow.header"_s).value<QObject *>(),
                 page->property("appBar").value<QObject *>());
    QCOMPARE(page->property("title").toString(), title);
    QVERIFY(entry->property("highlighted").toBool() || narrow);
    // The page itself, shown, not the stand-in of a missing one.
    QTRY_COMPARE(page->property("opacity").toReal(), 1.0);
    QVERIFY(!page->findChild<QQuickItem *>(u"pagePlaceholder"_s));
    if (narrow) {
        // One click navigates and closes the drawer.
        QObject *drawer = leftForm(u"mobileSidebar"_s);
        QVERIFY(drawer);
        QTRY_VERIFY(!drawer->property("visible").toBool());
    }
    if (link == u"desktop"_s) {
        TARVIK_STEP(settle());
        if (narrow) {
            QVERIFY(!m_site->screenshot(u"main-narrow"_s).isEmpty());
            TARVIK_STEP(openDrawer());
            TARVIK_STEP(settle());
            QVERIFY(!m_site->screenshot(u"main-drawer"_s).isEmpty());
            m_site->pressKey(Qt::Key_Escape);
            QObject *drawer = leftForm(u"mobileSidebar"_s);
            QTRY_VERIFY(!drawer->property("visible").toBool());
        } else {
            QVERIFY(!m_site->screenshot(u"main-wide"_s).isEmpty());
        }
    }
}

void tst_MainWindow::everyLinkOpensWithoutWarnings()
{
    QVERIFY(resize(1280, 800));
    const QList<std::pair<QString, QString>> links{
            {u"desktop"_s, u"{}"_s},
            {u"zone"_s, u"{ uid: \"{9a5f7d1e-0000-4000-8000-000000000001}\" }"_s},
            {u"sliders"_s, u"{}"_s},
            {u"statistics"_s, u"{}"_s},
            {u"settings"_s, u"{ showSchedule: \"\" }"_s},
            {u"meter_graph"_s,
             u"{ graphObject: \"meter\", period: \"day\", initialDate: new Date(2026, 0, 15) }"_s},
            // The list's rows are fault records, read through modelData.
            {u"faults_history_list"_s,
             u"{ title: \"Неисправности\", model: [{ faultCode: 2, time: new Date(2026, 0, 15) }] }"_s},
            {u"3dview"_s, u"{}"_s},
            {u"debugModel"_s, u"{ model: connectionsListModel }"_s},
            {u"loading"_s, u"{}"_s}};
    MessageCapture capture;
    for (const auto &[link, properties] : links) {
        m_site->evaluate(u"nav.show(\"%1\", %2)"_s.arg(link, properties));
        QTRY_COMPARE(currentLink(), link);
        QObject *page = currentPage();
        QVERIFY(page);
        QTRY_COMPARE(m_site->evaluate(u"mainWindow.header"_s).value<QObject *>(),
                     page->property("appBar").value<QObject *>());
        if (link == u"debugModel"_s) {
            // Every saved connection, its password masked on screen and in the log.
            const QString password = m_site->evaluate(u"connectionsListModel.currentPassword"_s).toString();
            QVERIFY(!password.isEmpty());
            QQuickItem *shown = nullptr;
            QTRY_VERIFY((shown = m_site->item(u"debugValue_password"_s)));
            QCOMPARE(shown->property("text").toString(), u"\"********\""_s);
            QQuickItem *name = m_site->item(u"debugValue_name"_s);
            QVERIFY(name);
            QCOMPARE(name->property("text").toString(), u"\"Цех Тарвик\""_s);
            QTRY_VERIFY(MessageCapture::logged(u"Цех Тарвик"_s));
            QVERIFY(!MessageCapture::logged(password));
        }
    }
    // The quick-schedule dialog of a later part of the program stands as a placeholder too.
    TARVIK_STEP(show(u"desktop"_s));
    m_site->evaluate(u"quickScheduleDialog.showDialog([])"_s);
    QObject *dialog = m_site->evaluate(u"quickScheduleDialog.dialog"_s).value<QObject *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    m_site->evaluate(u"quickScheduleDialog.dialog.close()"_s);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // The settings page's backup tab asks the server machine's configurator service for its
    // automatic backups; the test machine runs none, and the refusal is rightly reported.
    QStringList warnings = MessageCapture::warnings();
    warnings.removeIf([](const QString &warning) {
        return warning.startsWith(u"ConfigConn: http://127.0.0.1"_s)
               && warning.endsWith(u"Connection refused"_s);
    });
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

// Every tab, settings page and dialog that the window's menus and buttons reach, each made
// from the program's compiled files: no stand-in exists for any of them, and none warns.
void tst_MainWindow::everyScreenAndDialogOpensWithoutWarnings()
{
    QVERIFY(resize(1280, 800));
    MessageCapture capture;
    const auto clickWhenStill = [this](const QString &name, const std::function<bool()> &done) {
        return m_site->clickWhenStill([this, name] { return m_site->item(name); }, done);
    };

    // The settings page: its four tabs, the server's pages and the client's.
    TARVIK_STEP(show(u"settings"_s));
    QQuickItem *tabs = m_site->item(u"settingsTabs"_s);
    QVERIFY(tabs);
    const QStringList tabNames{u"settingsTab_schedules"_s, u"settingsTab_server"_s,
                               u"settingsTab_client"_s, u"settingsTab_blueprints"_s};
    for (int tab = 0; tab < tabNames.size(); ++tab) {
        QVERIFY2(clickWhenStill(tabNames.at(tab),
                                [&] { return tabs->property("currentIndex").toInt() == tab; }),
                 qPrintable(tabNames.at(tab)));
        QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"mainWindow.pageStack.currentItem.currentScreen !== null"_s).toBool(), GuiSite::WaitMs);
        if (tab == 1) {
            QQuickItem *editor = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((editor = m_site->item(u"settingsEditor"_s)), GuiSite::WaitMs);
            const int pages = int(editor->property("tabs").toList().size());
            QCOMPARE(pages, 7);
            for (int row = 0; row < pages; ++row) {
                QVERIFY2(clickWhenStill(u"settingsTab %1"_s.arg(row),
                                        [&] {
                                            QQuickItem *frame = editor->property("currentItem").value<QQuickItem *>();
                                            return editor->property("currentIndex").toInt() == row && frame
                                                    && frame->property("page").value<QQuickItem *>();
                                        }),
                         qPrintable(QString::number(row)));
            }
        } else if (tab == 2) {
            QQuickItem *editor = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((editor = m_site->item(u"clientSettingsEditor"_s)), GuiSite::WaitMs);
            const QVariantList pages = editor->property("pages").toList();
            QVERIFY(!pages.isEmpty());
            for (int row = 0; row < pages.size(); ++row) {
                const QString name = pages.at(row).toMap().value(u"name"_s).toString();
                QVERIFY2(clickWhenStill(u"clientSettingsRow %1"_s.arg(row),
                                        [&] {
                                            return editor->property("currentName").toString() == name
                                                    && editor->property("currentPage").value<QObject *>();
                                        }),
                         qPrintable(name));
            }
        }
    }

    // The statistics page's tabs.
    TARVIK_STEP(show(u"statistics"_s));
    QQuickItem *statisticsTabs = m_site->item(u"statisticsTabs"_s);
    QVERIFY(statisticsTabs);
    const int statisticsCount = statisticsTabs->property("count").toInt();
    QCOMPARE(statisticsCount, 6);
    for (int tab = 0; tab < statisticsCount; ++tab) {
        QVERIFY2(clickWhenStill(u"statisticsTab_%1"_s.arg(tab),
                                [&] {
                                    return statisticsTabs->property("currentIndex").toInt() == tab
                                            && m_site->evaluate(u"mainWindow.pageStack.currentItem.currentScreen !== null"_s)
                                                       .toBool();
                                }),
                 qPrintable(QString::number(tab)));
    }

    // The dialogs of the desktop: the quick schedule, a zone's presentation, adding a
    // connection, the version dialog with its changelog and licences.
    TARVIK_STEP(show(u"desktop"_s));
    const auto openAndClose = [this](QObject *dialog, const QString &name) {
        QVERIFY2(dialog, qPrintable(name));
        QTRY_VERIFY2_WITH_TIMEOUT(dialog->property("opened").toBool(), qPrintable(name), GuiSite::WaitMs);
        QVERIFY(m_site->waitForFrame());
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY2_WITH_TIMEOUT(!dialog->property("visible").toBool(), qPrintable(name), GuiSite::WaitMs);
    };
    m_site->evaluate(u"quickScheduleDialog.showDialog([])"_s);
    openAndClose(m_site->evaluate(u"quickScheduleDialog.dialog"_s).value<QObject *>(),
                 u"quick schedule"_s);
    // A zone's presentation, from its row's menu in the plan's sidebar in edit mode.
    m_site->evaluate(u"shopController.isEditingEnabled = true"_s);
    QQuickItem *sidebar = m_site->item(u"shopSidebar"_s);
    QVERIFY(sidebar);
    const auto inSidebar = [sidebar](const QString &name) -> QQuickItem * {
        std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
            if (!item->isVisible())
                return nullptr;
            if (item->objectName() == name)
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = find(child))
                    return found;
            }
            return nullptr;
        };
        return find(sidebar);
    };
    QVERIFY(m_site->clickWhenStill([&] { return inSidebar(u"shopTabButton1"_s); },
                                   [&] { return inSidebar(u"zonesListView"_s) != nullptr; }));
    QQuickItem *zones = inSidebar(u"zonesListView"_s);
    QVERIFY(zones);
    QObject *zoneMenu = zones->findChild<QObject *>(u"zoneEditMenu"_s);
    QVERIFY(zoneMenu);
    QVERIFY(m_site->clickWhenStill([&] { return inSidebar(u"rowMenuButton"_s); },
                                   [&] { return zoneMenu->property("opened").toBool(); }));
    QObject *presentation = zones->findChild<QObject *>(u"zonePresentationEditDialog"_s);
    QVERIFY(presentation);
    QVERIFY(clickWhenStill(u"zonePresentationEntry"_s,
                           [&] { return presentation->property("opened").toBool(); }));
    openAndClose(presentation, u"zone presentation"_s);
    m_site->evaluate(u"shopController.isEditingEnabled = false"_s);
    m_site->evaluate(u"tabAddDialog.open()"_s);
    openAndClose(m_site->object(u"tabAddDialog"_s), u"add connection"_s);
    QVERIFY(clickWhenStill(u"logoButton"_s, [this] {
        return m_site->object(u"versionInfoDialog"_s)->property("opened").toBool();
    }));
    auto *version = m_site->object(u"versionInfoDialog"_s);
    for (const QString &dialog : {u"changelogDialog"_s, u"licenseDialog"_s}) {
        QMetaObject::invokeMethod(version, "open");
        QTRY_VERIFY_WITH_TIMEOUT(version->property("opened").toBool(), GuiSite::WaitMs);
        QQuickItem *button = nullptr;
        std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
            const QString text = item->property("text").toString();
            if (item->isVisible() && item->inherits("QQuickAbstractButton")
                && text == (dialog == u"changelogDialog"_s ? u"История версий"_s : u"О лицензиях"_s))
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = find(child))
                    return found;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT((button = find(version->property("contentItem").value<QQuickItem *>())), GuiSite::WaitMs);
        m_site->click(button);
        openAndClose(m_site->object(dialog), dialog);
    }

    // No stand-in for a page, screen or dialog exists anywhere in the window.
    const QStringList standIns{u"pagePlaceholder"_s, u"screenPlaceholder"_s,
                               u"settingsPagePlaceholder"_s, u"clientNetworkPlaceholder"_s,
                               u"clientTimeDatePlaceholder"_s, u"zonePresentationPlaceholder"_s,
                               u"quickSchedulePlaceholder"_s};
    for (const QString &name : standIns)
        QVERIFY2(!m_site->object(name), qPrintable(name));
    QStringList warnings = MessageCapture::warnings();
    warnings.removeIf([](const QString &warning) {
        return warning.startsWith(u"ConfigConn: http://127.0.0.1"_s)
               && warning.endsWith(u"Connection refused"_s);
    });
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void tst_MainWindow::changeUser(const QString &login, const QString &password)
{
    QQuickItem *userButton = m_site->item(u"userButton"_s);
    QVERIFY(userButton);
    m_site->click(userButton);
    QObject *dialog = m_site->object(u"userDialog"_s);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem *loginField = nullptr;
    QTRY_VERIFY((loginField = m_site->item(u"loginField"_s)));
    QTRY_VERIFY(loginField->hasActiveFocus());
    m_site->typeText(login);
    QQuickItem *passwordField = m_site->item(u"passwordField"_s);
    QVERIFY(passwordField);
    m_site->click(passwordField);
    QTRY_VERIFY(passwordField->hasActiveFocus());
    m_site->typeText(password);
    auto *ok = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok);
    m_site->click(ok);
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void tst_MainWindow::userChangeFollowsTheGroup()
{
    TARVIK_STEP(view3DOn());
    QVERIFY(resize(1280, 800));
    TARVIK_STEP(show(u"sliders"_s));
    QVERIFY(addOperator(u"operator"_s, u"operator-password"_s));
    const std::optional<QVariantMap> users = m_site->api(u"GET"_s, u"users"_s);
    QVERIFY(users);
    QVERIFY(ApiTest::json(*users).contains("\"operator\""));
    // A failure part-way leaves the next cases the saved administrator's connection.
    const auto restore = qScopeGuard([this] {
        if (QTest::currentTestFailed())
            m_site->evaluate(u"connectionsListModel.activate(0)"_s);
    });
    // The saved rows: a change of user before this case may have left its copy beside them.
    auto *connections = m_site->evaluate(u"connectionsListModel"_s).value<QAbstractItemModel *>();
    QVERIFY(connections);
    const int temporaryRole = connections->roleNames().key("temporary");
    int saved = 0;
    for (int row = 0; row < connections->rowCount(); ++row)
        saved += connections->index(row, 0).data(temporaryRole).toBool() ? 0 : 1;

    // A temporary copy of the connection with the operator's credentials: no settings entry
    // for a user outside the administrators, and the main page that was open comes back.
    TARVIK_STEP(changeUser(u"operator"_s, u"operator-password"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"Backend.userGroup"_s).toString(), u"user"_s,
                              GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(currentLink(), u"sliders"_s, GuiSite::WaitMs);
    QTRY_COMPARE(entries(), (QStringList{u"Рабочий стол"_s, u"Панель управления"_s, u"3D Вид"_s,
                                         u"Статистика"_s}));
    QTRY_COMPARE(m_site->text(u"userButton"_s), u"operator"_s);
    QCOMPARE(m_site->evaluate(u"connectionsListModel.count"_s).toInt(), saved + 1);

    TARVIK_STEP(changeUser(u"admin"_s, u"rpjda"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"Backend.userGroup"_s).toString(), u"admin"_s,
                              GuiSite::WaitMs);
    QTRY_COMPARE(entries(), adminEntries);
    // The earlier copy made way for this one.
    QCOMPARE(m_site->evaluate(u"connectionsListModel.count"_s).toInt(), saved + 1);
    QVERIFY(m_site->waitConnected());
}

void tst_MainWindow::changeUserByKeys(const QString &login, const QString &password)
{
    QQuickItem *userButton = m_site->item(u"userButton"_s);
    QVERIFY(userButton);
    QObject *dialog = m_site->object(u"userDialog"_s);
    QVERIFY(dialog);
    QVERIFY(openPopupBy(*m_site, [userButton] { return userButton; }, dialog));
    // As wide as the sidebar's frame gives it, inside a window wider than that.
    QCOMPARE(dialog->property("width").toReal(), 320.0);
    QQuickItem *loginField = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((loginField = m_site->item(u"loginField"_s)) && loginField->hasActiveFocus(),
                             GuiSite::WaitMs);
    QVERIFY(m_site->typeText(login));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QQuickItem *passwordField = m_site->item(u"passwordField"_s);
    QVERIFY(passwordField);
    QTRY_VERIFY_WITH_TIMEOUT(passwordField->hasActiveFocus(), GuiSite::WaitMs);
    QVERIFY(dialog->property("visible").toBool());
    QVERIFY(m_site->typeText(password));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"main-user-dialog"_s).isEmpty());
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
}

bool tst_MainWindow::addOperator(const QString &login, const QString &password)
{
    Model::UserInfo user;
    user.login = login;
    user.password = password;
    user.group = u"user"_s;
    bool added = false;
    m_site->communicator().addUsers({user}, [&added] { added = true; });
    return QTest::qWaitFor([&added] { return added; }, GuiSite::WaitMs);
}

QStringList tst_MainWindow::journalSince(qint64 fromMs)
{
    QStringList actions;
    const std::optional<QVariantMap> reply = m_site->api(
            u"GET"_s, u"system_log?from=%1&to=%2"_s.arg(fromMs).arg(QDateTime::currentMSecsSinceEpoch() + 1000));
    if (!reply)
        return actions;
    for (const QVariant &entry : reply->value(u"data"_s).toList()) {
        const QVariantMap attributes = entry.toMap().value(u"attributes"_s).toMap();
        actions.append(attributes.value(u"username"_s).toString() + u": "_s
                       + attributes.value(u"action"_s).toString());
    }
    return actions;
}

// A mistyped password in the change of user leaves the station on the connection that served
// it, says so, and adds no row; a change the server takes shows a row that tells the two
// logins apart.
void tst_MainWindow::refusedUserChangeKeepsTheConnection()
{
    QVERIFY(resize(1280, 800));
    TARVIK_STEP(show(u"desktop"_s));
    QVERIFY(m_site->waitConnected());
    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());
    auto *connections = m_site->evaluate(u"connectionsListModel"_s).value<QAbstractItemModel *>();
    QVERIFY(connections);
    // A failure part-way leaves the next cases the saved administrator's connection.
    const auto restore = qScopeGuard([this] {
        if (QTest::currentTestFailed())
            m_site->evaluate(u"connectionsListModel.activate(0)"_s);
    });
    const int rows = connections->rowCount();
    const int temporaryRole = connections->roleNames().key("temporary");
    int saved = 0;
    for (int row = 0; row < rows; ++row)
        saved += connections->index(row, 0).data(temporaryRole).toBool() ? 0 : 1;
    const int current = connections->property("currentIndex").toInt();
    const QString login = connections->property("currentLogin").toString();
    const qint64 from = QDateTime::currentMSecsSinceEpoch() - 1000;
    QVERIFY(addOperator(u"shiftlead"_s, u"lead-password"_s));

    TARVIK_STEP(changeUserByKeys(u"shiftlead"_s, u"mistyped"_s));
    QVERIFY(snacks.waitFor(0, u"Сервер не принял вход «shiftlead»: неверный логин или пароль. "
                              "Пользователь не сменён"_s));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"main-user-change-refused"_s).isEmpty());
    // The attempt reached the server and was refused there.
    QVERIFY2(QTest::qWaitFor([&] {
                 return journalSince(from).contains(u"shiftlead: Авторизация пользователя не удалась"_s);
             }, GuiSite::WaitMs),
             qPrintable(journalSince(from).join(u'\n')));
    QVERIFY(m_site->waitConnected());
    QTRY_COMPARE_WITH_TIMEOUT(connections->property("currentLogin").toString(), login, GuiSite::WaitMs);
    QCOMPARE(connections->rowCount(), rows);
    QCOMPARE(connections->property("currentIndex").toInt(), current);
    QCOMPARE(m_site->communicator().getCurrentLogin(), login);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"Backend.userGroup"_s).toString(), u"admin"_s,
                              GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(currentLink(), u"desktop"_s, GuiSite::WaitMs);
    // The server serves the station as its administrator still: the users' list is theirs.
    std::vector<Model::UserInfo> users;
    bool listed = false;
    m_site->communicator().getUserList([&](const std::vector<Model::UserInfo> &list) {
        users = list;
        listed = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(listed, GuiSite::WaitMs);
    QVERIFY(std::any_of(users.cbegin(), users.cend(),
                        [](const Model::UserInfo &user) { return user.login == u"shiftlead"_s; }));

    // Accepted, the copy stands beside its saved row, in place of any copy before it, and the
    // two read apart.
    TARVIK_STEP(changeUserByKeys(u"shiftlead"_s, u"lead-password"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"Backend.userGroup"_s).toString(), u"user"_s,
                              GuiSite::WaitMs);
    QVERIFY(m_site->waitConnected());
    QCOMPARE(connections->rowCount(), saved + 1);
    TARVIK_STEP(show(u"desktop"_s));
    QObject *drawer = m_site->object(u"connectionsDrawer"_s);
    QVERIFY(drawer);
    QVERIFY(openPopupBy(*m_site, [this] { return m_site->item(u"desktopConnectionButton"_s); }, drawer));
    QStringList shown;
    for (int row = 0; row < saved + 1; ++row) {
        QQuickItem *item = m_site->item(u"connectionRow%1"_s.arg(row));
        QVERIFY(item);
        shown.append(item->property("text").toString() + u" | "_s + item->property("subText").toString());
    }
    QCOMPARE(QSet<QString>(shown.cbegin(), shown.cend()).size(), shown.size());
    QVERIFY2(shown.contains(u"Цех Тарвик | shiftlead · %1"_s.arg(m_site->address())),
             qPrintable(shown.join(u'\n')));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"main-connections-after-user-change"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!drawer->property("visible").toBool(), GuiSite::WaitMs);

    TARVIK_STEP(changeUser(u"admin"_s, u"rpjda"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"Backend.userGroup"_s).toString(), u"admin"_s,
                              GuiSite::WaitMs);
    QVERIFY(m_site->waitConnected());
}

void tst_MainWindow::reconnectionReturnsToThePage_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("expected");
    // The page shown comes back, a main page and every other page alike: a form open over it
    // stays over it (a main page switched off falls back to the first one switched on).
    QTest::addRow("control panel") << u"sliders"_s << false << u"sliders"_s;
    QTest::addRow("settings, also for admin") << u"settings"_s << false << u"settings"_s;
    // A page holding edits not saved comes back with them, whichever page it is.
    QTest::addRow("settings with a day's name typed") << u"settings"_s << true << u"settings"_s;
}

void tst_MainWindow::reconnectionReturnsToThePage()
{
    QFETCH(QString, from);
    QFETCH(bool, edited);
    QFETCH(QString, expected);
    TARVIK_STEP(view3DOn());
    QVERIFY(resize(1280, 800));
    TARVIK_STEP(show(from));
    QQuickItem *nameField = nullptr;
    const QString typed = u"Название, набранное до обрыва"_s;
    if (edited) {
        QTRY_VERIFY_WITH_TIMEOUT((nameField = m_site->item(u"dayNameField"_s)), GuiSite::WaitMs);
        QVERIFY(typeInto(*m_site, nameField, typed));
        QTRY_VERIFY(m_site->evaluate(u"leavablePage().hasUnsavedEdits"_s).toBool());
    }
    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    const QString instance = m_site->shell().demoInstances().value(0);
    servers.stop(instance);
    QTRY_COMPARE_WITH_TIMEOUT(currentLink(), u"loading"_s, GuiSite::WaitMs);
    QCOMPARE(m_site->evaluate(u"backendConnections.lastLink"_s).toString(), from);
    QTRY_COMPARE(entries(), disconnectedEntries);
    if (from == u"sliders"_s) {
        TARVIK_STEP(settle());
        QVERIFY(!m_site->screenshot(u"main-loading"_s).isEmpty());
    }
    servers.start(instance);
    QVERIFY(m_site->waitConnected());
    QTRY_COMPARE_WITH_TIMEOUT(currentLink(), expected, GuiSite::WaitMs);
    QCOMPARE(m_site->evaluate(u"backendConnections.lastLink"_s).toString(), QString());
    QTRY_COMPARE(entries(), adminEntries);
    if (!edited)
        return;
    // The typed name shows where it was typed; leaving the page asks about it.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->item(u"dayNameField"_s)->property("text").toString(), typed,
                              GuiSite::WaitMs);
    QVERIFY(m_site->evaluate(u"leavablePage().hasUnsavedEdits"_s).toBool());
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"main-reconnected-to-the-edited-page"_s).isEmpty());
    m_site->evaluate(u"showPage(\"desktop\")"_s);
    QQuickItem *discard = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((discard = m_site->item(u"unsavedDiscardButton"_s)) && discard->isVisible(),
                             GuiSite::WaitMs);
    QVERIFY(m_site->click(discard));
    QTRY_COMPARE_WITH_TIMEOUT(currentLink(), u"desktop"_s, GuiSite::WaitMs);
}

void tst_MainWindow::idleBringsThePincodeAndClosesTheConsole()
{
    QVERIFY(resize(1280, 800));
    TARVIK_STEP(show(u"desktop"_s));
    m_site->evaluate(u"FrontendSettings.pincode = \"1234\"; FrontendSettings.usePincode = true"_s);
    QObject *lock = m_site->object(u"pincodeLock"_s);
    QObject *console = m_site->object(u"consoleLoader"_s);
    QVERIFY(lock);
    QVERIFY(console);
    QVERIFY(!lock->property("visible").toBool());
    // A console opened before the lock: it reaches the saved passwords and the lock itself, and
    // lies below the lock's cover, so the lock shuts it.
    m_site->pressKey(Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(console->property("active").toBool(), GuiSite::WaitMs);
    m_site->evaluate(u"idleController.setTimeout(\"pincode_idle\", 200)"_s);
    QTRY_VERIFY_WITH_TIMEOUT(lock->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY(!lock->property("canBeDismissed").toBool());
    // Back to an operator's idle period: with 200 ms the next idle, 200 ms after the check
    // click, would lock again as soon as the closing lock is gone.
    m_site->evaluate(u"idleController.setTimeout(\"pincode_idle\", 30000)"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!console->property("active").toBool(), GuiSite::WaitMs);

    // While the lock is open the console stays shut.
    m_site->pressKey(Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::AltModifier);
    QTest::qWait(100);
    QVERIFY(!console->property("active").toBool());

    QQuickItem *field = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((field = m_site->item(u"pincodeField"_s)), GuiSite::WaitMs);
    m_site->click(field);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), GuiSite::WaitMs);
    // The refused shortcut's key may have reached the field.
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_site->pressKey(Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), QString(), GuiSite::WaitMs);
    m_site->typeText(u"1234"_s);
    QCOMPARE(field->property("text").toString(), u"1234"_s);
    QQuickItem *check = m_site->item(u"pincodeOkButton"_s);
    QVERIFY(check);
    m_site->click(check);
    QTRY_VERIFY_WITH_TIMEOUT(!lock->property("visible").toBool(), GuiSite::WaitMs);
    m_site->evaluate(u"FrontendSettings.usePincode = false"_s);

    m_site->pressKey(Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(console->property("active").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(console->property("height").toReal(), m_site->window()->height() / 4.0, GuiSite::WaitMs);
    m_site->pressKey(Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!console->property("active").toBool(), GuiSite::WaitMs);
}

// A guarded page's prompt left open becomes the station's lock at idle time: Escape no longer
// gives the next person the station, and the page asked for does not open behind it. Five
// wrong PINs in a row hold the next try for 30 s, which the lock's own timer ends.
void tst_MainWindow::idleLocksAnOpenPromptAndWrongPinsWait()
{
    QVERIFY(resize(1280, 800));
    TARVIK_STEP(show(u"desktop"_s));
    m_site->evaluate(u"FrontendSettings.pincode = \"1234\"; "
                     "FrontendSettings.pincodeAreas = [\"settings\"]; "
                     "FrontendSettings.usePincode = true"_s);
    QObject *lock = m_site->object(u"pincodeLock"_s);
    QVERIFY(lock);
    QQuickItem *entry = m_site->item(u"sidebarEntry_settings"_s);
    QVERIFY(entry);
    QTRY_VERIFY_WITH_TIMEOUT(entry->isVisible(), GuiSite::WaitMs);
    m_site->click(entry);
    QTRY_VERIFY_WITH_TIMEOUT(lock->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(lock->property("canBeDismissed").toBool());

    m_site->evaluate(u"idleController.setTimeout(\"pincode_idle\", 200)"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!lock->property("canBeDismissed").toBool(), GuiSite::WaitMs);
    m_site->evaluate(u"idleController.setTimeout(\"pincode_idle\", 30000)"_s);
    QCOMPARE(m_site->text(u"pincodeText"_s),
             u"Для доступа к управлению системой необходимо ввести PIN-код"_s);
    QQuickItem *cancel = m_site->item(u"pincodeCancelButton"_s);
    QVERIFY(cancel);
    QVERIFY(!cancel->isEnabled());
    m_site->pressKey(Qt::Key_Escape);
    m_site->clickAt(QPoint(m_site->window()->width() - 20, m_site->window()->height() - 20));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(lock->property("visible").toBool());

    QQuickItem *field = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((field = m_site->item(u"pincodeField"_s)), GuiSite::WaitMs);
    QQuickItem *check = m_site->item(u"pincodeOkButton"_s);
    QQuickItem *refused = m_site->item(u"invalidPinText"_s);
    QVERIFY(check && refused);
    const auto enter = [&](const QString &pin) {
        m_site->click(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), GuiSite::WaitMs);
        m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
        m_site->pressKey(Qt::Key_Backspace);
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), QString(), GuiSite::WaitMs);
        m_site->typeText(pin);
    };
    for (int attempt = 1; attempt <= 5; ++attempt) {
        enter(u"4321"_s);
        QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), GuiSite::WaitMs);
        m_site->click(check);
        // The refusal shows and fades.
        QTRY_VERIFY_WITH_TIMEOUT(refused->opacity() > 0, GuiSite::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(refused->opacity(), 0.0, GuiSite::WaitMs);
    }
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!check->isEnabled());
    QQuickItem *waitText = m_site->item(u"pincodeWaitText"_s);
    QVERIFY(waitText && waitText->isVisible());
    QCOMPARE(waitText->property("text").toString(),
             u"Пять неверных PIN-кодов подряд. Следующая попытка через 30 секунд"_s);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"main-pincode-wait"_s).isEmpty());
    // Even the right PIN waits.
    enter(u"1234"_s);
    m_site->pressKey(Qt::Key_Return);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(lock->property("visible").toBool());

    QObject *delay = m_site->object(u"pincodeRetryDelay"_s);
    QVERIFY(delay);
    QVERIFY(delay->property("running").toBool());
    QCOMPARE(delay->property("interval").toInt(), 30000);
    // The 30 s have passed.
    QVERIFY(QMetaObject::invokeMethod(delay, "stop"));
    QVERIFY(QMetaObject::invokeMethod(delay, "triggered"));
    QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), GuiSite::WaitMs);
    QVERIFY(!waitText->isVisible());
    m_site->click(check);
    QTRY_VERIFY_WITH_TIMEOUT(!lock->property("visible").toBool(), GuiSite::WaitMs);
    // The prompt's own action belonged to the person who walked away.
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(currentLink(), u"desktop"_s);
    m_site->evaluate(u"FrontendSettings.usePincode = false; FrontendSettings.pincodeAreas = []"_s);
}

// The window closed while a guard's PIN prompt is open, with a day's name typed on the settings
// page: the close waits for that prompt's PIN. The person walks away and the idle lock takes the
// prompt's place: the close goes with the prompt, as its action does. The next operator's PIN
// opens the station on the page as it was, with no question about leaving and the window open.
void tst_MainWindow::closeUnderAPromptGoesWithItAtIdle()
{
    QVERIFY(resize(1280, 800));
    TARVIK_STEP(show(u"settings"_s));
    QQuickItem *nameField = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((nameField = m_site->item(u"dayNameField"_s)), GuiSite::WaitMs);
    QVERIFY(typeInto(*m_site, nameField, u"Название перед уходом"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"leavablePage().hasUnsavedEdits"_s).toBool(),
                             GuiSite::WaitMs);
    m_site->evaluate(u"FrontendSettings.pincode = \"1234\"; FrontendSettings.usePincode = true"_s);
    QObject *lock = m_site->object(u"pincodeLock"_s);
    QVERIFY(lock);
    const auto reset = qScopeGuard([this, lock] {
        m_site->evaluate(u"idleController.setTimeout(\"pincode_idle\", 30000); "
                         "FrontendSettings.usePincode = false; FrontendSettings.pincode = \"\""_s);
        if (lock->property("visible").toBool())
            m_site->evaluate(u"pincodeLock.close()"_s);
        m_site->evaluate(u"showPage(\"desktop\")"_s);
        QQuickItem *discard = nullptr;
        if (QTest::qWaitFor([&] {
                return (discard = m_site->item(u"unsavedDiscardButton"_s)) && discard->isVisible();
            }, GuiSite::WaitMs))
            m_site->click(discard);
        QTRY_COMPARE_WITH_TIMEOUT(currentLink(), u"desktop"_s, GuiSite::WaitMs);
    });
    // A guarded area's prompt, as a guard opens it.
    m_site->evaluate(u"openPincodeLock(\"Для доступа необходим ввод PIN-кода\", true, function () {})"_s);
    QTRY_VERIFY_WITH_TIMEOUT(lock->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(lock->property("canBeDismissed").toBool());
    QCloseEvent close;
    QCoreApplication::sendEvent(m_site->window(), &close);
    QVERIFY(!close.isAccepted());

    m_site->evaluate(u"idleController.setTimeout(\"pincode_idle\", 200)"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!lock->property("canBeDismissed").toBool(), GuiSite::WaitMs);
    m_site->evaluate(u"idleController.setTimeout(\"pincode_idle\", 30000)"_s);
    QCOMPARE(m_site->text(u"pincodeText"_s),
             u"Для доступа к управлению системой необходимо ввести PIN-код"_s);

    QQuickItem *field = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((field = m_site->item(u"pincodeField"_s)), GuiSite::WaitMs);
    QVERIFY(m_site->click(field));
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), GuiSite::WaitMs);
    QVERIFY(m_site->typeText(u"1234"_s));
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), u"1234"_s, GuiSite::WaitMs);
    QVERIFY(m_site->click(m_site->item(u"pincodeOkButton"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(!lock->property("visible").toBool(), GuiSite::WaitMs);
    // The close's call, had it outlived its prompt, comes in the turn after the lock has gone.
    QVERIFY(m_site->waitForFrame());
    QVERIFY(m_site->waitForFrame());
    QQuickItem *question = m_site->item(u"unsavedSaveButton"_s);
    QVERIFY2(!question || !question->isVisible(), "the next operator is asked about leaving");
    QVERIFY(m_site->window()->isVisible());
    QCOMPARE(currentLink(), u"settings"_s);
    QCOMPARE(m_site->item(u"dayNameField"_s)->property("text").toString(), u"Название перед уходом"_s);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"main-close-gone-with-the-prompt"_s).isEmpty());
}

void tst_MainWindow::restartTheServer()
{
    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    const QString instance = m_site->shell().demoInstances().value(0);
    servers.stop(instance);
    QTRY_COMPARE(currentLink(), u"loading"_s);
    servers.start(instance);
    QVERIFY(m_site->waitConnected());
}

void tst_MainWindow::openSettingsBy(const QString &way)
{
    if (way == u"strip"_s || way == u"drawer"_s) {
        const bool narrow = way == u"drawer"_s;
        QVERIFY(resize(narrow ? 800 : 1280, 800));
        TARVIK_STEP(show(u"desktop"_s));
        TARVIK_STEP(settle());
        if (narrow)
            TARVIK_STEP(openDrawer());
        QQuickItem *entry =
                m_site->item((narrow ? u"drawerEntry_"_s : u"sidebarEntry_"_s) + u"settings"_s);
        QVERIFY(entry);
        QTRY_VERIFY(entry->isVisible());
        m_site->click(entry);
    } else if (way.startsWith(u"quick schedule"_s)) {
        QVERIFY(resize(1280, 800));
        const QString page = way.endsWith(u"3D view"_s) ? u"3dview"_s : u"desktop"_s;
        TARVIK_STEP(show(page));
        TARVIK_STEP(settle());
        m_site->evaluate(u"quickScheduleDialog.showDialog([])"_s);
        QObject *dialog = m_site->evaluate(u"quickScheduleDialog.dialog"_s).value<QObject *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(m_site->waitForFrame());
        QQuickItem *editor = m_site->item(u"scheduleEditorButton"_s);
        QVERIFY(editor);
        m_site->click(editor);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    } else if (way == u"no other page"_s) {
        QVERIFY(resize(1280, 800));
        // A connection whose main pages are all off falls back to the settings.
        m_site->evaluate(u"ConnectionStorage.desktopEnabled = false; "
                         "ConnectionStorage.slidersEnabled = false; "
                         "ConnectionStorage.statisticsEnabled = false; "
                         "ConnectionStorage.view3DEnabled = false"_s);
        QTRY_COMPARE(m_site->evaluate(u"backendConnections.defaultLink"_s).toString(),
                     u"settings"_s);
        TARVIK_STEP(restartTheServer());
    } else {
        QFAIL(qPrintable(u"no such way: "_s + way));
    }
}

void tst_MainWindow::settingsAskForThePinWhereverOpened_data()
{
    QTest::addColumn<QString>("way");
    for (const char *way : {"strip", "drawer", "quick schedule on the desktop",
                            "quick schedule on the 3D view", "no other page"})
        QTest::addRow("%s", way) << QString::fromLatin1(way);
}

// With the settings behind the PIN, every way to the page asks for it: the dismissed prompt
// leaves the page unopened, the right PIN opens it.
void tst_MainWindow::settingsAskForThePinWhereverOpened()
{
    QFETCH(QString, way);
    m_site->evaluate(u"FrontendSettings.pincode = \"1234\"; "
                     "FrontendSettings.pincodeAreas = [\"settings\"]"_s);
    const auto reset = qScopeGuard([this] {
        m_site->evaluate(u"pincodeLock.close(); FrontendSettings.pincodeAreas = []; "
                         "FrontendSettings.pincode = \"\"; "
                         "ConnectionStorage.desktopEnabled = true; "
                         "ConnectionStorage.slidersEnabled = true; "
                         "ConnectionStorage.statisticsEnabled = true; "
                         "ConnectionStorage.view3DEnabled = true"_s);
    });
    QObject *lock = m_site->object(u"pincodeLock"_s);
    QVERIFY(lock);

    TARVIK_STEP(openSettingsBy(way));
    QTRY_VERIFY(lock->property("opened").toBool());
    QVERIFY(lock->property("canBeDismissed").toBool());
    const QString under = currentLink();
    QVERIFY2(under != u"settings"_s, qPrintable(way));
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!lock->property("visible").toBool());
    QTRY_VERIFY(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool());
    QCOMPARE(currentLink(), under);

    TARVIK_STEP(openSettingsBy(way));
    QTRY_VERIFY(lock->property("opened").toBool());
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(currentLink(), under);
    QQuickItem *field = m_site->item(u"pincodeField"_s);
    QVERIFY(field);
    m_site->click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    m_site->typeText(u"1234"_s);
    m_site->pressKey(Qt::Key_Return);
    QTRY_VERIFY(!lock->property("visible").toBool());
    QTRY_COMPARE(currentLink(), u"settings"_s);
}

// The tool tip of the narrow window's menu button would stay under the mouse after the click
// that opens the drawer, over the drawer's first entries.
void tst_MainWindow::menuToolTipLeavesTheDrawerFree()
{
    QVERIFY(resize(800, 900));
    TARVIK_STEP(show(u"desktop"_s));
    // The mouse comes to the menu button and rests there while it clicks, as a hand does.
    QQuickItem *menu = leftActionButton();
    QVERIFY(menu);
    QVERIFY(m_site->waitForFrame());
    const QPoint onMenu = GuiSite::centreOf(menu);
    QTest::mouseMove(m_site->window(), onMenu);
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("hovered").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QTest::mouseClick(m_site->window(), Qt::LeftButton, Qt::NoModifier, onMenu);
    QObject *drawer = leftForm(u"mobileSidebar"_s);
    QVERIFY(drawer);
    QTRY_COMPARE_WITH_TIMEOUT(drawer->property("position").toReal(), 1.0, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"main-drawer-opened"_s).isEmpty());
    // The button under the mouse has no tip to show while the drawer lies beside it.
    QCOMPARE(menu->property("toolTip").toString(), QString());
    // The first entry under the title, clicked on its text, right below the menu button.
    QObject *connections = m_site->object(u"connectionsDrawer"_s);
    QVERIFY(connections);
    QQuickItem *row = m_site->item(u"drawerConnection"_s);
    QVERIFY(row);
    const QPoint onText = row->mapToScene(QPointF(80, row->height() / 2 - 8)).toPoint();
    QTest::mouseMove(m_site->window(), onText);
    QTest::mouseClick(m_site->window(), Qt::LeftButton, Qt::NoModifier, onText);
    QTRY_VERIFY_WITH_TIMEOUT(connections->property("opened").toBool(), GuiSite::WaitMs);
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!connections->property("visible").toBool(), GuiSite::WaitMs);
    if (drawer->property("visible").toBool()) {
        m_site->pressKey(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!drawer->property("visible").toBool(), GuiSite::WaitMs);
    }
    QVERIFY(resize(1280, 800));
}

// The saved connections read anew make the first of them current, whichever was current.
void tst_MainWindow::connectionsReloadedActivateTheFirst()
{
    QVERIFY(resize(1280, 800));
    QObject *connections = m_site->evaluate(u"connectionsListModel"_s).value<QObject *>();
    QVERIFY(connections);
    const QString first = m_site->evaluate(u"connectionsListModel.get(0).address"_s).toString();
    // A second saved connection, to a port where nobody listens, made current.
    const QString closed = u"127.0.0.1:%1"_s.arg(ApiTest::freePortPair());
    QVERIFY(m_site->evaluate(u"connectionsListModel.add(\"Закрытый порт\", \"%1\", \"admin\", \"rpjda\", {})"_s
                                     .arg(closed))
                    .toBool());
    // Saved rows come before the temporary ones of a change of user.
    const int second = m_site->evaluate(u"connectionsListModel.getConnectionIndex(\"%1\", \"admin\", \"rpjda\")"_s
                                                .arg(closed))
                               .toInt();
    QVERIFY(second > 0);
    const QString findClosed = u"connectionsListModel.getConnectionIndex(\"%1\", \"admin\", \"rpjda\")"_s.arg(closed);
    m_site->evaluate(u"connectionsListModel.activate(%1)"_s.arg(second));
    // Another saved connection drops a temporary copy of a change of user, and the rows after it
    // move up.
    QTRY_VERIFY_WITH_TIMEOUT(connections->property("currentIndex").toInt() == m_site->evaluate(findClosed).toInt(),
                             GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().address() != first, GuiSite::WaitMs);

    QVERIFY(QMetaObject::invokeMethod(connections, "loadedChanged"));
    QTRY_COMPARE_WITH_TIMEOUT(connections->property("currentIndex").toInt(), 0, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->communicator().address(), first, GuiSite::WaitMs);
    QVERIFY(m_site->waitConnected());
    bool removed = false;
    QVERIFY(QMetaObject::invokeMethod(connections, "remove", Q_RETURN_ARG(bool, removed),
                                      Q_ARG(int, m_site->evaluate(findClosed).toInt())));
    QVERIFY(removed);
}

// This build is given no vendor contacts: the dialog shows none rather than invented ones.
void tst_MainWindow::versionDialogShowsNoMadeUpContacts()
{
    QVERIFY(resize(1280, 800));
    TARVIK_STEP(show(u"desktop"_s));
    QQuickItem *logo = m_site->item(u"logoButton"_s);
    QVERIFY(logo);
    m_site->click(logo);
    auto *dialog = m_site->object<QObject>(u"versionInfoDialog"_s);
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), GuiSite::WaitMs);
    QStringList shown;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            shown.append(text);
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(dialog->property("contentItem").value<QQuickItem *>());
    QVERIFY2(shown.contains(u"Версия 5.8.0"_s), qPrintable(shown.join(u" | "_s)));
    for (const QString &text : std::as_const(shown)) {
        QVERIFY2(!text.contains(u"горячая линия"_s) && !text.contains(u"E-mail"_s)
                         && !text.contains(u"www."_s),
                 qPrintable(text));
    }
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"main-version-dialog"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
}

void tst_MainWindow::unreadErrorsBlink()
{
    // The pulse's ends pass within a few milliseconds: read at Qt's own animation timer, not the
    // test programs' ten frames a second, whose steps step over them (for this case and those
    // after it).
    FrameRateAnimationDriver::standAside();
    QVERIFY(resize(1280, 800));
    QQuickItem *alarm = m_site->item(u"errorsButton"_s);
    QVERIFY(alarm);
    QVERIFY(!alarm->isVisible());
    QQuickItem *strip = qobject_cast<QQuickItem *>(leftForm(u"desktopSidebar"_s));
    QVERIFY(strip);
    m_site->evaluate(u"Errors.logError(\"test\", \"Проверка\")"_s, strip);
    QTRY_VERIFY(alarm->isVisible());
    // Read at every frame, as the eye sees it: polling a loaded machine can miss the ends.
    qreal lowest = 1;
    qreal highest = 0;
    const QMetaObject::Connection onFrame
            = connect(m_site->window(), &QQuickWindow::afterAnimating, this, [&] {
                  lowest = std::min(lowest, alarm->opacity());
                  highest = std::max(highest, alarm->opacity());
              });
    const bool blinked
            = QTest::qWaitFor([&] { return lowest < 0.4 && highest > 0.9; }, GuiSite::WaitMs);
    disconnect(onFrame);
    QVERIFY2(blinked, qPrintable(u"%1 to %2"_s.arg(lowest).arg(highest)));
    // The error dialog opened by itself; reading the error there stops the alarm.
    QObject *popup = m_site->evaluate(u"errorPopup"_s).value<QObject *>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QTRY_VERIFY(!alarm->isVisible());
}

void tst_MainWindow::confirmedExitEndsTheProgram()
{
    QQuickItem *exit = m_site->item(u"exitButton"_s);
    QVERIFY(exit);
    m_site->click(exit);
    QObject *dialog = m_site->object(u"confirmationDialog"_s);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(m_site->evaluate(u"confirmationDialog.text"_s).toString(), u"Выйти из программы?"_s);
    auto *confirm = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(confirm);
    QCOMPARE(confirm->property("text").toString(), u"Выйти"_s);
    QTimer::singleShot(0, this, [this, confirm] { m_site->click(confirm); });
    // Were the exit not to end the loop, this would, with another code.
    QTimer::singleShot(GuiSite::WaitMs, qApp, [] { QCoreApplication::exit(3); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

TARVIK_GUI_TEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
