// The time-keyed statistics table: row keys per date format (both locales for months), rows
// shared by equal keys, the latest value in row order, clear and the format properties, and
// saving: into a Downloads folder that does not exist yet, and refused into a read-only
// folder or with an unknown file format.
#include "models/statistics/csvstatisticstable.h"

#include "manualclock.h"
#include "readonlyfolder.h"
#include "tarviktest.h"
#include "xlsxreadback.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks CsvStatisticsTable from the outside: values go in under a column name and a time, and
// come back through the getters or from a saved file. The date format turns the time into the row
// key, so it decides which writes meet in one row, and it has to be set before the values it
// should apply to. Saved files are compared as raw bytes, as parsed CSV or as workbook cells,
// depending on whether quoting or cell types matter. Tests that need a file use a temporary folder
// or the Downloads folder. The default locale is process-wide state, which is why it is put back
// after every test.
class tst_CsvStatisticsTable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row. Without it the Russian
    // locale set by one timeKey row would still name the months in whatever runs next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void timeKey_data();
    void timeKey();
    void rowsByKey();
    void latestValue();
    void clearAndFormats();
    void saveToDownloadsCreatesFolder();
    void xlsxCellsKeepTheirTypes_data();
    void xlsxCellsKeepTheirTypes();
    void refusedSaves();
};

void tst_CsvStatisticsTable::timeKey_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("key");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QTest::addRow("Day") << int(CsvStatisticsTable::Day) << english
                         << QStringLiteral("07.03.2024");
    QTest::addRow("Hour") << int(CsvStatisticsTable::Hour) << english
                          << QStringLiteral("07.03.24 09:05");
    QTest::addRow("Month, English") << int(CsvStatisticsTable::Month) << english
                                    << QStringLiteral("Mar 2024");
    // The expected month name comes from the locale itself, because Qt's abbreviated names follow
    // its locale data and may differ between Qt versions.
    QTest::addRow("Month, Russian")
        << int(CsvStatisticsTable::Month) << russian
        << russian.standaloneMonthName(3, QLocale::ShortFormat) + QStringLiteral(" 2024");
    QTest::addRow("Full") << int(CsvStatisticsTable::Full) << english
                          << QStringLiteral("07.03.2024 09:05");
    // A format number that the table does not know is no error: the key becomes Qt's own text form
    // of the date, seconds included.
    QTest::addRow("outside the enumeration")
        << 7 << english
        << QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30)).toString(Qt::TextDate);
}

void tst_CsvStatisticsTable::timeKey()
{
    QFETCH(int, format);
    QFETCH(QLocale, locale);
    QFETCH(QString, key);

    // The table is given no locale; the month name depends on the default one, so that must be in
    // place before timeKey() is called.
    QLocale::setDefault(locale);
    CsvStatisticsTable table;
    table.setDateFormat(format);
    QCOMPARE(table.timeKey(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30))), key);
}

void tst_CsvStatisticsTable::rowsByKey()
{
    const QDateTime early(QDate(2024, 3, 7), QTime(10, 15));
    const QDateTime late(QDate(2024, 3, 7), QTime(10, 45));
    CsvStatisticsTable table;
    table.setValue(QStringLiteral("A"), early, QStringLiteral("1"));
    table.setValue(QStringLiteral("A"), late, QStringLiteral("2"));
    // The starting format is Hour, whose key still holds the minutes: 10:15 and 10:45 give
    // "07.03.24 10:15" and "07.03.24 10:45", two rows that keep their own values.
    QCOMPARE(table.getValue(QStringLiteral("A"), early), QStringLiteral("1"));
    QCOMPARE(table.getValue(QStringLiteral("A"), late), QStringLiteral("2"));

    table.clear();
    // clear() puts the date format back to Hour, so Day must be chosen after it and not before.
    table.setDateFormat(CsvStatisticsTable::Day);
    table.setValue(QStringLiteral("A"), early, QStringLiteral("1"));
    table.setValue(QStringLiteral("A"), late, QStringLiteral("2"));
    // Under Day both times give the key "07.03.2024". The second write replaces the first, and
    // asking with the earlier time finds the later value.
    QCOMPARE(table.getValue(QStringLiteral("A"), early), QStringLiteral("2"));
    QCOMPARE(table.getValue(QStringLiteral("B"), early), QString());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    QCOMPARE(table.save(path), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Comparing bytes fixes the layout: the time heading and the key stand without quotes, column
    // names and values with them, and no line break ends the file. Asking for column B above has
    // not added it.
    QCOMPARE(file.readAll(), QByteArray("Время,\"A\"\n07.03.2024,\"2\""));
}

void tst_CsvStatisticsTable::latestValue()
{
    CsvStatisticsTable table;
    table.setValue(QStringLiteral("A"), QDateTime(QDate(2024, 3, 7), QTime(12, 0)),
                   QStringLiteral("first"));
    table.setValue(QStringLiteral("B"), QDateTime(QDate(2024, 3, 7), QTime(13, 0)),
                   QStringLiteral("second"));
    // Written last, though earliest in time.
    table.setValue(QStringLiteral("A"), QDateTime(QDate(2024, 3, 7), QTime(1, 0)),
                   QStringLiteral("third"));
    // The three writes make three rows in the order 12:00, 13:00, 01:00. Column A has values in
    // the first and the last, and the last row wins although its time is the earliest.
    QCOMPARE(table.getLatestValue(QStringLiteral("A")), QStringLiteral("third"));
    // The last row holds nothing for B, so the search has to go back to the 13:00 row instead of
    // returning that row's empty cell.
    QCOMPARE(table.getLatestValue(QStringLiteral("B")), QStringLiteral("second"));
    QCOMPARE(table.getLatestValue(QStringLiteral("C")), QString());
}

void tst_CsvStatisticsTable::clearAndFormats()
{
    CsvStatisticsTable table;
    QCOMPARE(table.dateFormat(), int(CsvStatisticsTable::Hour));
    QCOMPARE(table.fileFormat(), int(CsvStatisticsTable::Csv));
    QSignalSpy dateSpy(&table, &CsvStatisticsTable::dateFormatChanged);
    QSignalSpy fileSpy(&table, &CsvStatisticsTable::fileFormatChanged);
    table.setDateFormat(CsvStatisticsTable::Hour);
    table.setFileFormat(CsvStatisticsTable::Csv);
    // Setting the value a property already has emits nothing.
    QCOMPARE(dateSpy.count(), 0);
    QCOMPARE(fileSpy.count(), 0);
    table.setDateFormat(CsvStatisticsTable::Full);
    table.setFileFormat(CsvStatisticsTable::Xlsx);
    QCOMPARE(dateSpy.count(), 1);
    QCOMPARE(fileSpy.count(), 1);

    table.setValue(QStringLiteral("A"), QDateTime(QDate(2024, 3, 7), QTime(1, 0)),
                   QStringLiteral("x"));
    table.clear();
    QCOMPARE(table.dateFormat(), int(CsvStatisticsTable::Hour));
    // The count stays at 1 although the format went from Full back to Hour: clear() resets it
    // without emitting the signal.
    QCOMPARE(dateSpy.count(), 1);
    QCOMPARE(table.fileFormat(), int(CsvStatisticsTable::Xlsx));
    QCOMPARE(table.getLatestValue(QStringLiteral("A")), QString());
    // clear() kept Xlsx, so the format must go back to Csv for the bytes below to be text.
    table.setFileFormat(CsvStatisticsTable::Csv);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    QCOMPARE(table.save(path), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An empty table still saves: the file is the time heading alone, with no line break after it.
    QCOMPARE(file.readAll(), QByteArray("Время"));
}

void tst_CsvStatisticsTable::saveToDownloadsCreatesFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(!downloads.isEmpty());
    // Removes everything under the location Qt reports for this process, so that the save has to
    // create the folder itself.
    QDir(downloads).removeRecursively();
    QVERIFY(!QFileInfo::exists(downloads));

    // The clock is fixed because its time goes into the file name. It differs from the time of the
    // row, June against March, so a name built from the row's time would fail.
    ManualClock clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    CsvStatisticsTable table(clock);
    table.setValue(QStringLiteral("A"), QDateTime(QDate(2024, 3, 7), QTime(1, 0)),
                   QStringLiteral("x"));
    const QString path = table.saveToDownloads(QStringLiteral("Лампа 1/2"));
    // The slash in the title becomes an underscore, as it would otherwise name a subfolder, while
    // the space and the Cyrillic letters stay. Then come the clock's time, 2024-06-01 12:00:00 as
    // 20240601120000, and the extension of the file format.
    QCOMPARE(path, downloads + QStringLiteral("/Лампа 1_2_20240601120000.csv"));
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(XlsxReadBack::readCsv(path),
             (QJsonArray{QJsonArray{QStringLiteral("Время"), QStringLiteral("A")},
                         QJsonArray{QStringLiteral("07.03.24 01:00"), QStringLiteral("x")}}));
}

void tst_CsvStatisticsTable::xlsxCellsKeepTheirTypes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("time"); // the workbook's time, empty for a text key
    QTest::addColumn<QString>("code");

    const QDateTime time(QDate(2024, 3, 7), QTime(1, 5, 30));
    // The workbook's time is only as fine as the key: 01:05:30 is stored as 01:05:00 here, and as
    // midnight under Day.
    QTest::addRow("Full") << int(CsvStatisticsTable::Full) << u"07.03.2024 01:05"_s
                          << u"2024-03-07T01:05:00"_s << u"DD.MM.YYYY HH:MM"_s;
    QTest::addRow("Hour") << int(CsvStatisticsTable::Hour) << u"07.03.24 01:05"_s
                          << u"2024-03-07T01:05:00"_s << u"DD.MM.YY HH:MM"_s;
    QTest::addRow("Day") << int(CsvStatisticsTable::Day) << u"07.03.2024"_s
                         << u"2024-03-07T00:00:00"_s << u"DD.MM.YYYY"_s;
    // A month key names no single moment, so it is stored as text and the time and format columns
    // stay empty.
    QTest::addRow("Month") << int(CsvStatisticsTable::Month)
                           << QLocale().standaloneMonthName(3, QLocale::ShortFormat) + u" 2024"_s
                           << QString() << QString();
}

// The time of a row is a date-time in the workbook, shown as its key; a number is a number in
// its column's format, a text a text. The CSV holds the same as texts.
void tst_CsvStatisticsTable::xlsxCellsKeepTheirTypes()
{
    QFETCH(int, format);
    QFETCH(QString, key);
    QFETCH(QString, time);
    QFETCH(QString, code);

    CsvStatisticsTable table;
    table.setFileFormat(CsvStatisticsTable::Xlsx);
    table.setDateFormat(format);
    table.setColumnNumberFormat(u"A"_s, u"0.000"_s);
    const QDateTime at(QDate(2024, 3, 7), QTime(1, 5, 30));
    // The same figure goes in once as a number and once as text, which shows that the cell type
    // follows the type of the value and not what the text looks like.
    table.setValue(u"A"_s, at, 12.5);
    table.setValue(u"B"_s, at, u"12.5"_s);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"t.xlsx"_s);
    QCOMPARE(table.save(path), path);
    const QJsonObject cells = XlsxReadBack::read(path)[u"cells"].toObject();
    QCOMPARE(cells[u"A1"][u"value"].toString(), u"Время"_s);
    if (time.isEmpty()) {
        QCOMPARE(cells[u"A2"][u"kind"].toString(), u"s"_s);
        QCOMPARE(cells[u"A2"][u"value"].toString(), key);
    } else {
        QCOMPARE(cells[u"A2"][u"type"].toString(), u"datetime"_s);
        QCOMPARE(cells[u"A2"][u"value"].toString(), time);
        QCOMPARE(cells[u"A2"][u"format"].toString(), code);
    }
    // The time takes the sheet's first column, so the table's column A is found in B2 and its
    // column B in C2.
    QCOMPARE(cells[u"B2"][u"kind"].toString(), u"n"_s);
    QCOMPARE(cells[u"B2"][u"value"].toDouble(), 12.5);
    QCOMPARE(cells[u"B2"][u"format"].toString(), u"0.000"_s);
    QCOMPARE(cells[u"C2"][u"kind"].toString(), u"s"_s);
    QCOMPARE(cells[u"C2"][u"value"].toString(), u"12.5"_s);

    // The same table is saved again, so the workbook save must have left its contents and number
    // formats as they were.
    table.setFileFormat(CsvStatisticsTable::Csv);
    const QString csvPath = dir.filePath(u"t.csv"_s);
    QCOMPARE(table.save(csvPath), csvPath);
    // The number format shapes the CSV too: 12.5 under "0.000" is written as 12.500, while the
    // text "12.5" is left alone.
    QCOMPARE(XlsxReadBack::readCsv(csvPath),
             (QJsonArray{QJsonArray{u"Время"_s, u"A"_s, u"B"_s},
                         QJsonArray{key, u"12.500"_s, u"12.5"_s}}));
}

void tst_CsvStatisticsTable::refusedSaves()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CsvStatisticsTable table;
    table.setValue(QStringLiteral("A"), QDateTime(QDate(2024, 3, 7), QTime(1, 0)),
                   QStringLiteral("x"));
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    {
        // The inner block ends this object's life before the folder is listed and before
        // QTemporaryDir has to delete it.
        ReadOnlyFolder readOnly(dir.path());
        QCOMPARE(table.save(path), QString());
    }
    // Hidden files are listed as well, so a temporary file left by the failed save would be
    // noticed even under a name with a leading dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // An earlier test leaves its file in Downloads, which would spoil the listing at the end.
    QDir(downloads).removeRecursively();
    // The setter accepts a number outside the enumeration; the refusal comes from the two save
    // calls, as an empty path.
    table.setFileFormat(5);
    QCOMPARE(table.save(path), QString());
    QCOMPARE(table.saveToDownloads(QStringLiteral("t")), QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // entryList() is also empty for a folder that does not exist, so this holds whether or not the
    // refused save created Downloads.
    QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TARVIK_TEST_MAIN(tst_CsvStatisticsTable)
#include "tst_csvstatisticstable.moc"
