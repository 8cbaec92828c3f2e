// The device screens in a window of the client on the demonstration site: the zone screen
// (cards, rename, the add dialog with a typed address list, several lamps edited at once, a
// device function, removal and selection, the empty zone, the form's notice of another
// station's change naming the device by its new name) and the gateways tab (a
// demonstration gateway added, edited and removed; a password shown only as a mask; no gateway
// added or saved without the address or port its kind connects through). Every effect is read
// back from the server. A save the server's store refuses keeps the zone name form, the
// device form and the gateway form open with the edit and the reason.
#include "guisite.h"
#include "sitesteps.h"
#include "quickitems.h"
#include "refusedchanges.h"

#include "app/client/clientmodels.h"
#include "conversion/jsonapizone.h"
#include "models/radiodeviceslistmodel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPair>
#include <QPointer>
#include <QPointingDevice>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUuid>
#include <QStyleHints>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString bare(QString uid)
{
    return uid.remove(u'{').remove(u'}');
}

QString braced(const QString &uid)
{
    return u"{%1}"_s.arg(bare(uid));
}


QVariant call(QObject *object, const char *method, const QVariant &argument = {})
{
    QVariant result;
    if (argument.isValid())
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, argument));
    else
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result));
    return result;
}

QVariant plain(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant()
                                                               : value;
}

} // namespace

class tst_DeviceScreensOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void zoneShowsItsDevices();
    void zoneGridSharesWidth_data();
    void zoneGridSharesWidth();
    void zoneRenamed();
    void devicesAddedFromTypedList();
    void severalLampsEditedAtOnce();
    void lampIntervalBoundReadable();
    void selectionAndRemoval();
    void removalTakesOnlyTheCardAimedAt();
    void removalByTouchAimsAnew();
    void deviceFunctionRuns();
    void clashNoticeNamesTheDeviceAsRenamed_data();
    void clashNoticeNamesTheDeviceAsRenamed();
    void emptyZoneShowsPlaceholder();
    void gatewaysTabShowsCards();
    void gatewayAddedEditedRemoved();
    void gatewayNetworkAddress_data();
    void gatewayNetworkAddress();
    void gatewayAddedOnlyWithItsConnection_data();
    void gatewayAddedOnlyWithItsConnection();
    void gatewayAddedByEnter();
    void gatewayIntervalByKeys();
    void gatewayTypeListWalkedByKeys();
    void gatewayEditKeepsFieldsThroughReports();
    void gatewayEditShowsStoredPort();
    void refusedSaveKeepsTheForm_data();
    void refusedSaveKeepsTheForm();
    void refusedAdditionKeepsTheForm();
    void partlyTakenAdditionSendsOnlyTheRest();

private:
    QVariantList records(const QString &resource)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
        return reply ? reply->value(u"data"_s).toList() : QVariantList();
    }
    QVariantMap attributesOf(const QString &resource, const QString &uid)
    {
        for (const QVariant &record : records(resource)) {
            const QVariantMap entity = record.toMap();
            if (bare(entity.value(u"id"_s).toString()) == bare(uid))
                return entity.value(u"attributes"_s).toMap();
        }
        return {};
    }
    QString zoneUid(const QString &name)
    {
        for (const QVariant &zone : records(u"zones"_s)) {
            const QVariantMap entity = zone.toMap();
            if (entity.value(u"attributes"_s).toMap().value(u"name"_s) == name)
                return braced(entity.value(u"id"_s).toString());
        }
        return {};
    }
    // The server's devices of a zone: uid with braces to attributes.
    QMap<QString, QVariantMap> zoneDevices(const QString &zone)
    {
        QMap<QString, QVariantMap> devices;
        for (const QVariant &device : records(u"devices"_s)) {
            const QVariantMap entity = device.toMap();
            const QVariantMap attributes = entity.value(u"attributes"_s).toMap();
            if (bare(attributes.value(u"zone_uid"_s).toString()) == bare(zone))
                devices.insert(braced(entity.value(u"id"_s).toString()), attributes);
        }
        return devices;
    }
    // The devices a case adds to a zone: what the server holds there beyond what it held when
    // the value was made, by uid with braces; removed at the server when the value goes.
    struct ZoneAdditions
    {
        tst_DeviceScreensOnSite *test;
        QString zone;
        QMap<QString, QVariantMap> existing = test->zoneDevices(zone);

        QMap<QString, QVariantMap> added() const
        {
            QMap<QString, QVariantMap> devices = test->zoneDevices(zone);
            for (const QString &uid : existing.keys())
                devices.remove(uid);
            return devices;
        }
        ~ZoneAdditions()
        {
            for (const QString &uid : added().keys())
                test->m_site->api(u"DELETE"_s, u"devices/"_s + bare(uid));
        }
    };
    // The one demonstration gateway named `name` that the server holds beyond `before`, once it
    // does; empty (with the test failed) when none or another came.
    QString addedDemoGateway(const QMap<QString, QVariantMap> &before, const QString &name)
    {
        if (!QTest::qWaitFor([&] { return gateways().size() == before.size() + 1; }, GuiSite::WaitMs)) {
            QTest::qFail("no gateway was added", __FILE__, __LINE__);
            return {};
        }
        for (const auto &[uid, attributes] : gateways().asKeyValueRange()) {
            if (before.contains(uid))
                continue;
            if (attributes.value(u"url"_s).toString() != u"DemoRouter.qml"_s
                || attributes.value(u"persistent_data"_s).toMap().value(u"name"_s).toString() != name) {
                QTest::qFail(qPrintable(u"the gateway added is no demonstration gateway named %1"_s.arg(name)),
                             __FILE__, __LINE__);
                return {};
            }
            return uid;
        }
        return {};
    }
    QMap<QString, QVariantMap> gateways()
    {
        QMap<QString, QVariantMap> found;
        for (const QVariant &device : records(u"router_devices"_s)) {
            const QVariantMap entity = device.toMap();
            found.insert(braced(entity.value(u"id"_s).toString()),
                         entity.value(u"attributes"_s).toMap());
        }
        return found;
    }
    QString addRecord(const QString &resource, const QVariantMap &entity)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, resource, entity);
        if (!reply || reply->contains(u"errors"_s)) {
            qWarning().noquote() << "adding to" << resource << ":"
                                 << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "no reply");
            return {};
        }
        return braced(ApiTest::reportedIds(*reply, u"added"_s).value(0));
    }
    // Stores the record's attributes as they were, for a case that changed a record the site
    // shares with the cases after it.
    void putBack(const QString &resource, const QString &type, const QString &uid, const QVariantMap &attributes)
    {
        const std::optional<QVariantMap> reply = m_site->api(
                u"POST"_s, resource, QVariantMap{{u"type"_s, type}, {u"id"_s, bare(uid)}, {u"attributes"_s, attributes}});
        if (!reply || reply->contains(u"errors"_s))
            qWarning().noquote() << "putting back" << uid << "in" << resource << ":"
                                 << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "no reply");
    }
    // A zone of the assembly zone's part, without devices; its uid, or nothing.
    QString addZone(const QString &name)
    {
        Model::Zone zone;
        zone.name = name;
        zone.partUid = QUuid::fromString(attributesOf(u"zones"_s, m_assembly).value(u"part_uid"_s).toString());
        zone.width = 100;
        zone.height = 100;
        return addRecord(u"zones"_s,
                         QJsonDocument::fromVariant(JsonAPI::Zone::toVariant(zone)).toVariant().toMap());
    }
    static QVariantMap deviceEntity(const QString &url, const QString &zone, const QVariant &address,
                                    const QString &gateway, const QVariantMap &data = {})
    {
        QVariantMap attributes{{u"url"_s, url}, {u"version"_s, 1}, {u"persistent_data"_s, data}};
        if (!zone.isEmpty())
            attributes.insert(u"zone_uid"_s, bare(zone));
        if (!gateway.isEmpty())
            attributes.insert(u"radio_uid"_s, bare(gateway));
        if (address.isValid())
            attributes.insert(u"address"_s, QVariantMap{{u"type"_s, address.typeId() == QMetaType::QString
                                                                        ? u"string"_s : u"integer"_s},
                                                       {u"value"_s, address}});
        return {{u"type"_s, u"device"_s}, {u"id"_s, u"new"_s}, {u"attributes"_s, attributes}};
    }

    QQuickItem *screen() const { return m_window->property("zoneScreen").value<QQuickItem *>(); }
    QObject *dialogOf(QObject *host, const char *name) const
    {
        return host->property(name).value<QObject *>();
    }
    static QQuickItem *content(QObject *dialog) { return dialog->property("item").value<QQuickItem *>(); }
    static QQuickItem *button(QObject *dialog, const char *name)
    {
        return dialog->property(name).value<QQuickItem *>();
    }
    static bool isOpen(QObject *dialog) { return dialog->property("opened").toBool(); }
    static bool isShown(QObject *dialog) { return dialog->property("visible").toBool(); }
    QQuickItem *tile(const QString &uid) { return findIn(screen(), u"zoneTile "_s + uid); }
    // Where a person clicks a card: its header (the content area holds the kind's controls).
    QQuickItem *cardHeader(const QString &uid) { return findIn(tile(uid), u"cardHeader"_s); }
    // Scrolls the item into view; true once it lies wholly in the window (cards above it grow
    // and shrink as the gateways' faults come and go, so a caller waits for this).
    bool reveal(QQuickItem *item)
    {
        if (!item)
            return false;
        QMetaObject::invokeMethod(m_window, "reveal", Q_ARG(QVariant, QVariant::fromValue(item)));
        QCoreApplication::processEvents();
        // Measured where the drawn frame puts it: the list places its cards while preparing one.
        const QPointer<QQuickItem> guard(item);
        if (!m_site->waitForFrame() || !guard)
            return false;
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return area.top() >= 0 && area.bottom() <= m_window->height();
    }
    // True when the item's top lies in the window with room below it for its head.
    bool headShown(QQuickItem *item) const
    {
        if (!item)
            return false;
        const qreal top = item->mapToScene(QPointF(0, 0)).y();
        return top >= 0 && top + 100 <= m_window->height();
    }
    // Where the item lies in the window, for a failure's message.
    QString describePlace(QQuickItem *item) const
    {
        if (!item)
            return u"not found"_s;
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return u"at %1,%2 %3x%4 in a window %5 high"_s.arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height())
                .arg(m_window->height());
    }
    int tileCount() { return findIn(screen(), u"zoneGrid"_s)->property("count").toInt(); }
    // The card that a remove button belongs to, whose removal signal the screen acts on.
    static QObject *cardOf(QQuickItem *button)
    {
        for (QQuickItem *up = button; up; up = up->parentItem()) {
            if (up->metaObject()->indexOfSignal("removeClicked()") >= 0)
                return up;
        }
        return nullptr;
    }
    // A tap of one finger at a point of the window, once it has settled.
    bool tapAt(const QPoint &at)
    {
        if (!m_site->waitUntilSettled() || !m_site->waitForFrame())
            return false;
        static QPointingDevice *const finger = QTest::createTouchDevice();
        QTest::touchEvent(m_window, finger).press(0, at, m_window);
        QTest::touchEvent(m_window, finger).release(0, at, m_window);
        return true;
    }
    QQuickItem *removeButtonOf(const QString &uid)
    {
        QQuickItem *card = tile(uid);
        return card ? findIn(card, u"removeButton"_s) : nullptr;
    }
    // A new zone of three lamps from `firstAddress` on, shown on the zone screen: the lamps'
    // uids in the grid's order, by where the grid puts their cards; empty, with the test
    // failed, when a step failed.
    QStringList threeLampsShown(const QString &name, int firstAddress, QString *zone)
    {
        *zone = addZone(name);
        if (zone->isEmpty()) {
            QTest::qFail("the zone was not added", __FILE__, __LINE__);
            return {};
        }
        for (int address = firstAddress; address < firstAddress + 3; ++address) {
            if (addRecord(u"devices"_s, deviceEntity(u"Lamp.qml"_s, *zone, address, m_demoGateway)).isEmpty()) {
                QTest::qFail("a lamp was not added", __FILE__, __LINE__);
                return {};
            }
        }
        showZone(*zone);
        QStringList uids;
        if (!QTest::qWaitFor(
                    [&] {
                        uids = zoneDevices(*zone).keys();
                        return tileCount() == 3 && uids.size() == 3
                               && std::all_of(uids.cbegin(), uids.cend(),
                                              [this](const QString &uid) { return tile(uid) != nullptr; });
                    },
                    GuiSite::WaitMs)) {
            QTest::qFail("the zone screen does not show the three lamps", __FILE__, __LINE__);
            return {};
        }
        std::sort(uids.begin(), uids.end(), [&](const QString &a, const QString &b) {
            return tile(a)->mapToScene(QPointF(0, 0)).x() < tile(b)->mapToScene(QPointF(0, 0)).x();
        });
        return uids;
    }
    // The lamps at 20–22 and 25 that the typed list adds to the assembly zone, added where a
    // case runs without that one before it.
    void addTypedLamps()
    {
        for (const QVariantMap &device : zoneDevices(m_assembly)) {
            if (device.value(u"address"_s).toMap().value(u"value"_s).toInt() >= 20)
                return;
        }
        TARVIK_STEP(devicesAddedFromTypedList());
    }
    void showZone(const QString &uid)
    {
        m_window->setProperty("page", u"zone"_s);
        m_window->setProperty("zoneUid", uid);
    }
    // The card's header held until the zone screen's selection has `selected` cards: the
    // press waits until the card stands still, as the grid moves its cards when one comes or
    // goes.
    bool holdCard(const QString &uid, int selected)
    {
        return pressAndHoldUntil(
                *m_site, [this, uid] { return cardHeader(uid); },
                [this, selected] { return screen()->property("selectedCount").toInt() == selected; });
    }
    // Scrolls the gateways page until the item is in view and clicks it there at once, in the
    // same pass: the gateways' cards above it grow and shrink as their faults come and go,
    // which on a loaded machine moves it between any two frames; the click meets the item
    // where the page holds it now. Again, up to `attempts` clicks, while `done` does not
    // follow within `waitMs`.
    bool revealAndClick(const std::function<QQuickItem *()> &find, const std::function<bool()> &done,
                        int attempts = 3, int waitMs = 3000)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (QTest::currentTestFailed() || !m_site->waitUntilSettled())
                return false;
            QQuickItem *item = find();
            if (!item) {
                QTest::qFail("there is no item to reveal", __FILE__, __LINE__);
                return false;
            }
            QMetaObject::invokeMethod(m_window, "reveal", Q_ARG(QVariant, QVariant::fromValue(item)));
            const QPoint centre = GuiSite::centreOf(item);
            if (!QRect(QPoint(0, 0), m_window->size()).contains(centre)) {
                QTest::qFail(qPrintable(u"the item lies outside the window, "_s + describePlace(item)),
                             __FILE__, __LINE__);
                return false;
            }
            if (!m_site->clickAt(centre))
                return false;
            if (QTest::qWaitFor(done, waitMs))
                return true;
        }
        QTest::qFail("the click on the revealed item did nothing", __FILE__, __LINE__);
        return false;
    }

    // The zone's add form, opened by its button, with the workshop's demonstration gateway
    // picked and the lamp type it offers first shown; the form, or null with the test failed.
    QQuickItem *openLampAddForm(const QString &zone, QObject *dialog)
    {
        showZone(zone);
        if (!openPopupBy(*m_site, [this] { return findIn(screen(), u"zoneAddButton"_s); }, dialog))
            return nullptr;
        QQuickItem *form = content(dialog);
        if (!form || !pickInMenu(*m_site, findIn(form, u"radioPicker"_s), u"Демо-шлюз цеха"_s))
            return nullptr;
        if (!QTest::qWaitFor([form] { return form->property("model").toMap().value(u"url"_s) == u"Lamp.qml"_s; },
                             GuiSite::WaitMs)) {
            QTest::qFail("the form offers no lamp for the gateway", __FILE__, __LINE__);
            return nullptr;
        }
        return form;
    }

    // The gateways page, shown.
    QQuickItem *gatewaysTab()
    {
        m_window->setProperty("page", u"gateways"_s);
        return m_window->property("gatewaysTab").value<QQuickItem *>();
    }
    // The gateways page's dialog of that name, opened by a click on the item `find` gives; the
    // dialog once open, or null with the test failed.
    QObject *openedByClick(const QString &name, const std::function<QQuickItem *()> &find)
    {
        QObject *dialog = gatewaysTab()->findChild<QObject *>(name);
        if (!dialog) {
            QTest::qFail(qPrintable(u"the gateways page has no "_s + name), __FILE__, __LINE__);
            return nullptr;
        }
        if (!revealAndClick(find, [dialog] { return isShown(dialog); }))
            return nullptr;
        if (!QTest::qWaitFor([dialog] { return isOpen(dialog); }, GuiSite::WaitMs)) {
            QTest::qFail(qPrintable(name + u" did not open"_s), __FILE__, __LINE__);
            return nullptr;
        }
        return dialog;
    }
    // The gateways page shown and its add dialog opened by its button.
    QObject *openGatewayAdd()
    {
        QQuickItem *tab = gatewaysTab();
        return openedByClick(u"gatewayAddDialog"_s,
                             [tab] { return findIn(tab, u"gatewayAddButton"_s); });
    }
    // The gateways page shown with the gateway's card, and its edit dialog opened by a click on
    // the card's header; null, with the test failed, where the card did not come.
    QObject *openGatewayEdit(const QString &gateway)
    {
        QQuickItem *tab = gatewaysTab();
        const auto card = [tab, gateway] {
            return findIn(tab, u"gateway "_s + gateway);
        };
        if (!QTest::qWaitFor([&] { return card() != nullptr; }, GuiSite::WaitMs)) {
            QTest::qFail(qPrintable(u"the gateways page shows no card of "_s + gateway), __FILE__,
                         __LINE__);
            return nullptr;
        }
        return openedByClick(u"gatewayEditDialog"_s,
                             [card] { return findIn(card(), u"cardHeader"_s); });
    }
    // Closes the dialog, where it is still shown, as the case leaves: the next case opens it anew.
    static auto closedAtEnd(QObject *dialog)
    {
        return qScopeGuard([dialog] {
            if (isShown(dialog))
                QMetaObject::invokeMethod(dialog, "close");
        });
    }

    std::unique_ptr<GuiSite> m_site;
    QQuickWindow *m_window = nullptr;
    QString m_assembly;
    QString m_demoGateway;
    // The Modbus TCP gateway whose network address the cases edit.
    QString m_modbusGateway;
};

void tst_DeviceScreensOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    m_window = m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/DeviceScreensSite.qml"_s));
    QVERIFY(m_window);
    m_assembly = zoneUid(u"Сборочный участок"_s);
    QVERIFY(!m_assembly.isEmpty());
    for (const auto &[uid, attributes] : gateways().asKeyValueRange()) {
        if (attributes.value(u"url"_s) == u"DemoRouter.qml"_s)
            m_demoGateway = uid;
    }
    QVERIFY(!m_demoGateway.isEmpty());
    // The demonstration's assembly zone holds two devices; the cases add more to it.
    QCOMPARE(zoneDevices(m_assembly).size(), 2);
    // Every device of the site is in the client before the cases look at zones.
    QVERIFY(GuiSite::waitForRows(m_site->shell().models()->devices, int(records(u"devices"_s).size())));
}

// A refusal's central report read by the case that caused it: left unread, it would keep the
// main window redrawing at full frame rate through every case after it.
void tst_DeviceScreensOnSite::cleanup()
{
    QVERIFY(m_site->reportsRead());
}

void tst_DeviceScreensOnSite::zoneShowsItsDevices()
{
    showZone(m_assembly);
    const QMap<QString, QVariantMap> devices = zoneDevices(m_assembly);
    QVERIFY(!devices.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(tileCount(), int(devices.size()), GuiSite::WaitMs);
    for (const QString &uid : devices.keys())
        QTRY_VERIFY_WITH_TIMEOUT(tile(uid), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(screen()->property("zoneName").toString(), u"Сборочный участок"_s, GuiSite::WaitMs);
    QCOMPARE(findIn(screen(), u"zoneNameHeader"_s)->property("text").toString(), u"Сборочный участок"_s);
    QVERIFY(!findIn(screen(), u"zonePlaceholder"_s)->isVisible());
    QVERIFY(!screen()->property("hasSelected").toBool());
    QVERIFY(!m_site->screenshot(u"zone-screen"_s).isEmpty());
}

void tst_DeviceScreensOnSite::zoneGridSharesWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<bool>("headerAbovePlaceholder");

    QTest::addRow("narrower than a cell") << 200 << 800 << 288 << true;
    QTest::addRow("one cell") << 288 << 800 << 288 << true;
    QTest::addRow("one past one cell") << 289 << 800 << 289 << true;
    QTest::addRow("just below two cells") << 575 << 800 << 575 << true;
    QTest::addRow("two cells") << 576 << 800 << 288 << true;
    QTest::addRow("two cells and one") << 577 << 800 << 288 << true;
    QTest::addRow("three cells and spare") << 1000 << 800 << 333 << true;
    QTest::addRow("the window") << 1280 << 800 << 320 << true;
    QTest::addRow("short window") << 1280 << 300 << 320 << false;
}

// Whole 288-pixel cells share the spare width; the empty zone's cover leaves the name header
// above it only where there is room for both.
void tst_DeviceScreensOnSite::zoneGridSharesWidth()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, tileWidth);
    QFETCH(bool, headerAbovePlaceholder);

    showZone(QUuid::createUuid().toString());
    m_window->setProperty("screenWidth", width);
    m_window->setProperty("screenHeight", height);
    QTRY_COMPARE(screen()->width(), qreal(width));
    QTRY_COMPARE(screen()->height(), qreal(height));
    QCOMPARE(screen()->property("tileWidth").toInt(), tileWidth);
    QCOMPARE(findIn(screen(), u"zoneGrid"_s)->property("cellWidth").toInt(), tileWidth);
    // A zone the client does not know: no name, no cards, the cover.
    QQuickItem *placeholder = findIn(screen(), u"zonePlaceholder"_s);
    QTRY_VERIFY(placeholder->isVisible());
    QCOMPARE(screen()->property("zoneName").toString(), QString());
    QCOMPARE(placeholder->y() > 0, headerAbovePlaceholder);
    m_window->setProperty("screenWidth", 0);
    m_window->setProperty("screenHeight", 0);
    QTRY_COMPARE(screen()->width(), qreal(GuiSite::WindowSize.width()));
}

void tst_DeviceScreensOnSite::zoneRenamed()
{
    showZone(m_assembly);
    const QVariantMap stored = attributesOf(u"zones"_s, m_assembly);
    QVERIFY(!stored.isEmpty());
    const auto putBackName = qScopeGuard([&] {
        putBack(u"zones"_s, u"zone"_s, m_assembly, stored);
        QTRY_COMPARE_WITH_TIMEOUT(screen()->property("zoneName").toString(), stored.value(u"name"_s).toString(),
                                  GuiSite::WaitMs);
    });
    QObject *dialog = dialogOf(screen(), "zoneNameDialog");
    QVERIFY(openPopupBy(*m_site, [this] { return findIn(screen(), u"zoneNameHeader"_s); }, dialog));
    QCOMPARE(dialog->property("title").toString(), u"Изменить название зоны"_s);
    QQuickItem *field = content(dialog);
    QCOMPARE(field->property("text").toString(), u"Сборочный участок"_s);
    QVERIFY(typeInto(*m_site, field, u"Сборка"_s));
    m_site->click(button(dialog, "positiveButton"));
    QTRY_VERIFY(!isShown(dialog));
    QTRY_COMPARE(attributesOf(u"zones"_s, m_assembly).value(u"name"_s).toString(), u"Сборка"_s);
    QTRY_COMPARE(findIn(screen(), u"zoneNameHeader"_s)->property("text").toString(), u"Сборка"_s);
}

void tst_DeviceScreensOnSite::devicesAddedFromTypedList()
{
    showZone(m_assembly);
    const QMap<QString, QVariantMap> existing = zoneDevices(m_assembly);
    const int before = existing.size();
    QObject *dialog = dialogOf(screen(), "deviceAddDialog");
    QVERIFY(openPopupBy(*m_site, [this] { return findIn(screen(), u"zoneAddButton"_s); }, dialog));
    QQuickItem *form = content(dialog);
    QVERIFY(form);
    // The site's one gateway and the first type it takes: the lamp.
    QVERIFY(pickInMenu(*m_site, findIn(form, u"radioPicker"_s), u"Демо-шлюз цеха"_s));
    QCOMPARE(findIn(form, u"radioPicker"_s)->property("selector").toString(), m_demoGateway);
    QTRY_COMPARE(form->property("model").toMap().value(u"url"_s).toString(), u"Lamp.qml"_s);

    // Nothing typed yet: nothing can be added, but the field is not in error either.
    QQuickItem *address = findIn(form, u"addressField"_s);
    QVERIFY(address->isVisible());
    QCOMPARE(address->property("text").toString(), QString());
    QVERIFY(!button(dialog, "positiveButton")->isEnabled());
    QVERIFY(!address->property("hasError").toBool());
    QVERIFY(typeInto(*m_site, address, u"20-"_s));
    QVERIFY(address->property("hasError").toBool());
    QVERIFY(!button(dialog, "positiveButton")->isEnabled());
    QVERIFY(typeInto(*m_site, address, u"20-22, 25"_s));
    QTRY_VERIFY(button(dialog, "positiveButton")->isEnabled());
    // The field's label floats to the outline once its short animation is over.
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"device-add"_s).isEmpty());
    m_site->click(button(dialog, "positiveButton"));
    QTRY_VERIFY(!isShown(dialog));

    QMap<QString, QVariantMap> added;
    QTRY_VERIFY_WITH_TIMEOUT((added = zoneDevices(m_assembly)).size() == before + 4, GuiSite::WaitMs);
    QList<int> addresses;
    for (const auto &[uid, device] : added.asKeyValueRange()) {
        if (existing.contains(uid))
            continue;
        addresses.append(device.value(u"address"_s).toMap().value(u"value"_s).toInt());
        QCOMPARE(device.value(u"url"_s).toString(), u"Lamp.qml"_s);
        QCOMPARE(braced(device.value(u"radio_uid"_s).toString()), m_demoGateway);
    }
    std::sort(addresses.begin(), addresses.end());
    QCOMPARE(addresses, QList<int>({20, 21, 22, 25}));
    QTRY_COMPARE(tileCount(), before + 4);
}

void tst_DeviceScreensOnSite::severalLampsEditedAtOnce()
{
    TARVIK_STEP(addTypedLamps());
    showZone(m_assembly);
    QStringList lamps;
    const QMap<QString, QVariantMap> devices = zoneDevices(m_assembly);
    for (auto it = devices.cbegin(); it != devices.cend() && lamps.size() < 2; ++it) {
        if (it.value().value(u"url"_s) == u"Lamp.qml"_s)
            lamps.append(it.key());
    }
    QCOMPARE(lamps.size(), 2);
    QTRY_VERIFY(tile(lamps[0]) && tile(lamps[1]));

    // Press and hold selects; with a selection a click selects too, and no card offers removal.
    QVERIFY(holdCard(lamps[0], 1));
    QVERIFY(m_site->clickWhenStill([&] { return cardHeader(lamps[1]); },
                                   [this] { return screen()->property("selectedCount").toInt() == 2; }));
    QVERIFY(!findIn(tile(lamps[0]), u"removeButton"_s)->isVisible());
    QVERIFY(findIn(tile(lamps[0]), u"selectionCircle"_s)->isVisible());
    QObject *edit = dialogOf(screen(), "deviceEditDialog");
    QVERIFY(!isShown(edit));

    // The zone page edits the selection through the screen's edit dialog.
    QStringList selected;
    for (const QVariant &record : plain(call(screen(), "getSelected")).toList())
        selected.append(record.toMap().value(u"uid"_s).toString());
    QCOMPARE(QSet<QString>(selected.begin(), selected.end()), QSet<QString>(lamps.begin(), lamps.end()));
    QMetaObject::invokeMethod(edit, "openDialog", Q_ARG(QVariant, selected));
    QTRY_VERIFY_WITH_TIMEOUT(isOpen(edit), GuiSite::WaitMs);
    QVERIFY2(edit->property("title").toString().endsWith(u" (2 шт.)"_s),
             qPrintable(edit->property("title").toString()));
    QQuickItem *form = content(edit);
    QVERIFY(!findIn(form, u"editAddressNumber"_s)->isVisible());
    QVERIFY(!findIn(form, u"editAddressText"_s)->isVisible());
    QQuickItem *polling = findIn(form, u"parameter pollingEnabled"_s);
    QVERIFY(polling);
    QVERIFY(pickInMenu(*m_site, polling->property("item").value<QQuickItem *>(), u"Да"_s));
    QVERIFY(!m_site->screenshot(u"device-edit"_s).isEmpty());
    m_site->click(button(edit, "positiveButton"));
    QTRY_VERIFY(!isShown(edit));

    for (const QString &lamp : std::as_const(lamps)) {
        QTRY_VERIFY_WITH_TIMEOUT(attributesOf(u"devices"_s, lamp).value(u"persistent_data"_s).toMap()
                                         .value(u"pollingEnabled"_s).toBool(), GuiSite::WaitMs);
        QCOMPARE(braced(attributesOf(u"devices"_s, lamp).value(u"radio_uid"_s).toString()), m_demoGateway);
    }
    QCOMPARE(attributesOf(u"devices"_s, lamps[0]).value(u"persistent_data"_s),
             attributesOf(u"devices"_s, lamps[1]).value(u"persistent_data"_s));
    QMetaObject::invokeMethod(screen(), "deselectAll");
    QTRY_COMPARE(screen()->property("selectedCount").toInt(), 0);
}

// A lamp's control repeat interval offers a bound an operator can read, in the unit the form
// shows ("до 3600" seconds, an hour, where it read "до 9007199254740"), the form's OK waits
// while the interval lies past it, and the server takes the bound and refuses a millisecond more.
void tst_DeviceScreensOnSite::lampIntervalBoundReadable()
{
    showZone(m_assembly);
    QString lamp;
    for (const auto &[uid, attributes] : zoneDevices(m_assembly).asKeyValueRange()) {
        if (attributes.value(u"url"_s) == u"Lamp.qml"_s && lamp.isEmpty())
            lamp = uid;
    }
    QVERIFY(!lamp.isEmpty());
    const QVariantMap before = attributesOf(u"devices"_s, lamp);
    const auto putBackLamp = qScopeGuard([&] { putBack(u"devices"_s, u"device"_s, lamp, before); });
    QTRY_VERIFY_WITH_TIMEOUT(tile(lamp), GuiSite::WaitMs);
    QObject *edit = dialogOf(screen(), "deviceEditDialog");
    QVERIFY(openPopupBy(*m_site, [&] { return cardHeader(lamp); }, edit));
    QQuickItem *form = content(edit);
    QQuickItem *interval = findIn(form, u"parameter repeatInterval"_s)->property("item").value<QQuickItem *>();
    QVERIFY(interval);
    QQuickItem *number = interval->property("valueField").value<QQuickItem *>();
    QQuickItem *unit = interval->property("unitField").value<QQuickItem *>();
    QVERIFY(number && unit);
    if (unit->property("selectedText").toString() != u"Секунды"_s)
        QVERIFY(pickInMenu(*m_site, unit, u"Секунды"_s));
    const qlonglong held = interval->property("milliseconds").toLongLong();
    const QVariant stored = attributesOf(u"devices"_s, lamp).value(u"persistent_data"_s).toMap()
                                    .value(u"repeatInterval"_s);
    QVERIFY(typeInto(*m_site, number, u"3601"_s));
    QVERIFY(number->property("hasError").toBool());
    QCOMPARE(number->property("errorText").toString(), u"Значение от 1 до 3600"_s);
    QVERIFY(!button(edit, "positiveButton")->isEnabled());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"device-edit-interval-bound"_s).isEmpty());
    // Far past the bound, and the focus gone on to the next field: the text stays marked, the
    // interval keeps what it held and OK still waits, where the field once showed the bound
    // in its place, unmarked, and OK sent an hour.
    QVERIFY(typeInto(*m_site, number, u"99999999999999"_s));
    m_site->pressKey(Qt::Key_Tab);
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(number->property("text").toString(), u"99999999999999"_s);
    QVERIFY(number->property("hasError").toBool());
    QCOMPARE(interval->property("milliseconds").toLongLong(), held);
    QVERIFY(!button(edit, "positiveButton")->isEnabled());
    QVERIFY(m_site->click(button(edit, "positiveButton")));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(isShown(edit));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"device-edit-interval-far-past"_s).isEmpty());
    QCOMPARE(attributesOf(u"devices"_s, lamp).value(u"persistent_data"_s).toMap()
                     .value(u"repeatInterval"_s),
             stored);

    QVERIFY(typeInto(*m_site, number, u"3600"_s));
    QVERIFY(!number->property("hasError").toBool());
    m_site->pressKey(Qt::Key_Tab);
    m_site->click(button(edit, "positiveButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!isShown(edit), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(attributesOf(u"devices"_s, lamp)
                                      .value(u"persistent_data"_s)
                                      .toMap()
                                      .value(u"repeatInterval"_s)
                                      .toLongLong(),
                              3600000LL, GuiSite::WaitMs);

    // The server holds the same bound against any client.
    QVariantMap attributes = attributesOf(u"devices"_s, lamp);
    QVariantMap data = attributes.value(u"persistent_data"_s).toMap();
    data.insert(u"repeatInterval"_s, 3600001);
    attributes.insert(u"persistent_data"_s, data);
    const std::optional<QVariantMap> refused = m_site->api(
            u"POST"_s, u"devices"_s,
            QVariantMap{{u"type"_s, u"device"_s}, {u"id"_s, bare(lamp)}, {u"attributes"_s, attributes}});
    QVERIFY(refused);
    QCOMPARE(ApiTest::errorCode(*refused), u"device_parameter_error"_s);
    QVERIFY2(ApiTest::errorTitle(*refused).contains(u"repeatInterval"_s),
             qPrintable(ApiTest::errorTitle(*refused)));
    QCOMPARE(attributesOf(u"devices"_s, lamp).value(u"persistent_data"_s).toMap()
                     .value(u"repeatInterval"_s).toLongLong(),
             3600000LL);
}

void tst_DeviceScreensOnSite::selectionAndRemoval()
{
    TARVIK_STEP(addTypedLamps());
    showZone(m_assembly);
    QMap<QString, QVariantMap> devices = zoneDevices(m_assembly);
    const int count = devices.size();
    QTRY_COMPARE(tileCount(), count);
    QVERIFY(screen()->property("allSelected").toBool() == false);
    QMetaObject::invokeMethod(screen(), "selectAll");
    QTRY_COMPARE(screen()->property("selectedCount").toInt(), count);
    QVERIFY(screen()->property("allSelected").toBool());
    // Press and hold on a selected card deselects it.
    const QString first = devices.firstKey();
    QVERIFY(holdCard(first, count - 1));
    QMetaObject::invokeMethod(screen(), "deselectAll");
    QTRY_VERIFY(!screen()->property("hasSelected").toBool());
    QVERIFY(findIn(tile(first), u"removeButton"_s)->isVisible());

    // The card's remove button removes at once; clicked once, as a second click would ask the
    // server again.
    QVERIFY(m_site->clickWhenStill([&] { return findIn(tile(first), u"removeButton"_s); },
                                   [&] { return !zoneDevices(m_assembly).contains(first); }, 1,
                                   GuiSite::WaitMs));
    QTRY_COMPARE(tileCount(), count - 1);

    // The selection's removal is one request for all of it.
    devices = zoneDevices(m_assembly);
    const QStringList two{devices.keys().value(0), devices.keys().value(1)};
    // The grid closes the gap of the removed card: its cards move meanwhile.
    QVERIFY(openPopupBy(*m_site, [&] { return cardHeader(two[0]); },
                        dialogOf(screen(), "deviceEditDialog")));
    QMetaObject::invokeMethod(dialogOf(screen(), "deviceEditDialog"), "reject");
    QTRY_VERIFY(!isShown(dialogOf(screen(), "deviceEditDialog")));
    QVERIFY(holdCard(two[0], 1));
    QVERIFY(holdCard(two[1], 2));
    QMetaObject::invokeMethod(screen(), "removeSelected");
    QTRY_VERIFY_WITH_TIMEOUT(!zoneDevices(m_assembly).contains(two[0])
                                     && !zoneDevices(m_assembly).contains(two[1]), GuiSite::WaitMs);
    QTRY_COMPARE(screen()->property("selectedCount").toInt(), 0);
}

// A double click on a card's remove button: the first click removes that card and the next
// one takes its place under the resting pointer; the second click lands on it and removes
// nothing. Once the pointer has moved off the spot and come back, a click removes that card.
void tst_DeviceScreensOnSite::removalTakesOnlyTheCardAimedAt()
{
    QString lamps;
    const QStringList order = threeLampsShown(u"Три лампы"_s, 31, &lamps);
    QVERIFY(order.size() == 3);
    const std::optional<QPoint> spot = m_site->stillCentre([&] { return removeButtonOf(order[0]); });
    QVERIFY(spot);
    // The pointer comes to the spot from off the cards, as a person's does: a removal at the
    // spot in a case before (a finger's, whose touches the guard sees as the pointer's), with
    // no move of the mouse seen since, would keep it guarded. Two moves, as the first may go
    // where a case before left the mouse, which the window takes as no move at all.
    QTest::mouseMove(m_window, QPoint(m_window->width() - 2, m_window->height() / 2));
    QVERIFY(m_site->waitForFrame());
    QTest::mouseMove(m_window, QPoint(m_window->width() - 20, m_window->height() / 2 + 20));
    QVERIFY(m_site->waitForFrame());

    // The first click of the double click.
    QElapsedTimer answered;
    answered.start();
    QVERIFY(m_site->clickAt(*spot));
    QTRY_VERIFY_WITH_TIMEOUT(!zoneDevices(lamps).contains(order[0]), GuiSite::WaitMs);
    const qint64 roundTrip = answered.elapsed();
    // The second card has slid to the first one's place, under the pointer.
    QTRY_VERIFY_WITH_TIMEOUT(!tile(order[0]), GuiSite::WaitMs);
    QVERIFY(m_site->stillCentre([&] { return removeButtonOf(order[1]); }) == spot);
    // The second click: the card under it is not the one aimed at. Only a bounded wait,
    // longer than the first removal took, shows that it asks the server nothing.
    QVERIFY(m_site->clickAt(*spot));
    QTest::qWait(int(qMax<qint64>(1000, 3 * roundTrip)));
    QVERIFY(zoneDevices(lamps).contains(order[1]));
    QVERIFY(tile(order[1]));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"zone-removal-double-click"_s).isEmpty());

    // The pointer leaves the spot for the card's header and comes back: it aims anew.
    QQuickItem *header = cardHeader(order[1]);
    QVERIFY(header);
    QTest::mouseMove(m_window, GuiSite::centreOf(header));
    QVERIFY(m_site->waitForFrame());
    QTest::mouseMove(m_window, *spot);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(m_site->clickAt(*spot));
    QTRY_VERIFY_WITH_TIMEOUT(!zoneDevices(lamps).contains(order[1]), GuiSite::WaitMs);
    QVERIFY(zoneDevices(lamps).contains(order[2]));
    QTRY_COMPARE_WITH_TIMEOUT(tileCount(), 1, GuiSite::WaitMs);

    // The pointer leaves the spot for the free space below the cards, on no card, and comes
    // back: it aims anew at the last card, which slid there.
    QVERIFY(m_site->stillCentre([&] { return removeButtonOf(order[2]); }) == spot);
    QQuickItem *grid = findIn(screen(), u"zoneGrid"_s);
    QVERIFY(grid);
    const QPoint below = *spot + QPoint(0, int(tile(order[2])->height()) + 40);
    QVERIFY2(grid->contains(grid->mapFromScene(QPointF(below))), "no free space below the cards");
    QTest::mouseMove(m_window, below);
    QVERIFY(m_site->waitForFrame());
    QTest::mouseMove(m_window, *spot);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(m_site->clickAt(*spot));
    QTRY_VERIFY_WITH_TIMEOUT(!zoneDevices(lamps).contains(order[2]), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tileCount(), 0, GuiSite::WaitMs);
}

// On a touch display a finger rests nowhere, but a double tap lands twice at one spot: the
// second tap at the spot of a removal within the platform's double-click interval falls on the
// card that slid there and removes nothing; a tap elsewhere, or one at the spot once the
// interval has passed, aims anew and removes the card under it. The interval is the platform's
// setting, made long where the second tap must fall within it and short where a tap must come
// after it, which the test measures before it taps.
void tst_DeviceScreensOnSite::removalByTouchAimsAnew()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const int platformInterval = hints->mouseDoubleClickInterval();
    const auto restoreInterval
            = qScopeGuard([&] { hints->setMouseDoubleClickInterval(platformInterval); });
    QString lamps;
    const QStringList order = threeLampsShown(u"Три лампы касанием"_s, 41, &lamps);
    QVERIFY(order.size() == 3);
    const std::optional<QPoint> spot = m_site->stillCentre([&] { return removeButtonOf(order[0]); });
    QVERIFY(spot);
    // The mouse, which a case before may have left on the spot, rests off the cards, and a
    // first tap in the grid's free space below them aims anew: a removal at the spot just
    // before this case would keep it guarded for the double-click interval.
    QTest::mouseMove(m_window, QPoint(m_window->width() - 2, m_window->height() / 2));
    QVERIFY(m_site->waitForFrame());
    QQuickItem *grid = findIn(screen(), u"zoneGrid"_s);
    QVERIFY(grid);
    const QPoint below = *spot + QPoint(0, int(tile(order[0])->height()) + 40);
    QVERIFY2(grid->contains(grid->mapFromScene(QPointF(below))), "no free space below the cards");
    QVERIFY(tapAt(below));

    hints->setMouseDoubleClickInterval(GuiSite::WaitMs);
    QVERIFY(tap(*m_site, removeButtonOf(order[0])));
    QTRY_VERIFY_WITH_TIMEOUT(!zoneDevices(lamps).contains(order[0]), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!tile(order[0]), GuiSite::WaitMs);
    // The second card has slid to the first one's place, under the finger's last spot; the
    // second tap of the double tap lands there and asks nothing of the server (the card's
    // removal signal is the request, given at the tap's release).
    QVERIFY(m_site->stillCentre([&] { return removeButtonOf(order[1]); }) == spot);
    QSignalSpy secondRemoval(cardOf(removeButtonOf(order[1])), SIGNAL(removeClicked()));
    QVERIFY(secondRemoval.isValid());
    QVERIFY(tap(*m_site, removeButtonOf(order[1])));
    QCOMPARE(secondRemoval.count(), 0);
    QVERIFY(zoneDevices(lamps).contains(order[1]));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"zone-removal-double-tap"_s).isEmpty());

    // A tap elsewhere (the grid's free space below the cards), then one at the spot: it aims
    // anew and removes the card there. From here the interval is short.
    QVERIFY(tapAt(below));
    hints->setMouseDoubleClickInterval(200);
    QElapsedTimer sinceRemoval;
    sinceRemoval.start();
    QVERIFY(tap(*m_site, removeButtonOf(order[1])));
    QTRY_VERIFY_WITH_TIMEOUT(!zoneDevices(lamps).contains(order[1]), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!tile(order[1]), GuiSite::WaitMs);

    // The third card under the spot, tapped once the interval has clearly passed: a tap of its
    // own, which removes it.
    QVERIFY(m_site->stillCentre([&] { return removeButtonOf(order[2]); }) == spot);
    QVERIFY(QTest::qWaitFor([&] { return sinceRemoval.elapsed() > 3 * 200; }, GuiSite::WaitMs));
    QSignalSpy thirdRemoval(cardOf(removeButtonOf(order[2])), SIGNAL(removeClicked()));
    QVERIFY(tap(*m_site, removeButtonOf(order[2])));
    QCOMPARE(thirdRemoval.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!zoneDevices(lamps).contains(order[2]), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tileCount(), 0, GuiSite::WaitMs);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"zone-removal-by-touch"_s).isEmpty());
}

void tst_DeviceScreensOnSite::deviceFunctionRuns()
{
    // A DALI lamp, whose type has a function without parameters.
    const QString dali = addRecord(u"router_devices"_s,
                                   deviceEntity(u"DaliRouter.qml"_s, {}, {}, {},
                                                {{u"name"_s, u"DALI"_s},
                                                 {u"networkAddress"_s, u"127.0.0.1:9"_s}}));
    QVERIFY(!dali.isEmpty());
    const QString lamp = addRecord(u"devices"_s, deviceEntity(u"DaliLamp.qml"_s, m_assembly, 7, dali));
    QVERIFY(!lamp.isEmpty());
    showZone(m_assembly);
    QTRY_VERIFY_WITH_TIMEOUT(tile(lamp), GuiSite::WaitMs);
    // The lamp has no bus behind it: the server reports its fault.
    const QAbstractItemModel &devices = m_site->shell().models()->devices;
    const int faultRole = devices.roleNames().key("faultCode");
    const auto faultCode = [&] {
        const int row = GuiSite::waitForRow(devices, devices.roleNames().key("uid"), lamp, 0);
        return row < 0 ? 0 : devices.index(row, 0).data(faultRole).toInt();
    };
    QTRY_VERIFY_WITH_TIMEOUT(faultCode() != 0, GuiSite::WaitMs);
    const qint64 from = QDateTime::currentMSecsSinceEpoch() - 1000;
    QObject *edit = dialogOf(screen(), "deviceEditDialog");
    // The new card takes its place in the grid: clicked once it stands there.
    QVERIFY(openPopupBy(*m_site, [&] { return cardHeader(lamp); }, edit));
    // Its fault line and its live working data show.
    QQuickItem *fault = findIn(content(edit), u"editFaultLine"_s);
    QTRY_VERIFY(fault->isVisible());
    QVERIFY2(QRegularExpression(u"^.+; \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"_s)
                     .match(fault->property("text").toString()).hasMatch(),
             qPrintable(fault->property("text").toString()));
    QQuickItem *power = findIn(content(edit), u"state power"_s);
    QVERIFY(power && power->isVisible());
    QVERIFY(!power->property("text").toString().isEmpty());
    QQuickItem *blink = findIn(content(edit), u"function blink"_s);
    QVERIFY(blink);
    QCOMPARE(blink->property("text").toString(), u"Моргнуть 3 раза"_s);
    m_site->click(blink);
    // The dialog stays open; the server journals the call.
    QVERIFY(isShown(edit));
    const auto journalHasCall = [&] {
        const std::optional<QVariantMap> reply = m_site->api(
                u"GET"_s, u"system_log?from=%1&to=%2"_s.arg(from).arg(QDateTime::currentMSecsSinceEpoch() + 1000));
        return reply && QJsonDocument::fromVariant(*reply).toJson().contains("Выполнение функции устройства");
    };
    QTRY_VERIFY_WITH_TIMEOUT(journalHasCall(), GuiSite::WaitMs);
    QMetaObject::invokeMethod(edit, "reject");
    QTRY_VERIFY(!isShown(edit));
}

void tst_DeviceScreensOnSite::clashNoticeNamesTheDeviceAsRenamed_data()
{
    QTest::addColumn<bool>("inTheClashingSave");
    QTest::addRow("renamed in the save that clashes") << true;
    QTest::addRow("renamed before the save that clashes") << false;
}

// Station B (the raw API client) renames an electric meter (its type titles it by its name
// parameter) while this station types its polling interval in the device form, and changes
// the interval too: the form's title, the notice of the clash, and the one at the save, name
// the meter by its new title, also where the rename came in the very save that clashed.
void tst_DeviceScreensOnSite::clashNoticeNamesTheDeviceAsRenamed()
{
    QFETCH(bool, inTheClashingSave);
    QObject *snackbar = m_window->property("snackbar").value<QObject *>();
    SnackRecorder snacks(snackbar);
    QVERIFY(snacks.valid());
    const int address = inTheClashingSave ? 61 : 62;
    const QString zone = addZone(u"Счётчики %1"_s.arg(address));
    QVERIFY(!zone.isEmpty());
    const QString meter = addRecord(u"devices"_s, deviceEntity(u"ElectricMeter.qml"_s, zone, address, m_demoGateway,
                                                               {{u"name"_s, u"Счётчик A"_s},
                                                                {u"rsAddress"_s, 7},
                                                                {u"pollingInterval"_s, 25000}}));
    QVERIFY(!meter.isEmpty());
    const QVariantMap stored = attributesOf(u"devices"_s, meter);
    QVERIFY(!stored.isEmpty());
    QObject *edit = dialogOf(screen(), "deviceEditDialog");
    const auto closeAtEnd = closedAtEnd(edit);
    // The notices stand over the bottom of the window, where the cases after click: they are
    // let run out, as a person would wait for them.
    QObject *notice = snackbar->findChild<QObject *>(u"snackbarPopup"_s);
    QVERIFY(notice);
    const auto noticesGone = qScopeGuard([notice] {
        if (!QTest::qWaitFor([notice] { return !notice->property("visible").toBool(); }, GuiSite::WaitMs))
            qWarning("the notices did not run out");
    });
    const auto send = [this, meter](const QVariantMap &attributes) {
        const std::optional<QVariantMap> reply = m_site->api(
                u"POST"_s, u"devices"_s,
                QVariantMap{{u"type"_s, u"device"_s}, {u"id"_s, bare(meter)}, {u"attributes"_s, attributes}});
        if (!reply || reply->contains(u"errors"_s)) {
            qWarning().noquote() << "station B's change refused:"
                                 << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "no reply");
            return false;
        }
        return true;
    };
    showZone(zone);
    QTRY_VERIFY_WITH_TIMEOUT(tile(meter), GuiSite::WaitMs);
    QVERIFY(openPopupBy(*m_site, [&] { return cardHeader(meter); }, edit));
    QQuickItem *interval
            = findIn(content(edit), u"parameter pollingInterval"_s)->property("item").value<QQuickItem *>();
    QVERIFY(interval);
    QQuickItem *unit = interval->property("unitField").value<QQuickItem *>();
    if (unit->property("selectedText").toString() != u"Секунды"_s)
        QVERIFY(pickInMenu(*m_site, unit, u"Секунды"_s));
    // Whole seconds, each another than the stored interval: A's, then B's.
    const qlonglong typed = 26000;
    const qlonglong theirs = 27000;
    QVERIFY(typeInto(*m_site, interval->property("valueField").value<QQuickItem *>(),
                     QString::number(typed / 1000)));
    QTRY_COMPARE_WITH_TIMEOUT(interval->property("milliseconds").toLongLong(), typed, GuiSite::WaitMs);
    QCOMPARE(edit->property("title").toString(), u"Счётчик A: %1, адрес на шине 7"_s.arg(address));

    const QString name = u"Счётчик B %1"_s.arg(address);
    // The meter's type titles it "<name>: <address>, адрес на шине <bus address>".
    const QString title = u"%1: %2, адрес на шине 7"_s.arg(name).arg(address);
    QVariantMap attributes = stored;
    QVariantMap data = attributes.value(u"persistent_data"_s).toMap();
    data.insert(u"name"_s, name);
    const QAbstractItemModel &devices = m_site->shell().models()->devices;
    const int titleRole = devices.roleNames().key("prettyString");
    const auto listTitle = [&] {
        const int row = GuiSite::waitForRow(devices, devices.roleNames().key("uid"), meter, 0);
        return row >= 0 ? devices.index(row, 0).data(titleRole).toString() : QString();
    };
    if (!inTheClashingSave) {
        attributes.insert(u"persistent_data"_s, data);
        QVERIFY(send(attributes));
        QTRY_COMPARE_WITH_TIMEOUT(listTitle(), title, GuiSite::WaitMs);
    }
    const qsizetype from = snacks.texts.size();
    data.insert(u"pollingInterval"_s, theirs);
    attributes.insert(u"persistent_data"_s, data);
    QVERIFY(send(attributes));
    const QString clash = u"Устройство «%1»: другая станция изменила то, что вы правите (Интервал опроса). Ваши "
                          "изменения остались; сохранение запишет их вместо изменений другой станции."_s.arg(title);
    QVERIFY2(snacks.waitFor(from, clash), qPrintable(snacks.texts.join(u"\n"_s)));
    QCOMPARE(listTitle(), title);
    // The form's own title names the meter as renamed too.
    QTRY_COMPARE_WITH_TIMEOUT(edit->property("title").toString(), title, GuiSite::WaitMs);
    QVERIFY(pictureOfClashNotice(*m_site, snacks, from, snackbar, m_window,
                                 inTheClashingSave ? u"device form renamed in the clash"_s
                                                   : u"device form renamed before"_s));
    QCOMPARE(interval->property("milliseconds").toLongLong(), typed);

    const qsizetype beforeSave = snacks.texts.size();
    m_site->click(button(edit, "positiveButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!isShown(edit), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(attributesOf(u"devices"_s, meter).value(u"persistent_data"_s).toMap()
                                      .value(u"pollingInterval"_s).toLongLong(),
                              typed, GuiSite::WaitMs);
    // The save put A's interval over B's and kept B's name.
    QCOMPARE(attributesOf(u"devices"_s, meter).value(u"persistent_data"_s).toMap().value(u"name"_s).toString(),
             name);
    QVERIFY2(snacks.waitFor(beforeSave, u"Устройство «%1»: сохранено вместо изменений другой станции "
                                        "(Интервал опроса)"_s.arg(title)),
             qPrintable(snacks.texts.join(u"\n"_s)));
}

void tst_DeviceScreensOnSite::emptyZoneShowsPlaceholder()
{
    const QString empty = addZone(u"Пустой цех"_s);
    QVERIFY(!empty.isEmpty());
    showZone(empty);
    QQuickItem *placeholder = findIn(screen(), u"zonePlaceholder"_s);
    QTRY_COMPARE(screen()->property("zoneName").toString(), u"Пустой цех"_s);
    QTRY_VERIFY(placeholder->isVisible());
    QCOMPARE(placeholder->property("title").toString(), u"Пустая зона"_s);
    QVERIFY(screen()->property("isEmpty").toBool());
    QVERIFY(screen()->property("allSelected").toBool());
    QVERIFY(!screen()->property("hasSelected").toBool());
    // There is room: the zone's name stays above the cover and can still be clicked.
    QVERIFY(placeholder->y() > 0);
    QObject *add = dialogOf(screen(), "deviceAddDialog");
    QVERIFY(openPopupBy(*m_site, [&] { return findIn(placeholder, u"placeholderButton"_s); }, add));
    QCOMPARE(add->property("uid").toString(), empty);
    QMetaObject::invokeMethod(add, "reject");
    QTRY_VERIFY(!isShown(add));
}

void tst_DeviceScreensOnSite::gatewaysTabShowsCards()
{
    // A video server with a password: the card shows the mask, never the value.
    const QString video = addRecord(u"router_devices"_s,
                                    deviceEntity(u"SecurOSRouter.qml"_s, {}, {}, {},
                                                 {{u"name"_s, u"Видео"_s},
                                                  {u"networkAddress"_s, u"127.0.0.1:9"_s},
                                                  {u"login"_s, u"operator"_s},
                                                  {u"password"_s, u"tajna-42"_s}}));
    QVERIFY(!video.isEmpty());
    QQuickItem *tab = gatewaysTab();
    QTRY_VERIFY(findIn(tab, u"gateway "_s + video));
    QQuickItem *card = findIn(tab, u"gateway "_s + video);
    const auto valueOf = [&](const QString &parameter) {
        return findIn(findIn(card, u"parameter "_s + parameter), u"parameterValue"_s)->property("text").toString();
    };
    QTRY_COMPARE(valueOf(u"password"_s), u"******"_s);
    QCOMPARE(valueOf(u"login"_s), u"operator"_s);
    QCOMPARE(valueOf(u"useHttps"_s), u"Нет"_s);
    QCOMPARE(valueOf(u"name"_s), u"Видео"_s);
    // A card is titled by its gateway's name, not by the address a gateway has no use for
    // (the demonstration gateway's is 0).
    QTRY_COMPARE(findIn(findIn(tab, u"gateway "_s + m_demoGateway), u"titleLabel"_s)->property("text").toString(),
                 u"Демо-шлюз цеха"_s);
    // A reply time-out reads in the unit the gateway's form shows it in.
    const QString modbus = addRecord(u"router_devices"_s,
                                     deviceEntity(u"ModbusTCPRouter.qml"_s, {}, {}, {},
                                                  {{u"name"_s, u"Щит"_s},
                                                   {u"networkAddress"_s, u"127.0.0.1:9"_s},
                                                   {u"timeout"_s, 1000}}));
    const QString slow = addRecord(u"router_devices"_s,
                                   deviceEntity(u"ModbusTCPRouter.qml"_s, {}, {}, {},
                                                {{u"name"_s, u"Щит 2"_s},
                                                 {u"networkAddress"_s, u"127.0.0.1:9"_s},
                                                 {u"timeout"_s, 1500}}));
    QVERIFY(!modbus.isEmpty() && !slow.isEmpty());
    const auto modbusValue = [&](const QString &gateway, const QString &parameter) {
        QQuickItem *row = findIn(findIn(tab, u"gateway "_s + gateway), u"parameter "_s + parameter);
        return row ? findIn(row, u"parameterValue"_s)->property("text").toString() : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(modbusValue(modbus, u"timeout"_s), u"1 с"_s, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(modbusValue(slow, u"timeout"_s), u"1500 мс"_s, GuiSite::WaitMs);
    QCOMPARE(findIn(findIn(tab, u"gateway "_s + modbus), u"titleLabel"_s)->property("text").toString(),
             u"Щит (127.0.0.1:9)"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(reveal(findIn(tab, u"gateway "_s + modbus))
                                      || headShown(findIn(tab, u"gateway "_s + modbus)),
                              qPrintable(describePlace(findIn(tab, u"gateway "_s + modbus))),
                              GuiSite::WaitMs);
    QVERIFY(!m_site->screenshot(u"host-devices-settings-modbus"_s).isEmpty());
    for (const QMap<QString, QVariantMap> routers = gateways(); const QString &uid : routers.keys())
        QTRY_VERIFY(findIn(tab, u"gateway "_s + uid));
    // Found anew each time: the gateways' list may rebuild its cards meanwhile.
    // For the picture its head is enough: while the demonstration gateways' faults come and go
    // on a loaded machine, the cards above it never rest long enough to show it whole.
    QTRY_VERIFY2_WITH_TIMEOUT(reveal(findIn(tab, u"gateway "_s + video))
                                      || headShown(findIn(tab, u"gateway "_s + video)),
                              qPrintable(describePlace(findIn(tab, u"gateway "_s + video))),
                              GuiSite::WaitMs);
    QVERIFY(!m_site->screenshot(u"host-devices-settings"_s).isEmpty());
}

void tst_DeviceScreensOnSite::gatewayAddedEditedRemoved()
{
    const QMap<QString, QVariantMap> before = gateways();
    QObject *add = openGatewayAdd();
    QVERIFY(add);
    QQuickItem *form = content(add);
    // Gateways work through no gateway: no picker, no address.
    QVERIFY(!findIn(form, u"radioPicker"_s)->isVisible());
    QVERIFY(pickInMenu(*m_site, findIn(form, u"typePicker"_s), u"Демонстрационный Шлюз"_s));
    QTRY_COMPARE(form->property("model").toMap().value(u"url"_s).toString(), u"DemoRouter.qml"_s);
    QVERIFY(!findIn(form, u"addressField"_s)->isVisible());
    QQuickItem *name = findIn(form, u"parameter name"_s)->property("item").value<QQuickItem *>();
    QVERIFY(typeInto(*m_site, name, u"Второй демо-шлюз"_s));
    m_site->pressKey(Qt::Key_Tab);
    m_site->click(button(add, "positiveButton"));
    QTRY_VERIFY(!isShown(add));

    const QString added = addedDemoGateway(before, u"Второй демо-шлюз"_s);
    QVERIFY(!added.isEmpty());

    // A click on the card edits the gateway.
    QObject *edit = openGatewayEdit(added);
    QVERIFY(edit);
    name = findIn(content(edit), u"parameter name"_s)->property("item").value<QQuickItem *>();
    QCOMPARE(name->property("text").toString(), u"Второй демо-шлюз"_s);
    QVERIFY(typeInto(*m_site, name, u"Демо-шлюз склада"_s));
    m_site->pressKey(Qt::Key_Tab);
    m_site->click(button(edit, "positiveButton"));
    QTRY_VERIFY(!isShown(edit));
    QTRY_COMPARE_WITH_TIMEOUT(gateways().value(added).value(u"persistent_data"_s).toMap()
                                      .value(u"name"_s).toString(), u"Демо-шлюз склада"_s, GuiSite::WaitMs);

    // Its close button removes it at once; clicked once, as a second click would ask the
    // server again.
    QQuickItem *tab = gatewaysTab();
    QVERIFY(revealAndClick([&] { return findIn(findIn(tab, u"gateway "_s + added), u"removeButton"_s); },
                           [&] { return !gateways().contains(added); }, 1, GuiSite::WaitMs));
    QTRY_VERIFY(!findIn(tab, u"gateway "_s + added));
}

void tst_DeviceScreensOnSite::gatewayNetworkAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("parts and port far past") << u"999.1.1.1:99999"_s << false;
    QTest::addRow("port one past the top") << u"10.0.0.7:65536"_s << false;
    QTest::addRow("port 0") << u"10.0.0.7:0"_s << false;
    QTest::addRow("a part one past 255") << u"256.1.1.1"_s << false;
    QTest::addRow("three parts") << u"10.0.7:502"_s << false;
    QTest::addRow("no port after the colon") << u"10.0.0.7:"_s << false;
    QTest::addRow("port at the top") << u"10.0.0.7:65535"_s << true;
    QTest::addRow("host name, port 1") << u"plc-1.local:1"_s << true;
    // The server refuses a Modbus TCP gateway without an address.
    QTest::addRow("cleared") << QString() << false;
    QTest::addRow("blanks only") << u"   "_s << false;
}

// A Modbus TCP gateway's address that the server cannot connect to is marked in the gateway's
// form and its OK waits, where the form once saved it as typed and only the card's
// "Communication error" hinted at it; the server keeps the address it had. One it can use is
// saved.
void tst_DeviceScreensOnSite::gatewayNetworkAddress()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    if (m_modbusGateway.isEmpty()) {
        m_modbusGateway = addRecord(u"router_devices"_s,
                                    deviceEntity(u"ModbusTCPRouter.qml"_s, {}, {}, {},
                                                 {{u"name"_s, u"Щит адреса"_s},
                                                  {u"networkAddress"_s, u"127.0.0.1:9"_s},
                                                  {u"timeout"_s, 1000}}));
    }
    QVERIFY(!m_modbusGateway.isEmpty());
    const QString stored = gateways().value(m_modbusGateway).value(u"persistent_data"_s).toMap()
                                   .value(u"networkAddress"_s).toString();
    QObject *edit = openGatewayEdit(m_modbusGateway);
    QVERIFY(edit);
    QQuickItem *field = findIn(content(edit), u"parameter networkAddress"_s)
                                ->property("item").value<QQuickItem *>();
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), stored);
    QVERIFY(!field->property("hasError").toBool());
    QVERIFY(typeInto(*m_site, field, typed));
    m_site->pressKey(Qt::Key_Tab);
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(field->property("text").toString(), typed);
    QCOMPARE(field->property("hasError").toBool(), !accepted);
    QQuickItem *ok = button(edit, "positiveButton");
    QCOMPARE(ok->isEnabled(), accepted);
    if (accepted) {
        m_site->click(ok);
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(edit), GuiSite::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(gateways().value(m_modbusGateway).value(u"persistent_data"_s)
                                          .toMap().value(u"networkAddress"_s).toString(),
                                  typed, GuiSite::WaitMs);
        return;
    }
    QCOMPARE(field->property("errorText").toString(),
             typed.trimmed().isEmpty()
                     ? u"Укажите сетевой адрес, к которому подключается шлюз"_s
                     : u"IPv4-адрес или имя узла, после двоеточия может идти порт от 1 до 65535"_s);
    QVERIFY(m_site->click(ok));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(isShown(edit));
    if (typed == u"999.1.1.1:99999"_s || typed.isEmpty()) {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(typed.isEmpty() ? u"gateway-edit-address-cleared"_s
                                                    : u"gateway-edit-unfit-address"_s).isEmpty());
    }
    QVERIFY(m_site->click(button(edit, "negativeButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!isShown(edit), GuiSite::WaitMs);
    // Only a bounded wait shows that nothing is sent late.
    QTest::qWait(300);
    QCOMPARE(gateways().value(m_modbusGateway).value(u"persistent_data"_s).toMap()
                     .value(u"networkAddress"_s).toString(),
             stored);
}

void tst_DeviceScreensOnSite::gatewayAddedOnlyWithItsConnection_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("url");
    // The parameter the kind cannot connect without; none when it needs none.
    QTest::addColumn<QString>("parameter");

    QTest::addRow("RS-485 TCP") << u"RS485 Шлюз (TCP/IP)"_s << u"RS485TCPRouter.qml"_s
                                << u"networkAddress"_s;
    QTest::addRow("DALI") << u"DALI Шлюз"_s << u"DaliRouter.qml"_s << u"networkAddress"_s;
    QTest::addRow("SecurOS") << u"SecurOS REST Шлюз"_s << u"SecurOSRouter.qml"_s
                             << u"networkAddress"_s;
    QTest::addRow("Modbus RTU") << u"Modbus RTU Шлюз (Serial/USB)"_s << u"ModbusRTURouter.qml"_s
                                << u"port"_s;
    QTest::addRow("RS485 serial") << u"RS485 Шлюз (Serial/USB)"_s << u"RS485Router.qml"_s
                                  << u"port"_s;
    // The modem is searched for on every free port when none is chosen.
    QTest::addRow("LoRa") << u"LoRa Шлюз (Serial/USB)"_s << u"SerialLoRaRouter.qml"_s << QString();
}

// A gateway that could never connect is not offered to the server: the add dialog marks the
// empty address (or port) its kind needs and keeps "Добавить" off, as the address is typed,
// cleared or left blank, and a click on it sends nothing. A kind that needs none is not held
// back.
void tst_DeviceScreensOnSite::gatewayAddedOnlyWithItsConnection()
{
    QFETCH(QString, kind);
    QFETCH(QString, url);
    QFETCH(QString, parameter);

    const QMap<QString, QVariantMap> before = gateways();
    QObject *add = openGatewayAdd();
    QVERIFY(add);
    QQuickItem *form = content(add);
    QVERIFY(pickInMenu(*m_site, findIn(form, u"typePicker"_s), kind));
    QTRY_COMPARE_WITH_TIMEOUT(form->property("model").toMap().value(u"url"_s).toString(), url,
                              GuiSite::WaitMs);
    QQuickItem *name = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((name = findIn(form, u"parameter name"_s)->property("item")
                                             .value<QQuickItem *>()), GuiSite::WaitMs);
    QVERIFY(typeInto(*m_site, name, u"Шлюз без адреса"_s));
    QVERIFY(m_site->pressKey(Qt::Key_Tab));
    QQuickItem *ok = button(add, "positiveButton");
    const auto refusedAsShown = [&](QQuickItem *field, const QString &picture) {
        QVERIFY(m_site->waitForFrame());
        QVERIFY(field->property("hasError").toBool());
        QCOMPARE(field->property("errorText").toString(),
                 parameter == u"port"_s ? u"Выберите порт, через который работает шлюз"_s
                                        : u"Укажите сетевой адрес, к которому подключается шлюз"_s);
        QVERIFY(!ok->isEnabled());
        if (!picture.isEmpty()) {
            QVERIFY(waitForStillPicture(*m_site));
            QVERIFY(!m_site->screenshot(picture).isEmpty());
        }
        QVERIFY(m_site->click(ok));
        QVERIFY(m_site->waitForFrame());
        QVERIFY(isShown(add));
    };

    if (parameter.isEmpty()) {
        QQuickItem *port = findIn(form, u"parameter port"_s)->property("item").value<QQuickItem *>();
        QVERIFY(port);
        QCOMPARE(port->property("selectedPort").toString(), QString());
        QVERIFY(!port->property("hasError").toBool());
        QVERIFY(ok->isEnabled());
    } else if (parameter == u"port"_s) {
        QQuickItem *port = findIn(form, u"parameter port"_s)->property("item").value<QQuickItem *>();
        QVERIFY(port);
        // The keyboard came to the menu, which opens its list on focus: Escape closes it.
        QObject *list = port->property("popup").value<QObject *>();
        if (list->property("visible").toBool()) {
            QVERIFY(m_site->pressKey(Qt::Key_Escape));
            QTRY_VERIFY_WITH_TIMEOUT(!list->property("visible").toBool(), GuiSite::WaitMs);
        }
        QCOMPARE(port->property("selectedPort").toString(), QString());
        refusedAsShown(port, url == u"ModbusRTURouter.qml"_s ? u"gateway-add-port-missing"_s
                                                            : QString());
        if (QTest::currentTestFailed())
            return;
        // A port of the server chosen and left again, where the server has one.
        const QStringList ports = m_site->shell().models()->radioDevices.getAvailableComPorts();
        if (!ports.isEmpty()) {
            QVERIFY(pickInMenu(*m_site, port, ports.first()));
            QTRY_COMPARE_WITH_TIMEOUT(port->property("selectedPort").toString(), ports.first(),
                                      GuiSite::WaitMs);
            QVERIFY(m_site->waitForFrame());
            QVERIFY(!port->property("hasError").toBool());
            QVERIFY(ok->isEnabled());
            QVERIFY(pickInMenu(*m_site, port, u"Не выбран"_s));
            refusedAsShown(port, QString());
            if (QTest::currentTestFailed())
                return;
        }
    } else {
        QQuickItem *address = findIn(form, u"parameter networkAddress"_s)->property("item")
                                      .value<QQuickItem *>();
        QVERIFY(address);
        QVERIFY(typeInto(*m_site, address, QString()));
        refusedAsShown(address, QString());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(typeInto(*m_site, address, u"192.0.2.1"_s));
        QVERIFY(m_site->waitForFrame());
        QVERIFY(!address->property("hasError").toBool());
        QVERIFY(ok->isEnabled());
        QVERIFY(typeInto(*m_site, address, u"  "_s));
        refusedAsShown(address, QString());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(typeInto(*m_site, address, QString()));
        refusedAsShown(address, url == u"RS485TCPRouter.qml"_s ? u"gateway-add-address-missing"_s
                                                              : QString());
        if (QTest::currentTestFailed())
            return;
        // Nor does Enter in the field send it.
        QVERIFY(m_site->click(address));
        QVERIFY(m_site->pressKey(Qt::Key_Return));
        QVERIFY(m_site->waitForFrame());
        QVERIFY(isShown(add));
    }
    QVERIFY(m_site->click(button(add, "negativeButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!isShown(add), GuiSite::WaitMs);
    // Only a bounded wait shows that nothing is sent late.
    QTest::qWait(300);
    QCOMPARE(gateways().keys(), before.keys());
}

// Enter in the add dialog's field adds the gateway as "Добавить" does.
void tst_DeviceScreensOnSite::gatewayAddedByEnter()
{
    const QMap<QString, QVariantMap> before = gateways();
    QObject *add = openGatewayAdd();
    QVERIFY(add);
    QQuickItem *form = content(add);
    QVERIFY(pickInMenu(*m_site, findIn(form, u"typePicker"_s), u"Демонстрационный Шлюз"_s));
    QTRY_COMPARE(form->property("model").toMap().value(u"url"_s).toString(), u"DemoRouter.qml"_s);
    QQuickItem *name = findIn(form, u"parameter name"_s)->property("item").value<QQuickItem *>();
    QVERIFY(typeInto(*m_site, name, u"Шлюз по Enter"_s));
    QVERIFY(button(add, "positiveButton")->isEnabled());
    // The cards below change as the demonstration gateways' faults come and go: one frame.
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"host-devices-gateway-add-by-enter"_s).isEmpty());
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY(!isShown(add));

    const QString added = addedDemoGateway(before, u"Шлюз по Enter"_s);
    QVERIFY(!added.isEmpty());
    QQuickItem *tab = gatewaysTab();
    QTRY_VERIFY(findIn(tab, u"gateway "_s + added));
    QVERIFY(revealAndClick([&] { return findIn(findIn(tab, u"gateway "_s + added), u"removeButton"_s); },
                           [&] { return !gateways().contains(added); }, 1, GuiSite::WaitMs));
}

// The add-gateway dialog's interval by keys: Tab into its unit field opens the list, as the
// field does on any focus; Escape closes the list and leaves the dialog open, and with the list
// closed Escape cancels the dialog (nothing reaches the server) and Enter confirms it (the
// gateway is added with the interval the field shows).
void tst_DeviceScreensOnSite::gatewayIntervalByKeys()
{
    const QMap<QString, QVariantMap> before = gateways();
    for (const bool confirm : {false, true}) {
        QObject *add = openGatewayAdd();
        QVERIFY(add);
        QQuickItem *form = content(add);
        QVERIFY(pickInMenu(*m_site, findIn(form, u"typePicker"_s), u"Modbus TCP Шлюз"_s));
        QQuickItem *interval = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((interval = findIn(form, u"parameter timeout"_s)->property("item")
                                                     .value<QQuickItem *>()), GuiSite::WaitMs);
        QQuickItem *unit = interval->property("unitField").value<QQuickItem *>();
        QObject *list = unit->property("popup").value<QObject *>();
        QQuickItem *name = findIn(form, u"parameter name"_s)->property("item").value<QQuickItem *>();
        QQuickItem *address = findIn(form, u"parameter networkAddress"_s)->property("item").value<QQuickItem *>();
        // The type's default, a second, as 1000 milliseconds or as one second.
        QTRY_COMPARE_WITH_TIMEOUT(interval->property("milliseconds").toLongLong(), 1000LL, GuiSite::WaitMs);
        QVERIFY(typeInto(*m_site, name, u"Щит по клавишам"_s));
        QVERIFY(tabTo(*m_site, address));
        QVERIFY(m_site->pressKey(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(m_site->typeText(u"127.0.0.1:9"_s));
        QVERIFY(tabTo(*m_site, unit));
        QTRY_VERIFY_WITH_TIMEOUT(list->property("opened").toBool(), GuiSite::WaitMs);
        if (!confirm) {
            QVERIFY(waitForStillPicture(*m_site));
            QVERIFY(!m_site->screenshot(u"gateway-add-unit-list-by-tab"_s).isEmpty());
        }
        // Up or Down on the open list chooses the other of the two units that hold the second
        // whole.
        const bool inMilliseconds = unit->property("selectedText").toString() == u"Миллисекунды"_s;
        const QString other = inMilliseconds ? u"Секунды"_s : u"Миллисекунды"_s;
        QVERIFY(m_site->pressKey(inMilliseconds ? Qt::Key_Down : Qt::Key_Up));
        QTRY_COMPARE_WITH_TIMEOUT(unit->property("selectedText").toString(), other, GuiSite::WaitMs);
        QVERIFY(m_site->pressKey(Qt::Key_Escape));
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("visible").toBool(), GuiSite::WaitMs);
        QVERIFY(m_site->waitForFrame());
        QVERIFY(isOpen(add));
        QVERIFY(unit->hasActiveFocus());
        QCOMPARE(unit->property("selectedText").toString(), other);
        QCOMPARE(interval->property("milliseconds").toLongLong(), 1000LL);
        QVERIFY(button(add, "positiveButton")->isEnabled());
        QVERIFY(m_site->pressKey(confirm ? Qt::Key_Return : Qt::Key_Escape));
        QTRY_VERIFY2_WITH_TIMEOUT(!isShown(add), confirm ? "Enter did not confirm" : "Escape did not cancel",
                                  GuiSite::WaitMs);
        if (!confirm) {
            // Only a bounded wait shows that nothing is sent late.
            QTest::qWait(300);
            QCOMPARE(gateways().keys(), before.keys());
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(gateways().size(), before.size() + 1, GuiSite::WaitMs);
    QString added;
    for (const QString &uid : gateways().keys()) {
        if (!before.contains(uid))
            added = uid;
    }
    const QVariantMap attributes = gateways().value(added);
    QCOMPARE(attributes.value(u"url"_s).toString(), u"ModbusTCPRouter.qml"_s);
    const QVariantMap data = attributes.value(u"persistent_data"_s).toMap();
    QCOMPARE(data.value(u"name"_s).toString(), u"Щит по клавишам"_s);
    QCOMPARE(data.value(u"networkAddress"_s).toString(), u"127.0.0.1:9"_s);
    QCOMPARE(data.value(u"timeout"_s).toLongLong(), 1000LL);
    QVERIFY(m_site->api(u"DELETE"_s, u"router_devices/"_s + bare(added)));
}

// The add-gateway dialog's type list by keys alone: Tab into the type field opens the list
// with the keyboard in it, Up and Down walk its rows (the current one marked and kept in the
// list's view, the walk stopping at either end), Enter takes the row; the name typed and
// Enter add the gateway of that type, which the server then holds.
void tst_DeviceScreensOnSite::gatewayTypeListWalkedByKeys()
{
    const QMap<QString, QVariantMap> before = gateways();
    QObject *add = openGatewayAdd();
    QVERIFY(add);
    QQuickItem *form = content(add);
    QQuickItem *picker = findIn(form, u"typePicker"_s);
    QVERIFY(picker);
    auto *list = picker->property("list").value<QQuickItem *>();
    QObject *popup = picker->property("popup").value<QObject *>();
    // The field hands the keyboard on to its list as it opens: Tab until the list is open.
    for (int i = 0; i < 20 && !popup->property("visible").toBool(); ++i)
        QVERIFY(m_site->pressKey(Qt::Key_Tab));
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("activeFocus").toBool(), GuiSite::WaitMs);
    const int rows = list->property("count").toInt();
    QVERIFY2(rows >= 3, "too few gateway types to walk");

    const auto currentRow = [list] { return list->property("currentItem").value<QQuickItem *>(); };
    const auto currentText = [&] { return currentRow() ? currentRow()->property("text").toString() : QString(); };
    // The current row whole in the list's view, with its ring shown; a description when not.
    const auto notShown = [&]() -> QString {
        QQuickItem *row = currentRow();
        if (!row)
            return u"no current row"_s;
        const QRectF place = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
        if (place.top() < -0.5 || place.bottom() > list->height() + 0.5)
            return u"row %1 at %2..%3 of %4"_s.arg(currentText()).arg(place.top()).arg(place.bottom())
                    .arg(list->height());
        QQuickItem *ring = nullptr;
        for (QQuickItem *child : row->childItems()) {
            if (child->objectName() == u"listKeyboardRing"_s)
                ring = child;
        }
        return ring && ring->isVisible() ? QString() : u"row %1 has no ring shown"_s.arg(currentText());
    };
    // Up to the first row, then one more Up, which stays there.
    for (int i = 0; i <= rows; ++i)
        QVERIFY(m_site->pressKey(Qt::Key_Up));
    QTRY_COMPARE_WITH_TIMEOUT(list->property("currentIndex").toInt(), 0, GuiSite::WaitMs);
    QVERIFY2(notShown().isEmpty(), qPrintable(notShown()));
    // Down through every row to the last, and once past it.
    QStringList walked{currentText()};
    for (int i = 1; i <= rows; ++i) {
        QVERIFY(m_site->pressKey(Qt::Key_Down));
        QTRY_COMPARE_WITH_TIMEOUT(list->property("currentIndex").toInt(), std::min(i, rows - 1), GuiSite::WaitMs);
        QString where;
        QVERIFY2(QTest::qWaitFor([&] { where = notShown(); return where.isEmpty(); }, GuiSite::WaitMs),
                 qPrintable(where));
        if (i < rows)
            walked << currentText();
    }
    QVERIFY2(walked.contains(u"Демонстрационный Шлюз"_s), qPrintable(walked.join(u", "_s)));
    // Back up to the demonstration gateway, shown with its mark, and taken by Enter.
    const int demo = int(walked.indexOf(u"Демонстрационный Шлюз"_s));
    for (int i = rows - 1; i > demo; --i)
        QVERIFY(m_site->pressKey(Qt::Key_Up));
    QTRY_COMPARE_WITH_TIMEOUT(currentText(), u"Демонстрационный Шлюз"_s, GuiSite::WaitMs);
    QVERIFY2(notShown().isEmpty(), qPrintable(notShown()));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"gateway-type-list-by-keys"_s).isEmpty());
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE(form->property("model").toMap().value(u"url"_s).toString(), u"DemoRouter.qml"_s);
    QVERIFY(isOpen(add));

    QQuickItem *name = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((name = findIn(form, u"parameter name"_s)->property("item").value<QQuickItem *>()),
                             GuiSite::WaitMs);
    QVERIFY(tabTo(*m_site, name, 20));
    QVERIFY(m_site->pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(m_site->typeText(u"Шлюз с клавиатуры"_s));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(!isShown(add), GuiSite::WaitMs);
    const QString added = addedDemoGateway(before, u"Шлюз с клавиатуры"_s);
    QVERIFY(!added.isEmpty());
    QVERIFY(m_site->api(u"DELETE"_s, u"router_devices/"_s + bare(added)));
}

// The edit dialog of an RS-485 TCP gateway while another station saves it twice, the second
// time its parity, with the parity menu open: each save republishes the gateway's record, and
// the form once made the editors of the fields it took in anew, under the operator's hands, so
// that the pick in the open menu used a freed item. The form keeps its editors and shows the
// other station's values, the pick is taken, and OK changes only what was picked here.
void tst_DeviceScreensOnSite::gatewayEditKeepsFieldsThroughReports()
{
    const QString gateway = addRecord(u"router_devices"_s,
                                      deviceEntity(u"RS485TCPRouter.qml"_s, {}, {}, {},
                                                   {{u"name"_s, u"Шина склада"_s},
                                                    {u"networkAddress"_s, u"127.0.0.1:9"_s},
                                                    {u"speed"_s, 19200}}));
    QVERIFY(!gateway.isEmpty());
    const auto removeGateway = qScopeGuard([&] { m_site->api(u"DELETE"_s, u"router_devices/"_s + bare(gateway)); });
    QTRY_VERIFY_WITH_TIMEOUT(!gateways().value(gateway).isEmpty(), GuiSite::WaitMs);
    // Another station stores these values into the gateway's record.
    const auto storeElsewhere = [&](const QVariantMap &values) {
        QVariantMap attributes = gateways().value(gateway);
        QVariantMap data = attributes.value(u"persistent_data"_s).toMap();
        for (const auto &[key, value] : values.asKeyValueRange())
            data.insert(key, value);
        attributes.insert(u"persistent_data"_s, data);
        const QVariantMap entity{{u"type"_s, u"device"_s}, {u"id"_s, bare(gateway)}, {u"attributes"_s, attributes}};
        const std::optional<QVariantMap> reply
                = m_site->api(u"POST"_s, u"router_devices"_s, QJsonDocument::fromVariant(entity).toVariant());
        return reply && !reply->contains(u"errors"_s);
    };

    QObject *edit = openGatewayEdit(gateway);
    QVERIFY(edit);
    const auto closing = closedAtEnd(edit);
    // The editor of a parameter and the item it shows now.
    const auto editorOf = [&](const QString &parameter) -> QPair<QPointer<QQuickItem>, QPointer<QQuickItem>> {
        QQuickItem *loader = content(edit) ? findIn(content(edit), u"parameter "_s + parameter) : nullptr;
        return {loader, loader ? loader->property("item").value<QQuickItem *>() : nullptr};
    };
    const auto parity = editorOf(u"parity"_s);
    const auto speed = editorOf(u"speed"_s);
    const auto name = editorOf(u"name"_s);
    QVERIFY(parity.second && speed.second && name.second);
    const auto keeps = [&](const QPair<QPointer<QQuickItem>, QPointer<QQuickItem>> &editor) {
        return editor.first && editor.second
               && editor.first->property("item").value<QQuickItem *>() == editor.second.data();
    };

    // The first save: another field.
    QVERIFY(storeElsewhere({{u"speed"_s, 38400}}));
    QTRY_COMPARE_WITH_TIMEOUT(speed.second ? speed.second->property("value").toInt() : 0, 38400,
                              GuiSite::WaitMs);
    QVERIFY2(keeps(speed), "the speed field was made anew by the other station's save");
    QObject *list = parity.second->property("popup").value<QObject *>();
    QVERIFY(openPopupBy(*m_site, [&] { return parity.second.data(); }, list));
    // The second save, its parity among the rest, with the menu open.
    QVERIFY(storeElsewhere({{u"parity"_s, 4}, {u"replyWaitTime"_s, 70}}));
    QTRY_COMPARE_WITH_TIMEOUT(parity.second ? parity.second->property("selectedIndex").toInt() : -1, 4,
                              GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY2(keeps(parity) && list->property("visible").toBool(),
             "the parity menu was made anew by the other station's save");
    QVERIFY2(keeps(name), "the name field was made anew by the other station's save");
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"gateway-edit-menu-open-through-saves"_s).isEmpty());
    // The pick in the menu that stayed open.
    QQuickItem *rows = parity.second->property("list").value<QQuickItem *>();
    QQuickItem *row = nullptr;
    QVERIFY(QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 1)));
    QVERIFY(row);
    QCOMPARE(row->property("text").toString(), u"При четности"_s);
    QVERIFY(m_site->click(row));
    QTRY_VERIFY_WITH_TIMEOUT(!list->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(parity.second->property("selectedIndex").toInt(), 1, GuiSite::WaitMs);
    const QVariantMap attributes = gateways().value(gateway);
    const QVariantMap before = attributes.value(u"persistent_data"_s).toMap();
    QVERIFY(m_site->click(button(edit, "positiveButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!isShown(edit), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(gateways().value(gateway).value(u"persistent_data"_s).toMap()
                                      .value(u"parity"_s).toInt(), 1, GuiSite::WaitMs);
    const QVariantMap now = gateways().value(gateway);
    QVariantMap expected = before;
    expected.insert(u"parity"_s, 1);
    QCOMPARE(now.value(u"persistent_data"_s).toMap(), expected);
    QCOMPARE(expected.value(u"speed"_s).toInt(), 38400);
    QCOMPARE(expected.value(u"replyWaitTime"_s).toInt(), 70);
    QCOMPARE(now.value(u"radio_uid"_s), attributes.value(u"radio_uid"_s));
}

// A serial gateway stored with a port that this server does not list: its edit dialog shows
// that port, marked as not present, once the server's ports have come, where it once showed
// the first port the server listed in that row; and a save of another field keeps it.
void tst_DeviceScreensOnSite::gatewayEditShowsStoredPort()
{
    const QString stored = u"/dev/ttyS9"_s;
    const QString gateway = addRecord(u"router_devices"_s,
                                      deviceEntity(u"RS485Router.qml"_s, {}, {}, {},
                                                   {{u"name"_s, u"Шина щита"_s}, {u"port"_s, stored}}));
    QVERIFY(!gateway.isEmpty());
    const auto removeGateway = qScopeGuard([&] { m_site->api(u"DELETE"_s, u"router_devices/"_s + bare(gateway)); });
    QTRY_VERIFY_WITH_TIMEOUT(!gateways().value(gateway).isEmpty(), GuiSite::WaitMs);

    QObject *edit = openGatewayEdit(gateway);
    QVERIFY(edit);
    const auto closing = closedAtEnd(edit);
    QQuickItem *portLoader = findIn(content(edit), u"parameter port"_s);
    QVERIFY(portLoader);
    QQuickItem *port = portLoader->property("item").value<QQuickItem *>();
    QVERIFY(port);
    // The server's ports, once they have come: the menu lists them, no port and the stored one.
    const RadioDevicesListModel &radios = m_site->shell().models()->radioDevices;
    QVERIFY(QTest::qWaitFor([&] { return !radios.getAvailableComPorts().isEmpty(); }, GuiSite::WaitMs));
    const QStringList ports = radios.getAvailableComPorts();
    QVERIFY(!ports.contains(stored));
    QTRY_COMPARE_WITH_TIMEOUT(port->property("count").toInt(), int(ports.size()) + 2, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(port->property("selectedPort").toString(), stored);
    QCOMPARE(port->property("selectedText").toString(), u"/dev/ttyS9 (нет на сервере)"_s);
    QVERIFY(!port->property("hasError").toBool());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"gateway-edit-stored-port-absent"_s).isEmpty());

    QQuickItem *nameLoader = findIn(content(edit), u"parameter name"_s);
    QVERIFY(nameLoader);
    QVERIFY(typeInto(*m_site, nameLoader->property("item").value<QQuickItem *>(), u"Шина щита 2"_s));
    QVERIFY(m_site->click(button(edit, "positiveButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!isShown(edit), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(gateways().value(gateway).value(u"persistent_data"_s).toMap()
                                      .value(u"name"_s).toString(), u"Шина щита 2"_s, GuiSite::WaitMs);
    QCOMPARE(gateways().value(gateway).value(u"persistent_data"_s).toMap().value(u"port"_s).toString(),
             stored);
}

void tst_DeviceScreensOnSite::refusedSaveKeepsTheForm_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("zoneName");
    QTest::addRow("zone name") << u"Zones"_s << u"Склад отказа"_s;
    QTest::addRow("device") << u"Devices"_s << u"Щитовая отказа"_s;
    QTest::addRow("gateway") << u"HostDevices"_s << u"Котельная отказа"_s;
}

// The server's store refuses every change of the form's table, as a full disk would: OK leaves
// the form open with the typed name and the server's reason, and the server keeps the name.
// Once the store takes writes again, OK saves the same edit and closes the form.
void tst_DeviceScreensOnSite::refusedSaveKeepsTheForm()
{
    QFETCH(QString, table);
    QFETCH(QString, zoneName);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString zone = addZone(zoneName);
    QVERIFY(!zone.isEmpty());
    const auto removeZone = qScopeGuard([&] { m_site->api(u"DELETE"_s, u"zones/"_s + bare(zone)); });
    QString record;
    QString resource;
    if (tag == u"device"_s) {
        resource = u"devices"_s;
        record = addRecord(resource, deviceEntity(u"ElectricMeter.qml"_s, zone, 63, m_demoGateway,
                                                  {{u"name"_s, u"Счётчик"_s}, {u"rsAddress"_s, 7}}));
    } else if (tag == u"gateway"_s) {
        resource = u"router_devices"_s;
        record = addRecord(resource, deviceEntity(u"RS485TCPRouter.qml"_s, {}, {}, {},
                                                  {{u"name"_s, u"Шина"_s},
                                                   {u"networkAddress"_s, u"127.0.0.1:9"_s}}));
    }
    QVERIFY(resource.isEmpty() || !record.isEmpty());
    const auto removeRecord = qScopeGuard([&] {
        if (!record.isEmpty())
            m_site->api(u"DELETE"_s, resource + u"/"_s + bare(record));
    });
    // The name the server holds now.
    const auto storedName = [&] {
        if (resource.isEmpty())
            return attributesOf(u"zones"_s, zone).value(u"name"_s).toString();
        return attributesOf(resource, record).value(u"persistent_data"_s).toMap().value(u"name"_s).toString();
    };
    const QString stored = storedName();
    QVERIFY(!stored.isEmpty());

    QObject *edit = nullptr;
    if (tag == u"zone name"_s) {
        showZone(zone);
        edit = dialogOf(screen(), "zoneNameDialog");
        QVERIFY(openPopupBy(*m_site, [this] { return findIn(screen(), u"zoneNameHeader"_s); }, edit));
    } else if (tag == u"device"_s) {
        showZone(zone);
        QTRY_VERIFY_WITH_TIMEOUT(tile(record), GuiSite::WaitMs);
        edit = dialogOf(screen(), "deviceEditDialog");
        QVERIFY(openPopupBy(*m_site, [&] { return cardHeader(record); }, edit));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!gateways().value(record).isEmpty(), GuiSite::WaitMs);
        TARVIK_STEP(edit = openGatewayEdit(record));
    }
    QVERIFY(edit);
    const auto closing = closedAtEnd(edit);
    QQuickItem *field = content(edit);
    if (!resource.isEmpty()) {
        QQuickItem *loader = findIn(field, u"parameter name"_s);
        field = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), stored);
    const QString typed = stored + u" Б"_s;

    RefusedChanges refused(*m_site, table);
    QVERIFY(refused.active());

    QVERIFY(typeInto(*m_site, field, typed));
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), typed, GuiSite::WaitMs);
    QVERIFY(m_site->click(button(edit, "positiveButton")));
    TARVIK_STEP(refusalReportedOf(*m_site, edit));
    QCOMPARE(field->property("text").toString(), typed);
    QCOMPARE(storedName(), stored);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"refused-"_s + QString(tag).replace(u' ', u'-')).isEmpty());

    QVERIFY(refused.lift());
    QVERIFY(m_site->click(button(edit, "positiveButton")));
    QVERIFY(QTest::qWaitFor([edit] { return !isShown(edit); }, GuiSite::WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return storedName() == typed; }, GuiSite::WaitMs));
}

// The server's store refuses every new device: "Добавить" leaves the add form open with the
// typed addresses and the server's reason, and the zone gets no device. Once the store takes
// devices again, the same form adds them and closes.
void tst_DeviceScreensOnSite::refusedAdditionKeepsTheForm()
{
    const QString zone = m_assembly;
    const ZoneAdditions additions{this, zone};
    const auto added = [&] { return additions.added().keys(); };
    QObject *dialog = dialogOf(screen(), "deviceAddDialog");
    const auto closing = closedAtEnd(dialog);
    QQuickItem *form = openLampAddForm(zone, dialog);
    QVERIFY(form);
    QQuickItem *address = findIn(form, u"addressField"_s);
    QVERIFY(address);
    const QString typed = u"31-32"_s;

    RefusedChanges refused(*m_site, u"Devices"_s, u"backend/storage.sqlite"_s, RefusedChanges::Additions);
    QVERIFY(refused.active());
    QVERIFY(typeInto(*m_site, address, typed));
    QVERIFY(QTest::qWaitFor([&] { return button(dialog, "positiveButton")->isEnabled(); }, GuiSite::WaitMs));
    QVERIFY(m_site->click(button(dialog, "positiveButton")));
    TARVIK_STEP(refusalReportedOf(*m_site, dialog));
    QCOMPARE(content(dialog), form);
    QCOMPARE(address->property("text").toString(), typed);
    QVERIFY(added().isEmpty());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"refused-device-addition"_s).isEmpty());

    QVERIFY(refused.lift());
    QVERIFY(m_site->click(button(dialog, "positiveButton")));
    QVERIFY(QTest::qWaitFor([dialog] { return !isShown(dialog); }, GuiSite::WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return added().size() == 2; }, GuiSite::WaitMs));
}

// A batch the server takes in part (its store refuses one of the addresses): the add form
// stays open with the typed addresses and says how many the server took; "Добавить" again
// adds only the one it did not take, and the zone holds each address once.
void tst_DeviceScreensOnSite::partlyTakenAdditionSendsOnlyTheRest()
{
    const QString zone = m_assembly;
    const ZoneAdditions additions{this, zone};
    // The addresses of the lamps added by the case, in order.
    const auto addedAddresses = [&] {
        QList<int> addresses;
        for (const QVariantMap &attributes : additions.added())
            addresses << attributes.value(u"address"_s).toMap().value(u"value"_s).toInt();
        std::sort(addresses.begin(), addresses.end());
        return addresses;
    };
    QObject *dialog = dialogOf(screen(), "deviceAddDialog");
    const auto closing = closedAtEnd(dialog);
    QQuickItem *form = openLampAddForm(zone, dialog);
    QVERIFY(form);
    QQuickItem *address = findIn(form, u"addressField"_s);
    QVERIFY(address);
    const QString typed = u"61-63"_s;

    // The store takes two of the three lamps: the one at 63 it refuses.
    RefusedChanges refused(*m_site, u"Devices"_s, u"backend/storage.sqlite"_s, RefusedChanges::Additions,
                           u"CAST(NEW.address AS TEXT) LIKE '%:63}'"_s);
    QVERIFY(refused.active());
    QVERIFY(typeInto(*m_site, address, typed));
    QVERIFY(QTest::qWaitFor([&] { return button(dialog, "positiveButton")->isEnabled(); }, GuiSite::WaitMs));
    QVERIFY(m_site->click(button(dialog, "positiveButton")));
    const QString refusal = refusalOf(dialog);
    QVERIFY(!refusal.isEmpty());
    QVERIFY(closeCentralReport(*m_site));
    QCOMPARE(content(dialog), form);
    QCOMPARE(address->property("text").toString(), typed);
    QTRY_COMPARE_WITH_TIMEOUT(addedAddresses(), (QList<int>{61, 62}), GuiSite::WaitMs);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"device-addition-taken-in-part"_s).isEmpty());

    QVERIFY(refused.lift());
    QVERIFY(m_site->click(button(dialog, "positiveButton")));
    QVERIFY(QTest::qWaitFor([dialog] { return !isShown(dialog); }, GuiSite::WaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(addedAddresses(), (QList<int>{61, 62, 63}), GuiSite::WaitMs);
    // The form had said how many of them the server took.
    QVERIFY2(refusal.contains(u"Сервер добавил 2 из 3 устройств"_s), qPrintable(refusal));
}

TARVIK_GUI_TEST_MAIN(tst_DeviceScreensOnSite)

#include "tst_devicescreensonsite.moc"
