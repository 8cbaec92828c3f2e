/*
 * Checks how a request is written to and read from its variant and JSON forms, and how its
 * entities are built, sorted and converted. Most checks are tables: a data slot lists requests or
 * JSON texts, and the slot of the same name compares the outcome row by row. Reading is expected
 * to be lenient, with malformed members giving empty or invalid values instead of an error.
 * Several expected texts contain the default client version 5.8.0, so a change of that default
 * must be carried through them and through the constructor checks.
 */
#include "model/jsonapirequest.h"

#include "tarviktest.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
using JsonAPI::Entity;
using JsonAPI::Request;

// Lets a Request be stored in a QVariant, which QTest needs for a table column. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and after the full
// type.
Q_DECLARE_METATYPE(JsonAPI::Request)

namespace {

// A typing error in a table ends the program at once with the text in question. Otherwise it would
// become an invalid variant and show up as a puzzling mismatch, or even as a match with another
// empty value.
QVariant fromText(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in test table: %s", json.constData());
    return document.toVariant();
}

// Compact output leaves no white space to differ, and QJsonObject keeps its keys sorted, so equal
// content gives equal bytes.
QByteArray toText(const QVariant &value)
{
    return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
}

// Key order of the expected texts does not matter: both sides go through QJsonDocument.
QByteArray normalised(const QByteArray &json)
{
    return toText(fromText(json));
}

// Kept in the braced form on purpose: newAndExistingEntities() cuts the braces off by position.
const QString uid = u"{6f1d2a34-8c5e-4b7a-9d0e-112233445566}"_s;

// A small record with its entity writers, standing in for the model's records.
struct Lamp
{
    QString uid;
    int level = 0;
};

// The entity is returned as a variant, the form the typed Request constructors accept from a
// writer. Entity::fromVariant() must be able to read it back.
QVariant lampToVariant(const Lamp &lamp)
{
    Entity entity(u"lamp"_s, lamp.uid);
    entity.setAttribute(u"level"_s, lamp.level);
    return entity;
}

// Builds on lampToVariant() and adds one attribute with the version's text, such as "4.9". A test
// can thus read from the finished entity which version the writer was given.
QVariant lampToVersionedVariant(const Lamp &lamp, const QVersionNumber &version)
{
    Entity entity = Entity::fromVariant(lampToVariant(lamp));
    entity.setAttribute(u"for"_s, version.toString());
    return entity;
}

// The query is set apart from the resource, and the writer joins them with a question mark:
// "statistics?from=1&to=2".
Request statisticsQuery()
{
    Request request = Request::makeGet(u"statistics"_s, QString());
    request.query = QUrlQuery(u"from=1&to=2"_s);
    return request;
}

} // namespace

// QTest runs a slot whose name ends in _data first, to fill the table, and then calls the slot
// without that ending once per row. The names of such a pair must therefore match exactly.
class tst_JsonApiRequest : public QObject
{
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void readLink_data();
    void readLink();
    void readMethod_data();
    void readMethod();
    void readData_data();
    void readData();
    void readVersionAndIncluded();
    void readNonMap();
    void readJson_data();
    void readJson();
    void roundTrip_data();
    void roundTrip();
    void typedConstructors();
    void newAndExistingEntities();
    void entitiesWithAndWithoutId();
    void emptyData();
    void convertData();
};

void tst_JsonApiRequest::write_data()
{
    // Column types and order must agree with the values streamed into the rows below and with the
    // QFETCH names in write().
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("json");

    QTest::addRow("get all") << Request::makeGet(u"zones"_s, QString())
                             << QByteArray(R"({"method":"GET","link":"zones","data":[],
                                               "included":[],"client_version":"5.8.0"})");
    QTest::addRow("get one") << Request::makeGet(u"zones"_s, u"abc"_s)
                             << QByteArray(R"({"method":"GET","link":"zones/abc","data":[],
                                               "included":[],"client_version":"5.8.0"})");
    // With an empty id the slash after the resource is still written for POST and DELETE, giving
    // "zones/", while a GET gives plain "zones". Reading takes both as a link without an id.
    QTest::addRow("post new")
            << Request::makePost(u"zones"_s, QString(), Entity(u"zone"_s, QString()))
            << QByteArray(R"({"method":"POST","link":"zones/","data":[{"type":"zone","id":""}],
                              "included":[],"client_version":"5.8.0"})");
    QTest::addRow("delete without id")
            << Request::makeDelete(u"zones"_s, QString())
            << QByteArray(R"({"method":"DELETE","link":"zones/","data":[],"included":[],
                              "client_version":"5.8.0"})");
    QTest::addRow("delete one") << Request::makeDelete(u"users"_s, u"admin"_s)
                                << QByteArray(R"({"method":"DELETE","link":"users/admin","data":[],
                                                  "included":[],"client_version":"5.8.0"})");
    QTest::addRow("query") << statisticsQuery()
                           << QByteArray(R"({"method":"GET","link":"statistics?from=1&to=2",
                                "data":[],"included":[],"client_version":"5.8.0"})");
    // A default request has the Invalid method, and then the method member is left out altogether.
    // The link, the lists and the version are still written.
    QTest::addRow("no method") << Request() << QByteArray(R"({"link":"","data":[],"included":[],
                                                 "client_version":"5.8.0"})");
    {
        // A null version is written as an empty text and not left out, so the member is present
        // either way.
        Request request = Request::makeGet(u"ping"_s, QString());
        request.clientVersion = QVersionNumber();
        request.included = {QVariantMap{{u"k"_s, 1}}};
        QTest::addRow("null version, included")
                << request << QByteArray(R"({"method":"GET","link":"ping","data":[],
                                            "included":[{"k":1}],"client_version":""})");
    }
    {
        // Login, password, client id and locale are set on the request but must not appear in the
        // expected text. A new session field belongs in this row too, so that it cannot slip into
        // the document unnoticed.
        Request request = Request::makeGet(u"zones"_s, QString());
        request.user.login = u"admin"_s;
        request.user.password = u"secret"_s;
        request.clientId = "\x01\x02";
        request.locale = u"en_GB"_s;
        QTest::addRow("session fields stay out")
                << request << QByteArray(R"({"method":"GET","link":"zones","data":[],
                                            "included":[],"client_version":"5.8.0"})");
    }
}

void tst_JsonApiRequest::write()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, json);

    // The expected text is parsed and written again by the same helpers as the request, so only
    // content counts, not layout.
    QCOMPARE(toText(request.toVariant()), normalised(json));
}

void tst_JsonApiRequest::readLink_data()
{
    QTest::addColumn<QVariant>("link");
    QTest::addColumn<QString>("resource");
    // Optional columns keep a missing id or query apart from an empty one, a difference that plain
    // strings would lose.
    QTest::addColumn<std::optional<QString>>("id");
    QTest::addColumn<std::optional<QString>>("query");

    // A typed empty optional is needed because QTest checks a streamed value against the column's
    // type, and std::nullopt has a type of its own.
    const std::optional<QString> none;
    QTest::addRow("resource") << QVariant(u"zones"_s) << u"zones"_s << none << none;
    QTest::addRow("trailing slash") << QVariant(u"zones/"_s) << u"zones"_s << none << none;
    QTest::addRow("id") << QVariant(u"zones/abc"_s) << u"zones"_s << std::optional(u"abc"_s)
                        << none;
    QTest::addRow("uid") << QVariant(u"zones/"_s + uid) << u"zones"_s << std::optional(uid) << none;
    // Only the first two segments are used: "zones/abc/def" gives resource "zones" and id "abc",
    // and "def" is dropped.
    QTest::addRow("extra segments")
            << QVariant(u"zones/abc/def"_s) << u"zones"_s << std::optional(u"abc"_s) << none;
    // Empty segments do not count, so "//zones//abc" reads like "zones/abc". Splitting at the
    // first slash alone would give an empty resource here.
    QTest::addRow("empty segments")
            << QVariant(u"//zones//abc"_s) << u"zones"_s << std::optional(u"abc"_s) << none;
    // Percent escapes in the path are decoded: "a%20b" becomes "a b".
    QTest::addRow("escaped id") << QVariant(u"zones/a%20b"_s) << u"zones"_s
                                << std::optional(u"a b"_s) << none;
    QTest::addRow("query") << QVariant(u"statistics?from=1&to=2"_s) << u"statistics"_s << none
                           << std::optional(u"from=1&to=2"_s);
    QTest::addRow("id and query") << QVariant(u"statistics/x?from=1"_s) << u"statistics"_s
                                  << std::optional(u"x"_s) << std::optional(u"from=1"_s);
    QTest::addRow("dash and underscore") << QVariant(u"device-types/a_b-1"_s)
                                         << u"device-types"_s << std::optional(u"a_b-1"_s) << none;
    QTest::addRow("dot in id") << QVariant(u"zones/a.b"_s) << u"zones"_s
                               << std::optional(u"a.b"_s) << none;
    // A fragment belongs neither to the id nor to the query and is dropped.
    QTest::addRow("fragment") << QVariant(u"zones/abc#top"_s) << u"zones"_s
                              << std::optional(u"abc"_s) << none;
    QTest::addRow("non-ASCII id") << QVariant(u"zones/зона"_s) << u"zones"_s
                                  << std::optional(u"зона"_s) << none;
    // A question mark with nothing after it gives a query that is present but empty, unlike
    // "zones", which gives none.
    QTest::addRow("empty query") << QVariant(u"zones?"_s) << u"zones"_s << none
                                 << std::optional(QString());
    QTest::addRow("empty") << QVariant(QString()) << QString() << none << none;
    QTest::addRow("absent") << QVariant() << QString() << none << none;
}

void tst_JsonApiRequest::readLink()
{
    QFETCH(QVariant, link);
    QFETCH(QString, resource);
    QFETCH(std::optional<QString>, id);
    QFETCH(std::optional<QString>, query);

    QVariantMap document{{u"method"_s, u"GET"_s}};
    // The absent row leaves the key out of the document instead of storing an invalid variant
    // under it.
    if (link.isValid())
        document.insert(u"link"_s, link);
    const Request request = Request::fromVariant(document);
    QCOMPARE(request.resource, resource);
    QCOMPARE(request.id, id);
    // Comparing presence first also guards the next step: a mismatch leaves the function here,
    // before an empty optional could be dereferenced.
    QCOMPARE(request.query.has_value(), query.has_value());
    if (query)
        QCOMPARE(request.query->query(), *query);
}

// Letter case is ignored, but spaces are not trimmed, so " get" is as invalid as an unknown
// method. A number is not taken for an enumerator value either.
void tst_JsonApiRequest::readMethod_data()
{
    QTest::addColumn<QVariant>("method");
    // The method travels as an int, so the enum itself needs no registration as a column type.
    QTest::addColumn<int>("expected");

    QTest::addRow("Get") << QVariant(u"Get"_s) << int(Request::Get);
    QTest::addRow("GET") << QVariant(u"GET"_s) << int(Request::Get);
    QTest::addRow("post") << QVariant(u"post"_s) << int(Request::Post);
    QTest::addRow("DELETE") << QVariant(u"DELETE"_s) << int(Request::Delete);
    QTest::addRow("PUT") << QVariant(u"PUT"_s) << int(Request::Invalid);
    QTest::addRow("padded") << QVariant(u" get"_s) << int(Request::Invalid);
    QTest::addRow("number") << QVariant(1) << int(Request::Invalid);
    QTest::addRow("absent") << QVariant() << int(Request::Invalid);
}

void tst_JsonApiRequest::readMethod()
{
    QFETCH(QVariant, method);
    QFETCH(int, expected);

    QVariantMap document{{u"link"_s, u"zones"_s}};
    if (method.isValid())
        document.insert(u"method"_s, method);
    const Request request = Request::fromVariant(document);
    QCOMPARE(int(request.method), expected);
    // A request without a method is written without one, so a peer refuses it as well.
    QCOMPARE(request.toVariant().toMap().contains(u"method"_s), expected != Request::Invalid);
}

void tst_JsonApiRequest::readData_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("ids");

    // A single object is accepted in place of a list and reads as one entity.
    QTest::addRow("object") << QByteArray(R"({"data":{"type":"zone","id":"a"}})")
                            << QStringList{u"a"_s};
    QTest::addRow("list") << QByteArray(
            R"({"data":[{"type":"zone","id":"a"},{"type":"zone","id":"b"}]})")
                          << QStringList{u"a"_s, u"b"_s};
    // An element that is no map keeps its place as an entity with an empty id: [3, {id b}] gives
    // two entities, with ids "" and "b". Dropping it would shift the ones behind it.
    QTest::addRow("non-map elements") << QByteArray(R"({"data":[3,{"type":"zone","id":"b"}]})")
                                      << QStringList{QString(), u"b"_s};
    QTest::addRow("empty list") << QByteArray(R"({"data":[]})") << QStringList();
    QTest::addRow("absent") << QByteArray(R"({})") << QStringList();
    // Null, a number and a text are neither an object nor a list, and they give no entities,
    // whereas the same kind of value inside a list does give one.
    QTest::addRow("null") << QByteArray(R"({"data":null})") << QStringList();
    QTest::addRow("number") << QByteArray(R"({"data":5})") << QStringList();
    QTest::addRow("text") << QByteArray(R"({"data":"zone"})") << QStringList();
}

void tst_JsonApiRequest::readData()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, ids);

    // These documents have no method and no link, so the data must be read whether or not the rest
    // of the request is usable.
    const Request request = Request::fromVariant(fromText(json));
    QStringList read;
    for (const Entity &entity : request.data)
        read.append(entity.id);
    QCOMPARE(read, ids);
}

void tst_JsonApiRequest::readVersionAndIncluded()
{
    // The included member may be a list or a map that holds the list under the same name once
    // more. Both forms end up as a plain list in the request.
    Request request = Request::fromVariant(fromText(R"({"method":"get","link":"zones",
        "included":{"included":[1,2]},"client_version":"4.10.2"})"));
    QCOMPARE(request.clientVersion, QVersionNumber(4, 10, 2));
    // Numbers from JSON need not be stored as int, but QVariant compares numeric types by value,
    // so they equal the literals here.
    QCOMPARE(request.included, (QVariantList{1, 2}));

    request = Request::fromVariant(fromText(R"({"method":"get","link":"zones","included":[3]})"));
    // A missing version stays null instead of falling back to the program's own, so a peer that
    // sent none can be told from one that sent 5.8.0.
    QVERIFY(request.clientVersion.isNull());
    QCOMPARE(request.included, (QVariantList{3}));
    QCOMPARE(request.toVariant().toMap().value(u"client_version"_s), QVariant(QString()));

    // Text without a leading number gives a null version, the same result as a missing member.
    request = Request::fromVariant(fromText(R"({"client_version":"new"})"));
    QVERIFY(request.clientVersion.isNull());
}

void tst_JsonApiRequest::readNonMap()
{
    for (const QVariant &value :
         {QVariant(), QVariant(u"GET zones"_s), QVariant(QVariantList{1})}) {
        // An invalid variant, a text and a list are no maps, and they must give an empty request
        // without any error.
        const Request request = Request::fromVariant(value);
        QCOMPARE(request.method, Request::Invalid);
        QVERIFY(request.resource.isEmpty());
        QVERIFY(!request.id);
        QVERIFY(!request.query);
        QVERIFY(request.data.empty());
        QVERIFY(request.included.isEmpty());
        // Differs from a default-constructed Request, which has version 5.8.0: the reader clears
        // the version even when there is nothing to read.
        QVERIFY(request.clientVersion.isNull());
    }
}

void tst_JsonApiRequest::readJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("resource");

    QTest::addRow("ping") << QByteArray(R"({"method":"GET","link":"ping","client_version":"5.8.0"})")
                          << u"ping"_s;
    // Mixes a full entity with a bare number in the data, so both readers must treat a malformed
    // element alike.
    QTest::addRow("entities and included")
            << QByteArray(R"({"method":"post","link":"zones/a","data":[{"type":"zone","id":"a",
                "attributes":{"name":"x","level":2}},3],"included":[{"type":"d","id":"b"}],
                "client_version":"4.10"})")
            << u"zones"_s;
    QTest::addRow("one entity, included in a map")
            << QByteArray(R"({"method":"Delete","link":"zones","data":{"type":"zone","id":"a"},
                "included":{"included":[1,2]}})")
            << u"zones"_s;
    QTest::addRow("query") << QByteArray(R"({"method":"GET","link":"statistics/x?from=1&to=2"})")
                           << u"statistics"_s;
    // Members that are no text read as their variant form's text.
    QTest::addRow("numbers") << QByteArray(R"({"method":1,"link":5,"client_version":4})")
                             << u"5"_s;
    // A boolean link reads as the text "false", the way QVariant converts it, and the direct
    // reader has to give the same text.
    QTest::addRow("booleans and null")
            << QByteArray(R"({"method":true,"link":false,"data":null,"included":null,
                "client_version":null})")
            << u"false"_s;
    // Lists and objects have no text form in QVariant, so the link reads as empty and the resource
    // with it.
    QTest::addRow("objects and lists as texts")
            << QByteArray(R"({"method":["get"],"link":{"a":"b"},"client_version":[4]})")
            << QString();
    QTest::addRow("empty") << QByteArray("{}") << QString();
    // A document that is a list has an empty object(), while its variant is a list and no map.
    // Both ways must come out as the same empty request.
    QTest::addRow("list document") << QByteArray(R"([{"method":"GET","link":"ping"}])")
                                   << QString();
}

void tst_JsonApiRequest::readJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, resource);

    // The endpoints read documents straight from JSON: the result must be the same as
    // through the variant form, whatever the members hold.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Without this check a typing error in a row would leave both ways with an empty document, and
    // they would agree for the wrong reason.
    QVERIFY(!document.isNull());
    const Request viaVariant = Request::fromVariant(document.toVariant());
    const Request direct = Request::fromJson(document.object());
    // Compares whole requests, so a member that only one of the two readers handles is noticed
    // even if no column names it.
    QCOMPARE(direct, viaVariant);
    QCOMPARE(direct.resource, resource);
}

void tst_JsonApiRequest::roundTrip_data()
{
    QTest::addColumn<Request>("request");

    // Has non-ASCII text and a relationship with a nested map, so the trip covers more than flat
    // ASCII members.
    Entity zone(u"zone"_s, uid);
    zone.setAttribute(u"name"_s, u"Зал"_s);
    zone.setToManyRelationship(u"device"_s, u"d1"_s, {{u"order"_s, 2}});

    QTest::addRow("get all") << Request::makeGet(u"zones"_s, QString());
    QTest::addRow("get one") << Request::makeGet(u"zones"_s, uid);
    QTest::addRow("post") << Request::makePost(u"zones"_s, uid, zone);
    QTest::addRow("delete") << Request::makeDelete(u"zones"_s, uid);
    QTest::addRow("query") << statisticsQuery();
    // An Invalid method is left out when written and read as Invalid when missing, so even this
    // request survives the trip.
    QTest::addRow("no method") << Request();
    {
        Request request(Request::Post, u"lamps"_s, std::vector<Lamp>{{uid, 10}, {u"new"_s, 20}},
                        lampToVariant);
        request.included = {u"x"_s, QVariantMap{{u"k"_s, true}}};
        // Unlike the default 5.8.0, so the row fails if reading ignores the member and keeps the
        // program's version.
        request.clientVersion = QVersionNumber(4, 2);
        QTest::addRow("typed with included") << request;
    }
}

void tst_JsonApiRequest::roundTrip()
{
    QFETCH(Request, request);

    // Three ways back are compared with the original: the variant alone, a real JSON text, and the
    // direct JSON reader. The first shows a fault of the variant form without JSON in between; the
    // second adds what parsing does to types and text.
    QCOMPARE(Request::fromVariant(request.toVariant()), request);
    const Request viaJson = Request::fromVariant(
            QJsonDocument::fromJson(
                    QJsonDocument::fromVariant(request.toVariant()).toJson(QJsonDocument::Indented))
                    .toVariant());
    QCOMPARE(viaJson, request);
    QCOMPARE(Request::fromJson(QJsonDocument::fromVariant(request.toVariant()).object()), request);
}

void tst_JsonApiRequest::typedConstructors()
{
    const std::vector<Lamp> lamps{{u"a"_s, 1}, {u"b"_s, 2}};

    // The constructor calls the writer for the records in order and stores the results as
    // entities. It sets no id and no query, even for a DELETE.
    const Request plain(Request::Delete, u"lamps"_s, lamps, lampToVariant);
    QCOMPARE(plain.method, Request::Delete);
    QCOMPARE(plain.resource, u"lamps"_s);
    QVERIFY(!plain.id);
    QVERIFY(!plain.query);
    QCOMPARE(plain.clientVersion, QVersionNumber(5, 8, 0));
    QCOMPARE(plain.data.size(), 2u);
    QCOMPARE(plain.data[0], Entity::fromVariant(lampToVariant(lamps[0])));
    QCOMPARE(plain.data[1].attributes.value(u"level"_s), QVariant(2));

    // This form passes the extra version to the writer as its second argument, which then shows up
    // as the attribute "4.9".
    const Request versioned(Request::Post, u"lamps"_s, lamps, lampToVersionedVariant,
                            QVersionNumber(4, 9));
    QCOMPARE(versioned.data.size(), 2u);
    QCOMPARE(versioned.data[1].id, u"b"_s);
    QCOMPARE(versioned.data[1].attributes.value(u"for"_s), QVariant(u"4.9"_s));
    // The version is handed to the writer only; the request keeps the program's own.
    QCOMPARE(versioned.clientVersion, QVersionNumber(5, 8, 0));

    // Writers with bound arguments pass as function objects.
    const auto bound = [](const Lamp &lamp) {
        // The braces become QVersionNumber(5, 1), so the attribute reads "5.1". The lambda itself
        // takes only the record, as the constructor without a version expects.
        return lampToVersionedVariant(lamp, {5, 1});
    };
    const Request withLambda(Request::Get, u"lamps"_s, lamps, bound);
    QCOMPARE(withLambda.data[0].attributes.value(u"for"_s), QVariant(u"5.1"_s));

    const Request none(Request::Post, u"lamps"_s, std::vector<Lamp>{}, lampToVariant);
    QVERIFY(none.data.empty());
}

void tst_JsonApiRequest::newAndExistingEntities()
{
    // The braced text has 38 characters, so taking 36 from position 1 leaves the uid without
    // braces.
    const QString bare = uid.mid(1, 36);
    Request request;
    request.data
            = {Entity(u"zone"_s, QString()), Entity(u"zone"_s, u"new"_s), Entity(u"zone"_s, uid),
               Entity(u"zone"_s, bare), Entity(u"zone"_s, QUuid().toString())};

    const auto ids = [](const std::vector<Entity> &entities) {
        QStringList result;
        for (const Entity &entity : entities)
            result.append(entity.id);
        return result;
    };
    // An entity is new unless its id is a valid, non-null uid. The empty id, the text "new" and
    // the null uid all land here, in their original order.
    QCOMPARE(ids(request.newEntities()),
             (QStringList{QString(), u"new"_s, u"{00000000-0000-0000-0000-000000000000}"_s}));
    // Both spellings of the uid count as existing, and the ids are returned as they were written,
    // not brought to one form.
    QCOMPARE(ids(request.existingEntities()), (QStringList{uid, bare}));
}

void tst_JsonApiRequest::entitiesWithAndWithoutId()
{
    const std::vector<Entity> entities{Entity(u"a"_s, u"1"_s), Entity(u"b"_s, QString()),
                                       Entity(u"c"_s, u"new"_s), Entity(u"d"_s, QString())};
    // Only an empty id counts as missing here. The text "new" is an id to this pair of functions,
    // although newEntities() would treat it as new.
    QCOMPARE(JsonAPI::entitiesWithId(entities),
             (std::vector<Entity>{Entity(u"a"_s, u"1"_s), Entity(u"c"_s, u"new"_s)}));
    QCOMPARE(JsonAPI::entitiesWithoutId(entities),
             (std::vector<Entity>{Entity(u"b"_s, QString()), Entity(u"d"_s, QString())}));
}

void tst_JsonApiRequest::emptyData()
{
    const Request request = Request::makeGet(u"zones"_s, QString());
    // With no data, entity() gives a default entity instead of reading past the end of the list.
    QCOMPARE(request.entity(), Entity());
    // The converter would give "x" for any input, so an empty result shows that it is not called
    // for a request without data.
    QVERIFY(request.convertData<QString>([](const QVariant &) { return u"x"_s; }).empty());
}

void tst_JsonApiRequest::convertData()
{
    Request request = Request::makePost(u"users"_s, QString(), Entity(u"user"_s, u"admin"_s));
    // A second entity is needed to tell the two functions apart: convertData() goes through both,
    // while entity() gives the first.
    request.data.push_back(Entity(u"user"_s, u"guest"_s));

    // The reader gets the variant form of an entity, so the id is looked up by its member name in
    // a map and not through the Entity type.
    const std::function<Model::UserInfo(const QVariant &)> reader = [](const QVariant &value) {
        Model::UserInfo user;
        user.login = value.toMap().value(u"id"_s).toString();
        return user;
    };
    const std::vector<Model::UserInfo> users = request.convertData(reader);
    QCOMPARE(users.size(), 2u);
    QCOMPARE(users[0].login, u"admin"_s);
    QCOMPARE(users[1].login, u"guest"_s);

    QCOMPARE(request.entity(), Entity(u"user"_s, u"admin"_s));
}

TARVIK_TEST_MAIN(tst_JsonApiRequest)
#include "tst_jsonapirequest.moc"
