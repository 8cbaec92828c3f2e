// The client's INI store for QML: where the file lies, values, arrays in the QSettings form
// with their closing-up on removal, the look-ups in arrays, the JSON-like and XML-like texts,
// the whole-hour zone offset and the date parser.
#include "app/client/appsettingsproxy.h"

#include "localzone.h"
#include "tarviktest.h"

#include <QFile>
#include <QSettings>

using namespace Qt::StringLiterals;

// Drives one AppSettingsProxy through its value, array, text and date calls, and where the stored
// form matters reads the same INI file again through a plain QSettings. The proxy is a member and
// outlives the single tests, so init() deletes its file before each test function and each data
// row, and every row starts from an empty store. A function ending in _data supplies the rows for
// the test of the same name. Array entries are expected back as text, whatever type went in.
class tst_AppSettingsProxy : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void fileBelowAppData();
    void values();
    void appendCreatesArray();
    void arrayTexts_data();
    void arrayTexts();
    void removeArrayEntry_data();
    void removeArrayEntry();
    void removeArray();
    void valueInArray_data();
    void valueInArray();
    void timeZone_data();
    void timeZone();
    void stringToDate_data();
    void stringToDate();

private:
    // The folder and file name given here are the ones fileBelowAppData() expects at the end of
    // the path.
    AppSettingsProxy proxy{u"TarvikDured"_s, u"frontend.ini"_s};
};

// The proxy lives on between rows, so deleting the file has to be enough to empty it. Without
// this, a row of arrayTexts() would append to the list the row before it left.
void tst_AppSettingsProxy::init()
{
    QFile::remove(proxy.settingsFilePath());
}

void tst_AppSettingsProxy::fileBelowAppData()
{
    QCOMPARE(proxy.settingsFilePath(),
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                     + u"/TarvikDured/frontend.ini"_s);
    // init() has removed the file, so it can only exist afterwards because this call wrote it.
    proxy.setValue(u"a"_s, 1);
    QVERIFY(QFile::exists(proxy.settingsFilePath()));
    const QSettings file(proxy.settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(file.value(u"a"_s).toInt(), 1);
}

void tst_AppSettingsProxy::values()
{
    // Without a fallback a missing key gives an invalid QVariant, not an empty text.
    QVERIFY(!proxy.getValue(u"missing"_s).isValid());
    QCOMPARE(proxy.getValue(u"missing"_s, u"fallback"_s), QVariant(u"fallback"_s));
    proxy.setValue(u"group/name"_s, u"value"_s);
    // A stored value wins over the fallback. The slash in the key is the QSettings notation for a
    // key inside a group.
    QCOMPARE(proxy.getValue(u"group/name"_s, u"fallback"_s), QVariant(u"value"_s));
    // Read by a later object: the write reached the file.
    const AppSettingsProxy other(u"TarvikDured"_s, u"frontend.ini"_s);
    QCOMPARE(other.getValue(u"group/name"_s), QVariant(u"value"_s));
}

void tst_AppSettingsProxy::appendCreatesArray()
{
    proxy.appendToArray(u"list"_s, {{u"a"_s, 1}, {u"b"_s, u"x"_s}});
    QCOMPARE(proxy.getArray(u"list"_s).size(), 1);
    QCOMPARE(proxy.getArray(u"list"_s).first().value(u"b"_s), QVariant(u"x"_s));
    // The QSettings array form: entries counted from 1, and the size beside them.
    {
        const QSettings file(proxy.settingsFilePath(), QSettings::IniFormat);
        QCOMPARE(file.value(u"list/size"_s).toInt(), 1);
        QCOMPARE(file.value(u"list/1/a"_s).toString(), u"1"_s);
    }
    // This entry has other keys than the first: each entry is a map of its own, with no common set
    // of keys.
    proxy.appendToArray(u"list"_s, {{u"c"_s, 2}});
    const QList<QVariantMap> entries = proxy.getArray(u"list"_s);
    QCOMPARE(entries.size(), 2);
    // The number 2 went in and the text "2" comes out. The map must also lack "a" and "b", so
    // nothing of the first entry leaks into the second.
    QCOMPARE(entries.last(), (QVariantMap{{u"c"_s, u"2"_s}}));
    QCOMPARE(proxy.getVariantArray(u"list"_s), (QVariantList{entries.first(), entries.last()}));
}

void tst_AppSettingsProxy::arrayTexts_data()
{
    QTest::addColumn<QList<QVariantMap>>("entries");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("xml");

    // Numbers are quoted like texts. Entries are joined by a bare comma, while keys inside an
    // entry are joined by a comma and a blank.
    QTest::addRow("two entries") << QList<QVariantMap>{{{u"a"_s, 1}}, {{u"b"_s, u"x"_s}}}
                                 << uR"([ { "a" : "1"},{"b" : "x"} ])"_s
                                 << u"<xml><item><a>1</a></item><item><b>x</b></item></xml>"_s;
    // The blanks inside the brackets stay without entries, which makes two of them side by side.
    QTest::addRow("empty") << QList<QVariantMap>{} << u"[  ]"_s << u"<xml></xml>"_s;
    // QVariantMap keeps its keys in order, so "a" comes out first though "b" was put in first.
    QTest::addRow("two keys, sorted") << QList<QVariantMap>{{{u"b"_s, 2}, {u"a"_s, 1}}}
                                      << uR"([ { "a" : "1", "b" : "2"} ])"_s
                                      << u"<xml><item><a>1</a><b>2</b></item></xml>"_s;
    // The JSON text turns the pair \r\n into one <br>; the XML text turns each of the two
    // characters into a blank, hence two blanks after "one". The tab becomes one blank in both.
    QTest::addRow("line break") << QList<QVariantMap>{{{u"a"_s, u"one\r\ntwo\tthree"_s}}}
                                << uR"([ { "a" : "one<br>two three"} ])"_s
                                << u"<xml><item><a>one  two three</a></item></xml>"_s;
    // A <br> already in the value passes into the JSON text as it is, and becomes a single blank
    // in the XML text, where it would read as an unclosed tag.
    QTest::addRow("html break") << QList<QVariantMap>{{{u"a"_s, u"x<br>y"_s}}}
                                << uR"([ { "a" : "x<br>y"} ])"_s
                                << u"<xml><item><a>x y</a></item></xml>"_s;
    // An entry without keys keeps the text before it whole.
    QTest::addRow("entry without keys")
            << QList<QVariantMap>{{}, {{u"a"_s, 1}}} << uR"([ { },{"a" : "1"} ])"_s
            << u"<xml><item></item><item><a>1</a></item></xml>"_s;
}

void tst_AppSettingsProxy::arrayTexts()
{
    QFETCH(QList<QVariantMap>, entries);
    QFETCH(QString, json);
    QFETCH(QString, xml);

    // The "empty" row appends nothing, so its texts are asked of an array that was never written.
    for (const QVariantMap &entry : entries)
        proxy.appendToArray(u"list"_s, entry);
    // An entry without keys must count too, so the size cannot be worked out from the keys found.
    QCOMPARE(proxy.getArray(u"list"_s).size(), entries.size());
    QCOMPARE(proxy.getArrayJson(u"list"_s), json);
    QCOMPARE(proxy.getArrayXml(u"list"_s), xml);
}

void tst_AppSettingsProxy::removeArrayEntry_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("left");

    QTest::addRow("first") << 0 << QStringList{u"one"_s, u"two"_s};
    QTest::addRow("middle") << 1 << QStringList{u"zero"_s, u"two"_s};
    QTest::addRow("last") << 2 << QStringList{u"zero"_s, u"one"_s};
    // Three entries have the indexes 0 to 2, so 3 is the first one past the end. Such an index
    // leaves the list as it was.
    QTest::addRow("past the end") << 3 << QStringList{u"zero"_s, u"one"_s, u"two"_s};
    QTest::addRow("negative") << -1 << QStringList{u"zero"_s, u"one"_s, u"two"_s};
}

void tst_AppSettingsProxy::removeArrayEntry()
{
    QFETCH(int, index);
    QFETCH(QStringList, left);

    // Two keys for each entry, so that closing the gap has more than one value to move.
    for (const QString &name : {u"zero"_s, u"one"_s, u"two"_s})
        proxy.appendToArray(u"list"_s, {{u"name"_s, name}, {u"more"_s, name.size()}});
    proxy.removeArrayEntry(u"list"_s, index);

    QStringList names;
    for (const QVariantMap &entry : proxy.getArray(u"list"_s))
        names.append(entry.value(u"name"_s).toString());
    QCOMPARE(names, left);
    // Closed up: no entry is left behind the new size.
    const QSettings file(proxy.settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(file.value(u"list/size"_s).toInt(), left.size());
    // Indexes count from 0 in the list and from 1 in the file: after "first", list/1/name is "one"
    // and list/2/name is "two".
    for (int i = 0; i < left.size(); ++i)
        QCOMPARE(file.value(u"list/%1/name"_s.arg(i + 1)).toString(), left[i]);
    // With two entries left, list/3/name must be gone. If it stayed, a later third entry without a
    // name would pick up the old one.
    QVERIFY(!file.contains(u"list/%1/name"_s.arg(left.size() + 1)));
}

void tst_AppSettingsProxy::removeArray()
{
    proxy.setValue(u"kept"_s, 1);
    proxy.appendToArray(u"list"_s, {{u"a"_s, 1}});
    proxy.appendToArray(u"list"_s, {{u"a"_s, 2}});
    proxy.removeArray(u"list"_s);
    QVERIFY(proxy.getArray(u"list"_s).isEmpty());
    const QSettings file(proxy.settingsFilePath(), QSettings::IniFormat);
    // allKeys() would list list/size as well, so the size has to go with the entries, while the
    // key outside the array stays.
    QCOMPARE(file.allKeys(), QStringList{u"kept"_s});
}

void tst_AppSettingsProxy::valueInArray_data()
{
    QTest::addColumn<QString>("arrayKey");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("index");

    // The id is stored from the number 5 and sought as the text "5".
    QTest::addRow("number as text") << u"id"_s << u"5"_s << 1;
    // Entries 0 and 1 are both named "lamp"; the lower index is given.
    QTest::addRow("first of two equal") << u"name"_s << u"lamp"_s << 0;
    QTest::addRow("case counts") << u"name"_s << u"Lamp"_s << -1;
    QTest::addRow("none equal") << u"id"_s << u"7"_s << -1;
    // The third entry lacks "id": its value reads as empty text.
    QTest::addRow("empty matches missing key") << u"id"_s << QString() << 2;
    // No entry has this key, so each of them reads as empty text and the first one matches.
    QTest::addRow("unknown key, empty value") << u"other"_s << QString() << 0;
}

void tst_AppSettingsProxy::valueInArray()
{
    QFETCH(QString, arrayKey);
    QFETCH(QString, value);
    QFETCH(int, index);

    // With no entries nothing matches, not even the rows with an empty value.
    QVERIFY(!proxy.checkValueArray(u"list"_s, arrayKey, value));
    QCOMPARE(proxy.getIndexOfValueInArray(u"list"_s, arrayKey, value), -1);

    proxy.appendToArray(u"list"_s, {{u"id"_s, 4}, {u"name"_s, u"lamp"_s}});
    proxy.appendToArray(u"list"_s, {{u"id"_s, 5}, {u"name"_s, u"lamp"_s}});
    proxy.appendToArray(u"list"_s, {{u"name"_s, u"relay"_s}});
    QCOMPARE(proxy.getIndexOfValueInArray(u"list"_s, arrayKey, value), index);
    // Index 0 counts as found; only -1 means there is no match.
    QCOMPARE(proxy.checkValueArray(u"list"_s, arrayKey, value), index >= 0);
}

void tst_AppSettingsProxy::timeZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<int>("hours");

    // 22:00 UTC on the day before.
    QTest::addRow("01:00 in UTC+3") << "Europe/Moscow"_ba
                                    << QDateTime(QDate(2024, 12, 23), QTime(1, 0)) << 3;
    // 02:00 UTC on the day after.
    QTest::addRow("23:00 in UTC-3") << "America/Sao_Paulo"_ba
                                    << QDateTime(QDate(2024, 12, 23), QTime(23, 0)) << -3;
    QTest::addRow("12:00 in UTC") << "UTC"_ba << QDateTime(QDate(2024, 12, 23), QTime(12, 0)) << 0;
    // The clock faces decide at a half-hour offset.
    QTest::addRow("10:20 in UTC+5:30") << "Asia/Kolkata"_ba
                                       << QDateTime(QDate(2024, 12, 23), QTime(10, 20)) << 6;
    // The offset is the difference of the hour figures. 10:40 is 05:10 UTC, so 10 - 5 = 5, while
    // 10:20 above is 04:50 UTC, so 10 - 4 = 6.
    QTest::addRow("10:40 in UTC+5:30") << "Asia/Kolkata"_ba
                                       << QDateTime(QDate(2024, 12, 23), QTime(10, 40)) << 5;
    // 00:30 is 22:30 UTC on the day before: 0 - 22 = -22, and adding 24 for the crossed midnight
    // gives 2.
    QTest::addRow("summer in Berlin") << "Europe/Berlin"_ba
                                      << QDateTime(QDate(2024, 7, 1), QTime(0, 30)) << 2;
}

void tst_AppSettingsProxy::timeZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, local);
    QFETCH(int, hours);

    // Has to stand before the moment is built, since a QDateTime without a zone is taken as local
    // time.
    const LocalZone inZone(zone);
    // Built inside the zone: the local date and time are the row's.
    const QDateTime moment(local.date(), local.time());
    QCOMPARE(AppSettingsProxy::timeZoneAt(moment), hours);
    // The same instant handed over in UTC gives the same hours: the local zone counts, not the
    // form of the argument.
    QCOMPARE(AppSettingsProxy::timeZoneAt(moment.toUTC()), hours);
    // getTimeZone() takes no moment, so it is compared only in zones with a whole-hour offset and
    // no summer time. Berlin's result would depend on the season, Kolkata's on the minute.
    if (zone == "UTC" || zone == "Europe/Moscow")
        QCOMPARE(proxy.getTimeZone(), hours);
}

void tst_AppSettingsProxy::stringToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("result");

    QTest::addRow("with T") << u"2024-12-23T10:41:10"_s
                            << QDateTime(QDate(2024, 12, 23), QTime(10, 41, 10));
    QTest::addRow("afternoon") << u"2024-12-23T23:59:59"_s
                               << QDateTime(QDate(2024, 12, 23), QTime(23, 59, 59));
    QTest::addRow("space") << u"2024-12-23 10:41:10"_s << QDateTime();
    // Hour 24 is refused, not read as midnight of the next day.
    QTest::addRow("hour 24") << u"2024-12-23T24:00:00"_s << QDateTime();
    QTest::addRow("no seconds") << u"2024-12-23T10:41"_s << QDateTime();
    QTest::addRow("empty") << QString() << QDateTime();
}

void tst_AppSettingsProxy::stringToDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, result);

    const QDateTime parsed = proxy.stringToDate(text);
    // Validity is compared for every row, the value only where a date is expected.
    QCOMPARE(parsed.isValid(), result.isValid());
    if (result.isValid())
        QCOMPARE(parsed, result);
}

TARVIK_TEST_MAIN(tst_AppSettingsProxy)
#include "tst_appsettingsproxy.moc"
