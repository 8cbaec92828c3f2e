// The compact row format of the statistics database: blob schema text and data blobs.
#include "statisticstestutils.h"
#include "tarviktest.h"

#include <limits>

using namespace StatisticsTest;

namespace {

// Both patterns are anchored at the start and leave the rest of the message open, so the details
// that follow the prefix may change without touching the tests.
const QRegularExpression mismatchWarning(QStringLiteral("^Statistics Entity schema mismatch"));
const QRegularExpression shortageWarning(QStringLiteral("^Byte consumer trying to consume"));

} // namespace

// Needs no database file: the conversions under test are static functions of `StatisticsDatabase`
// and functions of `Data`, called with schemas and values directly.
class tst_StatisticsBlob : public QObject
{
    Q_OBJECT

private slots:
    void typeNames_data();
    void typeNames();
    void schemaText_data();
    void schemaText();
    void schemaFromText_data();
    void schemaFromText();

    void roundTrip_data();
    void roundTrip();
    void storedBytes_data();
    void storedBytes();
    void valuesThatDoNotFitTheSchema_data();
    void valuesThatDoNotFitTheSchema();
    void shortBlobs_data();
    void shortBlobs();
    void unknownTypeCodesTakeNoBytes();
};

// Only the three exact lower-case names are recognised. Anything else, including the empty name,
// falls back to double and is not reported as an error.
void tst_StatisticsBlob::typeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addRow("double") << "double" << int(Data::Double);
    QTest::addRow("bool") << "bool" << int(Data::Bool);
    QTest::addRow("int") << "int" << int(Data::Int);
    QTest::addRow("unknown name reads as double") << "float" << int(Data::Double);
    QTest::addRow("names are case-sensitive") << "Bool" << int(Data::Double);
    QTest::addRow("empty name") << "" << int(Data::Double);
}

void tst_StatisticsBlob::typeNames()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QCOMPARE(int(Data::typeFromName(name)), type);
    // The way back is checked only where the row's name is the type's own. "float" reads as
    // double, whose name is "double", so that row skips it.
    if (name == Data::typeName(Data::Type(type)))
        QCOMPARE(Data::typeFromName(Data::typeName(Data::Type(type))), Data::Type(type));
    // A code outside the known types has an empty name.
    QCOMPARE(Data::typeName(Data::Type(7)), QString());
}

// A schema is written as an array of `[name, type]` pairs without added whitespace.
void tst_StatisticsBlob::schemaText_data()
{
    QTest::addColumn<BlobSchema>("schema");
    QTest::addColumn<QByteArray>("text");
    QTest::addRow("lamp") << lampSchema() << QByteArray(R"([["power","int"]])");
    QTest::addRow("empty") << BlobSchema() << QByteArray("[]");
    // The fields stay in schema order and are not sorted by name. Blobs hold no field names, so
    // this order is what tells which bytes belong to which field.
    QTest::addRow("mixed, in order")
            << BlobSchema{{"b", Data::Bool}, {"a", Data::Double}, {"c", Data::Int}}
            << QByteArray(R"([["b","bool"],["a","double"],["c","int"]])");
    // A field with an unknown type code is kept, with an empty type name, so the number of fields
    // does not change.
    QTest::addRow("unknown code") << BlobSchema{{"x", Data::Type(9)}}
                                  << QByteArray(R"([["x",""]])");
    QTest::addRow("name needing escapes") << BlobSchema{{"a\"b", Data::Int}}
                                          << QByteArray(R"([["a\"b","int"]])");
}

void tst_StatisticsBlob::schemaText()
{
    QFETCH(BlobSchema, schema);
    QFETCH(QByteArray, text);
    QCOMPARE(StatisticsDatabase::schemaToJson(schema), text);
    // The overload for an entity writes the entity's schema only; its id and type leave no trace
    // in the text.
    QCOMPARE(StatisticsDatabase::schemaToJson(StatisticsDatabase::Entity{1, "Lamp.qml", schema}),
             text);
}

void tst_StatisticsBlob::schemaFromText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<BlobSchema>("schema");
    QTest::addRow("meter round trip") << StatisticsDatabase::schemaToJson(meterSchema())
                                      << meterSchema();
    // Of five entries two survive. "b" has no type, "d" is not an array and "e" has three
    // elements. "a" stays because an unknown type name reads as double.
    QTest::addRow("malformed entries skipped")
            << QByteArray(R"([["a","float"],["b"],["c","bool"],"d",["e","int","x"]])")
            << BlobSchema{{"a", Data::Double}, {"c", Data::Bool}};
    QTest::addRow("type in another case") << QByteArray(R"([["a","Bool"]])")
                                          << BlobSchema{{"a", Data::Double}};
    // Text that is not an array gives an empty schema, whether it is other JSON, no JSON at all or
    // empty.
    QTest::addRow("not an array") << QByteArray(R"({"a":"int"})") << BlobSchema();
    QTest::addRow("not JSON") << QByteArray("power:int") << BlobSchema();
    QTest::addRow("empty") << QByteArray() << BlobSchema();
}

void tst_StatisticsBlob::schemaFromText()
{
    QFETCH(QByteArray, text);
    QFETCH(BlobSchema, schema);
    QCOMPARE(StatisticsDatabase::schemaFromJson(text), schema);
}

// `size` is the sum of the field widths: 8 bytes for a double, 4 for an int, 1 for a bool.
void tst_StatisticsBlob::roundTrip_data()
{
    QTest::addColumn<BlobSchema>("schema");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("size");

    QTest::addRow("lamp") << lampSchema() << QVariantList{37} << 4;
    QTest::addRow("int extremes") << BlobSchema{{"lo", Data::Int}, {"hi", Data::Int}}
                                  << QVariantList{std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()}
                                  << 8;
    QTest::addRow("negative int") << lampSchema() << QVariantList{-2} << 4;
    QTest::addRow("contactor on") << contactorSchema() << QVariantList{true} << 1;
    QTest::addRow("contactor off") << contactorSchema() << QVariantList{false} << 1;
    QTest::addRow("sensor") << sensorSchema() << QVariantList{1234.5678} << 8;
    // `min()` of a double is the smallest positive normal number, not the most negative one, so
    // the minus sign gives a value just below zero.
    QTest::addRow("double extremes")
            << BlobSchema{{"a", Data::Double}, {"b", Data::Double}, {"c", Data::Double}}
            << QVariantList{std::numeric_limits<double>::max(), -std::numeric_limits<double>::min(),
                            -0.5}
            << 24;
    // Thirteen different values, 220.25 to 232.25, so that two swapped fields would be noticed. 13
    // doubles of 8 bytes make 104.
    QVariantList meter;
    for (int i = 0; i < 13; ++i)
        meter << 220.25 + i;
    QTest::addRow("meter") << meterSchema() << meter << 104;
    // 8 + 1 + 4 + 8 = 21 bytes, with the int starting at offset 9: fields are not aligned.
    QTest::addRow("all types mixed")
            << BlobSchema{{"d", Data::Double}, {"b", Data::Bool}, {"i", Data::Int},
                          {"e", Data::Double}}
            << QVariantList{-3.25, true, 65536, 0.0} << 21;
}

void tst_StatisticsBlob::roundTrip()
{
    QFETCH(BlobSchema, schema);
    QFETCH(QVariantList, values);
    QFETCH(int, size);

    // A key that the schema does not name is ignored, so a map may hold more than its entity
    // stores.
    QVariantMap byName{{QStringLiteral("unrelated"), 99}};
    for (qsizetype i = 0; i < schema.size(); ++i)
        byName.insert(schema.at(i).first, values.at(i));

    const QByteArray blob = StatisticsDatabase::encodeBlob(schema, byName);
    QCOMPARE(blob.size(), size);
    // The list form takes values by position, the map form by name; both have to give the same
    // bytes.
    QCOMPARE(StatisticsDatabase::encodeBlob(schema, values), blob);

    const QVariantList decoded = StatisticsDatabase::decodeBlob(schema, blob);
    QCOMPARE(decoded, values);
    // Each value comes back with its field's type, whatever type it was handed in as.
    for (qsizetype i = 0; i < schema.size(); ++i) {
        // `QVariant` equality compares numbers by value across types, so the comparison above
        // would accept an int 0 for a double 0.0. The type ids are therefore checked as well.
        const int expected = schema.at(i).second == Data::Double ? QMetaType::Double
                : schema.at(i).second == Data::Bool                ? QMetaType::Bool
                                                                   : QMetaType::Int;
        QCOMPARE(decoded.at(i).typeId(), expected);
    }
}

// Fixes the bytes themselves, which a round trip cannot: a change made to both encoder and decoder
// would pass there, yet make rows already stored unreadable. Numbers are little-endian, so 37
// (0x25) is `25000000`, and negative ints are two's complement.
void tst_StatisticsBlob::storedBytes_data()
{
    QTest::addColumn<BlobSchema>("schema");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QByteArray>("hex");
    QTest::addRow("int 37") << lampSchema() << QVariantList{37} << QByteArray("25000000");
    QTest::addRow("int -2") << lampSchema() << QVariantList{-2} << QByteArray("feffffff");
    // 1.5 is 0x3FF8000000000000 as an IEEE double, written lowest byte first.
    QTest::addRow("double 1.5") << sensorSchema() << QVariantList{1.5}
                                << QByteArray("000000000000f83f");
    QTest::addRow("true") << contactorSchema() << QVariantList{true} << QByteArray("01");
    QTest::addRow("false") << contactorSchema() << QVariantList{false} << QByteArray("00");
    // The value is converted to its field's type: the text "258" becomes 0x00000102, stored as
    // `02010000`.
    QTest::addRow("int given as text") << lampSchema() << QVariantList{QStringLiteral("258")}
                                       << QByteArray("02010000");
    // One byte for the bool and four for the int directly after it, five in all.
    QTest::addRow("no header, no padding")
            << BlobSchema{{"b", Data::Bool}, {"i", Data::Int}} << QVariantList{true, 1}
            << QByteArray("0101000000");
}

void tst_StatisticsBlob::storedBytes()
{
    QFETCH(BlobSchema, schema);
    QFETCH(QVariantList, values);
    QFETCH(QByteArray, hex);
    QCOMPARE(StatisticsDatabase::encodeBlob(schema, values).toHex(), hex);
}

// A map has to hold every field of the schema and a list has to have exactly as many values as the
// schema has fields. An empty schema gives a null blob too, but without the warning.
void tst_StatisticsBlob::valuesThatDoNotFitTheSchema_data()
{
    QTest::addColumn<BlobSchema>("schema");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<bool>("warns");
    QTest::addRow("map without the field")
            << lampSchema() << QVariant(QVariantMap{{QStringLiteral("level"), 37}}) << true;
    QTest::addRow("empty map") << lampSchema() << QVariant(QVariantMap()) << true;
    QTest::addRow("map missing the last field")
            << BlobSchema{{"a", Data::Int}, {"b", Data::Int}}
            << QVariant(QVariantMap{{QStringLiteral("a"), 1}}) << true;
    QTest::addRow("list too short") << BlobSchema{{"a", Data::Int}, {"b", Data::Int}}
                                    << QVariant(QVariantList{1}) << true;
    // Surplus list values are refused, unlike surplus map keys: by position there is no telling
    // which value is the extra one.
    QTest::addRow("list too long") << lampSchema() << QVariant(QVariantList{1, 2}) << true;
    QTest::addRow("empty schema, map") << BlobSchema()
                                       << QVariant(QVariantMap{{QStringLiteral("a"), 1}}) << false;
    QTest::addRow("empty schema, list") << BlobSchema() << QVariant(QVariantList{1}) << false;
}

void tst_StatisticsBlob::valuesThatDoNotFitTheSchema()
{
    QFETCH(BlobSchema, schema);
    QFETCH(QVariant, values);
    QFETCH(bool, warns);
    // Both branches test the warning. `ignoreMessage` fails the test if the message does not come,
    // `failOnWarning` fails it if it does.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, mismatchWarning);
    else
        QTest::failOnWarning(mismatchWarning);
    // The column holds either a map or a list; the type of the held value picks the overload.
    const QByteArray blob = values.typeId() == QMetaType::QVariantMap
            ? StatisticsDatabase::encodeBlob(schema, values.toMap())
            : StatisticsDatabase::encodeBlob(schema, values.toList());
    // Never a partial blob: a null one, which the NOT NULL data column refuses.
    QVERIFY(blob.isNull());
}

// Decoding gives one value per field even when bytes run out. A field that finds no bytes left
// reads as int 0 without a warning, whatever its type. A field that finds some bytes but too few
// reads as zero of its own type and warns.
void tst_StatisticsBlob::shortBlobs_data()
{
    QTest::addColumn<BlobSchema>("schema");
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("warns");

    const BlobSchema doubleThenBool{{"a", Data::Double}, {"b", Data::Bool}};
    QTest::addRow("empty blob") << doubleThenBool << QByteArray() << QVariantList{0, 0} << false;
    // The four bytes are used up by `a`, which reads 7. `b` and `c` then get int 0, not 0.0 and
    // false.
    QTest::addRow("ends at a field boundary")
            << BlobSchema{{"a", Data::Int}, {"b", Data::Double}, {"c", Data::Bool}}
            << QByteArray("07000000") << QVariantList{7, 0, 0} << false;
    // The double needs 8 bytes, finds 5 and takes none of them. The bool then reads the first
    // byte, 01, and so becomes true.
    QTest::addRow("five bytes for a double")
            << doubleThenBool << QByteArray("0100000000") << QVariantList{0.0, true} << true;
    QTest::addRow("two bytes for an int") << lampSchema() << QByteArray("0100")
                                          << QVariantList{0} << true;
    // The bool takes the first byte, 00; the two bytes after it are neither read nor reported.
    QTest::addRow("bytes left over are ignored")
            << contactorSchema() << QByteArray("00ffff") << QVariantList{false} << false;
}

void tst_StatisticsBlob::shortBlobs()
{
    QFETCH(BlobSchema, schema);
    QFETCH(QByteArray, hex);
    QFETCH(QVariantList, values);
    QFETCH(bool, warns);
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, shortageWarning);
    else
        QTest::failOnWarning(shortageWarning);
    const QVariantList decoded = StatisticsDatabase::decodeBlob(schema, QByteArray::fromHex(hex));
    QCOMPARE(decoded, values);
    // Tells int 0 from 0.0, which compare equal as variants.
    for (qsizetype i = 0; i < values.size(); ++i)
        QCOMPARE(decoded.at(i).typeId(), values.at(i).typeId());
}

void tst_StatisticsBlob::unknownTypeCodesTakeNoBytes()
{
    // Type code 5 stands between two known fields, so a byte written or skipped for it would shift
    // `b`.
    const BlobSchema schema{{"a", Data::Int}, {"odd", Data::Type(5)}, {"b", Data::Bool}};
    const QVariantMap values{{QStringLiteral("a"), 3}, {QStringLiteral("odd"), 1.0},
                             {QStringLiteral("b"), true}};
    const QByteArray blob = StatisticsDatabase::encodeBlob(schema, values);
    // Four bytes for `a` and one for `b`; the value given for `odd` is dropped.
    QCOMPARE(blob.toHex(), QByteArray("0300000001"));
    // The list still needs a value in the position of `odd`, three in all.
    QCOMPARE(StatisticsDatabase::encodeBlob(schema, QVariantList{3, 1.0, true}), blob);
    // Decoding gives two values for three fields, so behind an unknown type the positions in the
    // result no longer match those in the schema.
    QCOMPARE(StatisticsDatabase::decodeBlob(schema, blob), (QVariantList{3, true}));

    // Its key is still required.
    QTest::ignoreMessage(QtWarningMsg, mismatchWarning);
    QVERIFY(StatisticsDatabase::encodeBlob(schema, QVariantMap{{QStringLiteral("a"), 3},
                                                              {QStringLiteral("b"), true}})
                    .isNull());
}

TARVIK_TEST_MAIN(tst_StatisticsBlob)
#include "tst_statisticsblob.moc"
