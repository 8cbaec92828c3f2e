// Two stations on one server, each with the same record open: station A is a window of the
// client on the demonstration site, station B the server's API client. For a table of the
// editors of stored records, A edits one field by mouse and keys while B saves a change of
// another field, then of the same one; A saves. A's save keeps what B saved in the other
// field, and where both changed the same field A's value is stored and A is told, before or
// when it saves. In the case of another field B goes on to change every other field of the
// record alone, each of which the editor shows before A saves. Every effect is read back from
// the server.
#include "settingspagestest.h"

#include "apitestsupport.h"
#include "eachfield.h"
#include "refusedchanges.h"
#include "serverhold.h"
#include "sitesteps.h"
#include "testports.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapishoppart.h"
#include "conversion/jsonapiuserinfo.h"
#include "conversion/jsonapizone.h"
#include "conversion/programversion.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/devicetypeinfo.h"
#include "model/jsonapientity.h"
#include "model/nodedescription.h"
#include "model/nodeinstance.h"
#include "model/typedvalue.h"
#include "models/actionblueprintlistmodel.h"
#include "models/enddeviceslistmodel.h"
#include "models/fieldmerge.h"
#include "editorstable.h"
#include "qml/controls/editorregistry.h"
#include "models/modbusmappinglistmodel.h"
#include "models/bacnetmappinglistmodel.h"
#include "conversion/jsonapimodbusmapping.h"
#include "conversion/jsonapibacnetmapping.h"
#include "model/bacnetmapping.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/shoppart.h"
#include "model/userinfo.h"
#include "model/zone.h"
#include "communicator/backenddatacache.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTime>
#include <QUuid>
#include <QUdpSocket>
#include <QHostAddress>
#include <QVersionNumber>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString bare(QString uid)
{
    return uid.remove(u'{').remove(u'}');
}

// An address some steps on from `address` (a typed value as the server serves it, or its
// number as an editor holds it), as the server takes one: a typed integer.
QVariant addressBeside(const QVariant &address, int steps)
{
    const qlonglong number = address.typeId() == QMetaType::QVariantMap
            ? address.toMap().value(u"value"_s).toLongLong()
            : address.toLongLong();
    return QVariantMap{{u"type"_s, u"integer"_s}, {u"value"_s, number + steps}};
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

// A mapping's record as its page holds it: each list of entries a map by what tells its
// entries apart (as the page's merge keys them), so that a path names one entry's field
// wherever the list holds it; without the server's report of its own state, which is no field.
QVariantMap keyedMapping(QVariantMap record, const std::function<QString(QVariantMap &entry)> &key)
{
    record.remove(u"listening"_s);
    record.remove(u"listen_error"_s);
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QVariantList list = it.value().toList();
        if (it.value().typeId() != QMetaType::QVariantList || list.isEmpty()
            || list.first().typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap entries;
        for (const QVariant &element : list) {
            QVariantMap entry = element.toMap();
            const QString name = key(entry);
            entries.insert(name, entry);
        }
        it.value() = entries;
    }
    return record;
}

// A Modbus map's entry by its first register, as the page's merge tells them apart within a
// table.
QString modbusKey(QVariantMap &entry)
{
    return entry.value(u"address"_s).toString().rightJustified(5, u'0');
}

// A BACnet object by what it shows, which stays while it is renamed or renumbered. The server
// leaves out a description that is empty and a multiplier of one: they are fields of every
// object all the same.
QString bacnetKey(QVariantMap &entry)
{
    if (!entry.contains(u"description"_s))
        entry.insert(u"description"_s, QString());
    if (!entry.contains(u"multiplier"_s))
        entry.insert(u"multiplier"_s, 1.0);
    QString key = QStringList{entry.value(u"type"_s).toString(), bare(entry.value(u"uid"_s).toString()),
                              entry.value(u"property"_s).toString(), entry.value(u"array_index"_s).toString()}
                          .join(u'|');
    return key.remove(u'.');
}

// The row of the entry at `path` ("list.key.field") in the server's list, by the key of
// `keyedMapping`; -1 where there is none.
qsizetype entryRow(const QVariantList &list, const QString &path,
                   const std::function<QString(QVariantMap &entry)> &key)
{
    for (qsizetype row = 0; row < list.size(); ++row) {
        QVariantMap entry = list.at(row).toMap();
        if (key(entry) == path.section(u'.', 1, 1))
            return row;
    }
    return -1;
}

// Whether the address is on this machine's loopback network.
bool isLoopback(const QString &address)
{
    return address.startsWith(u"127."_s);
}

} // namespace


class tst_TwoStationsOnSite : public SettingsPagesTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyEditorIsTaken();
    void savedBesideAnotherStation_data();
    void savedBesideAnotherStation();
    // Every editor on the client's list through every event of the table below, a function to
    // an event: the edit made here is kept (or its loss said), the server holds what the event
    // leaves it, the save writes no other record, and the edit still counts for the question
    // that every way out asks.
    void throughAnotherRecordsSave_data() { eventRows(); }
    void throughAnotherRecordsSave() { eventCell(AnotherSaved); }
    void throughItsRemovalThere_data() { eventRows(); }
    void throughItsRemovalThere() { eventCell(RemovedThere); }
    void throughALostConnection_data() { eventRows(); }
    void throughALostConnection() { eventCell(LostAndBack); }
    void throughARefusal_data() { eventRows(); }
    void throughARefusal() { eventCell(SaveRefused); }
    void throughASaveCutByALostConnection_data() { eventRows(); }
    void throughASaveCutByALostConnection() { eventCell(LostWithASaveInFlight); }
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
        // Why station B leaves the field at that path alone (a value no other can take, a
        // field the server fills in itself); empty where it changes it.
        std::function<QString(const QString &path)> kept;
        // A page that no publication reaches and whose copy lives in a model of its own: the
        // record as its fields and rows show it, in the form of `attributes`. With it, the
        // case of another field goes over every field as the page shows it.
        std::function<QVariantMap()> shown;
        // The name that a notice of a clash in the field at that path gives it.
        std::function<QString(const QString &path)> labelOf;
        // Stores the record as it was before the case set it up; true once the server took it.
        std::function<bool()> restore;
        // For the table of events: the dialog the editor is, or the page of the settings
        // screen it is (saved by the window's save button).
        std::function<QObject *()> dialog;
        std::function<QQuickItem *()> page;
        // The store's table that its save writes (in that database, by those writes), for
        // a store that refuses it.
        QString refusedTable;
        QString refusedDatabase = u"backend/storage.sqlite"_s;
        RefusedChanges::Writes refusedWrites = RefusedChanges::Changes;
        // The other records of the editor's list, by id, as the server holds what the editor
        // could write of them: no event makes its save write one of them.
        std::function<QVariantMap()> others;
        // Station B saves another record of the editor's list; true once this station holds
        // B's save (where the list is published). `putAnotherBack` stores it as it was.
        std::function<bool()> saveAnother;
        std::function<bool()> putAnotherBack;
        // The editor opened on a record station B added for the case, which `removeThere`
        // removes as station B; `saysGone` once the editor says that its record is gone.
        std::function<bool()> openOnACopy;
        std::function<bool()> removeThere;
        std::function<bool()> saysGone;
    };
    // Station B's save of another record of the list (the first but `uid()`) with its text
    // `key` given a letter more, which this station holds once `held(uid)` is that text; and
    // the record put back as it was.
    // Only a record that `fits`, where given. Where the list holds no other, B adds a copy of
    // the editor's record first (or `add` does, giving its bare uid), taken away after.
    void anotherRecordOf(Editor &editor, const QString &resource, const std::function<QString()> &uid,
                         const QString &key, const std::function<QString(const QString &uid)> &held,
                         const std::function<bool(const QVariantMap &record)> &fits = {},
                         const std::function<QString()> &add = {});
    // Station B changes each field of the editor's record alone while the edit here stays:
    // the change reaches the editor, its field shows it (no field counts as edited that was
    // not), and every field has a name for a notice.
    void takesEachField(const Editor &driver);
    // The same for a page of its own copy (`shown`), which reads the server again by itself:
    // once B changed a field, the page shows the server's record but for the edit here.
    void takesEachSetting(const Editor &driver, const QString &picture);
public:
    // The events of the table of every editor, each a column: what happens to the open editor
    // while it holds an edit made here.
    enum EditorEvent {
        // Another station saves another record of the same list.
        AnotherSaved,
        // Another station removes the record the editor is open on.
        RemovedThere,
        // The connection goes and comes back while nothing is sent.
        LostAndBack,
        // The server's store refuses the save, as a full disk would.
        SaveRefused,
        // The connection goes while the save is on its way: sent once the server has stopped,
        // before the client has heard of it.
        LostWithASaveInFlight,
    };

private:
    // A row for each editor of the client's list.
    static void eventRows();
    // The row's editor through the event: by its driver, or left to the case named for it.
    void eventCell(EditorEvent event);
    // One cell of the table of events: the editor of that name, by its driver, through the
    // event.
    void throughEvent(const QString &name, const Editor &driver, EditorEvent event);
    // The end of a cell: the edit still held and unsaved, saved; the server then holds it
    // alone, beside what it `held` of the record and the `others` of the list.
    void throughEventSaved(const QString &name, const Editor &driver, const QVariantMap &held,
                           const QVariantMap &others, qsizetype before, const QString &picture);
    // Closes the central report of a save that was not kept, where one is shown.
    bool closeAnyReport();
    // The cell of the record removed there: the editor says so and keeps the edit, OK saves
    // nothing and says why, and no record is written.
    void throughRemoval(const Editor &driver, const QString &picture);
    // Whether the editor is open with the edit made here counted as one: a dialog shown with
    // its merge holding an edit, a page with unsaved edits (which the question of every way
    // out reads).
    bool holdsEdit(const Editor &driver);
    // Clicks the editor's save (a dialog's OK, the page's save button) as a person would,
    // without waiting for anything after; false where it is not there or not enabled.
    bool sendSave(const Editor &driver, bool handleEvents);
    // Waits until the editor says that its save was not kept: a dialog in its header, a page
    // by its `failed` (counted by `failed`).
    void saidNotSaved(const Editor &driver, const QSignalSpy *failed);
    static QVariantList listOf(const QVariant &value)
    {
        return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant().toList()
                                                                  : value.toList();
    }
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
    // The records of the list but the one of that uid, by id: their attributes, or of those
    // the `fields` (all where empty).
    QVariantMap othersOf(const QString &resource, const QString &uid, const QStringList &fields)
    {
        QVariantMap others;
        for (const QVariant &record : records(resource)) {
            const QVariantMap found = record.toMap();
            const QString id = bare(found.value(u"id"_s).toString());
            if (id == bare(uid))
                continue;
            QVariantMap attributes = found.value(u"attributes"_s).toMap();
            if (!fields.isEmpty()) {
                QVariantMap kept;
                for (const QString &field : fields)
                    kept.insert(field, attributes.value(field));
                attributes = kept;
            }
            others.insert(id, attributes);
        }
        return others;
    }
    // What a zone's editors write of a zone, which its state (that the site's devices move)
    // is not.
    static QStringList zoneFields()
    {
        return {u"name"_s, u"x"_s, u"y"_s, u"shape"_s, u"shape_params"_s, u"text_shape"_s};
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

    // A screenshot of the window once its snack bar shows a notice holding `part`, and the
    // picture is still; false, with a failure, when the bar never shows one.
    bool pictureOfNoticeWith(const QString &part, const QString &picture)
    {
        auto *snackbar = m_window->property("snackbar").value<QObject *>();
        QObject *popup = snackbar ? snackbar->findChild<QObject *>(u"snackbarPopup"_s) : nullptr;
        const bool shown = popup && QTest::qWaitFor(
                                            [&] {
                                                return popup->property("opened").toBool()
                                                       && m_site->evaluate(u"snackbar.queueTop.text"_s, m_window)
                                                                  .toString()
                                                                  .contains(part);
                                            },
                                            GuiSite::WaitMs);
        if (!shown) {
            QTest::qFail(qPrintable(u"the snack bar never showed a notice with: "_s + part), __FILE__, __LINE__);
            return false;
        }
        return waitForStillPicture(*m_site) && !m_site->screenshot(picture).isEmpty();
    }

    // The page's save button, as the settings screen's; true once "Сохранено" follows.
    bool savePage()
    {
        const qsizetype before = told().size();
        return m_site->click(m_site->item(u"saveButton"_s)) && toldOnce(u"Сохранено"_s, before);
    }

    void addModbus();
    // Two entries in each table of the map's attributes, added as station B would.
    bool fillModbusTables(QVariantMap &attributes);
    // The parameters of each device of the site that a register can carry, by its bare uid.
    std::map<QString, QStringList> modbusDevices() const;
    // The devices (bare uids) that carry the parameter.
    QStringList devicesCarrying(const QString &parameter) const;
    bool modbusFieldChange(QVariantMap &attributes, const QString &path, const QVariant &value) const;
    void addBacnet();
    bool bacnetFieldChange(QVariantMap &attributes, const QString &path, const QVariant &value);
    void addDevice();
    void addPresentation();
    void addZoneName();
    void addPartName();
    // A copy of the test's zone added as station B adds one, its uid braced; whether this
    // station holds a zone; the removal column's steps for a zone's editor opened by `openOn`
    // on such a copy.
    QString addedZoneCopy();
    bool zoneHeld(const QString &uid);
    void removedZone(Editor &editor, const std::shared_ptr<QString> &openedOn, const std::function<bool()> &openOn);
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
    // Whether a notice told since `from` holds every fragment, waited for.
    bool toldWith(qsizetype from, const QStringList &fragments)
    {
        return QTest::qWaitFor(
                [&] {
                    const QStringList notices = told().mid(from);
                    return std::any_of(notices.cbegin(), notices.cend(), [&](const QString &text) {
                        return std::all_of(fragments.cbegin(), fragments.cend(),
                                           [&](const QString &fragment) { return text.contains(fragment); });
                    });
                },
                GuiSite::WaitMs);
    }
    bool toldOnce(const QString &text, qsizetype from)
    {
        return QTest::qWaitFor([&] { return told().mid(from).contains(text); }, GuiSite::WaitMs);
    }

    std::unique_ptr<SnackRecorder> m_snacks;
    std::map<QString, Editor> m_editors;
    QString m_zoneUid;
    // The plan parts a driver adds for its case, taken away after each case.
    std::vector<std::shared_ptr<QString>> m_partsAdded;
    QString m_zoneName;

    // The blueprint editor: A edits the time of one node of a blueprint on its canvas while B
    // saves the blueprint with the time of the other node changed, or of the same one.
private slots:
    void blueprintBesideAnotherStation_data();
    void blueprintBesideAnotherStation();
    // The dialogs of a node's field: its settings while B saves the blueprint with another
    // setting of the same property changed, the same one, a node before it or its own node
    // removed, or saves another blueprint; its list ("Фильтр зон") while B saves the list
    // changed, another property of the node, or the list while it is left alone here; either
    // while the connection goes and comes back.
    void propertyDialogBesideAnotherStation_data();
    void propertyDialogBesideAnotherStation();
    void listDialogBesideAnotherStation_data();
    void listDialogBesideAnotherStation();
    // The account form open with an edit while B removes its account: the form says so, and
    // OK says the account was not saved, keeps the edit and makes no account anew.
    void accountRemovedThere_data();
    void accountRemovedThere();
    // The zone picker of a list element: over every zone stands the part the server holds it
    // in, while B adds, renames and moves zones.
    void zoneFieldHeadingsNameTheirParts();
    // A wire drawn here from a node that B removes before A saves: A is told it is gone.
    void wireAtANodeRemovedThereIsNamed_data();
    void wireAtANodeRemovedThereIsNamed();
    // The node catalogue published again (B saves another blueprint) or this blueprint stored
    // by B with its nodes in another order, while A types a node's time or has a node's zone
    // filter open: the tile, its text and the dialog stay, and A's edit is saved.
    void publicationKeepsWhatIsEdited_data();
    void publicationKeepsWhatIsEdited();
    // For each kind of field a tile has (the tiles' own table of editors): A types into the
    // field and does not confirm, or has its menu or its list's dialog open with an element
    // being typed; B saves the blueprint with another property of the same node exposed. The
    // field keeps what A typed, the menu or dialog stays as A left it; A confirms and saves,
    // and the server holds A's value beside B's setting.
    void unfinishedEditOutlivesAnotherSetting_data();
    void unfinishedEditOutlivesAnotherSetting();
    // The action cards of the button form: A types a text into an action's parameter and
    // does not confirm it; B saves the button with that parameter changed, or renames it. The
    // text is an edit of the button's actions: B's value of it is a clash, said at once and at
    // A's save; B's name is taken in beside it. A confirms and saves, and the server holds A's
    // text.
    void unfinishedActionTextCountsAsAnEdit_data();
    void unfinishedActionTextCountsAsAnEdit();
    // Every property of every node type of the catalogue gets an editor of the tiles' table,
    // so that the case above walks each editor a tile shows.
    void everyFieldOfTheCatalogueHasItsEditor();
    // Last, once the cases above have made every editor they drive: each one made registered
    // a name of the table, from the file the table has it in.
    void madeEditorsAreOnTheTable();

private:
    // The kinds of the tiles' table of editors.
    QStringList tileEditorKinds();
    // A tile's field made on its own, which answers for every tile what editor a property
    // gets (its `editorKind`) and lists the kinds (its `editors`).
    QObject *fieldProbe();
    // The kind of editor a tile gives that field of a node of that type, as the tiles decide.
    QString editorKindOf(const QString &nodeType, const QVariantMap &field, const QVariantMap &value);
    // A node type of the catalogue whose tile has a field of that kind that one can edit with
    // a value of one's own: its type and the property's name; nothing when none has.
    std::optional<std::pair<QString, QString>> nodeWithEditor(const QString &kind);
    // The stored blueprint shown in a fresh editor, once its canvas has the tiles of its first
    // `tiles` nodes.
    bool showBlueprint(const QString &uid, const QString &name, int tiles);
    // The field row of that property in the shown tile of that row; null without one.
    QQuickItem *fieldRow(int row, const QString &property);
    // The editor of that property in the shown tile of that row; null without one.
    QQuickItem *fieldEditor(int row, const QString &property);
    // The node's uid in that row of the shown canvas.
    QString nodeUid(int row);
    // Saves the shown blueprint through its save dialog; true once the dialog closed.
    bool saveBlueprintHere();
    // The catalogue's node type of that name, copied: the catalogue is published anew with
    // every blueprint saved.
    std::optional<Model::NodeDescription> nodeKind(const QString &type) const;
    // A node of that kind as an editor adds it: every property with its default and limits,
    // every port; in that column of the canvas.
    static Model::NodeInstance &placeNode(Model::ActionBlueprint &blueprint, const Model::NodeDescription &kind,
                                          int column);
    // The blueprint stored by station B (a new one); its uid, found by its name, empty on failure.
    QString storeBlueprint(const Model::ActionBlueprint &blueprint);
    // A blueprint stored by station B, by its name: one "output" node ("Универсальный вывод")
    // as an editor adds it. Its uid, empty on failure.
    QString storeOutputNode(const QString &name);
    // Station B saves the stored blueprint as it is, its nodes in the reverse order.
    bool reverseNodesAsB(const QString &uid);
    // Station B saves the stored blueprint with that node's property changed by `change`, or
    // the node removed (`change` empty).
    bool changeNodeAsB(const QString &uid, const QString &node, const QString &property,
                       const std::function<void(Model::NodePropertyInstance &)> &change);
    // The node's property as the server stores it; nothing where the node or it is missing.
    std::optional<Model::NodePropertyInstance> storedProperty(const QString &uid, const QString &node,
                                                              const QString &property);
    // The element uids of the stored list property.
    QStringList storedList(const QString &uid, const QString &node, const QString &property);
    // The property dialog open on that node with `typed` in its description while station B
    // removes the node: the dialog says so, OK writes onto no node left, and the canvas holds
    // no edit.
    void propertyDialogNodeGone(const QString &uid, const QString &node, QObject *dialog, const QString &typed,
                                qsizetype from);
    // A field's dialog open with an edit while the connection goes and comes back: the editor
    // says the edit went with the dialog, and the blueprint is shown again as the server holds
    // it.
    void fieldDialogGoesWithTheConnection(QObject *dialog, const QString &uid, const QString &name,
                                          const QString &field, qsizetype from, const QString &picture);
    // Opens the list dialog of the first node's zone filter by a click on its field.
    QObject *openZoneFilter();
    // Adds an element to the open list dialog and picks that zone in its picker.
    bool pickZone(QObject *dialog, const QString &zoneName);
    // The zone pickers of the open list dialog's elements, top to bottom.
    QList<QQuickItem *> zonePickers(QObject *dialog);
    // Two zones of the site, by uid and name.
    QList<std::pair<QString, QString>> twoZones();
    // The blueprint editor of the window, shown in place of the pages; `fresh`: made anew, so
    // that a case begins without what an earlier one left on its canvas.
    QQuickItem *blueprintEditor(bool fresh = false);
    QQuickItem *blueprintDisplay();
    // The editor of the time of the shown blueprint's node in that row; null without one.
    QQuickItem *timeField(int row);
    // A blueprint stored by station B, by its name: two time nodes and a timer whose count
    // feeds the second time node's milliseconds, each property as an editor adds it. Its uid,
    // empty on failure.
    QString storeTwoTimeNodes(const QString &name);
    // The time of each node of the stored blueprint, by node uid.
    QMap<QString, QString> storedTimes(const QString &uid);
    // Station B saves the stored blueprint with that node's time changed.
    bool changeTimeAsB(const QString &uid, const QString &node, const QString &time);
    // Station B saves the stored blueprint with the field at `path` of the editor's record
    // changed alone: a property's value, a node's place, the name, a wire taken away; false
    // where the field is none of those or the save was refused.
    bool changeBlueprintFieldAsB(const QString &uid, const QString &path);
    // Station B saves the stored blueprint with a wire added from `from`'s output `output` into
    // `to`'s input `input`.
    bool wireAsB(const QString &uid, const QString &from, const QString &output, const QString &to,
                 const QString &input);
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
    addPartName();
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
                                        const QString &resource, const std::function<QString()> &firstUid,
                                        const QString &textField, const QString &textKey,
                                        const QString &textLabel,
                                        const std::function<bool(QQuickItem *form)> &editOther,
                                        const QString &otherKey,
                                        const std::function<bool(const QVariantMap &attributes)> &otherSaved,
                                        const FieldChange &changeField)
{
    // The record the form was opened on, whatever comes first in the list after.
    auto openedOn = std::make_shared<QString>();
    const std::function<QString()> uid = [openedOn, firstUid] { return openedOn->isEmpty() ? firstUid() : *openedOn; };
    auto texts = std::make_shared<std::pair<QString, QString>>();
    const QByteArray dialogProperty(dialogName);
    const auto dialog = [this, dialogProperty] { return dialogOf(dialogProperty.constData()); };
    const auto attributes = [this, resource, uid] {
        return entity(resource, uid()).value(u"attributes"_s).toMap();
    };
    Editor editor;
    editor.open = [this, dialog, openedOn, firstUid] {
        *openedOn = firstUid();
        dialog()->setProperty("uid", *openedOn);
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
    editor.dialog = dialog;
    editor.refusedTable = resource == u"buttons"_s      ? u"Buttons"_s
                          : resource == u"indicators"_s ? u"Indicators"_s
                                                        : u"ImageItems"_s;
    editor.others = [this, resource, uid] { return othersOf(resource, uid(), {}); };
    // A picture comes with its file, which the API client of station B does not upload: this
    // station's connection adds it, beside the one the form edits.
    const auto addPicture = [this, uid]() -> QString {
        Model::ImageItem copy;
        for (const Model::ImageItem &held : m_site->communicator().cache().imageItems()) {
            if (held.uid == QUuid::fromString(uid()))
                copy = held;
        }
        copy.uid = QUuid();
        copy.name += u" (копия)"_s;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        copy.image = Model::ImageItem::Image(bytes, u"png"_s);
        auto uids = std::make_shared<std::optional<QStringList>>();
        m_site->communicator().addImageItem(copy, [uids](const std::vector<QUuid> &added) {
            QStringList names;
            for (const QUuid &one : added)
                names << bare(one.toString());
            *uids = names;
        });
        if (!QTest::qWaitFor([uids] { return uids->has_value(); }, GuiSite::WaitMs))
            return QString();
        return (*uids)->value(0);
    };
    const auto cachedText = [this, resource](const QString &other) {
        const BackendDataCache &cache = m_site->communicator().cache();
        const QUuid wanted = QUuid::fromString(u"{%1}"_s.arg(other));
        if (resource == u"buttons"_s) {
            for (const Model::Button &button : cache.buttons())
                if (button.uid == wanted)
                    return button.name;
        } else if (resource == u"indicators"_s) {
            for (const Model::Indicator &indicator : cache.indicators())
                if (indicator.uid == wanted)
                    return indicator.label;
        } else {
            for (const Model::ImageItem &picture : cache.imageItems())
                if (picture.uid == wanted)
                    return picture.name;
        }
        return QString();
    };
    anotherRecordOf(editor, resource, uid, textKey, cachedText, {},
                    resource == u"image_items"_s ? std::function<QString()>(addPicture) : std::function<QString()>());
    // A copy of the first record, added as station B adds one (a picture by this station, as
    // above), for the form to open on and B to remove.
    editor.openOnACopy = [this, dialog, resource, firstUid, openedOn, addPicture, cachedText] {
        QString added;
        if (resource == u"image_items"_s) {
            added = addPicture();
        } else {
            QVariantMap copy = entity(resource, firstUid());
            copy.insert(u"id"_s, u"new"_s);
            QVariantMap attributes = copy.value(u"attributes"_s).toMap();
            for (const QString &key : {u"name"_s, u"label"_s}) {
                if (attributes.contains(key))
                    attributes.insert(key, attributes.value(key).toString() + u" (копия)"_s);
            }
            copy.insert(u"attributes"_s, attributes);
            const std::optional<QVariantMap> reply
                    = m_site->api(u"POST"_s, resource, QJsonDocument::fromVariant(copy).toVariant());
            added = reply && !reply->contains(u"errors"_s) ? bare(ApiTest::reportedIds(*reply, u"added"_s).value(0))
                                                             : QString();
        }
        if (added.isEmpty() || !arrived([&] { return !cachedText(added).isEmpty(); }))
            return false;
        *openedOn = u"{%1}"_s.arg(added);
        dialog()->setProperty("uid", *openedOn);
        QMetaObject::invokeMethod(dialog(), "open");
        return opened(dialog());
    };
    editor.removeThere = [this, resource, openedOn, cachedText] {
        const QString removed = bare(*openedOn);
        const std::optional<QVariantMap> reply = m_site->api(u"DELETE"_s, resource + u"/"_s + removed);
        if (!reply || reply->contains(u"errors"_s))
            return false;
        return arrived([&] { return cachedText(removed).isEmpty(); });
    };
    editor.saysGone = [dialog] {
        QQuickItem *label = findIn(content(dialog()), u"unknownItemLabel"_s);
        return label && label->isVisible();
    };
    m_editors.emplace(name, editor);
}

void tst_TwoStationsOnSite::anotherRecordOf(Editor &editor, const QString &resource,
                                            const std::function<QString()> &uid, const QString &key,
                                            const std::function<QString(const QString &uid)> &held,
                                            const std::function<bool(const QVariantMap &record)> &fits,
                                            const std::function<QString()> &add)
{
    auto original = std::make_shared<QVariantMap>();
    // The record B added where the list had no other, to be taken away after.
    auto added = std::make_shared<QString>();
    const auto other = [this, resource, uid, fits] {
        for (const QVariant &record : records(resource)) {
            const QVariantMap found = record.toMap();
            if (bare(found.value(u"id"_s).toString()) != bare(uid()) && (!fits || fits(found)))
                return found;
        }
        return QVariantMap();
    };
    editor.saveAnother = [this, resource, uid, key, held, other, original, added, add] {
        *original = other();
        if (original->isEmpty() && add) {
            *added = add();
            *original = other();
            if (added->isEmpty() || original->isEmpty()
                || !arrived([&] { return !held(*added).isEmpty(); })) {
                qWarning().noquote() << "no other record of" << resource << "was added";
                return false;
            }
        } else if (original->isEmpty()) {
            // A copy of the editor's record beside it, named apart (a device at another
            // address of its bus).
            QVariantMap copy = entity(resource, uid());
            copy.insert(u"id"_s, u"new"_s);
            if (resource == u"router_devices"_s || resource == u"devices"_s)
                copy.insert(u"type"_s, u"device"_s);
            QVariantMap attributes = copy.value(u"attributes"_s).toMap();
            for (const QString &name : {u"name"_s, u"label"_s}) {
                if (attributes.contains(name))
                    attributes.insert(name, attributes.value(name).toString() + u" (копия)"_s);
            }
            if (attributes.contains(u"address"_s))
                attributes.insert(u"address"_s, addressBeside(attributes.value(u"address"_s), 50));
            copy.insert(u"attributes"_s, attributes);
            const std::optional<QVariantMap> reply
                    = m_site->api(u"POST"_s, resource, QJsonDocument::fromVariant(copy).toVariant());
            *added = reply && !reply->contains(u"errors"_s) ? bare(ApiTest::reportedIds(*reply, u"added"_s).value(0))
                                                             : QString();
            if (added->isEmpty()) {
                qWarning().noquote() << "station B could not add another record of" << resource
                                     << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "no reply");
                return false;
            }
            *original = other();
            if (original->isEmpty() || !arrived([&] { return !held(*added).isEmpty(); })) {
                qWarning().noquote() << "the record station B added did not arrive";
                return false;
            }
        }
        // The field at `key` ("persistent_data.name": within a map of the attributes), its
        // text a letter more or its number a second on.
        QVariantMap changed = *original;
        QVariantMap attributes = changed.value(u"attributes"_s).toMap();
        const QString outer = key.section(u'.', 0, 0);
        const QString inner = key.section(u'.', 1);
        QVariantMap within = inner.isEmpty() ? attributes : attributes.value(outer).toMap();
        const QString field = inner.isEmpty() ? outer : inner;
        const QVariant value = within.value(field);
        const QVariant next = value.typeId() == QMetaType::QString ? QVariant(value.toString() + u" B"_s)
                                                                   : QVariant(value.toLongLong() + 1000);
        within.insert(field, next);
        if (inner.isEmpty())
            attributes = within;
        else
            attributes.insert(outer, within);
        changed.insert(u"attributes"_s, attributes);
        if (resource == u"router_devices"_s || resource == u"devices"_s)
            changed.insert(u"type"_s, u"device"_s);
        const QString other = bare(original->value(u"id"_s).toString());
        return post(resource, changed) && (!held || arrived([&] { return held(other) == next.toString(); }));
    };
    editor.putAnotherBack = [this, resource, original, added] {
        if (!added->isEmpty()) {
            const std::optional<QVariantMap> removed = m_site->api(u"DELETE"_s, resource + u"/"_s + *added);
            added->clear();
            return removed && !removed->contains(u"errors"_s);
        }
        if (original->isEmpty())
            return true;
        QVariantMap record = *original;
        if (resource == u"router_devices"_s || resource == u"devices"_s)
            record.insert(u"type"_s, u"device"_s);
        return post(resource, record);
    };
}

// Modbus map: A types the port; B, whose save no publication brings but the page's own
// readings, sets the unit id and the address and adds register 30 (another field), or sets the
// port too. In the case of another field B then changes each field of the map alone, of the
// first and the last entry of each table as well.
void tst_TwoStationsOnSite::addModbus()
{
    auto typed = std::make_shared<int>(0);
    auto original = std::make_shared<QVariantMap>();
    const auto page = [this] { return m_window->property("modbusPage").value<QQuickItem *>(); };
    const auto attributes = [this] { return keyedMapping(record(u"modbus_mapping"_s), modbusKey); };
    const auto store = [this](const QVariantMap &attributes) {
        return post(u"modbus_mapping"_s, QVariantMap{{u"type"_s, u"modbus_mapping"_s},
                                                     {u"id"_s, u"1"_s},
                                                     {u"attributes"_s, attributes}});
    };
    Editor editor;
    // The server's port as the case starts, the one typed here and the one B saves.
    auto ports = std::make_shared<QList<int>>();
    editor.open = [this, page, original, store, ports] {
        *original = record(u"modbus_mapping"_s);
        // Two entries in each table, and the server on, on a port no program holds: each save
        // starts it on a port of its own.
        QVariantMap filled = *original;
        // A fixed port would meet another program's, as another suite's server on this machine.
        const int first = TestPorts::freePortRun(3);
        *ports = {first, first + 1, first + 2};
        filled.insert(u"enabled"_s, true);
        filled.insert(u"port"_s, ports->at(0));
        if (!fillModbusTables(filled)) {
            qWarning("station B could not fill the map's tables");
            return false;
        }
        if (!store(filled))
            return false;
        m_window->setProperty("page", u"modbus"_s);
        // The page reads the server's map when shown: A's copy is the map as it is now.
        QMetaObject::invokeMethod(page(), "refresh");
        return QTest::qWaitFor(
                       [this, page] {
                           return page()->property("saveEnabled").toBool()
                                  && page()->property("deviceIdField").value<QQuickItem *>()->property("value").toInt()
                                             == record(u"modbus_mapping"_s).value(u"device_id"_s).toInt()
                                  && page()->property("entries").value<QObject *>()->property("count").toInt()
                                             >= 6;
                       },
                       GuiSite::WaitMs)
               && m_site->waitForFrame();
    };
    editor.editHere = [this, typed, page, ports](bool) {
        auto *field = page()->property("portField").value<QQuickItem *>();
        *typed = ports->at(1);
        return typeInto(field, QString::number(*typed), false)
               && QTest::qWaitFor([page] { return page()->property("hasUnsavedEdits").toBool(); },
                                  GuiSite::WaitMs);
    };
    auto deviceId = std::make_shared<int>(0);
    editor.otherStation = [this, deviceId, page, store, ports](bool sameField) {
        QVariantMap attributes = record(u"modbus_mapping"_s);
        if (sameField) {
            attributes.insert(u"port"_s, ports->at(2));
        } else {
            *deviceId = attributes.value(u"device_id"_s).toInt() == 7 ? 8 : 7;
            attributes.insert(u"device_id"_s, *deviceId);
            attributes.insert(u"bind_address"_s, u"127.0.0.1"_s);
            QVariantList zones = attributes.value(u"zones"_s).toList();
            zones.append(QVariantMap{{u"zone"_s, bare(m_zoneUid)}, {u"address"_s, 30}});
            attributes.insert(u"zones"_s, zones);
        }
        if (!store(attributes))
            return false;
        // The open page reads the map again by itself: its field shows B's unit id before
        // any save here.
        auto *field = page()->property("deviceIdField").value<QQuickItem *>();
        return sameField
               || QTest::qWaitFor([&] { return field->property("text").toString() == QString::number(*deviceId); },
                                  GuiSite::WaitMs);
    };
    editor.save = [this] { return savePage(); };
    // B's changes of every other field are checked beside.
    editor.check = [this, typed](bool) {
        QCOMPARE(record(u"modbus_mapping"_s).value(u"port"_s).toInt(), *typed);
    };
    editor.restore = [original, store] { return store(*original); };
    const auto shown = [page] {
        QQmlEngine *engine = qmlEngine(page());
        auto *model = engine ? engine->singletonInstance<ModbusMappingListModel *>(
                                       qmlTypeId("ModbusMappingListModel", 1, 0, "ModbusMappingListModel"))
                             : nullptr;
        if (!model)
            return QVariantMap();
        // The entries as the page's rows show them, the settings as its fields do.
        const QVariantMap copy
                = JsonAPI::ModbusMapping::toVariant(model->mapping()).toMap().value(u"attributes"_s).toMap();
        QVariantMap shown;
        for (const QString &list : {u"zones"_s, u"device_properties"_s, u"buttons"_s})
            shown.insert(list, copy.value(list));
        shown.insert(u"enabled"_s, findIn(page(), u"modbusEnabled"_s)->property("checked"));
        shown.insert(u"bind_address"_s, page()->property("addressField").value<QQuickItem *>()->property("text"));
        shown.insert(u"port"_s, page()->property("portField").value<QQuickItem *>()->property("value").toInt());
        shown.insert(u"device_id"_s,
                     page()->property("deviceIdField").value<QQuickItem *>()->property("value").toInt());
        return keyedMapping(shown, modbusKey);
    };
    editor.shown = shown;
    // Once saved, the page holds the server's map: B's changes and the port typed here.
    editor.showsOther = [attributes, shown] {
        return QTest::qWaitFor([&] { return EachField::changedLeaves(attributes(), shown()).isEmpty(); }, GuiSite::WaitMs);
    };
    editor.changeAlone = [this, store](const QString &path, const QVariant &value) {
        QVariantMap attributes = record(u"modbus_mapping"_s);
        if (!modbusFieldChange(attributes, path, value))
            return false;
        return store(attributes);
    };
    editor.kept = [this](const QString &path) {
        if (path.endsWith(u".button"_s) && m_site->communicator().cache().buttons().size() < 2)
            return u"the site has one button"_s;
        return QString();
    };
    editor.attributes = attributes;
    editor.editedAttributes = {u"port"_s};
    editor.labelOf = [page](const QString &path) {
        // The page names the settings by their own keys, the entries of every table as its
        // map of registers.
        QObject *names = page()->findChild<QObject *>(u"fieldMerge"_s);
        if (!names)
            return QString();
        const QString first = path.section(u'.', 0, 0);
        const QVariantMap labels = EachField::mapOf(names->property("labels"));
        QString key = path.contains(u'.') ? u"items"_s : QString();
        for (auto it = labels.cbegin(); key.isEmpty() && it != labels.cend(); ++it) {
            if (it.key().compare(QString(first).remove(u'_'), Qt::CaseInsensitive) == 0)
                key = it.key();
        }
        return key.isEmpty() ? QString() : EachField::callMerge(names, "labelsOf", QStringList{key}).toString();
    };
    editor.shownAfterSave = true;
    editor.clashLabel = u"TCP порт"_s;
    editor.page = page;
    // The map is written anew, its settings' row first.
    editor.refusedTable = u"ModbusMappingStatus"_s;
    editor.refusedWrites = RefusedChanges::Additions;
    m_editors.emplace(u"Modbus map"_s, editor);
}

bool tst_TwoStationsOnSite::fillModbusTables(QVariantMap &attributes)
{
    const BackendDataCache &cache = m_site->communicator().cache();
    // Each table's entries after the registers it uses, below register 30 that B adds.
    const auto fill = [&](const QString &list, const QString &target, const QStringList &uids,
                          const QVariantMap &fields, int span) {
        QVariantList entries = attributes.value(list).toList();
        QStringList held;
        int next = 0;
        for (const QVariant &entry : std::as_const(entries)) {
            held << bare(entry.toMap().value(target).toString());
            next = std::max(next, entry.toMap().value(u"address"_s).toInt() + span);
        }
        for (const QString &uid : uids) {
            if (entries.size() >= 2)
                break;
            if (target != u"device"_s && held.contains(bare(uid)))
                continue;
            QVariantMap entry = fields;
            entry.insert(target, bare(uid));
            entry.insert(u"address"_s, next);
            next += span;
            entries.append(entry);
        }
        // A site of one button has it at two registers.
        while (entries.size() < 2 && !uids.isEmpty()) {
            QVariantMap entry = fields;
            entry.insert(target, bare(uids.first()));
            entry.insert(u"address"_s, next);
            next += span;
            entries.append(entry);
        }
        attributes.insert(list, entries);
        return entries.size() >= 2;
    };
    QStringList zones;
    for (const Model::Zone &zone : cache.zones())
        zones << zone.uid.toString();
    QStringList buttons;
    for (const Model::Button &button : cache.buttons())
        buttons << button.uid.toString();
    // A parameter that three devices carry, of which the first two carry another as well: B
    // can move an entry to another device, and to another parameter.
    QString parameter;
    QStringList devices;
    for (const auto &[device, parameters] : modbusDevices()) {
        for (const QString &name : parameters) {
            QStringList carrying = devicesCarrying(name);
            carrying.removeIf([&](const QString &uid) { return modbusDevices().at(uid).size() < 2; });
            if (carrying.size() >= 2 && devicesCarrying(name).size() >= 3 && devices.isEmpty()) {
                parameter = name;
                devices = carrying;
            }
        }
    }
    if (devices.isEmpty()) {
        qWarning("no three devices with a parameter in common that a register can carry");
        return false;
    }
    return fill(u"zones"_s, u"zone"_s, zones, {}, 1) && fill(u"buttons"_s, u"button"_s, buttons, {}, 1)
           && fill(u"device_properties"_s, u"device"_s, devices,
                   {{u"property"_s, parameter}, {u"cast"_s, u"int16"_s},
                    {u"multiplier"_s, 1}, {u"array_index"_s, 0}},
                   4);
}

std::map<QString, QStringList> tst_TwoStationsOnSite::modbusDevices() const
{
    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    const int uidRole = devices.roleNames().key("uid");
    std::map<QString, QStringList> carried;
    for (int row = 0; row < devices.rowCount(); ++row) {
        const QString device = bare(devices.index(row).data(uidRole).toString());
        for (const Model::DeviceTypeInfo::Parameter &state : devices.typeInfoForDevice(QUuid::fromString(device)).state) {
            const Model::TypedValue::Type kind = state.limits.defaultValue.type;
            if (kind == Model::TypedValue::Integer || kind == Model::TypedValue::Double
                || kind == Model::TypedValue::Bool)
                carried[device] << state.identificator;
        }
    }
    return carried;
}

QStringList tst_TwoStationsOnSite::devicesCarrying(const QString &parameter) const
{
    QStringList found;
    for (const auto &[device, parameters] : modbusDevices()) {
        if (parameters.contains(parameter))
            found << device;
    }
    return found;
}

// Another valid value of the field at `path` of the Modbus map's record (as `keyedMapping`
// gives it), set in the server's attributes.
bool tst_TwoStationsOnSite::modbusFieldChange(QVariantMap &attributes, const QString &path,
                                              const QVariant &value) const
{
    if (!path.contains(u'.')) {
        if (path == u"enabled"_s)
            attributes.insert(path, !value.toBool());
        else if (path == u"bind_address"_s)
            attributes.insert(path, value.toString() == u"127.0.0.1"_s ? u"0.0.0.0"_s : u"127.0.0.1"_s);
        else if (path == u"device_id"_s)
            attributes.insert(path, (value.toInt() + 1) % 256);
        else
            return false;
        return true;
    }
    const QString list = path.section(u'.', 0, 0);
    const QString field = path.section(u'.', 2);
    QVariantList entries = attributes.value(list).toList();
    const qsizetype row = entryRow(entries, path, modbusKey);
    if (row < 0)
        return false;
    QVariantMap entry = entries.at(row).toMap();
    // Another of the same kind than every entry of the table holds.
    const auto another = [&](const QStringList &uids) {
        QStringList held;
        for (const QVariant &other : std::as_const(entries))
            held << bare(other.toMap().value(field).toString());
        for (const QString &uid : uids) {
            if (!held.contains(bare(uid)))
                return bare(uid);
        }
        for (const QString &uid : uids) {
            if (bare(uid) != bare(value.toString()))
                return bare(uid);
        }
        return QString();
    };
    const BackendDataCache &cache = m_site->communicator().cache();
    if (field == u"address"_s) {
        // Past every register of the table, so that it overlaps none.
        int next = 0;
        for (const QVariant &other : std::as_const(entries))
            next = std::max(next, other.toMap().value(u"address"_s).toInt() + 4);
        entry.insert(field, next);
    } else if (field == u"zone"_s) {
        QStringList zones;
        for (const Model::Zone &zone : cache.zones())
            zones << zone.uid.toString();
        entry.insert(field, another(zones));
    } else if (field == u"button"_s) {
        QStringList buttons;
        for (const Model::Button &button : cache.buttons())
            buttons << button.uid.toString();
        entry.insert(field, another(buttons));
    } else if (field == u"device"_s) {
        entry.insert(field, another(devicesCarrying(entry.value(u"property"_s).toString())));
    } else if (field == u"property"_s) {
        const QStringList carried = modbusDevices()[bare(entry.value(u"device"_s).toString())];
        const auto other = std::find_if(carried.cbegin(), carried.cend(),
                                        [&](const QString &name) { return name != value.toString(); });
        if (other == carried.cend())
            return false;
        entry.insert(field, *other);
    } else if (field == u"cast"_s) {
        // One of as many registers: the entry overlaps no other for it.
        static const QMap<QString, QString> sameSpan{{u"float64"_s, u"int64"_s}, {u"int64"_s, u"float64"_s},
                                                     {u"float32"_s, u"int32"_s}, {u"int32"_s, u"uint32"_s},
                                                     {u"uint32"_s, u"float32"_s}, {u"int16"_s, u"uint16"_s},
                                                     {u"uint16"_s, u"int16"_s}};
        if (!sameSpan.contains(value.toString()))
            return false;
        entry.insert(field, sameSpan.value(value.toString()));
    } else if (field == u"multiplier"_s || field == u"array_index"_s) {
        entry.insert(field, value.toInt() + 1);
    } else {
        return false;
    }
    if (!entry.value(field).isValid() || entry.value(field).toString().isEmpty())
        return false;
    entries[row] = entry;
    attributes.insert(list, entries);
    return true;
}

// BACnet settings: A types the location; B, whose save no publication brings but the page's
// own readings, sets the device name and number (another field), or the location too. In the
// case of another field B then changes each setting alone, and each field of the first and
// the last object.
void tst_TwoStationsOnSite::addBacnet()
{
    auto texts = std::make_shared<std::pair<QString, QString>>();
    auto name = std::make_shared<QString>();
    auto original = std::make_shared<QVariantMap>();
    const auto page = [this] { return m_window->property("bacnetPage").value<QQuickItem *>(); };
    const auto attributes = [this] { return keyedMapping(record(u"bacnet_mapping"_s), bacnetKey); };
    const auto store = [this](const QVariantMap &attributes) {
        return post(u"bacnet_mapping"_s, QVariantMap{{u"type"_s, u"bacnet_mapping"_s},
                                                     {u"id"_s, u"1"_s},
                                                     {u"attributes"_s, attributes}});
    };
    Editor editor;
    editor.open = [this, page, original, store] {
        *original = record(u"bacnet_mapping"_s);
        // The device on, on the loopback network alone and on a port of its own: B then
        // switches it off before it moves it to another interface, and no broadcast of it
        // leaves this machine or reaches another program's port.
        QVariantMap started = *original;
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::LocalHost, 0))
            return false;
        started.insert(u"enabled"_s, true);
        started.insert(u"interface_name"_s, u"127.0.0.1"_s);
        started.insert(u"broadcast_ipv4"_s, u"127.255.255.255"_s);
        started.insert(u"nat_global_ipv4"_s, QString());
        started.insert(u"port"_s, int(probe.localPort()));
        probe.close();
        if (!store(started))
            return false;
        m_window->setProperty("page", u"bacnet"_s);
        QMetaObject::invokeMethod(page(), "refresh");
        return QTest::qWaitFor(
                       [this, page] {
                           return page()->property("saveEnabled").toBool()
                                  && findIn(page(), u"bacnetPort"_s)->property("value").toInt()
                                             == record(u"bacnet_mapping"_s).value(u"port"_s).toInt();
                       },
                       GuiSite::WaitMs)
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
    editor.otherStation = [this, texts, name, deviceId, page, store](bool sameField) {
        QVariantMap attributes = record(u"bacnet_mapping"_s);
        if (sameField) {
            attributes.insert(u"location"_s, texts->second);
        } else {
            *name = attributes.value(u"device_name"_s).toString() + u" B"_s;
            attributes.insert(u"device_name"_s, *name);
            *deviceId = attributes.value(u"device_id"_s).toInt() == 4444 ? 4445 : 4444;
            attributes.insert(u"device_id"_s, *deviceId);
        }
        if (!store(attributes))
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
    // B's changes of every other field are checked beside.
    editor.check = [this, texts](bool) {
        QTRY_COMPARE_WITH_TIMEOUT(record(u"bacnet_mapping"_s).value(u"location"_s).toString(), texts->first,
                                  GuiSite::WaitMs);
    };
    editor.restore = [original, store] { return store(*original); };
    const auto shown = [page] {
        QQmlEngine *engine = qmlEngine(page());
        auto *model = engine ? engine->singletonInstance<BacnetMappingListModel *>(
                                       qmlTypeId("Frontend", 1, 0, "BacnetMappingListModel"))
                             : nullptr;
        if (!model)
            return QVariantMap();
        // The objects as the page's rows (and the object dialog) show them, the settings as
        // its fields do.
        const QVariantMap copy
                = JsonAPI::BacnetMapping::toVariant(model->mapping()).toMap().value(u"attributes"_s).toMap();
        QVariantMap shown{{u"entries"_s, copy.value(u"entries"_s)}};
        const auto field = [page](const QString &name) { return findIn(page(), name); };
        shown.insert(u"enabled"_s, field(u"bacnetEnabled"_s)->property("checked"));
        shown.insert(u"device_name"_s, field(u"bacnetDeviceName"_s)->property("text"));
        shown.insert(u"device_id"_s, field(u"bacnetDeviceId"_s)->property("value").toInt());
        QQuickItem *interfaces = page()->property("interfaceField").value<QQuickItem *>();
        shown.insert(u"interface_name"_s, interfaces->property("selectedInterface"));
        shown.insert(u"available_interfaces"_s, listOf(interfaces->property("allInterfaces")));
        shown.insert(u"port"_s, field(u"bacnetPort"_s)->property("value").toInt());
        shown.insert(u"nat_global_ipv4"_s, field(u"bacnetNatIPv4"_s)->property("text"));
        shown.insert(u"broadcast_ipv4"_s, field(u"bacnetBroadcastIPv4"_s)->property("text"));
        shown.insert(u"apdu_timeout"_s, field(u"bacnetApduTimeout"_s)->property("value").toInt());
        shown.insert(u"apdu_retries"_s, field(u"bacnetApduRetries"_s)->property("value").toInt());
        shown.insert(u"location"_s, field(u"bacnetLocation"_s)->property("text"));
        shown.insert(u"allow_time_change"_s, field(u"bacnetAllowTimeChange"_s)->property("checked"));
        // The menu shows the language: the locale the copy holds where it is of that one.
        const bool russian = page()->property("languageField").value<QQuickItem *>()->property("selectedIndex").toInt() == 0;
        const QString locale = model->locale();
        shown.insert(u"locale"_s, locale.startsWith(u"ru"_s) == russian ? locale : russian ? u"ru_RU"_s : u"en_GB"_s);
        return keyedMapping(shown, bacnetKey);
    };
    editor.shown = shown;
    // Once saved, the page holds the server's settings: B's changes and the location typed
    // here.
    editor.showsOther = [attributes, shown] {
        return QTest::qWaitFor([&] { return EachField::changedLeaves(attributes(), shown()).isEmpty(); }, GuiSite::WaitMs);
    };
    editor.changeAlone = [this, store](const QString &path, const QVariant &value) {
        QVariantMap attributes = record(u"bacnet_mapping"_s);
        return bacnetFieldChange(attributes, path, value) && store(attributes);
    };
    editor.kept = [this](const QString &path) {
        static const QStringList generated{u"type"_s, u"units"_s, u"name"_s, u"uid"_s, u"property"_s,
                                           u"array_index"_s, u"enum_items"_s};
        if (path.count(u'.') == 2 && generated.contains(path.section(u'.', 2)))
            return u"the server makes it from what the object shows"_s;
        if (path == u"available_interfaces"_s)
            return u"the server's own list of this machine's interfaces"_s;
        if (path == u"interface_name"_s
            && record(u"bacnet_mapping"_s).value(u"available_interfaces"_s).toStringList().size() < 2)
            return u"a choice of one interface"_s;
        return QString();
    };
    editor.attributes = attributes;
    editor.editedAttributes = {u"location"_s};
    editor.labelOf = [page](const QString &path) {
        // The page names the settings by their own keys, every object as its objects.
        QObject *names = page()->findChild<QObject *>(u"fieldMerge"_s);
        if (!names)
            return QString();
        const QString first = QString(path.section(u'.', 0, 0)).remove(u'_');
        const QVariantMap labels = EachField::mapOf(names->property("labels"));
        for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
            if (it.key().compare(first, Qt::CaseInsensitive) == 0)
                return EachField::callMerge(names, "labelsOf", QStringList{it.key()}).toString();
        }
        return QString();
    };
    editor.shownAfterSave = true;
    editor.clashLabel = u"Местоположение"_s;
    editor.page = page;
    editor.refusedTable = u"BacnetMapping"_s;
    editor.refusedWrites = RefusedChanges::Additions;
    m_editors.emplace(u"BACnet settings"_s, editor);
}

// Another valid value of the field at `path` of the BACnet settings' record (as
// `keyedMapping` gives it), set in the server's attributes. No change starts the device on an
// interface off the loopback network, where it would broadcast.
bool tst_TwoStationsOnSite::bacnetFieldChange(QVariantMap &attributes, const QString &path,
                                              const QVariant &value)
{
    const bool running = attributes.value(u"enabled"_s).toBool();
    if (!path.contains(u'.')) {
        if (path == u"enabled"_s || path == u"allow_time_change"_s) {
            if (path == u"enabled"_s && !value.toBool() && !isLoopback(attributes.value(u"interface_name"_s).toString()))
                return false;
            attributes.insert(path, !value.toBool());
        } else if (path == u"apdu_retries"_s) {
            attributes.insert(path, (value.toInt() + 1) % 256);
        } else if (path == u"apdu_timeout"_s || path == u"port"_s) {
            attributes.insert(path, value.toInt() < 65535 ? value.toInt() + 1 : value.toInt() - 1);
        } else if (path == u"device_id"_s) {
            attributes.insert(path, value.toInt() < 4194302 ? value.toInt() + 1 : value.toInt() - 1);
        } else if (path == u"device_name"_s || path == u"location"_s) {
            attributes.insert(path, value.toString() + u" B"_s);
        } else if (path == u"broadcast_ipv4"_s) {
            attributes.insert(path, value.toString() == u"127.255.255.255"_s ? u"127.0.0.255"_s : u"127.255.255.255"_s);
        } else if (path == u"nat_global_ipv4"_s) {
            attributes.insert(path, value.toString().isEmpty() ? u"127.0.0.2"_s : QString());
        } else if (path == u"locale"_s) {
            attributes.insert(path, value.toString().startsWith(u"ru"_s) ? u"en_GB"_s : u"ru_RU"_s);
        } else if (path == u"interface_name"_s) {
            const QStringList available = attributes.value(u"available_interfaces"_s).toStringList();
            const auto other = std::find_if(available.cbegin(), available.cend(),
                                            [&](const QString &name) { return name != value.toString(); });
            if (other == available.cend())
                return false;
            if (running && !isLoopback(*other)) {
                qWarning("the BACnet device runs: it is not moved onto %s", qPrintable(*other));
                return false;
            }
            attributes.insert(path, *other);
        } else {
            return false;
        }
        return true;
    }
    QVariantList entries = attributes.value(u"entries"_s).toList();
    const qsizetype row = entryRow(entries, path, bacnetKey);
    if (row < 0)
        return false;
    QVariantMap entry = entries.at(row).toMap();
    const QString field = path.section(u'.', 2);
    if (field == u"object_type"_s) {
        // Off, or the first type the object dialog offers it where it is off.
        QString other;
        if (!value.toString().isEmpty()) {
            other = Model::BacnetMapping::objectTypeToString(Model::BacnetMapping::ObjectNone);
        } else {
            QVariant offered;
            QMetaObject::invokeMethod(m_window->property("bacnetPage").value<QQuickItem *>(), "offeredObjectTypes",
                                      Q_RETURN_ARG(QVariant, offered),
                                      Q_ARG(QVariant, int(Model::BacnetMapping::sourceFromString(
                                                              entry.value(u"type"_s).toString()))));
            for (const QVariant &type : listOf(offered)) {
                if (type.toInt() != Model::BacnetMapping::ObjectNone) {
                    other = Model::BacnetMapping::objectTypeToString(type.toInt());
                    break;
                }
            }
            if (other.isEmpty())
                return false;
        }
        entry.insert(field, other);
    } else if (field == u"instance_id"_s) {
        // Past every object's number, so that it is no other's.
        uint next = 0;
        for (const QVariant &other : std::as_const(entries))
            next = std::max(next, other.toMap().value(u"instance_id"_s).toUInt() + 1);
        entry.insert(field, next);
    } else if (field == u"description"_s) {
        entry.insert(field, value.toString() + u" B"_s);
    } else if (field == u"multiplier"_s) {
        entry.insert(field, value.toDouble() + 1);
    } else {
        return false;
    }
    entries[row] = entry;
    attributes.insert(u"entries"_s, entries);
    return true;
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
    const auto heldHere = [this](const QString &uid) {
        const std::vector<Model::DeviceDescriptor> &held = m_site->communicator().cache().deviceDescriptors();
        return std::any_of(held.cbegin(), held.cend(),
                           [&](const Model::DeviceDescriptor &one) { return one.uid == QUuid::fromString(uid); });
    };
    // A lamp beside it, at another address of its bus, that station B adds and removes.
    editor.openOnACopy = [this, lamp, dialog, heldHere, open = editor.open] {
        if (!open())
            return false;
        // Opened on the test's lamp to find it, and left by its cancel.
        if (!m_site->click(dialog()->property("negativeButton").value<QQuickItem *>()) || !closed(dialog()))
            return false;
        QVariantMap copy = entity(u"devices"_s, *lamp);
        copy.insert(u"id"_s, u"new"_s);
        copy.insert(u"type"_s, u"device"_s);
        QVariantMap attributes = copy.value(u"attributes"_s).toMap();
        attributes.insert(u"address"_s, addressBeside(attributes.value(u"address"_s), 50));
        copy.insert(u"attributes"_s, attributes);
        const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, u"devices"_s, copy);
        if (!reply || reply->contains(u"errors"_s)) {
            qWarning().noquote() << "station B could not add a lamp"
                                 << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "no reply");
            return false;
        }
        *lamp = u"{%1}"_s.arg(bare(ApiTest::reportedIds(*reply, u"added"_s).value(0)));
        if (lamp->size() <= 2 || !arrived([&] { return heldHere(*lamp); }))
            return false;
        QQuickItem *screen = m_window->property("zoneScreen").value<QQuickItem *>();
        return openPopupBy(*m_site,
                           [screen, lamp] { return findIn(findIn(screen, u"zoneTile "_s + *lamp), u"cardHeader"_s); },
                           dialog())
               && opened(dialog());
    };
    editor.removeThere = [this, lamp, heldHere] {
        const std::optional<QVariantMap> reply = m_site->api(u"DELETE"_s, u"devices/"_s + bare(*lamp));
        return reply && !reply->contains(u"errors"_s) && arrived([&] { return !heldHere(*lamp); });
    };
    editor.saysGone = [dialog] {
        QQuickItem *label = findIn(content(dialog()), u"unknownDeviceLabel"_s);
        return label && label->isVisible();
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
            attributes.insert(u"address"_s, addressBeside(value, 10));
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
        if (attributes.isEmpty())
            return QVariantMap();
        return QVariantMap{{u"persistent_data"_s, stored()},
                           {u"radio_uid"_s, attributes.value(u"radio_uid"_s)},
                           {u"address"_s, attributes.value(u"address"_s)}};
    };
    editor.editedAttributes = {u"persistent_data.pollingEnabled"_s, u"persistent_data.repeatInterval"_s};
    editor.clashLabel = u"Интервал повтора управления"_s;
    editor.dialog = dialog;
    editor.refusedTable = u"Devices"_s;
    editor.others = [this, lamp] {
        return othersOf(u"devices"_s, *lamp, {u"persistent_data"_s, u"radio_uid"_s, u"address"_s, u"zone_uid"_s});
    };
    // Another lamp's repeat interval.
    anotherRecordOf(
            editor, u"devices"_s, [lamp] { return *lamp; }, u"persistent_data.repeatInterval"_s,
            [this](const QString &other) {
                for (const Model::DeviceDescriptor &held : m_site->communicator().cache().deviceDescriptors())
                    if (held.uid == QUuid::fromString(u"{%1}"_s.arg(other)))
                        return held.persistentData.value(u"repeatInterval"_s).toString();
                return QString();
            },
            [](const QVariantMap &record) {
                const QVariantMap attributes = record.value(u"attributes"_s).toMap();
                return attributes.value(u"url"_s) == u"Lamp.qml"_s
                       && attributes.value(u"persistent_data"_s).toMap().contains(u"repeatInterval"_s);
            });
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
    // The zone the dialog was opened on: the test's own, or a copy station B removes.
    auto openedOn = std::make_shared<QString>();
    Editor editor;
    editor.open = [this, dialog, zone, openedOn] {
        openedOn->clear();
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
    editor.attributes = [this, openedOn] {
        return entity(u"zones"_s, openedOn->isEmpty() ? m_zoneUid : *openedOn).value(u"attributes"_s).toMap();
    };
    // A save keeps only the options of the shape shown.
    editor.editedAttributes = {u"name"_s, u"shape_params.rotation"_s, u"shape_params.size"_s,
                               u"shape_params.textColor"_s, u"shape_params.hash"_s};
    editor.clashLabel = u"Название"_s;
    editor.serverName = [names] { return names->second; };
    editor.dialog = dialog;
    editor.refusedTable = u"Zones"_s;
    editor.others = [this, openedOn] {
        return othersOf(u"zones"_s, openedOn->isEmpty() ? m_zoneUid : *openedOn, zoneFields());
    };
    anotherRecordOf(editor, u"zones"_s, [this] { return m_zoneUid; }, u"name"_s, [this](const QString &other) {
        for (const Model::Zone &zone : m_site->communicator().cache().zones())
            if (zone.uid == QUuid::fromString(u"{%1}"_s.arg(other)))
                return zone.name;
        return QString();
    });
    removedZone(editor, openedOn, [this, dialog, openedOn] {
        dialog()->setProperty("uid", *openedOn);
        QMetaObject::invokeMethod(dialog(), "open");
        return opened(dialog());
    });
    editor.saysGone = [dialog] {
        QQuickItem *label = findIn(content(dialog()), u"unknownZoneLabel"_s);
        return label && label->isVisible();
    };
    m_editors.emplace(u"zone presentation"_s, editor);
}

QString tst_TwoStationsOnSite::addedZoneCopy()
{
    QVariantMap copy = entity(u"zones"_s, m_zoneUid);
    copy.insert(u"id"_s, u"new"_s);
    QVariantMap attributes = copy.value(u"attributes"_s).toMap();
    attributes.insert(u"name"_s, attributes.value(u"name"_s).toString() + u" (копия)"_s);
    copy.insert(u"attributes"_s, attributes);
    const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, u"zones"_s, QJsonDocument::fromVariant(copy).toVariant());
    const QString added = reply && !reply->contains(u"errors"_s)
                                  ? bare(ApiTest::reportedIds(*reply, u"added"_s).value(0))
                                  : QString();
    if (added.isEmpty()) {
        qWarning().noquote() << "station B could not add a zone"
                             << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "no reply");
        return QString();
    }
    return u"{%1}"_s.arg(added);
}

bool tst_TwoStationsOnSite::zoneHeld(const QString &uid)
{
    const QUuid wanted = QUuid::fromString(uid);
    const std::vector<Model::Zone> &zones = m_site->communicator().cache().zones();
    return std::any_of(zones.cbegin(), zones.cend(), [&](const Model::Zone &zone) { return zone.uid == wanted; });
}

void tst_TwoStationsOnSite::removedZone(Editor &editor, const std::shared_ptr<QString> &openedOn,
                                        const std::function<bool()> &openOn)
{
    editor.openOnACopy = [this, openedOn, openOn] {
        *openedOn = addedZoneCopy();
        if (openedOn->isEmpty() || !arrived([&] { return zoneHeld(*openedOn); }))
            return false;
        return openOn();
    };
    editor.removeThere = [this, openedOn] {
        const std::optional<QVariantMap> reply = m_site->api(u"DELETE"_s, u"zones/"_s + bare(*openedOn));
        if (!reply || reply->contains(u"errors"_s))
            return false;
        return arrived([&] { return !zoneHeld(*openedOn); });
    };
}

// The zone screen's name dialog: A types the name; B moves the zone on its plan (another
// field) or renames it.
void tst_TwoStationsOnSite::addZoneName()
{
    auto names = std::make_shared<std::pair<QString, QString>>();
    // Where B moved the zone, where it did.
    auto place = std::make_shared<std::optional<double>>();
    const auto dialog = [this] {
        return m_window->property("zoneScreen").value<QObject *>()->property("zoneNameDialog").value<QObject *>();
    };
    const auto zone = [this] {
        return JsonAPI::Zone::fromVariant(JsonAPI::Entity::fromVariant(entity(u"zones"_s, m_zoneUid)));
    };
    Editor editor;
    // The zone the dialog was opened on: the test's own, or a copy station B removes.
    auto openedOn = std::make_shared<QString>();
    const auto openOn = [this, dialog](const QString &uid) {
        m_window->setProperty("zoneUid", uid);
        m_window->setProperty("page", u"zone"_s);
        QQuickItem *screen = m_window->property("zoneScreen").value<QQuickItem *>();
        return openPopupBy(*m_site, [screen] { return findIn(screen, u"zoneNameHeader"_s); }, dialog())
               && opened(dialog());
    };
    editor.open = [this, openedOn, openOn] {
        openedOn->clear();
        return openOn(m_zoneUid);
    };
    editor.editHere = [this, dialog, names, place, zone](bool) {
        place->reset();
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
            changed.x = **place;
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
        if (!sameField && place->has_value())
            QCOMPARE(zone().x, **place);
    };
    // The zone's place is on no field of the dialog: the typed name stays.
    editor.showsOther = [dialog, names] {
        return content(dialog())->property("text").toString() == names->first;
    };
    editor.merge = mergeIn(dialog);
    // The dialog's record is the name alone, the field edited here: no other field for
    // station B to change beside it.
    editor.clashLabel = u"Название зоны"_s;
    editor.serverName = [names] { return names->second; };
    editor.dialog = dialog;
    editor.refusedTable = u"Zones"_s;
    editor.attributes = [this, openedOn] {
        return entity(u"zones"_s, openedOn->isEmpty() ? m_zoneUid : *openedOn).value(u"attributes"_s).toMap();
    };
    editor.editedAttributes = {u"name"_s};
    editor.others = [this, openedOn] {
        return othersOf(u"zones"_s, openedOn->isEmpty() ? m_zoneUid : *openedOn, zoneFields());
    };
    removedZone(editor, openedOn, [openedOn, openOn] { return openOn(*openedOn); });
    editor.saysGone = [dialog] {
        return content(dialog())->property("helperText").toString().contains(u"нет на сервере"_s);
    };
    anotherRecordOf(editor, u"zones"_s, [this] { return m_zoneUid; }, u"name"_s, [this](const QString &other) {
        for (const Model::Zone &zone : m_site->communicator().cache().zones())
            if (zone.uid == QUuid::fromString(u"{%1}"_s.arg(other)))
                return zone.name;
        return QString();
    });
    m_editors.emplace(u"zone name"_s, editor);
}

// The plan editor's rename dialog of a plan part of the test's own: A types the name; B saves
// the part as it holds it (the part has no other field) or renames it.
void tst_TwoStationsOnSite::addPartName()
{
    // The part, added by the case that opens the dialog and taken away after it: the other
    // cases count on the site's two parts alone.
    auto part = std::make_shared<QString>();
    m_partsAdded.push_back(part);
    const auto partHeld = [this, part] {
        if (part->isEmpty()) {
            const QUuid added = AtServer::addPart(*m_site, u"Участок станций"_s);
            *part = added.isNull() ? QString() : added.toString();
        }
        return !part->isEmpty();
    };
    auto names = std::make_shared<std::pair<QString, QString>>();
    const auto list = [this] { return m_window->property("objectsList").value<QQuickItem *>(); };
    const auto dialog = [list] { return list()->findChild<QObject *>(u"objectDialog"_s); };
    const auto field = [dialog] { return findIn(content(dialog()), u"objectNameField"_s); };
    const auto held = [this](const QString &uid) {
        for (const Model::ShopPart &shown : m_site->communicator().cache().shopParts()) {
            if (shown.uid == QUuid::fromString(uid))
                return shown.name;
        }
        return QString();
    };
    const auto stored = [this](const QString &uid) {
        return entity(u"shop_parts"_s, uid).value(u"attributes"_s).toMap().value(u"name"_s).toString();
    };
    // The part the dialog was opened on: the test's own, or a copy station B removes.
    auto openedOn = std::make_shared<QString>();
    const auto current = [part, openedOn] { return openedOn->isEmpty() ? *part : *openedOn; };
    // The row's menu and its "Переименовать..." as a person opens them.
    const auto openOn = [this, list, dialog, held](const QString &uid) {
        m_window->setProperty("page", u"objects"_s);
        // The part the server added comes with its next publication.
        if (!arrived([&] { return !held(uid).isEmpty(); }))
            return false;
        const QString name = held(uid);
        const auto row = [list, name] { return shownItem(list(), u"objectRow"_s, "text", name); };
        if (!arrived([&] { return row() != nullptr; }))
            return false;
        QObject *menu = list()->findChild<QObject *>(u"objectMenu"_s);
        return menu && openPopupBy(*m_site, [row] { return findIn(row(), u"rowMenuButton"_s); }, menu)
               && openPopupBy(*m_site, [this] { return m_site->item(u"renameObjectEntry"_s); }, dialog())
               && opened(dialog());
    };
    Editor editor;
    editor.open = [part, partHeld, openedOn, openOn] {
        openedOn->clear();
        return partHeld() && openOn(*part);
    };
    editor.editHere = [this, names, field, current, stored](bool) {
        const QString name = stored(current());
        *names = {name + u" A"_s, name + u" B"_s};
        return ::typeInto(*m_site, field(), names->first);
    };
    editor.otherStation = [this, names, part, held, stored](bool sameField) {
        const QString name = sameField ? names->second : stored(*part);
        return post(u"shop_parts"_s,
                    JsonAPI::ShopPart::toVariant(Model::ShopPart(QUuid::fromString(*part), name)).toMap())
               && arrived([&] { return held(*part) == name; });
    };
    editor.save = [this, dialog] {
        return m_site->click(dialog()->property("positiveButton").value<QQuickItem *>()) && closed(dialog());
    };
    editor.check = [names, part, stored](bool) {
        QTRY_COMPARE_WITH_TIMEOUT(stored(*part), names->first, GuiSite::WaitMs);
    };
    // B's save of the part as it was is no change of the name: the typed one stays.
    editor.showsOther = [field, names] { return field()->property("text").toString() == names->first; };
    editor.merge = mergeIn(dialog);
    editor.clashLabel = u"Название объекта"_s;
    editor.serverName = [names] { return names->second; };
    editor.dialog = dialog;
    editor.refusedTable = u"ShopParts"_s;
    editor.attributes = [this, current] { return entity(u"shop_parts"_s, current()).value(u"attributes"_s).toMap(); };
    editor.editedAttributes = {u"name"_s};
    editor.others = [this, current] { return othersOf(u"shop_parts"_s, current(), {u"name"_s}); };
    editor.openOnACopy = [this, openedOn, openOn, held] {
        const QUuid copy = AtServer::addPart(*m_site, u"Участок станций (копия)"_s);
        *openedOn = copy.isNull() ? QString() : copy.toString();
        if (openedOn->isEmpty() || !arrived([&] { return !held(*openedOn).isEmpty(); }))
            return false;
        return openOn(*openedOn);
    };
    editor.removeThere = [this, openedOn, held] {
        return AtServer::removeRecord(*m_site, u"shop_parts"_s, QUuid::fromString(*openedOn))
               && arrived([&] { return held(*openedOn).isEmpty(); });
    };
    editor.saysGone = [field] { return field()->property("helperText").toString().contains(u"нет на сервере"_s); };
    anotherRecordOf(editor, u"shop_parts"_s, [part] { return *part; }, u"name"_s,
                    [held](const QString &other) { return held(u"{%1}"_s.arg(bare(other))); });
    m_editors.emplace(u"plan part name"_s, editor);
}

// The gateway form, on a Modbus TCP gateway of the test's own: A types its name; B sets its
// reply time-out (another field), then changes each other field of the form alone, or sets
// its name.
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
    // The test's own gateway, which the form opens on but for the removal's copy.
    const QString own = *gateway;
    Editor editor;
    const auto openCard = [this, tab, gateway, dialog] {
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
    editor.open = [gateway, own, openCard] {
        *gateway = own;
        return openCard();
    };
    const auto heldHere = [this](const QString &uid) {
        const std::vector<Model::DeviceDescriptor> &held = m_site->communicator().cache().routerDevices();
        return std::any_of(held.cbegin(), held.cend(),
                           [&](const Model::DeviceDescriptor &one) { return one.uid == QUuid::fromString(uid); });
    };
    // A gateway of the same kind that station B adds beside it and removes.
    editor.openOnACopy = [this, gateway, own, openCard, heldHere] {
        QVariantMap copy = entity(u"router_devices"_s, own);
        copy.insert(u"id"_s, u"new"_s);
        copy.insert(u"type"_s, u"device"_s);
        QVariantMap attributes = copy.value(u"attributes"_s).toMap();
        QVariantMap data = attributes.value(u"persistent_data"_s).toMap();
        data.insert(u"name"_s, data.value(u"name"_s).toString() + u" (копия)"_s);
        attributes.insert(u"persistent_data"_s, data);
        copy.insert(u"attributes"_s, attributes);
        const std::optional<QVariantMap> reply = m_site->api(u"POST"_s, u"router_devices"_s, copy);
        if (!reply || reply->contains(u"errors"_s))
            return false;
        *gateway = u"{%1}"_s.arg(bare(ApiTest::reportedIds(*reply, u"added"_s).value(0)));
        return gateway->size() > 2 && arrived([&] { return heldHere(*gateway); }) && openCard();
    };
    editor.removeThere = [this, gateway, heldHere] {
        const std::optional<QVariantMap> reply = m_site->api(u"DELETE"_s, u"router_devices/"_s + bare(*gateway));
        return reply && !reply->contains(u"errors"_s) && arrived([&] { return !heldHere(*gateway); });
    };
    editor.saysGone = [dialog] {
        QQuickItem *label = findIn(content(dialog()), u"unknownDeviceLabel"_s);
        return label && label->isVisible();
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
    // Station B's changes of every other field are checked beside.
    editor.check = [stored, names](bool) {
        QTRY_COMPARE_WITH_TIMEOUT(stored().value(u"name"_s).toString(), names->first, GuiSite::WaitMs);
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
    editor.changeAlone = [this, gateway](const QString &path, const QVariant &value) {
        QVariantMap record = entity(u"router_devices"_s, *gateway);
        QVariantMap attributes = record.value(u"attributes"_s).toMap();
        if (!path.startsWith(u"data."_s))
            return false;
        QVariantMap data = attributes.value(u"persistent_data"_s).toMap();
        const QString key = path.mid(5);
        QVariant other;
        if (key == u"networkAddress"_s) {
            // Another port of this machine: the gateway connects to nothing else.
            const QString address = value.toString();
            const int port = address.section(u':', -1).toInt();
            other = u"127.0.0.1:%1"_s.arg(port == 9 ? 10 : 9);
        } else if (value.typeId() != QMetaType::Bool && value.canConvert<double>() && value.toDouble() >= 1000) {
            // Whole seconds where the field counts in them.
            other = value.toLongLong() + 1000;
        } else {
            other = otherValue(value);
        }
        data.insert(key, other);
        attributes.insert(u"persistent_data"_s, data);
        record.insert(u"attributes"_s, attributes);
        record.insert(u"type"_s, u"device"_s);
        return post(u"router_devices"_s, record);
    };
    editor.kept = [](const QString &path) {
        if (path == u"radioUid"_s)
            return u"a Modbus TCP gateway sits behind no gateway"_s;
        if (path == u"address"_s)
            return u"a Modbus TCP gateway has no address of its own"_s;
        return QString();
    };
    editor.attributes = [stored] {
        const QVariantMap data = stored();
        return data.isEmpty() ? QVariantMap() : QVariantMap{{u"persistent_data"_s, data}};
    };
    editor.editedAttributes = {u"persistent_data.name"_s};
    editor.clashLabel = u"Название"_s;
    editor.dialog = dialog;
    editor.refusedTable = u"HostDevices"_s;
    editor.others = [this, gateway] { return othersOf(u"router_devices"_s, *gateway, {u"persistent_data"_s}); };
    anotherRecordOf(editor, u"router_devices"_s, [gateway] { return *gateway; }, u"persistent_data.name"_s,
                    [this](const QString &other) {
                        for (const Model::DeviceDescriptor &held : m_site->communicator().cache().routerDevices())
                            if (held.uid == QUuid::fromString(u"{%1}"_s.arg(other)))
                                return held.persistentData.value(u"name"_s).toString();
                        return QString();
                    });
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
    editor.dialog = dialog;
    // The restriction ticked here is the account's whitelist, written anew.
    editor.refusedTable = u"ExclusiveWhitelist"_s;
    editor.refusedDatabase = u"db/users.sqlite"_s;
    editor.refusedWrites = RefusedChanges::Additions;
    // Another account, of the test's own: B makes it an administrator or a user again. The
    // server publishes no accounts: the open form hears nothing of it.
    editor.saveAnother = [this] {
        Model::UserInfo other;
        other.login = u"station-b"_s;
        other.password = u"station-b-secret"_s;
        other.group = u"user"_s;
        for (const QVariant &record : records(u"users"_s)) {
            const Model::UserInfo user = JsonAPI::UserInfo::fromVariant(JsonAPI::Entity::fromVariant(record));
            if (user.login == other.login) {
                other = user;
                other.group = user.group == u"admin"_s ? u"user"_s : u"admin"_s;
                const std::optional<QVariantMap> changed
                        = m_site->api(u"POST"_s, u"users"_s, QVariantList{JsonAPI::UserInfo::toVariant(other)});
                return changed && !changed->contains(u"errors"_s);
            }
        }
        const std::optional<QVariantMap> added
                = m_site->api(u"POST"_s, u"users"_s, QVariantList{JsonAPI::UserInfo::toVariantWithPassword(other)});
        return added && !added->contains(u"errors"_s);
    };
    editor.others = [this] {
        QVariantMap others;
        for (const QVariant &record : records(u"users"_s)) {
            const QVariantMap attributes = record.toMap().value(u"attributes"_s).toMap();
            if (attributes.value(u"login"_s) != u"station"_s)
                others.insert(attributes.value(u"login"_s).toString(),
                              QVariantMap{{u"group"_s, attributes.value(u"group"_s)},
                                          {u"zones_whitelist"_s, attributes.value(u"zones_whitelist"_s)}});
        }
        return others;
    };
    m_editors.emplace(u"account form"_s, editor);
}

void tst_TwoStationsOnSite::takesEachField(const Editor &driver)
{
    QObject *merge = driver.merge ? driver.merge() : nullptr;
    // The fields the case keeps as they are (with its reason beside them).
    QStringList kept;
    if (merge && driver.kept) {
        for (const QString &path : EachField::leaves(EachField::serverOf(merge))) {
            if (!driver.kept(path).isEmpty())
                kept << path;
        }
    }
    const QStringList failures = EachField::takeEachField(*m_site, merge, driver.changeAlone, kept);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"\n"_s)));
}

void tst_TwoStationsOnSite::takesEachSetting(const Editor &driver, const QString &picture)
{
    // What the page shows and the server holds apart, but for the edit here.
    const auto apart = [&driver] {
        QStringList paths = EachField::changedLeaves(driver.attributes(), driver.shown());
        paths.removeIf([&driver](const QString &path) { return driver.editedAttributes.contains(path); });
        return paths;
    };
    const auto described = [&driver](const QStringList &paths) {
        QStringList texts;
        for (const QString &path : paths)
            texts << u"%1 shown %2, held %3"_s.arg(path, FieldMerge::valueAt(driver.shown(), path).toString(),
                                                   FieldMerge::valueAt(driver.attributes(), path).toString());
        return texts.join(u"; "_s);
    };
    QVERIFY2(arrived([&] { return apart().isEmpty(); }), qPrintable(u"the page is not the server's: "_s + described(apart())));
    QStringList paths = EachField::leaves(driver.attributes());
    QVERIFY(paths.size() > 1);
    // Of a list of entries the first and the last: a take-in that stops one short or begins
    // one late leaves one of them as it was.
    const auto entryKeyOf = [](const QString &path) {
        const QStringList keys = path.split(u'.');
        return keys.size() > 2 ? keys.mid(0, 2).join(u'.') : QString();
    };
    QStringList entries;
    for (const QString &path : std::as_const(paths)) {
        const QString entry = entryKeyOf(path);
        if (!entry.isEmpty() && !entries.contains(entry))
            entries << entry;
    }
    paths.removeIf([&](const QString &path) {
        const QString entry = entryKeyOf(path);
        if (entry.isEmpty())
            return false;
        const QString list = entry.section(u'.', 0, 0);
        QStringList ofList;
        for (const QString &other : std::as_const(entries)) {
            if (other.section(u'.', 0, 0) == list)
                ofList << other;
        }
        return entry != ofList.first() && entry != ofList.last();
    });
    // An entry's register, which tells it apart, is changed after its other fields: the
    // entry then moves under another key.
    std::stable_partition(paths.begin(), paths.end(),
                          [&](const QString &path) { return entryKeyOf(path).isEmpty() || !path.endsWith(u".address"_s); });
    QStringList failures;
    for (const QString &path : std::as_const(paths)) {
        if (driver.kept && !driver.kept(path).isEmpty())
            continue;
        if (driver.labelOf(path).isEmpty())
            failures << path + u": a clash would go unnamed"_s;
        if (driver.editedAttributes.contains(path))
            continue;
        const QVariant before = FieldMerge::valueAt(driver.attributes(), path);
        if (!driver.changeAlone(path, before)) {
            failures << path + u": station B's change was refused"_s;
            continue;
        }
        if (FieldMerge::same(FieldMerge::valueAt(driver.attributes(), path), before)) {
            failures << path + u": the server holds it as it was"_s;
            continue;
        }
        // The page reads the server again by itself: it shows B's change, and the edit here
        // stays an edit. A field not taken in stays apart: the fields after it would only
        // wait for it again.
        if (!arrived([&] { return apart().isEmpty(); })) {
            failures << u"%1: not taken in (%2)"_s.arg(path, described(apart()));
            break;
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"\n"_s)));
    QVERIFY(!m_site->screenshot(u"two-stations-%1-every-field"_s.arg(picture)).isEmpty());
}

namespace {

// The editors of the table (those the client's QML names with a merge: tests/common/editorstable.h)
// that the table leaves to a case of their own,
// which takes each beside another station: where it is, and why there.
const std::map<QString, QString> &takenElsewhere()
{
    static const std::map<QString, QString> editors{
            {u"blueprint"_s, u"blueprintBesideAnotherStation below: its fields are nodes by uid"_s},
            {u"blueprint field properties"_s, u"propertyDialogBesideAnotherStation below: a dialog of the blueprint editor's node"_s},
            {u"blueprint field list"_s, u"listDialogBesideAnotherStation below: a dialog of the blueprint editor's node"_s},
            {u"3D item"_s, u"tst_view3dinputonsite: the scene's page and its bundle"_s},
            {u"camera point"_s, u"tst_cameraeditdraweronsite: the scene's page"_s},
            {u"PWM table"_s, u"tst_settingsonsite::pwmTableBesideAnotherStation"_s},
            {u"MRF gateway"_s, u"tst_settingsonsite::gatewayDialogBesideAnotherStation"_s},
            {u"LoRa gateway"_s, u"tst_settingsonsite::gatewayDialogBesideAnotherStation"_s},
            {u"RS485 gateway"_s, u"tst_settingsonsite::gatewayDialogBesideAnotherStation"_s},
            {u"network settings"_s, u"tst_serversettingsonsite::deviceSettingsBesideAnotherStation"_s},
            {u"backup settings"_s, u"tst_serversettingsonsite::deviceSettingsBesideAnotherStation"_s},
            {u"time and date"_s, u"tst_timedatemerge (TimeDateMerge::test_eachFieldBesideAnotherStation): the machine's clock is not the test's to set"_s},
    };
    return editors;
}

} // namespace

// Every editor that the client's QML names with a merge is in the table below or left to a case
// named above, and neither names an editor the client does not have: an editor added to the
// client is driven here, or its rows fail for want of a driver.
void tst_TwoStationsOnSite::everyEditorIsTaken()
{
    const QStringList editors = EditorsTable::mergeNames();
    QVERIFY(!editors.isEmpty());
    for (const auto &[name, editor] : m_editors)
        QVERIFY2(editors.contains(name), qPrintable(name + u": a driver of no editor on the list"_s));
    for (const auto &[name, where] : takenElsewhere()) {
        QVERIFY2(editors.contains(name), qPrintable(name + u": left to a case, but on no list"_s));
        QVERIFY2(!m_editors.count(name), qPrintable(name + u": driven here and left to "_s + where));
    }
}

void tst_TwoStationsOnSite::savedBesideAnotherStation_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("sameField");
    for (const QString &editor : EditorsTable::mergeNames()) {
        if (takenElsewhere().count(editor))
            continue;
        const QByteArray name = editor.toUtf8();
        QTest::addRow("%s, another field", name.constData()) << editor << false;
        QTest::addRow("%s, the same field", name.constData()) << editor << true;
    }
}

void tst_TwoStationsOnSite::savedBesideAnotherStation()
{
    QFETCH(QString, editor);
    QFETCH(bool, sameField);
    QVERIFY2(m_editors.count(editor), "an editor on the client's list that this table has no driver for");
    const Editor &driver = m_editors.at(editor);
    QVERIFY2(driver.open(), "the editor did not open");
    // The driver opened the editor it is named for.
    if (QObject *merge = driver.merge ? driver.merge() : nullptr)
        QCOMPARE(merge->property("editor").toString(), editor);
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
    if (!sameField && driver.changeAlone && driver.shown)
        TARVIK_STEP(takesEachSetting(driver, editor.toLower().replace(u' ', u'-')));
    else if (!sameField && driver.changeAlone)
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
        const QVariantMap after = driver.attributes();
        for (const QString &path : EachField::changedLeaves(held, after))
            QVERIFY2(driver.editedAttributes.contains(path),
                     qPrintable(u"the save wrote %1: %2 where station B left %3"_s.arg(
                             path, FieldMerge::valueAt(after, path).toString(),
                             FieldMerge::valueAt(held, path).toString())));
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
    // The record as it was for the cases after this one.
    if (driver.restore)
        QVERIFY2(driver.restore(), "the record was not stored back");
}

namespace {

using EditorEvent = tst_TwoStationsOnSite::EditorEvent;
constexpr auto AnotherSaved = tst_TwoStationsOnSite::AnotherSaved;
constexpr auto RemovedThere = tst_TwoStationsOnSite::RemovedThere;
constexpr auto LostAndBack = tst_TwoStationsOnSite::LostAndBack;
constexpr auto SaveRefused = tst_TwoStationsOnSite::SaveRefused;
constexpr auto LostWithASaveInFlight = tst_TwoStationsOnSite::LostWithASaveInFlight;

// The table's columns, by the name their pictures take.
const std::vector<std::pair<EditorEvent, QString>> &editorEvents()
{
    static const std::vector<std::pair<EditorEvent, QString>> events{
            {AnotherSaved, u"another record of the list saved elsewhere"_s},
            {RemovedThere, u"the record removed elsewhere"_s},
            {LostAndBack, u"the connection lost and back, nothing sent"_s},
            {SaveRefused, u"the server refuses the save"_s},
            {LostWithASaveInFlight, u"the connection lost with a save in flight"_s},
    };
    return events;
}

// The cells of the table that no driver here takes: by editor and event, the case of its own
// that takes the editor through the event, or why the event does not apply to it. A cell of
// an editor without a driver that is not named here fails.
const std::map<std::pair<QString, EditorEvent>, QString> &cellsElsewhere()
{
    // The blueprint's field dialogs write into the editor's canvas, not to the server: the
    // blueprint's save is the one answered.
    static const QString intoTheCanvas
            = u"does not apply: the dialog writes into the blueprint editor's canvas, whose save is the one "
              "the server answers (the blueprint's cell)"_s;
    static const QString singleton = u"does not apply: the server holds one record of it, there is no other"_s;
    static const std::map<std::pair<QString, EditorEvent>, QString> cells{
            {{u"blueprint"_s, RemovedThere},
             u"tst_savebeforeleavingonsite::recordRemovedElsewhereSaysWhatWentWithIt(blueprint removed elsewhere)"_s},
            {{u"blueprint field list"_s, RemovedThere},
             u"listDialogBesideAnotherStation(zone filter, its node removed there) below"_s},
            {{u"blueprint field list"_s, LostAndBack},
             u"listDialogBesideAnotherStation(zone filter, the connection lost and back) below: the dialog goes "
             "with the canvas, and the editor says its pick was not taken"_s},
            {{u"blueprint field properties"_s, AnotherSaved},
             u"propertyDialogBesideAnotherStation(property settings, another blueprint saved) below"_s},
            {{u"blueprint field properties"_s, RemovedThere},
             u"propertyDialogBesideAnotherStation(property settings, its node removed there) below"_s},
            {{u"blueprint field properties"_s, LostAndBack},
             u"propertyDialogBesideAnotherStation(property settings, the connection lost and back) below: the "
             "dialog goes with the canvas, and the editor says its edit was not taken"_s},
            {{u"account form"_s, RemovedThere},
             u"accountRemovedThere below (the server publishes no accounts: the form hears of it when it reads the "
             "list again; OK's answer says it too, with or without a new password and level given)"_s},
            {{u"Modbus map"_s, RemovedThere}, singleton},
            {{u"BACnet settings"_s, RemovedThere}, singleton},
            {{u"PWM table"_s, RemovedThere}, singleton},
            {{u"backup settings"_s, RemovedThere}, singleton},
            {{u"network settings"_s, RemovedThere}, singleton},
            {{u"time and date"_s, RemovedThere}, singleton},
            {{u"Modbus map"_s, AnotherSaved}, singleton},
            {{u"BACnet settings"_s, AnotherSaved}, singleton},
            {{u"PWM table"_s, AnotherSaved}, singleton},
            {{u"backup settings"_s, AnotherSaved}, singleton},
            {{u"network settings"_s, AnotherSaved}, singleton},
            {{u"time and date"_s, AnotherSaved}, singleton},
            {{u"blueprint"_s, AnotherSaved},
             u"publicationKeepsWhatIsEdited below (the catalogue published again: B saves another blueprint)"_s},
            {{u"blueprint field list"_s, AnotherSaved},
             u"publicationKeepsWhatIsEdited below (a node's zone filter open while B saves another blueprint)"_s},
            {{u"blueprint"_s, LostAndBack}, u"tst_blueprinteditoronsite::lostConnectionKeepsTheEdits"_s},
            {{u"blueprint"_s, SaveRefused},
             u"tst_blueprinteditoronsite::refusedToAUser: the server refuses a user's save, the canvas keeps its edits"_s},
            {{u"blueprint"_s, LostWithASaveInFlight},
             u"tst_blueprinteditoronsite::saveCutByALostConnectionKeepsTheEdits"_s},
            {{u"blueprint field properties"_s, SaveRefused}, intoTheCanvas},
            {{u"blueprint field properties"_s, LostWithASaveInFlight}, intoTheCanvas},
            {{u"blueprint field list"_s, SaveRefused}, intoTheCanvas},
            {{u"blueprint field list"_s, LostWithASaveInFlight}, intoTheCanvas},
            {{u"3D item"_s, SaveRefused}, u"tst_view3dinputonsite::refusedItemEditKeepsTheDialog"_s},
            {{u"3D item"_s, LostWithASaveInFlight},
             u"tst_changeanswers::changeAnswered(3D item: disconnected, connected anew), at the model; the dialog "
             "stays on an answer that is not \"taken\" (refusedItemEditKeepsTheDialog)"_s},
            {{u"3D item"_s, AnotherSaved}, u"tst_view3dinputonsite::itemEditThroughAnEvent(another item saved)"_s},
            {{u"3D item"_s, RemovedThere}, u"tst_view3dinputonsite::itemEditThroughAnEvent(removed there)"_s},
            {{u"3D item"_s, LostAndBack},
             u"tst_view3dinputonsite::itemEditThroughAnEvent(connection lost and back)"_s},
            {{u"camera point"_s, SaveRefused}, u"tst_cameraeditdraweronsite::refusedSaveKeepsTheDrawer"_s},
            {{u"camera point"_s, AnotherSaved},
             u"tst_cameraeditdraweronsite::editThroughAnEvent(another point saved)"_s},
            {{u"camera point"_s, RemovedThere}, u"tst_cameraeditdraweronsite::editThroughAnEvent(removed there)"_s},
            {{u"camera point"_s, LostAndBack},
             u"tst_cameraeditdraweronsite::editThroughAnEvent(connection lost and back)"_s},
            {{u"camera point"_s, LostWithASaveInFlight},
             u"tst_changeanswers::changeAnswered(camera point: disconnected, connected anew), at the model; the "
             "drawer stays on an answer that is not \"taken\" (refusedSaveKeepsTheDrawer)"_s},
            {{u"PWM table"_s, SaveRefused}, u"tst_settingsonsite::pwmSaveToldByTheServersAnswer"_s},
            {{u"PWM table"_s, LostWithASaveInFlight},
             u"tst_settingsmodel::writeAnswered(cut off, connected anew), at the model; the table keeps its edit on "
             "an answer that is not \"taken\" (pwmSaveToldByTheServersAnswer)"_s},
            {{u"RS485 gateway"_s, SaveRefused}, u"tst_settingsonsite::gatewayChangeToldByTheServersAnswer"_s},
            {{u"MRF gateway"_s, AnotherSaved}, u"tst_settingsonsite::gatewayDialogThroughEvent(MRF, another gateway saved there)"_s},
            {{u"MRF gateway"_s, RemovedThere}, u"tst_settingsonsite::gatewayDialogThroughEvent(MRF, removed there)"_s},
            {{u"MRF gateway"_s, LostAndBack}, u"tst_settingsonsite::gatewayDialogThroughEvent(MRF, connection lost and back)"_s},
            {{u"MRF gateway"_s, SaveRefused}, u"tst_settingsonsite::gatewayDialogThroughEvent(MRF, save refused)"_s},
            {{u"MRF gateway"_s, LostWithASaveInFlight}, u"tst_settingsonsite::gatewayDialogThroughEvent(MRF, connection lost with the save in flight)"_s},
            {{u"LoRa gateway"_s, AnotherSaved}, u"tst_settingsonsite::gatewayDialogThroughEvent(LoRa, another gateway saved there)"_s},
            {{u"LoRa gateway"_s, RemovedThere}, u"tst_settingsonsite::gatewayDialogThroughEvent(LoRa, removed there)"_s},
            {{u"LoRa gateway"_s, LostAndBack}, u"tst_settingsonsite::gatewayDialogThroughEvent(LoRa, connection lost and back)"_s},
            {{u"LoRa gateway"_s, SaveRefused}, u"tst_settingsonsite::gatewayDialogThroughEvent(LoRa, save refused)"_s},
            {{u"LoRa gateway"_s, LostWithASaveInFlight}, u"tst_settingsonsite::gatewayDialogThroughEvent(LoRa, connection lost with the save in flight)"_s},
            {{u"RS485 gateway"_s, AnotherSaved}, u"tst_settingsonsite::gatewayDialogThroughEvent(RS485, another gateway saved there)"_s},
            {{u"RS485 gateway"_s, RemovedThere}, u"tst_settingsonsite::gatewayDialogThroughEvent(RS485, removed there)"_s},
            {{u"RS485 gateway"_s, LostAndBack}, u"tst_settingsonsite::gatewayDialogThroughEvent(RS485, connection lost and back)"_s},
            {{u"RS485 gateway"_s, LostWithASaveInFlight}, u"tst_settingsonsite::gatewayDialogThroughEvent(RS485, connection lost with the save in flight)"_s},
            {{u"PWM table"_s, LostAndBack}, u"tst_settingsonsite::pwmTableThroughALostConnection"_s},
            {{u"network settings"_s, SaveRefused},
             u"tst_serversettingsonsite::deviceAnswersEachSave (dns, gateway, interface; 400 and 500)"_s},
            {{u"backup settings"_s, SaveRefused}, u"tst_serversettingsonsite::deviceAnswersEachSave (autobackup; 400 and 500)"_s},
            {{u"time and date"_s, SaveRefused},
             u"TimeDateMerge::test_editKeptAndTold(refused), tst_serversettingsonsite::refusedTimeIsNotConfirmed"_s},
            {{u"backup settings"_s, LostAndBack},
             u"tst_serversettingsonsite::editKeptThroughALostConnection(backup settings, lost and back)"_s},
            {{u"backup settings"_s, LostWithASaveInFlight},
             u"tst_serversettingsonsite::editKeptThroughALostConnection(backup settings, lost with a save in flight)"_s},
            {{u"network settings"_s, LostAndBack},
             u"tst_serversettingsonsite::editKeptThroughALostConnection(network settings, lost and back)"_s},
            {{u"network settings"_s, LostWithASaveInFlight},
             u"tst_serversettingsonsite::editKeptThroughALostConnection(network settings, lost with a save in flight)"_s},
            {{u"time and date"_s, LostAndBack},
             u"tst_serversettingsonsite::editKeptThroughALostConnection(time and date, lost and back)"_s},
            {{u"time and date"_s, LostWithASaveInFlight},
             u"tst_serversettingsonsite::editKeptThroughALostConnection(time and date, lost with a save in flight)"_s},
    };
    return cells;
}

} // namespace

void tst_TwoStationsOnSite::eventRows()
{
    QTest::addColumn<QString>("editor");
    // A cell named for an editor the client no longer has would hide a row.
    for (const auto &[cell, reason] : cellsElsewhere())
        QVERIFY2(EditorsTable::mergeNames().contains(cell.first), qPrintable(cell.first));
    for (const QString &editor : EditorsTable::mergeNames())
        QTest::addRow("%s", qPrintable(editor)) << editor;
}

void tst_TwoStationsOnSite::eventCell(EditorEvent event)
{
    QFETCH(QString, editor);
    const auto elsewhere = cellsElsewhere().find({editor, event});
    if (elsewhere != cellsElsewhere().cend()) {
        QSKIP(qPrintable(elsewhere->second));
    }
    QVERIFY2(m_editors.count(editor), "an editor on the client's list that no driver here takes through this "
                                      "event and no case of its own is named for");
    const Editor &driver = m_editors.at(editor);
    QVERIFY2(bool(driver.dialog) != bool(driver.page), "the driver does not say which dialog or page its editor is");
    TARVIK_STEP(throughEvent(editor, driver, event));
}

bool tst_TwoStationsOnSite::holdsEdit(const Editor &driver)
{
    if (driver.page)
        return driver.page()->property("hasUnsavedEdits").toBool();
    QObject *dialog = driver.dialog();
    QObject *merge = driver.merge ? driver.merge() : nullptr;
    if (!dialog || !isShown(dialog) || !merge)
        return false;
    QVariant edited;
    return QMetaObject::invokeMethod(merge, "hasEdits", Q_RETURN_ARG(QVariant, edited)) && edited.toBool();
}

bool tst_TwoStationsOnSite::sendSave(const Editor &driver, bool handleEvents)
{
    QQuickItem *button = driver.page ? m_site->item(u"saveButton"_s)
                                     : driver.dialog()->property("positiveButton").value<QQuickItem *>();
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    if (handleEvents)
        return m_site->click(button);
    // Pressed and released at once: the save goes out before this thread hears of anything.
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(button->window(), Qt::LeftButton, {}, centre);
    return true;
}

void tst_TwoStationsOnSite::saidNotSaved(const Editor &driver, const QSignalSpy *failed)
{
    if (driver.dialog) {
        QVERIFY(!refusalOf(driver.dialog()).isEmpty());
        return;
    }
    QVERIFY2(QTest::qWaitFor([failed] { return !failed->isEmpty(); }, GuiSite::WaitMs),
             "the page did not say that its save was not kept");
}

bool tst_TwoStationsOnSite::closeAnyReport()
{
    QQuickItem *root = m_site->window()->contentItem();
    return !shownItem(root, u"errorPopupOk"_s) || closeCentralReport(*m_site);
}

void tst_TwoStationsOnSite::throughEvent(const QString &name, const Editor &driver, EditorEvent event)
{
    const QString picture = u"two-stations-%1-%2"_s.arg(name, editorEvents().at(event).second).replace(u' ', u'-');
    if (event == RemovedThere) {
        TARVIK_STEP(throughRemoval(driver, picture));
        return;
    }
    QVERIFY2(driver.open(), "the editor did not open");
    QVERIFY2(driver.editHere(false), "the field was not edited");
    QVERIFY2(holdsEdit(driver), "the edit made here does not count as one");
    const QVariantMap held = driver.attributes ? driver.attributes() : QVariantMap();
    const qsizetype before = told().size();
    // The server holds its record as the editor found it: what the editor holds is no save.
    const auto unchanged = [&] {
        if (!driver.attributes)
            return true;
        const QStringList paths = EachField::changedLeaves(held, driver.attributes());
        if (!paths.isEmpty())
            qWarning().noquote() << "the server's record changed at" << paths.join(u", "_s);
        return paths.isEmpty();
    };
    std::optional<QSignalSpy> failed;
    if (driver.page)
        failed.emplace(driver.page(), SIGNAL(failed(QString)));
    QVariantMap others = driver.others ? driver.others() : QVariantMap();
    switch (event) {
    case AnotherSaved: {
        QVERIFY2(driver.saveAnother, "the driver has no other record to save");
        const auto putBack = qScopeGuard([&driver] {
            if (driver.putAnotherBack && !driver.putAnotherBack())
                qWarning("the other record was not put back");
        });
        QVERIFY2(driver.saveAnother(), "station B's save of another record did not arrive");
        QVERIFY2(holdsEdit(driver), "the edit went with another record's save");
        // The other record as B left it: A's save writes none of it.
        others = driver.others ? driver.others() : QVariantMap();
        QVERIFY(!m_site->screenshot(picture).isEmpty());
        TARVIK_STEP(throughEventSaved(name, driver, held, others, before, picture));
        return;
    }
    case RemovedThere: {
        QVERIFY2(false, "unreachable: the removal opens its editor on a record of its own");
        return;
    }
    case LostAndBack: {
        ServerOutage outage(*m_site);
        QVERIFY(outage.lost());
        QVERIFY(m_site->waitForFrame());
        QVERIFY2(holdsEdit(driver), "the edit went with the connection");
        QVERIFY(!m_site->screenshot(picture).isEmpty());
        QVERIFY(outage.restore());
        break;
    }
    case SaveRefused: {
        RefusedChanges refused(*m_site, driver.refusedTable, driver.refusedDatabase, driver.refusedWrites);
        QVERIFY2(refused.active(), qPrintable(u"the store of %1 does not refuse"_s.arg(driver.refusedTable)));
        const qsizetype sent = told().size();
        QVERIFY2(sendSave(driver, true), "the save could not be sent");
        TARVIK_STEP(saidNotSaved(driver, failed ? &*failed : nullptr));
        // The central report of the refusal comes over the window beside the editor's own.
        TARVIK_STEP(closeCentralReport(*m_site));
        QVERIFY2(!told().mid(sent).contains(u"Сохранено"_s), qPrintable(told().mid(sent).join(u" | "_s)));
        QVERIFY2(holdsEdit(driver), "the refused edit went");
        QVERIFY2(unchanged(), "the server took the refused save");
        QVERIFY(!m_site->screenshot(picture).isEmpty());
        QVERIFY(refused.lift());
        break;
    }
    case LostWithASaveInFlight: {
        bool sent = false;
        ServerOutage outage(*m_site, [&] { sent = sendSave(driver, false); });
        QVERIFY2(sent, "the save could not be sent");
        QVERIFY(outage.lost());
        TARVIK_STEP(saidNotSaved(driver, failed ? &*failed : nullptr));
        QVERIFY(closeAnyReport());
        QVERIFY2(holdsEdit(driver), "the edit went with the save cut off");
        QVERIFY(!m_site->screenshot(picture).isEmpty());
        QVERIFY(outage.restore());
        break;
    }
    }
    TARVIK_STEP(throughEventSaved(name, driver, held, others, before, picture));
}

void tst_TwoStationsOnSite::throughEventSaved(const QString &, const Editor &driver, const QVariantMap &held,
                                              const QVariantMap &others, qsizetype before, const QString &picture)
{
    // Back on line, or with the store writing again: the edit is still one, nothing was taken
    // for another station's change, and the server holds what it held.
    QVERIFY2(arrived([&] { return holdsEdit(driver); }), "the edit went once the server was back");
    if (driver.attributes) {
        const QStringList paths = EachField::changedLeaves(held, driver.attributes());
        QVERIFY2(paths.isEmpty(), qPrintable(u"the server holds a save the editor did not make: "_s + paths.join(u", "_s)));
    }
    const QStringList messages = told().mid(before);
    QVERIFY2(!tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));
    QVERIFY2(!messages.contains(u"Сохранено"_s), qPrintable(messages.join(u" | "_s)));
    // Saved now, the edit is at the server, alone of the record and of its list.
    if (!driver.save()) {
        m_site->screenshot(picture + u"-save-failed"_s);
        QFAIL("the save did not go");
    }
    TARVIK_STEP(driver.check(false));
    if (driver.attributes) {
        const QVariantMap after = driver.attributes();
        for (const QString &path : EachField::changedLeaves(held, after))
            QVERIFY2(driver.editedAttributes.contains(path),
                     qPrintable(u"the save wrote %1: %2 where the server held %3"_s.arg(
                             path, FieldMerge::valueAt(after, path).toString(),
                             FieldMerge::valueAt(held, path).toString())));
    }
    if (driver.others) {
        const QVariantMap now = driver.others();
        for (const QString &path : EachField::changedLeaves(others, now))
            QFAIL(qPrintable(u"another record was written: %1 is %2, was %3"_s.arg(
                    path, FieldMerge::valueAt(now, path).toString(), FieldMerge::valueAt(others, path).toString())));
    }
    if (driver.restore)
        QVERIFY2(driver.restore(), "the record was not stored back");
}



void tst_TwoStationsOnSite::throughRemoval(const Editor &driver, const QString &picture)
{
    QVERIFY2(driver.openOnACopy && driver.removeThere && driver.saysGone,
             "the driver opens its editor on no record of the case's own");
    QVERIFY2(driver.openOnACopy(), "the editor did not open on a record of the case's own");
    QVERIFY2(driver.editHere(false), "the field was not edited");
    QVERIFY2(holdsEdit(driver), "the edit made here does not count as one");
    const QVariantMap others = driver.others ? driver.others() : QVariantMap();
    const qsizetype before = told().size();
    QVERIFY2(driver.removeThere(), "station B's removal did not arrive");
    QVERIFY2(arrived(driver.saysGone), "the editor does not say that its record is gone");
    QVERIFY2(holdsEdit(driver), "the edit went with the record");
    QVERIFY(!m_site->screenshot(picture).isEmpty());
    // OK saves nothing: the editor stays with the edit and says why.
    QVERIFY2(sendSave(driver, true), "the save could not be sent");
    TARVIK_STEP(saidNotSaved(driver, nullptr));
    QVERIFY2(holdsEdit(driver), "the edit went with the save");
    const QStringList messages = told().mid(before);
    QVERIFY2(!tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));
    QVERIFY2(!messages.contains(u"Сохранено"_s), qPrintable(messages.join(u" | "_s)));
    QVERIFY2(driver.attributes().isEmpty(), "the save wrote the removed record anew");
    if (driver.others) {
        const QVariantMap now = driver.others();
        for (const QString &path : EachField::changedLeaves(others, now))
            QFAIL(qPrintable(u"another record was written: %1 is %2, was %3"_s.arg(
                    path, FieldMerge::valueAt(now, path).toString(), FieldMerge::valueAt(others, path).toString())));
    }
    // Left by its cancel, as the operator leaves it.
    QVERIFY(m_site->click(driver.dialog()->property("negativeButton").value<QQuickItem *>()));
    QVERIFY(closed(driver.dialog()));
}

// A case that failed may leave its editor open: the next one opens its own on a window
// without it.
void tst_TwoStationsOnSite::cleanup()
{
    for (const std::shared_ptr<QString> &part : m_partsAdded) {
        if (!part->isEmpty() && AtServer::removeRecord(*m_site, u"shop_parts"_s, QUuid::fromString(*part)))
            part->clear();
    }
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
    return fieldEditor(row, u"time"_s);
}

QQuickItem *tst_TwoStationsOnSite::fieldRow(int row, const QString &property)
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
        auto *found = field.value<QQuickItem *>();
        if (found && found->property("propertyName").toString() == property)
            return found;
    }
    return nullptr;
}

QQuickItem *tst_TwoStationsOnSite::fieldEditor(int row, const QString &property)
{
    QQuickItem *found = fieldRow(row, property);
    auto *loader = found ? found->property("editor").value<QQuickItem *>() : nullptr;
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

QString tst_TwoStationsOnSite::nodeUid(int row)
{
    QQuickItem *display = blueprintDisplay();
    auto *nodes = display ? display->property("blueprintModel").value<QAbstractItemModel *>() : nullptr;
    if (!nodes || row >= nodes->rowCount())
        return {};
    return nodes->index(row, 0).data(nodes->roleNames().key("uid")).toUuid().toString();
}

bool tst_TwoStationsOnSite::showBlueprint(const QString &uid, const QString &name, int tiles)
{
    QQuickItem *editor = blueprintEditor(true);
    if (!editor) {
        QTest::qFail("the blueprint editor was not made", __FILE__, __LINE__);
        return false;
    }
    m_window->setProperty("page", u"blueprints"_s);
    if (!m_site->waitForFrame() || !chooseInEditor(*m_site, editor, name))
        return false;
    const bool shown = QTest::qWaitFor(
            [&] {
                QQuickItem *display = blueprintDisplay();
                if (!display || display->property("uid").toString() != uid)
                    return false;
                for (int row = 0; row < tiles; ++row) {
                    QVariant item;
                    QMetaObject::invokeMethod(display, "tileAt", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, row));
                    if (!item.value<QQuickItem *>())
                        return false;
                }
                return true;
            },
            GuiSite::WaitMs);
    if (!shown)
        QTest::qFail(qPrintable(u"the editor does not show the tiles of %1"_s.arg(name)), __FILE__, __LINE__);
    return shown && m_site->waitForFrame();
}

bool tst_TwoStationsOnSite::saveBlueprintHere()
{
    if (!m_site->click(m_site->item<QQuickItem>(u"saveFab"_s)))
        return false;
    QObject *saveDialog = blueprintDisplay()->property("saveDialog").value<QObject *>();
    if (!opened(saveDialog) || !m_site->click(saveDialog->property("positiveButton").value<QQuickItem *>()))
        return false;
    return closed(saveDialog);
}

std::optional<Model::NodeDescription> tst_TwoStationsOnSite::nodeKind(const QString &type) const
{
    const std::vector<Model::NodeDescription> &catalogue = m_site->communicator().cache().actionNodes();
    const auto found = std::find_if(catalogue.cbegin(), catalogue.cend(),
                                    [&type](const Model::NodeDescription &node) { return node.type == type; });
    if (found == catalogue.cend())
        return std::nullopt;
    return *found;
}

QString tst_TwoStationsOnSite::storeOutputNode(const QString &name)
{
    const std::optional<Model::NodeDescription> type = nodeKind(u"output"_s);
    if (!type)
        return {};
    Model::ActionBlueprint blueprint(name, QUuid());
    placeNode(blueprint, *type, 0);
    return storeBlueprint(blueprint);
}

bool tst_TwoStationsOnSite::changeNodeAsB(const QString &uid, const QString &node, const QString &property,
                                          const std::function<void(Model::NodePropertyInstance &)> &change)
{
    Model::ActionBlueprint blueprint
            = JsonAPI::ActionBlueprint::fromVariant(JsonAPI::Entity::fromVariant(entity(u"blueprints"_s, uid)));
    if (!blueprint.findNode(QUuid::fromString(node)))
        return false;
    if (change) {
        Model::NodePropertyInstance *found = blueprint.findNodeProperty(QUuid::fromString(node), property);
        if (!found)
            return false;
        change(*found);
    } else {
        blueprint.removeNode(QUuid::fromString(node));
    }
    return post(u"blueprints"_s, JsonAPI::ActionBlueprint::toVariant(blueprint, Model::programVersion()).toMap());
}

bool tst_TwoStationsOnSite::reverseNodesAsB(const QString &uid)
{
    QVariantMap changed = entity(u"blueprints"_s, uid);
    QVariantMap attributes = changed.value(u"attributes"_s).toMap();
    QVariantList nodes = attributes.value(u"nodes"_s).toList();
    if (nodes.size() < 2)
        return false;
    std::reverse(nodes.begin(), nodes.end());
    attributes.insert(u"nodes"_s, nodes);
    changed.insert(u"attributes"_s, attributes);
    return post(u"blueprints"_s, changed);
}

std::optional<Model::NodePropertyInstance> tst_TwoStationsOnSite::storedProperty(const QString &uid,
                                                                                const QString &node,
                                                                                const QString &property)
{
    Model::ActionBlueprint blueprint
            = JsonAPI::ActionBlueprint::fromVariant(JsonAPI::Entity::fromVariant(entity(u"blueprints"_s, uid)));
    const Model::NodePropertyInstance *found = blueprint.findNodeProperty(QUuid::fromString(node), property);
    if (!found)
        return std::nullopt;
    return *found;
}

QStringList tst_TwoStationsOnSite::storedList(const QString &uid, const QString &node, const QString &property)
{
    QStringList uids;
    const std::optional<Model::NodePropertyInstance> found = storedProperty(uid, node, property);
    if (!found)
        return uids;
    for (const Model::TypedValue &element : found->value.toList())
        uids << element.toEntity().uid.toString();
    return uids;
}

QList<std::pair<QString, QString>> tst_TwoStationsOnSite::twoZones()
{
    QList<std::pair<QString, QString>> zones;
    for (const QVariant &zone : records(u"zones"_s)) {
        const QVariantMap found = zone.toMap();
        const QString name = found.value(u"attributes"_s).toMap().value(u"name"_s).toString();
        // Names that one zone alone has, so that a pick by name is that zone.
        if (std::any_of(zones.cbegin(), zones.cend(), [&name](const auto &zone) { return zone.second == name; }))
            continue;
        zones.append({QUuid::fromString(found.value(u"id"_s).toString()).toString(), name});
        if (zones.size() == 2)
            break;
    }
    return zones;
}

QObject *tst_TwoStationsOnSite::openZoneFilter()
{
    QObject *dialog = blueprintDisplay()->property("listEditDialog").value<QObject *>();
    QQuickItem *field = fieldEditor(0, u"zone_filter"_s);
    if (!dialog || !field) {
        QTest::qFail("the node shows no zone filter", __FILE__, __LINE__);
        return nullptr;
    }
    if (!m_site->click(field) || !opened(dialog))
        return nullptr;
    return dialog;
}

QList<QQuickItem *> tst_TwoStationsOnSite::zonePickers(QObject *dialog)
{
    QList<QQuickItem *> pickers;
    QQuickItem *list = content(dialog) ? content(dialog)->property("elementList").value<QQuickItem *>() : nullptr;
    for (int i = 0; list && i < list->property("count").toInt(); ++i) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
        QQuickItem *picker = nullptr;
        std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
            if (!picker && item->property("sortModel").isValid() && item->property("list").isValid())
                picker = item;
            for (QQuickItem *child : item->childItems())
                find(child);
        };
        if (row)
            find(row);
        if (picker)
            pickers.append(picker);
    }
    return pickers;
}

bool tst_TwoStationsOnSite::pickZone(QObject *dialog, const QString &zoneName)
{
    const qsizetype before = zonePickers(dialog).size();
    QQuickItem *add = findIn(content(dialog), u"addButton"_s);
    if (!add || !m_site->click(add))
        return false;
    QList<QQuickItem *> pickers;
    if (!QTest::qWaitFor([&] { return (pickers = zonePickers(dialog)).size() == before + 1; }, GuiSite::WaitMs)
        || !m_site->waitForFrame()) {
        QTest::qFail("no element was added to the list", __FILE__, __LINE__);
        return false;
    }
    return ::pickInMenu(*m_site, pickers.last(), zoneName);
}

QString tst_TwoStationsOnSite::storeTwoTimeNodes(const QString &name)
{
    const std::optional<Model::NodeDescription> type = nodeKind(u"time_input"_s);
    const std::optional<Model::NodeDescription> timer = nodeKind(u"timer"_s);
    if (!type || !timer)
        return {};
    Model::ActionBlueprint blueprint(name, QUuid());
    for (int i = 0; i < 2; ++i)
        placeNode(blueprint, *type, i).property(u"time"_s).value = Model::TypedValue::fromString(u"08:00:00"_s);
    const QUuid counter = placeNode(blueprint, *timer, 2).uid;
    Model::NodeInputInstance &fed = blueprint.nodes[1].input(u"ms"_s);
    fed.connectionNode = counter;
    fed.connectionProperty = u"times"_s;
    return storeBlueprint(blueprint);
}

Model::NodeInstance &tst_TwoStationsOnSite::placeNode(Model::ActionBlueprint &blueprint,
                                                      const Model::NodeDescription &kind, int column)
{
    Model::NodeInstance &node = blueprint.nodes.emplace_back(QUuid::createUuid(), kind.type);
    node.x = 64 + 480 * column;
    node.y = 64;
    for (const Model::PropertyDeclaration &declaration : kind.properties) {
        Model::NodePropertyInstance &property = node.property(declaration.name);
        property.value = declaration.defaultValue;
        property.valueLimits = declaration.valueLimits;
    }
    for (const Model::InputDeclaration &input : kind.inputs)
        node.inputs.emplace_back(input.name);
    for (const Model::InputDeclaration &output : kind.outputs)
        node.outputs.emplace_back(output.name);
    return node;
}

QString tst_TwoStationsOnSite::storeBlueprint(const Model::ActionBlueprint &blueprint)
{
    QVariantMap entity = JsonAPI::ActionBlueprint::toVariant(blueprint, Model::programVersion()).toMap();
    entity.remove(u"id"_s);
    if (!post(u"blueprints"_s, entity))
        return {};
    for (const QVariant &record : records(u"blueprints"_s)) {
        const QVariantMap found = record.toMap();
        if (found.value(u"attributes"_s).toMap().value(u"name"_s).toString() == blueprint.name)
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

bool tst_TwoStationsOnSite::changeBlueprintFieldAsB(const QString &uid, const QString &path)
{
    Model::ActionBlueprint blueprint
            = JsonAPI::ActionBlueprint::fromVariant(JsonAPI::Entity::fromVariant(entity(u"blueprints"_s, uid)));
    const QStringList keys = path.split(u'.');
    if (keys == QStringList{u"name"_s}) {
        blueprint.name += u" B"_s;
    } else if (keys.value(0) == u"links"_s && keys.size() >= 2) {
        // The wire that feeds the input is taken away.
        const QString end = keys.mid(1).join(u'.');
        const qsizetype at = end.lastIndexOf(u'|');
        Model::NodeInputInstance *input = at < 0 ? nullptr
                                                 : blueprint.findNodeInput(QUuid::fromString(end.left(at)),
                                                                           end.mid(at + 1));
        if (!input || !input->isConnected())
            return false;
        input->connectionNode = QUuid();
        input->connectionProperty.clear();
    } else if (keys.value(0) == u"nodes"_s && keys.size() >= 3) {
        Model::NodeInstance *node = blueprint.findNode(QUuid::fromString(keys.at(1)));
        if (!node)
            return false;
        if (keys.size() == 3 && keys.at(2) == u"x"_s) {
            node->x += 16;
        } else if (keys.size() == 3 && keys.at(2) == u"y"_s) {
            node->y += 16;
        } else if (keys.size() == 6 && keys.at(2) == u"properties"_s && keys.at(4) == u"value"_s
                   && keys.at(5) == u"value"_s) {
            Model::NodePropertyInstance *property = blueprint.findNodeProperty(node->uid, keys.at(3));
            if (!property)
                return false;
            // Another value its field takes: within the node's limits, of the property's type.
            Model::TypedValue &value = property->value;
            switch (value.type) {
            case Model::TypedValue::Integer:
                value = Model::TypedValue::fromInteger(value.toInteger() + 1);
                break;
            case Model::TypedValue::Double:
                value = Model::TypedValue::fromDouble(value.toDouble() + 0.5);
                break;
            case Model::TypedValue::Bool:
                value = Model::TypedValue::fromBool(!value.toBool());
                break;
            case Model::TypedValue::String: {
                const QString held = value.toString();
                const QDate date = QDate::fromString(held, u"yyyy-MM-dd"_s);
                const QTime time = QTime::fromString(held, u"HH:mm:ss"_s);
                value = Model::TypedValue::fromString(date.isValid() ? date.addDays(1).toString(u"yyyy-MM-dd"_s)
                                                      : time.isValid() ? time.addSecs(3661).toString(u"HH:mm:ss"_s)
                                                                       : held + u" B"_s);
                break;
            }
            default:
                return false;
            }
        } else {
            return false;
        }
    } else {
        return false;
    }
    return post(u"blueprints"_s, JsonAPI::ActionBlueprint::toVariant(blueprint, Model::programVersion()).toMap());
}

bool tst_TwoStationsOnSite::wireAsB(const QString &uid, const QString &from, const QString &output,
                                    const QString &to, const QString &input)
{
    Model::ActionBlueprint blueprint
            = JsonAPI::ActionBlueprint::fromVariant(JsonAPI::Entity::fromVariant(entity(u"blueprints"_s, uid)));
    Model::NodeInputInstance *fed = blueprint.findNodeInput(QUuid::fromString(to), input);
    if (!fed || fed->isConnected() || !blueprint.findNodeOutput(QUuid::fromString(from), output))
        return false;
    fed->connectionNode = QUuid::fromString(from);
    fed->connectionProperty = output;
    return post(u"blueprints"_s, JsonAPI::ActionBlueprint::toVariant(blueprint, Model::programVersion()).toMap());
}

void tst_TwoStationsOnSite::blueprintBesideAnotherStation_data()
{
    QTest::addColumn<bool>("sameNode");
    QTest::addRow("blueprint, another node") << false;
    QTest::addRow("blueprint, the same node") << true;
}

// A types the time of the first node on the canvas; B saves the blueprint with the second
// node's time changed, or the first's. The canvas shows B's change of the other node beside
// A's edit; then B changes each other field of the editor's record alone (every property of
// every node, each node's place, the name, the wire taken away) and adds a wire, and the
// editor takes each in beside A's edit. A's save stores all of them; where both changed the
// first, A's time is stored and A is told of the clash.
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
    QObject *merge = blueprintDisplay()->findChild<QObject *>(u"fieldMerge"_s);
    QVERIFY2(merge, "the blueprint editor has no merge");
    if (sameNode) {
        // B renames the blueprint first: the notice of the clash that follows names it by the
        // name it has now.
        QVERIFY2(changeBlueprintFieldAsB(uid, u"name"_s), "station B's rename was refused");
        QVERIFY2(arrived([&] { return nodes->property("name").toString() == name + u" B"_s; }),
                 "the editor does not show station B's new name");
    }
    QVERIFY2(changeTimeAsB(uid, sameNode ? first : second, u"22:22:22"_s), "station B's change was refused");
    if (sameNode) {
        TARVIK_STEP(pictureOfTheNotice(u"blueprint editor"_s, from));
        QCOMPARE(timeField(0)->property("text").toString(), u"11:11:11"_s);
        const QStringList notices = told().mid(from);
        QVERIFY2(std::any_of(notices.cbegin(), notices.cend(),
                             [&](const QString &text) {
                                 return tellsOfClash({text}) && text.contains(u"«%1 B»"_s.arg(name));
                             }),
                 qPrintable(notices.join(u" | ")));
    } else {
        QVERIFY2(arrived([&] {
                     QQuickItem *field = timeField(1);
                     return field && field->property("text").toString() == u"22:22:22"_s;
                 }),
                 "the canvas does not show station B's change of the other node");
        QCOMPARE(timeField(0)->property("text").toString(), u"11:11:11"_s);
        QVERIFY(!m_site->screenshot(u"two-stations-blueprint-editor-another-node"_s).isEmpty());
    }
    // B's changes of every other field of the editor's record, alone and in turn.
    QVariantMap changed;
    if (!sameNode) {
        // A node's kind, a property's name, type and limits come with the node's kind: no other
        // valid value to give them alone.
        QStringList fixed;
        for (const QString &path : EachField::leaves(EachField::serverOf(merge))) {
            const QStringList keys = path.split(u'.');
            if (keys.value(0) == u"nodes"_s
                && (keys.value(2) == u"type"_s
                    || (keys.value(2) == u"properties"_s && !path.endsWith(u".value.value"_s))))
                fixed << path;
        }
        const QStringList failures = EachField::takeEachField(
                *m_site, merge, [this, uid](const QString &path, const QVariant &) {
                    return changeBlueprintFieldAsB(uid, path);
                },
                fixed, &changed);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        // Each kind is walked: a property of each node, a place, the name and the wire.
        QString timer;
        for (int row = 0; row < nodes->rowCount(); ++row) {
            const QString node = nodes->index(row, 0).data(nodes->roleNames().key("uid")).toUuid().toString();
            if (!before.contains(node))
                timer = node;
        }
        QVERIFY2(!timer.isEmpty(), "the canvas does not show the timer");
        for (const QString &node : {first, second, timer}) {
            const QString key = u"nodes."_s + node;
            QVERIFY2(std::any_of(changed.keyBegin(), changed.keyEnd(),
                                 [&](const QString &path) { return path.startsWith(key + u".properties."_s); }),
                     qPrintable(u"no property of node %1 was walked: %2"_s.arg(node, changed.keys().join(u", "_s))));
        }
        QVERIFY2(std::any_of(changed.keyBegin(), changed.keyEnd(),
                             [](const QString &path) { return path.startsWith(u"links."_s); })
                         && changed.contains(u"name"_s) && changed.contains(u"nodes."_s + first + u".x"_s)
                         && changed.contains(u"nodes."_s + timer + u".y"_s),
                 qPrintable(changed.keys().join(u", "_s)));

        // B adds a wire: the timer's count into the first node's milliseconds.
        const QVariantMap edits = EachField::mapOf(EachField::callMerge(merge, "changes"));
        QVERIFY2(wireAsB(uid, timer, u"times"_s, first, u"ms"_s), "station B's wire was refused");
        QString wire;
        QVERIFY2(arrived([&] {
                     const QVariantMap links = EachField::serverOf(merge).value(u"links"_s).toMap();
                     for (auto it = links.cbegin(); it != links.cend(); ++it) {
                         if (QUuid::fromString(it.key().section(u'|', 0, 0)) == QUuid::fromString(first)
                             && it.key().section(u'|', 1) == u"ms"_s)
                             wire = u"links."_s + it.key();
                     }
                     return !wire.isEmpty();
                 }),
                 "station B's wire did not reach the editor");
        const QVariant fed = FieldMerge::valueAt(EachField::serverOf(merge), wire);
        QVERIFY2(!FieldMerge::valueAt(EachField::mapOf(EachField::callMerge(merge, "changes")), wire).isValid(),
                 "station B's wire counts as an edit here");
        QVERIFY2(FieldMerge::same(FieldMerge::valueAt(EachField::mapOf(EachField::callMerge(merge, "record")), wire),
                                  fed),
                 "the record to save lacks station B's wire");
        QVERIFY(!EachField::callMerge(merge, "labelsOf", QStringList{wire}).toString().isEmpty());
        QCOMPARE(EachField::mapOf(EachField::callMerge(merge, "changes")), edits);
        changed.insert(wire, fed);
        QCOMPARE(timeField(0)->property("text").toString(), u"11:11:11"_s);
        QVERIFY(!m_site->screenshot(u"two-stations-blueprint-editor-every-field"_s).isEmpty());
    }
    // B's save is no save of A's: the edit still asks before it is left.
    QVERIFY(nodes->property("modified").toBool());

    QVERIFY(m_site->click(m_site->item<QQuickItem>(u"saveFab"_s)));
    QObject *saveDialog = blueprintDisplay()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
    // The server holds the save's answer back: a save over B's change is told with the answer,
    // not while it waits.
    const qsizetype beforeSave = told().size();
    const auto savedOver = [this, beforeSave] {
        const QStringList messages = told().mid(beforeSave);
        return std::any_of(messages.cbegin(), messages.cend(), [](const QString &text) {
            return text.contains(u"сохранено вместо изменений другой станции"_s);
        });
    };
    {
        ServerHold hold(*m_site);
        QVERIFY2(hold.held(), "the server was not held");
        QVERIFY(m_site->click(saveDialog->property("positiveButton").value<QQuickItem *>()));
        QTRY_VERIFY_WITH_TIMEOUT(!saveDialog->property("visible").toBool(), GuiSite::WaitMs);
        QVERIFY(m_site->waitForFrame());
        QVERIFY2(!savedOver(), qPrintable(told().mid(beforeSave).join(u" | "_s)));
    }
    if (sameNode)
        QVERIFY2(QTest::qWaitFor(savedOver, GuiSite::WaitMs), qPrintable(told().mid(beforeSave).join(u" | "_s)));

    // At the server: A's time, and B's where A left the node alone.
    QTRY_COMPARE_WITH_TIMEOUT(storedTimes(uid).value(first), u"11:11:11"_s, GuiSite::WaitMs);
    if (sameNode)
        QCOMPARE(storedTimes(uid).value(second), before.value(second));
    // Everything B changed beside A's edit is kept by A's save.
    const QVariantMap stored = ActionBlueprintListModel::mergeRecord(
            JsonAPI::ActionBlueprint::fromVariant(JsonAPI::Entity::fromVariant(entity(u"blueprints"_s, uid))));
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        const QVariant held = FieldMerge::valueAt(stored, it.key());
        QVERIFY2(FieldMerge::same(held, it.value()),
                 qPrintable(u"%1: the server holds %2, not station B's %3"_s.arg(it.key(), held.toString(),
                                                                                  it.value().toString())));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!nodes->property("modified").toBool(), GuiSite::WaitMs);
    const QStringList messages = told().mid(from);
    QVERIFY2(tellsOfClash(messages) == sameNode, qPrintable(messages.join(u" | ")));
}

void tst_TwoStationsOnSite::propertyDialogBesideAnotherStation_data()
{
    QTest::addColumn<QString>("change");
    QTest::addRow("property settings, another setting") << u"exposed"_s;
    QTest::addRow("property settings, the same setting") << u"userDescription"_s;
    QTest::addRow("property settings, a node before it removed") << u"removed"_s;
    QTest::addRow("property settings, another blueprint saved") << u"another"_s;
    QTest::addRow("property settings, its node removed there") << u"gone"_s;
    QTest::addRow("property settings, the connection lost and back") << u"lost"_s;
}

// A opens the settings of a time node's "time" and types its public description; B saves the
// blueprint with the property exposed, with another description, or with the node before it
// removed, or saves another blueprint (the node catalogue is published again), or the
// connection goes and comes back. The dialog shows B's tick beside A's text (or keeps A's text
// and names the clash), OK writes onto the node it was opened on, and A's save stores both.
// Where B removes the dialog's own node, the dialog says so and OK writes onto no other node.
void tst_TwoStationsOnSite::propertyDialogBesideAnotherStation()
{
    QFETCH(QString, change);
    const QString name = u"Свойства поля %1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString uid = storeTwoTimeNodes(name);
    QVERIFY2(!uid.isEmpty(), "station B did not store the blueprint");
    // Taken away again, so that the editor's list is as the case found it.
    const auto removed = qScopeGuard([this, uid] { AtServer::removeRecord(*m_site, u"blueprints"_s, QUuid::fromString(uid)); });
    QVERIFY(showBlueprint(uid, name, 3));
    // The node after the first where B removes that one.
    const int row = change == u"removed"_s ? 1 : 0;
    const QString node = nodeUid(row);
    const QString first = nodeUid(0);
    QQuickItem *settings = fieldRow(row, u"time"_s) ? fieldRow(row, u"time"_s)->property("settingsButton").value<QQuickItem *>()
                                                    : nullptr;
    QVERIFY2(settings, "the time field has no settings button");
    const QPointer<QObject> dialog = blueprintDisplay()->property("propertyDialog").value<QObject *>();
    QVERIFY(m_site->click(settings));
    QVERIFY(opened(dialog));
    // Guarded: a dialog that closed takes its content with it.
    const QPointer<QQuickItem> exposed = findIn(content(dialog), u"exposedBox"_s);
    const QPointer<QQuickItem> description = findIn(content(dialog), u"publicDescription"_s);
    QVERIFY(exposed && description);
    QVERIFY(!exposed->property("checked").toBool());
    const QString typed = u"Время включения"_s;
    QVERIFY(::typeInto(*m_site, description, typed));

    const qsizetype from = told().size();
    QString other;
    const auto otherRemoved = qScopeGuard([this, &other] {
        if (!other.isEmpty())
            AtServer::removeRecord(*m_site, u"blueprints"_s, QUuid::fromString(other));
    });
    if (change == u"removed"_s) {
        QVERIFY2(changeNodeAsB(uid, first, {}, {}), "station B's change was refused");
        QVERIFY2(arrived([&] { return nodeUid(0) == node; }), "the canvas kept the node station B removed");
    } else if (change == u"another"_s) {
        QSignalSpy catalogue(&m_site->communicator().cache(), &BackendDataCache::actionNodesChanged);
        other = storeOutputNode(u"Другая схема %1"_s.arg(name));
        QVERIFY2(!other.isEmpty(), "station B did not store another blueprint");
        QVERIFY2(arrived([&] { return catalogue.size() > 0; }), "the node catalogue was not published again");
        QVERIFY(m_site->waitForFrame());
        QVERIFY2(dialog->property("opened").toBool(), "the dialog closed with the publication");
        QVERIFY(!m_site->screenshot(u"two-stations-blueprint-property-settings-another-saved"_s).isEmpty());
    } else if (change == u"lost"_s) {
        TARVIK_STEP(fieldDialogGoesWithTheConnection(dialog, uid, name, u"поле «Время»"_s, from,
                                                     u"two-stations-blueprint-property-settings-lost"_s));
        const auto stored = storedProperty(uid, node, u"time"_s);
        QVERIFY(stored);
        QVERIFY2(stored->userDescription != typed, "the text of a dialog gone was stored");
        return;
    } else if (change == u"gone"_s) {
        TARVIK_STEP(propertyDialogNodeGone(uid, node, dialog, typed, from));
        return;
    } else {
        QVERIFY2(changeNodeAsB(uid, node, u"time"_s,
                               [change](Model::NodePropertyInstance &property) {
                                   if (change == u"exposed"_s)
                                       property.exposed = true;
                                   else
                                       property.userDescription = u"Описание станции B"_s;
                               }),
                 "station B's change was refused");
    }
    if (change == u"exposed"_s) {
        QVERIFY2(arrived([&] { return exposed->property("checked").toBool(); }),
                 "the open dialog does not show station B's tick");
        QVERIFY(!m_site->screenshot(u"two-stations-blueprint-property-settings"_s).isEmpty());
    } else if (change == u"userDescription"_s) {
        TARVIK_STEP(pictureOfTheNotice(u"blueprint property settings"_s, from));
    }
    QVERIFY2(description, "the dialog's content went");
    QCOMPARE(description->property("text").toString(), typed);
    QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
    QVERIFY(closed(dialog));
    const qsizetype beforeSave = told().size();
    QVERIFY(saveBlueprintHere());
    // The blueprint's save writes the dialog's setting over B's, and says so as for a clash on
    // the canvas itself.
    if (change == u"userDescription"_s)
        QVERIFY2(toldWith(beforeSave, {u"сохранено вместо изменений другой станции"_s}),
                 qPrintable(u"the save did not say it wrote over station B's setting: "_s
                            + told().mid(beforeSave).join(u" | "_s)));

    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const auto stored = storedProperty(uid, node, u"time"_s);
                         return stored && stored->userDescription == typed;
                     },
                     GuiSite::WaitMs),
             "the server does not hold the description typed here on the node it was typed for");
    const auto stored = storedProperty(uid, node, u"time"_s);
    QVERIFY(stored);
    QCOMPARE(stored->exposed, change == u"exposed"_s);
    // No other node took it.
    for (const QString &other : storedTimes(uid).keys()) {
        if (other != node)
            QVERIFY2(storedProperty(uid, other, u"time"_s)->userDescription != typed, qPrintable(other));
    }
    QVERIFY2(tellsOfClash(told().mid(from)) == (change == u"userDescription"_s),
             qPrintable(told().mid(from).join(u" | ")));
}

void tst_TwoStationsOnSite::propertyDialogNodeGone(const QString &uid, const QString &node, QObject *dialog,
                                                   const QString &typed, qsizetype from)
{
    QVERIFY2(changeNodeAsB(uid, node, {}, {}), "station B's removal was refused");
    QVERIFY2(arrived([&] { return nodeUid(0) != node; }), "the canvas still shows the node removed there");
    QVERIFY2(toldWith(from, {u"другая станция удалила узел"_s}),
             qPrintable(u"the dialog does not say that its node is gone: "_s + told().mid(from).join(u" | "_s)));
    QVERIFY2(dialog->property("opened").toBool(), "the dialog closed without a word");
    QQuickItem *description = findIn(content(dialog), u"publicDescription"_s);
    QVERIFY(description);
    QCOMPARE(description->property("text").toString(), typed);
    QVERIFY(pictureOfNoticeWith(u"другая станция удалила узел"_s, u"two-stations-blueprint-property-settings-node-gone"_s));
    // OK says again where the text went, and writes it onto none of the nodes left.
    const qsizetype beforeOk = told().size();
    QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
    QVERIFY2(toldWith(beforeOk, {u"не применено, другая станция удалила узел"_s}),
             qPrintable(told().mid(beforeOk).join(u" | "_s)));
    QVERIFY(closed(dialog));
    auto *nodes = blueprintDisplay()->property("blueprintModel").value<QAbstractItemModel *>();
    QVERIFY(nodes);
    for (int row = 0; row < nodes->rowCount(); ++row) {
        const QString left = nodeUid(row);
        QVariantMap field;
        QVERIFY(QMetaObject::invokeMethod(nodes, "fieldValueOf", Q_RETURN_ARG(QVariantMap, field),
                                          Q_ARG(QString, left), Q_ARG(QString, u"time"_s)));
        QVERIFY2(field.value(u"userDescription"_s).toString() != typed,
                 qPrintable(u"the text went onto node "_s + left));
    }
    // The text had nowhere to go: nothing is left to ask about, and the server holds the
    // blueprint as station B left it.
    QVERIFY2(QTest::qWaitFor([nodes] { return !nodes->property("modified").toBool(); }, GuiSite::WaitMs),
             "the editor counts the text for a node gone as an edit");
    for (const QString &left : storedTimes(uid).keys()) {
        QVERIFY(left != QUuid::fromString(node).toString());
        QVERIFY2(storedProperty(uid, left, u"time"_s)->userDescription != typed, qPrintable(left));
    }
    const QStringList messages = told().mid(from);
    QVERIFY2(!tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));
    QVERIFY2(!messages.contains(u"Сохранено"_s), qPrintable(messages.join(u" | "_s)));
}

void tst_TwoStationsOnSite::fieldDialogGoesWithTheConnection(QObject *dialog, const QString &uid, const QString &name,
                                                             const QString &field, qsizetype from,
                                                             const QString &picture)
{
    const QPointer<QObject> guarded = dialog;
    {
        ServerOutage outage(*m_site);
        QVERIFY(outage.lost());
        // The canvas goes with the list, the dialog with it: its edit is said lost, by its
        // field, and not said kept.
        QVERIFY2(toldWith(from, {u"Окно поля закрыто, его изменения не применены"_s, field}),
                 qPrintable(u"the dialog's edit went without a word: "_s + told().mid(from).join(u" | "_s)));
        QVERIFY(QTest::qWaitFor([&] { return !guarded || !guarded->property("opened").toBool(); }, GuiSite::WaitMs));
        QVERIFY(pictureOfNoticeWith(field, picture));
        QVERIFY(outage.restore());
    }
    // Back on line the blueprint is shown again as the server holds it: nothing of the
    // dialog's was written, and nothing is left to ask about.
    QVERIFY2(arrived([&] { return blueprintDisplay() && blueprintDisplay()->property("uid").toString() == uid; }),
             qPrintable(u"the editor does not show "_s + name + u" again"_s));
    auto *nodes = blueprintDisplay()->property("blueprintModel").value<QObject *>();
    QVERIFY(nodes);
    QVERIFY(m_site->waitForFrame());
    QVERIFY2(!nodes->property("modified").toBool(), "the canvas counts the dialog's edit as its own");
    const QStringList messages = told().mid(from);
    QVERIFY2(!tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));
    QVERIFY2(!messages.contains(u"Сохранено"_s), qPrintable(messages.join(u" | "_s)));
    QVERIFY2(std::none_of(messages.cbegin(), messages.cend(),
                          [](const QString &text) { return text.contains(u"Ваши изменения остались"_s); }),
             qPrintable(messages.join(u" | "_s)));
}

void tst_TwoStationsOnSite::listDialogBesideAnotherStation_data()
{
    QTest::addColumn<QString>("change");
    QTest::addRow("zone filter, the same list") << u"zone_filter"_s;
    QTest::addRow("zone filter, another property") << u"property"_s;
    QTest::addRow("zone filter, left alone here") << u"untouched"_s;
    QTest::addRow("zone filter, its node removed there") << u"removed"_s;
    QTest::addRow("zone filter, the connection lost and back") << u"lost"_s;
}

// A opens the zone filter of an "output" node and picks a zone (or leaves the list alone);
// B saves the blueprint with another zone in that list, or the node's other property changed,
// or the connection goes and comes back. A's pick is kept and the clash named, B's other change
// is kept beside it, and a list left alone here shows B's; A's save stores what the dialog
// showed.
void tst_TwoStationsOnSite::listDialogBesideAnotherStation()
{
    QFETCH(QString, change);
    const QList<std::pair<QString, QString>> zones = twoZones();
    QCOMPARE(zones.size(), 2);
    const QString name = u"Фильтр зон %1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString uid = storeOutputNode(name);
    QVERIFY2(!uid.isEmpty(), "station B did not store the blueprint");
    // Taken away again, so that the editor's list is as the case found it.
    const auto removed = qScopeGuard([this, uid] { AtServer::removeRecord(*m_site, u"blueprints"_s, QUuid::fromString(uid)); });
    QVERIFY(showBlueprint(uid, name, 1));
    const QString node = nodeUid(0);
    QObject *dialog = openZoneFilter();
    QVERIFY(dialog);
    if (change != u"untouched"_s)
        QVERIFY(pickZone(dialog, zones[0].second));

    const qsizetype from = told().size();
    if (change == u"removed"_s) {
        // The list's node goes while A picks in it: OK says so and writes the pick nowhere.
        QVERIFY2(changeNodeAsB(uid, node, {}, {}), "station B's removal was refused");
        QVERIFY2(arrived([&] { return nodeUid(0) != node; }), "the canvas still shows the node removed there");
        QVERIFY2(dialog->property("opened").toBool(), "the list's dialog closed without a word");
        QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
        QVERIFY2(toldWith(from, {u"список не сохранён, другая станция удалила узел этого поля"_s}),
                 qPrintable(told().mid(from).join(u" | "_s)));
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"two-stations-blueprint-zone-filter-removed"_s).isEmpty());
        const Model::ActionBlueprint stored
                = JsonAPI::ActionBlueprint::fromVariant(JsonAPI::Entity::fromVariant(entity(u"blueprints"_s, uid)));
        QVERIFY(stored.nodes.empty());
        // The pick was the only edit, and it had nowhere to go: nothing is left to ask about.
        auto *nodes = blueprintDisplay()->property("blueprintModel").value<QObject *>();
        QVERIFY2(QTest::qWaitFor([nodes] { return !nodes->property("modified").toBool(); }, GuiSite::WaitMs),
                 "the editor counts the pick for a node gone as an edit");
        return;
    }
    if (change == u"lost"_s) {
        const QStringList held = storedList(uid, node, u"zone_filter"_s);
        TARVIK_STEP(fieldDialogGoesWithTheConnection(dialog, uid, name, u"Поле «Фильтр зон»"_s, from,
                                                     u"two-stations-blueprint-zone-filter-lost"_s));
        QCOMPARE(storedList(uid, node, u"zone_filter"_s), held);
        QQuickItem *field = fieldEditor(0, u"zone_filter"_s);
        QVERIFY(field);
        QVERIFY2(!field->property("text").toString().contains(zones[0].second), "the pick of a dialog gone was taken");
        return;
    }
    const QString otherValue = u"brightness"_s;
    QVERIFY2(changeNodeAsB(uid, node, change == u"property"_s ? u"property"_s : u"zone_filter"_s,
                           [&](Model::NodePropertyInstance &property) {
                               if (change == u"property"_s)
                                   property.value = Model::TypedValue::fromString(otherValue);
                               else
                                   property.value = Model::TypedValue::fromList(
                                           {Model::TypedValue::fromZoneUid(QUuid::fromString(zones[1].first))});
                           }),
             "station B's change was refused");
    const QString shown = change == u"untouched"_s ? zones[1].second : zones[0].second;
    if (change == u"zone_filter"_s) {
        TARVIK_STEP(pictureOfTheNotice(u"blueprint zone filter"_s, from));
    } else if (change == u"property"_s) {
        QVERIFY2(arrived([&] {
                     QQuickItem *field = fieldEditor(0, u"property"_s);
                     return field && field->property("selectedText").toString() != u"power"_s
                            && storedProperty(uid, node, u"property"_s)->value.toString() == otherValue;
                 }),
                 "the canvas does not show station B's change of the other property");
    }
    QVERIFY2(arrived([&] {
                 const QList<QQuickItem *> pickers = zonePickers(dialog);
                 return pickers.size() == 1 && pickers.first()->property("selectedText").toString() == shown;
             }),
             qPrintable(u"the dialog does not show %1"_s.arg(shown)));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"two-stations-blueprint-zone-filter-%1"_s.arg(change)).isEmpty());
    QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
    QVERIFY(closed(dialog));
    QVERIFY2(arrived([&] {
                 QQuickItem *field = fieldEditor(0, u"zone_filter"_s);
                 return field && field->property("text").toString().contains(shown);
             }),
             "the field does not show the list of the dialog");
    const qsizetype beforeSave = told().size();
    if (change != u"untouched"_s)
        QVERIFY(saveBlueprintHere());
    // The blueprint's save writes the dialog's list over B's, and says so as for a clash on
    // the canvas itself.
    if (change == u"zone_filter"_s)
        QVERIFY2(toldWith(beforeSave, {u"сохранено вместо изменений другой станции"_s}),
                 qPrintable(u"the save did not say it wrote over station B's list: "_s
                            + told().mid(beforeSave).join(u" | "_s)));
    QVERIFY2(QTest::qWaitFor([&] { return storedList(uid, node, u"zone_filter"_s)
                                          == QStringList{change == u"untouched"_s ? zones[1].first : zones[0].first}; },
                             GuiSite::WaitMs),
             qPrintable(storedList(uid, node, u"zone_filter"_s).join(u", "_s)));
    if (change == u"property"_s)
        QCOMPARE(storedProperty(uid, node, u"property"_s)->value.toString(), otherValue);
    QVERIFY2(tellsOfClash(told().mid(from)) == (change == u"zone_filter"_s),
             qPrintable(told().mid(from).join(u" | ")));
}

void tst_TwoStationsOnSite::accountRemovedThere_data()
{
    QTest::addColumn<bool>("newPassword");
    QTest::addRow("account form, its account removed there") << false;
    QTest::addRow("account form, its account removed there, a new password and level given") << true;
}

void tst_TwoStationsOnSite::accountRemovedThere()
{
    QFETCH(bool, newPassword);
    const QString login = u"removed-%1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const auto held = [this, login] {
        for (const QVariant &record : records(u"users"_s)) {
            if (record.toMap().value(u"attributes"_s).toMap().value(u"login"_s) == login)
                return true;
        }
        return false;
    };
    Model::UserInfo account;
    account.login = login;
    account.password = u"removed-secret"_s;
    account.group = u"user"_s;
    const std::optional<QVariantMap> added
            = m_site->api(u"POST"_s, u"users"_s, QVariantList{JsonAPI::UserInfo::toVariantWithPassword(account)});
    QVERIFY(added && !added->contains(u"errors"_s));
    // Taken away again, whatever the case left.
    const auto removed = qScopeGuard([this, login] { m_site->api(u"DELETE"_s, u"users/"_s + login); });
    QVERIFY(held());
    // The others, whose records B's removal and A's OK are to leave alone.
    const auto others = [this, login] {
        QVariantMap map;
        for (const QVariant &record : records(u"users"_s)) {
            const QVariantMap attributes = record.toMap().value(u"attributes"_s).toMap();
            if (attributes.value(u"login"_s) != login)
                map.insert(attributes.value(u"login"_s).toString(), attributes);
        }
        return map;
    };
    const QVariantMap othersBefore = others();

    m_window->setProperty("page", u"users"_s);
    UsersListModel &users = m_site->shell().models()->users;
    const auto listed = [&users, login] {
        for (int row = 0; row < users.rowCount(); ++row) {
            if (users.index(row).data(users.roleNames().key("login")).toString() == login)
                return true;
        }
        return false;
    };
    users.usersController()->requestUserList();
    QVERIFY2(arrived(listed), "the accounts tab does not list the account");
    QQuickItem *tab = m_window->property("usersTab").value<QQuickItem *>();
    QVERIFY(tab);
    QObject *dialog = tab->property("userEditDialog").value<QObject *>();
    QVERIFY(openPopupBy(*m_site, [tab, login] { return findIn(tab, u"userRow "_s + login); }, dialog));
    QVERIFY(opened(dialog));
    const auto merge = mergeIn([dialog] { return dialog; });
    QVERIFY(QTest::qWaitFor([&] { return merge() && merge()->property("begun").toBool(); }, GuiSite::WaitMs));
    QQuickItem *box = findIn(content(dialog), u"restrictionBox"_s);
    QVERIFY(box && m_site->click(box));
    QVERIFY(QTest::qWaitFor([box] { return box->property("checked").toBool(); }, GuiSite::WaitMs));
    const QString password = u"another-secret"_s;
    // With a password and an access level given here, the account sent is one the server
    // would make.
    if (newPassword) {
        QQuickItem *field = findIn(content(dialog), u"passwordField"_s);
        QVERIFY(field);
        QVERIFY(::typeInto(*m_site, field, password));
        QVERIFY(::pickInMenu(*m_site, findIn(content(dialog), u"accessLevelField"_s), u"Администратор"_s));
    }

    const qsizetype from = told().size();
    const std::optional<QVariantMap> gone = m_site->api(u"DELETE"_s, u"users/"_s + login);
    QVERIFY2(gone && !gone->contains(u"errors"_s), "station B's removal was refused");
    QVERIFY(!held());
    // The server publishes no accounts: the form hears of the removal when it reads the list
    // again, as it does while it is open.
    QVERIFY2(arrived([&] { return !listed(); }), "the form never read the list without the account");
    QVERIFY2(toldWith(from, {login, u"удален на другой станции"_s}),
             qPrintable(u"the form does not say that its account is gone: "_s + told().mid(from).join(u" | "_s)));
    QVERIFY2(dialog->property("visible").toBool(), "the form closed with the account");
    QVERIFY2(box->property("checked").toBool(), "the edit went with the account");
    QVERIFY(pictureOfNoticeWith(u"удален на другой станции"_s,
                                newPassword ? u"two-stations-account-form-removed-there-password"_s
                                            : u"two-stations-account-form-removed-there"_s));

    // OK sends nothing: the form stays with the edit and says why.
    QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
    const QString refusal = refusalOf(dialog);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(refusal.contains(login), qPrintable(refusal));
    QVERIFY(m_site->waitForFrame());
    QVERIFY2(dialog->property("visible").toBool(), "the form closed on a save that was not kept");
    QVERIFY2(box->property("checked").toBool(), "the edit went with the save");
    if (newPassword)
        QCOMPARE(findIn(content(dialog), u"passwordField"_s)->property("text").toString(), password);
    QVERIFY(!m_site->screenshot(newPassword ? u"two-stations-account-form-removed-there-password-ok"_s
                                            : u"two-stations-account-form-removed-there-ok"_s)
                     .isEmpty());
    QVERIFY2(!held(), "the save made the removed account anew");
    const QStringList messages = told().mid(from);
    QVERIFY2(!messages.contains(u"Сохранено"_s), qPrintable(messages.join(u" | "_s)));
    QVERIFY2(!tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));
    const QVariantMap othersAfter = others();
    for (const QString &path : EachField::changedLeaves(othersBefore, othersAfter))
        QFAIL(qPrintable(u"another account was written: "_s + path));
    // Left by its cancel, as the operator leaves it.
    QVERIFY(m_site->click(dialog->property("negativeButton").value<QQuickItem *>()));
    QVERIFY(closed(dialog));
}

void tst_TwoStationsOnSite::zoneFieldHeadingsNameTheirParts()
{
    ThirdPart parts(*m_site);
    QVERIFY(parts.valid());
    QVERIFY(parts.waitForClient());
    const QString name = u"Зоны по объектам %1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString uid = storeOutputNode(name);
    QVERIFY2(!uid.isEmpty(), "station B did not store the blueprint");
    // Taken away again, so that the editor's list is as the case found it.
    const auto removed = qScopeGuard([this, uid] { AtServer::removeRecord(*m_site, u"blueprints"_s, QUuid::fromString(uid)); });
    QVERIFY(showBlueprint(uid, name, 1));
    QObject *dialog = openZoneFilter();
    QVERIFY(dialog);
    QQuickItem *add = findIn(content(dialog), u"addButton"_s);
    QVERIFY(add && m_site->click(add));
    QList<QQuickItem *> pickers;
    QVERIFY(QTest::qWaitFor([&] { return (pickers = zonePickers(dialog)).size() == 1; }, GuiSite::WaitMs));
    QQuickItem *picker = pickers.first();
    QObject *popup = picker->property("popup").value<QObject *>();
    QVERIFY(openPopupBy(*m_site, [picker] { return picker; }, popup));
    QQuickItem *list = picker->property("list").value<QQuickItem *>();
    QVERIFY(list);
    const auto partOf = [this] { return AtServer::partsOfZones(*m_site); };
    QStringList names = partOf().keys();
    const QString heading = u"entitySectionHeading"_s;
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"opened"_s));
    const QUuid office = parts.partUids.value(u"Офис"_s);
    const QUuid added = AtServer::addZone(*m_site, parts.part, u"Кладовая"_s, 500);
    QVERIFY(!added.isNull());
    parts.zones.push_back(added);
    names << u"Кладовая"_s;
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"a zone added"_s));
    const QUuid meeting = parts.keep(u"Переговорная"_s);
    QVERIFY(AtServer::changeZone(*m_site, meeting, u"Переговорная"_s, parts.part));
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"moved to the new part"_s));
    QVERIFY(AtServer::changeZone(*m_site, parts.zones.back(), u"Кладовая"_s, office));
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"moved to the office"_s));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"two-stations-blueprint-zone-headings"_s).isEmpty());
    QMetaObject::invokeMethod(popup, "close");
    QVERIFY(QTest::qWaitFor([popup] { return !popup->property("visible").toBool(); }, GuiSite::WaitMs));
    QMetaObject::invokeMethod(dialog, "reject");
    QVERIFY(closed(dialog));
}

void tst_TwoStationsOnSite::wireAtANodeRemovedThereIsNamed_data()
{
    // Which of the two nodes station B removes: the wire's source or the node it runs into;
    // and how many wires the editor shows after, beside those before A drew one (the timer's
    // stored wire into the second node goes with that node, as B stored it).
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("wiresAfter");
    QTest::addColumn<QString>("screenshot");
    QTest::addRow("from a node removed there") << 0 << u"Связь к удалённому"_s << 0
                                               << u"two-stations-blueprint-wire-dropped"_s;
    QTest::addRow("into a node removed there") << 1 << u"Связь в удалённый"_s << -1
                                               << u"two-stations-blueprint-wire-into-removed-dropped"_s;
}

void tst_TwoStationsOnSite::wireAtANodeRemovedThereIsNamed()
{
    QFETCH(int, node);
    QFETCH(QString, title);
    QFETCH(int, wiresAfter);
    QFETCH(QString, screenshot);
    const std::optional<Model::NodeDescription> type = nodeKind(u"time_input"_s);
    QVERIFY(type && !type->outputs.empty());
    const auto input = std::find_if(type->inputs.cbegin(), type->inputs.cend(),
                                    [](const Model::InputDeclaration &port) { return port.name != u"ms"_s; });
    QVERIFY(input != type->inputs.cend());
    const QString typeName = type->name;
    const QVariant outputName = type->outputs.front().name;
    const QVariant inputName = input->name;
    const QString name = u"%1 %2"_s.arg(title, QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString uid = storeTwoTimeNodes(name);
    QVERIFY2(!uid.isEmpty(), "station B did not store the blueprint");
    // Taken away again, so that the editor's list is as the case found it.
    const auto removed = qScopeGuard([this, uid] { AtServer::removeRecord(*m_site, u"blueprints"_s, QUuid::fromString(uid)); });
    QVERIFY(showBlueprint(uid, name, 2));
    const QString gone = nodeUid(node);
    QQuickItem *display = blueprintDisplay();
    QVariant item;
    QMetaObject::invokeMethod(display, "tileAt", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, 0));
    QVariant output;
    QMetaObject::invokeMethod(item.value<QQuickItem *>(), "getOutput", Q_RETURN_ARG(QVariant, output),
                              Q_ARG(QVariant, outputName));
    QMetaObject::invokeMethod(display, "tileAt", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, 1));
    QVariant target;
    QMetaObject::invokeMethod(item.value<QQuickItem *>(), "getInput", Q_RETURN_ARG(QVariant, target),
                              Q_ARG(QVariant, inputName));
    auto *from = output.value<QQuickItem *>();
    auto *to = target.value<QQuickItem *>();
    QVERIFY2(from && to, "the tiles show no such ports");
    auto *wires = display->property("blueprintModel").value<QObject *>()->property("connections").value<QAbstractItemModel *>();
    const int wired = wires->rowCount();
    // A's wire, drawn by the mouse from the first node's output into the second one's input.
    const QPoint start = from->mapToScene(QPointF(from->width() / 2, from->height() / 2)).toPoint();
    const QPoint end = to->mapToScene(QPointF(to->width() / 2, to->height() / 2)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 1; i <= 12; ++i)
        QTest::mouseMove(m_window, start + (end - start) * i / 12, 15);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, end, 15);
    QVERIFY2(arrived([&] { return wires->rowCount() == wired + 1; }), "the wire was not drawn");

    const qsizetype from0 = told().size();
    QVERIFY2(changeNodeAsB(uid, gone, {}, {}), "station B's removal was refused");
    QVERIFY2(toldOnce(u"Схема действия «%1»: другая станция удалила узел, связь, проведённая здесь, убрана (Узел «%2»: связь входа «%3»)"_s
                              .arg(name, typeName, inputName.toString()),
                      from0),
             qPrintable(told().mid(from0).join(u" | ")));
    QVERIFY(arrived([&] { return nodeUid(node) != gone; }));
    QCOMPARE(wires->rowCount(), wired + wiresAfter);
    // The wire was the only edit here: nothing is left to ask about on the way out.
    auto *nodes = display->property("blueprintModel").value<QObject *>();
    QVERIFY2(QTest::qWaitFor([nodes] { return !nodes->property("modified").toBool(); }, GuiSite::WaitMs),
             "the dropped wire still counts as an edit");
    // Nor does any notice tell the person that edits stayed.
    QVERIFY2(!told().mid(from0).join(u'\n').contains(u"изменения остались"_s), qPrintable(told().mid(from0).join(u" | ")));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(screenshot).isEmpty());
    // The server holds B's removal, and no wire into that input.
    const Model::ActionBlueprint stored
            = JsonAPI::ActionBlueprint::fromVariant(JsonAPI::Entity::fromVariant(entity(u"blueprints"_s, uid)));
    QVERIFY(!stored.findNodeCopy(QUuid::fromString(gone)));
    QCOMPARE(stored.nodes.size(), size_t(2));
}

void tst_TwoStationsOnSite::publicationKeepsWhatIsEdited_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("publication");
    QTest::addRow("a time being typed, another blueprint saved") << u"time"_s << u"another"_s;
    QTest::addRow("a time being typed, the nodes stored in another order") << u"time"_s << u"order"_s;
    QTest::addRow("the zone filter open, another blueprint saved") << u"list"_s << u"another"_s;
    QTest::addRow("the zone filter open, the nodes stored in another order") << u"list"_s << u"order"_s;
}

void tst_TwoStationsOnSite::publicationKeepsWhatIsEdited()
{
    QFETCH(QString, edit);
    QFETCH(QString, publication);
    const std::optional<Model::NodeDescription> output = nodeKind(u"output"_s);
    const std::optional<Model::NodeDescription> time = nodeKind(u"time_input"_s);
    QVERIFY(output && time);
    const QList<std::pair<QString, QString>> zones = twoZones();
    QCOMPARE(zones.size(), 2);
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString name = u"Правка при публикации %1"_s.arg(tag);
    Model::ActionBlueprint blueprint(name, QUuid());
    placeNode(blueprint, *output, 0);
    placeNode(blueprint, *time, 1).property(u"time"_s).value = Model::TypedValue::fromString(u"08:00:00"_s);
    const QString uid = storeBlueprint(blueprint);
    QVERIFY2(!uid.isEmpty(), "station B did not store the blueprint");
    const auto removed = qScopeGuard([this, uid] { AtServer::removeRecord(*m_site, u"blueprints"_s, QUuid::fromString(uid)); });
    QVERIFY(showBlueprint(uid, name, 2));
    const QString timeNode = nodeUid(1);
    const QString outputNode = nodeUid(0);
    auto *nodes = blueprintDisplay()->property("blueprintModel").value<QObject *>();

    // A's edit, left unfinished: the time typed and not confirmed, or the list's dialog open
    // with a zone picked.
    const QString typed = u"11:11:11"_s;
    const QPointer<QQuickItem> timeEditor = timeField(1);
    QPointer<QObject> dialog;
    if (edit == u"time"_s) {
        QVERIFY(timeEditor);
        QVERIFY(::typeInto(*m_site, timeEditor, typed));
    } else {
        dialog = openZoneFilter();
        QVERIFY(dialog);
        QVERIFY(pickZone(dialog, zones[0].second));
    }
    const QPointer<QQuickItem> tile = [this] {
        QVariant item;
        QMetaObject::invokeMethod(blueprintDisplay(), "tileAt", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, 0));
        return item.value<QQuickItem *>();
    }();
    QVERIFY(tile);

    const qsizetype from = told().size();
    QSignalSpy catalogue(&m_site->communicator().cache(), &BackendDataCache::actionNodesChanged);
    QString other;
    const auto otherRemoved = qScopeGuard([this, &other] {
        if (!other.isEmpty())
            AtServer::removeRecord(*m_site, u"blueprints"_s, QUuid::fromString(other));
    });
    if (publication == u"another"_s) {
        other = storeOutputNode(u"Другая схема %1"_s.arg(tag));
        QVERIFY2(!other.isEmpty(), "station B did not store another blueprint");
        QVERIFY2(arrived([&] { return catalogue.size() > 0; }), "the node catalogue was not published again");
    } else {
        QVERIFY2(reverseNodesAsB(uid), "station B's save was refused");
        // What the editor saves follows the server's order.
        QVERIFY2(arrived([&] {
                     const QVariantList held = nodes->property("blueprint").toMap().value(u"nodes"_s).toList();
                     return !held.isEmpty()
                            && QUuid::fromString(held.first().toMap().value(u"uid"_s).toString())
                                       == QUuid::fromString(timeNode);
                 }),
                 "the editor does not follow the server's order of the nodes");
    }
    // The tiles are those A works in, and A's unfinished edit is as A left it.
    QVERIFY2(tile && timeEditor, "the canvas made its tiles anew");
    QCOMPARE(nodeUid(0), outputNode);
    if (edit == u"time"_s) {
        QCOMPARE(timeEditor->property("text").toString(), typed);
        QVERIFY(m_site->pressKey(Qt::Key_Return));
    } else {
        QVERIFY2(dialog && dialog->property("opened").toBool(), "the list's dialog was closed");
        const QList<QQuickItem *> pickers = zonePickers(dialog);
        QVERIFY(pickers.size() == 1);
        QCOMPARE(pickers.first()->property("selectedText").toString(), zones[0].second);
    }
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"two-stations-blueprint-publication-%1-%2"_s.arg(edit, publication)).isEmpty());
    if (edit == u"list"_s) {
        QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
        QVERIFY(closed(dialog));
        QVERIFY2(arrived([&] {
                     QQuickItem *field = fieldEditor(0, u"zone_filter"_s);
                     return field && field->property("text").toString().contains(zones[0].second);
                 }),
                 "the field does not show the list of the dialog");
    }
    QVERIFY2(QTest::qWaitFor([nodes] { return nodes->property("modified").toBool(); }, GuiSite::WaitMs),
             "A's edit did not reach the blueprint");
    QVERIFY(saveBlueprintHere());
    if (edit == u"time"_s) {
        QVERIFY2(QTest::qWaitFor([&] { return storedTimes(uid).value(timeNode) == typed; }, GuiSite::WaitMs),
                 qPrintable(storedTimes(uid).value(timeNode)));
    } else {
        QVERIFY2(QTest::qWaitFor([&] { return storedList(uid, outputNode, u"zone_filter"_s) == QStringList{zones[0].first}; },
                                 GuiSite::WaitMs),
                 qPrintable(storedList(uid, outputNode, u"zone_filter"_s).join(u", "_s)));
    }
    // Nothing about the publication was said: it changed nothing A works on.
    QVERIFY2(!tellsOfClash(told().mid(from)), qPrintable(told().mid(from).join(u" | ")));
    QVERIFY2(QTest::qWaitFor([nodes] { return !nodes->property("modified").toBool(); }, GuiSite::WaitMs),
             "the saved blueprint still counts as edited");
}

QObject *tst_TwoStationsOnSite::fieldProbe()
{
    if (auto *found = m_window->findChild<QObject *>(u"tileFieldProbe"_s))
        return found;
    m_site->evaluate(u"Qt.createQmlObject('import QtQuick; import blueprints; TileFieldBase {"
                     u" objectName: \"tileFieldProbe\"; visible: false }', mainWindow.contentItem, \"tileFieldProbe\")"_s,
                     m_window);
    return m_window->findChild<QObject *>(u"tileFieldProbe"_s);
}

QString tst_TwoStationsOnSite::editorKindOf(const QString &nodeType, const QVariantMap &field,
                                            const QVariantMap &value)
{
    QObject *probe = fieldProbe();
    if (!probe)
        return {};
    const QVariantMap definition = value.value(u"definition"_s).toMap();
    QVariant kind;
    QMetaObject::invokeMethod(probe, "editorKind", Q_RETURN_ARG(QVariant, kind), Q_ARG(QVariant, nodeType),
                              Q_ARG(QVariant, field.value(u"property"_s).toString()),
                              Q_ARG(QVariant, field.value(u"type"_s).toString()),
                              Q_ARG(QVariant, definition.value(u"inputHint"_s).toString()));
    return kind.toString();
}

std::optional<std::pair<QString, QString>> tst_TwoStationsOnSite::nodeWithEditor(const QString &kind)
{
    auto *actions = m_site->shell().engine()->rootContext()->contextProperty(u"actionsListModel"_s).value<QObject *>();
    if (!actions)
        return std::nullopt;
    ActionBlueprintListModel catalogue;
    catalogue.setBlueprint(actions->property("availableNodesBlueprint"));
    // The search node of the operators' report first, where the kind is its.
    for (const bool preferred : {true, false}) {
        for (int row = 0; row < catalogue.rowCount(); ++row) {
            const QModelIndex index = catalogue.index(row);
            const QString type = catalogue.data(index, ActionBlueprintListModel::TypeRole).toString();
            // A nested blueprint's node runs another blueprint, which may be gone.
            if (type.startsWith(u"nested_action/"_s) || (preferred && type != u"stringops/find"_s))
                continue;
            const QVariantList fields = catalogue.data(index, ActionBlueprintListModel::FieldsRole).toList();
            const QVariantList values = catalogue.data(index, ActionBlueprintListModel::FieldValuesRole).toList();
            for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
                const QVariantMap field = fields.at(i).toMap();
                const QVariantMap value = values.at(i).toMap();
                if (editorKindOf(type, field, value) != kind)
                    continue;
                // A field that takes a value one can type or pick without knowing its rules: a
                // text free of a pattern and a hint, a list of numbers or texts, a menu of two
                // entries at least, a zone or a device.
                const QVariantMap definition = value.value(u"definition"_s).toMap();
                if (kind == u"string"_s
                    && (!definition.value(u"regex"_s).toString().isEmpty()
                        || !definition.value(u"inputHint"_s).toString().isEmpty()))
                    continue;
                if (kind == u"list"_s
                    && !QStringList{u"integer"_s, u"double"_s, u"string"_s}.contains(definition.value(u"listType"_s).toString()))
                    continue;
                if (kind == u"enum"_s && definition.value(u"items"_s).toList().size() < 2)
                    continue;
                if (kind == u"entity"_s
                    && !QStringList{u"zone"_s, u"device"_s}.contains(definition.value(u"entityType"_s).toString()))
                    continue;
                return std::pair{type, field.value(u"property"_s).toString()};
            }
        }
    }
    return std::nullopt;
}

QStringList tst_TwoStationsOnSite::tileEditorKinds()
{
    QObject *probe = fieldProbe();
    if (!probe)
        return {};
    QVariant editors = probe->property("editors");
    if (editors.metaType() == QMetaType::fromType<QJSValue>())
        editors = editors.value<QJSValue>().toVariant();
    return editors.toMap().keys();
}

void tst_TwoStationsOnSite::everyFieldOfTheCatalogueHasItsEditor()
{
    const QStringList kinds = tileEditorKinds();
    QVERIFY2(!kinds.isEmpty(), "the tiles list no kind of editor");
    auto *actions = m_site->shell().engine()->rootContext()->contextProperty(u"actionsListModel"_s).value<QObject *>();
    QVERIFY(actions);
    ActionBlueprintListModel catalogue;
    catalogue.setBlueprint(actions->property("availableNodesBlueprint"));
    QVERIFY(catalogue.rowCount() > 0);
    QStringList without;
    int fields = 0;
    for (int row = 0; row < catalogue.rowCount(); ++row) {
        const QModelIndex index = catalogue.index(row);
        const QString type = catalogue.data(index, ActionBlueprintListModel::TypeRole).toString();
        const QVariantList rowFields = catalogue.data(index, ActionBlueprintListModel::FieldsRole).toList();
        const QVariantList values = catalogue.data(index, ActionBlueprintListModel::FieldValuesRole).toList();
        for (qsizetype i = 0; i < rowFields.size() && i < values.size(); ++i) {
            const QVariantMap field = rowFields.at(i).toMap();
            const QString kind = editorKindOf(type, field, values.at(i).toMap());
            if (kind.isEmpty())
                continue;
            ++fields;
            if (!kinds.contains(kind))
                without << u"%1.%2 (%3)"_s.arg(type, field.value(u"property"_s).toString(), kind);
        }
    }
    QVERIFY(fields > 0);
    QVERIFY2(without.isEmpty(), qPrintable(u"fields without an editor of the table: "_s + without.join(u", "_s)));
}

void tst_TwoStationsOnSite::unfinishedEditOutlivesAnotherSetting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sameField");
    const QStringList kinds = tileEditorKinds();
    for (const QString &kind : kinds)
        QTest::addRow("%s", qPrintable(kind)) << kind << false;
    if (kinds.isEmpty())
        QTest::addRow("the tiles' table of editors") << QString() << false;
    // The kinds whose typing reaches the value only when it is confirmed: a text field, and a
    // list's element typed in its dialog. What is typed is an edit of the field: B's value of
    // it is a clash.
    QTest::addRow("string, B changes its value") << u"string"_s << true;
    QTest::addRow("list, B changes its value") << u"list"_s << true;
}

void tst_TwoStationsOnSite::unfinishedEditOutlivesAnotherSetting()
{
    QFETCH(QString, kind);
    QFETCH(bool, sameField);
    QVERIFY2(!kind.isEmpty(), "the tiles list no kind of editor");
    const std::optional<std::pair<QString, QString>> chosen = nodeWithEditor(kind);
    QVERIFY2(chosen, qPrintable(u"no node type of the catalogue has a field of kind \"%1\""_s.arg(kind)));
    const QString type = chosen->first;
    const QString property = chosen->second;
    const std::optional<Model::NodeDescription> description = nodeKind(type);
    QVERIFY(description);
    // The property B exposes: another of the node's, or this one itself where it has no other.
    QString other = property;
    for (const Model::PropertyDeclaration &declared : description->properties) {
        if (declared.name != property) {
            other = declared.name;
            break;
        }
    }
    const QString name = u"Правка поля %1 %2"_s.arg(kind, QUuid::createUuid().toString(QUuid::Id128).left(8));
    Model::ActionBlueprint blueprint(name, QUuid());
    Model::NodeInstance &placed = placeNode(blueprint, *description, 0);
    // An element there already, which A types into without adding one: the list is edited
    // only by what is typed.
    const auto element = [](Model::TypedValue::Type type, const QString &text) {
        return type == Model::TypedValue::Type::String ? Model::TypedValue::fromString(text)
             : type == Model::TypedValue::Type::Double ? Model::TypedValue::fromDouble(text.size())
                                                       : Model::TypedValue::fromInteger(text.size());
    };
    const Model::PropertyDeclaration *declared = description->findProperty(property);
    QVERIFY(declared);
    const Model::TypedValue::Type elementType = declared->valueLimits.listLimits().listType;
    if (kind == u"list"_s && sameField)
        placed.property(property).value = Model::TypedValue::fromList({element(elementType, u"первый"_s)});
    const QString uid = storeBlueprint(blueprint);
    QVERIFY2(!uid.isEmpty(), "station B did not store the blueprint");
    const auto removed = qScopeGuard([this, uid] { AtServer::removeRecord(*m_site, u"blueprints"_s, QUuid::fromString(uid)); });
    QVERIFY(showBlueprint(uid, name, 1));
    const QString node = nodeUid(0);
    auto *nodes = blueprintDisplay()->property("blueprintModel").value<QObject *>();
    const auto canvasValue = [nodes, node](const QString &of) {
        QVariantMap value;
        QMetaObject::invokeMethod(nodes, "fieldValueOf", Q_RETURN_ARG(QVariantMap, value), Q_ARG(QString, node),
                                  Q_ARG(QString, of));
        return value;
    };
    const QVariant before = canvasValue(property).value(u"value"_s);
    const QPointer<QQuickItem> row = fieldRow(0, property);
    const QPointer<QQuickItem> editor = fieldEditor(0, property);
    QVERIFY2(row && editor, qPrintable(u"the tile shows no editor of %1"_s.arg(property)));
    qInfo().noquote() << "kind" << kind << "on" << type << "property" << property << "; B exposes" << other;

    // A's edit, left unfinished; `pending` reads it as A sees it, `confirm` finishes it.
    std::function<QString()> pending;
    std::function<bool()> confirm;
    QString typed;
    QPointer<QObject> dialog;
    const auto rowClick = [this](QQuickItem *list, const std::function<bool(QQuickItem *)> &wanted) {
        for (int i = 0; list && i < list->property("count").toInt(); ++i) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 2));
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
            if (entry && wanted(entry))
                return m_site->click(entry);
        }
        QTest::qFail("the menu offers no entry to pick", __FILE__, __LINE__);
        return false;
    };
    if (QStringList{u"string"_s, u"number"_s, u"interval"_s, u"date"_s, u"time"_s}.contains(kind)) {
        QQuickItem *input = kind == u"interval"_s ? editor->property("valueField").value<QQuickItem *>() : editor.data();
        QVERIFY(input);
        if (kind == u"number"_s) {
            QVariant shown = row->property("limits");
            if (shown.metaType() == QMetaType::fromType<QJSValue>())
                shown = shown.value<QJSValue>().toVariant();
            const QVariantMap limits = shown.toMap();
            double number = 7;
            if (limits.contains(u"max"_s))
                number = std::min(number, limits.value(u"max"_s).toDouble());
            if (limits.contains(u"min"_s))
                number = std::max(number, limits.value(u"min"_s).toDouble());
            if (number == before.toDouble())
                number = limits.contains(u"max"_s) && number + 1 > limits.value(u"max"_s).toDouble() ? number - 1
                                                                                                       : number + 1;
            typed = QString::number(number);
        } else {
            typed = kind == u"string"_s ? u"abc"_s : kind == u"interval"_s ? u"25"_s
                  : kind == u"date"_s   ? u"2031-05-06"_s : u"11:11:11"_s;
        }
        QVERIFY(::typeInto(*m_site, input, typed));
        const QPointer<QQuickItem> guard(input);
        pending = [guard] { return guard ? guard->property("text").toString() : u"<the field was made anew>"_s; };
        confirm = [this] { return m_site->pressKey(Qt::Key_Return); };
    } else if (QStringList{u"enum"_s, u"bool"_s, u"deviceField"_s, u"entity"_s}.contains(kind)) {
        auto *popup = editor->property("popup").value<QObject *>();
        auto *list = editor->property("list").value<QQuickItem *>();
        QVERIFY(popup && list);
        QVERIFY(openPopupBy(*m_site, [editor] { return editor.data(); }, popup));
        const QString selected = editor->property("selectedText").toString();
        QString target;
        QPointer<QQuickItem> search;
        if (kind == u"entity"_s) {
            // Part of a name typed into the menu's search.
            auto *rows = editor->property("sortModel").value<QAbstractItemModel *>();
            QVERIFY(rows && rows->rowCount() > 0);
            const int textRole = rows->roleNames().key(editor->property("textRole").toString().toUtf8());
            target = rows->index(0, 0).data(textRole).toString();
            auto *footer = editor->property("popupFooterItem").value<QQuickItem *>();
            search = footer ? footer->property("searchField").value<QQuickItem *>() : nullptr;
            QVERIFY(search);
            typed = target.left(3);
            QVERIFY(::typeInto(*m_site, search, typed));
        }
        const QPointer<QObject> guardedPopup(popup);
        pending = [guardedPopup, search, kind] {
            if (!guardedPopup || !guardedPopup->property("opened").toBool())
                return u"the menu closed"_s;
            return kind == u"entity"_s ? (search ? search->property("text").toString() : u"<no search>"_s) : u"open"_s;
        };
        if (kind != u"entity"_s)
            typed = u"open"_s;
        confirm = [=] {
            const bool clicked = rowClick(list, [&](QQuickItem *entry) {
                const QString text = entry->property("text").toString();
                return target.isEmpty() ? !text.isEmpty() && text != selected : text == target;
            });
            return clicked && QTest::qWaitFor([guardedPopup] { return !guardedPopup || !guardedPopup->property("visible").toBool(); },
                                              GuiSite::WaitMs);
        };
    } else if (kind == u"list"_s) {
        dialog = blueprintDisplay()->property("listEditDialog").value<QObject *>();
        QVERIFY(dialog);
        QVERIFY(m_site->click(editor));
        QVERIFY(opened(dialog));
        auto *elements = content(dialog)->property("elementList").value<QQuickItem *>();
        QVERIFY(elements);
        const int count = elements->property("count").toInt();
        // Into the element there, or into one added.
        const int at = sameField ? 0 : count;
        if (sameField) {
            QCOMPARE(count, 1);
        } else {
            QQuickItem *add = findIn(content(dialog), u"addButton"_s);
            QVERIFY(add && m_site->click(add));
        }
        QQuickItem *element = nullptr;
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             QQuickItem *last = nullptr;
                             if (elements->property("count").toInt() == std::max(count, at + 1))
                                 QMetaObject::invokeMethod(elements, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last),
                                                           Q_ARG(int, at));
                             auto *loader = last ? last->childItems().value(0) : nullptr;
                             element = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
                             return element != nullptr;
                         },
                         GuiSite::WaitMs),
                 "the list shows no element to type into");
        QVERIFY(m_site->waitForFrame());
        typed = QStringList{u"integer"_s, u"double"_s}.contains(dialog->property("type").toString()) ? u"7"_s : u"abc"_s;
        QVERIFY(::typeInto(*m_site, element, typed));
        const QPointer<QQuickItem> guard(element);
        const QPointer<QObject> guardedDialog(dialog);
        pending = [guard, guardedDialog] {
            if (!guardedDialog || !guardedDialog->property("opened").toBool())
                return u"the dialog closed"_s;
            return guard ? guard->property("text").toString() : u"<the element was made anew>"_s;
        };
        // The element left by Tab, the dialog's OK clicked.
        confirm = [this, guardedDialog] {
            return guardedDialog && m_site->pressKey(Qt::Key_Tab) && m_site->waitForFrame()
                   && m_site->click(guardedDialog->property("positiveButton").value<QQuickItem *>())
                   && closed(guardedDialog);
        };
    } else {
        QFAIL(qPrintable(u"the tiles have an editor of kind \"%1\" that this case cannot edit: give it a way here"_s.arg(kind)));
    }
    QCOMPARE(pending(), typed);

    const qsizetype from = told().size();
    if (sameField) {
        QVERIFY2(changeNodeAsB(uid, node, property,
                               [&](Model::NodePropertyInstance &changed) {
                                   changed.value = kind == u"list"_s
                                           ? Model::TypedValue::fromList({element(elementType, u"Станция B"_s)})
                                           : Model::TypedValue::fromString(u"Станция B"_s);
                               }),
                 "station B's save was refused");
        // What A types is an edit of that field (of the list the dialog edits): B's value of it
        // is a clash, said at once, and what A types stays until A confirms it.
        QVERIFY2(toldWith(from, {u"другая станция изменила то, что вы правите"_s}),
                 qPrintable(u"no notice of the clash: "_s + told().mid(from).join(u" | "_s)));
        // A text field's node keeps A's value meanwhile; the list's dialog holds the edit, the
        // canvas beneath it takes B's list.
        if (kind == u"string"_s) {
            QVERIFY2(FieldMerge::same(canvasValue(property).value(u"value"_s), before),
                     qPrintable(u"the node took station B's value under the text being typed: it holds %1"_s
                                        .arg(canvasValue(property).value(u"value"_s).toString())));
        }
    } else {
        QVERIFY2(changeNodeAsB(uid, node, other,
                               [](Model::NodePropertyInstance &changed) {
                                   changed.exposed = true;
                                   changed.userDescription = u"Станция B"_s;
                               }),
                 "station B's save was refused");
        QVERIFY2(arrived([&] { return canvasValue(other).value(u"exposed"_s).toBool(); }),
                 "the canvas does not show station B's setting");
    }
    QVERIFY2(row && editor, "the tile made its field anew");
    QCOMPARE(pending(), typed);
    if (sameField)
        TARVIK_STEP(pictureOfTheNotice(u"blueprint unfinished %1 same field"_s.arg(kind), from));
    else
        QVERIFY(!m_site->screenshot(u"two-stations-blueprint-unfinished-%1"_s.arg(kind)).isEmpty());

    QVERIFY(confirm());
    // A list holds what A typed as one of its elements.
    const auto reached = [&](const QVariant &value) {
        if (kind != u"list"_s)
            return !FieldMerge::same(value, before);
        const QVariantList elements = value.toList();
        return std::any_of(elements.cbegin(), elements.cend(),
                           [&](const QVariant &shown) { return shown.toString() == typed; });
    };
    QVERIFY2(arrived([&] { return reached(canvasValue(property).value(u"value"_s)); }),
             qPrintable(u"A's edit did not reach the canvas: it holds %1"_s
                                .arg(QString::fromUtf8(QJsonDocument::fromVariant(canvasValue(property)).toJson(
                                        QJsonDocument::Compact)))));
    const QVariant edited = canvasValue(property).value(u"value"_s);
    if (QStringList{u"string"_s, u"date"_s, u"time"_s}.contains(kind))
        QCOMPARE(edited.toString(), typed);
    const qsizetype beforeSave = told().size();
    QVERIFY2(saveBlueprintHere(), qPrintable(told().mid(from).join(u" | "_s)));
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const std::optional<Model::NodePropertyInstance> stored = storedProperty(uid, node, property);
                         return stored && FieldMerge::same(stored->value.toPlainVariant(), edited);
                     },
                     GuiSite::WaitMs),
             "the server does not hold A's value");
    if (sameField) {
        // The save writes A's text (the list of A's dialog) over B's value, and says so.
        QVERIFY2(toldWith(beforeSave, {u"сохранено вместо изменений другой станции"_s}),
                 qPrintable(u"the save did not say it wrote over station B's value: "_s
                            + told().mid(beforeSave).join(u" | "_s)));
    }
    if (sameField)
        return;
    const std::optional<Model::NodePropertyInstance> exposed = storedProperty(uid, node, other);
    QVERIFY2(exposed && exposed->exposed && exposed->userDescription == u"Станция B"_s,
             "A's save dropped station B's setting");
    QVERIFY2(!tellsOfClash(told().mid(from)), qPrintable(told().mid(from).join(u" | "_s)));
}

void tst_TwoStationsOnSite::unfinishedActionTextCountsAsAnEdit_data()
{
    QTest::addColumn<bool>("sameField");
    QTest::addRow("button form, B saves the parameter being typed") << true;
    QTest::addRow("button form, B renames the button") << false;
}

void tst_TwoStationsOnSite::unfinishedActionTextCountsAsAnEdit()
{
    QFETCH(bool, sameField);
    // A blueprint whose text parameter the button's action gives, stored by station B.
    const std::optional<std::pair<QString, QString>> chosen = nodeWithEditor(u"string"_s);
    QVERIFY2(chosen, "no node type of the catalogue has a text field");
    const std::optional<Model::NodeDescription> description = nodeKind(chosen->first);
    QVERIFY(description);
    const QString blueprintName = u"Текст действия %1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    Model::ActionBlueprint blueprint(blueprintName, QUuid());
    Model::NodeInstance &node = placeNode(blueprint, *description, 0);
    Model::NodePropertyInstance &parameter = node.property(chosen->second);
    parameter.exposed = true;
    parameter.globalName = Model::NodePropertyInstance(node.uid, chosen->second).globalName;
    parameter.userDescription = u"Искомый текст"_s;
    const QString key = parameter.globalName;
    const QString blueprintUid = storeBlueprint(blueprint);
    QVERIFY2(!blueprintUid.isEmpty(), "station B did not store the blueprint");
    const auto blueprintRemoved = qScopeGuard([this, blueprintUid] {
        AtServer::removeRecord(*m_site, u"blueprints"_s, QUuid::fromString(blueprintUid));
    });
    const QString button = m_site->communicator().cache().buttons().front().uid.toString();
    const QVariantMap original = entity(u"buttons"_s, button);
    QVERIFY(!original.isEmpty());
    const auto restored = qScopeGuard([this, original] { post(u"buttons"_s, original); });
    // Station B's save of the button: its one action with that text, under that name.
    const auto saveAsB = [&](const QString &text, const QString &name) {
        QVariantMap changed = entity(u"buttons"_s, button);
        QVariantMap attributes = changed.value(u"attributes"_s).toMap();
        const Model::ActionBlueprintInstance action(
                QUuid::fromString(blueprintUid),
                {Model::ExposedPropertyValue(key, Model::TypedValue::fromString(text), std::nullopt)},
                QSet<QUuid>{QUuid::fromString(m_zoneUid)});
        attributes.insert(u"blueprints"_s, Model::ActionBlueprintInstance::listToVariant({action}));
        attributes.insert(u"name"_s, name);
        changed.insert(u"attributes"_s, attributes);
        return post(u"buttons"_s, changed);
    };
    const QString name = original.value(u"attributes"_s).toMap().value(u"name"_s).toString();
    // The text the button's action gives, as the server holds it.
    const auto storedText = [&]() -> QString {
        const auto actions = Model::ActionBlueprintInstance::listFromVariant(
                entity(u"buttons"_s, button).value(u"attributes"_s).toMap().value(u"blueprints"_s));
        const std::optional<Model::ExposedPropertyValue> value
                = actions.size() == 1 ? actions.front().propertyValue(key) : std::nullopt;
        return value ? value->value.toString() : u"<no such action>"_s;
    };
    QVERIFY2(saveAsB(u"первый"_s, name), "station B's save was refused");
    QObject *dialog = dialogOf("buttonDialog");
    QVERIFY(dialog);
    dialog->setProperty("uid", button);
    QMetaObject::invokeMethod(dialog, "open");
    QVERIFY(opened(dialog));
    // The card's text field, once it shows the action's text.
    QPointer<QQuickItem> field;
    QVERIFY2(arrived([&] {
                 QQuickItem *actions = findIn(content(dialog), u"parametersEditor"_s);
                 QQuickItem *loader = actions ? findIn(actions, u"valueEditor"_s) : nullptr;
                 field = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
                 return field && field->property("text").toString() == u"первый"_s;
             }),
             "the form shows no action with the text station B gave it");
    revealInDialog(field);
    QVERIFY(m_site->waitForFrame());
    const QString typed = u"abc"_s;
    QVERIFY(::typeInto(*m_site, field, typed));
    QCOMPARE(field->property("text").toString(), typed);

    const qsizetype from = told().size();
    const QString renamed = name + u" B"_s;
    QVERIFY2(saveAsB(sameField ? u"Станция B"_s : u"первый"_s, sameField ? name : renamed),
             "station B's save was refused");
    if (sameField) {
        // What A types is an edit of the button's actions: B's value of it is a clash, said at
        // once.
        QVERIFY2(toldWith(from, {u"другая станция изменила то, что вы правите"_s}),
                 qPrintable(u"no notice of the clash: "_s + told().mid(from).join(u" | "_s)));
        TARVIK_STEP(pictureOfTheNotice(u"button form unfinished action text"_s, from));
    } else {
        QVERIFY2(arrived([&] {
                     QQuickItem *nameField = findIn(content(dialog), u"nameField"_s);
                     return nameField && nameField->property("text").toString() == renamed;
                 }),
                 "the form does not show station B's name");
        QVERIFY(!m_site->screenshot(u"two-stations-button-form-unfinished-action-text"_s).isEmpty());
    }
    QVERIFY2(field, "the card made its field anew");
    QCOMPARE(field->property("text").toString(), typed);

    // The text confirmed by leaving the field, the form saved by OK.
    QVERIFY(m_site->pressKey(Qt::Key_Tab));
    const qsizetype beforeSave = told().size();
    QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
    QVERIFY(closed(dialog));
    QVERIFY2(QTest::qWaitFor([&] { return storedText() == typed; }, GuiSite::WaitMs),
             qPrintable(u"the server holds the text \"%1\""_s.arg(storedText())));
    if (sameField) {
        QVERIFY2(toldWith(beforeSave, {u"сохранено вместо изменений другой станции"_s}),
                 qPrintable(u"the save did not say it wrote over station B's value: "_s
                            + told().mid(beforeSave).join(u" | "_s)));
    } else {
        QCOMPARE(entity(u"buttons"_s, button).value(u"attributes"_s).toMap().value(u"name"_s).toString(), renamed);
        QVERIFY2(!tellsOfClash(told().mid(from)), qPrintable(told().mid(from).join(u" | "_s)));
    }
}

void tst_TwoStationsOnSite::madeEditorsAreOnTheTable()
{
    const QMap<QString, QStringList> made = EditorRegistry::made();
    for (const QString &name : EditorsTable::mergeNames())
        QVERIFY2(made.contains(name) || takenElsewhere().count(name),
                 qPrintable(name + u": an editor of the table that no case here made"_s));
    const QStringList off = EditorsTable::offTheTable(made);
    QVERIFY2(off.isEmpty(), qPrintable(off.join(u'\n')));
}

TARVIK_GUI_TEST_MAIN(tst_TwoStationsOnSite)
#include "tst_twostationsonsite.moc"
