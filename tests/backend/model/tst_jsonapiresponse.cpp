/*
 * Checks how a JsonAPI::Response is written as JSON, read back, and built by its factories for
 * errors and change reports. The table functions hand rows of Response objects and JSON texts to
 * the test with the matching name, while the helpers at the top build the entities and the error
 * variants those rows share. Three fields decide the shape of a document: single picks an object
 * or a list for "data", errors hide the data, and dataBesideErrors brings it back. Many expected
 * texts carry server version 5.8.0, the version a new Response takes by default, so a change of
 * program version touches most tables here.
 */
#include "model/jsonapiresponse.h"

#include "tarviktest.h"

#include <QJsonDocument>
#include <QTranslator>

using namespace Qt::StringLiterals;
using JsonAPI::Entity;
using JsonAPI::Error;
using JsonAPI::Response;

// Lets a table column hold a Response inside a QVariant, which is how addColumn and QFETCH move
// values from a _data function to its test.
Q_DECLARE_METATYPE(JsonAPI::Response)

namespace {

// Turns table text into the variant tree that fromVariant takes. Bad JSON ends the run through
// qFatal, because a typo would otherwise yield an empty document and a row could pass or fail for
// the wrong reason.
QVariant fromText(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in test table: %s", json.constData());
    return document.toVariant();
}

// Key order of the expected texts does not matter: both sides go through QJsonDocument.
QByteArray normalised(const QByteArray &json)
{
    // Parsing and writing again also removes the indentation and line breaks of the raw strings,
    // so a table entry may span several lines and still equal the compact output byte for byte.
    return QJsonDocument::fromVariant(fromText(json)).toJson(QJsonDocument::Compact);
}

// Builds the entity that most rows share: zone("a", "A") is written as
// {"type":"zone","id":"a","attributes":{"name":"A"}}. An Entity without attributes is written with
// no "attributes" key at all.
Entity zone(const QString &id, const QString &name)
{
    Entity entity(u"zone"_s, id);
    entity.setAttribute(u"name"_s, name);
    return entity;
}

// Works on its own copy and returns it, so it can wrap a temporary in a table row. It leaves
// dataBesideErrors as it was, which means the data stays in the object but is missing from the
// written document.
Response withErrors(Response response)
{
    response.addError(u"zone_not_found"_s, u"Нет зоны"_s, u"{1}"_s);
    return response;
}

// Sets only the flag. It may be applied with or without errors present, and the order relative to
// withErrors makes no difference.
Response withBoth(Response response)
{
    response.dataBesideErrors = true;
    return response;
}

// Source text of the access denied title, used before and after a translator is active. It is a
// narrow UTF-8 literal, so comparisons must decode it with QString::fromUtf8.
const char *const deniedRu = "У пользователя нет привилегий для доступа к ресурсу";

} // namespace

class tst_JsonApiResponse : public QObject
{
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void parse_data();
    void parse();
    void roundTrip_data();
    void roundTrip();
    void notJson_data();
    void notJson();
    void entityAccess();
    void errorFactories();
    void accessDeniedTranslated();
    void programVersion();
    void changeReport();
    void changeReportIgnoresOtherResults();
    void changeReportWithFailures();
    void changeReportWhollyFailed_data();
    void changeReportWhollyFailed();
    void changeReportStampedNow();
};

void tst_JsonApiResponse::write_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<QByteArray>("json");

    // The vector constructor makes a list reply, so "data" is an array even when it holds one
    // entity.
    QTest::addRow("list of one") << Response(std::vector<Entity>{zone(u"a"_s, u"A"_s)})
                                 << QByteArray(R"({"data":[{"type":"zone","id":"a",
                                        "attributes":{"name":"A"}}],"server_version":"5.8.0"})");
    QTest::addRow("empty list") << Response(std::vector<Entity>{})
                                << QByteArray(R"({"data":[],"server_version":"5.8.0"})");
    // An element that is not a map is not dropped: it becomes an entity with empty type and id, so
    // the output has as many elements as the input list.
    QTest::addRow("list from maps")
            << Response(QVariantList{zone(u"a"_s, u"A"_s), u"not a map"_s})
            << QByteArray(R"({"data":[{"type":"zone","id":"a","attributes":{"name":"A"}},
                                      {"type":"","id":""}],"server_version":"5.8.0"})");
    QTest::addRow("single") << Response(QVariant(zone(u"a"_s, u"A"_s)))
                            << QByteArray(R"({"data":{"type":"zone","id":"a",
                                   "attributes":{"name":"A"}},"server_version":"5.8.0"})");
    // A null QVariant still counts as one entity, a blank one, and is written as an object. The
    // default constructor in the next row stores no entity, and that is what gives "data":null.
    QTest::addRow("single from null")
            << Response(QVariant()) << QByteArray(R"({"data":{"type":"","id":""},
                                             "server_version":"5.8.0"})");
    QTest::addRow("single without entity")
            << Response() << QByteArray(R"({"data":null,"server_version":"5.8.0"})");
    {
        // A default Response is marked single, yet two entities do not fit in one object. The
        // writer then falls back to an array instead of losing the second entity.
        Response two;
        two.data = {zone(u"a"_s, u"A"_s), Entity(u"zone"_s, u"b"_s)};
        QTest::addRow("single with two entities")
                << two << QByteArray(R"({"data":[{"type":"zone","id":"a","attributes":{"name":"A"}},
                                   {"type":"zone","id":"b"}],"server_version":"5.8.0"})");
    }
    {
        // The included list may mix maps and plain values, which are written as they stand. The
        // key appears only when the list has content, as the "empty list" row shows.
        Response included(std::vector<Entity>{});
        included.included = {QVariantMap{{u"k"_s, 1}}, 2};
        QTest::addRow("included")
                << included
                << QByteArray(R"({"data":[],"included":[{"k":1},2],"server_version":"5.8.0"})");
    }
    // The detail argument may be left out, but the "detail" key is still written, with an empty
    // string.
    QTest::addRow("error factory")
            << Response::error(u"auth_error"_s, u"Неверный логин/пароль"_s)
            << QByteArray(R"({"errors":[{"code":"auth_error","title":"Неверный логин/пароль",
                                         "detail":""}],"server_version":"5.8.0"})");
    QTest::addRow("error factory with detail")
            << Response::error(u"c"_s, u"t"_s, u"d"_s)
            << QByteArray(R"({"errors":[{"code":"c","title":"t","detail":"d"}],
                              "server_version":"5.8.0"})");
    {
        // Errors keep the order in which they were added, and one error is enough to leave out
        // both "data" and "included", even though both are set here.
        Response response(std::vector<Entity>{});
        response.included = {1};
        response.addError(u"a"_s, u"first"_s);
        response.addError(u"b"_s, u"second"_s, u"x"_s);
        QTest::addRow("errors hide empty data and included")
                << response << QByteArray(R"({"errors":[{"code":"a","title":"first","detail":""},
                                           {"code":"b","title":"second","detail":"x"}],
                                           "server_version":"5.8.0"})");
    }
    // Errors hide whatever entity a reply was built with, unless the caller asks for both.
    QTest::addRow("errors hide an entity")
            << withErrors(Response(QVariant(Entity(u"auth"_s, u"0a1b"_s))))
            << QByteArray(R"({"errors":[{"code":"zone_not_found","title":"Нет зоны","detail":"{1}"}],
                              "server_version":"5.8.0"})");
    {
        // The included list is set after the error was added and is still hidden, so the choice is
        // made when writing, not when addError is called.
        Response response = withErrors(Response(std::vector<Entity>{zone(u"a"_s, u"A"_s)}));
        response.included = {u"inc"_s};
        QTest::addRow("errors hide a list and included")
                << response
                << QByteArray(R"({"errors":[{"code":"zone_not_found","title":"Нет зоны","detail":"{1}"}],
                                  "server_version":"5.8.0"})");
    }
    // A login reply to an old client: the entity travels beside the warning.
    QTest::addRow("entity beside errors on request")
            << withBoth(withErrors(Response(QVariant(Entity(u"auth"_s, u"0a1b"_s)))))
            << QByteArray(R"({"data":{"type":"auth","id":"0a1b"},
                              "errors":[{"code":"zone_not_found","title":"Нет зоны","detail":"{1}"}],
                              "server_version":"5.8.0"})");
    {
        // With the flag set, "data" keeps its list form and "included" returns as well. The flag
        // therefore governs both keys, not just the entity.
        Response response
                = withBoth(withErrors(Response(std::vector<Entity>{zone(u"a"_s, u"A"_s)})));
        response.included = {u"inc"_s};
        QTest::addRow("list beside errors on request")
                << response
                << QByteArray(R"({"data":[{"type":"zone","id":"a","attributes":{"name":"A"}}],
                                  "included":["inc"],
                                  "errors":[{"code":"zone_not_found","title":"Нет зоны","detail":"{1}"}],
                                  "server_version":"5.8.0"})");
    }
    // Asking for both changes nothing while there are no errors.
    QTest::addRow("both asked without errors")
            << withBoth(Response(QVariant(Entity(u"auth"_s, u"0a1b"_s))))
            << QByteArray(R"({"data":{"type":"auth","id":"0a1b"},"server_version":"5.8.0"})");
    {
        // A null version is written as an empty string. The key itself stays in the document.
        Response response(std::vector<Entity>{});
        response.serverVersion = QVersionNumber();
        QTest::addRow("null version")
                << response << QByteArray(R"({"data":[],"server_version":""})");
    }
}

// Compares toJson() with the expected text and then checks that toVariant() describes the same
// document, so the two ways of writing cannot drift apart.
void tst_JsonApiResponse::write()
{
    QFETCH(Response, response);
    QFETCH(QByteArray, json);

    const QByteArray written = response.toJson();
    QCOMPARE(written, normalised(json));
    // JSON escapes a line break inside a string, so a raw newline could only come from an indented
    // layout.
    QVERIFY(!written.contains('\n'));
    QCOMPARE(QJsonDocument::fromVariant(response.toVariant()).toJson(QJsonDocument::Compact),
             written);
}

void tst_JsonApiResponse::parse_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Response>("expected");

    // Sets every field the parser fills, the version included. A fresh Response would carry the
    // program version, whereas a document without "server_version" must give a null one; the empty
    // text passed for it makes QVersionNumber::fromString return just that.
    auto make = [](std::vector<Entity> data, bool single, QVariantList included,
                   std::vector<Error> errors, const QString &version, bool both = false) {
        Response response;
        response.dataBesideErrors = both;
        response.data = std::move(data);
        response.single = single;
        response.included = std::move(included);
        response.errors = std::move(errors);
        response.serverVersion = QVersionNumber::fromString(version);
        return response;
    };

    QTest::addRow("single object")
            << QByteArray(R"({"data":{"type":"zone","id":"a","attributes":{"name":"A"}},
                              "server_version":"5.8.0"})")
            << make({zone(u"a"_s, u"A"_s)}, true, {}, {}, u"5.8.0"_s);
    QTest::addRow("list") << QByteArray(
            R"({"data":[{"type":"zone","id":"a"},{"type":"zone","id":"b"}],
                                           "server_version":"4.10.2"})")
                          << make({Entity(u"zone"_s, u"a"_s), Entity(u"zone"_s, u"b"_s)}, false, {},
                                  {}, u"4.10.2"_s);
    QTest::addRow("empty list") << QByteArray(R"({"data":[]})") << make({}, false, {}, {}, {});
    // With no "data" key the reply is single and holds no entity. An explicit null, in the next
    // row, gives the same result, while an empty array gives a list.
    QTest::addRow("missing data") << QByteArray(R"({"server_version":"5.8.0"})")
                                  << make({}, true, {}, {}, u"5.8.0"_s);
    QTest::addRow("null data") << QByteArray(R"({"data":null})") << make({}, true, {}, {}, {});
    QTest::addRow("included list") << QByteArray(R"({"data":[],"included":[1,"two"]})")
                                   << make({}, false, {1, u"two"_s}, {}, {});
    // The included list may also sit one level deeper, in a map under the same key. The inner list
    // is taken and its neighbours, here "other", are ignored; a map with no such list gives an
    // empty result.
    QTest::addRow("included inside a map")
            << QByteArray(R"({"data":[],"included":{"included":[{"k":1}],"other":2}})")
            << make({}, false, {QVariantMap{{u"k"_s, 1}}}, {}, {});
    QTest::addRow("included map without list")
            << QByteArray(R"({"data":[],"included":{"k":1}})") << make({}, false, {}, {}, {});
    // When errors come without data, one blank Entity fills the gap, matching what
    // Response::error() builds. Missing error fields become empty strings, and the 7, which is no
    // map, still counts as an error with three empty fields.
    QTest::addRow("errors without data")
            << QByteArray(R"({"errors":[{"code":"c","title":"t","detail":"d"},{"code":"e"},7],
                              "server_version":"5.8.0"})")
            << make({Entity()}, true, {},
                    {{u"c"_s, u"t"_s, u"d"_s}, {u"e"_s, {}, {}}, {{}, {}, {}}}, u"5.8.0"_s);
    // Data found beside errors turns dataBesideErrors on, so writing the parsed Response again
    // keeps the entity.
    QTest::addRow("errors keep data beside them")
            << QByteArray(R"({"data":{"type":"auth","id":"1"},"included":[3],
                              "errors":[{"code":"old_client_error","title":"t","detail":"d"}]})")
            << make({Entity(u"auth"_s, u"1"_s)}, true, {3},
                    {{u"old_client_error"_s, u"t"_s, u"d"_s}}, {}, true);
    // An "errors" value that is not a list is ignored, which leaves the reply successful.
    QTest::addRow("errors not a list")
            << QByteArray(R"({"errors":{"code":"c"},"data":[]})") << make({}, false, {}, {}, {});
    // Null data next to errors counts as absent: the blank Entity is used and the flag stays off.
    QTest::addRow("errors beside null data")
            << QByteArray(R"({"errors":[{"code":"c"}],"data":null})")
            << make({Entity()}, true, {}, {{u"c"_s, {}, {}}}, {});
    // Texts are not lists of characters.
    QTest::addRow("data as text") << QByteArray(R"({"data":"zone"})")
                                  << make({Entity()}, true, {}, {}, {});
    QTest::addRow("errors as text")
            << QByteArray(R"({"errors":"bad","data":[]})") << make({}, false, {}, {}, {});
    QTest::addRow("included as text")
            << QByteArray(R"({"data":[],"included":"abc"})") << make({}, false, {}, {}, {});
    QTest::addRow("included map with text")
            << QByteArray(R"({"data":[],"included":{"included":"abc"}})")
            << make({}, false, {}, {}, {});
    // Text that does not start with a number gives a null version. A JSON number is first turned
    // into text, so 5 in the next row becomes version 5.
    QTest::addRow("unparsable version")
            << QByteArray(R"({"server_version":"abc"})") << make({}, true, {}, {}, {});
    QTest::addRow("numeric version")
            << QByteArray(R"({"server_version":5})") << make({}, true, {}, {}, u"5"_s);
    QTest::addRow("unknown keys") << QByteArray(R"({"meta":{},"links":[],"jsonapi":1})")
                                  << make({}, true, {}, {}, {});
}

// Compares field by field so that a failure names the field at fault.
void tst_JsonApiResponse::parse()
{
    QFETCH(QByteArray, json);
    QFETCH(Response, expected);

    const Response response = Response::fromJson(json);
    QCOMPARE(response.data, expected.data);
    QCOMPARE(response.single, expected.single);
    QCOMPARE(response.included, expected.included);
    QCOMPARE(response.errors, expected.errors);
    QCOMPARE(response.serverVersion, expected.serverVersion);
    QCOMPARE(response.dataBesideErrors, expected.dataBesideErrors);
    // Success depends on the errors list alone; flags and data have no say in it.
    QCOMPARE(response.isSuccessful(), expected.errors.empty());
    // The variant path must give the same Response as the byte path for the same document.
    QCOMPARE(Response::fromVariant(fromText(json)), response);
}

// Holds only values that can survive writing and reading. A real entity with errors but without
// dataBesideErrors would not, because its data is never written and a blank Entity would come
// back.
void tst_JsonApiResponse::roundTrip_data()
{
    QTest::addColumn<Response>("response");

    Entity linked = zone(u"a"_s, u"A"_s);
    // The extra map {"k": true} on the relationship makes the rows cover nested values besides
    // type and id.
    linked.appendToRelationship(u"devices"_s, u"device"_s, u"d"_s, {{u"k"_s, true}});

    QTest::addRow("list") << Response(std::vector<Entity>{linked, Entity(u"zone"_s, u"b"_s)});
    QTest::addRow("empty list") << Response(std::vector<Entity>{});
    QTest::addRow("single") << Response(QVariant(linked));
    QTest::addRow("single without entity") << Response();
    // This row is equal after parsing because error() stores one blank Entity, and the parser puts
    // the same blank Entity in when "data" is missing.
    QTest::addRow("error") << Response::error(u"c"_s, u"t"_s, u"d"_s);
    QTest::addRow("access denied") << Response::accessDenied();
    QTest::addRow("errors beside data on request")
            << withBoth(withErrors(Response(QVariant(linked))));
    Response included(std::vector<Entity>{linked});
    included.included = {QVariantMap{{u"x"_s, u"y"_s}}};
    QTest::addRow("included") << included;
}

void tst_JsonApiResponse::roundTrip()
{
    QFETCH(Response, response);

    QCOMPARE(Response::fromJson(response.toJson()), response);
    QCOMPARE(Response::fromVariant(response.toVariant()), response);
}

// Covers no bytes, broken syntax, and valid JSON whose top level is an array instead of an object.
void tst_JsonApiResponse::notJson_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::addRow("empty") << QByteArray();
    QTest::addRow("garbage") << QByteArray("{not json");
    QTest::addRow("array") << QByteArray(R"([{"data":[]}])");
}

// Input that yields no object is read like an object without keys: single, no entity, nothing
// included. Success here says only that no errors were listed, not that the bytes could be parsed.
void tst_JsonApiResponse::notJson()
{
    QFETCH(QByteArray, bytes);

    const Response response = Response::fromJson(bytes);
    QVERIFY(response.isSuccessful());
    QVERIFY(response.data.empty());
    QVERIFY(response.single);
    QVERIFY(response.included.isEmpty());
    // The version is null and not the program's own, so the default of a new Response does not
    // leak into a parsed one.
    QVERIFY(response.serverVersion.isNull());
}

// Asks entity() for its result in the three cases that matter: no entity gives the placeholder
// whose type and id are "invalid", an error reply gives its stored blank Entity, and a list gives
// its first element.
void tst_JsonApiResponse::entityAccess()
{
    QCOMPARE(Response().entity().type, u"invalid"_s);
    QCOMPARE(Response().entity().id, u"invalid"_s);
    QCOMPARE(Response(std::vector<Entity>{}).entity(), Entity::placeholder());

    const Response error = Response::error(u"c"_s, u"t"_s);
    QCOMPARE(error.entity(), Entity());

    const Response list(std::vector<Entity>{zone(u"a"_s, u"A"_s), zone(u"b"_s, u"B"_s)});
    QCOMPARE(list.entity(), zone(u"a"_s, u"A"_s));
}

void tst_JsonApiResponse::errorFactories()
{
    const Response error = Response::error(u"c"_s, u"t"_s);
    QVERIFY(!error.isSuccessful());
    QVERIFY(error.single);
    // The blank Entity is part of the object although the written document hides it.
    QCOMPARE(error.data.size(), 1u);
    QCOMPARE(error.errors, (std::vector<Error>{{u"c"_s, u"t"_s, QString()}}));
    QCOMPARE(error.serverVersion, QVersionNumber(5, 8, 0));

    const Response denied = Response::accessDenied();
    QCOMPARE(denied.errors,
             (std::vector<Error>{{u"access_denied_error"_s, QString::fromUtf8(deniedRu), {}}}));
    QCOMPARE(denied.data, std::vector<Entity>{Entity()});
}

// The title is looked up when accessDenied() runs, and the Response keeps that text.
void tst_JsonApiResponse::accessDeniedTranslated()
{
    QTranslator translator;
    // The catalogue is loaded from the Qt resource system, so it must be linked into the test
    // binary for this to succeed.
    QVERIFY(translator.load(u":/i18n/tarvik_model_en.qm"_s));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const Response denied = Response::accessDenied();
    // Removed before the comparisons: the reply built earlier must stay English, while a new call
    // must return the Russian source text again.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(denied.errors.at(0).title, u"User access denied, insufficient privileges"_s);
    QCOMPARE(Response::accessDenied().errors.at(0).title, QString::fromUtf8(deniedRu));
}

void tst_JsonApiResponse::programVersion()
{
    QCOMPARE(JsonAPI::programVersion(), QVersionNumber(5, 8, 0));
    // Comparing addresses shows that both calls return a reference to the same object, not to a
    // fresh copy.
    QCOMPARE(&JsonAPI::programVersion(), &JsonAPI::programVersion());
}

// A change report is a single entity of type "response" whose relationships "added", "changed" and
// "deleted" list the affected ids under the given type.
void tst_JsonApiResponse::changeReport()
{
    const QUuid a = QUuid::fromString(u"{00000000-0000-0000-0000-00000000000a}"_s);
    // Mixes a QUuid with plain text ids. The QUuid ends up in its braced text form, and the text
    // ids pass through unchanged.
    const Response report = Response::changeReport(
            u"zone"_s, {Model::Result::added(a), Model::Result::changedUid(u"B"_s),
                        Model::Result::deletedUid(u"C"_s), Model::Result::addedUid(u"D"_s)});

    QVERIFY(report.isSuccessful());
    QVERIFY(report.single);
    QCOMPARE(report.data.size(), 1u);
    const Entity &entity = report.entity();
    QCOMPARE(entity.type, u"response"_s);
    QVERIFY(entity.attributes.isEmpty());
    QCOMPARE(entity.relationships.size(), 3);
    using Ids = std::vector<JsonAPI::ResourceIdentifier>;
    // Within one relationship the order of the results is kept: a comes before D although two
    // other kinds of result lie between them.
    QCOMPARE(entity.relationship(u"added"_s),
             (Ids{{u"zone"_s, a.toString(), {}}, {u"zone"_s, u"D"_s, {}}}));
    QCOMPARE(entity.relationship(u"changed"_s), (Ids{{u"zone"_s, u"B"_s, {}}}));
    QCOMPARE(entity.relationship(u"deleted"_s), (Ids{{u"zone"_s, u"C"_s, {}}}));

    // The entity id depends on the time of the call, so it is taken from the report and spliced
    // into the expected text.
    const QByteArray expected
            = R"({"data":{"type":"response","id":")" + entity.id.toUtf8() + R"(","relationships":{
        "added":{"data":[{"type":"zone","id":"{00000000-0000-0000-0000-00000000000a}"},
                         {"type":"zone","id":"D"}]},
        "changed":{"data":[{"type":"zone","id":"B"}]},
        "deleted":{"data":[{"type":"zone","id":"C"}]}}},"server_version":"5.8.0"})";
    QCOMPARE(report.toJson(), normalised(expected));
    QCOMPARE(Response::fromJson(report.toJson()), report);
}

// A report with nothing to list still carries its "response" entity and is successful.
void tst_JsonApiResponse::changeReportIgnoresOtherResults()
{
    const Response empty = Response::changeReport(u"settings"_s, {});
    QCOMPARE(empty.data.size(), 1u);
    QCOMPARE(empty.entity().type, u"response"_s);
    QVERIFY(empty.entity().relationships.isEmpty());
    QVERIFY(empty.isSuccessful());

    // None of these four results adds a relationship, not even the one built with make("added",
    // ...). Sharing the name is not enough; the entry has to come from a call such as addedUid.
    const Response others = Response::changeReport(
            u"device"_s,
            {Model::Result::makeEmpty(), Model::Result::makeData(QVariantMap{{u"k"_s, 1}}),
             Model::Result::makeKeyValue("moved", u"X"_s), Model::Result::make("added", u"Y"_s)});
    QVERIFY(others.entity().relationships.isEmpty());
    QVERIFY(others.isSuccessful());
    // With no relationships the key is left out of the document instead of being written as an
    // empty object.
    QVERIFY(!others.toVariant().toMap().value(u"data"_s).toMap().contains(u"relationships"_s));
}

// Failures become errors in their original order, while the successes around them are still
// grouped. changeReport() turns dataBesideErrors on by itself here, since the expected document
// has both parts.
void tst_JsonApiResponse::changeReportWithFailures()
{
    const Response report = Response::changeReport(
            u"zone"_s,
            {Model::Result::addedUid(u"A"_s),
             Model::Result::makeError(u"zone_not_found"_s, u"Зона не найдена"_s, u"{b}"_s),
             Model::Result::deletedUid(u"C"_s),
             Model::Result::makeError(u"user_add_failure"_s, u"Сбой"_s, QString())});

    QVERIFY(!report.isSuccessful());
    QCOMPARE(report.errors,
             (std::vector<Error>{{u"zone_not_found"_s, u"Зона не найдена"_s, u"{b}"_s},
                                 {u"user_add_failure"_s, u"Сбой"_s, QString()}}));
    QCOMPARE(report.entity().relationship(u"added"_s).size(), 1u);
    QCOMPARE(report.entity().relationship(u"deleted"_s).size(), 1u);
    // Asking for a relationship that does not exist gives an empty list.
    QVERIFY(report.entity().relationship(u"changed"_s).empty());

    // The items that did succeed still reach the client beside the errors.
    const QByteArray expected = R"({"data":{"type":"response","id":")" + report.entity().id.toUtf8()
                                + R"(","relationships":{
        "added":{"data":[{"type":"zone","id":"A"}]},
        "deleted":{"data":[{"type":"zone","id":"C"}]}}},
        "errors":[{"code":"zone_not_found","title":"Зона не найдена","detail":"{b}"},
                  {"code":"user_add_failure","title":"Сбой","detail":""}],
        "server_version":"5.8.0"})";
    QCOMPARE(report.toJson(), normalised(expected));
    QCOMPARE(Response::fromJson(report.toJson()), report);
}

void tst_JsonApiResponse::changeReportWhollyFailed_data()
{
    QTest::addColumn<std::vector<Model::Result>>("results");

    const Model::Result failure
            = Model::Result::makeError(u"zone_not_found"_s, u"Зона не найдена"_s, u"{b}"_s);
    QTest::addRow("one failure") << std::vector<Model::Result>{failure};
    QTest::addRow("two failures") << std::vector<Model::Result>{failure, failure};
    // Results that name no uid leave nothing to report beside the errors either.
    QTest::addRow("failure beside a result without uid")
            << std::vector<Model::Result>{Model::Result::makeEmpty(), failure};
}

// With failures and no listed uid, the report has the form of a plain error reply: a blank Entity
// instead of a "response" one, and the flag off.
void tst_JsonApiResponse::changeReportWhollyFailed()
{
    QFETCH(std::vector<Model::Result>, results);

    const Response report = Response::changeReport(u"zone"_s, results);
    QVERIFY(!report.isSuccessful());
    QVERIFY(!report.dataBesideErrors);
    QCOMPARE(report.data, std::vector<Entity>{Entity()});
    const QVariantMap document = report.toVariant().toMap();
    QVERIFY(!document.contains(u"data"_s));
    // There is one error for each failed result, and equal errors are not merged: the "two
    // failures" row expects 2. The cast gives the count the type that QList::size() returns.
    QCOMPARE(document.value(u"errors"_s).toList().size(),
             qsizetype(std::count_if(results.begin(), results.end(),
                                     [](const Model::Result &r) { return r.error().has_value(); })));
    QCOMPARE(Response::fromJson(report.toJson()), report);
}

// The id of a report is the UTC time of the call as text, with a resolution of one second.
void tst_JsonApiResponse::changeReportStampedNow()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const Response report = Response::changeReport(u"zone"_s, {});
    const QDateTime after = QDateTime::currentDateTimeUtc();

    const QString id = report.entity().id;
    // Accepting either reading covers a call during which the second changes: if the clock moves
    // from :07 to :08, the id matches one of the two.
    QVERIFY2(id == before.toString(Qt::TextDate) || id == after.toString(Qt::TextDate),
             qPrintable(id));
}

TARVIK_TEST_MAIN(tst_JsonApiResponse)
#include "tst_jsonapiresponse.moc"
