// Numbers that are not finite against a running server, on the wire as an outside client
// sends them: a blueprint whose node gives NaN or an infinity writes nothing, a typed value
// "nan", "inf" or "-inf" for an exposed property is refused with an error naming the
// property, and in every case the lamp keeps its power and the server keeps answering.
#include "actions/actionscontroller.h"
#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/standardblueprints.h"
#include "state/authcontroller.h"
#include "state/backendstate.h"
#include "storage/usersdatabase.h"

#include "../actions/nodegraph.h"
#include "apiserverthread.h"
#include "apitestsupport.h"
#include "tarviktest.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <limits>
#include <tuple>

using namespace ApiTest;
using namespace Qt::StringLiterals;
using Model::TypedValue;

namespace {

// Gives a uid without braces, the form used here for ids inside links ("device_states/" followed
// by the uid) and for ids and zone uids in request entities.
QString text(const QUuid &uid)
{
    return uid.toString(QUuid::WithoutBraces);
}

// Skeleton of a request record. In these tests the id u"new" asks the server to create the record
// and a known uid asks it to change that one.
QVariantMap entity(const QString &type, const QString &id, const QVariantMap &attributes = {})
{
    return {{u"type"_s, type}, {u"id"_s, id}, {u"attributes"_s, attributes}};
}

// A typed value as a client's JSON carries it; JSON itself has no NaN or infinity, the
// reader takes them as text.
QVariantMap typedValue(const QString &type, const QVariant &value)
{
    return {{u"type"_s, type}, {u"value"_s, value}};
}

// One exposed property's value as a request carries it. The invalid QVariant for node and control
// becomes JSON null, so the property is addressed by its name alone.
QVariantMap propertyValue(const QString &property, const QVariantMap &value)
{
    return {{u"node"_s, QVariant()}, {u"property"_s, property}, {u"value"_s, value},
            {u"control"_s, QVariant()}};
}

// A one-shot run request for one zone. The library writes the frame and the properties are then
// put in as raw maps, so a text such as "nan" goes on the wire exactly as the test wrote it
// instead of passing through the typed model.
QVariantMap oneShot(const QUuid &blueprint, const QUuid &zone, const QVariantList &properties)
{
    QVariantMap instance = JsonAPI::ActionBlueprintInstance::toVariant(
                                   Model::ActionBlueprintInstance(blueprint, {}, {zone}))
                                   .toMap();
    QVariantMap attributes = instance.value(u"attributes"_s).toMap();
    // Replaces the list the converter wrote for the instance, which was built without any property
    // values.
    attributes.insert(u"properties"_s, properties);
    instance.insert(u"attributes"_s, attributes);
    return instance;
}

// The first error's "source" or "detail" text, wherever the document layer put the
// property names.
QString errorText(const QVariantMap &document)
{
    // value(0) on an empty or absent list gives an invalid variant, so a reply without errors ends
    // as "{}". The checks on this text then fail with a readable message rather than reading past
    // the list.
    const QVariantMap error = document.value(u"errors"_s).toList().value(0).toMap();
    return QString::fromUtf8(QJsonDocument::fromVariant(error).toJson(QJsonDocument::Compact));
}

// Constant doubles into one node whose named output feeds the lamp's power.
struct PowerGraph
{
    // The node's type as the graph names it. inputs[i] feeds its port "input" plus i + 1, and
    // output names the port that is linked to the lamp.
    QString node;
    QList<double> inputs;
    QString output;
};

} // namespace
// Lets QTest carry the struct in a data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace that holds the struct.
Q_DECLARE_METATYPE(PowerGraph)

class tst_NonFiniteNumbers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order declared here and calls each _data slot before its test.
    // All of them share one server and one lamp, so each test that moves the lamp must bring its
    // power back to 30 before it returns, as the next one starts from that.
    void initTestCase();
    void cleanupTestCase();

    void nodeResultsThatAreNotFiniteWriteNothing_data();
    void nodeResultsThatAreNotFiniteWriteNothing();
    void oneShotValuesThatAreNotFiniteAreRefused_data();
    void oneShotValuesThatAreNotFiniteAreRefused();
    void activeActionValuesThatAreNotFiniteAreRefused_data();
    void activeActionValuesThatAreNotFiniteAreRefused();
    void blueprintValuesThatAreNotFiniteAreRefused_data();
    void blueprintValuesThatAreNotFiniteAreRefused();
    void recordNumbersThatAreNotFiniteAreRefused_data();
    void recordNumbersThatAreNotFiniteAreRefused();

private:
    QVariantMap call(Dealer &dealer, const QString &method, const QString &link,
                     const QVariant &data = {})
    {
        // No reply becomes a map with the key "missing" instead of an empty optional. That lets
        // callers tell a silent server from one that answered without an error, which an error
        // code alone would not spell out.
        return dealer.call(request(method, link, data)).value_or(QVariantMap{{u"missing"_s, true}});
    }
    // The lamp's power as the server reports it; -1 when the server did not answer.
    int lampPower()
    {
        const QVariantMap reply = call(*m_admin, u"GET"_s, u"device_states/"_s + text(m_lamp));
        if (reply.contains(u"missing"_s))
            return -1;
        // A reply without a power in its state gives -2, so a failed comparison shows whether the
        // server was silent (-1) or answered without the value (-2). Neither can be mistaken for a
        // power the tests set.
        return dataEntity(reply)
                .value(u"attributes"_s)
                .toMap()
                .value(u"state"_s)
                .toMap()
                .value(u"power"_s, -2)
                .toInt();
    }
    // Sets the lamp's power through the standard blueprint, as an operator would.
    bool setPower(int power)
    {
        // True means only that the server answered and accepted the run. The lamp may change a
        // little later, so callers follow this with QTRY_COMPARE on lampPower().
        const QVariantMap report = call(
                *m_user, u"POST"_s, u"oneshot_blueprint"_s,
                oneShot(Model::standardBlueprintUid2(), m_zone,
                        {propertyValue(u"power"_s, typedValue(u"integer"_s, power))}));
        return !report.contains(u"missing"_s) && errorCode(report).isEmpty();
    }

    // Sends the blueprint as the admin and gives the uid the server reports for it, or a null uid
    // when it was refused; callers check for null.
    QUuid addBlueprint(const Model::ActionBlueprint &blueprint);
    QVariantMap numberRecord(const QString &record, const QString &id, const QString &name,
                             const QVariant &value) const;

    // Declared before the server, so that it is destroyed after it and the folder the server was
    // started on outlives the server.
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    std::unique_ptr<ServerThread> m_server;
    // Borrowed from m_server, which hands it out in begin(). It must not be used once the server
    // has been reset.
    BackendManager *m_root = nullptr;
    // Must outlive the sockets made from it, since closing a ZeroMQ context waits for its open
    // sockets. Members are destroyed in reverse order, so the dealers below go first.
    zmq::context_t m_context;
    // Two connections with separate logins: the admin one stores records and reads states, the
    // user one runs blueprints and changes running actions.
    std::unique_ptr<Dealer> m_admin;
    std::unique_ptr<Dealer> m_user;
    // The shop part that both zones belong to; the button records are put in it too.
    QUuid m_part;
    QUuid m_zone;
    QUuid m_storeRoom; // where the counters are, which no blueprint here reaches
    QUuid m_lamp;
    // The blueprint with the exposed property "level", which the active action test starts anew
    // for each row.
    QUuid m_levelBlueprint;
};

// Builds the shared setting in order of need: server, part, zones and user directly through the
// backend, then the logins, then the lamp and the level blueprint over the wire. When a check
// fails here, Qt Test runs none of the tests.
void tst_NonFiniteNumbers::initTestCase()
{
    QVERIFY(m_folder.isValid());
    BackendServices services;
    services.actions = actionsServiceFactory();
    m_server = std::make_unique<ServerThread>(m_folder.path(), services);
    m_root = m_server->begin();
    QVERIFY(m_root);
    m_port = m_server->port();
    BackendState &state = m_root->state();
    const std::vector<Model::Result> parts
            = state.apiAddShopParts({Model::ShopPart(QUuid(), u"Hall"_s)});
    QCOMPARE(parts.size(), size_t(1));
    Model::Zone zone;
    m_part = QUuid::fromString(parts.front().value().toString());
    zone.partUid = m_part;
    zone.name = u"Workshop"_s;
    // Copied after partUid is set, so both zones are in the same part and differ only in name.
    Model::Zone storeRoom = zone;
    storeRoom.name = u"Store room"_s;
    const std::vector<Model::Result> zones = state.apiAddZones({zone, storeRoom});
    QCOMPARE(zones.size(), size_t(2));
    // The results are read in the order the zones were passed: the first is the workshop, the last
    // the store room.
    m_zone = QUuid::fromString(zones.front().value().toString());
    m_storeRoom = QUuid::fromString(zones.back().value().toString());
    QVERIFY(!m_zone.isNull() && !m_storeRoom.isNull());
    // The operator has to exist before the login loop below, which logs the second dealer in under
    // that name.
    QVERIFY(m_root->auth().users().insertUser(u"operator"_s, u"secret"_s, u"user"_s));

    m_admin = std::make_unique<Dealer>(m_context, m_port);
    m_user = std::make_unique<Dealer>(m_context, m_port);
    // A login belongs to its connection, so each dealer sends its own request and must get an
    // answer without an error code before anything else is asked of it.
    for (const auto &[dealer, login, password] :
         {std::tuple{m_admin.get(), u"admin"_s, u"rpjda"_s},
          std::tuple{m_user.get(), u"operator"_s, u"secret"_s}}) {
        const std::optional<QVariantMap> reply
                = dealer->call(loginRequest(login, password, u"en_GB"_s));
        QVERIFY(reply);
        QCOMPARE(errorCode(*reply), QString());
    }

    const QVariantMap added = call(
            *m_admin, u"POST"_s, u"devices"_s,
            entity(u"device"_s, u"new"_s,
                   {{u"url"_s, u"ApiLamp.qml"_s},
                    {u"zone_uid"_s, text(m_zone)},
                    {u"version"_s, 1},
                    {u"persistent_data"_s, QVariantMap{{u"name"_s, u"Bench lamp"_s}}}}));
    QCOMPARE(errorCode(added), QString());
    // An empty list of ids yields an empty string here and so a null uid, which the next line
    // catches.
    m_lamp = QUuid::fromString(reportedIds(added, u"added"_s).value(0));
    QVERIFY(!m_lamp.isNull());
    // Waits until the new lamp reports a state. Until then lampPower() gives a negative number, so
    // 0 can only come from a reply that carried a power.
    QTRY_COMPARE(lampPower(), 0);
    // Manual mode, as the standard blueprint switches a zone.
    const QVariantMap manual = call(*m_user, u"POST"_s, u"oneshot_blueprint"_s,
                                    oneShot(Model::standardBlueprintUid5(), m_zone, {}));
    QCOMPARE(errorCode(manual), QString());
    // The switch to manual mode is polled for, as the accepted request does not say that the mode
    // has already changed. The first power is set only after it has.
    QTRY_VERIFY(call(*m_admin, u"GET"_s, u"device_modes/"_s + text(m_lamp))
                        .value(u"data"_s)
                        .toMap()
                        .value(u"attributes"_s)
                        .toMap()
                        .value(u"mode"_s)
                        .toString()
                == u"Manual"_s);
    // The starting point of all the tests: 30 is the power they expect to find unchanged after a
    // refused or empty run.
    QVERIFY(setPower(30));
    QTRY_COMPARE(lampPower(), 30);

    // A level an operator steers while the blueprint runs: a controlled double.
    NodeGraph graph;
    graph.blueprint.name = u"Level"_s;
    const QUuid level = graph.add(u"type/double"_s, {{u"value"_s, TypedValue::fromDouble(0.0)}});
    // A reference into the blueprint itself, not a copy, so the settings below take effect in the
    // graph. All writes through it come before the next node is added.
    Model::NodePropertyInstance &value = graph.blueprint.findNode(level)->property(u"value"_s);
    value.exposed = true;
    value.control = Model::PropertyManualControl::ControlSlider;
    // The name by which requests address the property. The active action test sends its values
    // under "level", not under the node's own property name "value".
    value.globalName = u"level"_s;
    const QUuid output
            = graph.add(u"output"_s, {{u"property"_s, TypedValue::fromString(u"power"_s)}});
    // The steered double goes straight to the output node, so a level of 33.0 arrives at the lamp
    // as power 33.
    graph.link(level, u"value"_s, output, u"value"_s);
    m_levelBlueprint = addBlueprint(graph.blueprint);
    QVERIFY(!m_levelBlueprint.isNull());
}

// Writes the blueprint in the format of API version 5.8.0 and posts it as a new record.
QUuid tst_NonFiniteNumbers::addBlueprint(const Model::ActionBlueprint &blueprint)
{
    QVariantMap entity
            = JsonAPI::ActionBlueprint::toVariant(blueprint, QVersionNumber(5, 8, 0)).toMap();
    entity.insert(u"id"_s, u"new"_s); // the server gives it its uid
    const QVariantMap added = call(*m_admin, u"POST"_s, u"blueprints"_s, entity);
    // A refusal is only logged, so that the reason stands in the test's output. The caller's null
    // check is what fails the test.
    if (!errorCode(added).isEmpty())
        qWarning() << "The blueprint was refused:" << added;
    return QUuid::fromString(reportedIds(added, u"added"_s).value(0));
}

// The dealers are closed while the server still runs, and the server is stopped before the
// temporary folder goes. m_root is not valid after this.
void tst_NonFiniteNumbers::cleanupTestCase()
{
    m_admin.reset();
    m_user.reset();
    m_server.reset();
}

void tst_NonFiniteNumbers::nodeResultsThatAreNotFiniteWriteNothing_data()
{
    QTest::addColumn<PowerGraph>("graph");
    const double largest = std::numeric_limits<double>::max();
    // Arc sine and arc cosine are defined only from -1 to 1, so 2 and -2 give NaN.
    QTest::addRow("asin of 2") << PowerGraph{u"math/atrig"_s, {2.0}, u"asin"_s};
    QTest::addRow("acos of -2") << PowerGraph{u"math/atrig"_s, {-2.0}, u"acos"_s};
    // A negative base has no real power for an exponent that is not whole, so -8 to the 0.5 is
    // NaN. The row also covers a node with two inputs.
    QTest::addRow("negative base to a fractional power")
            << PowerGraph{u"math/pow"_s, {-8.0, 0.5}, u"result"_s};
    // Both inputs are finite; the sum overflows to infinity only when the node adds them.
    QTest::addRow("sum past the largest double")
            << PowerGraph{u"math/add"_s, {largest, largest}, u"result"_s};
    // The cotangent has a pole at zero, where cosine over sine is 1 over 0.
    QTest::addRow("tangent's cotangent at zero") << PowerGraph{u"math/trig"_s, {0.0}, u"ctan"_s};
}

// Builds constants, operation and output from the row, stores the blueprint and runs it once. Each
// constant is finite, so the number that is not finite first arises while the blueprint runs and
// not in anything sent.
void tst_NonFiniteNumbers::nodeResultsThatAreNotFiniteWriteNothing()
{
    QFETCH(PowerGraph, graph);
    NodeGraph blueprint;
    blueprint.blueprint.name = QString::fromUtf8(QTest::currentDataTag());
    const QUuid operation = blueprint.add(graph.node);
    for (qsizetype i = 0; i < graph.inputs.size(); ++i) {
        const QUuid constant
                = blueprint.add(u"type/double"_s, {{u"value"_s, TypedValue::fromDouble(graph.inputs[i])}});
        // Ports count from 1: for -8.0 and 0.5 the first constant goes to "input1" and the second
        // to "input2".
        blueprint.link(constant, u"value"_s, operation, u"input%1"_s.arg(i + 1));
    }
    const QUuid output = blueprint.add(u"output"_s, {{u"property"_s, TypedValue::fromString(u"power"_s)}});
    blueprint.link(operation, graph.output, output, u"value"_s);

    // Storing has to succeed, for the result of the node is not known before a run.
    const QUuid uid = addBlueprint(blueprint.blueprint);
    QVERIFY(!uid.isNull());

    const QVariantMap report
            = call(*m_user, u"POST"_s, u"oneshot_blueprint"_s, oneShot(uid, m_zone, {}));
    QVERIFY2(!report.contains(u"missing"_s), "the server did not answer the run");
    // The run itself counts as successful. A result that cannot be written is left out and is not
    // reported as an error, unlike a bad value in the request.
    QCOMPARE(errorCode(report), QString());
    QCOMPARE(lampPower(), 30);
    // The run is over and the lamp is not held: a sound run still reaches it.
    QVERIFY(setPower(31));
    QTRY_COMPARE(lampPower(), 31);
    // Puts back the power the next row and the next test start from.
    QVERIFY(setPower(30));
    QTRY_COMPARE(lampPower(), 30);
}

void tst_NonFiniteNumbers::oneShotValuesThatAreNotFiniteAreRefused_data()
{
    QTest::addColumn<QVariantMap>("value");
    // The numbers are sent as texts under the type "double". The row "NaN" differs from "nan" only
    // in case, so the reader must not depend on it.
    QTest::addRow("nan") << typedValue(u"double"_s, u"nan"_s);
    QTest::addRow("inf") << typedValue(u"double"_s, u"inf"_s);
    QTest::addRow("-inf") << typedValue(u"double"_s, u"-inf"_s);
    QTest::addRow("NaN") << typedValue(u"double"_s, u"NaN"_s);
    // The bad number is the second element after a finite 1.0, so the check has to go into the
    // list and past its first entry.
    QTest::addRow("nan in a list")
            << typedValue(u"list"_s, QVariantList{typedValue(u"double"_s, 1.0),
                                                  typedValue(u"double"_s, u"nan"_s)});
}

// Sends each value to the same standard blueprint that setPower() uses, so the value is the only
// thing that can cause the refusal.
void tst_NonFiniteNumbers::oneShotValuesThatAreNotFiniteAreRefused()
{
    QFETCH(QVariantMap, value);
    const QVariantMap report
            = call(*m_user, u"POST"_s, u"oneshot_blueprint"_s,
                   oneShot(Model::standardBlueprintUid2(), m_zone, {propertyValue(u"power"_s, value)}));
    QVERIFY2(!report.contains(u"missing"_s), "the server did not answer the run");
    QCOMPARE(errorCode(report), u"invalid_number"_s);
    // The path points at the value by position: the request carries one property, hence index 0.
    QVERIFY2(errorText(report).contains(u"properties/0/value"_s), qPrintable(errorText(report)));
    QCOMPARE(lampPower(), 30);

    // In one request with a sound run, the sound one runs.
    const QVariantMap mixed = call(
            *m_user, u"POST"_s, u"oneshot_blueprint"_s,
            QVariantList{oneShot(Model::standardBlueprintUid2(), m_zone,
                                 {propertyValue(u"power"_s, value)}),
                         oneShot(Model::standardBlueprintUid2(), m_zone,
                                 {propertyValue(u"power"_s, typedValue(u"double"_s, 32.0))})});
    // The reply reports the error of the first run although the second was carried out. An error
    // code therefore does not mean that nothing in a list of runs happened; the 32 on the lamp
    // shows it.
    QCOMPARE(errorCode(mixed), u"invalid_number"_s);
    QTRY_COMPARE(lampPower(), 32);
    QVERIFY(setPower(30));
    QTRY_COMPARE(lampPower(), 30);
}

void tst_NonFiniteNumbers::activeActionValuesThatAreNotFiniteAreRefused_data()
{
    // Fills this test's own table with the same column and rows, as Qt Test adds them to whichever
    // test is being prepared. A row added there is thus tried by all three tests.
    oneShotValuesThatAreNotFiniteAreRefused_data();
}

// Starts the level blueprint through the service inside the server, then reads and changes it over
// the wire. A refused change must leave the instance running with its old level.
void tst_NonFiniteNumbers::activeActionValuesThatAreNotFiniteAreRefused()
{
    QFETCH(QVariantMap, value);
    ActionsService *actions = m_root->state().actionsService();
    QVERIFY(actions);
    // Starts at 30.0, the power the lamp has already. The lamp alone could not show that the
    // instance is up, so the level it reports is waited for first.
    const ActionsService::ActionHandle handle = actions->activate(
            m_levelBlueprint, {m_zone}, ActionsService::Manual,
            {Model::ExposedPropertyValue(u"level"_s, TypedValue::fromDouble(30.0), std::nullopt)});
    QVERIFY(!handle.isNull());
    // Ends the instance when a check below returns early, or it would go on steering the lamp in
    // later rows. When all checks pass it runs as well, after the explicit deactivate(), with a
    // handle that has already ended.
    const auto stop = qScopeGuard([&] { actions->deactivate(handle); });
    // The level the server reports for the running instance; -1 when it reports none.
    const auto activeLevel = [&] {
        const QVariantMap reply
                = call(*m_user, u"GET"_s, u"active_action_properties/"_s + text(handle));
        for (const QVariant &property :
             dataEntity(reply).value(u"attributes"_s).toMap().value(u"properties"_s).toList()) {
            const QVariantMap map = property.toMap();
            const QVariant value = map.value(u"value"_s).toMap().value(u"value"_s);
            // Matches the property by its exposed name. Without a match the result is -1.0, on
            // which QTRY_COMPARE simply asks again until its time is up.
            if (map.value(u"property"_s) == u"level"_s && value.canConvert<double>())
                return value.toDouble();
        }
        return -1.0;
    };
    QTRY_COMPARE(activeLevel(), 30.0);
    QTRY_COMPARE(lampPower(), 30);

    const QVariantMap report = call(
            *m_user, u"POST"_s, u"active_action_properties"_s,
            entity(u"active_action"_s, text(handle),
                   {{u"properties"_s, QVariantList{propertyValue(u"level"_s, value)}}}));
    QVERIFY2(!report.contains(u"missing"_s), "the server did not answer the change");
    QCOMPARE(errorCode(report), u"invalid_number"_s);
    QVERIFY2(errorText(report).contains(u"properties/0/value"_s), qPrintable(errorText(report)));
    // Compared once and without waiting, since the refusal has already been answered; the level
    // and the lamp must both still be at 30.
    QCOMPARE(activeLevel(), 30.0);
    QCOMPARE(lampPower(), 30);

    // A sound change of the same instance still goes through.
    const QVariantMap sound = call(
            *m_user, u"POST"_s, u"active_action_properties"_s,
            entity(u"active_action"_s, text(handle),
                   {{u"properties"_s,
                     QVariantList{propertyValue(u"level"_s, typedValue(u"double"_s, 33.0))}}}));
    QCOMPARE(errorCode(sound), QString());
    QTRY_COMPARE(lampPower(), 33);
    QTRY_COMPARE(activeLevel(), 33.0);
    // Ended here rather than left to the guard, because the operator's power below has to be set
    // after the instance has let go of the lamp.
    actions->deactivate(handle);
    // The lamp is no longer held: the operator's own power reaches it.
    QVERIFY(setPower(30));
    QTRY_COMPARE(lampPower(), 30);
}

void tst_NonFiniteNumbers::blueprintValuesThatAreNotFiniteAreRefused_data()
{
    oneShotValuesThatAreNotFiniteAreRefused_data();
}

// A stored blueprint is read again at every start and run: a node value that is not finite
// is refused with the blueprint, naming the property, and nothing is stored.
void tst_NonFiniteNumbers::blueprintValuesThatAreNotFiniteAreRefused()
{
    QFETCH(QVariantMap, value);
    NodeGraph graph;
    graph.blueprint.name = u"Offset"_s;
    graph.add(u"type/double"_s, {{u"value"_s, TypedValue::fromDouble(1.5)}});
    // Starts from a sound blueprint with the value 1.5 and swaps in the value under test
    // afterwards, so everything else in the record is known to be in order.
    QVariantMap entity = JsonAPI::ActionBlueprint::toVariant(graph.blueprint,
                                                             QVersionNumber(5, 8, 0))
                                 .toMap();
    // The double's stored value, as a client that wrote the text would send it.
    QVariantMap attributes = entity.value(u"attributes"_s).toMap();
    // The variant containers are copied at each level, so a change in the innermost map has no
    // effect until it is put back step by step: property, node, nodes, attributes, entity.
    QVariantList nodes = attributes.value(u"nodes"_s).toList();
    QCOMPARE(nodes.size(), 1);
    QVariantMap node = nodes[0].toMap();
    QVariantList properties = node.value(u"properties"_s).toList();
    QString expectedKey;
    for (qsizetype i = 0; i < properties.size(); ++i) {
        QVariantMap map = properties[i].toMap();
        if (map.value(u"name"_s) != u"value"_s)
            continue;
        map.insert(u"value"_s, value);
        properties[i] = map;
        // The error should name the property by its place in the sent list, which the converter
        // decides. With "value" at index 0 the key is "nodes/0/properties/0/value".
        expectedKey = u"nodes/0/properties/%1/value"_s.arg(i);
    }
    // An empty key would mean that no property was replaced, and contains() is true for an empty
    // string, so the later check would prove nothing.
    QVERIFY(!expectedKey.isEmpty());
    node.insert(u"properties"_s, properties);
    nodes[0] = node;
    attributes.insert(u"nodes"_s, nodes);
    entity.insert(u"attributes"_s, attributes);
    entity.insert(u"id"_s, u"new"_s);

    // Counts the blueprints the server lists. The count is compared before and after, as earlier
    // tests have stored blueprints of their own.
    const auto stored = [&] {
        return call(*m_admin, u"GET"_s, u"blueprints"_s).value(u"data"_s).toList().size();
    };
    const qsizetype before = stored();
    const QVariantMap report = call(*m_admin, u"POST"_s, u"blueprints"_s, entity);
    QVERIFY2(!report.contains(u"missing"_s), "the server did not answer");
    QCOMPARE(errorCode(report), u"invalid_number"_s);
    QVERIFY2(errorText(report).contains(expectedKey), qPrintable(errorText(report)));
    QCOMPARE(stored(), before);
}

// One record of a kind that holds a number from outside, as a client's JSON carries it:
// `value` is the number under test (a typed value's "value", or a device parameter).
QVariantMap tst_NonFiniteNumbers::numberRecord(const QString &record, const QString &id,
                                               const QString &name, const QVariant &value) const
{
    // A map is taken as a complete typed value, such as the list row; a bare text or number is
    // wrapped as a double, so "nan" becomes type "double" with value "nan". Device parameters
    // below use the bare value instead.
    const QVariantMap typed = value.typeId() == QMetaType::QVariantMap
            ? value.toMap()
            : typedValue(u"double"_s, value);
    // A press or a schedule point that would set the power of the workshop's lamp.
    const auto settingPower = [this](const QVariantMap &power) {
        QVariantMap instance = Model::ActionBlueprintInstance(Model::standardBlueprintUid2(), {},
                                                              {m_zone})
                                       .toVariant()
                                       .toMap();
        instance.insert(u"properties"_s, QVariantList{propertyValue(u"power"_s, power)});
        return instance;
    };
    // "… of two …": a sound one first, the number under test in the second.
    QVariantList instances{settingPower(typed)};
    // The finite 2.5 goes in front, which moves the number under test to index 1. The test derives
    // the expected error path from the same two endings.
    if (record.endsWith(u" of two blueprints"_s) || record.endsWith(u" of two points"_s))
        instances.prepend(settingPower(typedValue(u"double"_s, 2.5)));
    // A round trip through JSON leaves plain maps, lists and texts at each depth, so the toMap()
    // and toList() calls below can open and alter them as they would a client's document.
    const auto asJson = [](const QVariant &variant) {
        return QJsonDocument::fromVariant(variant).toVariant().toMap();
    };
    QVariantMap entity;
    QVariantMap attributes;
    if (record.startsWith(u"button"_s)) {
        Model::Button button;
        button.partUid = m_part;
        button.name = name;
        entity = asJson(JsonAPI::Button::toVariant(button));
        attributes = entity.value(u"attributes"_s).toMap();
        // Put in as raw maps after conversion, so the text under test does not have to pass
        // through Model::Button.
        attributes.insert(u"blueprints"_s, instances);
    } else if (record.startsWith(u"schedule day"_s)) {
        Model::ScheduleDay day;
        day.name = name;
        day.zones = {m_zone};
        day.daysOfWeek = {0, 1, 2, 3, 4};
        const QTime times[] = {QTime(8, 0), QTime(18, 0)};
        // One point for each instance. There are at most two instances, which is also the number
        // of times in the array; a third would need another time.
        for (qsizetype i = 0; i < instances.size(); ++i)
            day.points.push_back({times[i], {}});
        entity = asJson(JsonAPI::ScheduleDay::toVariant(day));
        attributes = entity.value(u"attributes"_s).toMap();
        QVariantList points = attributes.value(u"points"_s).toList();
        for (qsizetype i = 0; i < points.size(); ++i) {
            QVariantMap point = points[i].toMap();
            // Each point gets the instance of its own index. For two points, 8:00 carries the
            // finite 2.5 and 18:00 the number under test.
            point.insert(u"blueprints"_s, QVariantList{instances.value(i)});
            points[i] = point;
        }
        attributes.insert(u"points"_s, points);
    } else {
        QVariantMap data{{u"name"_s, name}};
        QVariantMap address = typedValue(u"integer"_s, 7);
        // The number goes to exactly one of three places: the address, "period" or "scale". In the
        // last two cases the address stays the integer 7.
        if (record == u"device address"_s)
            address = typed;
        else
            data.insert(record == u"device integer parameter"_s ? u"period"_s : u"scale"_s, value);
        entity = {{u"type"_s, u"device"_s}};
        attributes = {{u"url"_s, u"ApiCounter.qml"_s},
                      {u"zone_uid"_s, text(m_storeRoom)},
                      {u"version"_s, 1},
                      {u"address"_s, address},
                      {u"persistent_data"_s, data},
                      {u"radio_uid"_s, QUuid().toString()}};
    }
    // Set last, so it replaces any id the converter wrote. The caller thereby decides between a
    // new record and a change of an existing one.
    entity.insert(u"id"_s, id);
    entity.insert(u"attributes"_s, attributes);
    return entity;
}

void tst_NonFiniteNumbers::recordNumbersThatAreNotFiniteAreRefused_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QVariant>("value");
    // These names steer numberRecord() and the test by their beginning and ending, so a new kind
    // of record has to be made known in both.
    const QStringList records{u"button"_s, u"schedule day"_s, u"device address"_s,
                              u"device integer parameter"_s, u"device double parameter"_s};
    // Every text the readers take for a number that is not finite.
    const std::pair<const char *, QString> texts[] = {
            {"nan", u"nan"_s},   {"NaN", u"NaN"_s}, {"inf", u"inf"_s},
            {"-inf", u"-inf"_s}, {"+inf", u"+inf"_s}, {"INF", u"INF"_s},
            {"past the largest double", u"1e999"_s}, {"nan among spaces", u" nan "_s}};
    // Five records with eight texts each make 40 rows; the list rows for button and schedule day
    // and the two rows at the end bring them to 44.
    for (const QString &record : records) {
        for (const auto &[name, value] : texts)
            QTest::addRow("%s, %s", qPrintable(record), name) << record << QVariant(value);
        if (record == u"button"_s || record == u"schedule day"_s) {
            QTest::addRow("%s, nan in a list", qPrintable(record))
                    << record
                    << QVariant(typedValue(u"list"_s, QVariantList{typedValue(u"double"_s, 1.0),
                                                                   typedValue(u"double"_s,
                                                                              u"nan"_s)}));
        }
    }
    // Every point of a day and every blueprint of a button counts, not only the first.
    QTest::addRow("button of two blueprints, nan in the second")
            << u"button of two blueprints"_s << QVariant(u"nan"_s);
    QTest::addRow("schedule day of two points, nan at 18:00")
            << u"schedule day of two points"_s << QVariant(u"nan"_s);
}

// A button's or a schedule point's blueprint value, a device's address or a numeric
// parameter that is not finite is refused with an error naming it, for a new record as for
// a change: nothing is stored or published, and the record beside it, with a finite number,
// is kept as it was.
void tst_NonFiniteNumbers::recordNumbersThatAreNotFiniteAreRefused()
{
    // For each row a sound record is stored, the bad number is sent twice, once as a new record
    // and once as a change of the sound one, and then a sound change is sent whose publication
    // closes the test.
    QFETCH(QString, record);
    QFETCH(QVariant, value);
    const bool device = record.startsWith(u"device"_s);
    const bool button = record.startsWith(u"button"_s);
    const QString resource = device ? u"devices"_s
            : button                ? u"buttons"_s
                                    : u"schedule_days"_s;
    // The topic a kind is published under is not always its resource name: schedule days are
    // requested as "schedule_days" but published as "schedules".
    const QByteArray topic = device ? "devices" : button ? "buttons" : "schedules";
    // The number's place in the entity, the second of "… of two …".
    const int second = record.endsWith(u" of two blueprints"_s) || record.endsWith(u" of two points"_s);
    const QString field = record == u"device address"_s ? u"address"_s
            : record == u"device integer parameter"_s   ? u"persistent_data/period"_s
            : record == u"device double parameter"_s    ? u"persistent_data/scale"_s
            : button ? u"blueprints/%1/properties/0/value"_s.arg(second)
                     : u"points/%1/blueprints/0/properties/0/value"_s.arg(second);
    // A sound value that suits the field: a whole number for the integer parameter, a fraction for
    // the others.
    const QVariant finite = record == u"device integer parameter"_s ? QVariant(30) : QVariant(2.5);
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    // The differing prefixes let the published documents be searched as text for the refused and
    // the accepted name without one matching the other.
    const QString refusedName = u"refused: "_s + tag;
    const QString renamed = u"renamed: "_s + tag;
    // Subscribed before the first record is sent, so a publication caused by any request below can
    // be received. Publications come on the port after the server's request port.
    Subscriber subscriber(m_context, quint16(m_port + 1), {topic});

    const QVariantMap added
            = call(*m_admin, u"POST"_s, resource,
                   QVariantList{numberRecord(record, u"new"_s, u"sound: "_s + tag, finite)});
    QCOMPARE(errorCode(added), QString());
    const QString uid = reportedIds(added, u"added"_s).value(0);
    QVERIFY(!QUuid::fromString(uid).isNull());
    // Deletes the sound record however the test ends, so it does not pile up from row to row. It
    // is set up only once the uid is known to be valid.
    const auto removeAtEnd = qScopeGuard(
            [&] { call(*m_admin, u"DELETE"_s, resource + u'/' + text(QUuid::fromString(uid))); });
    // The whole listing as one text, so the later comparison notices an added record as well as
    // any altered field of the existing one.
    const auto storedText = [&] {
        return QString::fromUtf8(
                QJsonDocument::fromVariant(call(*m_admin, u"GET"_s, resource).value(u"data"_s))
                        .toJson(QJsonDocument::Compact));
    };
    const QString before = storedText();

    for (const QString &id : {u"new"_s, uid}) {
        const QVariantMap refused = call(*m_admin, u"POST"_s, resource,
                                         QVariantList{numberRecord(record, id, refusedName, value)});
        QVERIFY2(!refused.contains(u"missing"_s), "the server did not answer");
        QCOMPARE(errorCode(refused), u"invalid_number"_s);
        QVERIFY2(errorText(refused).contains(field), qPrintable(errorText(refused)));
        // Beside the error, the reply must not list any id as added or changed.
        QVERIFY(reportedIds(refused, u"added"_s).isEmpty());
        QVERIFY(reportedIds(refused, u"changed"_s).isEmpty());
    }
    QCOMPARE(storedText(), before);

    // The sound change after them is the next one published; the refused ones never were.
    const QVariantMap change = call(*m_admin, u"POST"_s, resource,
                                    QVariantList{numberRecord(record, uid, renamed, finite)});
    QCOMPARE(errorCode(change), QString());
    QCOMPARE(reportedIds(change, u"changed"_s).size(), 1);
    bool published = false;
    // Publications arrive in order, so the one for the first sound record may come before the
    // change and is passed over. Each document is searched for the refused name on the way; the
    // loop ends at the renamed record or fails when nothing comes within the wait time.
    while (!published) {
        const std::optional<std::pair<QByteArray, QVariantMap>> update
                = subscriber.receiveDocument(TarvikTest::DefaultWaitMs);
        QVERIFY2(update, "the sound change was not published");
        const QString document = QString::fromUtf8(
                QJsonDocument::fromVariant(update->second).toJson(QJsonDocument::Compact));
        QVERIFY2(!document.contains(refusedName), qPrintable(document));
        published = document.contains(renamed);
    }
}

// The test class is declared in this source file, so the moc output is included here as well;
// without it the class would have no meta-object to link against.
TARVIK_TEST_MAIN(tst_NonFiniteNumbers)
#include "tst_nonfinitenumbers.moc"
