/*
 * Checks the plain device records of the Model namespace: what a default record holds, which field
 * each constructor argument reaches, what equality looks at, and how numbers, text and variants
 * turn into the types and back. Qt Test runs the private slots in turn. A slot whose name ends in
 * _data fills a table first, and its partner then runs once per row and fetches the columns by
 * name. The test object keeps no state, so a slot builds the records it needs and does not depend
 * on an earlier one.
 */
#include "model/devicedescriptor.h"
#include "model/devicemetatypes.h"
#include "model/devicestate.h"
#include "model/enumfromint.h"
#include "model/fault.h"
#include "model/radiostatus.h"
#include "model/result.h"

#include "tarviktest.h"

#include <QAssociativeIterable>
#include <QMetaEnum>
#include <QSequentialIterable>

using namespace Qt::StringLiterals;
using namespace Model;

class tst_DeviceRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void constructorsKeepFields();
    void descriptorEquality();
    void faultEquality_data();
    void faultEquality();
    void generalFaultMetaData();
    void faultCodesFromNumbers_data();
    void faultCodesFromNumbers();
    void metaTypeNames_data();
    void metaTypeNames();
    void containersIterateThroughVariants();
    void radioTypeNames_data();
    void radioTypeNames();
};

void tst_DeviceRecords::defaults()
{
    const DeviceDescriptor descriptor;
    QCOMPARE(descriptor.address, TypedValue::fromInteger(0));
    // TypedValue also has a void kind, so a default address is the integer 0 and must not be taken
    // for a missing one.
    QVERIFY(!descriptor.address.isVoid());
    QVERIFY(descriptor.uid.isNull());
    QVERIFY(descriptor.zoneUid.isNull());
    QVERIFY(descriptor.radioUid.isNull());
    QVERIFY(descriptor.url.isEmpty());
    QCOMPARE(descriptor.version, 0);

    QCOMPARE(DeviceMode().mode, DeviceMode::Auto);
    // Pins the number behind the name: giving Manual another value still compiles but fails here.
    QCOMPARE(int(DeviceMode::Manual), 1);

    const QUuid uid = QUuid::createUuid();
    const DevicePowerOnInfo info(uid);
    QCOMPARE(info.uid, uid);
    // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing at zero, so this
    // demands exactly 0.
    QCOMPARE(info.powerOnHours, 0.0);
    // The invalid time sets this record apart from one measured at zero hours at a known moment.
    QVERIFY(!info.lastUpdate.isValid());

    const Fault fault;
    QCOMPARE(fault.errorCode, Fault::FaultNone);
    QCOMPARE(fault.detailCode, 0);
    QVERIFY(!fault.time.isValid());

    const RadioStatus status;
    // Spells the defaults out by position: no radio type, index 0, not open, and three latencies
    // of 0.
    QCOMPARE(status, RadioStatus(RadioType::None, 0, false, 0, 0, 0));
}

void tst_DeviceRecords::constructorsKeepFields()
{
    // The three ids share one type, so the compiler cannot catch swapped arguments. Three
    // different random values make a swap fail below.
    const QUuid uid = QUuid::createUuid();
    const QUuid zone = QUuid::createUuid();
    const QUuid radio = QUuid::createUuid();
    const QVariantMap data{{u"name"_s, u"Лампа 1"_s}, {u"pollingEnabled"_s, true}};
    const DeviceDescriptor descriptor(QUrl(u"Lamp.qml"_s), uid, zone, 1,
                                      TypedValue::fromString(u"10.0.0.5"_s), data, radio);
    QCOMPARE(descriptor.url, QUrl(u"Lamp.qml"_s));
    QCOMPARE(descriptor.uid, uid);
    QCOMPARE(descriptor.zoneUid, zone);
    QCOMPARE(descriptor.version, 1);
    QCOMPARE(descriptor.address, TypedValue::fromString(u"10.0.0.5"_s));
    QCOMPARE(descriptor.persistentData, data);
    QCOMPARE(descriptor.radioUid, radio);

    const DeviceFunctionCall call(uid, u"reset"_s, {{u"hard"_s, true}});
    QCOMPARE(call.uid, uid);
    QCOMPARE(call.function, u"reset"_s);
    QCOMPARE(call.parameters.value(u"hard"_s), QVariant(true));

    const DeviceState state(uid, {{u"power"_s, 80}});
    QCOMPARE(state.state.value(u"power"_s), QVariant(80));

    // The latencies go in as low, normal, high. The distinct values 10, 20 and 30 reveal a mix-up
    // that equal ones would hide.
    const RadioStatus status(RadioType::Lora, 2, true, 10, 20, 30);
    QCOMPARE(status.deviceType, RadioType::Lora);
    QCOMPARE(status.deviceIndex, 2);
    QVERIFY(status.deviceOpen);
    QCOMPARE(status.lowQueueLatency, 10u);
    QCOMPARE(status.normalQueueLatency, 20u);
    QCOMPARE(status.highQueueLatency, 30u);
}

void tst_DeviceRecords::descriptorEquality()
{
    DeviceDescriptor a(QUrl(u"Lamp.qml"_s), QUuid::createUuid(), {}, 1, TypedValue::fromInteger(3),
                       {}, {});
    // A copy keeps the random uid. Building b afresh would draw another uid, and the descriptors
    // could then differ for a reason this test does not aim at.
    DeviceDescriptor b = a;
    QCOMPARE(a, b);
    // An address of another type is another address, even with the same number.
    b.address = TypedValue::fromDouble(3.0);
    QVERIFY(!(a == b));
    // Restores the address first, so that the changed data alone has to cause the next inequality.
    b = a;
    b.persistentData.insert(u"name"_s, u"x"_s);
    QVERIFY(!(a == b));
}

// Equality of faults rests on the error code and the detail code. The same pair reported by
// device1 at t1 and by device2 an hour later counts as equal, while a change in either code does
// not.
void tst_DeviceRecords::faultEquality_data()
{
    QTest::addColumn<Fault>("a");
    QTest::addColumn<Fault>("b");
    QTest::addColumn<bool>("equal");

    const QUuid device1 = QUuid::createUuid();
    const QUuid device2 = QUuid::createUuid();
    const QDateTime t1(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    const QDateTime t2 = t1.addSecs(3600);
    QTest::addRow("other device and time")
            << Fault(device1, t1, Fault::FaultCommunication, 0)
            << Fault(device2, t2, Fault::FaultCommunication, 0) << true;
    QTest::addRow("other kind") << Fault(device1, t1, Fault::FaultCommunication, 0)
                                << Fault(device1, t1, Fault::FaultPowerLoss, 0) << false;
    QTest::addRow("other detail") << Fault(device1, t1, Fault::FaultDevice, 1)
                                  << Fault(device1, t1, Fault::FaultDevice, 2) << false;
}

// Checks both operators on the same row, so that != stays the exact opposite of ==.
void tst_DeviceRecords::faultEquality()
{
    QFETCH(Fault, a);
    QFETCH(Fault, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

// Pins the names, order and numbers of the fault kinds, 0 for FaultNone up to 10 for FaultAuth. A
// new kind needs both a new entry in keys and a new count.
void tst_DeviceRecords::generalFaultMetaData()
{
    const QMetaEnum meta = QMetaEnum::fromType<Fault::GeneralFault>();
    // Has to come before the loop: a failed QCOMPARE leaves the slot, so a longer enumeration
    // cannot make the loop read past the 11 entries of keys.
    QCOMPARE(meta.keyCount(), 11);
    const char *keys[] = {"FaultNone",
                          "FaultCommunication",
                          "FaultPowerLoss",
                          "FaultDevice",
                          "FaultPowerUsage",
                          "FaultConfiguration",
                          "FaultDuplicateAddress",
                          "FaultNoRouter",
                          "FaultCorruptData",
                          "FaultDisconnectedRouter",
                          "FaultAuth"};
    for (int i = 0; i < meta.keyCount(); ++i) {
        // QCOMPARE compares C strings by their text, not by their pointers.
        QCOMPARE(meta.key(i), keys[i]);
        QCOMPARE(meta.value(i), i);
    }
    // The kinds are consecutive numbers and not bits: 3 is FaultDevice, not a mix of 1 and 2.
    QVERIFY(!meta.isFlag());
    QCOMPARE(QMetaType::fromType<Fault::GeneralFault>().name(), "Model::Fault::GeneralFault");
}

// Stored rows and scripts hand in plain numbers: only those the enumeration names become
// fault kinds; the others are refused or take the caller's fallback.
void tst_DeviceRecords::faultCodesFromNumbers_data()
{
    // The column is 64 bits wide so that a row can hold a number the enumeration itself has no
    // room for.
    QTest::addColumn<qint64>("number");
    QTest::addColumn<bool>("known");

    QTest::addRow("none") << qint64(Fault::FaultNone) << true;
    QTest::addRow("communication") << qint64(Fault::FaultCommunication) << true;
    QTest::addRow("last") << qint64(Fault::FaultAuth) << true;
    // FaultAuth is 10, so 11 is the first number without a name.
    QTest::addRow("past the last") << qint64(Fault::FaultAuth) + 1 << false;
    QTest::addRow("negative") << qint64(-1) << false;
    // Fits the 32-bit storage of the enumeration but has no enumerator, so a check of the storage
    // range alone would let it through.
    QTest::addRow("largest int") << qint64(std::numeric_limits<int>::max()) << false;
    // Cut to 32 bits it would read as FaultCommunication.
    QTest::addRow("past 32 bits") << (qint64(1) << 32) + 1 << false;
}

void tst_DeviceRecords::faultCodesFromNumbers()
{
    QFETCH(qint64, number);
    QFETCH(bool, known);

    // Without a fallback the type is named explicitly and an unknown number gives an empty
    // optional. With a fallback the type follows from that argument. For 11, code is empty and
    // withFallback is FaultDevice.
    const std::optional<Fault::GeneralFault> code = enumFromInt<Fault::GeneralFault>(number);
    QCOMPARE(code.has_value(), known);
    // No row holds 3, the number of FaultDevice, so the fallback cannot be mistaken for a
    // converted number.
    const Fault::GeneralFault withFallback = enumFromInt(number, Fault::FaultDevice);
    if (known) {
        // The optional is known to hold a value here, because the comparison of has_value() with
        // known would have left the slot otherwise.
        QCOMPARE(qint64(*code), number);
        QCOMPARE(qint64(withFallback), number);
    } else {
        QCOMPARE(withFallback, Fault::FaultDevice);
    }
    QCOMPARE(sizeof(Fault::GeneralFault), sizeof(int32_t));
}

// Names must match QMetaType's own spelling character by character: full namespaces, and no space
// after the comma in QHash and QMap. Lookup by name depends on this exact text.
void tst_DeviceRecords::metaTypeNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QMetaType>("type");

    const auto add = [](const char *name, QMetaType type) {
        // The name goes through "%s" because addRow takes a printf-style format. It also serves as
        // the row's tag, so a failure shows the type.
        QTest::addRow("%s", name) << QByteArray(name) << type;
    };
    add("Model::DeviceDescriptor", QMetaType::fromType<DeviceDescriptor>());
    add("Model::DeviceState", QMetaType::fromType<DeviceState>());
    add("Model::DeviceMode", QMetaType::fromType<DeviceMode>());
    add("Model::Fault", QMetaType::fromType<Fault>());
    add("Model::Fault::GeneralFault", QMetaType::fromType<Fault::GeneralFault>());
    add("std::vector<Model::DeviceDescriptor>",
        QMetaType::fromType<std::vector<DeviceDescriptor>>());
    add("std::vector<Model::DeviceState>", QMetaType::fromType<std::vector<DeviceState>>());
    add("std::vector<Model::DeviceMode>", QMetaType::fromType<std::vector<DeviceMode>>());
    add("std::vector<Model::DevicePowerOnInfo>",
        QMetaType::fromType<std::vector<DevicePowerOnInfo>>());
    add("std::vector<Model::Fault>", QMetaType::fromType<std::vector<Fault>>());
    add("std::vector<Model::RadioStatus>", QMetaType::fromType<std::vector<RadioStatus>>());
    add("std::vector<Model::Result::Error>", QMetaType::fromType<std::vector<Result::Error>>());
    add("QHash<QUuid,Model::DeviceDescriptor>",
        QMetaType::fromType<QHash<QUuid, DeviceDescriptor>>());
    add("QHash<QUuid,Model::DeviceState>", QMetaType::fromType<QHash<QUuid, DeviceState>>());
    add("QHash<QUuid,Model::DeviceMode>", QMetaType::fromType<QHash<QUuid, DeviceMode>>());
    add("QHash<QUuid,Model::DevicePowerOnInfo>",
        QMetaType::fromType<QHash<QUuid, DevicePowerOnInfo>>());
    add("QHash<QUuid,Model::Fault>", QMetaType::fromType<QHash<QUuid, Fault>>());
    add("QMap<QUuid,Model::Fault>", QMetaType::fromType<QMap<QUuid, Fault>>());
    add("QMap<QUuid,std::vector<Model::Fault>>",
        QMetaType::fromType<QMap<QUuid, std::vector<Fault>>>());
}

void tst_DeviceRecords::metaTypeNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QMetaType, type);

    // Has to precede fromName, which finds registered names only, whereas type.name() would work
    // without registration.
    registerDeviceMetaTypes();
    registerDeviceMetaTypes(); // a second call changes nothing
    QCOMPARE(QByteArray(type.name()), name);
    const QMetaType byName = QMetaType::fromName(name);
    QVERIFY(byName.isValid());
    QCOMPARE(byName, type);
}

void tst_DeviceRecords::containersIterateThroughVariants()
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // One entry is Manual because a default DeviceMode is Auto: a lookup that failed and returned
    // a default would go unnoticed if Auto were expected.
    const QHash<QUuid, DeviceMode> modes{{a, DeviceMode(a, DeviceMode::Manual)},
                                         {b, DeviceMode(b, DeviceMode::Auto)}};
    const QVariant variant = QVariant::fromValue(modes);
    QVERIFY(variant.canConvert<QAssociativeIterable>());
    const auto iterable = variant.value<QAssociativeIterable>();
    QCOMPARE(iterable.size(), 2);
    // Key and result both travel as variants, so code that knows neither the hash type nor
    // DeviceMode can still look up by uid.
    const QVariant found = iterable.value(QVariant::fromValue(a));
    QCOMPARE(found.value<DeviceMode>().mode, DeviceMode::Manual);
    const auto readBack = variant.value<QHash<QUuid, DeviceMode>>();
    QCOMPARE(readBack, modes);

    // The detail code is 3 because a default Fault has 0, which a failed conversion would also
    // give.
    const std::vector<Fault> faults{Fault({}, {}, Fault::FaultAuth, 3)};
    const QVariant list = QVariant::fromValue(faults);
    QVERIFY(list.canConvert<QSequentialIterable>());
    const auto sequence = list.value<QSequentialIterable>();
    QCOMPARE(sequence.size(), 1);
    QCOMPARE(sequence.at(0).value<Fault>().detailCode, 3);
}

void tst_DeviceRecords::radioTypeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    QTest::addRow("none") << 0 << u"none"_s;
    QTest::addRow("mrf") << 1 << u"mrf"_s;
    QTest::addRow("network") << 2 << u"network"_s;
    QTest::addRow("lora") << 3 << u"lora"_s;
    QTest::addRow("rs485") << 4 << u"rs485"_s;
    QTest::addRow("out of range") << 7 << u"unknown"_s;
    QTest::addRow("negative") << -1 << u"unknown"_s;
}

void tst_DeviceRecords::radioTypeNames()
{
    QFETCH(int, type);
    QFETCH(QString, text);

    QCOMPARE(radioTypeToString(RadioType(type)), text);
    const RadioType readBack = radioTypeFromString(text);
    // Values 0 to 4 survive the round trip. For 7 and -1 the text is "unknown", which reads back
    // as None, the same result as for "none".
    QCOMPARE(readBack, type >= 0 && type <= 4 ? RadioType(type) : RadioType::None);
    // Reading ignores case: "LORA" gives the same type as "lora".
    QCOMPARE(radioTypeFromString(text.toUpper()), readBack);
}

// Q_OBJECT stands in a source file here, so the generated .moc file has to be included after the
// class definition. Without it the meta-object would be missing at link time.
TARVIK_TEST_MAIN(tst_DeviceRecords)
#include "tst_devicerecords.moc"
