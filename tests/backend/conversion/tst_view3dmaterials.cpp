/*
 * Checks how textures and materials are read from QVariant maps, how their four enumerations turn
 * into names and back, and how model and image bytes are hashed. The enumeration tests share two
 * dispatchers that pick a reader or writer by a "kind" column, so one table covers all four.
 * Reading ignores letter case, and unknown names or numbers end in a fixed fallback per
 * enumeration. That fallback is not always the default of the field that holds the value, a
 * difference the material tests pin down.
 */
#include "tarviktest.h"

#include "model/view3dbundle.h"

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

// One name reader or writer of the four enumerations, chosen by a data-table column.
int fromText(const QString &kind, const QString &text)
{
    // The kind is compared with three names and anything else falls through to the channel reader,
    // so a misspelt kind in a table row would be tested as a channel.
    if (kind == u"mip")
        return View3DTexture::mipFilterFromString(text);
    if (kind == u"cull")
        return View3DMaterial::cullModeFromString(text);
    if (kind == u"alpha")
        return View3DMaterial::alphaModeFromString(text);
    return View3DMaterial::textureChannelFromString(text);
}

// Takes a plain int so that rows can pass numbers without an enumerator, such as 7 or -1, and see
// which name the writer falls back to. Its branches must stay in step with fromText(), since
// namesWritten() feeds the output of one into the other.
QString toText(const QString &kind, int value)
{
    if (kind == u"mip")
        return View3DTexture::mipFilterToString(View3DTexture::MipFilter(value));
    if (kind == u"cull")
        return View3DMaterial::cullModeToString(View3DMaterial::CullMode(value));
    if (kind == u"alpha")
        return View3DMaterial::alphaModeToString(View3DMaterial::AlphaMode(value));
    return View3DMaterial::textureChannelToString(View3DMaterial::TextureChannel(value));
}

} // namespace

class TestView3DMaterials : public QObject
{
    Q_OBJECT

private slots:
    // Covers exact names, other letter cases, and text that matches nothing.
    void namesRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addRow("mip Nearest") << u"mip"_s << u"Nearest"_s << int(View3DTexture::Nearest);
        // Mixed case proves that the comparison ignores case, which accepting "LINEAR" alone would
        // not: a reader might convert to one fixed case or list both spellings.
        QTest::addRow("mip nEaReSt") << u"mip"_s << u"nEaReSt"_s << int(View3DTexture::Nearest);
        QTest::addRow("mip LINEAR") << u"mip"_s << u"LINEAR"_s << int(View3DTexture::Linear);
        QTest::addRow("mip None") << u"mip"_s << u"None"_s << int(View3DTexture::None);
        // A null string takes the same path as an unknown name and gives None.
        QTest::addRow("mip empty") << u"mip"_s << QString() << int(View3DTexture::None);
        QTest::addRow("mip other") << u"mip"_s << u"Trilinear"_s << int(View3DTexture::None);
        QTest::addRow("cull NOCULLING")
                << u"cull"_s << u"NOCULLING"_s << int(View3DMaterial::NoCulling);
        QTest::addRow("cull front")
                << u"cull"_s << u"frontfaceculling"_s << int(View3DMaterial::FrontFaceCulling);
        // "Back" is not the full name BackFaceCulling. It gets there as unrecognised text, because
        // back-face culling is the fallback of this reader.
        QTest::addRow("cull Back")
                << u"cull"_s << u"Back"_s << int(View3DMaterial::BackFaceCulling);
        QTest::addRow("alpha mask") << u"alpha"_s << u"mask"_s << int(View3DMaterial::Mask);
        QTest::addRow("alpha Blend") << u"alpha"_s << u"Blend"_s << int(View3DMaterial::Blend);
        QTest::addRow("alpha opaque") << u"alpha"_s << u"opaque"_s << int(View3DMaterial::Opaque);
        QTest::addRow("alpha empty") << u"alpha"_s << u""_s << int(View3DMaterial::Default);
        QTest::addRow("channel r") << u"channel"_s << u"r"_s << int(View3DMaterial::R);
        QTest::addRow("channel G") << u"channel"_s << u"G"_s << int(View3DMaterial::G);
        QTest::addRow("channel b") << u"channel"_s << u"b"_s << int(View3DMaterial::B);
        // An unknown letter reads as channel A, not as the first channel, R.
        QTest::addRow("channel X") << u"channel"_s << u"X"_s << int(View3DMaterial::A);
    }

    void namesRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(fromText(kind, text), value);
    }

    // Raw numbers instead of enumerators pin the numeric values too: reordering an enumeration
    // breaks these rows even if its names still match.
    void namesWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("mip 0") << u"mip"_s << 0 << u"None"_s;
        QTest::addRow("mip 1") << u"mip"_s << 1 << u"Nearest"_s;
        QTest::addRow("mip 2") << u"mip"_s << 2 << u"Linear"_s;
        // Numbers outside the enumeration, above or below, are written as the fallback name
        // instead of as empty text.
        QTest::addRow("mip 7") << u"mip"_s << 7 << u"None"_s;
        QTest::addRow("mip -1") << u"mip"_s << -1 << u"None"_s;
        QTest::addRow("cull 0") << u"cull"_s << 0 << u"BackFaceCulling"_s;
        QTest::addRow("cull 1") << u"cull"_s << 1 << u"FrontFaceCulling"_s;
        QTest::addRow("cull 2") << u"cull"_s << 2 << u"NoCulling"_s;
        QTest::addRow("cull 7") << u"cull"_s << 7 << u"BackFaceCulling"_s;
        QTest::addRow("alpha 0") << u"alpha"_s << 0 << u"Default"_s;
        QTest::addRow("alpha 1") << u"alpha"_s << 1 << u"Blend"_s;
        QTest::addRow("alpha 2") << u"alpha"_s << 2 << u"Opaque"_s;
        QTest::addRow("alpha 3") << u"alpha"_s << 3 << u"Mask"_s;
        QTest::addRow("alpha 7") << u"alpha"_s << 7 << u"Default"_s;
        QTest::addRow("channel 0") << u"channel"_s << 0 << u"R"_s;
        QTest::addRow("channel 2") << u"channel"_s << 2 << u"B"_s;
        QTest::addRow("channel 3") << u"channel"_s << 3 << u"A"_s;
        // Channels fall back to the last enumerator, A with value 3, while the other three
        // enumerations fall back to the one with value 0.
        QTest::addRow("channel 7") << u"channel"_s << 7 << u"A"_s;
    }

    void namesWritten()
    {
        QFETCH(QString, kind);
        QFETCH(int, value);
        QFETCH(QString, text);
        // Rows with 7 or -1 end after this comparison, because a fallback name reads back as
        // another number: mip 7 is written "None", which reads as 0. The upper bound of 3 suits
        // alpha and channel, which have four values; mip and cull have rows up to 2 in that range.
        QCOMPARE(toText(kind, value), text);
        // Every name written reads back as its own value.
        if (value >= 0 && value <= 3)
            QCOMPARE(fromText(kind, text), value);
    }

    // One text field holds either a colour or the name of a texture, and hasTexture() tells them
    // apart.
    void hasTexture_data()
    {
        QTest::addColumn<QString>("baseColor");
        QTest::addColumn<bool>("hasTexture");
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("colour") << u"#ff102030"_s << false;
        // The leading # alone decides. Text that is no valid colour still does not count as a
        // texture name.
        QTest::addRow("hash and junk") << u"#not a colour"_s << false;
        QTest::addRow("texture name") << u"wood"_s << true;
        // The text is not trimmed, so a space before the # turns a colour into a texture name.
        QTest::addRow("leading space") << u" #ffffffff"_s << true;
    }

    void hasTexture()
    {
        QFETCH(QString, baseColor);
        QFETCH(bool, hasTexture);
        View3DMaterial material;
        material.baseColor = baseColor;
        QCOMPARE(material.hasTexture(), hasTexture);
    }

    void digests()
    {
        // Empty input has a digest of its own rather than an empty result. toHex() gives
        // lower-case digits, so the expected text has to be lower case as well.
        QCOMPARE(View3DModel::hash({}).toHex(),
                 "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QCOMPARE(View3DModel::hash("abc").toHex(),
                 "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        // The digest is raw bytes: 32 of them, which the hex text above shows as 64 digits.
        QCOMPARE(View3DModel::hash("abc").size(), 32);
        // Models and images must hash equal bytes to equal digests, for empty input too, so a
        // change to one hash function has to be made in both.
        QCOMPARE(View3DImage::hash("abc"), View3DModel::hash("abc"));
        QCOMPARE(View3DImage::hash({}), View3DModel::hash({}));
    }

    void materialWithNameOnly()
    {
        // Everything but the name stays as the constructor left it, so the comparison covers the
        // default of each key missing from the map.
        View3DMaterial expected;
        expected.name = u"glass"_s;
        QCOMPARE(View3DMaterial::fromVariant(QVariantMap{{u"name"_s, u"glass"_s}}), expected);
        QCOMPARE(View3DMaterial::fromVariant(u"not a map"_s), View3DMaterial());
    }

    void materialFields()
    {
        // The enumeration names are given in different letter cases, so this also shows that the
        // material reader goes through the case-insensitive name readers.
        const QVariantMap map{
                {u"name"_s, u"steel"_s},
                {u"baseColor"_s, u"rust"_s},
                {u"roughness"_s, 0.1},
                {u"roughnessMap"_s, u"r"_s},
                {u"cullMode"_s, u"frontfaceculling"_s},
                {u"alphaMode"_s, u"Mask"_s},
                {u"metalness"_s, 0.9},
                {u"metalnessMap"_s, u"m"_s},
                {u"indexOfRefraction"_s, 1.33},
                {u"normalStrength"_s, 0.5},
                {u"normalMap"_s, u"n"_s},
                {u"specularAmount"_s, 0.7},
                {u"specularTint"_s, 0.2},
                {u"specularMap"_s, u"s"_s},
                {u"clearcoatAmount"_s, 0.3},
                {u"clearcoatMap"_s, u"c"_s},
                {u"clearcoatRoughnessAmount"_s, 0.4},
                {u"thicknessFactor"_s, 2.5},
                {u"thicknessMap"_s, u"t"_s},
        };
        // The arguments follow the order of the keys above. All nine numbers differ, as do the
        // texts, so two keys read into each other's field, or two swapped constructor parameters,
        // make the comparison fail.
        const View3DMaterial expected(u"steel"_s, u"rust"_s, 0.1, u"r"_s,
                                      View3DMaterial::FrontFaceCulling, View3DMaterial::Mask, 0.9,
                                      u"m"_s, 1.33, 0.5, u"n"_s, 0.7, 0.2, u"s"_s, 0.3, u"c"_s, 0.4,
                                      2.5, u"t"_s);
        QCOMPARE(View3DMaterial::fromVariant(map), expected);
    }

    // Present keys convert as Qt converts variants; absent ones keep the defaults.
    void materialConversions_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<double>("roughness");
        QTest::addColumn<int>("cullMode");
        QTest::addRow("numeric text") << QVariantMap{{u"roughness"_s, u"0.25"_s}} << 0.25
                                      << int(View3DMaterial::NoCulling);
        // A key that is present but not numeric gives 0, because QVariant's number conversion
        // returns 0 on failure. The default of 0.5 applies when the key is absent, as the next row
        // shows.
        QTest::addRow("non-numeric text") << QVariantMap{{u"roughness"_s, u"rough"_s}} << 0.0
                                          << int(View3DMaterial::NoCulling);
        // An unknown name and a missing key give different results: here the name reader falls
        // back to back-face culling, while in the next row the field keeps its own default,
        // NoCulling. Reading a missing key as empty text would break that row.
        QTest::addRow("unknown cull mode") << QVariantMap{{u"cullMode"_s, u"Back"_s}} << 0.5
                                           << int(View3DMaterial::BackFaceCulling);
        QTest::addRow("cull mode absent") << QVariantMap{} << 0.5 << int(View3DMaterial::NoCulling);
    }

    void materialConversions()
    {
        QFETCH(QVariantMap, map);
        QFETCH(double, roughness);
        QFETCH(int, cullMode);
        const View3DMaterial material = View3DMaterial::fromVariant(map);
        QCOMPARE(material.roughness, roughness);
        QCOMPARE(int(material.cullMode), cullMode);
    }

    void texture_data()
    {
        // The column is a QVariant so that a row can also supply something that is no map. Maps
        // are wrapped explicitly because Qt Test requires each streamed value to have exactly the
        // type of its column.
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("generateMipmaps");
        QTest::addColumn<int>("mipFilter");
        QTest::addColumn<QByteArray>("imageHash");
        QTest::addRow("full") << QVariant(QVariantMap{{u"name"_s, u"wood"_s},
                                                      {u"generateMipmaps"_s, true},
                                                      {u"mipFilter"_s, u"linear"_s},
                                                      {u"imageHash"_s, u"wood.png"_s}})
                              << u"wood"_s << true << int(View3DTexture::Linear)
                              << QByteArray("wood.png");
        QTest::addRow("keys missing") << QVariant(QVariantMap{{u"name"_s, u"w"_s}}) << u"w"_s
                                      << false << int(View3DTexture::None) << QByteArray();
        // QVariant turns the texts "false" and "0", in any letter case, and empty text into false,
        // and other text into true. "FALSE" must therefore not switch mipmaps on merely by being
        // non-empty.
        QTest::addRow("text flags") << QVariant(
                QVariantMap{{u"generateMipmaps"_s, u"FALSE"_s}, {u"mipFilter"_s, u"None"_s}})
                                    << QString() << false << int(View3DTexture::None)
                                    << QByteArray();
        // The string becomes bytes one character at a time: U+00FF must give the single byte ff. A
        // UTF-8 conversion would give the two bytes c3 bf and fail here.
        QTest::addRow("latin-1 bytes")
                << QVariant(QVariantMap{{u"imageHash"_s, QString::fromLatin1("\xff\x01")}})
                << QString() << false << int(View3DTexture::None) << QByteArray("\xff\x01");
        // A number in place of the map gives the same empty texture as a map without keys would.
        QTest::addRow("no map") << QVariant(42) << QString() << false << int(View3DTexture::None)
                                << QByteArray();
    }

    void texture()
    {
        QFETCH(QVariant, input);
        const View3DTexture texture = View3DTexture::fromVariant(input);
        // QTEST compares with the named column of the current row directly, so the expected values
        // need no QFETCH.
        QTEST(texture.name, "name");
        QTEST(texture.generateMipmaps, "generateMipmaps");
        QTEST(int(texture.mipFilter), "mipFilter");
        QTEST(texture.imageHash, "imageHash");
    }
};

// The include that follows must carry the base name of this .cpp, since the moc output is named
// after it.
TARVIK_TEST_MAIN(TestView3DMaterials)
#include "tst_view3dmaterials.moc"
