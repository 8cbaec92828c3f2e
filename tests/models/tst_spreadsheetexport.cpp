// The named-row table and its writers: CSV bytes (RFC 4180 quoting, no BOM) against expected
// text and through python3's csv reader; the workbook read back by openpyxl; file names; the
// save locations; failed saves that leave nothing behind.
#include "models/statistics/spreadsheetexport.h"

#include "manualclock.h"
#include "readonlyfolder.h"
#include "tarviktest.h"
#include "xlsxreadback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives a marker text when the file can't be opened, so an absent file can't pass for an empty
// one. That matters for the table whose expected CSV is zero bytes long.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Qt Test runs each private slot as a test and feeds a slot from the one named after it with
// "_data", once per row. The tests build their own table and save into a temporary folder of their
// own or into the downloads location, so table contents don't carry over from one row to the next.
class tst_SpreadsheetExport : public QObject
{
    Q_OBJECT

private slots:
    void csvText_data();
    void csvText();
    void csvRoundTrip();
    void cells();
    void lastFilledRow();
    void fileName_data();
    void fileName();
    void saveToLocationCreatesFolder();
    void xlsxReadBack();
    void formulaLikeTexts_data();
    void formulaLikeTexts();
    void typedCells();
    void headerRowHeight_data();
    void headerRowHeight();
    void refusedSaves_data();
    void refusedSaves();
};

using Fill = std::function<void(SpreadsheetExport &)>;
// Lets addColumn and QFETCH carry a function as test data. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace. The alias also gives QFETCH a type name without
// punctuation.
Q_DECLARE_METATYPE(Fill)

void tst_SpreadsheetExport::csvText_data()
{
    // Each row brings the steps that build its table, because the order of the calls, and not just
    // the final contents, decides the order of rows and columns.
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QByteArray>("expected");

    // An empty header is written as nothing at all: no quotes and no line break, hence zero bytes.
    QTest::addRow("empty table, empty header") << Fill([](SpreadsheetExport &) {}) << QByteArray();
    // The first field of a line stays bare when nothing in it needs quoting, and the last line
    // ends without a line break.
    QTest::addRow("header only") << Fill([](SpreadsheetExport &t) {
        t.setFirstColumnHeader(QStringLiteral("Время"));
    }) << QByteArray("Время");
    // Columns stand in the order of their first use. "B" first appears with r3, so r1 and r2 get
    // an empty quoted field for it. Fields after the first are quoted even when they hold numbers,
    // as in "2.5".
    QTest::addRow("rows, a late column, a footer")
        << Fill([](SpreadsheetExport &t) {
               t.setFirstColumnHeader(QStringLiteral("Время"));
               t.setValue(QStringLiteral("r1"), QStringLiteral("A"), 1);
               t.setValue(QStringLiteral("r2"), QStringLiteral("A"), 2.5);
               t.setValue(QStringLiteral("r3"), QStringLiteral("B"), QStringLiteral("x"));
               t.setValue(QStringLiteral("r1"), QStringLiteral("A"), 10); // replaces, keeps place
               t.setFooter(QStringLiteral("Итого"), QStringLiteral("A"), 12.5);
               // No row has a column "unused", so this value appears nowhere and adds no column.
               // The footer line still has just the fields for A and B.
               t.setFooter(QStringLiteral("Итого"), QStringLiteral("unused"), 99);
           })
        << QByteArray("Время,\"A\",\"B\"\n"
                      "r1,\"10\",\"\"\n"
                      "r2,\"2.5\",\"\"\n"
                      "r3,\"\",\"x\"\n"
                      "Итого,\"12.5\",\"\"");
    // Here the first fields need quotes too: one for its comma, one for its inner quotes and one
    // for its line break. Inner quotes are doubled, so c"1 becomes "c""1".
    QTest::addRow("quotes, commas and line breaks")
        << Fill([](SpreadsheetExport &t) {
               t.setFirstColumnHeader(QStringLiteral("a,b"));
               t.setValue(QStringLiteral("say \"hi\""), QStringLiteral("c\"1"),
                          QStringLiteral("x, \"y\"\nz"));
               t.setValue(QStringLiteral("line\nbreak"), QStringLiteral("c\"1"),
                          QStringLiteral("plain"));
           })
        << QByteArray("\"a,b\",\"c\"\"1\"\n"
                      "\"say \"\"hi\"\"\",\"x, \"\"y\"\"\nz\"\n"
                      "\"line\nbreak\",\"plain\"");
    // A spreadsheet program breaks a line at a carriage return alone too.
    QTest::addRow("carriage returns") << Fill([](SpreadsheetExport &t) {
        // Both carriage returns are in first-column texts, the place where quoting depends on the
        // content. In the other columns the quotes would be there anyway and prove nothing.
        t.setFirstColumnHeader(QStringLiteral("a\rb"));
        t.setValue(QStringLiteral("r\r1"), QStringLiteral("c"), 1);
    }) << QByteArray("\"a\rb\",\"c\"\n\"r\r1\",\"1\"");
}

void tst_SpreadsheetExport::csvText()
{
    QFETCH(Fill, fill);
    QFETCH(QByteArray, expected);

    SpreadsheetExport table;
    fill(table);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    // A successful save returns the path it wrote to. A refused one returns an empty string, which
    // refusedSaves() checks.
    QCOMPARE(table.save(SpreadsheetExport::Csv, path), path);
    QCOMPARE(fileBytes(path), expected);
    // The file must hold exactly what toCsv() gives, so the two ways to the CSV text can't drift
    // apart.
    QCOMPARE(table.toCsv(), expected);
    // Saving leaves the table as it was: a second save writes the same bytes.
    QCOMPARE(table.save(SpreadsheetExport::Csv, path), path);
    QCOMPARE(fileBytes(path), expected);
}

// Where csvText() compares bytes, this test asks whether an independent reader gets the original
// texts back, with quotes, commas and line breaks intact.
void tst_SpreadsheetExport::csvRoundTrip()
{
    const QString tricky = QStringLiteral("He said \"stop, now\"");
    SpreadsheetExport table;
    table.setFirstColumnHeader(QStringLiteral("Время"));
    table.setValue(QStringLiteral("01.05.24 10:00"), QStringLiteral("Счётчик, \"A\""), tricky);
    table.setValue(QStringLiteral("row, \"2\""), QStringLiteral("Счётчик, \"A\""),
                   QStringLiteral("two\nlines"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    QCOMPARE(table.save(SpreadsheetExport::Csv, path), path);
    // These three bytes are the UTF-8 byte order mark. The raw bytes are checked because a reader
    // may drop the mark without a trace.
    QVERIFY(!fileBytes(path).startsWith("\xEF\xBB\xBF"));

    const QJsonArray rows = XlsxReadBack::readCsv(path);
    // The doubled quotes are single again and the line break stays within its field, so the three
    // records come back as three rows of two fields.
    const QJsonArray expected{
        QJsonArray{QStringLiteral("Время"), QStringLiteral("Счётчик, \"A\"")},
        QJsonArray{QStringLiteral("01.05.24 10:00"), tricky},
        QJsonArray{QStringLiteral("row, \"2\""), QStringLiteral("two\nlines")},
    };
    QCOMPARE(rows, expected);
}

void tst_SpreadsheetExport::cells()
{
    SpreadsheetExport table;
    table.setValue(QStringLiteral("r"), QStringLiteral("c"), 1);
    table.setValue(QStringLiteral("r"), QStringLiteral("c"), 2);
    // The second setValue() on the same row and column replaces the first, so 2 is found and not
    // 1.
    QCOMPARE(table.getValue(QStringLiteral("r"), QStringLiteral("c")), QVariant(2));
    const QVariant missingRow = table.getValue(QStringLiteral("x"), QStringLiteral("c"));
    const QVariant missingCell = table.getValue(QStringLiteral("r"), QStringLiteral("x"));
    // A missing row and a missing column give the same answer: a variant that holds an empty
    // string. The type is compared as well, because an invalid QVariant also turns into an empty
    // string and toString() alone would not tell them apart.
    for (const QVariant &missing : {missingRow, missingCell}) {
        QCOMPARE(missing.metaType(), QMetaType::fromType<QString>());
        QCOMPARE(missing.toString(), QString());
    }
    // Footers are not searched.
    table.setFooter(QStringLiteral("f"), QStringLiteral("c"), 5);
    QCOMPARE(table.getValue(QStringLiteral("f"), QStringLiteral("c")).toString(), QString());
    table.setFirstColumnHeader(QStringLiteral("h"));
    table.clear();
    QCOMPARE(table.getFirstColumnHeader(), QStringLiteral("h"));
    // clear() keeps the first column's header but drops rows, columns and footers. A column "c" or
    // a footer "f" left behind would show up in this text.
    QCOMPARE(table.toCsv(), QByteArray("h"));
}

void tst_SpreadsheetExport::lastFilledRow()
{
    SpreadsheetExport table;
    table.setValue(QStringLiteral("r1"), QStringLiteral("A"), 1);
    table.setValue(QStringLiteral("r2"), QStringLiteral("B"), 2);
    table.setValue(QStringLiteral("r3"), QStringLiteral("A"), 3);
    // This footer has a value in "B", yet the answer for "B" below stays r2: footers don't count
    // as rows.
    table.setFooter(QStringLiteral("f"), QStringLiteral("B"), 4);
    QCOMPARE(table.getLastFilledRow(QStringLiteral("A")), QStringLiteral("r3"));
    // r3 comes later but has no value in "B", so the search passes over it.
    QCOMPARE(table.getLastFilledRow(QStringLiteral("B")), QStringLiteral("r2"));
    // A null string means that no row has a value in the column. isNull() is needed here because
    // comparing with QString() would accept an empty, non-null name as well.
    QVERIFY(table.getLastFilledRow(QStringLiteral("C")).isNull());
}

void tst_SpreadsheetExport::fileName_data()
{
    // The format travels as an int so that a row can also carry a number that names no format.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");

    // Letters outside ASCII, spaces, dots, hyphens and underscores stay as they are.
    QTest::addRow("csv") << int(SpreadsheetExport::Csv) << QStringLiteral("Счётчик 1.2-b_c")
                         << QStringLiteral("Счётчик 1.2-b_c_20240601120000.csv");
    QTest::addRow("xlsx, colon and slash") << int(SpreadsheetExport::Xlsx)
                                           << QStringLiteral("a:b/c\\d*?")
                                           << QStringLiteral("a_b_c_d___20240601120000.xlsx");
    // A number that names no format still gives a file name, just without an extension.
    QTest::addRow("unknown format") << 5 << QStringLiteral("x")
                                    << QStringLiteral("x_20240601120000");
}

void tst_SpreadsheetExport::fileName()
{
    QFETCH(int, format);
    QFETCH(QString, base);
    QFETCH(QString, expected);

    // The table takes its time from the clock it is given, so the stamp is predictable: 1 June
    // 2024, 12:00:00 gives 20240601120000.
    ManualClock clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    SpreadsheetExport table(clock);
    QCOMPARE(table.makeFileName(SpreadsheetExport::FileFormat(format), base), expected);
}

void tst_SpreadsheetExport::saveToLocationCreatesFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(!downloads.isEmpty());
    QDir(downloads).removeRecursively();
    // The folder must be absent at this point, or the save below would not show that it creates
    // it.
    QVERIFY(!QFileInfo::exists(downloads));

    // Single-digit minutes and seconds show that the stamp pads with zeros: 23:05:09 gives 230509.
    ManualClock clock(QDateTime(QDate(2024, 6, 1), QTime(23, 5, 9)));
    SpreadsheetExport table(clock);
    table.setValue(QStringLiteral("r"), QStringLiteral("c"), 1);
    const QString path = table.saveToLocation(SpreadsheetExport::Csv,
                                              QStandardPaths::DownloadLocation,
                                              QStringLiteral("Отчёт: май"));
    // The colon in the base name becomes an underscore while the space after it stays.
    QCOMPARE(path, downloads + QStringLiteral("/Отчёт_ май_20240601230509.csv"));
    // The first column has no header here, so the first line starts straight with the comma.
    QCOMPARE(fileBytes(path), QByteArray(",\"c\"\nr,\"1\""));
}

void tst_SpreadsheetExport::xlsxReadBack()
{
    SpreadsheetExport table;
    table.setFirstColumnHeader(QStringLiteral("Время"));
    table.setValue(QStringLiteral("01.05.2024"), QStringLiteral("Счётчик A"), 1.25);
    table.setValue(QStringLiteral("02.05.2024"), QStringLiteral("Счётчик A"), QStringLiteral("x"));
    // This column first appears in the second row, which leaves the first row without a value for
    // it. Its name has two lines, which matters for the width below.
    table.setValue(QStringLiteral("02.05.2024"), QStringLiteral("B\nдве строки"), 7);
    table.setFooter(QStringLiteral("Итого"), QStringLiteral("Счётчик A"), 99.5);
    table.setFooter(QStringLiteral("Итого"), QStringLiteral("unused"), 1);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    QCOMPARE(table.save(SpreadsheetExport::Xlsx, path), path);
    const QJsonObject book = XlsxReadBack::read(path);
    const QJsonObject cells = book[u"cells"].toObject();
    QCOMPARE(cells[u"A1"][u"value"].toString(), QStringLiteral("Время"));
    QCOMPARE(cells[u"B1"][u"value"].toString(), QStringLiteral("Счётчик A"));
    QCOMPARE(cells[u"C1"][u"value"].toString(), QStringLiteral("B\nдве строки"));
    QCOMPARE(cells[u"A2"][u"value"].toString(), QStringLiteral("01.05.2024"));
    QCOMPARE(cells[u"B2"][u"type"].toString(), QStringLiteral("float")); // numbers stay numbers
    QCOMPARE(cells[u"B2"][u"value"].toDouble(), 1.25);
    // A place without a value gets no cell at all, where the CSV would have an empty quoted field.
    QVERIFY(!cells.contains(u"C2"));
    QCOMPARE(cells[u"B3"][u"value"].toString(), QStringLiteral("x"));
    QCOMPARE(cells[u"C3"][u"value"].toInt(), 7);
    QCOMPARE(cells[u"A4"][u"value"].toString(), QStringLiteral("Итого"));
    QCOMPARE(cells[u"B4"][u"value"].toDouble(), 99.5);
    QVERIFY(!cells.contains(u"D4")); // a footer's column that no row uses
    // Three header cells, A2 and B2, A3 to C3, and A4 and B4 make ten. The count catches any stray
    // cell that the checks above don't name, such as one at C4.
    QCOMPARE(cells.size(), 10);
    // The fit sizes each column by its longest text.
    QCOMPARE(book[u"widths"][u"A"].toDouble(), 11.0);
    // "Счётчик A" has 9 characters and the width is one more. In column A the 10 characters of a
    // date give 11 in the same way.
    QCOMPARE(book[u"widths"][u"B"].toDouble(), 10.0);
    // A text with line breaks counts by its longest line: "две строки" has 10 characters and gives
    // 11. Counted whole, the header would have 12 characters and give a wider column.
    QCOMPARE(book[u"widths"][u"C"].toDouble(), 11.0);
}

void tst_SpreadsheetExport::formulaLikeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csv"); // the cell as a spreadsheet program reads the CSV

    QTest::addRow("equals") << u"=1+1"_s << u"'=1+1"_s;
    // This text also has quotes and a comma, so the apostrophe has to work together with the CSV
    // quoting.
    QTest::addRow("a link") << u"=HYPERLINK(\"http://x\",\"y\")"_s
                            << u"'=HYPERLINK(\"http://x\",\"y\")"_s;
    QTest::addRow("plus") << u"+1+2"_s << u"'+1+2"_s;
    QTest::addRow("minus") << u"-2+3"_s << u"'-2+3"_s;
    QTest::addRow("minus and a command") << u"-cmd|' /C calc'!A0"_s << u"'-cmd|' /C calc'!A0"_s;
    QTest::addRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    // White space in front doesn't hide the sign: the apostrophe goes before the tab, and the tab
    // stays.
    QTest::addRow("tab before equals") << u"\t=1+1"_s << u"'\t=1+1"_s;
    // Numbers with a sign are no formulas: they stay numbers for the spreadsheet.
    QTest::addRow("negative number") << u"-5"_s << u"-5"_s;
    // The trailing zeros must survive, which shows that the text is passed on as given and not
    // converted to a number and back.
    QTest::addRow("negative decimal") << u"-2.500"_s << u"-2.500"_s;
    QTest::addRow("signed exponent") << u"+1e-3"_s << u"+1e-3"_s;
    // The sign matters at the start of the text, not inside it.
    QTest::addRow("equals inside") << u"a=b"_s << u"a=b"_s;
    // A sign alone is not a number, so it gets the apostrophe that "-5" does without.
    QTest::addRow("a lone minus") << u"-"_s << u"'-"_s;
}

// A name or value that a spreadsheet program would run as a formula is written as text: in
// CSV behind an apostrophe (the text marker those programs know), in a workbook as a text
// cell with the text unchanged. Row names, column headers, cells and footers alike.
void tst_SpreadsheetExport::formulaLikeTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, csv);

    SpreadsheetExport table;
    table.setFirstColumnHeader(text);
    // The same text is row name, column name and value at once, so one table covers each place a
    // text can reach.
    table.setValue(text, text, text);
    table.setFooter(text, text, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csvPath = dir.filePath(u"t.csv"_s);
    QCOMPARE(table.save(SpreadsheetExport::Csv, csvPath), csvPath);
    const QJsonArray rows = XlsxReadBack::readCsv(csvPath);
    // Each line has two fields: header and column name, row name and cell, footer name and footer
    // value. All of them must read the same.
    const QJsonArray line{csv, csv};
    // The parentheses keep the commas within the braces from splitting the macro's arguments.
    QCOMPARE(rows, (QJsonArray{line, line, line}));

    const QString xlsxPath = dir.filePath(u"t.xlsx"_s);
    QCOMPARE(table.save(SpreadsheetExport::Xlsx, xlsxPath), xlsxPath);
    const QJsonObject cells = XlsxReadBack::read(xlsxPath)[u"cells"].toObject();
    // Three rows of two cells. The count also keeps the loop below from passing on an empty
    // result.
    QCOMPARE(cells.size(), 6);
    for (const QString &cell : cells.keys()) {
        // The kind is checked besides the value, since equal text alone would not tell a text cell
        // from a formula. It holds for "-5" too: a value given as text stays a text cell even if
        // it looks like a number.
        QCOMPARE(cells[cell][u"kind"].toString(), u"s"_s);
        QCOMPARE(cells[cell][u"value"].toString(), text);
    }
}

// Numbers stay numbers in both files, shown in their column's number format; a row's key
// value stands in the workbook's first column in the key format, while the CSV keeps the
// row's name.
void tst_SpreadsheetExport::typedCells()
{
    SpreadsheetExport table;
    table.setFirstColumnHeader(u"Время"_s);
    table.setRowKeyFormat(u"DD.MM.YYYY HH:MM"_s);
    // The format belongs to the column "A" by name. "B" gets none, so both cases can be compared
    // in one table.
    table.setColumnNumberFormat(u"A"_s, u"0.000"_s);
    table.setValue(u"07.03.2024 10:00"_s, u"A"_s, 2.5);
    table.setValue(u"07.03.2024 10:00"_s, u"B"_s, -3);
    table.setValue(u"07.03.2024 10:01"_s, u"A"_s, u"текст"_s);
    // The key value is tied to its row by the row's name. The 10:01 row is left without one on
    // purpose, for the checks on A3.
    table.setRowKeyValue(u"07.03.2024 10:00"_s, QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csvPath = dir.filePath(u"t.csv"_s);
    QCOMPARE(table.save(SpreadsheetExport::Csv, csvPath), csvPath);
    // The format 0.000 turns 2.5 into "2.500", while -3 in the column without a format stays "-3"
    // and, being a number, gets no apostrophe. The text under the same format is unchanged.
    QCOMPARE(fileBytes(csvPath), QByteArray("Время,\"A\",\"B\"\n"
                                            "07.03.2024 10:00,\"2.500\",\"-3\"\n"
                                            "07.03.2024 10:01,\"текст\",\"\""));

    const QString xlsxPath = dir.filePath(u"t.xlsx"_s);
    QCOMPARE(table.save(SpreadsheetExport::Xlsx, xlsxPath), xlsxPath);
    const QJsonObject cells = XlsxReadBack::read(xlsxPath)[u"cells"].toObject();
    // The first column now holds a real date and time in place of the row's name, which a
    // spreadsheet can sort and calculate with.
    QCOMPARE(cells[u"A2"][u"type"].toString(), u"datetime"_s);
    QCOMPARE(cells[u"A2"][u"value"].toString(), u"2024-03-07T10:00:00"_s);
    QCOMPARE(cells[u"A2"][u"format"].toString(), u"DD.MM.YYYY HH:MM"_s);
    QCOMPARE(cells[u"B2"][u"kind"].toString(), u"n"_s);
    // The cell keeps the number 2.5 itself; the three decimals exist just in its format, unlike in
    // the CSV, where they are part of the text.
    QCOMPARE(cells[u"B2"][u"value"].toDouble(), 2.5);
    QCOMPARE(cells[u"B2"][u"format"].toString(), u"0.000"_s);
    QCOMPARE(cells[u"C2"][u"kind"].toString(), u"n"_s);
    QCOMPARE(cells[u"C2"][u"value"].toInt(), -3);
    // A row without a key value keeps its name; a text under a number format stays text.
    QCOMPARE(cells[u"A3"][u"kind"].toString(), u"s"_s);
    QCOMPARE(cells[u"A3"][u"value"].toString(), u"07.03.2024 10:01"_s);
    QCOMPARE(cells[u"B3"][u"kind"].toString(), u"s"_s);
    QCOMPARE(cells[u"B3"][u"value"].toString(), u"текст"_s);
}

void tst_SpreadsheetExport::headerRowHeight_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<double>("height");

    // The row is 14 high for each line of text, and never less than one line here.
    QTest::addRow("no columns") << QStringList() << 14.0;
    // The last column decides, not the tallest: "d\ne" has two lines, so 2 × 14 = 28, although the
    // column before it has three.
    QTest::addRow("last has two lines after one of three")
        << QStringList{QStringLiteral("a\nb\nc"), QStringLiteral("d\ne")} << 28.0;
    QTest::addRow("last has one line after one of three")
        << QStringList{QStringLiteral("a\nb\nc"), QStringLiteral("d")} << 14.0;
}

void tst_SpreadsheetExport::headerRowHeight()
{
    QFETCH(QStringList, columns);
    QFETCH(double, height);

    SpreadsheetExport table;
    table.setFirstColumnHeader(QStringLiteral("h"));
    // Setting a value creates the column, so the columns stand in the order of the list and its
    // last entry becomes the last column. With an empty list the table has no rows either, just
    // the header.
    for (const QString &column : columns)
        table.setValue(QStringLiteral("r"), column, 1);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    QCOMPARE(table.save(SpreadsheetExport::Xlsx, path), path);
    QCOMPARE(XlsxReadBack::read(path)[u"heights"][u"1"].toDouble(), height);
}

void tst_SpreadsheetExport::refusedSaves_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("readOnly");

    QTest::addRow("csv into a read-only folder") << int(SpreadsheetExport::Csv) << true;
    QTest::addRow("xlsx into a read-only folder") << int(SpreadsheetExport::Xlsx) << true;
    // 5 and -1 lie on either side of the known formats, so a check against one bound alone would
    // let one of them through.
    QTest::addRow("unknown format") << 5 << false;
    QTest::addRow("negative format") << -1 << false;
}

void tst_SpreadsheetExport::refusedSaves()
{
    QFETCH(int, format);
    QFETCH(bool, readOnly);

    SpreadsheetExport table;
    table.setValue(QStringLiteral("r"), QStringLiteral("c"), 1);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.out"));
    {
        // The guard exists just for the read-only rows. The inner block ends its life before the
        // folder is listed and before the temporary folder is removed.
        std::optional<ReadOnlyFolder> guard;
        if (readOnly)
            guard.emplace(dir.path());
        QCOMPARE(table.save(SpreadsheetExport::FileFormat(format), path), QString());
    }
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would be
    // found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // An unknown format must be refused on the second way to save as well, where the table makes
    // up the file name itself.
    if (!readOnly) {
        const QString downloads =
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QDir(downloads).removeRecursively();
        QCOMPARE(table.saveToLocation(SpreadsheetExport::FileFormat(format),
                                      QStandardPaths::DownloadLocation, QStringLiteral("t")),
                 QString());
        // A folder that doesn't exist also gives an empty list, so the check holds whether or not
        // the refused save created the folder.
        QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TARVIK_TEST_MAIN(tst_SpreadsheetExport)
#include "tst_spreadsheetexport.moc"
