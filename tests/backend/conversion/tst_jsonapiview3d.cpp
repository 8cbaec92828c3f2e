// Entities of things placed on plans and in the 3D scene: image items, camera points,
// materials, textures, 3D items and the whole bundle, and the mesh and image messages.
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapiimageitem.h"
#include "conversion/jsonapiview3dbundle.h"

#include "goldenjson.h"
#include "tarviktest.h"

using namespace Qt::StringLiterals;
using GoldenJson::checkReadsAs;
using GoldenJson::checkRoundTrip;

namespace {

// These uids appear again as literal text in the golden strings below, so a change to one of them
// has to be repeated there. They differ in their first digits, which makes a uid written under the
// wrong key easy to spot in a failed comparison.
const QUuid itemUid{u"{70000000-0000-4000-8000-000000000001}"_s};
const QUuid partUid{u"{71000000-0000-4000-8000-000000000001}"_s};
const QUuid zoneUid{u"{c1000000-0000-4000-8000-000000000001}"_s};
const QUuid buttonUid{u"{90000000-0000-4000-8000-000000000001}"_s};

// Held as raw bytes: 64 hex digits give 32 bytes. The golden texts spell the same value as
// lower-case hex, so the conversion between bytes and text is checked wherever a hash is written.
const QByteArray digest = QByteArray::fromHex(
        "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

// Neighbouring fields get different values (width 640 against height 480, crop_x 1 against crop_y
// 2), so a pair swapped in the conversion shows up. The field for locked is not set here, and
// planGolden expects it to be written as false.
Model::ImageItem plan()
{
    Model::ImageItem item(itemUid);
    item.partUid = partUid;
    item.name = u"План"_s;
    item.x = 12.5;
    item.y = 4;
    item.width = 640;
    item.height = 480;
    item.cropX = 1;
    item.cropY = 2;
    item.cropWidth = 600;
    item.cropHeight = 400;
    item.opacity = 0.75;
    item.onTop = true;
    // The picture is set on purpose although planGolden has no key for it: writing must leave it
    // out. The hex escape ends at 89 because P is no hex digit, so the array holds four bytes.
    item.image = Model::ImageItem::Image(QByteArray("\x89PNG"), u"png"_s);
    return item;
}

const char planGolden[] = R"({"type": "image_item", "id": "{70000000-0000-4000-8000-000000000001}",
    "attributes": {"part_uid": "{71000000-0000-4000-8000-000000000001}", "name": "План",
      "x": 12.5, "y": 4, "width": 640, "height": 480, "crop_x": 1, "crop_y": 2,
      "crop_width": 600, "crop_height": 400, "opacity": 0.75, "on_top": true, "locked": false}})";

Model::View3DCameraPoint entrance()
{
    // The arguments are positional and follow the key order of entranceGolden: target 1, 2, 3,
    // distance 40, pitch 45, yaw -30, then the min and max pairs 1/300, 0/89 and -180/180, fov 60
    // and overshoot 0.5. Most neighbours are plain numbers, so two swapped values would still
    // compile and only the comparison would tell.
    return Model::View3DCameraPoint(
            itemUid, partUid, u"Вход"_s, 1, 2, 3, 40, 45, -30, 1, 300, 0, 89, -180, 180, 60, 0.5,
            true, {{zoneUid, 0.25}}, {zoneUid, QUuid()},
            {{buttonUid, u"T="_s, u" °C"_s, u"thermo"_s}}, {{buttonUid, u"lamp"_s, u"Свет"_s}},
            QUuid());
}

// A null uid is written out as zeros and not dropped, both inside a list (the second zone) and as
// a single value (parent_camera_uid). Overrides, indicators and buttons are arrays without keys,
// so the position of each element carries its meaning and must not change.
const char entranceGolden[] = R"({"type": "view_3d_camera_point",
    "id": "{70000000-0000-4000-8000-000000000001}",
    "attributes": {"part_uid": "{71000000-0000-4000-8000-000000000001}", "name": "Вход",
      "target_x": 1, "target_y": 2, "target_z": 3, "distance": 40, "pitch": 45, "yaw": -30,
      "min_distance": 1, "max_distance": 300, "min_pitch": 0, "max_pitch": 89,
      "min_yaw": -180, "max_yaw": 180, "fov": 60, "overshoot": 0.5, "locked": true,
      "opacity_overrides": [["{c1000000-0000-4000-8000-000000000001}", 0.25]],
      "zones": ["{c1000000-0000-4000-8000-000000000001}", "{00000000-0000-0000-0000-000000000000}"],
      "indicators": [["{90000000-0000-4000-8000-000000000001}", "T=", " °C", "thermo"]],
      "buttons": [["{90000000-0000-4000-8000-000000000001}", "lamp", "Свет"]],
      "parent_camera_uid": "{00000000-0000-0000-0000-000000000000}"}})";

// Fields not set here, such as y, z and the rotation parts other than w, are expected in the text
// as 0, and locked as false: the writer does not skip default values.
Model::View3DItem lampItem()
{
    Model::View3DItem item;
    item.uid = itemUid;
    item.partUid = partUid;
    item.name = u"Лампа"_s;
    item.x = 1;
    item.scaleX = 2;
    item.scaleY = 2;
    item.scaleZ = 2;
    item.rotationW = 1;
    // The literal is a float. Widened to a double it is 0.30000001192092896, and that is the
    // number lampItemGolden has to carry instead of 0.3.
    item.opacity = 0.3f;
    item.modelHash = digest;
    item.materials = {u"metal"_s, u"glass"_s};
    item.proxyType = Model::View3DItem::ProxyZone;
    item.proxyUid = zoneUid;
    item.useProxyColor = true;
    // A press action is a name with a map of parameters. The camera uid is plain text here, so it
    // has to come back exactly as typed, braces included.
    item.pressActions = {{u"set_camera"_s, {{u"camera"_s, u"{70000000-0000-4000-8000-000000000002}"_s}}}};
    return item;
}

// The proxy type is not written as a value of its own: the key that holds the uid tells it,
// zone_proxy here and button_proxy in a later row. The single flag useProxyColor goes out under
// two keys, use_proxy_color and use_zone_colotr, with the same value in both.
const char lampItemGolden[] = R"({"type": "view_3d_item", "id": "{70000000-0000-4000-8000-000000000001}",
    "attributes": {"part_uid": "{71000000-0000-4000-8000-000000000001}", "name": "Лампа",
      "x": 1, "y": 0, "z": 0, "scale_x": 2, "scale_y": 2, "scale_z": 2,
      "rotation_w": 1, "rotation_x": 0, "rotation_y": 0, "rotation_z": 0,
      "opacity": 0.30000001192092896, "locked": false,
      "model_hash": "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
      "materials": ["metal", "glass"], "zone_proxy": "{c1000000-0000-4000-8000-000000000001}",
      "use_proxy_color": true, "use_zone_colotr": true,
      "press_actions": [{"name": "set_camera",
                         "parameters": {"camera": "{70000000-0000-4000-8000-000000000002}"}}]}})";

// The text of a material with nothing but its name set, so it pins the defaults of the record:
// roughness 0.5, index of refraction 1.5, NoCulling, and 1 for normal strength and specular
// amount. Changing a default in the model means changing this text. The name serves as the id, and
// there is no name attribute.
const char defaultMaterialGolden[] = R"({"type": "view_3d_material", "id": "steel",
    "attributes": {"base_color": "#ffffffff", "roughness": 0.5, "roughness_map": "",
      "cull_mode": "NoCulling", "alpha_mode": "Default", "metalness": 0, "metalness_map": "",
      "index_of_refraction": 1.5, "normal_strength": 1, "normal_map": "",
      "specular_amount": 1, "specular_tint": 0, "specular_map": "", "clearcoat_amount": 0,
      "clearcoat_map": "", "clearcoat_roughness_amount": 0, "thickness_factor": 0,
      "thickness_map": ""}})";

Model::View3DMaterial steel()
{
    Model::View3DMaterial material;
    material.name = u"steel"_s;
    return material;
}

// Like a material, a texture is identified by its name, which becomes the id. The filter is
// written by its enumerator name, Linear, and the image is represented by its hash alone.
Model::View3DTexture wood()
{
    Model::View3DTexture texture;
    texture.name = u"wood"_s;
    texture.generateMipmaps = true;
    texture.mipFilter = Model::View3DTexture::Linear;
    texture.imageHash = digest;
    return texture;
}

const char woodGolden[] = R"({"type": "view_3d_texture", "id": "wood",
    "attributes": {"generate_mipmaps": true, "mip_filter": "Linear",
      "image_hash": "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"}})";

// Parses a golden text and prints it in compact form. The result is the whole entity with its type
// and id, which is the form in which bundleRoundTrip nests it in the lists of a bundle.
QByteArray attributesOnly(const char *entity)
{
    return GoldenJson::compact(GoldenJson::parse(entity));
}

} // namespace

// Qt Test calls the private slots by itself and pairs a test with its rows by name: the slot with
// the suffix _data fills the table, then the test runs once for each row. A renamed test needs its
// data slot renamed too. The round trips compare full records with golden text, and the lenient
// reads feed incomplete or oddly typed input and pin what it turns into.
class tst_JsonApiView3D : public QObject
{
    Q_OBJECT

private slots:
    void imageItemRoundTrip();
    void imageItemReadsLeniently_data();
    void imageItemReadsLeniently();

    void cameraPointRoundTrip();
    void cameraPointReadsLeniently_data();
    void cameraPointReadsLeniently();

    void materialAndTextureRoundTrip();
    void materialReadsLeniently_data();
    void materialReadsLeniently();
    void itemRoundTrip_data();
    void itemRoundTrip();
    void itemReadsLeniently_data();
    void itemReadsLeniently();
    void bundleRoundTrip();
    void bundleReadsLeniently();
    void messages();
};

void tst_JsonApiView3D::imageItemRoundTrip()
{
    // The picture stays out of the entity, and is not there when read back.
    checkRoundTrip(plan(), planGolden, JsonAPI::ImageItem::toVariant, JsonAPI::ImageItem::fromVariant);
    Model::ImageItem expected = plan();
    expected.image.reset();
    // Compares the record itself and not its text, so it also covers what the text cannot show,
    // here that no picture appears after reading.
    QCOMPARE(JsonAPI::ImageItem::fromVariant(JsonAPI::Entity::fromVariant(GoldenJson::parse(planGolden))),
             expected);
}

// Each row pairs an input entity with the text expected once that input has been read and written
// again. The expected side is therefore always complete, however little the input holds.
void tst_JsonApiView3D::imageItemReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // The id comes without braces and is still accepted, then written with them. The input has no
    // type either, yet the output names one, so the writer supplies it.
    QTest::addRow("no attributes: opacity 0 too")
            << QByteArray(R"({"id": "70000000-0000-4000-8000-000000000001"})")
            << QByteArray(R"({"type": "image_item", "id": "{70000000-0000-4000-8000-000000000001}",
        "attributes": {"part_uid": "{00000000-0000-0000-0000-000000000000}", "name": "",
          "x": 0, "y": 0, "width": 0, "height": 0, "crop_x": 0, "crop_y": 0, "crop_width": 0,
          "crop_height": 0, "opacity": 0, "on_top": false, "locked": false}})");
    // The text "12.5" is read as the number 12.5 and the number 1 as true. The id "plan" cannot be
    // parsed as a uid and turns into the null uid; the entity is not rejected.
    QTest::addRow("number as text, flag as number, id no uid")
            << QByteArray(R"({"id": "plan", "attributes": {"x": "12.5", "on_top": 1,
                "part_uid": "71000000-0000-4000-8000-000000000001", "opacity": 1}})")
            << QByteArray(R"({"type": "image_item", "id": "{00000000-0000-0000-0000-000000000000}",
        "attributes": {"part_uid": "{71000000-0000-4000-8000-000000000001}", "name": "",
          "x": 12.5, "y": 0, "width": 0, "height": 0, "crop_x": 0, "crop_y": 0, "crop_width": 0,
          "crop_height": 0, "opacity": 1, "on_top": true, "locked": false}})");
}

void tst_JsonApiView3D::imageItemReadsLeniently()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    checkReadsAs(input, expected, JsonAPI::ImageItem::toVariant, JsonAPI::ImageItem::fromVariant);
}

void tst_JsonApiView3D::cameraPointRoundTrip()
{
    checkRoundTrip(entrance(), entranceGolden, JsonAPI::View3DCameraPoint::toVariant,
                   JsonAPI::View3DCameraPoint::fromVariant);
    // Reading must also rebuild the nested lists, including the null uid in second place among the
    // zones, which has to stay an element of its own.
    QCOMPARE(JsonAPI::View3DCameraPoint::fromVariant(
                     JsonAPI::Entity::fromVariant(GoldenJson::parse(entranceGolden))),
             entrance());
}

void tst_JsonApiView3D::cameraPointReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // Only fov and overshoot have a fallback other than zero when their keys are absent. The
    // distance and angle limits all become 0, so an entity without attributes does not get a
    // usable range from the reader.
    QTest::addRow("no attributes: 0 except fov 60 and overshoot 1")
            << QByteArray(R"({"id": "{70000000-0000-4000-8000-000000000001}"})")
            << QByteArray(R"({"type": "view_3d_camera_point",
        "id": "{70000000-0000-4000-8000-000000000001}",
        "attributes": {"part_uid": "{00000000-0000-0000-0000-000000000000}", "name": "",
          "target_x": 0, "target_y": 0, "target_z": 0, "distance": 0, "pitch": 0, "yaw": 0,
          "min_distance": 0, "max_distance": 0, "min_pitch": 0, "max_pitch": 0,
          "min_yaw": 0, "max_yaw": 0, "fov": 60, "overshoot": 1, "locked": false,
          "opacity_overrides": [], "zones": [], "indicators": [], "buttons": [],
          "parent_camera_uid": "{00000000-0000-0000-0000-000000000000}"}})");
    // A fallback applies to an absent key only: fov is present as null and reads as 0, while the
    // missing overshoot still gives 1. An override needs two elements, so the one with a uid alone
    // is dropped and the third element of the other is ignored. Indicators and buttons are dropped
    // only when empty; a short one is filled up with empty texts. The zone that is no uid stays in
    // the list as a null uid.
    QTest::addRow("short and odd override elements")
            << QByteArray(R"({"id": "x", "attributes": {"fov": null,
                "opacity_overrides": [["c1000000-0000-4000-8000-000000000001", "0.5", "extra"],
                                      ["{c1000000-0000-4000-8000-000000000001}"]],
                "zones": ["Цех"],
                "indicators": [["{90000000-0000-4000-8000-000000000001}"], []],
                "buttons": [["{90000000-0000-4000-8000-000000000001}", "lamp"], []],
                "parent_camera_uid": "70000000-0000-4000-8000-000000000002"}})")
            << QByteArray(R"({"type": "view_3d_camera_point",
        "id": "{00000000-0000-0000-0000-000000000000}",
        "attributes": {"part_uid": "{00000000-0000-0000-0000-000000000000}", "name": "",
          "target_x": 0, "target_y": 0, "target_z": 0, "distance": 0, "pitch": 0, "yaw": 0,
          "min_distance": 0, "max_distance": 0, "min_pitch": 0, "max_pitch": 0,
          "min_yaw": 0, "max_yaw": 0, "fov": 0, "overshoot": 1, "locked": false,
          "opacity_overrides": [["{c1000000-0000-4000-8000-000000000001}", 0.5]],
          "zones": ["{00000000-0000-0000-0000-000000000000}"],
          "indicators": [["{90000000-0000-4000-8000-000000000001}", "", "", ""]],
          "buttons": [["{90000000-0000-4000-8000-000000000001}", "lamp", ""]],
          "parent_camera_uid": "{70000000-0000-4000-8000-000000000002}"}})");
}

void tst_JsonApiView3D::cameraPointReadsLeniently()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    checkReadsAs(input, expected, JsonAPI::View3DCameraPoint::toVariant,
                 JsonAPI::View3DCameraPoint::fromVariant);
}

void tst_JsonApiView3D::materialAndTextureRoundTrip()
{
    // The golden text is checked against a material with default values, so this also fails when
    // the defaults of the record and the written text drift apart.
    checkRoundTrip(steel(), defaultMaterialGolden, JsonAPI::View3DMaterial::toVariant,
                   JsonAPI::View3DMaterial::fromVariant);
    QCOMPARE(JsonAPI::View3DMaterial::fromVariant(
                     JsonAPI::Entity::fromVariant(GoldenJson::parse(defaultMaterialGolden))),
             steel());
    checkRoundTrip(wood(), woodGolden, JsonAPI::View3DTexture::toVariant,
                   JsonAPI::View3DTexture::fromVariant);
    QCOMPARE(JsonAPI::View3DTexture::fromVariant(
                     JsonAPI::Entity::fromVariant(GoldenJson::parse(woodGolden))),
             wood());

    // A cull mode outside the enumeration is written as the first one.
    Model::View3DMaterial odd = steel();
    // The fallback for writing is not the default of the record: steel() itself is written as
    // NoCulling, yet the value 9 comes out as BackFaceCulling.
    odd.cullMode = Model::View3DMaterial::CullMode(9);
    // Only this one attribute is looked up in the written map. The other attributes are already
    // covered by the round trip above.
    QCOMPARE(JsonAPI::View3DMaterial::toVariant(odd).toMap().value(u"attributes"_s).toMap().value(
                     u"cull_mode"_s),
             QVariant(u"BackFaceCulling"_s));
}

void tst_JsonApiView3D::materialReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // The reader does not start from a default record. Roughness becomes 0 where a new material
    // has 0.5, and the cull mode BackFaceCulling where a new one has NoCulling, so a sender that
    // wants the defaults has to write them out.
    QTest::addRow("no attributes: zeros, not the record's defaults")
            << QByteArray(R"({"id": "steel"})")
            << QByteArray(R"({"type": "view_3d_material", "id": "steel",
        "attributes": {"base_color": "", "roughness": 0, "roughness_map": "",
          "cull_mode": "BackFaceCulling", "alpha_mode": "Default", "metalness": 0,
          "metalness_map": "", "index_of_refraction": 0, "normal_strength": 0, "normal_map": "",
          "specular_amount": 0, "specular_tint": 0, "specular_map": "", "clearcoat_amount": 0,
          "clearcoat_map": "", "clearcoat_roughness_amount": 0, "thickness_factor": 0,
          "thickness_map": ""}})");
    // Enumeration names are matched without regard to case and written back in their canonical
    // form: "noculling" gives NoCulling and "MASK" gives Mask. The base colour is kept as text and
    // not checked, so "wood" passes through unchanged.
    QTest::addRow("names in other case, numbers as text")
            << QByteArray(R"({"id": "glass", "attributes": {"cull_mode": "noculling",
                "alpha_mode": "MASK", "roughness": "0.25", "base_color": "wood"}})")
            << QByteArray(R"({"type": "view_3d_material", "id": "glass",
        "attributes": {"base_color": "wood", "roughness": 0.25, "roughness_map": "",
          "cull_mode": "NoCulling", "alpha_mode": "Mask", "metalness": 0,
          "metalness_map": "", "index_of_refraction": 0, "normal_strength": 0, "normal_map": "",
          "specular_amount": 0, "specular_tint": 0, "specular_map": "", "clearcoat_amount": 0,
          "clearcoat_map": "", "clearcoat_roughness_amount": 0, "thickness_factor": 0,
          "thickness_map": ""}})");
}

void tst_JsonApiView3D::materialReadsLeniently()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    checkReadsAs(input, expected, JsonAPI::View3DMaterial::toVariant,
                 JsonAPI::View3DMaterial::fromVariant);
}

// Each row is derived from the one before it, the button item from the lamp and the item without a
// proxy from the button, so a change to lampItem() or its golden text reaches all three.
void tst_JsonApiView3D::itemRoundTrip_data()
{
    QTest::addColumn<Model::View3DItem>("item");
    QTest::addColumn<QByteArray>("golden");

    QTest::addRow("zone proxy") << lampItem() << QByteArray(lampItemGolden);

    Model::View3DItem button = lampItem();
    button.proxyType = Model::View3DItem::ProxyButton;
    button.proxyUid = buttonUid;
    button.useProxyColor = false;
    button.pressActions.clear();
    QByteArray buttonGolden(lampItemGolden);
    // The replacement does nothing when the searched text is not found, so these patterns must
    // match lampItemGolden down to the blanks. After a reformatting of that text the old key would
    // stay in place and the row would fail.
    buttonGolden.replace(R"("zone_proxy": "{c1000000-0000-4000-8000-000000000001}")",
                         R"("button_proxy": "{90000000-0000-4000-8000-000000000001}")");
    buttonGolden.replace(R"("use_proxy_color": true, "use_zone_colotr": true)",
                         R"("use_proxy_color": false, "use_zone_colotr": false)");
    // Cuts the text at the last key and writes a new ending: an empty list, then one brace for the
    // attributes and one for the entity. This works only while press_actions comes last in
    // lampItemGolden.
    const qsizetype actions = buttonGolden.indexOf(R"("press_actions")");
    buttonGolden = buttonGolden.left(actions) + R"("press_actions": []}})";
    QTest::addRow("button proxy, no actions") << button << buttonGolden;

    // The uid has to be cleared along with the type. Without a proxy no key is written, so a uid
    // left in the record could not be read back and the comparison would fail.
    Model::View3DItem none = button;
    none.proxyType = Model::View3DItem::ProxyNone;
    none.proxyUid = QUuid();
    QByteArray noneGolden = buttonGolden;
    // The pattern includes the comma after the value; without it the remaining text would not be
    // valid JSON.
    noneGolden.replace(R"("button_proxy": "{90000000-0000-4000-8000-000000000001}",)", "");
    QTest::addRow("no proxy") << none << noneGolden;
}

void tst_JsonApiView3D::itemRoundTrip()
{
    QFETCH(Model::View3DItem, item);
    QFETCH(QByteArray, golden);
    checkRoundTrip(item, golden, JsonAPI::View3DItem::toVariant, JsonAPI::View3DItem::fromVariant);
    QCOMPARE(JsonAPI::View3DItem::fromVariant(JsonAPI::Entity::fromVariant(GoldenJson::parse(golden))),
             item);
}

void tst_JsonApiView3D::itemReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // The text of an item read from nothing. It has no proxy key at all, which is how an item
    // without a proxy is written, and all scales are 0 and not 1.
    const QByteArray zeroItem(R"({"type": "view_3d_item", "id": "{00000000-0000-0000-0000-000000000000}",
        "attributes": {"part_uid": "{00000000-0000-0000-0000-000000000000}", "name": "",
          "x": 0, "y": 0, "z": 0, "scale_x": 0, "scale_y": 0, "scale_z": 0,
          "rotation_w": 0, "rotation_x": 0, "rotation_y": 0, "rotation_z": 0,
          "opacity": 0, "locked": false, "model_hash": "", "materials": [],
          "use_proxy_color": false, "use_zone_colotr": false, "press_actions": []}})");
    // The foreign type "x" does not stop the reading, and the output carries view_3d_item again.
    QTest::addRow("no attributes: scale 0, no proxy") << QByteArray(R"({"type": "x"})") << zeroItem;

    // Works on a copy, so every row starts from the untouched zeroItem. The replaced piece covers
    // both colour keys and the actions, so each replacement has to spell all of them and may put a
    // proxy key in front.
    auto withAttributes = [&zeroItem](const char *replacement) {
        QByteArray expected = zeroItem;
        expected.replace(R"("use_proxy_color": false, "use_zone_colotr": false, "press_actions": [])",
                         replacement);
        return expected;
    };
    // The presence of zone_proxy decides, not its value: null still makes a zone proxy, with a
    // null uid, and the button uid beside it is ignored. The flag given under the old key alone is
    // then written under both.
    QTest::addRow("zone proxy null, old colour key only")
            << QByteArray(R"({"attributes": {"zone_proxy": null, "button_proxy": "{90000000-0000-4000-8000-000000000001}",
                "use_zone_colotr": true}})")
            << withAttributes(R"("zone_proxy": "{00000000-0000-0000-0000-000000000000}",
                "use_proxy_color": true, "use_zone_colotr": true, "press_actions": [])");
    // When the two colour keys disagree, use_proxy_color counts, so false is written under both.
    // An action without parameters gets an empty map, and one that is a bare text is kept as an
    // action with an empty name, so the list keeps its length.
    QTest::addRow("new colour key wins, button proxy, odd actions")
            << QByteArray(R"({"attributes": {"button_proxy": "90000000-0000-4000-8000-000000000001",
                "use_zone_colotr": true, "use_proxy_color": false,
                "press_actions": [{"name": "set_camera"}, "set_camera_by_zone"]}})")
            << withAttributes(R"("button_proxy": "{90000000-0000-4000-8000-000000000001}",
                "use_proxy_color": false, "use_zone_colotr": false,
                "press_actions": [{"name": "set_camera", "parameters": {}},
                                  {"name": "", "parameters": {}}])");
}

void tst_JsonApiView3D::itemReadsLeniently()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    checkReadsAs(input, expected, JsonAPI::View3DItem::toVariant, JsonAPI::View3DItem::fromVariant);

    // A digest in capitals or with separators decodes all the same.
    const Model::View3DItem item = JsonAPI::View3DItem::fromVariant(JsonAPI::Entity::fromVariant(
            GoldenJson::parse(R"({"attributes": {"model_hash": "9F86D081:884c7d65 9a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"}})")));
    // This check does not depend on the row and simply runs again with each of them. The colon and
    // the blank must vanish without shifting the digits after them, or the bytes would differ from
    // digest.
    QCOMPARE(item.modelHash, digest);
}

void tst_JsonApiView3D::bundleRoundTrip()
{
    Model::View3DBundle bundle;
    // Models and images are two separate maps, so the same digest can be a key in both.
    bundle.models.insert(digest, Model::View3DModel{QByteArray("mesh")});
    bundle.images.insert(digest, Model::View3DImage{QByteArray("png"), u"png"_s});
    bundle.textures = {wood()};
    bundle.materials = {steel()};
    bundle.items = {lampItem()};
    // The nested entities are inserted whole, each with its own type and id. The bundle is written
    // with the fixed id "1", which comes from nothing set in the record above.
    const QByteArray golden = "{\"type\": \"view_3d_bundle\", \"id\": \"1\", \"attributes\": {"
                              "\"materials\": [" + attributesOnly(defaultMaterialGolden)
            + "], \"textures\": [" + attributesOnly(woodGolden) + "], \"items\": ["
            + attributesOnly(lampItemGolden) + "]}}";
    checkRoundTrip(bundle, golden, JsonAPI::View3DBundle::toVariant, JsonAPI::View3DBundle::fromVariant);

    // Mesh and image bytes never travel in the entity.
    Model::View3DBundle expected = bundle;
    expected.models.clear();
    expected.images.clear();
    QCOMPARE(JsonAPI::View3DBundle::fromVariant(JsonAPI::Entity::fromVariant(GoldenJson::parse(golden))),
             expected);
}

void tst_JsonApiView3D::bundleReadsLeniently()
{
    // The id "7" leaves no trace in the result: an entity without attributes equals a newly made
    // bundle, whatever its id.
    QCOMPARE(JsonAPI::View3DBundle::fromVariant(JsonAPI::Entity(u"view_3d_bundle"_s, u"7"_s)),
             Model::View3DBundle());
    const Model::View3DBundle odd = JsonAPI::View3DBundle::fromVariant(JsonAPI::Entity::fromVariant(
            GoldenJson::parse(R"({"id": "x", "attributes": {"items": [5], "textures": "wood"}})")));
    // The number 5 is no entity but still yields an item, with a null uid, an empty name and scale
    // 0. The wrong type one level up behaves differently: textures given as a text and not a list
    // leaves the list empty.
    QCOMPARE(odd.items.size(), size_t(1));
    QVERIFY(odd.items[0].uid.isNull());
    QVERIFY(odd.items[0].name.isEmpty());
    QCOMPARE(odd.items[0].scaleX, 0.0);
    QVERIFY(odd.textures.empty());
}

void tst_JsonApiView3D::messages()
{
    KeyValueMessage model("view_3d_model");
    // The length 5 has to be given because the data starts with a zero byte, at which a plain C
    // string would end. Mesh bytes are arbitrary, so the message format must carry such a byte
    // through unharmed.
    JsonAPI::View3DModel::toMessage(model, Model::View3DModel{QByteArray("\0mesh", 5)});
    const KeyValueMessage modelBack = KeyValueMessage::fromByteArray(model.toByteArray());
    QCOMPARE(modelBack.pairs.size(), size_t(2));
    QCOMPARE(JsonAPI::View3DModel::fromMessage(modelBack).data, QByteArray("\0mesh", 5));

    KeyValueMessage image("view_3d_texture");
    // The type holds a letter outside ASCII, so the round trip also shows that text is encoded and
    // decoded the same way.
    JsonAPI::View3DImage::toMessage(image, Model::View3DImage{QByteArray("jpegbytes"), u"jpég"_s});
    QCOMPARE(image.pairs.size(), size_t(3));
    // The order of the pairs is part of what is checked: data at index 1, then type at index 2.
    QCOMPARE(image.pairs[1].first, QByteArray("data"));
    QCOMPARE(image.pairs[2].first, QByteArray("type"));
    // The parentheses around the expected value are needed because the preprocessor would split
    // the braced list at its comma and see a third macro argument.
    QCOMPARE(JsonAPI::View3DImage::fromMessage(KeyValueMessage::fromByteArray(image.toByteArray())),
             (Model::View3DImage{QByteArray("jpegbytes"), u"jpég"_s}));

    // A message without data or type gives an empty record from both readers, not a failure. A
    // caller that needs the content has to check for emptiness itself.
    const KeyValueMessage bare("view_3d_texture");
    QCOMPARE(JsonAPI::View3DImage::fromMessage(bare), Model::View3DImage());
    QCOMPARE(JsonAPI::View3DModel::fromMessage(bare), Model::View3DModel());
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it; without that the meta-object would be missing at link time.
TARVIK_TEST_MAIN(tst_JsonApiView3D)
#include "tst_jsonapiview3d.moc"
