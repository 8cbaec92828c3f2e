/*
 * Answers calendar questions about a date and turns a span of milliseconds into short text. The
 * date methods return 0 for an invalid date, and the name methods share one range-checked helper.
 * The interval overloads form a chain: each shorter one fills in one more argument and calls the
 * next longer, down to the one that does the work. No call changes any state, so they may come in
 * any order.
 */
#include "qmlhelpers/datetools.h"

#include <QLocale>

namespace {

// The default labels are functions, not constants, so that the translation is looked up at each
// call; a constant set at program start would miss a translator installed later.
QVariant defaultDayLabel() { return DateTools::tr("д"); }
QVariant defaultHourLabel() { return DateTools::tr("ч"); }
QVariant defaultMinuteLabel() { return DateTools::tr("м"); }
QVariant defaultSecondLabel() { return DateTools::tr("с"); }

// Numbers run from 1 to `last`: 1 to 7 for days, with Monday as 1, and 1 to 12 for months. The
// stand-alone form suits a name shown without a day number.
QString localeName(const QCalendar &calendar, int number, int last, bool month,
                   QLocale::FormatType format)
{
    if (number < 1 || number > last)
        return {};
    const QLocale locale;
    return month ? calendar.standaloneMonthName(locale, number, QCalendar::Unspecified, format)
                 : calendar.standaloneWeekDayName(locale, number, format);
}

} // namespace

DateTools::DateTools(QObject *parent)
    : QObject(parent)
    , m_calendar(QCalendar::System::Gregorian)
{ }

int DateTools::daysInMonth(const QDateTime &datetime) const
{
    return datetime.isValid() ? datetime.date().daysInMonth() : 0;
}

int DateTools::daysInYear(const QDateTime &datetime) const
{
    return datetime.isValid() ? datetime.date().daysInYear() : 0;
}

int DateTools::dayOfWeek(const QDateTime &datetime) const
{
    return datetime.isValid() ? datetime.date().dayOfWeek() : 0;
}

int DateTools::dayOfYear(const QDateTime &datetime) const
{
    return datetime.isValid() ? datetime.date().dayOfYear() : 0;
}

int DateTools::weekNumber(const QDateTime &datetime) const
{
    return datetime.isValid() ? datetime.date().weekNumber() : 0;
}

QVariantMap DateTools::weekNumberAndYear(const QDateTime &datetime) const
{
    int year = 0;
    // Around New Year the ISO year can differ from the calendar year: 1 January 2021 gives week 53
    // and year 2020.
    const int week = datetime.isValid() ? datetime.date().weekNumber(&year) : 0;
    if (week == 0)
        year = 0;
    return {{QStringLiteral("weekNumber"), week}, {QStringLiteral("year"), year}};
}

QString DateTools::longDayName(int day) const
{
    return localeName(m_calendar, day, 7, false, QLocale::LongFormat);
}

QString DateTools::longMonthName(int month) const
{
    return localeName(m_calendar, month, 12, true, QLocale::LongFormat);
}

QString DateTools::shortDayName(int day) const
{
    return localeName(m_calendar, day, 7, false, QLocale::ShortFormat);
}

QString DateTools::shortMonthName(int month) const
{
    return localeName(m_calendar, month, 12, true, QLocale::ShortFormat);
}

int DateTools::daysTo(const QDateTime &first, const QDateTime &second) const
{
    // Counts midnights passed, not full 24-hour periods: 23:59 to 00:01 the next day is 1. The
    // result is negative when the second date is the earlier one.
    return int(first.daysTo(second));
}

qlonglong DateTools::msecTo(const QDateTime &first, const QDateTime &second) const
{
    return first.msecsTo(second);
}

// Works from the largest unit down, each taking its whole count and leaving the remainder to the
// next. With the default labels 93784005 ms gives "1д 2ч 3м 4с"; with maxSections 2 it gives "1д
// 2ч", cut off rather than rounded.
QString DateTools::formatInterval(qlonglong intervalMsec, int maxSections,
                                  const QVariant &separator, const QVariant &dayLabel,
                                  const QVariant &hourLabel, const QVariant &minLabel,
                                  const QVariant &secLabel, const QVariant &msecLabel) const
{
    struct Unit
    {
        qlonglong msec;
        // Refers to the caller's argument without a copy, which holds because the table lives no
        // longer than this call.
        const QVariant &label;
    };
    const Unit units[] = {{86400000, dayLabel}, {3600000, hourLabel}, {60000, minLabel},
                          {1000, secLabel}};
    QStringList sections;
    qlonglong rest = intervalMsec;
    for (const Unit &unit : units) {
        // A dropped unit leaves its time to the next smaller one.
        if (unit.label.isNull() || sections.size() >= maxSections)
            continue;
        // With a null hour label 8100000 ms reaches the minutes whole and gives "135м". A unit
        // with a zero count uses up no section: 7205000 ms with maxSections 2 gives "2ч 5с".
        const qlonglong count = rest / unit.msec;
        if (count >= 1)
            sections.append(QString::number(count) + unit.label.toString());
        rest -= count * unit.msec;
    }
    // Unlike the larger units, milliseconds are shown even when zero, if they have a label and a
    // section is left. Without that label an interval under one second gives an empty text.
    if (!msecLabel.isNull() && sections.size() < maxSections)
        sections.append(QString::number(rest) + msecLabel.toString());
    return sections.join(separator.isNull() ? QStringLiteral(" ") : separator.toString());
}

QString DateTools::formatInterval(qlonglong intervalMsec, int maxSections,
                                  const QVariant &separator, const QVariant &dayLabel,
                                  const QVariant &hourLabel, const QVariant &minLabel,
                                  const QVariant &secLabel) const
{
    // The null label leaves milliseconds out, so the shorter overloads do not show them either.
    return formatInterval(intervalMsec, maxSections, separator, dayLabel, hourLabel, minLabel,
                          secLabel, QVariant());
}

QString DateTools::formatInterval(qlonglong intervalMsec, int maxSections,
                                  const QVariant &separator, const QVariant &dayLabel,
                                  const QVariant &hourLabel, const QVariant &minLabel) const
{
    return formatInterval(intervalMsec, maxSections, separator, dayLabel, hourLabel, minLabel,
                          defaultSecondLabel());
}

QString DateTools::formatInterval(qlonglong intervalMsec, int maxSections,
                                  const QVariant &separator, const QVariant &dayLabel,
                                  const QVariant &hourLabel) const
{
    return formatInterval(intervalMsec, maxSections, separator, dayLabel, hourLabel,
                          defaultMinuteLabel());
}

QString DateTools::formatInterval(qlonglong intervalMsec, int maxSections,
                                  const QVariant &separator, const QVariant &dayLabel) const
{
    return formatInterval(intervalMsec, maxSections, separator, dayLabel, defaultHourLabel());
}

QString DateTools::formatInterval(qlonglong intervalMsec, int maxSections,
                                  const QVariant &separator) const
{
    return formatInterval(intervalMsec, maxSections, separator, defaultDayLabel());
}

QString DateTools::formatInterval(qlonglong intervalMsec, int maxSections) const
{
    return formatInterval(intervalMsec, maxSections, QVariant());
}

QString DateTools::formatInterval(qlonglong intervalMsec) const
{
    // There are at most five sections, so 6 means no limit.
    return formatInterval(intervalMsec, 6);
}
