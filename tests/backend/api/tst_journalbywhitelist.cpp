// The journal as a zone-limited account reads it through "system_log": every record kind the
// API changes, as its resource table lists them, added, changed and removed by an
// administrator on a plan part the account may not see leaves the account nothing to read;
// changed and removed on its own part, the account reads what the administrator reads; a list
// of zones or devices names only those it may see. Through the dispatcher as the endpoints
// call it, against a real server root with the real action engine.
#include "api/server/jsonapidispatcher.h"
#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/standardblueprints.h"
#include "devices/enddevicescontroller.h"
#include "devices/hostdevicescontroller.h"
#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/scheduleday.h"
#include "model/typedvalue.h"
#include "model/view3dcamerapoint.h"
#include "state/authcontroller.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "storage/systemlogdatabase.h"
#include "storage/usersdatabase.h"

#include "apitestsupport.h"
#include "dispatcherroot.h"
#include "pumpbundle.h"
#include "tarviktest.h"
#include "testwaits.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QSet>

#include <functional>

using namespace ApiTest;
using DispatcherRoot::entity;
using DispatcherRoot::recordKinds;
using DispatcherRoot::viaJson;
using namespace Qt::StringLiterals;

namespace {

const QString adminPassword = u"rpjda"_s;
// initTestCase uses it twice, to create the account and to log it in, so both places take the one
// constant.
const QString guardPassword = u"secret"_s;

// QUuid::toString() puts braces around the value by default. The ids and uid attributes posted in
// this test are written bare, so every uid that goes out as text passes through here.
QString text(const QUuid &uid)
{
    return uid.toString(QUuid::WithoutBraces);
}

// Kinds whose records lie on no plan part: a whitelist limits none of their entries.
const QSet<QString> unzonedKinds{u"blueprints"_s, u"users"_s};
// Kinds whose records no limited account sees on its own part either: a gateway is in no zone.
const QSet<QString> seenByNoLimitedAccount{u"router_devices"_s};

// The model's own conversion builds the map, so the posted instance follows the API's format
// without a second, hand-written copy of it. The zones given here decide which plan parts the run
// touches.
QVariantMap instanceOf(const QUuid &blueprint, const QSet<QUuid> &zones, int power)
{
    const Model::ActionBlueprintInstance instance(
            blueprint,
            {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(power),
                                         std::nullopt)},
            zones);
    return viaJson(JsonAPI::ActionBlueprintInstance::toVariant(instance)).toMap();
}

} // namespace

// initTestCase makes a record of each kind on both parts and opens the guard's session; each test
// then wraps one piece of administrator's work in readAround() and compares the two lists it
// returns. The records are shared by all rows and used up as they go: a "remove" row ends the
// record that the "change" row before it posted back, so the order of the rows matters. The lamps
// and the button are kept apart from the per-kind records, so they are still there when
// listsNameOnlyWhatTheAccountSees runs last.
class tst_JournalByWhitelist : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void otherPartsWorkUnread_data();
    void otherPartsWorkUnread();
    void ownPartsWorkRead_data();
    void ownPartsWorkRead();
    void listsNameOnlyWhatTheAccountSees_data();
    void listsNameOnlyWhatTheAccountSees();

private:
    // A record of the kind on the part (in the zone, where the kind lies in one), named so;
    // null with a failure when it was not added.
    QUuid make(const QString &kind, const QUuid &part, const QUuid &zone, const QString &name);
    // The record as the server serves it, to post back as a change.
    QVariantMap served(const QString &kind, const QUuid &uid);
    // Removes it as a client does, by the one-record slot where the kind has one.
    QVariantMap remove(const QString &kind, const QUuid &uid);
    // What `identity` reads of the journal written while `work` ran: "user: action" each.
    struct Read
    {
        QStringList admin;
        QStringList guard;
    };
    // Runs the work once and reads the same stretch of the journal as both accounts, so the two
    // lists differ only by what each account may see.
    Read readAround(const std::function<void()> &work);
    QStringList journalRead(const QByteArray &identity, qint64 from, qint64 to);

    DispatcherRoot::OnFolder m_server{adminPassword};
    QUuid m_hall; // the guard's part
    QUuid m_annex; // a part the guard may not see
    QUuid m_hallZone;
    QUuid m_annexZone;
    // Not in the whitelist by its own uid: the guard sees it through the hall zone it lies in.
    QUuid m_hallLamp;
    QUuid m_annexLamp;
    QUuid m_annexButton;
    // Per kind, a record on each part made before the guard logs in.
    QHash<QString, QUuid> m_own;
    // Looked up by kind in the "change" and "remove" rows. After a "remove" row the uid stays
    // here, but the server has no such record any more.
    QHash<QString, QUuid> m_other;
};

// Each branch uses only the arguments its kind has room for: a shop part takes just the name, a
// zone the part, a device the zone, and gateways, blueprints and users neither part nor zone. A
// failure is only warned of and returned as a null uid, so callers have to check the result.
QUuid tst_JournalByWhitelist::make(const QString &kind, const QUuid &part, const QUuid &zone,
                                   const QString &name)
{
    QUuid added;
    if (kind == u"shop_parts"_s) {
        added = m_server.added(kind, entity(u"shop_part"_s, QString(), {{u"name"_s, name}}));
    } else if (kind == u"zones"_s) {
        added = m_server.added(kind, entity(u"zone"_s, QString(),
                                            {{u"part_uid"_s, text(part)}, {u"name"_s, name}}));
    } else if (kind == u"devices"_s) {
        // Devices are posted with the id "new", where zones, parts, indicators and pictures are
        // posted with an empty one.
        added = m_server.added(kind,
                               entity(u"device"_s, u"new"_s,
                                      {{u"url"_s, u"ApiLamp.qml"_s},
                                       {u"version"_s, 1},
                                       {u"zone_uid"_s, text(zone)},
                                       {u"persistent_data"_s, QVariantMap{{u"name"_s, name}}}}));
        if (!added.isNull()) {
            EndDevicesController &devices = m_server.root().state().endDevicesController();
            // QTRY_VERIFY leaves its function with a bare return on failure, which cannot compile
            // in a function returning QUuid, so it sits in a lambda of its own. A timeout marks
            // the test failed, yet make() goes on and still returns the uid.
            [&] {
                QTRY_VERIFY(devices.getDevice(added));
            }();
        }
    } else if (kind == u"router_devices"_s) {
        // No zone_uid is sent, unlike for a device: the zone and part arguments have no effect on
        // a gateway.
        added = m_server.added(kind,
                               entity(u"device"_s, u"new"_s,
                                      {{u"url"_s, u"ApiGateway.qml"_s},
                                       {u"version"_s, 1},
                                       {u"persistent_data"_s, QVariantMap{{u"name"_s, name}}}}));
        if (!added.isNull()) {
            HostDevicesController &gateways = m_server.root().state().hostDevicesController();
            [&] {
                QTRY_VERIFY(gateways.getDevice(added));
            }();
        }
    } else if (kind == u"buttons"_s) {
        Model::Button button;
        button.partUid = part;
        button.name = name;
        // The button is tied to the plan twice: it lies on the part, and its one action runs over
        // the zone. Pressing the annex button therefore touches nothing but the annex zone.
        button.blueprints.push_back(Model::ActionBlueprintInstance(
                Model::standardBlueprintUid2(),
                {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(30),
                                             std::nullopt)},
                {zone}));
        added = m_server.added(kind, viaJson(JsonAPI::Button::toVariant(button)).toMap());
    } else if (kind == u"indicators"_s) {
        added = m_server.added(kind, entity(u"indicator"_s, QString(),
                                            {{u"part_uid"_s, text(part)}, {u"label"_s, name}}));
    } else if (kind == u"image_items"_s) {
        // A binary_wrapper carries raw bytes, so the part goes as the 16 bytes of its uid and not
        // as text. The name is mixed into the image, which makes the bytes of two pictures differ.
        added = m_server.added(kind, entity(u"binary_wrapper"_s, QString(),
                                            {{u"image"_s, QByteArray("\x89PNG ") + name.toUtf8()},
                                             {u"format"_s, QByteArray("png")},
                                             {u"name"_s, name},
                                             {u"part_uid"_s, part.toRfc4122()}}));
    } else if (kind == u"view_3d_items"_s) {
        // These records are not posted to their own resource: they come out of a bundle posted to
        // view_3d_bundle_archive. The name is not used here, so the two parts get items from the
        // same archive.
        added = m_server.added(
                u"view_3d_bundle_archive"_s,
                entity(u"binary_wrapper"_s, QString(),
                       {{u"part_uid"_s, part.toRfc4122()}, {u"archive"_s, PumpBundle::archive()}}));
    } else if (kind == u"view_3d_camera_points"_s) {
        Model::View3DCameraPoint point;
        point.partUid = part;
        point.name = name;
        added = m_server.added(kind, viaJson(JsonAPI::View3DCameraPoint::toVariant(point)).toMap());
    } else if (kind == u"schedule_days"_s) {
        Model::ScheduleDay day;
        day.name = name;
        day.daysOfWeek = {0, 1, 2, 3, 4};
        // A schedule day has no part of its own here; the zone alone decides whose day it is.
        day.zones = {zone};
        added = m_server.added(kind, viaJson(JsonAPI::ScheduleDay::toVariant(day)).toMap());
    } else if (kind == u"blueprints"_s) {
        // Starts from a blueprint the server already serves, so the copy is complete without
        // spelling out its nodes. The new id makes it another record, and the "system" mark is
        // dropped so that it does not pass for a built-in one.
        QVariantMap copy = served(kind, Model::standardBlueprintUid2());
        copy.insert(u"id"_s, u"new"_s);
        QVariantMap attributes = copy.value(u"attributes"_s).toMap();
        attributes.insert(u"name"_s, name);
        attributes.remove(u"system"_s);
        copy.insert(u"attributes"_s, attributes);
        added = m_server.added(kind, copy);
    } else if (kind == u"users"_s) {
        // "Annex added users" becomes the login "annexaddedusers". Names that differ only in case
        // or spaces would give the same login.
        const QString login = name.toLower().remove(u' ');
        // Posted through admin() and not added(), so the reply is checked here by hand: neither an
        // error code nor an entry in the errors list may be present.
        const QVariantMap reply = m_server.admin(
                u"POST"_s, kind,
                QVariantList{
                        entity(u"user"_s, login,
                               {{u"login"_s, login},
                                {u"password"_s, QString::fromLatin1(QByteArray("pass").toBase64())},
                                {u"group"_s, u"user"_s}})});
        if (errorCode(reply).isEmpty() && reply.value(u"errors"_s).toList().isEmpty())
            added = QUuid::createUuidV5(QUuid(), login);
        else
            qWarning().noquote() << json(reply);
    } else {
        // The kinds come from the dispatcher's own table, so a record kind added there without a
        // branch here returns null and stops initTestCase, instead of going untested.
        qWarning().noquote() << "The journal's fixture makes no record of" << kind
                             << ": give it one";
    }
    if (added.isNull())
        qWarning().noquote() << kind << name << "was not added";
    return added;
}

// Fetches all records of the kind anew on each call, so the map shows the present state. An
// unknown or removed uid gives an empty map, not a failure.
QVariantMap tst_JournalByWhitelist::served(const QString &kind, const QUuid &uid)
{
    return m_server.records(kind).value(uid);
}

// Has to run while the record still exists, as both its id and its type are taken from what the
// server serves.
QVariantMap tst_JournalByWhitelist::remove(const QString &kind, const QUuid &uid)
{
    const QVariantMap record = served(kind, uid);
    // The id is used as served and not rebuilt from the uid, so a kind may write its ids in its
    // own way.
    const QString id = record.value(u"id"_s).toString();
    const JsonAPIDispatcher::Resource resource = m_server.dispatcher().resources().value(kind);
    // With a one-record slot the id goes into the link, as in "zones/<id>". Without one, the
    // kind's list form is used, with a single entity in the list.
    if (resource.deleteOne.handler)
        return m_server.admin(u"DELETE"_s, kind + u'/' + id);
    return m_server.admin(u"DELETE"_s, kind,
                          QVariantList{entity(record.value(u"type"_s).toString(), id)});
}

// The bounds are milliseconds since the epoch, and the identity picks the session, and so the
// account, that the journal is read for. The reply's order is kept, which the comparisons rely on.
QStringList tst_JournalByWhitelist::journalRead(const QByteArray &identity, qint64 from, qint64 to)
{
    // Waits for the journal's pending writes, so that an entry still on its way is not taken for
    // one the account may not see.
    m_server.root().journal().waitForWrites();
    const QVariantMap reply
            = QJsonDocument::fromJson(
                      m_server.dispatcher()
                              .handleRequest(
                                      request(u"GET"_s,
                                              u"system_log?from=%1&to=%2"_s.arg(from).arg(to)),
                                      identity)
                              .bytes)
                      .toVariant()
                      .toMap();
    // A refused read would otherwise look just like a journal with nothing in it, as both end in
    // an empty list.
    if (!errorCode(reply).isEmpty())
        qWarning().noquote() << identity << "could not read the journal:" << json(reply);
    QStringList actions;
    for (const QVariant &entry : reply.value(u"data"_s).toList()) {
        const QVariantMap attributes = entry.toMap().value(u"attributes"_s).toMap();
        // An entry without a user keeps the separator and reads ": Devices removed [Hall lamp]",
        // so entries of the server's own doing can be told from the administrator's requests.
        actions.append(attributes.value(u"username"_s).toString() + u": "_s
                       + attributes.value(u"action"_s).toString());
    }
    return actions;
}

// The work may hold QVERIFY and QCOMPARE, but these leave only the lambda when they fail: the
// journal is still read, and the caller must look at currentTestFailed() afterwards.
tst_JournalByWhitelist::Read tst_JournalByWhitelist::readAround(const std::function<void()> &work)
{
    // Entries are stamped to the millisecond: the work's window begins past the entries
    // before it and ends before those after it.
    m_server.root().journal().waitForWrites();
    // Spins until the clock shows another millisecond and returns that one. If the last earlier
    // entry is stamped 1000, the window starts at 1001 or later.
    const auto nextMillisecond = [] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        while (QDateTime::currentMSecsSinceEpoch() == now) {
        }
        return QDateTime::currentMSecsSinceEpoch();
    };
    const qint64 from = nextMillisecond();
    work();
    m_server.root().journal().waitForWrites();
    // Taken after the work's last stamp has passed: with a last entry at 1005 the window ends at
    // 1006 or later, so that entry is inside whether or not the end itself counts.
    const qint64 to = nextMillisecond();
    // Moves the clock past the end before anything else is asked, so whatever the two reads below
    // log themselves is stamped outside the window.
    nextMillisecond();
    return {journalRead("admin", from, to), journalRead("guard", from, to)};
}

// The order is fixed by what each record refers to: parts before zones, zones before devices and
// buttons, and every uid before the whitelist that names it.
void tst_JournalByWhitelist::initTestCase()
{
    QVERIFY(m_server.isValid());
    QVERIFY(m_server.start());
    m_hall = make(u"shop_parts"_s, {}, {}, u"Hall"_s);
    m_annex = make(u"shop_parts"_s, {}, {}, u"Annex"_s);
    m_hallZone = make(u"zones"_s, m_hall, {}, u"Hall zone"_s);
    m_annexZone = make(u"zones"_s, m_annex, {}, u"Annex zone"_s);
    // One check for all four, because every later record hangs on them and a null uid would only
    // show up there as a confusing refusal.
    QVERIFY(!m_hall.isNull() && !m_annex.isNull() && !m_hallZone.isNull() && !m_annexZone.isNull());
    m_hallLamp = make(u"devices"_s, m_hall, m_hallZone, u"Hall lamp"_s);
    m_annexLamp = make(u"devices"_s, m_annex, m_annexZone, u"Annex lamp"_s);
    m_annexButton = make(u"buttons"_s, m_annex, m_annexZone, u"Annex button"_s);
    QVERIFY(!m_hallLamp.isNull() && !m_annexLamp.isNull() && !m_annexButton.isNull());

    // The guard sees its part, its zone and what it was given of its part: buttons,
    // indicators and pictures are seen by their own uids.
    QSet<QUuid> whitelist{m_hall, m_hallZone};
    // Each kind gets a pair: for "zones" these are "Hall zones" on the hall and "Annex zones" on
    // the annex. For "shop_parts" the pair is two further parts, so removing them leaves the hall
    // and the annex standing.
    for (const QString &kind : recordKinds(m_server.dispatcher())) {
        const QUuid own = make(kind, m_hall, m_hallZone, u"Hall "_s + kind);
        const QUuid other = make(kind, m_annex, m_annexZone, u"Annex "_s + kind);
        QVERIFY2(!own.isNull() && !other.isNull(), qPrintable(kind));
        m_own.insert(kind, own);
        m_other.insert(kind, other);
        // Added for every kind, also those where a uid in the whitelist changes nothing, such as
        // gateways. The annex record is left out on purpose, which is all that separates the two
        // accounts' views.
        whitelist.insert(own);
    }
    UsersDatabase &users = m_server.root().auth().users();
    QVERIFY(users.insertUser(u"guard"_s, guardPassword, u"user"_s));
    // Set before the login below, so the guard's session starts with the whole whitelist in place.
    QVERIFY(users.setUserWhitelist(u"guard"_s, whitelist));
    // Opens the session under the identity "guard", the same one readAround() reads the journal
    // with. Its reply must be of type "auth", or all the guard's later reads would be refused.
    const QVariantMap login
            = QJsonDocument::fromJson(
                      m_server.dispatcher()
                              .handleRequest(loginRequest(u"guard"_s, guardPassword, u"en_GB"_s),
                                             "guard")
                              .bytes)
                      .toVariant()
                      .toMap();
    QCOMPARE(dataEntity(login).value(u"type"_s).toString(), u"auth"_s);
}

void tst_JournalByWhitelist::cleanupTestCase()
{
    m_server.stop();
}

void tst_JournalByWhitelist::otherPartsWorkUnread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("work");
    for (const QString &kind : recordKinds(m_server.dispatcher())) {
        // "remove" must stay last: "change" posts back the very record that "remove" then deletes.
        // "add" makes a record of its own and can stand anywhere.
        for (const char *work : {"add", "change", "remove"})
            QTest::addRow("%s %s", qPrintable(kind), work) << kind << QString::fromLatin1(work);
    }
}

// An administrator's work on the part the guard may not see: the administrator reads it, the
// guard reads none of it, neither the request nor what it did.
void tst_JournalByWhitelist::otherPartsWorkUnread()
{
    QFETCH(QString, kind);
    QFETCH(QString, work);
    const Read read = readAround([&] {
        if (work == u"add"_s) {
            // "Annex added" sets the name apart from the fixture's "Annex": for users the name
            // becomes the login, and the same login would be the same account.
            QVERIFY(!make(kind, m_annex, m_annexZone, u"Annex added "_s + kind).isNull());
        } else if (work == u"change"_s) {
            // The record goes back exactly as it was served. Even without a difference the server
            // has to report one changed id and journal the work.
            const QVariantMap reply = m_server.admin(
                    u"POST"_s, kind, QVariantList{served(kind, m_other.value(kind))});
            QCOMPARE(reportedIds(reply, u"changed"_s).size(), 1);
        } else {
            const QVariantMap reply = remove(kind, m_other.value(kind));
            QVERIFY2(errorCode(reply).isEmpty(), qPrintable(json(reply)));
        }
    });
    // A failed check inside the lambda has ended only the lambda, so the test itself stops here,
    // before it compares lists of work that did not succeed.
    if (QTest::currentTestFailed())
        return;
    // Two empty lists would compare equal below, so the administrator's list must first be shown
    // to hold something.
    QVERIFY2(!read.admin.isEmpty(), "the administrator's work left no entry");
    if (unzonedKinds.contains(kind))
        QCOMPARE(read.guard, read.admin);
    else
        QCOMPARE(read.guard, QStringList());
}

void tst_JournalByWhitelist::ownPartsWorkRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("work");
    for (const QString &kind : recordKinds(m_server.dispatcher())) {
        // No "add" row: what the guard owns is the set of uids put in its whitelist in
        // initTestCase, and a record made later is not among them.
        for (const char *work : {"change", "remove"})
            QTest::addRow("%s %s", qPrintable(kind), work) << kind << QString::fromLatin1(work);
    }
}

// The same work on what the guard sees: it reads every entry the administrator reads.
void tst_JournalByWhitelist::ownPartsWorkRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, work);
    const Read read = readAround([&] {
        if (work == u"change"_s) {
            const QVariantMap reply = m_server.admin(u"POST"_s, kind,
                                                     QVariantList{served(kind, m_own.value(kind))});
            QCOMPARE(reportedIds(reply, u"changed"_s).size(), 1);
        } else {
            const QVariantMap reply = remove(kind, m_own.value(kind));
            QVERIFY2(errorCode(reply).isEmpty(), qPrintable(json(reply)));
        }
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!read.admin.isEmpty(), "the administrator's work left no entry");
    // The hall gateway's uid is in the whitelist too, yet the guard is expected to read nothing of
    // it. For the other kinds the lists must match entry by entry, in the same order.
    if (seenByNoLimitedAccount.contains(kind))
        QCOMPARE(read.guard, QStringList());
    else
        QCOMPARE(read.guard, read.admin);
}

// Each row lists the guard's whole expected reading, in journal order. The row that removes the
// lamps comes last, since the function call before it needs the annex lamp.
void tst_JournalByWhitelist::listsNameOnlyWhatTheAccountSees_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<QStringList>("guardReads");
    QTest::addRow("a run over both zones")
            << u"run both"_s
            << QStringList{u": Action 'Set power' with zones [Hall zone] executed"_s,
                           u"admin: Action sequence executed"_s};
    QTest::addRow("a run over the other zone") << u"run other"_s << QStringList();
    QTest::addRow("a function of the other zone's lamp") << u"call other"_s << QStringList();
    QTest::addRow("the other zone's button pressed") << u"press other"_s << QStringList();
    // The administrator's request names no lamp and is read as it is. The server's own entry
    // covers both lamps, and the guard reads it with the annex lamp left out of the brackets.
    QTest::addRow("two lamps removed")
            << u"remove lamps"_s
            << QStringList{u"admin: Devices removed"_s, u": Devices removed [Hall lamp]"_s};
}

// A request over what the guard sees and what it does not: the entries name only what it
// sees, and one over nothing it sees is not read at all.
void tst_JournalByWhitelist::listsNameOnlyWhatTheAccountSees()
{
    QFETCH(QString, work);
    QFETCH(QStringList, guardReads);
    const Read read = readAround([&] {
        QVariantMap reply;
        if (work == u"run both"_s) {
            reply = m_server.admin(
                    u"POST"_s, u"oneshot_blueprint"_s,
                    instanceOf(Model::standardBlueprintUid2(), {m_hallZone, m_annexZone}, 20));
        } else if (work == u"run other"_s) {
            reply = m_server.admin(u"POST"_s, u"oneshot_blueprint"_s,
                                   instanceOf(Model::standardBlueprintUid2(), {m_annexZone}, 20));
        } else if (work == u"remove lamps"_s) {
            // Both lamps go in one request, so that one piece of work covers something the guard
            // sees and something it does not.
            reply = m_server.admin(u"DELETE"_s, u"devices"_s,
                                   QVariantList{entity(u"device"_s, text(m_hallLamp)),
                                                entity(u"device"_s, text(m_annexLamp))});
        } else if (work == u"call other"_s) {
            reply = m_server.admin(u"POST"_s, u"device_function_call"_s,
                                   entity(u"device_function_call"_s, text(m_annexLamp),
                                          {{u"function"_s, u"blink"_s},
                                           {u"parameters"_s, QVariantMap{{u"level"_s, 0}}}}));
        } else if (work == u"press other"_s) {
            // The press names only the button. That it concerns the annex follows from the part
            // the button lies on and the zone in its blueprint.
            reply = m_server.admin(
                    u"POST"_s, u"button_states"_s,
                    entity(u"button_state"_s, text(m_annexButton), {{u"state"_s, 1}}));
        }
        QVERIFY2(errorCode(reply).isEmpty() && reply.value(u"errors"_s).toList().isEmpty(),
                 qPrintable(json(reply)));
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!read.admin.isEmpty(), "the administrator's work left no entry");
    // Compares text and order, so both an extra entry and a name that should have been left out
    // fail the row.
    QCOMPARE(read.guard, guardReads);
}

TARVIK_TEST_MAIN(tst_JournalByWhitelist)
#include "tst_journalbywhitelist.moc"
