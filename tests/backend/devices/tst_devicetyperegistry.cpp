/*
 * Writes small trees of components and JSON descriptors into a temporary folder, lets a devices
 * controller scan them and checks what it then knows, publishes and can build. The load helper
 * makes the controller, optionally records its published lists by locale, and runs the scan before
 * returning. The faults register is shared by the whole run, while the folder is new for each test
 * function or data row. Cases cover lookup and fallback, versions in competing folders, broken
 * descriptors and the matching of files to components.
 */
#include "devices/device.h"
#include "devices/devicescontrollerbase.h"

#include "devicetestsupport.h"
#include "tarviktest.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

namespace {

// The smallest component that can be built as a device. Tests that only care about descriptors
// share it.
const QByteArray deviceComponent = "import QtQml 2.15\nimport tarvik.backend 1.0\nDevice {}\n";

// Builds the main, Russian descriptor of a type. The extra text lands inside the object right
// after the last member, so it has to begin with a comma, as in , "sortOrder": 3.
QByteArray mainDescriptor(const QString &url, int version, const QString &name,
                          const QString &extra = QString())
{
    // Name and extra go into one arg call, which substitutes both in a single pass; with two
    // calls, a %4 inside the name would be replaced by the extra text.
    return QStringLiteral(R"({"url": "%1", "version": %2, "locale": "ru_RU", "name": "%3",
                             "commonType": "polling_lamp", "entryString": "{{address}}" %4})")
            .arg(url)
            .arg(version)
            .arg(name, extra)
            .toUtf8();
}

// Carries only the translated parts. Url, version and sort order are absent, and the type takes
// them from its main descriptor.
QByteArray overlay(const QString &locale, const QString &name)
{
    return QStringLiteral(R"({"locale": "%1", "name": "%2", "entryString": "{{address}}"})")
            .arg(locale, name)
            .toUtf8();
}

using Published = QHash<QString, std::vector<Model::DeviceTypeInfo>>;

} // namespace

class tst_DeviceTypeRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void typesAreKnownByUrlAndLocale();
    void typesArePublishedOncePerLocale();
    void unknownUrlGivesTheDefaultDescription();
    void missingLocaleFallsBackToTheFirstDescription();
    void typeWithoutRussianDescriptorIsNotLoaded();
    void higherVersionReplacesAnEarlierFolder_data();
    void higherVersionReplacesAnEarlierFolder();
    void folderListedTwiceIsScannedOnce();
    void unparsableDescriptorIsReported_data();
    void unparsableDescriptorIsReported();
    void descriptorsMatchByNamePrefix();
    void builtInFolderLoadsFromResources();

private:
    std::unique_ptr<DevicesControllerBase> load(const QList<QString> &folders,
                                                Published *published = nullptr);

    // One register serves all controllers of the run; each controller is local to a test function
    // and gone before cleanupTestCase drops the register.
    std::unique_ptr<FaultsRegister> faults;
    std::unique_ptr<QTemporaryDir> root;
};

void tst_DeviceTypeRegistry::initTestCase()
{
    faults = std::make_unique<FaultsRegister>();
}

void tst_DeviceTypeRegistry::cleanupTestCase()
{
    faults.reset();
}

void tst_DeviceTypeRegistry::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which deletes its files, so a
    // test never scans what an earlier one wrote.
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
}

// The scan is finished when this returns, and so is the filling of published: the controller lives
// in the test's thread, so its signal calls the lambda directly. The lambda keeps the raw pointer,
// which is why callers declare published before the controller, so that it is destroyed later.
std::unique_ptr<DevicesControllerBase> tst_DeviceTypeRegistry::load(const QList<QString> &folders,
                                                                    Published *published)
{
    auto controller = faults->controller(folders);
    if (published) {
        connect(controller.get(), &DevicesControllerBase::deviceTypesChanged, this,
                [published](const std::vector<Model::DeviceTypeInfo> &types,
                            const QString &locale) {
                    // Inside a lambda the macro only returns from the lambda. It marks the test as
                    // failed and keeps the first list for that locale, while the scan goes on.
                    QVERIFY2(!published->contains(locale), qPrintable(locale));
                    published->insert(locale, types);
                });
    }
    controller->loadDeviceTypes();
    return controller;
}

void tst_DeviceTypeRegistry::typesAreKnownByUrlAndLocale()
{
    const QDir dir(root->path());
    QVERIFY(writeFile(dir, "Lamp/Lamp.qml", deviceComponent));
    QVERIFY(writeFile(dir, "Lamp/Lamp.json",
                      mainDescriptor("Lamp.qml", 1, "Светильник", R"(, "sortOrder": 3)")));
    QVERIFY(writeFile(dir, "Lamp/Lamp_en.json", overlay("en_GB", "Lamp")));
    // Lies one level deeper than the lamp, so the scan has to descend into subfolders.
    QVERIFY(writeFile(dir, "sensors/Lux/Lux.qml", deviceComponent));
    // The url deliberately differs from the file name Lux.qml; the two lookups at the end tell
    // which of them is the key.
    QVERIFY(writeFile(dir, "sensors/Lux/Lux.json", mainDescriptor("LuxSensor.qml", 2, "Датчик")));

    const auto controller = load({root->path()});
    const Model::DeviceTypeInfo russian = controller->getDeviceTypeInfo(
            QUrl(QStringLiteral("Lamp.qml")), QStringLiteral("ru_RU"));
    QCOMPARE(russian.name, QStringLiteral("Светильник"));
    QCOMPARE(russian.locale, QStringLiteral("ru_RU"));
    QCOMPARE(russian.version, 1);
    QCOMPARE(russian.sortOrder, 3);
    const Model::DeviceTypeInfo english = controller->getDeviceTypeInfo(
            QUrl(QStringLiteral("Lamp.qml")), QStringLiteral("en_GB"));
    QCOMPARE(english.name, QStringLiteral("Lamp"));
    QCOMPARE(english.locale, QStringLiteral("en_GB"));
    QCOMPARE(english.sortOrder, 3); // taken from the main file

    // The type's key is its descriptor's url, not the component's file name.
    QCOMPARE(controller
                     ->getDeviceTypeInfo(QUrl(QStringLiteral("LuxSensor.qml")),
                                         QStringLiteral("ru_RU"))
                     .version,
             2);
    // Version 0 is that of the default description, so the lookup by file name found nothing.
    QCOMPARE(controller->getDeviceTypeInfo(QUrl(QStringLiteral("Lux.qml")), QStringLiteral("ru_RU"))
                     .version,
             0);
    QCOMPARE(DevicesControllerBase::defaultLocale(), QStringLiteral("ru_RU"));
}

void tst_DeviceTypeRegistry::typesArePublishedOncePerLocale()
{
    const QDir dir(root->path());
    QVERIFY(writeFile(dir, "A/A.qml", deviceComponent));
    QVERIFY(writeFile(dir, "A/A.json", mainDescriptor("A.qml", 1, "А")));
    QVERIFY(writeFile(dir, "A/A_en.json", overlay("en_GB", "A")));
    QVERIFY(writeFile(dir, "B/B.qml", deviceComponent));
    QVERIFY(writeFile(dir, "B/B.json", mainDescriptor("B.qml", 1, "Б")));
    QVERIFY(writeFile(dir, "B/B_en.json", overlay("en_GB", "B")));

    Published published;
    const auto controller = load({root->path()}, &published);
    // Two types in two locales give two entries, one list per locale and not one per type.
    QCOMPARE(published.size(), 2);
    QStringList russian;
    for (const auto &type : published.value(QStringLiteral("ru_RU")))
        russian.append(type.name);
    // Sorted because the order of types within a published list is not part of what is checked.
    russian.sort();
    QCOMPARE(russian, (QStringList{QStringLiteral("А"), QStringLiteral("Б")}));
    QStringList english;
    for (const auto &type : published.value(QStringLiteral("en_GB")))
        english.append(type.name);
    english.sort();
    QCOMPARE(english, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(controller->getDeviceTypes(QStringLiteral("en_GB")).size(), size_t(2));
}

void tst_DeviceTypeRegistry::unknownUrlGivesTheDefaultDescription()
{
    // The folder is empty here, so any url is unknown.
    const auto controller = load({root->path()});
    const Model::DeviceTypeInfo info = controller->getDeviceTypeInfo(
            QUrl(QStringLiteral("Nothing.qml")), QStringLiteral("en_GB"));
    QCOMPARE(info.name, QStringLiteral("No name"));
    QCOMPARE(info.description, QStringLiteral("No description"));
    QCOMPARE(info.commonType, QStringLiteral("unknown"));
    QCOMPARE(info.version, 0);
    // The default description names its own locale and not the en_GB that was asked for.
    QCOMPARE(info.locale, QStringLiteral("ru_RU"));
    // With the name Hall and address 12 this template gives "(Hall): 12"; without a name the url
    // stands in its place.
    QCOMPARE(info.entryString,
             QStringLiteral(
                     "{{#data.name}}({{.}}){{/data.name}}{{^data.name}}{{url}}{{/data.name}}: "
                     "{{address}}"));
    QVERIFY(info.hasRadio);
    QVERIFY(info.url.isEmpty());
    QVERIFY(controller->getDeviceTypes(QStringLiteral("ru_RU")).empty());
}

void tst_DeviceTypeRegistry::missingLocaleFallsBackToTheFirstDescription()
{
    const QDir dir(root->path());
    QVERIFY(writeFile(dir, "Only/Only.qml", deviceComponent));
    QVERIFY(writeFile(dir, "Only/Only.json", mainDescriptor("Only.qml", 1, "Только")));

    const auto controller = load({root->path()});
    QCOMPARE(
            controller->getDeviceTypeInfo(QUrl(QStringLiteral("Only.qml")), QStringLiteral("en_GB"))
                    .name,
            QStringLiteral("Только"));

    // The test fails if this exact text is not logged. The two spaces before the locale belong to
    // it: one ends the literal and QDebug adds the other.
    QTest::ignoreMessage(QtWarningMsg,
                         "Device QUrl(\"Only.qml\") does not have info for locale:  \"en_GB\"");
    const auto types = controller->getDeviceTypes(QStringLiteral("en_GB"));
    // A type without the requested locale stays in the list with its first description and is not
    // left out.
    QCOMPARE(types.size(), size_t(1));
    QCOMPARE(types.at(0).locale, QStringLiteral("ru_RU"));
}

void tst_DeviceTypeRegistry::typeWithoutRussianDescriptorIsNotLoaded()
{
    // Two ways to lack a main descriptor: one component has only an English overlay, the other has
    // no JSON at all.
    const QDir dir(root->path());
    QVERIFY(writeFile(dir, "English/English.qml", deviceComponent));
    QVERIFY(writeFile(dir, "English/English_en.json", overlay("en_GB", "English")));
    QVERIFY(writeFile(dir, "Bare/Bare.qml", deviceComponent));

    Published published;
    const auto controller = load({root->path()}, &published);
    // Not even an empty list is announced when no type was loaded.
    QVERIFY(published.isEmpty());
    QVERIFY(controller->getDeviceTypes(QStringLiteral("en_GB")).empty());
}

void tst_DeviceTypeRegistry::higherVersionReplacesAnEarlierFolder_data()
{
    QTest::addColumn<int>("laterVersion");
    QTest::addColumn<QString>("expectedName");

    // The first folder holds version 2, so 3, 2 and 1 lie above, on and below the boundary.
    QTest::addRow("higher version wins") << 3 << "позже";
    QTest::addRow("equal version keeps the first") << 2 << "раньше";
    QTest::addRow("lower version keeps the first") << 1 << "раньше";
}

void tst_DeviceTypeRegistry::higherVersionReplacesAnEarlierFolder()
{
    QFETCH(int, laterVersion);
    QFETCH(QString, expectedName);

    const QDir first(root->filePath("first"));
    const QDir later(root->filePath("later"));
    QVERIFY(writeFile(first, "Lamp/Lamp.qml", deviceComponent + "// first\n"));
    QVERIFY(writeFile(first, "Lamp/Lamp.json", mainDescriptor("Lamp.qml", 2, "раньше")));
    // The later copy's component declares a property that tells it apart.
    QVERIFY(writeFile(
            later, "Lamp/Lamp.qml",
            "import QtQml 2.15\nimport tarvik.backend 1.0\nDevice { property int later: 1 }\n"));
    QVERIFY(writeFile(later, "Lamp/Lamp.json", mainDescriptor("Lamp.qml", laterVersion, "позже")));

    // Folder order matters: on equal versions the folder listed first keeps the type.
    const auto controller = load({first.path(), later.path()});
    QCOMPARE(
            controller->getDeviceTypeInfo(QUrl(QStringLiteral("Lamp.qml")), QStringLiteral("ru_RU"))
                    .name,
            expectedName);

    const auto device = controller->createDevice(
            Model::DeviceDescriptor(QUrl(QStringLiteral("Lamp.qml")), QUuid::createUuid(), QUuid(),
                                    1, Model::TypedValue::fromInteger(1), {}, QUuid()));
    QVERIFY(device);
    // Description and component have to come from the same folder. The property exists only in the
    // later component, so it must be present exactly when the later name won.
    QCOMPARE(device->property("later").isValid(), expectedName == u"позже");
}

void tst_DeviceTypeRegistry::folderListedTwiceIsScannedOnce()
{
    const QDir dir(root->path());
    QVERIFY(writeFile(dir, "A/A.qml", deviceComponent));
    // The main descriptor of A cannot be parsed, so A is not loaded and only B remains in the list
    // below.
    QVERIFY(writeFile(dir, "A/A.json", "{ broken"));
    QVERIFY(writeFile(dir, "B/B.qml", deviceComponent));
    QVERIFY(writeFile(dir, "B/B.json", mainDescriptor("B.qml", 1, "Б")));

    // One parse warning, although the folder is listed twice.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("while parsing device")));
    Published published;
    const auto controller = load({root->path(), root->path()}, &published);
    QCOMPARE(published.value(QStringLiteral("ru_RU")).size(), size_t(1));
}

void tst_DeviceTypeRegistry::unparsableDescriptorIsReported_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("position");

    // Qt's parser stops one character into the bad token (offset 3 and 15 here). On
    // the first line the position is the offset plus one, below it the distance from
    // the last line feed.
    QTest::addRow("first line") << QByteArray("{ oops") << 0 << 4;
    // Line feeds stand at offsets 1 and 11. Two of them precede offset 15, so the line, counted
    // from zero, is 2 and the position is 15 - 11 = 4.
    QTest::addRow("third line") << QByteArray("{\n  \"a\": 1,\n  oops\n}") << 2 << 4;
}

void tst_DeviceTypeRegistry::unparsableDescriptorIsReported()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(int, position);

    const QDir dir(root->path());
    QVERIFY(writeFile(dir, "Lamp/Lamp.qml", deviceComponent));
    // The main descriptor is valid, so the type itself loads and only the overlay is in error.
    QVERIFY(writeFile(dir, "Lamp/Lamp.json", mainDescriptor("Lamp.qml", 1, "Светильник")));
    QVERIFY(writeFile(dir, "Lamp/Lamp_en.json", content));

    const QString path = dir.filePath(QStringLiteral("Lamp/Lamp_en.json"));
    // The path is escaped because a dot or a backslash in it would act as pattern syntax. The
    // anchors at both ends keep position 4 from also matching 40.
    QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("^Error \".+\" while parsing device "
                                              "description file '%1' at line %2, pos %3$")
                                       .arg(QRegularExpression::escape(path))
                                       .arg(line)
                                       .arg(position)));
    Published published;
    const auto controller = load({root->path()}, &published);
    // The broken file counts as an empty overlay, filed under the empty locale.
    QCOMPARE(published.value(QStringLiteral("ru_RU")).size(), size_t(1));
    QVERIFY(published.contains(QString()));
    // The empty overlay still takes the name from the main file, but its entry template stays
    // empty.
    QCOMPARE(published.value(QString()).at(0).name, QStringLiteral("Светильник"));
    QCOMPARE(published.value(QString()).at(0).entryString, QString());
}

void tst_DeviceTypeRegistry::descriptorsMatchByNamePrefix()
{
    const QDir dir(root->path());
    QVERIFY(writeFile(dir, "Lamp/Lamp.qml", deviceComponent));
    QVERIFY(writeFile(dir, "Lamp/Lamp.json", mainDescriptor("Lamp.qml", 1, "Светильник")));
    // The overlay sits in a subfolder of the component's own folder and is still matched, because
    // its file name begins with the component's name.
    QVERIFY(writeFile(dir, "Lamp/extra/Lamp_en.json", overlay("en_GB", "Lamp")));

    const auto controller = load({root->path()});
    QCOMPARE(
            controller->getDeviceTypeInfo(QUrl(QStringLiteral("Lamp.qml")), QStringLiteral("en_GB"))
                    .name,
            QStringLiteral("Lamp"));
}

void tst_DeviceTypeRegistry::builtInFolderLoadsFromResources()
{
    // The program's own folder is scanned like any other; without components in it
    // nothing is published.
    Published published;
    const auto controller
            = load({QStringLiteral(":/tarvik/backend/devices/"), root->path()}, &published);
    // as_const keeps the range loop from detaching the shared hash. A version of at least 1 proves
    // a real entry, as the default description has 0.
    for (const auto &types : std::as_const(published)) {
        for (const Model::DeviceTypeInfo &type : types)
            QVERIFY(controller->getDeviceTypeInfo(type.url, type.locale).version >= 1);
    }
}

TARVIK_TEST_MAIN(tst_DeviceTypeRegistry)
#include "tst_devicetyperegistry.moc"
