/*
 * Checks the plain data records of a plan: shops, parts, zones, buttons, indicators and images.
 * Equality differs by type: zones are equal when their uids are, with sameContent() for the full
 * comparison, while buttons and the state records compare their contents. Other tests cover
 * default values, reading and hashing images, and which image types and file names are accepted.
 * initTestCase() registers the metatypes before the other tests run, because some of them look
 * types up by name.
 */
#include "model/button.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/planmetatypes.h"
#include "model/shop.h"
#include "model/shoppart.h"
#include "model/zone.h"

#include "tarviktest.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTranslator>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The two uids differ in the last digit alone, so the checks with a different uid also catch a
// comparison that stops early.
const QUuid zoneUid{u"{7d1b4e2a-9c31-4f57-8a6e-0b2c9d4e1f01}"_s};
const QUuid otherUid{u"{7d1b4e2a-9c31-4f57-8a6e-0b2c9d4e1f02}"_s};

} // namespace

class tst_PlanRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void defaults();
    void shopPartNameFollowsTranslation();

    void zoneEqualityIsIdentity();
    void zoneSameContent_data();
    void zoneSameContent();
    void zoneVariantsCompareByUid();
    void zoneState();

    void buttonStateEquality_data();
    void buttonStateEquality();
    void indicatorStateEquality_data();
    void indicatorStateEquality();
    void buttonEqualityCoversBlueprints();

    void imageFromFile();
    void imageHashIgnoresFormat();
    void imageFileNames_data();
    void imageFileNames();
    void unsafeFileNames_data();
    void unsafeFileNames();
};

// QMetaType::fromName() finds only registered types, so this has to come before the lookups in
// defaults() and zoneVariantsCompareByUid(). Qt Test runs a slot of this name first.
void tst_PlanRecords::initTestCase()
{
    Model::registerPlanMetaTypes();
}

void tst_PlanRecords::defaults()
{
    const Model::Zone zone;
    QCOMPARE(zone.x, 0.0);
    QCOMPARE(zone.y, 0.0);
    QCOMPARE(zone.width, 100.0);
    QCOMPARE(zone.height, 100.0);
    QCOMPARE(zone.shape, Model::ZoneShape::Rect);
    QCOMPARE(zone.textShape, Model::ZoneTextShape::Auto);
    QCOMPARE(zone.maxTextSize, 14);
    QVERIFY(zone.textLabelGeometry.isNull());
    QVERIFY(zone.textInfoGeometry.isNull());
    QCOMPARE(zone.faultsPos, QPointF(0, 0));
    QVERIFY(zone.shapeParams.isEmpty());

    const Model::Button button;
    QCOMPARE(button.width, 80.0);
    QCOMPARE(button.height, 80.0);
    QVERIFY(button.visible);
    QVERIFY(!button.toggle);
    QVERIFY(button.blueprints.empty());

    const Model::Indicator indicator;
    QCOMPARE(indicator.width, 100.0);
    QCOMPARE(indicator.height, 100.0);
    QCOMPARE(indicator.indicatorType, 0u);
    QCOMPARE(indicator.textColor, u"#000000"_s);
    QCOMPARE(indicator.iconColor, u"#000000"_s);
    QCOMPARE(indicator.opacity, 1.0);
    QCOMPARE(indicator.horizontalAlignment, 0u);
    QVERIFY(!indicator.displayValue);

    const Model::ImageItem item(zoneUid);
    QCOMPARE(item.uid, zoneUid);
    QVERIFY(item.partUid.isNull());
    QCOMPARE(item.opacity, 1.0);
    QCOMPARE(item.width, 0.0);
    QCOMPARE(item.cropWidth, 0.0);
    QVERIFY(!item.onTop);
    QVERIFY(!item.locked);
    QVERIFY(!item.image);

    const Model::Shop shop;
    QVERIFY(shop.uid.isNull());
    QCOMPARE(shop.factoryName, u"Завод"_s);
    QCOMPARE(shop.terminalName, u"Терминал"_s);
    // One check for all the collections: a failure says that one of them is not empty, but not
    // which.
    QVERIFY(shop.scheduleDays.isEmpty() && shop.scheduleWeeks.isEmpty()
            && shop.legacyEntries.isEmpty() && shop.actions.isEmpty() && shop.buttons.isEmpty()
            && shop.zones.isEmpty() && shop.textLabels.isEmpty() && shop.parts.isEmpty()
            && shop.imageItems.isEmpty() && shop.devices.isEmpty() && shop.indicators.isEmpty());
    QVERIFY(QMetaType::fromName("Model::Shop").isValid());
}

void tst_PlanRecords::shopPartNameFollowsTranslation()
{
    // Without a translator the default name is the Russian source text, so none may be installed
    // at this point.
    QCOMPARE(Model::ShopPart().name, u"Объект"_s);

    QTranslator translator;
    QVERIFY(translator.load(u":/i18n/tarvik_model_en.qm"_s));
    QCoreApplication::installTranslator(&translator);
    // The name is set when the part is constructed, so the part has to be built between installing
    // and removing the translator. Text already taken stays English afterwards.
    const QString translated = Model::ShopPart().name;
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(translated, u"Object"_s);

    const Model::ShopPart part(zoneUid, u"Этаж 1"_s);
    QCOMPARE(part.uid, zoneUid);
    QCOMPARE(part.name, u"Этаж 1"_s);
}

// A renamed copy is still the same zone for ==, so code that must notice an edit has to ask
// sameContent(). That one includes the uid too: c has the fields of a under another uid and counts
// as different content.
void tst_PlanRecords::zoneEqualityIsIdentity()
{
    Model::Zone a;
    a.uid = zoneUid;
    a.name = u"Цех"_s;
    Model::Zone b = a;
    b.name = u"Склад"_s;
    QVERIFY(a == b);
    QVERIFY(!a.sameContent(b));

    Model::Zone c = a;
    c.uid = otherUid;
    QVERIFY(!(a == c));
    QVERIFY(!a.sameContent(c));
}

// Each row changes one field and leaves the uid alone, so a field that sameContent() does not look
// at fails under its own name. A field added to Zone needs a row here. The new value must differ
// from the one zoneSameContent() starts with: width 101 against the default 100, rotation 90
// against 45.
void tst_PlanRecords::zoneSameContent_data()
{
    using Change = std::function<void(Model::Zone &)>;
    QTest::addColumn<Change>("change");

    QTest::addRow("part") << Change([](Model::Zone &z) { z.partUid = otherUid; });
    QTest::addRow("name") << Change([](Model::Zone &z) { z.name = u"другое"_s; });
    QTest::addRow("x") << Change([](Model::Zone &z) { z.x += 1; });
    QTest::addRow("y") << Change([](Model::Zone &z) { z.y += 1; });
    QTest::addRow("width") << Change([](Model::Zone &z) { z.width = 101; });
    QTest::addRow("height") << Change([](Model::Zone &z) { z.height = 99; });
    QTest::addRow("shape") << Change([](Model::Zone &z) { z.shape = Model::ZoneShape::Image; });
    QTest::addRow("shape parameter")
            << Change([](Model::Zone &z) { z.shapeParams[u"rotation"_s] = 90; });
    QTest::addRow("text shape") << Change(
            [](Model::Zone &z) { z.textShape = Model::ZoneTextShape::Hidden; });
    // Smaller than what QRectF's fuzzy comparison notices.
    QTest::addRow("label geometry") << Change(
            [](Model::Zone &z) { z.textLabelGeometry.setX(z.textLabelGeometry.x() + 1e-13); });
    QTest::addRow("info geometry")
            << Change([](Model::Zone &z) { z.textInfoGeometry.setHeight(3); });
    QTest::addRow("text size") << Change([](Model::Zone &z) { z.maxTextSize = 15; });
    QTest::addRow("faults position") << Change([](Model::Zone &z) { z.faultsPos.ry() += 1; });
}

void tst_PlanRecords::zoneSameContent()
{
    QFETCH(std::function<void(Model::Zone &)>, change);

    Model::Zone zone;
    zone.uid = zoneUid;
    zone.name = u"Цех"_s;
    // The label geometry row moves x from 12.5 by 1e-13, about 8e-15 of its value. The == of
    // QRectF tolerates relative differences up to about 1e-12 and would miss that, while doubles
    // near 12.5 lie about 1.8e-15 apart, so the stored number does change.
    zone.textLabelGeometry = QRectF(12.5, 3, 40, 20);
    zone.textInfoGeometry = QRectF(1, 2, 3, 4);
    zone.shapeParams = {{u"rotation"_s, 45}};

    Model::Zone changed = zone;
    // The copies must match before the change, or the checks after it would prove nothing about
    // the field.
    QVERIFY(zone.sameContent(changed));
    change(changed);
    QVERIFY(!zone.sameContent(changed));
    QVERIFY(zone == changed);
}

// QVariant compares custom types through their own ==, so a renamed zone stays equal inside a
// variant, and also as an element of a vector or a value of a hash. Comparing variants therefore
// cannot show that a zone was renamed.
void tst_PlanRecords::zoneVariantsCompareByUid()
{
    Model::Zone a;
    a.uid = zoneUid;
    Model::Zone b = a;
    b.name = u"переименована"_s;
    Model::Zone c;
    c.uid = otherUid;

    QCOMPARE(QVariant::fromValue(a), QVariant::fromValue(b));
    QVERIFY(QVariant::fromValue(a) != QVariant::fromValue(c));
    QCOMPARE(QVariant::fromValue(std::vector<Model::Zone>{a}),
             QVariant::fromValue(std::vector<Model::Zone>{b}));
    QCOMPARE(QVariant::fromValue(QHash<QUuid, Model::Zone>{{a.uid, a}}),
             QVariant::fromValue(QHash<QUuid, Model::Zone>{{b.uid, b}}));
    QVERIFY(QMetaType::fromName("Model::Zone").isValid());
    QVERIFY(QMetaType::fromName("Model::ImageItem::Image").isValid());
}

void tst_PlanRecords::zoneState()
{
    const Model::ZoneState state(zoneUid);
    QCOMPARE(state.uid, zoneUid);
    QVERIFY(!state.statusText.has_value());
    QVERIFY(!state.color.has_value());

    // An empty text that was assigned is not the same as no text: the optional then holds a
    // QString, even if a null one.
    Model::ZoneState empty(zoneUid);
    empty.statusText = QString();
    QVERIFY(!(state == empty));
}

void tst_PlanRecords::buttonStateEquality_data()
{
    QTest::addColumn<Model::ButtonState>("a");
    QTest::addColumn<Model::ButtonState>("b");
    QTest::addColumn<bool>("equal");

    Model::ButtonState visibleTrue(zoneUid, 1);
    visibleTrue.visible = true;
    Model::ButtonState visibleFalse(zoneUid, 1);
    visibleFalse.visible = false;

    QTest::addRow("same uid and state")
            << Model::ButtonState(zoneUid, 1) << Model::ButtonState(zoneUid, 1) << true;
    QTest::addRow("unset and set visible")
            << Model::ButtonState(zoneUid, 1) << visibleTrue << false;
    QTest::addRow("different visible") << visibleTrue << visibleFalse << false;
    // State 0 is a value that was given, while the one-argument constructor leaves the state
    // unset, so the two must not compare equal.
    QTest::addRow("unset and set state")
            << Model::ButtonState(zoneUid) << Model::ButtonState(zoneUid, 0) << false;
    QTest::addRow("different state")
            << Model::ButtonState(zoneUid, 0) << Model::ButtonState(zoneUid, 1) << false;
    QTest::addRow("different uid")
            << Model::ButtonState(zoneUid) << Model::ButtonState(otherUid) << false;
}

// Both operators are held against the same expectation, so that == and != cannot drift apart.
void tst_PlanRecords::buttonStateEquality()
{
    QFETCH(Model::ButtonState, a);
    QFETCH(Model::ButtonState, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

void tst_PlanRecords::indicatorStateEquality_data()
{
    QTest::addColumn<Model::IndicatorState>("a");
    QTest::addColumn<Model::IndicatorState>("b");
    QTest::addColumn<bool>("equal");

    const Model::IndicatorState plain(zoneUid);
    Model::IndicatorState emptyText(zoneUid);
    emptyText.text = QString();
    Model::IndicatorState half(zoneUid);
    half.opacity = 0.5;
    // NaN is not equal to itself, so a state with a NaN opacity differs even from its own copy.
    // Code that skips unchanged states by == would see it as changed each time.
    Model::IndicatorState nan(zoneUid);
    nan.opacity = std::nan("");
    Model::IndicatorState coloured(zoneUid);
    coloured.iconColor = u"#ff0000"_s;

    QTest::addRow("both unset") << plain << Model::IndicatorState(zoneUid) << true;
    QTest::addRow("unset and empty text") << plain << emptyText << false;
    QTest::addRow("same opacity") << half << half << true;
    QTest::addRow("NaN opacity") << nan << nan << false;
    QTest::addRow("icon colour") << plain << coloured << false;
    QTest::addRow("different uid") << plain << Model::IndicatorState(otherUid) << false;
}

void tst_PlanRecords::indicatorStateEquality()
{
    QFETCH(Model::IndicatorState, a);
    QFETCH(Model::IndicatorState, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
}

// Unlike that of a zone, the equality of a button reaches down into its blueprints, their
// properties and their zones.
void tst_PlanRecords::buttonEqualityCoversBlueprints()
{
    Model::Button a;
    a.uid = zoneUid;
    a.blueprints.push_back(Model::ActionBlueprintInstance(
            otherUid,
            {Model::ExposedPropertyValue(u"level"_s, Model::TypedValue::fromInteger(3),
                                         std::nullopt)},
            {zoneUid}));
    Model::Button b = a;
    QVERIFY(a == b);

    b.blueprints[0].properties[0].value = Model::TypedValue::fromInteger(4);
    QVERIFY(a != b);
    // b is set back to a before each further change; otherwise the earlier difference alone would
    // let the next check pass. After the nested value, 3 against 4, come an extra zone, a second
    // identical blueprint and a field of the button itself.
    b = a;
    b.blueprints[0].zones.insert(otherUid);
    QVERIFY(a != b);
    b = a;
    b.blueprints.push_back(a.blueprints[0]);
    QVERIFY(a != b);
    b = a;
    b.visible = false;
    QVERIFY(a != b);
}

void tst_PlanRecords::imageFromFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"plan.JPEG"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The escape \xd8 ends at the blank; a hex digit right behind it would be read as part of the
    // number. The text holds no zero byte, at which both this write and the QByteArray below would
    // stop.
    file.write("\xff\xd8 picture bytes");
    // Closing flushes the buffer of QFile, so that fromFile() finds the bytes on disk.
    file.close();

    const auto image = Model::ImageItem::Image::fromFile(path);
    QCOMPARE(image.format, u"JPEG"_s);
    QCOMPARE(image.data, QByteArray("\xff\xd8 picture bytes"));

    // A missing file gives an empty image without a format, although the path ends in png. Its
    // hash is that of zero bytes and still a full digest, so a failed read has to be recognised by
    // the empty data, not by the hash.
    const auto missing = Model::ImageItem::Image::fromFile(dir.filePath(u"none.png"_s));
    QVERIFY(missing.format.isEmpty());
    QVERIFY(missing.data.isEmpty());
    QCOMPARE(Model::imageHash(missing).toHex(),
             "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The hash is the raw SHA-256 digest of the bytes alone, 32 bytes long, or 64 characters as hex.
// The same bytes labelled png and jpg share one hash, so it does not tell the format.
void tst_PlanRecords::imageHashIgnoresFormat()
{
    const Model::ImageItem::Image png("bytes", u"png"_s);
    const Model::ImageItem::Image jpg("bytes", u"jpg"_s);
    QCOMPARE(png.data, QByteArray("bytes"));
    QCOMPARE(png.format, u"png"_s);
    QCOMPARE(Model::imageHash(png), Model::imageHash(jpg));
    QCOMPARE(Model::imageHash(png).size(), 32);
    QCOMPARE(Model::imageHash(png), QCryptographicHash::hash("bytes", QCryptographicHash::Sha256));
    QVERIFY(Model::imageHash(png) != Model::imageHash({"other", u"png"_s}));
}

void tst_PlanRecords::imageFileNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("valid");

    QTest::addRow("png") << u"png"_s << true;
    QTest::addRow("digits") << u"jp2"_s << true;
    // Eight characters are the limit: abcdefgh passes and abcdefghi does not.
    QTest::addRow("eight") << u"abcdefgh"_s << true;
    QTest::addRow("nine") << u"abcdefghi"_s << false;
    QTest::addRow("empty") << QString() << false;
    QTest::addRow("upper case") << u"PNG"_s << false;
    // The type becomes the end of a file name, so dots and separators are refused in it; "../x"
    // would otherwise lead into another folder.
    QTest::addRow("parent") << u"../x"_s << false;
    QTest::addRow("separator") << u"a/b"_s << false;
    QTest::addRow("backslash") << u"a\\b"_s << false;
    QTest::addRow("dot") << u"tar.gz"_s << false;
    QTest::addRow("non-latin") << u"пнг"_s << false;
}

// For an accepted type the name is the uid in braces, a dot and the type, such as
// {7d1b4e2a-9c31-4f57-8a6e-0b2c9d4e1f01}.png. A refused type gives an empty string, which callers
// have to check for before they build a path from it.
void tst_PlanRecords::imageFileNames()
{
    QFETCH(QString, type);
    QFETCH(bool, valid);

    QCOMPARE(Model::isValidImageType(type), valid);
    const QString name = Model::imageFileName(zoneUid, type);
    if (valid) {
        QCOMPARE(name, zoneUid.toString(QUuid::WithBraces) + u'.' + type);
        QVERIFY(Model::isImageFileName(name));
    } else {
        QVERIFY(name.isEmpty());
        // "tar.gz" still ends in a valid type: a name, not a type.
        if (!type.contains(u'.'))
            QVERIFY(!Model::isImageFileName(zoneUid.toString() + u'.' + type));
    }
}

void tst_PlanRecords::unsafeFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    // What imageFileName() makes must be accepted by isImageFileName(), so a change to one has to
    // be matched in the other.
    QTest::addRow("made") << Model::imageFileName(zoneUid, u"png"_s) << true;
    QTest::addRow("parent folder") << u"../../etc/passwd.png"_s << false;
    QTest::addRow("absolute") << u"/tmp/x.png"_s << false;
    QTest::addRow("windows folder") << u"..\\x.png"_s << false;
    // Windows reads C:x.png as a file in the current folder of drive C, so the colon makes it a
    // path even without a slash.
    QTest::addRow("drive") << u"C:x.png"_s << false;
    QTest::addRow("no suffix") << u"picture"_s << false;
    // A name needs something before the dot and a valid type after it.
    QTest::addRow("suffix only") << u".png"_s << false;
    QTest::addRow("bad suffix") << u"x.PNG"_s << false;
    QTest::addRow("control character") << u"x\n.png"_s << false;
}

void tst_PlanRecords::unsafeFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(Model::isImageFileName(name), accepted);
}

TARVIK_TEST_MAIN(tst_PlanRecords)
#include "tst_planrecords.moc"
