/*
 * Checks how a JSON:API entity is read from variants, changed in memory and written back. The
 * tables go from JSON text through QJsonDocument to a variant, then through Entity::fromVariant
 * and toVariant back to text, and the expected text passes the same JSON steps before it is
 * compared. Reading is lenient: malformed parts become empty or are dropped instead of causing an
 * error, and the tests fix which of the two happens. Relationships are ordered lists of
 * identifiers stored under a name, and the difference between an empty list and no relationship is
 * kept.
 */
#include "model/jsonapientity.h"

#include "tarviktest.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
using JsonAPI::Entity;
using JsonAPI::ResourceIdentifier;

namespace {

// Stops the whole run on malformed JSON. Otherwise a typing error in a table would yield an
// invalid variant, which Entity reads as an empty entity, and the row would fail for a misleading
// reason.
QVariant parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in test table: %s", json.constData());
    return document.toVariant();
}

// Takes an Entity directly too, through its implicit conversion to QVariant. Keys come out sorted
// and without spaces, so {"type":"zone","id":""} is written as {"id":"","type":"zone"}.
QByteArray write(const QVariant &value)
{
    return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
}

// Key order of the expected texts does not matter: both sides go through QJsonDocument.
QByteArray normalised(const QByteArray &json)
{
    return write(parse(json));
}

} // namespace

class tst_JsonApiEntity : public QObject
{
    Q_OBJECT

private slots:
    void readWrite_data();
    void readWrite();
    void readNonMap_data();
    void readNonMap();
    void readFields();
    void writeMinimal();
    void setAttributeReplaces();
    void addRelationship();
    void attributeConverts_data();
    void attributeConverts();
    void setToManyRelationship();
    void absentRelationshipIsNotCreated();
    void relationshipsFromWholeMapOrObject();
    void malformedRelationshipsKeptAsSent();
    void nullMetaSurvives();
    void placeholder();
};

// Where the two texts of a row are equal, the content survives reading and writing. Where they
// differ, the row shows what reading drops or fills in.
void tst_JsonApiEntity::readWrite_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    QTest::addRow("type and empty id")
            << QByteArray(R"({"type":"zone","id":""})") << QByteArray(R"({"type":"zone","id":""})");
    QTest::addRow("missing id written empty")
            << QByteArray(R"({"type":"zone"})") << QByteArray(R"({"type":"zone","id":""})");
    QTest::addRow("attributes kept")
            << QByteArray(R"({"type":"zone","id":"x","attributes":{"name":"Hall","level":3}})")
            << QByteArray(R"({"type":"zone","id":"x","attributes":{"name":"Hall","level":3}})");
    QTest::addRow("empty attributes dropped")
            << QByteArray(R"({"type":"zone","id":"x","attributes":{}})")
            << QByteArray(R"({"type":"zone","id":"x"})");
    QTest::addRow("attributes as list dropped")
            << QByteArray(R"({"type":"zone","id":"x","attributes":[1,2]})")
            << QByteArray(R"({"type":"zone","id":"x"})");
    // The type is held as text, so the number 5 comes back as "5" and not as a number.
    QTest::addRow("number as type")
            << QByteArray(R"({"type":5,"id":"x"})") << QByteArray(R"({"type":"5","id":"x"})");
    // An empty list is content and stays, in contrast to the next row, where the missing data key
    // makes the whole relationship disappear.
    QTest::addRow("empty relationship list kept")
            << QByteArray(R"({"type":"zone","id":"x","relationships":{"zones":{"data":[]}}})")
            << QByteArray(R"({"type":"zone","id":"x","relationships":{"zones":{"data":[]}}})");
    QTest::addRow("relationship without data dropped")
            << QByteArray(R"({"type":"zone","id":"x","relationships":{"zones":{"meta":1}}})")
            << QByteArray(R"({"type":"zone","id":"x"})");
    // A single object is not wrapped into a list of one: the name zones stays, but its identifier
    // is lost from the list.
    QTest::addRow("relationship data as object gives empty list")
            << QByteArray(
                       R"({"type":"zone","id":"x","relationships":{"zones":{"data":{"id":"a"}}}})")
            << QByteArray(R"({"type":"zone","id":"x","relationships":{"zones":{"data":[]}}})");
    QTest::addRow("relationship data as text gives empty list")
            << QByteArray(R"({"type":"zone","id":"x","relationships":{"zones":{"data":"ab"}}})")
            << QByteArray(R"({"type":"zone","id":"x","relationships":{"zones":{"data":[]}}})");
    QTest::addRow("meta kept, absent meta not written")
            << QByteArray(R"({"type":"t","id":"x","relationships":{"nodes":{"data":[
                   {"type":"node","id":"1","meta":{"k":1}},{"type":"node","id":"2"}]}}})")
            << QByteArray(R"({"type":"t","id":"x","relationships":{"nodes":{"data":[
                   {"type":"node","id":"1","meta":{"k":1}},{"type":"node","id":"2"}]}}})");
    // Identifiers form a list and not a set: 2, 1, 2 comes back in that order, with the repeat.
    QTest::addRow("identifiers keep order and repeats")
            << QByteArray(R"({"type":"t","id":"x","relationships":{"a":{"data":[
                   {"type":"z","id":"2"},{"type":"z","id":"1"},{"type":"z","id":"2"}]}}})")
            << QByteArray(R"({"type":"t","id":"x","relationships":{"a":{"data":[
                   {"type":"z","id":"2"},{"type":"z","id":"1"},{"type":"z","id":"2"}]}}})");
    // The bad entry keeps its place as an identifier with empty type and id, so the number of
    // entries does not change.
    QTest::addRow("non-map identifier reads empty")
            << QByteArray(R"({"type":"t","id":"x","relationships":{"a":{"data":["oops"]}}})")
            << QByteArray(
                       R"({"type":"t","id":"x","relationships":{"a":{"data":[{"type":"","id":""}]}}})");
    QTest::addRow("unknown keys ignored")
            << QByteArray(R"({"type":"t","id":"x","links":{"self":"y"}})")
            << QByteArray(R"({"type":"t","id":"x"})");
}

void tst_JsonApiEntity::readWrite()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);

    const Entity entity = Entity::fromVariant(parse(input));
    QCOMPARE(write(entity.toVariant()), normalised(output));
    // The implicit conversion is the same writer.
    QCOMPARE(QVariant(entity), entity.toVariant());
}

void tst_JsonApiEntity::readNonMap_data()
{
    QTest::addColumn<QVariant>("input");

    QTest::addRow("invalid") << QVariant();
    QTest::addRow("string") << QVariant(u"zone"_s);
    QTest::addRow("number") << QVariant(7);
    // A list is not taken as pairs of key and value, so "type" followed by "zone" does not set the
    // type.
    QTest::addRow("list") << QVariant(QVariantList{u"type"_s, u"zone"_s});
}

void tst_JsonApiEntity::readNonMap()
{
    QFETCH(QVariant, input);

    const Entity entity = Entity::fromVariant(input);
    // Equality with a default entity is followed by a check of the fields one by one, so the test
    // does not rest on the comparison operator alone.
    QCOMPARE(entity, Entity());
    QVERIFY(entity.type.isEmpty());
    QVERIFY(entity.id.isEmpty());
    QVERIFY(entity.attributes.isEmpty());
    QVERIFY(entity.relationships.isEmpty());
}

void tst_JsonApiEntity::readFields()
{
    const Entity entity = Entity::fromVariant(parse(R"({"type":"zone","id":"{4b1c}",
        "attributes":{"name":"Hall"},
        "relationships":{"devices":{"data":[{"type":"device","id":"d1","meta":{"k":1}},
                                            {"type":"device","id":"d2"}]}}})"));
    QCOMPARE(entity.type, u"zone"_s);
    // The id is plain text: "{4b1c}" is no complete UUID, yet it is kept unchanged.
    QCOMPARE(entity.id, u"{4b1c}"_s);
    QCOMPARE(entity.attributes, (QVariantMap{{u"name"_s, u"Hall"_s}}));
    const std::vector<ResourceIdentifier> devices = entity.relationship(u"devices"_s);
    // Guards the indexing below, since a failed comparison leaves the slot.
    QCOMPARE(devices.size(), 2u);
    QCOMPARE(devices[0].type, u"device"_s);
    QCOMPARE(devices[0].id, u"d1"_s);
    // The number read from JSON is not stored as an int, but QVariant compares numbers by value,
    // so it still equals the 1 given here.
    QCOMPARE(devices[0].meta.toMap(), (QVariantMap{{u"k"_s, 1}}));
    QCOMPARE(devices[1].id, u"d2"_s);
    // A missing meta is an invalid variant. A meta of null is a valid one, and nullMetaSurvives
    // relies on that difference.
    QVERIFY(!devices[1].meta.isValid());
}

void tst_JsonApiEntity::writeMinimal()
{
    const QVariantMap map = Entity(u"zone"_s, QString()).toVariant().toMap();
    QCOMPARE(map, (QVariantMap{{u"type"_s, u"zone"_s}, {u"id"_s, QString()}}));
    // A null QString still has to go out as a string. An invalid variant in its place would become
    // null in the JSON text instead of "".
    QCOMPARE(map.value(u"id"_s).typeId(), QMetaType::QString);
}

void tst_JsonApiEntity::setAttributeReplaces()
{
    Entity entity(u"zone"_s, u"x"_s);
    entity.setAttribute(u"name"_s, u"Old"_s);
    entity.setAttribute(u"name"_s, u"New"_s);
    QCOMPARE(entity.attributes, (QVariantMap{{u"name"_s, u"New"_s}}));

    const QVariantMap map = entity.toVariant().toMap();
    // QVariantMap returns its keys sorted, hence this order. There is no relationships key because
    // the entity has none.
    QCOMPARE(map.keys(), (QStringList{u"attributes"_s, u"id"_s, u"type"_s}));
}

void tst_JsonApiEntity::addRelationship()
{
    Entity entity(u"response"_s, u"r"_s);
    // Empty braces for the meta give an identifier equal to one without meta, and the text written
    // below has no meta key for it.
    entity.addRelationship(u"added"_s, u"zone"_s, u"A"_s, {});
    // Adds to the list that addRelationship started, so "added" ends up with A and then B.
    entity.appendToRelationship(u"added"_s, u"zone"_s, u"B"_s);
    entity.addRelationship(u"changed"_s, u"zone"_s, u"C"_s, {{u"k"_s, 1}});

    QCOMPARE(entity.relationship(u"added"_s),
             (std::vector<ResourceIdentifier>{{u"zone"_s, u"A"_s, {}}, {u"zone"_s, u"B"_s, {}}}));
    const auto changed = entity.relationship(u"changed"_s);
    QCOMPARE(changed.size(), 1u);
    QCOMPARE(changed[0].meta, QVariant(QVariantMap{{u"k"_s, 1}}));

    QCOMPARE(write(entity), normalised(R"({"type":"response","id":"r","relationships":{
        "added":{"data":[{"type":"zone","id":"A"},{"type":"zone","id":"B"}]},
        "changed":{"data":[{"type":"zone","id":"C","meta":{"k":1}}]}}})"));
}

void tst_JsonApiEntity::attributeConverts_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("flag");

    // The defaults "-", -1 and true differ from the zero values of their types, so a row shows
    // whether the default or a failed conversion produced the result.
    QTest::addRow("missing gives the defaults") << QByteArray("{}") << u"-"_s << -1.0 << true;
    // The default stands in for a missing key, not for a failed conversion: "abc" read as a number
    // gives 0 and not -1. As a flag it is true, as QVariant treats text other than an empty one,
    // "0" or "false".
    QTest::addRow("values of the right type") << QByteArray(R"({"v": "abc"})") << u"abc"_s << 0.0
                                              << true;
    QTest::addRow("number to text") << QByteArray(R"({"v": 12.5})") << u"12.5"_s << 12.5 << true;
    QTest::addRow("numeric text to number") << QByteArray(R"({"v": "7"})") << u"7"_s << 7.0
                                            << true;
    // A null counts as present, so the caller's defaults are not used and the results are an empty
    // text, 0 and false.
    QTest::addRow("null is present") << QByteArray(R"({"v": null})") << QString() << 0.0 << false;
    QTest::addRow("object converts to nothing")
            << QByteArray(R"({"v": {"a": 1}})") << QString() << 0.0 << false;
    QTest::addRow("zero is false") << QByteArray(R"({"v": 0})") << u"0"_s << 0.0 << false;
}

void tst_JsonApiEntity::attributeConverts()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(bool, flag);

    Entity entity(u"zone"_s, u"1"_s);
    entity.attributes = parse(attributes).toMap();
    // Reads the same attribute as three types in turn. For 12.5 that gives "12.5", 12.5 and true.
    QCOMPARE(entity.attribute<QString>(u"v"_s, u"-"_s), text);
    QCOMPARE(entity.attribute<double>(u"v"_s, -1.0), number);
    QCOMPARE(entity.attribute<bool>(u"v"_s, true), flag);
    // Without a default a missing key gives the zero value.
    QCOMPARE(entity.attribute<QString>(u"absent"_s), QString());
    QCOMPARE(entity.attribute<int>(u"absent"_s), 0);
}

void tst_JsonApiEntity::setToManyRelationship()
{
    Entity entity(u"blueprint"_s, u"b"_s);
    // The relationship name is the type with an "s" added: "zone" goes to "zones" and
    // "nested_node" to "nested_nodes".
    entity.setToManyRelationship(u"zone"_s, u"1"_s);
    // In spite of the word set, a second call with the same type appends and does not replace, so
    // the three calls leave two relationships, the first with two members.
    entity.setToManyRelationship(u"zone"_s, u"2"_s);
    entity.setToManyRelationship(u"nested_node"_s, u"n"_s);

    QCOMPARE(entity.relationships.size(), 2);
    QCOMPARE(entity.relationship(u"zones"_s),
             (std::vector<ResourceIdentifier>{{u"zone"_s, u"1"_s, {}}, {u"zone"_s, u"2"_s, {}}}));
    QCOMPARE(entity.relationship(u"nested_nodes"_s),
             (std::vector<ResourceIdentifier>{{u"nested_node"_s, u"n"_s, {}}}));
}

void tst_JsonApiEntity::absentRelationshipIsNotCreated()
{
    const Entity entity(u"zone"_s, u"x"_s);
    // Asking for an unknown name gives an empty list and must leave no entry behind, because an
    // empty entry would be written out as a relationship with empty data.
    QVERIFY(entity.relationship(u"zones"_s).empty());
    QVERIFY(entity.relationships.isEmpty());
    QVERIFY(!entity.toVariant().toMap().contains(u"relationships"_s));
}

void tst_JsonApiEntity::relationshipsFromWholeMapOrObject()
{
    const QVariant whole = parse(R"({"type":"t","id":"x","relationships":{
        "zones":{"data":[{"type":"zone","id":"1"}]},"nodes":{"data":[]}}})");
    const QVariant object = whole.toMap().value(u"relationships"_s);

    // Accepts either the whole entity map or just its relationships object, and both give the same
    // result.
    const Entity::Relationships fromWhole = Entity::relationshipsFromVariant(whole);
    QCOMPARE(fromWhole.size(), 2);
    QCOMPARE(fromWhole, Entity::relationshipsFromVariant(object));
    QCOMPARE(fromWhole.value(u"zones"_s),
             (std::vector<ResourceIdentifier>{{u"zone"_s, u"1"_s, {}}}));
    // contains() is the right question here: nodes is present with an empty list, which a test for
    // emptiness could not tell from a missing name.
    QVERIFY(fromWhole.contains(u"nodes"_s));

    Entity entity;
    entity.relationships = fromWhole;
    QCOMPARE(entity.relationshipsToVariant(), object);
}

// A relationship whose members are no list reads as none, leniently, as stored files and
// answers are read; what the document sent is kept beside for the reader of a change, and is
// no part of the entity's value.
void tst_JsonApiEntity::malformedRelationshipsKeptAsSent()
{
    const QVariant document = parse(R"({"type":"t","id":"x","relationships":{
        "zones":{"data":{"type":"zone","id":"1"}},"nodes":{"data":[{"type":"node","id":"2"}]}}})");
    const Entity entity = Entity::fromVariant(document);
    // The members of zones arrive as a single object, so the list is empty, while the well-formed
    // nodes next to it is read as usual.
    QVERIFY(entity.relationship(u"zones"_s).empty());
    QCOMPARE(entity.relationship(u"nodes"_s),
             (std::vector<ResourceIdentifier>{{u"node"_s, u"2"_s, {}}}));
    QCOMPARE(entity.sentRelationships, document.toMap().value(u"relationships"_s));

    // An entity built by hand has no sent part but the same relationships. It must equal the one
    // that was read, or comparisons would depend on where an entity came from.
    Entity made(u"t"_s, u"x"_s);
    made.relationships = entity.relationships;
    QVERIFY(!made.sentRelationships.isValid());
    QCOMPARE(made, entity);
    // Without a relationships key in the document the sent part stays invalid, so a reader can
    // tell that nothing was sent.
    QVERIFY(!Entity::fromVariant(parse(R"({"type":"t","id":"x"})")).sentRelationships.isValid());
}

void tst_JsonApiEntity::nullMetaSurvives()
{
    const QByteArray json
            = R"({"type":"t","id":"x","relationships":{"a":{"data":[{"type":"z","id":"1","meta":null}]}}})";
    const Entity entity = Entity::fromVariant(parse(json));
    // A JSON null arrives as a valid variant holding a null. Testing the meta for null instead of
    // validity when writing would drop the key from the output.
    QVERIFY(entity.relationship(u"a"_s).at(0).meta.isValid());
    QCOMPARE(write(entity), normalised(json));
}

void tst_JsonApiEntity::placeholder()
{
    const Entity &placeholder = Entity::placeholder();
    QCOMPARE(placeholder.type, u"invalid"_s);
    QCOMPARE(placeholder.id, u"invalid"_s);
    QVERIFY(placeholder.attributes.isEmpty());
    QVERIFY(placeholder.relationships.isEmpty());
    // Both calls return the same object and not an equal copy, so the address stays the same
    // between them.
    QCOMPARE(&Entity::placeholder(), &placeholder);
}

TARVIK_TEST_MAIN(tst_JsonApiEntity)
#include "tst_jsonapientity.moc"
