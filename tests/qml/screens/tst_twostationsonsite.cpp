// Two stations on one server, each with the same record open: station A is a window of the
// client on the demonstration site, station B the server's API client. For a table of the
// editors of stored records, A edits one field by mouse and keys while B saves a change of
// another field, then of the same one; A saves. A's save keeps what B saved in the other
// field, and where both changed the same field A's value is stored and A is told, before or
// when it saves. Every effect is read back from the server.
#include "settingspagestest.h"

#include "apitestsupport.h"
#include "eachfield.h"
#include "sitesteps.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapiuserinfo.h"
#include "conversion/jsonapizone.h"
#include "conversion/programversion.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/devicetypeinfo.h"
#include "model/jsonapientity.h"
#include "models/enddeviceslistmodel.h"
#include "models/fieldmerge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QVersionNumber>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString bare(QString uid)
{
    return uid.remove(u'{').remove(u'}');
}

// Another value of a field, of its type: a flag turned over, a number one step on, a text
// with a letter more.
QVariant otherValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble() + 1;
    default:
        return value.toString() + u" B"_s;
    }
}

} // namespace

class tst_TwoStationsOnSite : public SettingsPagesTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savedBesideAnotherStation_data();
    void savedBesideAnotherStation();
    void cleanup();

private:
    // One editor of the table: opens it on its record, edits a field here, has station B
    // change a field (`sameField`: the one edited here), saves, and checks at the server.
    struct Editor
    {
        std::function<bool()> open;
        std::function<bool(bool sameField)> editHere;
        std::function<bool(bool sameField)> otherStation;
        std::function<bool()> save;
        std::function<void(bool sameField)> check;
        // Whether the editor shows what B saved in the other field: once B's save has come,
        // or (`shownAfterSave`, an editor that no publication reaches) once A saved.
        std::function<bool()> showsOther;
        bool shownAfterSave = false;
        // The editor's FieldMerge, where it has one of its own.
        std::function<QObject *()> merge;
        // False where the same field cannot be changed two ways (a choice of two): both
        // stations then change it alike, which is no clash.
        bool clashes = true;
        // Station B changes the field at that path of the editor's record (as its FieldMerge
        // holds it) alone, away from `value`; false where the server did not take it. With
        // it, the case of another field goes over every field of the record.
        std::function<bool(const QString &path, const QVariant &value)> changeAlone;
        // The record's attributes as the server answers them, and the paths of them that the
        // save writes of its own (the edit here, what the editor's rules drop): it keeps every
        // other as station B left it.
        std::function<QVariantMap()> attributes;
        QStringList editedAttributes;
        // What a notice of a clash in the same field names it by.
        QString clashLabel;
        // The record's name as station B left it, by which the notices name the record.
        std::function<QString()> serverName;
    };
    // Station B changes each field of the editor's record alone while the edit here stays:
    // the change reaches the editor, its field shows it (no field counts as edited that was
    // not), and every field has a name for a notice.
    void takesEachField(const Editor &driver);
    static std::function<QObject *()> mergeIn(const std::function<QObject *()> &dialog)
    {
        return [dialog] {
            QQuickItem *form = content(dialog());
            return form ? form->findChild<QObject *>(u"fieldMerge"_s) : nullptr;
        };
    }

    QVariantList records(const QString &resource)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
        return reply ? reply->value(u"data"_s).toList() : QVariantList();
    }
    QVariantMap entity(const QString &resource, const QString &uid)
    {
        for (const QVariant &record : records(resource)) {
            const QVariantMap found = record.toMap();
            if (bare(found.value(u"id"_s).toString()) == bare(uid))
                return found;
        }
        return {};
    }
    // Stores the entity as station B, as another client would; true once the server took it.
    bool post(const QString &resource, const QVariantMap &entity)
    {
        const QVariant plain = QJsonDocument::fromVariant(entity).toVariant();
        const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, resource, plain);
        if (!reply || reply->contains(u"errors"_s)) {
            qWarning().noquote() << "station B's change refused:"
                                 << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "no reply");
            return false;
        }
        return true;
    }
    QObject *dialogOf(const char *name) const
    {
        return m_window->property(name).value<QObject *>();
    }
    static bool isShown(QObject *dialog) { return dialog->property("visible").toBool(); }
    bool opened(QObject *dialog)
    {
        return QTest::qWaitFor([dialog] { return dialog->property("opened").toBool() && content(dialog); },
                               GuiSite::WaitMs)
               && m_site->waitForFrame();
    }
    bool closed(QObject *dialog)
    {
        return QTest::qWaitFor([dialog] { return !isShown(dialog); }, GuiSite::WaitMs);
    }
    // Until this station's data holds what `done` waits for: B's publication has come.
    bool arrived(const std::function<bool()> &done)
    {
        return QTest::qWaitFor(done, GuiSite::WaitMs) && m_site->waitForFrame();
    }

    // A screenshot of the editor with the notice of the clash, once the messages of the cases
    // before have gone.
    void pictureOfTheNotice(const QString &editor, qsizetype from)
    {
        QVERIFY(pictureOfClashNotice(*m_site, *m_snacks, from, m_window->property("snackbar").value<QObject *>(),
                                     m_window, editor));
    }

    // The page's save button, as the settings screen's; true once "Сохранено" follows.
    bool savePage()
    {
        const qsizetype before = told().size();
        return m_site->click(m_site->item(u"saveButton"_s)) && toldOnce(u"Сохранено"_s, before);
    }

    void addModbus();
    void addBacnet();
    void addDevice();
    void addPresentation();
    void addZoneName();
    void addGateway();
    void addUser();
    // A form of a plan item in its dialog: the same field is a text field (`textField`, the
    // record's `textKey`, named `textLabel` in a notice), which B changes in either case; in
    // the other case A makes the edit `editOther` instead (of the attribute `otherKey`), which
    // `otherSaved` finds in the server's attributes. `changeField` changes the attributes of
    // the field at that path of the form's record, away from its value there, as station B.
    using FieldChange = std::function<bool(const QString &path, const QVariant &value, QVariantMap &attributes)>;
    void addPlanForm(const QString &name, const char *dialogName, const QString &resource,
                     const std::function<QString()> &uid, const QString &textField,
                     const QString &textKey, const QString &textLabel,
                     const std::function<bool(QQuickItem *form)> &editOther, const QString &otherKey,
                     const std::function<bool(const QVariantMap &attributes)> &otherSaved,
                     const FieldChange &changeField);
    // Station B's changes of a plan item's fields, by the path of the form's record.
    FieldChange buttonFieldChange() const;
    FieldChange pictureFieldChange() const;
    FieldChange indicatorFieldChange() const;

    QStringList told() const { return m_snacks ? m_snacks->texts : QStringList(); }
    bool toldOnce(const QString &text, qsizetype from)
    {
        return QTest::qWaitFor([&] { return told().mid(from).contains(text); }, GuiSite::WaitMs);
    }

    std::unique_ptr<SnackRecorder> m_snacks;
    std::map<QString, Editor> m_editors;
    QString m_zoneUid;
    QString m_zoneName;

    // The blueprint editor: A edits the time of one node of a blueprint on its canvas while B
    // saves the blueprint with the time of the other node changed, or of the same one.
private slots:
    void blueprintBesideAnotherStation_data();
    void blueprintBesideAnotherStation();

private:
    // The blueprint editor of the window, shown in place of the pages; `fresh`: made anew, so
    // that a case begins without what an earlier one left on its canvas.
    QQuickItem *blueprintEditor(bool fresh = false);
    QQuickItem *blueprintDisplay();
    // The editor of the time of the shown blueprint's node in that row; null without one.
    QQuickItem *timeField(int row);
    // A blueprint of two time nodes stored by station B, by its name; its uid, empty on failure.
    QString storeTwoTimeNodes(const QString &name);
    // The time of each node of the stored blueprint, by node uid.
    QMap<QString, QString> storedTimes(const QString &uid);
    // Station B saves the stored blueprint with that node's time changed.
    bool changeTimeAsB(const QString &uid, const QString &node, const QString &time);
};

void tst_TwoStationsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(GuiSite::waitForRows(m_site->shell().models()->devices, int(records(u"devices"_s).size())));
    m_window = m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/TwoStationsSite.qml"_s));
    QVERIFY(m_window);
    m_snacks = std::make_unique<SnackRecorder>(m_window->property("snackbar").value<QObject *>());
    QVERIFY(m_snacks->valid());
    // The zone whose lamp and presentation the cases edit.
    for (const QVariant &zone : records(u"zones"_s)) {
        const QVariantMap found = zone.toMap();
        if (found.value(u"attributes"_s).toMap().value(u"name"_s) == u"Сборочный участок"_s)
            m_zoneUid = u"{%1}"_s.arg(bare(found.value(u"id"_s).toString()));
    }
    QVERIFY(!m_zoneUid.isEmpty());
    addModbus();
    addBacnet();
    addDevice();
    addPresentation();
    addZoneName();
    addGateway();
    addUser();
    const BackendDataCache &cache = m_site->communicator().cache();
    QVERIFY(!cache.buttons().empty() && !cache.indicators().empty() && !cache.imageItems().empty());
    // Each its own: the flags a person ticks, read back as the server holds them.
    auto ticked = std::make_shared<QMap<QString, bool>>();
    const auto tick = [this, ticked](const QString &box, const QString &key) {
        return [this, ticked, box, key](QQuickItem *form) {
            QQuickItem *item = findIn(form, box);
            if (!item)
                return false;
            const bool wanted = !item->property("checked").toBool();
            (*ticked)[key] = wanted;
            return m_site->click(item)
                   && QTest::qWaitFor([item, wanted] { return item->property("checked").toBool() == wanted; },
                                      GuiSite::WaitMs);
        };
    };
    const auto saved = [ticked](const QString &key) {
        return [ticked, key](const QVariantMap &attributes) {
            return attributes.value(key).toBool() == ticked->value(key);
        };
    };
    addPlanForm(u"button form"_s, "buttonDialog", u"buttons"_s,
                [this] { return m_site->communicator().cache().buttons().front().uid.toString(); },
                u"nameField"_s, u"name"_s, u"Название кнопки"_s, tick(u"toggleCheckbox"_s, u"toggle"_s),
                u"toggle"_s, saved(u"toggle"_s), buttonFieldChange());
    addPlanForm(u"picture form"_s, "imageDialog", u"image_items"_s,
                [this] { return m_site->communicator().cache().imageItems().front().uid.toString(); },
                u"nameField"_s, u"name"_s, u"Название"_s, tick(u"onTopCheckbox"_s, u"on_top"_s), u"on_top"_s,
                saved(u"on_top"_s), pictureFieldChange());
    auto alignment = std::make_shared<int>(0);
    addPlanForm(
            u"indicator form"_s, "indicatorDialog", u"indicators"_s,
            [this] { return m_site->communicator().cache().indicators().front().uid.toString(); },
            u"labelField"_s, u"label"_s, u"Описание индикатора"_s,
            [this, alignment](QQuickItem *form) {
                QQuickItem *field = findIn(form, u"alignmentField"_s);
                if (!field)
                    return false;
                *alignment = field->property("selectedIndex").toInt() == 2 ? 1 : 2;
                return ::pickInMenu(*m_site, field, *alignment == 2 ? u"По центру"_s : u"По правому краю"_s);
            },
            u"horizontal_alignment"_s,
            [alignment](const QVariantMap &attributes) {
                return attributes.value(u"horizontal_alignment"_s).toInt() == *alignment;
            },
            indicatorFieldChange());
}

namespace {

// Another colour of the two: a form that keeps a colour as it came would not tell them apart
// from a colour it wrote itself.
QString otherColor(const QVariant &value)
{
    return value.toString().compare(u"#112233"_s, Qt::CaseInsensitive) == 0 ? u"#223344"_s : u"#112233"_s;
}

// A share (an opacity) a quarter away, kept within 0 to 1.
double otherShare(const QVariant &value)
{
    return value.toDouble() > 0.5 ? value.toDouble() - 0.25 : value.toDouble() + 0.25;
}

} // namespace

tst_TwoStationsOnSite::FieldChange tst_TwoStationsOnSite::buttonFieldChange() const
{
    return [this](const QString &path, const QVariant &value, QVariantMap &attributes) {
        if (path == u"name"_s) {
            attributes.insert(u"name"_s, value.toString() + u" B"_s);
        } else if (path == u"onColor"_s || path == u"offColor"_s) {
            attributes.insert(path == u"onColor"_s ? u"on_color"_s : u"off_color"_s, otherColor(value));
        } else if (path == u"toggle"_s) {
            attributes.insert(u"toggle"_s, !value.toBool());
        } else if (path == u"defaultVisible"_s) {
            attributes.insert(u"visible"_s, !value.toBool());
        } else if (path == u"actions"_s) {
            // An action fewer, or one where it had none.
            std::vector<Model::ActionBlueprintInstance> actions
                    = Model::ActionBlueprintInstance::listFromVariant(attributes.value(u"blueprints"_s));
            if (!actions.empty()) {
                actions.pop_back();
            } else {
                const std::vector<Model::ActionBlueprint> &blueprints = m_site->communicator().cache().blueprints();
                if (blueprints.empty())
                    return false;
                actions.emplace_back(blueprints.front().uid, std::vector<Model::ExposedPropertyValue>(),
                                     QSet<QUuid>{QUuid::fromString(m_zoneUid)});
            }
            attributes.insert(u"blueprints"_s, Model::ActionBlueprintInstance::listToVariant(actions));
        } else {
            return false;
        }
        return true;
    };
}

tst_TwoStationsOnSite::FieldChange tst_TwoStationsOnSite::pictureFieldChange() const
{
    return [](const QString &path, const QVariant &value, QVariantMap &attributes) {
        if (path == u"name"_s)
            attributes.insert(u"name"_s, value.toString() + u" B"_s);
        else if (path == u"opacity"_s)
            attributes.insert(u"opacity"_s, otherShare(value));
        else if (path == u"onTop"_s)
            attributes.insert(u"on_top"_s, !value.toBool());
        else if (path == u"locked"_s)
            attributes.insert(u"locked"_s, !value.toBool());
        else
            return false;
        return true;
    };
}

tst_TwoStationsOnSite::FieldChange tst_TwoStationsOnSite::indicatorFieldChange() const
{
    return [this](const QString &path, const QVariant &value, QVariantMap &attributes) {
        if (path == u"indicatorType"_s) {
            attributes.insert(u"indicator_type"_s, value.toInt() == 1 ? 0 : 1);
        } else if (path == u"label"_s) {
            attributes.insert(u"label"_s, value.toString() + u" B"_s);
        } else if (path == u"icon"_s) {
            attributes.insert(u"icon"_s, value.toString() == u"action/lock_outline"_s ? u"action/alarm"_s
                                                                                    : u"action/lock_outline"_s);
        } else if (path == u"textColor"_s || path == u"iconColor"_s) {
            attributes.insert(path == u"textColor"_s ? u"text_color"_s : u"icon_color"_s, otherColor(value));
        } else if (path == u"horizontalAlignment"_s) {
            attributes.insert(u"horizontal_alignment"_s, (value.toInt() + 1) % 4);
        } else if (path == u"defaultOpacity"_s) {
            attributes.insert(u"opacity"_s, otherShare(value));
        } else if (path == u"value"_s) {
            // The value source as one: the device and its parameter, another pair of the
            // devices' own than the one shown.
            const QJsonArray held = QJsonDocument::fromJson(value.toString().toUtf8()).array();
            const std::pair<QString, QString> shown{bare(held.at(0).toString()), held.at(1).toString()};
            const EndDevicesListModel &devices = m_site->shell().models()->devices;
            const int uidRole = devices.roleNames().key("uid");
            for (int row = 0; row < devices.rowCount(); ++row) {
                const QString device = devices.index(row).data(uidRole).toString();
                const Model::DeviceTypeInfo type = devices.typeInfoForDevice(QUuid::fromString(device));
                for (const Model::DeviceTypeInfo::Parameter &state : type.state) {
                    if (std::pair{bare(device), state.identificator} == shown)
                        continue;
                    attributes.insert(u"display_value_device"_s, device);
                    attributes.insert(u"display_value_property"_s, state.identificator);
                    return true;
                }
            }
            return false;
        } else {
            return false;
        }
        return true;
    };
}

void tst_TwoStationsOnSite::addPlanForm(const QString &name, const char *dialogName,
                                        const QString &resource, const std::function<QString()> &uid,
                                        const QString &textField, const QString &textKey,
                                        const QString &textLabel,
                                        const std::function<bool(QQuickItem *form)> &editOther,
                                        const QString &otherKey,
                                        const std::function<bool(const QVariantMap &attributes)> &otherSaved,
                                        const FieldChange &changeField)
{
    auto texts = std::make_shared<std::pair<QString, QString>>();
    const QByteArray dialogProperty(dialogName);
    const auto dialog = [this, dialogProperty] { return dialogOf(dialogProperty.constData()); };
    const auto attributes = [this, resource, uid] {
        return entity(resource, uid()).value(u"attributes"_s).toMap();
    };
    Editor editor;
    editor.open = [this, dialog, uid] {
        dialog()->setProperty("uid", uid());
        QMetaObject::invokeMethod(dialog(), "open");
        return opened(dialog());
    };
    editor.editHere = [this, dialog, texts, attributes, textField, textKey, editOther](bool sameField) {
        const QString stored = attributes().value(textKey).toString();
        *texts = {stored + u" A"_s, stored + u" B"_s};
        if (!sameField)
            return editOther(content(dialog()));
        return ::typeInto(*m_site, findIn(content(dialog()), textField), texts->first);
    };
    editor.otherStation = [this, resource, uid, texts, textKey](bool) {
        QVariantMap changed = entity(resource, uid());
        QVariantMap values = changed.value(u"attributes"_s).toMap();
        values.insert(textKey, texts->second);
        changed.insert(u"attributes"_s, values);
        if (!post(resource, changed))
            return false;
        // This station has it once its form shows it, or tells of the clash.
        return true;
    };
    editor.save = [this, dialog] {
        return m_site->click(dialog()->property("positiveButton").value<QQuickItem *>()) && closed(dialog());
    };
    // Station B's changes of every other field are checked beside.
    editor.check = [texts, attributes, textKey, otherSaved](bool sameField) {
        if (sameField)
            QTRY_COMPARE_WITH_TIMEOUT(attributes().value(textKey).toString(), texts->first, GuiSite::WaitMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(otherSaved(attributes()), GuiSite::WaitMs);
    };
    editor.showsOther = [dialog, texts, textField] {
        return QTest::qWaitFor(
                [&] { return findIn(content(dialog()), textField)->property("text").toString() == texts->second; },
                GuiSite::WaitMs);
    };
    editor.merge = mergeIn(dialog);
    editor.changeAlone = [this, resource, uid, changeField](const QString &path, const QVariant &value) {
        QVariantMap changed = entity(resource, uid());
        QVariantMap values = changed.value(u"attributes"_s).toMap();
        if (!changeField(path, value, values))
            return false;
        changed.insert(u"attributes"_s, values);
        return post(resource, changed);
    };
    editor.attributes = attributes;
    editor.editedAttributes = {textKey, otherKey};
    editor.clashLabel = textLabel;
    editor.serverName = [texts] { return texts->second; };
    m_editors.emplace(name, editor);
}

// Modbus map: A types the unit id; B, whose save no reading of A's page brings, sets the
// address and adds register 30 (another field), or sets the unit id too.
void tst_TwoStationsOnSite::addModbus()
{
    auto typed = std::make_shared<int>(0);
    Editor editor;
    editor.open = [this] {
        m_window->setProperty("page", u"modbus"_s);
        QQuickItem *page = m_window->property("modbusPage").value<QQuickItem *>();
        // The page reads the server's map when shown: A's copy is the map as it is now.
        QMetaObject::invokeMethod(page, "refresh");
        return QTest::qWaitFor([page] { return page->property("saveEnabled").toBool(); }, GuiSite::WaitMs)
               && m_site->waitForFrame();
    };
    editor.editHere = [this, typed](bool) {
        QQuickItem *page = m_window->property("modbusPage").value<QQuickItem *>();
        auto *field = page->property("portField").value<QQuickItem *>();
        *typed = field->property("value").toInt() == 1502 ? 1503 : 1502;
        return typeInto(field, QString::number(*typed), false)
               && QTest::qWaitFor([page] { return page->property("hasUnsavedEdits").toBool(); },
                                  GuiSite::WaitMs);
    };
    auto deviceId = std::make_shared<int>(0);
    editor.otherStation = [this, typed, deviceId](bool sameField) {
        QVariantMap attributes = record(u"modbus_mapping"_s);
        if (sameField) {
            attributes.insert(u"port"_s, *typed + 3);
        } else {
            *deviceId = attributes.value(u"device_id"_s).toInt() == 7 ? 8 : 7;
            attributes.insert(u"device_id"_s, *deviceId);
            attributes.insert(u"bind_address"_s, u"127.0.0.1"_s);
            QVariantList zones = attributes.value(u"zones"_s).toList();
            zones.append(QVariantMap{{u"zone"_s, bare(m_zoneUid)}, {u"address"_s, 30}});
            attributes.insert(u"zones"_s, zones);
        }
        if (!post(u"modbus_mapping"_s, QVariantMap{{u"type"_s, u"modbus_mapping"_s},
                                                   {u"id"_s, u"1"_s},
                                                   {u"attributes"_s, attributes}}))
            return false;
        // The open page reads the map again by itself: its field shows B's unit id before
        // any save here.
        QQuickItem *page = m_window->property("modbusPage").value<QQuickItem *>();
        auto *field = page->property("deviceIdField").value<QQuickItem *>();
        return sameField
               || QTest::qWaitFor([&] { return field->property("text").toString() == QString::number(*deviceId); },
                                  GuiSite::WaitMs);
    };
    editor.save = [this] { return savePage(); };
    editor.check = [this, typed, deviceId](bool sameField) {
        const QVariantMap stored = record(u"modbus_mapping"_s);
        QCOMPARE(stored.value(u"port"_s).toInt(), *typed);
        if (sameField)
            return;
        QCOMPARE(stored.value(u"device_id"_s).toInt(), *deviceId);
        QCOMPARE(stored.value(u"bind_address"_s).toString(), u"127.0.0.1"_s);
        QStringList zones;
        for (const QVariant &zone : stored.value(u"zones"_s).toList())
            zones << zone.toMap().value(u"address"_s).toString();
        QVERIFY2(zones.contains(u"30"_s), qPrintable(zones.join(u' ')));
        // Back as it was for the next case.
        QVariantMap restored = stored;
        restored.insert(u"bind_address"_s, u"0.0.0.0"_s);
        QVariantList kept;
        for (const QVariant &zone : stored.value(u"zones"_s).toList()) {
            if (zone.toMap().value(u"address"_s).toInt() != 30)
                kept << zone;
        }
        restored.insert(u"zones"_s, kept);
        QVERIFY(post(u"modbus_mapping"_s, QVariantMap{{u"type"_s, u"modbus_mapping"_s},
                                                      {u"id"_s, u"1"_s},
                                                      {u"attributes"_s, restored}}));
    };
    editor.showsOther = [this] {
        QQuickItem *page = m_window->property("modbusPage").value<QQuickItem *>();
        return page->property("addressField").value<QQuickItem *>()->property("text").toString()
               == u"127.0.0.1"_s;
    };
    editor.shownAfterSave = true;
    editor.clashLabel = u"TCP порт"_s;
    m_editors.emplace(u"Modbus map"_s, editor);
}

// BACnet settings: A types the location; B, whose save no reading of A's page brings, sets
// the device name (another field), or the location too.
void tst_TwoStationsOnSite::addBacnet()
{
    auto texts = std::make_shared<std::pair<QString, QString>>();
    auto name = std::make_shared<QString>();
    const auto page = [this] { return m_window->property("bacnetPage").value<QQuickItem *>(); };
    Editor editor;
    editor.open = [this, page] {
        m_window->setProperty("page", u"bacnet"_s);
        QMetaObject::invokeMethod(page(), "refresh");
        return QTest::qWaitFor([page] { return page()->property("saveEnabled").toBool(); }, GuiSite::WaitMs)
               && m_site->waitForFrame();
    };
    editor.editHere = [this, texts, page](bool) {
        const QString held = record(u"bacnet_mapping"_s).value(u"location"_s).toString();
        *texts = {held + u" A"_s, held + u" B"_s};
        return typeInto(findIn(page(), u"bacnetLocation"_s), texts->first, false)
               && QTest::qWaitFor([page] { return page()->property("hasUnsavedEdits").toBool(); },
                                  GuiSite::WaitMs);
    };
    auto deviceId = std::make_shared<int>(0);
    editor.otherStation = [this, texts, name, deviceId, page](bool sameField) {
        QVariantMap attributes = record(u"bacnet_mapping"_s);
        if (sameField) {
            attributes.insert(u"location"_s, texts->second);
        } else {
            *name = attributes.value(u"device_name"_s).toString() + u" B"_s;
            attributes.insert(u"device_name"_s, *name);
            *deviceId = attributes.value(u"device_id"_s).toInt() == 4444 ? 4445 : 4444;
            attributes.insert(u"device_id"_s, *deviceId);
        }
        if (!post(u"bacnet_mapping"_s, QVariantMap{{u"type"_s, u"bacnet_mapping"_s},
                                                   {u"id"_s, u"1"_s},
                                                   {u"attributes"_s, attributes}}))
            return false;
        // The open page reads the settings again by itself: its fields show B's before any
        // save here.
        return sameField
               || QTest::qWaitFor(
                       [&] {
                           return findIn(page(), u"bacnetDeviceId"_s)->property("text").toString()
                                          == QString::number(*deviceId)
                                  && findIn(page(), u"bacnetDeviceName"_s)->property("text").toString() == *name;
                       },
                       GuiSite::WaitMs);
    };
    editor.save = [this] { return savePage(); };
    editor.check = [this, texts, name, deviceId](bool sameField) {
        QTRY_COMPARE_WITH_TIMEOUT(record(u"bacnet_mapping"_s).value(u"location"_s).toString(), texts->first,
                                  GuiSite::WaitMs);
        if (sameField)
            return;
        QCOMPARE(record(u"bacnet_mapping"_s).value(u"device_name"_s).toString(), *name);
        QCOMPARE(record(u"bacnet_mapping"_s).value(u"device_id"_s).toInt(), *deviceId);
    };
    editor.showsOther = [page, name] {
        return findIn(page(), u"bacnetDeviceName"_s)->property("text").toString() == *name;
    };
    editor.shownAfterSave = true;
    editor.clashLabel = u"Местоположение"_s;
    m_editors.emplace(u"BACnet settings"_s, editor);
}

// Device form: A switches the lamp's status polling or types its repeat interval; B sets the
// repeat interval.
void tst_TwoStationsOnSite::addDevice()
{
    auto lamp = std::make_shared<QString>();
    auto polling = std::make_shared<bool>(false);
    auto intervals = std::make_shared<std::pair<qlonglong, qlonglong>>();
    const auto dialog = [this] {
        return m_window->property("zoneScreen").value<QObject *>()->property("deviceEditDialog").value<QObject *>();
    };
    const auto parameter = [dialog](const QString &name) {
        QQuickItem *loader = findIn(content(dialog()), u"parameter "_s + name);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    };
    const auto stored = [this, lamp] {
        return entity(u"devices"_s, *lamp).value(u"attributes"_s).toMap().value(u"persistent_data"_s).toMap();
    };
    Editor editor;
    editor.open = [this, lamp, dialog, stored] {
        m_window->setProperty("zoneUid", m_zoneUid);
        m_window->setProperty("page", u"zone"_s);
        for (const QVariant &record : records(u"devices"_s)) {
            const QVariantMap found = record.toMap();
            const QVariantMap attributes = found.value(u"attributes"_s).toMap();
            if (attributes.value(u"url"_s) == u"Lamp.qml"_s
                && bare(attributes.value(u"zone_uid"_s).toString()) == bare(m_zoneUid)) {
                *lamp = u"{%1}"_s.arg(bare(found.value(u"id"_s).toString()));
                break;
            }
        }
        if (lamp->isEmpty() || stored().isEmpty())
            return false;
        QQuickItem *screen = m_window->property("zoneScreen").value<QQuickItem *>();
        return openPopupBy(*m_site,
                           [screen, lamp] { return findIn(findIn(screen, u"zoneTile "_s + *lamp), u"cardHeader"_s); },
                           dialog())
               && opened(dialog());
    };
    editor.editHere = [this, parameter, polling, intervals, stored](bool sameField) {
        const QVariantMap data = stored();
        // Whole seconds, as the field is to show them, and each another than the stored one.
        const qlonglong held = data.value(u"repeatInterval"_s).toLongLong();
        intervals->first = held < 3000000 ? (held / 1000 + 1) * 1000 : 2000000;
        intervals->second = intervals->first + 1000;
        if (!sameField) {
            *polling = !data.value(u"pollingEnabled"_s).toBool();
            return ::pickInMenu(*m_site, parameter(u"pollingEnabled"_s), *polling ? u"Да"_s : u"Нет"_s);
        }
        QQuickItem *interval = parameter(u"repeatInterval"_s);
        if (!interval)
            return false;
        auto *unit = interval->property("unitField").value<QQuickItem *>();
        if (unit->property("selectedText").toString() != u"Секунды"_s
            && !::pickInMenu(*m_site, unit, u"Секунды"_s))
            return false;
        revealInDialog(interval);
        return ::typeInto(*m_site, interval->property("valueField").value<QQuickItem *>(),
                          QString::number(intervals->first / 1000))
               && QTest::qWaitFor(
                       [interval, intervals] {
                           return interval->property("milliseconds").toLongLong() == intervals->first;
                       },
                       GuiSite::WaitMs);
    };
    editor.otherStation = [this, lamp, intervals](bool) {
        QVariantMap device = entity(u"devices"_s, *lamp);
        QVariantMap attributes = device.value(u"attributes"_s).toMap();
        QVariantMap data = attributes.value(u"persistent_data"_s).toMap();
        data.insert(u"repeatInterval"_s, intervals->second);
        attributes.insert(u"persistent_data"_s, data);
        device.insert(u"attributes"_s, attributes);
        if (!post(u"devices"_s, device))
            return false;
        const EndDevicesListModel &devices = m_site->shell().models()->devices;
        const int uidRole = devices.roleNames().key("uid");
        const int dataRole = devices.roleNames().key("data");
        return arrived([&] {
            for (int row = 0; row < devices.rowCount(); ++row) {
                const QModelIndex index = devices.index(row);
                if (index.data(uidRole).toString() == *lamp)
                    return index.data(dataRole).toMap().value(u"repeatInterval"_s).toLongLong() == intervals->second;
            }
            return false;
        });
    };
    editor.save = [this, dialog] {
        return m_site->click(dialog()->property("positiveButton").value<QQuickItem *>()) && closed(dialog());
    };
    editor.check = [stored, polling, intervals](bool sameField) {
        // The change reaches the server after the dialog closed.
        // Station B's changes of every other field are checked beside.
        if (sameField)
            QTRY_COMPARE_WITH_TIMEOUT(stored().value(u"repeatInterval"_s).toLongLong(), intervals->first, GuiSite::WaitMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(stored().value(u"pollingEnabled"_s).toBool(), *polling, GuiSite::WaitMs);
    };
    editor.showsOther = [parameter, intervals] {
        QQuickItem *interval = parameter(u"repeatInterval"_s);
        return interval && interval->property("milliseconds").toLongLong() == intervals->second;
    };
    editor.merge = mergeIn(dialog);
    // A gateway of the lamp's type beside its own, for station B to move the lamp onto.
    auto gateways = std::make_shared<QStringList>();
    editor.changeAlone = [this, lamp, gateways](const QString &path, const QVariant &value) {
        QVariantMap device = entity(u"devices"_s, *lamp);
        QVariantMap attributes = device.value(u"attributes"_s).toMap();
        if (path == u"radioUid"_s) {
            if (gateways->isEmpty()) {
                const QString held = attributes.value(u"radio_uid"_s).toString();
                QVariantMap gateway = entity(u"router_devices"_s, held);
                QVariantMap fields = gateway.value(u"attributes"_s).toMap();
                QVariantMap data = fields.value(u"persistent_data"_s).toMap();
                data.insert(u"name"_s, data.value(u"name"_s).toString() + u" B"_s);
                const std::optional<QVariantMap> added = m_site->api(
                        u"POST"_s, u"router_devices"_s,
                        QVariantMap{{u"type"_s, u"device"_s},
                                    {u"id"_s, u"new"_s},
                                    {u"attributes"_s, QVariantMap{{u"url"_s, fields.value(u"url"_s)},
                                                                  {u"version"_s, fields.value(u"version"_s, 1)},
                                                                  {u"persistent_data"_s, data}}}});
                if (!added || added->contains(u"errors"_s))
                    return false;
                *gateways = QStringList{held, bare(ApiTest::reportedIds(*added, u"added"_s).value(0))};
            }
            const QString other = bare(value.toString()) == bare(gateways->at(0)) ? gateways->at(1) : gateways->at(0);
            attributes.insert(u"radio_uid"_s, u"{%1}"_s.arg(bare(other)));
        } else if (path == u"address"_s) {
            attributes.insert(u"address"_s, value.toInt() + 10);
        } else if (path.startsWith(u"data."_s)) {
            QVariantMap data = attributes.value(u"persistent_data"_s).toMap();
            const QString key = path.mid(5);
            // Whole seconds where the field counts in them.
            const bool long_ = value.typeId() != QMetaType::Bool && value.canConvert<double>()
                               && value.toDouble() >= 1000;
            data.insert(key, long_ ? QVariant(value.toLongLong() + 1000) : otherValue(value));
            attributes.insert(u"persistent_data"_s, data);
        } else {
            return false;
        }
        device.insert(u"attributes"_s, attributes);
        return post(u"devices"_s, device);
    };
    editor.attributes = [stored, this, lamp] {
        const QVariantMap attributes = entity(u"devices"_s, *lamp).value(u"attributes"_s).toMap();
        return QVariantMap{{u"persistent_data"_s, stored()},
                           {u"radio_uid"_s, attributes.value(u"radio_uid"_s)},
                           {u"address"_s, attributes.value(u"address"_s)}};
    };
    editor.editedAttributes = {u"persistent_data.pollingEnabled"_s, u"persistent_data.repeatInterval"_s};
    editor.clashLabel = u"Интервал повтора управления"_s;
    m_editors.emplace(u"device form"_s, editor);
}

// Zone presentation dialog: A types the rotation or the name; B renames the zone.
void tst_TwoStationsOnSite::addPresentation()
{
    auto names = std::make_shared<std::pair<QString, QString>>();
    auto rotation = std::make_shared<int>(0);
    const auto dialog = [this] { return dialogOf("presentationDialog"); };
    const auto zone = [this] {
        return JsonAPI::Zone::fromVariant(JsonAPI::Entity::fromVariant(entity(u"zones"_s, m_zoneUid)));
    };
    Editor editor;
    editor.open = [this, dialog, zone] {
        // The texts' boxes held as the dialog shows them: a save of the dialog writes a box
        // the server holds empty at its default size, which is no change of another station's.
        Model::Zone held = zone();
        if (held.textLabelGeometry.isEmpty() || held.textInfoGeometry.isEmpty()) {
            if (held.textLabelGeometry.isEmpty())
                held.textLabelGeometry = QRectF(0, 0, held.width, held.height / 2);
            if (held.textInfoGeometry.isEmpty())
                held.textInfoGeometry = QRectF(0, 0, held.width / 2, std::max(held.height / 4, 16.0));
            if (!post(u"zones"_s, JsonAPI::Zone::toVariant(held).toMap())
                || !arrived([&] {
                       for (const Model::Zone &cached : m_site->communicator().cache().zones()) {
                           if (cached.uid == held.uid)
                               return !cached.textLabelGeometry.isEmpty() && !cached.textInfoGeometry.isEmpty();
                       }
                       return false;
                   }))
                return false;
        }
        dialog()->setProperty("uid", m_zoneUid);
        QMetaObject::invokeMethod(dialog(), "open");
        return opened(dialog());
    };
    editor.editHere = [this, dialog, names, rotation, zone](bool sameField) {
        const Model::Zone stored = zone();
        *names = {stored.name + u" A"_s, stored.name + u" B"_s};
        if (sameField)
            return ::typeInto(*m_site, findIn(content(dialog()), u"nameField"_s), names->first);
        *rotation = stored.shapeParams.value(u"rotation"_s).toInt() == 15 ? 20 : 15;
        QQuickItem *field = findIn(content(dialog()), u"rotationField"_s);
        revealInDialog(field);
        return ::typeInto(*m_site, field, QString::number(*rotation))
               && QTest::qWaitFor([field, rotation] { return field->property("value").toInt() == *rotation; },
                                  GuiSite::WaitMs);
    };
    editor.otherStation = [this, names, zone](bool) {
        Model::Zone renamed = zone();
        renamed.name = names->second;
        if (!post(u"zones"_s, JsonAPI::Zone::toVariant(renamed).toMap()))
            return false;
        return arrived([&] {
            for (const Model::Zone &held : m_site->communicator().cache().zones()) {
                if (held.uid == renamed.uid)
                    return held.name == names->second;
            }
            return false;
        });
    };
    editor.save = [this, dialog] {
        return m_site->click(dialog()->property("positiveButton").value<QQuickItem *>()) && closed(dialog());
    };
    // Station B's changes of every other field are checked beside.
    editor.check = [names, rotation, zone](bool sameField) {
        if (sameField)
            QTRY_COMPARE_WITH_TIMEOUT(zone().name, names->first, GuiSite::WaitMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(zone().shapeParams.value(u"rotation"_s).toInt(), *rotation, GuiSite::WaitMs);
    };
    editor.showsOther = [dialog, names] {
        return findIn(content(dialog()), u"nameField"_s)->property("text").toString() == names->second;
    };
    editor.merge = mergeIn(dialog);
    editor.changeAlone = [this, zone](const QString &path, const QVariant &value) {
        Model::Zone changed = zone();
        const QStringList keys = path.split(u'.');
        const auto moved = [&](QRectF box) {
            // The box as the record shows it (a box the server holds empty at its default
            // size), given whole.
            const QString coordinate = keys.value(1);
            if (coordinate == u"width"_s)
                box.setWidth(box.width() > 4 ? box.width() - 2 : box.width() + 2);
            else if (coordinate == u"height"_s)
                box.setHeight(box.height() > 4 ? box.height() - 2 : box.height() + 2);
            else if (coordinate == u"x"_s && box.right() + 1 <= changed.width)
                box.moveLeft(box.x() + 1);
            else if (coordinate == u"x"_s)
                box = QRectF(box.x() + 1, box.y(), box.width() - 2, box.height());
            else if (coordinate == u"y"_s && box.bottom() + 1 <= changed.height)
                box.moveTop(box.y() + 1);
            else if (coordinate == u"y"_s)
                box = QRectF(box.x(), box.y() + 1, box.width(), box.height() - 2);
            return box;
        };
        const auto boxOf = [this](const QString &key) {
            QObject *merge = mergeIn([this] { return dialogOf("presentationDialog"); })();
            const QVariantMap box = merge ? EachField::serverOf(merge).value(key).toMap() : QVariantMap();
            return QRectF(box.value(u"x"_s).toDouble(), box.value(u"y"_s).toDouble(),
                          box.value(u"width"_s).toDouble(), box.value(u"height"_s).toDouble());
        };
        const QString key = keys.value(0);
        if (key == u"name"_s) {
            changed.name += u" B"_s;
        } else if (key == u"shape"_s) {
            changed.shape = changed.shape == Model::ZoneShape::Rect ? Model::ZoneShape::Tri : Model::ZoneShape::Rect;
        } else if (key == u"textShape"_s) {
            changed.textShape = changed.textShape == Model::ZoneTextShape::Manual ? Model::ZoneTextShape::Auto
                                                                                  : Model::ZoneTextShape::Manual;
        } else if (key == u"rotation"_s || key == u"size"_s || key == u"maxTextSize"_s) {
            const int next = value.toInt() + 2;
            if (key == u"maxTextSize"_s)
                changed.maxTextSize = next;
            else
                changed.shapeParams.insert(key, next);
        } else if (key == u"textColor"_s) {
            changed.shapeParams.insert(key, value.toString() == u"#112233"_s ? u"#223344"_s : u"#112233"_s);
        } else if (key == u"hash"_s) {
            changed.shapeParams.insert(key, value.toString() == u"00ff"_s ? u"ff00"_s : u"00ff"_s);
        } else if (key == u"label"_s) {
            changed.textLabelGeometry = moved(boxOf(key));
        } else if (key == u"info"_s) {
            changed.textInfoGeometry = moved(boxOf(key));
        } else if (key == u"faults"_s) {
            changed.faultsPos += keys.value(1) == u"x"_s ? QPointF(1, 0) : QPointF(0, 1);
        } else {
            return false;
        }
        return post(u"zones"_s, JsonAPI::Zone::toVariant(changed).toMap());
    };
    editor.attributes = [this] { return entity(u"zones"_s, m_zoneUid).value(u"attributes"_s).toMap(); };
    // A save keeps only the options of the shape shown.
    editor.editedAttributes = {u"name"_s, u"shape_params.rotation"_s, u"shape_params.size"_s,
                               u"shape_params.textColor"_s, u"shape_params.hash"_s};
    editor.clashLabel = u"Название"_s;
    editor.serverName = [names] { return names->second; };
    m_editors.emplace(u"zone presentation"_s, editor);
}

// The zone screen's name dialog: A types the name; B moves the zone on its plan (another
// field) or renames it.
void tst_TwoStationsOnSite::addZoneName()
{
    auto names = std::make_shared<std::pair<QString, QString>>();
    auto place = std::make_shared<double>(0);
    const auto dialog = [this] {
        return m_window->property("zoneScreen").value<QObject *>()->property("zoneNameDialog").value<QObject *>();
    };
    const auto zone = [this] {
        return JsonAPI::Zone::fromVariant(JsonAPI::Entity::fromVariant(entity(u"zones"_s, m_zoneUid)));
    };
    Editor editor;
    editor.open = [this, dialog] {
        m_window->setProperty("zoneUid", m_zoneUid);
        m_window->setProperty("page", u"zone"_s);
        QQuickItem *screen = m_window->property("zoneScreen").value<QQuickItem *>();
        return openPopupBy(*m_site, [screen] { return findIn(screen, u"zoneNameHeader"_s); }, dialog())
               && opened(dialog());
    };
    editor.editHere = [this, dialog, names, zone](bool) {
        const QString stored = zone().name;
        *names = {stored + u" A"_s, stored + u" B"_s};
        return ::typeInto(*m_site, content(dialog()), names->first);
    };
    editor.otherStation = [this, names, place, zone](bool sameField) {
        Model::Zone changed = zone();
        if (sameField) {
            changed.name = names->second;
        } else {
            *place = changed.x + 8;
            changed.x = *place;
        }
        return post(u"zones"_s, JsonAPI::Zone::toVariant(changed).toMap())
               && arrived([&] {
                      for (const Model::Zone &held : m_site->communicator().cache().zones()) {
                          if (held.uid == changed.uid)
                              return held.name == changed.name && held.x == changed.x;
                      }
                      return false;
                  });
    };
    editor.save = [this, dialog] {
        return m_site->click(dialog()->property("positiveButton").value<QQuickItem *>()) && closed(dialog());
    };
    editor.check = [names, place, zone](bool sameField) {
        QTRY_COMPARE_WITH_TIMEOUT(zone().name, names->first, GuiSite::WaitMs);
        if (!sameField)
            QCOMPARE(zone().x, *place);
    };
    // The zone's place is on no field of the dialog: the typed name stays.
    editor.showsOther = [dialog, names] {
        return content(dialog())->property("text").toString() == names->first;
    };
    editor.merge = [dialog] {
        QQuickItem *field = content(dialog());
        return field ? field->findChild<QObject *>(u"fieldMerge"_s) : nullptr;
    };
    // The dialog's record is the name alone, the field edited here: no other field for
    // station B to change beside it.
    editor.clashLabel = u"Название зоны"_s;
    editor.serverName = [names] { return names->second; };
    m_editors.emplace(u"zone name"_s, editor);
}

// The gateway form, on a Modbus TCP gateway of the test's own: A types its name; B sets its
// reply time-out (another field) or its name.
void tst_TwoStationsOnSite::addGateway()
{
    const std::optional<QVariantMap> added = m_site->api(
            u"POST"_s, u"router_devices"_s,
            QVariantMap{{u"type"_s, u"device"_s},
                        {u"id"_s, u"new"_s},
                        {u"attributes"_s,
                         QVariantMap{{u"url"_s, u"ModbusTCPRouter.qml"_s},
                                     {u"version"_s, 1},
                                     {u"persistent_data"_s,
                                      QVariantMap{{u"name"_s, u"Щит станций"_s},
                                                  {u"networkAddress"_s, u"127.0.0.1:9"_s},
                                                  {u"timeout"_s, 1000}}}}}});
    QVERIFY(added && !added->contains(u"errors"_s));
    auto gateway = std::make_shared<QString>(u"{%1}"_s.arg(bare(ApiTest::reportedIds(*added, u"added"_s).value(0))));
    QVERIFY(gateway->size() > 2);
    auto names = std::make_shared<std::pair<QString, QString>>();
    auto timeout = std::make_shared<int>(0);
    QQuickItem *tab = m_window->property("gatewaysTab").value<QQuickItem *>();
    const auto dialog = [tab] { return tab->findChild<QObject *>(u"gatewayEditDialog"_s); };
    const auto stored = [this, gateway] {
        return entity(u"router_devices"_s, *gateway).value(u"attributes"_s).toMap().value(u"persistent_data"_s).toMap();
    };
    const auto nameField = [dialog] {
        QQuickItem *loader = findIn(content(dialog()), u"parameter name"_s);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    };
    Editor editor;
    editor.open = [this, tab, gateway, dialog] {
        m_window->setProperty("page", u"gateways"_s);
        const auto card = [tab, gateway] { return findIn(findIn(tab, u"gateway "_s + *gateway), u"cardHeader"_s); };
        if (!QTest::qWaitFor([&] { return card() != nullptr; }, GuiSite::WaitMs))
            return false;
        // The cards above it grow and shrink as the gateways' faults come and go: each try
        // scrolls to it and clicks where it stands then.
        for (int attempt = 0; attempt < 3 && !isShown(dialog()); ++attempt) {
            if (!m_site->waitUntilSettled())
                return false;
            QMetaObject::invokeMethod(m_window, "scrollToTop", Q_ARG(QVariant, QVariant::fromValue(card())));
            if (!m_site->waitForFrame() || !m_site->clickAt(GuiSite::centreOf(card())))
                return false;
            (void)QTest::qWaitFor([&] { return isShown(dialog()); }, 3000);
        }
        return opened(dialog());
    };
    editor.editHere = [this, names, stored, nameField](bool) {
        const QString held = stored().value(u"name"_s).toString();
        *names = {held + u" A"_s, held + u" B"_s};
        return ::typeInto(*m_site, nameField(), names->first)
               && QTest::qWaitFor([&] { return nameField()->property("text").toString() == names->first; },
                                  GuiSite::WaitMs);
    };
    editor.otherStation = [this, gateway, names, timeout](bool sameField) {
        QVariantMap record = entity(u"router_devices"_s, *gateway);
        QVariantMap attributes = record.value(u"attributes"_s).toMap();
        QVariantMap data = attributes.value(u"persistent_data"_s).toMap();
        if (sameField) {
            data.insert(u"name"_s, names->second);
        } else {
            *timeout = data.value(u"timeout"_s).toInt() + 1000;
            data.insert(u"timeout"_s, *timeout);
        }
        attributes.insert(u"persistent_data"_s, data);
        record.insert(u"attributes"_s, attributes);
        record.insert(u"type"_s, u"device"_s);
        return post(u"router_devices"_s, record);
    };
    editor.save = [this, dialog] {
        return m_site->click(dialog()->property("positiveButton").value<QQuickItem *>()) && closed(dialog());
    };
    editor.check = [stored, names, timeout](bool sameField) {
        QTRY_COMPARE_WITH_TIMEOUT(stored().value(u"name"_s).toString(), names->first, GuiSite::WaitMs);
        if (!sameField)
            QCOMPARE(stored().value(u"timeout"_s).toInt(), *timeout);
    };
    editor.showsOther = [dialog, timeout] {
        return QTest::qWaitFor(
                [&] {
                    QQuickItem *loader = findIn(content(dialog()), u"parameter timeout"_s);
                    QQuickItem *field = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
                    return field && field->property("milliseconds").toInt() == *timeout;
                },
                GuiSite::WaitMs);
    };
    editor.merge = mergeIn(dialog);
    m_editors.emplace(u"gateway form"_s, editor);
}

// The account form: A makes the account an administrator; B restricts its objects to one
// zone (another field), or makes it an administrator as well.
void tst_TwoStationsOnSite::addUser()
{
    Model::UserInfo account;
    account.login = u"station"_s;
    account.password = u"station-secret"_s;
    account.group = u"user"_s;
    const std::optional<QVariantMap> added
            = m_site->api(u"POST"_s, u"users"_s, QVariantList{JsonAPI::UserInfo::toVariantWithPassword(account)});
    QVERIFY(added && !added->contains(u"errors"_s));
    const auto stored = [this] {
        for (const QVariant &record : records(u"users"_s)) {
            const Model::UserInfo user = JsonAPI::UserInfo::fromVariant(JsonAPI::Entity::fromVariant(record));
            if (user.login == u"station"_s)
                return user;
        }
        return Model::UserInfo();
    };
    QQuickItem *tab = m_window->property("usersTab").value<QQuickItem *>();
    const auto dialog = [tab] { return tab->property("userEditDialog").value<QObject *>(); };
    Editor editor;
    editor.open = [this, tab, dialog, stored] {
        // Each case starts from a plain account.
        Model::UserInfo plain = stored();
        plain.group = u"user"_s;
        plain.zonesWhitelist.reset();
        const std::optional<QVariantMap> reset
                = m_site->api(u"POST"_s, u"users"_s, QVariantList{JsonAPI::UserInfo::toVariant(plain)});
        if (!reset)
            return false;
        m_window->setProperty("page", u"users"_s);
        // The server publishes no accounts: the tab reads the list when asked, as on its
        // opening.
        UsersListModel &users = m_site->shell().models()->users;
        users.usersController()->requestUserList();
        if (!arrived([&] {
                for (int row = 0; row < users.rowCount(); ++row) {
                    const QModelIndex index = users.index(row);
                    if (index.data(users.roleNames().key("login")).toString() == u"station"_s)
                        return index.data(users.roleNames().key("role")).toString() == u"user"_s
                               && !index.data(users.roleNames().key("zonesWhitelist")).isValid();
                }
                return false;
            }))
            return false;
        return openPopupBy(*m_site, [tab] { return findIn(tab, u"userRow station"_s); }, dialog())
               && opened(dialog())
               // The whitelist's lists tick their rows a moment after the dialog opened.
               && QTest::qWaitFor([dialog] { return mergeIn(dialog)() && mergeIn(dialog)()->property("begun").toBool(); },
                                  GuiSite::WaitMs);
    };
    // The same field: the access level; another: the restriction, ticked here.
    editor.editHere = [this, dialog](bool sameField) {
        if (sameField)
            return ::pickInMenu(*m_site, findIn(content(dialog()), u"accessLevelField"_s), u"Администратор"_s);
        QQuickItem *box = findIn(content(dialog()), u"restrictionBox"_s);
        return box && m_site->click(box)
               && QTest::qWaitFor([box] { return box->property("checked").toBool(); }, GuiSite::WaitMs);
    };
    editor.otherStation = [this, stored](bool) {
        Model::UserInfo changed = stored();
        changed.group = u"admin"_s;
        return m_site->api(u"POST"_s, u"users"_s, QVariantList{JsonAPI::UserInfo::toVariant(changed)}).has_value();
    };
    editor.changeAlone = [this, stored](const QString &path, const QVariant &value) {
        Model::UserInfo changed = stored();
        if (path == u"group"_s) {
            changed.group = value.toString() == u"admin"_s ? u"user"_s : u"admin"_s;
        } else if (path == u"restricted"_s) {
            if (value.toBool())
                changed.zonesWhitelist.reset();
            else
                changed.zonesWhitelist = QSet<QUuid>();
        } else if (path == u"whitelist"_s || path.startsWith(u"whitelist."_s)) {
            // An object allowed or no longer: the zone's, or the one of the path.
            const QUuid object = QUuid::fromString(path == u"whitelist"_s ? m_zoneUid : path.mid(10));
            QSet<QUuid> objects = changed.zonesWhitelist.value_or(QSet<QUuid>());
            if (objects.contains(object))
                objects.remove(object);
            else
                objects.insert(object);
            changed.zonesWhitelist = objects;
        } else {
            return false;
        }
        const std::optional<QVariantMap> reply
                = m_site->api(u"POST"_s, u"users"_s, QVariantList{JsonAPI::UserInfo::toVariant(changed)});
        return reply && !reply->contains(u"errors"_s);
    };
    editor.save = [this, dialog] {
        return m_site->click(dialog()->property("positiveButton").value<QQuickItem *>()) && closed(dialog());
    };
    // The save keeps the restriction ticked here; station B's other changes are checked beside.
    editor.check = [stored](bool sameField) {
        if (sameField)
            QTRY_COMPARE_WITH_TIMEOUT(stored().group, u"admin"_s, GuiSite::WaitMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(stored().zonesWhitelist.has_value(), GuiSite::WaitMs);
    };
    // The form shows B's access level while the restriction ticked here stays.
    editor.showsOther = [dialog] {
        return QTest::qWaitFor(
                [&] {
                    QQuickItem *form = content(dialog());
                    QQuickItem *level = form ? findIn(form, u"accessLevelField"_s) : nullptr;
                    return level && level->property("selector").toString() == u"admin"_s;
                },
                GuiSite::WaitMs);
    };
    editor.attributes = [this] {
        for (const QVariant &record : records(u"users"_s)) {
            const QVariantMap attributes = record.toMap().value(u"attributes"_s).toMap();
            if (attributes.value(u"login"_s) == u"station"_s)
                return attributes;
        }
        return QVariantMap();
    };
    editor.editedAttributes = {u"group"_s, u"zones_whitelist"_s};
    editor.merge = mergeIn(dialog);
    editor.clashes = false;
    m_editors.emplace(u"account form"_s, editor);
}

void tst_TwoStationsOnSite::takesEachField(const Editor &driver)
{
    const QStringList failures
            = EachField::takeEachField(*m_site, driver.merge ? driver.merge() : nullptr, driver.changeAlone);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"\n"_s)));
}

void tst_TwoStationsOnSite::savedBesideAnotherStation_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("sameField");
    for (const char *editor : {"Modbus map", "BACnet settings", "device form", "gateway form", "zone presentation",
                               "zone name", "button form", "indicator form", "picture form",
                               "account form"}) {
        QTest::addRow("%s, another field", editor) << QString::fromUtf8(editor) << false;
        QTest::addRow("%s, the same field", editor) << QString::fromUtf8(editor) << true;
    }
}

void tst_TwoStationsOnSite::savedBesideAnotherStation()
{
    QFETCH(QString, editor);
    QFETCH(bool, sameField);
    QVERIFY(m_editors.count(editor));
    const Editor &driver = m_editors.at(editor);
    QVERIFY2(driver.open(), "the editor did not open");
    // Opening is no edit: a field the editor shows as the server holds it follows the server.
    if (QObject *merge = driver.merge ? driver.merge() : nullptr) {
        QVariant edited;
        QVERIFY(QMetaObject::invokeMethod(merge, "hasEdits", Q_RETURN_ARG(QVariant, edited)));
        QVERIFY2(!edited.toBool(), "the editor counts fields it was opened with as edited");
    }
    QVERIFY2(driver.editHere(sameField), "the field was not edited");
    const qsizetype before = told().size();
    QVERIFY2(driver.otherStation(sameField), "station B's change did not arrive");
    if (!sameField && !driver.shownAfterSave)
        QVERIFY2(driver.showsOther(), "the editor does not show station B's change");
    if (!sameField && driver.changeAlone)
        TARVIK_STEP(takesEachField(driver));
    const QVariantMap held = driver.attributes ? driver.attributes() : QVariantMap();
    if (sameField && driver.clashes && !driver.shownAfterSave)
        TARVIK_STEP(pictureOfTheNotice(editor, before));
    if (!driver.save()) {
        m_site->screenshot(u"two-stations-save-failed"_s);
        QFAIL("the save did not go");
    }
    driver.check(sameField);
    if (QTest::currentTestFailed())
        return;
    // The save, which the check saw arrive, wrote the edit here alone and kept every field
    // station B left.
    if (driver.attributes) {
        for (const QString &path : EachField::changedLeaves(held, driver.attributes()))
            QVERIFY2(driver.editedAttributes.contains(path), qPrintable(u"the save wrote "_s + path));
    }
    if (!sameField && driver.shownAfterSave)
        QVERIFY2(driver.showsOther(), "the editor does not show station B's change");
    if (sameField && driver.clashes && driver.shownAfterSave)
        TARVIK_STEP(pictureOfTheNotice(editor, before));
    const QStringList messages = told().mid(before);
    QVERIFY2(tellsOfClash(messages) == (sameField && driver.clashes), qPrintable(messages.join(u" | ")));
    // A clash is named by its field's label.
    if (sameField && driver.clashes && !driver.clashLabel.isEmpty()) {
        const QRegularExpression named(u"[(,] ?%1[,)]"_s.arg(QRegularExpression::escape(driver.clashLabel)));
        QVERIFY2(std::any_of(messages.cbegin(), messages.cend(),
                             [&](const QString &text) { return tellsOfClash({text}) && text.contains(named); }),
                 qPrintable(driver.clashLabel + u" unnamed in: "_s + messages.join(u" | ")));
    }
    // And the record by the name the server holds now, not the one it had when opened: each
    // notice, the one of B's save that renamed it too.
    if (sameField && driver.clashes && driver.serverName) {
        const QString named = u"«%1»"_s.arg(driver.serverName());
        QVERIFY2(std::all_of(messages.cbegin(), messages.cend(),
                             [&](const QString &text) { return !tellsOfClash({text}) || text.contains(named); }),
                 qPrintable(named + u" not in: "_s + messages.join(u" | ")));
    }
}

// A case that failed may leave its editor open: the next one opens its own on a window
// without it.
void tst_TwoStationsOnSite::cleanup()
{
    if (!QTest::currentTestFailed() || !m_window)
        return;
    // The popups alone, held so that one gone meanwhile is no freed item.
    QList<QPointer<QObject>> popups;
    for (QObject *object : m_window->findChildren<QObject *>()) {
        if (object->inherits("QQuickPopup"))
            popups.append(object);
    }
    for (const QPointer<QObject> &popup : std::as_const(popups)) {
        if (popup && popup->property("visible").toBool())
            QMetaObject::invokeMethod(popup, "close");
    }
    QVERIFY(QTest::qWaitFor(
            [&] {
                return std::none_of(popups.cbegin(), popups.cend(), [](const QPointer<QObject> &popup) {
                    return popup && popup->property("visible").toBool();
                });
            },
            GuiSite::WaitMs));
}

// ---------------------------------------------------------------------------------------
// The blueprint editor

QQuickItem *tst_TwoStationsOnSite::blueprintEditor(bool fresh)
{
    auto *found = m_window->findChild<QQuickItem *>(u"twoStationsBlueprints"_s);
    if (found && fresh) {
        const QPointer<QQuickItem> old(found);
        old->setVisible(false);
        old->deleteLater();
        if (!QTest::qWaitFor([&old] { return old.isNull(); }, GuiSite::WaitMs))
            return nullptr;
        found = nullptr;
    }
    if (!found) {
        // Made in the window's context, as the settings page holds it: it reaches the window's
        // snack bar by name.
        m_site->evaluate(u"Qt.createQmlObject('import QtQuick; import blueprints; BlueprintEditor {"
                         u" objectName: \"twoStationsBlueprints\"; anchors.fill: parent;"
                         u" anchors.bottomMargin: 72; visible: mainWindow.page === \"blueprints\" }',"
                         u" mainWindow.contentItem, \"twoStationsBlueprints\")"_s,
                         m_window);
        found = m_window->findChild<QQuickItem *>(u"twoStationsBlueprints"_s);
    }
    return found;
}

QQuickItem *tst_TwoStationsOnSite::blueprintDisplay()
{
    QQuickItem *editor = blueprintEditor();
    auto *page = editor ? editor->property("currentItem").value<QQuickItem *>() : nullptr;
    return page ? page->property("blueprintDisplay").value<QQuickItem *>() : nullptr;
}

QQuickItem *tst_TwoStationsOnSite::timeField(int row)
{
    QQuickItem *display = blueprintDisplay();
    if (!display)
        return nullptr;
    QVariant item;
    QMetaObject::invokeMethod(display, "tileAt", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, row));
    auto *tile = item.value<QQuickItem *>();
    if (!tile)
        return nullptr;
    auto *rows = tile->property("fieldRepeater").value<QQuickItem *>();
    for (int i = 0; rows && i < rows->property("count").toInt(); ++i) {
        QVariant field;
        QMetaObject::invokeMethod(tile, "rowAt", Q_RETURN_ARG(QVariant, field), Q_ARG(QVariant, i));
        auto *fieldRow = field.value<QQuickItem *>();
        if (fieldRow && fieldRow->property("propertyName").toString() == u"time"_s) {
            auto *loader = fieldRow->property("editor").value<QQuickItem *>();
            return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
        }
    }
    return nullptr;
}

QString tst_TwoStationsOnSite::storeTwoTimeNodes(const QString &name)
{
    const std::vector<Model::NodeDescription> &catalogue = m_site->communicator().cache().actionNodes();
    const auto type = std::find_if(catalogue.cbegin(), catalogue.cend(), [](const Model::NodeDescription &node) {
        return node.type == u"time_input"_s;
    });
    if (type == catalogue.cend())
        return {};
    // As an editor adds them: every property with its default and limits.
    Model::ActionBlueprint blueprint(name, QUuid());
    for (int i = 0; i < 2; ++i) {
        Model::NodeInstance &node = blueprint.nodes.emplace_back(QUuid::createUuid(), type->type);
        node.x = 64 + 480 * i;
        node.y = 64;
        for (const Model::PropertyDeclaration &declaration : type->properties) {
            Model::NodePropertyInstance &property = node.property(declaration.name);
            property.value = declaration.defaultValue;
            property.valueLimits = declaration.valueLimits;
        }
        node.property(u"time"_s).value = Model::TypedValue::fromString(u"08:00:00"_s);
    }
    QVariantMap entity = JsonAPI::ActionBlueprint::toVariant(blueprint, Model::programVersion()).toMap();
    entity.remove(u"id"_s);
    if (!post(u"blueprints"_s, entity))
        return {};
    for (const QVariant &record : records(u"blueprints"_s)) {
        const QVariantMap found = record.toMap();
        if (found.value(u"attributes"_s).toMap().value(u"name"_s).toString() == name)
            return QUuid::fromString(found.value(u"id"_s).toString()).toString();
    }
    return {};
}

QMap<QString, QString> tst_TwoStationsOnSite::storedTimes(const QString &uid)
{
    QMap<QString, QString> times;
    const QVariantMap attributes = entity(u"blueprints"_s, uid).value(u"attributes"_s).toMap();
    for (const QVariant &node : attributes.value(u"nodes"_s).toList()) {
        const QVariantMap map = node.toMap();
        for (const QVariant &property : map.value(u"properties"_s).toList()) {
            const QVariantMap entry = property.toMap();
            if (entry.value(u"name"_s).toString() == u"time"_s)
                times.insert(QUuid::fromString(map.value(u"uid"_s).toString()).toString(),
                             entry.value(u"value"_s).toMap().value(u"value"_s).toString());
        }
    }
    return times;
}

bool tst_TwoStationsOnSite::changeTimeAsB(const QString &uid, const QString &node, const QString &time)
{
    QVariantMap changed = entity(u"blueprints"_s, uid);
    QVariantMap attributes = changed.value(u"attributes"_s).toMap();
    QVariantList nodes = attributes.value(u"nodes"_s).toList();
    bool found = false;
    for (QVariant &entry : nodes) {
        QVariantMap map = entry.toMap();
        if (QUuid::fromString(map.value(u"uid"_s).toString()) != QUuid::fromString(node))
            continue;
        QVariantList properties = map.value(u"properties"_s).toList();
        for (QVariant &property : properties) {
            QVariantMap value = property.toMap();
            if (value.value(u"name"_s).toString() != u"time"_s)
                continue;
            value.insert(u"value"_s, QVariantMap{{u"type"_s, u"string"_s}, {u"value"_s, time}});
            property = value;
            found = true;
        }
        map.insert(u"properties"_s, properties);
        entry = map;
    }
    attributes.insert(u"nodes"_s, nodes);
    changed.insert(u"attributes"_s, attributes);
    return found && post(u"blueprints"_s, changed);
}

void tst_TwoStationsOnSite::blueprintBesideAnotherStation_data()
{
    QTest::addColumn<bool>("sameNode");
    QTest::addRow("blueprint, another node") << false;
    QTest::addRow("blueprint, the same node") << true;
}

// A types the time of the first node on the canvas; B saves the blueprint with the second
// node's time changed, or the first's. The canvas shows B's change of the other node beside
// A's edit, and A's save stores both; where both changed the first, A's time is stored and A
// is told of the clash.
void tst_TwoStationsOnSite::blueprintBesideAnotherStation()
{
    QFETCH(bool, sameNode);
    const QString name = u"Две станции %1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString uid = storeTwoTimeNodes(name);
    QVERIFY2(!uid.isEmpty(), "station B did not store the blueprint");
    const QMap<QString, QString> before = storedTimes(uid);
    QCOMPARE(before.size(), 2);

    QQuickItem *editor = blueprintEditor(true);
    QVERIFY2(editor, "the blueprint editor was not made");
    m_window->setProperty("page", u"blueprints"_s);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(chooseInEditor(*m_site, editor, name));
    QTRY_VERIFY_WITH_TIMEOUT(blueprintDisplay() && blueprintDisplay()->property("uid").toString() == uid
                                     && timeField(0) && timeField(1),
                             GuiSite::WaitMs);
    auto *nodes = blueprintDisplay()->property("blueprintModel").value<QAbstractItemModel *>();
    QVERIFY(nodes);
    const QString first = nodes->index(0, 0).data(nodes->roleNames().key("uid")).toUuid().toString();
    const QString second = nodes->index(1, 0).data(nodes->roleNames().key("uid")).toUuid().toString();
    QVERIFY(before.contains(first) && before.contains(second));

    // A types the first node's time.
    QVERIFY(::typeInto(*m_site, timeField(0), u"11:11:11"_s));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(nodes->property("modified").toBool(), GuiSite::WaitMs);

    const qsizetype from = told().size();
    QVERIFY2(changeTimeAsB(uid, sameNode ? first : second, u"22:22:22"_s), "station B's change was refused");
    if (sameNode) {
        TARVIK_STEP(pictureOfTheNotice(u"blueprint editor"_s, from));
        QCOMPARE(timeField(0)->property("text").toString(), u"11:11:11"_s);
    } else {
        QVERIFY2(arrived([&] {
                     QQuickItem *field = timeField(1);
                     return field && field->property("text").toString() == u"22:22:22"_s;
                 }),
                 "the canvas does not show station B's change of the other node");
        QCOMPARE(timeField(0)->property("text").toString(), u"11:11:11"_s);
        QVERIFY(!m_site->screenshot(u"two-stations-blueprint-editor-another-node"_s).isEmpty());
    }
    // B's save is no save of A's: the edit still asks before it is left.
    QVERIFY(nodes->property("modified").toBool());

    QVERIFY(m_site->click(m_site->item<QQuickItem>(u"saveFab"_s)));
    QObject *saveDialog = blueprintDisplay()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->click(saveDialog->property("positiveButton").value<QQuickItem *>()));
    QTRY_VERIFY_WITH_TIMEOUT(!saveDialog->property("visible").toBool(), GuiSite::WaitMs);

    // At the server: A's time, and B's where A left the node alone.
    QTRY_COMPARE_WITH_TIMEOUT(storedTimes(uid).value(first), u"11:11:11"_s, GuiSite::WaitMs);
    QCOMPARE(storedTimes(uid).value(second), sameNode ? before.value(second) : u"22:22:22"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!nodes->property("modified").toBool(), GuiSite::WaitMs);
    const QStringList messages = told().mid(from);
    QVERIFY2(tellsOfClash(messages) == sameNode, qPrintable(messages.join(u" | ")));
}

TARVIK_GUI_TEST_MAIN(tst_TwoStationsOnSite)
#include "tst_twostationsonsite.moc"
