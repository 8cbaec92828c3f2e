// The server settings screen in the main window of the client on the demonstration site: the
// settings page's "Сервер" tab shows it, each tab offers Save and Refresh as its page can,
// the pages bound to the screen's `active` hide when the settings page or its tab is left,
// the time tab sets the server's clock through its command runner ("Сохранено" once the
// server took it), and the network tab edits a configurator service's DNS list, gateway and
// interfaces (the service is the test peer). Effects are read at the runner and the peer.
#include "guisite.h"
#include "quickitems.h"
#include "recordingcommandrunner.h"
#include "refusedchanges.h"
#include "sitesteps.h"

#include "app/client/embedded/embeddedbackendserver.h"
#include "app/client/servertimecontroller.h"
#include "configuratorpeer.h"
#include "eachfield.h"
#include "model/fault.h"
#include "models/deviceslistmodelbase.h"
#include "models/fieldmerge.h"
#include "system/configuratorconnection.h"

#include <QFile>
#include <QImage>
#include <QJSValue>
#include <QJsonDocument>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray networkDocument = R"({
    "connections": [{
        "configuration": {"bearer": "Ethernet", "name": "eth0"},
        "interface": {"name": "eth0", "hardwareAddress": "AA:BB:CC:00:11:22",
                      "addressEntries": [{"ip": "127.0.0.2", "netmask": "255.0.0.0", "prefixLength": 8},
                                         {"ip": "192.168.10.5", "netmask": "255.255.255.0", "prefixLength": 24}],
                      "currentAddresses": []},
        "managable": true, "up": true, "dhcp": false, "ssid": "", "psk": "",
        "wifi-ap-enabled": false, "wifi-ap-channel": 1},
       {"configuration": {"bearer": "WLAN", "name": "wlan0"},
        "interface": {"name": "wlan0", "hardwareAddress": "AA:BB:CC:00:11:33",
                      "addressEntries": [{"ip": "10.1.1.1", "netmask": "255.255.255.0", "prefixLength": 24}],
                      "currentAddresses": [{"ip": "10.1.1.7", "netmask": "255.255.255.0", "prefixLength": 24}]},
        "managable": true, "up": true, "dhcp": true, "ssid": "site", "psk": "1234567",
        "wifi-ap-enabled": false, "wifi-ap-channel": 6}],
    "dns": ["10.0.0.53"],
    "defaultGateway": "192.168.10.1"})";

QByteArray withDns(const QStringList &servers)
{
    QVariantMap document = QJsonDocument::fromJson(networkDocument).toVariant().toMap();
    document.insert(u"dns"_s, servers);
    return QJsonDocument::fromVariant(document).toJson(QJsonDocument::Compact);
}

// The network document with the default gateway, or the netmask of eth0's second address.
QByteArray withGateway(const QString &gateway)
{
    QVariantMap document = QJsonDocument::fromJson(networkDocument).toVariant().toMap();
    document.insert(u"defaultGateway"_s, gateway);
    return QJsonDocument::fromVariant(document).toJson(QJsonDocument::Compact);
}

QByteArray withSecondNetmask(const QString &netmask)
{
    QVariantMap document = QJsonDocument::fromJson(networkDocument).toVariant().toMap();
    QVariantList connections = document.value(u"connections"_s).toList();
    QVariantMap eth0 = connections.first().toMap();
    QVariantMap iface = eth0.value(u"interface"_s).toMap();
    QVariantList entries = iface.value(u"addressEntries"_s).toList();
    QVariantMap second = entries.at(1).toMap();
    second.insert(u"netmask"_s, netmask);
    entries[1] = second;
    iface.insert(u"addressEntries"_s, entries);
    eth0.insert(u"interface"_s, iface);
    connections[0] = eth0;
    document.insert(u"connections"_s, connections);
    return QJsonDocument::fromVariant(document).toJson(QJsonDocument::Compact);
}

// Another address beside the one given: a step of its last number, or one of its own where it
// is empty.
QString otherAddress(const QString &address)
{
    QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return u"10.0.0.91"_s;
    const int last = parts.last().toInt();
    parts.last() = QString::number(last < 254 ? last + 1 : last - 1);
    return parts.join(u'.');
}

// The network document with the field at that path of the network page's record (see
// networkRecord in the page) changed away from `value`, as another station's save leaves it;
// false for a path the document has no field for.
bool changeNetworkField(QVariantMap &document, const QString &path, const QVariant &value)
{
    const QStringList keys = path.split(u'.');
    if (keys.value(0) == u"dns"_s && keys.size() == 2) {
        QStringList servers = document.value(u"dns"_s).toStringList();
        const int place = keys.at(1).toInt();
        while (servers.size() <= place)
            servers.append(QString());
        servers[place] = otherAddress(value.toString());
        document.insert(u"dns"_s, servers);
        return true;
    }
    if (path == u"gateway"_s) {
        document.insert(u"defaultGateway"_s, otherAddress(value.toString()));
        return true;
    }
    if (keys.value(0) != u"interfaces"_s || keys.size() != 3)
        return false;
    QVariantList connections = document.value(u"connections"_s).toList();
    for (QVariant &entry : connections) {
        QVariantMap connection = entry.toMap();
        if (connection.value(u"configuration"_s).toMap().value(u"name"_s).toString() != keys.at(1))
            continue;
        const QString field = keys.at(2);
        static const QMap<QString, QString> flags{{u"managable"_s, u"managable"_s},
                                                   {u"up"_s, u"up"_s},
                                                   {u"dhcp"_s, u"dhcp"_s},
                                                   {u"apEnabled"_s, u"wifi-ap-enabled"_s}};
        if (flags.contains(field)) {
            connection.insert(flags.value(field), !value.toBool());
        } else if (field == u"ssid"_s || field == u"psk"_s) {
            connection.insert(field, value.toString() + u"b"_s);
        } else if (field == u"apChannel"_s) {
            const int channel = value.toInt();
            connection.insert(u"wifi-ap-channel"_s, channel < 14 ? channel + 1 : channel - 1);
        } else if (field == u"addresses"_s) {
            // The last address another: the first is the one this client reaches the device by.
            QVariantMap iface = connection.value(u"interface"_s).toMap();
            QVariantList entries = iface.value(u"addressEntries"_s).toList();
            if (entries.isEmpty())
                return false;
            QVariantMap last = entries.last().toMap();
            last.insert(u"ip"_s, otherAddress(last.value(u"ip"_s).toString()));
            entries.last() = last;
            iface.insert(u"addressEntries"_s, entries);
            connection.insert(u"interface"_s, iface);
        } else {
            return false;
        }
        entry = connection;
        document.insert(u"connections"_s, connections);
        return true;
    }
    return false;
}

QByteArray autobackupsAt(const QString &time, int limitMb = 250)
{
    return uR"({"backups":[],
               "settings":{"enabled":true,"interval_days":3,"limit_mb":%2,"backup_time":"%1"}})"_s
            .arg(time)
            .arg(limitMb)
            .toUtf8();
}

} // namespace

class tst_ServerSettingsOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void timeSaveWaitsForTheServersAnswer();
    void serverTabShowsTheScreen();
    void tabActions_data();
    void tabActions();
    void pagesFollowTheSettingsPage();
    void backupSaveConfirmsNothing();
    void backupTimeThatIsNoTimeIsNotSaved_data();
    void backupTimeThatIsNoTimeIsNotSaved();
    void backupRestoresOnAFreshServer();
    void untouchedFieldsSendTheServersNowAndZone();
    void timeAndZoneReachTheServersRunner();
    void refusedTimeIsNotConfirmed();
    void dnsListShownEditedAndSaved();
    void receivedDnsListReplacesTheFields();
    void addressInUseIsProtected();
    void gatewaySet();
    void deviceAnswersEachSave_data();
    void deviceAnswersEachSave();
    void saveStepAnswersOnceEveryGroupIs();
    void deviceSettingsBesideAnotherStation_data();
    void deviceSettingsBesideAnotherStation();
    void firstReadingOfTheDeviceIsNoEdit_data();
    void firstReadingOfTheDeviceIsNoEdit();
    void networkCellWidth_data();
    void networkCellWidth();
    void networkReadingKeepsTheFieldBeingTyped_data();
    void networkReadingKeepsTheFieldBeingTyped();
    void readingAfterASaveLeavesThePageWhereItWasScrolled();
    void dateAndTimeFieldsSideBySide_data();
    void dateAndTimeFieldsSideBySide();
    void bacnetInterfaceListCoversThePage();
    void gatewayRemovalNamesTheDevicesItLeaves_data();
    void gatewayRemovalNamesTheDevicesItLeaves();
    void modbusNumberThatIsNoneLeavesTheStoredOne_data();
    void modbusNumberThatIsNoneLeavesTheStoredOne();
    void editKeptThroughALostConnection_data();
    void editKeptThroughALostConnection();

private:
    QQuickItem *screen() const { return m_site->item(u"settingsEditor"_s); }
    QObject *settingsPage() const
    {
        return m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
    }
    QQuickItem *frame() const
    {
        return screen() ? screen()->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *page() const
    {
        QQuickItem *shown = frame();
        return shown ? shown->property("page").value<QQuickItem *>() : nullptr;
    }
    QObject *timer() const { return page()->property("refreshTimer").value<QObject *>(); }
    ServerTimeController &serverTime() { return *m_site->shell().serverTimeController(); }
    ConfiguratorConnection &configurator() { return *m_site->shell().remoteConfigurator(); }
    // The device's network answered as `document` says, and the client's reading of it heard.
    bool networkReadAs(const QByteArray &document)
    {
        m_peer->setDocument(u"/api/ru_RU/network"_s, document);
        const qsizetype reports = m_networkReports;
        configurator().requestNetwork();
        return QTest::qWaitFor([&] { return m_networkReports > reports; }, GuiSite::WaitMs);
    }
    // The texts of the settings page's title bar actions.
    QStringList headerActions() const
    {
        QStringList texts;
        QObject *bar = settingsPage()->property("appBar").value<QObject *>();
        for (const QVariant &action : bar->property("visibleActions").toList())
            texts << action.value<QObject *>()->property("text").toString();
        return texts;
    }
    // Clicks the tab's row in the screen's list and waits for its page (or placeholder).
    bool openTab(int index)
    {
        // The screen in the settings page's "Сервер" tab, as the user reaches it.
        if (m_site->evaluate(u"nav.currentLink"_s).toString() != u"settings"_s
            && !showLink(*m_site, u"settings"_s))
            return false;
        QQuickItem *tabs = m_site->item(u"settingsTabs"_s);
        // The page's tab bar may still be sliding in (after a reconnection the window shows
        // its first page again): the click waits for the tab to stand still.
        if (tabs->property("currentIndex").toInt() != 1
            && !m_site->clickWhenStill(
                    [this] { return m_site->item(u"settingsTab_server"_s); },
                    [tabs] { return tabs->property("currentIndex").toInt() == 1; }))
            return false;
        if (!QTest::qWaitFor([&] { return screen() && screen()->property("active").toBool(); },
                             GuiSite::WaitMs))
            return false;
        const QString name = u"settingsTab %1"_s.arg(index);
        if (!QTest::qWaitFor([&] { return m_site->item(name) != nullptr; }, GuiSite::WaitMs))
            return false;
        const auto shown = [&] {
            return screen()->property("currentIndex").toInt() == index && page() != nullptr;
        };
        if (screen()->property("currentIndex").toInt() != index
            && !m_site->clickWhenStill([&] { return m_site->item(name); }, shown))
            return false;
        return QTest::qWaitFor(shown, GuiSite::WaitMs);
    }
    // Scrolls the tab's page so that the item is in view, as the wheel would, and clear of the
    // window's bottom, where the snack bar's messages lie over the page.
    void reveal(QQuickItem *item)
    {
        QQuickItem *flick = frame()->property("flickable").value<QQuickItem *>();
        QQuickItem *content = flick->property("contentItem").value<QQuickItem *>();
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal maxY = qMax(0.0, flick->property("contentHeight").toReal() - flick->height());
        const qreal contentY = flick->property("contentY").toReal();
        if (top < contentY || top + item->height() > contentY + flick->height() - 96)
            flick->setProperty("contentY", qBound(0.0, top - flick->height() / 3, maxY));
        m_site->waitForFrame();
    }
    // Finds the named item of the page anew after the frame (a reply may rebuild a list),
    // scrolls it into view and clicks it.
    void clickInPage(const QString &name, QQuickItem *within = nullptr)
    {
        QQuickItem *item = findIn(within ? within : page(), name);
        QVERIFY2(item, qPrintable(name + u" is not on the page"_s));
        // Scrolled to until it stays in view: a reply that lays the page out anew (a card
        // added above it) moves it after the scroll.
        const bool inView = QTest::qWaitFor(
                [&] {
                    item = findIn(within ? within : page(), name);
                    if (!item)
                        return false;
                    reveal(item);
                    QQuickItem *flick = frame()->property("flickable").value<QQuickItem *>();
                    const QRectF view = flick->mapRectToScene(
                            QRectF(0, 0, flick->width(), flick->height()));
                    return view.contains(GuiSite::centreOf(item));
                },
                GuiSite::WaitMs);
        QVERIFY2(inView, qPrintable(name + u" was not brought into view"_s));
        QVERIFY(m_site->waitForFrame());
        item = findIn(within ? within : page(), name);
        QVERIFY2(item, qPrintable(name + u" left the page"_s));
        // A message may stand over it (one stands above the settings' save button): the click
        // waits for it to go, as a person does.
        QVERIFY2(uncovered(*m_site, item), qPrintable(u"a message stays over "_s + name));
        item = findIn(within ? within : page(), name);
        QVERIFY2(item, qPrintable(name + u" left the page"_s));
        m_site->clickAt(GuiSite::centreOf(item));
    }
    // The shared steps, on the page's field scrolled into view first.
    bool typeIntoPage(QQuickItem *field, const QString &text)
    {
        if (field)
            reveal(field);
        return typeInto(*m_site, field, text);
    }
    bool pickInPageMenu(QQuickItem *menu, const QString &text)
    {
        if (menu)
            reveal(menu);
        return pickInMenu(*m_site, menu, text);
    }
    void clickSave()
    {
        QQuickItem *button = frame()->property("saveButton").value<QQuickItem *>();
        QVERIFY(button && button->isVisible());
        m_site->click(button);
    }
    // The network page's cards are made anew with each answer of the service: true once every
    // read of the network the service answered has reached the page, and none followed for a
    // while (the page asks when it is made).
    bool networkSettled()
    {
        const auto asked = [this] {
            return m_peer->lines().count(u"GET /api/ru_RU/network"_s);
        };
        const auto answered = [this] {
            return m_peer->requests.size();
        };
        qsizetype before = -1;
        return QTest::qWaitFor(
                [&] {
                    const qsizetype now = asked() + answered();
                    // A stale answer the connection took after it came back is one more report.
                    const bool settled
                            = now == before && asked() - m_readsDropped <= m_networkReports;
                    before = now;
                    // Quiet for a while: only a bounded wait shows that no request follows.
                    QTest::qWait(500);
                    return settled;
                },
                GuiSite::WaitMs);
    }
    // The title bar's refresh, as the user clicks it; false where the bar has none.
    bool clickRefresh()
    {
        QObject *bar = settingsPage()->property("appBar").value<QObject *>();
        std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
            if (item->isVisible() && item->inherits("QQuickAbstractButton")
                && item->property("toolTip").toString() == u"Обновить"_s)
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = find(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *refresh = bar ? find(qobject_cast<QQuickItem *>(bar)) : nullptr;
        if (!refresh) {
            qWarning("The title bar has no refresh");
            return false;
        }
        return m_site->click(refresh);
    }
    QObject *pageMerge() const { return page()->property("fieldMerge").value<QObject *>(); }
    // Lays the tab's page out at that width, as a narrower or wider window would (the page's
    // loader follows the pane again when the width is negative).
    void setPageWidth(int width)
    {
        m_site->evaluate(width < 0 ? u"loader.width = Qt.binding(() => pane.availableWidth)"_s
                                   : u"loader.width = %1"_s.arg(width),
                         frame());
    }
    // The network tab's configurator service is the test peer, reached at an address of its
    // own; true once connected. A new connection to the server points it at the server's
    // host again.
    bool useTestConfigurator()
    {
        const QUrl peer(u"http://127.0.0.2:%1"_s.arg(m_peer->port()));
        // Away from the peer, the connection takes no answer of it: a read of the peer still
        // on its way when the connection left never reaches the page.
        if (configurator().address() != peer)
            m_readsDropped = m_peer->lines().count(u"GET /api/ru_RU/network"_s) - m_networkReports;
        configurator().setUsername(u"admin"_s);
        configurator().setPassword(u"rpjda"_s);
        configurator().setAddress(peer);
        // Logged in again only where the connection gave up: a login made while one is on its
        // way asks for every reading once more.
        return QTest::qWaitFor(
                [this] {
                    const auto status = configurator().status();
                    if (status == ConfiguratorConnection::Connected)
                        return true;
                    if (status == ConfiguratorConnection::Disconnected
                        || status == ConfiguratorConnection::AuthFailed)
                        configurator().reconnect();
                    return false;
                },
                GuiSite::WaitMs);
    }
    QStringList peerBodies(const QString &path) const
    {
        QStringList bodies;
        for (const ConfiguratorPeer::Request &request : m_peer->requests) {
            if (request.path == path)
                bodies << QString::fromUtf8(request.body);
        }
        return bodies;
    }
    static QVariantMap json(const QString &body)
    {
        return QJsonDocument::fromJson(body.toUtf8()).toVariant().toMap();
    }
    QStringList dnsTexts() const
    {
        QStringList texts;
        for (int i = 0;; ++i) {
            QQuickItem *field = findIn(page(), u"dnsField %1"_s.arg(i));
            if (!field)
                return texts;
            texts << field->property("text").toString();
        }
    }
    // Whether the page's FieldMerge counts any field as edited here.
    bool hasEdits() const
    {
        QObject *merge = page()->property("fieldMerge").value<QObject *>();
        QVariant edited;
        if (!merge || !QMetaObject::invokeMethod(merge, "hasEdits", Q_RETURN_ARG(QVariant, edited)))
            QTest::qFail("the page has no FieldMerge", __FILE__, __LINE__);
        return edited.toBool();
    }
    // The backup tab made anew (its tab left and chosen again) with the automatic backups
    // shown as the device holds them, and their time field.
    QQuickItem *openAutobackups()
    {
        if (!openTab(1))
            return nullptr;
        m_peer->unscript("GET", u"/api/ru_RU/autobackups"_s);
        if (!openTab(0)
            || !QTest::qWaitFor([this] { return page()->property("autobackupsVisible").toBool(); },
                                GuiSite::WaitMs))
            return nullptr;
        return findIn(page(), u"autobackupTime"_s);
    }
    QStringList runnerLines(const QString &start) const
    {
        QStringList lines;
        for (const QString &line : m_site->commands().commandLines()) {
            if (line.startsWith(start))
                lines << line;
        }
        return lines;
    }

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<ConfiguratorPeer> m_peer;
    // The network documents the configurator has taken, all of them the peer's.
    qsizetype m_networkReports = 0;
    // The peer's network reads that were on their way when the connection left the peer.
    qsizetype m_readsDropped = 0;
    std::unique_ptr<SnackRecorder> m_snacks;
    const QString m_machineZone = QString::fromUtf8(QTimeZone::systemTimeZone().id());
};

void tst_ServerSettingsOnSite::initTestCase()
{
    // The server's clock tool lists three zones, none of them this machine's own.
    QVERIFY(!m_machineZone.isEmpty());
    QVERIFY(m_machineZone != u"Europe/Berlin"_s);
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    m_site->commands().setResultFor(u"timedatectl list-timezones"_s,
                                    {true, 0, "Europe/Berlin\nEurope/Moscow\nAsia/Tokyo\n", {}});
    QVERIFY(m_site->waitConnected());

    // The controller device's configurator service, reached at an address of its own so that
    // the address in use differs from the local service's.
    m_peer = std::make_unique<ConfiguratorPeer>(u"admin"_s, u"rpjda"_s);
    QVERIFY(m_peer->start());
    m_peer->setDocument(u"/api/ru_RU/network"_s, networkDocument);
    for (const QString &path : {u"/dns"_s, u"/gateway"_s, u"/interfaces"_s})
        m_peer->script("POST", path, {200, "{}", {}});
    // Every read of the peer's network is answered with a document the configurator takes.
    connect(&configurator(), &ConfiguratorConnection::networkChanged, this,
            [this] { ++m_networkReports; });
    QVERIFY(useTestConfigurator());
    // Its first reading in before a case reconnects to the server: a new connection points the
    // configurator at the server's host again, and a reading still on its way from the peer
    // (a loaded machine answers late) would be dropped then, never told, while the peer
    // counted it asked, and no later case would see the network settle.
    QVERIFY(networkSettled());

    m_snacks = std::make_unique<SnackRecorder>(m_site->object(u"snackbar"_s));
    QVERIFY(m_snacks->valid());
}

// The settings page's "Сервер" tab holds the screen: its seven tabs in order, the first one
// open, and the page's refresh in the settings page's title bar.
void tst_ServerSettingsOnSite::serverTabShowsTheScreen()
{
    QVERIFY(showLink(*m_site, u"settings"_s));
    QQuickItem *tabs = m_site->item(u"settingsTabs"_s);
    m_site->click(m_site->item(u"settingsTab_server"_s));
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 1);
    QTRY_VERIFY(screen() != nullptr);
    // The screen itself, not the stand-in of a screen still to come.
    QCOMPARE(m_site->item(u"serverSettingsScreen"_s)->property("screen").value<QQuickItem *>(),
             screen());
    QCOMPARE(screen()->property("mobile").toBool(), false);
    QTRY_VERIFY(page() != nullptr);
    QCOMPARE(screen()->property("currentIndex").toInt(), 0);
    QCOMPARE(page()->objectName(), u"backupRestoreSettings"_s);

    const QStringList expected{u"Резервное копирование"_s,
                               u"Пользователи и доступ"_s,
                               u"Шлюзы"_s,
                               u"Время и дата"_s,
                               u"Настройка сети"_s,
                               u"Modbus TCP"_s,
                               u"BACnet IP"_s};
    QQuickItem *list = findIn(screen(), u"editorList"_s);
    QCOMPARE(list->width(), 320.0);
    QCOMPARE(list->property("count").toInt(), int(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        QQuickItem *row = m_site->item(u"settingsTab %1"_s.arg(i));
        QVERIFY2(row, qPrintable(expected[i]));
        QCOMPARE(row->property("text").toString(), expected[i]);
    }
    // Rows begin below the 8-high spacer.
    QCOMPARE(m_site->item(u"settingsTab 0"_s)->mapToItem(screen(), QPointF()).y(), 8.0);
    QCOMPARE(headerActions(), QStringList{u"Обновить"_s});
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"settings-screen"_s).isEmpty());
}

// Until the server has said what its zone and time synchronisation are since the client
// connected, the time tab has nothing to save: Save stays disabled and a click on it sends
// nothing (no NTP off, no empty zone); once the answer came, Save sends the server's state.
// The first case: the connection is made anew before the settings page was ever shown.
void tst_ServerSettingsOnSite::timeSaveWaitsForTheServersAnswer()
{
    // The server's clock tool answers the status question only when the test lets it.
    HeldCommands holding(m_site->commands(), {u"timedatectl show"_s, u"timedatectl status"_s});
    m_site->commands().clear();
    const qsizetype snacks = m_snacks->texts.size();
    // The connection drops and comes back: the login asks for the time information, and
    // waits for the answer as the page's own request does.
    AbstractBackendCommunicator &backend = m_site->communicator();
    backend.reconnect();
    (void)QTest::qWaitFor(
            [&backend] { return backend.status() != AbstractBackendCommunicator::Connected; },
            5000);
    QVERIFY(m_site->waitConnected());

    QVERIFY(openTab(3));
    QVERIFY(holding.waitAsked(GuiSite::WaitMs));
    QQuickItem *button = frame()->property("saveButton").value<QQuickItem *>();
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), GuiSite::WaitMs);
    QVERIFY(!button->isEnabled());
    QVERIFY(!m_site->screenshot(u"time-date-settings-waiting"_s).isEmpty());
    m_site->click(button);

    holding.letGo();
    QQuickItem *zones = page()->property("zoneField").value<QQuickItem *>();
    // The tool's three zones, and first the server's own, which the tool does not list.
    QTRY_COMPARE_WITH_TIMEOUT(zones->property("count").toInt(), 4, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), GuiSite::WaitMs);
    TARVIK_STEP(clickSave());
    QVERIFY(m_snacks->waitFor(snacks, u"Сохранено"_s));
    // The one save sent is the one made after the answer, with the server's zone and NTP.
    QCOMPARE(runnerLines(u"timedatectl set-ntp"_s), QStringList{u"timedatectl set-ntp false"_s});
    QCOMPARE(runnerLines(u"timedatectl set-timezone"_s),
             QStringList{u"timedatectl set-timezone "_s + m_machineZone});
    QCOMPARE(m_snacks->texts.mid(snacks).count(u"Сохранено"_s), 1);
    // The screen's first tab again, as the next case finds the screen.
    QVERIFY(openTab(0));
    QVERIFY(useTestConfigurator());
}

void tst_ServerSettingsOnSite::tabActions_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("refresh");

    QTest::addRow("users") << 1 << false << false;
    QTest::addRow("gateways") << 2 << false << false;
    QTest::addRow("time") << 3 << true << true;
    QTest::addRow("network") << 4 << false << true;
    QTest::addRow("backup") << 0 << true << true;
    // Pages of another part of the program: until the build has them a placeholder stands
    // in their place and offers neither action; once there they offer both. (The screen's
    // own file lies where theirs are looked for.)
    QVERIFY(QFile::exists(u":/qt/qml/screens/settings/server/SettingsScreen.qml"_s));
    const bool modbus = QFile::exists(u":/qt/qml/screens/settings/server/ModbusSettings.qml"_s);
    const bool bacnet = QFile::exists(u":/qt/qml/screens/settings/server/BacnetSettings.qml"_s);
    QTest::addRow("modbus") << 5 << modbus << modbus;
    QTest::addRow("bacnet") << 6 << bacnet << bacnet;
}

// The save button and the title bar's refresh follow the chosen tab at once.
void tst_ServerSettingsOnSite::tabActions()
{
    QFETCH(int, tab);
    QFETCH(bool, save);
    QFETCH(bool, refresh);

    QVERIFY(openTab(tab));
    QQuickItem *button = frame()->property("saveButton").value<QQuickItem *>();
    QTRY_COMPARE(button->isVisible(), save);
    QCOMPARE(headerActions(), refresh ? QStringList{u"Обновить"_s} : QStringList());
    // The page can be saved through the button only: the title bar offers no save.
    QCOMPARE(screen()->property("saveAction").value<QObject *>()->property("visible").toBool(),
             save);
    const bool placeholder = frame()->property("placeholderShown").toBool();
    QCOMPARE(placeholder, tab >= 5 && !save);
    if (placeholder)
        QVERIFY(findIn(frame(), u"settingsPagePlaceholder"_s)->isVisible());
    // The screen's first tab again, as the next case finds the screen.
    QVERIFY(openTab(0));
}

// The backup page lives while the settings page shows the screen: it hides when the
// navigator goes elsewhere or another tab of the settings page is chosen, and shows (and
// reloads) on return.
void tst_ServerSettingsOnSite::pagesFollowTheSettingsPage()
{
    QVERIFY(openTab(0));
    QQuickItem *backup = page();
    QVERIFY(screen()->property("active").toBool());
    QTRY_VERIFY(backup->isVisible());

    const qsizetype asked = m_peer->lines().count(u"GET /api/ru_RU/autobackups"_s);
    QVERIFY(showLink(*m_site, u"desktop"_s));
    QTRY_VERIFY(!screen()->property("active").toBool());
    QVERIFY(!backup->property("visible").toBool());
    QVERIFY(showLink(*m_site, u"settings"_s));
    QTRY_VERIFY(screen()->property("active").toBool());
    QCOMPARE(page(), backup);
    QVERIFY(backup->property("visible").toBool());
    QTRY_VERIFY(m_peer->lines().count(u"GET /api/ru_RU/autobackups"_s) > asked);

    QQuickItem *tabs = m_site->item(u"settingsTabs"_s);
    m_site->click(m_site->item(u"settingsTab_client"_s));
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 2);
    QTRY_VERIFY(!screen()->property("active").toBool());
    QVERIFY(!backup->property("visible").toBool());
    m_site->click(m_site->item(u"settingsTab_server"_s));
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 1);
    QTRY_VERIFY(backup->property("visible").toBool());
}

// The backup page's onSave() answers nothing: the button is there, the confirmation is not.
void tst_ServerSettingsOnSite::backupSaveConfirmsNothing()
{
    QVERIFY(openTab(0));
    const QStringList before = m_snacks->texts;
    TARVIK_STEP(clickSave());
    // Only a bounded wait shows that no confirmation comes late.
    QTest::qWait(500);
    QCOMPARE(m_snacks->texts, before);
}

void tst_ServerSettingsOnSite::backupTimeThatIsNoTimeIsNotSaved_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addRow("minutes past the hour") << u"23:75"_s;
    QTest::addRow("hour past the day") << u"24:00"_s;
    QTest::addRow("hours only") << u"7"_s;
}

// The automatic backups' time: a text that is no time is the field's error and Save sends
// nothing, saying why, instead of a time the operator never typed ("23:75" went through
// "23:7"); the field keeps the text to mend, and a time typed then is sent as "HH:mm:ss".
void tst_ServerSettingsOnSite::backupTimeThatIsNoTimeIsNotSaved()
{
    QFETCH(QString, typed);

    QVERIFY(useTestConfigurator());
    m_peer->unscript("GET", u"/api/ru_RU/autobackups"_s);
    m_peer->setDocument(u"/api/ru_RU/autobackups"_s,
                        R"({"backups":[],
                            "settings":{"enabled":true,"interval_days":3,"limit_mb":250,"backup_time":"03:30:00"}})");
    m_peer->script("POST", u"/autobackup_settings"_s, {200, {}, {}});
    // Hidden again afterwards, as the other cases find the page.
    const auto hide = qScopeGuard([this] {
        m_peer->script("GET", u"/api/ru_RU/autobackups"_s, {404, {}, {}});
        configurator().requestAutobackups();
    });
    // The page is made anew, and asks the service, each time its tab is chosen.
    QVERIFY(openTab(1));
    QVERIFY(openTab(0));
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("autobackupsVisible").toBool(), GuiSite::WaitMs);
    QQuickItem *field = findIn(page(), u"autobackupTime"_s);
    QVERIFY(field);
    QTRY_COMPARE(field->property("text").toString(), u"03:30:00"_s);

    const auto posted = [this] { return peerBodies(u"/autobackup_settings"_s); };
    const qsizetype sent = posted().size();
    qsizetype snacks = m_snacks->texts.size();
    QVERIFY(typeIntoPage(field, typed));
    QVERIFY(field->property("hasError").toBool());
    TARVIK_STEP(clickSave());
    QTRY_VERIFY_WITH_TIMEOUT(m_snacks->texts.size() > snacks, GuiSite::WaitMs);
    QVERIFY2(posted().size() == sent, qPrintable(u"sent: "_s + posted().mid(sent).join(u"; "_s)));
    QCOMPARE(m_snacks->texts.mid(snacks),
             QStringList{u"Настройки автоматических резервных копий не сохранены: время создания не является временем суток"_s});
    QCOMPARE(field->property("text").toString(), typed);
    QVERIFY(field->property("hasError").toBool());
    if (typed == u"23:75"_s) {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"backup-time-refused"_s).isEmpty());
    }

    snacks = m_snacks->texts.size();
    QVERIFY(typeIntoPage(field, u"04:15"_s));
    QVERIFY(!field->property("hasError").toBool());
    TARVIK_STEP(clickSave());
    QVERIFY(m_snacks->waitFor(snacks, u"Настройки автоматических резервных копий сохранены"_s));
    QCOMPARE(posted().size(), sent + 1);
    QCOMPARE(json(posted().last()).value(u"backup_time"_s).toString(), u"04:15:00"_s);
    // The device reports what it took: the page holds no edit any more, and its tab is left
    // without a question (before the next row changes the device's settings under it).
    m_peer->setDocument(u"/api/ru_RU/autobackups"_s,
                        R"({"backups":[],
                            "settings":{"enabled":true,"interval_days":3,"limit_mb":250,"backup_time":"04:15:00"}})");
    configurator().requestAutobackups();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"autobackupSettings.backup_time"_s, page()).toString(),
                              u"04:15:00"_s, GuiSite::WaitMs);
    QVERIFY(!page()->property("hasUnsavedEdits").toBool());
    QVERIFY(openTab(1));
}

// Fields left alone stand for the server's time at saving, not at opening; the server's own
// zone, missing from its list, is what the zone box shows and what is sent, rather than the
// list's first entry.
void tst_ServerSettingsOnSite::untouchedFieldsSendTheServersNowAndZone()
{
    // A page of its own, opened here: one left open by another case holds what was chosen
    // and typed there.
    if (screen() && screen()->property("currentIndex").toInt() == 3)
        QVERIFY(openTab(2));
    QVERIFY(openTab(3));
    QQuickItem *zones = page()->property("zoneField").value<QQuickItem *>();
    QTRY_COMPARE(zones->property("count").toInt(), 4);
    QCOMPARE(page()->property("timeInfo").toMap().value(u"timezone"_s).toString(), m_machineZone);
    // What the box shows: the zone the server holds, first in its list.
    QTRY_COMPARE(zones->property("selectedText").toString(), m_machineZone);
    QCOMPARE(zones->property("selectedIndex").toInt(), 0);
    // The current time ticks on: the picture is still but for it.
    QVERIFY(waitForStillPicture(*m_site, {findIn(page(), u"currentTimeItem"_s)}));
    QVERIFY(!m_site->screenshot(u"time-date-settings-server-zone"_s).isEmpty());
    QCOMPARE(findIn(page(), u"currentZoneItem"_s)->property("subText").toString(), m_machineZone);
    QCOMPARE(findIn(page(), u"currentNtpItem"_s)->property("subText").toString(), u"Выключено"_s);

    const QDateTime opened = serverTime().time();
    QVERIFY(opened.isValid());
    QTRY_VERIFY_WITH_TIMEOUT(serverTime().time() >= opened.addSecs(3), GuiSite::WaitMs);
    m_site->commands().clear();
    const qsizetype snacks = m_snacks->texts.size();
    TARVIK_STEP(clickSave());
    QTRY_VERIFY_WITH_TIMEOUT(!runnerLines(u"timedatectl set-timezone"_s).isEmpty(),
                             GuiSite::WaitMs);
    QCOMPARE(runnerLines(u"timedatectl set-timezone"_s),
             QStringList{u"timedatectl set-timezone "_s + m_machineZone});
    const QStringList times = runnerLines(u"timedatectl set-time "_s);
    QCOMPARE(times.size(), 1);
    const QDateTime sent = QDateTime::fromString(times[0].mid(21), u"yyyy-MM-dd HH:mm:ss"_s);
    QVERIFY2(sent.isValid(), qPrintable(times[0]));
    QVERIFY2(sent >= opened.toLocalTime().addSecs(3), qPrintable(times[0]));
    QVERIFY2(qAbs(sent.secsTo(serverTime().time().toLocalTime())) <= 2, qPrintable(times[0]));
    QCOMPARE(runnerLines(u"timedatectl set-ntp"_s), QStringList{u"timedatectl set-ntp false"_s});
    // Confirmed once the server had run the tool, and read again 1.5 s after.
    QVERIFY(m_snacks->waitFor(snacks, u"Сохранено"_s));
    QTRY_VERIFY_WITH_TIMEOUT(runnerLines(u"timedatectl list-timezones"_s).size() == 1, GuiSite::WaitMs);
    QTRY_VERIFY(!timer()->property("running").toBool());
}

// A zone and a time chosen by the user reach the server's clock tool as chosen.
void tst_ServerSettingsOnSite::timeAndZoneReachTheServersRunner()
{
    QVERIFY(openTab(3));
    QQuickItem *zones = page()->property("zoneField").value<QQuickItem *>();
    QTRY_COMPARE(zones->property("count").toInt(), 4);
    QVERIFY(pickInPageMenu(zones, u"Europe/Moscow"_s));
    QVERIFY(pickInPageMenu(zones, u"Europe/Berlin"_s));
    QCOMPARE(zones->property("selectedText").toString(), u"Europe/Berlin"_s);
    QVERIFY(typeIntoPage(page()->property("timeField").value<QQuickItem *>(), u"14:07:09"_s));
    QVERIFY(!m_site->screenshot(u"time-date-settings"_s).isEmpty());

    m_site->commands().clear();
    const qsizetype snacks = m_snacks->texts.size();
    TARVIK_STEP(clickSave());
    QTRY_VERIFY_WITH_TIMEOUT(!runnerLines(u"timedatectl set-timezone"_s).isEmpty(),
                             GuiSite::WaitMs);
    QCOMPARE(runnerLines(u"timedatectl set-timezone"_s),
             QStringList{u"timedatectl set-timezone Europe/Berlin"_s});
    const QStringList times = runnerLines(u"timedatectl set-time "_s);
    QCOMPARE(times.size(), 1);
    QVERIFY2(QRegularExpression(u"^timedatectl set-time \\d{4}-\\d{2}-\\d{2} 14:07:09$"_s)
                     .match(times[0])
                     .hasMatch(),
             qPrintable(times[0]));
    const QDate day = QDate::fromString(times[0].mid(21, 10), u"yyyy-MM-dd"_s);
    QVERIFY(qAbs(day.daysTo(serverTime().time().toLocalTime().date())) <= 1);
    QVERIFY(m_snacks->waitFor(snacks, u"Сохранено"_s));
    QTRY_VERIFY_WITH_TIMEOUT(runnerLines(u"timedatectl list-timezones"_s).size() == 1, GuiSite::WaitMs);

    // The server's own zone and the time now put back, from the page made anew (its tab left
    // and chosen again), which then holds no choice of this case's.
    QVERIFY(openTab(2));
    QVERIFY(openTab(3));
    zones = page()->property("zoneField").value<QQuickItem *>();
    QTRY_COMPARE_WITH_TIMEOUT(zones->property("count").toInt(), 4, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(zones->property("selectedText").toString(), m_machineZone, GuiSite::WaitMs);
    m_site->commands().clear();
    const qsizetype back = m_snacks->texts.size();
    TARVIK_STEP(clickSave());
    QVERIFY(m_snacks->waitFor(back, u"Сохранено"_s));
    QCOMPARE(runnerLines(u"timedatectl set-timezone"_s),
             QStringList{u"timedatectl set-timezone "_s + m_machineZone});
    QTRY_VERIFY_WITH_TIMEOUT(runnerLines(u"timedatectl list-timezones"_s).size() == 1, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!timer()->property("running").toBool(), GuiSite::WaitMs);
}

// A time the server could not set is not confirmed, the error popup says in words what was
// left undone, the server's journal records the steps that were done but no change of its time
// as a whole, and nothing is read again.
void tst_ServerSettingsOnSite::refusedTimeIsNotConfirmed()
{
    QVERIFY(openTab(3));
    QTRY_COMPARE(page()->property("zoneField").value<QQuickItem *>()->property("count").toInt(), 4);
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    m_site->commands().setResultFor(u"timedatectl set-time"_s, {true, 1, {}, "refused"});
    QStringList errors;
    const QMetaObject::Connection reported
            = connect(&m_site->communicator(), &AbstractBackendCommunicator::errorsReceived, this,
                      [&errors](const std::vector<Model::Result::Error> &received) {
                          for (const Model::Result::Error &error : received)
                              errors << error.code;
                      });
    m_site->commands().clear();
    const qsizetype snacks = m_snacks->texts.size();
    TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(errors, QStringList{u"system_time_error"_s}, GuiSite::WaitMs);
    disconnect(reported);
    // The server's refusal is what the error popup says; the user closes it.
    QObject *popup = m_site->object(u"errorPopup"_s);
    QTRY_VERIFY(popup->property("opened").toBool());
    QCOMPARE(m_site->text(u"errorPopupText"_s),
             u"Не удалось установить системное время: время не установлено"_s);
    QVERIFY(waitForStillPicture(*m_site, {findIn(page(), u"currentTimeItem"_s)}));
    QVERIFY(!m_site->screenshot(u"time-date-settings-refused"_s).isEmpty());
    m_site->click(m_site->item(u"errorPopupOk"_s));
    QTRY_VERIFY(!popup->property("visible").toBool());
    m_site->commands().setResultFor(u"timedatectl set-time"_s, {true, 0, {}, {}});
    // Only a bounded wait, longer than the page's refresh after a save, shows that the
    // refusal starts no reading and no confirmation late.
    QTest::qWait(2000);
    QVERIFY(!m_snacks->texts.mid(snacks).contains(u"Сохранено"_s));
    QVERIFY(runnerLines(u"timedatectl list-timezones"_s).isEmpty());
    QVERIFY(!timer()->property("running").toBool());
    const std::optional<QVariantMap> journal = m_site->api(
            u"GET"_s, u"system_log?from=%1&to=%2"_s.arg(from).arg(QDateTime::currentMSecsSinceEpoch() + 1000));
    QVERIFY(journal);
    const QByteArray entries = QJsonDocument::fromVariant(*journal).toJson();
    QVERIFY2(!entries.contains("Изменение системного времени"), entries.constData());
    QVERIFY2(entries.contains("Часовой пояс установлен: "), entries.constData());
}

// The service's DNS list fills the fields, padded to three; an unfinished address holds the
// button back; saving hands the service every field in order and says so once it answered.
void tst_ServerSettingsOnSite::dnsListShownEditedAndSaved()
{
    QVERIFY(openTab(4));
    QVERIFY(networkSettled());
    QCOMPARE(page()->objectName(), u"networkSettings"_s);
    QTRY_COMPARE(dnsTexts(), (QStringList{u"10.0.0.53"_s, QString(), QString()}));
    QCOMPARE(findIn(page(), u"dnsField 0"_s)->property("label").toString(), u"DNS 1"_s);
    QQuickItem *save = findIn(page(), u"dnsSaveButton"_s);
    QVERIFY(save->isEnabled());

    QQuickItem *second = findIn(page(), u"dnsField 1"_s);
    QVERIFY(typeIntoPage(second, u"1.2.3"_s));
    QTRY_VERIFY(second->property("hasError").toBool());
    QVERIFY(!save->isEnabled());
    // Beyond 255: the field takes no such number.
    m_site->typeText(u".256"_s);
    QCOMPARE(second->property("text").toString(), u"1.2.3.25"_s);
    QVERIFY(!second->property("hasError").toBool());
    QVERIFY(save->isEnabled());
    QVERIFY(typeIntoPage(second, u"010.001.1.1"_s));
    QVERIFY(!second->property("hasError").toBool());
    QVERIFY(!m_site->screenshot(u"network-settings"_s).isEmpty());

    const qsizetype snacks = m_snacks->texts.size();
    const qsizetype saved = peerBodies(u"/dns"_s).size();
    TARVIK_STEP(clickInPage(u"dnsSaveButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(peerBodies(u"/dns"_s).size(), saved + 1, GuiSite::WaitMs);
    QCOMPARE(json(peerBodies(u"/dns"_s).last()).value(u"dns"_s).toStringList(),
             (QStringList{u"10.0.0.53"_s, u"010.001.1.1"_s, QString()}));
    QVERIFY(m_snacks->waitFor(snacks, u"Настройки DNS сохранены"_s));
    // The device reports its list after the answer, one like the page had before: the page
    // shows it, and holds no edit.
    QVERIFY(networkSettled());
    QCOMPARE(dnsTexts(), (QStringList{u"10.0.0.53"_s, QString(), QString()}));
    QVERIFY(!page()->property("hasUnsavedEdits").toBool());
}

// Each list the service sends replaces the fields: a longer one adds fields, a shorter one
// leaves no server of the older list behind to be saved again.
void tst_ServerSettingsOnSite::receivedDnsListReplacesTheFields()
{
    QVERIFY(openTab(4));
    const struct
    {
        QStringList received;
        QStringList shown;
    } lists[] = {
            {{u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s, u"10.0.0.4"_s},
             {u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s, u"10.0.0.4"_s}},
            {{u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s},
             {u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s}},
            {{u"10.0.0.9"_s}, {u"10.0.0.9"_s, QString(), QString()}},
            {{}, {QString(), QString(), QString()}},
    };
    for (const auto &list : lists) {
        m_peer->setDocument(u"/api/ru_RU/network"_s, withDns(list.received));
        QVERIFY(m_site->waitForFrame());
        QVERIFY(clickRefresh());
        QTRY_COMPARE_WITH_TIMEOUT(dnsTexts(), list.shown, GuiSite::WaitMs);
    }
    const qsizetype saved = peerBodies(u"/dns"_s).size();
    TARVIK_STEP(clickInPage(u"dnsSaveButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(peerBodies(u"/dns"_s).size(), saved + 1, GuiSite::WaitMs);
    QCOMPARE(json(peerBodies(u"/dns"_s).last()).value(u"dns"_s).toStringList(),
             (QStringList{QString(), QString(), QString()}));
    m_peer->setDocument(u"/api/ru_RU/network"_s, networkDocument);
    configurator().requestNetwork();
    QTRY_COMPARE_WITH_TIMEOUT(dnsTexts(), (QStringList{u"10.0.0.53"_s, QString(), QString()}),
                              GuiSite::WaitMs);
}

// The address this client reaches the service through cannot be edited or removed; another
// one can be removed while two remain, and the interface is saved as the card shows it.
void tst_ServerSettingsOnSite::addressInUseIsProtected()
{
    QVERIFY(openTab(4));
    QCOMPARE(configurator().host(), u"127.0.0.2"_s);
    QVERIFY(networkSettled());
    QQuickItem *card = nullptr;
    QTRY_VERIFY((card = findIn(page(), u"interfaceCard eth0"_s)));
    const QPointer<QQuickItem> cardKept(card);
    QQuickItem *inUse = findIn(card, u"addressRow 0"_s);
    QQuickItem *other = findIn(card, u"addressRow 1"_s);
    QVERIFY(inUse && other);
    QVERIFY(!findIn(inUse, u"ipField"_s)->isEnabled());
    QVERIFY(!findIn(inUse, u"removeAddressButton"_s)->isEnabled());
    QVERIFY(findIn(inUse, u"netmaskField"_s)->isEnabled());
    QVERIFY(findIn(other, u"ipField"_s)->isEnabled());
    QVERIFY(findIn(other, u"removeAddressButton"_s)->isEnabled());

    TARVIK_STEP(clickInPage(u"removeAddressButton"_s, other));
    QTRY_VERIFY(!cardKept || !findIn(card, u"addressRow 1"_s));
    QVERIFY2(cardKept, "the card was made anew meanwhile");
    // The last row stays: DHCP is off.
    QVERIFY(!findIn(findIn(card, u"addressRow 0"_s), u"removeAddressButton"_s)->isEnabled());
    QVERIFY(typeIntoPage(findIn(findIn(card, u"addressRow 0"_s), u"netmaskField"_s), u"255.255.0.0"_s));

    const qsizetype snacks = m_snacks->texts.size();
    const qsizetype saved = peerBodies(u"/interfaces"_s).size();
    TARVIK_STEP(clickInPage(u"interfaceSaveButton"_s, card));
    QTRY_COMPARE_WITH_TIMEOUT(peerBodies(u"/interfaces"_s).size(), saved + 1, GuiSite::WaitMs);
    const QVariantMap sent = json(peerBodies(u"/interfaces"_s).last());
    QCOMPARE(sent.value(u"ifname"_s).toString(), u"eth0"_s);
    QCOMPARE(sent.value(u"addresses"_s).toList(),
             (QVariantList{
                     QVariantMap{{u"ip"_s, u"127.0.0.2"_s}, {u"netmask"_s, u"255.255.0.0"_s}}}));
    QCOMPARE(sent.value(u"managable"_s).toBool(), true);
    QCOMPARE(sent.value(u"enabled"_s).toBool(), true);
    QCOMPARE(sent.value(u"dhcp"_s).toBool(), false);
    QCOMPARE(sent.value(u"wifi_ap_enabled"_s).toBool(), false);
    QCOMPARE(sent.value(u"wifi_ap_channel"_s).toInt(), 1);
    QVERIFY(m_snacks->waitFor(snacks, u"Настройки сетевого интерфейса сохранены"_s));
}

void tst_ServerSettingsOnSite::gatewaySet()
{
    QVERIFY(openTab(4));
    QQuickItem *field = nullptr;
    QTRY_VERIFY((field = findIn(page(), u"gatewayField"_s))
                && field->property("text").toString() == u"192.168.10.1"_s);
    QQuickItem *set = findIn(page(), u"gatewaySetButton"_s);
    QVERIFY(typeIntoPage(field, u"192.168.10."_s));
    QTRY_VERIFY(!set->isEnabled());
    m_site->typeText(u"254"_s);
    QTRY_VERIFY(set->isEnabled());
    const qsizetype snacks = m_snacks->texts.size();
    const qsizetype saved = peerBodies(u"/gateway"_s).size();
    TARVIK_STEP(clickInPage(u"gatewaySetButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(peerBodies(u"/gateway"_s).size(), saved + 1, GuiSite::WaitMs);
    QCOMPARE(json(peerBodies(u"/gateway"_s).last()),
             (QVariantMap{{u"gateway"_s, u"192.168.10.254"_s}}));
    QVERIFY(m_snacks->waitFor(snacks, u"Настройки шлюза по умолчанию сохранены"_s));
}

void tst_ServerSettingsOnSite::deviceAnswersEachSave_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("status");
    for (const char *group : {"dns", "gateway", "interface", "autobackup"}) {
        for (const int status : {400, 500, 200})
            QTest::addRow("%s %d", group, status) << QString::fromLatin1(group) << status;
    }
}

// Each of the controller device's four saves counts as saved only once the device has said it
// kept it: while the answer is on its way the page still holds the edit. A refusal (400 with
// the device's reason, 500 with none) is said with its reason and leaves the typed value on the
// page as an unsaved edit, also over the network read again after the answer, which brings in
// what another station changed meanwhile; saving again once the device takes it ends the edit.
// A kept save is told, and the page then shows the value in the form the device reports it.
void tst_ServerSettingsOnSite::deviceAnswersEachSave()
{
    QFETCH(QString, group);
    QFETCH(int, status);

    const bool backup = group == u"autobackup"_s;
    const QString path = backup ? u"/autobackup_settings"_s
                         : group == u"dns"_s ? u"/dns"_s
                         : group == u"gateway"_s ? u"/gateway"_s : u"/interfaces"_s;
    const QString document = backup ? u"/api/ru_RU/autobackups"_s : u"/api/ru_RU/network"_s;
    // Typed with leading zeros, which the device drops.
    const QMap<QString, QString> typedValues{{u"dns"_s, u"010.000.000.077"_s},
                                             {u"gateway"_s, u"192.168.010.077"_s},
                                             {u"interface"_s, u"255.255.000.000"_s},
                                             {u"autobackup"_s, u"05:45"_s}};
    const QMap<QString, QString> deviceForms{{u"dns"_s, u"10.0.0.77"_s},
                                             {u"gateway"_s, u"192.168.10.77"_s},
                                             {u"interface"_s, u"255.255.0.0"_s},
                                             {u"autobackup"_s, u"05:45:00"_s}};
    const QString typed = typedValues.value(group);
    // The time field shows a time it holds with its seconds once it is left.
    const QString shown = backup ? typed + u":00"_s : typed;
    // The first DNS server, which another station sets anew while a refused DNS list waits
    // here.
    QString firstDns = u"10.0.0.53"_s;
    // What the device reports once it has kept the typed value.
    const auto kept = [&] {
        const QString form = deviceForms.value(group);
        return group == u"dns"_s ? withDns({firstDns, form})
               : group == u"gateway"_s ? withGateway(form)
               : group == u"interface"_s ? withSecondNetmask(form)
                                         : autobackupsAt(form);
    };
    const QMap<QString, QString> keptTexts{
            {u"dns"_s, u"Настройки DNS сохранены"_s},
            {u"gateway"_s, u"Настройки шлюза по умолчанию сохранены"_s},
            {u"interface"_s, u"Настройки сетевого интерфейса сохранены"_s},
            {u"autobackup"_s, u"Настройки автоматических резервных копий сохранены"_s}};
    const QMap<QString, QString> refusedTexts{
            {u"dns"_s, u"Настройки DNS не сохранены: %1"_s},
            {u"gateway"_s, u"Настройки шлюза по умолчанию не сохранены: %1"_s},
            {u"interface"_s, u"Настройки сетевого интерфейса eth0 не сохранены: %1"_s},
            {u"autobackup"_s, u"Настройки автоматических резервных копий не сохранены: %1"_s}};
    const QString reason = status == 400 ? u"устройство ответило 400: значение не подходит устройству"_s
                                         : u"устройство ответило 500 (Internal Server Error)"_s;

    QVERIFY(useTestConfigurator());
    // Whatever the case leaves, the next one finds the device as it was.
    const auto restore = qScopeGuard([this, path] {
        m_peer->holdAnswers("POST", path, false);
        m_peer->releaseHeld();
        for (const QString &save : {u"/dns"_s, u"/gateway"_s, u"/interfaces"_s})
            m_peer->script("POST", save, {200, "{}", {}});
        m_peer->unscript("POST", u"/autobackup_settings"_s);
        m_peer->setDocument(u"/api/ru_RU/network"_s, networkDocument);
        m_peer->script("GET", u"/api/ru_RU/autobackups"_s, {404, {}, {}});
        configurator().requestNetwork();
        configurator().requestAutobackups();
    });
    if (backup) {
        // The page is made anew, and asks the service, each time its tab is chosen: left
        // before the device's settings change, it is not asked whether to keep its own.
        QVERIFY(openTab(1));
        m_peer->unscript("GET", u"/api/ru_RU/autobackups"_s);
        m_peer->setDocument(document, autobackupsAt(u"03:30:00"_s));
        QVERIFY(openTab(0));
        QTRY_VERIFY_WITH_TIMEOUT(page()->property("autobackupsVisible").toBool(), GuiSite::WaitMs);
    } else {
        QVERIFY(openTab(4));
        QVERIFY(networkSettled());
    }
    // Found anew at each use: a report of the device makes the interface cards anew.
    const auto field = [&]() -> QQuickItem * {
        if (group == u"dns"_s)
            return findIn(page(), u"dnsField 1"_s);
        if (group == u"gateway"_s)
            return findIn(page(), u"gatewayField"_s);
        if (group == u"interface"_s) {
            QQuickItem *card = findIn(page(), u"interfaceCard eth0"_s);
            QQuickItem *row = card ? findIn(card, u"addressRow 1"_s) : nullptr;
            return row ? findIn(row, u"netmaskField"_s) : nullptr;
        }
        return findIn(page(), u"autobackupTime"_s);
    };
    const auto waiting = [&] {
        return backup ? page()->property("savePending").toBool()
                      : page()->property("pendingSaves").toInt() > 0;
    };
    QTRY_VERIFY(field());
    QVERIFY(!page()->property("hasUnsavedEdits").toBool());
    QVERIFY(typeIntoPage(field(), typed));
    QCOMPARE(field()->property("text").toString(), typed);
    QVERIFY(page()->property("hasUnsavedEdits").toBool());

    const auto reads = [&] { return m_peer->lines().count(u"GET "_s + document); };
    const auto sentValue = [&] {
        const QVariantMap body = json(peerBodies(path).value(peerBodies(path).size() - 1));
        if (group == u"dns"_s)
            return body.value(u"dns"_s).toStringList().value(1);
        if (group == u"gateway"_s)
            return body.value(u"gateway"_s).toString();
        if (group == u"interface"_s)
            return body.value(u"addresses"_s).toList().value(1).toMap().value(u"netmask"_s).toString();
        return body.value(u"backup_time"_s).toString().left(5);
    };
    // Clicks the group's save as an operator does, once a message over the page's lower
    // buttons has gone; the device reads it, and answers only once `answer` has set what it
    // holds then. The page meanwhile still counts the value as not saved.
    qsizetype readBefore = 0;
    const auto save = [&](const std::function<void()> &answer) {
        QVERIFY2(QTest::qWaitFor(
                         [this] { return m_site->evaluate(u"snackbar.queueTop.text"_s).toString().isEmpty(); },
                         GuiSite::WaitMs),
                 "a message stayed over the page");
        QVERIFY(m_site->waitUntilSettled());
        m_peer->holdAnswers("POST", path);
        const qsizetype sent = peerBodies(path).size();
        if (backup) {
            clickSave();
        } else if (group == u"interface"_s) {
            clickInPage(u"interfaceSaveButton"_s, findIn(page(), u"interfaceCard eth0"_s));
        } else {
            clickInPage(group == u"dns"_s ? u"dnsSaveButton"_s : u"gatewaySetButton"_s);
        }
        QVERIFY(!QTest::currentTestFailed());
        // At the device: the typed value went out.
        QTRY_COMPARE_WITH_TIMEOUT(peerBodies(path).size(), sent + 1, GuiSite::WaitMs);
        QCOMPARE(sentValue(), typed);
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->heldCount(), 1, GuiSite::WaitMs);
        QVERIFY(waiting());
        QVERIFY(page()->property("hasUnsavedEdits").toBool());
        answer();
        readBefore = reads();
        m_peer->holdAnswers("POST", path, false);
        QCOMPARE(m_peer->releaseHeld(), 1);
    };

    qsizetype snacks = m_snacks->texts.size();
    m_peer->script("POST", path,
                   {status, status == 400 ? QByteArray(R"({"error":"значение не подходит устройству"})")
                                          : status == 200 ? QByteArray("{}") : QByteArray(),
                    {}});
    TARVIK_STEP(save([&] {
        if (status == 200) {
            m_peer->setDocument(document, kept());
        } else if (group == u"dns"_s) {
            // Another station sets the first server meanwhile.
            firstDns = u"10.0.0.54"_s;
            m_peer->setDocument(document, withDns({firstDns}));
        }
    }));

    if (status != 200) {
        QVERIFY(m_snacks->waitFor(snacks, refusedTexts.value(group).arg(reason)));
        QTRY_VERIFY(!waiting());
        // The network is read again after the answer: the page takes in what it brings for
        // the fields not typed here, and the refused value stays typed and unsaved.
        if (!backup) {
            QTRY_VERIFY_WITH_TIMEOUT(reads() > readBefore, GuiSite::WaitMs);
            QVERIFY(networkSettled());
        }
        QTRY_VERIFY(field());
        QCOMPARE(field()->property("text").toString(), shown);
        if (group == u"dns"_s)
            QCOMPARE(dnsTexts(), (QStringList{firstDns, typed, QString()}));
        QVERIFY(page()->property("hasUnsavedEdits").toBool());
        QVERIFY(!m_snacks->texts.mid(snacks).contains(keptTexts.value(group)));
        if (status == 400 && (group == u"dns"_s || backup)) {
            QVERIFY(waitForStillPicture(*m_site));
            QVERIFY(!m_site->screenshot(backup ? u"backup-settings-refused"_s
                                               : u"network-settings-refused"_s)
                             .isEmpty());
        }
        // Saved again once the device takes it.
        m_peer->script("POST", path, {200, "{}", {}});
        snacks = m_snacks->texts.size();
        TARVIK_STEP(save([&] { m_peer->setDocument(document, kept()); }));
    }
    QVERIFY(m_snacks->waitFor(snacks, keptTexts.value(group)));
    QTRY_VERIFY_WITH_TIMEOUT(reads() > readBefore, GuiSite::WaitMs);
    if (!backup)
        QVERIFY(networkSettled());
    // The page shows what the device reports, and holds no edit.
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE(field()->property("text").toString(), deviceForms.value(group));
    QVERIFY(!waiting());
}

// The page's save step (what the question before leaving with edits runs) reports its outcome
// once the device has answered every group it sent: not kept as soon as one was refused, with
// what the page said of it; kept at once when there was nothing to send.
void tst_ServerSettingsOnSite::saveStepAnswersOnceEveryGroupIs()
{
    QVERIFY(useTestConfigurator());
    const auto restore = qScopeGuard([this] {
        for (const QString &save : {u"/dns"_s, u"/gateway"_s})
            m_peer->holdAnswers("POST", save, false);
        m_peer->releaseHeld();
        for (const QString &save : {u"/dns"_s, u"/gateway"_s, u"/interfaces"_s})
            m_peer->script("POST", save, {200, "{}", {}});
        m_peer->setDocument(u"/api/ru_RU/network"_s, networkDocument);
        configurator().requestNetwork();
    });
    QVERIFY(openTab(4));
    QVERIFY(networkSettled());
    // The step's outcome, as the page's caller gets it, shown where the test reads it.
    const QString step = u"saveEdits(function (saved, message) { snackbar.open('answered ' + saved + ': ' + message) })"_s;
    qsizetype snacks = m_snacks->texts.size();
    QCOMPARE(m_site->evaluate(step, page()).toBool(), true);
    QVERIFY(m_snacks->waitFor(snacks, u"answered true: "_s));

    QVERIFY(typeIntoPage(findIn(page(), u"dnsField 1"_s), u"10.0.0.88"_s));
    QVERIFY(typeIntoPage(findIn(page(), u"gatewayField"_s), u"192.168.10.88"_s));
    // The DNS list is refused at once; the gateway, kept, is answered last.
    m_peer->script("POST", u"/dns"_s, {400, R"({"error":"сервер вне сети"})", {}});
    m_peer->holdAnswers("POST", u"/gateway"_s);
    snacks = m_snacks->texts.size();
    QCOMPARE(m_site->evaluate(step, page()).toBool(), true);
    const QString refused = u"Настройки DNS не сохранены: устройство ответило 400: сервер вне сети"_s;
    QVERIFY(m_snacks->waitFor(snacks, refused));
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->heldCount(), 1, GuiSite::WaitMs);
    QCOMPARE(page()->property("pendingSaves").toInt(), 1);
    // The gateway still on its way: nothing is answered yet (only a bounded wait shows that).
    QTest::qWait(300);
    QVERIFY(m_snacks->texts.mid(snacks).filter(u"answered"_s).isEmpty());
    m_peer->holdAnswers("POST", u"/gateway"_s, false);
    QCOMPARE(m_peer->releaseHeld(), 1);
    QVERIFY(m_snacks->waitFor(snacks, u"answered false: "_s + refused));
    QVERIFY(m_snacks->texts.mid(snacks).contains(u"Настройки шлюза по умолчанию сохранены"_s));
    QCOMPARE(m_snacks->texts.mid(snacks).filter(u"answered"_s).size(), 1);
    QCOMPARE(page()->property("pendingSaves").toInt(), 0);
    QVERIFY(page()->property("hasUnsavedEdits").toBool());

    // Kept on the next try: the edit ends, so that the next case finds none.
    m_peer->script("POST", u"/dns"_s, {200, "{}", {}});
    m_peer->setDocument(u"/api/ru_RU/network"_s, withDns({u"10.0.0.53"_s, u"10.0.0.88"_s}));
    snacks = m_snacks->texts.size();
    QCOMPARE(m_site->evaluate(step, page()).toBool(), true);
    QVERIFY(m_snacks->waitFor(snacks, u"answered true: "_s));
    QVERIFY(networkSettled());
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

void tst_ServerSettingsOnSite::networkReadingKeepsTheFieldBeingTyped_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing changed") << QString();
    QTest::newRow("another card changed") << u"eth0 netmask"_s;
    QTest::newRow("another field of the card changed") << u"wlan0 psk"_s;
}

// The device reports its network while the operator types the Wi-Fi name: the card, its field
// and the keyboard in it stay, the typed text with them, and the next keys go on in it; what
// the report changed elsewhere is shown.
void tst_ServerSettingsOnSite::networkReadingKeepsTheFieldBeingTyped()
{
    QFETCH(QString, change);

    QVERIFY(useTestConfigurator());
    const auto restore = qScopeGuard([this] {
        m_peer->setDocument(u"/api/ru_RU/network"_s, networkDocument);
        configurator().requestNetwork();
    });
    QVERIFY(openTab(4));
    QVERIFY(networkSettled());
    QPointer<QQuickItem> card;
    QTRY_VERIFY_WITH_TIMEOUT((card = findIn(page(), u"interfaceCard wlan0"_s)), GuiSite::WaitMs);
    QPointer<QQuickItem> ssid = findIn(card, u"ssidField"_s);
    QVERIFY(ssid);
    QVERIFY(typeIntoPage(ssid, u"site-2"_s));
    QVERIFY(ssid->hasActiveFocus());

    QVariantMap document = QJsonDocument::fromJson(networkDocument).toVariant().toMap();
    if (change == u"eth0 netmask"_s) {
        document = QJsonDocument::fromJson(withSecondNetmask(u"255.255.0.0"_s)).toVariant().toMap();
    } else if (change == u"wlan0 psk"_s) {
        QVariantList connections = document.value(u"connections"_s).toList();
        QVariantMap wlan0 = connections.at(1).toMap();
        wlan0.insert(u"psk"_s, u"7654321"_s);
        connections[1] = wlan0;
        document.insert(u"connections"_s, connections);
    }
    QVERIFY(networkReadAs(QJsonDocument::fromVariant(document).toJson(QJsonDocument::Compact)));
    QVERIFY(m_site->waitForFrame());

    QVERIFY2(card, "the card was made anew");
    QVERIFY2(ssid, "the field was made anew");
    QVERIFY(ssid->hasActiveFocus());
    QCOMPARE(ssid->property("text").toString(), u"site-2"_s);
    QVERIFY(m_site->typeText(u"x"_s));
    QCOMPARE(ssid->property("text").toString(), u"site-2x"_s);
    if (change == u"eth0 netmask"_s) {
        const auto netmask = [this] {
            QQuickItem *eth0 = findIn(page(), u"interfaceCard eth0"_s);
            QQuickItem *row = eth0 ? findIn(eth0, u"addressRow 1"_s) : nullptr;
            QQuickItem *field = row ? findIn(row, u"netmaskField"_s) : nullptr;
            return field ? field->property("text").toString() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(netmask(), u"255.255.0.0"_s, GuiSite::WaitMs);
    } else if (change == u"wlan0 psk"_s) {
        QQuickItem *psk = findIn(card, u"pskField"_s);
        QVERIFY(psk);
        QTRY_COMPARE_WITH_TIMEOUT(psk->property("text").toString(), u"7654321"_s, GuiSite::WaitMs);
    }
    QVERIFY(!m_site->screenshot(u"network-settings-reading-while-typing"_s).isEmpty());

    // The device as it was, the name typed back: nothing is left to save.
    QVERIFY(networkReadAs(networkDocument));
    QVERIFY(typeIntoPage(ssid, u"site"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

// The operator saves an interface, wheels the page away from its card, and the device's next
// reading (another station left the interface one address) goes through the card's fields,
// its Save button disabled and enabled again on the way: the page stays where the operator
// left it, the button still holding the keyboard.
void tst_ServerSettingsOnSite::readingAfterASaveLeavesThePageWhereItWasScrolled()
{
    QVERIFY(useTestConfigurator());
    const auto restore = qScopeGuard([this] {
        m_peer->setDocument(u"/api/ru_RU/network"_s, networkDocument);
        configurator().requestNetwork();
        setPageWidth(-1);
    });
    QVERIFY(openTab(4));
    QVERIFY(networkSettled());
    // One card a row: the page is longer than its view.
    setPageWidth(700);
    QVERIFY(m_site->waitForFrame());
    QPointer<QQuickItem> card;
    QTRY_VERIFY_WITH_TIMEOUT((card = findIn(page(), u"interfaceCard eth0"_s)), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(findIn(card, u"addressRow 1"_s), GuiSite::WaitMs);
    const QPointer<QQuickItem> save = findIn(card, u"interfaceSaveButton"_s);
    QVERIFY(save);
    const qsizetype snacks = m_snacks->texts.size();
    const qsizetype saved = peerBodies(u"/interfaces"_s).size();
    TARVIK_STEP(clickInPage(u"interfaceSaveButton"_s, card));
    QTRY_COMPARE_WITH_TIMEOUT(peerBodies(u"/interfaces"_s).size(), saved + 1, GuiSite::WaitMs);
    QVERIFY(m_snacks->waitFor(snacks, u"Настройки сетевого интерфейса сохранены"_s));
    QVERIFY(networkSettled());
    QVERIFY(save && save->hasActiveFocus());

    // The wheel up to the page's top, the card's button below the view.
    QQuickItem *flick = frame()->property("flickable").value<QQuickItem *>();
    QVERIFY(flick);
    const auto contentY = [flick] { return flick->property("contentY").toReal(); };
    for (int step = 0; step < 100 && contentY() > 0; ++step) {
        const QPointF at = flick->mapToScene(QPointF(flick->width() / 2, flick->height() / 2));
        QWheelEvent event(at, m_site->window()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(GuiSite::inputTimestamp());
        QCoreApplication::sendEvent(m_site->window(), &event);
        QTRY_VERIFY_WITH_TIMEOUT(!flick->property("moving").toBool(), GuiSite::WaitMs);
    }
    QCOMPARE(contentY(), 0.0);
    QVERIFY2(save->mapRectToItem(flick, QRectF(0, 0, save->width(), save->height())).top()
                     >= flick->height(),
             "the card's button is still in view at the page's top");

    QVariantMap document = QJsonDocument::fromJson(networkDocument).toVariant().toMap();
    QVariantList connections = document.value(u"connections"_s).toList();
    QVariantMap eth0 = connections.first().toMap();
    QVariantMap iface = eth0.value(u"interface"_s).toMap();
    iface.insert(u"addressEntries"_s, iface.value(u"addressEntries"_s).toList().mid(0, 1));
    eth0.insert(u"interface"_s, iface);
    connections[0] = eth0;
    document.insert(u"connections"_s, connections);
    QVERIFY(networkReadAs(QJsonDocument::fromVariant(document).toJson(QJsonDocument::Compact)));
    QTRY_VERIFY_WITH_TIMEOUT(!card || !findIn(card, u"addressRow 1"_s), GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(m_site->waitForFrame());
    QVERIFY2(card && save, "the card was made anew");
    QVERIFY(save->hasActiveFocus());
    QCOMPARE(contentY(), 0.0);
    QVERIFY(!m_site->screenshot(u"network-settings-reading-after-save"_s).isEmpty());
}

void tst_ServerSettingsOnSite::networkCellWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("perRow");
    QTest::addColumn<int>("cellWidth");

    QTest::addRow("1201") << 1201 << 4 << 294;
    QTest::addRow("1200") << 1200 << 3 << 394;
    QTest::addRow("1000") << 1000 << 3 << 328;
    QTest::addRow("993") << 993 << 3 << 325;
    QTest::addRow("992") << 992 << 2 << 492;
    QTest::addRow("769") << 769 << 2 << 380;
    QTest::addRow("768") << 768 << 1 << 768;
}

// Cells per row by the page's width, each bound and one past it; the interfaces start on a
// row of their own whatever the count.
void tst_ServerSettingsOnSite::networkCellWidth()
{
    QFETCH(int, width);
    QFETCH(int, perRow);
    QFETCH(int, cellWidth);

    QVERIFY(openTab(4));
    QQuickItem *network = page();
    setPageWidth(width);
    QCOMPARE(network->width(), qreal(width));
    QCOMPARE(network->property("cellsPerRow").toInt(), perRow);
    QCOMPARE(network->property("cellWidth").toInt(), cellWidth);
    QVERIFY(m_site->waitForFrame());
    QQuickItem *dns = findIn(network, u"dnsCard"_s);
    QQuickItem *card = findIn(network, u"interfaceCard eth0"_s);
    QCOMPARE(dns->width(), qreal(cellWidth));
    QCOMPARE(card->width(), qreal(cellWidth));
    QCOMPARE(card->x(), 0.0);
    QVERIFY(card->y() > dns->y());
    setPageWidth(-1);
}

void tst_ServerSettingsOnSite::dateAndTimeFieldsSideBySide_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");

    QTest::addRow("359") << 359 << false;
    QTest::addRow("360") << 360 << true;
}

void tst_ServerSettingsOnSite::dateAndTimeFieldsSideBySide()
{
    QFETCH(int, width);
    QFETCH(bool, sideBySide);

    QVERIFY(openTab(3));
    QQuickItem *time = page();
    setPageWidth(width);
    QQuickItem *date = time->property("dateField").value<QQuickItem *>();
    QQuickItem *clock = time->property("timeField").value<QQuickItem *>();
    QVERIFY(m_site->waitForFrame());
    QTRY_COMPARE(date->y() == clock->y(), sideBySide);
    QCOMPARE(clock->x() > date->x(), sideBySide);
    setPageWidth(-1);
}

namespace {

// The configuration resources a site is made of, each as the API lists it, by resource.
using SiteRecords = QMap<QString, QByteArray>;

SiteRecords siteRecords(const std::function<std::optional<QVariantMap>(const QString &)> &get)
{
    SiteRecords records;
    for (const QString &resource :
         {u"shop_parts"_s, u"zones"_s, u"router_devices"_s, u"devices"_s, u"device_modes"_s,
          u"buttons"_s, u"indicators"_s, u"image_items"_s, u"schedule_days"_s,
          u"blueprints"_s, u"view_3d_items"_s, u"view_3d_camera_points"_s, u"settings"_s,
          u"modbus_mapping"_s, u"bacnet_mapping"_s}) {
        const std::optional<QVariantMap> reply = get(resource);
        QVariantList data = reply ? reply->value(u"data"_s).toList() : QVariantList();
        if (reply && data.isEmpty() && reply->value(u"data"_s).typeId() == QMetaType::QVariantMap)
            data = {reply->value(u"data"_s)};
        std::sort(data.begin(), data.end(), [](const QVariant &a, const QVariant &b) {
            return a.toMap().value(u"id"_s).toString() < b.toMap().value(u"id"_s).toString();
        });
        records.insert(resource, reply ? QJsonDocument::fromVariant(data).toJson(QJsonDocument::Compact)
                                       : QByteArray("no reply"));
    }
    return records;
}

} // namespace

// "Сохранить конфигурацию..." on a desktop, where no updater makes backups: the server packs
// its own configuration, the file chosen in the dialog receives it, and a fresh server that
// loads it, as the client's own load does and as a demonstration run does at start, serves
// the same site.
void tst_ServerSettingsOnSite::backupRestoresOnAFreshServer()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(downloads));
    QVERIFY(openTab(0));
    QCOMPARE(page()->objectName(), u"backupRestoreSettings"_s);
    QObject *dialog = page()->property("backupDialog").value<QObject *>();
    const qsizetype snacks = m_snacks->texts.size();
    // The settings tabs slide into place: the click waits until the row stands still.
    QQuickItem *saveItem = findIn(page(), u"saveBackupItem"_s);
    QVERIFY(saveItem);
    QVERIFY2(m_site->stillCentre([saveItem] { return saveItem; }),
             "the backup row never stood still in the window");
    TARVIK_STEP(clickInPage(u"saveBackupItem"_s));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), GuiSite::WaitMs);
    const QString path = dialog->property("selectedFile").toUrl().toLocalFile();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(downloads).absoluteFilePath());
    QQuickItem *fileName = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((fileName = m_site->item(u"fileNameTextField"_s)) && fileName->isVisible(),
                             GuiSite::WaitMs);
    // The dialog's own button, not the settings screen's "Сохранить" below it.
    QQuickItem *box = m_site->item(u"fileDialogListView"_s);
    while (box && !box->inherits("QQuickPopupItem"))
        box = box->parentItem();
    QQuickItem *save = buttonIn(box, {u"Сохранить"_s});
    QVERIFY(save);
    QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), GuiSite::WaitMs);
    m_site->click(save);
    QVERIFY2(m_snacks->waitFor(snacks, u"Резервная копия сохранена в '%1'"_s.arg(path)),
             qPrintable(m_snacks->texts.mid(snacks).join(u" | "_s)));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"backup-restore-saved"_s).isEmpty());

    const SiteRecords site = siteRecords([this](const QString &resource) {
        return m_site->api(u"GET"_s, resource);
    });
    QVERIFY(site.value(u"zones"_s).size() > 2);
    EmbeddedBackendServer fresh(QCoreApplication::applicationDirPath());
    fresh.setCommandRunner(&m_site->commands());
    QTemporaryDir folders;
    QSignalSpy loaded(&fresh, &EmbeddedBackendServer::loadFromFileSuccess);
    // The client's load of a file into a stopped server, and a demonstration run's.
    const quint16 restoredPort = ApiTest::freePortPair();
    QVERIFY(fresh.addInstance(u"restored"_s, QDir(folders.filePath(u"restored"_s)), restoredPort));
    fresh.loadFromFile(u"restored"_s, QUrl::fromLocalFile(path).toString());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, GuiSite::WaitMs);
    const quint16 preloadedPort = ApiTest::freePortPair();
    QVERIFY(fresh.addInstance(u"preloaded"_s, QDir(folders.filePath(u"preloaded"_s)), preloadedPort));
    QVERIFY(fresh.loadFromFileNow(u"preloaded"_s, path));
    for (const quint16 port : {restoredPort, preloadedPort}) {
        fresh.start(port == restoredPort ? u"restored"_s : u"preloaded"_s);
        zmq::context_t context;
        ApiTest::Dealer dealer(context, port);
        const std::optional<QVariantMap> login
                = dealer.call(ApiTest::loginRequest(u"admin"_s, u"rpjda"_s, u"ru_RU"_s));
        QVERIFY(login && !login->contains(u"errors"_s));
        const SiteRecords restored = siteRecords([&dealer](const QString &resource) {
            return dealer.call(ApiTest::request(u"GET"_s, resource));
        });
        for (auto it = site.cbegin(); it != site.cend(); ++it)
            QVERIFY2(restored.value(it.key()) == it.value(),
                     qPrintable(it.key() + u":\n"_s + QString::fromUtf8(restored.value(it.key()))
                                + u"\n"_s + QString::fromUtf8(it.value())));
    }
}

// The BACnet network interface's list opens over the page's field below it: it has a
// background of its own, so the field's helper text does not show through its rows (the page
// stands on a transparent pane, whose background the list took).
void tst_ServerSettingsOnSite::bacnetInterfaceListCoversThePage()
{
    QVERIFY(openTab(6));
    QQuickItem *field = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((field = findIn(page(), u"bacnetInterface"_s)), GuiSite::WaitMs);
    QQuickItem *helper = nullptr;
    std::function<void(QQuickItem *)> findHelper = [&](QQuickItem *item) {
        if (!helper && item->inherits("QQuickText")
            && item->property("text").toString() == field->property("helperText").toString())
            helper = item;
        for (QQuickItem *child : item->childItems())
            findHelper(child);
    };
    findHelper(field);
    QVERIFY(helper && helper->isVisible());
    reveal(field);
    QVERIFY(waitForStillPicture(*m_site));
    // The helper text's dark pixels while the list is shut.
    const QImage shut = m_site->window()->grabWindow();
    const qreal ratio = m_site->window()->devicePixelRatio();
    const QRect area = helper->mapRectToScene(QRectF(0, 0, helper->width(), helper->height()))
                               .toAlignedRect();
    QList<QPoint> glyphs;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint at(qRound(x * ratio), qRound(y * ratio));
            if (shut.rect().contains(at) && qGray(shut.pixel(at)) < 160)
                glyphs << at;
        }
    }
    QVERIFY2(glyphs.size() > 20, qPrintable(u"%1 dark pixels in the helper text"_s.arg(glyphs.size())));

    QObject *popup = field->property("popup").value<QObject *>();
    QVERIFY(popup);
    TARVIK_STEP(clickInPage(u"bacnetInterface"_s));
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(waitForStillPicture(*m_site));
    const QRectF list = popup->property("contentItem").value<QQuickItem *>()->mapRectToScene(
            QRectF(QPointF(0, 0), popup->property("contentItem").value<QQuickItem *>()->size()));
    QVERIFY2(list.contains(QRectF(area).center()),
             "the list does not open over the helper text");
    const QImage open = m_site->window()->grabWindow();
    qsizetype showing = 0;
    for (const QPoint &at : std::as_const(glyphs))
        showing += qGray(open.pixel(at)) < 160;
    QVERIFY(!m_site->screenshot(u"bacnet-interface-list"_s).isEmpty());
    // What still looks dark there is the rows' own text over it, a small part at most.
    QVERIFY2(showing * 2 < glyphs.size(),
             qPrintable(u"%1 of the helper text's %2 dark pixels show through the list"_s
                                .arg(showing).arg(glyphs.size())));
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), GuiSite::WaitMs);
}

void tst_ServerSettingsOnSite::gatewayRemovalNamesTheDevicesItLeaves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("added");

    // One the test adds, whose only device is a lamp: the question names it alone.
    QTest::addRow("one lamp") << u"Шлюз одного светильника"_s << true;
    // The demonstration gateway carries every device of the site.
    QTest::addRow("every device of the site") << u"Демо-шлюз цеха"_s << false;
}

// A gateway with devices asks first at its close button, naming each of them, and removes
// nothing until confirmed, however few it has. Confirmed, the gateway goes and its devices stay
// where they are, each reporting that it has no gateway until it is given another.
void tst_ServerSettingsOnSite::gatewayRemovalNamesTheDevicesItLeaves()
{
    QFETCH(QString, name);
    QFETCH(bool, added);

    QVERIFY(openTab(2));
    const auto records = [this](const QString &resource) {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
        return reply ? reply->value(u"data"_s).toList() : QVariantList();
    };
    const auto bare = [](QString uid) { return uid.remove(u'{').remove(u'}'); };
    const auto addRecord = [&](const QString &resource, const QVariantMap &attributes) {
        const std::optional<QVariantMap> reply = m_site->api(
                u"POST"_s, resource,
                QVariantMap{{u"type"_s, u"device"_s}, {u"id"_s, u"new"_s}, {u"attributes"_s, attributes}});
        return reply ? bare(ApiTest::reportedIds(*reply, u"added"_s).value(0)) : QString();
    };
    QString lamp;
    const auto removeLamp = qScopeGuard([&] {
        if (!lamp.isEmpty())
            m_site->api(u"DELETE"_s, u"devices/"_s + lamp);
    });
    if (added) {
        const QString made = addRecord(u"router_devices"_s,
                                       {{u"url"_s, u"DemoRouter.qml"_s},
                                        {u"version"_s, 1},
                                        {u"persistent_data"_s, QVariantMap{{u"name"_s, name}}}});
        QVERIFY(!made.isEmpty());
        QString zone;
        for (const QVariant &record : records(u"zones"_s))
            zone = bare(record.toMap().value(u"id"_s).toString());
        QVERIFY(!zone.isEmpty());
        lamp = addRecord(u"devices"_s,
                         {{u"url"_s, u"Lamp.qml"_s},
                          {u"version"_s, 1},
                          {u"zone_uid"_s, zone},
                          {u"radio_uid"_s, made},
                          {u"address"_s, QVariantMap{{u"type"_s, u"integer"_s}, {u"value"_s, 41}}},
                          {u"persistent_data"_s, QVariantMap()}});
        QVERIFY(!lamp.isEmpty());
    }
    QString gateway;
    for (const QVariant &record : records(u"router_devices"_s)) {
        const QVariantMap entity = record.toMap();
        const QVariantMap attributes = entity.value(u"attributes"_s).toMap();
        if (attributes.value(u"url"_s) == u"DemoRouter.qml"_s
            && attributes.value(u"persistent_data"_s).toMap().value(u"name"_s) == name)
            gateway = bare(entity.value(u"id"_s).toString());
    }
    QVERIFY(!gateway.isEmpty());
    const auto devicesOf = [&](const QString &router) {
        QStringList uids;
        for (const QVariant &record : records(u"devices"_s)) {
            const QVariantMap entity = record.toMap();
            if (bare(entity.value(u"attributes"_s).toMap().value(u"radio_uid"_s).toString()) == router)
                uids << bare(entity.value(u"id"_s).toString());
        }
        uids.sort();
        return uids;
    };
    const QStringList devices = devicesOf(gateway);
    if (added)
        QCOMPARE(devices, QStringList{lamp});
    else
        QVERIFY(devices.size() >= 2);
    // The device titles as the client shows them, each once in the question.
    const DevicesListModelBase &model = m_site->shell().models()->devices;
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), int(records(u"devices"_s).size()), GuiSite::WaitMs);
    QStringList titles;
    for (const QString &uid : devices)
        titles << u"• "_s + model.getByUid(u"{%1}"_s.arg(uid)).value(u"prettyString"_s).toString();
    titles.sort();

    QObject *dialog = m_site->object(u"confirmationDialog"_s);
    QVERIFY(dialog);
    const QString card = u"gateway {%1}"_s.arg(gateway);
    QTRY_VERIFY_WITH_TIMEOUT(findIn(page(), card), GuiSite::WaitMs);
    const auto askToRemove = [&] {
        TARVIK_STEP(clickInPage(u"removeButton"_s, findIn(page(), card)));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), GuiSite::WaitMs);
    };
    TARVIK_STEP(askToRemove());
    QStringList lines = dialog->property("text").toString().split(u'\n');
    QCOMPARE(lines.takeFirst(), u"Удалить шлюз '%1'? Его устройства останутся без шлюза "
                                "и не будут работать, пока им не выбран другой:"_s.arg(name));
    lines.sort();
    QCOMPARE(lines, titles);
    // Words an operator reads, not the bracket notation of the bus addresses.
    if (!added)
        QVERIFY2(lines.contains(u"• Датчик сухого контакта: 4, адрес на шине 1, входы: нет"_s),
                 qPrintable(lines.join(u'\n')));
    for (const QString &line : std::as_const(lines))
        QVERIFY2(!line.contains(u'[') && !line.contains(u']'), qPrintable(line));
    QCOMPARE(dialog->property("positiveButtonText").toString(), u"Удалить"_s);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(added ? u"gateway-removal-question-one-device"_s
                                      : u"gateway-removal-question"_s).isEmpty());
    // Asking removes nothing, and neither does the refusal.
    m_site->click(dialog->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY(findIn(page(), card));
    QCOMPARE(devicesOf(gateway), devices);
    bool known = false;
    for (const QVariant &record : records(u"router_devices"_s))
        known = known || bare(record.toMap().value(u"id"_s).toString()) == gateway;
    QVERIFY(known);

    // Asked again and confirmed: the gateway goes, its devices stay without it.
    TARVIK_STEP(askToRemove());
    m_site->click(dialog->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY_WITH_TIMEOUT(!findIn(page(), card), GuiSite::WaitMs);
    for (const QVariant &record : records(u"router_devices"_s))
        QVERIFY(bare(record.toMap().value(u"id"_s).toString()) != gateway);
    QCOMPARE(devicesOf(gateway), devices);
    const int faultRole = model.roleNames().key("faultCode");
    for (const QString &uid : devices) {
        QTRY_COMPARE_WITH_TIMEOUT(model.index(model.getIndexByUid(u"{%1}"_s.arg(uid)), 0)
                                          .data(faultRole).toInt(),
                                  int(Model::Fault::FaultNoRouter), GuiSite::WaitMs);
    }
}

void tst_ServerSettingsOnSite::modbusNumberThatIsNoneLeavesTheStoredOne_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("typed");

    // Every keystroke but the last gives a number of the range.
    QTest::addRow("port") << u"modbusPort"_s << u"port"_s << u"99999"_s;
    QTest::addRow("unit id") << u"modbusDeviceId"_s << u"device_id"_s << u"256"_s;
}

// A port or unit id typed past its range is refused by Save, and what the page holds for the
// server stays the stored number, not the last number of the range typed on the way (9999,
// 25). The text kept in the field is an edit: another tab asks first, and going on without it
// and back makes the page anew from what it holds, which shows the stored number, unmarked,
// and Save then keeps that at the server.
void tst_ServerSettingsOnSite::modbusNumberThatIsNoneLeavesTheStoredOne()
{
    QFETCH(QString, field);
    QFETCH(QString, attribute);
    QFETCH(QString, typed);

    if (!QFile::exists(u":/qt/qml/screens/settings/server/ModbusSettings.qml"_s))
        QSKIP("the build has no Modbus page");
    const auto stored = [this](const QString &name) {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"modbus_mapping"_s);
        const QVariant data = reply ? reply->value(u"data"_s) : QVariant();
        const QVariant record
                = data.typeId() == QMetaType::QVariantList ? data.toList().value(0) : data;
        return record.toMap().value(u"attributes"_s).toMap().value(name).toString();
    };
    const QString before = stored(attribute);
    QVERIFY(!before.isEmpty());
    QVERIFY(openTab(6));
    QVERIFY(openTab(5));
    QQuickItem *input = findIn(page(), field);
    QVERIFY(input);
    QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(), before, GuiSite::WaitMs);

    QVERIFY(typeIntoPage(input, typed));
    QCOMPARE(input->property("text").toString(), typed);
    QVERIFY(input->property("hasError").toBool());
    qsizetype snacks = m_snacks->texts.size();
    TARVIK_STEP(clickSave());
    QObject *popup = m_site->object(u"errorPopup"_s);
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), GuiSite::WaitMs);
    QCOMPARE(m_site->text(u"errorPopupText"_s),
             u"Настройки Modbus содержат ошибки, невозможно сохранить"_s);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"modbus-settings-refused-"_s + attribute).isEmpty());
    m_site->click(m_site->item(u"errorPopupOk"_s));
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(input->property("text").toString(), typed);
    QVERIFY(input->property("hasError").toBool());

    QObject *question = screen()->property("unsavedEditsDialog").value<QObject *>();
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"settingsTab 6"_s); },
                                   [question] { return question->property("opened").toBool(); }));
    QVERIFY(m_site->click(question->property("discardButton").value<QQuickItem *>()));
    QVERIFY(openTab(6));
    QVERIFY(openTab(5));
    input = findIn(page(), field);
    QVERIFY(input);
    QCOMPARE(input->property("text").toString(), before);
    QVERIFY(!input->property("hasError").toBool());
    snacks = m_snacks->texts.size();
    TARVIK_STEP(clickSave());
    QVERIFY(m_snacks->waitFor(snacks, u"Сохранено"_s));
    QCOMPARE(stored(attribute), before);
}

void tst_ServerSettingsOnSite::deviceSettingsBesideAnotherStation_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("sameField");
    for (const char *editor : {"network settings", "backup schedule"}) {
        QTest::addRow("%s, another field", editor) << QString::fromUtf8(editor) << false;
        QTest::addRow("%s, the same field", editor) << QString::fromUtf8(editor) << true;
    }
}

// Two stations on one controller device: station A is this window, station B another client
// of the device, whose save changes what the device holds (the peer's document) while A edits
// the second DNS server of the network page, or the time of the backup schedule. B changes
// another field of the group A saves (the first DNS server, the space limit), then the same
// field. A's save reads the device anew and sends B's change beside A's edit; where both
// changed the same field, A's value is sent and A is told, before or when it saves.
void tst_ServerSettingsOnSite::deviceSettingsBesideAnotherStation()
{
    QFETCH(QString, editor);
    QFETCH(bool, sameField);
    const bool network = editor == u"network settings"_s;
    const QString path = network ? u"/dns"_s : u"/autobackup_settings"_s;

    QVERIFY(useTestConfigurator());
    // Whatever the case leaves, the next one finds the device as it was.
    const auto restore = qScopeGuard([this, path] {
        m_peer->holdAnswers("POST", path, false);
        m_peer->releaseHeld();
        m_peer->setDocument(u"/api/ru_RU/network"_s, networkDocument);
        m_peer->script("GET", u"/api/ru_RU/autobackups"_s, {404, {}, {}});
        m_peer->unscript("POST", u"/autobackup_settings"_s);
        configurator().requestNetwork();
        configurator().requestAutobackups();
    });
    QQuickItem *field = nullptr;
    if (network) {
        QVERIFY(openTab(4));
        QVERIFY(networkSettled());
        field = findIn(page(), u"dnsField 1"_s);
    } else {
        m_peer->setDocument(u"/api/ru_RU/autobackups"_s, autobackupsAt(u"03:30:00"_s));
        m_peer->script("POST", path, {200, {}, {}});
        field = openAutobackups();
        QVERIFY(field);
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), u"03:30:00"_s, GuiSite::WaitMs);
    }
    QVERIFY(field);
    QVERIFY(!hasEdits());
    const QString typed = network ? u"10.0.0.77"_s : u"05:45"_s;
    QVERIFY(typeIntoPage(field, typed));
    QVERIFY(hasEdits());

    const qsizetype before = m_snacks->texts.size();
    // The network as station B leaves it, and the fields of the page's record it changed.
    QVariantMap document = QJsonDocument::fromJson(networkDocument).toVariant().toMap();
    QVariantMap changed;
    const auto documentText = [&] { return QJsonDocument::fromVariant(document).toJson(QJsonDocument::Compact); };
    QVariantMap schedule = QJsonDocument::fromJson(autobackupsAt(u"03:30:00"_s)).toVariant().toMap();
    const auto scheduleText = [&] { return QJsonDocument::fromVariant(schedule).toJson(QJsonDocument::Compact); };
    const auto scheduled = [&](const QString &key) { return schedule.value(u"settings"_s).toMap().value(key); };
    // Station B's save, as the device holds it from then on.
    if (network && !sameField) {
        // Each field of the page's record alone: the device tells no station of a change, and
        // the title bar's refresh brings each to the page before A saves.
        const QStringList faults = EachField::takeEachField(
                *m_site, pageMerge(),
                [&](const QString &field, const QVariant &value) {
                    if (!changeNetworkField(document, field, value)) {
                        qWarning().noquote() << "no field of the network document for" << field;
                        return false;
                    }
                    m_peer->setDocument(u"/api/ru_RU/network"_s, documentText());
                    return clickRefresh();
                },
                {}, &changed);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY(networkSettled());
        QCOMPARE(findIn(page(), u"dnsField 1"_s)->property("text").toString(), typed);
        QVERIFY(!m_site->screenshot(u"network-settings-beside-another-station"_s).isEmpty());
    } else if (network) {
        m_peer->setDocument(u"/api/ru_RU/network"_s, withDns({u"10.0.0.53"_s, u"10.0.0.99"_s}));
    } else if (!sameField) {
        // Each field of the schedule alone, brought to the page by the title bar's refresh.
        const QStringList faults = EachField::takeEachField(
                *m_site, pageMerge(),
                [&](const QString &field, const QVariant &value) {
                    QVariantMap settings = schedule.value(u"settings"_s).toMap();
                    if (field == u"enabled"_s)
                        settings.insert(field, !value.toBool());
                    else if (field == u"interval_days"_s)
                        settings.insert(field, value.toInt() < 30 ? value.toInt() + 1 : value.toInt() - 1);
                    else if (field == u"limit_mb"_s)
                        settings.insert(field, value.toInt() + 250);
                    else
                        return false;
                    schedule.insert(u"settings"_s, settings);
                    m_peer->setDocument(u"/api/ru_RU/autobackups"_s, scheduleText());
                    return clickRefresh();
                },
                {}, &changed);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QCOMPARE(findIn(page(), u"autobackupTime"_s)->property("text").toString(), u"05:45:00"_s);
        QVERIFY(!m_site->screenshot(u"backup-schedule-beside-another-station"_s).isEmpty());
    } else {
        m_peer->setDocument(u"/api/ru_RU/autobackups"_s, autobackupsAt(u"06:00:00"_s));
    }
    const qsizetype sent = peerBodies(path).size();
    // The device answers once it holds what A's save makes of B's.
    m_peer->holdAnswers("POST", path);
    if (network)
        TARVIK_STEP(clickInPage(u"dnsSaveButton"_s));
    else
        TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(peerBodies(path).size(), sent + 1, GuiSite::WaitMs);
    const QVariantMap body = json(peerBodies(path).last());
    // B's servers beside A's.
    QStringList servers = document.value(u"dns"_s).toStringList();
    while (servers.size() < 3)
        servers.append(QString());
    servers[1] = typed;
    if (network) {
        QCOMPARE(body.value(u"dns"_s).toStringList(), sameField ? (QStringList{u"10.0.0.53"_s, typed, QString()}) : servers);
    } else {
        QCOMPARE(body.value(u"backup_time"_s).toString(), u"05:45:00"_s);
        for (const QString &key : {u"limit_mb"_s, u"interval_days"_s, u"enabled"_s})
            QVERIFY2(FieldMerge::same(body.value(key), scheduled(key)),
                     qPrintable(u"%1: %2 sent, station B left %3"_s.arg(key, body.value(key).toString(),
                                                                      scheduled(key).toString())));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->heldCount(), 1, GuiSite::WaitMs);
    // A save over B's change is told with the device's answer, not while it waits.
    const auto savedOver = [this, before] {
        const QStringList told = m_snacks->texts.mid(before);
        return std::any_of(told.cbegin(), told.cend(), [](const QString &text) {
            return text.contains(u"сохранено вместо изменений другой станции"_s);
        });
    };
    QVERIFY2(!savedOver(), qPrintable(m_snacks->texts.mid(before).join(u" | "_s)));
    document.insert(u"dns"_s, sameField ? QStringList{u"10.0.0.53"_s, typed} : servers);
    if (network)
        m_peer->setDocument(u"/api/ru_RU/network"_s, documentText());
    else {
        QVariantMap settings = schedule.value(u"settings"_s).toMap();
        settings.insert(u"backup_time"_s, u"05:45:00"_s);
        schedule.insert(u"settings"_s, settings);
        m_peer->setDocument(u"/api/ru_RU/autobackups"_s, scheduleText());
    }
    m_peer->holdAnswers("POST", path, false);
    QCOMPARE(m_peer->releaseHeld(), 1);
    QVERIFY(m_snacks->waitFor(before, network ? u"Настройки DNS сохранены"_s
                                              : u"Настройки автоматических резервных копий сохранены"_s));
    if (sameField)
        QVERIFY2(QTest::qWaitFor(savedOver, GuiSite::WaitMs), qPrintable(m_snacks->texts.mid(before).join(u" | "_s)));
    if (sameField)
        QVERIFY(pictureOfClashNotice(*m_site, *m_snacks, before, m_site->object(u"snackbar"_s), nullptr,
                                     u"device "_s + editor));
    const QStringList messages = m_snacks->texts.mid(before);
    QVERIFY2(tellsOfClash(messages) == sameField, qPrintable(messages.join(u" | "_s)));
    // The page shows what the device holds then: A's value, beside B's change of the other field.
    if (network) {
        QTRY_COMPARE_WITH_TIMEOUT(dnsTexts(),
                                  sameField ? (QStringList{u"10.0.0.53"_s, typed, QString()}) : servers,
                                  GuiSite::WaitMs);
        // And every other field as B left it.
        const QVariantMap shown = EachField::mapOf(EachField::callMerge(pageMerge(), "record"));
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            QVERIFY2(FieldMerge::same(FieldMerge::valueAt(shown, it.key()), it.value()),
                     qPrintable(u"%1 shows %2 after the save, station B left %3"_s.arg(
                             it.key(), FieldMerge::valueAt(shown, it.key()).toString(), it.value().toString())));
        }
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(findIn(page(), u"autobackupTime"_s)->property("text").toString() == u"05:45:00"_s
                                         && FieldMerge::same(findIn(page(), u"autobackupLimit"_s)->property("value"),
                                                             scheduled(u"limit_mb"_s))
                                         && FieldMerge::same(findIn(page(), u"autobackupInterval"_s)->property("value"),
                                                             scheduled(u"interval_days"_s))
                                         && FieldMerge::same(findIn(page(), u"autobackupEnabled"_s)->property("checked"),
                                                             scheduled(u"enabled"_s)),
                                 GuiSite::WaitMs);
    }
    // Kept by the device, the page holds no edit, and its tab is left without a question.
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    if (!network)
        QVERIFY(openTab(1));
}

void tst_ServerSettingsOnSite::firstReadingOfTheDeviceIsNoEdit_data()
{
    QTest::addColumn<bool>("network");
    QTest::addRow("network settings") << true;
    QTest::addRow("backup schedule") << false;
}

// A page opens with what the connection last read of the device and reads it again: a newer
// reading reaches every field, and neither counts as an edit of the operator's; nothing is
// said of another station.
void tst_ServerSettingsOnSite::firstReadingOfTheDeviceIsNoEdit()
{
    QFETCH(bool, network);

    QVERIFY(useTestConfigurator());
    const auto restore = qScopeGuard([this] {
        m_peer->setDocument(u"/api/ru_RU/network"_s, networkDocument);
        m_peer->script("GET", u"/api/ru_RU/autobackups"_s, {404, {}, {}});
        configurator().requestNetwork();
        configurator().requestAutobackups();
    });
    // Away from the page, the connection reads what the device held before.
    QVERIFY(openTab(1));
    const QString document = network ? u"/api/ru_RU/network"_s : u"/api/ru_RU/autobackups"_s;
    m_peer->unscript("GET", document);
    m_peer->setDocument(document, network ? networkDocument : autobackupsAt(u"03:30:00"_s));
    if (network) {
        configurator().requestNetwork();
        QVERIFY(networkSettled());
    } else {
        configurator().requestAutobackups();
        QTRY_VERIFY_WITH_TIMEOUT(configurator().autobackups().toMap().contains(u"settings"_s), GuiSite::WaitMs);
    }
    // The device holds another gateway and DNS list, or another schedule, once the page asks.
    m_peer->setDocument(document, network ? withGateway(u"192.168.10.9"_s) : autobackupsAt(u"07:10:00"_s, 400));
    const qsizetype before = m_snacks->texts.size();
    if (network) {
        QVERIFY(openTab(4));
        QVERIFY(networkSettled());
        QTRY_COMPARE_WITH_TIMEOUT(findIn(page(), u"gatewayField"_s)->property("text").toString(),
                                  u"192.168.10.9"_s, GuiSite::WaitMs);
        QCOMPARE(dnsTexts(), (QStringList{u"10.0.0.53"_s, QString(), QString()}));
    } else {
        QQuickItem *field = openAutobackups();
        QVERIFY(field);
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), u"07:10:00"_s, GuiSite::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(findIn(page(), u"autobackupLimit"_s)->property("value").toInt(), 400,
                                  GuiSite::WaitMs);
    }
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(!page()->property("hasUnsavedEdits").toBool());
    QVERIFY(!hasEdits());
    const QStringList messages = m_snacks->texts.mid(before);
    QVERIFY2(!tellsOfClash(messages) && messages.filter(u"другая станция"_s).isEmpty(),
             qPrintable(messages.join(u" | "_s)));
    if (!network)
        QVERIFY(openTab(1));
}

void tst_ServerSettingsOnSite::editKeptThroughALostConnection_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("inFlight");
    for (const char *editor : {"backup settings", "network settings", "time and date"}) {
        QTest::addRow("%s, lost and back", editor) << QString::fromUtf8(editor) << false;
        QTest::addRow("%s, lost with a save in flight", editor) << QString::fromUtf8(editor) << true;
    }
}

// The connection to the server lost while an editor of the server's settings holds an edit:
// with nothing sent, or with the save pressed and the connection cut before its answer (the
// controller device gone: the server stopped, and the device closes the save's connection
// without an answer). The page keeps the edit, never says "saved" for it, and the server or
// the device holds what it held; back on line, the save goes once and the edit is at the
// server or the device. The time editor's save reaches the server's clock tool, which the
// test's command runner stands in for: the machine's clock is never set.
void tst_ServerSettingsOnSite::editKeptThroughALostConnection()
{
    QFETCH(QString, editor);
    QFETCH(bool, inFlight);
    const bool backup = editor == u"backup settings"_s;
    const bool time = editor == u"time and date"_s;
    const QString path = backup ? u"/autobackup_settings"_s : u"/dns"_s;
    const QString document = backup ? u"/api/ru_RU/autobackups"_s : u"/api/ru_RU/network"_s;
    const QString typed = backup ? u"05:45"_s : time ? u"Europe/Berlin"_s : u"10.0.0.77"_s;
    const QString keptText = backup ? u"Настройки автоматических резервных копий сохранены"_s
                             : time ? u"Сохранено"_s : u"Настройки DNS сохранены"_s;
    const QString refusedText = backup ? u"Настройки автоматических резервных копий не сохранены: "_s
                                       : u"Настройки DNS не сохранены: "_s;

    QVERIFY(useTestConfigurator());
    // Whatever the case leaves, the next one finds the device and the server as they were.
    const auto restore = qScopeGuard([this, path] {
        // A case that failed leaves no edit behind for the next one's tab to ask about: its
        // page is made anew, as the question's discard does.
        if (QTest::currentTestFailed() && screen() && page() && page()->property("hasUnsavedEdits").toBool())
            m_site->evaluate(u"renewEditor()"_s, screen());
        m_peer->holdAnswers("POST", path, false);
        m_peer->releaseHeld();
        m_peer->script("POST", u"/dns"_s, {200, "{}", {}});
        m_peer->unscript("POST", u"/autobackup_settings"_s);
        m_peer->setDocument(u"/api/ru_RU/network"_s, networkDocument);
        m_peer->script("GET", u"/api/ru_RU/autobackups"_s, {404, {}, {}});
        useTestConfigurator();
        configurator().requestNetwork();
        configurator().requestAutobackups();
    });
    // The editor on a page of its own, as the device or the server holds its record.
    QQuickItem *zones = nullptr;
    if (backup) {
        m_peer->setDocument(document, autobackupsAt(u"03:30:00"_s));
        m_peer->script("POST", path, {200, {}, {}});
        QQuickItem *field = openAutobackups();
        QVERIFY(field);
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), u"03:30:00"_s, GuiSite::WaitMs);
    } else if (time) {
        QVERIFY(openTab(2));
        QVERIFY(openTab(3));
        zones = page()->property("zoneField").value<QQuickItem *>();
        QTRY_COMPARE_WITH_TIMEOUT(zones->property("count").toInt(), 4, GuiSite::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(zones->property("selectedText").toString(), m_machineZone, GuiSite::WaitMs);
    } else {
        QVERIFY(openTab(4));
        QVERIFY(networkSettled());
    }
    // Found anew at each use: a report of the device may make the fields anew.
    const auto field = [&]() -> QQuickItem * {
        if (time)
            return page()->property("zoneField").value<QQuickItem *>();
        return findIn(page(), backup ? u"autobackupTime"_s : u"dnsField 1"_s);
    };
    const auto shown = [&] {
        QQuickItem *item = field();
        return !item ? QString() : time ? item->property("selectedText").toString() : item->property("text").toString();
    };
    QVERIFY(field());
    QVERIFY(!page()->property("hasUnsavedEdits").toBool());
    if (time)
        QVERIFY(pickInPageMenu(zones, typed));
    else
        QVERIFY(typeIntoPage(field(), typed));
    // The backup time shows its seconds once the field is left.
    const auto holdsTyped = [&] {
        const QString text = shown();
        return text == typed || (backup && text == typed + u":00"_s);
    };
    QVERIFY2(holdsTyped(), qPrintable(shown()));
    QVERIFY(page()->property("hasUnsavedEdits").toBool());

    // What reached the server's clock tool, or the device.
    const auto sentZones = [this] { return runnerLines(u"timedatectl set-timezone"_s); };
    const auto sentValues = [&] {
        QStringList values;
        for (const QString &body : peerBodies(path)) {
            const QVariantMap sent = json(body);
            values << (backup ? sent.value(u"backup_time"_s).toString().left(5)
                              : sent.value(u"dns"_s).toStringList().value(1));
        }
        return values;
    };
    const auto sent = [&] { return time ? sentZones() : sentValues(); };
    // What the device reports once it holds the typed value.
    const QByteArray kept = backup ? autobackupsAt(u"05:45:00"_s) : withDns({u"10.0.0.53"_s, typed});
    m_site->commands().clear();
    const QStringList sentBefore = sent();
    const qsizetype before = m_snacks->texts.size();
    // The save as the operator presses it: the page's button, scrolled into view first.
    QQuickItem *button = time || backup ? frame()->property("saveButton").value<QQuickItem *>()
                                        : findIn(page(), u"dnsSaveButton"_s);
    QVERIFY(button);
    if (!time && !backup)
        reveal(button);
    QVERIFY(button->isVisible() && button->isEnabled());
    const QString picture = u"server-settings-%1-%2"_s.arg(editor, inFlight ? u"save-cut"_s : u"lost"_s)
                                    .replace(u' ', u'-');
    // What had reached the server or the device when the connection was lost.
    qsizetype cutSaves = sentBefore.size();
    {
        bool pressed = false;
        // Pressed and released at once, before this thread hears that the server stopped.
        const auto press = [&] {
            const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            QTest::mouseClick(button->window(), Qt::LeftButton, {}, centre);
            pressed = true;
        };
        // The device goes with the server: the save's connection closes without an answer.
        if (inFlight && !time)
            m_peer->script("POST", path, {0, {}, {}});
        // The time page tells its host of a save not taken; the device's pages say it themselves.
        std::optional<QSignalSpy> failed;
        if (time)
            failed.emplace(page(), SIGNAL(failed(QString)));
        ServerOutage outage(*m_site, inFlight ? std::function<void()>(press) : std::function<void()>());
        QVERIFY(outage.lost());
        QCOMPARE(pressed, inFlight);
        // The page says that the edit stays, to be saved once connected.
        const QString subject = backup ? u"Автоматические резервные копии"_s
                                : time ? u"Время и дата"_s : u"Настройки сети"_s;
        QVERIFY2(m_snacks->waitFor(before, subject + u": связи с сервером нет. Ваши изменения остались, "
                                                     "сохранить их можно после подключения."_s),
                 qPrintable(m_snacks->texts.mid(before).join(u" | "_s)));
        if (inFlight) {
            if (time) {
                // The page hears that its save was not taken.
                QVERIFY2(QTest::qWaitFor([&] { return !failed->isEmpty(); }, GuiSite::WaitMs),
                         "the page did not say that its save was not kept");
            } else {
                QVERIFY2(QTest::qWaitFor(
                                 [&] {
                                     const QStringList told = m_snacks->texts.mid(before);
                                     return std::any_of(told.cbegin(), told.cend(), [&](const QString &text) {
                                         return text.startsWith(refusedText);
                                     });
                                 },
                                 GuiSite::WaitMs),
                         qPrintable(u"the page did not say that its save was not kept: "_s
                                    + m_snacks->texts.mid(before).join(u" | "_s)));
                // It did reach the device, which did not answer (the network layer may try a
                // cut request once more on a connection of its own: the device sees it again).
                QTRY_VERIFY_WITH_TIMEOUT(sent().size() > sentBefore.size(), GuiSite::WaitMs);
                for (const QString &value : sent().mid(sentBefore.size()))
                    QCOMPARE(value, typed);
            }
        }
        cutSaves = sent().size();
        QVERIFY(m_site->waitForFrame());
        QVERIFY2(page() && page()->property("hasUnsavedEdits").toBool(), "the edit went with the connection");
        QVERIFY2(holdsTyped(), qPrintable(u"the field shows "_s + shown()));
        QVERIFY(!m_site->screenshot(picture).isEmpty());
        if (!time)
            m_peer->script("POST", path, {200, "{}", {}});
        QVERIFY(outage.restore());
    }
    // Back on line: a new connection hands the device's service the server's host, which here
    // is not the test's device.
    if (!time)
        QVERIFY(useTestConfigurator());
    if (backup)
        QTRY_VERIFY_WITH_TIMEOUT(page()->property("autobackupsVisible").toBool(), GuiSite::WaitMs);
    else if (time)
        QTRY_VERIFY_WITH_TIMEOUT(page()->property("saveEnabled").toBool(), GuiSite::WaitMs);
    else
        QVERIFY(networkSettled());
    QVERIFY(m_site->waitUntilSettled());
    // A report of the cut the window showed, read and closed.
    if (shownItem(m_site->window()->contentItem(), u"errorPopupOk"_s))
        QVERIFY(closeCentralReport(*m_site));
    // The page is where the operator left it: the connection did not take the settings page
    // to another tab.
    QVERIFY2(screen()->property("active").toBool() && page()->isVisible(),
             "the page with the edit was left when the connection went");
    QVERIFY2(page()->property("hasUnsavedEdits").toBool(), "the edit went once the server was back");
    QVERIFY2(settingsPage()->property("hasUnsavedEdits").toBool(), "leaving the page would not ask about the edit");
    QVERIFY2(holdsTyped(), qPrintable(u"the field shows "_s + shown()));
    QStringList messages = m_snacks->texts.mid(before);
    QVERIFY2(!messages.contains(keptText) && !tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));
    // The server or the device holds what it held: the server ran no change of its clock, and
    // the device, which reports what it held, saw no save but the one that was cut.
    QCOMPARE(sent().size(), cutSaves);
    if (time)
        QVERIFY2(runnerLines(u"timedatectl set-"_s).isEmpty(), qPrintable(runnerLines(u"timedatectl set-"_s).join(u"; "_s)));
    QVERIFY(waitForStillPicture(*m_site, time ? QList<QQuickItem *>{findIn(page(), u"currentTimeItem"_s)}
                                              : QList<QQuickItem *>{}));
    QVERIFY(!m_site->screenshot(picture + u"-back"_s).isEmpty());

    // Saved now, once: the edit is at the server or the device.
    const qsizetype saving = m_snacks->texts.size();
    const QStringList sentBack = sent();
    if (!time)
        m_peer->holdAnswers("POST", path);
    if (backup || time)
        TARVIK_STEP(clickSave());
    else
        TARVIK_STEP(clickInPage(u"dnsSaveButton"_s));
    if (!time) {
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->heldCount(), 1, GuiSite::WaitMs);
        m_peer->setDocument(document, kept);
        m_peer->holdAnswers("POST", path, false);
        QCOMPARE(m_peer->releaseHeld(), 1);
    }
    QVERIFY(m_snacks->waitFor(saving, keptText));
    QTRY_COMPARE_WITH_TIMEOUT(sent().size(), sentBack.size() + 1, GuiSite::WaitMs);
    QCOMPARE(sent().last(), time ? u"timedatectl set-timezone "_s + typed : typed);
    messages = m_snacks->texts.mid(before);
    QVERIFY2(messages.count(keptText) == 1 && !tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    if (time) {
        // Read again after the save, and left without a question.
        QTRY_VERIFY_WITH_TIMEOUT(!timer()->property("running").toBool(), GuiSite::WaitMs);
        QVERIFY(openTab(2));
    } else if (backup) {
        QVERIFY(openTab(1));
    }
}

TARVIK_GUI_TEST_MAIN(tst_ServerSettingsOnSite)

#include "tst_serversettingsonsite.moc"
