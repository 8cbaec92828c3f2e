// The plan item forms in dialogs of the client on the demonstration site: each form opened
// for an item of the site, edited with mouse and keys, saved, and the change read back from
// the server; the zone presentation dialog likewise; the zone check list as zones are added on
// the server. A save the server's store refuses keeps the form open with the edit and the
// reason, and the next OK saves it.
#include "apitestsupport.h"
#include "guisite.h"
#include "messagecapture.h"
#include "sitesteps.h"
#include "refusedchanges.h"

#include "conversion/jsonapizone.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/nodeinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QQmlProperty>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUuid>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

class tst_PlanItemFormsOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void buttonFormHiddenWithOneActionOnTwoZones();
    void buttonActionTimeInErrorHoldsOk();
    void indicatorFormSwitchedToTextKeepsItsSource();
    void imageFormSendsOnlyItsKeys();
    void presentationKeepsTheZoneOnThePlan_data();
    void presentationKeepsTheZoneOnThePlan();
    void presentationInsideThePlanSendsNoPosition();
    void presentationDotToRectangleKeepsOnlyRotation();
    void presentationNumberPastItsLimitHoldsSave_data();
    void presentationNumberPastItsLimitHoldsSave();
    void zonesTableKeepsTicksWhenAZoneIsAdded();
    void presentationImageReachesTheServerUnderItsHash();
    void cancelSendsNothing_data();
    void cancelSendsNothing();
    void lostConnectionKeepsTheEdits_data();
    void lostConnectionKeepsTheEdits();
    void formForAnUnknownItemSaysSoAndSendsNothing_data();
    void formForAnUnknownItemSaysSoAndSendsNothing();
    void presentationIsNotOpenedForAnUnknownZone();
    void refusedSaveKeepsTheForm_data();
    void refusedSaveKeepsTheForm();

private:
    QObject *dialog(const char *name) const
    {
        return m_site->window()->property(name).value<QObject *>();
    }
    // Opens the dialog for the item and waits for its form.
    QObject *openForm(const char *name, const QString &uid);
    // Scrolls the dialog's content so that the item is in view.
    void reveal(QObject *dialog, QQuickItem *item);
    void save(QObject *dialog);
    QVariantMap serverRecord(const QString &resource, const QString &uid);
    // The first visible item under root whose text is that text.
    static QQuickItem *withText(QQuickItem *root, const QString &text);
    static QQuickItem *named(QQuickItem *root, const QString &objectName);
    // The form's member of that name, or else its item of that object name.
    static QQuickItem *child(QObject *object, const char *property)
    {
        if (!object)
            return nullptr;
        if (auto *member = object->property(property).value<QQuickItem *>())
            return member;
        return named(qobject_cast<QQuickItem *>(object), QString::fromLatin1(property));
    }

    QUuid addZone(const QString &name, double x, double y, double width, double height);
    // The attributes of every record of the resource by id, but the barrier zone's.
    QMap<QString, QVariantMap> listing(const QString &resource);
    // Has the client rename a zone of its own and waits for the server to hold the name: a
    // change the client sent before has then had its turn at the server too.
    bool barrier();
    // Chooses the entry (at that row of the menu) of a menu field with the mouse.
    void choose(QObject *host, QQuickItem *field, const QString &entry, int row);

    std::unique_ptr<GuiSite> m_site;
    QUuid m_barrierZone;
    int m_barriers = 0;
};

QObject *tst_PlanItemFormsOnSite::openForm(const char *name, const QString &uid)
{
    QObject *host = dialog(name);
    if (!host)
        return nullptr;
    host->setProperty("uid", uid);
    QMetaObject::invokeMethod(host, "open");
    // The dialog gives its content the focus once it has opened: clicks come after that, on
    // the form as a frame shows it.
    const auto ready = [host] {
        return host->property("opened").toBool() && host->property("item").value<QObject *>();
    };
    if (!QTest::qWaitFor(ready, GuiSite::WaitMs) || !m_site->waitForFrame()) {
        QTest::qFail("the dialog did not open with its form", __FILE__, __LINE__);
        return nullptr;
    }
    return host->property("item").value<QObject *>();
}

void tst_PlanItemFormsOnSite::reveal(QObject *host, QQuickItem *item)
{
    auto *flickable = host->property("flickable").value<QQuickItem *>();
    QQuickItem *content = flickable ? flickable->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content)
        return;
    const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal most = std::max<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height());
    flickable->setProperty("contentY", std::clamp<qreal>(top - 40, 0, most));
    QCoreApplication::processEvents();
}

void tst_PlanItemFormsOnSite::save(QObject *host)
{
    QQuickItem *button = child(host, "positiveButton");
    QVERIFY(button);
    m_site->click(button);
    QTRY_VERIFY(!host->property("visible").toBool());
}

QVariantMap tst_PlanItemFormsOnSite::serverRecord(const QString &resource, const QString &uid)
{
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
    if (!reply)
        return {};
    const QUuid wanted = QUuid::fromString(uid);
    for (const QVariant &entry : reply->value(u"data"_s).toList()) {
        const QVariantMap record = entry.toMap();
        if (QUuid::fromString(record.value(u"id"_s).toString()) == wanted)
            return record.value(u"attributes"_s).toMap();
    }
    return {};
}

QQuickItem *tst_PlanItemFormsOnSite::withText(QQuickItem *root, const QString &text)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->property("text").toString() == text)
        return root;
    for (QQuickItem *item : root->childItems()) {
        if (QQuickItem *found = withText(item, text))
            return found;
    }
    return nullptr;
}

QQuickItem *tst_PlanItemFormsOnSite::named(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *item : root->childItems()) {
        if (QQuickItem *found = named(item, objectName))
            return found;
    }
    return nullptr;
}

void tst_PlanItemFormsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    const BackendDataCache &cache = m_site->communicator().cache();
    QTRY_VERIFY_WITH_TIMEOUT(!cache.buttons().empty() && !cache.indicators().empty()
                                     && !cache.imageItems().empty() && !cache.blueprints().empty()
                                     && !cache.deviceDescriptors().empty(),
                             GuiSite::WaitMs);
    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/PlanItemFormsSite.qml"_s)));
}

// A refusal's central report read by the case that caused it: left unread, it would keep the
// main window redrawing at full frame rate through every case after it.
void tst_PlanItemFormsOnSite::cleanup()
{
    QVERIFY(m_site->reportsRead());
}

void tst_PlanItemFormsOnSite::buttonFormHiddenWithOneActionOnTwoZones()
{
    const BackendDataCache &cache = m_site->communicator().cache();
    const QString uid = cache.buttons().front().uid.toString();
    QUuid setPower;
    for (const Model::ActionBlueprint &blueprint : cache.blueprints()) {
        if (blueprint.name == u"Установить мощность"_s)
            setPower = blueprint.uid;
    }
    QVERIFY(!setPower.isNull());
    QHash<QString, QUuid> zones;
    for (const Model::Zone &zone : cache.zones())
        zones.insert(zone.name, zone.uid);
    const QVariantMap before = serverRecord(u"buttons"_s, uid);
    QVERIFY(before.value(u"visible"_s).toBool());

    QObject *form = openForm("buttonDialog", uid);
    QVERIFY(form);
    QObject *host = dialog("buttonDialog");
    QQuickItem *hidden = child(form, "hiddenCheckbox");
    QVERIFY(hidden && !hidden->property("checked").toBool());
    // The form may open where a case before scrolled it: a person scrolls to the box first.
    reveal(host, hidden);
    m_site->click(hidden);
    QTRY_VERIFY_WITH_TIMEOUT(hidden->property("checked").toBool(), GuiSite::WaitMs);

    // The site's button holds one action: it goes, and a new "set power" card takes its place.
    QQuickItem *editor = child(form, "parametersEditor");
    QVERIFY(editor);
    QTRY_COMPARE(editor->property("count").toInt(), 1);
    QQuickItem *remove = named(editor, u"removeActionButton"_s);
    QVERIFY(remove);
    reveal(host, remove);
    m_site->click(remove);
    QTRY_COMPARE(editor->property("count").toInt(), 0);
    QQuickItem *add = named(editor, u"addActionButton"_s);
    QVERIFY(add);
    reveal(host, add);
    m_site->click(add);
    QTRY_COMPARE(editor->property("count").toInt(), 1);

    QQuickItem *selector = nullptr;
    QTRY_VERIFY((selector = named(editor, u"zonesSelector"_s)) != nullptr);
    for (const QString &name : {u"Склад"_s, u"Сборочный участок"_s}) {
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = withText(selector, name)) != nullptr);
        reveal(host, row);
        m_site->click(row);
        QTRY_VERIFY(row->property("checked").toBool());
    }
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"button-edit"_s).isEmpty());
    TARVIK_STEP(save(host));

    QVariantMap after;
    QTRY_VERIFY_WITH_TIMEOUT((after = serverRecord(u"buttons"_s, uid),
                              !after.value(u"visible"_s).toBool()),
                             GuiSite::WaitMs);
    const std::vector<Model::ActionBlueprintInstance> actions
            = Model::ActionBlueprintInstance::listFromVariant(after.value(u"blueprints"_s));
    QCOMPARE(actions.size(), size_t(1));
    QCOMPARE(actions.front().blueprint, setPower);
    QCOMPARE(actions.front().zones,
             (QSet<QUuid>{zones.value(u"Склад"_s), zones.value(u"Сборочный участок"_s)}));
    QVERIFY(!actions.front().properties.empty());
    // Everything the form does not edit stays.
    for (const QString &key : {u"name"_s, u"x"_s, u"y"_s, u"width"_s, u"height"_s, u"part_uid"_s,
                               u"toggle"_s, u"on_color"_s, u"off_color"_s})
        QCOMPARE(after.value(key), before.value(key));
}

// A button's action that runs a blueprint with a time input: a text that is no time is the
// field's error and keeps OK off, as the field keeps the time it had; a time typed after it
// lets OK on again, and OK stores that time as the blueprint's time node reads it.
void tst_PlanItemFormsOnSite::buttonActionTimeInErrorHoldsOk()
{
    const QUuid node = QUuid::createUuid();
    Model::NodePropertyInstance time(node, u"time"_s);
    time.userDescription = u"Время пуска"_s;
    time.value = Model::TypedValue::fromString(u"08:00:00"_s);
    time.valueLimits = Model::ValueLimits::fromStringLimits(0, 64, QString());
    time.valueLimits.setInputHint(Model::InputHint::StringTime);
    time.exposed = true;
    Model::NodeInstance timeNode(node, u"time_input"_s);
    timeNode.properties.push_back(time);
    Model::ActionBlueprint blueprint(u"Кнопка по времени"_s, QUuid());
    blueprint.nodes.push_back(timeNode);
    std::vector<QUuid> added;
    m_site->communicator().addBlueprints({blueprint},
                                         [&added](const std::vector<QUuid> &uids) { added = uids; });
    QTRY_VERIFY_WITH_TIMEOUT(!added.empty(), GuiSite::WaitMs);
    const QUuid blueprintUid = added.front();
    QVERIFY(!blueprintUid.isNull());

    // The site's last button runs it, at its stored time.
    const BackendDataCache &cache = m_site->communicator().cache();
    Model::Button button = cache.buttons().back();
    const QString uid = button.uid.toString();
    button.blueprints = {Model::ActionBlueprintInstance(
            blueprintUid, {Model::ExposedPropertyValue(time.globalName, time.value, std::nullopt)}, {})};
    m_site->communicator().changeButtons({button});
    const auto storedTime = [&]() -> QString {
        const std::vector<Model::ActionBlueprintInstance> actions
                = Model::ActionBlueprintInstance::listFromVariant(
                        serverRecord(u"buttons"_s, uid).value(u"blueprints"_s));
        if (actions.size() != 1 || actions.front().blueprint != blueprintUid)
            return {};
        const std::optional<Model::ExposedPropertyValue> value
                = actions.front().propertyValue(time.globalName);
        return value ? value->value.toPlainVariant().toString() : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(storedTime(), u"08:00:00"_s, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
            ([&] {
                for (const Model::Button &held : m_site->communicator().cache().buttons()) {
                    if (held.uid == button.uid)
                        return held.blueprints.size() == 1 && held.blueprints.front().blueprint == blueprintUid;
                }
                return false;
            }()),
            GuiSite::WaitMs);

    QObject *form = openForm("buttonDialog", uid);
    QVERIFY(form);
    QObject *host = dialog("buttonDialog");
    // A case that stops half-way leaves no dialog over the later ones.
    const auto closeAtEnd = qScopeGuard([host] {
        if (host->property("visible").toBool())
            QMetaObject::invokeMethod(host, "close");
    });
    QQuickItem *ok = child(host, "positiveButton");
    QVERIFY(ok);
    // The time parameter's field, once the action's card has its editors.
    QQuickItem *field = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
            ([&] {
                QQuickItem *loader = named(qobject_cast<QQuickItem *>(form), u"valueEditor"_s);
                field = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
                return field && field->property("selectedTime").isValid();
            }()),
            GuiSite::WaitMs);
    QCOMPARE(field->property("text").toString(), u"08:00:00"_s);
    QVERIFY(ok->isEnabled());
    reveal(host, field);

    QVERIFY(typeInto(*m_site, field, u"23:75"_s));
    QVERIFY(field->property("hasError").toBool());
    QTRY_VERIFY(!ok->isEnabled());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"button-edit-time-in-error"_s).isEmpty());
    QVERIFY(typeInto(*m_site, field, u"12:30"_s));
    QVERIFY(!field->property("hasError").toBool());
    QTRY_VERIFY(ok->isEnabled());
    TARVIK_STEP(save(host));
    QTRY_COMPARE_WITH_TIMEOUT(storedTime(), u"12:30:00"_s, GuiSite::WaitMs);
}

void tst_PlanItemFormsOnSite::indicatorFormSwitchedToTextKeepsItsSource()
{
    const Model::Indicator stored = m_site->communicator().cache().indicators().front();
    const QString uid = stored.uid.toString();
    const QVariantMap before = serverRecord(u"indicators"_s, uid);
    QCOMPARE(before.value(u"indicator_type"_s).toInt(), 1);
    const QString device = before.value(u"display_value_device"_s).toString();
    const QString property = before.value(u"display_value_property"_s).toString();
    QVERIFY(!device.isEmpty() && !property.isEmpty());

    QObject *form = openForm("indicatorDialog", uid);
    QVERIFY(form);
    QObject *host = dialog("indicatorDialog");
    QQuickItem *propertySelector = child(form, "propertySelector");
    QVERIFY(propertySelector);
    // The stored parameter is preselected with the device's current value under it.
    QTRY_COMPARE(propertySelector->property("selectedName").toString(), property);
    QTRY_VERIFY(propertySelector->property("helperText").toString().startsWith(u"Текущее значение = "_s));
    QVERIFY(child(form, "valuePropertyEdit")->isVisible());

    // The type menu back to "text", with the mouse.
    QQuickItem *typeField = child(form, "typeField");
    reveal(host, typeField);
    m_site->click(typeField);
    QQuickItem *textEntry = nullptr;
    QTRY_VERIFY((textEntry = withText(m_site->window()->contentItem(), u"Текст"_s)) != nullptr
                && textEntry != typeField);
    m_site->click(textEntry);
    QTRY_COMPARE(typeField->property("selectedIndex").toInt(), 0);
    QTRY_VERIFY(!child(form, "valuePropertyEdit")->isVisible());

    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"indicator-edit"_s).isEmpty());
    TARVIK_STEP(save(host));

    QVariantMap after;
    QTRY_VERIFY_WITH_TIMEOUT((after = serverRecord(u"indicators"_s, uid),
                              after.value(u"indicator_type"_s).toInt() == 0),
                             GuiSite::WaitMs);
    QCOMPARE(after.value(u"display_value_device"_s).toString(), device);
    QCOMPARE(after.value(u"display_value_property"_s).toString(), property);
    QCOMPARE(after.value(u"label"_s).toString(), stored.label);
    QCOMPARE(after.value(u"x"_s), before.value(u"x"_s));
}

void tst_PlanItemFormsOnSite::imageFormSendsOnlyItsKeys()
{
    const QString uid = m_site->communicator().cache().imageItems().front().uid.toString();
    const QVariantMap before = serverRecord(u"image_items"_s, uid);
    QVERIFY(!before.isEmpty());
    QVERIFY(!before.value(u"locked"_s).toBool());

    QObject *form = openForm("imageDialog", uid);
    QVERIFY(form);
    QObject *host = dialog("imageDialog");
    QQuickItem *name = child(form, "nameField");
    QVERIFY(typeInto(*m_site, name, u"Схема"_s));
    QQuickItem *locked = child(form, "lockedCheckbox");
    reveal(host, locked);
    m_site->click(locked);
    QVERIFY(locked->property("checked").toBool());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"image-item-edit"_s).isEmpty());
    TARVIK_STEP(save(host));

    QVariantMap after;
    QTRY_VERIFY_WITH_TIMEOUT((after = serverRecord(u"image_items"_s, uid),
                              after.value(u"locked"_s).toBool()),
                             GuiSite::WaitMs);
    QCOMPARE(after.value(u"name"_s).toString(), u"Схема"_s);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != u"name"_s && it.key() != u"locked"_s)
            QCOMPARE(after.value(it.key()), it.value());
    }
}

QUuid tst_PlanItemFormsOnSite::addZone(const QString &name, double x, double y, double width,
                                       double height)
{
    Model::Zone zone;
    zone.partUid = m_site->communicator().cache().shopParts().front().uid;
    zone.name = name;
    zone.x = x;
    zone.y = y;
    zone.width = width;
    zone.height = height;
    const std::optional<QVariantMap> reply
            = m_site->api(u"POST"_s, u"zones"_s, JsonAPI::Zone::toVariant(zone));
    if (!reply)
        return {};
    const QUuid uid = QUuid::fromString(ApiTest::reportedIds(*reply, u"added"_s).value(0));
    const BackendDataCache &cache = m_site->communicator().cache();
    const bool arrived = QTest::qWaitFor(
            [&] {
                return std::any_of(cache.zones().begin(), cache.zones().end(),
                                   [&](const Model::Zone &known) { return known.uid == uid; });
            },
            GuiSite::WaitMs);
    return arrived ? uid : QUuid();
}

QMap<QString, QVariantMap> tst_PlanItemFormsOnSite::listing(const QString &resource)
{
    QMap<QString, QVariantMap> records;
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
    if (!reply)
        return records;
    for (const QVariant &entry : reply->value(u"data"_s).toList()) {
        const QVariantMap record = entry.toMap();
        const QUuid id = QUuid::fromString(record.value(u"id"_s).toString());
        if (id != m_barrierZone)
            records.insert(id.toString(), record.value(u"attributes"_s).toMap());
    }
    return records;
}

bool tst_PlanItemFormsOnSite::barrier()
{
    if (m_barrierZone.isNull())
        m_barrierZone = addZone(u"Барьер"_s, 3000, 3000, 50, 50);
    if (m_barrierZone.isNull())
        return false;
    const QString uid = m_barrierZone.toString();
    const QString name = u"Барьер %1"_s.arg(++m_barriers);
    m_site->evaluate(u"zonesListModel.changeZoneName(\"%1\", \"%2\")"_s.arg(uid, name));
    return QTest::qWaitFor(
            [&] { return serverRecord(u"zones"_s, uid).value(u"name"_s).toString() == name; },
            GuiSite::WaitMs);
}

void tst_PlanItemFormsOnSite::choose(QObject *host, QQuickItem *field, const QString &entry, int row)
{
    reveal(host, field);
    m_site->click(field);
    // The list shows a few entries at a time: the wanted one is scrolled into view.
    if (auto *list = field->property("list").value<QQuickItem *>()) {
        QTRY_VERIFY(list->isVisible());
        constexpr int Contain = 4;
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, Contain));
        QCoreApplication::processEvents();
    }
    QQuickItem *found = nullptr;
    QTRY_VERIFY((found = withText(m_site->window()->contentItem(), entry)) != nullptr
                && found != field);
    m_site->click(found);
}

void tst_PlanItemFormsOnSite::presentationKeepsTheZoneOnThePlan_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("saved");

    QTest::addRow("past the right edge") << QPointF(4000, 100) << QSizeF(200, 100) << QPointF(3896, 100);
    QTest::addRow("at the right edge") << QPointF(3896, 100) << QSizeF(200, 100) << QPointF(3896, 100);
    QTest::addRow("above the top") << QPointF(100, -20) << QSizeF(200, 100) << QPointF(100, 0);
    QTest::addRow("left of the plan") << QPointF(-1, 100) << QSizeF(200, 100) << QPointF(0, 100);
    QTest::addRow("past the bottom") << QPointF(100, 4000) << QSizeF(200, 100) << QPointF(100, 3996);
    QTest::addRow("inside") << QPointF(100, 120) << QSizeF(200, 100) << QPointF(100, 120);
}

void tst_PlanItemFormsOnSite::presentationKeepsTheZoneOnThePlan()
{
    QFETCH(QPointF, position);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, saved);
    const QUuid uid = addZone(u"Край"_s, position.x(), position.y(), size.width(), size.height());
    QVERIFY(!uid.isNull());
    QObject *content = openForm("presentationDialog", uid.toString());
    QVERIFY(content);
    // A changed name shows that the save went through, also where nothing moves.
    QQuickItem *name = child(content, "nameField");
    m_site->click(name);
    m_site->pressKey(Qt::Key_End);
    m_site->typeText(u" 1"_s);
    TARVIK_STEP(save(dialog("presentationDialog")));

    QVariantMap zone;
    QTRY_VERIFY_WITH_TIMEOUT((zone = serverRecord(u"zones"_s, uid.toString()),
                              zone.value(u"name"_s).toString() == u"Край 1"_s),
                             GuiSite::WaitMs);
    QCOMPARE(QPointF(zone.value(u"x"_s).toDouble(), zone.value(u"y"_s).toDouble()), saved);
    QCOMPARE(zone.value(u"width"_s).toDouble(), size.width());
    QCOMPARE(zone.value(u"height"_s).toDouble(), size.height());
    QVERIFY(m_site->api(u"DELETE"_s, u"zones/"_s + uid.toString(QUuid::WithoutBraces)));
}

// A zone inside the plan is saved without a position: one moved while its dialog was open
// stays where it was moved to.
void tst_PlanItemFormsOnSite::presentationInsideThePlanSendsNoPosition()
{
    const QUuid uid = addZone(u"Внутри"_s, 100, 120, 200, 100);
    QVERIFY(!uid.isNull());
    QObject *content = openForm("presentationDialog", uid.toString());
    QVERIFY(content);

    m_site->evaluate(
            u"zonesListModel.changeZoneGeometry(\"%1\", 300, 400, 200, 100)"_s.arg(uid.toString()));
    const BackendDataCache &cache = m_site->communicator().cache();
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(cache.zones().begin(), cache.zones().end(),
                                         [&](const Model::Zone &zone) {
                                             return zone.uid == uid && zone.x == 300
                                                    && zone.y == 400;
                                         }),
                             GuiSite::WaitMs);

    QQuickItem *name = child(content, "nameField");
    m_site->click(name);
    m_site->pressKey(Qt::Key_End);
    m_site->typeText(u" 2"_s);
    TARVIK_STEP(save(dialog("presentationDialog")));
    QVariantMap zone;
    QTRY_VERIFY_WITH_TIMEOUT((zone = serverRecord(u"zones"_s, uid.toString()),
                              zone.value(u"name"_s).toString() == u"Внутри 2"_s),
                             GuiSite::WaitMs);
    QCOMPARE(QPointF(zone.value(u"x"_s).toDouble(), zone.value(u"y"_s).toDouble()),
             QPointF(300, 400));
    QVERIFY(m_site->api(u"DELETE"_s, u"zones/"_s + uid.toString(QUuid::WithoutBraces)));
}

void tst_PlanItemFormsOnSite::presentationDotToRectangleKeepsOnlyRotation()
{
    QString uid;
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        if (zone.name == u"Проходная"_s)
            uid = zone.uid.toString();
    }
    QVERIFY(!uid.isEmpty());
    const QVariantMap before = serverRecord(u"zones"_s, uid);
    QCOMPARE(before.value(u"shape"_s).toString(), u"dot"_s);
    QVERIFY(before.value(u"shape_params"_s).toMap().contains(u"size"_s));

    QObject *host = dialog("presentationDialog");
    QObject *content = openForm("presentationDialog", uid);
    QVERIFY(content);
    QVERIFY(child(content, "sizeField")->isVisible());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"zone-presentation"_s).isEmpty());
    TARVIK_STEP(choose(host, child(content, "shapeField"), u"Прямоугольник"_s, 0));
    QTRY_VERIFY(!child(content, "sizeField")->isVisible());
    TARVIK_STEP(save(host));

    QVariantMap after;
    QTRY_VERIFY_WITH_TIMEOUT((after = serverRecord(u"zones"_s, uid),
                              after.value(u"shape"_s).toString() != u"dot"_s),
                             GuiSite::WaitMs);
    QCOMPARE(after.value(u"shape_params"_s).toMap(), (QVariantMap{{u"rotation"_s, 0}}));
    QCOMPARE(after.value(u"x"_s), before.value(u"x"_s));
}

void tst_PlanItemFormsOnSite::presentationNumberPastItsLimitHoldsSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("marked");

    QTest::addRow("at the top") << u"360"_s << false;
    QTest::addRow("one past the top") << u"361"_s << true;
    QTest::addRow("at the bottom") << u"-360"_s << false;
    QTest::addRow("one past the bottom") << u"-361"_s << true;
}

// The rotation typed past its limits stays as typed and marked, and Save is refused: the
// server keeps the zone's rotation, never the limit in place of the number. A number of the
// range saves as typed.
void tst_PlanItemFormsOnSite::presentationNumberPastItsLimitHoldsSave()
{
    QFETCH(QString, typed);
    QFETCH(bool, marked);
    const QUuid uid = addZone(u"Поворот"_s, 100, 120, 200, 100);
    QVERIFY(!uid.isNull());
    const auto removeAtEnd = qScopeGuard([this, uid] {
        m_site->api(u"DELETE"_s, u"zones/"_s + uid.toString(QUuid::WithoutBraces));
    });
    QObject *host = dialog("presentationDialog");
    QObject *content = openForm("presentationDialog", uid.toString());
    QVERIFY(content);
    const auto closeAtEnd = qScopeGuard([host] {
        if (host->property("visible").toBool())
            QMetaObject::invokeMethod(host, "close");
    });
    QQuickItem *rotation = child(content, "rotationField");
    QVERIFY(rotation);
    QQuickItem *ok = child(host, "positiveButton");
    QVERIFY(ok);
    QVERIFY(ok->isEnabled());
    reveal(host, rotation);
    const auto storedRotation = [&] {
        return serverRecord(u"zones"_s, uid.toString()).value(u"shape_params"_s).toMap().value(u"rotation"_s);
    };
    const QVariant before = storedRotation();

    QVERIFY(typeInto(*m_site, rotation, typed));
    QCOMPARE(rotation->property("text").toString(), typed);
    QCOMPARE(rotation->property("hasError").toBool(), marked);
    if (!marked) {
        QVERIFY(ok->isEnabled());
        TARVIK_STEP(save(host));
        QTRY_COMPARE_WITH_TIMEOUT(storedRotation().toDouble(), typed.toDouble(), GuiSite::WaitMs);
        return;
    }
    QTRY_VERIFY(!ok->isEnabled());
    // The keyboard gone elsewhere, the field still shows the typed number and its mark.
    m_site->click(child(content, "nameField"));
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(rotation->property("text").toString(), typed);
    QVERIFY(rotation->property("hasError").toBool());
    QVERIFY(!ok->isEnabled());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"zone-presentation-rotation-"_s + QString(typed).replace(u'-', u'm'))
                     .isEmpty());
    // A click on the refused Save and Enter in the field leave the dialog open.
    m_site->click(ok);
    m_site->click(rotation);
    m_site->pressKey(Qt::Key_Return);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(host->property("visible").toBool());
    QCOMPARE(rotation->property("text").toString(), typed);
    QVERIFY(barrier());
    QCOMPARE(storedRotation(), before);

    // Mended, the number saves as typed.
    QVERIFY(typeInto(*m_site, rotation, u"45"_s));
    QTRY_VERIFY(ok->isEnabled());
    TARVIK_STEP(save(host));
    QTRY_COMPARE_WITH_TIMEOUT(storedRotation().toDouble(), 45.0, GuiSite::WaitMs);
}

void tst_PlanItemFormsOnSite::zonesTableKeepsTicksWhenAZoneIsAdded()
{
    QObject *table = m_site->window()->property("zonesTable").value<QObject *>();
    auto *view = qobject_cast<QQuickItem *>(table);
    QVERIFY(view);
    view->setVisible(true);
    const BackendDataCache &cache = m_site->communicator().cache();
    QString gate;
    for (const Model::Zone &zone : cache.zones()) {
        if (zone.name == u"Проходная"_s)
            gate = zone.uid.toString();
    }
    QQuickItem *row = nullptr;
    for (const QString &name : {u"Проходная"_s, u"Склад"_s}) {
        QTRY_VERIFY((row = withText(view, name)) != nullptr);
        m_site->click(row);
        QTRY_VERIFY(row->property("checked").toBool());
    }
    const auto selected = [table] {
        QVariant result;
        QMetaObject::invokeMethod(table, "getSelectedUids", Q_RETURN_ARG(QVariant, result));
        QStringList uids;
        for (const QVariant &uid : result.toList())
            uids << uid.toString();
        uids.sort();
        return uids;
    };
    QString warehouse;
    for (const Model::Zone &zone : cache.zones()) {
        if (zone.name == u"Склад"_s)
            warehouse = zone.uid.toString();
    }
    QStringList expected{gate, warehouse};
    expected.sort();
    QCOMPARE(selected(), expected);

    // A zone an earlier case removed at the server has left the client before the count.
    const auto serverZones = [this] {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"zones"_s);
        return reply ? qsizetype(reply->value(u"data"_s).toList().size()) : qsizetype(-1);
    };
    QVERIFY(QTest::qWaitFor([&] { return qsizetype(cache.zones().size()) == serverZones(); },
                            GuiSite::WaitMs));
    QVERIFY(m_site->waitForFrame());
    const int rows = table->property("count").toInt();
    const QUuid added = addZone(u"Новая"_s, 1000, 1000, 100, 100);
    QVERIFY(!added.isNull());
    QTRY_COMPARE(table->property("count").toInt(), rows + 1);
    QCOMPARE(selected(), expected);
    view->setVisible(false);
    QVERIFY(m_site->api(u"DELETE"_s, u"zones/"_s + added.toString(QUuid::WithoutBraces)));
}

// A PNG chosen in the file dialog, as a person does it, goes to the server with the zone, which
// stores its SHA-256 as the zone's image and gives the same bytes back under it.
void tst_PlanItemFormsOnSite::presentationImageReachesTheServerUnderItsHash()
{
    // The dialog starts in the user's download folder: the picture waits there.
    const QString folder = m_site->home() + u"/Downloads"_s;
    QVERIFY(QDir().mkpath(folder));
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(QColor(0x21, 0x96, 0xf3));
    const QString file = folder + u"/plan-zone.png"_s;
    QVERIFY(picture.save(file, "PNG"));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);

    const QUuid uid = addZone(u"Картинка"_s, 600, 600, 200, 100);
    QVERIFY(!uid.isNull());
    QObject *host = dialog("presentationDialog");
    QObject *content = openForm("presentationDialog", uid.toString());
    QVERIFY(content);
    TARVIK_STEP(choose(host, child(content, "shapeField"), u"Изображение"_s, 4));
    QQuickItem *pathField = child(content, "imagePathField");
    QTRY_VERIFY(pathField->isVisible());
    QCOMPARE(pathField->property("subText").toString(), u"<Без изменения>"_s);
    reveal(host, pathField);
    m_site->click(pathField);

    // The file list of the dialog: the picture's row, then the dialog's own Open button.
    const std::function<QQuickItem *(QQuickItem *)> fileRow
            = [&](QQuickItem *root) -> QQuickItem * {
        if (!root || !root->isVisible())
            return nullptr;
        if (root->property("fileName").toString() == u"plan-zone.png"_s)
            return root;
        for (QQuickItem *item : root->childItems()) {
            if (QQuickItem *found = fileRow(item))
                return found;
        }
        return nullptr;
    };
    auto *files = m_site->object(u"imageFileDialog"_s);
    QVERIFY(files);
    // A click selects the row (the dialog's Open button then takes it); the list may still be
    // laid out as the dialog opens.
    QVERIFY(m_site->clickWhenStill([&] { return fileRow(m_site->window()->contentItem()); },
                                   [&] {
                                       QQuickItem *row = fileRow(m_site->window()->contentItem());
                                       return row && row->property("highlighted").toBool();
                                   }));
    QVERIFY(clickInFileDialog(*m_site, files, u"Открыть"_s));
    QTRY_VERIFY(pathField->property("subText").toString().endsWith(u"/plan-zone.png"_s));
    TARVIK_STEP(save(host));

    QVariantMap zone;
    QTRY_VERIFY_WITH_TIMEOUT((zone = serverRecord(u"zones"_s, uid.toString()),
                              zone.value(u"shape_params"_s).toMap().contains(u"hash"_s)),
                             GuiSite::WaitMs);
    QCOMPARE(zone.value(u"shape_params"_s).toMap().value(u"hash"_s).toString(),
             QString::fromLatin1(hash.toHex()));

    std::optional<QByteArray> readBack;
    const QMetaObject::Connection reading
            = connect(&m_site->communicator(), &AbstractBackendCommunicator::zoneImageReceived,
                      this, [&](const QByteArray &received, const Model::ImageItem::Image &image) {
                          if (received == hash)
                              readBack = image.data;
                      });
    m_site->communicator().getZoneImage(hash);
    QTRY_VERIFY_WITH_TIMEOUT(readBack.has_value(), GuiSite::WaitMs);
    disconnect(reading);
    QCOMPARE(*readBack, bytes);
    QVERIFY(m_site->api(u"DELETE"_s, u"zones/"_s + uid.toString(QUuid::WithoutBraces)));
}

void tst_PlanItemFormsOnSite::cancelSendsNothing_data()
{
    QTest::addColumn<QByteArray>("dialogName");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");

    QTest::addRow("button") << QByteArray("buttonDialog") << u"buttons"_s << u"nameField"_s
                            << u"name"_s;
    QTest::addRow("indicator") << QByteArray("indicatorDialog") << u"indicators"_s
                               << u"labelField"_s << u"label"_s;
    QTest::addRow("picture") << QByteArray("imageDialog") << u"image_items"_s << u"nameField"_s
                             << u"name"_s;
    QTest::addRow("zone presentation")
            << QByteArray("presentationDialog") << u"zones"_s << u"nameField"_s << u"name"_s;
}

// An edit left with the dialog's cancel button goes nowhere: the server keeps every record as
// it was, and the form opened again shows the stored text, not the dropped one.
void tst_PlanItemFormsOnSite::cancelSendsNothing()
{
    QFETCH(QByteArray, dialogName);
    QFETCH(QString, resource);
    QFETCH(QString, field);
    QFETCH(QString, key);
    QVERIFY(barrier());
    const QMap<QString, QVariantMap> before = listing(resource);
    QVERIFY(!before.isEmpty());
    const QString uid = before.firstKey();
    const QString stored = before.first().value(key).toString();

    QObject *host = dialog(dialogName.constData());
    QObject *form = openForm(dialogName.constData(), uid);
    QVERIFY(form);
    QQuickItem *text = child(form, field.toLatin1().constData());
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), stored);
    reveal(host, text);
    QVERIFY(typeInto(*m_site, text, u"Отменено"_s));
    QTRY_COMPARE(text->property("text").toString(), u"Отменено"_s);
    QQuickItem *cancel = child(host, "negativeButton");
    QVERIFY(cancel);
    m_site->click(cancel);
    QTRY_VERIFY(!host->property("visible").toBool());

    QVERIFY(barrier());
    QCOMPARE(listing(resource), before);

    form = openForm(dialogName.constData(), uid);
    QVERIFY(form);
    QCOMPARE(child(form, field.toLatin1().constData())->property("text").toString(), stored);
    m_site->click(child(host, "negativeButton"));
    QTRY_VERIFY(!host->property("visible").toBool());
}

void tst_PlanItemFormsOnSite::lostConnectionKeepsTheEdits_data()
{
    cancelSendsNothing_data();
}

// The connection lost while a form holds a typed name: the lists empty, and the form keeps
// the name, says it is not connected and holds OK back, which saves nothing meanwhile;
// nothing is taken for another station's change. Once the server is back, OK saves the name.
void tst_PlanItemFormsOnSite::lostConnectionKeepsTheEdits()
{
    QFETCH(QByteArray, dialogName);
    QFETCH(QString, resource);
    QFETCH(QString, field);
    QFETCH(QString, key);
    QVERIFY(barrier());
    const QMap<QString, QVariantMap> before = listing(resource);
    QVERIFY(!before.isEmpty());
    const QString uid = before.firstKey();
    const QString stored = before.first().value(key).toString();
    const QString typed = u"Без связи"_s;

    const BackendDataCache &cache = m_site->communicator().cache();
    const auto filled = [&cache] {
        return !cache.zones().empty() && !cache.buttons().empty() && !cache.indicators().empty()
                && !cache.imageItems().empty();
    };
    // Whatever fails, the next case finds the server's lists in.
    const auto refilled = qScopeGuard([&] { QTest::qWaitFor(filled, GuiSite::WaitMs); });

    QObject *host = dialog(dialogName.constData());
    QObject *form = openForm(dialogName.constData(), uid);
    QVERIFY(form);
    QQuickItem *text = child(form, field.toLatin1().constData());
    QVERIFY(text);
    reveal(host, text);
    QVERIFY(typeInto(*m_site, text, typed));
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), typed, GuiSite::WaitMs);
    QObject *merge = qobject_cast<QQuickItem *>(form)->findChild<QObject *>(u"fieldMerge"_s);
    QVERIFY(merge);
    QSignalSpy elsewhere(merge, SIGNAL(changedElsewhere(QStringList)));
    QQuickItem *ok = child(host, "positiveButton");
    QVERIFY(ok && ok->isEnabled());
    QQuickItem *note = child(form, "notConnectedNote");
    QVERIFY(note && !note->isVisible());

    ServerOutage outage(*m_site);
    QVERIFY(outage.lost());
    QTRY_VERIFY_WITH_TIMEOUT(cache.zones().empty() && cache.imageItems().empty(), GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(host->property("visible").toBool());
    QCOMPARE(text->property("text").toString(), typed);
    QVERIFY(note->isVisible());
    QVERIFY(!ok->isEnabled());
    reveal(host, note);
    QVERIFY(m_site->click(ok));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(host->property("visible").toBool());
    QCOMPARE(text->property("text").toString(), typed);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"plan-form-lost-connection-%1"_s.arg(QString::fromLatin1(dialogName))).isEmpty());

    QVERIFY(outage.restore());
    QTRY_VERIFY_WITH_TIMEOUT(filled(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!note->isVisible());
    QCOMPARE(text->property("text").toString(), typed);
    QCOMPARE(elsewhere.size(), 0);
    QCOMPARE(serverRecord(resource, uid).value(key).toString(), stored);
    TARVIK_STEP(save(host));
    QTRY_COMPARE_WITH_TIMEOUT(serverRecord(resource, uid).value(key).toString(), typed, GuiSite::WaitMs);
    // Nothing else of the record was taken from the emptied lists (the presentation dialog
    // stores the text boxes and shape parameters it lays out with any save).
    if (dialogName != "presentationDialog") {
        QVariantMap expected = before.first();
        expected.insert(key, typed);
        QCOMPARE(serverRecord(resource, uid), expected);
    }

    // The name as it was.
    form = openForm(dialogName.constData(), uid);
    QVERIFY(form);
    text = child(form, field.toLatin1().constData());
    reveal(host, text);
    QVERIFY(typeInto(*m_site, text, stored));
    TARVIK_STEP(save(host));
    QTRY_COMPARE_WITH_TIMEOUT(serverRecord(resource, uid).value(key).toString(), stored, GuiSite::WaitMs);
}

void tst_PlanItemFormsOnSite::formForAnUnknownItemSaysSoAndSendsNothing_data()
{
    QTest::addColumn<QByteArray>("dialogName");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("message");

    QTest::addRow("button")
            << QByteArray("buttonDialog") << u"buttons"_s
            << u"Кнопки нет на сервере: она удалена или ещё не получена. Изменения не будут сохранены."_s;
    QTest::addRow("indicator")
            << QByteArray("indicatorDialog") << u"indicators"_s
            << u"Индикатора нет на сервере: он удалён или ещё не получен. Изменения не будут сохранены."_s;
    QTest::addRow("picture")
            << QByteArray("imageDialog") << u"image_items"_s
            << u"Изображения нет на сервере: оно удалено или ещё не получено. Изменения не будут сохранены."_s;
}

// A form opened for a uid the client does not hold tells the user, and saving it changes no
// record at the server.
void tst_PlanItemFormsOnSite::formForAnUnknownItemSaysSoAndSendsNothing()
{
    QFETCH(QByteArray, dialogName);
    QFETCH(QString, resource);
    QFETCH(QString, message);
    QVERIFY(barrier());
    const QMap<QString, QVariantMap> before = listing(resource);
    QVERIFY(!before.isEmpty());

    QObject *host = dialog(dialogName.constData());
    QObject *form = openForm(dialogName.constData(), QUuid::createUuid().toString());
    QVERIFY(form);
    QQuickItem *label = child(form, "unknownItemLabel");
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->property("text").toString(), message);
    // It wraps inside the form instead of running out of the dialog.
    QVERIFY(label->width() <= qobject_cast<QQuickItem *>(form)->width());
    QVERIFY(label->height() > 0);
    if (QByteArray(QTest::currentDataTag()) == "button") {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"button-edit-unknown"_s).isEmpty());
    }
    TARVIK_STEP(save(host));

    QVERIFY(barrier());
    QCOMPARE(listing(resource), before);

    // A known item's form does not show the message.
    form = openForm(dialogName.constData(), before.firstKey());
    QVERIFY(form);
    QVERIFY(!child(form, "unknownItemLabel")->isVisible());
    m_site->click(child(host, "negativeButton"));
    QTRY_VERIFY(!host->property("visible").toBool());
}

// The presentation dialog is not shown for a uid no zone has; the log says why.
void tst_PlanItemFormsOnSite::presentationIsNotOpenedForAnUnknownZone()
{
    QVERIFY(barrier());
    const QMap<QString, QVariantMap> before = listing(u"zones"_s);
    const QString unknown = QUuid::createUuid().toString();
    QObject *host = dialog("presentationDialog");
    MessageCapture log;
    host->setProperty("uid", unknown);
    QMetaObject::invokeMethod(host, "open");
    QTRY_VERIFY(!host->property("visible").toBool());
    QTRY_VERIFY(MessageCapture::logged(u"No zone %1 to edit the presentation of"_s.arg(unknown)));
    QVERIFY(barrier());
    // Only a bounded wait shows that the dialog does not come up late; it starts after the
    // refusal was logged and the server answered a later change.
    QTest::qWait(500);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!host->property("visible").toBool());
    QCOMPARE(listing(u"zones"_s), before);
}

void tst_PlanItemFormsOnSite::refusedSaveKeepsTheForm_data()
{
    QTest::addColumn<QByteArray>("dialogName");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");

    QTest::addRow("button") << QByteArray("buttonDialog") << u"buttons"_s << u"Buttons"_s
                            << u"nameField"_s << u"name"_s;
    QTest::addRow("indicator") << QByteArray("indicatorDialog") << u"indicators"_s
                               << u"Indicators"_s << u"labelField"_s << u"label"_s;
    QTest::addRow("picture") << QByteArray("imageDialog") << u"image_items"_s << u"ImageItems"_s
                             << u"nameField"_s << u"name"_s;
    QTest::addRow("zone presentation") << QByteArray("presentationDialog") << u"zones"_s
                                       << u"Zones"_s << u"nameField"_s << u"name"_s;
}

// The server's store refuses every change of the table, as a full disk would: OK leaves the
// form open with the typed text and the server's reason, and the server keeps the record.
// Once the store takes writes again, OK saves the same edit and closes the form; the record
// is then put back through the form.
void tst_PlanItemFormsOnSite::refusedSaveKeepsTheForm()
{
    QFETCH(QByteArray, dialogName);
    QFETCH(QString, resource);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, key);
    QVERIFY(barrier());
    const QMap<QString, QVariantMap> before = listing(resource);
    QVERIFY(!before.isEmpty());
    const QString uid = before.firstKey();
    const QString stored = before.first().value(key).toString();
    const QString typed = stored + u" отказ"_s;

    RefusedChanges refused(*m_site, table);
    QVERIFY(refused.active());

    QObject *host = dialog(dialogName.constData());
    QObject *form = openForm(dialogName.constData(), uid);
    QVERIFY(form);
    QQuickItem *text = child(form, field.toLatin1().constData());
    QVERIFY(text);
    reveal(host, text);
    QVERIFY(typeInto(*m_site, text, typed));
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), typed, GuiSite::WaitMs);
    QQuickItem *ok = child(host, "positiveButton");
    QVERIFY(ok);
    m_site->click(ok);
    TARVIK_STEP(refusalReportedOf(*m_site, host));
    QCOMPARE(host->property("item").value<QObject *>(), form);
    QCOMPARE(text->property("text").toString(), typed);
    QCOMPARE(listing(resource).value(uid).value(key).toString(), stored);
    if (QByteArray(QTest::currentDataTag()) == "button") {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"plan-form-refused"_s).isEmpty());
    }

    QVERIFY(refused.lift());
    m_site->click(ok);
    QVERIFY(QTest::qWaitFor([host] { return !host->property("visible").toBool(); }, GuiSite::WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return listing(resource).value(uid).value(key).toString() == typed; },
                            GuiSite::WaitMs));

    form = openForm(dialogName.constData(), uid);
    QVERIFY(form);
    text = child(form, field.toLatin1().constData());
    reveal(host, text);
    QVERIFY(typeInto(*m_site, text, stored));
    TARVIK_STEP(save(host));
    QVERIFY(QTest::qWaitFor([&] { return listing(resource).value(uid).value(key).toString() == stored; },
                            GuiSite::WaitMs));
}

TARVIK_GUI_TEST_MAIN(tst_PlanItemFormsOnSite)
#include "tst_planitemformsonsite.moc"
