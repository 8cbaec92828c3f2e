// The plan tiles in a window of the client on the demonstration site (GuiSite): a button
// dropped in edit mode reaches the server on the grid and glides there, a release outside
// edit mode sends the next state and shows it once the server publishes it, an indicator
// resized by its handle and a picture resized with its aspect kept are stored, a locked
// picture cannot be selected, and the screenshot "plan-tiles".
#include "guisite.h"

#include <QQmlContext>

#include <cmath>
#include <QQmlProperty>

using namespace Qt::StringLiterals;

class tst_PlanTilesOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void buttonDropSnapsAndGlides();
    void buttonReleaseSendsNextState();
    void indicatorResizeIsStored();
    void indicatorShowsItsValueInItsUnit();
    void pictureKeepsItsAspectAndLocks();
    void screenshotShowsSelectionMarks();

private:
    QObject *host() const { return m_site->window(); }
    QObject *shopController() const
    {
        return m_site->shell().engine()->rootContext()->contextProperty(u"shopController"_s)
                .value<QObject *>();
    }
    void setEditing(bool on) { QVERIFY(shopController()->setProperty("isEditingEnabled", on)); }
    QString partUid(const QString &name) const;
    // Shows the plan part and waits for its tiles.
    void showPart(const QString &name);
    // The tile of the view (a property of the host) whose uid is that, or the first one.
    QQuickItem *tile(const char *view, const QString &uid = {}) const;
    // The record's attributes as the server holds them; empty when it has none.
    QVariantMap serverRecord(const QString &resource, const QString &uid);
    QPoint centre(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers release = Qt::NoModifier);
    // A non-negative number on the 16-unit grid: half a step or less goes down.
    static double snapped(double value)
    {
        const double remainder = std::fmod(value, 16.0);
        return remainder <= 8 ? value - remainder : value + 16 - remainder;
    }

    std::unique_ptr<GuiSite> m_site;
};

QString tst_PlanTilesOnSite::partUid(const QString &name) const
{
    for (const Model::ShopPart &part : m_site->communicator().cache().shopParts()) {
        if (part.name == name)
            return part.uid.toString();
    }
    return {};
}

void tst_PlanTilesOnSite::showPart(const QString &name)
{
    const QString uid = partUid(name);
    QVERIFY2(!uid.isEmpty(), qPrintable(name));
    host()->setProperty("uid", uid);
    QTRY_VERIFY_WITH_TIMEOUT(host()->property("loaded").toBool(), GuiSite::WaitMs);
}

QQuickItem *tst_PlanTilesOnSite::tile(const char *view, const QString &uid) const
{
    auto *tilesView = host()->property(view).value<QObject *>();
    auto *repeater = tilesView ? tilesView->property("view").value<QQuickItem *>() : nullptr;
    if (!repeater)
        return nullptr;
    const int count = repeater->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, item),
                                  Q_ARG(int, i));
        if (item && (uid.isEmpty() || item->property("uid").toString() == uid))
            return item;
    }
    return nullptr;
}

QVariantMap tst_PlanTilesOnSite::serverRecord(const QString &resource, const QString &uid)
{
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
    if (!reply)
        return {};
    const QString bare = QUuid::fromString(uid).toString(QUuid::WithoutBraces);
    for (const QVariant &entry : reply->value(u"data"_s).toList()) {
        const QVariantMap record = entry.toMap();
        if (QUuid::fromString(record.value(u"id"_s).toString()).toString(QUuid::WithoutBraces) == bare)
            return record.value(u"attributes"_s).toMap();
    }
    return {};
}

void tst_PlanTilesOnSite::drag(const QPoint &from, const QPoint &to,
                               Qt::KeyboardModifiers release)
{
    QQuickWindow *window = m_site->window();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int Steps = 5;
    for (int i = 1; i <= Steps; ++i)
        QTest::mouseMove(window, from + (to - from) * i / Steps);
    QTest::mouseRelease(window, Qt::LeftButton, release, to);
}

void tst_PlanTilesOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().cache().shopParts().size() == 2,
                             GuiSite::WaitMs);
    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/PlanTilesSite.qml"_s)));
}

void tst_PlanTilesOnSite::init()
{
    TARVIK_STEP(setEditing(false));
}

void tst_PlanTilesOnSite::buttonDropSnapsAndGlides()
{
    TARVIK_STEP(showPart(u"Производственный цех"_s));
    QQuickItem *button = tile("buttonsView");
    QVERIFY(button);
    const QString uid = button->property("uid").toString();
    QCOMPARE(button->position(), QPointF(40, 290));

    TARVIK_STEP(setEditing(true));
    QQuickItem *control = button->property("control").value<QQuickItem *>();
    QTRY_VERIFY(control->isEnabled());
    m_site->click(button);
    QTRY_VERIFY(control->property("selected").toBool());

    // Pressed 10 units into the tile and let go where the tile stands at (37, 25).
    // Every place the tile stands on is kept: on a loaded machine the glide can end before
    // the release returns, so a single look afterwards would miss the let-go point.
    QList<QPointF> places;
    const auto keep = [&] {
        places.append(button->position());
    };
    const auto onX = connect(button, &QQuickItem::xChanged, this, keep);
    const auto onY = connect(button, &QQuickItem::yChanged, this, keep);
    const QPoint grip = button->mapToScene(QPointF(10, 10)).toPoint();
    drag(grip, grip + QPoint(37 - 40, 25 - 290));
    // Let go off the grid, then gliding to the snapped place.
    QTRY_COMPARE(button->position(), QPointF(32, 32));
    disconnect(onX);
    disconnect(onY);
    QVERIFY2(places.contains(QPointF(37, 25)), "the tile never stood where it was let go");
    QTRY_COMPARE_WITH_TIMEOUT(serverRecord(u"buttons"_s, uid).value(u"x"_s).toDouble(), 32.0,
                              GuiSite::WaitMs);
    QCOMPARE(serverRecord(u"buttons"_s, uid).value(u"y"_s).toDouble(), 32.0);
    QCOMPARE(button->position(), QPointF(32, 32));
    // Still selected: a drag does not toggle it.
    QVERIFY(control->property("selected").toBool());
}

void tst_PlanTilesOnSite::buttonReleaseSendsNextState()
{
    TARVIK_STEP(showPart(u"Производственный цех"_s));
    QQuickItem *button = tile("buttonsView");
    QVERIFY(button);
    const QString uid = button->property("uid").toString();
    QTRY_VERIFY(!button->property("control").value<QQuickItem *>()->isEnabled());
    // Its face, which a tile out of view makes between frames: the part was shown just now
    // where the case runs alone.
    QQuickItem *round = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((round = button->findChild<QQuickItem *>(u"buttonTileButton"_s)),
                             GuiSite::WaitMs);
    // From state 0, whatever an earlier run left.
    if (button->property("active").toBool()) {
        m_site->click(button);
        QTRY_VERIFY_WITH_TIMEOUT(!button->property("active").toBool(), GuiSite::WaitMs);
    }
    const QColor onColor = button->property("onColor").value<QColor>();
    const QColor offColor = button->property("offColor").value<QColor>();
    QTRY_COMPARE(round->property("backgroundColor").value<QColor>(), offColor);

    m_site->click(button);
    // Not before the server has taken the new state. The click's events can take long enough
    // on a loaded machine for the publication to arrive already: shown then, the server must
    // hold it.
    if (button->property("active").toBool())
        QCOMPARE(serverRecord(u"button_states"_s, uid).value(u"state"_s).toInt(), 1);
    else
        QCOMPARE(round->property("staticBackground").value<QColor>(), offColor);
    QTRY_VERIFY_WITH_TIMEOUT(button->property("active").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE(round->property("backgroundColor").value<QColor>(), onColor);
    QCOMPARE(serverRecord(u"button_states"_s, uid).value(u"state"_s).toInt(), 1);

    // And back: an active button sends 0.
    m_site->click(button);
    QTRY_VERIFY_WITH_TIMEOUT(!button->property("active").toBool(), GuiSite::WaitMs);
    QCOMPARE(serverRecord(u"button_states"_s, uid).value(u"state"_s).toInt(), 0);
}

void tst_PlanTilesOnSite::indicatorResizeIsStored()
{
    TARVIK_STEP(showPart(u"Офис"_s));
    QQuickItem *indicator = tile("indicatorsView");
    QVERIFY(indicator);
    const QString uid = indicator->property("uid").toString();
    TARVIK_STEP(setEditing(true));
    QTRY_COMPARE(indicator->opacity(), 1.0);
    m_site->click(indicator);
    QQuickItem *control = indicator->property("control").value<QQuickItem *>();
    QTRY_VERIFY(control->property("selected").toBool());
    const QRectF before(indicator->position(), indicator->size());

    auto *right = control->findChild<QQuickItem *>(u"rightHandle"_s);
    QVERIFY(right && right->isVisible());
    // 37 wider: snapped to the grid at the release.
    const QPoint from = centre(right);
    drag(from, from + QPoint(37, 0));
    QTRY_COMPARE_WITH_TIMEOUT(serverRecord(u"indicators"_s, uid).value(u"width"_s).toDouble(),
                              snapped(before.width() + 37), GuiSite::WaitMs);
    QCOMPARE(serverRecord(u"indicators"_s, uid).value(u"x"_s).toDouble(), snapped(before.x()));
    QTRY_COMPARE(indicator->width(), serverRecord(u"indicators"_s, uid).value(u"width"_s).toDouble());
    QCOMPARE(indicator->height(), snapped(before.height()));
}

// The office's indicator shows the temperature of its sensor as the server holds it, in the
// unit the sensor's type gives that value, as a person reads it on the plan.
void tst_PlanTilesOnSite::indicatorShowsItsValueInItsUnit()
{
    TARVIK_STEP(showPart(u"Офис"_s));
    QQuickItem *indicator = tile("indicatorsView");
    QVERIFY(indicator);
    const QVariantMap record = serverRecord(u"indicators"_s, indicator->property("uid").toString());
    const QString device = record.value(u"display_value_device"_s).toString();
    QCOMPARE(record.value(u"display_value_property"_s).toString(), u"temperature"_s);
    QQuickItem *text = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((text = indicator->findChild<QQuickItem *>(u"indicatorText"_s)),
                             GuiSite::WaitMs);
    // The demonstration's values move: the tile and the server are read together until they
    // agree.
    QString expected;
    QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                const QVariant value = serverRecord(u"device_states"_s, device)
                                               .value(u"state"_s).toMap().value(u"temperature"_s);
                expected = value.isValid() ? value.toString() + u" °C"_s : QString();
                return !expected.isEmpty() && text->property("text").toString() == expected;
            }(),
            qPrintable(u"the tile reads \"%1\", the server's value in its unit \"%2\""_s
                               .arg(text->property("text").toString(), expected)),
            GuiSite::WaitMs);
    QVERIFY(text->isVisible());
    QVERIFY(!m_site->screenshot(u"plan-indicator-unit"_s).isEmpty());
}

void tst_PlanTilesOnSite::pictureKeepsItsAspectAndLocks()
{
    TARVIK_STEP(showPart(u"Офис"_s));
    QQuickItem *picture = tile("imageItemsView");
    QVERIFY(picture);
    const QString uid = picture->property("uid").toString();
    auto *image = picture->findChild<QQuickItem *>(u"imagePicture"_s);
    QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), 1 /* Image.Ready */,
                              GuiSite::WaitMs);
    const double ratio = picture->property("aspectRatio").toDouble();
    QVERIFY(ratio > 0);
    QVERIFY(picture->property("keepAspectRatio").toBool());

    TARVIK_STEP(setEditing(true));
    QQuickItem *control = picture->property("control").value<QQuickItem *>();
    // Pressed away from the indicator that lies over the picture.
    const QPoint spot = picture->mapToScene(QPointF(40, picture->height() - 40)).toPoint();
    m_site->clickAt(spot);
    QTRY_VERIFY(control->property("selected").toBool());
    auto *right = control->findChild<QQuickItem *>(u"rightHandle"_s);
    QVERIFY(right && right->isVisible());
    const QPoint from = centre(right);
    const double wanted = picture->width() - 160;
    drag(from, from + QPoint(-160, 0));
    // The height follows the width by the picture's ratio, halves rounded up.
    const double height = std::floor(wanted / ratio + 0.5);
    const double width = std::floor(height * ratio + 0.5);
    QCOMPARE(picture->height(), std::floor(width / ratio + 0.5));
    QCOMPARE(picture->width(), width);
    QTRY_COMPARE_WITH_TIMEOUT(serverRecord(u"image_items"_s, uid).value(u"width"_s).toDouble(),
                              width, GuiSite::WaitMs);
    QCOMPARE(serverRecord(u"image_items"_s, uid).value(u"height"_s).toDouble(), picture->height());

    // Locked, it cannot be selected.
    auto *lock = picture->findChild<QQuickItem *>(u"lockButton"_s);
    QVERIFY(lock && lock->isVisible());
    m_site->click(lock);
    QTRY_VERIFY_WITH_TIMEOUT(serverRecord(u"image_items"_s, uid).value(u"locked"_s).toBool(),
                             GuiSite::WaitMs);
    QTRY_VERIFY(!control->isEnabled());
    QVERIFY(!control->property("selected").toBool());
    m_site->clickAt(spot);
    QTest::qWait(100);
    QVERIFY(!control->property("selected").toBool());
    QVERIFY(!picture->findChild<QQuickItem *>(u"keepAspectButton"_s)->isVisible());
    // Its lock button unlocks it.
    m_site->click(lock);
    QTRY_VERIFY_WITH_TIMEOUT(!serverRecord(u"image_items"_s, uid).value(u"locked"_s).toBool(),
                             GuiSite::WaitMs);
    QTRY_VERIFY(control->isEnabled());
}

void tst_PlanTilesOnSite::screenshotShowsSelectionMarks()
{
    TARVIK_STEP(showPart(u"Офис"_s));
    TARVIK_STEP(setEditing(true));
    // A button of this part, added through the model, comes selected.
    const int buttons = m_site->communicator().cache().buttons().size();
    QMetaObject::invokeMethod(host(), "addButton", Q_ARG(QVariant, QPointF(1040, 160)));
    QTRY_COMPARE_WITH_TIMEOUT(int(m_site->communicator().cache().buttons().size()), buttons + 1,
                              GuiSite::WaitMs);
    auto *buttonsView = host()->property("buttonsView").value<QObject *>();
    QTRY_COMPARE_WITH_TIMEOUT(buttonsView->property("selectedCount").toInt(), 1, GuiSite::WaitMs);
    m_site->click(tile("indicatorsView"));
    auto *canvas = host()->property("shopCanvas").value<QObject *>();
    QTRY_VERIFY(!canvas->property("editPossible").toBool());
    QVERIFY(canvas->property("removePossible").toBool());
    QTest::qWait(400);
    QVERIFY(!m_site->screenshot(u"plan-tiles"_s).isEmpty());
}

TARVIK_GUI_TEST_MAIN(tst_PlanTilesOnSite)
#include "tst_plantilesonsite.moc"
