// A one-sheet XLSX workbook built in memory and written to a file at once: cells with a
// number format and an alignment, merged ranges, column widths and row heights. Keeping the
// cells lets the document read widths back and size columns by their texts, which
// libxlsxwriter (it streams to a file named up front) does not. Plain value; use it on one
// thread at a time.
#pragma once

#include <QString>
#include <QVariant>

#include <map>
#include <utility>
#include <vector>

enum class XlsxAlignment { General, Left, Center, Right };

// A cell's look: a number format and a horizontal alignment.
struct XlsxFormat
{
    bool operator==(const XlsxFormat &other) const = default;

    QString numberFormat; // Excel's number format code, e.g. "0.000"; empty: General
    XlsxAlignment alignment = XlsxAlignment::General;
};

class XlsxDocument
{
public:
    using Alignment = XlsxAlignment;
    using Format = XlsxFormat;

    // Width of a column that no one has sized, in characters (Excel's default).
    static constexpr double defaultColumnWidth = 8.43;

    // Every workbook names its one sheet, as setSheetName takes a name: a spreadsheet program
    // shows it on the sheet's tab, where the library's default would read "Sheet1".
    explicit XlsxDocument(const QString &sheetName);

    // Rows and columns count from 1. A number stays a number, a date or a date-time becomes
    // a date cell (at its local time), a boolean a boolean, anything else its text. An empty
    // text leaves the cell blank. False for a row or column outside the sheet.
    bool write(int row, int column, const QVariant &value, const Format &format = {});
    // The value last written to the cell; invalid when there is none.
    QVariant read(int row, int column) const;
    Format format(int row, int column) const;

    void setColumnWidth(int column, double width);
    double columnWidth(int column) const;
    void setRowHeight(int row, double points);
    double rowHeight(int row) const; // 0 when not set

    // The top-left cell's value spans the range; the other cells of the range are dropped
    // when the file is written.
    bool mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn,
                    const Format &format = {});

    // The sheet's name as spreadsheet programs show it on its tab. Characters a sheet name
    // may not hold ([]:*?/\) become "_", and it is cut to Excel's 31 characters.
    void setSheetName(const QString &name);
    QString sheetName() const { return m_sheetName; }

    // Sets the width of every column that holds cells to the length of its longest shown
    // text (the longest line of it) plus one, so that nothing is cut off.
    void fitColumnWidths();

    // The text a cell shows: numbers in their number format, dates in their date format.
    static QString displayText(const QVariant &value, const Format &format);
    // Whether a value is written as a number cell (any integer or floating-point type).
    static bool isNumber(const QVariant &value);

    // Writes the workbook to a temporary file beside `path` and renames it to `path`, so
    // a failure (a read-only folder, a full disk) leaves no file and an old one unchanged.
    // True on success.
    bool saveAs(const QString &path) const;

private:
    struct Cell
    {
        QVariant value;
        Format format;
    };
    struct Merge
    {
        int firstRow;
        int firstColumn;
        int lastRow;
        int lastColumn;
        Format format;
    };

    std::map<std::pair<int, int>, Cell> m_cells; // (row, column)
    std::map<int, double> m_columnWidths;
    std::map<int, double> m_rowHeights;
    std::vector<Merge> m_merges;
    QString m_sheetName;
};
