/*
 * Collects cells in memory and, on request, lays them out as CSV text or as a workbook. setValue
 * fills the column list and the data rows, setFooter the footer rows; both writers walk the column
 * list and look each cell up by column name, so gaps become empty cells and the columns stay
 * aligned. saveToLocation prepares a folder and a stamped name, then hands over to save, which
 * picks the writer. Row key values and column formats are stored apart from the cells and looked
 * up while writing, so they may be set before or after the cells they concern.
 */
#include "spreadsheetexport.h"

#include "models/export/xlsxdocument.h"
#include "storage/atomicfile.h"
#include "storage/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Makes the class creatable from QML; it runs once the core application object is constructed,
// through the startup macro below.
void registerSpreadsheetExport()
{
    qmlRegisterType<SpreadsheetExport>("SpreadsheetExport", 1, 0, "SpreadsheetExport");
}

// A first-column text goes unquoted unless a spreadsheet program would split or misread it.
bool needsCsvQuotes(const QString &text)
{
    return text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(','))
           || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString quotedCsvCell(QString text)
{
    // Quotes inside the cell are doubled before the outer pair is added, so a "b" c becomes "a
    // ""b"" c". In the reverse order the enclosing quotes would be doubled too.
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString firstCsvCell(const QString &text)
{
    // The formula guard comes first so that its apostrophe ends up inside the quotes: =A1,B1 turns
    // into "'=A1,B1".
    const QString safe = SpreadsheetExport::csvSafeText(text);
    return needsCsvQuotes(safe) ? quotedCsvCell(safe) : safe;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerSpreadsheetExport)

SpreadsheetExport::SpreadsheetExport(QObject *parent)
    : SpreadsheetExport(Clock::system(), parent)
{ }

// The clock is kept by reference, so it must outlive this object.
SpreadsheetExport::SpreadsheetExport(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

// A linear search by exact name. The pointer goes into the vector's storage, so appending a row or
// clearing the table may invalidate it.
SpreadsheetExport::Row *SpreadsheetExport::findRow(std::vector<Row> &rows, const QString &name)
{
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&name](const Row &row) { return row.first == name; });
    return found == rows.end() ? nullptr : &*found;
}

const SpreadsheetExport::Row *SpreadsheetExport::findRow(const std::vector<Row> &rows,
                                                         const QString &name)
{
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&name](const Row &row) { return row.first == name; });
    return found == rows.end() ? nullptr : &*found;
}

void SpreadsheetExport::setValue(const QString &row, const QString &column, const QVariant &value)
{
    // A column takes its place at its first use, whichever row brings it in; this order is the
    // column order of both file formats.
    if (!m_columns.contains(column))
        m_columns.append(column);
    Row *found = findRow(m_rows, row);
    if (!found) {
        m_rows.emplace_back(row, QVariantHash());
        // Taken after the append, which may have moved the rows to new storage.
        found = &m_rows.back();
    }
    // Writing the same cell again replaces its value, while row and column keep their places.
    found->second.insert(column, value);
}

QVariant SpreadsheetExport::getValue(const QString &row, const QString &column) const
{
    const Row *found = findRow(m_rows, row);
    if (!found)
        return QVariant(QString());
    const auto cell = found->second.constFind(column);
    return cell == found->second.cend() ? QVariant(QString()) : *cell;
}

QString SpreadsheetExport::getLastFilledRow(const QString &column) const
{
    // Walks backwards, so the first hit is the latest added row. With rows A, B and C and cells in
    // A and B, the result is B. A cell holding an empty text counts as filled.
    for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row) {
        if (row->second.contains(column))
            return row->first;
    }
    return QString();
}

void SpreadsheetExport::setFooter(const QString &footerRowName, const QString &column,
                                  const QVariant &value)
{
    // Footers have their own list, so a footer may share its name with a data row without the two
    // mixing. The column list is left untouched here.
    Row *found = findRow(m_footers, footerRowName);
    if (!found) {
        m_footers.emplace_back(footerRowName, QVariantHash());
        found = &m_footers.back();
    }
    found->second.insert(column, value);
}

void SpreadsheetExport::clear()
{
    // Key values and column formats go with the rows and columns they are keyed by; the row key
    // format and the sheet name stay for the next table.
    m_columns.clear();
    m_rows.clear();
    m_footers.clear();
    m_rowKeyValues.clear();
    m_columnFormats.clear();
}

void SpreadsheetExport::setRowKeyValue(const QString &row, const QVariant &value)
{
    // Creates no row: a key whose name matches no data row has no effect on the workbook.
    m_rowKeyValues.insert(row, value);
}

void SpreadsheetExport::setRowKeyFormat(const QString &numberFormat)
{
    m_rowKeyFormat = numberFormat;
}

void SpreadsheetExport::setColumnNumberFormat(const QString &column, const QString &numberFormat)
{
    m_columnFormats.insert(column, numberFormat);
}

QString SpreadsheetExport::csvSafeText(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // A signed number is read as a number, not run: it keeps its sign and stays a number.
    static const QRegularExpression plainNumber(
            QStringLiteral("^[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    // The empty check must precede front(), which needs at least one character. For example,
    // -5.2e3 passes as a number, while -5+A1 gets the apostrophe.
    if (text.isEmpty() || !formulaStarts.contains(text.front()) || plainNumber.match(text).hasMatch())
        return text;
    return QLatin1Char('\'') + text;
}

QString SpreadsheetExport::cleanFileName(const QString &baseName)
{
    // With Unicode properties on, \w covers letters and digits of other scripts too, so accented
    // names survive. Path separators do not: a/b becomes a_b, which keeps the name within its
    // folder.
    static const QRegularExpression notInName(QStringLiteral("[^\\w .-]"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = baseName;
    cleaned.replace(notInName, QStringLiteral("_"));
    return cleaned;
}

QString SpreadsheetExport::makeFileName(FileFormat format, const QString &baseName) const
{
    // The stamp has a resolution of one second, so two calls within the same second with the same
    // base name and format give the same file name.
    QString name = cleanFileName(baseName) + QLatin1Char('_')
                   + m_clock.now().toString(QStringLiteral("yyyyMMddhhmmss"));
    switch (format) {
    case Csv:
        return name + QStringLiteral(".csv");
    case Xlsx:
        return name + QStringLiteral(".xlsx");
    }
    return name;
}

QString SpreadsheetExport::standardFolder(QStandardPaths::StandardLocation location)
{
    QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return folder;
}

QString SpreadsheetExport::saveToLocation(FileFormat format,
                                          QStandardPaths::StandardLocation location,
                                          const QString &filename) const
{
    // Checked before the folder is created, so an unknown format value, which a caller may pass as
    // a plain integer, leaves nothing on disk.
    if (format != Csv && format != Xlsx)
        return QString();
    const QString folder = standardFolder(location);
    // A fresh account often has no Downloads folder until something lands there.
    if (!QDir().mkpath(folder))
        return QString();
    return save(format, folder + QLatin1Char('/') + makeFileName(format, filename));
}

QString SpreadsheetExport::save(FileFormat format, const QString &filename) const
{
    // Stays false for a format outside the enum, which then yields a null string like a failed
    // write.
    bool saved = false;
    switch (format) {
    case Csv:
        saved = writeCsv(filename);
        break;
    case Xlsx:
        saved = writeXlsx(filename);
        break;
    }
    return saved ? filename : QString();
}

QByteArray SpreadsheetExport::toCsv() const
{
    QStringList lines;
    QStringList header{firstCsvCell(m_firstColumnHeader)};
    for (const QString &column : m_columns)
        header.append(quotedCsvCell(csvSafeText(column)));
    lines.append(header.join(QLatin1Char(',')));
    // Shared by data rows and footers, so both get the same column order, number formats and
    // quoting.
    auto appendRows = [this, &lines](const std::vector<Row> &rows) {
        for (const Row &row : rows) {
            QStringList cells{firstCsvCell(row.first)};
            for (const QString &column : m_columns) {
                // A missing cell gives an invalid variant, whose text is empty; it is written as
                // "" and holds the column's place.
                const QVariant value = row.second.value(column);
                const auto format = m_columnFormats.constFind(column);
                // Texts, and numbers in columns without a format, take the variant's own text
                // form.
                const QString text = XlsxDocument::isNumber(value) && format != m_columnFormats.cend()
                        ? XlsxDocument::displayText(value, XlsxDocument::Format{*format, {}})
                        : value.toString();
                cells.append(quotedCsvCell(csvSafeText(text)));
            }
            lines.append(cells.join(QLatin1Char(',')));
        }
    };
    appendRows(m_rows);
    appendRows(m_footers);
    // Newlines stand between lines, so the text ends without one.
    return lines.join(QLatin1Char('\n')).toUtf8();
}

bool SpreadsheetExport::writeCsv(const QString &path) const
{
    QString reason;
    if (AtomicFile::write(path, toCsv(), &reason))
        return true;
    qWarning().noquote() << "The table" << path << "could not be written:" << reason;
    return false;
}

bool SpreadsheetExport::writeXlsx(const QString &path) const
{
    XlsxDocument document(m_sheetName);
    document.write(1, 1, m_firstColumnHeader);
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        // Sheet positions count from 1 and the first column belongs to the row names, so data
        // column 0 lands in sheet column 2.
        const int column = int(i) + 2;
        document.write(1, column, m_columns.at(i));
        // A header may span several lines, and its longest one sets the starting width:
        // "Power\nkW" gives 5 + 2 = 7.
        qsizetype longest = 0;
        for (const QString &part : m_columns.at(i).split(QLatin1Char('\n')))
            longest = std::max(longest, part.size());
        document.setColumnWidth(column, double(longest + 2));
    }
    const qsizetype headerLines =
        m_columns.isEmpty() ? 1 : m_columns.last().split(QLatin1Char('\n')).size();
    document.setRowHeight(1, 14.0 * double(headerLines));

    int sheetRow = 2;
    for (const Row &row : m_rows) {
        const auto key = m_rowKeyValues.constFind(row.first);
        if (key == m_rowKeyValues.cend())
            document.write(sheetRow, 1, row.first);
        else
            document.write(sheetRow, 1, *key, XlsxDocument::Format{m_rowKeyFormat, {}});
        // The width follows the row name's length even when a key value is shown in its place; a
        // name of 16 characters asks for at least 20.
        document.setColumnWidth(1, std::max(double(int(document.columnWidth(1))),
                                            double(row.first.size() + 4)));
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const int column = int(i) + 2;
            const auto cell = row.second.constFind(m_columns.at(i));
            const QVariant value = cell == row.second.cend() ? QVariant(QString()) : *cell;
            const auto format = m_columnFormats.constFind(m_columns.at(i));
            if (XlsxDocument::isNumber(value) && format != m_columnFormats.cend())
                document.write(sheetRow, column, value, XlsxDocument::Format{*format, {}});
            else
                document.write(sheetRow, column, value);
            // Measured on the unformatted text: 0.123456 has 8 characters and asks for a width of
            // 12, whatever its number format shows.
            document.setColumnWidth(column,
                                    std::max(double(int(document.columnWidth(column))),
                                             double(value.toString().size() + 4)));
        }
        ++sheetRow;
    }
    // Footers continue on the row after the data: with three data rows they start at sheet row 5.
    for (const Row &footer : m_footers) {
        document.write(sheetRow, 1, footer.first);
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            document.write(sheetRow, int(i) + 2, footer.second.value(m_columns.at(i), QString()));
        ++sheetRow;
    }
    document.fitColumnWidths();
    return document.saveAs(path);
}
