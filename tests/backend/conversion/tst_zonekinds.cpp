/*
 * Checks the conversions between the numeric kinds of a zone (shape, text shape, control type) and
 * their text names, in both directions. Data slots fill tables of inputs and expected results, and
 * the test slots of the same base name fetch one row at a time and compare. Beyond the known
 * names, the tables pin down the fallbacks: unknown numbers and unmatched text must yield the kind
 * numbered 0 instead of an error.
 */
#include "model/zone.h"

#include "tarviktest.h"

using namespace Qt::StringLiterals;

// Qt Test pairs a slot with its table by name, so renaming one without its _data partner breaks
// the link. The class sits in a .cpp file, which is why the moc output is included at the end.
class tst_ZoneKinds : public QObject
{
    Q_OBJECT

private slots:
    void shapeToString_data();
    void shapeToString();
    void shapeFromString_data();
    void shapeFromString();
    void textShape_data();
    void textShape();
    void textShapeFromString_data();
    void textShapeFromString();
    void controlType_data();
    void controlType();
    void controlTypeFromUnknownText_data();
    void controlTypeFromUnknownText();
};

void tst_ZoneKinds::shapeToString_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("text");

    QTest::addRow("rect") << 0 << u"rect"_s;
    QTest::addRow("tri") << 1 << u"tri"_s;
    QTest::addRow("dot") << 2 << u"dot"_s;
    QTest::addRow("none") << 3 << u"none"_s;
    QTest::addRow("image") << 4 << u"image"_s;
    // Numbers with no name of their own, on either side of the range, are expected to read as
    // rect.
    QTest::addRow("above") << 7 << u"rect"_s;
    QTest::addRow("negative") << -1 << u"rect"_s;
}

void tst_ZoneKinds::shapeToString()
{
    QFETCH(int, shape);
    QFETCH(QString, text);
    QCOMPARE(Model::zoneShapeToString(shape), text);
    // The way back is checked only where it can succeed. For 7 the text is rect, which parses to
    // 0, so comparing it with 7 would fail; shape 0 is the one rect row that survives the round
    // trip.
    if (text != u"rect"_s || shape == 0)
        QCOMPARE(int(Model::zoneShapeFromString(text)), shape);
}

void tst_ZoneKinds::shapeFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Model::ZoneShape>("shape");

    QTest::addRow("image") << u"image"_s << Model::ZoneShape::Image;
    // Matching is exact: a different case or a leading space makes the name unknown, and the
    // result is Rect.
    QTest::addRow("capital") << u"Image"_s << Model::ZoneShape::Rect;
    QTest::addRow("upper case") << u"RECT"_s << Model::ZoneShape::Rect;
    QTest::addRow("leading space") << u" dot"_s << Model::ZoneShape::Rect;
    QTest::addRow("empty") << QString() << Model::ZoneShape::Rect;
    QTest::addRow("tri") << u"tri"_s << Model::ZoneShape::Tri;
}

void tst_ZoneKinds::shapeFromString()
{
    // The type given to QFETCH must be the one the column was added with, or Qt Test aborts on the
    // mismatch.
    QFETCH(QString, text);
    QFETCH(Model::ZoneShape, shape);
    QCOMPARE(Model::zoneShapeFromString(text), shape);
}

void tst_ZoneKinds::textShape_data()
{
    QTest::addColumn<int>("textShape");
    QTest::addColumn<QString>("text");

    QTest::addRow("auto") << 0 << u"auto"_s;
    QTest::addRow("manual") << 1 << u"manual"_s;
    QTest::addRow("hidden") << 2 << u"hidden"_s;
    QTest::addRow("above") << 5 << u"auto"_s;
    QTest::addRow("negative") << -3 << u"auto"_s;
}

void tst_ZoneKinds::textShape()
{
    QFETCH(int, textShape);
    QFETCH(QString, text);
    QCOMPARE(Model::textShapeToString(textShape), text);
    // Converting through the enum must not change the result, even for 5 and -3, which have no
    // name.
    QCOMPARE(Model::textShapeToString(Model::ZoneTextShape(textShape)), text);
}

void tst_ZoneKinds::textShapeFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Model::TextShape>("textShape");

    QTest::addRow("hidden") << u"hidden"_s << Model::TextShape::Hidden;
    QTest::addRow("manual") << u"manual"_s << Model::TextShape::Manual;
    QTest::addRow("empty") << QString() << Model::TextShape::Auto;
    QTest::addRow("capital") << u"Manual"_s << Model::TextShape::Auto;
}

void tst_ZoneKinds::textShapeFromString()
{
    QFETCH(QString, text);
    QFETCH(Model::TextShape, textShape);
    QCOMPARE(Model::textShapeFromString(text), textShape);
}

void tst_ZoneKinds::controlType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    // The position in this list is the expected number, so the order matters: ControlNone is 0,
    // Control2Buttons 4 and ControlMenu 9.
    const QStringList names{u"ControlNone"_s,     u"ControlButton"_s,   u"ControlSwitch"_s,
                            u"ControlSlider"_s,   u"Control2Buttons"_s, u"Control3Buttons"_s,
                            u"Control4Buttons"_s, u"Control5Buttons"_s, u"Control6Buttons"_s,
                            u"ControlMenu"_s};
    for (int i = 0; i < names.size(); ++i)
        QTest::addRow("%s", qPrintable(names[i])) << i << names[i];
}

void tst_ZoneKinds::controlType()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(Model::ZoneAction::controlTypeToString(type), text);
    // Every row here has a distinct name, so the round trip needs no exception for fallbacks.
    QCOMPARE(int(Model::ZoneAction::controlTypeFromString(text)), type);
}

void tst_ZoneKinds::controlTypeFromUnknownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");

    QTest::addRow("seven buttons") << u"Control7Buttons"_s << 0;
    QTest::addRow("empty") << QString() << 0;
    // Only the bare name counts; a scope prefix is not stripped.
    QTest::addRow("scoped") << u"ZoneAction::ControlMenu"_s << 0;
    QTest::addRow("lower case") << u"controlmenu"_s << 0;
}

void tst_ZoneKinds::controlTypeFromUnknownText()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QCOMPARE(int(Model::ZoneAction::controlTypeFromString(text)), type);
    // 10 and -1 lie just outside the named range 0 to 9. These two checks do not depend on the row
    // and repeat for each one.
    QCOMPARE(Model::ZoneAction::controlTypeToString(10), u"ControlNone"_s);
    QCOMPARE(Model::ZoneAction::controlTypeToString(-1), u"ControlNone"_s);
}

TARVIK_TEST_MAIN(tst_ZoneKinds)
#include "tst_zonekinds.moc"
