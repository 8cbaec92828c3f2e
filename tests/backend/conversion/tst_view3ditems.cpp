/*
 * Checks how items, camera points and bundles come out of loosely typed QVariant maps, and which
 * file names a manifest may carry. Table-driven tests come in pairs: Qt Test runs the _data slot
 * first, then the slot of the same name once per row, which fetches columns by name. Most readers
 * are held to one rule: input of the wrong shape gives a default-constructed value instead of a
 * failure. The manifest reader differs, as it can refuse its input and return an error text. The
 * tests share constant ids and one manifest builder, and pass no state to each other.
 */
#include "tarviktest.h"

#include "model/view3dbundle.h"
#include "model/view3dcamerapoint.h"

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

// The three ids differ, so a reader or constructor that mixes up two id fields fails the
// comparison.
const QUuid itemUid(u"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"_s);
const QUuid partUid(u"{11111111-2222-4333-8444-555555555555}"_s);
const QUuid zoneUid(u"{99999999-8888-4777-8666-555555555555}"_s);

// The two names land in the keys imageHash and modelHash, so one builder serves both the plain
// reader and the checking one. The item name "chair" and texture name "wood" matter too:
// manifestFileNames() looks for them in the error text.
QVariantMap manifest(const QString &meshFile, const QString &imageFile)
{
    return {
            {u"textures"_s,
             QVariantList{QVariantMap{{u"name"_s, u"wood"_s}, {u"imageHash"_s, imageFile}}}},
            {u"materials"_s, QVariantList{QVariantMap{{u"name"_s, u"m"_s}}}},
            {u"items"_s,
             QVariantList{QVariantMap{{u"name"_s, u"chair"_s}, {u"modelHash"_s, meshFile}}}},
    };
}

} // namespace

// Qt Test calls every private slot without a _data suffix as a test, so a helper belongs outside
// this section, as manifest() is.
class TestView3DItems : public QObject
{
    Q_OBJECT

private slots:
    // Enum values travel through the table as int, and proxyNames() casts them back before writing
    // the name.
    void proxyNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("written");
        QTest::addRow("zone") << u"zone"_s << int(View3DItem::ProxyZone) << u"zone"_s;
        QTest::addRow("button") << u"button"_s << int(View3DItem::ProxyButton) << u"button"_s;
        // Names match by exact case. "Zone" reads as ProxyNone, which is written as empty text, so
        // the input does not come back.
        QTest::addRow("capital Zone") << u"Zone"_s << int(View3DItem::ProxyNone) << u""_s;
        QTest::addRow("empty") << u""_s << int(View3DItem::ProxyNone) << u""_s;
    }

    void proxyNames()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, written);
        QCOMPARE(int(View3DItem::proxyTypeFromString(text)), type);
        QCOMPARE(View3DItem::proxyTypeToString(View3DItem::ProxyType(type)), written);
        // QCOMPARE treats a null QString and an empty one as equal, so the rows alone would accept
        // a null result. This line demands text that is empty but not null.
        QVERIFY(!View3DItem::proxyTypeToString(View3DItem::ProxyNone).isNull());
        // A number that matches no named type, here 7, is written like ProxyNone.
        QCOMPARE(View3DItem::proxyTypeToString(View3DItem::ProxyType(7)), u""_s);
    }

    void pressActionRoundTrip()
    {
        // The camera id is stored as text, so the value read back has the same type inside the
        // parameter map and can compare equal.
        const View3DItem::PressAction action{u"set_camera"_s, {{u"camera"_s, itemUid.toString()}}};
        const QVariant written = View3DItem::parametersToVariant(action);
        // QMap returns its keys sorted, which fixes the order of this list. Comparing the whole
        // list also rules out any extra key.
        QCOMPARE(written.toMap().keys(), (QStringList{u"name"_s, u"parameters"_s}));
        QCOMPARE(View3DItem::parametersFromVariant(written), action);
        QCOMPARE(View3DItem::parametersFromVariant(u"text"_s), View3DItem::PressAction());
    }

    void itemDefaults()
    {
        const View3DItem read = View3DItem::fromVariant(QVariantMap{});
        // This comparison would still pass if reader and constructor changed together, so the
        // literals after it pin the actual defaults.
        QCOMPARE(read, View3DItem());
        QCOMPARE(read.rotationW, 1.0);
        QCOMPARE(read.scaleX, 1.0);
        QCOMPARE(read.scaleZ, 1.0);
        // Opacity is a float, unlike the double fields above, and QCOMPARE wants both sides to
        // have one type, hence 1.0f.
        QCOMPARE(read.opacity, 1.0f);
        QCOMPARE(View3DItem::fromVariant(u"no map"_s), View3DItem());
    }

    void itemFields()
    {
        // Values deliberately arrive in mixed types: y is the text "-2", z an integer, locked the
        // text "true", and partUid has no braces while uid has them. Each must still convert to
        // the type of its field.
        const QVariantMap map{
                {u"uid"_s, itemUid.toString()},
                {u"partUid"_s, partUid.toString(QUuid::WithoutBraces)},
                {u"name"_s, u"Стол"_s},
                {u"x"_s, 1.5},
                {u"y"_s, u"-2"_s},
                {u"z"_s, 3},
                {u"scaleX"_s, 2},
                {u"scaleY"_s, 3},
                {u"scaleZ"_s, 4},
                {u"rotationW"_s, 0.5},
                {u"rotationX"_s, 0.5},
                {u"rotationY"_s, -0.5},
                {u"rotationZ"_s, 0.5},
                {u"opacity"_s, 0.3},
                {u"locked"_s, u"true"_s},
                {u"modelHash"_s, u"table.mesh"_s},
                {u"materials"_s, QVariantList{u"wood"_s, u"steel"_s}},
                {u"proxyType"_s, u"zone"_s},
                {u"proxyUid"_s, zoneUid.toString()},
                {u"useProxyColor"_s, true},
                {u"pressActions"_s,
                 QVariantList{QVariantMap{
                         {u"name"_s, u"set_camera_by_zone"_s},
                         {u"parameters"_s, QVariantMap{{u"zone"_s, zoneUid.toString()}}}}}},
        };
        // Starts from the defaults and sets one member per key, so a key the reader skips leaves a
        // difference for the final comparison.
        View3DItem expected;
        expected.uid = itemUid;
        expected.partUid = partUid;
        expected.name = u"Стол"_s;
        expected.x = 1.5;
        expected.y = -2;
        expected.z = 3;
        expected.scaleX = 2;
        expected.scaleY = 3;
        expected.scaleZ = 4;
        expected.rotationW = 0.5;
        expected.rotationX = 0.5;
        expected.rotationY = -0.5;
        expected.rotationZ = 0.5;
        expected.opacity = 0.3f;
        expected.locked = true;
        // The map holds this name as a string, while the field holds bytes.
        expected.modelHash = "table.mesh";
        expected.materials = QStringList{u"wood"_s, u"steel"_s};
        expected.proxyType = View3DItem::ProxyZone;
        expected.proxyUid = zoneUid;
        expected.useProxyColor = true;
        // Parameters stay as they were in the map: the zone id is compared as braced text, not as
        // a QUuid.
        expected.pressActions.push_back(
                {u"set_camera_by_zone"_s, {{u"zone"_s, zoneUid.toString()}}});
        QCOMPARE(View3DItem::fromVariant(map), expected);
    }

    void itemValues_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QUuid>("uid");
        QTest::addColumn<int>("pressActions");
        QTest::addColumn<int>("proxyType");
        QTest::addRow("uid without braces")
                << QVariantMap{{u"uid"_s, itemUid.toString(QUuid::WithoutBraces)}} << itemUid << 0
                << int(View3DItem::ProxyNone);
        // Text that cannot be parsed as an id gives the null QUuid; the item itself is still
        // produced.
        QTest::addRow("uid not a uid") << QVariantMap{{u"uid"_s, u"chair"_s}} << QUuid() << 0
                                       << int(View3DItem::ProxyNone);
        // Text in place of the list counts as no actions at all, whereas text inside a list, as in
        // the next row, still takes up one entry.
        QTest::addRow("actions as text") << QVariantMap{{u"pressActions"_s, u"set_camera"_s}}
                                         << QUuid() << 0 << int(View3DItem::ProxyNone);
        QTest::addRow("actions holding a text")
                << QVariantMap{{u"pressActions"_s, QVariantList{u"set_camera"_s}}} << QUuid() << 1
                << int(View3DItem::ProxyNone);
        QTest::addRow("proxy Zone") << QVariantMap{{u"proxyType"_s, u"Zone"_s}} << QUuid() << 0
                                    << int(View3DItem::ProxyNone);
        QTest::addRow("proxy button") << QVariantMap{{u"proxyType"_s, u"button"_s}} << QUuid() << 0
                                      << int(View3DItem::ProxyButton);
    }

    void itemValues()
    {
        QFETCH(QVariantMap, map);
        const View3DItem item = View3DItem::fromVariant(map);
        QTEST(item.uid, "uid");
        QTEST(int(item.pressActions.size()), "pressActions");
        QTEST(int(item.proxyType), "proxyType");
        // Runs once for the row with text inside the list and not at all for the others. That
        // entry must be a default action, in line with what parametersFromVariant() returns for
        // text.
        for (const auto &action : item.pressActions)
            QCOMPARE(action, View3DItem::PressAction());
    }

    void cameraPointConstructor()
    {
        const std::vector<View3DCameraPoint::OpacityOverride> opacities{{itemUid, 0.25}};
        const std::vector<QUuid> zones{zoneUid, partUid};
        const std::vector<View3DCameraPoint::IndicatorOverride> indicators{
                {itemUid, u"t="_s, u" °C"_s, u"thermo"_s}};
        const std::vector<View3DCameraPoint::ButtonOverride> buttons{
                {zoneUid, u"lamp"_s, u"Свет"_s}};
        // Each of the fourteen numbers equals its own position, and the three ids differ. Two
        // swapped parameters therefore show up as a wrong value: distance is the fourth number and
        // must hold 4.
        const View3DCameraPoint point(itemUid, partUid, u"Hall"_s, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                      11, 12, 13, 14, true, opacities, zones, indicators, buttons,
                                      zoneUid);
        QCOMPARE(point.uid, itemUid);
        QCOMPARE(point.partUid, partUid);
        QCOMPARE(point.name, u"Hall"_s);
        // Members are listed in constructor order, so index i must hold i + 1. A new number in the
        // constructor needs an entry here and a higher loop bound below.
        const double numbers[] = {
                point.targetX, point.targetY,     point.targetZ,     point.distance, point.pitch,
                point.yaw,     point.minDistance, point.maxDistance, point.minPitch, point.maxPitch,
                point.minYaw,  point.maxYaw,      point.fov,         point.overshoot};
        for (int i = 0; i < 14; ++i)
            QCOMPARE(numbers[i], double(i + 1));
        QVERIFY(point.locked);
        QCOMPARE(point.opacityOverrides, opacities);
        QCOMPARE(point.zones, zones);
        QCOMPARE(point.indicators, indicators);
        QCOMPARE(point.buttons, buttons);
        QCOMPARE(point.parentCameraUid, zoneUid);
    }

    void bundle()
    {
        QCOMPARE(View3DBundle::fromVariant(QVariantMap{}), View3DBundle());
        QCOMPARE(View3DBundle::fromVariant(u"no map"_s), View3DBundle());

        // The middle entry is no map, the names are not in alphabetical order, the materials key
        // is absent and textures has the wrong type.
        const QVariantMap onlyItems{
                {u"items"_s, QVariantList{QVariantMap{{u"name"_s, u"b"_s}}, u"junk"_s,
                                          QVariantMap{{u"name"_s, u"a"_s}}}},
                {u"textures"_s, u"not a list"_s},
        };
        const View3DBundle read = View3DBundle::fromVariant(onlyItems);
        QVERIFY(read.textures.empty());
        QVERIFY(read.materials.empty());
        QVERIFY(read.models.isEmpty());
        QVERIFY(read.images.isEmpty());
        // The junk entry becomes a default item instead of being dropped, so later items keep
        // their index: "a" stays at 2. Input order is kept as well, with "b" before "a".
        QCOMPARE(read.items.size(), size_t(3));
        QCOMPARE(read.items[0].name, u"b"_s);
        QCOMPARE(read.items[1], View3DItem());
        QCOMPARE(read.items[2].name, u"a"_s);

        // The plain reader copies file names into the byte fields; refusing a name is tested
        // separately through fromManifest().
        const View3DBundle full = View3DBundle::fromVariant(manifest(u"m.mesh"_s, u"w.png"_s));
        QCOMPARE(full.textures.size(), size_t(1));
        QCOMPARE(full.textures[0].imageHash, QByteArray("w.png"));
        QCOMPARE(full.materials.size(), size_t(1));
        QCOMPARE(full.materials[0].name, u"m"_s);
        QCOMPARE(full.items.size(), size_t(1));
        QCOMPARE(full.items[0].modelHash, QByteArray("m.mesh"));
    }

    // Manifest file names become paths inside the unpacked archive.
    void manifestFileNames_data()
    {
        QTest::addColumn<QString>("meshFile");
        QTest::addColumn<QString>("imageFile");
        QTest::addColumn<bool>("accepted");
        // Every refused row spoils just one of the two names, so the test knows which entry the
        // error has to mention.
        QTest::addRow("plain") << u"chair.mesh"_s << u"wood.png"_s << true;
        // Dots are fine within a name or at its start; a name that is nothing but "." or ".." is
        // refused in the rows below.
        QTest::addRow("dots inside") << u"chair..v2.mesh"_s << u".wood"_s << true;
        QTest::addRow("mesh up") << u"../chair.mesh"_s << u"wood.png"_s << false;
        QTest::addRow("mesh dot-dot") << u".."_s << u"wood.png"_s << false;
        QTest::addRow("mesh absolute") << u"/etc/passwd"_s << u"wood.png"_s << false;
        // Even a folder below the current one is refused: a name must be a single path component.
        QTest::addRow("mesh in folder") << u"meshes/chair.mesh"_s << u"wood.png"_s << false;
        // The literal holds one backslash. It separates folders on Windows but is an ordinary
        // character on Linux, and the name must be refused on either.
        QTest::addRow("mesh backslash") << u"..\\chair.mesh"_s << u"wood.png"_s << false;
        // Has no separator at all, yet Windows reads it as a path relative to the current folder
        // of drive C.
        QTest::addRow("mesh drive") << u"C:chair.mesh"_s << u"wood.png"_s << false;
        QTest::addRow("mesh empty") << u""_s << u"wood.png"_s << false;
        QTest::addRow("image up") << u"chair.mesh"_s << u"../../wood.png"_s << false;
        QTest::addRow("image dot") << u"chair.mesh"_s << u"."_s << false;
    }

    void manifestFileNames()
    {
        QFETCH(QString, meshFile);
        QFETCH(QString, imageFile);
        QFETCH(bool, accepted);
        QString error;
        const auto bundle = View3DBundle::fromManifest(manifest(meshFile, imageFile), &error);
        QCOMPARE(bundle.has_value(), accepted);
        // Result and message go together: a bundle leaves the error empty, a refusal must fill it.
        QCOMPARE(error.isEmpty(), accepted);
        // An accepted manifest must give the same bundle as the plain reader. Otherwise the error
        // must name the entry at fault: for the mesh name ".." the word "chair" can come only from
        // the item name, and for the image name "." the word "wood" only from the texture.
        // Emptiness is tested first, so the choice does not depend on how isPlainFileName() judges
        // empty text.
        if (accepted)
            QCOMPARE(*bundle, View3DBundle::fromVariant(manifest(meshFile, imageFile)));
        else
            QVERIFY2(error.contains(meshFile.isEmpty() || !View3DBundle::isPlainFileName(meshFile)
                                            ? u"chair"_s
                                            : u"wood"_s),
                     qPrintable(error));
    }
};

// The .moc include after this line supplies the meta-object code for a Q_OBJECT class defined in a
// .cpp; without it the program does not link.
TARVIK_TEST_MAIN(TestView3DItems)
#include "tst_view3ditems.moc"
