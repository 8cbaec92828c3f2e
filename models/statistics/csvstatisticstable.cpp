/*
 * Turns a column and a moment into a cell of a text-keyed table. The moment becomes the row key
 * through timeKey, so a value is found again only under the date format it was written with.
 * Choose that format before filling, since a later change leaves existing rows under their old
 * keys. The file format matters only on saving.
 */
#include "csvstatisticstable.h"

#include "storage/clock.h"

#include <QLocale>

CsvStatisticsTable::CsvStatisticsTable(QObject *parent)
    : CsvStatisticsTable(Clock::system(), parent)
{ }

CsvStatisticsTable::CsvStatisticsTable(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_table(clock)
{
    m_table.setFirstColumnHeader(tr("Время"));
}

void CsvStatisticsTable::setDateFormat(int format)
{
    if (format == m_dateFormat)
        return;
    m_dateFormat = format;
    emit dateFormatChanged();
}

void CsvStatisticsTable::setFileFormat(int format)
{
    if (format == m_fileFormat)
        return;
    m_fileFormat = format;
    emit fileFormatChanged();
}

// Moments that differ only below the format's precision share a row: under Hour, 14:07:10 and
// 14:07:50 on 5 March 2024 both give "05.03.24 14:07".
QString CsvStatisticsTable::timeKey(const QDateTime &time) const
{
    switch (m_dateFormat) {
    case Day:
        return time.toString(QStringLiteral("dd.MM.yyyy"));
    case Hour:
        return time.toString(QStringLiteral("dd.MM.yy HH:mm"));
    // The year keeps the same month of different years in separate rows. The name follows the
    // application's default locale.
    case Month:
        return QLocale().standaloneMonthName(time.date().month(), QLocale::ShortFormat)
               + QLatin1Char(' ') + QString::number(time.date().year());
    case Full:
        return time.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    // Reached when dateFormat holds a number outside the enum, which setDateFormat accepts.
    return time.toString(Qt::TextDate);
}

namespace {

// The moment a row key names, at the key's precision in local time, and its Excel number
// format; nothing for a key that names no moment of its own (a month's name).
std::pair<QVariant, QString> keyMoment(int dateFormat, const QDateTime &time)
{
    // Seconds are dropped so that the stored moment agrees with the key's text: 14:07:50 becomes
    // 14:07:00.
    const QTime minute(time.time().hour(), time.time().minute());
    switch (dateFormat) {
    case CsvStatisticsTable::Day:
        return {QDateTime(time.date(), QTime(0, 0)), QStringLiteral("DD.MM.YYYY")};
    case CsvStatisticsTable::Hour:
        return {QDateTime(time.date(), minute), QStringLiteral("DD.MM.YY HH:MM")};
    case CsvStatisticsTable::Full:
        return {QDateTime(time.date(), minute), QStringLiteral("DD.MM.YYYY HH:MM")};
    // The invalid QVariant returned here is what setValue tests for, leaving the row with its text
    // key alone.
    default:
        return {};
    }
}

} // namespace

void CsvStatisticsTable::setValue(const QString &column, const QDateTime &time,
                                  const QVariant &value)
{
    const QString key = timeKey(time);
    m_table.setValue(key, column, value);
    const auto [moment, format] = keyMoment(m_dateFormat, time);
    if (moment.isValid()) {
        m_table.setRowKeyValue(key, moment);
        m_table.setRowKeyFormat(format);
    }
}

void CsvStatisticsTable::setColumnNumberFormat(const QString &column, const QString &numberFormat)
{
    m_table.setColumnNumberFormat(column, numberFormat);
}

void CsvStatisticsTable::setSheetName(const QString &name)
{
    m_table.setSheetName(name);
}

QString CsvStatisticsTable::getValue(const QString &column, const QDateTime &time) const
{
    return m_table.getValue(timeKey(time), column).toString();
}

QString CsvStatisticsTable::getLatestValue(const QString &column) const
{
    const QString row = m_table.getLastFilledRow(column);
    // A null key means that no row holds the column; an empty but non-null key would still be
    // looked up.
    if (row.isNull())
        return QString();
    return m_table.getValue(row, column).toString();
}

void CsvStatisticsTable::setFooter(const QString &footerName, const QString &column,
                                   const QString &value)
{
    m_table.setFooter(footerName, column, value);
}

void CsvStatisticsTable::clear()
{
    m_table.clear();
    // The heading is set again after the clearing, as in the constructor, so a reused table starts
    // out the same.
    m_table.setFirstColumnHeader(tr("Время"));
    // The file format is kept, but a caller that wants another date format must set it again
    // before refilling.
    m_dateFormat = Hour;
}

QString CsvStatisticsTable::save(const QString &filename) const
{
    // The stored int converts directly because this class's FileFormat takes its values from
    // SpreadsheetExport's.
    return m_table.save(SpreadsheetExport::FileFormat(m_fileFormat), filename);
}

QString CsvStatisticsTable::saveToDownloads(const QString &filename) const
{
    return m_table.saveToLocation(SpreadsheetExport::FileFormat(m_fileFormat),
                                  QStandardPaths::DownloadLocation, filename);
}
