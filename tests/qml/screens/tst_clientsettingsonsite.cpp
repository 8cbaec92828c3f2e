// The client's settings tab of the settings page, in the main window of the client on the
// demonstration site: the page list by connection and by what the computer offers, the
// interface language switched to English and back, the display's idle time, the PIN that
// saving asks for, the demonstration presets with a cancelled and an accepted file dialog, the
// clock set through timedatectl and the local configurator's network page. Client settings are
// read from their files, the clock from the recorded commands, the network from the
// configurator's test peer.
#include "guisite.h"
#include "quickitems.h"
#include "recordingcommandrunner.h"
#include "sitesteps.h"

#include "app/client/clienttimecontroller.h"
#include "app/client/embedded/embeddedbackendserver.h"
#include "app/client/frontendsettings.h"
#include "communicator/connectionslistmodel.h"
#include "model/shoppart.h"
#include "configuratorpeer.h"
#include "system/configuratorconnection.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>

#include <quazip/quazip.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// Moments on the steady clock since it was made; -1 until they come.
class SteadyStopwatch : public QObject
{
    Q_OBJECT

public:
    SteadyStopwatch() { m_clock.start(); }
    void mark(qint64 *moment) const
    {
        if (*moment < 0)
            *moment = m_clock.elapsed();
    }

    qint64 cameAt = -1;
    qint64 closingAt = -1;

public slots:
    void closing() { mark(&closingAt); }

private:
    QElapsedTimer m_clock;
};

class tst_ClientSettingsOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settingsPageShowsTheScreen();
    void pageListFollowsTheConnection();
    void interfaceTurnsEnglishAndBack();
    void languageSaveStaysOnThePage_data();
    void languageSaveStaysOnThePage();
    void displayIdleMinutes_data();
    void displayIdleMinutes();
    void displayIdleTimeWrittenToTheFile();
    void pincodeAskedBeforeSaving();
    void savedPincodeOpensTheLock_data();
    void savedPincodeOpensTheLock();
    void keyboardLayoutsSavedInListOrder();
    void demoPresetFromACancelledDialogLoadsNothing();
    void demoPresetFromAChosenFile();
    void demoPresetOfTheProgramLoadsItsArchive();
    void demoFileKeepsTheSitesAccounts();
    void demoExportConfirmationStaysItsTime();
    void demoModeShownAndItsSiteExported();
    void demoExportAsksBeforeReplacingAFile();
    void clockSaveBeforeItsReadingSaysSo();
    void clockSetThroughTimedatectl();
    void clockFailureIsToldAsFailure();
    void networkPageOverTheLocalConfigurator();
    void narrowLayoutOpensThePageWithItsActions();
    void windowClosedWhileAPinPromptIsOpen();
    void cleanupTestCase();

private:
    QQuickItem *screen() const { return m_site->item(u"clientSettingsEditor"_s); }
    QObject *page() const { return screen()->property("currentPage").value<QObject *>(); }
    QStringList pageNames() const
    {
        QStringList names;
        for (const QVariant &entry : screen()->property("pages").toList())
            names << entry.toMap().value(u"name"_s).toString();
        return names;
    }
    QString frontendFile(const QString &name) const
    {
        return m_site->shell().frontendFolder().filePath(name);
    }
    QObject *frontendSettings() { return singleton(*m_site, "FrontendSettings"); }
    // False, with a failure that says what did not happen, unless a failure before says why.
    static bool notDone(const QString &what)
    {
        if (!QTest::currentTestFailed())
            QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        return false;
    }
    // The settings page with the client's tab chosen by a click, as an operator opens it; true
    // once the tab's screen stands still.
    bool openClientTab()
    {
        if (!showLink(*m_site, u"settings"_s))
            return false;
        QQuickItem *tabs = m_site->item(u"settingsTabs"_s);
        if (!tabs)
            return notDone(u"the settings page has no tabs"_s);
        const auto onClientTab = [tabs] { return tabs->property("currentIndex").toInt() == 2; };
        if (!onClientTab()
            && !m_site->clickWhenStill([this] { return m_site->item(u"settingsTab_client"_s); },
                                       onClientTab))
            return notDone(u"the client's tab was not chosen"_s);
        if (!QTest::qWaitFor([this] { return screen() && screen()->isVisible(); }, GuiSite::WaitMs))
            return notDone(u"the client's tab shows no screen"_s);
        // The tabs slide into place: clicks wait until the screen stands still.
        const bool still = m_site->stillValue([this]() -> QVariant {
                                   return screen() ? QVariant(screen()->mapToScene(QPointF(0, 0)))
                                                   : QVariant();
                               }).isValid();
        return still || notDone(u"the client's screen kept moving"_s);
    }
    // Clicks the list row of the page with that name as an operator does; true once the page
    // is made.
    bool choosePage(const QString &name)
    {
        if (!chooseInEditor(*m_site, screen(), name))
            return false;
        return QTest::qWaitFor([this] { return page() != nullptr; }, GuiSite::WaitMs)
               || notDone(u"the page \"%1\" was not made"_s.arg(name));
    }
    // The page of that name opened anew, as it is when an operator comes to it from another
    // page: the one shown is left for the first page first.
    bool choosePageAnew(const QString &name)
    {
        if (screen()->property("currentName").toString() == name && !choosePage(u"Интерфейс"_s))
            return false;
        return choosePage(name);
    }
    QQuickItem *named(const QString &name) const { return m_site->item(name); }
    bool clickNamed(const QString &name)
    {
        if (QTest::currentTestFailed())
            return false;
        if (!m_site->waitForFrame())
            return notDone(u"no frame came before \"%1\" was clicked"_s.arg(name));
        // The one shown: a page left in a narrow window may stay behind its list, hidden, with
        // items of the same names, where a person cannot click.
        QQuickItem *found = shownItem(m_site->window()->contentItem(), name);
        if (!found)
            return notDone(name + u" is not shown"_s);
        return m_site->click(found);
    }
    bool save() { return clickNamed(u"clientSettingsSaveFab"_s); }
    // Picks the file of that name in the open file dialog's list and opens it, as an operator
    // does.
    bool openInFileDialog(QObject *dialog, const QString &fileName)
    {
        QQuickItem *row = fileDialogRow(*m_site, fileName);
        return row && m_site->click(row) && clickInFileDialog(*m_site, dialog, u"Открыть"_s);
    }
    // The main window's snackbar messages since the start, in order.
    std::unique_ptr<SnackRecorder> m_snacks;

    std::unique_ptr<GuiSite> m_site;
};

void tst_ClientSettingsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    // Every message the snackbar queues, as the operator reads them one after the other.
    m_snacks = std::make_unique<SnackRecorder>(m_site->object(u"snackbar"_s));
    QVERIFY(m_snacks->valid());
    QVERIFY(openClientTab());
    // The clock's tool answers on this computer (its programs are recorded, never run).
    QTRY_VERIFY(screen()->property("timeAvailable").toBool());
}

void tst_ClientSettingsOnSite::settingsPageShowsTheScreen()
{
    QQuickItem *loader = m_site->item(u"clientSettingsScreen"_s);
    QVERIFY(loader);
    QVERIFY(!loader->property("missing").toBool());
    QCOMPARE(loader->property("screen").value<QQuickItem *>(), screen());
    QVERIFY(!findIn(loader, u"screenPlaceholder"_s));
    // The first page is open from the start, with its Save button; Interface has no Refresh.
    QCOMPARE(screen()->property("currentName").toString(), u"Интерфейс"_s);
    QVERIFY(named(u"clientSettingsSaveFab"_s)->isVisible());
    QCOMPARE(screen()->property("globalActions").toList().size(), 0);
    QVERIFY(!m_site->screenshot(u"client-settings-screen"_s).isEmpty());
}

// Administrators see the client's own pages, others only what belongs to this computer; a
// display tool adds its page; losing the server drops the pages that need it.
void tst_ClientSettingsOnSite::pageListFollowsTheConnection()
{
    const QStringList admin{u"Интерфейс"_s, u"PIN-код"_s, u"Время и дата"_s, u"Демо-режим"_s};
    QCOMPARE(pageNames(), admin);
    const QString shownBefore = screen()->property("currentName").toString();

    screen()->setProperty("displayAvailable", true);
    QCOMPARE(pageNames(), (QStringList{u"Интерфейс"_s, u"PIN-код"_s, u"Время и дата"_s,
                                       u"Настройка дисплея"_s, u"Демо-режим"_s}));
    screen()->setProperty("displayAvailable", false);
    QCOMPARE(pageNames(), admin);

    // A rebuilt list keeps the chosen page, made anew.
    QVERIFY(choosePage(u"PIN-код"_s));
    QPointer<QObject> before = page();
    screen()->setProperty("displayAvailable", true);
    QTRY_VERIFY(!before);
    QCOMPARE(screen()->property("currentName").toString(), u"PIN-код"_s);
    screen()->setProperty("displayAvailable", false);

    QVERIFY(m_site->loginAsUser());
    QVERIFY(openClientTab());
    QCOMPARE(pageNames(), QStringList{u"Демо-режим"_s});
    QCOMPARE(screen()->property("currentName").toString(), u"Демо-режим"_s);

    QVERIFY(m_site->loginAsAdmin());
    QVERIFY(openClientTab());
    QCOMPARE(pageNames(), admin);

    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    const QString instance = m_site->shell().demoInstances().value(0);
    servers.stop(instance);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().status()
                                     != AbstractBackendCommunicator::Connected,
                             GuiSite::WaitMs);
    QCOMPARE(pageNames(), QStringList{u"Демо-режим"_s});
    servers.start(instance);
    QVERIFY(m_site->waitConnected());
    QVERIFY(openClientTab());
    QTRY_COMPARE(pageNames(), admin);
    // The user's list left the demonstration page chosen: the page shown before comes back.
    QVERIFY(choosePage(shownBefore));
    QCOMPARE(screen()->property("currentName").toString(), shownBefore);
}

// "English" and Save store the locale and turn the interface English (the server is asked
// again in that language); the views and connection rights go where they belong. Russian
// comes back the same way.
void tst_ClientSettingsOnSite::interfaceTurnsEnglishAndBack()
{
    QVERIFY(choosePage(u"Интерфейс"_s));
    QVERIFY(pickInMenu(*m_site, named(u"clientLanguageField"_s), u"English"_s));
    QVERIFY(clickNamed(u"clientStatisticsEnabled"_s));
    QVERIFY(clickNamed(u"clientEditConnections"_s));
    QCOMPARE(singleton(*m_site, "LanguageController")->property("locale").toString(), u"ru_RU"_s);
    const qsizetype snacks = m_snacks->texts.size();
    QVERIFY(save());
    QTRY_COMPARE(readJson(frontendFile(u"frontend_locale.json"_s)).value(u"locale"_s).toString(),
                 u"en_GB"_s);
    QTRY_COMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(m_snacks->texts.last(), u"Saved"_s);
    QCOMPARE(m_site->evaluate(u"connectionsListModel.getStoredValue(\"statisticsEnabled\", true)"_s)
                     .toBool(),
             false);
    QCOMPARE(frontendSettings()->property("lockConnections").toBool(), true);

    // The client asks the server again, in English.
    QVERIFY(m_site->waitConnected());
    QVERIFY(openClientTab());
    QTRY_COMPARE(m_site->text(u"settingsTab_client"_s), u"Client"_s);
    QTRY_COMPARE(pageNames().value(0), u"Interface"_s);
    QVERIFY(choosePage(u"Interface"_s));
    QVERIFY(pickInMenu(*m_site, named(u"clientLanguageField"_s), u"Русский"_s));
    QVERIFY(clickNamed(u"clientStatisticsEnabled"_s));
    QVERIFY(clickNamed(u"clientEditConnections"_s));
    QVERIFY(save());
    QTRY_COMPARE(readJson(frontendFile(u"frontend_locale.json"_s)).value(u"locale"_s).toString(),
                 u"ru_RU"_s);
    QCOMPARE(
            m_site->evaluate(u"connectionsListModel.getStoredValue(\"statisticsEnabled\", false)"_s)
                    .toBool(),
            true);
    QCOMPARE(frontendSettings()->property("lockConnections").toBool(), false);
    QVERIFY(m_site->waitConnected());
    QVERIFY(openClientTab());
    QTRY_COMPARE(m_site->text(u"settingsTab_client"_s), u"Клиент"_s);
    QTRY_COMPARE(pageNames().value(0), u"Интерфейс"_s);
}

void tst_ClientSettingsOnSite::languageSaveStaysOnThePage_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addRow("wide") << false;
    QTest::addRow("narrow") << true;
}

// The client logs in again for the server's texts in the new language; the operator stays on
// the page the change was saved on, and Back leads from there as before.
void tst_ClientSettingsOnSite::languageSaveStaysOnThePage()
{
    QFETCH(bool, narrow);
    QVERIFY(m_site->resize(narrow ? QSize(900, 800) : GuiSite::WindowSize));
    QVERIFY(openClientTab());
    QTRY_COMPARE_WITH_TIMEOUT(screen()->property("mobile").toBool(), narrow, GuiSite::WaitMs);
    QObject *settingsPage = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
    QVERIFY(settingsPage);
    QQuickItem *tabs = m_site->item(u"settingsTabs"_s);
    QVERIFY(tabs);
    // The editor's own page in the narrow window: its Save is a button of its tool bar.
    const auto saveInToolBar = [this](const QString &text) -> bool {
        auto *editorPage = screen()->property("page").value<QObject *>();
        auto *bar = editorPage ? editorPage->property("appBar").value<QQuickItem *>() : nullptr;
        if (!bar || !m_site->waitForFrame())
            return false;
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
        QQuickItem *button = find(bar);
        if (!button)
            return false;
        m_site->click(button);
        return true;
    };
    struct Round
    {
        QString language;
        QString locale;
        QString pageBefore;
        QString pageAfter;
        QString save;
    };
    for (const Round &round : {Round{u"English"_s, u"en_GB"_s, u"Интерфейс"_s, u"Interface"_s, u"Сохранить"_s},
                               Round{u"Русский"_s, u"ru_RU"_s, u"Interface"_s, u"Интерфейс"_s, u"Save"_s}}) {
        QVERIFY(choosePage(round.pageBefore));
        QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool(), GuiSite::WaitMs);
        auto *shownPage = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
        const int depth = m_site->evaluate(u"mainWindow.pageStack.depth"_s).toInt();
        const QString link = m_site->evaluate(u"nav.currentLink"_s).toString();
        QCOMPARE(shownPage == settingsPage, !narrow);
        QVERIFY(pickInMenu(*m_site, named(u"clientLanguageField"_s), round.language));
        QSignalSpy statuses(&m_site->communicator(), &AbstractBackendCommunicator::statusChanged);
        if (narrow)
            QVERIFY(saveInToolBar(round.save));
        else
            QVERIFY(save());
        QTRY_COMPARE_WITH_TIMEOUT(readJson(frontendFile(u"frontend_locale.json"_s)).value(u"locale"_s).toString(),
                     round.locale, GuiSite::WaitMs);
        // Logged in again, in the new language.
        QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    bool connecting = false;
                    for (const QList<QVariant> &change : std::as_const(statuses)) {
                        const int status = change.value(0).toInt();
                        connecting = connecting || status == AbstractBackendCommunicator::Connecting;
                        if (connecting && status == AbstractBackendCommunicator::Connected)
                            return true;
                    }
                    return false;
                }(),
                GuiSite::WaitMs);
        QVERIFY(m_site->waitConnected());
        QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool(), GuiSite::WaitMs);
        QVERIFY(m_site->waitForFrame());
        QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), link);
        QCOMPARE(m_site->evaluate(u"nav.lastLink"_s).toString(), u"settings"_s);
        QCOMPARE(m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>(), shownPage);
        QCOMPARE(m_site->evaluate(u"mainWindow.pageStack.depth"_s).toInt(), depth);
        QCOMPARE(tabs->property("currentIndex").toInt(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(screen()->property("currentName").toString(), round.pageAfter, GuiSite::WaitMs);
    }
    QVERIFY(!m_site->screenshot(narrow ? u"client-settings-language-narrow"_s
                                       : u"client-settings-language-wide"_s).isEmpty());
    if (narrow) {
        // Back, the tool bar's arrow: the list of pages, then the desktop.
        const auto back = [this] {
            QVERIFY(m_site->waitForFrame());
            auto *bar = m_site->evaluate(u"mainWindow.header"_s).value<QQuickItem *>();
            QVERIFY(bar);
            auto *button = bar->findChild<QQuickItem *>(u"leftActionButton"_s);
            QVERIFY(button && button->isVisible());
            m_site->click(button);
        };
        back();
        QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>(),
                     settingsPage, GuiSite::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool(), GuiSite::WaitMs);
        // The list's own arrow opens the drawer in a narrow window; the platform's Back key
        // goes to the desktop.
        m_site->pressKey(Qt::Key_Back);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString(), u"desktop"_s, GuiSite::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"mainWindow.pageStack.depth"_s).toInt(), 1, GuiSite::WaitMs);
    }
    QVERIFY(m_site->resize(GuiSite::WindowSize));
    // The cases after this one start on the client tab.
    QVERIFY(openClientTab());

    // Back in the wide window the page has the window's room again, not the narrow width it
    // was left at, its tabs' screens fill it, and what lies right of where the narrow page
    // ended answers a click: the statistics box ticks, and a second click puts it back.
    QTRY_COMPARE_WITH_TIMEOUT(screen()->property("mobile").toBool(), false, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    auto *stack = m_site->evaluate(u"mainWindow.pageStack"_s).value<QQuickItem *>();
    auto *pageItem = qobject_cast<QQuickItem *>(settingsPage);
    QQuickItem *swipe = named(u"settingsSwipeView"_s);
    QQuickItem *loader = named(u"clientSettingsScreen"_s);
    QVERIFY(stack && pageItem && swipe && loader);
    QCOMPARE(m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>(), settingsPage);
    QCOMPARE(pageItem->size(), stack->size());
    QCOMPARE(swipe->size(), pageItem->size());
    QCOMPARE(loader->size(), swipe->size());
    QCOMPARE(screen()->size(), loader->size());
    QVERIFY(choosePage(u"Интерфейс"_s));
    QQuickItem *box = named(u"clientStatisticsEnabled"_s);
    QVERIFY(box);
    QVERIFY(m_site->waitForFrame());
    const qreal narrowEnd = stack->mapToScene(QPointF(900, 0)).x();
    const QRectF boxRect = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
    QVERIFY2(boxRect.right() > narrowEnd + 40,
             qPrintable(u"the box ends at %1"_s.arg(boxRect.right())));
    const QPoint at = QPointF(narrowEnd + 20, boxRect.center().y()).toPoint();
    const bool before = box->property("checked").toBool();
    QVERIFY(m_site->clickAt(at));
    QTRY_COMPARE_WITH_TIMEOUT(box->property("checked").toBool(), !before, GuiSite::WaitMs);
    QVERIFY(!m_site->screenshot(narrow ? u"client-settings-wide-after-narrow"_s
                                       : u"client-settings-wide-after-wide"_s).isEmpty());
    QVERIFY(m_site->clickAt(at));
    QTRY_COMPARE_WITH_TIMEOUT(box->property("checked").toBool(), before, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!screen()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

void tst_ClientSettingsOnSite::displayIdleMinutes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shown");
    // 0 for a minute past the bottom or past the top: the field is marked and saves nothing.
    QTest::addRow("5 minutes") << u"5"_s << 5;
    QTest::addRow("0, one past the bottom") << u"0"_s << 0;
    QTest::addRow("1") << u"1"_s << 1;
    QTest::addRow("1440") << u"1440"_s << 1440;
    QTest::addRow("1441, one past the top") << u"1441"_s << 0;
    QTest::addRow("2000, far past the top") << u"2000"_s << 0;
}

// Whole minutes 1 to 24 hours, stored in milliseconds; the page shows the stored minutes when
// it is opened again.
void tst_ClientSettingsOnSite::displayIdleMinutes()
{
    QFETCH(QString, typed);
    QFETCH(int, shown);
    screen()->setProperty("displayAvailable", true);
    // The computer without the display tool again for the cases after this one.
    const auto withoutTheTool = qScopeGuard([this] { screen()->setProperty("displayAvailable", false); });
    QVERIFY(choosePage(u"Настройка дисплея"_s));
    QQuickItem *minutes = named(u"clientScreenPoweroffInterval"_s);
    QVERIFY(minutes);
    const int stored = frontendSettings()->property("screenPoweroffInterval").toInt();
    QVERIFY(typeInto(*m_site, minutes, typed));
    const qsizetype snacks = m_snacks->texts.size();
    if (shown == 0) {
        // Marked, never put at the limit: the save keeps the stored minutes and says nothing
        // was saved; the stored number typed back ends the edit.
        QVERIFY(minutes->property("hasError").toBool());
        QVERIFY(save());
        QVERIFY(m_site->waitForFrame());
        QCOMPARE(minutes->property("text").toString(), typed);
        QCOMPARE(frontendSettings()->property("screenPoweroffInterval").toInt(), stored);
        QCOMPARE(m_snacks->texts.size(), snacks);
        QVERIFY(typeInto(*m_site, minutes, QString::number(stored / 60000)));
        QVERIFY(!minutes->property("hasError").toBool());
        return;
    }
    QVERIFY(save());
    QTRY_COMPARE(frontendSettings()->property("screenPoweroffInterval").toInt(), shown * 60000);
    QTRY_COMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(m_snacks->texts.last(), u"Сохранено"_s);

    QVERIFY(choosePage(u"Демо-режим"_s));
    QVERIFY(choosePage(u"Настройка дисплея"_s));
    QCOMPARE(named(u"clientScreenPoweroffInterval"_s)->property("text").toString(),
             QString::number(shown));
}

// The write follows the last change after the settings' save delay.
void tst_ClientSettingsOnSite::displayIdleTimeWrittenToTheFile()
{
    screen()->setProperty("displayAvailable", true);
    QVERIFY(choosePage(u"Настройка дисплея"_s));
    QVERIFY(clickNamed(u"clientScreenPoweroff"_s));
    QVERIFY(typeInto(*m_site, named(u"clientScreenPoweroffInterval"_s), u"5"_s));
    QVERIFY(save());
    const QString file = frontendFile(FrontendSettings::FileName);
    QTRY_VERIFY_WITH_TIMEOUT(readJson(file).value(u"screen_poweroff_interval"_s).toInt() == 300000,
                             int(FrontendSettings::DefaultSaveInterval.count()) + 10000);
    QCOMPARE(readJson(file).value(u"use_screen_poweroff"_s).toBool(), true);
    // Back off: the window would switch the display off while the test idles.
    QVERIFY(choosePage(u"Настройка дисплея"_s));
    QVERIFY(clickNamed(u"clientScreenPoweroff"_s));
    QVERIFY(save());
    QTRY_VERIFY(!frontendSettings()->property("useScreenPoweroff").toBool());
    screen()->setProperty("displayAvailable", false);
}

// Without a PIN the page saves at once; with one, saving waits for it: a dismissed PIN dialog
// saves nothing and shows no "Сохранено", the right PIN saves what the page held.
void tst_ClientSettingsOnSite::pincodeAskedBeforeSaving()
{
    QObject *settings = frontendSettings();
    QCOMPARE(settings->property("pincode").toString(), QString());
    QVERIFY(choosePage(u"PIN-код"_s));
    QVERIFY(typeInto(*m_site, named(u"clientPincodeField"_s), u"12a34"_s));
    qsizetype snacks = m_snacks->texts.size();
    QVERIFY(save());
    // Only digits are taken.
    QTRY_COMPARE(settings->property("pincode").toString(), u"1234"_s);
    QTRY_COMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(m_snacks->texts.last(), u"Сохранено"_s);
    QCOMPARE(settings->property("usePincode").toBool(), false);

    QObject *lock = m_site->object(u"pincodeLock"_s);
    QVERIFY(lock);
    QVERIFY(choosePage(u"Демо-режим"_s));
    QVERIFY(choosePage(u"PIN-код"_s));
    QVERIFY(clickNamed(u"clientPincodeSettingsArea"_s));
    snacks = m_snacks->texts.size();
    QVERIFY(save());
    QTRY_VERIFY(lock->property("opened").toBool());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"client-settings-pincode"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!lock->property("visible").toBool());
    // Only a bounded wait shows that the cancelled save stores nothing late.
    QTest::qWait(200);
    QCOMPARE(settings->property("pincodeAreas").toStringList(), QStringList());
    QCOMPARE(m_snacks->texts.size(), snacks);

    // The page still holds the change; this time the PIN is given.
    QVERIFY(save());
    QTRY_VERIFY(lock->property("opened").toBool());
    QVERIFY(m_site->waitForFrame());
    m_site->click(m_site->item(u"pincodeField"_s));
    m_site->typeText(u"1234"_s);
    m_site->click(m_site->item(u"pincodeOkButton"_s));
    QTRY_COMPARE(settings->property("pincodeAreas").toStringList(), QStringList{u"settings"_s});
    QTRY_COMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(m_snacks->texts.last(), u"Сохранено"_s);
    QTRY_VERIFY(!lock->property("visible").toBool());

    // An emptied field, saved with the PIN, leaves no PIN.
    QVERIFY(choosePage(u"Демо-режим"_s));
    QVERIFY(choosePage(u"PIN-код"_s));
    QVERIFY(typeInto(*m_site, named(u"clientPincodeField"_s), QString()));
    QVERIFY(clickNamed(u"clientPincodeSettingsArea"_s));
    QVERIFY(save());
    QTRY_VERIFY(lock->property("opened").toBool());
    QVERIFY(m_site->waitForFrame());
    m_site->click(m_site->item(u"pincodeField"_s));
    m_site->typeText(u"1234"_s);
    m_site->click(m_site->item(u"pincodeOkButton"_s));
    QTRY_COMPARE(settings->property("pincode").toString(), QString());
    QCOMPARE(settings->property("pincodeAreas").toStringList(), QStringList());
    QTRY_VERIFY(!lock->property("visible").toBool());
}

void tst_ClientSettingsOnSite::savedPincodeOpensTheLock_data()
{
    QTest::addColumn<QString>("pincode");
    QTest::addColumn<bool>("byEnter");
    QTest::addRow("four digits, button") << u"1234"_s << false;
    QTest::addRow("four digits, Enter") << u"5678"_s << true;
    QTest::addRow("leading zeros, Enter") << u"0042"_s << true;
    // Above the largest 32-bit integer: a number field refuses it.
    QTest::addRow("ten digits above 2^31-1, Enter") << u"4294967296"_s << true;
    QTest::addRow("ten digits above 2^31-1, button") << u"9999999999"_s << false;
    QTest::addRow("eleven digits, Enter") << u"12345678901"_s << true;
    QTest::addRow("twelve digits, button") << u"987654321098"_s << false;
    QTest::addRow("twenty digits, Enter") << u"11112222333344445555"_s << true;
}

// Whatever PIN the page saves, the lock takes it by keys, with Enter as with its button:
// saving again asks for the PIN just saved, a wrong one keeps the lock, the right one lets the
// save through.
void tst_ClientSettingsOnSite::savedPincodeOpensTheLock()
{
    QFETCH(QString, pincode);
    QFETCH(bool, byEnter);
    QObject *settings = frontendSettings();
    QObject *lock = m_site->object(u"pincodeLock"_s);
    QVERIFY(lock);
    QCOMPARE(settings->property("pincode").toString(), QString());
    // The next case, and the next test, start without a PIN and without a lock.
    const auto reset = qScopeGuard([this] {
        m_site->evaluate(u"pincodeLock.close(); FrontendSettings.pincode = \"\""_s);
    });

    QVERIFY(choosePage(u"Демо-режим"_s));
    QVERIFY(choosePage(u"PIN-код"_s));
    QVERIFY(typeInto(*m_site, named(u"clientPincodeField"_s), pincode));
    qsizetype snacks = m_snacks->texts.size();
    QVERIFY(save());
    QTRY_COMPARE(settings->property("pincode").toString(), pincode);
    QTRY_COMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(m_snacks->texts.last(), u"Сохранено"_s);

    snacks = m_snacks->texts.size();
    QVERIFY(save());
    QTRY_VERIFY(lock->property("opened").toBool());
    QVERIFY(m_site->waitForFrame());
    QQuickItem *field = m_site->item(u"pincodeField"_s);
    QQuickItem *check = m_site->item(u"pincodeOkButton"_s);
    QVERIFY(field);
    QVERIFY(check);
    // Nothing typed yet is no error; checked once the PIN went in.
    const bool redBeforeTyping = field->property("hasError").toBool();
    const auto typeAndCheck = [&](const QString &typed) {
        QVERIFY(typeInto(*m_site, field, typed));
        QCOMPARE(field->property("text").toString(), typed);
        QCOMPARE(field->property("hasError").toBool(), false);
        if (byEnter)
            m_site->pressKey(Qt::Key_Return);
        else
            m_site->click(check);
    };
    QString wrong = pincode;
    wrong.back() = wrong.back() == u'1' ? u'2' : u'1';
    typeAndCheck(wrong);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!check->isEnabled());
    QTRY_VERIFY(check->isEnabled());
    QVERIFY(lock->property("visible").toBool());
    QCOMPARE(m_snacks->texts.size(), snacks);

    typeAndCheck(pincode);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!lock->property("visible").toBool());
    QTRY_COMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(m_snacks->texts.last(), u"Сохранено"_s);
    QCOMPARE(settings->property("pincode").toString(), pincode);
    QCOMPARE(redBeforeTyping, false);
}

// The ticked layouts go to the locale file in the list's order, whatever order they were
// ticked in; none ticked switches the keyboard off.
void tst_ClientSettingsOnSite::keyboardLayoutsSavedInListOrder()
{
    screen()->setProperty("keyboardAvailable", true);
    QVERIFY(choosePage(u"Экранная клавиатура"_s));
    QCOMPARE(named(u"clientLayout_de_DE"_s)->property("text").toString(), u"Deutsch"_s);
    QVERIFY(clickNamed(u"clientLayout_de_DE"_s));
    QVERIFY(clickNamed(u"clientLayout_en_GB"_s));
    QVERIFY(save());
    const QString file = frontendFile(u"frontend_locale.json"_s);
    QTRY_COMPARE(readJson(file).value(u"activeLayouts"_s).toVariant().toStringList(),
                 (QStringList{u"en_GB"_s, u"de_DE"_s}));
    QCOMPARE(readJson(file).value(u"locale"_s).toString(), u"ru_RU"_s);
    QCOMPARE(singleton(*m_site, "LanguageController")->property("activeLayouts").toStringList(),
             (QStringList{u"en_GB"_s, u"de_DE"_s}));

    // Opened again, the page ticks what is active.
    QVERIFY(choosePage(u"Демо-режим"_s));
    QVERIFY(choosePage(u"Экранная клавиатура"_s));
    QVERIFY(named(u"clientLayout_en_GB"_s)->property("checked").toBool());
    QVERIFY(!named(u"clientLayout_ru_RU"_s)->property("checked").toBool());
    QVERIFY(clickNamed(u"clientLayout_de_DE"_s));
    QVERIFY(clickNamed(u"clientLayout_en_GB"_s));
    QVERIFY(save());
    QTRY_COMPARE(readJson(file).value(u"activeLayouts"_s).toVariant().toStringList(),
                 QStringList());
    QCOMPARE(singleton(*m_site, "LanguageController")->property("activeLayouts").toStringList(),
             QStringList());
    screen()->setProperty("keyboardAvailable", false);
}

// "Из файла..." whose dialog was cancelled loads nothing; the export waits while a preset
// change is pending and comes back after Save.
void tst_ClientSettingsOnSite::demoPresetFromACancelledDialogLoadsNothing()
{
    QVERIFY(choosePage(u"Демо-режим"_s));
    QObject *demo = page();
    QQuickItem *exportButton = named(u"clientDemoExport"_s);
    QVERIFY(exportButton->isEnabled());
    auto *dialog = demo->property("openDialog").value<QObject *>();
    QVERIFY(pickInMenu(*m_site, named(u"clientDemoPreset"_s), u"Из файла..."_s));
    QTRY_VERIFY(dialog->property("visible").toBool());
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(clickInFileDialog(*m_site, dialog, u"Отмена"_s));

    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    QSignalSpy failed(&servers, &EmbeddedBackendServer::loadFromFileFailure);
    QSignalSpy loaded(&servers, &EmbeddedBackendServer::loadFromFileSuccess);
    const qsizetype snacks = m_snacks->texts.size();
    QVERIFY(save());
    QTRY_COMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(m_snacks->texts.last(), u"Сохранено"_s);
    // Only a bounded wait shows that no load starts late.
    QTest::qWait(300);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(named(u"clientDemoPreset"_s)->property("selectedIndex").toInt(), 0);
    QVERIFY(exportButton->isEnabled());
}

// An accepted file is named in the row, its folder remembered for this connection, and Save
// hands it to the demonstration server the client is connected to; the file is no archive,
// so the load fails and the page says so.
void tst_ClientSettingsOnSite::demoPresetFromAChosenFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path = folder + u"/preset.tkb2"_s;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an archive");
    }
    QVERIFY(choosePage(u"Демо-режим"_s));
    QObject *demo = page();
    auto *dialog = demo->property("openDialog").value<QObject *>();
    QVERIFY(pickInMenu(*m_site, named(u"clientDemoPreset"_s), u"Из файла..."_s));
    QTRY_VERIFY(dialog->property("visible").toBool());
    QVERIFY(openInFileDialog(dialog, u"preset.tkb2"_s));
    QTRY_COMPARE(named(u"clientDemoPreset"_s)->property("selectedText").toString(),
                 u"Из файла... (preset.tkb2)"_s);
    // The list does not open again as the dialog hands the keyboard back: only a bounded
    // wait, once the window has settled, shows that.
    QVERIFY(m_site->waitUntilSettled() && m_site->waitForFrame());
    QTest::qWait(300);
    QVERIFY(!named(u"clientDemoPreset"_s)
                     ->property("popup")
                     .value<QObject *>()
                     ->property("visible")
                     .toBool());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"client-settings-demo"_s).isEmpty());
    QCOMPARE(QUrl(m_site->evaluate(u"connectionsListModel.getStoredValue(\"backupFolder\", \"\")"_s)
                          .toString()),
             QUrl::fromLocalFile(folder));

    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    QSignalSpy failed(&servers, &EmbeddedBackendServer::loadFromFileFailure);
    // Save hands the file to the server the client is connected to and connects anew, which
    // builds the page anew.
    QVERIFY(save());
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toUrl(), QUrl::fromLocalFile(path));
    QTRY_VERIFY(m_snacks->texts.contains(u"Не удалось загрузить демо-объект"_s));
    QVERIFY(m_site->waitConnected());
    QVERIFY(openClientTab());
}

// A preset of the program's own, chosen by its name: Save loads that archive of the program's
// resources into the server the client is connected to, which then holds the preset's site
// again (a part added meanwhile is gone), and the page says so.
void tst_ClientSettingsOnSite::demoPresetOfTheProgramLoadsItsArchive()
{
    const auto partNames = [this] {
        QStringList names;
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"shop_parts"_s);
        for (const QVariant &entity : reply ? reply->value(u"data"_s).toList() : QVariantList())
            names << entity.toMap().value(u"attributes"_s).toMap().value(u"name"_s).toString();
        return names;
    };
    bool added = false;
    m_site->communicator().addShopParts({Model::ShopPart(QUuid(), u"Часть до загрузки"_s)},
                                        [&added](const std::vector<QUuid> &) { added = true; });
    QTRY_VERIFY_WITH_TIMEOUT(added, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(partNames().contains(u"Часть до загрузки"_s), GuiSite::WaitMs);

    TARVIK_STEP(choosePage(u"Демо-режим"_s));
    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    QVERIFY(servers.presets().contains(u"Цех Тарвик"_s));
    QSignalSpy loaded(&servers, &EmbeddedBackendServer::loadFromFileSuccess);
    QSignalSpy failed(&servers, &EmbeddedBackendServer::loadFromFileFailure);
    QVERIFY(pickInMenu(*m_site, named(u"clientDemoPreset"_s), u"Цех Тарвик"_s));
    QTRY_COMPARE(named(u"clientDemoPreset"_s)->property("selectedText").toString(), u"Цех Тарвик"_s);
    TARVIK_STEP(save());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size() + failed.size(), 1, GuiSite::WaitMs);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(loaded.at(0).at(0).toUrl(), QUrl(u":/embedded_presets/Цех Тарвик.tkb2"_s));
    QTRY_VERIFY(m_snacks->texts.contains(u"Демо-объект загружен"_s));
    QVERIFY(m_site->waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(!partNames().contains(u"Часть до загрузки"_s), GuiSite::WaitMs);
    QVERIFY(partNames().contains(u"Производственный цех"_s));
    TARVIK_STEP(openClientTab());
}

// A backup file loaded through "Из файла..." replaces the demonstration site and keeps its
// accounts, as a server's restore keeps the server's own: a station logged in as an operator
// made on the site is back in as that operator once the site has restarted, with no question
// about a password changed elsewhere, and the account is still at the server.
void tst_ClientSettingsOnSite::demoFileKeepsTheSitesAccounts()
{
    ConnectionsListModel &connections = *m_site->shell().connectionsListModel();
    AbstractBackendCommunicator &backend = m_site->communicator();
    const auto logins = [this] {
        QStringList names;
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"users"_s);
        for (const QVariant &entity : reply ? reply->value(u"data"_s).toList() : QVariantList())
            names << entity.toMap().value(u"attributes"_s).toMap().value(u"login"_s).toString();
        names.sort();
        return names;
    };
    QVERIFY(setAccountAtTheServer(*m_site, u"shift"_s, u"admin"_s, u"shift-pass"_s));
    const QStringList accounts = logins();
    QVERIFY2(accounts.contains(u"shift"_s), qPrintable(accounts.join(u", "_s)));
    // Back on the site's own connection afterwards, whatever happens.
    const auto back = qScopeGuard([this] {
        QVERIFY(m_site->loginAsAdmin());
        QVERIFY(openClientTab());
    });
    connections.relogin(connections.currentIndex(), u"shift"_s, u"shift-pass"_s);
    QTRY_COMPARE_WITH_TIMEOUT(backend.getCurrentLogin(), u"shift"_s, GuiSite::WaitMs);
    QVERIFY(m_site->waitConnected());
    QCOMPARE(backend.userGroup(), u"admin"_s);

    // A backup of the demonstration site, as the operator has it in the download folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path = folder + u"/site.tkb2"_s;
    QFile::remove(path);
    QVERIFY(QFile::copy(u":/embedded_presets/Цех Тарвик.tkb2"_s, path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    TARVIK_STEP(QVERIFY(openClientTab()));
    TARVIK_STEP(QVERIFY(choosePage(u"Демо-режим"_s)));
    auto *dialog = page()->property("openDialog").value<QObject *>();
    QVERIFY(pickInMenu(*m_site, named(u"clientDemoPreset"_s), u"Из файла..."_s));
    QTRY_VERIFY(dialog->property("visible").toBool());
    QVERIFY(openInFileDialog(dialog, u"site.tkb2"_s));
    QTRY_COMPARE(named(u"clientDemoPreset"_s)->property("selectedText").toString(),
                 u"Из файла... (site.tkb2)"_s);

    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    QSignalSpy loaded(&servers, &EmbeddedBackendServer::loadFromFileSuccess);
    QSignalSpy failed(&servers, &EmbeddedBackendServer::loadFromFileFailure);
    QSignalSpy refused(&connections, &ConnectionsListModel::refusedLoginChanged);
    TARVIK_STEP(QVERIFY(save()));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size() + failed.size(), 1, GuiSite::WaitMs);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(loaded.at(0).at(0).toUrl(), QUrl::fromLocalFile(path));
    QTRY_VERIFY(m_snacks->texts.contains(u"Демо-объект загружен"_s));
    // In again as the operator, never told that a password was refused.
    QTRY_VERIFY_WITH_TIMEOUT(backend.status() == AbstractBackendCommunicator::Connected
                                     || !connections.refusedLogin().isEmpty(),
                             GuiSite::WaitMs);
    QCOMPARE(connections.refusedLogin(), QString());
    QVERIFY(m_site->waitConnected());
    QCOMPARE(backend.getCurrentLogin(), u"shift"_s);
    QCOMPARE(backend.userGroup(), u"admin"_s);
    QCOMPARE(connections.refusedLogin(), QString());
    QCOMPARE(refused.size(), 0);
    QObject *question = m_site->object(u"passwordRefusedDialog"_s);
    QVERIFY(!question || !question->property("visible").toBool());
    // At the server: the accounts are those it had.
    QCOMPARE(logins(), accounts);
    TARVIK_STEP(QVERIFY(openClientTab()));
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"client-settings-demo-file-keeps-accounts"_s).isEmpty());
}

// Save on the time page before timedatectl has told the clock's settings since the page
// opened sends nothing and says so; once the reading has come, Save sets the clock.
void tst_ClientSettingsOnSite::clockSaveBeforeItsReadingSaysSo()
{
    RecordingCommandRunner &commands = m_site->commands();
    // The clock's tool tells its settings only when the test lets it.
    HeldCommands holding(commands, {u"timedatectl show"_s, u"timedatectl status"_s});
    const auto setCommands = [&commands] {
        QStringList lines;
        for (const RecordingCommandRunner::Command &command : commands.commands()) {
            if (command.arguments.value(0).startsWith(u"set-"_s))
                lines << (QStringList{command.program} + command.arguments).join(u' ');
        }
        return lines;
    };
    TARVIK_STEP(choosePageAnew(u"Время и дата"_s));
    QVERIFY(holding.waitAsked(GuiSite::WaitMs));
    commands.clear();
    qsizetype snacks = m_snacks->texts.size();
    TARVIK_STEP(save());
    QTRY_VERIFY_WITH_TIMEOUT(m_snacks->texts.size() > snacks, GuiSite::WaitMs);
    QCOMPARE(m_snacks->texts.mid(snacks),
             QStringList{u"Не сохранено: часы ещё не прочитаны, сохраните ещё раз"_s});
    QCOMPARE(setCommands(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"snackbar.queueTop.text"_s).toString(),
                              m_snacks->texts.last(), GuiSite::WaitMs);
    // The terminal's current time ticks on: the picture is still but for it.
    QVERIFY(waitForStillPicture(*m_site, {m_site->item(u"currentTimeItem"_s)}));
    QVERIFY(!m_site->screenshot(u"client-settings-time-not-read"_s).isEmpty());

    holding.letGo();
    QObject *form = page()->property("form").value<QObject *>();
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(form->property("saveEnabled").toBool(), GuiSite::WaitMs);
    snacks = m_snacks->texts.size();
    TARVIK_STEP(save());
    QVERIFY(m_snacks->waitFor(snacks, u"Сохранено"_s));
    QCOMPARE(setCommands().size(), 3);
}

// The time page sets this computer's clock through timedatectl with what its form hands on,
// and "Сохранено" comes once the commands have run.
void tst_ClientSettingsOnSite::clockSetThroughTimedatectl()
{
    RecordingCommandRunner &commands = m_site->commands();
    const auto timedatectlRan = [&commands] {
        const QList<RecordingCommandRunner::Command> ran = commands.commands();
        return std::any_of(ran.cbegin(), ran.cend(),
                           [](const RecordingCommandRunner::Command &command) {
                               return command.program.endsWith(u"timedatectl"_s);
                           });
    };
    commands.clear();
    QVERIFY(choosePageAnew(u"Время и дата"_s));
    // The page reads the clock as it opens.
    QTRY_VERIFY(timedatectlRan());
    QCOMPARE(screen()->property("globalActions").toList().size(), 1);
    commands.clear();
    const qsizetype snacks = m_snacks->texts.size();
    m_site->evaluate(u"currentPage.setTime(new Date(2026, 2, 14, 14, 7, 9), "
                     "\"Europe/Berlin\", false, null)"_s,
                     screen());
    QTRY_COMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(m_snacks->texts.last(), u"Сохранено"_s);
    QStringList lines;
    for (const RecordingCommandRunner::Command &command : commands.commands())
        lines << (QStringList{command.program} + command.arguments).join(u' ');
    QVERIFY2(lines.contains(u"timedatectl set-time 2026-03-14 14:07:09"_s),
             qPrintable(lines.join(u"; "_s)));
    QVERIFY2(lines.contains(u"timedatectl set-timezone Europe/Berlin"_s),
             qPrintable(lines.join(u"; "_s)));
    QVERIFY2(lines.contains(u"timedatectl set-ntp false"_s), qPrintable(lines.join(u"; "_s)));

    // Refresh reads the clock again through timedatectl.
    commands.clear();
    QMetaObject::invokeMethod(screen()->property("refreshAction").value<QObject *>(), "trigger");
    QTRY_VERIFY(timedatectlRan());
}

// Save on the time page waits for the clock's reading; a step of timedatectl that fails is
// told as a failure that says in words what was left undone, never as "Сохранено".
void tst_ClientSettingsOnSite::clockFailureIsToldAsFailure()
{
    RecordingCommandRunner &commands = m_site->commands();
    QVERIFY(choosePage(u"Время и дата"_s));
    QObject *controller = singleton(*m_site, "ClientTimeController");
    QVERIFY(controller);
    QTRY_VERIFY(controller->property("timeInfoReceived").toBool());
    // The page's own reading, which Save waits for.
    QTRY_VERIFY(page()->property("form").value<QObject *>()->property("saveEnabled").toBool());
    commands.setResultFor(u"timedatectl set-timezone"_s, CommandResult{true, 1, {}, {}});
    const auto restore = qScopeGuard([&commands] {
        commands.setResultFor(u"timedatectl set-timezone"_s, CommandResult{true, 0, {}, {}});
    });
    commands.clear();
    const qsizetype snacks = m_snacks->texts.size();
    QVERIFY(save());
    QTRY_COMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(m_snacks->texts.last(),
             u"Не удалось установить время компьютера: часовой пояс не установлен"_s);
    QVERIFY(!m_snacks->texts.mid(snacks).contains(u"Сохранено"_s));
    // The picture shows it once the messages before it have gone: each of them stays its
    // own time on screen, which a loaded machine stretches.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"snackbar.queueTop.text"_s).toString(),
                              m_snacks->texts.last(), GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"client-settings-time-failed"_s).isEmpty());
}

// The local configurator service adds the network page whatever the connection; its Refresh
// asks the service, and its saves are told.
void tst_ClientSettingsOnSite::networkPageOverTheLocalConfigurator()
{
    ConfiguratorPeer peer{QString(), QString()};
    peer.setLoginRequired(false);
    QVERIFY(peer.start());
    peer.setDocument(u"/api/ru_RU/network"_s,
                     R"({"connections": [], "dns": ["8.8.8.8"], "defaultGateway": "192.168.1.1"})");
    peer.script("POST", u"/dns"_s, {200, "{}", {}});
    ConfiguratorConnection *configurator = m_site->shell().localhostConfigurator();
    const QUrl address = configurator->address();
    configurator->setAddress(QUrl(u"http://127.0.0.1:%1"_s.arg(peer.port())));
    QTRY_VERIFY_WITH_TIMEOUT(configurator->available(), GuiSite::WaitMs);
    QTRY_COMPARE(pageNames(), (QStringList{u"Интерфейс"_s, u"PIN-код"_s, u"Время и дата"_s,
                                           u"Настройка сети"_s, u"Демо-режим"_s}));
    QVERIFY(choosePage(u"Настройка сети"_s));
    QCOMPARE(screen()->property("pageSaves").toBool(), false);
    QVERIFY(!named(u"clientSettingsSaveFab"_s) || !named(u"clientSettingsSaveFab"_s)->isVisible());
    const qsizetype before = peer.lines().count(u"GET /api/ru_RU/network"_s);
    QMetaObject::invokeMethod(screen()->property("refreshAction").value<QObject *>(), "trigger");
    QTRY_VERIFY(peer.lines().count(u"GET /api/ru_RU/network"_s) > before);

    const qsizetype snacks = m_snacks->texts.size();
    configurator->saveDns(QVariantMap{{u"dns"_s, QStringList{u"1.1.1.1"_s}}});
    QTRY_COMPARE(m_snacks->texts.size(), snacks + 1);
    QCOMPARE(m_snacks->texts.last(), u"Настройки DNS сохранены"_s);

    configurator->setAddress(address);
    QTRY_VERIFY(!pageNames().contains(u"Настройка сети"_s));
}

// In a narrow window the list stands alone; a chosen page opens over it with Save (and Refresh
// where it refreshes) in its own tool bar, and no floating button.
void tst_ClientSettingsOnSite::narrowLayoutOpensThePageWithItsActions()
{
    QVERIFY(m_site->resize(QSize(900, 800)));
    // The cases after this one find the wide window with the list beside the page, however
    // this one ended.
    const auto wideAgain = qScopeGuard([this] {
        if (!screen()->property("mobile").toBool())
            return;
        if (m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>()
            == screen()->property("page").value<QObject *>())
            m_site->evaluate(u"mainWindow.pageStack.pop()"_s);
        if (!m_site->resize(GuiSite::WindowSize)
            || !QTest::qWaitFor([this] { return !screen()->property("mobile").toBool(); }, GuiSite::WaitMs))
            qWarning("the window did not come back to its width");
    });
    QVERIFY(openClientTab());
    QTRY_VERIFY(screen()->property("mobile").toBool());
    QCOMPARE(screen()->property("globalActions").toList().size(), 0);
    const auto actionTexts = [this] {
        QStringList texts;
        auto *editorPage = screen()->property("page").value<QObject *>();
        auto *bar = editorPage->property("appBar").value<QObject *>();
        for (const QVariant &action : bar->property("visibleActions").toList())
            texts << action.value<QObject *>()->property("text").toString();
        return texts;
    };
    for (const auto &[name, actions] :
         {std::pair{u"PIN-код"_s, QStringList{u"Сохранить"_s}},
          std::pair{u"Время и дата"_s, QStringList{u"Сохранить"_s, u"Обновить"_s}}}) {
        QVERIFY(m_site->waitForFrame());
        // The row shown with the page's name: a page that left the list (the network page, as
        // the case before moves the configurator) leaves a row of its old index going.
        const QString pageName = name;
        const auto shownRow = [&]() -> QQuickItem * {
            QQuickItem *row = shownItem(m_site->window()->contentItem(),
                                        u"clientSettingsRow %1"_s.arg(pageNames().indexOf(pageName)));
            return row && row->property("text").toString() == pageName ? row : nullptr;
        };
        QVERIFY2(QTest::qWaitFor([&] { return shownRow() != nullptr; }, GuiSite::WaitMs),
                 qPrintable(u"no row shows "_s + name));
        // A message of a case before, above the page's save button, may stand over the row.
        QVERIFY(uncovered(*m_site, shownRow()));
        // Clicked once the row stands still, and again where the page did not open: the list
        // may still be laid out for the narrow window as the click goes.
        QObject *editorPage = nullptr;
        QVERIFY2(m_site->clickWhenStill(shownRow,
                                        [&] {
                                            editorPage = screen()->property("page").value<QObject *>();
                                            return editorPage
                                                   && m_site->evaluate(u"mainWindow.pageStack.currentItem"_s)
                                                                      .value<QObject *>()
                                                           == editorPage;
                                        }),
                 qPrintable(u"a click on the row "_s + name + u" did not open its page"_s));
        QTRY_COMPARE(editorPage->property("title").toString(), name);
        QTRY_COMPARE(actionTexts(), actions);
        QVERIFY(!named(u"clientSettingsSaveFab"_s)
                || !named(u"clientSettingsSaveFab"_s)->isVisible());
        QTRY_VERIFY(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool());
        m_site->evaluate(u"mainWindow.pageStack.pop()"_s);
        QTRY_VERIFY(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool());
        QTRY_COMPARE(screen()->property("currentIndex").toInt(), -1);
    }
    QVERIFY(m_site->resize(GuiSite::WindowSize));
    QTRY_VERIFY(!screen()->property("mobile").toBool());
    // The tabs' view leaves the client tab where the narrow width put it for a few ticks and
    // then slides it back: a click on its list meanwhile lands on the page beside it (the dark
    // theme box, an edit nobody made). The steps wait until the tab stands in its place.
    QVERIFY(m_site->waitUntilSettled());
    QQuickItem *tabs = named(u"settingsSwipeView"_s);
    QVERIFY(tabs);
    QCOMPARE(screen()->mapToScene(QPointF()), tabs->mapToScene(QPointF()));
}

// The window closed while a PIN prompt is open (a PIN set for one area only), with an edit on
// the PIN page: the prompt stays on top and the question about the edit waits for it; once the
// PIN is in the question comes, and its "Сохранить" asks for the PIN on top of it, where the
// field takes the keys; with the PIN the edit is saved and the window closes. The window is
// shown again for the cases after this one, as the program shows it when a person opens it.
void tst_ClientSettingsOnSite::windowClosedWhileAPinPromptIsOpen()
{
    QObject *settings = frontendSettings();
    QObject *lock = m_site->object(u"pincodeLock"_s);
    QVERIFY(lock);
    QQuickWindow *window = m_site->window();
    QCOMPARE(settings->property("pincode").toString(), QString());
    m_site->evaluate(u"FrontendSettings.pincode = \"2468\"; "
                     "FrontendSettings.pincodeAreas = [\"settings\", \"connections\"]"_s);
    const auto reset = qScopeGuard([this] {
        m_site->evaluate(u"pincodeLock.close(); FrontendSettings.pincode = \"\"; "
                         "FrontendSettings.pincodeAreas = []"_s);
    });
    QVERIFY(choosePage(u"Демо-режим"_s));
    QVERIFY(choosePage(u"PIN-код"_s));
    // The connections area unticked: an edit of the page.
    QVERIFY(clickNamed(u"clientPincodeConnectionsArea"_s));
    QTRY_VERIFY(screen()->property("hasUnsavedEdits").toBool());
    // A prompt already open, as a guarded area opens it.
    m_site->evaluate(u"openPincodeLock(\"Для доступа к настройкам введите PIN-код\", true, "
                     "function () {})"_s);
    QTRY_VERIFY_WITH_TIMEOUT(lock->property("opened").toBool(), GuiSite::WaitMs);

    QCloseEvent close;
    QCoreApplication::sendEvent(window, &close);
    QVERIFY(!close.isAccepted());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(window->isVisible());
    const auto questionShown = [this] {
        QQuickItem *button = m_site->item(u"unsavedSaveButton"_s);
        return button && button->isVisible();
    };
    QVERIFY2(!questionShown(), "the question lies over the PIN prompt");
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"client-settings-closed-under-a-pin-prompt"_s).isEmpty());

    // The PIN in: the question comes, and "Сохранить" asks for the PIN again, on top.
    QVERIFY(m_site->click(m_site->item(u"pincodeField"_s)));
    QVERIFY(m_site->typeText(u"2468"_s));
    QVERIFY(m_site->click(m_site->item(u"pincodeOkButton"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(questionShown(), GuiSite::WaitMs);
    QVERIFY(!lock->property("visible").toBool());
    QVERIFY(m_site->click(m_site->item(u"unsavedSaveButton"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(lock->property("opened").toBool(), GuiSite::WaitMs);
    QCOMPARE(lock->property("text").toString(), u"Для сохранения настроек введите текущий PIN-код"_s);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"client-settings-close-saves-under-the-pin"_s).isEmpty());
    QVERIFY(m_site->click(m_site->item(u"pincodeField"_s)));
    QVERIFY(m_site->typeText(u"2468"_s));
    QTRY_COMPARE(m_site->item(u"pincodeField"_s)->property("text").toString(), u"2468"_s);
    QVERIFY(m_site->click(m_site->item(u"pincodeOkButton"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(settings->property("pincodeAreas").toStringList(),
                              QStringList{u"settings"_s}, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), GuiSite::WaitMs);
    QVERIFY(m_site->showMainWindow());
    // Active too: the window's shortcuts and the clicks after listen only in the focused one.
    QVERIFY(QTest::qWaitForWindowActive(window, GuiSite::WaitMs));
}

void tst_ClientSettingsOnSite::cleanupTestCase()
{
    m_site.reset();
}

// The run's first export: "Демо-объект экспортирован" stays up its own four seconds, counted
// on the steady clock from when it came until the bar begins to close (less 10 ms for the
// clocks' rounding), and the archive holds the site.
void tst_ClientSettingsOnSite::demoExportConfirmationStaysItsTime()
{
    QVERIFY(m_site->waitConnected());
    QVERIFY(openClientTab());
    QVERIFY(choosePage(u"Демо-режим"_s));
    QObject *snackbar = m_site->object(u"snackbar"_s);
    QObject *popup = m_site->object(u"snackbarPopup"_s);
    QAbstractItemModel *queue = snackbar ? snackbar->findChild<QAbstractItemModel *>() : nullptr;
    QVERIFY(popup && queue);
    // The messages of the cases before have gone, as a person waits for them to.
    QTRY_VERIFY_WITH_TIMEOUT(queue->rowCount() == 0 && !popup->property("visible").toBool(),
                             GuiSite::WaitMs);
    const QString written = u"Демо-объект экспортирован"_s;
    SteadyStopwatch watch;
    const QMetaObject::Connection onQueued = connect(
            queue, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first) {
                const int role = queue->roleNames().key("text");
                if (queue->index(first, 0).data(role).toString() == written)
                    watch.mark(&watch.cameAt);
            });
    const auto disconnectQueue = qScopeGuard([&] { disconnect(onQueued); });
    QVERIFY(connect(popup, SIGNAL(aboutToHide()), &watch, SLOT(closing())));

    auto *dialog = page()->property("saveDialog").value<QObject *>();
    QVERIFY(dialog);
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                 .filePath(u"первый экспорт.tkb2"_s);
    const qsizetype snacks = m_snacks->texts.size();
    QTRY_VERIFY_WITH_TIMEOUT(named(u"clientDemoExport"_s)->isEnabled(), GuiSite::WaitMs);
    QVERIFY(openPopupBy(
            *m_site, [this] { return named(u"clientDemoExport"_s); }, dialog));
    QVERIFY(typeInto(*m_site, named(u"fileNameTextField"_s), u"первый экспорт"_s));
    QVERIFY(clickInFileDialog(*m_site, dialog, u"Сохранить"_s));
    QVERIFY(m_snacks->waitFor(snacks, written));
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool() || watch.closingAt >= 0,
                             GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"client-settings-demo-exported"_s).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(watch.closingAt >= 0, GuiSite::WaitMs);
    QVERIFY(watch.cameAt >= 0);
    QVERIFY2(watch.closingAt - watch.cameAt >= 3990,
             qPrintable(u"the confirmation began to close %1 ms after it came"_s.arg(
                     watch.closingAt - watch.cameAt)));
    QCOMPARE(m_snacks->texts.mid(snacks), QStringList{written});

    QuaZip zip(path);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QVERIFY2(zip.getFileNameList().contains(u"backend/storage.sqlite"_s),
             qPrintable(zip.getFileNameList().join(u", "_s)));
}

// In a demonstration run the page shows the mode on (the run's command line set it, so it
// cannot be unticked here), and "Экспортировать..." writes the site of the demonstration
// server the client is connected to, without its accounts.
void tst_ClientSettingsOnSite::demoModeShownAndItsSiteExported()
{
    // The load before reconnected the client, which went back to its first page.
    QVERIFY(m_site->waitConnected());
    QVERIFY(openClientTab());
    QVERIFY(choosePage(u"Демо-режим"_s));
    QObject *demo = page();
    QQuickItem *mode = named(u"clientDemoMode"_s);
    QVERIFY(mode->property("checked").toBool());
    QVERIFY(!mode->isEnabled());
    QCOMPARE(demo->property("instanceName").toString(), m_site->shell().demoInstances().value(0));
    // The page says what the archive leaves out, as the server's backup item does, next to
    // the button that writes it.
    QQuickItem *note = named(u"clientDemoExportNote"_s);
    QVERIFY2(note && note->isVisible(), "the page does not say what an export leaves out");
    QVERIFY2(note->property("text").toString().contains(u"не содержит пользователей и их паролей"_s),
             qPrintable(note->property("text").toString()));
    QVERIFY(note->property("truncated").isValid() && !note->property("truncated").toBool());

    auto *dialog = demo->property("saveDialog").value<QObject *>();
    const qsizetype snacks = m_snacks->texts.size();
    QSignalSpy statuses(&m_site->communicator(), &AbstractBackendCommunicator::statusChanged);
    QTRY_VERIFY_WITH_TIMEOUT(named(u"clientDemoExport"_s)->isEnabled(), GuiSite::WaitMs);
    QVERIFY(clickNamed(u"clientDemoExport"_s));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), GuiSite::WaitMs);
    const QString path = dialog->property("selectedFile").toUrl().toLocalFile();
    QVERIFY(path.endsWith(u".tkb2"_s));
    QTRY_VERIFY_WITH_TIMEOUT(named(u"fileNameTextField"_s) && named(u"fileNameTextField"_s)->isVisible(),
                             GuiSite::WaitMs);
    // The archive's kind by its name in the interface's language.
    QVERIFY2(shownItem(fileDialogBox(*m_site), QString(), "text", u"Резервная копия Tarvik (*.tkb2)"_s),
             "the dialog does not name the archive's kind in Russian");
    QVERIFY(!m_site->screenshot(u"client-settings-demo-export"_s).isEmpty());
    QQuickItem *save = buttonIn(fileDialogBox(*m_site), {u"Сохранить"_s});
    QVERIFY(save);
    QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), GuiSite::WaitMs);
    QVERIFY(m_site->click(save));
    // The dialog belongs to a page a list made, whose items no QObject holds: the next click
    // still waits until it has closed, as a click during its exit would be dropped.
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY2(!dialog->property("visible").toBool(), "the file dialog was still closing");
    const QString written = u"Демо-объект экспортирован"_s;
    const QString failed = u"Не удалось экспортировать демо-объект"_s;
    QTRY_VERIFY_WITH_TIMEOUT(m_snacks->texts.mid(snacks).contains(written)
                                     || m_snacks->texts.mid(snacks).contains(failed),
                             GuiSite::WaitMs);
    QVERIFY2(!m_snacks->texts.mid(snacks).contains(failed), qPrintable(m_snacks->texts.mid(snacks).join(u" | "_s)));

    QStringList entries;
    {
        QuaZip zip(path);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        entries = zip.getFileNameList();
    }
    QVERIFY2(entries.contains(u"backend/storage.sqlite"_s), qPrintable(entries.join(u", "_s)));
    QVERIFY(entries.contains(u"backend/view3ditems_storage.sqlite"_s));
    QVERIFY2(entries.filter(u"users.sqlite"_s).isEmpty(), qPrintable(entries.join(u", "_s)));
    // The server ran on through the export, and the client stayed connected to it, on this
    // page.
    QCOMPARE(statuses.size(), 0);
    QCOMPARE(m_site->communicator().status(), AbstractBackendCommunicator::Connected);
    QVERIFY(m_site->api(u"GET"_s, u"zones"_s).has_value());
    QCOMPARE(screen()->property("currentName").toString(), u"Демо-режим"_s);
}

// An export into a remembered folder that is gone (a stick pulled out): the dialog says so and
// does not make it on the station's own disk. Once the folder is back the archive lands in
// it; the next dialog lists that archive and a file put there since. Saving over that file
// asks first: "Отмена" keeps its bytes and the dialog open, "Заменить" writes the archive
// over it.
void tst_ClientSettingsOnSite::demoExportAsksBeforeReplacingAFile()
{
    const QDir folder(QDir(QDir::homePath()).filePath(u"новые экспорты"_s));
    QVERIFY(!folder.exists());
    // The folder remembered before, and no stick left behind, for the cases after this one.
    const QString remembered = m_site->evaluate(u"ConnectionStorage.backupFolder"_s).toString();
    const auto putBack = qScopeGuard([&] {
        m_site->evaluate(u"ConnectionStorage.backupFolder = \"%1\""_s.arg(remembered));
        QDir(folder.absolutePath()).removeRecursively();
    });
    m_site->evaluate(u"ConnectionStorage.backupFolder = \"%1\""_s.arg(
            QUrl::fromLocalFile(folder.absolutePath()).toString()));
    QVERIFY(choosePage(u"Демо-режим"_s));
    auto *dialog = page()->property("saveDialog").value<QObject *>();
    QVERIFY(dialog);
    const QString written = u"Демо-объект экспортирован"_s;
    QTRY_VERIFY_WITH_TIMEOUT(named(u"clientDemoExport"_s)->isEnabled(), GuiSite::WaitMs);
    QVERIFY(openPopupBy(
            *m_site, [this] { return named(u"clientDemoExport"_s); }, dialog));
    QVERIFY(!folder.exists());
    QCOMPARE(dialog->property("goneFolder").toString(), folder.absolutePath());
    QVERIFY(m_site->item(u"fileDialogGoneFolder"_s)->isVisible());
    QVERIFY(m_site->pressKey(Qt::Key_Escape));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY(!folder.exists());

    // The stick is back.
    QVERIFY(QDir().mkpath(folder.absolutePath()));
    QVERIFY(openPopupBy(
            *m_site, [this] { return named(u"clientDemoExport"_s); }, dialog));
    QCOMPARE(dialog->property("goneFolder").toString(), QString());
    QVERIFY(typeInto(*m_site, named(u"fileNameTextField"_s), u"копия"_s));
    qsizetype snacks = m_snacks->texts.size();
    QVERIFY(clickInFileDialog(*m_site, dialog, u"Сохранить"_s));
    QVERIFY(m_snacks->waitFor(snacks, written));
    QVERIFY(QFileInfo(folder.filePath(u"копия.tkb2"_s)).isFile());

    const QString keptPath = folder.filePath(u"оставить.tkb2"_s);
    const QByteArray kept = "bytes the operator keeps";
    {
        QFile file(keptPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(kept), kept.size());
    }
    const auto keptBytes = [&] {
        QFile file(keptPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The rows the dialog lists, once the list stands laid out.
    const auto listed = [this] {
        QStringList names;
        QQuickItem *list = m_site->item(u"fileDialogListView"_s);
        QQuickItem *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        for (QQuickItem *child : content ? content->childItems() : QList<QQuickItem *>()) {
            if (child->objectName().startsWith(u"fileDialogDelegate"_s) && child->isVisible())
                names << child->property("fileName").toString();
        }
        names.sort();
        return names;
    };
    const auto row = [this](const QString &name) -> QQuickItem * {
        QQuickItem *list = m_site->item(u"fileDialogListView"_s);
        QQuickItem *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        for (QQuickItem *child : content ? content->childItems() : QList<QQuickItem *>()) {
            if (child->objectName().startsWith(u"fileDialogDelegate"_s) && child->isVisible()
                && child->property("fileName").toString() == name)
                return child;
        }
        return nullptr;
    };
    QVERIFY(openPopupBy(
            *m_site, [this] { return named(u"clientDemoExport"_s); }, dialog));
    QTRY_COMPARE_WITH_TIMEOUT(listed(), (QStringList{u"копия.tkb2"_s, u"оставить.tkb2"_s}),
                              GuiSite::WaitMs);
    QQuickItem *fileName = named(u"fileNameTextField"_s);
    QVERIFY(fileName);
    QVERIFY(m_site->clickWhenStill(
            [&] { return row(u"оставить.tkb2"_s); },
            [&] { return fileName->property("text").toString() == u"оставить.tkb2"_s; }));

    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    QSignalSpy exported(&servers, &EmbeddedBackendServer::writeToFileSuccess);
    QSignalSpy refused(&servers, &EmbeddedBackendServer::writeToFileFailure);
    // The question, once it is open; null, with a failure, when the dialog went without it.
    QObject *question = nullptr;
    const auto askedAndAnswered = [&](const QString &answer) {
        QQuickItem *save = buttonIn(fileDialogBox(*m_site), {u"Сохранить"_s});
        if (!save || !m_site->click(save))
            return false;
        const auto asked = [&] {
            question = dialog->property("replaceQuestion").value<QObject *>();
            return question && question->property("opened").toBool();
        };
        if (!QTest::qWaitFor([&] { return asked() || !dialog->property("visible").toBool(); },
                             GuiSite::WaitMs)
            || !asked()) {
            QTest::qFail("the dialog saved over the file without asking", __FILE__, __LINE__);
            return false;
        }
        if (answer.isEmpty())
            return true;
        QQuickItem *button
                = m_site->item(answer == u"Заменить"_s ? u"fileReplaceYes"_s : u"fileReplaceNo"_s);
        return button && button->property("text").toString() == answer && m_site->click(button)
               && QTest::qWaitFor([&] { return !question->property("visible").toBool(); },
                                  GuiSite::WaitMs);
    };
    QVERIFY(askedAndAnswered(QString()));
    QQuickItem *text = m_site->item(u"fileReplaceText"_s);
    QVERIFY(text);
    QVERIFY2(text->property("text").toString().contains(u"«оставить.tkb2»"_s),
             qPrintable(text->property("text").toString()));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"client-settings-demo-export-replace"_s).isEmpty());
    QQuickItem *no = m_site->item(u"fileReplaceNo"_s);
    QVERIFY(no && no->property("text").toString() == u"Отмена"_s);
    QVERIFY(m_site->click(no));
    QTRY_VERIFY_WITH_TIMEOUT(!question->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(dialog->property("visible").toBool());
    QCOMPARE(fileName->property("text").toString(), u"оставить.tkb2"_s);
    QCOMPARE(exported.size() + refused.size(), 0);
    QCOMPARE(keptBytes(), kept);

    snacks = m_snacks->texts.size();
    QVERIFY(askedAndAnswered(u"Заменить"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY(m_snacks->waitFor(snacks, written));
    QCOMPARE(exported.size(), 1);
    QCOMPARE(exported.at(0).at(0).toUrl(), QUrl::fromLocalFile(keptPath));
    QVERIFY(keptBytes().startsWith("PK\x03\x04"));
    QuaZip zip(keptPath);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QVERIFY(zip.getFileNameList().contains(u"backend/storage.sqlite"_s));
}

TARVIK_GUI_TEST_MAIN(tst_ClientSettingsOnSite)
#include "tst_clientsettingsonsite.moc"
