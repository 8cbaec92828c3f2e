// Date tools: ISO weeks, the interval text in both languages, localised names.
#include "qmlhelpers/datetools.h"

#include <QLocale>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;

class TestDateTools : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls a _data function first and then the function of the same name once per row, so
    // the two have to agree on column names and types.
    void formatIntervalDefaults_data();
    void formatIntervalDefaults();
    void formatIntervalLabels_data();
    void formatIntervalLabels();
    void weekNumberAndYear_data();
    void weekNumberAndYear();
    void counts();
    void names();

private:
    DateTools tools;
};

void TestDateTools::formatIntervalDefaults_data()
{
    QTest::addColumn<qlonglong>("interval");
    QTest::addColumn<int>("maxSections");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");
    // One of each unit, 90061000 ms, so a unit that is lost or counted twice shows in the text.
    const qlonglong dhms = 86400000LL + 3600000 + 60000 + 1000;
    // QTest checks the type of each value against its column, so the intervals need the LL suffix
    // to be qlonglong.
    QTest::addRow("zero") << 0LL << 6 << u""_s << u""_s;
    QTest::addRow("1h 2m 3s") << 3723000LL << 6 << u"1ч 2м 3с"_s << u"1h 2m 3s"_s;
    QTest::addRow("all four") << dhms << 6 << u"1д 1ч 1м 1с"_s << u"1d 1h 1m 1s"_s;
    // The limit keeps the largest units and drops the rest without rounding.
    QTest::addRow("two sections") << dhms << 2 << u"1д 1ч"_s << u"1d 1h"_s;
    QTest::addRow("no sections") << dhms << 0 << u""_s << u""_s;
    // 3601000 ms is 1 h, 0 min and 1 s; a unit of zero gives no section.
    QTest::addRow("empty unit skipped") << 3601000LL << 6 << u"1ч 1с"_s << u"1h 1s"_s;
    // Without a label for milliseconds they are not shown, so 999 ms gives an empty text, as zero
    // and negative intervals do.
    QTest::addRow("just under a second") << 999LL << 6 << u""_s << u""_s;
    QTest::addRow("negative") << -5000LL << 6 << u""_s << u""_s;
    QTest::addRow("two days") << 2 * 86400000LL << 6 << u"2д"_s << u"2d"_s;
}

void TestDateTools::formatIntervalDefaults()
{
    QFETCH(qlonglong, interval);
    QFETCH(int, maxSections);
    QFETCH(QString, russian);
    QFETCH(QString, english);
    // No translator is installed yet, so this is the source text, which is Russian.
    QCOMPARE(tools.formatInterval(interval, maxSections), russian);
    QTranslator translator;
    QVERIFY(translator.load(u":/i18n/tarvik_qmlhelpers_en.qm"_s));
    QCoreApplication::installTranslator(&translator);
    // The labels are translated at each call, so the same object follows the language.
    const QString translated = tools.formatInterval(interval, maxSections);
    // Removed before the comparison, because a failed QCOMPARE returns at once and the next row
    // must start in Russian again.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(translated, english);
    // Leaving out the limit must give the same text as a limit of 6.
    if (maxSections == 6)
        QCOMPARE(tools.formatInterval(interval), russian);
}

void TestDateTools::formatIntervalLabels_data()
{
    QTest::addColumn<qlonglong>("interval");
    QTest::addColumn<int>("maxSections");
    QTest::addColumn<QVariantList>("arguments"); // separator and the five labels
    QTest::addColumn<QString>("expected");
    // Stands for an argument passed without a value. As the separator it gives the default space;
    // as a label it leaves that unit out.
    const QVariant null;
    const QVariantList all = {null, u"d"_s, u"h"_s, u"m"_s, u"s"_s, u"ms"_s};
    // Only the separator given: the translated default labels.
    QTest::addRow("comma separator") << 3601000LL << 6 << QVariantList{u", "_s} << u"1ч, 1с"_s;
    // 90000 ms is 1 min 30 s. With no label for minutes, their time stays in the next unit that
    // has one, hence 90s rather than 30s.
    QTest::addRow("no minute label: seconds keep the minutes")
            << 90000LL << 6 << QVariantList{null, u"d"_s, u"h"_s, null, u"s"_s, null}
            << u"90s"_s;
    QTest::addRow("milliseconds") << 1500LL << 6 << all << u"1s 500ms"_s;
    // Milliseconds differ from the other units: once they have a label they are shown even when
    // zero.
    QTest::addRow("zero milliseconds shown") << 1000LL << 6 << all << u"1s 0ms"_s;
    // Only the remainder shows: -1500 ms leaves -500 past the whole second, and the negative
    // second gives no section.
    QTest::addRow("negative with milliseconds") << -1500LL << 6 << all << u"-500ms"_s;
    // Milliseconds count as a section too, so a limit of 1 is used up by the seconds.
    QTest::addRow("milliseconds past the limit") << 1500LL << 1 << all << u"1s"_s;
    // 2 d 3 h 4 min 5 s. No smaller unit has a label, so the 5 s are dropped. The labels bring
    // their own leading space, and the separator adds the one between sections.
    QTest::addRow("faults list labels")
            << (2 * 86400000LL + 3 * 3600000 + 4 * 60000 + 5000) << 6
            << QVariantList{null, u" д."_s, u" ч."_s, u" м."_s, null, null}
            << u"2 д. 3 ч. 4 м."_s;
    // An empty label still shows its number, unlike a null one: 1 h 2 min 3 s gives 1, 2 and 3,
    // joined by an empty separator to 123.
    QTest::addRow("empty string label is a label")
            << 3723000LL << 6 << QVariantList{u""_s, u""_s, u""_s, u""_s, u""_s, null}
            << u"123"_s;
}

void TestDateTools::formatIntervalLabels()
{
    QFETCH(qlonglong, interval);
    QFETCH(int, maxSections);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);
    const QVariantList &a = arguments;
    // A list holds either the separator alone or all six arguments. The two calls differ: a label
    // left out takes its translated default, while a null passed explicitly switches the unit off.
    const QString result = a.size() == 1
            ? tools.formatInterval(interval, maxSections, a.at(0))
            : tools.formatInterval(interval, maxSections, a.at(0), a.at(1), a.at(2), a.at(3),
                                   a.at(4), a.at(5));
    QCOMPARE(result, expected);
}

void TestDateTools::weekNumberAndYear_data()
{
    QTest::addColumn<QDateTime>("datetime");
    QTest::addColumn<int>("week");
    QTest::addColumn<int>("year");
    // An ISO week belongs to the year of its Thursday. 1 January 2021 is a Friday, so its week
    // still counts as week 53 of 2020.
    QTest::addRow("2021-01-01 in 2020") << QDateTime(QDate(2021, 1, 1), QTime(12, 0)) << 53
                                        << 2020;
    // A Monday whose Thursday is 2 January 2025, so week 1 of 2025 starts in December 2024.
    QTest::addRow("2024-12-30 in 2025") << QDateTime(QDate(2024, 12, 30), QTime(0, 0)) << 1
                                        << 2025;
    QTest::addRow("2024-06-15") << QDateTime(QDate(2024, 6, 15), QTime(0, 0)) << 24 << 2024;
    // An invalid date gives 0 for both, a value no real week has.
    QTest::addRow("invalid") << QDateTime() << 0 << 0;
}

void TestDateTools::weekNumberAndYear()
{
    QFETCH(QDateTime, datetime);
    QFETCH(int, week);
    QFETCH(int, year);
    const QVariantMap result = tools.weekNumberAndYear(datetime);
    QCOMPARE(result.value(u"weekNumber"_s).toInt(), week);
    QCOMPARE(result.value(u"year"_s).toInt(), year);
    QCOMPARE(tools.weekNumber(datetime), week);
}

void TestDateTools::counts()
{
    // 29 February 2024 is a Thursday, day 4 with Monday as 1, and day 31 + 29 = 60 of the year.
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(10, 0));
    QCOMPARE(tools.daysInMonth(leapDay), 29);
    QCOMPARE(tools.daysInYear(leapDay), 366);
    QCOMPARE(tools.dayOfWeek(leapDay), 4);
    QCOMPARE(tools.dayOfYear(leapDay), 60);
    QCOMPARE(tools.daysInMonth(QDateTime()), 0);
    QCOMPARE(tools.dayOfYear(QDateTime()), 0);
    const QDateTime later(QDate(2024, 3, 2), QTime(9, 0));
    // Counts calendar dates, not full days: 29 February to 2 March is 2, though only 47 hours
    // pass.
    QCOMPARE(tools.daysTo(leapDay, later), 2);
    // Here the times do count: two days less one hour, 169200000 ms.
    QCOMPARE(tools.msecTo(leapDay, later), qlonglong(2 * 86400000LL - 3600000));
}

void TestDateTools::names()
{
    // A default-constructed QLocale is the current default, kept here to be put back at the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Stand-alone, nominative: "май" and not the genitive "мая" of a date.
    QCOMPARE(tools.longMonthName(5).toLower(), u"май"_s);
    // Lower-cased first, so the case does not depend on how the locale data capitalises names.
    QCOMPARE(tools.longDayName(1).toLower(), u"понедельник"_s);
    // The same tools object must now answer in English, so names may not be cached from the first
    // locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QCOMPARE(tools.longMonthName(5), u"May"_s);
    // Days run from 1, Monday, to 7, Sunday; months from 1 to 12. Numbers just outside, checked
    // below, give an empty string.
    QCOMPARE(tools.shortDayName(7), u"Sun"_s);
    QCOMPARE(tools.shortMonthName(12), u"Dec"_s);
    QCOMPARE(tools.longMonthName(13), QString());
    QCOMPARE(tools.longMonthName(0), QString());
    QCOMPARE(tools.longDayName(0), QString());
    QCOMPARE(tools.shortDayName(8), QString());
    QLocale::setDefault(previous);
}

// A core application is enough: no case opens a window, but installing the translator needs an
// application object.
QTEST_GUILESS_MAIN(TestDateTools)
#include "tst_datetools.moc"
