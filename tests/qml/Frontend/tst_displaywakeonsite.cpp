// The press that wakes a dark display, in the client on the demonstration site in kiosk mode
// (GuiSite's kiosk option): the client settings' idle time switches the display off through
// its tool, a click on a zone of the plan or on a power button of the zone drawer only wakes
// it (the zone keeps its selection, the server its devices as they were), and the next click
// selects or switches as always, read back from the server.
#include "guisite.h"

#include "qmlhelpers/applicationidleeventfilter.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// The process and the site as the program runs on a kiosk terminal.
GuiSite::Options kioskSite()
{
    GuiSite::Options site;
    site.kiosk = true;
    return site;
}

} // namespace

class tst_DisplayWakeOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void wakingClickOnAZoneOnlyWakes_data();
    void wakingClickOnAZoneOnlyWakes();
    void wakingClickOnTheDrawerOnlyWakes();

private:
    static constexpr auto DisplayOff = "xset dpms force off";
    static constexpr auto DisplayOn = "xset s off -dpms";

    QObject *plan() const;
    QObject *drawer() const { return plan()->property("brightnessDrawer").value<QObject *>(); }
    QStringList selectedZones();
    QUuid zoneUid(const QString &name) const;
    QQuickItem *zoneTile(const QUuid &uid) const;
    // What the server holds of the zone's devices: each one's mode and, where it has one,
    // its power.
    QVariantMap serverZone(const QUuid &zone);
    // The powers of the zone's devices at the server, rounded; empty when none has one.
    QList<int> serverPowers(const QUuid &zone);
    // The idle time of the client settings runs out and the display goes dark through its
    // tool; then the idle time is one that no case outlasts, so nothing but the case's click
    // wakes it. False, with a failure, when it did not go dark.
    bool darken();
    // The waking click at that window point: true once the display is lit again through its
    // tool and no longer dark.
    bool wakeWith(const QPoint &point);
    void deselectAll();

    std::unique_ptr<GuiSite> m_site;
    ApplicationIdleEventFilter *m_idle = nullptr;
    QUuid m_workshop;
};

QObject *tst_DisplayWakeOnSite::plan() const
{
    QObject *page = m_site->object(u"shopScreen"_s);
    return page ? page->property("screen").value<QObject *>() : nullptr;
}

QStringList tst_DisplayWakeOnSite::selectedZones()
{
    return m_site->evaluate(u"uidsOf(selectedZones)"_s, plan()).toStringList();
}

QUuid tst_DisplayWakeOnSite::zoneUid(const QString &name) const
{
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        if (zone.name == name)
            return zone.uid;
    }
    return {};
}

QQuickItem *tst_DisplayWakeOnSite::zoneTile(const QUuid &uid) const
{
    std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
        if (item->objectName() == u"zoneTile"_s
            && QUuid::fromString(item->property("uid").toString()) == uid)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child))
                return found;
        }
        return nullptr;
    };
    return find(m_site->window()->contentItem());
}

QVariantMap tst_DisplayWakeOnSite::serverZone(const QUuid &zone)
{
    QSet<QUuid> devices;
    for (const Model::DeviceDescriptor &device : m_site->communicator().cache().deviceDescriptors()) {
        if (device.zoneUid == zone)
            devices.insert(device.uid);
    }
    const std::optional<QVariantMap> states = m_site->api(u"GET"_s, u"device_states"_s);
    const std::optional<QVariantMap> modes = m_site->api(u"GET"_s, u"device_modes"_s);
    if (!states || !modes)
        return {};
    QVariantMap held;
    for (const QVariant &entry : modes->value(u"data"_s).toList()) {
        const QVariantMap record = entry.toMap();
        const QUuid uid = QUuid::fromString(record.value(u"id"_s).toString());
        if (devices.contains(uid))
            held.insert(uid.toString() + u" mode"_s,
                        record.value(u"attributes"_s).toMap().value(u"mode"_s));
    }
    for (const QVariant &entry : states->value(u"data"_s).toList()) {
        const QVariantMap record = entry.toMap();
        const QUuid uid = QUuid::fromString(record.value(u"id"_s).toString());
        const QVariantMap state = record.value(u"attributes"_s).toMap().value(u"state"_s).toMap();
        if (devices.contains(uid) && state.contains(u"power"_s))
            held.insert(uid.toString() + u" power"_s, state.value(u"power"_s));
    }
    return held;
}

QList<int> tst_DisplayWakeOnSite::serverPowers(const QUuid &zone)
{
    QList<int> powers;
    const QVariantMap held = serverZone(zone);
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (it.key().endsWith(u" power"_s))
            powers.append(qRound(it.value().toDouble()));
    }
    return powers;
}

bool tst_DisplayWakeOnSite::darken()
{
    if (!m_site->waitUntilSettled())
        return false;
    m_site->evaluate(u"FrontendSettings.useScreenPoweroff = true; "
                     "FrontendSettings.screenPoweroffInterval = 300"_s);
    const bool dark = QTest::qWaitFor([this] { return m_idle->displayDark(); }, GuiSite::WaitMs);
    m_site->evaluate(u"FrontendSettings.screenPoweroffInterval = 600000"_s);
    if (!dark) {
        QTest::qFail("the display did not go dark after the idle time", __FILE__, __LINE__);
        return false;
    }
    if (!QTest::qWaitFor(
                [this] { return m_site->commands().commandLines().contains(QLatin1String(DisplayOff)); },
                GuiSite::WaitMs)) {
        QTest::qFail("the display was marked dark without being switched off", __FILE__, __LINE__);
        return false;
    }
    m_site->commands().clear();
    return m_idle->displayDark();
}

bool tst_DisplayWakeOnSite::wakeWith(const QPoint &point)
{
    if (!m_site->clickAt(point))
        return false;
    if (!QTest::qWaitFor(
                [this] {
                    return !m_idle->displayDark()
                            && m_site->commands().commandLines().contains(QLatin1String(DisplayOn));
                },
                GuiSite::WaitMs)) {
        QTest::qFail(qPrintable(u"the click did not wake the display; commands run: "_s
                                + m_site->commands().commandLines().join(u", "_s)),
                     __FILE__, __LINE__);
        return false;
    }
    // Whatever the click would have started, its release has been handled by now and the
    // window has drawn it.
    return m_site->waitForFrame();
}

void tst_DisplayWakeOnSite::deselectAll()
{
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    QTRY_VERIFY(selectedZones().isEmpty());
    QTRY_VERIFY(!drawer()->property("visible").toBool());
}

void tst_DisplayWakeOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>(kioskSite());
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_site->shell().kioskModeEnabled());
    m_idle = qobject_cast<ApplicationIdleEventFilter *>(
            m_site->shell().engine()->rootContext()->contextProperty(u"idleController"_s)
                    .value<QObject *>());
    QVERIFY(m_idle);
    // The switch found its tool in the stand-in root: the display is one that can go dark.
    QVERIFY(m_site->evaluate(u"DisplayPoweroffController.available"_s).toBool());

    const QUuid assembly = zoneUid(u"Сборочный участок"_s);
    QVERIFY(!assembly.isNull());
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        if (zone.uid == assembly)
            m_workshop = zone.partUid;
    }
    QVERIFY(!m_workshop.isNull());
    m_site->evaluate(u"nav.show(\"desktop\", {})"_s);
    QTRY_COMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), u"desktop"_s);
    QTRY_VERIFY(plan());
    m_site->evaluate(u"ConnectionStorage.shopUid = \"%1\""_s.arg(m_workshop.toString()),
                     m_site->object(u"shopScreen"_s));
    QTRY_COMPARE(QUuid::fromString(plan()->property("uid").toString()), m_workshop);
    QTRY_VERIFY(plan()->property("loaded").toBool());
    m_site->evaluate(u"ConnectionStorage.shopScale = 1"_s, m_site->object(u"shopScreen"_s));
    QTRY_COMPARE(plan()->property("shopScale").toDouble(), 1.0);
    m_site->evaluate(u"shopFlickable.contentX = 0; shopFlickable.contentY = 0"_s, plan());
    QVERIFY(m_site->shell().engine()->rootContext()->contextProperty(u"shopController"_s)
                    .value<QObject *>()
                    ->setProperty("isEditingEnabled", false));
    QVERIFY(m_site->waitForFrame());
}

void tst_DisplayWakeOnSite::cleanup()
{
    m_site->evaluate(u"FrontendSettings.useScreenPoweroff = false"_s);
    if (plan())
        m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
}

void tst_DisplayWakeOnSite::wakingClickOnAZoneOnlyWakes_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("screenshot");
    QTest::addRow("rectangle") << u"Сборочный участок"_s << u"display-woken-rectangle-zone"_s;
    QTest::addRow("dot") << u"Проходная"_s << u"display-woken-dot-zone"_s;
}

void tst_DisplayWakeOnSite::wakingClickOnAZoneOnlyWakes()
{
    QFETCH(QString, zone);
    QFETCH(QString, screenshot);
    const QUuid uid = zoneUid(zone);
    QVERIFY(!uid.isNull());
    QQuickItem *tile = nullptr;
    QTRY_VERIFY((tile = zoneTile(uid)) != nullptr);
    QVERIFY(selectedZones().isEmpty());
    const QVariantMap before = serverZone(uid);
    QVERIFY(m_site->waitForFrame());
    const QPoint centre = GuiSite::centreOf(tile);

    QVERIFY(darken());
    QVERIFY(wakeWith(centre));
    QVERIFY2(selectedZones().isEmpty(), "the waking click selected the zone");
    QVERIFY(!drawer()->property("visible").toBool());
    QCOMPARE(serverZone(uid), before);

    // Awake, the same click selects the zone and opens its drawer.
    QVERIFY(m_site->clickAt(centre));
    QTRY_COMPARE(selectedZones(), QStringList{uid.toString()});
    QTRY_VERIFY(drawer()->property("opened").toBool());
    QVERIFY(!m_idle->displayDark());
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(screenshot).isEmpty());
    TARVIK_STEP(deselectAll());
}

// With a zone's drawer open, the display goes dark: the press on a power button that wakes
// it switches nothing; the next one switches the zone at the server.
void tst_DisplayWakeOnSite::wakingClickOnTheDrawerOnlyWakes()
{
    const QUuid assembly = zoneUid(u"Сборочный участок"_s);
    QQuickItem *tile = nullptr;
    QTRY_VERIFY((tile = zoneTile(assembly)) != nullptr);
    QVERIFY(m_site->click(tile));
    QTRY_COMPARE(selectedZones(), QStringList{assembly.toString()});
    QTRY_VERIFY(drawer()->property("opened").toBool());

    const QVariantMap before = serverZone(assembly);
    const QList<int> powers = serverPowers(assembly);
    QVERIFY2(!powers.isEmpty(), "the zone has no device with a power");
    const int wanted = powers.contains(40) ? 60 : 40;
    QQuickItem *button = m_site->item(u"percentButton%1"_s.arg(wanted));
    QVERIFY(button);
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(m_site->waitForFrame());
    const QPoint centre = GuiSite::centreOf(button);

    QVERIFY(darken());
    QVERIFY(wakeWith(centre));
    // A button that had been pressed would have sent the power and closed the drawer.
    QCOMPARE(selectedZones(), QStringList{assembly.toString()});
    QVERIFY(drawer()->property("opened").toBool());
    QCOMPARE(serverZone(assembly), before);

    QVERIFY(m_site->clickAt(centre));
    QTRY_COMPARE_WITH_TIMEOUT(serverPowers(assembly), QList<int>(powers.size(), wanted),
                              GuiSite::WaitMs);
    QTRY_VERIFY(selectedZones().isEmpty());
}

TARVIK_GUI_TEST_MAIN_WITH(tst_DisplayWakeOnSite, kioskSite())
#include "tst_displaywakeonsite.moc"
