/*
 * Tests the conversions between lists of model records and lists of JSON API entities, and the
 * document built from a range of faults. The small helpers build a zone entity, read one back and
 * dig the by_uid map out of a fault document, so the test slots can compare plain values. The
 * slots share nothing but two constant uids and build their other input themselves, so they do not
 * depend on their order. Warning texts for an empty conversion function are matched word for word,
 * so rewording them means changing this test too.
 */
#include "model/devicedescriptor.h"
#include "model/jsonapientitylist.h"
#include "model/zone.h"

#include "tarviktest.h"

#include <QVersionNumber>

using namespace Qt::StringLiterals;

namespace {

// Both texts must parse to distinct, non-null ids: a malformed entity is recognised by its null
// uid, and the two serve as separate map keys.
const QUuid firstUid{u"{4f0b6c2e-1a2b-4c3d-8e9f-000000000001}"_s};
const QUuid secondUid{u"{4f0b6c2e-1a2b-4c3d-8e9f-000000000002}"_s};

// Cannot fail: an id that is no uid gives a null QUuid, and a missing name gives an empty string
// through the invalid variant. The malformed entity in the first test relies on this.
Model::Zone zoneFromEntity(const JsonAPI::Entity &entity)
{
    Model::Zone zone;
    zone.uid = QUuid(entity.id);
    zone.name = entity.attributes.value(u"name"_s).toString();
    return zone;
}

JsonAPI::Entity zoneEntity(const QString &id, const QString &name)
{
    JsonAPI::Entity entity(u"zone"_s, id);
    entity.setAttribute(u"name"_s, name);
    return entity;
}

// A missing or wrongly typed level turns into an empty map here, so an absent by_uid looks the
// same as an empty one. Tests that care about the difference must check the member itself.
QVariantMap byUid(const QVariant &document)
{
    return document.toMap().value(u"attributes"_s).toMap().value(u"by_uid"_s).toMap();
}

} // namespace

class tst_JsonApiEntityList : public QObject
{
    Q_OBJECT

private slots:
    void fromEntitiesKeepsEveryEntity();
    void fromEntitiesPassesArgument();
    void toEntitiesReadsWriterMaps();
    void emptyFunctionsGiveNoRecords();

    void emptyFaultList();
    void faultList();
    void laterFaultOfSameUidWins();
    void faultListFromHash();
};

void tst_JsonApiEntityList::fromEntitiesKeepsEveryEntity()
{
    QVERIFY(JsonAPI::fromEntities<Model::Zone>({}, zoneFromEntity).empty());

    // The middle one is malformed: no id, no attributes. It still gives a record.
    const std::vector<JsonAPI::Entity> entities{zoneEntity(firstUid.toString(), u"Цех"_s),
                                                JsonAPI::Entity::fromVariant(42),
                                                zoneEntity(secondUid.toString(), u"Склад"_s)};
    // The result must stay in step with the input: three entities give three records in the same
    // order, with the malformed one still at index 1 rather than skipped.
    const auto zones = JsonAPI::fromEntities<Model::Zone>(entities, zoneFromEntity);
    QCOMPARE(zones.size(), size_t(3));
    QCOMPARE(zones[0].uid, firstUid);
    QCOMPARE(zones[0].name, u"Цех"_s);
    QVERIFY(zones[1].uid.isNull());
    QVERIFY(zones[1].name.isEmpty());
    QCOMPARE(zones[2].uid, secondUid);
    QCOMPARE(zones[2].name, u"Склад"_s);
}

void tst_JsonApiEntityList::fromEntitiesPassesArgument()
{
    const QVersionNumber version(4, 9, 0);
    std::vector<QVersionNumber> seen;
    const std::vector<JsonAPI::Entity> entities{JsonAPI::Entity(u"device"_s, u"a"_s),
                                                JsonAPI::Entity(u"device"_s, u"b"_s)};
    // The second template argument is the type of the extra value, which is handed on to the
    // conversion function together with the entity.
    const auto devices = JsonAPI::fromEntities<Model::DeviceDescriptor, QVersionNumber>(
            entities,
            [&seen](const JsonAPI::Entity &entity, const QVersionNumber &apiVersion) {
                // Recording the version on each call lets the last comparison prove two things:
                // the function ran once per entity, and it got the version both times.
                seen.push_back(apiVersion);
                Model::DeviceDescriptor device;
                device.url = QUrl(entity.id + u".qml"_s);
                return device;
            },
            version);
    QCOMPARE(devices.size(), size_t(2));
    QCOMPARE(devices[1].url, QUrl(u"b.qml"_s));
    // The extra parentheses keep the comma inside the braces from being taken as a separator of
    // macro arguments.
    QCOMPARE(seen, (std::vector<QVersionNumber>{version, version}));
}

void tst_JsonApiEntityList::toEntitiesReadsWriterMaps()
{
    const QHash<QUuid, QString> empty;
    // The writer sees the hash's value only, not its key, and puts it in as the entity's id. That
    // makes the id the mark by which the loop below matches entities to names.
    const std::function<QVariant(const QString &)> writer = [](const QString &name) {
        return JsonAPI::Entity(u"zone"_s, name).toVariant();
    };
    QVERIFY(JsonAPI::toEntities(empty.cbegin(), empty.cend(), writer).empty());

    const QHash<QUuid, QString> names{{firstUid, u"one"_s}, {secondUid, u"two"_s}};
    const auto entities = JsonAPI::toEntities(names.cbegin(), names.cend(), writer);
    QCOMPARE(entities.size(), size_t(2));
    // Hash iteration order, whatever it is.
    auto it = names.cbegin();
    // The iterator and the entities advance together. This holds because names is const and is not
    // changed between the two walks, so both see the same order.
    for (const JsonAPI::Entity &entity : entities) {
        QCOMPARE(entity.type, u"zone"_s);
        QCOMPARE(entity.id, it.value());
        ++it;
    }
}

void tst_JsonApiEntityList::emptyFunctionsGiveNoRecords()
{
    // A missing function must not throw through a request handler; the records it would
    // have converted are reported in the log instead.
    const std::vector<JsonAPI::Entity> two{zoneEntity(firstUid.toString(), u"a"_s),
                                           zoneEntity(secondUid.toString(), u"b"_s)};
    // Must be set before the call that logs. QTest also fails the test when the announced message
    // does not come, so this line checks the warning and its count, not just hides it.
    QTest::ignoreMessage(QtWarningMsg,
                         "fromEntities: no conversion function given, 2 record(s) dropped");
    QVERIFY(JsonAPI::fromEntities<Model::Zone>(two, {}).empty());

    // An announcement covers a single message, so the second call needs its own. This one takes
    // the overload with an extra argument, which must report the loss in the same words.
    QTest::ignoreMessage(QtWarningMsg,
                         "fromEntities: no conversion function given, 2 record(s) dropped");
    QVERIFY((JsonAPI::fromEntities<Model::DeviceDescriptor, QVersionNumber>(
                     two, {}, QVersionNumber(5, 8, 0))
                     .empty()));

    const QHash<QUuid, QString> names{{firstUid, u"one"_s}};
    QTest::ignoreMessage(QtWarningMsg,
                         "toEntities: no conversion function given, 1 record(s) dropped");
    QVERIFY(JsonAPI::toEntities(names.cbegin(), names.cend(),
                                std::function<QVariant(const QString &)>())
                    .empty());
}

void tst_JsonApiEntityList::emptyFaultList()
{
    // An empty range still has to give a complete document: type, id and an empty by_uid map, so
    // that a reader finds the member in place.
    const std::vector<Model::Fault> faults;
    const QVariantMap document
            = JsonAPI::Fault::faultsToVariant(faults.cbegin(), faults.cend()).toMap();
    QCOMPARE(document.value(u"type"_s).toString(), u"faults"_s);
    QCOMPARE(document.value(u"id"_s).toString(), u"1"_s);
    const QVariantMap attributes = document.value(u"attributes"_s).toMap();
    QCOMPARE(attributes.keys(), QStringList{u"by_uid"_s});
    // The type is checked apart from the content because byUid() would also give an empty map for
    // a missing or wrong value.
    QCOMPARE(attributes.value(u"by_uid"_s).typeId(), QMetaType::QVariantMap);
    QVERIFY(byUid(document).isEmpty());
    QVERIFY(!document.contains(u"relationships"_s));
}

void tst_JsonApiEntityList::faultList()
{
    const std::vector<Model::Fault> faults{
            Model::Fault(firstUid, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)),
                         Model::Fault::FaultPowerLoss, 12),
            Model::Fault(secondUid, QDateTime(), Model::Fault::FaultCommunication, 0)};
    // Plain pointers serve as the range here, while other tests pass vector and hash iterators, so
    // faultsToVariant must not ask for more than a common forward walk.
    const QVariant document
            = JsonAPI::Fault::faultsToVariant(faults.data(), faults.data() + faults.size());
    const QVariantMap map = byUid(document);
    QCOMPARE(map.size(), 2);

    // Keys are uids in their braced text form. The value is a list even though it holds a single
    // fault.
    const QVariantList first = map.value(firstUid.toString(QUuid::WithBraces)).toList();
    QCOMPARE(first.size(), 1);
    const QVariantMap fault = first.first().toMap();
    QCOMPARE(fault.value(u"time"_s).toString(), u"2024-03-05 07:08:09"_s);
    QCOMPARE(fault.value(u"error_code"_s).toInt(), int(Model::Fault::FaultPowerLoss));
    QCOMPARE(fault.value(u"detail_code"_s).toInt(), 12);
    // Together with the three checks above, the size shows that nothing else is written into a
    // fault.
    QCOMPARE(fault.size(), 3);

    const QVariantList second = map.value(secondUid.toString(QUuid::WithBraces)).toList();
    QCOMPARE(second.size(), 1);
    // An invalid QDateTime reads as empty text, and the fault is still listed.
    QCOMPARE(second.first().toMap().value(u"time"_s).toString(), QString());
    // The literal 1 instead of the enumerator pins the number that stands in the document, so
    // renumbering the enum fails here.
    QCOMPARE(second.first().toMap().value(u"error_code"_s).toInt(), 1);
}

void tst_JsonApiEntityList::laterFaultOfSameUidWins()
{
    // Both faults have the same uid, so they compete for one key. The second replaces the first
    // instead of joining its list: one key, one element, detail code 2.
    const std::vector<Model::Fault> faults{
            Model::Fault(firstUid, QDateTime(), Model::Fault::FaultCommunication, 1),
            Model::Fault(firstUid, QDateTime(), Model::Fault::FaultDevice, 2)};
    const QVariantMap map = byUid(JsonAPI::Fault::faultsToVariant(faults.cbegin(), faults.cend()));
    QCOMPARE(map.size(), 1);
    const QVariantList list = map.value(firstUid.toString(QUuid::WithBraces)).toList();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().toMap().value(u"error_code"_s).toInt(), int(Model::Fault::FaultDevice));
    QCOMPARE(list.first().toMap().value(u"detail_code"_s).toInt(), 2);
}

void tst_JsonApiEntityList::faultListFromHash()
{
    const QHash<QUuid, Model::Fault> faults{
            {firstUid, Model::Fault(firstUid, QDateTime(), Model::Fault::FaultAuth, 3)},
            {secondUid, Model::Fault(secondUid, QDateTime(), Model::Fault::FaultNoRouter, 4)}};
    // Hash iterators dereference to the value, so the map key comes from the fault's own uid. The
    // order of the hash is unspecified, which is why the result is looked up by uid.
    const QVariantMap map = byUid(JsonAPI::Fault::faultsToVariant(faults.cbegin(), faults.cend()));
    QCOMPARE(map.size(), 2);
    QCOMPARE(map.value(secondUid.toString(QUuid::WithBraces))
                     .toList()
                     .first()
                     .toMap()
                     .value(u"detail_code"_s)
                     .toInt(),
             4);
}

// The moc include after this line is needed because the Q_OBJECT class is defined in a source file
// instead of a header.
TARVIK_TEST_MAIN(tst_JsonApiEntityList)
#include "tst_jsonapientitylist.moc"
