// The device faults tab of the main window's statistics page on the demonstration site, whose
// faults store holds a lamp's communication fault of today, written before its server started
// with the server's heartbeat over that time: the tab and its history view chosen by mouse,
// the lamp's zone picked, its card's band and the legend, and the lamp's records opened as a
// list through the window's navigator. A temperature sensor of another zone holds more records
// of today than the server hands out in one reply: its card tells the server's refusal.
#include "awayfrommidnight.h"
#include "guisite.h"
#include "sitesteps.h"
#include "statisticsfiller.h"

#include "api/resources/querylimits.h"
#include "model/fault.h"
#include "storage/faultsstorage.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QQmlListReference>
#include <QQmlProperty>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

// The client logs in anew after its server restarted and goes back to its first page, at
// times twice: true once it has stayed connected on that page for two seconds.
static bool settledAfterRestart(GuiSite &site)
{
    QElapsedTimer steady;
    steady.start();
    return QTest::qWaitFor(
            [&] {
                if (site.communicator().status() != AbstractBackendCommunicator::Connected
                    || site.evaluate(u"nav.currentLink"_s).toString() == u"loading"_s)
                    steady.restart();
                return steady.elapsed() > 2000;
            },
            GuiSite::WaitMs);
}

class tst_DeviceFaultsOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gatewayThatCannotConnectIsListed();
    void init();
    void historyShowsTheFaultAsABand();
    void refusedHistoryIsToldOnItsCard();
    void listButtonOpensTheRecords();

private:
    QList<QQuickItem *> cards() const;
    QQuickItem *cardOf(const QUuid &uid) const;
    static QString titleOf(QQuickItem *card);
    QString describeCards() const;
    void chooseZone(const QString &name);
    // The history of the faults with the lamp's card loaded, as the first case leaves the tab;
    // shown so where a case runs without it.
    // The back button of the bar the main window shows, the current page's; null while it
    // shows none.
    QQuickItem *backButton() const
    {
        return shownItem(m_site->window()->contentItem(), u"leftActionButton"_s);
    }
    void showLampHistory()
    {
        QQuickItem *card = cardOf(m_lamp);
        if (!card || !card->property("rowLoaded").toBool())
            TARVIK_STEP(historyShowsTheFaultAsABand());
    }
    // Until the client's error dialog shows `text`, then closed by its button.
    bool closeErrorDialog(const QString &text);

    std::unique_ptr<GuiSite> m_site;
    QUuid m_lamp;
    QString m_lampName;
    // A device of another zone whose history the server refuses to hand out.
    QUuid m_sensor;
    QString m_sensorName;
    QString m_sensorZoneName;
    QString m_zoneName;
    QUuid m_lampZone;
    // The lamp's records as seeded, oldest first.
    std::vector<Model::Fault> m_records;
    // What the server records itself after its start comes later than this.
    QDateTime m_seededAt;
};

QList<QQuickItem *> tst_DeviceFaultsOnSite::cards() const
{
    QList<QQuickItem *> result;
    QQuickItem *list = m_site->item(u"chartRepeater"_s);
    if (!list)
        return result;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *child : content->childItems()) {
        if (child->objectName() == u"faultsChart"_s && child->isVisible())
            result.append(child);
    }
    return result;
}

QQuickItem *tst_DeviceFaultsOnSite::cardOf(const QUuid &uid) const
{
    for (QQuickItem *card : cards()) {
        const QVariant model = card->property("model");
        QObject *row = model.canConvert<QJSValue>() && model.value<QJSValue>().isQObject()
                               ? model.value<QJSValue>().toQObject()
                               : model.value<QObject *>();
        if (row && QUuid::fromString(row->property("uid").toString()) == uid)
            return card;
    }
    return nullptr;
}

// What the page shows, for a failure's message.
QString tst_DeviceFaultsOnSite::describeCards() const
{
    QStringList shown;
    for (QQuickItem *card : cards()) {
        shown << u"%1 (loaded %2, sources %3)"_s.arg(titleOf(card))
                         .arg(card->property("rowLoaded").toBool())
                         .arg(QQmlListReference(card, "valueSources").count());
    }
    QQuickItem *picker = m_site->item(u"zonePicker"_s);
    QQuickItem *list = m_site->item(u"chartRepeater"_s);
    return u"zone '%1' (%4, index %5, provider %6 with %7 rows), list of %2 rows, cards: %3"_s
            .arg(picker ? picker->property("selectedText").toString() : u"-"_s)
            .arg(list ? list->property("count").toInt() : -1)
            .arg(shown.join(u"; "))
            .arg(picker ? picker->property("selector").toString() : u"-"_s)
            .arg(picker ? picker->property("selectedIndex").toInt() : -2)
            .arg(const_cast<GuiSite &>(*m_site)
                         .evaluate(u"deviceFaultsProvider.zoneUid"_s)
                         .toString())
            .arg(const_cast<GuiSite &>(*m_site)
                         .evaluate(u"deviceFaultsProvider.rowCount()"_s)
                         .toInt());
}

QString tst_DeviceFaultsOnSite::titleOf(QQuickItem *card)
{
    for (QQuickItem *child : card->childItems()) {
        if (child->objectName() == u"cardTitle"_s)
            return child->property("text").toString();
    }
    return {};
}

void tst_DeviceFaultsOnSite::chooseZone(const QString &name)
{
    QQuickItem *picker = m_site->item(u"zonePicker"_s);
    QVERIFY(picker);
    if (picker->property("selectedText").toString() == name)
        return;
    auto *popup = picker->property("popup").value<QObject *>();
    auto *entries = picker->property("list").value<QQuickItem *>();
    QVERIFY(popup && entries);
    m_site->click(picker);
    QTRY_VERIFY(popup->property("opened").toBool());
    auto *footer = picker->property("popupFooterItem").value<QQuickItem *>();
    QVERIFY(footer);
    auto *searchField = footer->property("searchField").value<QQuickItem *>();
    QVERIFY(searchField);
    m_site->click(searchField);
    QTRY_VERIFY(searchField->hasActiveFocus());
    m_site->typeText(name);
    QTRY_VERIFY(QQmlProperty::read(entries, u"count"_s).toInt() >= 1);
    // The list may still show a row of the unfiltered entries for a moment: the entry is
    // taken once the list shows the zone.
    QQuickItem *entry = nullptr;
    QTRY_VERIFY(QMetaObject::invokeMethod(entries, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry),
                                          Q_ARG(int, 0))
                && entry && entry->height() > 0 && entry->property("text").toString() == name);
    m_site->click(entry);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(picker->property("selectedText").toString(), name);
}

bool tst_DeviceFaultsOnSite::closeErrorDialog(const QString &text)
{
    QObject *dialog = m_site->object(u"errorPopup"_s);
    if (!dialog)
        return false;
    if (!QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, GuiSite::WaitMs)) {
        qWarning("the error dialog did not open");
        return false;
    }
    const QString shown = m_site->text(u"errorPopupText"_s);
    if (shown != text) {
        qWarning("the error dialog says \"%s\"", qPrintable(shown));
        return false;
    }
    return m_site->click(m_site->item(u"errorPopupOk"_s))
           && QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); },
                              GuiSite::WaitMs);
}

void tst_DeviceFaultsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());

    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    QTRY_VERIFY_WITH_TIMEOUT(devices.rowCount() > 0, GuiSite::WaitMs);
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        if (item.descriptor.url.toString().contains(u"Lamp"_s)
            && !item.descriptor.zoneUid.isNull()) {
            m_lamp = item.descriptor.uid;
            m_lampName = item.prettyString;
            m_lampZone = item.descriptor.zoneUid;
            for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
                if (zone.uid == item.descriptor.zoneUid)
                    m_zoneName = zone.name;
            }
            break;
        }
    }
    QVERIFY2(!m_lamp.isNull() && !m_zoneName.isEmpty(),
             "the demonstration site needs a lamp in a zone");
    QVERIFY(!m_lampName.isEmpty());
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        if (item.descriptor.url.toString().contains(u"TemperatureSensor"_s)
            && !item.descriptor.zoneUid.isNull() && item.descriptor.zoneUid != m_lampZone) {
            m_sensor = item.descriptor.uid;
            m_sensorName = item.prettyString;
            for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
                if (zone.uid == item.descriptor.zoneUid)
                    m_sensorZoneName = zone.name;
            }
        }
    }
    QVERIFY2(!m_sensor.isNull() && !m_sensorName.isEmpty() && !m_sensorZoneName.isEmpty(),
             "the demonstration site needs a temperature sensor outside the lamp's zone");

    // Today, before now: a communication fault over half of the day so far, cleared again.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime dayStart(now.date(), QTime(0, 0));
    const qint64 elapsed = dayStart.secsTo(now);
    QVERIFY2(elapsed >= 3600, "the fault needs an hour of today; run again after 01:00 local time");
    m_records = {{m_lamp, dayStart.addSecs(elapsed / 8), Model::Fault::FaultNone, 0},
                 {m_lamp, dayStart.addSecs(elapsed / 4), Model::Fault::FaultCommunication, 0},
                 {m_lamp, dayStart.addSecs(elapsed * 3 / 4), Model::Fault::FaultNone, 0}};
    m_seededAt = now;
    // One past the most records the server hands out in one reply, over the half of today
    // before now (but its last second).
    const qint64 sensorRecords = QueryLimits().faultRows + 1;
    const qint64 spanMs = elapsed * 500;
    std::vector<Model::Fault> chatter;
    chatter.reserve(std::size_t(sensorRecords));
    for (qint64 i = 0; i < sensorRecords; ++i) {
        chatter.emplace_back(m_sensor, now.addMSecs(i * spanMs / sensorRecords - spanMs - 1000),
                             i % 2 ? Model::Fault::FaultCommunication : Model::Fault::FaultNone, 0);
    }
    QVERIFY(m_site->seedBeforeStart([&](const QString &folder) {
        // The server keeps its faults beside its statistics, in "<data folder>/db", and
        // passes on only those of times it ran.
        if (!QDir().mkpath(folder + u"/db"_s) || !QDir().mkpath(folder + u"/backend"_s))
            return false;
        if (!StatisticsFiller::markRunning(folder, dayStart, now))
            return false;
        FaultsStorage storage{QDir(folder + u"/db"_s)};
        return storage.addFaults(m_records) && storage.addFaults(chatter);
    }));
    QVERIFY(settledAfterRestart(*m_site));

    QVERIFY(showLink(*m_site, u"statistics"_s));
    QQuickItem *tab = nullptr;
    QTRY_VERIFY((tab = m_site->item(u"statisticsTab_4"_s)) && tab->isVisible());
    QCOMPARE(tab->property("text").toString(), u"Оповещения устройств"_s);
    // At 1280 px the tab may lie past the bar's right edge: scrolled into view first, as a
    // person drags the bar, then clicked once the bar has come to rest.
    auto *bar = m_site->item(u"statisticsTabs"_s);
    QVERIFY(bar);
    auto *list = bar->property("contentItem").value<QQuickItem *>();
    if (list && list->metaObject()->indexOfMethod("positionViewAtIndex(int,int)") >= 0) {
        constexpr int Contain = 4;
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 4), Q_ARG(int, Contain));
    }
    QTRY_VERIFY(!list || !list->property("moving").toBool());
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"statisticsTab_4"_s); },
                                   [this] { return m_site->item(u"historyFaultsRadiobutton"_s); }));
}

// A Modbus gateway at an address where nothing listens: its card's communication fault is the
// server's record of it, and the current faults name the gateway under its own heading, never
// saying that there is nothing; once it goes, the list is as it was.
void tst_DeviceFaultsOnSite::gatewayThatCannotConnectIsListed()
{
    QQuickItem *current = m_site->item(u"currentFaultsRadiobutton"_s);
    QVERIFY(current);
    if (!current->property("checked").toBool())
        QVERIFY(m_site->click(current));
    QQuickItem *placeholder = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((placeholder = m_site->item(u"faultsPlaceholder"_s)) != nullptr,
                             GuiSite::WaitMs);
    const HostDevicesListModel &gateways = m_site->shell().models()->hostDevices;
    const auto faultyGateways = [&gateways] {
        int count = 0;
        for (const DevicesListModelBase::Item &item : gateways.devices())
            count += item.faultCode != 0;
        return count;
    };
    const auto faultyEndDevices = [this] {
        int count = 0;
        for (const DevicesListModelBase::Item &item : m_site->shell().models()->devices.devices())
            count += item.faultCode != 0;
        return count;
    };
    // Where the site's own gateways already have a fault, the page lists them likewise.
    const int faultyBefore = faultyGateways();
    if (faultyBefore > 0) {
        QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"faultyGateway"_s) != nullptr, GuiSite::WaitMs);
        QVERIFY(!placeholder->isVisible());
    } else if (faultyEndDevices() == 0) {
        QTRY_VERIFY_WITH_TIMEOUT(placeholder->isVisible(), GuiSite::WaitMs);
    }
    const bool emptyBefore = placeholder->isVisible();

    // A port taken and let go: nothing listens there.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const Model::DeviceDescriptor descriptor(
            QUrl(u"ModbusTCPRouter.qml"_s), QUuid(), QUuid(), 1, Model::TypedValue(),
            {{u"name"_s, u"Щит без связи"_s}, {u"networkAddress"_s, u"127.0.0.1:%1"_s.arg(port)}},
            QUuid());
    std::vector<QUuid> uids;
    m_site->communicator().addRouterDevices({descriptor}, [&uids](const std::vector<QUuid> &added) {
        uids = added;
    });
    QTRY_VERIFY_WITH_TIMEOUT(!uids.empty(), GuiSite::WaitMs);
    Model::DeviceDescriptor added = descriptor;
    added.uid = uids.front();
    auto removeGateway = qScopeGuard([this, added] { m_site->communicator().removeRouterDevices({added}); });

    // The fault the gateway's card shows, as the server published it.
    const auto gateway = [&gateways, &added]() -> std::optional<DevicesListModelBase::Item> {
        for (const DevicesListModelBase::Item &item : gateways.devices()) {
            if (item.descriptor.uid == added.uid)
                return item;
        }
        return std::nullopt;
    };
    QTRY_VERIFY_WITH_TIMEOUT(gateway() && gateway()->faultCode == Model::Fault::FaultCommunication,
                             4 * GuiSite::WaitMs);
    const DevicesListModelBase::Item shownGateway = *gateway();
    // ... and the server's fault register holds it in the gateway's history.
    const auto recordedCode = [this, &added]() -> int {
        const QString timeFormat = u"yyyy-MM-dd HH:mm:ss"_s;
        const QDateTime now = QDateTime::currentDateTime();
        QUrlQuery query;
        query.addQueryItem(u"from"_s, now.addSecs(-3600).toString(timeFormat));
        query.addQueryItem(u"to"_s, now.addSecs(60).toString(timeFormat));
        query.addQueryItem(u"uids"_s, u"[\"%1\"]"_s.arg(added.uid.toString()));
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"faults?"_s + query.query());
        if (!reply)
            return -1;
        const QVariantMap byUid = reply->value(u"data"_s).toMap().value(u"attributes"_s).toMap()
                                          .value(u"by_uid"_s).toMap();
        for (auto it = byUid.cbegin(); it != byUid.cend(); ++it) {
            const QVariantList records = it.value().toList();
            if (QUuid::fromString(it.key()) == added.uid && !records.isEmpty())
                return records.last().toMap().value(u"error_code"_s).toInt();
        }
        return -1;
    };
    QTRY_COMPARE_WITH_TIMEOUT(recordedCode(), int(Model::Fault::FaultCommunication), 4 * GuiSite::WaitMs);

    QQuickItem *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = shownItem(m_site->window()->contentItem(), u"faultyGateway"_s,
                                              "text", shownGateway.prettyString))
                                     != nullptr,
                             GuiSite::WaitMs);
    QVERIFY2(row->property("subText").toString().startsWith(u"Ошибка связи с "_s),
             qPrintable(row->property("subText").toString()));
    QQuickItem *header = m_site->item(u"gatewaysHeader"_s);
    QVERIFY(header && header->isVisible());
    QCOMPARE(header->property("text").toString(), u"Шлюзы"_s);
    QVERIFY(!placeholder->isVisible());
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(!m_site->screenshot(u"device-faults-gateway-without-link"_s).isEmpty());

    removeGateway.dismiss();
    m_site->communicator().removeRouterDevices({added});
    QTRY_VERIFY_WITH_TIMEOUT(!gateway(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(placeholder->isVisible(), emptyBefore, GuiSite::WaitMs);
}

// Each case starts on the tab: a case that failed on the records' list goes back from it first.
void tst_DeviceFaultsOnSite::init()
{
    const auto onTab = [this] { return m_site->evaluate(u"nav.currentLink"_s).toString() == u"statistics"_s; };
    if (!onTab())
        QVERIFY(m_site->clickWhenStill([this] { return backButton(); }, onTab));
    QTRY_VERIFY_WITH_TIMEOUT(onTab(), GuiSite::WaitMs);
    // The list's page slides away over the tab: until it has gone, a click lands on it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"pageStack.busy"_s).toBool(), GuiSite::WaitMs);
}

// The lamp's card draws the communication fault as a band in its kind's colour over its span and
// nothing elsewhere, and the legend names the kind in that colour.
void tst_DeviceFaultsOnSite::historyShowsTheFaultAsABand()
{
    QQuickItem *history = m_site->item(u"historyFaultsRadiobutton"_s);
    QVERIFY(history);
    // The tab's screen slides in from the right: clicked once it has arrived and stands still.
    QVERIFY(m_site->clickWhenStill([history] { return history; },
                                   [history] { return history->property("checked").toBool(); }));
    QTRY_VERIFY(m_site->item(u"chartRepeater"_s));
    // The zone the picker starts on is the one whose devices are listed, before any choice.
    QQuickItem *picker = m_site->item(u"zonePicker"_s);
    QVERIFY(picker);
    QTRY_VERIFY(!picker->property("selector").toString().isEmpty());
    QTRY_COMPARE(QUuid::fromString(m_site->evaluate(u"deviceFaultsProvider.zoneUid"_s).toString()),
                 QUuid::fromString(picker->property("selector").toString()));
    TARVIK_STEP(chooseZone(m_zoneName));
    // The search narrows the zone's cards to the lamp's name, whatever its letters' case.
    QQuickItem *field = m_site->item(u"filterField"_s);
    QVERIFY(field);
    QVERIFY(typeInto(*m_site, field, m_lampName.toUpper()));
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), m_lampName.toUpper(), GuiSite::WaitMs);

    QQuickItem *card = nullptr;
    QTRY_VERIFY2_WITH_TIMEOUT((card = cardOf(m_lamp)) && card->property("rowLoaded").toBool()
                                      && QQmlListReference(card, "valueSources").count() > 1,
                              qPrintable(describeCards()), GuiSite::WaitMs);
    QCOMPARE(titleOf(card), m_lampName);
    // The cards the search leaves out go once the list has taken the filter in.
    const auto onlyTheLamp = [&] {
        const QList<QQuickItem *> shown = cards();
        return std::all_of(shown.begin(), shown.end(), [&](QQuickItem *other) {
            return titleOf(other).contains(m_lampName, Qt::CaseInsensitive);
        });
    };
    QTRY_VERIFY2(onlyTheLamp(), qPrintable(describeCards()));
    QObject *busy = card->property("loadingPlaceholder").value<QObject *>();
    QVERIFY(busy && !busy->property("visible").toBool());

    // Sample i covers [from + i·step, from + (i + 1)·step).
    const QDateTime from = card->property("dataStart").toDateTime();
    const QDateTime to = card->property("dataEnd").toDateTime();
    QQmlListReference sources(card, "valueSources");
    const QVariantList communication
            = sources.at(Model::Fault::FaultCommunication)->property("array").toList();
    QVERIFY(communication.size() > 100);
    const qint64 seconds = from.secsTo(to);
    const qint64 step = qMax(seconds / 144, qMin<qint64>(seconds, 60));
    const QDateTime faultStart = m_records[1].time;
    const QDateTime faultEnd = m_records[2].time;
    int ones = 0;
    for (int i = 0; i < communication.size(); ++i) {
        const QDateTime t = from.addSecs(i * step);
        const QDateTime next = t.addSecs(step);
        const double value = communication[i].toDouble();
        if (next > m_seededAt)
            break;
        if (next <= faultStart || t > faultEnd)
            QVERIFY2(value == 0,
                     qPrintable(u"sample %1 at %2 outside the fault"_s.arg(i).arg(t.toString())));
        else if (t >= faultStart && next <= faultEnd)
            QVERIFY2(value == 1,
                     qPrintable(u"sample %1 at %2 inside the fault"_s.arg(i).arg(t.toString())));
        ones += value == 1;
    }
    QVERIFY(ones >= faultStart.secsTo(faultEnd) / step - 1);

    const QColor orange700(u"#f57c00"_s);
    auto *colours = card->property("colorSource").value<QObject *>();
    QVERIFY(colours);
    QCOMPARE(colours->property("array")
                     .toList()
                     .value(Model::Fault::FaultCommunication)
                     .value<QColor>(),
             orange700);

    QTRY_VERIFY(m_site->item(u"legendCard"_s) && m_site->item(u"legendCard"_s)->isVisible());
    QQuickItem *legend = m_site->item(u"legendFlow"_s);
    QVERIFY(legend);
    bool named = false;
    QStringList texts;
    QTRY_VERIFY(([&] {
        texts.clear();
        named = false;
        for (QQuickItem *entry : legend->childItems()) {
            if (entry->objectName() != u"legendEntry"_s)
                continue;
            QString text;
            QColor colour;
            for (QQuickItem *part : entry->childItems()) {
                if (part->objectName() == u"legendText"_s)
                    text = part->property("text").toString();
                else if (part->objectName() == u"legendColor"_s)
                    colour = part->property("color").value<QColor>();
            }
            texts << text;
            named = named || (text == u"Ошибка связи"_s && colour == orange700);
        }
        return named;
    }()));
    QVERIFY2(named, qPrintable(texts.join(u", ")));
    // The chart draws its new series on a later frame.
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"DeviceFaultsHistory"_s).isEmpty());
}

// The sensor's history of today holds more records than the server hands out in one reply:
// the server refuses it, the client's error dialog names the refusal, and the sensor's card
// ends its wait and says that the history could not be read and why; its refresh button asks
// again and meets the same answer. The lamp's zone and search come back for the next case.
void tst_DeviceFaultsOnSite::refusedHistoryIsToldOnItsCard()
{
    // The zone first, while the lamp's name leaves no card of it: the keyboard is then in the
    // search as the card comes, and the error dialog hands it back there. (Back in the zone
    // picker, which opens its list whenever it gets the keyboard, it would open the list.)
    TARVIK_STEP(showLampHistory());
    TARVIK_STEP(chooseZone(m_sensorZoneName));
    QQuickItem *field = m_site->item(u"filterField"_s);
    QVERIFY(field);
    QVERIFY(typeInto(*m_site, field, m_sensorName));
    QQuickItem *card = nullptr;
    QTRY_VERIFY2_WITH_TIMEOUT((card = cardOf(m_sensor)) && card->property("rowLoaded").toBool(),
                              qPrintable(describeCards()), GuiSite::WaitMs);
    QCOMPARE(titleOf(card), m_sensorName);
    auto *failure = card->property("failurePlaceholder").value<QQuickItem *>();
    auto *busy = card->property("loadingPlaceholder").value<QQuickItem *>();
    QVERIFY(failure && busy);
    QVERIFY(failure->isVisible());
    QVERIFY(!busy->isVisible());
    QCOMPARE(failure->property("title").toString(), u"Не удалось прочитать историю сбоев"_s);
    const QString reason = failure->property("text").toString();
    QVERIFY2(reason.contains(QString::number(QueryLimits().faultRows)), qPrintable(reason));
    QCOMPARE(QQmlListReference(card, "valueSources").count(), 0);
    QVERIFY(closeErrorDialog(reason));
    // Nor does "Списком" list the history it did not read as one without records.
    auto *listButton = card->property("listButton").value<QQuickItem *>();
    QVERIFY(listButton);
    QVERIFY(!listButton->isEnabled());
    const QString link = m_site->evaluate(u"nav.currentLink"_s).toString();
    m_site->click(listButton);
    QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), link);

    // The server answers the card's request, asked through the raw API, with that refusal.
    const QString timeFormat = u"yyyy-MM-dd HH:mm:ss"_s;
    QUrlQuery query;
    query.addQueryItem(u"from"_s, card->property("dataStart").toDateTime().toString(timeFormat));
    query.addQueryItem(u"to"_s, card->property("dataEnd").toDateTime().toString(timeFormat));
    query.addQueryItem(u"uids"_s, u"[\"%1\"]"_s.arg(m_sensor.toString()));
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"faults?"_s + query.query());
    QVERIFY(reply);
    const QVariantList errors = reply->value(u"errors"_s).toList();
    QVERIFY2(!errors.isEmpty(), "the server handed the history out");
    QCOMPARE(errors.front().toMap().value(u"title"_s).toString(), reason);

    // Asked again, the card waits and then tells the refusal once more.
    QSignalSpy failed(&m_site->communicator(), &AbstractBackendCommunicator::faultsHistoryFailed);
    auto *refresh = card->property("refreshButton").value<QQuickItem *>();
    QVERIFY(m_site->click(refresh));
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(card->property("rowLoaded").toBool() && failure->isVisible(),
                             GuiSite::WaitMs);
    QCOMPARE(failure->property("text").toString(), reason);
    QVERIFY(closeErrorDialog(reason));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"DeviceFaultsHistoryRefused"_s).isEmpty());

    TARVIK_STEP(chooseZone(m_zoneName));
    QVERIFY(typeInto(*m_site, field, m_lampName.toUpper()));
    QTRY_VERIFY2_WITH_TIMEOUT((card = cardOf(m_lamp)) && card->property("rowLoaded").toBool(),
                              qPrintable(describeCards()), GuiSite::WaitMs);
}

// "Списком" opens the lamp's records over the tab, titled with its name, oldest first.
void tst_DeviceFaultsOnSite::listButtonOpensTheRecords()
{
    TARVIK_STEP(showLampHistory());
    QQuickItem *card = cardOf(m_lamp);
    QVERIFY(card);
    auto *button = card->property("listButton").value<QQuickItem *>();
    QVERIFY(button);
    m_site->click(button);

    QTRY_COMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), u"faults_history_list"_s);
    QObject *page = nullptr;
    QTRY_VERIFY((page = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>())
                && page->property("model").isValid());
    QCOMPARE(page->property("title").toString(), m_lampName);
    QQuickItem *list = m_site->item(u"faultsHistoryList"_s);
    QVERIFY(list);
    // The seeded records come first; anything the server recorded since its start follows.
    const QVariantList records = page->property("model").toList();
    QVERIFY(records.size() >= int(m_records.size()));
    QTRY_COMPARE(QQmlProperty::read(list, u"count"_s).toInt(), records.size());
    for (int i = 0; i < int(m_records.size()); ++i) {
        const QVariantMap record = records[i].toMap();
        QCOMPARE(record.value(u"time"_s).toDateTime(), m_records[i].time);
        QCOMPARE(record.value(u"faultCode"_s).toInt(), int(m_records[i].errorCode));
    }
    for (int i = 1; i < records.size(); ++i)
        QVERIFY(records[i - 1].toMap().value(u"time"_s).toDateTime()
                <= records[i].toMap().value(u"time"_s).toDateTime());

    // The bar's back button leads back to the tab.
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"faults-history-list"_s).isEmpty());
    QVERIFY(m_site->clickWhenStill(
            [this] { return backButton(); },
            [this] { return m_site->evaluate(u"nav.currentLink"_s).toString() == u"statistics"_s; }));
}

// Before main, so that Qt and the server read the moved clock from their start.
[[maybe_unused]] static const bool movedAwayFromMidnight = TarvikTest::moveLocalTimeAwayFromMidnight();

TARVIK_GUI_TEST_MAIN(tst_DeviceFaultsOnSite)
#include "tst_devicefaultsonsite.moc"
