/*
 * Checks how a BACnet mapping turns its enumerations into texts and back, how it builds the path
 * and the packed id of an object, and how it finds entries that clash. The text tables are tested
 * in both directions, including values outside them. For the clashes, mappingOf() builds a mapping
 * from a short line of words and names each entry by its index, and names() turns the reported
 * entries back into those indexes. A row can thus state both its input and the expected order as
 * plain text.
 */
#include "tarviktest.h"

#include "model/bacnetmapping.h"

using namespace Model;
using Entry = BacnetMapping::Entry;

namespace {

// Entries written as words "<object type text>:<instance>", e.g. "analog_value:5";
// "none:5" is an entry without object type. The entry's name records its index.
BacnetMapping mappingOf(const QString &words)
{
    BacnetMapping mapping;
    // Skipping empty parts makes an empty text an empty mapping; without it the split would yield
    // one empty word and fail the assertion below.
    for (const QString &word : words.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u':');
        Q_ASSERT(parts.size() == 2);
        Entry entry;
        // "none" is handled apart because objectTypeFromString answers ObjectNone for a text it
        // does not know. Any other word that gives ObjectNone is thus a misspelt row, which the
        // assertion after it catches in builds with assertions on.
        entry.objectType = parts[0] == u"none"_qs ? BacnetMapping::ObjectNone
                                                  : BacnetMapping::objectTypeFromString(parts[0]);
        Q_ASSERT(parts[0] == u"none"_qs || entry.objectType != BacnetMapping::ObjectNone);
        entry.instanceId = parts[1].toUInt();
        // The size is read before the entry is added, so the first entry is named "0".
        entry.name = QString::number(mapping.entries.size());
        mapping.entries.push_back(entry);
    }
    return mapping;
}

QString names(const std::vector<Entry> &entries)
{
    QStringList list;
    for (const Entry &entry : entries)
        list << entry.name;
    return list.join(u',');
}

// The objectPath test spells this uid out again in its expected bytes, so the two must be changed
// together.
const QUuid someUid(u"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"_qs);

} // namespace

class TestBacnetMapping : public QObject
{
    Q_OBJECT

private slots:
    // The types are given as plain numbers, so renumbering the enumeration fails here even if both
    // conversions still agree with each other.
    void sourceTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addRow("zone power") << 1 << u"zone_power"_qs;
        QTest::addRow("zone mode") << 2 << u"zone_mode"_qs;
        QTest::addRow("button") << 3 << u"button"_qs;
        QTest::addRow("property") << 4 << u"property_value"_qs;
        QTest::addRow("array") << 5 << u"array_value"_qs;
    }
    void sourceTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QCOMPARE(BacnetMapping::sourceToString(type), text);
        QCOMPARE(int(BacnetMapping::sourceFromString(text)), type);
    }

    void sourceTextsOutsideTheEnumeration()
    {
        // The range is probed just below its first value, 1, and just above its last, 5. The text
        // must be null and not merely empty, which isEmpty() would not tell apart.
        for (int type : {0, -1, 6, 1000}) {
            const QString text = BacnetMapping::sourceToString(type);
            QVERIFY2(text.isNull(), qPrintable(QString::number(type)));
        }
        // Reading is exact: another case, or a space for the underscore, gives EntryInvalid just
        // as a missing text does.
        for (const QString &text : {QString(), u""_qs, u"Zone_Power"_qs, u"zone power"_qs})
            QCOMPARE(BacnetMapping::sourceFromString(text), BacnetMapping::EntryInvalid);
    }

    void objectTypeTexts()
    {
        // A text's place in the list is the number of its object type, from 0 for ObjectNone to 11
        // for the structured view. A new type therefore belongs at its own number, and the 12
        // tested below as out of range has to move with it.
        const QStringList texts = {u""_qs,
                                   u"analog_input"_qs,
                                   u"analog_output"_qs,
                                   u"analog_value"_qs,
                                   u"integer_value"_qs,
                                   u"enum_value"_qs,
                                   u"enum_input"_qs,
                                   u"binary_input"_qs,
                                   u"binary_output"_qs,
                                   u"binary_value"_qs,
                                   u"string_value"_qs,
                                   u"structured_view"_qs};
        for (int type = 0; type < texts.size(); ++type) {
            QCOMPARE(BacnetMapping::objectTypeToString(type), texts[type]);
            QCOMPARE(int(BacnetMapping::objectTypeFromString(texts[type])), type);
        }
        // Stored as '' in a NOT NULL column, so the text of ObjectNone must not be null.
        QVERIFY(!BacnetMapping::objectTypeToString(BacnetMapping::ObjectNone).isNull());
        QVERIFY(BacnetMapping::objectTypeToString(12).isNull());
        QVERIFY(BacnetMapping::objectTypeToString(-1).isNull());
        // An unknown text and a null one both give ObjectNone, so the result alone does not tell a
        // bad text from an entry without object type.
        QCOMPARE(BacnetMapping::objectTypeFromString(u"ENUM_INPUT"_qs), BacnetMapping::ObjectNone);
        QCOMPARE(BacnetMapping::objectTypeFromString(QString()), BacnetMapping::ObjectNone);
    }

    void objectPath_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("arrayIndex");
        QTest::addColumn<QByteArray>("suffix");
        QTest::addRow("zone power") << 1 << u""_qs << 0 << QByteArray("|zone|power");
        // The property and index are filled in although this type has no use for them, to show
        // that they stay out of the path. The property row does the same with its index of 7.
        QTest::addRow("zone mode") << 2 << u"ignored"_qs << 3 << QByteArray("|zone|manual");
        QTest::addRow("button") << 3 << u""_qs << 0 << QByteArray("|button|state");
        QTest::addRow("property") << 4 << u"brightness"_qs << 7
                                  << QByteArray("|property|brightness");
        QTest::addRow("array") << 5 << u"values"_qs << 2 << QByteArray("|property|values|2");
        // A type with no path of its own adds nothing, so the bare uid is expected.
        QTest::addRow("invalid") << 0 << u"values"_qs << 2 << QByteArray();
        QTest::addRow("unknown type") << 42 << u"values"_qs << 2 << QByteArray();
    }
    void objectPath()
    {
        QFETCH(int, type);
        QFETCH(QString, property);
        QFETCH(int, arrayIndex);
        QFETCH(QByteArray, suffix);
        Entry entry;
        entry.type = BacnetMapping::EntryType(type);
        entry.uid = someUid;
        entry.property = property;
        entry.arrayIndex = arrayIndex;
        QCOMPARE(BacnetMapping::objectPath(entry),
                 QByteArray("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}") + suffix);
    }

    void objectPathIgnoresWhatTheUserMayChange()
    {
        Entry entry;
        entry.type = BacnetMapping::EntryDeviceArrayValue;
        entry.uid = someUid;
        entry.property = u"values"_qs;
        entry.arrayIndex = 1;
        // Starts as a copy, so any difference between the two paths can come only from the fields
        // set afterwards.
        Entry renamed = entry;
        renamed.name = u"Other"_qs;
        renamed.objectType = BacnetMapping::ObjectBinaryValue;
        renamed.instanceId = 99;
        QCOMPARE(BacnetMapping::objectPath(renamed), BacnetMapping::objectPath(entry));
        // The counterpart to the check above: for an array value the index is part of the path, so
        // changing it from 1 to 2 must give another one.
        renamed.arrayIndex = 2;
        QVERIFY(BacnetMapping::objectPath(renamed) != BacnetMapping::objectPath(entry));
    }

    void objectIdPacksFourNumbers()
    {
        const auto id = BacnetMapping::objectId(3, 17, 2, 4);
        // The first argument fills the lower 32 bits and the second the upper: 17 and 3 give
        // 73014444035. The third and fourth fill the high word likewise. The cast has to come
        // before the shift, since shifting a 32-bit int by 32 is undefined.
        QCOMPARE(id.low, quint64(17) << 32 | 3);
        QCOMPARE(id.high, quint64(4) << 32 | 2);
    }

    void viewConstructor()
    {
        const BacnetMapping::View view(u"Hall"_qs, 1, someUid);
        QCOMPARE(view.name, u"Hall"_qs);
        QCOMPARE(view.groupKind, 1);
        QCOMPARE(view.uid, someUid);
        // The constructor takes no instance id or members, so they must start as zero and empty.
        QCOMPARE(view.instanceId, 0u);
        QVERIFY(view.members.empty());
    }

    void uniqueness_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("duplicates");
        QTest::addRow("empty") << u""_qs << true << u""_qs;
        QTest::addRow("same type and instance")
                << u"analog_value:5 analog_value:5"_qs << false << u"0,1"_qs;
        QTest::addRow("no object type is never reported") << u"none:5 none:5"_qs << true << u""_qs;
        QTest::addRow("other type, same instance")
                << u"analog_value:5 binary_value:5"_qs << true << u""_qs;
        QTest::addRow("groups keep entry order")
                << u"analog_value:1 binary_value:1 analog_value:1"_qs << false << u"0,2"_qs;
        // Groups come in the order in which their first entry appears, not sorted by type or
        // instance. The binary value leads with entries 0 and 2, then the analog value follows
        // with 1, 3 and 4.
        QTest::addRow("two groups") << u"binary_value:2 analog_value:1 binary_value:2 "
                                       u"analog_value:1 analog_value:1"_qs
                                    << false << u"0,2,1,3,4"_qs;
    }
    void uniqueness()
    {
        QFETCH(QString, entries);
        QFETCH(bool, valid);
        QFETCH(QString, duplicates);
        const BacnetMapping mapping = mappingOf(entries);
        // Both calls are checked on the same mapping, so validity and the list of duplicates
        // cannot drift apart: a row is valid exactly where its list is empty.
        QCOMPARE(mapping.isValid(), valid);
        QCOMPARE(names(mapping.findDuplicateEntries()), duplicates);
    }

    void viewsTakeNoPartInUniqueness()
    {
        // The entry and both views share instance 1, and the entry even has the structured view
        // type, yet the mapping stays valid. Only entries are compared with one another.
        BacnetMapping mapping = mappingOf(u"structured_view:1"_qs);
        BacnetMapping::View view(u"Hall"_qs, 1, someUid);
        view.instanceId = 1;
        mapping.views.push_back(view);
        mapping.views.push_back(view);
        QVERIFY(mapping.isValid());
    }
};

// As the class is declared in a source file, its moc output has to be included below it.
TARVIK_TEST_MAIN(TestBacnetMapping)
#include "tst_bacnetmapping.moc"
