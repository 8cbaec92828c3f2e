// The end-device and gateway type lists fed through the in-process communicator: the order
// by sortOrder, the in-place changes that name exactly the roles that changed, the resets,
// the role table and the maps that QML reads.
#include "fakecommunicator.h"
#include "modelnotifications.h"

#include "conversion/jsonapidevicetypeinfo.h"
#include "models/enddevicestypeslistmodel.h"
#include "models/hostdevicestypeslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QJSEngine>
#include <QSignalSpy>
#include <QVersionNumber>

#include <functional>
#include <memory>

using Type = Model::DeviceTypeInfo;
using Roles = DeviceTypesListModelBase::Roles;
using Change = std::function<void(std::vector<Type> &)>;
// Lets a std::function travel as a test-data column. The macro specializes a Qt template, so it
// has to stay at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Change)

using namespace Qt::StringLiterals;

namespace {

// Builds one field with the given value as its default. The description is derived from the
// identificator, so "level" gets "level text"; the map and state description tests compare against
// that exact form.
Type::Parameter parameter(const QString &identificator, Type::Access access,
                          const Model::ValueLimits &definition, const Model::TypedValue &value)
{
    Type::Parameter result;
    result.identificator = identificator;
    result.description = identificator + QStringLiteral(" text");
    result.access = access;
    result.limits = Type::Parameter::Limits(definition, value);
    return result;
}

// The one type of the base list with nested data. The republication rows reach into its parameter
// 0, its function 0 and the "Network.qml" entry of its whitelist, so removing any of these breaks
// those rows.
Type lamp()
{
    Type type(QUrl(QStringLiteral("Lamp.qml")), 1, 10,
              Model::ValueLimits::fromIntegerLimits(1, 254), QStringLiteral("Lamp"),
              {QStringLiteral("Light")}, QStringLiteral("A lamp"), {QStringLiteral("light")},
              QStringLiteral("lamp"));
    Type::Parameter level = parameter(QStringLiteral("level"), Type::Access::In,
                                      Model::ValueLimits::fromIntegerLimits(0, 100),
                                      Model::TypedValue::fromInteger(50));
    // The condition reads as mode == 1. The "parameter visibility" row changes this 1 to 2 and
    // expects the row to notice.
    level.visibility = Type::VisibilityCondition(QStringLiteral("mode"),
                                                 Type::VisibilityCondition::Op::Equal, 1);
    type.parameters = {level};
    Type::Function dim;
    dim.identificator = QStringLiteral("dim");
    dim.description = QStringLiteral("Dim");
    // Unlike "level", this parameter gets no visibility condition; the map test expects its map to
    // have no "visibility" key at all.
    dim.parameters = {parameter(QStringLiteral("to"), Type::Access::Out,
                                Model::ValueLimits::fromIntegerLimits(0, 100),
                                Model::TypedValue::fromInteger(0))};
    type.functions = {dim};
    type.radioWhitelist = {QStringLiteral("MRFUSBRouter.qml"), QStringLiteral("Network.qml")};
    type.addressExtensions = {QStringLiteral("channel")};
    return type;
}

// Sets the url, version 1 and the sort order and leaves the rest at its defaults. Tests lean on
// those defaults: the "hasRadio" row switches it to false and expects a change, so it must start
// as true, and the statistics group must read as "none".
Type simple(const QString &url, int sortOrder)
{
    return Type(QUrl(url), 1, sortOrder);
}

// Lamp (10), Sensor (20), Meter (30), in that order.
std::vector<Type> baseList()
{
    // The published order equals the sorted order here, so t[i] in a republication row is also
    // model row i. Inserting a type or changing these orders shifts the row numbers in the
    // expected notifications.
    return {lamp(), simple(QStringLiteral("Sensor.qml"), 20),
            simple(QStringLiteral("Meter.qml"), 30)};
}

// Reads the urls through rowCount() and data(), so the result is the order a view would show,
// whatever order was published.
QStringList urls(const DeviceTypesListModelBase &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row, 0), Roles::UrlRole).toString();
    return result;
}

} // namespace

// Every test function, and every data row of one, runs between its own init() and cleanup(), so no
// published list carries over. Q_OBJECT in a .cpp file is why the .moc file is included at the
// end.
class tst_DeviceTypesListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void orderBySortOrder();
    void republication_data();
    void republication();
    void emptyPublications();
    void roles();
    void getByUrl();
    void stateDescription_data();
    void stateDescription();
    void valueText_data();
    void valueText();
    void parameterAndFunctionMaps();
    void gatewayTypesFollowTheirTopic();

private:
    // Converts each type to its variant form and wraps it in an entity, so the models get what a
    // message would carry and not the C++ objects. An empty vector publishes an empty list. The
    // default topic is the one m_types follows; m_hostTypes needs the topic given.
    void publish(const std::vector<Type> &types, const QByteArray &topic = "device_types/ru_RU")
    {
        std::vector<JsonAPI::Entity> entities;
        for (const Type &type : types)
            entities.push_back(
                    JsonAPI::Entity::fromVariant(JsonAPI::DeviceTypeInfo::toVariant(type)));
        m_comm->publish(topic, entities);
    }

    // Both models are built on this communicator and the testers watch the models. The declaration
    // order matters too: members are destroyed in reverse, so testers would go first and the
    // communicator last even without cleanup().
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<EndDevicesTypesListModel> m_types;
    std::unique_ptr<HostDevicesTypesListModel> m_hostTypes;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QAbstractItemModelTester> m_hostTester;
};

void tst_DeviceTypesListModel::init()
{
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_comm->login();
    // Drops whatever was recorded up to the end of the login, so the record starts empty before
    // the models are built.
    m_comm->requests.clear();
    m_types = std::make_unique<EndDevicesTypesListModel>(m_comm.get());
    m_hostTypes = std::make_unique<HostDevicesTypesListModel>(m_comm.get());
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    // The tester stays connected to the model for the whole test and checks it on each signal,
    // failing the running test if the model breaks the item model rules. It has to exist before
    // the first publication to see every change.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_types.get(), Mode::QtTest);
    m_hostTester = std::make_unique<QAbstractItemModelTester>(m_hostTypes.get(), Mode::QtTest);
}

void tst_DeviceTypesListModel::cleanup()
{
    // Tear-down runs against the order of creation: testers before the models they watch, models
    // before the communicator they were given.
    m_tester.reset();
    m_hostTester.reset();
    m_types.reset();
    m_hostTypes.reset();
    m_comm.reset();
}

void tst_DeviceTypesListModel::orderBySortOrder()
{
    // Equal orders keep the published order.
    publish({simple("C.qml", 5), simple("A.qml", 1), simple("B.qml", 5), simple("D.qml", -3)});
    // Sorted orders are -3, 1, 5, 5. C and B tie at 5 and C was published first, so it stays
    // ahead; an unstable sort could swap them.
    QCOMPARE(urls(*m_types), (QStringList{"D.qml", "A.qml", "C.qml", "B.qml"}));
}

// Each row holds a change to apply to the base list before publishing it again, the notifications
// expected from that second publication and the final row order. In "change 0 1 [260]" the first
// number is the row and the brackets hold the roles. Roles count up from 257 for url, so 260 is
// name, 265 parameters and 271 sortOrder; inserting a role in the table shifts the numbers after
// it.
void tst_DeviceTypesListModel::republication_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("notifications");
    QTest::addColumn<QStringList>("order");
    const QStringList same{"Lamp.qml", "Sensor.qml", "Meter.qml"};

    // Publishing the same content again must stay silent, with neither a change nor a reset.
    QTest::addRow("unchanged") << Change([](std::vector<Type> &) {}) << QStringList() << same;
    QTest::addRow("name") << Change([](std::vector<Type> &t) { t[0].name = "Light"; })
                          << QStringList{"change 0 1 [260]"} << same;
    // Two fields of one row arrive as a single notification that lists both roles in ascending
    // order.
    QTest::addRow("name and tags") << Change([](std::vector<Type> &t) {
        t[1].name = "Probe";
        t[1].tags = {"air"};
    }) << QStringList{"change 1 1 [260,263]"}
                                   << same;
    QTest::addRow("subNames") << Change([](std::vector<Type> &t) {
        t[0].subNames = {"A", "B"};
    }) << QStringList{"change 0 1 [261]"}
                              << same;
    // Changes in separate rows are reported row by row, each with its own role, and the untouched
    // row 1 is not swept into a range.
    QTest::addRow("two rows") << Change([](std::vector<Type> &t) {
        t[0].description = "x";
        t[2].commonType = "meter";
    }) << QStringList{"change 0 1 [262]", "change 2 1 [264]"}
                              << same;
    QTest::addRow("address definition") << Change([](std::vector<Type> &t) {
        t[2].addressDefinition = Model::ValueLimits::fromIntegerLimits(0, 10);
    }) << QStringList{"change 2 1 [258]"}
                                        << same;
    // A difference deep inside a nested value is reported as the whole parameters role, 265. The
    // comparison has to go down to the default value, here 50 to 51, or the change would be
    // missed.
    QTest::addRow("parameter default") << Change([](std::vector<Type> &t) {
        t[0].parameters[0].limits.defaultValue = Model::TypedValue::fromInteger(51);
    }) << QStringList{"change 0 1 [265]"}
                                       << same;
    QTest::addRow("parameter visibility")
            << Change([](std::vector<Type> &t) { t[0].parameters[0].visibility.value = 2; })
            << QStringList{"change 0 1 [265]"} << same;
    // Functions are compared down to the access of their own parameters, and the change shows as
    // role 266.
    QTest::addRow("function parameter") << Change([](std::vector<Type> &t) {
        t[0].functions[0].parameters[0].access = Type::Access::InOut;
    }) << QStringList{"change 0 1 [266]"}
                                        << same;
    QTest::addRow("statistics") << Change(
            [](std::vector<Type> &t) { t[1].statistics.group = Type::Statistics::Group::Zone; })
                                << QStringList{"change 1 1 [267]"} << same;
    QTest::addRow("hasRadio") << Change([](std::vector<Type> &t) { t[1].hasRadio = false; })
                              << QStringList{"change 1 1 [268]"} << same;
    QTest::addRow("radio whitelist")
            << Change([](std::vector<Type> &t) { t[0].radioWhitelist.remove("Network.qml"); })
            << QStringList{"change 0 1 [269]"} << same;
    QTest::addRow("address extensions")
            << Change([](std::vector<Type> &t) { t[0].addressExtensions.insert("line"); })
            << QStringList{"change 0 1 [270]"} << same;
    // 25 still lies between the neighbours' 10 and 30, so the row keeps its place and just its
    // sortOrder role, 271, is reported.
    QTest::addRow("sortOrder in place") << Change([](std::vector<Type> &t) { t[1].sortOrder = 25; })
                                        << QStringList{"change 1 1 [271]"} << same;
    // Going from 10 to 40 takes Lamp past Sensor (20) and Meter (30). A changed row order is
    // announced as one reset, not as a row move.
    QTest::addRow("sortOrder moves")
            << Change([](std::vector<Type> &t) { t[0].sortOrder = 40; }) << QStringList{"reset"}
            << QStringList{"Sensor.qml", "Meter.qml", "Lamp.qml"};
    // With every order at 0, the published order alone decides, so swapping the first two types
    // swaps the first two rows and resets the model.
    QTest::addRow("equal orders reordered") << Change([](std::vector<Type> &t) {
        for (Type &type : t)
            type.sortOrder = 0;
        std::swap(t[0], t[1]);
    }) << QStringList{"reset"} << QStringList{"Sensor.qml", "Lamp.qml", "Meter.qml"};
    // Order 99 puts the new type last, yet even an append is a reset and not a row insertion.
    QTest::addRow("type added") << Change([](std::vector<Type> &t) {
        t.push_back(simple("X.qml", 99));
    }) << QStringList{"reset"} << QStringList{"Lamp.qml", "Sensor.qml", "Meter.qml", "X.qml"};
    // The url is a type's identity: a new url in the same place with the same order counts as
    // another type, so it resets the model instead of reporting a changed url role.
    QTest::addRow("url replaced") << Change([](std::vector<Type> &t) { t[2].url = QUrl("Y.qml"); })
                                  << QStringList{"reset"}
                                  << QStringList{"Lamp.qml", "Sensor.qml", "Y.qml"};
}

void tst_DeviceTypesListModel::republication()
{
    QFETCH(Change, change);
    QFETCH(QStringList, notifications);
    QFETCH(QStringList, order);

    std::vector<Type> types = baseList();
    publish(types);
    // Recording starts after the first publication, so the reset that fills the model is not among
    // the lines compared below.
    ModelNotifications seen(m_types.get());
    // The change edits the local vector, which then serves both as the second publication and as
    // the expected values in the loop below.
    change(types);
    publish(types);
    QCOMPARE(seen.lines, notifications);
    QCOMPARE(urls(*m_types), order);
    // The rows hold the new values whatever the notification.
    for (const Type &type : types) {
        // Looks the row up by url because the vector keeps the published order, which differs from
        // the row order after a move such as Lamp to 40.
        const QVariantMap row = m_types->getByUrl(type.url).toMap();
        QCOMPARE(row.value("name").toString(), type.name);
        QCOMPARE(row.value("sortOrder").toInt(), type.sortOrder);
        QCOMPARE(row.value("hasRadio").toBool(), type.hasRadio);
    }
}

void tst_DeviceTypesListModel::emptyPublications()
{
    // Recording starts on a model that has received nothing yet, so the first check covers an
    // empty list arriving at an empty model: no reset.
    ModelNotifications seen(m_types.get());
    publish({});
    QCOMPARE(seen.lines, QStringList());
    publish(baseList());
    QCOMPARE(m_types->rowCount(), 3);
    publish({});
    // One reset for filling the model and one for emptying it; the first, empty publication adds
    // none.
    QCOMPARE(seen.lines, (QStringList{"reset", "reset"}));
    QCOMPARE(m_types->rowCount(), 0);
}

void tst_DeviceTypesListModel::roles()
{
    publish(baseList());
    const QHash<int, QByteArray> names = m_types->roleNames();
    QCOMPARE(names.size(), 15);
    // From the first user role in the table's order: Qt's own roles stay free.
    const QByteArrayList expected{"url",
                                  "addressDefinition",
                                  "version",
                                  "name",
                                  "subNames",
                                  "description",
                                  "tags",
                                  "commonType",
                                  "parameters",
                                  "functions",
                                  "statistics",
                                  "hasRadio",
                                  "radioWhitelist",
                                  "addressExtensions",
                                  "sortOrder"};
    // Ties each name to its number: i = 0 gives 257 for url and i = 14 gives 271 for sortOrder.
    // The republication rows spell out these same numbers.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names.value(Qt::UserRole + 1 + i), expected[i]);

    const QModelIndex first = m_types->index(0, 0);
    // QVariant compares the types as well, so this also requires the role to hand out a string and
    // not a QUrl.
    QCOMPARE(m_types->data(first, Roles::UrlRole), QVariant("Lamp.qml"));
    QCOMPARE(m_types->data(first, Roles::SortOrderRole), QVariant(10));
    QCOMPARE(m_types->data(first, Roles::SubNamesRole).toStringList(), QStringList{"Light"});
    QCOMPARE(m_types->data(first, Roles::AddressDefinitionRole).toMap().value("max").toLongLong(),
             254);
    // Probes both edges of the role table: Qt::UserRole (256) is one below url and SortOrderRole +
    // 1 (272) is one past the end. An unknown role must give an invalid value, and the message
    // names the role that did not.
    for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::UserRole),
                     int(Roles::SortOrderRole) + 1, -1})
        QVERIFY2(!m_types->data(first, role).isValid(), qPrintable(QString::number(role)));
    // The base list fills rows 0 to 2, so row 3 is one past the end.
    QVERIFY(!m_types->data(m_types->index(3, 0), Roles::UrlRole).isValid());
    QVERIFY(!m_types->data(QModelIndex(), Roles::UrlRole).isValid());

    // Each member once.
    QStringList whitelist = m_types->data(first, Roles::RadioWhitelistRole).toStringList();
    // The test does not depend on the order the whitelist comes out in, so it is sorted first. A
    // duplicate would still make the lists differ.
    whitelist.sort();
    QCOMPARE(whitelist, (QStringList{"MRFUSBRouter.qml", "Network.qml"}));
    QCOMPARE(m_types->data(first, Roles::AddressExtensionsRole).toStringList(),
             QStringList{"channel"});
}

void tst_DeviceTypesListModel::getByUrl()
{
    publish(baseList());
    const QVariant lampRow = m_types->getByUrl(QUrl("Lamp.qml"));
    QStringList keys = lampRow.toMap().keys();
    QCOMPARE(keys.size(), 15);
    QStringList roleNames;
    for (const QByteArray &name : m_types->roleNames())
        roleNames << QString::fromUtf8(name);
    // roleNames() is a QHash without a fixed order, so the names are sorted before they are
    // compared with the map's keys.
    keys.sort();
    roleNames.sort();
    QCOMPARE(keys, roleNames);
    QCOMPARE(lampRow.toMap().value("name").toString(), QStringLiteral("Lamp"));

    // An unknown url gives an invalid QVariant and not an empty map; that is what lets QML test
    // the result against undefined.
    QVERIFY(!m_types->getByUrl(QUrl("Nothing.qml")).isValid());
    // As QML sees it.
    QJSEngine engine;
    engine.globalObject().setProperty("types", engine.newQObject(m_types.get()));
    // newQObject() gives the script engine ownership of an object that has no parent. Without this
    // call the engine could delete the model while m_types still holds it.
    QJSEngine::setObjectOwnership(m_types.get(), QJSEngine::CppOwnership);
    QCOMPARE(engine.evaluate("types.getByUrl('Nothing.qml') === undefined").toBool(), true);
    QCOMPARE(engine.evaluate("Object.keys(types.getByUrl('Sensor.qml')).length").toInt(), 15);
}

namespace {

// A declared field as a device row's typeInfo carries it.
QVariantMap declared(const Model::ValueLimits &definition,
                     Model::InputHint hint = Model::InputHint::None)
{
    // The field gets an empty value as its default, so the expected texts come from the
    // declaration and the value alone.
    Type::Parameter field = parameter(u"field"_s, Type::Access::InOut, definition,
                                      Model::TypedValue());
    // The hint belongs to the definition and has to be set before the conversion to a map, or the
    // map would not carry it.
    field.limits.definition.setInputHint(hint);
    return Type::fieldToVariant(field);
}

} // namespace

// Each row pairs a declared field with a raw value and the text to show. Texts that cannot be
// matched to the declaration are expected back as they came.
void tst_DeviceTypesListModel::valueText_data()
{
    QTest::addColumn<QVariantMap>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    const QVariantMap flag = declared(Model::ValueLimits(Model::TypedValue::Bool));
    const QVariantMap parity = declared(Model::ValueLimits::fromEnumLimits(
            {u"None"_s, u"Even"_s, u"Odd"_s, u"Space"_s, u"Mark"_s}));
    // The limits do not restrict the text: 0 and 172800000 lie outside 10 to 3600000 and are still
    // formatted.
    const QVariantMap interval = declared(Model::ValueLimits::fromIntegerLimits(10, 3600000),
                                          Model::InputHint::IntervalMs);
    const QVariantMap password
            = declared(Model::ValueLimits(Model::TypedValue::String), Model::InputHint::Password);
    const QVariantMap number = declared(Model::ValueLimits::fromDoubleLimits(-100, 100));
    const QVariantMap text = declared(Model::ValueLimits(Model::TypedValue::String));
    // Carries no declaration at all, so the text has to follow from the value's own type.
    const QVariantMap undeclared{{u"identificator"_s, u"field"_s}};

    // A boolean in each form a device's data brings it.
    QTest::addRow("bool true") << flag << QVariant(true) << u"Да"_s;
    QTest::addRow("bool false") << flag << QVariant(false) << u"Нет"_s;
    QTest::addRow("bool as text true") << flag << QVariant(u"true"_s) << u"Да"_s;
    QTest::addRow("bool as text True") << flag << QVariant(u"True"_s) << u"Да"_s;
    QTest::addRow("bool as text False") << flag << QVariant(u"False"_s) << u"Нет"_s;
    QTest::addRow("bool as 1") << flag << QVariant(1) << u"Да"_s;
    // Passed as a double, so zero has to be recognised in a floating-point form too.
    QTest::addRow("bool as 0") << flag << QVariant(0.0) << u"Нет"_s;
    QTest::addRow("bool, other text as it is") << flag << QVariant(u"вкл"_s) << u"вкл"_s;
    QTest::addRow("undeclared true") << undeclared << QVariant(true) << u"Да"_s;
    QTest::addRow("undeclared false") << undeclared << QVariant(false) << u"Нет"_s;
    // Every item of a choice, both ends, one past each end, and the forms an index arrives in.
    const QStringList items{u"None"_s, u"Even"_s, u"Odd"_s, u"Space"_s, u"Mark"_s};
    for (int i = 0; i < items.size(); ++i)
        QTest::addRow("choice %d", i) << parity << QVariant(i) << items[i];
    // A double counts as an index when it is whole, so 2.0 picks item 2, "Odd". The 1.5 below is
    // neither rounded nor cut to an item and shows as a number.
    QTest::addRow("choice as a double") << parity << QVariant(2.0) << u"Odd"_s;
    QTest::addRow("choice as text") << parity << QVariant(u"4"_s) << u"Mark"_s;
    QTest::addRow("choice one past") << parity << QVariant(5) << u"5"_s;
    QTest::addRow("choice negative") << parity << QVariant(-1) << u"-1"_s;
    QTest::addRow("choice between items") << parity << QVariant(1.5) << u"1.5"_s;
    QTest::addRow("choice kept by its text") << parity << QVariant(u"Even"_s) << u"Even"_s;
    // An interval in the largest unit that holds it whole.
    QTest::addRow("interval ms") << interval << QVariant(1500) << u"1500 мс"_s;
    QTest::addRow("interval s") << interval << QVariant(1000) << u"1 с"_s;
    QTest::addRow("interval min") << interval << QVariant(120000) << u"2 мин"_s;
    QTest::addRow("interval h") << interval << QVariant(3600000) << u"1 ч"_s;
    // 172800000 / 86400000 = 2 days. It is also exactly 48 hours, so the larger unit has to win.
    QTest::addRow("interval d") << interval << QVariant(172800000.0) << u"2 д"_s;
    // Zero divides evenly by every unit, so a plain divisibility check would pick days; the
    // expected unit is milliseconds.
    QTest::addRow("interval 0") << interval << QVariant(0) << u"0 мс"_s;
    QTest::addRow("interval as text") << interval << QVariant(u"60000"_s) << u"1 мин"_s;
    QTest::addRow("interval not a number") << interval << QVariant(u"soon"_s) << u"soon"_s;
    QTest::addRow("password") << password << QVariant(u"secret"_s) << u"******"_s;
    QTest::addRow("double") << number << QVariant(0.1) << u"0.1"_s;
    QTest::addRow("integer") << number << QVariant(qlonglong(-7)) << u"-7"_s;
    QTest::addRow("text") << text << QVariant(u"Склад"_s) << u"Склад"_s;
    // Lists and maps come out as compact JSON, without spaces or line breaks.
    QTest::addRow("list") << undeclared << QVariant(QVariantList{1, 2}) << u"[1,2]"_s;
    QTest::addRow("map") << undeclared << QVariant(QVariantMap{{u"a"_s, 1}}) << u"{\"a\":1}"_s;
    // An explicit null and the missing value in the next row both give empty text, not a word such
    // as "null".
    QTest::addRow("null") << text << QVariant::fromValue(nullptr) << QString();
    QTest::addRow("missing") << text << QVariant() << QString();
    // The rows of this model hold the declaration in a "definition" map.
    QTest::addRow("choice by its definition map")
            << QVariantMap{{u"identificator"_s, u"parity"_s},
                           {u"definition"_s, Model::ValueLimits::fromEnumLimits({u"a"_s, u"b"_s})
                                                     .toVariant(QVersionNumber(5, 8))}}
            << QVariant(1) << u"b"_s;
}

// The text a card shows for each kind of value.
void tst_DeviceTypesListModel::valueText()
{
    QFETCH(QVariantMap, field);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(DeviceTypesListModelBase::fieldValueText(field, value), expected);
    // QML reaches it through the model, as the cards do.
    QJSEngine engine;
    engine.globalObject().setProperty(u"types"_s, engine.newQObject(m_types.get()));
    QJSEngine::setObjectOwnership(m_types.get(), QJSEngine::CppOwnership);
    engine.globalObject().setProperty(u"field"_s, engine.toScriptValue(field));
    // The value crosses into script form here, an invalid QVariant as undefined and a null as
    // null, so the QML path has to give the same text as the direct C++ call for those forms too.
    engine.globalObject().setProperty(u"value"_s, engine.toScriptValue(value));
    QCOMPARE(engine.evaluate(u"types.valueText(field, value)"_s).toString(), expected);
}

void tst_DeviceTypesListModel::stateDescription_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("description");
    // The sensor sorts before the meter, though published after it: its text wins.
    QTest::addRow("in two types") << u"power"_s << u"Sensor power"_s;
    // Just the meter has this field, so the search has to go on past the types without it. The
    // text is the one parameter() derives.
    QTest::addRow("in the last type alone") << u"energy"_s << u"energy text"_s;
    // "level" is a parameter of Lamp, which is published too, so an empty result shows that the
    // search covers state fields alone.
    QTest::addRow("a parameter, no state field") << u"level"_s << QString();
    QTest::addRow("in no type") << u"nothing"_s << QString();
}

// What the devices call a state field a blueprint names by its system name: the first type
// in the rows' order that has it.
void tst_DeviceTypesListModel::stateDescription()
{
    QFETCH(QString, field);
    QFETCH(QString, description);
    Type meter = simple(u"Meter.qml"_s, 30);
    Type::Parameter meterPower = parameter(u"power"_s, Type::Access::Out, Model::ValueLimits(Model::TypedValue::Double),
                                           Model::TypedValue::fromDouble(0));
    meterPower.description = u"Meter power"_s;
    meter.state = {meterPower, parameter(u"energy"_s, Type::Access::Out,
                                         Model::ValueLimits(Model::TypedValue::Double),
                                         Model::TypedValue::fromDouble(0))};
    Type sensor = simple(u"Sensor.qml"_s, 20);
    // A copy of the meter's field keeps the identificator "power", so the description is the one
    // thing that tells which type answered.
    Type::Parameter sensorPower = meterPower;
    sensorPower.description = u"Sensor power"_s;
    sensor.state = {sensorPower};
    // Sorted, the rows are Lamp (10), Sensor (20), Meter (30). Lamp has no state, so the search
    // for "power" passes it and stops at Sensor, although the meter was published first.
    publish({meter, sensor, lamp()});
    QCOMPARE(m_types->stateDescription(field), description);
}

void tst_DeviceTypesListModel::parameterAndFunctionMaps()
{
    publish(baseList());
    const QVariantMap row = m_types->getByUrl(QUrl("Lamp.qml")).toMap();

    const QVariantList parameters = row.value("parameters").toList();
    QCOMPARE(parameters.size(), 1);
    const QVariantMap level = parameters[0].toMap();
    QCOMPARE(level.value("identificator").toString(), QStringLiteral("level"));
    QCOMPARE(level.value("description").toString(), QStringLiteral("level text"));
    QCOMPARE(level.value("access").toString(), QStringLiteral("in"));
    QCOMPARE(level.value("defaultValue").toInt(), 50);
    QCOMPARE(level.value("definition").toMap().value("max").toLongLong(), 100);
    const QVariantMap visibility = level.value("visibility").toMap();
    QCOMPARE(visibility.value("property").toString(), QStringLiteral("mode"));
    QCOMPARE(visibility.value("op").toString(), QStringLiteral("=="));

    const QVariantList functions = row.value("functions").toList();
    QCOMPARE(functions.size(), 1);
    const QVariantMap dim = functions[0].toMap();
    QCOMPARE(dim.value("identificator").toString(), QStringLiteral("dim"));
    const QVariantMap to = dim.value("parameters").toList().value(0).toMap();
    QCOMPARE(to.value("access").toString(), QStringLiteral("out"));
    // A parameter without a condition leaves the key out, rather than carrying an empty map.
    QVERIFY(!to.contains("visibility"));
    // Compares the exact set of keys, so a key added to the parameter map fails here until it is
    // listed.
    QCOMPARE(QSet<QString>(to.keyBegin(), to.keyEnd()),
             (QSet<QString>{"identificator", "description", "access", "definition",
                            "defaultValue"}));

    // A sensor has no parameters, its parameter list is empty rather than absent.
    const QVariantMap sensor = m_types->getByUrl(QUrl("Sensor.qml")).toMap();
    // The key is checked on its own because value() on a missing key would also give an empty
    // list, and the size check below would pass.
    QVERIFY(sensor.contains("parameters"));
    QCOMPARE(sensor.value("parameters").toList().size(), 0);
    QCOMPARE(sensor.value("statistics").toMap().value("group").toString(), QStringLiteral("none"));
}

void tst_DeviceTypesListModel::gatewayTypesFollowTheirTopic()
{
    // Both models share one communicator, so the topic alone decides which of them takes a list.
    // The checks run both ways: each publication fills its own model and leaves the other as it
    // was.
    publish({simple("MRFUSBRouter.qml", 1)}, "router_device_types/ru_RU");
    QCOMPARE(urls(*m_hostTypes), QStringList{"MRFUSBRouter.qml"});
    QCOMPARE(m_types->rowCount(), 0);
    publish(baseList());
    QCOMPARE(urls(*m_hostTypes), QStringList{"MRFUSBRouter.qml"});
    QCOMPARE(m_types->rowCount(), 3);
}

TARVIK_TEST_MAIN(tst_DeviceTypesListModel)
#include "tst_devicetypeslistmodel.moc"
