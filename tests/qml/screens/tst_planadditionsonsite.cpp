// A plan part that the operator makes on the demonstration site, in the main window, by mouse
// and keys: pictures added from the sidebar and from the plan's menu, and a button whose
// "set power" action is pressed over a zone in automatic mode and again in manual mode. Each
// effect is read at the server, the journal and the lamp included. The part's rename, which the
// server's store refuses, keeps its dialog open with the typed name and the reason.
#include "guisite.h"
#include "quickitems.h"
#include "refusedchanges.h"
#include "sitesteps.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRectF>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

class tst_PlanAdditionsOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zonesTakeTheirPlaceInView();
    void picturesTakeTheirSizeWhereTheOperatorSeesThem();
    void buttonOverAnAutomaticZoneSaysItChangedNothing();
    void refusedRenameKeepsTheDialog();

private:
    QObject *shopController() const
    {
        return m_site->shell().engine()->rootContext()->contextProperty(u"shopController"_s)
                .value<QObject *>();
    }
    bool editing() const { return shopController()->property("isEditingEnabled").toBool(); }
    // The app bar's edit switch, clicked until edit mode is `on`.
    bool setEditing(bool on);
    // The plan screen's own object (the page's loader holds it).
    QObject *plan() const
    {
        QObject *page = m_site->object(u"shopScreen"_s);
        return page ? page->property("item").value<QObject *>() : nullptr;
    }
    QQuickItem *canvas() const
    {
        return plan() ? plan()->property("shopCanvas").value<QQuickItem *>() : nullptr;
    }
    // The shown item of that object name whose text is `text` (any when empty).
    QQuickItem *shown(const QString &objectName, const QString &text = {}) const
    {
        return text.isEmpty() ? shownItem(m_site->window()->contentItem(), objectName)
                              : shownItem(m_site->window()->contentItem(), objectName, "text", text);
    }
    QQuickItem *shownWith(const QString &objectName, const char *property, const QVariant &value) const
    {
        return shownItem(m_site->window()->contentItem(), objectName, property, value);
    }
    // The part's plan, chosen by a click on its tab above the plan.
    bool showPart(const QString &uid, const QString &name);
    // The sidebar's tab by a click on its button; true once its list is the current one.
    bool openSidebarTab(int index, const QString &listName);
    // What the operator sees of the plan, in its units; empty without a plan.
    QRectF viewOfPlan() const
    {
        QObject *flickable = plan() ? plan()->property("shopFlickable").value<QObject *>() : nullptr;
        if (!flickable || !canvas())
            return {};
        const double scale = canvas()->property("scale").toDouble();
        return QRectF(flickable->property("contentX").toDouble() / scale,
                      flickable->property("contentY").toDouble() / scale,
                      flickable->property("width").toDouble() / scale,
                      flickable->property("height").toDouble() / scale);
    }
    // The records of a resource at the server that lie on the new part, by name.
    QHash<QString, QVariantMap> onThePart(const QString &resource);
    // The new part's name at the server.
    QString storedPartName();
    // The records of that resource on the new part removed at the server, as a case leaves
    // what it added; false when one stayed.
    bool removeFromThePart(const QString &resource, const QSet<QString> &kept);

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<SnackRecorder> m_snacks;
    QString m_part;
    QString m_partName;
};

bool tst_PlanAdditionsOnSite::setEditing(bool on)
{
    if (editing() == on)
        return true;
    const bool done = m_site->clickWhenStill([this] { return actionButton(*m_site, u"editModeAction"_s); },
                                             [this, on] { return editing() == on; });
    if (!done)
        QTest::qFail("the edit switch did not switch", __FILE__, __LINE__);
    if (!done || !m_site->waitUntilSettled())
        return false;
    // The sidebar slides in over the plan's right side, and the plan's view narrows with it:
    // what the operator sees of the plan is known once it stands at its place.
    QObject *sidebar = m_site->object(u"shopSidebar"_s);
    const bool placed = sidebar && QTest::qWaitFor([sidebar, on] {
        const double margin = sidebar->property("anchors").value<QObject *>()->property("rightMargin").toDouble();
        return on ? margin == 0 : margin == -sidebar->property("width").toDouble();
    }, GuiSite::WaitMs);
    if (!placed)
        QTest::qFail("the sidebar did not come to its place", __FILE__, __LINE__);
    return placed && m_site->waitForFrame();
}

bool tst_PlanAdditionsOnSite::showPart(const QString &uid, const QString &name)
{
    const bool done = m_site->clickWhenStill([this, name] { return shown(u"partTab_"_s + name); },
                                             [this, uid] {
                                                 return plan()->property("uid").toString() == uid
                                                        && plan()->property("loaded").toBool();
                                             });
    if (!done)
        QTest::qFail(qPrintable(u"the plan of %1 was not shown"_s.arg(name)), __FILE__, __LINE__);
    return done && m_site->waitUntilSettled();
}

bool tst_PlanAdditionsOnSite::openSidebarTab(int index, const QString &listName)
{
    QObject *sidebar = m_site->object(u"shopSidebar"_s);
    const auto current = [sidebar] {
        QObject *controls = sidebar ? sidebar->property("item").value<QObject *>() : nullptr;
        QObject *list = controls ? controls->property("currentItem").value<QObject *>() : nullptr;
        return list ? list->objectName() : QString();
    };
    const bool done = current() == listName
            || m_site->clickWhenStill([this, index] { return shown(u"shopTabButton%1"_s.arg(index)); },
                                      [&] { return current() == listName; });
    if (!done)
        QTest::qFail(qPrintable(u"the sidebar did not show %1"_s.arg(listName)), __FILE__, __LINE__);
    return done && m_site->waitUntilSettled();
}

QString tst_PlanAdditionsOnSite::storedPartName()
{
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"shop_parts"_s);
    for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
        if (QUuid::fromString(entry.toMap().value(u"id"_s).toString()).toString() == m_part)
            return entry.toMap().value(u"attributes"_s).toMap().value(u"name"_s).toString();
    }
    return {};
}

bool tst_PlanAdditionsOnSite::removeFromThePart(const QString &resource, const QSet<QString> &kept)
{
    // The records by name hide those of one name but the last: each pass removes what it
    // sees, until none is left.
    return QTest::qWaitFor([&] {
        bool none = true;
        for (const QVariantMap &record : onThePart(resource)) {
            const QString id = record.value(u"id"_s).toString();
            if (kept.contains(id))
                continue;
            none = false;
            m_site->api(u"DELETE"_s, resource + u'/' + QUuid::fromString(id).toString(QUuid::WithoutBraces));
        }
        return none;
    }, GuiSite::WaitMs);
}

QHash<QString, QVariantMap> tst_PlanAdditionsOnSite::onThePart(const QString &resource)
{
    QHash<QString, QVariantMap> records;
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
    for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
        QVariantMap attributes = entry.toMap().value(u"attributes"_s).toMap();
        if (QUuid::fromString(attributes.value(u"part_uid"_s).toString()).toString() != m_part)
            continue;
        attributes.insert(u"id"_s, QUuid::fromString(entry.toMap().value(u"id"_s).toString()).toString());
        records.insert(attributes.value(u"name"_s).toString(), attributes);
    }
    return records;
}

// The operator makes a new part: the objects tab's add button, then the new row.
void tst_PlanAdditionsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    m_snacks = std::make_unique<SnackRecorder>(m_site->object(u"snackbar"_s));
    QVERIFY(m_snacks->valid());
    QVERIFY(showLink(*m_site, u"desktop"_s));
    QTRY_VERIFY_WITH_TIMEOUT(plan() && plan()->property("loaded").toBool(), GuiSite::WaitMs);
    TARVIK_STEP(QVERIFY(setEditing(true)));
    TARVIK_STEP(QVERIFY(openSidebarTab(0, u"objectsListView"_s)));

    QSet<QUuid> before;
    for (const Model::ShopPart &part : m_site->communicator().cache().shopParts())
        before.insert(part.uid);
    QVERIFY(m_site->clickWhenStill([this] { return shown(u"sidebarAddButton"_s); }, [&] {
        return m_site->communicator().cache().shopParts().size() > std::size_t(before.size());
    }));
    for (const Model::ShopPart &part : m_site->communicator().cache().shopParts()) {
        if (!before.contains(part.uid)) {
            m_part = part.uid.toString();
            m_partName = part.name;
        }
    }
    QVERIFY(!m_part.isEmpty());
    QVERIFY(m_site->clickWhenStill([this] { return shown(u"objectRow"_s, m_partName); },
                                   [this] { return plan()->property("uid").toString() == m_part; }));
    QTRY_VERIFY_WITH_TIMEOUT(plan()->property("loaded").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
}

// A picture takes its own size at the server where that fits the part of the plan in view,
// and else as much of the view as its proportions allow; it lies wholly in the view, whether
// it comes from the sidebar (at the view's centre) or from the plan's menu (where the
// operator clicked, near the view's lower right corner).
void tst_PlanAdditionsOnSite::picturesTakeTheirSizeWhereTheOperatorSeesThem()
{
    const QString folder = m_site->home() + u"/Downloads"_s;
    QVERIFY(QDir().mkpath(folder));
    QImage wide(3000, 1200, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    QVERIFY(wide.save(folder + u"/wide-photo.png"_s));
    QImage small(160, 120, QImage::Format_RGB32);
    small.fill(Qt::darkMagenta);
    QVERIFY(small.save(folder + u"/small-sign.png"_s));
    // The pictures go with the case: where they lie the plan takes no click of a case after.
    QSet<QString> picturesBefore;
    for (const QVariantMap &record : onThePart(u"image_items"_s))
        picturesBefore.insert(record.value(u"id"_s).toString());
    const auto removePictures = qScopeGuard([this, picturesBefore] {
        m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
        QVERIFY(removeFromThePart(u"image_items"_s, picturesBefore));
    });
    TARVIK_STEP(QVERIFY(setEditing(true)));
    const QRectF view = viewOfPlan();
    QVERIFY2(view.width() > 200 && view.height() > 200, qPrintable(u"%1 x %2"_s.arg(view.width()).arg(view.height())));
    const auto inView = [&view](const QRectF &rect) {
        return rect.left() >= std::ceil(view.left()) && rect.top() >= std::ceil(view.top())
               && rect.right() <= std::floor(view.right()) && rect.bottom() <= std::floor(view.bottom());
    };
    const auto rectOf = [](const QVariantMap &record) {
        return QRectF(record.value(u"x"_s).toDouble(), record.value(u"y"_s).toDouble(),
                      record.value(u"width"_s).toDouble(), record.value(u"height"_s).toDouble());
    };

    // The picture's rectangle at the server, once the plan shows it chosen as the new item.
    const auto added = [this, &rectOf](const QString &name) {
        QRectF stored;
        QVariantMap record;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!(record = onThePart(u"image_items"_s).value(name)).isEmpty(),
                                     GuiSite::WaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"uidsOf(selectedImages)"_s, plan()).toStringList(),
                                      QStringList{record.value(u"id"_s).toString()}, GuiSite::WaitMs);
            stored = rectOf(record);
        }();
        return stored;
    };

    // From the sidebar: the view's centre is where it goes.
    TARVIK_STEP(QVERIFY(openSidebarTab(4, u"imagesListView"_s)));
    QVERIFY(m_site->clickWhenStill([this] { return shown(u"sidebarAddButton"_s); },
                                   [this] { return m_site->object(u"planImageFileDialog"_s)->property("visible").toBool(); }));
    QVERIFY(openInPictureDialog(*m_site, u"wide-photo.png"_s));
    const QRectF photo = added(u"wide-photo.png"_s);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!photo.size().isEmpty(), "the picture is stored without a size");
    QVERIFY2(inView(photo), qPrintable(u"(%1, %2) %3 x %4 is not wholly in view"_s.arg(photo.x())
                                               .arg(photo.y()).arg(photo.width()).arg(photo.height())));
    // As large as the view lets it be, its proportions kept.
    QVERIFY2(photo.width() == std::floor(view.right()) - std::ceil(view.left())
                     || photo.height() == std::floor(view.bottom()) - std::ceil(view.top()),
             qPrintable(u"(%1, %2) %3 x %4 in the view (%5, %6) %7 x %8"_s.arg(photo.x())
                                .arg(photo.y()).arg(photo.width()).arg(photo.height())
                                .arg(view.x()).arg(view.y()).arg(view.width()).arg(view.height())));
    QVERIFY2(std::abs(photo.width() / photo.height() - 2.5) < 0.01,
             qPrintable(u"%1 x %2"_s.arg(photo.width()).arg(photo.height())));

    // From the menu, where the operator clicked near the upper right corner of the view (the
    // photo fills the view's width below).
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    QTRY_VERIFY(!m_site->evaluate(u"shopCanvas.hasSelected()"_s, plan()).toBool());
    QVERIFY2(photo.top() > view.top() + 200, qPrintable(QString::number(photo.top())));
    const QPointF corner(view.right() - 40, view.top() + 40);
    QObject *menu = plan()->property("menu").value<QObject *>();
    QVERIFY(menu);
    QVERIFY(m_site->clickAt(canvas()->mapToScene(corner).toPoint()));
    QTRY_VERIFY(menu->property("opened").toBool());
    QVERIFY(m_site->click(shown(u"addImageEntry"_s)));
    QTRY_VERIFY(!menu->property("visible").toBool());
    QVERIFY(openInPictureDialog(*m_site, u"small-sign.png"_s));
    const QRectF sign = added(u"small-sign.png"_s);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(sign.size(), QSizeF(160, 120));
    QVERIFY2(inView(sign), qPrintable(u"(%1, %2) is not wholly in view"_s.arg(sign.x()).arg(sign.y())));
    // Moved back only as far as it had to go: to the left, and not at all up or down.
    QCOMPARE(sign.right(), std::floor(view.right()));
    QCOMPARE(sign.y(), canvas()->property("lastClickPointSnapped").toPointF().y());

    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"plan-new-pictures"_s).isEmpty());
}

// A new zone lies wholly in the part of the plan in view: from the sidebar centred in the
// view, from the plan's menu where the operator clicked, moved back as far as it must when
// that is near the view's lower right corner.
void tst_PlanAdditionsOnSite::zonesTakeTheirPlaceInView()
{
    TARVIK_STEP(QVERIFY(setEditing(true)));
    // The messages of cases before go first: the snack bar takes the clicks near the view's
    // lower edge.
    QObject *message = m_site->object(u"snackbarPopup"_s);
    QVERIFY(message);
    QTRY_VERIFY_WITH_TIMEOUT(!message->property("visible").toBool(), GuiSite::WaitMs);
    const QRectF view = viewOfPlan();
    QVERIFY(!view.isEmpty());
    const auto inView = [&view](const QRectF &rect) {
        return rect.left() >= std::ceil(view.left()) && rect.top() >= std::ceil(view.top())
               && rect.right() <= std::floor(view.right()) && rect.bottom() <= std::floor(view.bottom());
    };
    const auto text = [](const QRectF &rect) {
        return u"(%1, %2) %3 x %4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    };
    // The zone the server holds on the part that was not there before, once the plan shows it
    // chosen.
    const auto added = [this](const QSet<QString> &before) {
        QRectF stored;
        [&] {
            QVariantMap record;
            QTRY_VERIFY_WITH_TIMEOUT(
                    [&] {
                        for (const QVariantMap &zone : onThePart(u"zones"_s)) {
                            if (!before.contains(zone.value(u"id"_s).toString())) {
                                record = zone;
                                return true;
                            }
                        }
                        return false;
                    }(),
                    GuiSite::WaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"uidsOf(selectedZones)"_s, plan()).toStringList(),
                                      QStringList{record.value(u"id"_s).toString()}, GuiSite::WaitMs);
            stored = QRectF(record.value(u"x"_s).toDouble(), record.value(u"y"_s).toDouble(),
                            record.value(u"width"_s).toDouble(), record.value(u"height"_s).toDouble());
        }();
        return stored;
    };
    const auto ids = [this] {
        QSet<QString> found;
        for (const QVariantMap &zone : onThePart(u"zones"_s))
            found.insert(zone.value(u"id"_s).toString());
        return found;
    };
    // The zones go with the case: where they lie the plan takes no click of a case after.
    const auto removeZones = qScopeGuard([this, kept = ids()] {
        m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
        QVERIFY(removeFromThePart(u"zones"_s, kept));
    });

    // From the sidebar: in the middle of the view, a grid step at most away.
    TARVIK_STEP(QVERIFY(openSidebarTab(1, u"zonesListView"_s)));
    QSet<QString> before = ids();
    QVERIFY(m_site->clickWhenStill([this] { return shown(u"sidebarAddButton"_s); },
                                   [&] { return ids().size() > before.size(); }));
    const QRectF middle = added(before);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(inView(middle), qPrintable(text(middle)));
    QVERIFY2(std::abs(middle.center().x() - view.center().x()) <= 16
                     && std::abs(middle.center().y() - view.center().y()) <= 16,
             qPrintable(text(middle) + u" in "_s + text(view)));

    // From the menu near the view's lower right corner: moved back into the view.
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"shopCanvas.hasSelected()"_s, plan()).toBool(),
                             GuiSite::WaitMs);
    const QPointF corner(view.right() - 40, view.bottom() - 40);
    QObject *menu = plan()->property("menu").value<QObject *>();
    QVERIFY(menu);
    QVERIFY(m_site->clickAt(canvas()->mapToScene(corner).toPoint()));
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), GuiSite::WaitMs);
    before = ids();
    QVERIFY(m_site->click(shown(u"addZoneEntry"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), GuiSite::WaitMs);
    const QRectF cornerZone = added(before);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(inView(cornerZone), qPrintable(text(cornerZone) + u" in "_s + text(view)));
    QCOMPARE(cornerZone.size(), QSizeF(96, 96));
    QCOMPARE(cornerZone.right(), std::floor(view.right()));
    QCOMPARE(cornerZone.bottom(), std::floor(view.bottom()));

    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    QVERIFY(waitForStillPicture(*m_site));
    // Nothing chosen any more, the sidebar stays on the zones' tab.
    QCOMPARE(m_site->item(u"shopTabBar"_s)->property("currentIndex").toInt(), 1);
    QVERIFY(!m_site->screenshot(u"plan-new-zones"_s).isEmpty());
}

// A new button "Half power" runs "Установить мощность" at 55 % on "Сборочный участок". The
// button dialog says that its actions change only zones in manual mode. Pressed while the zone
// is in automatic mode (with the demonstration's "Автоматический режим" toggle held, and
// again released) the journal reads the press and the run, the lamp keeps its power and the
// operator reads that nothing was changed; once the zone is in manual mode the lamp takes 55 %
// and nothing of the kind is said.
void tst_PlanAdditionsOnSite::buttonOverAnAutomaticZoneSaysItChangedNothing()
{
    QUuid zone;
    for (const Model::Zone &each : m_site->communicator().cache().zones()) {
        if (each.name == u"Сборочный участок"_s)
            zone = each.uid;
    }
    QVERIFY(!zone.isNull());
    QUuid lamp;
    for (const Model::DeviceDescriptor &device : m_site->communicator().cache().deviceDescriptors()) {
        if (device.zoneUid == zone && device.url == QUrl(u"Lamp.qml"_s))
            lamp = device.uid;
    }
    QVERIFY2(!lamp.isNull(), "the zone has no lamp");
    const auto lampPower = [&] { return AtServer::deviceState(*m_site, lamp, u"power"_s); };
    const auto lampMode = [&] {
        return AtServer::record(*m_site, u"device_modes"_s, lamp).value(u"mode"_s).toString();
    };
    const auto journalSince = [this](qint64 from) { return AtServer::journalSince(*m_site, from); };

    // The button, added in the sidebar's buttons tab and opened from its row's menu.
    TARVIK_STEP(QVERIFY(setEditing(true)));
    TARVIK_STEP(QVERIFY(openSidebarTab(2, u"buttonsListView"_s)));
    const int buttons = onThePart(u"buttons"_s).size();
    QVERIFY(m_site->clickWhenStill([this] { return shown(u"sidebarAddButton"_s); },
                                   [&] { return onThePart(u"buttons"_s).size() == buttons + 1; }));
    QString defaultName;
    QTRY_VERIFY_WITH_TIMEOUT(
            ([&] {
                for (const Model::Button &each : m_site->communicator().cache().buttons()) {
                    if (each.partUid.toString() == m_part)
                        defaultName = each.name;
                }
                return !defaultName.isEmpty() && shown(u"buttonRow"_s, defaultName);
            }()),
            GuiSite::WaitMs);
    // The menu of the list shown now: a list of a tab left before may still be on its way out.
    QQuickItem *list = shown(u"buttonsListView"_s);
    QVERIFY(list);
    QObject *rowMenu = list->findChild<QObject *>(u"buttonMenu"_s);
    QVERIFY(rowMenu);
    QVERIFY(openPopupBy(*m_site, [&] { return findIn(shown(u"buttonRow"_s, defaultName), u"rowMenuButton"_s); },
                        rowMenu));
    QObject *dialog = m_site->object(u"buttonEditDialog"_s);
    QVERIFY(dialog);
    QVERIFY(m_site->click(shown(u"editEntry"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool() && dialog->property("item").value<QObject *>(),
                             GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    auto *form = dialog->property("item").value<QQuickItem *>();
    QVERIFY(form);

    // What the dialog tells before anything is chosen.
    QQuickItem *note = findIn(form, u"manualModeNote"_s);
    QVERIFY2(note && note->isVisible(), "the dialog does not say that buttons act in manual mode");
    QVERIFY2(note->property("text").toString().contains(u"ручном режиме"_s),
             qPrintable(note->property("text").toString()));

    QVERIFY(typeInto(*m_site, findIn(form, u"nameField"_s), u"Half power"_s));
    QQuickItem *editor = findIn(form, u"parametersEditor"_s);
    QVERIFY(editor);
    QQuickItem *add = findIn(editor, u"addActionButton"_s);
    QVERIFY(add);
    revealInDialog(add);
    QVERIFY(m_site->click(add));
    QTRY_COMPARE(editor->property("count").toInt(), 1);
    QQuickItem *picker = nullptr;
    QTRY_VERIFY((picker = findIn(editor, u"actionPicker"_s)) != nullptr);
    QTRY_COMPARE(picker->property("selectedText").toString(), u"Установить мощность"_s);
    QQuickItem *power = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
            ([&] {
                QQuickItem *loader = findIn(editor, u"valueEditor"_s);
                power = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
                return power && power->isVisible();
            }()),
            GuiSite::WaitMs);
    revealInDialog(power);
    QVERIFY(typeInto(*m_site, power, u"55"_s));
    QTRY_COMPARE(power->property("value").toInt(), 55);
    QQuickItem *zones = findIn(editor, u"zonesSelector"_s);
    QVERIFY(zones);
    QQuickItem *row = nullptr;
    QTRY_VERIFY([&] {
        const std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
            if (item->isVisible() && item->property("text").toString() == u"Сборочный участок"_s
                && item->property("checked").isValid())
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = find(child))
                    return found;
            }
            return nullptr;
        };
        return (row = find(zones)) != nullptr;
    }());
    revealInDialog(row);
    QVERIFY(m_site->click(row));
    QTRY_VERIFY(row->property("checked").toBool());
    revealInDialog(note);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"button-edit-manual-mode-note"_s).isEmpty());
    QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
    QTRY_VERIFY(!dialog->property("visible").toBool());

    QVariantMap stored;
    QTRY_VERIFY_WITH_TIMEOUT((stored = onThePart(u"buttons"_s).value(u"Half power"_s), !stored.isEmpty()),
                             GuiSite::WaitMs);
    const std::vector<Model::ActionBlueprintInstance> actions
            = Model::ActionBlueprintInstance::listFromVariant(stored.value(u"blueprints"_s));
    QCOMPARE(actions.size(), std::size_t(1));
    QCOMPARE(actions.front().zones, QSet<QUuid>{zone});
    QVERIFY(!actions.front().properties.empty());
    QCOMPARE(actions.front().properties.front().value.toPlainVariant().toInt(), 55);
    const QUuid halfPower = QUuid::fromString(stored.value(u"id"_s).toString());
    QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(m_site->communicator().cache().buttons().cbegin(),
                        m_site->communicator().cache().buttons().cend(),
                        [&](const Model::Button &each) {
                            return each.uid == halfPower && each.blueprints.size() == 1;
                        }),
            GuiSite::WaitMs);

    // Pressed on the plan as an operator does, with edit mode off.
    TARVIK_STEP(QVERIFY(setEditing(false)));
    const auto tile = [this] { return shownWith(u"buttonTile"_s, "name", u"Half power"_s); };
    QTRY_VERIFY_WITH_TIMEOUT(tile() != nullptr, GuiSite::WaitMs);
    const QString ranText = u"Выполнение действия \"Установить мощность\" с зонами [Сборочный участок]"_s;
    for (const int held : {1, 0}) {
        QVERIFY(AtServer::setButtonState(*m_site, u"Автоматический режим"_s, held));
        QTRY_COMPARE_WITH_TIMEOUT(lampMode(), u"Auto"_s, GuiSite::WaitMs);
        const QVariant powerBefore = lampPower();
        const qint64 from = QDateTime::currentMSecsSinceEpoch() - 1000;
        const qsizetype said = m_snacks->texts.size();
        QVERIFY(m_site->clickWhenStill(tile, [&] { return journalSince(from).contains(ranText); }));
        QTRY_VERIFY_WITH_TIMEOUT(journalSince(from).contains(u"Нажата кнопка 'Half power'"_s), GuiSite::WaitMs);
        QVERIFY2(m_snacks->waitFor(said, u"Кнопка «Half power» ничего не изменила: зоны [Сборочный участок] "
                                          "в автоматическом режиме, а действия кнопок меняют только зоны "
                                          "в ручном режиме."_s),
                 qPrintable(m_snacks->texts.mid(said).join(u" | "_s)));
        QCOMPARE(lampMode(), u"Auto"_s);
        QCOMPARE(lampPower(), powerBefore);
        if (held == 1) {
            QVERIFY(m_site->waitForFrame());
            QVERIFY(!m_site->screenshot(u"button-press-changed-nothing"_s).isEmpty());
        }
    }

    // The zone taken into manual mode on its own part's plan, through the drawer at 80 %.
    QString workshop;
    for (const Model::Zone &each : m_site->communicator().cache().zones()) {
        if (each.uid == zone)
            workshop = each.partUid.toString();
    }
    QString workshopName;
    for (const Model::ShopPart &part : m_site->communicator().cache().shopParts()) {
        if (part.uid.toString() == workshop)
            workshopName = part.name;
    }
    TARVIK_STEP(QVERIFY(showPart(workshop, workshopName)));
    QObject *drawer = m_site->object(u"brightnessDrawer"_s);
    QVERIFY(drawer);
    QVERIFY(openPopupBy(*m_site,
                        [this] { return shownWith(u"zoneTile"_s, "name", u"Сборочный участок"_s); },
                        drawer));
    QVERIFY(m_site->click(shown(u"percentButton80"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(lampMode(), u"Manual"_s, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(lampPower().toInt(), 80, GuiSite::WaitMs);
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    QTRY_VERIFY(!drawer->property("visible").toBool());

    // Back on the new part, the same press sets the lamp to 55 % and says nothing.
    TARVIK_STEP(QVERIFY(showPart(m_part, m_partName)));
    const qsizetype said = m_snacks->texts.size();
    QVERIFY(m_site->clickWhenStill(tile, [&] { return lampPower().toInt() == 55; }));
    QVERIFY(m_site->waitForFrame());
    QVERIFY2(m_snacks->texts.mid(said).filter(u"ничего не изменила"_s).isEmpty(),
             qPrintable(m_snacks->texts.mid(said).join(u" | "_s)));
}

// The server's store refuses every change of a part, as a full disk would: the rename dialog,
// opened from the part's row menu, stays open with the typed name and the server's reason, and
// the part keeps its name. Once the store takes changes again, OK renames it and closes.
void tst_PlanAdditionsOnSite::refusedRenameKeepsTheDialog()
{
    TARVIK_STEP(QVERIFY(setEditing(true)));
    TARVIK_STEP(QVERIFY(openSidebarTab(0, u"objectsListView"_s)));
    QCOMPARE(storedPartName(), m_partName);
    QObject *menu = m_site->object(u"objectMenu"_s);
    QVERIFY(menu);
    QVERIFY(openPopupBy(*m_site, [this] {
        QQuickItem *row = shown(u"objectRow"_s, m_partName);
        return row ? findIn(row, u"rowMenuButton"_s) : nullptr;
    }, menu));
    QObject *dialog = m_site->object(u"objectDialog"_s);
    QVERIFY(dialog);
    QVERIFY(openPopupBy(*m_site, [this] { return shown(u"renameObjectEntry"_s); }, dialog));
    QQuickItem *content = dialog->property("item").value<QQuickItem *>();
    QQuickItem *field = content ? findIn(content, u"objectNameField"_s) : nullptr;
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), m_partName);
    const QString typed = m_partName + u" Б"_s;

    RefusedChanges refused(*m_site, u"ShopParts"_s);
    QVERIFY(refused.active());
    QVERIFY(typeInto(*m_site, field, typed));
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), typed, GuiSite::WaitMs);
    auto *ok = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok);
    QVERIFY(m_site->click(ok));
    TARVIK_STEP(refusalOf(dialog));
    QCOMPARE(field->property("text").toString(), typed);
    QCOMPARE(storedPartName(), m_partName);
    // The central report says it over the dialog too; the dialog stays once it is read.
    QVERIFY(QTest::qWaitFor([this] { return shown(u"errorPopupOk"_s) != nullptr; }, GuiSite::WaitMs));
    QVERIFY(m_site->click(shown(u"errorPopupOk"_s)));
    QVERIFY(QTest::qWaitFor([this] { return shown(u"errorPopupOk"_s) == nullptr; }, GuiSite::WaitMs));
    QVERIFY(dialog->property("visible").toBool());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"plan-part-rename-refused"_s).isEmpty());

    QVERIFY(refused.lift());
    QVERIFY(m_site->click(ok));
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return storedPartName() == typed; }, GuiSite::WaitMs));
    // The part is this test's own: it goes on under its new name.
    m_partName = typed;
}

TARVIK_GUI_TEST_MAIN(tst_PlanAdditionsOnSite)

#include "tst_planadditionsonsite.moc"
