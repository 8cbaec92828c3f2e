/*
 * Implements a family of time operations in one node class: the type id given at construction
 * fixes both the ports of the node and the calculation it runs. A constant table ties type ids to
 * display texts, nodeDescription builds ports and properties around it, and evaluate hands over to
 * one method per operation. Except when a text is built from components, the work starts from
 * parseDateTimeText, whose date and time may each be invalid, and the operations differ in how
 * they treat a missing half. Port and property names are plain strings repeated in nodeDescription
 * and the evaluate methods, so a rename must be made in both.
 */
#include "actions/actiontimeopsnode.h"

#include "actions/actionnodetypetable.h"
#include "actions/actiontimenodes.h"

#include <QLocale>

#include <utility>

using Model::TypedValue;

namespace {

// The literals are UTF-8 and stay raw here; they become QStrings only when a description is built.
struct TimeOpsRow
{
    const char *type;
    const char *name;
    const char *help;
};

// The rows stand in the order of the Operation enum, and nodeDescription relies on the first one
// being tostring when it indexes the table with ToString. A new operation needs a row here, an
// enumerator, and a case in both nodeDescription and evaluate.
const TimeOpsRow timeOpsRows[] = {
        {"timeops/tostring", "Время к строке",
         "Приводит время из отдельных компонентов в строковое представление. Строка времени в "
         "полном виде имеет вид yyyy-MM-dd HH:mm:ss.zzz. Где yyyy - полный год, MM - месяц с "
         "ведущим нулем, dd - день с ведущим нулем, HH - часы в 24-часовом формате с ведущим "
         "нулем, mm - минуты с ведущим нулем, ss - секунды с ведущим нулем и zzz - миллисекунды "
         "с ведущим нулем"},
        {"timeops/fromstring", "Время из строки",
         "Разбирает время из строкового представления на компоненты"},
        {"timeops/compare", "Сравнение времени",
         "Сравнивает две точки во времени, где меньшей считается точка, которая была раньше. "
         "Если дата указана только у одного входного времени, дата другого времени считается "
         "такой же"},
        {"timeops/difference_ms", "Разница",
         "Вычисляет и выдает разницу в миллисекундах между двумя точками во времени. Если дата "
         "указана только у одного входного времени, дата другого времени считается такой же"},
        {"timeops/add_interval_ms", "Добавление интервала",
         "Добавляет интервал (в миллисекундах) ко времени и выдает результат"},
        {"timeops/format", "Время к форматированной строке",
         "Форматирует время в строку для отображения пользователю"},
};

// The time components, in the order of the ports of tostring and fromstring.
const std::pair<const char *, const char *> components[] = {
        {"year", "Год"},       {"month", "Месяц"},     {"day", "День"},
        {"hour", "Часы"},      {"minute", "Минуты"},   {"second", "Секунды"},
        {"millisecond", "Миллисекунды"},
};

// Serves outputs as well as inputs, since both lists hold InputDeclaration. The port accepts
// exactly one value type. A linkedProperty must name a property declared for the same operation,
// as interval and format_string do; the evaluate methods then read that property and not the
// input. Without help the port gets an empty help text.
Model::InputDeclaration port(const char *name, const char *description, TypedValue::Type type,
                             const TypedValue &defaultValue = TypedValue(),
                             const QString &linkedProperty = QString(),
                             const char *help = nullptr)
{
    return Model::InputDeclaration(QString::fromUtf8(name), timeNodeText(description), {type},
                                   linkedProperty, defaultValue,
                                   help ? timeNodeText(help) : QString());
}

// A default-constructed QDate is invalid, so validity alone tells a missing date from a given one;
// hasTime does the same for QTime.
bool hasDate(const DateTimeParts &parts)
{
    return parts.date.isValid();
}

bool hasTime(const DateTimeParts &parts)
{
    return parts.time.isValid();
}

// Two times on one day when only one of them names it; midnight of 1 January 2000 fills
// what neither names.
std::pair<QDateTime, QDateTime> completedMoments(DateTimeParts a, DateTimeParts b)
{
    // Sharing the date must come before the defaults below: once both sides had been given 1
    // January 2000, neither would look undated and nothing would be shared. With "10:00" and
    // "2024-05-01 09:00" the first becomes 10:00 on 1 May 2024, so the two lie one hour apart and
    // not years.
    if (!hasDate(a) && hasDate(b))
        a.date = b.date;
    else if (hasDate(a) && !hasDate(b))
        b.date = a.date;
    // Iterates over pointers because an initializer list of the parts themselves would hold
    // copies, and the filled-in values would be lost. The parameters are taken by value, so the
    // caller's parts stay as they were.
    for (DateTimeParts *parts : {&a, &b}) {
        if (!hasTime(*parts))
            parts->time = QTime(0, 0);
        if (!hasDate(*parts))
            parts->date = QDate(2000, 1, 1);
    }
    // Both moments are valid dates and times at this point. They are built in local time, so
    // msecsTo measures elapsed time, and a daylight-saving change between them shifts the result
    // by its offset.
    return {QDateTime(a.date, a.time), QDateTime(b.date, b.time)};
}

} // namespace

// The type is resolved twice because the base class is constructed before the operation member,
// which therefore cannot be read yet when the description is needed.
ActionTimeOpsNode::ActionTimeOpsNode(ActionInstance *instance, const QString &type)
    : ActionNode(instance, nodeDescription(operationFromTypeId(type)))
    , operation(operationFromTypeId(type))
{ }

ActionTimeOpsNode::Operation ActionTimeOpsNode::operationFromTypeId(const QString &type)
{
    return operationOfType(timeOpsRows, type, FromString);
}

QString ActionTimeOpsNode::typeIdOf(Operation operation)
{
    // An empty id is the sign that no row matches the value.
    const QString type = typeOfOperation(timeOpsRows, operation);
    return type.isEmpty() ? typeOfOperation(timeOpsRows, ToString) : type;
}

Model::NodeDescription ActionTimeOpsNode::nodeDescription(Operation operation)
{
    const TimeOpsRow *row = operationRow(timeOpsRows, operation);
    // Keeps the description's id and texts readable for a value without a row, where the pointer
    // is null.
    if (!row)
        row = &timeOpsRows[ToString];
    Model::NodeDescription description(QString::fromUtf8(row->type), timeNodeText(row->name));
    description.category = timeNodeText("Время");
    description.helpText = timeNodeText(row->help);
    switch (operation) {
    case ToString:
        for (const auto &[name, componentText] : components) {
            // Compares the characters, as the names are C strings and == would compare their
            // addresses.
            const bool isYear = qstrcmp(name, "year") == 0;
            const bool isDate = isYear || qstrcmp(name, "month") == 0 || qstrcmp(name, "day") == 0;
            // The year gets no default because a date is wanted only when that input is linked.
            // Month and day default to 1, the lowest valid values, and the time components to 0,
            // so a year of 2024 with these defaults means midnight on 1 January 2024.
            description.inputs.push_back(port(name, componentText, TypedValue::Integer,
                                              isYear ? TypedValue()
                                                     : TypedValue::fromInteger(isDate ? 1 : 0)));
        }
        description.outputs.push_back(port("string", "Время строкой", TypedValue::String));
        break;
    case FromString:
        description.inputs.push_back(port("string", "Время строкой", TypedValue::String));
        for (const auto &[name, componentText] : components)
            description.outputs.push_back(port(name, componentText, TypedValue::Integer));
        break;
    case Compare:
        description.inputs.push_back(port("first_time", "Первое время", TypedValue::String));
        description.inputs.push_back(port("second_time", "Второе время", TypedValue::String));
        description.outputs.push_back(port("result", "Результат", TypedValue::Bool));
        // The position of a label is the stored value: evaluateCompare switches on 0 to 5 in
        // exactly this order. Inserting or moving a label changes the meaning of saved nodes
        // unless the cases there move too.
        description.properties.emplace_back(
                QStringLiteral("type"), timeNodeText("Тип сравнения"),
                TypedValue::fromEnum(Model::EnumValue(0)),
                Model::ValueLimits::fromEnumLimits(
                        {timeNodeText("< Меньше"), timeNodeText("> Больше"), timeNodeText("= Равно"),
                         timeNodeText("<= Меньше или равно"), timeNodeText(">= Больше или равно"),
                         timeNodeText("!= Не равно")}));
        break;
    case DifferenceMs:
        description.inputs.push_back(port("first_time", "Первое время", TypedValue::String));
        description.inputs.push_back(port("second_time", "Второе время", TypedValue::String));
        description.outputs.push_back(port(
                "result", "Разница, мс", TypedValue::Integer, TypedValue(), QString(),
                "Разница между первым и вторым временем, если первое время меньше второго, то "
                "разница положительная, иначе - отрицательная"));
        break;
    case AddIntervalMs: {
        description.inputs.push_back(port("time", "Время", TypedValue::String));
        // Input and property share the name interval, and the third argument ties them together;
        // evaluateAddInterval reads the property.
        description.inputs.push_back(port("interval", "Интервал", TypedValue::Integer,
                                          TypedValue(), QStringLiteral("interval"),
                                          "Интервал для добавления ко времени, в миллисекундах"));
        description.outputs.push_back(port("result", "Результат", TypedValue::String));
        Model::ValueLimits limits
                = Model::ValueLimits::fromIntegerLimits(-9007199254740991LL, 9007199254740991LL);
        limits.setInputHint(Model::InputHint::IntervalMs);
        description.properties.emplace_back(QStringLiteral("interval"), timeNodeText("Интервал"),
                                            TypedValue::fromInteger(1000), limits,
                                            timeNodeText("Интервал для добавления ко времени"));
        break;
    }
    case Format:
        description.inputs.push_back(
                port("time", "Время", TypedValue::String, TypedValue(), QString(),
                     "Строка времени, может содержать дату и время или только один из "
                     "компонентов"));
        description.inputs.push_back(port("format_string", "Формат", TypedValue::String,
                                          TypedValue(), QStringLiteral("format_string")));
        description.outputs.push_back(port("result", "Результат", TypedValue::String));
        description.properties.emplace_back(
                QStringLiteral("format_string"), timeNodeText("Формат"),
                TypedValue::fromString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), Model::ValueLimits(),
                timeNodeText("Формат выходной строки. Синтаксис форматной строки следует синтаксису "
                     "форматирования времени Qt (https://doc.qt.io/qt-6/qtime.html#toString, "
                     "https://doc.qt.io/qt-6/qdate.html#toString)"));
        // This property has no matching input, so the locale is set on the node and cannot come
        // from the graph.
        description.properties.emplace_back(
                QStringLiteral("locale"), timeNodeText("Локаль"),
                TypedValue::fromString(QStringLiteral("ru_RU")), Model::ValueLimits(),
                timeNodeText("Код локали для форматирования дат и времени, если выбран формат, "
                     "зависящий от локали. Может быть от двух букв обозначения языка, например "
                     "'ru', 'en', до более подробных спецификаций, например 'ru_RU', 'en_GB, "
                     "'en_US' и т.д. Подробнее: https://doc.qt.io/qt-6/qlocale.html#QLocale-1"));
        break;
    }
    return description;
}

void ActionTimeOpsNode::evaluate()
{
    switch (operation) {
    case ToString:
        evaluateToString();
        break;
    case FromString:
        evaluateFromString();
        break;
    case Compare:
        evaluateCompare();
        break;
    case DifferenceMs:
        evaluateDifference();
        break;
    case AddIntervalMs:
        evaluateAddInterval();
        break;
    case Format:
        evaluateFormat();
        break;
    }
}

// Builds the two halves separately and writes whichever are valid: date and time, date alone, time
// alone, or a void value when neither is. An impossible date is dropped without spoiling the time,
// so year 2024, month 2, day 30 at 12:00 gives only the time.
void ActionTimeOpsNode::evaluateToString()
{
    const auto component = [this](const char *name) {
        return qint32(input(QString::fromUtf8(name)).value().toInteger());
    };
    QDate date;
    // The link on the year decides whether there is a date at all; month and day are ignored
    // without it. An impossible combination leaves QDate invalid.
    if (input(QStringLiteral("year")).isLinked())
        date = QDate(component("year"), component("month"), component("day"));
    QTime time;
    const int hour = component("hour");
    const int minute = component("minute");
    const int second = component("second");
    const int ms = component("millisecond");
    // One component out of range, such as hour 24, leaves the whole time invalid; nothing is
    // carried over into the next day.
    if (QTime::isValid(hour, minute, second, ms))
        time = QTime(hour, minute, second, ms);

    // Stays void unless a branch below fills it, so an unusable set of components does not leave
    // the output with an earlier text.
    TypedValue result;
    if (date.isValid() && time.isValid())
        result = TypedValue::fromString(
                QDateTime(date, time).toString(QLatin1String(dateTimeTextFormat)));
    else if (date.isValid())
        result = TypedValue::fromString(date.toString(QLatin1String(dateTextFormat)));
    else if (time.isValid())
        result = TypedValue::fromString(time.toString(QLatin1String(timeTextFormat)));
    output(QStringLiteral("string")).setValue(result);
}

void ActionTimeOpsNode::evaluateFromString()
{
    const DateTimeParts parts = parseDateTimeText(input(QStringLiteral("string")).value().toString());
    // Writes a void value for a component that is not present. The flag is needed because an
    // invalid QDate answers 0 and an invalid QTime answers -1, which would otherwise reach the
    // graph as numbers.
    const auto set = [this](const char *name, bool present, int value) {
        output(QString::fromUtf8(name))
                .setValue(present ? TypedValue::fromInteger(value) : TypedValue());
    };
    // Date and time are judged apart: a text holding only a time fills the four time outputs and
    // leaves year, month and day void.
    const bool dated = hasDate(parts);
    set("year", dated, parts.date.year());
    set("month", dated, parts.date.month());
    set("day", dated, parts.date.day());
    const bool timed = hasTime(parts);
    set("hour", timed, parts.time.hour());
    set("minute", timed, parts.time.minute());
    set("second", timed, parts.time.second());
    set("millisecond", timed, parts.time.msec());
}

void ActionTimeOpsNode::evaluateCompare()
{
    const auto [a, b] = completedMoments(
            parseDateTimeText(input(QStringLiteral("first_time")).value().toString()),
            parseDateTimeText(input(QStringLiteral("second_time")).value().toString()));
    // Positive when the first time is the earlier one, so the tests below look reversed: "first <
    // second" is difference > 0. For 09:00 and 10:00 on one day the difference is 3600000, and
    // cases 0, 3 and 5 are true.
    const qint64 difference = a.msecsTo(b);
    TypedValue result;
    switch (property(QStringLiteral("type")).value().toInteger()) {
    case 0:
        result = TypedValue::fromBool(difference > 0);
        break;
    case 1:
        result = TypedValue::fromBool(difference < 0);
        break;
    case 2:
        result = TypedValue::fromBool(difference == 0);
        break;
    case 3:
        result = TypedValue::fromBool(difference >= 0);
        break;
    case 4:
        result = TypedValue::fromBool(difference <= 0);
        break;
    case 5:
        result = TypedValue::fromBool(difference != 0);
        break;
    // An index outside the six comparisons leaves the result void, which is distinct from false.
    default:
        break;
    }
    output(QStringLiteral("result")).setValue(result);
}

// Completes the two texts by the same rules as evaluateCompare, so both operations agree on the
// order of a pair. The result is second minus first: 10:00 and then 09:30 gives -1800000. Two
// texts with neither half fall on the same default moment and give 0.
void ActionTimeOpsNode::evaluateDifference()
{
    const auto [a, b] = completedMoments(
            parseDateTimeText(input(QStringLiteral("first_time")).value().toString()),
            parseDateTimeText(input(QStringLiteral("second_time")).value().toString()));
    output(QStringLiteral("result")).setValue(TypedValue::fromInteger(a.msecsTo(b)));
}

void ActionTimeOpsNode::evaluateAddInterval()
{
    DateTimeParts parts = parseDateTimeText(input(QStringLiteral("time")).value().toString());
    const qint64 interval = property(QStringLiteral("interval")).value().toInteger();
    // A missing time counts as midnight, so a bare date can be moved too, and its result then
    // carries a time as well.
    if (!hasTime(parts))
        parts.time = QTime(0, 0);
    TypedValue result;
    // Without a date there is no day to carry into, so the result remains a time alone. With one,
    // the addition crosses day, month and year ends: one second after 23:59:59.500 on 31 January
    // is 00:00:00.500 on 1 February.
    if (!hasDate(parts))
        result = TypedValue::fromString(
                addWrappedMs(parts.time, interval).toString(QLatin1String(timeTextFormat)));
    else
        result = TypedValue::fromString(QDateTime(parts.date, parts.time)
                                                .addMSecs(interval)
                                                .toString(QLatin1String(dateTimeTextFormat)));
    output(QStringLiteral("result")).setValue(result);
}

void ActionTimeOpsNode::evaluateFormat()
{
    const DateTimeParts parts = parseDateTimeText(input(QStringLiteral("time")).value().toString());
    // The locale supplies the language of month and day names; the order of the fields comes from
    // the pattern. QLocale falls back to the C locale for a name it does not recognise.
    const QLocale locale(property(QStringLiteral("locale")).value().toString());
    const QString format = property(QStringLiteral("format_string")).value().toString();
    TypedValue result;
    // Unlike comparison and addition, nothing is filled in here: the overload is chosen by what
    // the text really holds, so no invented date or midnight is shown to the user. A text with
    // neither half gives a void result.
    if (hasDate(parts) && hasTime(parts))
        result = TypedValue::fromString(locale.toString(QDateTime(parts.date, parts.time), format));
    else if (hasDate(parts))
        result = TypedValue::fromString(locale.toString(parts.date, format));
    else if (hasTime(parts))
        result = TypedValue::fromString(locale.toString(parts.time, format));
    output(QStringLiteral("result")).setValue(result);
}
