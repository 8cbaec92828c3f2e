/*
 * Turns date and time texts, and readings of the clock, into node values. ActionTimeInputNode
 * reads its texts through parseDateTimeText, adds the millisecond offset and writes one normalised
 * moment; without a date it wraps within the day through addWrappedMs, and without a readable time
 * it clears its outputs and warns. ActionTimeNode splits a single clock reading into numbers. Both
 * reach the clock through instanceClock, so they follow the host of their instance. init must run
 * before the first evaluate of a time input, because the warning is keyed by the node uid stored
 * there.
 */
#include "actions/actiontimenodes.h"

#include "actions/actioninstance.h"
#include "actions/actioninstancehost.h"
#include "storage/clock.h"

#include <limits>

using Model::TypedValue;

namespace {

// 86,400,000; the LL suffix makes the whole product 64-bit, as the offset arithmetic below needs.
constexpr qint64 msPerDay = 24LL * 60 * 60 * 1000;

// Leaves the text length practically unbounded, so the input hint is what sets the date property
// apart from the time property.
Model::ValueLimits textLimits(Model::InputHint hint)
{
    Model::ValueLimits limits
            = Model::ValueLimits::fromStringLimits(0, std::numeric_limits<int>::max(), QString());
    limits.setInputHint(hint);
    return limits;
}

// The time of day of a time input's text: what the shared reader takes, and hours and
// minutes alone, which older clients stored for a time typed in the editor. Invalid when
// the text gives no time of day.
QTime timeOfDayText(const QString &text)
{
    // A full date and time text is accepted too, by its time half. "07:30" fails in the shared
    // reader and is taken by the HH:mm form below.
    const QTime time = parseDateTimeText(text).time;
    if (time.isValid())
        return time;
    return QTime::fromString(text, QLatin1String("HH:mm"));
}

} // namespace

// Tries the combined form first, then a time alone, then a date alone. A combined text with one
// unreadable half does not yield the other half: it falls through to the readings of the whole
// text.
DateTimeParts parseDateTimeText(const QString &text)
{
    const auto readTime = [](const QString &part) {
        // QTime::fromString needs the whole text to fit the format, so times with and without
        // milliseconds take separate attempts.
        for (const char *format : {"HH:mm:ss.zzz", "HH:mm:ss"}) {
            const QTime time = QTime::fromString(part, QLatin1String(format));
            if (time.isValid())
                return time;
        }
        return QTime();
    };
    // The halves are read apart: a local moment in a daylight-saving gap is still a
    // date and a time of day.
    const qsizetype dateLength = qsizetype(sizeof("yyyy-MM-dd") - 1);
    // The date form is 10 characters long, so the separating space is expected at index 10 and the
    // time starts at index 11. The size check comes first because at() must not go past the end.
    if (text.size() > dateLength && text.at(dateLength) == QLatin1Char(' ')) {
        const QDate date = QDate::fromString(text.left(dateLength), QLatin1String(dateTextFormat));
        const QTime time = readTime(text.mid(dateLength + 1));
        if (date.isValid() && time.isValid())
            return {date, time};
    }
    if (const QTime time = readTime(text); time.isValid())
        return {QDate(), time};
    const QDate date = QDate::fromString(text, QLatin1String(dateTextFormat));
    return {date.isValid() ? date : QDate(), QTime()};
}

// Accepts a null instance and an instance without a host; both get the system clock.
const Clock &instanceClock(const ActionInstance *instance)
{
    if (instance && instance->actionsController())
        return instance->actionsController()->clock();
    return Clock::system();
}

QTime addWrappedMs(const QTime &time, qint64 offsetMs)
{
    // The offset is reduced before the addition, so even an extreme 64-bit offset cannot overflow
    // the sum. The second remainder brings the sum back below one day, but in C++ it keeps the
    // sign, hence the correction below. For 00:00:10 and an offset of -20,000 the steps give
    // 10,000 - 20,000 = -10,000, then 86,390,000, which is 23:59:50.
    qint64 ms = (time.msecsSinceStartOfDay() + offsetMs % msPerDay) % msPerDay;
    if (ms < 0)
        ms += msPerDay;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

// The default date comes from the instance's clock at construction, whereas the overload without
// arguments uses the system clock.
ActionTimeInputNode::ActionTimeInputNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription(instanceClock(instance).now().date()))
{ }

Model::NodeDescription ActionTimeInputNode::nodeDescription()
{
    return nodeDescription(Clock::system().now().date());
}

Model::NodeDescription ActionTimeInputNode::nodeDescription(const QDate &today)
{
    Model::NodeDescription description(QStringLiteral("time_input"),
                                       timeNodeText("Ввод даты и времени"));
    description.category = timeNodeText("Время");
    description.helpText = timeNodeText("Выдает время в строчном виде из полей даты и времени");
    description.properties = {
            Model::PropertyDeclaration(QStringLiteral("date"), timeNodeText("Дата"),
                                       TypedValue::fromString(
                                               today.toString(QLatin1String(dateTextFormat))),
                                       textLimits(Model::InputHint::StringDate),
                                       timeNodeText("Дата, Год-Месяц-День в формате yyyy-MM-dd")),
            Model::PropertyDeclaration(QStringLiteral("time"), timeNodeText("Время"),
                                       TypedValue::fromString(QStringLiteral("00:00:00")),
                                       textLimits(Model::InputHint::StringTime),
                                       timeNodeText("Время, Час:Минута:Секунда в формате HH:mm:ss")),
            Model::PropertyDeclaration(QStringLiteral("ms"), timeNodeText("Миллисекунды"),
                                       TypedValue::fromInteger(0),
                                       Model::ValueLimits::fromIntegerLimits(0, 999)),
    };
    // Inputs and outputs are made from one list, so the two sides keep the same names and types.
    // Each port passes its own name as its property name too, so the names must match the
    // properties declared above.
    struct Port
    {
        const char *name;
        const char *text;
        TypedValue::Type type;
    };
    const Port ports[] = {{"date", "Дата", TypedValue::String},
                          {"time", "Время", TypedValue::String},
                          {"ms", "Миллисекунды", TypedValue::Integer}};
    for (const Port &port : ports)
        description.inputs.emplace_back(QString::fromUtf8(port.name), timeNodeText(port.text),
                                        std::vector<TypedValue::Type>{port.type},
                                        QString::fromUtf8(port.name), TypedValue());
    for (const Port &port : ports)
        description.outputs.emplace_back(QString::fromUtf8(port.name), timeNodeText(port.text),
                                         std::vector<TypedValue::Type>{port.type},
                                         QString::fromUtf8(port.name), TypedValue());
    // Has no property behind it, so its property name is empty: the value exists only as a result
    // of evaluate.
    description.outputs.emplace_back(
            QStringLiteral("date_time"), timeNodeText("Дата и время"),
            std::vector<TypedValue::Type>{TypedValue::String}, QString(), TypedValue(),
            timeNodeText("Дата и время в одной строке с миллисекундами (формат yyyy-MM-dd "
                 "HH:mm:ss.zzz)"));
    return description;
}

// Keeps the uid for warnings; the base class does the actual setup.
void ActionTimeInputNode::init(const Model::NodeInstance &node)
{
    ActionNode::init(node);
    m_nodeUid = node.uid;
}

// Reads the date and the time separately and then takes one of three ways: no readable time clears
// all four outputs, no date gives a time of day only, and both together give a full moment.
void ActionTimeInputNode::evaluate()
{
    const QDate date = parseDateTimeText(property(QStringLiteral("date")).value().toString()).date;
    const QString timeText = property(QStringLiteral("time")).value().toString();
    const QTime time = timeOfDayText(timeText);
    // Midnight in its place would switch at a moment nobody chose.
    if (!time.isValid()) {
        warnUnreadableTime(timeText);
        for (const char *name : {"date", "time", "ms", "date_time"})
            output(QString::fromLatin1(name)).setValue(TypedValue());
        return;
    }
    const qint64 offset = property(QStringLiteral("ms")).value().toInteger();

    if (!date.isValid()) {
        // An absent and an unreadable date are treated alike. With no day to carry into,
        // 23:59:59.500 plus 999 ms becomes 00:00:00.499 and the date outputs are left without a
        // value.
        const QTime moved = addWrappedMs(time, offset);
        output(QStringLiteral("date")).setValue(TypedValue());
        output(QStringLiteral("time"))
                .setValue(TypedValue::fromString(moved.toString(QLatin1String(timeTextFormat))));
        output(QStringLiteral("ms")).setValue(TypedValue::fromInteger(moved.msec()));
        output(QStringLiteral("date_time")).setValue(TypedValue());
        return;
    }
    // Here the offset carries into the date: 23:59:59.500 plus 999 ms gives 00:00:00.499 of the
    // next day. All outputs are taken from this one moment, so they agree with each other.
    const QDateTime moment = QDateTime(date, time).addMSecs(offset);
    output(QStringLiteral("date"))
            .setValue(TypedValue::fromString(moment.date().toString(QLatin1String(dateTextFormat))));
    output(QStringLiteral("time"))
            .setValue(TypedValue::fromString(moment.time().toString(QLatin1String(timeTextFormat))));
    // This is the millisecond part of the moved moment, not the offset: a time of 10:00:00.250
    // with an offset of 500 gives 750.
    output(QStringLiteral("ms")).setValue(TypedValue::fromInteger(moment.time().msec()));
    output(QStringLiteral("date_time"))
            .setValue(TypedValue::fromString(moment.toString(QLatin1String(dateTimeTextFormat))));
}

void ActionTimeInputNode::warnUnreadableTime(const QString &text)
{
    const ActionInstance *owner = instance();
    const QUuid blueprint = owner ? owner->blueprint().uid : QUuid();
    ActionInstanceHost *host = owner ? owner->actionsController() : nullptr;
    // An unreadable text would otherwise be reported in every run. With a host, the host decides
    // by blueprint and node uid whether this is the first report; the member flag counts only
    // without one.
    if (host ? !host->firstWarning(blueprint, m_nodeUid.toString()) : m_warned)
        return;
    m_warned = true;
    // The strings go into a single arg call, which fills all places at once, so a "%1" inside a
    // blueprint name or the typed text is not substituted again. The text is cut to 80 characters
    // to bound the log line.
    qWarning().noquote()
            << QStringLiteral("Blueprint \"%1\" %2: the date and time input %3 cannot read the "
                              "time \"%4\" (it takes HH:mm:ss, HH:mm:ss.zzz or HH:mm) and gives "
                              "no value")
                       .arg(owner ? owner->blueprint().name : QString(),
                            blueprint.toString(QUuid::WithBraces),
                            m_nodeUid.toString(QUuid::WithBraces), text.left(80));
}

ActionTimeNode::ActionTimeNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

Model::NodeDescription ActionTimeNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("system_time"), timeNodeText("Системное время"));
    description.category = timeNodeText("Время");
    description.helpText = timeNodeText("Выдает текущее время на сервере");
    const std::pair<const char *, const char *> parts[] = {
            {"year", "Год"},       {"month", "Месяц"},     {"day", "День"},
            {"hour", "Часы"},      {"minute", "Минуты"},   {"second", "Секунды"},
            {"millisecond", "Миллисекунды"},
    };
    // The trailing underscore keeps the port's text apart from the `description` being filled.
    for (const auto &[name, description_] : parts)
        description.outputs.emplace_back(QString::fromUtf8(name), timeNodeText(description_),
                                         std::vector<TypedValue::Type>{TypedValue::Integer},
                                         QString(), TypedValue());
    description.outputs.emplace_back(QStringLiteral("date_time"), timeNodeText("Дата и время"),
                                     std::vector<TypedValue::Type>{TypedValue::String}, QString(),
                                     TypedValue());
    return description;
}

void ActionTimeNode::evaluate()
{
    // The clock is read once for all outputs. Separate readings around 10:59:59.999 could combine
    // the hour of one moment with the minute of the next.
    const QDateTime now = instanceClock(instance()).now().toLocalTime();
    const QDate date = now.date();
    const QTime time = now.time();
    output(QStringLiteral("millisecond")).setValue(TypedValue::fromInteger(time.msec()));
    output(QStringLiteral("second")).setValue(TypedValue::fromInteger(time.second()));
    output(QStringLiteral("minute")).setValue(TypedValue::fromInteger(time.minute()));
    output(QStringLiteral("hour")).setValue(TypedValue::fromInteger(time.hour()));
    output(QStringLiteral("day")).setValue(TypedValue::fromInteger(date.day()));
    output(QStringLiteral("month")).setValue(TypedValue::fromInteger(date.month()));
    output(QStringLiteral("year")).setValue(TypedValue::fromInteger(date.year()));
    ActionOutput &dateTime = output(QStringLiteral("date_time"));
    // The text is formatted only for a linked output; the numbers above are written in each run.
    if (dateTime.isLinked())
        dateTime.setValue(
                TypedValue::fromString(now.toString(QLatin1String(dateTimeTextFormat))));
}
