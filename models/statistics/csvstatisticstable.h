// A table keyed by time for statistics exports: each row is one moment written in the chosen
// date format, each column one quantity; stored and saved by SpreadsheetExport. In a
// workbook a row's moment is a date-time shown in that format (a month stays its text) and a
// number a number. Used by one thread at a time (an export creates, fills and saves its own
// inside its task).
#pragma once

#include "models/statistics/spreadsheetexport.h"

#include <QDateTime>
#include <QObject>

class Clock;

class CsvStatisticsTable : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int dateFormat READ dateFormat WRITE setDateFormat NOTIFY dateFormatChanged)
    Q_PROPERTY(int fileFormat READ fileFormat WRITE setFileFormat NOTIFY fileFormatChanged)

public:
    enum DateFormat : int {
        Day = 0,
        Hour = 1,
        Month = 2,
        Full = 3,
    };
    Q_ENUM(DateFormat)

    enum FileFormat : int {
        Csv = SpreadsheetExport::Csv,
        Xlsx = SpreadsheetExport::Xlsx,
    };
    Q_ENUM(FileFormat)

    explicit CsvStatisticsTable(QObject *parent = nullptr);
    // File names are stamped with the clock's local time.
    explicit CsvStatisticsTable(const Clock &clock, QObject *parent = nullptr);

    int dateFormat() const { return m_dateFormat; }
    void setDateFormat(int format);
    int fileFormat() const { return m_fileFormat; }
    void setFileFormat(int format);

    Q_INVOKABLE void setValue(const QString &column, const QDateTime &time, const QVariant &value);
    Q_INVOKABLE QString getValue(const QString &column, const QDateTime &time) const;
    // The cell of the last row (in row order, not time order) that holds the column.
    Q_INVOKABLE QString getLatestValue(const QString &column) const;
    Q_INVOKABLE void setFooter(const QString &footerName, const QString &column,
                               const QString &value);
    // Empties the table and puts the date format back to Hour without a signal.
    Q_INVOKABLE void clear();
    // The path written, or an empty string when nothing could be written.
    Q_INVOKABLE QString save(const QString &filename) const;
    // Into the Downloads folder (created when missing; the home folder when the system names
    // none) under the cleaned base name, "_", the time as "yyyyMMddhhmmss" and the extension.
    Q_INVOKABLE QString saveToDownloads(const QString &filename) const;

    // The Excel number format of the column's numbers ("0.000"); the CSV shows them so.
    void setColumnNumberFormat(const QString &column, const QString &numberFormat);
    void setSheetName(const QString &name);

    // The row key of a time under the current date format.
    QString timeKey(const QDateTime &time) const;

signals:
    void dateFormatChanged();
    void fileFormatChanged();

private:
    SpreadsheetExport m_table;
    int m_dateFormat = Hour;
    int m_fileFormat = Csv;
};
