// Entities of the fault register: fault history, current faults and fault code texts.
#include "conversion/jsonapifault.h"

#include "goldenjson.h"
#include "tarviktest.h"

using namespace Qt::StringLiterals;

namespace {

// The writer uses uids as JSON keys in their braced form, so the golden texts below spell them
// with braces, character for character as here.
const QUuid firstUid{u"{f1000000-0000-4000-8000-000000000001}"_s};
const QUuid secondUid{u"{f1000000-0000-4000-8000-000000000002}"_s};

// A local time on a whole second. The fault texts carry neither a zone nor a fraction of a second,
// so milliseconds added here would be lost on the round trip and fail the comparison of times.
const QDateTime morning(QDate(2024, 3, 5), QTime(8, 15, 0));

JsonAPI::Entity entityOf(const QByteArray &json)
{
    return JsonAPI::Entity::fromVariant(GoldenJson::parse(json));
}

// Fault equality leaves out the uid and the time; these tests need them too.
void compareFaults(const std::vector<Model::Fault> &actual, const std::vector<Model::Fault> &expected)
{
    // A failed QCOMPARE normally returns from this helper only. A size mismatch therefore ends
    // before the loop can index past the shorter vector, while the calling test goes on with its
    // next line.
    QCOMPARE(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i].byUid, expected[i].byUid);
        QCOMPARE(actual[i].time, expected[i].time);
        QCOMPARE(actual[i].errorCode, expected[i].errorCode);
        QCOMPARE(actual[i].detailCode, expected[i].detailCode);
    }
}

} // namespace

// Qt Test runs the private slots, so a new test has to be declared here to be run. Q_OBJECT in a
// source file also needs the .moc include after the class.
class tst_JsonApiFault : public QObject
{
    Q_OBJECT

private slots:
    void historyRoundTrip();
    void emptyHistory();
    void currentReadsLastOfEachList();
    void readsLeniently();
    void currentRangeRoundTrip();
    void codesRoundTrip();
};

void tst_JsonApiFault::historyRoundTrip()
{
    // The three faults of the first uid cover a plain one, one with an invalid time, which is
    // written as an empty string, and one of kind none. The second uid has an empty list, which
    // must stay in the text as [].
    const QHash<QUuid, std::vector<Model::Fault>> history{
            {firstUid,
             {Model::Fault(firstUid, morning, Model::Fault::FaultCommunication, 0),
              Model::Fault(firstUid, QDateTime(), Model::Fault::FaultPowerLoss, 7),
              Model::Fault(firstUid, morning.addSecs(60), Model::Fault::FaultNone, 0)}},
            {secondUid, {}}};
    const QByteArray golden(R"({"type": "faults", "id": "1", "attributes": {"by_uid": {
        "{f1000000-0000-4000-8000-000000000001}": [
          {"time": "2024-03-05 08:15:00", "error_code": 1, "detail_code": 0},
          {"time": "", "error_code": 2, "detail_code": 7},
          {"time": "2024-03-05 08:16:00", "error_code": 0, "detail_code": 0}],
        "{f1000000-0000-4000-8000-000000000002}": []}}})");
    QCOMPARE(GoldenJson::compact(JsonAPI::Fault::faultsToVariant(history)),
             GoldenJson::normalised(golden));

    const auto read = JsonAPI::Fault::faultsHistoryFromVariant(entityOf(golden));
    QCOMPARE(read.size(), 2);
    compareFaults(read.value(firstUid), history.value(firstUid));
    // value() also returns an empty vector for a uid that is absent, so only contains() shows that
    // the uid with no faults was kept.
    QVERIFY(read.contains(secondUid));
    QVERIFY(read.value(secondUid).empty());

    // The current reader keeps only the last fault and skips the empty list.
    const auto current = JsonAPI::Fault::faultsFromVariant(entityOf(golden));
    // The last fault of the first uid is FaultNone at 08:16:00. It counts as the current one, so
    // the reader does not drop a uid because its latest code is 0.
    QCOMPARE(current.size(), 1);
    compareFaults({current.value(firstUid)}, {history.value(firstUid).back()});
}

void tst_JsonApiFault::emptyHistory()
{
    // With no uids, "by_uid" is still written, as an empty object, along with the fixed type and
    // id.
    QCOMPARE(GoldenJson::compact(JsonAPI::Fault::faultsToVariant(
                     QHash<QUuid, std::vector<Model::Fault>>())),
             GoldenJson::normalised(R"({"type": "faults", "id": "1",
                                        "attributes": {"by_uid": {}}})"));
}

void tst_JsonApiFault::currentReadsLastOfEachList()
{
    // The fault objects carry no uid, so byUid can only come from the key, here once without and
    // once with braces. The first list holds codes 3 and 4, and the last one gives FaultPowerUsage
    // with detail 9.
    const JsonAPI::Entity entity = entityOf(R"({"attributes": {"by_uid": {
        "f1000000-0000-4000-8000-000000000001": [{"error_code": 3}, {"error_code": 4, "detail_code": 9}],
        "{f1000000-0000-4000-8000-000000000002}": [{"error_code": 5}]}}})");
    const auto current = JsonAPI::Fault::faultsFromVariant(entity);
    QCOMPARE(current.size(), 2);
    QCOMPARE(current.value(firstUid).errorCode, Model::Fault::FaultPowerUsage);
    QCOMPARE(current.value(firstUid).detailCode, 9);
    QCOMPARE(current.value(firstUid).byUid, firstUid);
    QCOMPARE(current.value(secondUid).errorCode, Model::Fault::FaultConfiguration);
}

void tst_JsonApiFault::readsLeniently()
{
    // With and without braces name one uid; names that are no uid meet on the null uid;
    // missing codes read as 0 and a bad time as invalid.
    const JsonAPI::Entity entity = entityOf(R"({"type": "other", "attributes": {"by_uid": {
        "f1000000-0000-4000-8000-000000000001": [{"time": "2024-03-05 08:15:00"}],
        "{f1000000-0000-4000-8000-000000000001}": [{"error_code": "6", "time": "gestern"}],
        "pump": [{"error_code": 1}],
        "valve": [{"error_code": 2}, "not an object"],
        "{f1000000-0000-4000-8000-000000000002}": [{"error_code": 77}, {"error_code": -1},
            {"error_code": 4294967296}, {"error_code": "many"}]}}})");
    // Five keys give three uids: two spellings of the first, "pump" and "valve" together on the
    // null uid, and the second. The code 4294967296 is 2 to the power of 32, whose low 32 bits are
    // 0, so simply cutting it to an int would turn a fault into FaultNone; FaultDevice is expected
    // instead.
    const auto history = JsonAPI::Fault::faultsHistoryFromVariant(entity);
    QCOMPARE(history.size(), 3);
    // Codes no enumerator names keep their number (a newer peer's kinds of fault); one
    // beyond 32 bits is some fault all the same, text that is no number reads as 0.
    compareFaults(history.value(secondUid),
                  {Model::Fault(secondUid, QDateTime(), Model::Fault::GeneralFault(77), 0),
                   Model::Fault(secondUid, QDateTime(), Model::Fault::GeneralFault(-1), 0),
                   Model::Fault(secondUid, QDateTime(), Model::Fault::FaultDevice, 0),
                   Model::Fault(secondUid, QDateTime(), Model::Fault::FaultNone, 0)});
    QCOMPARE(int(history.value(secondUid).front().errorCode), 77);
    // The lists of both spellings are joined, not replaced, with the unbraced one first. The code
    // given as the text "6" is converted to the number 6.
    compareFaults(history.value(firstUid),
                  {Model::Fault(firstUid, morning, Model::Fault::FaultNone, 0),
                   Model::Fault(firstUid, QDateTime(), Model::Fault::FaultDuplicateAddress, 0)});
    // The entry that is not an object is not skipped: it becomes a fault with code 0 and an
    // invalid time, after the faults of "pump" and "valve".
    compareFaults(history.value(QUuid()),
                  {Model::Fault(QUuid(), QDateTime(), Model::Fault::FaultCommunication, 0),
                   Model::Fault(QUuid(), QDateTime(), Model::Fault::FaultPowerLoss, 0),
                   Model::Fault(QUuid(), QDateTime(), Model::Fault::FaultNone, 0)});

    // A "by_uid" that is no object, like an entity without attributes, gives an empty result and
    // no error.
    QVERIFY(JsonAPI::Fault::faultsHistoryFromVariant(entityOf(R"({"attributes": {"by_uid": 5}})"))
                    .isEmpty());
    QVERIFY(JsonAPI::Fault::faultsFromVariant(JsonAPI::Entity()).isEmpty());
    QVERIFY(JsonAPI::Fault::codesFromVariant(JsonAPI::Entity()).isEmpty());
}

void tst_JsonApiFault::currentRangeRoundTrip()
{
    // The published form: one fault per uid, a later one of the same uid replacing the first.
    const std::vector<Model::Fault> changed{
            Model::Fault(firstUid, morning, Model::Fault::FaultCommunication, 1),
            Model::Fault(secondUid, morning, Model::Fault::FaultAuth, 0),
            Model::Fault(firstUid, morning.addSecs(5), Model::Fault::FaultDevice, 2)};
    // This overload takes a range and writes a list of one fault for each uid, the same shape as
    // the history, so the same reader serves both. For the first uid the fault of 08:15:05 with
    // code 3 displaces that of 08:15:00 with code 1.
    const QVariant written = JsonAPI::Fault::faultsToVariant(changed.cbegin(), changed.cend());
    QCOMPARE(GoldenJson::compact(written),
             GoldenJson::normalised(R"({"type": "faults", "id": "1", "attributes": {"by_uid": {
        "{f1000000-0000-4000-8000-000000000001}": [
            {"time": "2024-03-05 08:15:05", "error_code": 3, "detail_code": 2}],
        "{f1000000-0000-4000-8000-000000000002}": [
            {"time": "2024-03-05 08:15:00", "error_code": 10, "detail_code": 0}]}}})"));
    const auto current = JsonAPI::Fault::faultsFromVariant(JsonAPI::Entity::fromVariant(written));
    // changed[0] is left out on purpose, as changed[2] has replaced it.
    compareFaults({current.value(firstUid), current.value(secondUid)}, {changed[2], changed[1]});
}

void tst_JsonApiFault::codesRoundTrip()
{
    const QHash<int, QString> codes{{0, u"Нормальная работа"_s}, {1, u"Ошибка связи"_s}};
    const QVariant written = JsonAPI::Fault::codesToVariant(codes);
    const QVariantMap map = written.toMap();
    QCOMPARE(map.value(u"type"_s).toString(), u"fault_codes"_s);
    QCOMPARE(map.value(u"id"_s).toString(), u"1"_s);
    // The order of "codes" is not defined; read back it is the same table.
    QCOMPARE(map.value(u"attributes"_s).toMap().value(u"codes"_s).toList().size(), 2);
    // Comparing hashes ignores the order of the entries, so the whole table can be checked here
    // although the list has no defined order.
    QCOMPARE(JsonAPI::Fault::codesFromVariant(JsonAPI::Entity::fromVariant(written)), codes);

    const auto read = JsonAPI::Fault::codesFromVariant(entityOf(R"({"attributes": {"codes": [
        {"code": 4, "text": "old"}, {"code": 4, "text": "new"}, {"text": "no code"}, {"code": 99}]}})"));
    // For a repeated code the later text wins, a missing code reads as 0 and a missing text as an
    // empty one. The extra parentheses keep the commas within the braces from splitting the
    // macro's arguments.
    QCOMPARE(read, (QHash<int, QString>{{4, u"new"_s}, {0, u"no code"_s}, {99, QString()}}));
}

TARVIK_TEST_MAIN(tst_JsonApiFault)
#include "tst_jsonapifault.moc"
