#include "model/backendmetatypes.h"

#include "tarviktest.h"

// The test's main registers the types before any test runs, as a program does; nothing
// here names a record type, so a registration that hangs on a file of the static
// library being linked for some other reason shows up as an unknown name.
class tst_BackendMetaTypes : public QObject
{
    Q_OBJECT

private slots:
    void knownByName_data();
    void knownByName();
    void registeringTwiceChangesNothing();
};

void tst_BackendMetaTypes::knownByName_data()
{
    QTest::addColumn<QByteArray>("name");

    const char *const names[] = {
            // devices, faults and results
            "Model::DeviceDescriptor", "Model::DeviceState", "Model::DeviceMode",
            "Model::DeviceFunctionCall", "Model::DeviceTypeInfo", "Model::DevicePowerOnInfo",
            "Model::Fault", "Model::Fault::GeneralFault", "Model::RadioType", "Model::RadioStatus",
            "Model::Result", "Model::Result::Error", "std::vector<Model::DeviceDescriptor>",
            "std::vector<Model::DeviceState>", "std::vector<Model::DeviceMode>",
            "std::vector<Model::DevicePowerOnInfo>", "std::vector<Model::Fault>",
            "std::vector<Model::RadioStatus>", "std::vector<Model::Result::Error>",
            "QHash<QUuid,Model::DeviceDescriptor>", "QHash<QUuid,Model::DeviceState>",
            "QHash<QUuid,Model::DeviceMode>", "QHash<QUuid,Model::DevicePowerOnInfo>",
            "QHash<QUuid,Model::Fault>", "QMap<QUuid,Model::Fault>",
            "QMap<QUuid,std::vector<Model::Fault>>",
            // plans and panels
            "Model::ShopPart", "Model::Zone", "Model::ZoneState", "Model::Button",
            "Model::Indicator", "Model::ImageItem", "Model::TextLabel", "Model::Shop",
            "std::vector<Model::Zone>", "QHash<QUuid,Model::Button>",
            // schedules and settings
            "Model::ScheduleDay", "Model::ScheduleDayPoint", "std::vector<Model::ScheduleDay>",
            "std::vector<Model::ScheduleDayPoint>", "Model::Settings",
            // blueprints and actions, which a static initialiser used to register
            "Model::TypedValue", "Model::NodeDescription", "std::vector<Model::NodeDescription>",
            "Model::ActionBlueprint", "std::vector<Model::ActionBlueprint>",
            "QHash<QUuid,Model::ActionBlueprint>", "Model::ExposedPropertyValue",
            "std::vector<Model::ExposedPropertyValue>", "Model::ActiveAction",
            "std::vector<Model::ActiveAction>", "Model::ActionWrapper",
            // history and access
            "Model::LogEntry", "Model::Statistics", "JsonAPI::Statistics::Request",
            "Model::TimeInfo", "Model::UserInfo", "Model::EntityRef", "Model::EnumValue",
    };
    for (const char *name : names)
        QTest::newRow(name) << QByteArray(name);
}

void tst_BackendMetaTypes::knownByName()
{
    QFETCH(QByteArray, name);

    const QMetaType type = QMetaType::fromName(name);
    QVERIFY(type.isValid());
    QCOMPARE(QByteArray(type.name()), name);
    // Values of it can be made from the name alone, as a queued call does.
    void *value = type.create();
    QVERIFY(value);
    type.destroy(value);
}

void tst_BackendMetaTypes::registeringTwiceChangesNothing()
{
    const int id = QMetaType::fromName("Model::ActionBlueprint").id();
    Model::registerBackendTypes();
    QCOMPARE(QMetaType::fromName("Model::ActionBlueprint").id(), id);
}

TARVIK_TEST_MAIN(tst_BackendMetaTypes)
#include "tst_backendmetatypes.moc"
