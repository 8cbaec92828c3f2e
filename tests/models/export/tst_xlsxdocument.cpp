// The workbook adapter: what it writes is read back by openpyxl (values, number formats,
// alignment, merged ranges, widths, heights); widths fitted to texts; the sheet's bounds; a
// failed save leaves no file and an old file unchanged.
#include "models/export/xlsxdocument.h"

#include "readonlyfolder.h"
#include "xlsxreadback.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

// Exercises XlsxDocument in memory and through the files it saves. Bounds, merges and fitted
// widths are judged from the document itself, by return values, `read` and `columnWidth`. The
// saving cases write into a QTemporaryDir and are judged from the JSON that XlsxReadBack::read
// returns, or from the folder's listing. Each slot builds its own document, so no state passes
// between slots. Cell addresses are 1-based with the row first, and a `_data` slot feeds the slot
// it is named after, one run per row.
class tst_XlsxDocument : public QObject
{
    Q_OBJECT

private slots:
    void readBack();
    void fitColumnWidths_data();
    void fitColumnWidths();
    void sheetBounds();
    void sheetName_data();
    void sheetName();
    void mergesRefused();
    void failedSaveLeavesNoFile();
    void saveReplacesFile();
    void savesBesideQuaZip();
    void savesFromAWorkerThread();
};

// Writes one cell for each kind of value, saves once, then checks every property from the file
// rather than from the document's memory.
void tst_XlsxDocument::readBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    XlsxDocument document(QStringLiteral("Лист"));
    const XlsxDocument::Format value{QStringLiteral("0.000"), XlsxDocument::Alignment::General};
    const XlsxDocument::Format date{QStringLiteral("YYYY-MM-DD HH:MM"),
                                    XlsxDocument::Alignment::Left};
    const XlsxDocument::Format right{QString(), XlsxDocument::Alignment::Right};
    QVERIFY(document.write(1, 1, QStringLiteral("Заголовок \"с\" кавычками")));
    // Row 1, columns 1 to 10, which the file must name A1:J1.
    QVERIFY(document.mergeCells(1, 1, 1, 10));
    QVERIFY(document.write(2, 1, QDateTime(QDate(2024, 5, 1), QTime(13, 45)), date));
    QVERIFY(document.write(2, 2, 1234.56789, value));
    QVERIFY(document.write(2, 3, 42));
    QVERIFY(document.write(2, 4, QStringLiteral("Нет данных"), right));
    QVERIFY(document.write(2, 5, QString())); // blank
    QVERIFY(document.write(2, 6, true));
    document.setColumnWidth(1, 20);
    document.setRowHeight(2, 28);
    QCOMPARE(document.columnWidth(1), 20.0);
    // Column 2 was given no width, so setting column 1 must not have touched it.
    QCOMPARE(document.columnWidth(2), XlsxDocument::defaultColumnWidth);

    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(document.saveAs(path));
    const QJsonObject book = XlsxReadBack::read(path);
    QVERIFY(!book.isEmpty());
    QCOMPARE(book[u"sheets"].toArray().size(), 1);
    QCOMPARE(book[u"merged"].toArray(), QJsonArray{QStringLiteral("A1:J1")});
    const QJsonObject cells = book[u"cells"].toObject();
    QCOMPARE(cells[u"A1"][u"value"].toString(), QStringLiteral("Заголовок \"с\" кавычками"));
    // JSON has no date type, so the date-time is compared as ISO text.
    QCOMPARE(cells[u"A2"][u"value"].toString(), QStringLiteral("2024-05-01T13:45:00"));
    // Upper-cased before comparing, because the letter case of a date format code carries no
    // meaning.
    QCOMPARE(cells[u"A2"][u"format"].toString().toUpper(), QStringLiteral("YYYY-MM-DD HH:MM"));
    QCOMPARE(cells[u"A2"][u"align"].toString(), QStringLiteral("left"));
    QCOMPARE(cells[u"B2"][u"value"].toDouble(), 1234.56789);
    QCOMPARE(cells[u"B2"][u"format"].toString(), QStringLiteral("0.000"));
    QCOMPARE(cells[u"C2"][u"value"].toInt(), 42);
    // 42 was written without a Format, and the cell must then carry the spreadsheet default.
    QCOMPARE(cells[u"C2"][u"format"].toString(), QStringLiteral("General"));
    QCOMPARE(cells[u"D2"][u"value"].toString(), QStringLiteral("Нет данных"));
    QCOMPARE(cells[u"D2"][u"align"].toString(), QStringLiteral("right"));
    // An empty string makes no cell at all, so E2 is missing from the map instead of present with
    // an empty value.
    QVERIFY(!cells.contains(u"E2"));
    // The type is compared because a boolean stored as the number 1 would lose its kind without
    // looking wrong.
    QCOMPARE(cells[u"F2"][u"type"].toString(), QStringLiteral("bool"));
    QCOMPARE(book[u"widths"][u"A"].toDouble(), 20.0);
    // Widths are keyed by column letter, heights by the row number as text.
    QCOMPARE(book[u"heights"][u"2"].toDouble(), 28.0);
}

// The expected width is the length of the longest displayed line plus one: "abcdef" has 6
// characters and gives 7.
void tst_XlsxDocument::fitColumnWidths_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("numberFormat");
    QTest::addColumn<double>("width");

    QTest::addRow("text") << QVariant(QStringLiteral("abcdef")) << QString() << 7.0;
    // The lines have 2, 10 and 3 characters; the longest counts, not the total, so 10 + 1 = 11.
    QTest::addRow("longest line") << QVariant(QStringLiteral("ab\nabcdefghij\nabc")) << QString()
                                  << 11.0;
    // Measured as displayed: 1.5 shows as "1.500", 5 characters, hence 6. The bare "1.5" would
    // give 4.
    QTest::addRow("number in its format") << QVariant(1.5) << QStringLiteral("0.000") << 6.0;
    QTest::addRow("plain number") << QVariant(12345) << QString() << 6.0;
    // "2024-05-01 00:00" has 16 characters, hence 17; the same value without its time part takes
    // 10 + 1 = 11.
    QTest::addRow("date-time in its format")
        << QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0))) << QStringLiteral("YYYY-MM-DD HH:MM")
        << 17.0;
    QTest::addRow("date") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0)))
                          << QStringLiteral("YYYY-MM-DD") << 11.0;
}

void tst_XlsxDocument::fitColumnWidths()
{
    QFETCH(QVariant, value);
    QFETCH(QString, numberFormat);
    QFETCH(double, width);

    XlsxDocument document(QStringLiteral("Лист"));
    // A shorter neighbour in the same column: the fitted width must come from the widest cell, not
    // from the first one.
    document.write(2, 2, QStringLiteral("a"));
    document.write(3, 2, value, {numberFormat, XlsxDocument::Alignment::General});
    // A merged title spans columns and sizes none of them.
    document.write(1, 1, QStringLiteral("a title far longer than any cell below it"));
    document.mergeCells(1, 1, 1, 3);
    // Wider than every expected result, so the case passes only if fitting also narrows a column
    // and overrides a width set by hand.
    document.setColumnWidth(2, 50);
    document.fitColumnWidths();
    QCOMPARE(document.columnWidth(2), width);
    // Column 1 holds nothing but the merged title, so it has no text to be fitted to and keeps the
    // default.
    QCOMPARE(document.columnWidth(1), XlsxDocument::defaultColumnWidth);
}

// An xlsx sheet has 1048576 rows (2^20) and 16384 columns (2^14). Both corners are accepted, while
// zero and one past either limit are refused.
void tst_XlsxDocument::sheetBounds()
{
    XlsxDocument document(QStringLiteral("Лист"));
    QVERIFY(document.write(1, 1, 1));
    QVERIFY(document.write(1048576, 16384, 2));
    QVERIFY(!document.write(0, 1, 3));
    QVERIFY(!document.write(1, 0, 3));
    QVERIFY(!document.write(1048577, 1, 3));
    QVERIFY(!document.write(1, 16385, 3));
    // The far corner still holds its 2 after the refused writes; a read outside the sheet gives an
    // invalid QVariant.
    QCOMPARE(document.read(1048576, 16384), QVariant(2));
    QVERIFY(!document.read(1, 0).isValid());
}

void tst_XlsxDocument::sheetName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    QTest::addRow("none") << QString() << QStringLiteral("Sheet1");
    QTest::addRow("plain") << QStringLiteral("Наработка устройств")
                           << QStringLiteral("Наработка устройств");
    // Each of the seven forbidden characters becomes one underscore, so the name keeps its length.
    QTest::addRow("characters a sheet may not hold")
            << QStringLiteral("a[b]c:d*e?f/g\\h") << QStringLiteral("a_b_c_d_e_f_g_h");
    // 31 characters is the longest name a sheet may have: it stays whole, and the 32nd is cut off
    // in the next row.
    QTest::addRow("31 characters") << QString(31, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
    QTest::addRow("32 characters") << QString(32, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
    QTest::addRow("apostrophes at the ends") << QStringLiteral("'Отчёт'")
                                             << QStringLiteral("Отчёт");
}

// A name a spreadsheet program would refuse never costs the workbook: it is made fit.
void tst_XlsxDocument::sheetName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    XlsxDocument document(name);
    QVERIFY(document.write(1, 1, 1));
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(document.saveAs(path));
    // Comparing the whole array also proves that the workbook holds exactly one sheet.
    QCOMPARE(XlsxReadBack::read(path)[u"sheets"].toArray(), QJsonArray{shown});
}

void tst_XlsxDocument::mergesRefused()
{
    XlsxDocument document(QStringLiteral("Лист"));
    QVERIFY(document.mergeCells(1, 1, 1, 10));
    QVERIFY(!document.mergeCells(1, 10, 2, 11)); // overlaps at J1
    // This is K1:L2. It also shows that the refused J1:K2 left no trace, since a recorded one
    // would overlap here at K1 and K2.
    QVERIFY(document.mergeCells(1, 11, 2, 12)); // touches, does not overlap
    QVERIFY(!document.mergeCells(3, 3, 3, 3)); // a single cell
    QVERIFY(!document.mergeCells(3, 4, 3, 2)); // reversed
}

// Covers two ways to fail: a folder that does not exist, and an existing book in a folder that
// cannot be written to.
void tst_XlsxDocument::failedSaveLeavesNoFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    XlsxDocument document(QStringLiteral("Лист"));
    document.write(1, 1, QStringLiteral("new"));

    QVERIFY(!document.saveAs(dir.filePath(QStringLiteral("missing/book.xlsx"))));

    const QString folder = dir.filePath(QStringLiteral("readonly"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/book.xlsx");
    {
        // The scope closes the file, so its bytes are on disk before the save is tried.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        // Held only around the save; the checks below run after the guard is gone.
        ReadOnlyFolder readOnly(folder);
        QVERIFY(!document.saveAs(path));
    }
    // Hidden files are listed too, so a leftover temporary file with a dot name would fail the
    // comparison.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void tst_XlsxDocument::saveReplacesFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    XlsxDocument document(QStringLiteral("Лист"));
    document.write(1, 1, QStringLiteral("new"));
    QVERIFY(document.saveAs(path));
    QCOMPARE(XlsxReadBack::read(path)[u"cells"][u"A1"][u"value"].toString(), QStringLiteral("new"));
    // A successful save must also leave nothing beside the book, hidden files included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
}

// The client also holds QuaZip, whose own minizip has the names of the system's: a workbook
// saved after QuaZip wrote an archive in the same process crashed when both were linked.
void tst_XlsxDocument::savesBesideQuaZip()
{
    // Declared outside the block because the archive's bytes must outlive the QuaZip that wrote
    // them; they are read again at the end.
    QBuffer archive;
    {
        QuaZip zip(&archive);
        QVERIFY(zip.open(QuaZip::mdCreate));
        QuaZipFile entry(&zip);
        QVERIFY(entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("entry.txt"))));
        entry.write("entry");
        // The entry is closed before the archive, since closing the archive writes the directory
        // that lists its finished entries.
        entry.close();
        zip.close();
        QCOMPARE(zip.getZipError(), 0);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    XlsxDocument document(QStringLiteral("Лист"));
    document.write(1, 1, QStringLiteral("Привет"));
    document.write(2, 1, 1.5);
    QVERIFY(document.saveAs(path));
    const QJsonObject book = XlsxReadBack::read(path);
    QCOMPARE(book[u"cells"][u"A1"][u"value"].toString(), QStringLiteral("Привет"));
    QCOMPARE(book[u"cells"][u"A2"][u"value"].toDouble(), 1.5);
    // And QuaZip still reads its own archive afterwards.
    archive.seek(0);
    QuaZip zip(&archive);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    // QuaZipFile reads the archive's current entry, so one has to be selected before it is opened.
    QVERIFY(zip.setCurrentFile(QStringLiteral("entry.txt")));
    QuaZipFile entry(&zip);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QCOMPARE(entry.readAll(), QByteArray("entry"));
}

// The exports write their workbooks on worker threads, which the writer's own C library did
// not start: a save there crashed.
void tst_XlsxDocument::savesFromAWorkerThread()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    XlsxDocument document(QStringLiteral("Лист"));
    document.write(1, 1, QStringLiteral("Сумма"));
    document.write(2, 1, 1234.5, {QStringLiteral("0.000"), XlsxAlignment::Right});
    // The result is carried out of the thread and checked here, because a failing QVERIFY inside
    // the lambda would only return from the lambda.
    bool saved = false;
    std::thread worker([&] { saved = document.saveAs(path); });
    // Joining comes before `saved` is read: it makes the worker's write visible and keeps the
    // captured locals alive while the thread uses them.
    worker.join();
    QVERIFY(saved);
    const QJsonObject book = XlsxReadBack::read(path);
    QCOMPARE(book[u"cells"][u"A1"][u"value"].toString(), QStringLiteral("Сумма"));
    QCOMPARE(book[u"cells"][u"A2"][u"value"].toDouble(), 1234.5);
}

QTEST_GUILESS_MAIN(tst_XlsxDocument)
#include "tst_xlsxdocument.moc"
