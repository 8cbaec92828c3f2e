/*
 * Pins down the plain data records of a 3D scene: what a fresh one holds, how a material is filled
 * by position, which text belongs to which mode number, and which differences break equality. The
 * equality tests for items and camera points are table driven: a row carries a function that
 * alters one spot, and the test applies it to a copy of a populated record. A field gets covered
 * there by adding a row. Functions that reach into a nested list rely on the entry the matching
 * test has put there first.
 */
#include "tarviktest.h"

#include "model/view3dbundle.h"
#include "model/view3dcamerapoint.h"

#include <QMetaEnum>

#include <functional>

using namespace Model;

namespace {

using ItemChange = std::function<void(View3DItem &)>;
using PointChange = std::function<void(View3DCameraPoint &)>;

// The text must parse: fromString gives a null uid for a malformed string, and the "parent" row
// would then change nothing, since that field is null by default.
const QUuid someUid = QUuid::fromString(u"{6c9a7c2e-5f0e-4a55-9d51-2b8e0f1a3c44}");

} // namespace

// The metatype lets QtTest carry these values in its data columns. The macro specializes a Qt
// template, so it has to stand at global scope, outside the unnamed namespace that holds the
// aliases.
Q_DECLARE_METATYPE(ItemChange)
Q_DECLARE_METATYPE(PointChange)
Q_DECLARE_METATYPE(QMetaEnum)

class TestView3DRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaultItem()
    {
        // A const object without an initializer compiles only if its type sets up its own members,
        // so dropping the defaults can already break the build here.
        const View3DItem item;
        QCOMPARE(item.scaleX, 1.0);
        QCOMPARE(item.scaleY, 1.0);
        QCOMPARE(item.scaleZ, 1.0);
        QCOMPARE(item.opacity, 1.0f);
        QCOMPARE(item.proxyType, View3DItem::ProxyNone);
        QVERIFY(item.proxyUid.isNull());
        QVERIFY(!item.useProxyColor);
        QVERIFY(!item.locked);
        // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing against 0.0, so
        // only an exact zero passes.
        QCOMPARE(item.x, 0.0);
        QCOMPARE(item.y, 0.0);
        QCOMPARE(item.z, 0.0);
        // An item made in code has the identity rotation.
        QCOMPARE(item.rotationW, 1.0);
        QCOMPARE(item.rotationX, 0.0);
        QCOMPARE(item.rotationY, 0.0);
        QCOMPARE(item.rotationZ, 0.0);
        QVERIFY(item.modelHash.isEmpty());
        QVERIFY(item.materials.isEmpty());
        QVERIFY(item.pressActions.empty());
    }

    void defaultMaterial()
    {
        const View3DMaterial material;
        // Compared as text: the same colour in upper-case digits would fail.
        QCOMPARE(material.baseColor, QStringLiteral("#ffffffff"));
        QCOMPARE(material.roughness, 0.5);
        QCOMPARE(material.indexOfRefraction, 1.5);
        // NoCulling has the value 2, as the mode table below shows, so a field that was merely
        // zeroed would read BackFaceCulling and fail.
        QCOMPARE(material.cullMode, View3DMaterial::NoCulling);
        QCOMPARE(material.alphaMode, View3DMaterial::Default);
        QCOMPARE(material.metalness, 0.0);
        QCOMPARE(material.normalStrength, 1.0);
        QCOMPARE(material.specularAmount, 1.0);
        QCOMPARE(material.specularTint, 0.0);
        QCOMPARE(material.clearcoatAmount, 0.0);
        QCOMPARE(material.clearcoatRoughnessAmount, 0.0);
        QCOMPARE(material.thicknessFactor, 0.0);
        for (const QString &map :
             {material.roughnessMap, material.metalnessMap, material.normalMap,
              material.specularMap, material.clearcoatMap, material.thicknessMap})
            QVERIFY(map.isEmpty());
    }

    // Every argument lands in its own field, in the order of the field list.
    void materialFromAllFields()
    {
        // Many neighbours share a type, so the compiler accepts swapped arguments. The values
        // catch that: no two numbers or texts are equal and no number matches its default. With
        // specular amount 0.6 and tint 0.4, an exchange breaks both comparisons.
        const View3DMaterial m(u"steel"_qs, u"#80112233"_qs, 0.25, u"rough.png"_qs,
                               View3DMaterial::FrontFaceCulling, View3DMaterial::Mask, 0.75,
                               u"metal.png"_qs, 1.33, 2.5, u"normal.png"_qs, 0.6, 0.4,
                               u"specular.png"_qs, 0.3, u"coat.png"_qs, 0.2, 0.1,
                               u"thickness.png"_qs);
        QCOMPARE(m.name, u"steel"_qs);
        QCOMPARE(m.baseColor, u"#80112233"_qs);
        QCOMPARE(m.roughness, 0.25);
        QCOMPARE(m.roughnessMap, u"rough.png"_qs);
        QCOMPARE(m.cullMode, View3DMaterial::FrontFaceCulling);
        QCOMPARE(m.alphaMode, View3DMaterial::Mask);
        QCOMPARE(m.metalness, 0.75);
        QCOMPARE(m.metalnessMap, u"metal.png"_qs);
        QCOMPARE(m.indexOfRefraction, 1.33);
        QCOMPARE(m.normalStrength, 2.5);
        QCOMPARE(m.normalMap, u"normal.png"_qs);
        QCOMPARE(m.specularAmount, 0.6);
        QCOMPARE(m.specularTint, 0.4);
        QCOMPARE(m.specularMap, u"specular.png"_qs);
        QCOMPARE(m.clearcoatAmount, 0.3);
        QCOMPARE(m.clearcoatMap, u"coat.png"_qs);
        QCOMPARE(m.clearcoatRoughnessAmount, 0.2);
        QCOMPARE(m.thicknessFactor, 0.1);
        QCOMPARE(m.thicknessMap, u"thickness.png"_qs);
    }

    // The enumerator names are the stored texts of the modes.
    void modeTexts_data()
    {
        QTest::addColumn<QMetaEnum>("metaEnum");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("text");
        // fromType compiles only for enums registered with Qt's meta-object system, so losing the
        // registration stops the build.
        const auto cull = QMetaEnum::fromType<View3DMaterial::CullMode>();
        const auto alpha = QMetaEnum::fromType<View3DMaterial::AlphaMode>();
        const auto mip = QMetaEnum::fromType<View3DTexture::MipFilter>();
        // A row ties number and name together: an enumerator inserted before Blend would make
        // value 1 yield another name, and a renamed one fails on its text.
        QTest::addRow("back face") << cull << 0 << QByteArray("BackFaceCulling");
        QTest::addRow("front face") << cull << 1 << QByteArray("FrontFaceCulling");
        QTest::addRow("no culling") << cull << 2 << QByteArray("NoCulling");
        QTest::addRow("alpha default") << alpha << 0 << QByteArray("Default");
        QTest::addRow("alpha blend") << alpha << 1 << QByteArray("Blend");
        QTest::addRow("alpha opaque") << alpha << 2 << QByteArray("Opaque");
        QTest::addRow("alpha mask") << alpha << 3 << QByteArray("Mask");
        QTest::addRow("mip none") << mip << 0 << QByteArray("None");
        QTest::addRow("mip nearest") << mip << 1 << QByteArray("Nearest");
        QTest::addRow("mip linear") << mip << 2 << QByteArray("Linear");
    }

    void modeTexts()
    {
        QFETCH(QMetaEnum, metaEnum);
        QFETCH(int, value);
        QFETCH(QByteArray, text);
        // valueToKey returns null for a number without an enumerator. QByteArray turns that into
        // an empty array, so the row fails by comparison instead of crashing.
        QCOMPARE(QByteArray(metaEnum.valueToKey(value)), text);
    }

    void cameraPointWithoutOverrides()
    {
        const View3DCameraPoint point;
        QVERIFY(point.opacityOverrides.empty());
        QVERIFY(point.indicators.empty());
        QVERIFY(point.buttons.empty());
        QVERIFY(point.zones.empty());
        QVERIFY(point.parentCameraUid.isNull());
    }

    // A difference in any field, also inside the nested lists, makes two items unequal.
    void itemEquality_data()
    {
        QTest::addColumn<ItemChange>("change");
        // The wrapping in ItemChange is needed: QtTest takes the cell's type from the value
        // streamed in, and a bare lambda has a type of its own that does not match the column.
        QTest::addRow("uid") << ItemChange([](View3DItem &i) { i.uid = someUid; });
        QTest::addRow("rotationW") << ItemChange([](View3DItem &i) { i.rotationW = 0.5; });
        QTest::addRow("opacity") << ItemChange([](View3DItem &i) { i.opacity = 0.5f; });
        QTest::addRow("modelHash") << ItemChange([](View3DItem &i) { i.modelHash = "x"; });
        QTest::addRow("materials") << ItemChange([](View3DItem &i) { i.materials << u"m"_qs; });
        QTest::addRow("proxyType")
                << ItemChange([](View3DItem &i) { i.proxyType = View3DItem::ProxyButton; });
        // front() needs the action that itemEquality adds beforehand. The index operator inserts
        // the missing key, so the items differ only in a map two levels down.
        QTest::addRow("press action parameter") << ItemChange([](View3DItem &i) {
            i.pressActions.front().parameters[u"camera"_qs] = someUid.toString();
        });
    }

    void itemEquality()
    {
        QFETCH(ItemChange, change);
        View3DItem original;
        original.pressActions.push_back({u"set_camera"_qs, {}});
        View3DItem changed = original;
        // Equality must hold before the change; otherwise an operator that always answers false
        // would pass every row.
        QCOMPARE(changed, original);
        // Were nested data shared between original and copy, both would change here and still
        // compare equal.
        change(changed);
        QVERIFY(!(changed == original));
    }

    void cameraPointEquality_data()
    {
        QTest::addColumn<PointChange>("change");
        QTest::addRow("fov") << PointChange([](View3DCameraPoint &p) { p.fov = 60; });
        QTest::addRow("overshoot") << PointChange([](View3DCameraPoint &p) { p.overshoot = 0.9; });
        // The list starts empty in the test, so one default entry is enough: the length alone must
        // count.
        QTest::addRow("zones") << PointChange([](View3DCameraPoint &p) { p.zones.push_back({}); });
        QTest::addRow("opacity override") << PointChange(
                [](View3DCameraPoint &p) { p.opacityOverrides.front().opacity = 0.2; });
        QTest::addRow("indicator postfix") << PointChange(
                [](View3DCameraPoint &p) { p.indicators.front().postfix = u" °C"_qs; });
        QTest::addRow("button text")
                << PointChange([](View3DCameraPoint &p) { p.buttons.front().text = u"Свет"_qs; });
        QTest::addRow("parent") << PointChange(
                [](View3DCameraPoint &p) { p.parentCameraUid = someUid; });
    }

    void cameraPointEquality()
    {
        QFETCH(PointChange, change);
        View3DCameraPoint original;
        // One entry in each list gives the front() calls of the rows something to alter; here the
        // opacity goes from 0.5 to 0.2.
        original.opacityOverrides.push_back({someUid, 0.5});
        original.indicators.push_back({someUid, u"t="_qs, {}, {}});
        original.buttons.push_back({someUid, u"light"_qs, {}});
        View3DCameraPoint changed = original;
        QCOMPARE(changed, original);
        change(changed);
        QVERIFY(!(changed == original));
    }

    void bundleEquality()
    {
        View3DBundle bundle;
        bundle.models.insert("digest", View3DModel{"mesh"});
        bundle.images.insert("image", View3DImage{"png bytes", u"png"_qs});
        View3DBundle copy = bundle;
        QCOMPARE(copy, bundle);
        // The key exists, so this edits the entry in place. Keys and bytes stay equal and only the
        // type differs, which a comparison of keys or sizes would miss.
        copy.images["image"].type = u"jpg"_qs;
        QVERIFY(!(copy == bundle));
    }
};

TARVIK_TEST_MAIN(TestView3DRecords)
#include "tst_view3drecords.moc"
