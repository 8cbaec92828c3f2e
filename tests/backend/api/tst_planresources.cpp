// The plan's record resources (zones, zone images, buttons and their states, plan parts,
// indicators, day schedules, image items) and the publishing of their changes, from the
// outside: DEALER clients on the request port and SUB clients on the update port of a
// running server instance, with a recording action engine behind the buttons.
#include "api/resources/recordresource.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapiindicator.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/jsonapizone.h"
#include "model/actionblueprint.h"
#include "model/button.h"
#include "model/indicator.h"
#include "model/keyvaluemessage.h"
#include "model/zone.h"
#include "state/authcontroller.h"
#include "state/backendstate.h"
#include "state/buttonscontroller.h"
#include "state/indicatorscontroller.h"
#include "state/zonescontroller.h"
#include "storage/systemlogdatabase.h"
#include "storage/usersdatabase.h"

#include "apiserverthread.h"
#include "apitestsupport.h"
#include "recordingactionsservice.h"
#include "smallfilesystem.h"
#include "tarviktest.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstddef>
#include <iterator>
#include <utility>

using namespace ApiTest;

namespace {

// Both the shared admin connection and the second admin session of
// unnamedZoneNamedInTheSendersLanguage() log in with this, on a server started over an empty
// temporary folder.
const QString adminPassword = QStringLiteral("rpjda");

// Gives the form without braces that requests and links carry here. The server's reports list uids
// with braces, so the tests compare those with uid.toString(), or parse both sides with
// QUuid::fromString(), which reads either form.
QString uidText(const QUuid &uid)
{
    return uid.toString(QUuid::WithoutBraces);
}

// An empty id asks the server for a new record, and the uid of a stored record asks for a change
// of it. Attributes are taken as given, so a test can also send values that the codecs would not
// write.
QVariantMap entity(const QString &type, const QString &id, const QVariantMap &attributes)
{
    return {{"type", type}, {"id", id}, {"attributes", attributes}};
}

// A JSON form of what a codec writes: uids as text, as a client sends them.
QVariant asJson(const QVariant &value)
{
    // The round trip through QJsonDocument turns types such as QUuid into what JSON can hold, so a
    // test sends what a remote client could. The top level must be a map or a list, because a bare
    // value gives a null document.
    return QJsonDocument::fromVariant(value).toVariant();
}

// Encodes the zone with the server's own codec. With a null uid the post is an addition, with a
// stored uid a change of that zone as a whole, so fields left at their defaults are sent too.
QVariant zoneEntity(const Model::Zone &zone)
{
    return asJson(JsonAPI::Zone::toVariant(zone));
}

// The fields not set here keep the model's defaults. Pass {} as the uid for a new zone. An empty
// name makes the server choose one.
Model::Zone makeZone(const QUuid &uid, const QUuid &part, const QString &name)
{
    Model::Zone zone;
    zone.uid = uid;
    zone.partUid = part;
    zone.name = name;
    return zone;
}

// A state has no id of its own: the entity carries the uid of the button it belongs to, and the
// server reports that same uid as changed.
QVariantMap buttonStateEntity(const QUuid &button, int state)
{
    return entity("button_state", uidText(button), {{"state", state}});
}

// The day's uid stays at its default, so the entity is posted as an addition. A test that wants to
// address a stored or an unknown day overwrites "id" afterwards.
QVariantMap scheduleDayEntity(const QString &name, const QSet<QUuid> &zones)
{
    Model::ScheduleDay day;
    day.name = name;
    day.zones = zones;
    return asJson(JsonAPI::ScheduleDay::toVariant(day)).toMap();
}

// The key/value upload of one image item; its width is `width` as the upload's text.
QByteArray imageItemUpload(const QUuid &part, const QByteArray &image, const QByteArray &format,
                           const QByteArray &width = "0")
{
    KeyValueMessage upload("image_items");
    upload.add("image", image);
    upload.add("format", format);
    upload.add("name", "Floor plan");
    // The part travels as the 16 raw bytes of its uid, not as text. A textual uid in this place is
    // answered with "shop_part_not_found", as a row of imageItemUploadsRefused_data() expects.
    upload.add("part_uid", part.toRfc4122());
    upload.add("x", "12.5");
    upload.add("y", "3");
    upload.add("width", width);
    upload.add("height", "40");
    return upload.toByteArray();
}

// Produces the same bytes for the same size on each call, so a picture can be hashed, sent and
// compared later without a fixture file. Byte 0 is 0, so a transfer that stopped at a null byte
// would show at once.
QByteArray pictureBytes(int size)
{
    // The buffer starts uninitialised because the loop writes each byte: index 1 gives 131, index
    // 7 gives 917 + 1 = 918, whose low byte is 150. Without the i / 7 term the pattern would
    // repeat after 256 bytes, and a lost or swapped block of that size could go unnoticed.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

// Whether an update of `topic` that lists the record `wanted` comes within the next updates.
bool awaitEntity(Subscriber &subscriber, const QByteArray &topic, const QString &wanted)
{
    // Several updates may come first: the full list that a new subscription is sent, and lists of
    // the other subscribed topics. Those count towards the 20 as well, so the loop ends even when
    // the server keeps publishing without the record.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::optional<std::pair<QByteArray, QVariantMap>> update
                = subscriber.receiveDocument();
        // Nothing arrived within the subscriber's wait, so further attempts would only add their
        // own waits to a failing test.
        if (!update)
            return false;
        if (update->first != topic)
            continue;
        const QVariantList data = update->second.value("data").toList();
        for (const QVariant &member : data) {
            // Comparing parsed uids makes braces and letter case irrelevant. `wanted` must be a
            // valid uid, because two texts that do not parse would both become the null uid and
            // match. The callers check theirs before they wait.
            if (QUuid::fromString(member.toMap().value("id").toString())
                == QUuid::fromString(wanted))
                return true;
        }
    }
    return false;
}

} // namespace

// One server serves all the tests, and Qt Test runs the slots in the order they are declared.
// Records made by one test stay for the next, so a test compares counts taken before and after its
// own step, or looks only at uids it created. The _data slots run after initTestCase() and may
// therefore use m_part, m_zone and m_actions.
class TestPlanResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void subscriberGetsZonesAtOnce();
    void additionsAreReportedAndPublished();
    void mixedPostAddsThenChanges();
    void unnamedZoneNamedInTheSendersLanguage_data();
    void unnamedZoneNamedInTheSendersLanguage();
    void whitelistGuardsEveryKind();
    void whitelistChangesReachOpenSessions();
    void zoneImageRoundTrip();
    void zoneImageFailures_data();
    void zoneImageFailures();
    void imageItemRoundTrip();
    void imageItemUploadsRefused_data();
    void imageItemUploadsRefused();
    void imageItemUploadOnAFullDiskRefused();
    void buttonPressRunsBlueprints();
    void unknownRecordsAnswerNotFound_data();
    void unknownRecordsAnswerNotFound();
    void perRecordErrorsInTheReport();
    void unusableNumbersRefused_data();
    void unusableNumbersRefused();
    void oldNegativeSizesStillServed_data();
    void oldNegativeSizesStillServed();
    void unusableNumbersInUploadsRefused_data();
    void unusableNumbersInUploadsRefused();
    void scheduleValuesThatCannotRunRefused_data();
    void scheduleValuesThatCannotRunRefused();
    void scheduleTimesInEveryStoredForm_data();
    void scheduleTimesInEveryStoredForm();
    void schedulePointsAtOneTimeRefused_data();
    void schedulePointsAtOneTimeRefused();

private:
    void login(Dealer &dealer, const QString &user, const QString &password);
    // A day of two points, at 08:00 and 17:30, on Monday and Friday.
    QVariantMap workingDay(const QString &name);
    // The stored schedule days as the server answers them, by uid.
    QMap<QUuid, QVariantMap> scheduleDays();
    // A working day stored anew: its uid, the days stored by then, and its entity as the
    // server lists it, to be sent again as a change of it or, its id emptied, as an addition,
    // with the attributes a case edits.
    struct StoredDay
    {
        // Null when storing failed. It stays the uid of the stored day even when `entity` has had
        // its id emptied to be sent as an addition.
        QUuid uid;
        // Taken after the working day was added, so it includes that day. A refused change must
        // leave the day exactly as it stands here.
        QMap<QUuid, QVariantMap> before;
        QVariantMap entity;
        // A copy held apart from `entity`, since a nested map inside a QVariant cannot be edited
        // in place. postBesideASoundDay() puts it back into the entity, so edits made to
        // entity["attributes"] directly would be overwritten.
        QVariantMap attributes;
    };
    // False, with the test failed, when the day was not stored.
    bool storeWorkingDay(bool change, StoredDay &day);
    // Posts the day's entity with its attributes as edited, and a sound day after it; the reply.
    QVariantMap postBesideASoundDay(const StoredDay &day);
    // Empty when the reply refused the first day alone as "invalid_value" and added the sound
    // day, the stored days otherwise as `before` holds them; else what it did instead.
    QString soundDayAloneTaken(const QVariantMap &reply, const QMap<QUuid, QVariantMap> &before);
    // The reply document of a JSON request of the admin.
    QVariantMap adminCall(const QString &method, const QString &link, const QVariant &data = {});
    QUuid addRecord(const QString &resource, const QVariantMap &entity);
    QStringList journalTexts();

    // Declared before the server, so it is destroyed after it: members go in reverse order, and
    // the folder is still there while the server closes its files.
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    // Owns the running server and, through it, what m_root and m_actions point to. Neither pointer
    // may be used once this is reset.
    std::unique_ptr<ServerThread> m_server;
    // Not owned. It lets the tests look at controllers, users and the journal directly, beside
    // what the request port answers.
    BackendManager *m_root = nullptr;
    // Not owned: the server holds the engine, and this pointer is noted by the factory in
    // initTestCase() as the engine is handed over.
    RecordingActionsService *m_actions = nullptr;
    // Declared before m_admin, so the socket closes first at destruction. A ZeroMQ context waits
    // at its end until the sockets made from it are closed, and the opposite order could hang the
    // test program.
    zmq::context_t m_context;
    // The connection behind adminCall(). A test that sends on it directly must also take the
    // reply, or the next adminCall() would read that reply as its own.
    std::unique_ptr<Dealer> m_admin;
    // The ground floor part that most records here are placed on. It is added by initTestCase()
    // and no test removes it.
    QUuid m_part;
    // The zone added as "Lobby". Several tests rename it or give it a picture, so no test may rely
    // on its name or shape from the start of the run, only on its uid.
    QUuid m_zone;
};

// Starts the server with the recording engine, logs the admin in and stores the part and zone that
// the other tests build on. When a check fails here, Qt Test runs none of the test functions, so
// they need not check these members again.
void TestPlanResources::initTestCase()
{
    QVERIFY(m_folder.isValid());
    BackendServices services;
    // The server calls this factory when it builds its state. The controllers it passes are
    // ignored, because the engine only records what the buttons ask for and runs nothing.
    services.actions = [this](BackendState &, DevicesControllerBase &, ZonesController &,
                              ButtonsController &, IndicatorsController &, SystemLogDatabase &) {
        auto actions = std::make_unique<RecordingActionsService>();
        // The raw pointer has to be taken before the return moves ownership to the server. After
        // that there is no other way to reach the engine from here.
        m_actions = actions.get();
        return actions;
    };
    m_server = std::make_unique<ServerThread>(m_folder.path(), services);
    m_root = m_server->begin();
    QVERIFY(m_root);
    m_port = m_server->port();
    // The factory must have run by the time begin() returned. Otherwise the button test and
    // workingDay() would follow a null pointer.
    QVERIFY(m_actions);
    m_admin = std::make_unique<Dealer>(m_context, m_port);
    login(*m_admin, "admin", adminPassword);

    // The part comes first, because the zone names its uid. A failed login in the line before
    // would leave both uids null and be caught by the check below.
    m_part = addRecord("shop_parts", entity("shop_part", "", {{"name", "Ground floor"}}));
    m_zone = addRecord("zones", zoneEntity(makeZone({}, m_part, "Lobby")).toMap());
    QVERIFY(!m_part.isNull() && !m_zone.isNull());
}

void TestPlanResources::cleanupTestCase()
{
    // The client socket closes while the server still runs, and only then does the server stop.
    // Both leave before the context and the folder, which go with the test object.
    m_admin.reset();
    m_server.reset();
}

// A failed check returns from this helper alone. The test is marked as failed, but the caller goes
// on to its next line, so later failures of the same test may merely follow from a refused login.
void TestPlanResources::login(Dealer &dealer, const QString &user, const QString &password)
{
    const std::optional<QVariantMap> reply = dealer.call(loginRequest(user, password, "en_GB"));
    QVERIFY(reply);
    QCOMPARE(errorCode(*reply), QString());
}

// When no reply comes, the result is an empty document instead of a failed check. Callers
// therefore judge by the contents, such as the ids reported as added, and not by the absence of an
// error alone.
QVariantMap TestPlanResources::adminCall(const QString &method, const QString &link,
                                         const QVariant &data)
{
    return m_admin->call(request(method, link, data)).value_or(QVariantMap());
}

// Returns the uid the server gave the record, or a null uid when the post did not report exactly
// one addition. The failure is not raised here, so callers must check isNull() before they use the
// uid in a link.
QUuid TestPlanResources::addRecord(const QString &resource, const QVariantMap &entity)
{
    const QStringList added = reportedIds(adminCall("POST", resource, QVariantList{entity}), "added");
    return added.size() == 1 ? QUuid::fromString(added.first()) : QUuid();
}

// Flattens the journal into lines such as "admin: Добавление зон", in the order the store returns
// them, so that tests can search by user and text together.
QStringList TestPlanResources::journalTexts()
{
    // Entries may still be on their way to the store when a reply arrives. Reading before they are
    // written would make the tests that count or search entries fail now and then.
    m_root->journal().waitForWrites();
    QStringList texts;
    // The span from the epoch to a day ahead leaves out no entry of this run, not even one stamped
    // at the very moment of the call.
    for (const Model::LogEntry &entry :
         m_root->journal().get({}, QDateTime::fromMSecsSinceEpoch(0),
                               QDateTime::currentDateTimeUtc().addDays(1)))
        texts.append(entry.username + ": " + entry.action);
    return texts;
}

void TestPlanResources::subscriberGetsZonesAtOnce()
{
    // Updates are published one port above the request port. The sum is an int, hence the cast
    // back to quint16. Nothing is changed in this test, so what arrives is owed to the
    // subscription alone.
    Subscriber subscriber(m_context, quint16(m_port + 1), {"zones"});
    const std::optional<QList<QByteArray>> frames = subscriber.receive();
    QVERIFY(frames);
    // An update has the topic as a frame of its own in front, so it is one frame longer than the
    // three frames of a reply. The second frame is not checked here.
    QCOMPARE(frames->size(), 4);
    QCOMPARE(frames->at(0), "zones");
    // The length has to be given: the leading null byte would otherwise end the text at once. It
    // is 7 for the two leading bytes and the five letters of "zones".
    QCOMPARE(frames->at(2), QByteArray("\x00\x06" "zones", 7));
    // The body is in the form qCompress() writes, with the uncompressed length in front of the
    // data. If it were damaged or sent uncompressed, the document would come out empty and the
    // checks below would fail.
    const QVariantMap document = QJsonDocument::fromJson(qUncompress(frames->at(3))).toVariant().toMap();
    QCOMPARE(document.value("server_version").toString(), "5.8.0");
    const QVariantList zones = document.value("data").toList();
    // Looks for the zone stored by initTestCase() among all that are listed, so other zones in the
    // list do not disturb the check.
    QVERIFY(std::any_of(zones.cbegin(), zones.cend(), [this](const QVariant &zone) {
        return QUuid::fromString(zone.toMap().value("id").toString()) == m_zone;
    }));
}

void TestPlanResources::additionsAreReportedAndPublished()
{
    // The subscription is opened before the posts, since a publisher does not keep updates for
    // those who join later. The lists sent on joining lack the new records, and awaitEntity()
    // passes over them.
    Subscriber subscriber(m_context, quint16(m_port + 1), {"shop_parts", "zones"});

    const QVariantMap partReply = adminCall(
            "POST", "shop_parts", QVariantList{entity("shop_part", "", {{"name", "Roof"}})});
    QCOMPARE(errorCode(partReply), QString());
    const QStringList parts = reportedIds(partReply, "added");
    QCOMPARE(parts.size(), 1);
    const QUuid part = QUuid::fromString(parts.first());
    // The fresh uid must differ from the part already stored, or the post would have changed a
    // record instead of adding one. The check also makes sure the id can be waited for below.
    QVERIFY(!part.isNull() && part != m_part);
    QVERIFY(awaitEntity(subscriber, "shop_parts", parts.first()));

    // An id that is no uid marks a new record; the server gives it a fresh uid.
    QVariantMap zone = zoneEntity(makeZone({}, part, "Terrace")).toMap();
    // Replaces the id the codec wrote. The reply must name a valid uid of the server's choosing
    // and not echo "new-zone".
    zone.insert("id", "new-zone");
    const QVariantMap zoneReply = adminCall("POST", "zones", QVariantList{zone});
    const QStringList zones = reportedIds(zoneReply, "added");
    QCOMPARE(zones.size(), 1);
    QVERIFY(!QUuid::fromString(zones.first()).isNull());
    QCOMPARE(dataEntity(zoneReply).value("type").toString(), "response");
    QVERIFY(awaitEntity(subscriber, "zones", zones.first()));
}

void TestPlanResources::unnamedZoneNamedInTheSendersLanguage_data()
{
    // The rows share one server and one part. The English row's "Zone 01" is still stored when the
    // Russian row runs, and the number expected there is again 01. A test before this one that
    // left a zone called "Zone 01" would upset the first row.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::addRow("English") << "en_GB" << "Zone 01";
    QTest::addRow("Russian") << "ru_RU" << "Зона 01";
}

// A zone sent without a name is named in the language of the session that sent it, not in
// the server's own.
void TestPlanResources::unnamedZoneNamedInTheSendersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // The language belongs to the session, so each row needs a connection of its own. The shared
    // admin connection stays logged in with en_GB and would give the English name in both rows.
    Dealer dealer(m_context, m_port);
    const std::optional<QVariantMap> loggedIn
            = dealer.call(loginRequest("admin", adminPassword, locale));
    QVERIFY(loggedIn);
    QCOMPARE(errorCode(*loggedIn), QString());
    const std::optional<QVariantMap> reply = dealer.call(
            request("POST", "zones", QVariantList{zoneEntity(makeZone({}, m_part, ""))}));
    QVERIFY(reply);
    const QStringList added = reportedIds(*reply, "added");
    QCOMPARE(added.size(), 1);
    // The name is read from the server's own state, since the reply reports only the uid of the
    // added zone.
    const std::optional<Model::Zone> zone
            = m_root->state().zonesController().zone(QUuid::fromString(added.first()));
    QVERIFY(zone);
    QCOMPARE(zone->name, expected);
}

void TestPlanResources::mixedPostAddsThenChanges()
{
    // One entity has no uid and the other names a stored zone, so the same post must be split into
    // an addition and a change. The reply has to report each in its own list.
    const QVariantList data{zoneEntity(makeZone({}, m_part, "Kitchen")),
                            zoneEntity(makeZone(m_zone, m_part, "Main lobby"))};
    const QVariantMap reply = adminCall("POST", "zones", data);
    QCOMPARE(reportedIds(reply, "added").size(), 1);
    QCOMPARE(reportedIds(reply, "changed").size(), 1);
    QCOMPARE(QUuid::fromString(reportedIds(reply, "changed").first()), m_zone);
    QCOMPARE(m_root->state().zonesController().zone(m_zone)->name, "Main lobby");
    // The operations write system entries of their own between the user's.
    const QStringList journal = journalTexts().filter(QRegularExpression("^admin: "));
    // Earlier tests left the same text in the journal, so the last occurrence is the one this post
    // wrote. The change must be the very next entry of the admin: with the addition at 7, the
    // search from there has to find it at 8. In the reverse order the search would return -1.
    const qsizetype added = journal.lastIndexOf("admin: Добавление зон");
    QVERIFY(added >= 0);
    QCOMPARE(journal.indexOf("admin: Изменение зон", added), added + 1);
}

void TestPlanResources::whitelistGuardsEveryKind()
{
    // A sheet and a zone of Anna's, and the same of someone else's.
    const QUuid ownPart = m_part;
    // Anna's own records are the shared part and zone, so the accepted changes further down do
    // alter m_zone. The other set is created anew and its uids are kept out of her list.
    const QUuid ownZone = m_zone;
    const QUuid otherPart = addRecord("shop_parts", entity("shop_part", "", {{"name", "Annex"}}));
    const QUuid otherZone = addRecord("zones", zoneEntity(makeZone({}, otherPart, "Vault")).toMap());
    const QUuid ownButton = addRecord(
            "buttons", asJson(JsonAPI::Button::toVariant(Model::Button{{}, ownPart})).toMap());
    const QUuid otherButton = addRecord(
            "buttons", asJson(JsonAPI::Button::toVariant(Model::Button{{}, otherPart})).toMap());
    // The upload runs in a lambda so that the result can be const. QVERIFY cannot be used inside,
    // since it expands to a return without a value. A missing reply or an empty report gives a
    // null uid instead, which the check below catches.
    const QUuid otherImage = [&] {
        m_admin->send(0x01, "upload", imageItemUpload(otherPart, pictureBytes(64), "png"));
        const std::optional<Dealer::JsonReply> reply = m_admin->receiveJson();
        return reply ? QUuid::fromString(reportedIds(reply->document, "added").value(0)) : QUuid();
    }();
    QVERIFY(!otherPart.isNull() && !otherZone.isNull() && !ownButton.isNull()
            && !otherButton.isNull() && !otherImage.isNull());

    // Anna belongs to the admin group, so her group does not stand in the way and the refusals
    // below come from the whitelist. The one list holds uids of a part, a zone and a button side
    // by side, and the password is sent as Base64.
    const QVariantMap anna = entity("user", "anna",
                                    {{"login", "anna"},
                                     {"group", "admin"},
                                     {"password", QString::fromLatin1(QByteArray("pass").toBase64())},
                                     {"zones_whitelist",
                                      QVariantList{uidText(ownPart), uidText(ownZone),
                                                   uidText(ownButton)}}});
    QCOMPARE(errorCode(adminCall("POST", "users", QVariantList{anna})), QString());
    Dealer dealer(m_context, m_port);
    login(dealer, "anna", "pass");
    // The same as adminCall(), but over Anna's connection. The two sessions stay open side by
    // side, so the admin can add records for the later checks without a new login.
    const auto call = [&dealer](const QString &method, const QString &link,
                                const QVariant &data = {}) {
        return dealer.call(request(method, link, data)).value_or(QVariantMap());
    };
    const QString denied = "access_denied_error";

    // Changes and removals of what the whitelist lacks, and additions onto it.
    QCOMPARE(errorCode(call("POST", "zones", QVariantList{zoneEntity(makeZone(otherZone, otherPart, "Mine"))})),
             denied);
    // The error alone would not prove that the change was held back. The name in the server's
    // state shows that "Mine" was not applied.
    QCOMPARE(m_root->state().zonesController().zone(otherZone)->name, "Vault");
    QCOMPARE(errorCode(call("DELETE", "zones/" + uidText(otherZone))), denied);
    // A refused addition leaves no uid to look for, so the number of zones before and after is
    // compared instead.
    const qsizetype zoneCount = m_root->state().zonesController().zones().size();
    QCOMPARE(errorCode(call("POST", "zones", QVariantList{zoneEntity(makeZone({}, otherPart, "Sneaky"))})),
             denied);
    QCOMPARE(m_root->state().zonesController().zones().size(), zoneCount);
    // A schedule day is not itself in the whitelist: it is judged by the zones it names. One
    // foreign zone is enough to refuse it.
    QCOMPARE(errorCode(call("POST", "schedule_days",
                            QVariantList{scheduleDayEntity("Night", {otherZone})})),
             denied);
    QCOMPARE(errorCode(call("DELETE", "image_items/" + uidText(otherImage))), denied);
    // Her own button stands first and the foreign one second, and the answer is still a refusal.
    // One forbidden state in the list is enough for it.
    QCOMPARE(errorCode(call("POST", "button_states",
                            QVariantList{buttonStateEntity(ownButton, 1),
                                         buttonStateEntity(otherButton, 1)})),
             denied);
    // The upload port path has to apply the same rule as the JSON posts: a picture placed on a
    // part outside the whitelist is refused.
    dealer.send(0x01, "upload", imageItemUpload(otherPart, pictureBytes(64), "png"));
    const std::optional<Dealer::JsonReply> refusedUpload = dealer.receiveJson();
    QVERIFY(refusedUpload);
    QCOMPARE(errorCode(refusedUpload->document), denied);
    // A zone picture replaces the zone as a whole: it is guarded as a change of the zone.
    const auto zoneImageUpload = [](Model::Zone zone) {
        const QByteArray picture = pictureBytes(96);
        zone.shape = Model::ZoneShape::Image;
        zone.shapeParams.insert(
                "hash", QString::fromLatin1(
                                QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex()));
        KeyValueMessage upload("zone_image");
        upload.add("zone", QJsonDocument::fromVariant(zoneEntity(zone)).toJson(QJsonDocument::Compact));
        upload.add("image", picture);
        upload.add("format", "png");
        return upload.toByteArray();
    };
    // Counts the refusals instead of looking for one, because the JSON posts above have already
    // left the same text in the journal. Only a rise by exactly one shows that the picture upload
    // wrote its own entry.
    const auto zoneRefusals = [this] {
        return journalTexts().count("anna: В изменении зон отказано, недостаточно привилегий");
    };
    const qsizetype zoneRefusalsBefore = zoneRefusals();
    dealer.send(0x01, "zone-image", zoneImageUpload(makeZone(otherZone, otherPart, "Mine")));
    const std::optional<Dealer::JsonReply> refusedZoneImage = dealer.receiveJson();
    QVERIFY(refusedZoneImage);
    QCOMPARE(errorCode(refusedZoneImage->document), denied);
    QCOMPARE(m_root->state().zonesController().zone(otherZone)->name, "Vault");
    QCOMPARE(zoneRefusals(), zoneRefusalsBefore + 1);

    // What the whitelist names goes through.
    const QVariantMap changed
            = call("POST", "zones", QVariantList{zoneEntity(makeZone(ownZone, ownPart, "Lobby"))});
    // The report lists uids with braces, which is what toString() gives without a format argument.
    // Comparing whole lists also rules out that another record was changed.
    QCOMPARE(reportedIds(changed, "changed"), QStringList{ownZone.toString()});
    const QVariantMap day = call("POST", "schedule_days",
                                 QVariantList{scheduleDayEntity("Morning", {ownZone})});
    QCOMPARE(reportedIds(day, "added").size(), 1);
    QCOMPARE(reportedIds(call("POST", "button_states", QVariantList{buttonStateEntity(ownButton, 0)}),
                         "changed"),
             QStringList{ownButton.toString()});
    // Goes through the same builder as the refused upload, so the uids are the only relevant
    // difference between the two. It leaves m_zone with an image shape for the tests that follow.
    dealer.send(0x01, "zone-image", zoneImageUpload(makeZone(ownZone, ownPart, "Lobby")));
    const std::optional<Dealer::JsonReply> acceptedZoneImage = dealer.receiveJson();
    QVERIFY(acceptedZoneImage);
    QCOMPARE(reportedIds(acceptedZoneImage->document, "changed"), QStringList{ownZone.toString()});
    QCOMPARE(m_root->state().zonesController().zone(ownZone)->shape, Model::ZoneShape::Image);

    // A new zone with a forbidden change in one post: the addition stays and joins the
    // stored whitelist; the reply is the refusal alone.
    const QVariantMap mixed = call("POST", "zones",
                                   QVariantList{zoneEntity(makeZone({}, ownPart, "Annas room")),
                                                zoneEntity(makeZone(otherZone, otherPart, "Mine"))});
    QCOMPARE(errorCode(mixed), denied);
    QUuid added;
    // The refusal does not report the added uid, so the zone is found by its name. The name must
    // be unlike that of any other zone in this run.
    for (const Model::Zone &zone : m_root->state().zonesController().zones()) {
        if (zone.name == "Annas room")
            added = zone.uid;
    }
    QVERIFY(!added.isNull());
    const std::optional<QSet<QUuid>> stored
            = m_root->auth().users().getUserInfo("anna").zonesWhitelist;
    // An empty optional would mean that Anna has no whitelist at all, so its presence is checked
    // before its contents. The old entries have to be kept while the new one joins them.
    QVERIFY(stored && stored->contains(added) && stored->contains(ownZone));
    // The open session judges by the stored whitelist at once.
    QCOMPARE(errorCode(call("DELETE", "zones/" + uidText(added))), QString());
    QVERIFY(!m_root->state().zonesController().zone(added));
    // The two refusal texts of indicators differ in one letter.
    const QUuid otherLabel = addRecord(
            "indicators", entity("indicator", "", {{"part_uid", uidText(otherPart)}, {"label", "T"}}));
    QVERIFY(!otherLabel.isNull());
    // The removal is asked for twice, once by link and once with a list of entities. Both must be
    // refused, and afterwards the journal has to hold both texts.
    QCOMPARE(errorCode(call("DELETE", "indicators/" + uidText(otherLabel))), denied);
    QCOMPARE(errorCode(call("DELETE", "indicators",
                            QVariantList{entity("indicator", uidText(otherLabel), {})})),
             denied);
    // Read once after the last refusal. The entries come from different steps of this test, so
    // they are looked up by text and not by position.
    const QStringList journal = journalTexts();
    QVERIFY(journal.contains("anna: В удалении инликаторов отказано, недостаточно привилегий"));
    QVERIFY(journal.contains("anna: В удалении индикаторов отказано, недостаточно привилегий"));
    QVERIFY(journal.contains("anna: В изменении зон отказано, недостаточно привилегий"));
    QVERIFY(journal.contains("anna: В удалении зон отказано, недостаточно привилегий"));
    QVERIFY(journal.contains("anna: В изменении состояния кнопок отказано, недостаточно привилегий"));
}

// An administrator narrows a logged-in user's whitelist; the user's next additions join
// the stored list without bringing back what was revoked, two connections' additions at
// once keep each other's, and the session follows every change without a new login.
void TestPlanResources::whitelistChangesReachOpenSessions()
{
    const QUuid keptZone = addRecord("zones", zoneEntity(makeZone({}, m_part, "Kept")).toMap());
    const QUuid revokedZone
            = addRecord("zones", zoneEntity(makeZone({}, m_part, "Revoked")).toMap());
    QVERIFY(!keptZone.isNull() && !revokedZone.isNull());
    // Builds the whole user record with the given whitelist and no password. The later posts use
    // it as it is to change a stored user, and only the creation below adds a password to it.
    const auto cleo = [&](const QVariantList &whitelist) {
        return entity("user", "cleo",
                      {{"login", "cleo"},
                       {"group", "admin"},
                       {"zones_whitelist", whitelist},
                       {"access_list", QVariant()}});
    };
    QVariantMap created = cleo({uidText(m_part), uidText(keptZone), uidText(revokedZone)});
    // The nested map is a copy, so the password has to be inserted into it and the map put back.
    // Editing the value returned by value() would leave `created` as it was.
    QVariantMap attributes = created.value("attributes").toMap();
    attributes.insert("password", QString::fromLatin1(QByteArray("pass").toBase64()));
    created.insert("attributes", attributes);
    QCOMPARE(errorCode(adminCall("POST", "users", QVariantList{created})), QString());
    // Two sessions of one user are needed: a change of the whitelist must reach both, and their
    // additions compete for the same stored list.
    Dealer first(m_context, m_port);
    Dealer second(m_context, m_port);
    login(first, "cleo", "pass");
    login(second, "cleo", "pass");

    // Revoked while both connections are logged in: the sessions lose it at once.
    QCOMPARE(errorCode(adminCall("POST", "users",
                                 QVariantList{cleo({uidText(m_part), uidText(keptZone)})})),
             QString());
    // With the uid of a stored zone this request renames it, and with a null uid it adds a zone of
    // that name. The test uses it for both.
    const auto rename = [](const QUuid &zone, const QUuid &part, const QString &name) {
        return request("POST", "zones", QVariantList{zoneEntity(makeZone(zone, part, name))});
    };
    QCOMPARE(errorCode(first.call(rename(revokedZone, m_part, "Taken")).value_or(QVariantMap())),
             QString("access_denied_error"));
    // The zone was renameable until the admin's post a moment ago. The old name shows that the
    // open session was already judged by the narrowed list.
    QCOMPARE(m_root->state().zonesController().zone(revokedZone)->name, "Revoked");

    // Two additions in flight at once, one per connection.
    first.sendJson(rename({}, m_part, "First"), "first");
    second.sendJson(rename({}, m_part, "Second"), "second");
    const std::optional<Dealer::JsonReply> firstReply = first.receiveJson();
    const std::optional<Dealer::JsonReply> secondReply = second.receiveJson();
    QVERIFY(firstReply && secondReply);
    const QStringList firstAdded = reportedIds(firstReply->document, "added");
    const QStringList secondAdded = reportedIds(secondReply->document, "added");
    QCOMPARE(firstAdded.size(), 1);
    QCOMPARE(secondAdded.size(), 1);

    const std::optional<QSet<QUuid>> stored
            = m_root->auth().users().getUserInfo("cleo").zonesWhitelist;
    QVERIFY(stored);
    // The sets must be equal, not merely overlap. Writing back a list remembered from login would
    // bring revokedZone in again, and two sessions writing over each other would lose one
    // addition. Exactly four uids are due: the part, the kept zone and the two added ones.
    QCOMPARE(*stored, (QSet<QUuid>{m_part, keptZone, QUuid::fromString(firstAdded.first()),
                                   QUuid::fromString(secondAdded.first())}));
    // Each connection may change what the other one added.
    QCOMPARE(errorCode(first.call(rename(QUuid::fromString(secondAdded.first()), m_part, "2nd"))
                               .value_or(QVariantMap())),
             QString());
    QCOMPARE(errorCode(second.call(rename(QUuid::fromString(firstAdded.first()), m_part, "1st"))
                               .value_or(QVariantMap())),
             QString());

    // Without a whitelist (null: one left out is refused) every zone is the user's again, on
    // both connections.
    QCOMPARE(errorCode(adminCall("POST", "users",
                                 QVariantList{entity("user", "cleo",
                                                     {{"login", "cleo"},
                                                      {"group", "admin"},
                                                      {"zones_whitelist", QVariant()},
                                                      {"access_list", QVariant()}})})),
             QString());
    // This is the zone whose renaming was refused earlier. It was not put on any list since, so
    // success shows that a null whitelist lifts the limit for sessions already open.
    QCOMPARE(errorCode(second.call(rename(revokedZone, m_part, "Returned")).value_or(QVariantMap())),
             QString());
    QCOMPARE(m_root->state().zonesController().zone(revokedZone)->name, "Returned");
}

void TestPlanResources::zoneImageRoundTrip()
{
    // Large enough that the transfer has to carry a sizeable binary body whole, and the pattern
    // makes missing or shifted bytes show in the comparison at the end.
    const QByteArray picture = pictureBytes(150000);
    // toHex() writes small letters. The same text goes into the zone's shape parameters and later
    // into the link, because a zone picture is fetched by its digest and not by the zone's uid.
    const QByteArray hash = QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex();
    Model::Zone zone = makeZone(m_zone, m_part, "Lobby with picture");
    zone.shape = Model::ZoneShape::Image;
    zone.shapeParams.insert("hash", QString::fromLatin1(hash));
    KeyValueMessage upload("zone_image");
    upload.add("zone", QJsonDocument::fromVariant(zoneEntity(zone)).toJson(QJsonDocument::Compact));
    upload.add("image", picture);
    upload.add("format", "PNG"); // a type in capitals names the same type
    // The upload sends the entire zone beside the picture, so the new name travels with it. The
    // reply reports the zone as changed, and the state must show the name.
    m_admin->send(0x01, "zone-image", upload.toByteArray());
    const std::optional<Dealer::JsonReply> reply = m_admin->receiveJson();
    QVERIFY(reply);
    QCOMPARE(reportedIds(reply->document, "changed"), QStringList{m_zone.toString()});
    QCOMPARE(m_root->state().zonesController().zone(m_zone)->name, "Lobby with picture");

    // Upper-case hexadecimal names the same digest.
    for (const QByteArray &id : {hash, hash.toUpper()}) {
        m_admin->sendJson(request("GET", "zone_image/" + QString::fromLatin1(id)), "get");
        const std::optional<QList<QByteArray>> frames = m_admin->receive();
        // A reply has three frames here, while a published update has four. The size is checked
        // before the frames are indexed.
        QVERIFY(frames && frames->size() == 3);
        // The request's own label "get" comes back after two leading bytes. The length of 5 is
        // needed because the first byte is null.
        QCOMPARE(frames->at(1), QByteArray("\x00\x01" "get", 5));
        const KeyValueMessage download = KeyValueMessage::fromByteArray(frames->at(2));
        // The entries are checked for presence first, since the comparisons below follow what
        // find() returns.
        QVERIFY(download.find("topic") && download.find("image") && download.find("format"));
        QCOMPARE(download.find("topic")->second, "zone_image");
        QCOMPARE(download.find("image")->second, picture);
        // The upload said "PNG" and the download must say "png", so the type is put into small
        // letters on the way in.
        QCOMPARE(download.find("format")->second, "png");
    }
}

void TestPlanResources::zoneImageFailures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QString missing = "Не удалось добавить изображение для зоны - возможно оно пустое или "
                            "отсутствует зона";
    // Names a uid that is not stored, in a message that is otherwise complete. The picture upload
    // may change a zone but must not create one under a uid the client made up.
    KeyValueMessage unknownZone("zone_image");
    unknownZone.add("zone", QJsonDocument::fromVariant(zoneEntity(makeZone(QUuid::createUuid(), {}, "x")))
                                    .toJson());
    unknownZone.add("image", "bytes");
    unknownZone.add("format", "png");
    QTest::addRow("unknown zone") << unknownZone.toByteArray() << missing;
    // Has no picture at all and a zone that is not JSON. The expected message is the same as for
    // the unknown zone, as one text covers both causes.
    KeyValueMessage noImage("zone_image");
    noImage.add("zone", "not json");
    QTest::addRow("no picture, no zone") << noImage.toByteArray() << missing;
    KeyValueMessage tooLarge("zone_image");
    // The zone entry is a valid rename to "Huge". If the server applied the zone before it
    // measured the picture, the name would give it away in zoneImageFailures().
    tooLarge.add("zone", QJsonDocument::fromVariant(zoneEntity(makeZone(m_zone, m_part, "Huge")))
                                 .toJson());
    // One byte past the limit, so the row tests the boundary itself. A change of maxImageBytes
    // moves the row along with it.
    tooLarge.add("image", QByteArray(RecordResource::maxImageBytes + 1, 'x'));
    tooLarge.add("format", "png");
    QTest::addRow("picture too large")
            << tooLarge.toByteArray()
            << "Не удалось добавить изображение для зоны - оно слишком велико";
}

void TestPlanResources::zoneImageFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    m_admin->send(0x01, "zone-image", body);
    // The oversized picture is 64 MiB: moving it takes a while in a sanitized build.
    const std::optional<Dealer::JsonReply> reply = m_admin->receiveJson(120000);
    QVERIFY(reply);
    QCOMPARE(errorCode(reply->document), "zone_image_error");
    QCOMPARE(errorTitle(reply->document), message);
    QVERIFY(m_root->state().zonesController().zone(m_zone)->name != "Huge");
}

void TestPlanResources::imageItemRoundTrip()
{
    // Larger than what 16 bits can count (65535), so a length cut to two bytes would be noticed.
    const QByteArray picture = pictureBytes(70000);
    // A type in capitals names the same type, stored in small letters.
    m_admin->send(0x01, "upload", imageItemUpload(m_part, picture, "Png"));
    const std::optional<Dealer::JsonReply> reply = m_admin->receiveJson();
    QVERIFY(reply);
    const QStringList added = reportedIds(reply->document, "added");
    QCOMPARE(added.size(), 1);
    // The type sits deep in the reply, under relationships, added, data. The value() steps give
    // empty results when a level is missing, so a wrong shape fails the comparison and does not
    // crash.
    QCOMPARE(dataEntity(reply->document)
                     .value("relationships").toMap().value("added").toMap()
                     .value("data").toList().value(0).toMap().value("type").toString(),
             "image_items");
    const QUuid uid = QUuid::fromString(added.first());
    const std::optional<Model::ImageItem> stored = m_root->state().imageItemsController().imageItem(uid);
    QVERIFY(stored);
    // The upload carries its numbers as text, and "12.5" must keep its fraction. The width of "0"
    // is the helper's default and has to be accepted as it is.
    QCOMPARE(stored->x, 12.5);
    QCOMPARE(stored->width, 0.0);
    QCOMPARE(stored->partUid, m_part);

    m_admin->sendJson(request("GET", "image_items/" + uidText(uid)), "get");
    const std::optional<QList<QByteArray>> frames = m_admin->receive();
    QVERIFY(frames && frames->size() == 3);
    QCOMPARE(frames->at(1), QByteArray("\x00\x01" "get", 5));
    const KeyValueMessage download = KeyValueMessage::fromByteArray(frames->at(2));
    QVERIFY(download.find("image") && download.find("format"));
    // The topic must be the first pair of the message, so it is read by position here and not with
    // find().
    QCOMPARE(download.pairs.at(0).second, "image_items");
    QCOMPARE(download.find("image")->second, picture);
    QCOMPARE(download.find("format")->second, "png");

    // The list carries no pictures; removal reports the uid.
    const QVariantMap list = adminCall("GET", "image_items");
    QVERIFY(!list.value("data").toList().isEmpty());
    // The removal both checks the report and takes the item away again, along with its picture.
    QCOMPARE(reportedIds(adminCall("DELETE", "image_items/" + uidText(uid)), "deleted"),
             QStringList{uid.toString()});
}

void TestPlanResources::imageItemUploadsRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    // A fixed uid that no part in this run has. It is well formed and sent as raw bytes, so the
    // row fails on the lookup and not on the reading of the uid.
    const QUuid part = QUuid::fromString(QStringLiteral("{7d0a1c52-0000-4000-8000-000000000001}"));
    // The type becomes the picture file's suffix.
    QTest::addRow("type is a path")
            << imageItemUpload(m_part, pictureBytes(10), "../../x") << "image_item_creation_failed";
    // Nine letters, all of them harmless in a file name, so the length alone is what this row has
    // refused.
    QTest::addRow("type too long")
            << imageItemUpload(m_part, pictureBytes(10), "abcdefghi") << "image_item_creation_failed";
    QTest::addRow("picture too large")
            << imageItemUpload(m_part, QByteArray(RecordResource::maxImageBytes + 1, 'x'), "png")
            << "image_item_creation_failed";
    // The uid is valid but written as 36 characters instead of 16 bytes. The lambda is called on
    // the spot because the table needs the finished message as a QByteArray.
    QTest::addRow("part uid as text")
            << [] {
                   KeyValueMessage upload("image_items");
                   upload.add("image", "abc");
                   upload.add("format", "png");
                   upload.add("part_uid", QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
                   return upload.toByteArray();
               }()
            << "shop_part_not_found";
    QTest::addRow("unknown part") << imageItemUpload(part, pictureBytes(10), "png")
                                  << "shop_part_not_found";
    // A text that is no number is none the client chose: it read as 0 before.
    QTest::addRow("width no number")
            << imageItemUpload(m_part, pictureBytes(10), "png", "not a number") << "invalid_number";
    QTest::addRow("width not finite")
            << imageItemUpload(m_part, pictureBytes(10), "png", "inf") << "invalid_number";
    QTest::addRow("width below 0")
            << imageItemUpload(m_part, pictureBytes(10), "png", "-1") << "invalid_number";
}

void TestPlanResources::imageItemUploadsRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    // The number of stored items is compared after the refusal, so an item that was stored and
    // then answered with an error would still fail the row.
    const std::size_t before = m_root->state().imageItemsController().imageItems().size();
    m_admin->send(0x01, "upload", body);
    // One body is a 64 MiB picture: moving it takes a while in a sanitized build.
    const std::optional<Dealer::JsonReply> reply = m_admin->receiveJson(120000);
    QVERIFY(reply);
    QCOMPARE(errorCode(reply->document), code);
    QCOMPARE(m_root->state().imageItemsController().imageItems().size(), before);
}

// A picture the disk cannot take is refused, never answered as added with an empty file.
void TestPlanResources::imageItemUploadOnAFullDiskRefused()
{
    // The small file system is mounted over the folder where the server keeps its pictures. Files
    // already there are hidden while it is mounted, and for that reason the listing below may
    // expect nothing but the filler.
    const QString pictures = m_root->state().imageItemsController().folder().absolutePath();
    SmallFileSystem disk(pictures);
    // Mounting needs rights that an ordinary user may lack. The test is then skipped, as the full
    // disk cannot be brought about in another way here.
    if (!disk.isMounted())
        QSKIP("no right to mount a small file system here");
    QVERIFY(disk.fill());
    const std::size_t before = m_root->state().imageItemsController().imageItems().size();
    // One buffer's worth: the size a buffered write reports as written and then loses.
    const QByteArray picture = pictureBytes(6144);
    // The warning is expected, and Qt Test also fails the test when it does not appear. It must be
    // announced before the upload that causes it.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Could not write the picture")));
    m_admin->send(0x01, "upload", imageItemUpload(m_part, picture, "png"));
    std::optional<Dealer::JsonReply> reply = m_admin->receiveJson();
    QVERIFY(reply);
    QCOMPARE(errorCode(reply->document), QStringLiteral("image_item_creation_failed"));
    QCOMPARE(m_root->state().imageItemsController().imageItems().size(), before);
    // The failed attempt may not leave an empty or partial picture file behind, so the filler has
    // to be the only file.
    QCOMPARE(QDir(pictures).entryList(QDir::Files), QStringList{QStringLiteral("filler")});

    // With room again the same upload is added, whole.
    QVERIFY(disk.free());
    // The very same upload as before, so the free space is the only difference. This shows that
    // the refusal left nothing behind that blocks a second attempt.
    m_admin->send(0x01, "upload", imageItemUpload(m_part, picture, "png"));
    reply = m_admin->receiveJson();
    QVERIFY(reply);
    const QStringList added = reportedIds(reply->document, "added");
    QCOMPARE(added.size(), 1);
    const QUuid uid = QUuid::fromString(added.first());
    const std::optional<Model::ImageItem> stored
            = m_root->state().imageItemsController().imageItem(uid);
    QVERIFY(stored && stored->image);
    // Compares the stored bytes with those sent, since a matching record alone would not show that
    // the whole picture was kept.
    QCOMPARE(stored->image->data, picture);
    // Its file goes with the small disk.
    QCOMPARE(reportedIds(adminCall("DELETE", "image_items/" + uidText(uid)), "deleted"),
             QStringList{uid.toString()});
}

void TestPlanResources::buttonPressRunsBlueprints()
{
    // The operator is put into the user store directly. The group is "user", which may press
    // buttons but not change them, as the last check of this test relies on.
    QVERIFY(m_root->auth().users().insertUser("operator", "secret", "user"));
    // The blueprint must be known to the recording engine before a button can refer to it. Its
    // contents do not matter, only the uid that comes back in the recorded call.
    const QUuid blueprint = m_actions->addBlueprint(Model::ActionBlueprint());
    Model::Button button;
    button.partUid = m_part;
    button.name = "Lights";
    button.blueprints.push_back(Model::ActionBlueprintInstance(blueprint, {}, {m_zone}));
    const QUuid uid = addRecord("buttons", asJson(JsonAPI::Button::toVariant(button)).toMap());
    QVERIFY(!uid.isNull());
    // Drops what was recorded up to now, so that the calls counted below stem from the press.
    m_actions->takeCalls();

    Dealer dealer(m_context, m_port);
    login(dealer, "operator", "secret");
    const QVariantMap reply = dealer.call(request("POST", "button_states",
                                                  QVariantList{buttonStateEntity(uid, 1)}))
                                      .value_or(QVariantMap());
    QCOMPARE(reportedIds(reply, "changed"), QStringList{uid.toString()});
    std::vector<RecordingActionsService::Call> calls;
    // The engine may be called after the reply has gone out, so the check is repeated until a call
    // shows up. takeCalls() hands the calls over and empties the record, and the macro may
    // evaluate its condition again after it has held, so the calls are gathered in a vector
    // outside and not judged from the last batch.
    QTRY_VERIFY([&] {
        for (RecordingActionsService::Call &call : m_actions->takeCalls())
            calls.push_back(call);
        return !calls.empty();
    }());
    // One press must start the button's one blueprint once, as a single shot, with the zone stored
    // in the button's blueprint instance.
    QCOMPARE(calls.size(), std::size_t(1));
    QCOMPARE(calls[0].kind, RecordingActionsService::Call::Singleshot);
    QCOMPARE(calls[0].uid, blueprint);
    QCOMPARE(calls[0].zones, QSet<QUuid>{m_zone});
    QVERIFY(journalTexts().contains("operator: Изменение состояния кнопок"));

    // Entities without a uid are no states: nothing is journalled or applied.
    const qsizetype entries = journalTexts().size();
    const QVariantMap empty = dealer.call(request("POST", "button_states",
                                                  QVariantList{entity("button_state", "x", {{"state", 1}})}))
                                      .value_or(QVariantMap());
    QCOMPARE(errorCode(empty), QString());
    QCOMPARE(journalTexts().size(), entries);
    // Operators may not change the buttons themselves.
    QCOMPARE(errorCode(dealer.call(request("DELETE", "buttons/" + uidText(uid))).value_or(QVariantMap())),
             "access_denied_error");
}

void TestPlanResources::unknownRecordsAnswerNotFound_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addRow("zone") << "zones" << "zone_not_found" << "Zone not found";
    QTest::addRow("button") << "buttons" << "button_not_found" << "Button not found";
    // A button state is looked up by its button, so its code and title are those of a button and
    // not of a kind of its own.
    QTest::addRow("button state") << "button_states" << "button_not_found" << "Button not found";
    QTest::addRow("shop part") << "shop_parts" << "shop_part_not_found" << "Object not found";
    QTest::addRow("indicator") << "indicators" << "indicator_not_found" << "Indicator not found";
    QTest::addRow("schedule day") << "schedule_days" << "schedule_day_not_found"
                                  << "Schedule not found";
    QTest::addRow("image item") << "image_items" << "image_item_not_found" << "Image not found";
    QTest::addRow("zone image") << "zone_image" << "zone_image_not_found" << "Zone image not found";
}

void TestPlanResources::unknownRecordsAnswerNotFound()
{
    QFETCH(QString, resource);
    QFETCH(QString, code);
    QFETCH(QString, title);
    // A well-formed uid that is not stored and a text that is no uid must get the same answer. A
    // client need not tell a malformed id from a missing record.
    for (const QString &id : {uidText(QUuid::createUuid()), QStringLiteral("not-a-uid")}) {
        const QVariantMap reply = adminCall("GET", resource + "/" + id);
        QCOMPARE(errorCode(reply), code);
        QCOMPARE(errorTitle(reply), title);
        QVERIFY(reply.value("data").isNull());
    }
}

void TestPlanResources::perRecordErrorsInTheReport()
{
    const QString unknown = uidText(QUuid::createUuid());
    QVariantMap unknownDay = scheduleDayEntity("Lost", {});
    // A valid uid in the id asks for a change, and there is no such day to change. The other day
    // of the post has no known uid and is added, so the reply carries an added id and an error
    // together.
    unknownDay.insert("id", unknown);
    const QVariantMap days = adminCall("POST", "schedule_days",
                                       QVariantList{scheduleDayEntity("Weekend", {}), unknownDay});
    QCOMPARE(reportedIds(days, "added").size(), 1);
    // The code differs from the one a read of an unknown day gets, which is
    // "schedule_day_not_found". The same holds for indicators below: "label_not_found" here,
    // "indicator_not_found" on reading.
    QCOMPARE(errorCode(days), "day_not_found");

    Model::Indicator lost;
    lost.uid = QUuid::fromString(unknown);
    lost.partUid = m_part;
    lost.label = "x";
    const QVariantMap labels
            = adminCall("POST", "indicators", QVariantList{asJson(JsonAPI::Indicator::toVariant(lost))});
    QCOMPARE(errorCode(labels), "label_not_found");

    // Ids that are no uid name nothing; the removal is journalled all the same.
    const QVariantMap none = adminCall("DELETE", "indicators",
                                       QVariantList{entity("indicator", "no-uid", {})});
    QCOMPARE(errorCode(none), QString());
    QVERIFY(reportedIds(none, "deleted").isEmpty());
    // Taken as the last entry of the admin, so no other admin request may come between the removal
    // and this line.
    QCOMPARE(journalTexts().filter(QRegularExpression("^admin: ")).last(),
             "admin: Удаление индикаторов");
}

// Text such as "inf" converts to a number that no store keeps and no JSON answer can carry
// (it came back as null), and a size below 0 is no plan item's size (0 is that of an old
// one): the record is refused alone, whether added or changed, and the stored one stays as
// it was. A size of 0, or a rectangle's corner left of or above the origin, is taken.
void TestPlanResources::unusableNumbersRefused_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("adding");
    // Every case is sent as a change and as a new record; image items come into being by
    // upload alone, which the uploads test covers.
    const auto row = [](const QByteArray &name, const QString &resource, const QString &key,
                        const QVariant &value, bool accepted) {
        QTest::addRow("%s, changed", name.constData())
                << resource << key << value << accepted << false;
        if (resource != "image_items")
            QTest::addRow("%s, added", name.constData())
                    << resource << key << value << accepted << true;
    };
    row("zone position", "zones", "x", QVariant("inf"), false);
    row("zone size", "zones", "height", QVariant("nan"), false);
    // One bad number inside a list is enough. The other three values of the rectangle are usable,
    // so the row shows that each element is looked at and not only plain attributes.
    row("zone label geometry", "zones", "text_label_geometry", QVariantList{"inf", 0, 10, 10},
        false);
    row("zone fault marker", "zones", "faults_pos", QVariantList{0, "-inf"}, false);
    row("button size", "buttons", "width", QVariant("inf"), false);
    row("button position", "buttons", "y", QVariant("nan"), false);
    row("indicator opacity", "indicators", "opacity", QVariant("nan"), false);
    row("indicator position", "indicators", "x", QVariant("-inf"), false);
    row("image item crop", "image_items", "crop_width", QVariant("inf"), false);
    row("image item opacity", "image_items", "opacity", QVariant("nan"), false);

    // Each size of each kind at its bound and past it, by 1 or by a thousandth in turn.
    const std::pair<QString, QString> sizes[] = {
            {"zones", "width"},       {"zones", "height"},       {"buttons", "width"},
            {"buttons", "height"},    {"indicators", "width"},   {"indicators", "height"},
            {"image_items", "width"}, {"image_items", "height"}, {"image_items", "crop_width"},
            {"image_items", "crop_height"}};
    // The step past the bound alternates by index: zones width is tried with -1, zones height with
    // -0.001, buttons width with -1 again. The small step would slip through a check that first
    // cuts the number to an integer.
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const auto &[resource, key] = sizes[i];
        const double past = i % 2 == 0 ? -1 : -0.001;
        const QByteArray name = (resource + " " + key).toLatin1();
        // Zero is the smallest size that is taken. Together with the row below it fixes the bound
        // from both sides for each size.
        row(name + " 0", resource, key, 0, true);
        row(name + " " + QByteArray::number(past), resource, key, past, false);
    }
    // A rectangle's size likewise; its corner lies anywhere.
    for (const QString key : {"text_label_geometry", "text_info_geometry"}) {
        // The lists read as x, y, width and height. Only the last two have a lower bound, so {5,
        // 6, 0, 10} is taken, {5, 6, -1, 10} is refused and {-5, -6, 10, 10} is taken.
        const QByteArray name = key.toLatin1();
        row(name + " width 0", "zones", key, QVariantList{5, 6, 0, 10}, true);
        row(name + " width -1", "zones", key, QVariantList{5, 6, -1, 10}, false);
        row(name + " height 0", "zones", key, QVariantList{5, 6, 10, 0}, true);
        row(name + " height -0.001", "zones", key, QVariantList{5, 6, 10, -0.001}, false);
        row(name + " corner below 0", "zones", key, QVariantList{-5, -6, 10, 10}, true);
    }
}

void TestPlanResources::unusableNumbersRefused()
{
    QFETCH(QString, resource);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(bool, adding);
    // The record as the server answers it; image items answer their picture to get-one, so
    // their numbers are read from the list.
    const auto stored = [this, &resource](const QUuid &uid) {
        if (resource != "image_items")
            return dataEntity(adminCall("GET", resource + "/" + uidText(uid)));
        for (const QVariant &listed : adminCall("GET", resource).value("data").toList()) {
            if (QUuid::fromString(listed.toMap().value("id").toString()) == uid)
                return listed.toMap();
        }
        // A record that is not listed gives an empty map. The check after the first read catches
        // this, so that two empty results are not later taken for an unchanged record.
        return QVariantMap();
    };
    const auto count = [this, &resource] {
        return adminCall("GET", resource).value("data").toList().size();
    };
    // A sound record is made for each row, so no row depends on what another one left in the
    // store.
    QUuid uid;
    if (resource == "zones") {
        uid = addRecord(resource, zoneEntity(makeZone({}, m_part, "Numbers")).toMap());
    } else if (resource == "buttons") {
        Model::Button button;
        button.partUid = m_part;
        uid = addRecord(resource, asJson(JsonAPI::Button::toVariant(button)).toMap());
    } else if (resource == "indicators") {
        uid = addRecord(resource, entity("indicator", "", {{"part_uid", uidText(m_part)},
                                                           {"label", "Numbers"}}));
    } else {
        // Image items come into being by upload alone.
        m_admin->send(0x01, "upload", imageItemUpload(m_part, pictureBytes(10), "png"));
        const std::optional<Dealer::JsonReply> reply = m_admin->receiveJson();
        QVERIFY(reply);
        uid = QUuid::fromString(reportedIds(reply->document, "added").value(0));
    }
    QVERIFY(!uid.isNull());
    // The record as the server lists it is the starting point of what is sent. The single
    // attribute under test is then the only difference from what is stored.
    const QVariantMap before = stored(uid);
    QVERIFY(!before.isEmpty());

    QVariantMap changed = before;
    QVariantMap attributes = changed.value("attributes").toMap();
    // insert() replaces the attribute in the copy, and the map is then put back into the entity.
    // `before` stays untouched for the comparisons.
    attributes.insert(key, value);
    changed.insert("attributes", attributes);
    // The record's attributes as the server keeps them: the one sent as sent (numbers read
    // as numbers, JSON's 0 and 0.0 alike), the others as they were.
    const auto keptAsSent = [&](const QVariantMap &record) {
        const QVariantMap kept = record.value("attributes").toMap();
        QVariantMap others = kept;
        others.remove(key);
        QVariantMap expected = before.value("attributes").toMap();
        expected.remove(key);
        QCOMPARE(others, expected);
        const QVariantList keptNumbers = kept.value(key).toList();
        const QVariantList sentNumbers = value.toList();
        // A single number gives an empty list, so this tells plain attributes from rectangles. The
        // rows that reach this point hold a number or a list of four numbers.
        if (sentNumbers.isEmpty()) {
            QCOMPARE(kept.value(key).toDouble(), value.toDouble());
            return;
        }
        QCOMPARE(keptNumbers.size(), sentNumbers.size());
        for (qsizetype i = 0; i < sentNumbers.size(); ++i)
            QCOMPARE(keptNumbers[i].toDouble(), sentNumbers[i].toDouble());
    };

    if (!adding) {
        const QVariantMap change = adminCall("POST", resource, QVariantList{changed});
        if (accepted) {
            QCOMPARE(errorCode(change), QString());
            QCOMPARE(reportedIds(change, "changed"), QStringList{uid.toString()});
            keptAsSent(stored(uid));
            return;
        }
        QCOMPARE(errorCode(change), "invalid_number");
        // The title has to name the attribute, as the code alone does not tell a client which of a
        // record's numbers was refused.
        QVERIFY2(errorTitle(change).contains(key), qPrintable(errorTitle(change)));
        QVERIFY(reportedIds(change, "changed").isEmpty());
        // Compares the whole record, so a refusal that had already applied some other attribute
        // would be found.
        QCOMPARE(stored(uid), before);
        return;
    }

    // Beside a sound record, only the unusable one is refused.
    const qsizetype records = count();
    // An emptied id turns the edited record into an addition. The unedited `before` goes behind it
    // in the same post and must be reported as changed in both outcomes, although its contents are
    // the same as those stored.
    QVariantMap fresh = changed;
    fresh.insert("id", "");
    const QVariantMap addition = adminCall("POST", resource, QVariantList{fresh, before});
    QCOMPARE(reportedIds(addition, "changed"), QStringList{uid.toString()});
    QCOMPARE(stored(uid), before);
    if (accepted) {
        QCOMPARE(errorCode(addition), QString());
        const QStringList added = reportedIds(addition, "added");
        QCOMPARE(added.size(), 1);
        QCOMPARE(count(), records + 1);
        // The new record is compared with the original's attributes apart from the one under test,
        // as it was copied from that record.
        keptAsSent(stored(QUuid::fromString(added.first())));
        return;
    }
    QCOMPARE(errorCode(addition), "invalid_number");
    QVERIFY2(errorTitle(addition).contains(key), qPrintable(errorTitle(addition)));
    QVERIFY(reportedIds(addition, "added").isEmpty());
    // The count shows that nothing was stored for the refused record, which has no uid that could
    // be looked up.
    QCOMPARE(count(), records);
}

// A record stored with a size below 0 before such sizes were refused is still served as it
// was; a change that keeps the old size is refused naming it and loses nothing, and one that
// brings the size to 0 (as the client shows it) is taken.
void TestPlanResources::oldNegativeSizesStillServed_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("zone") << "zones";
    QTest::newRow("button") << "buttons";
    QTest::newRow("indicator") << "indicators";
}

void TestPlanResources::oldNegativeSizesStillServed()
{
    QFETCH(QString, resource);
    // The records are put in through the controllers, because the request port would refuse such
    // sizes. The test can thus bring about a state that a client can no longer create.
    BackendState &state = m_root->state();
    QUuid uid;
    if (resource == "zones") {
        Model::Zone zone = makeZone({}, m_part, "Old");
        zone.width = -5;
        zone.height = -0.5;
        uid = state.zonesController().addZone(zone);
    } else if (resource == "buttons") {
        Model::Button button;
        button.partUid = m_part;
        button.width = -5;
        button.height = -0.5;
        uid = state.buttonsController().addButtons(button);
    } else {
        Model::Indicator indicator;
        indicator.partUid = m_part;
        indicator.label = "Old";
        indicator.width = -5;
        indicator.height = -0.5;
        uid = state.indicatorsController().addIndicators(indicator);
    }
    QVERIFY(!uid.isNull());
    // The entity is kept exactly as served, negative sizes included. It is both the base of the
    // changes below and the state that a refusal must leave.
    const QVariantMap before = dataEntity(adminCall("GET", resource + "/" + uidText(uid)));
    QVariantMap attributes = before.value("attributes").toMap();
    QCOMPARE(attributes.value("width").toDouble(), -5.0);
    QCOMPARE(attributes.value("height").toDouble(), -0.5);

    QVariantMap renamed = before;
    // An indicator has no name, its text is the label. The other two kinds are renamed by "name".
    attributes.insert(resource == "indicators" ? "label" : "name", "Renamed");
    renamed.insert("attributes", attributes);
    const QVariantMap refused = adminCall("POST", resource, QVariantList{renamed});
    QCOMPARE(errorCode(refused), "invalid_number");
    // Both sizes are below 0, and both have to be named in one answer, so that the client does not
    // learn of the second only after correcting the first.
    QVERIFY2(errorTitle(refused).contains("width") && errorTitle(refused).contains("height"),
             qPrintable(errorTitle(refused)));
    // The new name came in the same entity as the bad sizes. The full comparison shows that it was
    // not applied on its own.
    QCOMPARE(dataEntity(adminCall("GET", resource + "/" + uidText(uid))), before);

    // `attributes` still holds the new name from above, so this post brings the rename and the
    // corrected sizes together, and the last check expects the name.
    attributes.insert("width", 0);
    attributes.insert("height", 0);
    renamed.insert("attributes", attributes);
    const QVariantMap taken = adminCall("POST", resource, QVariantList{renamed});
    QCOMPARE(errorCode(taken), QString());
    QCOMPARE(reportedIds(taken, "changed"), QStringList{uid.toString()});
    const QVariantMap after
            = dataEntity(adminCall("GET", resource + "/" + uidText(uid))).value("attributes").toMap();
    QCOMPARE(after.value("width").toDouble(), 0.0);
    QCOMPARE(after.value("height").toDouble(), 0.0);
    QCOMPARE(after.value(resource == "indicators" ? "label" : "name").toString(), "Renamed");
}

void TestPlanResources::unusableNumbersInUploadsRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("key");
    // Builds an upload in which the four numbers are "10" except the one named by `key`. The
    // refusal can then only concern that one, and the title must name it.
    const auto imageItem = [this](const QByteArray &key, const QByteArray &value) {
        KeyValueMessage upload("image_items");
        upload.add("image", pictureBytes(10));
        upload.add("format", "png");
        upload.add("part_uid", m_part.toRfc4122());
        for (const QByteArray number : {"x", "y", "width", "height"})
            upload.add(number, number == key ? value : QByteArray("10"));
        return upload.toByteArray();
    };
    QTest::addRow("image item infinite") << imageItem("x", "inf") << "x";
    QTest::addRow("image item not a number") << imageItem("height", "nan") << "height";
    QTest::addRow("image item below all") << imageItem("width", "-inf") << "width";
    QTest::addRow("image item width below 0") << imageItem("width", "-1") << "width";
    QTest::addRow("image item height just below 0") << imageItem("height", "-0.001") << "height";

    // The entity carries the uid of the shared zone, so accepting it would rename and resize
    // m_zone. unusableNumbersInUploadsRefused() compares exactly these fields.
    QVariantMap zone = zoneEntity(makeZone(m_zone, m_part, "Unusable picture")).toMap();
    QVariantMap attributes = zone.value("attributes").toMap();
    // JSON has no way to write infinity as a number, so it is sent as the text "inf", which
    // converts to one when it is read as a number.
    attributes.insert("width", "inf");
    zone.insert("attributes", attributes);
    KeyValueMessage zoneImage("zone_image");
    zoneImage.add("zone", QJsonDocument::fromVariant(zone).toJson(QJsonDocument::Compact));
    zoneImage.add("image", pictureBytes(10));
    zoneImage.add("format", "png");
    QTest::addRow("zone with its picture") << zoneImage.toByteArray() << "width";

    // A size below 0 travels with the picture as well.
    attributes.insert("width", 10);
    attributes.insert("height", -1);
    zone.insert("attributes", attributes);
    KeyValueMessage negativeZoneImage("zone_image");
    negativeZoneImage.add("zone", QJsonDocument::fromVariant(zone).toJson(QJsonDocument::Compact));
    negativeZoneImage.add("image", pictureBytes(10));
    negativeZoneImage.add("format", "png");
    QTest::addRow("zone with its picture, height below 0")
            << negativeZoneImage.toByteArray() << "height";
}

void TestPlanResources::unusableNumbersInUploadsRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, key);
    const std::size_t images = m_root->state().imageItemsController().imageItems().size();
    // A copy taken before the upload, not a reference, so that it still holds the old values if
    // the server replaces the zone.
    const Model::Zone zone = *m_root->state().zonesController().zone(m_zone);
    // Image items and zones with a picture are both sent this way. The topic inside the body tells
    // the server which of the two it is.
    m_admin->send(0x01, "upload", body);
    const std::optional<Dealer::JsonReply> reply = m_admin->receiveJson();
    QVERIFY(reply);
    QCOMPARE(errorCode(reply->document), "invalid_number");
    QVERIFY2(errorTitle(reply->document).contains(key), qPrintable(errorTitle(reply->document)));
    // Both kinds of row check both stores, so neither an image item nor a change of the zone can
    // slip in unseen.
    QCOMPARE(m_root->state().imageItemsController().imageItems().size(), images);
    const Model::Zone stored = *m_root->state().zonesController().zone(m_zone);
    QCOMPARE(stored.name, zone.name);
    QCOMPARE(stored.width, zone.width);
    QCOMPARE(stored.height, zone.height);
}

// Days of the week count from 0 for Monday, so {0, 4} is Monday and Friday. The uid is left at its
// default, which makes the entity an addition, and it can be posted several times to get separate
// days.
QVariantMap TestPlanResources::workingDay(const QString &name)
{
    Model::ScheduleDay day;
    day.name = name;
    day.daysOfWeek = {0, 4};
    day.zones = {m_zone};
    for (const QTime &time : {QTime(8, 0), QTime(17, 30)}) {
        Model::ScheduleDayPoint point;
        point.time = time;
        // Each point gets a blueprint of its own, registered with the recording engine first, so
        // the day refers to actions that exist. Calling this function therefore adds two
        // blueprints to the engine each time.
        point.actions.push_back(Model::ActionBlueprintInstance(
                m_actions->addBlueprint(Model::ActionBlueprint()), {}, {m_zone}));
        day.points.push_back(point);
    }
    return asJson(JsonAPI::ScheduleDay::toVariant(day)).toMap();
}

// Keyed by uid so that two snapshots can be compared with == whatever order the server lists the
// days in. If no reply comes, the map is empty.
QMap<QUuid, QVariantMap> TestPlanResources::scheduleDays()
{
    QMap<QUuid, QVariantMap> days;
    for (const QVariant &listed : adminCall("GET", "schedule_days").value("data").toList())
        days.insert(QUuid::fromString(listed.toMap().value("id").toString()), listed.toMap());
    return days;
}

bool TestPlanResources::storeWorkingDay(bool change, StoredDay &day)
{
    day.uid = addRecord("schedule_days", workingDay("Working day"));
    if (day.uid.isNull()) {
        // QVERIFY cannot be used in a function that returns a value. qFail() marks the test as
        // failed but does not leave the function, so the return has to follow, and callers stop by
        // wrapping the call in QVERIFY.
        QTest::qFail("the working day was not stored", __FILE__, __LINE__);
        return false;
    }
    day.before = scheduleDays();
    if (!day.before.contains(day.uid)) {
        QTest::qFail("the server does not list the working day it added", __FILE__, __LINE__);
        return false;
    }
    // The entity is taken from the server's list and not from workingDay(), so a change sends back
    // the exact form the server gives out, with the uid in it.
    day.entity = day.before.value(day.uid);
    if (!change)
        day.entity.insert("id", "");
    day.attributes = day.entity.value("attributes").toMap();
    return true;
}

QVariantMap TestPlanResources::postBesideASoundDay(const StoredDay &day)
{
    QVariantMap entity = day.entity;
    entity.insert("attributes", day.attributes);
    // The edited day goes first. The sound day behind it shows that a refusal does not end the
    // handling of the post, and the order also decides which id comes first in the report when
    // both are added.
    return adminCall("POST", "schedule_days", QVariantList{entity, workingDay("Sound day")});
}

// Returns text instead of checking by itself, so that the caller can fail on its own line and show
// what happened.
QString TestPlanResources::soundDayAloneTaken(const QVariantMap &reply,
                                              const QMap<QUuid, QVariantMap> &before)
{
    const QString answer
            = QString::fromUtf8(QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact));
    // The number of errors matters as well: one refused day gives one error, even when several of
    // its points are at fault.
    if (errorCode(reply) != "invalid_value" || reply.value("errors").toList().size() != 1)
        return "not refused by one \"invalid_value\": " + answer;
    if (!reportedIds(reply, "changed").isEmpty())
        return "a day was changed: " + answer;
    const QStringList added = reportedIds(reply, "added");
    if (added.size() != 1)
        return QString("%1 days added, where the sound day alone was due: %2")
                .arg(added.size())
                .arg(answer);
    QMap<QUuid, QVariantMap> after = scheduleDays();
    // Takes the sound day out of the new snapshot, so that what remains must equal the old one.
    // remove() returns the number of entries removed, and anything but 1 means that the reported
    // day is not listed.
    if (after.remove(QUuid::fromString(added.first())) != 1)
        return "the server does not list the sound day it added: " + answer;
    // This finds a refused day that was stored nevertheless and a stored day that was altered, as
    // the entities are compared whole.
    if (after != before) {
        const auto listed = [](const QMap<QUuid, QVariantMap> &days) {
            QVariantList list;
            for (const QVariantMap &day : days)
                list.append(day);
            return QString::fromUtf8(
                    QJsonDocument::fromVariant(list).toJson(QJsonDocument::Compact));
        };
        return "the stored days changed from " + listed(before) + " to " + listed(after);
    }
    return {};
}

void TestPlanResources::scheduleValuesThatCannotRunRefused_data()
{
    QTest::addColumn<bool>("change");
    // "points/<i>/time" or "week_days/<i>" of the working day.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("value");

    QList<std::pair<QString, QVariant>> values;
    // No time: a single-digit hour, an hour past the day, nothing; ISO 8601 alone would read
    // the last three as midnight, noon and half a minute past.
    for (const QString &time : {"8:00", "25:00", "", "24:00", "12", "12:30.5", "08:00:00,250"})
        values.append({QString("time \"%1\"").arg(time), time});
    // The number could be taken for 08:00 by a lenient reader. A time has to be a text.
    values.append({"time as a number", 800});
    // An invalid value stands for a missing entry: the test removes "time" from the point and does
    // not send a null.
    values.append({"no time", QVariant()});
    // Nine time values and six week days, each at two positions and both as addition and change,
    // make 36 + 24 = 60 rows. The second position is there because a check of the first element
    // only would pass half of them.
    for (const bool change : {false, true}) {
        for (const int point : {0, 1}) {
            for (const auto &[name, value] : std::as_const(values)) {
                QTest::addRow("%s, %s, %s point", change ? "change" : "add", qPrintable(name),
                              point == 0 ? "first" : "later")
                        << change << QString("points/%1/time").arg(point) << value;
            }
        }
        // Outside the week, a Sunday by ISO numbering, a part of a day, and texts, which the
        // reader would take for Monday.
        for (const int day : {0, 1}) {
            const QList<std::pair<const char *, QVariant>> days{
                    {"7", 7}, {"-1", -1}, {"2.5", 2.5}, {"text \"3\"", "3"},
                    {"text \"Monday\"", "Monday"}, {"true", true}};
            for (const auto &[name, value] : days) {
                QTest::addRow("%s, week day %s, %s day", change ? "change" : "add", name,
                              day == 0 ? "first" : "later")
                        << change << QString("week_days/%1").arg(day) << value;
            }
        }
    }
}

// A day whose point has no time would be stored with none and never run, and one whose week
// day is none of the week would never apply, with nothing to say why: refused by name, the
// stored day as it was, and a sound day beside it still taken.
void TestPlanResources::scheduleValuesThatCannotRunRefused()
{
    QFETCH(bool, change);
    QFETCH(QString, path);
    QFETCH(QVariant, value);

    StoredDay stored;
    QVERIFY(storeWorkingDay(change, stored));
    // "points/1/time" splits into three steps, the list, the index in it and the key in that
    // point. "week_days/0" splits into two, and the element itself is replaced.
    const QStringList steps = path.split('/');
    QVariantList list = stored.attributes.value(steps[0]).toList();
    const int index = steps[1].toInt();
    // Keeps a row whose path does not fit the working day from indexing past the end of the list.
    QVERIFY(index < list.size());
    if (steps.size() == 3) {
        QVariantMap point = list[index].toMap();
        if (value.isValid())
            point.insert("time", value);
        else
            point.remove("time");
        list[index] = point;
    } else {
        list[index] = value;
    }
    // `list` is a copy, so the edit only counts once it is put back into the attributes that
    // postBesideASoundDay() sends.
    stored.attributes.insert(steps[0], list);

    // Beside it, a sound day that is added.
    const QVariantMap reply = postBesideASoundDay(stored);
    // The answer must name the faulty place by the same path that the row used, with the index as
    // it was in the sent list.
    QVERIFY2(errorTitle(reply).contains(path), qPrintable(errorTitle(reply)));
    const QString taken = soundDayAloneTaken(reply, stored.before);
    QVERIFY2(taken.isEmpty(), qPrintable(taken));
}

void TestPlanResources::scheduleTimesInEveryStoredForm_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("read");
    // `read` is what the server must answer for `sent`. Seconds that were left out come back as
    // 00, while milliseconds appear only where there are some.
    QTest::addRow("hours, minutes and seconds") << "07:45:30" << "07:45:30";
    QTest::addRow("with milliseconds") << "07:45:30.250" << "07:45:30.250";
    // What older clients stored, and the server's time node still reads.
    QTest::addRow("hours and minutes") << "07:45" << "07:45:00";
    QTest::addRow("first of the day") << "00:00:00" << "00:00:00";
    QTest::addRow("last of the day") << "23:59:59.999" << "23:59:59.999";
}

// The forms the client stores, and hours with minutes, are taken and kept to the millisecond.
void TestPlanResources::scheduleTimesInEveryStoredForm()
{
    QFETCH(QString, sent);
    QFETCH(QString, read);
    QVariantMap day = workingDay("Early day");
    QVariantMap attributes = day.value("attributes").toMap();
    QVariantList points = attributes.value("points").toList();
    QVariantMap point = points[1].toMap();
    // Replaces 17:30, the later of the two times. With 07:45 the points are no longer in time
    // order in the entity, while the point at 08:00 stays as it was.
    point.insert("time", sent);
    points[1] = point;
    attributes.insert("points", points);
    // The week's last day too.
    attributes.insert("week_days", QVariantList{6, 0});
    day.insert("attributes", attributes);

    const QUuid uid = addRecord("schedule_days", day);
    QVERIFY(!uid.isNull());
    const QVariantMap stored = scheduleDays().value(uid).value("attributes").toMap();
    QStringList times;
    for (const QVariant &storedPoint : stored.value("points").toList())
        times.append(storedPoint.toMap().value("time").toString());
    // Looks for the time anywhere among the points, since the new time may come before or after
    // the other point and the test does not fix the order of the answer.
    QVERIFY2(times.contains(read), qPrintable(times.join(", ")));
    QCOMPARE(stored.value("week_days").toList(), QVariantList({0, 6}));
}

void TestPlanResources::schedulePointsAtOneTimeRefused_data()
{
    QTest::addColumn<bool>("change");
    // The points' times in the entity's order.
    QTest::addColumn<QStringList>("times");
    // The paths the answer names; none when the day is taken.
    QTest::addColumn<QStringList>("refused");

    for (const bool change : {false, true}) {
        const char *how = change ? "change" : "add";
        // The two texts differ but mean the same moment, so a comparison of the texts would miss
        // them. The earlier entry counts as the first holder of the time, and the later one, index
        // 1, is named.
        QTest::addRow("%s, one time in two forms", how)
                << change << QStringList{"08:00", "08:00:00"} << QStringList{"points/1/time"};
        QTest::addRow("%s, one time among several", how)
                << change << QStringList{"06:00", "08:00", "12:00", "08:00:00", "18:00"}
                << QStringList{"points/3/time"};
        // The first point has a later one's time, out of time order: the later is named.
        QTest::addRow("%s, the first point's time again last", how)
                << change << QStringList{"12:00", "08:00", "12:00:00.000"}
                << QStringList{"points/2/time"};
        // The point at index 0 holds the time, so indexes 2 and 3 are both named, in one error.
        // The point at 07:00 between them is not.
        QTest::addRow("%s, three points at one time", how)
                << change << QStringList{"08:00:00.000", "07:00", "08:00", "08:00:00"}
                << QStringList{"points/2/time", "points/3/time"};
        // The nearest two times that still count as different. An empty list of paths tells the
        // test that the day must be taken.
        QTest::addRow("%s, one millisecond apart", how)
                << change << QStringList{"08:00:00", "08:00:00.001"} << QStringList{};
    }
}

// A point stops the instances of the point before it, so of two at one time only one would
// run, and a day answered "added" would not do what was sent: refused by name, on add and on
// change, nothing stored or changed, and a sound day beside it still taken.
void TestPlanResources::schedulePointsAtOneTimeRefused()
{
    QFETCH(bool, change);
    QFETCH(QStringList, times);
    QFETCH(QStringList, refused);

    StoredDay stored;
    QVERIFY(storeWorkingDay(change, stored));
    // The new points are copies of the first stored one with another time. They share its actions,
    // so the time is the only thing that can make a point unacceptable.
    const QVariantMap pattern = stored.attributes.value("points").toList().value(0).toMap();
    QVariantList points;
    for (const QString &time : std::as_const(times)) {
        QVariantMap point = pattern;
        point.insert("time", time);
        points.append(point);
    }
    stored.attributes.insert("points", points);

    const QVariantMap reply = postBesideASoundDay(stored);
    if (refused.isEmpty()) {
        const QStringList added = reportedIds(reply, "added");
        QVERIFY2(reply.value("errors").toList().isEmpty(), qPrintable(errorTitle(reply)));
        // As a change, the day is reported as changed and only the sound day as added, 1 and 1. As
        // an addition, both are new, 2 and 0.
        QCOMPARE(added.size(), change ? 1 : 2);
        QCOMPARE(reportedIds(reply, "changed").size(), change ? 1 : 0);
        // For an addition the first reported id is that of the day under test, since it was sent
        // before the sound day.
        const QUuid uid = change ? stored.uid : QUuid::fromString(added.first());
        const QVariantMap attributes = scheduleDays().value(uid).value("attributes").toMap();
        // An answer without errors could still have dropped a point, so the stored number is
        // compared with the number sent.
        QCOMPARE(attributes.value("points").toList().size(), times.size());
        return;
    }
    const QString title = errorTitle(reply);
    // The brackets are part of the comparison: "[points/2/time, points/3/time]" matches only when
    // exactly these paths are named in this order, so an extra path would fail the row too.
    QVERIFY2(title.contains("[" + refused.join(", ") + "]"), qPrintable(title));
    const QString taken = soundDayAloneTaken(reply, stored.before);
    QVERIFY2(taken.isEmpty(), qPrintable(taken));
}

// The class is declared with Q_OBJECT in a source file and not in a header, so the output of moc
// has to be included after it, below. Without it, the test's slots could not be found.
TARVIK_TEST_MAIN(TestPlanResources)
#include "tst_planresources.moc"
#include "moc_recordingactionsservice.cpp"
