/*
 * Checks how a schedule day and a single action blueprint instance are written as JSON:API
 * entities and read back. A day nests three levels, from day to time points to blueprint
 * instances, and keeps its zones under "relationships" instead of "attributes". The same kind of
 * instance also travels as an entity of its own, where the entity id takes the place of the
 * blueprint attribute. The builder functions give both the input of the writer and the expected
 * result of the reader, so they must change together with the golden texts. Sets need care, as
 * JSON arrays compare in order.
 */
#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapischeduleday.h"

#include "jsonapiwire.h"
#include <QJsonArray>
#include "tarviktest.h"

using namespace Qt::StringLiterals;
using JsonApiWire::entity;
using JsonApiWire::json;
using JsonApiWire::received;

namespace {

const QUuid uidA = QUuid::fromString(u"{11111111-1111-1111-1111-111111111111}"_s);
const QUuid uidB = QUuid::fromString(u"{22222222-2222-2222-2222-222222222222}"_s);
const QUuid uidC = QUuid::fromString(u"{33333333-3333-3333-3333-333333333333}"_s);

// One property has a manual control and the other has none, which appears in the JSON as
// "control": null with the key still present. The values are an integer and a string, so the type
// tag next to each value is covered as well.
Model::ActionBlueprintInstance instance()
{
    return Model::ActionBlueprintInstance(
            uidC,
            {Model::ExposedPropertyValue(uidA, u"level"_s, Model::TypedValue::fromInteger(5),
                                         Model::PropertyManualControl::ControlSlider),
             Model::ExposedPropertyValue(uidB, u"text"_s, Model::TypedValue::fromString(u"x"_s),
                                         std::nullopt)},
            {uidA, uidB});
}

// Wraps each instance in a list of one, because the model's comparison works on lists of
// instances.
bool sameInstance(const Model::ActionBlueprintInstance &a, const Model::ActionBlueprintInstance &b)
{
    return Model::sameInstances({a}, {b});
}

// The first point has an instance and whole minutes, the second has seconds and no actions, so
// both an empty action list and a time with seconds pass through the golden text.
Model::ScheduleDay day()
{
    Model::ScheduleDay day;
    day.uid = uidA;
    day.name = u"Будни"_s;
    day.daysOfWeek = {0, 1, 4};
    day.zones = {uidB, uidC};
    day.points = {{QTime(7, 45), {instance()}}, {QTime(18, 0, 30), {}}};
    return day;
}

} // namespace

class tst_JsonApiSchedules : public QObject
{
    Q_OBJECT

private slots:
    void scheduleDayGolden();
    void scheduleDayWithoutZones();
    void scheduleDayPointTimes_data();
    void scheduleDayPointTimes();
    void scheduleDayLenientReading();
    void oneshotGolden();
    void oneshotEmptyAndRepeated();
};

void tst_JsonApiSchedules::scheduleDayGolden()
{
    const QJsonObject golden = json(R"({"type":"schedule_day",
        "id":"{11111111-1111-1111-1111-111111111111}",
        "attributes":{"name":"Будни","week_days":[0,1,4],"points":[
          {"time":"07:45:00","blueprints":[{"blueprint":"33333333-3333-3333-3333-333333333333",
            "properties":[
              {"control":"ControlSlider","node":"11111111-1111-1111-1111-111111111111",
               "property":"level","value":{"type":"integer","value":5}},
              {"control":null,"node":"22222222-2222-2222-2222-222222222222",
               "property":"text","value":{"type":"string","value":"x"}}],
            "zones":["{11111111-1111-1111-1111-111111111111}",
                     "{22222222-2222-2222-2222-222222222222}"]}]},
          {"time":"18:00:30","blueprints":[]}]},
        "relationships":{"zones":{"data":[
          {"type":"zone","id":"{22222222-2222-2222-2222-222222222222}"},
          {"type":"zone","id":"{33333333-3333-3333-3333-333333333333}"}]}}})");
    QJsonObject written = json(JsonAPI::ScheduleDay::toVariant(day()));
    // The zones of the instance are a set: compare them apart from the rest.
    QCOMPARE(written[u"attributes"_s][u"points"_s][0][u"blueprints"_s][0][u"zones"_s]
                     .toArray()
                     .size(),
             2);
    // QJson objects and arrays are values, so each level taken out is a copy. After the zones are
    // removed, each copy has to be put back into its parent from the inside out, or the removal
    // would be lost. Only the first instance of the first point is handled, which is enough for
    // day(). The argument is a copy too, so the caller's object keeps its zones.
    const auto withoutInstanceZones = [](QJsonObject object) {
        QJsonObject attributes = object[u"attributes"_s].toObject();
        QJsonArray points = attributes[u"points"_s].toArray();
        QJsonObject first = points[0].toObject();
        QJsonArray blueprints = first[u"blueprints"_s].toArray();
        QJsonObject blueprint = blueprints[0].toObject();
        blueprint.remove(u"zones"_s);
        blueprints[0] = blueprint;
        first[u"blueprints"_s] = blueprints;
        points[0] = first;
        attributes[u"points"_s] = points;
        object[u"attributes"_s] = attributes;
        return object;
    };
    // The week days and the zones under "relationships" stay in this compare. They are sets in the
    // model, but have to be written in the order shown in the golden text: 0, 1, 4 and uidB before
    // uidC.
    QCOMPARE(withoutInstanceZones(written), withoutInstanceZones(golden));

    const Model::ScheduleDay read = JsonAPI::ScheduleDay::fromVariant(entity(golden));
    QCOMPARE(read.uid, uidA);
    QCOMPARE(read.name, u"Будни"_s);
    QCOMPARE(read.daysOfWeek, day().daysOfWeek);
    QCOMPARE(read.zones, day().zones);
    QCOMPARE(read.points.size(), size_t(2));
    QCOMPARE(read.points[0].time, QTime(7, 45));
    QVERIFY(sameInstance(read.points[0].actions.at(0), instance()));
    QCOMPARE(read.points[1].time, QTime(18, 0, 30));
    QVERIFY(read.points[1].actions.empty());
}

void tst_JsonApiSchedules::scheduleDayWithoutZones()
{
    Model::ScheduleDay empty;
    empty.uid = uidA;
    const QVariant written = JsonAPI::ScheduleDay::toVariant(empty);
    // With no zones the whole "relationships" key is left out, while empty points and week days
    // are still written as empty lists.
    QCOMPARE(json(written), json(R"({"type":"schedule_day",
        "id":"{11111111-1111-1111-1111-111111111111}",
        "attributes":{"name":"","points":[],"week_days":[]}})"));
    const Model::ScheduleDay read = JsonAPI::ScheduleDay::fromVariant(received(written));
    QVERIFY(read.zones.isEmpty());
    QVERIFY(read.daysOfWeek.isEmpty());
    QVERIFY(read.points.empty());
}

void tst_JsonApiSchedules::scheduleDayPointTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("writtenBack");

    // Seconds are optional when reading but are always written, so "08:30" comes back as
    // "08:30:00".
    QTest::addRow("without seconds") << u"08:30"_s << QTime(8, 30) << u"08:30:00"_s;
    // The schedule compares points in milliseconds: a fraction survives the round trip.
    QTest::addRow("fraction") << u"12:00:00.250"_s << QTime(12, 0, 0, 250) << u"12:00:00.250"_s;
    // Both rows give an invalid time, which is written as empty text. The original word "noon" is
    // not kept.
    QTest::addRow("empty") << u""_s << QTime() << u""_s;
    QTest::addRow("not a time") << u"noon"_s << QTime() << u""_s;
}

void tst_JsonApiSchedules::scheduleDayPointTimes()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QFETCH(QString, writtenBack);
    const Model::ScheduleDay read = JsonAPI::ScheduleDay::fromVariant(
            entity(R"({"type":"schedule_day","id":"x","attributes":{"points":[{"time":")"
                   + text.toUtf8() + R"("}]}})"));
    // The point itself is kept even if its time cannot be read, so a bad time does not remove it
    // from the day.
    QCOMPARE(read.points.size(), size_t(1));
    // A time that does not parse stays invalid, never a valid time of day.
    QCOMPARE(read.points[0].time.isValid(), time.isValid());
    if (time.isValid())
        QCOMPARE(read.points[0].time, time);
    // A fraction is written only when there is one: "12:00:00.250" keeps its milliseconds, while
    // 08:30 gets none.
    QCOMPARE(json(JsonAPI::ScheduleDay::toVariant(read))[u"attributes"_s][u"points"_s][0][u"time"_s]
                     .toString(),
             writtenBack);
}

void tst_JsonApiSchedules::scheduleDayLenientReading()
{
    const Model::ScheduleDay read = JsonAPI::ScheduleDay::fromVariant(entity(R"({
        "type":"week","id":"not a uid","attributes":{"week_days":[0,0,6,"3"],
        "points":[{"time":"20:00:00"},5,{"time":"06:00:00","actions":[{"blueprint":"x"}]}]},
        "relationships":{"zones":{"data":[
          {"type":"button","id":"22222222-2222-2222-2222-222222222222"},
          {"type":"zone","id":"{22222222-2222-2222-2222-222222222222}"}]}}})"));
    QCOMPARE(read.uid, QUuid());
    // The repeated 0 collapses in the set and the text "3" is read as a number, so [0,0,6,"3"]
    // gives the days 0, 3 and 6.
    QCOMPARE(read.daysOfWeek, QSet<int>({0, 3, 6}));
    // Both entries carry uidB, one without braces and one with them, and the set holds it once.
    QCOMPARE(read.zones, QSet<QUuid>({uidB}));
    // Points come out in time order: the one that is no object (invalid time) first.
    QCOMPARE(read.points.size(), size_t(3));
    // The input order is 20:00, no object, 06:00. An invalid QTime sorts before every valid one,
    // so the reader's ordering gives invalid, 06:00, 20:00.
    QVERIFY(!read.points[0].time.isValid());
    QCOMPARE(read.points[1].time, QTime(6, 0));
    // Only "blueprints" carries the instances of a point.
    QVERIFY(read.points[1].actions.empty());
    QCOMPARE(read.points[2].time, QTime(20, 0));
}

void tst_JsonApiSchedules::oneshotGolden()
{
    const QJsonObject golden = json(R"({"type":"oneshot_blueprint",
        "id":"{33333333-3333-3333-3333-333333333333}","attributes":{
        "properties":[
          {"control":"ControlSlider","node":"11111111-1111-1111-1111-111111111111",
           "property":"level","value":{"type":"integer","value":5}},
          {"control":null,"node":"22222222-2222-2222-2222-222222222222",
           "property":"text","value":{"type":"string","value":"x"}}],
        "zones":["{11111111-1111-1111-1111-111111111111}",
                 "{22222222-2222-2222-2222-222222222222}"]}})");
    QJsonObject written = json(JsonAPI::ActionBlueprintInstance::toVariant(instance()));
    // On its own an instance is identified by the entity id, which holds the blueprint uid, so
    // repeating it as an attribute would store it twice.
    QVERIFY(!written[u"attributes"_s].toObject().contains(u"blueprint"_s));
    // The properties are a list and compare in order. The zones are a set and are left out here;
    // they are covered by reading the golden text back.
    QCOMPARE(written[u"attributes"_s][u"properties"_s], golden[u"attributes"_s][u"properties"_s]);
    QVERIFY(sameInstance(JsonAPI::ActionBlueprintInstance::fromVariant(entity(golden)),
                         instance()));

    // Another type name reads the same.
    golden[u"type"_s] = u"blueprint"_s;
    QVERIFY(sameInstance(JsonAPI::ActionBlueprintInstance::fromVariant(entity(golden)),
                         instance()));
}

void tst_JsonApiSchedules::oneshotEmptyAndRepeated()
{
    // Unlike the relationships of a day, empty properties and zones are written as empty lists and
    // their keys stay.
    const QVariant written = JsonAPI::ActionBlueprintInstance::toVariant(
            Model::ActionBlueprintInstance(uidC, {}, {}));
    QCOMPARE(json(written), json(R"({"type":"oneshot_blueprint",
        "id":"{33333333-3333-3333-3333-333333333333}",
        "attributes":{"properties":[],"zones":[]}})"));

    const Model::ActionBlueprintInstance read = JsonAPI::ActionBlueprintInstance::fromVariant(
            entity(R"({"type":"oneshot_blueprint","id":"33333333-3333-3333-3333-333333333333",
                "attributes":{"zones":["{11111111-1111-1111-1111-111111111111}",
                                       "11111111-1111-1111-1111-111111111111"]}})"));
    QCOMPARE(read.blueprint, uidC);
    // The two spellings, with and without braces, are the same uid, so the repeated zone is stored
    // once.
    QCOMPARE(read.zones, QSet<QUuid>({uidA}));
    // A missing "properties" key reads as an empty list, the same as one that is written empty.
    QVERIFY(read.properties.empty());

    // An id that is no uid still yields an instance, with a null blueprint, so code that uses the
    // result has to check for that itself.
    QCOMPARE(JsonAPI::ActionBlueprintInstance::fromVariant(
                     entity(R"({"type":"oneshot_blueprint","id":"run"})"))
                     .blueprint,
             QUuid());
}

TARVIK_TEST_MAIN(tst_JsonApiSchedules)
#include "tst_jsonapischedules.moc"
