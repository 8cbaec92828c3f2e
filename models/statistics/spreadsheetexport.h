// An in-memory table of named rows, named columns and named footer rows that saves itself as
// CSV (RFC 4180) or as an XLSX workbook. Rows, columns and footers keep the order in which
// they were first written. Numbers stay numbers in the workbook; a text that a spreadsheet
// program would run as a formula is always written as text. Used by one thread at a time: a
// QML instance in the GUI thread, an export's instance inside its task.
#pragma once

#include <QHash>
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

class Clock;

class SpreadsheetExport : public QObject
{
    Q_OBJECT

public:
    enum FileFormat : int {
        Csv = 0,
        Xlsx = 1,
    };
    Q_ENUM(FileFormat)

    // File names are stamped with the clock's local time.
    explicit SpreadsheetExport(QObject *parent = nullptr);
    explicit SpreadsheetExport(const Clock &clock, QObject *parent = nullptr);

    Q_INVOKABLE void setValue(const QString &row, const QString &column, const QVariant &value);
    // An empty string when the row or its cell does not exist; footers are not searched.
    Q_INVOKABLE QVariant getValue(const QString &row, const QString &column) const;
    // The last row holding a cell in the column; a null string when none does.
    Q_INVOKABLE QString getLastFilledRow(const QString &column) const;
    // Footer cells of a column that no data row uses are not written.
    Q_INVOKABLE void setFooter(const QString &footerRowName, const QString &column,
                               const QVariant &value);
    // Empties rows, columns and footers; the first column header stays.
    Q_INVOKABLE void clear();

    // Saves into a standard folder (the home folder when the system names none), created
    // when missing, under makeFileName(format, filename). The path, or a null string.
    Q_INVOKABLE QString saveToLocation(SpreadsheetExport::FileFormat format,
                                       QStandardPaths::StandardLocation location,
                                       const QString &filename) const;
    // Writes the table to exactly this path: the path on success, a null string on failure,
    // which leaves no file behind (and an existing one unchanged).
    Q_INVOKABLE QString save(SpreadsheetExport::FileFormat format, const QString &filename) const;

    Q_INVOKABLE QString getFirstColumnHeader() const { return m_firstColumnHeader; }
    Q_INVOKABLE void setFirstColumnHeader(const QString &value) { m_firstColumnHeader = value; }

    // What the workbook's first column holds for the row in place of its name (a date-time
    // for a row that stands for a moment), shown in the key format; the CSV keeps the name.
    void setRowKeyValue(const QString &row, const QVariant &value);
    void setRowKeyFormat(const QString &numberFormat);
    // The Excel number format ("0.000") of the column's numbers in the workbook; the CSV
    // writes them as that format shows them.
    void setColumnNumberFormat(const QString &column, const QString &numberFormat);
    // The workbook's sheet name; the library's default when empty.
    void setSheetName(const QString &name) { m_sheetName = name; }

    // A text as written into a CSV cell: one that begins with "=", "+", "-", "@", a tab or a
    // carriage return and is no plain number gets a leading apostrophe, so that spreadsheet
    // programs take it as text instead of running it as a formula.
    static QString csvSafeText(const QString &text);

    // The base name with every character outside letters, digits, "_", space, "." and "-"
    // replaced by "_", then "_", the local time as "yyyyMMddhhmmss" and the extension.
    QString makeFileName(FileFormat format, const QString &baseName) const;
    // A folder for saving: the standard location's writable folder, or the home folder.
    static QString standardFolder(QStandardPaths::StandardLocation location);
    // The base name cleaned for a file name, as above.
    static QString cleanFileName(const QString &baseName);

    // The CSV text of the table, UTF-8 without a byte-order mark.
    QByteArray toCsv() const;

private:
    using Row = std::pair<QString, QVariantHash>;

    static Row *findRow(std::vector<Row> &rows, const QString &name);
    static const Row *findRow(const std::vector<Row> &rows, const QString &name);
    bool writeCsv(const QString &path) const;
    bool writeXlsx(const QString &path) const;

    const Clock &m_clock;
    QString m_firstColumnHeader;
    QStringList m_columns;
    std::vector<Row> m_rows;
    std::vector<Row> m_footers;
    QHash<QString, QVariant> m_rowKeyValues;
    QString m_rowKeyFormat;
    QHash<QString, QString> m_columnFormats;
    QString m_sheetName;
};
