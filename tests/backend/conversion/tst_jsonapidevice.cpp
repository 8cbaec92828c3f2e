// Entities of devices and of what the server reports about them: function calls,
// power-on hours, radio gateway status and the statistics store's size.
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapifunctioncall.h"
#include "conversion/jsonapipoweron.h"
#include "conversion/jsonapiradiostatus.h"
#include "conversion/jsonapistatisticsinfo.h"
#include "conversion/radiouid.h"

#include "goldenjson.h"
#include "tarviktest.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using GoldenJson::checkReadsAs;
using GoldenJson::checkRoundTrip;

namespace {

// The expected JSON in the tests spells these uids out as text, so a new value here has to be
// repeated in the goldens. deviceUid and gatewayUid differ in the last byte alone, 01 against ff,
// so one written in place of the other shows up as a mismatch.
const QUuid deviceUid{u"{e1000000-0000-4000-8000-000000000001}"_s};
const QUuid zoneUid{u"{c1000000-0000-4000-8000-000000000001}"_s};
const QUuid gatewayUid{u"{e1000000-0000-4000-8000-0000000000ff}"_s};

// Builds the device for the deviceRoundTrip rows. Version 3, power 80 and the Cyrillic name are
// fixed because the goldens contain them, and the name also checks that non-ASCII text survives
// writing and reading. Address and radio uid are left to the row, since their JSON form is what
// changes with the peer version.
Model::DeviceDescriptor lamp(const Model::TypedValue &address, const QUuid &radioUid)
{
    return Model::DeviceDescriptor(QUrl(u"Lamp.qml"_s), deviceUid, zoneUid, 3, address,
                                   {{u"power"_s, 80}, {u"name"_s, u"Лампа"_s}}, radioUid);
}

// Binds a peer version to toVariant and so gives the one-argument writer that the GoldenJson
// helpers are called with. Writer and reader are bound separately because a test may need two
// versions: deviceReadsLeniently reads as the row's peer but writes as 5.8.0.
std::function<QVariant(const Model::DeviceDescriptor &)> deviceWriter(const QVersionNumber &peer)
{
    // The version is captured by value because the returned function outlives the reference
    // parameter.
    return [peer](const Model::DeviceDescriptor &device) {
        return JsonAPI::DeviceDescriptor::toVariant(device, peer);
    };
}

// Counterpart of deviceWriter for reading. The function takes an Entity, so a caller holding JSON
// text has to go through GoldenJson::parse and Entity::fromVariant first.
std::function<Model::DeviceDescriptor(const JsonAPI::Entity &)>
deviceReader(const QVersionNumber &peer)
{
    return [peer](const JsonAPI::Entity &entity) {
        return JsonAPI::DeviceDescriptor::fromVariant(entity, peer);
    };
}

// A device type with one ordinary and one password parameter, used by passwordsTravelMasked to
// find out which keys of the persistent data are secret.
Model::DeviceTypeInfo gatewayType()
{
    Model::DeviceTypeInfo type;
    type.url = QUrl(u"Gateway.qml"_s);
    Model::DeviceTypeInfo::Parameter login;
    login.identificator = u"login"_s;
    login.limits.definition = Model::ValueLimits(Model::TypedValue::String);
    // The copy takes over the string definition from login, so after the next two lines the
    // parameters differ just in name and input hint. Both are strings, hence the value type cannot
    // tell passwordParameters which one to pick.
    Model::DeviceTypeInfo::Parameter password = login;
    password.identificator = u"password"_s;
    password.limits.definition.setInputHint(Model::InputHint::Password);
    type.parameters = {login, password};
    return type;
}

} // namespace

// QTest runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data: the test then runs once per row added there. Checks in such a test that use no fetched
// column are simply repeated for each row.
class tst_JsonApiDevice : public QObject
{
    Q_OBJECT

private slots:
    void deviceRoundTrip_data();
    void deviceRoundTrip();
    void deviceReadsLeniently_data();
    void deviceReadsLeniently();
    void passwordsTravelMasked();
    void listsReadAsSingleDevices_data();
    void listsReadAsSingleDevices();

    void functionCallRoundTrip_data();
    void functionCallRoundTrip();
    void powerOnRoundTrip_data();
    void powerOnRoundTrip();
    void powerOnReadsLeniently();
    void radioStatusRoundTrip_data();
    void radioStatusRoundTrip();
    void radioStatusReadsLeniently_data();
    void radioStatusReadsLeniently();
    void statisticsInfoRoundTrip_data();
    void statisticsInfoRoundTrip();
};

// The rows sit on both sides of the version where the wire form changes. From 4.10.0 on, the
// address is an object with type and value, the data key is persistent_data and the radio is one
// uid. Below it, the address is a bare number, the key is persistentData and the radio is split
// into radio_type and radio_index.
void tst_JsonApiDevice::deviceRoundTrip_data()
{
    QTest::addColumn<Model::DeviceDescriptor>("device");
    QTest::addColumn<QVersionNumber>("peer");
    QTest::addColumn<QByteArray>("golden");

    // The uid made for a radio carries the type and the index in its last two bytes: Lora with
    // index 2 ends in 0302. The address 0x1234 appears in the goldens as decimal 4660.
    const QUuid lora2 = Model::makeRadioUid(Model::RadioType::Lora, 2);
    QTest::addRow("current form") << lamp(Model::TypedValue::fromInteger(0x1234), lora2)
                                  << QVersionNumber(5, 8, 0) << QByteArray(R"({"type": "device",
        "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"zone_uid": "{c1000000-0000-4000-8000-000000000001}", "version": 3,
          "url": "Lamp.qml", "address": {"type": "integer", "value": 4660},
          "persistent_data": {"power": 80, "name": "Лампа"},
          "radio_uid": "{00000d9a-ffff-ff00-0000-000000000302}"}})");
    // Pins the lower bound as inclusive: a peer of exactly 4.10.0 already gets the current form.
    // The radio uid here is not one made from a type and an index, and it has to pass through
    // unchanged.
    QTest::addRow("current form from exactly 4.10.0, string address, gateway radio")
            << lamp(Model::TypedValue::fromString(u"cam-1"_s), gatewayUid)
            << QVersionNumber(4, 10, 0) << QByteArray(R"({"type": "device",
        "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"zone_uid": "{c1000000-0000-4000-8000-000000000001}", "version": 3,
          "url": "Lamp.qml", "address": {"type": "string", "value": "cam-1"},
          "persistent_data": {"power": 80, "name": "Лампа"},
          "radio_uid": "{e1000000-0000-4000-8000-0000000000ff}"}})");
    // A void address is written as null, not as an object with an empty value, and a null radio
    // uid is written out in full instead of being left out.
    QTest::addRow("current form, void address")
            << lamp(Model::TypedValue(), QUuid()) << QVersionNumber(5, 8, 0)
            << QByteArray(R"({"type": "device", "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"zone_uid": "{c1000000-0000-4000-8000-000000000001}", "version": 3,
          "url": "Lamp.qml", "address": null, "persistent_data": {"power": 80, "name": "Лампа"},
          "radio_uid": "{00000000-0000-0000-0000-000000000000}"}})");

    // One golden serves the three older rows, because they differ in the peer version and not in
    // the JSON expected for it.
    const QByteArray olderNetwork5(R"({"type": "device",
        "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"zone_uid": "{c1000000-0000-4000-8000-000000000001}", "version": 3,
          "url": "Lamp.qml", "address": 4660, "persistentData": {"power": 80, "name": "Лампа"},
          "radio_type": "network", "radio_index": 5}})");
    const QUuid network5 = Model::makeRadioUid(Model::RadioType::Network, 5);
    QTest::addRow("older form, 4.9.9") << lamp(Model::TypedValue::fromInteger(0x1234), network5)
                                       << QVersionNumber(4, 9, 9) << olderNetwork5;
    // QVersionNumber orders 4.10 before 4.10.0, since the shorter of two otherwise equal versions
    // is the smaller. A peer that reports just two parts therefore falls below the limit and gets
    // the older form.
    QTest::addRow("older form, two-part 4.10")
            << lamp(Model::TypedValue::fromInteger(0x1234), network5) << QVersionNumber(4, 10)
            << olderNetwork5;
    // A default QVersionNumber has no segments and compares less than 4.10.0, so a peer of unknown
    // version is handled as an older one.
    QTest::addRow("older form, unknown peer version")
            << lamp(Model::TypedValue::fromInteger(0x1234), network5) << QVersionNumber()
            << olderNetwork5;
}

// Writes and reads with the same peer version, as a connection to that peer would.
void tst_JsonApiDevice::deviceRoundTrip()
{
    QFETCH(Model::DeviceDescriptor, device);
    QFETCH(QVersionNumber, peer);
    QFETCH(QByteArray, golden);
    checkRoundTrip(device, golden, deviceWriter(peer), deviceReader(peer));
    // Compares the record itself with the row's device. JSON text alone would not reveal a field
    // that is lost in reading but has a default that is written the same way.
    QCOMPARE(deviceReader(peer)(JsonAPI::Entity::fromVariant(GoldenJson::parse(golden))), device);
}

// Incomplete or oddly typed input must still give a device, with a default for what cannot be
// used. The peer decides which keys are looked at and what a missing address becomes: integer 0
// for an older peer, void for a current one.
void tst_JsonApiDevice::deviceReadsLeniently_data()
{
    QTest::addColumn<QVersionNumber>("peer");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    const QVersionNumber older(4, 9, 0);
    const QVersionNumber current(5, 8, 0);
    // The id arrives without braces and is still recognised. With no radio_type and radio_index
    // the uid is built from type none and index 0, so it ends in 0000 but keeps the fixed leading
    // part and differs from a null QUuid.
    QTest::addRow("older, no radio: a radio uid of type none, not the null uid")
            << older << QByteArray(R"({"id": "e1000000-0000-4000-8000-000000000001"})")
            << QByteArray(R"({"type": "device", "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"zone_uid": "{00000000-0000-0000-0000-000000000000}", "version": 0,
          "url": "", "address": {"type": "integer", "value": 0}, "persistent_data": {},
          "radio_uid": "{00000d9a-ffff-ff00-0000-000000000000}"}})");
    // The index is cut to its low byte: 300 is 0x12c, of which 2c remains, so the uid ends in 032c
    // and the type byte 03 stays intact. The texts "17" and "7" are converted to numbers, the id
    // "x" gives a null uid, and the keys of the current form have no effect for this peer.
    QTest::addRow("older, radio type in other case, index past a byte")
            << older << QByteArray(R"({"id": "x", "attributes": {"radio_type": "LoRa",
                "radio_index": 300, "address": "17", "version": "7",
                "persistent_data": {"ignored": true}, "radio_uid": "{e1000000-0000-4000-8000-0000000000ff}"}})")
            << QByteArray(R"({"type": "device", "id": "{00000000-0000-0000-0000-000000000000}",
        "attributes": {"zone_uid": "{00000000-0000-0000-0000-000000000000}", "version": 7,
          "url": "", "address": {"type": "integer", "value": 17}, "persistent_data": {},
          "radio_uid": "{00000d9a-ffff-ff00-0000-00000000032c}"}})");
    // The mirror case: a current peer's persistentData and radio_type are passed over, so the data
    // stays empty and the radio uid null. A zone_uid that does not parse becomes the null uid
    // while the rest of the device is still read.
    QTest::addRow("current, missing address is void, older keys ignored")
            << current << QByteArray(R"({"id": "{e1000000-0000-4000-8000-000000000001}",
                "attributes": {"zone_uid": "no uid", "persistentData": {"a": 1},
                               "radio_type": "mrf", "url": "Lamp.qml"}})")
            << QByteArray(R"({"type": "device", "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"zone_uid": "{00000000-0000-0000-0000-000000000000}", "version": 0,
          "url": "Lamp.qml", "address": null, "persistent_data": {},
          "radio_uid": "{00000000-0000-0000-0000-000000000000}"}})");
}

void tst_JsonApiDevice::deviceReadsLeniently()
{
    QFETCH(QVersionNumber, peer);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    // Shown in the current form, which carries every field of the record.
    checkReadsAs(input, expected, deviceWriter(QVersionNumber(5, 8, 0)), deviceReader(peer));
}

// Follows a password out to the client and back. maskPasswords returns a copy with the secret
// replaced, and keepMaskedPasswords changes the received device in place, using the stored one to
// undo the mask. Both need the set from passwordParameters, as the device itself does not say
// which keys are secret.
void tst_JsonApiDevice::passwordsTravelMasked()
{
    const QSet<QString> secret = JsonAPI::DeviceDescriptor::passwordParameters(gatewayType());
    QCOMPARE(secret, QSet<QString>{u"password"_s});

    // The JSON expected below shows this device with the login in clear and the password as eight
    // asterisks.
    const Model::DeviceDescriptor stored(QUrl(u"Gateway.qml"_s), deviceUid, QUuid(), 1,
                                         Model::TypedValue::fromString(u"10.0.0.5"_s),
                                         {{u"login"_s, u"operator"_s}, {u"password"_s, u"s3cret"_s}},
                                         QUuid());
    const QByteArray golden(R"({"type": "device", "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"zone_uid": "{00000000-0000-0000-0000-000000000000}", "version": 1,
          "url": "Gateway.qml", "address": {"type": "string", "value": "10.0.0.5"},
          "persistent_data": {"login": "operator", "password": "********"},
          "radio_uid": "{00000000-0000-0000-0000-000000000000}"}})");
    const auto write = deviceWriter(QVersionNumber(5, 8, 0));
    QCOMPARE(GoldenJson::compact(write(JsonAPI::DeviceDescriptor::maskPasswords(stored, secret))),
             GoldenJson::normalised(golden));
    QVERIFY(!GoldenJson::compact(write(JsonAPI::DeviceDescriptor::maskPasswords(stored, secret)))
                     .contains("s3cret"));

    // The mask sent back leaves the stored password as it was.
    Model::DeviceDescriptor unchanged = deviceReader(QVersionNumber(5, 8, 0))(
            JsonAPI::Entity::fromVariant(GoldenJson::parse(golden)));
    // Where the received value is the mask, the stored value s3cret is put back. The full
    // comparison that follows also shows that nothing else in the device was touched.
    JsonAPI::DeviceDescriptor::keepMaskedPasswords(unchanged, stored, secret);
    QCOMPARE(unchanged, stored);

    // A new password is taken; a mask under a parameter that is no password is a value.
    Model::DeviceDescriptor changed = stored;
    // Both halves are checked at once: n3w is not the mask and so replaces s3cret, while the mask
    // under login is kept as plain text because login is not in the secret set. The received
    // device therefore comes out exactly as it was sent.
    changed.persistentData[u"password"_s] = u"n3w"_s;
    changed.persistentData[u"login"_s] = JsonAPI::DeviceDescriptor::passwordMask();
    Model::DeviceDescriptor received = changed;
    JsonAPI::DeviceDescriptor::keepMaskedPasswords(received, stored, secret);
    QCOMPARE(received, changed);

    // A mask for a password that was never stored does not become the password.
    Model::DeviceDescriptor fresh = unchanged;
    // The mask has to be set again, because keepMaskedPasswords has already restored s3cret in the
    // device this one is copied from.
    fresh.persistentData[u"password"_s] = JsonAPI::DeviceDescriptor::passwordMask();
    Model::DeviceDescriptor none = stored;
    none.persistentData.remove(u"password"_s);
    // With no stored value to return to, the key is removed altogether. Left in place, the
    // asterisks would be saved and used as the real password.
    JsonAPI::DeviceDescriptor::keepMaskedPasswords(fresh, none, secret);
    QVERIFY(!fresh.persistentData.contains(u"password"_s));

    // An empty password is shown as empty: nothing to hide, and the client sees none is set.
    Model::DeviceDescriptor empty = stored;
    empty.persistentData[u"password"_s] = QString();
    QCOMPARE(JsonAPI::DeviceDescriptor::maskPasswords(empty, secret), empty);

    // A meter's password is a list of bytes: masked all the same, and kept when the mask
    // comes back.
    Model::DeviceDescriptor meter = stored;
    // Masking changes the type of the value here, from a list to the mask string, so restoring has
    // to bring back the whole list and not just some text.
    meter.persistentData[u"password"_s] = QVariantList{1, 2, 3, 4, 5, 6};
    const Model::DeviceDescriptor shown = JsonAPI::DeviceDescriptor::maskPasswords(meter, secret);
    QCOMPARE(shown.persistentData.value(u"password"_s).toString(),
             JsonAPI::DeviceDescriptor::passwordMask());
    Model::DeviceDescriptor returned = shown;
    JsonAPI::DeviceDescriptor::keepMaskedPasswords(returned, meter, secret);
    QCOMPARE(returned, meter);
    Model::DeviceDescriptor noBytes = stored;
    // An empty list counts as no password, like the empty string above, and is not masked.
    noBytes.persistentData[u"password"_s] = QVariantList();
    QCOMPARE(JsonAPI::DeviceDescriptor::maskPasswords(noBytes, secret), noBytes);
}

// Each row is a series of lists for one reader, with the number of records expected to be carried
// over at each step. The first number is 0 in these rows, because nothing has been read before the
// first list.
void tst_JsonApiDevice::listsReadAsSingleDevices_data()
{
    QTest::addColumn<QVersionNumber>("peer");
    // Each a JSON array of devices "{uid number, url, data}"; read one after the other.
    QTest::addColumn<QList<QByteArray>>("lists");
    // How many devices of each list are the previous list's records.
    QTest::addColumn<QList<int>>("kept");

    const QVersionNumber current(5, 8, 0);
    QTest::addRow("unchanged, then one name changed")
            << current
            << QList<QByteArray>{R"([[1, "A.qml", {"name": "a"}], [2, "B.qml", {"name": "b"}],
                                     [3, "A.qml", {"name": "c"}]])",
                                 R"([[1, "A.qml", {"name": "a"}], [2, "B.qml", {"name": "b"}],
                                     [3, "A.qml", {"name": "c"}]])",
                                 R"([[1, "A.qml", {"name": "a"}], [2, "B.qml", {"name": "x"}],
                                     [3, "A.qml", {"name": "c"}]])"}
            << QList<int>{0, 3, 2};
    // Records are matched by uid, not by position: in the second list 3 and 1 are kept although
    // they moved, and 4 is new. In the third, uid 1 comes twice and just the copy with n equal to
    // 1 matches, which with 4 makes 2. The list after the empty one keeps 0, so a record does not
    // survive a list it was missing from.
    QTest::addRow("moved, inserted, removed and repeated")
            << current
            << QList<QByteArray>{R"([[1, "A.qml", {"n": 1}], [2, "A.qml", {"n": 2}],
                                     [3, "A.qml", {"n": 3}]])",
                                 R"([[4, "A.qml", {"n": 4}], [3, "A.qml", {"n": 3}],
                                     [1, "A.qml", {"n": 1}]])",
                                 R"([[1, "A.qml", {"n": 1}], [1, "A.qml", {"n": 5}],
                                     [4, "A.qml", {"n": 4}]])",
                                 "[]", R"([[1, "A.qml", {"n": 1}]])"}
            << QList<int>{0, 2, 2, 0, 0};
    // The same uid and data under another url must be read anew, so device 1 is not kept in either
    // step and device 2 accounts for the 1.
    QTest::addRow("the type changes, and changes back")
            << current
            << QList<QByteArray>{R"([[1, "A.qml", {"n": 1}], [2, "A.qml", {"n": 2}]])",
                                 R"([[1, "B.qml", {"n": 1}], [2, "A.qml", {"n": 2}]])",
                                 R"([[1, "A.qml", {"n": 1}], [2, "A.qml", {"n": 2}]])"}
            << QList<int>{0, 1, 1};
    // Equal as variants, yet not the value received.
    QTest::addRow("a value changes its type only")
            << current
            << QList<QByteArray>{R"([[1, "A.qml", {"v": 1}], [2, "A.qml", {"v": [1, {"w": 2}]}]])",
                                 R"([[1, "A.qml", {"v": "1"}], [2, "A.qml", {"v": [1, {"w": 2}]}]])",
                                 R"([[1, "A.qml", {"v": true}], [2, "A.qml", {"v": [1, {"w": "2"}]}]])",
                                 R"([[1, "A.qml", {"v": true}], [2, "A.qml", {"v": [true, {"w": "2"}]}]])",
                                 R"([[1, "A.qml", {"v": 1}], [2, "A.qml", {"v": [1, {"w": 2}]}]])"}
            << QList<int>{0, 1, 0, 1, 0};
    // Reuse also has to work for the older form, where the data arrives under persistentData.
    QTest::addRow("older peer")
            << QVersionNumber(4, 9, 0)
            << QList<QByteArray>{R"([[1, "A.qml", {"n": 1}], [2, "A.qml", {"n": 2}]])",
                                 R"([[1, "A.qml", {"n": 1}], [2, "A.qml", {"n": 3}]])"}
            << QList<int>{0, 1};
}

// A list reader gives what reading each device on its own does, down to the type of every
// value, whatever came before; a device read as the previous list had it is that record.
void tst_JsonApiDevice::listsReadAsSingleDevices()
{
    QFETCH(QVersionNumber, peer);
    QFETCH(QList<QByteArray>, lists);
    QFETCH(QList<int>, kept);

    // The limit must agree with the one in the reader. The data has to be put under the key that
    // this peer's form uses, or it would be ignored and the persistent data would come out empty.
    const bool older = peer < QVersionNumber(4, 10, 0);
    // One reader serves all steps of the row, because what it remembers of the last list is the
    // thing under test.
    JsonAPI::DeviceDescriptor::ListReader reader;
    std::vector<Model::DeviceDescriptor> previous;
    for (qsizetype step = 0; step < lists.size(); ++step) {
        std::vector<JsonAPI::Entity> entities;
        for (const QVariant &device : GoldenJson::parse(lists[step]).toList()) {
            const QVariantList fields = device.toList();
            // The number from the row is added to the first field of the uid, so device 1 becomes
            // {e1000001-0000-4000-8000-000000000000}. Equal numbers in different lists thus name
            // the same device.
            JsonAPI::Entity entity(u"device"_s, QUuid(0xe1000000u + fields[0].toUInt(), 0, 0x4000,
                                                      0x80, 0, 0, 0, 0, 0, 0, 0)
                                                        .toString());
            entity.setAttribute(u"url"_s, fields[1]);
            entity.setAttribute(older ? u"persistentData"_s : u"persistent_data"_s, fields[2]);
            entities.push_back(entity);
        }
        // The result is taken into a vector of its own, so it stays valid for comparison when the
        // reader goes on to the next list. Copied QVariantMaps share their data, which is why
        // reuse can still be detected.
        const std::vector<Model::DeviceDescriptor> read = *reader.read(entities, peer);
        // A failed QCOMPARE leaves the function, so this check also protects the indexing of read
        // and entities by the same i below.
        QCOMPARE(read.size(), entities.size());
        int fromPrevious = 0;
        for (std::size_t i = 0; i < read.size(); ++i) {
            const Model::DeviceDescriptor single
                    = JsonAPI::DeviceDescriptor::fromVariant(entities[i], peer);
            QCOMPARE(read[i], single);
            // QDebug names each value's type, which operator== does not weigh.
            QCOMPARE(QDebug::toString(read[i].persistentData),
                     QDebug::toString(single.persistentData));
            // Equal content would not prove reuse, as a map parsed again compares equal too.
            // isSharedWith is true when both maps point to the same data block, which happens here
            // when the record was copied from the previous list.
            fromPrevious += std::count_if(
                    previous.cbegin(), previous.cend(), [&](const Model::DeviceDescriptor &old) {
                        return old.uid == read[i].uid
                               && old.persistentData.isSharedWith(read[i].persistentData);
                    });
        }
        QVERIFY2(fromPrevious == kept[step],
                 qPrintable(u"list %1: %2 devices kept from the list before, not %3"_s.arg(step)
                                    .arg(fromPrevious)
                                    .arg(kept[step])));
        // Assigned after the checks, so that the count above compares with the list before this
        // one and not with the list itself.
        previous = read;
    }
}

void tst_JsonApiDevice::functionCallRoundTrip_data()
{
    QTest::addColumn<Model::DeviceFunctionCall>("call");
    QTest::addColumn<QByteArray>("golden");

    QTest::addRow("no parameters") << Model::DeviceFunctionCall(deviceUid, u"reset"_s, {})
                                   << QByteArray(R"({"type": "device_function_call",
        "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"function": "reset", "parameters": {}}})");
    // Covers a number, a list of mixed types and a map within the map. The zone uid is a plain
    // string here and has to remain one.
    const QVariantMap nested{{u"level"_s, 40}, {u"steps"_s, QVariantList{1, u"two"_s}},
                             {u"target"_s, QVariantMap{{u"zone"_s, u"{c1000000-0000-4000-8000-000000000001}"_s}}}};
    QTest::addRow("non-ASCII name, nested parameters")
            << Model::DeviceFunctionCall(deviceUid, u"яркость"_s, nested)
            << QByteArray(R"({"type": "device_function_call",
        "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"function": "яркость", "parameters": {"level": 40, "steps": [1, "two"],
          "target": {"zone": "{c1000000-0000-4000-8000-000000000001}"}}}})");
}

void tst_JsonApiDevice::functionCallRoundTrip()
{
    QFETCH(Model::DeviceFunctionCall, call);
    QFETCH(QByteArray, golden);
    checkRoundTrip(call, golden, JsonAPI::DeviceFunctionCall::toVariant,
                   JsonAPI::DeviceFunctionCall::fromVariant);
    // Parameters that are no map are read as an empty map, and a missing function name as an empty
    // string. The id is accepted without braces and written back with them.
    checkReadsAs(R"({"id": "e1000000-0000-4000-8000-000000000001", "attributes": {"parameters": 5}})",
                 R"({"type": "device_function_call", "id": "{e1000000-0000-4000-8000-000000000001}",
                     "attributes": {"function": "", "parameters": {}}})",
                 JsonAPI::DeviceFunctionCall::toVariant, JsonAPI::DeviceFunctionCall::fromVariant);
}

void tst_JsonApiDevice::powerOnRoundTrip_data()
{
    QTest::addColumn<Model::DevicePowerOnInfo>("info");
    QTest::addColumn<QByteArray>("golden");

    // A time that was never set is an invalid QDateTime, which is written as an empty string
    // rather than left out.
    Model::DevicePowerOnInfo never(deviceUid);
    QTest::addRow("never updated") << never << QByteArray(R"({"type": "device_power_on_info",
        "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"power_on_hours": 0, "last_update": ""}})");

    Model::DevicePowerOnInfo utc(deviceUid);
    utc.powerOnHours = 12.5;
    utc.lastUpdate = QDateTime(QDate(2024, 3, 1), QTime(12, 30), Qt::UTC);
    QTest::addRow("UTC") << utc << QByteArray(R"({"type": "device_power_on_info",
        "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"power_on_hours": 12.5, "last_update": "2024-03-01T12:30:00Z"}})");

    // 15:30 at three hours ahead of UTC is the same instant as 12:30Z in the row above, yet the
    // golden keeps the offset: the time is not converted to UTC when written.
    Model::DevicePowerOnInfo offset(deviceUid);
    offset.powerOnHours = 3;
    offset.lastUpdate = QDateTime(QDate(2024, 3, 1), QTime(15, 30), Qt::OffsetFromUTC, 3 * 3600);
    QTest::addRow("offset") << offset << QByteArray(R"({"type": "device_power_on_info",
        "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"power_on_hours": 3, "last_update": "2024-03-01T15:30:00+03:00"}})");

    // Local time is written with no suffix, so the text names no zone and the golden holds
    // whatever zone the test runs in.
    Model::DevicePowerOnInfo local(deviceUid);
    local.lastUpdate = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::LocalTime);
    QTest::addRow("local") << local << QByteArray(R"({"type": "device_power_on_info",
        "id": "{e1000000-0000-4000-8000-000000000001}",
        "attributes": {"power_on_hours": 0, "last_update": "2023-12-31T23:59:59"}})");
}

void tst_JsonApiDevice::powerOnRoundTrip()
{
    QFETCH(Model::DevicePowerOnInfo, info);
    QFETCH(QByteArray, golden);
    checkRoundTrip(info, golden, JsonAPI::DevicePowerOnInfo::toVariant,
                   JsonAPI::DevicePowerOnInfo::fromVariant);
    const auto back = JsonAPI::DevicePowerOnInfo::fromVariant(
            JsonAPI::Entity::fromVariant(GoldenJson::parse(golden)));
    QCOMPARE(back, info);
    // QDateTime compares instants, so 12:30Z equals 15:30+03:00. The time spec is checked
    // separately to catch a reader that gets the moment right but loses the way it was expressed.
    QCOMPARE(back.lastUpdate.timeSpec(), info.lastUpdate.timeSpec());
}

void tst_JsonApiDevice::powerOnReadsLeniently()
{
    const auto read = [](const QByteArray &json) {
        return JsonAPI::DevicePowerOnInfo::fromVariant(
                JsonAPI::Entity::fromVariant(GoldenJson::parse(json)));
    };
    // An entity without attributes gives the same record as a freshly constructed one: 0 hours and
    // no last update.
    const Model::DevicePowerOnInfo bare = read(R"({"id": "e1000000-0000-4000-8000-000000000001"})");
    QCOMPARE(bare, Model::DevicePowerOnInfo(deviceUid));

    // Milliseconds are accepted when read and dropped when written.
    const Model::DevicePowerOnInfo precise = read(R"({"id": "x", "attributes": {
        "power_on_hours": 7, "last_update": "2024-03-01T12:30:00.250Z"}})");
    QCOMPARE(precise.powerOnHours, 7.0);
    QCOMPARE(precise.lastUpdate, QDateTime(QDate(2024, 3, 1), QTime(12, 30, 0, 250), Qt::UTC));
    QCOMPARE(GoldenJson::compact(JsonAPI::DevicePowerOnInfo::toVariant(precise)),
             GoldenJson::normalised(R"({"type": "device_power_on_info",
        "id": "{00000000-0000-0000-0000-000000000000}",
        "attributes": {"power_on_hours": 7, "last_update": "2024-03-01T12:30:00Z"}})"));

    // Text that is not a date gives an invalid time instead of an error, the same state as a
    // device never updated.
    QVERIFY(!read(R"({"attributes": {"last_update": "yesterday"}})").lastUpdate.isValid());
}

void tst_JsonApiDevice::radioStatusRoundTrip_data()
{
    QTest::addColumn<Model::RadioStatus>("status");
    QTest::addColumn<QByteArray>("golden");

    // The id is the type word followed directly by the index, so rs485 with index 1 gives rs4851.
    // A latency of 4000000000 is above 2147483647 and would turn negative if it passed through a
    // signed 32-bit integer.
    QTest::addRow("rs485 1") << Model::RadioStatus(Model::RadioType::Rs485, 1, true, 10, 20, 4000000000u)
                             << QByteArray(R"({"type": "radio_status", "id": "rs4851",
        "attributes": {"device_type": "rs485", "device_index": 1, "device_open": true,
          "low_queue_latency": 10, "normal_queue_latency": 20,
          "high_queue_latency": 4000000000}})");
    QTest::addRow("mrf 0 closed") << Model::RadioStatus(Model::RadioType::Mrf, 0, false, 0, 0, 0)
                                  << QByteArray(R"({"type": "radio_status", "id": "mrf0",
        "attributes": {"device_type": "mrf", "device_index": 0, "device_open": false,
          "low_queue_latency": 0, "normal_queue_latency": 0, "high_queue_latency": 0}})");
}

void tst_JsonApiDevice::radioStatusRoundTrip()
{
    QFETCH(Model::RadioStatus, status);
    QFETCH(QByteArray, golden);
    checkRoundTrip(status, golden, JsonAPI::RadioStatus::toVariant,
                   JsonAPI::RadioStatus::fromVariant);
    QCOMPARE(JsonAPI::RadioStatus::fromVariant(JsonAPI::Entity::fromVariant(GoldenJson::parse(golden))),
             status);
}

// The id is not parsed back into type and index, as rs4851 could not be split without knowing the
// type words. Just the attributes count, so lora2 without attributes becomes none with index 0,
// and lora2 with MRF and "3" becomes mrf3.
void tst_JsonApiDevice::radioStatusReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::addRow("no attributes")
            << QByteArray(R"({"id": "lora2"})")
            << QByteArray(R"({"type": "radio_status", "id": "none0",
                "attributes": {"device_type": "none", "device_index": 0, "device_open": false,
                  "low_queue_latency": 0, "normal_queue_latency": 0, "high_queue_latency": 0}})");
    QTest::addRow("capitals, numbers as text, id of another gateway")
            << QByteArray(R"({"id": "lora2", "attributes": {"device_type": "MRF",
                "device_index": "3", "device_open": 1, "low_queue_latency": "15"}})")
            << QByteArray(R"({"type": "radio_status", "id": "mrf3",
                "attributes": {"device_type": "mrf", "device_index": 3, "device_open": true,
                  "low_queue_latency": 15, "normal_queue_latency": 0, "high_queue_latency": 0}})");
}

void tst_JsonApiDevice::radioStatusReadsLeniently()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    checkReadsAs(input, expected, JsonAPI::RadioStatus::toVariant,
                 JsonAPI::RadioStatus::fromVariant);

    // An unknown type number is written as "unknown", which reads back as none.
    const QVariant odd = JsonAPI::RadioStatus::toVariant(
            Model::RadioStatus(Model::RadioType(7), 2, false, 0, 0, 0));
    QCOMPARE(odd.toMap().value(u"id"_s).toString(), u"unknown2"_s);
    QCOMPARE(JsonAPI::RadioStatus::fromVariant(JsonAPI::Entity::fromVariant(odd)).deviceType,
             Model::RadioType::None);
}

void tst_JsonApiDevice::statisticsInfoRoundTrip_data()
{
    QTest::addColumn<Model::StatisticsInfo>("info");
    QTest::addColumn<QByteArray>("golden");

    // The id repeats data_to, so it is empty when the store holds no data.
    QTest::addRow("empty store") << Model::StatisticsInfo() << QByteArray(R"({
        "type": "statistics_info", "id": "",
        "attributes": {"data_from": "", "data_to": "", "statistics_size": 0, "log_size": 0,
                       "available_size": 0}})");
    Model::StatisticsInfo full;
    full.dataFrom = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::LocalTime);
    full.dataTo = QDateTime(QDate(2024, 6, 30), QTime(23, 0), Qt::LocalTime);
    // 5000000000 does not fit 32 bits even unsigned, and 3000000000 just fails to fit signed, so
    // both kinds of truncation would show.
    full.statisticsSize = 5'000'000'000;
    full.logSize = 1024;
    full.availableSize = 3'000'000'000;
    QTest::addRow("sizes past 2^31") << full << QByteArray(R"({
        "type": "statistics_info", "id": "2024-06-30T23:00:00",
        "attributes": {"data_from": "2023-01-01T00:00:00", "data_to": "2024-06-30T23:00:00",
          "statistics_size": 5000000000, "log_size": 1024, "available_size": 3000000000}})");
}

void tst_JsonApiDevice::statisticsInfoRoundTrip()
{
    QFETCH(Model::StatisticsInfo, info);
    QFETCH(QByteArray, golden);
    checkRoundTrip(info, golden, JsonAPI::StatisticsInfo::toVariant,
                   JsonAPI::StatisticsInfo::fromVariant);
    QCOMPARE(JsonAPI::StatisticsInfo::fromVariant(
                     JsonAPI::Entity::fromVariant(GoldenJson::parse(golden))),
             info);
    // The id "x" has no effect on the record: the dates are read from the attributes, and without
    // them the default record results.
    QCOMPARE(JsonAPI::StatisticsInfo::fromVariant(JsonAPI::Entity(u"statistics_info"_s, u"x"_s)),
             Model::StatisticsInfo());
}

TARVIK_TEST_MAIN(tst_JsonApiDevice)
#include "tst_jsonapidevice.moc"
