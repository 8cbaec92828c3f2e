// The device cards in a window of the client on the demonstration site: each zone's devices
// as the cards of their kinds, clicks and removal requests leaving the cards for the host,
// and a fault raised at the server (the site's gateway removed) reaching every card.
#include "apitestsupport.h"
#include "guisite.h"

#include "app/client/clientmodels.h"

#include <QJSValue>
#include <QJsonDocument>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// The card each device type of the demonstration site loads.
const QHash<QString, QString> cardOfType{
        {u"Lamp.qml"_s, u"lampTile"_s},
        {u"LampPro.qml"_s, u"lampTile"_s},
        {u"Contactor16.qml"_s, u"contactorSwitchTile"_s},
        {u"Dorvin6.qml"_s, u"dorvin6Tile"_s},
        {u"PollingLightSensor.qml"_s, u"lightSensorTile"_s},
        {u"PollingTemperatureSensor_BME280.qml"_s, u"temperatureSensorBSE280Tile"_s},
        {u"Beacon.qml"_s, u"beaconTile"_s},
        {u"ElectricMeter.qml"_s, u"electricMeterTile"_s},
        {u"ElectricMeter_EKT.qml"_s, u"electricMeterTile"_s},
};

QString bare(QString uid)
{
    return uid.remove(u'{').remove(u'}');
}

} // namespace

class tst_DeviceCardsOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zoneShowsItsDevices_data();
    void zoneShowsItsDevices();
    void clicksLeaveTheCard();
    void removedGatewayShowsTheFault();

private:
    // The server's records of a resource ("data" of its reply).
    QVariantList serverRecords(const QString &resource)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
        return reply ? reply->value(u"data"_s).toList() : QVariantList();
    }
    QString zoneUid(const QString &name)
    {
        for (const QVariant &zone : serverRecords(u"zones"_s)) {
            const QVariantMap entity = zone.toMap();
            if (entity.value(u"attributes"_s).toMap().value(u"name"_s) == name)
                return u"{%1}"_s.arg(bare(entity.value(u"id"_s).toString()));
        }
        return {};
    }
    // The server's devices of a zone (all of them for an empty uid), by uid text with braces.
    QHash<QString, QString> serverDevices(const QString &zone)
    {
        QHash<QString, QString> typeOfDevice;
        for (const QVariant &device : serverRecords(u"devices"_s)) {
            const QVariantMap entity = device.toMap();
            const QVariantMap attributes = entity.value(u"attributes"_s).toMap();
            if (zone.isEmpty() || bare(attributes.value(u"zone_uid"_s).toString()) == bare(zone))
                typeOfDevice.insert(u"{%1}"_s.arg(bare(entity.value(u"id"_s).toString())),
                                    attributes.value(u"url"_s).toString());
        }
        return typeOfDevice;
    }
    QQuickItem *deviceTile(const QString &uid) { return m_site->item(u"device "_s + uid); }
    QQuickItem *card(const QString &uid)
    {
        QQuickItem *tile = deviceTile(uid);
        return tile ? tile->property("card").value<QQuickItem *>() : nullptr;
    }
    static QQuickItem *part(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = part(child, name))
                return found;
        }
        return nullptr;
    }
    // A list the host window recorded.
    QStringList recorded(const char *name) const
    {
        const QVariant value = m_window->property(name);
        return value.metaType() == QMetaType::fromType<QJSValue>()
                ? value.value<QJSValue>().toVariant().toStringList()
                : value.toStringList();
    }
    void showZone(const QString &uid) { m_window->setProperty("zoneUid", uid); }
    // The cards of the grid (the rows of its filtered, sorted model).
    int shownCount() const
    {
        const QQuickItem *grid = m_site->item(u"deviceCardsGrid"_s);
        return grid ? grid->property("count").toInt() : -1;
    }

    std::unique_ptr<GuiSite> m_site;
    QQuickWindow *m_window = nullptr;
};

void tst_DeviceCardsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    m_window = m_site->showWindow(
            QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/DeviceCardsSite.qml"_s));
    QVERIFY(m_window);
    // Every device of the site is in the client before the cases look at zones.
    const int devices = int(serverDevices({}).size());
    QVERIFY(devices > 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->shell().models()->devices.rowCount(), devices,
                              GuiSite::WaitMs);
}

void tst_DeviceCardsOnSite::zoneShowsItsDevices_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addRow("assembly") << u"Сборочный участок"_s;
    QTest::addRow("warehouse") << u"Склад"_s;
    QTest::addRow("gate") << u"Проходная"_s;
    QTest::addRow("meeting room") << u"Переговорная"_s;
    QTest::addRow("server room") << u"Серверная"_s;
}

void tst_DeviceCardsOnSite::zoneShowsItsDevices()
{
    QFETCH(QString, zone);
    const QString uid = zoneUid(zone);
    QVERIFY(!uid.isEmpty());
    const QHash<QString, QString> devices = serverDevices(uid);
    QVERIFY(!devices.isEmpty());

    showZone(uid);
    QTRY_COMPARE_WITH_TIMEOUT(shownCount(), int(devices.size()), GuiSite::WaitMs);
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        const QString type = it.value().section(u'/', -1);
        QVERIFY2(cardOfType.contains(type), qPrintable(type));
        QTRY_VERIFY2_WITH_TIMEOUT(card(it.key()), qPrintable(it.key()), GuiSite::WaitMs);
        QCOMPARE(card(it.key())->objectName(), cardOfType.value(type));
        // The site's gateway is there: the title names it, the type name is not red.
        QQuickItem *title = part(card(it.key()), u"titleLabel"_s);
        QVERIFY(title);
        QVERIFY2(!title->property("text").toString().contains(u"Нет передатчика"_s),
                 qPrintable(title->property("text").toString()));
        // Title and type name are shown whole, within the card's header.
        QQuickItem *header = part(card(it.key()), u"cardHeader"_s);
        QVERIFY(header);
        for (const QString &label : {u"titleLabel"_s, u"subtitleLabel"_s}) {
            QQuickItem *text = part(card(it.key()), label);
            QVERIFY(text);
            QTRY_VERIFY2(!text->property("truncated").toBool(),
                         qPrintable(text->property("text").toString()));
            const QRectF shown = text->mapRectToItem(
                    header, QRectF(0, 0, text->width(), text->property("contentHeight").toDouble()));
            QVERIFY2(shown.top() >= 0 && shown.bottom() <= header->height(),
                     qPrintable(text->property("text").toString()));
        }
    }
    QVERIFY(!m_site->screenshot(u"device-cards-zone-"_s + QString::fromLatin1(QTest::currentDataTag())
                                        .replace(u' ', u'-'))
                     .isEmpty());
}

void tst_DeviceCardsOnSite::clicksLeaveTheCard()
{
    showZone(zoneUid(u"Склад"_s));
    const QHash<QString, QString> devices = serverDevices(zoneUid(u"Склад"_s));
    const QString uid = devices.keys().value(0);
    QTRY_VERIFY_WITH_TIMEOUT(card(uid), GuiSite::WaitMs);
    QQuickItem *tile = deviceTile(uid);

    // A click on the card's body, as a person would.
    m_site->clickAt(tile->mapToScene(QPointF(40, 150)).toPoint());
    QTRY_COMPARE(recorded("clickedUids"), QStringList{uid});
    QQuickItem *remove = part(card(uid), u"removeButton"_s);
    QVERIFY(remove);
    m_site->click(remove);
    QTRY_COMPARE(recorded("removeRequests"), QStringList{uid});
    QCOMPARE(recorded("clickedUids"), QStringList{uid});
    // The card changes nothing itself: the server still has the device.
    QVERIFY(serverDevices({}).contains(uid));
}

void tst_DeviceCardsOnSite::removedGatewayShowsTheFault()
{
    showZone({});
    const QHash<QString, QString> devices = serverDevices({});
    QTRY_COMPARE_WITH_TIMEOUT(shownCount(), int(devices.size()), GuiSite::WaitMs);
    // The site's devices are all on its demonstration gateway.
    const auto demoGateway = [this] {
        for (const QVariant &gateway : serverRecords(u"router_devices"_s)) {
            const QVariantMap entity = gateway.toMap();
            if (entity.value(u"attributes"_s).toMap().value(u"url"_s) == u"DemoRouter.qml"_s)
                return u"{%1}"_s.arg(bare(entity.value(u"id"_s).toString()));
        }
        return QString();
    };
    const QString gateway = demoGateway();
    QVERIFY(!gateway.isEmpty());
    QVariantMap stored;
    for (const QVariant &record : serverRecords(u"router_devices"_s)) {
        if (u"{%1}"_s.arg(bare(record.toMap().value(u"id"_s).toString())) == gateway)
            stored = record.toMap();
    }
    const QVariantList storedDevices = serverRecords(u"devices"_s);
    // The cases after this one find the site's devices on a demonstration gateway again: one
    // is added as the removed one was, and the devices are moved onto it.
    auto putBack = qScopeGuard([&] {
        const std::optional<QVariantMap> added = m_site->api(
                u"POST"_s, u"router_devices"_s,
                QVariantMap{{u"type"_s, stored.value(u"type"_s)},
                            {u"attributes"_s, stored.value(u"attributes"_s)}});
        QVERIFY2(added && !added->contains(u"errors"_s),
                 added ? QJsonDocument::fromVariant(*added).toJson().constData()
                       : "the demonstration gateway is not back: no answer");
        const QString again = ApiTest::reportedIds(*added, u"added"_s).value(0);
        QVERIFY(!again.isEmpty());
        for (const QVariant &device : storedDevices) {
            QVariantMap entity = device.toMap();
            QVariantMap attributes = entity.value(u"attributes"_s).toMap();
            if (bare(attributes.value(u"radio_uid"_s).toString()) != bare(gateway))
                continue;
            attributes.insert(u"radio_uid"_s, u"{%1}"_s.arg(bare(again)));
            entity.insert(u"attributes"_s, attributes);
            const std::optional<QVariantMap> moved = m_site->api(u"POST"_s, u"devices"_s, entity);
            QVERIFY2(moved && !moved->contains(u"errors"_s),
                     moved ? QJsonDocument::fromVariant(*moved).toJson().constData()
                           : "a device is not moved back: no answer");
        }
        for (auto it = devices.cbegin(); it != devices.cend(); ++it)
            QTRY_VERIFY_WITH_TIMEOUT(card(it.key()) && !part(card(it.key()), u"titleLabel"_s)
                                                               ->property("text")
                                                               .toString()
                                                               .contains(u"Нет передатчика"_s),
                                     GuiSite::WaitMs);
    });

    // The gateway goes as the gateway screen removes it; the server confirms it.
    m_site->shell().models()->hostDevices.removeDevices({gateway});
    QTRY_VERIFY_WITH_TIMEOUT(demoGateway().isEmpty(), GuiSite::WaitMs);

    const QColor red600 = QColor(u"#e53935"_s);
    const QColor red500 = QColor(u"#f44336"_s);
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        const QString uid = it.key();
        QTRY_VERIFY_WITH_TIMEOUT(card(uid) && card(uid)->property("hasError").toBool(),
                                 GuiSite::WaitMs);
        QQuickItem *shown = card(uid);
        QTRY_VERIFY_WITH_TIMEOUT(part(shown, u"titleLabel"_s)
                                         ->property("text")
                                         .toString()
                                         .endsWith(u"Нет передатчика"_s),
                                 GuiSite::WaitMs);
        const QColor circle = part(shown, u"headerCircle"_s)->property("color").value<QColor>();
        if (shown->objectName() == u"beaconTile"_s) {
            // The beacon's card shows no fault: a silent beacon shows as inactive.
            QCOMPARE(circle, QColor(Qt::white));
            continue;
        }
        QVERIFY2(circle == red600 || circle == red500, qPrintable(circle.name()));
        QQuickItem *line = part(shown, u"errorIndicator"_s);
        QVERIFY(line);
        QVERIFY(line->isVisible());
        const QString text = line->property("text").toString();
        const QStringList lines = text.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(!lines.first().isEmpty(), qPrintable(text));
        QCOMPARE(line->property("color").value<QColor>(), red500);
        // Where the signal row gives way to the fault, it is gone.
        static const QStringList hidingSignal{u"lampTile"_s, u"electricMeterTile"_s,
                                              u"contactorSwitchTile"_s, u"dorvin6Tile"_s};
        if (hidingSignal.contains(shown->objectName()))
            QVERIFY2(!part(shown, u"signalIndicator"_s)->isVisible(),
                     qPrintable(shown->objectName()));
    }
    // No card under the pointer, so that none shows its hover shade.
    QTest::mouseMove(m_window, QPoint(m_window->width() - 2, m_window->height() - 2));
    QVERIFY(!m_site->screenshot(u"device-cards-site"_s).isEmpty());
}

TARVIK_GUI_TEST_MAIN(tst_DeviceCardsOnSite)

#include "tst_devicecardsonsite.moc"
