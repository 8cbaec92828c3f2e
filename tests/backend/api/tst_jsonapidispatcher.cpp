// The dispatcher against a real server root: sessions, the resource table's groups, slots
// and minimum versions, the compatibility map, login and ping.
#include "api/server/jsonapidispatcher.h"
#include "state/authcontroller.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"

#include "apitestsupport.h"
#include "manualclock.h"
#include "tarviktest.h"

#include <QTemporaryDir>

using namespace ApiTest;

namespace {

// initTestCase creates only the "operator" account, so this has to be the password of the
// administrator that a root on an empty folder starts with.
const QString adminPassword = QStringLiteral("rpjda");

// Bytes that are not JSON give an empty map and no failure here; the comparison in the calling
// test then shows it.
QVariantMap replyDocument(const JsonAPIDispatcher::Reply &reply)
{
    return QJsonDocument::fromJson(reply.bytes).toVariant().toMap();
}

// The outcome a test compares: the error code, or the type of the data entity.
QString outcome(const JsonAPIDispatcher::Reply &reply)
{
    // The error code wins over the data. A reply holding both, such as the login of an outdated
    // client, comes out as its error, and one with neither comes out as a bare "data:".
    const QVariantMap document = replyDocument(reply);
    const QString code = errorCode(document);
    return code.isEmpty() ? "data:" + dataEntity(document).value("type").toString() : code;
}

} // namespace

// All tests share one server root and one dispatcher, and the identity passed to call() stands for
// a connection with its own session. initTestCase opens "admin" (English) and "user" (Russian),
// which the table, locale, ping and quick-path tests rely on. Tests that log in differently take
// an identity of their own, so as not to disturb those two, and "stranger" must never log in.
class TestJsonApiDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tableIsComplete();
    void tableMatchesTheGoldenTable();
    void requestsMeetTheTable_data();
    void requestsMeetTheTable();
    void withoutSessionOnlyAuth_data();
    void withoutSessionOnlyAuth();
    void refusalsInSessionLocale();
    void sessionVersionKept();
    void loginReply();
    void failedLoginKeepsSession();
    void compatibility_data();
    void compatibility();
    void oldClientWarnedAtLogin();
    void pingReadsTheClock();
    void quickPathAnswersAsTheFullPath();

private:
    // Turns the arguments round, so that a test reads as who asks and then what is asked.
    JsonAPIDispatcher::Reply call(const QByteArray &identity, const QVariantMap &document)
    {
        return m_dispatcher->handleRequest(document, identity);
    }

    // The members are destroyed from the last to the first: the dispatcher goes before the clock
    // and the root it was built on, and the folder goes last, after the root that keeps its files
    // there.
    QTemporaryDir m_folder;
    std::unique_ptr<BackendManager> m_root;
    // pingReadsTheClock compares this moment as literal text, so another start time needs another
    // expected text there.
    ManualClock m_clock{QDateTime(QDate(2024, 3, 31), QTime(1, 59, 30))};
    std::unique_ptr<JsonAPIDispatcher> m_dispatcher;
};

void TestJsonApiDispatcher::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The variable is read when a dispatcher is built. Left over from the environment, it could
    // make old clients pass and fail oldClientWarnedAtLogin.
    qunsetenv("TARVIK_IGNORE_COMPAT");
    m_root = std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, m_folder.path(), 0);
    // An account of the group "user", the counterpart to the administrator in every check of a
    // slot's groups.
    QVERIFY(m_root->auth().users().insertUser("operator", "secret", "user"));
    m_dispatcher = std::make_unique<JsonAPIDispatcher>(m_root->state(), m_root->statistics(),
                                                       m_root->journal(), m_root->auth(), m_clock);
    // The two locales differ on purpose: refusalsInSessionLocale expects English titles for
    // "admin" and Russian ones for "user".
    QCOMPARE(outcome(call("admin", loginRequest("admin", adminPassword, "en_GB"))), "data:auth");
    QCOMPARE(outcome(call("user", loginRequest("operator", "secret", "ru_RU"))), "data:auth");
}

// Checks totals and the form of each entry, while the golden table checks the values. A resource
// or slot added to the dispatcher changes the numbers here and the rows there.
void TestJsonApiDispatcher::tableIsComplete()
{
    const auto &resources = m_dispatcher->resources();
    QCOMPARE(resources.size(), 41);
    int methods = 0;
    for (const JsonAPIDispatcher::Resource &resource : resources) {
        for (const JsonAPIDispatcher::Slot *slot :
             {&resource.getOne, &resource.postOne, &resource.deleteOne, &resource.getAll,
              &resource.post, &resource.deleteAll}) {
            // A slot without a handler is a method the resource does not have; its groups and
            // version are not looked at.
            if (!slot->handler)
                continue;
            ++methods;
            // The lists are compared with their order, so {"user", "admin"} would fail although it
            // allows the same accounts.
            QVERIFY(slot->groups == QStringList{"admin"}
                    || slot->groups == (QStringList{"admin", "user"}));
            QVERIFY(!slot->minimumVersion.isNull());
        }
    }
    // The sum of the golden table's filled cells: "zones" gives five, "ping" four, "auth" one, and
    // so on.
    QCOMPARE(methods, 110);
}

// Every resource with its six slots, each the groups allowed and the lowest client version,
// or "-" where the resource has no such slot: one changed entry of the table fails.
void TestJsonApiDispatcher::tableMatchesTheGoldenTable()
{
    // get-one | get-all | post-one | post | delete-one | delete-all; "all" is admin, user.
    static const char *const golden[] = {
            "auth             | -          | -          | -          | all 4.2.0    | -            | -",
            "zones            | all 4.2.0  | all 4.2.0  | -          | admin 4.2.0  | admin 4.2.0  | admin 4.2.0",
            "schedule_days    | all 4.2.0  | all 4.2.0  | -          | admin 4.2.0  | admin 4.2.0  | admin 4.2.0",
            "buttons          | all 4.2.0  | all 4.2.0  | -          | admin 4.2.0  | admin 4.2.0  | admin 4.2.0",
            "shop_parts       | all 4.2.0  | all 4.2.0  | -          | admin 4.2.0  | admin 4.2.0  | admin 4.2.0",
            "devices          | all 4.3.0  | all 4.3.0  | -          | admin 4.3.0  | admin 4.3.0  | admin 4.3.0",
            "button_states    | all 4.2.0  | all 4.2.0  | -          | all 4.2.0    | -            | -",
            "oneshot_blueprint | -         | -          | -          | all 4.2.0    | -            | -",
            "device_function_call | -      | -          | -          | admin 4.10.0 | -            | -",
            "router_device_function_call | - | -        | -          | admin 4.10.0 | -            | -",
            "device_types     | -          | all 4.3.0  | -          | -            | -            | -",
            "device_states    | all 4.2.0  | all 4.2.0  | -          | -            | -            | -",
            "settings         | all 4.4.0  | all 4.4.0  | -          | admin 4.5.3  | -            | -",
            "device_modes     | all 4.2.0  | all 4.2.0  | -          | -            | -            | -",
            "users            | all 4.2.0  | all 4.2.0  | -          | admin 4.2.0  | admin 4.2.0  | admin 4.2.0",
            "ping             | all 4.2.0  | all 4.2.0  | all 4.2.0  | all 4.2.0    | -            | -",
            "statistics       | all 4.2.0  | all 4.2.0  | -          | -            | -            | -",
            "faults           | -          | all 4.10.0 | -          | -            | -            | -",
            "system_log       | all 4.2.0  | all 4.2.0  | -          | -            | -            | -",
            "statistics_info  | all 4.2.0  | all 4.2.0  | -          | -            | -            | -",
            "system_time      | all 4.2.0  | all 4.2.0  | -          | admin 4.2.0  | -            | -",
            "image_items      | all 4.2.0  | all 4.2.0  | -          | admin 4.2.0  | admin 4.2.0  | admin 4.2.0",
            "indicators       | all 4.2.0  | all 4.2.0  | -          | admin 4.2.0  | admin 4.2.0  | admin 4.2.0",
            "blueprints       | all 4.2.0  | all 4.2.0  | -          | admin 4.3.0  | admin 4.2.0  | admin 4.2.0",
            "action_nodes     | -          | all 4.2.0  | -          | -            | -            | -",
            "system_backup    | -          | admin 4.2.0 | -         | -            | -            | -",
            "system_backup_restore | -     | admin 5.8.0 | -         | admin 4.2.0  | -            | -",
            "system_factory_reset | -      | -          | -          | admin 4.2.0  | -            | -",
            "radio_status     | -          | admin 4.2.0 | -         | -            | -            | -",
            "available_com_ports | -       | admin 4.2.0 | -         | -            | -            | -",
            "view_3d_items    | -          | all 5.1.0  | -          | admin 5.1.0  | admin 4.5.0  | admin 4.5.0",
            "view_3d_bundle_archive | -    | -          | -          | admin 5.1.0  | -            | -",
            "view_3d_model    | all 5.1.0  | -          | -          | -            | -            | -",
            "view_3d_texture  | all 5.1.0  | -          | -          | -            | -            | -",
            "power_on_statistics | all 4.5.0 | all 4.5.0 | -         | admin 4.5.0  | -            | -",
            "modbus_mapping   | -          | admin 4.0.0 | -         | admin 4.7.0  | -            | -",
            "view_3d_camera_points | all 4.7.0 | all 4.7.0 | -       | admin 4.7.0  | admin 4.7.0  | admin 4.7.0",
            "router_devices   | all 5.0.0  | all 5.0.0  | -          | admin 5.0.0  | admin 5.0.0  | admin 5.0.0",
            "active_action_properties | all 5.4.0 | all 5.4.0 | -    | all 5.4.0    | -            | -",
            "zone_image       | all 5.5.0  | -          | -          | admin 5.5.0  | -            | -",
            "bacnet_mapping   | -          | admin 5.6.0 | -         | admin 5.6.0  | -            | -",
    };
    // Writes a slot the way the golden rows do. Groups admin and user with version 4.2.0 give "all
    // 4.2.0", admin alone gives "admin 4.2.0", and no handler gives "-".
    const auto describe = [](const JsonAPIDispatcher::Slot &slot) {
        if (!slot.handler)
            return QStringLiteral("-");
        const QString groups = slot.groups == QStringList{"admin", "user"} ? "all"
                                                                            : slot.groups.join(',');
        // The version is written with the segments it has, so an entry of 4.2 would not match a
        // golden 4.2.0. The difference matters, as 4.2 counts as the older of the two.
        return groups + ' ' + slot.minimumVersion.toString();
    };
    const auto &resources = m_dispatcher->resources();
    QStringList expectedNames;
    for (const char *line : golden) {
        // The bars alone separate the cells and the padding is stripped below, so the columns of
        // the table may be lined up freely.
        QStringList cells = QString::fromLatin1(line).split('|');
        for (QString &cell : cells)
            cell = cell.simplified();
        // One name and six slots. A bar missing from a row is caught here, before it could shift
        // the cells and show up as wrong rights.
        QCOMPARE(cells.size(), 7);
        // Takes the name off the row, which leaves exactly the six slots to be joined and compared
        // further down.
        const QString name = cells.takeFirst();
        expectedNames.append(name);
        // Asked before the lookup, because a missing name would read as a resource with six empty
        // slots and hide the real cause.
        QVERIFY2(resources.contains(name), qPrintable(name));
        const JsonAPIDispatcher::Resource &resource = resources[name];
        // Follows the golden columns, with both reads first, then both posts, then both deletions.
        // The slots in tableIsComplete come in another order, which does not matter there.
        const QStringList actual{describe(resource.getOne),  describe(resource.getAll),
                                 describe(resource.postOne), describe(resource.post),
                                 describe(resource.deleteOne), describe(resource.deleteAll)};
        // The name is put on both sides only so that a failure tells which resource differs.
        QCOMPARE(actual.join(" | ") + " (" + name + ")", cells.join(" | ") + " (" + name + ")");
    }
    // The loop has shown that each golden name is in the table; this shows the reverse, that the
    // table has nothing more. Both lists are sorted because only the set of names counts.
    QStringList actualNames = resources.keys();
    actualNames.sort();
    expectedNames.sort();
    QCOMPARE(actualNames, expectedNames);
}

// The identity gives the account's group and each row sends its own version, which counts instead
// of the session's. A row that gets past the table ends in "data:" or in an error of the handler's
// own, such as "faults_no_query".
void TestJsonApiDispatcher::requestsMeetTheTable_data()
{
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");

    // The resource exists but has only a post slot. A method without a slot is answered like a
    // missing right.
    QTest::addRow("post-only resource read") << QByteArray("admin") << "GET"
                                             << "system_factory_reset" << "5.8.0"
                                             << "access_denied_error";
    // The restore's state is read from the version that has it on.
    QTest::addRow("restore state read") << QByteArray("admin") << "GET"
                                        << "system_backup_restore" << "5.8.0"
                                        << "data:system_backup_restore";
    QTest::addRow("restore state read by an older client")
            << QByteArray("admin") << "GET" << "system_backup_restore" << "5.6.0"
            << "client_version_too_old_error";
    // "auth" refuses reading with an error of its own, not with the one that other resources give
    // for a method they lack.
    QTest::addRow("auth read") << QByteArray("admin") << "GET" << "auth" << "5.8.0"
                               << "unsupported_method_error";
    // A read without an id wants the get-all slot, and the get-one slot does not stand in for it.
    QTest::addRow("get-one only, no id") << QByteArray("admin") << "GET" << "view_3d_model"
                                         << "5.8.0" << "access_denied_error";
    // "not found" comes from the handler, which shows that the request passed the table and only
    // the id was unknown.
    QTest::addRow("get-one only, id") << QByteArray("admin") << "GET" << "view_3d_model/abc"
                                      << "5.8.0" << "view_3d_model_not_found";
    // "faults" has no get-one slot, so a read with an id is served by get-all, whose handler then
    // misses the query.
    QTest::addRow("id falls back to get-all") << QByteArray("user") << "GET" << "faults/1"
                                              << "5.8.0" << "faults_no_query";
    QTest::addRow("delete settings, admin") << QByteArray("admin") << "DELETE" << "settings/1"
                                            << "5.8.0" << "access_denied_error";
    QTest::addRow("delete settings, user") << QByteArray("user") << "DELETE" << "settings/1"
                                           << "5.8.0" << "access_denied_error";
    // The get-all slot of "faults" takes over a read with an id, as the row above shows, but it
    // does not take over a deletion.
    QTest::addRow("delete has no fallback") << QByteArray("admin") << "DELETE" << "faults/1"
                                            << "5.8.0" << "access_denied_error";
    // "ping" is the one resource of the golden table with a post-one slot, so the link with an id
    // has a slot of its own here.
    QTest::addRow("post-one of ping") << QByteArray("user") << "POST" << "ping/7" << "5.8.0"
                                      << "data:ping";
    // "zones" has no post-one slot: the id in the link does not stop the request from reaching the
    // plain post slot.
    QTest::addRow("post with id to zones") << QByteArray("admin") << "POST" << "zones/7"
                                           << "5.8.0" << "data:response";
    QTest::addRow("user changes zones") << QByteArray("user") << "POST" << "zones" << "5.8.0"
                                        << "access_denied_error";
    QTest::addRow("user presses buttons") << QByteArray("user") << "POST" << "button_states"
                                          << "5.8.0" << "data:response";
    QTest::addRow("user reads backup") << QByteArray("user") << "GET" << "system_backup"
                                       << "5.8.0" << "access_denied_error";
    // Together with the next row this pins the lowest version to 4.10.0. The segments are compared
    // as numbers: as text, "4.9.0" would count as the newer one.
    QTest::addRow("faults at 4.9.0") << QByteArray("admin") << "GET" << "faults" << "4.9.0"
                                     << "client_version_too_old_error";
    QTest::addRow("faults at 4.10.0") << QByteArray("admin") << "GET" << "faults" << "4.10.0"
                                      << "faults_no_query";
    // The version belongs to the slot and not to the resource: at 4.6.0 the mapping can be read,
    // which needs 4.0.0, but not changed, which needs 4.7.0.
    QTest::addRow("modbus read at 4.6.0") << QByteArray("admin") << "GET" << "modbus_mapping"
                                          << "4.6.0" << "data:modbus_mapping";
    QTest::addRow("modbus change at 4.6.0") << QByteArray("admin") << "POST" << "modbus_mapping"
                                            << "4.6.0" << "client_version_too_old_error";
    // Reached: an empty map leaves every attribute out.
    QTest::addRow("modbus change at 4.7.0") << QByteArray("admin") << "POST" << "modbus_mapping"
                                            << "4.7.0" << "invalid_value";
    // Deleting is open from 4.5.0 and reading only from 5.1.0, so the older client reaches the
    // handler here and is turned away in the next row.
    QTest::addRow("3D delete at 4.5.0") << QByteArray("admin") << "DELETE" << "view_3d_items/x"
                                        << "4.5.0" << "view_3d_item_not_found";
    QTest::addRow("3D read at 4.9.0") << QByteArray("admin") << "GET" << "view_3d_items"
                                      << "4.9.0" << "client_version_too_old_error";
    // 4.2 has fewer segments than the required 4.2.0 and QVersionNumber orders it before that, so
    // it is refused.
    QTest::addRow("prefix version is older") << QByteArray("admin") << "GET" << "zones" << "4.2"
                                             << "client_version_too_old_error";
    // A method the dispatcher does not know is handled as a read.
    QTest::addRow("other method reads all") << QByteArray("user") << "PATCH" << "ping" << "5.8.0"
                                            << "data:ping";
    // Both the group and the version are wrong here, and the answer names the group.
    QTest::addRow("group before version") << QByteArray("user") << "POST" << "zones" << "4.0.0"
                                          << "access_denied_error";
    // Neither the group nor the version 1.0 would pass, but a link outside the table is reported
    // first.
    QTest::addRow("unknown before group") << QByteArray("user") << "DELETE" << "nope" << "1.0"
                                          << "unknown_command";
}

void TestJsonApiDispatcher::requestsMeetTheTable()
{
    QFETCH(QByteArray, identity);
    QFETCH(QString, method);
    QFETCH(QString, link);
    QFETCH(QString, version);
    QFETCH(QString, expected);
    // The body is an empty map in every row, so handlers that need attributes answer with an error
    // of their own, which still proves that they were reached.
    QCOMPARE(outcome(call(identity, request(method, link, {}, version))), expected);
}

void TestJsonApiDispatcher::withoutSessionOnlyAuth_data()
{
    QTest::addColumn<QVariantMap>("document");
    QTest::addColumn<QString>("expected");
    QTest::addRow("record") << request("GET", "zones") << "auth_needed";
    // The session is checked before the resource is looked up: a stranger gets the same answer for
    // "nope" as for "zones", while a logged-in account gets "unknown_command".
    QTest::addRow("unknown resource") << request("GET", "nope") << "auth_needed";
    QTest::addRow("ping") << request("GET", "ping") << "auth_needed";
    QTest::addRow("auth read") << request("GET", "auth") << "unsupported_method_error";
    // Without a session there is no earlier version to fall back on, so a login that names none
    // counts as too old.
    QTest::addRow("auth without version")
            << request("POST", "auth", {}, QString()) << "client_version_too_old_error";
    QTest::addRow("login without entity") << request("POST", "auth") << "auth_error";
}

void TestJsonApiDispatcher::withoutSessionOnlyAuth()
{
    QFETCH(QVariantMap, document);
    QFETCH(QString, expected);
    // No test logs in under this identity, so the rows hold whatever order the tests run in.
    const JsonAPIDispatcher::Reply reply = call("stranger", document);
    QCOMPARE(outcome(reply), expected);
    // No refusal may carry data, whatever its error code.
    QVERIFY(replyDocument(reply).value("data").isNull());
    // There is no session to take a locale from, and the title then comes in Russian.
    if (expected == "auth_needed")
        QCOMPARE(errorTitle(replyDocument(reply)), QStringLiteral("Пользователь не авторизован"));
}

void TestJsonApiDispatcher::refusalsInSessionLocale()
{
    // 4.9.0 is too low for "faults", which needs 4.10.0. The text must name the link, the version
    // sent and the version needed.
    const QVariantMap english = replyDocument(call("admin", request("GET", "faults", {}, "4.9.0")));
    QCOMPARE(errorTitle(english),
             "Can not execute action 'faults', the client program is too old. The client version "
             "is '4.9.0', at least '4.10.0' is needed");
    // The same kind of refusal for the session opened with ru_RU. The detail repeats the unknown
    // link, so the text is filled in after the language is chosen.
    const QVariantMap russian = replyDocument(call("user", request("GET", "nope")));
    QCOMPARE(errorTitle(russian), QStringLiteral("Неизвестная команда"));
    QCOMPARE(russian.value("errors").toList().value(0).toMap().value("detail").toString(),
             QStringLiteral("Сервер не поддерживает команду 'nope', возможно ваш клиент новее "
                            "сервера"));
}

void TestJsonApiDispatcher::sessionVersionKept()
{
    // Logged in as 5.8.0: a request without a version is served as 5.8.0.
    QCOMPARE(outcome(call("admin", request("GET", "faults", {}, QString()))), "faults_no_query");
    // Only the size of the reply is looked at: 4.9.0 is below the compatible versions, so the
    // reply carries a warning and outcome() would give that instead of "data:auth".
    QVERIFY(call("second", loginRequest("admin", adminPassword, "en_GB", "4.9.0")).bytes.size());
    // The version of the login, 4.9.0, stands in for the missing one and is below the 4.10.0 that
    // "faults" needs.
    QCOMPARE(outcome(call("second", request("GET", "faults", {}, QString()))),
             "client_version_too_old_error");
    // A version sent with the request goes before the one kept in the session.
    QCOMPARE(outcome(call("second", request("GET", "faults", {}, "4.10.0"))), "faults_no_query");
}

void TestJsonApiDispatcher::loginReply()
{
    // The identity is raw bytes and not valid UTF-8, so it cannot travel in JSON as text.
    const QVariantMap document
            = replyDocument(call("\x01\xfe" "id", loginRequest("operator", "secret", "en_GB")));
    const QVariantMap entity = dataEntity(document);
    QCOMPARE(entity.value("type").toString(), "auth");
    // The identity in hexadecimal, byte by byte: 01, fe, then 69 for "i" and 64 for "d".
    QCOMPARE(entity.value("id").toString(), "01fe6964");
    const QVariantMap attributes = entity.value("attributes").toMap();
    QCOMPARE(attributes.value("group").toString(), "user");
    QCOMPARE(attributes.value("locale_aware").toBool(), true);
    QCOMPARE(attributes.value("supports_compression").toBool(), true);
    QVERIFY(document.value("errors").toList().isEmpty());
    // The same bytes must find the session again, so the identity is kept as it came and not by
    // way of text.
    QCOMPARE(outcome(call("\x01\xfe" "id", request("GET", "ping"))), "data:ping");
}

void TestJsonApiDispatcher::failedLoginKeepsSession()
{
    QCOMPARE(outcome(call("third", loginRequest("operator", "secret", "en_GB"))), "data:auth");
    // A wrong password on a connection that is already logged in. The refusal must neither end
    // that session nor replace it, which the ping at the end shows.
    const QVariantMap failed
            = replyDocument(call("third", loginRequest("operator", "wrong", "en_GB")));
    QCOMPARE(errorCode(failed), "auth_error");
    QCOMPARE(errorTitle(failed), "Incorrect login/password");
    QVERIFY(failed.value("data").isNull());
    QCOMPARE(outcome(call("third", request("GET", "ping"))), "data:ping");
}

void TestJsonApiDispatcher::compatibility_data()
{
    QTest::addColumn<QByteArray>("ignore");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("compatible");
    // Only "1" switches the check off. "0" and "yes" have to behave as if the variable were not
    // set at all.
    for (const QByteArray &unset : {QByteArray(), QByteArray("0"), QByteArray("yes")}) {
        // A null array stands for "not set", and isNull() tells it from one that merely is empty.
        const char *name = unset.isNull() ? "unset" : unset.constData();
        // 4.9.9 lies just below the lowest compatible version, 4.10.0, when the segments are
        // compared as numbers.
        QTest::addRow("%s, 4.9.9", name) << unset << "4.9.9" << false;
        QTest::addRow("%s, 4.2.0", name) << unset << "4.2.0" << false;
        // Shorter than 4.10.0 and so ordered before it: a version without its last segment is not
        // compatible.
        QTest::addRow("%s, 4.10", name) << unset << "4.10" << false;
        QTest::addRow("%s, 4.10.0", name) << unset << "4.10.0" << true;
        QTest::addRow("%s, 5.8.0", name) << unset << "5.8.0" << true;
        // There is no upper bound: a client newer than the server counts as compatible.
        QTest::addRow("%s, 6.0.0", name) << unset << "6.0.0" << true;
    }
    QTest::addRow("ignored, 4.2.0") << QByteArray("1") << "4.2.0" << true;
    QTest::addRow("ignored, 0.1") << QByteArray("1") << "0.1" << true;
}

// Builds a dispatcher of its own for each row, as the shared one has already taken in the variable
// and would not notice a change.
void TestJsonApiDispatcher::compatibility()
{
    QFETCH(QByteArray, ignore);
    QFETCH(QString, version);
    QFETCH(bool, compatible);
    // A null value removes the variable, while "0" really sets it; the two cases reach the
    // dispatcher in different ways.
    if (ignore.isNull())
        qunsetenv("TARVIK_IGNORE_COMPAT");
    else
        qputenv("TARVIK_IGNORE_COMPAT", ignore);
    const JsonAPIDispatcher dispatcher(m_root->state(), m_root->statistics(), m_root->journal(),
                                       m_root->auth());
    // Cleared before the comparison, because a failing QCOMPARE returns at once and would leave
    // the variable set for later rows and tests. The dispatcher still answers by the value it was
    // built with.
    qunsetenv("TARVIK_IGNORE_COMPAT");
    QCOMPARE(dispatcher.isCompatible(QVersionNumber::fromString(version)), compatible);
}

void TestJsonApiDispatcher::oldClientWarnedAtLogin()
{
    // The first login of a connection has no session yet: the login's own locale applies.
    const QVariantMap document
            = replyDocument(call("old", loginRequest("admin", adminPassword, "ru_RU", "4.9.0")));
    // The login succeeds and warns in the same reply, with the session in the data and the warning
    // in the errors. The two are checked one by one, as outcome() would show only the warning.
    QCOMPARE(dataEntity(document).value("type").toString(), "auth");
    QCOMPARE(errorCode(document), "old_client_error");
    QCOMPARE(errorTitle(document), QStringLiteral("Старая версия программы"));
    // The title is the same for every outdated client; the detail tells this one apart by naming
    // its version and the server's.
    const QString detail = document.value("errors").toList().value(0).toMap().value("detail").toString();
    QVERIFY2(detail.contains("(4.9.0)") && detail.contains("(5.8.0)"), qPrintable(detail));

    // Logged in again on the same connection in English: the login's locale, not the
    // session's Russian.
    const QVariantMap again
            = replyDocument(call("old", loginRequest("admin", adminPassword, "en_GB", "4.9.0")));
    QCOMPARE(errorTitle(again), "Obsolete program version");
    QCOMPARE(again.value("errors").toList().value(0).toMap().value("detail").toString(),
             "Warning! The client version (4.9.0) is older than the server's (5.8.0). To "
             "continue, please update the program");
    // A first login in English.
    const QVariantMap english
            = replyDocument(call("old english", loginRequest("admin", adminPassword, "en_GB", "4.9.0")));
    // A fresh identity, so no earlier session could have supplied the language.
    QCOMPARE(errorTitle(english), "Obsolete program version");
}

// The id of a ping reply is the dispatcher's time. The clock is moved by hand, so the expected
// values are exact and the test does not wait.
void TestJsonApiDispatcher::pingReadsTheClock()
{
    const QString first = dataEntity(replyDocument(call("user", request("GET", "ping"))))
                                  .value("id")
                                  .toString();
    // Moved after the first reply was taken: the dispatcher has to read the clock on each request
    // and not keep the time it was built with.
    m_clock.advance(std::chrono::seconds(1));
    // Sent as POST, so the get and the post slot are both shown to follow the clock.
    const QString second = dataEntity(replyDocument(call("user", request("POST", "ping"))))
                                   .value("id")
                                   .toString();
    QCOMPARE(first, "2024-03-31T01:59:30");
    // 01:59:30 and 01:59:31 are one second apart. Both texts carry no time zone and are parsed
    // alike, so the difference does not depend on the machine's own zone.
    QCOMPARE(QDateTime::fromString(first, Qt::ISODate).secsTo(
                     QDateTime::fromString(second, Qt::ISODate)),
             1);
}

void TestJsonApiDispatcher::quickPathAnswersAsTheFullPath()
{
    // The quick path keeps what it read of the last document: a document read again, from
    // another connection or after another one, is answered as the full path answers it for
    // that connection, and only "ping" is answered there at all.
    const struct
    {
        // The order of the steps is the test: the same document comes from another connection
        // straight after, then again with others in between, so an answer kept for the wrong
        // connection would show.
        QByteArray identity;
        QVariantMap document;
    } steps[] = {
        {"admin", request("GET", "ping")},
        {"stranger", request("GET", "ping")},
        {"user", request("GET", "ping")},
        {"admin", request("GET", "zones")},
        {"admin", request("GET", "ping")},
        {"stranger", request("GET", "zones")},
        {"stranger", request("GET", "ping")},
        {"admin", request("POST", "ping")},
        {"user", request("GET", "ping", {}, "4.9.0")},
        {"user", request("GET", "nope")},
        {"user", request("GET", "ping", {}, "4.9.0")},
    };
    for (const auto &step : steps) {
        const QJsonDocument document = QJsonDocument::fromVariant(step.document);
        // Made anew for each step from its identity, and given to both paths alike, so that a
        // difference can only come from the paths themselves.
        const ApiConnection connection{step.identity, step.identity, {}};
        // An empty optional means that the quick path leaves the request to the full one.
        const std::optional<JsonAPIDispatcher::Reply> quick
                = m_dispatcher->handleQuickJsonRequest(document, connection);
        const QString link = step.document.value("link").toString();
        const QByteArray what = step.identity + ' ' + link.toUtf8();
        // Holds for the stranger and for POST as well: the link alone decides whether the quick
        // path answers, and a stranger's ping is refused there.
        QVERIFY2(quick.has_value() == (link == "ping"), what.constData());
        if (!quick)
            continue;
        // Asked after the quick path, so that path cannot lean on work the full one has just done.
        // The manual clock stands still between the two calls, so the time in both replies is the
        // same.
        const JsonAPIDispatcher::Reply full = m_dispatcher->handleJsonRequest(document, connection);
        // Compares the raw bytes and not the parsed documents, so even the order of the fields has
        // to agree.
        QVERIFY2(quick->bytes == full.bytes, what.constData());
    }
}

TARVIK_TEST_MAIN(TestJsonApiDispatcher)
#include "tst_jsonapidispatcher.moc"
