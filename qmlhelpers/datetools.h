// Calendar arithmetic for QML that JavaScript dates lack: ISO weeks, day and month counts,
// stand-alone day and month names in the application's current language, and a compact
// text form of an interval ("2ч 15м").
#pragma once

#include <QCalendar>
#include <QDateTime>
#include <QObject>
#include <QVariant>

class DateTools : public QObject
{
    Q_OBJECT

public:
    explicit DateTools(QObject *parent = nullptr);

    Q_INVOKABLE int daysInMonth(const QDateTime &datetime) const;
    Q_INVOKABLE int daysInYear(const QDateTime &datetime) const;
    Q_INVOKABLE int dayOfWeek(const QDateTime &datetime) const;
    Q_INVOKABLE int dayOfYear(const QDateTime &datetime) const;
    Q_INVOKABLE int weekNumber(const QDateTime &datetime) const;
    // {"weekNumber", "year"}: the ISO week and the year it belongs to; 0 and 0 when invalid.
    Q_INVOKABLE QVariantMap weekNumberAndYear(const QDateTime &datetime) const;

    // Names follow the default locale at the time of the call; out of range gives "".
    Q_INVOKABLE QString longDayName(int day) const;
    Q_INVOKABLE QString longMonthName(int month) const;
    Q_INVOKABLE QString shortDayName(int day) const;
    Q_INVOKABLE QString shortMonthName(int month) const;

    Q_INVOKABLE int daysTo(const QDateTime &first, const QDateTime &second) const;
    Q_INVOKABLE qlonglong msecTo(const QDateTime &first, const QDateTime &second) const;

    // A null label drops its unit (its time counts in the next smaller one); a null
    // separator is a blank. Only the sections shown count against maxSections.
    Q_INVOKABLE QString formatInterval(qlonglong intervalMsec, int maxSections,
                                       const QVariant &separator, const QVariant &dayLabel,
                                       const QVariant &hourLabel, const QVariant &minLabel,
                                       const QVariant &secLabel,
                                       const QVariant &msecLabel) const;
    Q_INVOKABLE QString formatInterval(qlonglong intervalMsec, int maxSections,
                                       const QVariant &separator, const QVariant &dayLabel,
                                       const QVariant &hourLabel, const QVariant &minLabel,
                                       const QVariant &secLabel) const;
    Q_INVOKABLE QString formatInterval(qlonglong intervalMsec, int maxSections,
                                       const QVariant &separator, const QVariant &dayLabel,
                                       const QVariant &hourLabel,
                                       const QVariant &minLabel) const;
    Q_INVOKABLE QString formatInterval(qlonglong intervalMsec, int maxSections,
                                       const QVariant &separator, const QVariant &dayLabel,
                                       const QVariant &hourLabel) const;
    Q_INVOKABLE QString formatInterval(qlonglong intervalMsec, int maxSections,
                                       const QVariant &separator,
                                       const QVariant &dayLabel) const;
    Q_INVOKABLE QString formatInterval(qlonglong intervalMsec, int maxSections,
                                       const QVariant &separator) const;
    Q_INVOKABLE QString formatInterval(qlonglong intervalMsec, int maxSections) const;
    Q_INVOKABLE QString formatInterval(qlonglong intervalMsec) const;

private:
    QCalendar m_calendar;
};
