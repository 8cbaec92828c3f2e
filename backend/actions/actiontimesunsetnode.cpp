/*
 * Turns a date, a position and a UTC offset into two clock texts, one for the morning event and
 * one for the evening event of the chosen twilight type. The evaluate method bounds the
 * coordinates, settles the offset, gives the date to a SunCalculator and asks it for a matching
 * pair of times in minutes. These pass through eventText, which accepts only values within one
 * day. The outputs distinguish two failures: void when the date cannot be read, an empty text when
 * the event has no time on that day.
 */
#include "actions/actiontimesunsetnode.h"

#include "actions/actiontimenodes.h"
#include "actions/suncalculator.h"
#include "storage/clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

using Model::TypedValue;

namespace {

// NaN has no order, so it is passed through explicitly and not left to the comparisons inside
// std::clamp. It then stays recognisable as "no number" and is not turned into a border value such
// as 90 degrees.
double clampKeepingNaN(double value, double low, double high)
{
    return std::isnan(value) ? value : std::clamp(value, low, high);
}

// "HH:mm:ss" (seconds truncated) of an event within the day; empty outside it or when the
// sun does not reach the angle.
TypedValue eventText(double minutes)
{
    // Minutes to milliseconds: 372.52 minutes are 22351200 ms, or 06:12:31.2, shown as "06:12:31".
    const double exact = minutes * 60000.0;
    constexpr double limit = 2147483648.0;
    // Converting a double outside the range of int is undefined, so the range is tested first. NaN
    // fails both comparisons and, like any value too large, becomes the smallest int, which the
    // negative check below then catches.
    const int ms = exact > -limit - 1 && exact < limit ? int(exact)
                                                       : std::numeric_limits<int>::min();
    // A day has 86400000 ms, so 1440 minutes is already outside it. An event that falls before
    // midnight or on the next day is reported as empty and not wrapped round into this day.
    if (ms < 0 || ms >= 86400000)
        return TypedValue::fromString(QString());
    return TypedValue::fromString(
            QTime::fromMSecsSinceStartOfDay(ms).toString(QStringLiteral("HH:mm:ss")));
}

} // namespace

// The default date is the day on the instance's clock at construction. It is a fixed text from
// then on and does not advance at midnight; a node meant to follow the calendar needs its date
// supplied anew. The clock is taken from the parameter, as the base class is not built yet.
ActionTimeSunsetNode::ActionTimeSunsetNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription(instanceClock(instance).now().date()))
{ }

// For callers that have no instance, and so no instance clock; only the default of the date
// property depends on the choice.
Model::NodeDescription ActionTimeSunsetNode::nodeDescription()
{
    return nodeDescription(Clock::system().now().date());
}

Model::NodeDescription ActionTimeSunsetNode::nodeDescription(const QDate &today)
{
    Model::NodeDescription description(QStringLiteral("time_sunset"),
                                       timeNodeText("Астрономическое время"));
    description.category = timeNodeText("Время");
    description.helpText = timeNodeText(
            "Выдает время заката и рассвета для часового пояса и заданного местоположения");
    Model::ValueLimits dateLimits
            = Model::ValueLimits::fromStringLimits(0, std::numeric_limits<int>::max(), QString());
    // The hint only describes the text as a date; evaluate still has to cope with one that does
    // not parse.
    dateLimits.setInputHint(Model::InputHint::StringDate);
    // The order of the type labels follows the TwilightType enumerators, which evaluate uses as
    // case values.
    description.properties = {
            Model::PropertyDeclaration(
                    QStringLiteral("type"), timeNodeText("Тип"), TypedValue::fromEnum(Model::EnumValue(0)),
                    Model::ValueLimits::fromEnumLimits(
                            {timeNodeText("Официальный"), timeNodeText("Гражданский"), timeNodeText("Навигационный"),
                             timeNodeText("Астрономический")}),
                    timeNodeText("Тип времени рассвета и заката, который вычисляется. Официальный - "
                         "Солнце наиболее высоко, Астрономический - наиболее низко")),
            Model::PropertyDeclaration(
                    QStringLiteral("date"), timeNodeText("Дата"),
                    TypedValue::fromString(today.toString(QLatin1String(dateTextFormat))),
                    dateLimits,
                    timeNodeText("Дата, для которой вычисляется время рассвета и заката, "
                         "Год-Месяц-День в формате yyyy-MM-dd")),
            Model::PropertyDeclaration(
                    QStringLiteral("latitude"), timeNodeText("Широта"),
                    TypedValue::fromDouble(defaultLatitude),
                    Model::ValueLimits::fromDoubleLimits(-90, 90),
                    timeNodeText("Широта местности, для которой вычисляется время рассвета и заката, в "
                         "градусах. Северная широта положительная, южная - отрицательная")),
            Model::PropertyDeclaration(
                    QStringLiteral("longitude"), timeNodeText("Долгота"),
                    TypedValue::fromDouble(defaultLongitude),
                    Model::ValueLimits::fromDoubleLimits(-180, 180),
                    timeNodeText("Долгота местности, для которой вычисляется время рассвета и заката, в "
                         "градусах. Восточная долгота положительная, западная - отрицательная")),
    };
    // Date, latitude and longitude are tied to the properties of the same name, and evaluate reads
    // them there. The timezone has no property behind it, so evaluate must look at the link
    // itself; the declared 0.0 is not what an unlinked input means.
    description.inputs = {
            Model::InputDeclaration(
                    QStringLiteral("timezone"), timeNodeText("Часовой пояс"), {TypedValue::Double},
                    QString(), TypedValue::fromDouble(0.0),
                    timeNodeText("Часовой пояс для расчёта времени рассвета и заката. Ожидается значение "
                         "от -12 до 14. Если вход не подключен, используется текущий системный "
                         "пояс")),
            Model::InputDeclaration(QStringLiteral("date"), timeNodeText("Дата"), {TypedValue::String},
                                    QStringLiteral("date"), TypedValue()),
            Model::InputDeclaration(QStringLiteral("latitude"), timeNodeText("Широта"),
                                    {TypedValue::Double}, QStringLiteral("latitude"), TypedValue()),
            Model::InputDeclaration(QStringLiteral("longitude"), timeNodeText("Долгота"),
                                    {TypedValue::Double}, QStringLiteral("longitude"),
                                    TypedValue()),
    };
    description.outputs = {
            Model::InputDeclaration(QStringLiteral("sunrise"), timeNodeText("Время рассвета"),
                                    {TypedValue::String}, QString(), TypedValue(),
                                    timeNodeText("Время рассвета, в формате HH:mm:ss")),
            Model::InputDeclaration(QStringLiteral("sunset"), timeNodeText("Время заката"),
                                    {TypedValue::String}, QString(), TypedValue(),
                                    timeNodeText("Время заката, в формате HH:mm:ss")),
    };
    return description;
}

void ActionTimeSunsetNode::evaluate()
{
    const double latitude
            = clampKeepingNaN(property(QStringLiteral("latitude")).value().toDouble(), -90, 90);
    const double longitude
            = clampKeepingNaN(property(QStringLiteral("longitude")).value().toDouble(), -180, 180);
    // The offset is in hours, and dividing by 3600.0 keeps fractions: 19800 seconds become 5.5.
    // Because an unlinked input takes today's offset, a date on the other side of a
    // daylight-saving change comes out shifted by that change.
    const ActionInput &timezone = input(QStringLiteral("timezone"));
    // Unlinked: the offset in force now, not on the requested date.
    const double offset = timezone.isLinked()
                                  ? timezone.value().toDouble()
                                  : instanceClock(instance()).now().offsetFromUtc() / 3600.0;
    SunCalculator calculator(latitude, longitude, offset);
    // Only the date half is used, so a text with both date and time works and its time is ignored.
    const QDate date = parseDateTimeText(property(QStringLiteral("date")).value().toString()).date;
    // Both outputs are set to void before leaving, so neither keeps a time worked out for another
    // date.
    if (!date.isValid()) {
        output(QStringLiteral("sunrise")).setValue(TypedValue());
        output(QStringLiteral("sunset")).setValue(TypedValue());
        return;
    }
    // Called for its effect on the calculator, as the result is dropped; it must come before the
    // sunrise and sunset calls, which take no date of their own.
    calculator.julianDay(date.year(), date.month(), date.day());
    double rise = 0;
    double set = 0;
    // Each case asks for both ends of the same twilight type, so the two outputs belong together.
    // The values are minutes from the start of the day, the unit eventText expects.
    switch (property(QStringLiteral("type")).value().toInteger()) {
    case Official:
        rise = calculator.officialSunrise();
        set = calculator.officialSunset();
        break;
    case Civil:
        rise = calculator.civilSunrise();
        set = calculator.civilSunset();
        break;
    case Nautical:
        rise = calculator.nauticalSunrise();
        set = calculator.nauticalSunset();
        break;
    case Astronomical:
        rise = calculator.astronomicalSunrise();
        set = calculator.astronomicalSunset();
        break;
    default:
        break;
    }
    output(QStringLiteral("sunrise")).setValue(eventText(rise));
    output(QStringLiteral("sunset")).setValue(eventText(set));
}
