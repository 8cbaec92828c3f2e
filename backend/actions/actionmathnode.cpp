/*
 * Computes one arithmetic operation per node, chosen from the type id at construction.
 * nodeDescription turns the operation's table row into ports, and the evaluating methods find
 * those ports again by name. evaluate first deals with trigonometry, rounding and clamping, which
 * have rules of their own, and sends the rest to an integer or a floating-point version, the
 * integer one only if every input holds an Integer. A division without a quotient publishes Void,
 * and the methods here store nothing in the node between runs except through its outputs.
 */
#include "actions/actionmathnode.h"

#include "actions/actionnodetypetable.h"

#include <array>
#include <cmath>
#include <limits>

using Model::TypedValue;

namespace {

struct MathPortRow
{
    // The key by which the evaluating methods look the port up, so it must match the strings used
    // there.
    const char *name;
    const char *description;
};

struct MathRow
{
    const char *type;
    const char *name;
    const char *helpText;
    std::vector<MathPortRow> inputs;
    std::vector<MathPortRow> outputs;
};

// Built on the first call and then kept; the local static delays construction of the vectors until
// the table is needed, so static objects of other files cannot meet it half built. A row names no
// Operation, so its position is what ties it to the enumeration: rows and enumeration values have
// to move together.
const std::array<MathRow, 12> &mathRows()
{
    static const std::array<MathRow, 12> rows = {{
            {"math/add", "+ Сложение",
             "Складывает два числа и выдает результат. Если на входе строки - объединяет их в "
             "одну строку",
             {{"input1", "Слагаемое"}, {"input2", "Слагаемое"}},
             {{"result", "Сумма"}}},
            {"math/sub", "- Вычитание",
             "Вычитает из первого числа второе и выдает результат. Если на входе строки, то "
             "убирает все совпадения со второй строкой из первой и выдает результат",
             {{"input1", "Уменьшаемое"}, {"input2", "Вычитаемое"}},
             {{"result", "Разность"}}},
            {"math/mul", "* Умножение", "Перемножает множители и выдает результат",
             {{"input1", "Множитель"}, {"input2", "Множитель"}},
             {{"result", "Произведение"}}},
            {"math/div", "/ Деление",
             "Делит Делимое на Делитель и выдает результат деления и остаток. Если все входные "
             "числа целые, то результат и остаток тоже целые, иначе дробные",
             {{"input1", "Делимое"}, {"input2", "Делитель"}},
             {{"result", "Частное"}, {"remainder", "Остаток"}}},
            {"math/pow", "^ Возведение в степень",
             "Возводит Основание в степень Показатель и выдает результат",
             {{"input1", "Основание"}, {"input2", "Показатель"}},
             {{"result", "Результат"}}},
            {"math/max", "Максимум", "Выдает максимальное из двух входящих чисел",
             {{"input1", "Число"}, {"input2", "Число"}},
             {{"result", "Максимум"}}},
            {"math/min", "Минимум", "Выдает минимальное из двух входящих чисел",
             {{"input1", "Число"}, {"input2", "Число"}},
             {{"result", "Минимум"}}},
            {"math/abs", "Модуль", "Выдает модуль (абсолютное значение) входящего числа",
             {{"input1", "Число"}},
             {{"result", "Модуль"}}},
            {"math/trig", "Тригонометрия",
             "Рассчитывает различные тригонометрические функции от угла в радианах",
             {{"input1", "Радианы"}},
             {{"sin", "Синус"}, {"cos", "Косинус"}, {"tan", "Тангенс"}, {"ctan", "Котангенс"}}},
            {"math/atrig", "Обратная тригонометрия",
             "Рассчитывает различные обратные тригонометрические функции от входящего значения. "
             "Результат выдается в радианах",
             {{"input1", "Число"}},
             {{"asin", "Арксинус"},
              {"acos", "Арккосинус"},
              {"atan", "Арктангенс"},
              {"actan", "Арккотангенс"}}},
            {"math/clamp", "Ограничение",
             "Ограничивает входящее Число между Минимальным и Максимальным значениями. То есть, "
             "если число меньше минимума, то выдается минимальное значение, если больше максимума "
             "- максимальное, иначе выдается оригинальное значения Числа.",
             {{"input1", "Число"}, {"min", "Минимальное значение"}, {"max", "Максимальное значение"}},
             {{"result", "Число"}}},
            {"math/round", "Округление", "Округляет входящее Число до заданного знака после запятой",
             {{"input1", "Число"}, {"precision", "Знаки после запятой"}},
             {{"result", "Число"}}},
    }};
    return rows;
}

// Only addition and subtraction admit text, since evaluateReal can join strings or remove one from
// another. The output argument matters just for the two trigonometric operations, which take
// integers as well but give Double. Where both number types are listed, evaluate settles the
// matter at run time from the actual inputs.
std::vector<TypedValue::Type> mathPortTypes(ActionMathNode::Operation operation,
                                            const QString &port, bool output)
{
    using Op = ActionMathNode;
    if (operation == Op::Add || operation == Op::Sub)
        return {TypedValue::Integer, TypedValue::Double, TypedValue::String};
    if (operation == Op::Trig || operation == Op::ATrig)
        return output ? std::vector<TypedValue::Type>{TypedValue::Double}
                      : std::vector<TypedValue::Type>{TypedValue::Integer, TypedValue::Double};
    if (operation == Op::Round)
        return port == QLatin1String("precision") ? std::vector<TypedValue::Type>{TypedValue::Integer}
                                                  : std::vector<TypedValue::Type>{TypedValue::Double};
    return {TypedValue::Integer, TypedValue::Double};
}

// Two's-complement wrap-around, as unsigned arithmetic gives it.
qint64 wrappingAdd(qint64 a, qint64 b) { return qint64(quint64(a) + quint64(b)); }
// The detour through unsigned avoids signed overflow, which is undefined in C++. Abs relies on it
// too: 0 minus the smallest integer gives the smallest integer again.
qint64 wrappingSub(qint64 a, qint64 b) { return qint64(quint64(a) - quint64(b)); }
qint64 wrappingMul(qint64 a, qint64 b) { return qint64(quint64(a) * quint64(b)); }

} // namespace

// operationForType runs twice because the base class is constructed before the operation member,
// which therefore cannot be passed to nodeDescription yet.
ActionMathNode::ActionMathNode(ActionInstance *instance, const QString &type)
    : ActionNode(instance, nodeDescription(operationForType(type)))
    , operation(operationForType(type))
{ }

QString ActionMathNode::typeForOperation(Operation operation)
{
    return typeOfOperation(mathRows(), operation);
}

// The last argument is the fallback: a type id that is not in the table makes the node an
// addition.
ActionMathNode::Operation ActionMathNode::operationForType(const QString &type)
{
    return operationOfType(mathRows(), type, Add);
}

Model::NodeDescription ActionMathNode::nodeDescription(Operation operation)
{
    Model::NodeDescription description(typeForOperation(operation), QString());
    description.category = QStringLiteral("Математические операции");
    const MathRow *found = operationRow(mathRows(), operation);
    // An operation without a row gets a description with no ports or settings.
    if (!found)
        return description;
    const MathRow &row = *found;
    description.name = QString::fromUtf8(row.name);
    description.helpText = QString::fromUtf8(row.helpText);
    for (const MathPortRow &port : row.inputs) {
        const QString name = QString::fromUtf8(port.name);
        // "precision" is the one port tied to a setting: the input names the property of the same
        // name declared for Round below, so the two spellings must stay equal. The other ports
        // pass an empty name.
        const bool precision = name == QLatin1String("precision");
        description.inputs.push_back(Model::InputDeclaration(
                name, QString::fromUtf8(port.description), mathPortTypes(operation, name, false),
                precision ? name : QString(), TypedValue()));
    }
    for (const MathPortRow &port : row.outputs) {
        const QString name = QString::fromUtf8(port.name);
        description.outputs.push_back(Model::InputDeclaration(
                name, QString::fromUtf8(port.description), mathPortTypes(operation, name, true),
                QString(), TypedValue()));
    }
    if (operation == Round) {
        // The position of a name in this list is the mode number that evaluateRound switches on: 0
        // to nearest, 1 up, 2 down. A name inserted in the middle would shift the ones after it.
        description.properties.push_back(Model::PropertyDeclaration(
                QStringLiteral("type"), QStringLiteral("Тип"),
                TypedValue::fromEnum(Model::EnumValue(0)),
                Model::EnumLimits({QStringLiteral("К ближайшему"), QStringLiteral("Вверх"),
                                   QStringLiteral("Вниз")}),
                QStringLiteral("Вид округления. К ближайшему - естественное округление. Вверх - "
                               "всегда округляется к большему числу. Вниз - всегда округляется "
                               "к меньшему числу")));
        description.properties.push_back(Model::PropertyDeclaration(
                QStringLiteral("precision"), QStringLiteral("Знаки после запятой"),
                TypedValue::fromInteger(0), Model::IntegerLimits(0, 32)));
    }
    return description;
}

void ActionMathNode::evaluate()
{
    // An operation may lack one of these ports, as Abs lacks input2; value_or then supplies Void,
    // which the operation does not use.
    const TypedValue a = inputValue(QStringLiteral("input1")).value_or(TypedValue());
    const TypedValue b = inputValue(QStringLiteral("input2")).value_or(TypedValue());
    // One input of another type is enough to leave integer mode: 7 by 2 gives 3 and remainder 1,
    // while 7 by 2.0 gives 3.5 and remainder 1.0. For Clamp the two bounds count as well.
    bool integerMode = true;
    for (const ActionInput &port : inputs())
        integerMode = integerMode && port.effectiveValue().type == TypedValue::Integer;

    switch (operation) {
    case Trig:
    case ATrig:
        evaluateTrig(a.toDouble(), operation == ATrig);
        return;
    case Round:
        evaluateRound(a.toDouble());
        return;
    // The upper bound is applied first and the lower one last, so the minimum wins when the bounds
    // are crossed: 5 with min 10 and max 3 becomes 3, then 10. Both branches keep this order.
    case Clamp: {
        const TypedValue &low = input(QStringLiteral("min")).effectiveValue();
        const TypedValue &high = input(QStringLiteral("max")).effectiveValue();
        ActionOutput &result = output(QStringLiteral("result"));
        if (integerMode) {
            const qint64 m = a.toInteger() > high.toInteger() ? high.toInteger() : a.toInteger();
            result.setValue(TypedValue::fromInteger(m >= low.toInteger() ? m : low.toInteger()));
        } else {
            // A NaN input fails the comparison, so it becomes the upper bound before the lower one
            // is applied.
            const double m = a.toDouble() < high.toDouble() ? a.toDouble() : high.toDouble();
            result.setValue(TypedValue::fromDouble(low.toDouble() > m ? low.toDouble() : m));
        }
        return;
    }
    default:
        break;
    }
    if (integerMode)
        evaluateInteger(a.toInteger(), b.toInteger());
    else
        evaluateReal(a, b);
}

// Called only when every input is an Integer, so add, subtract and multiply stay exact up to 64
// bits and wrap beyond. Pow is the one operation here whose result is a Double.
void ActionMathNode::evaluateInteger(qint64 a, qint64 b)
{
    ActionOutput &result = output(QStringLiteral("result"));
    switch (operation) {
    case Add:
        result.setValue(TypedValue::fromInteger(wrappingAdd(a, b)));
        break;
    case Sub:
        result.setValue(TypedValue::fromInteger(wrappingSub(a, b)));
        break;
    case Mul:
        result.setValue(TypedValue::fromInteger(wrappingMul(a, b)));
        break;
    case Div: {
        ActionOutput &remainder = output(QStringLiteral("remainder"));
        // The smallest integer divided by -1 has no 64-bit quotient: no result, as for zero.
        if (b == 0 || (b == -1 && a == std::numeric_limits<qint64>::min())) {
            result.setValue(TypedValue());
            remainder.setValue(TypedValue());
            break;
        }
        // C++ division truncates toward zero, so the remainder takes the sign of the dividend: -7
        // by 2 gives -3 and -1. Quotient times divisor plus remainder gives the dividend back.
        const qint64 quotient = a / b;
        result.setValue(TypedValue::fromInteger(quotient));
        remainder.setValue(TypedValue::fromInteger(a - quotient * b));
        break;
    }
    case Pow:
        // A Double even for integer inputs, since a negative exponent leaves the integers: 2 to
        // the power -1 is 0.5.
        result.setValue(TypedValue::fromDouble(std::pow(double(a), double(b))));
        break;
    case Max:
        result.setValue(TypedValue::fromInteger(b >= a ? b : a));
        break;
    case Min:
        result.setValue(TypedValue::fromInteger(b <= a ? b : a));
        break;
    case Abs:
        // The smallest integer stays itself, as the two's-complement negation gives it.
        result.setValue(TypedValue::fromInteger(a < 0 ? wrappingSub(0, a) : a));
        break;
    default:
        break;
    }
}

// Called as soon as one input is not an Integer. Apart from the text cases everything is computed
// in Double, so the maximum of 3 and 2.5 comes out as 3.0, and integers beyond 2^53 may lose their
// last digits.
void ActionMathNode::evaluateReal(const TypedValue &a, const TypedValue &b)
{
    ActionOutput &result = output(QStringLiteral("result"));
    const double x = a.toDouble();
    const double y = b.toDouble();
    switch (operation) {
    case Add:
        // The first operand alone decides: text there is joined with the text form of the second
        // operand, whereas a number followed by text is added as two numbers.
        if (a.type == TypedValue::String)
            result.setValue(TypedValue::fromString(a.toString() + b.toString()));
        else
            result.setValue(TypedValue::fromDouble(x + y));
        break;
    case Sub:
        // Unlike addition, this needs text on both sides; otherwise both are subtracted as
        // numbers. Each occurrence is taken out, so "banana" less "an" leaves "ba", and an empty
        // second string changes nothing.
        if (a.type == TypedValue::String && b.type == TypedValue::String) {
            QString text = a.toString();
            const QString removed = b.toString();
            if (!removed.isEmpty())
                text.remove(removed, Qt::CaseSensitive);
            result.setValue(TypedValue::fromString(text));
        } else {
            result.setValue(TypedValue::fromDouble(x - y));
        }
        break;
    case Mul:
        result.setValue(TypedValue::fromDouble(x * y));
        break;
    case Div: {
        ActionOutput &remainder = output(QStringLiteral("remainder"));
        // True for -0.0 as well. Without this check floating-point division would publish an
        // infinity or a NaN instead of Void.
        if (y == 0.0) {
            result.setValue(TypedValue());
            remainder.setValue(TypedValue());
            break;
        }
        result.setValue(TypedValue::fromDouble(x / y));
        // fmod goes with the truncated quotient, not with the fractional one set just above: 7.5
        // by 2 gives 3.75 and 1.5. Its sign follows x.
        remainder.setValue(TypedValue::fromDouble(std::fmod(x, y)));
        break;
    }
    case Pow:
        result.setValue(TypedValue::fromDouble(std::pow(x, y)));
        break;
    case Max:
        result.setValue(TypedValue::fromDouble(y > x ? y : x));
        break;
    case Min:
        result.setValue(TypedValue::fromDouble(y < x ? y : x));
        break;
    case Abs:
        result.setValue(TypedValue::fromDouble(std::fabs(x)));
        break;
    default:
        break;
    }
}

// One input feeds four outputs, named in the tables below exactly as in mathRows. Arguments
// outside a function's domain follow the maths library: the arcsine of 2 is a NaN, and it is
// published as a Double.
void ActionMathNode::evaluateTrig(double value, bool inverse)
{
    // Being constexpr, it can be read by the actan lambda without a capture; a capture would rule
    // out the conversion to the plain function pointer in TrigOutput.
    constexpr double halfPi = 1.5707963267948966;
    struct TrigOutput
    {
        const char *name;
        double (*compute)(double);
    };
    static const TrigOutput direct[] = {
            {"sin", [](double x) { return std::sin(x); }},
            {"cos", [](double x) { return std::cos(x); }},
            {"tan", [](double x) { return std::tan(x); }},
            {"ctan", [](double x) { return std::cos(x) / std::sin(x); }},
    };
    // Must have as many entries as direct: the loop below picks one of the two with a conditional
    // expression, which needs both to be of the same array type. The arccotangent is computed as
    // pi/2 minus the arctangent, so its values lie between 0 and pi: 0 gives pi/2 and 1 gives
    // pi/4.
    static const TrigOutput reverse[] = {
            {"asin", [](double x) { return std::asin(x); }},
            {"acos", [](double x) { return std::acos(x); }},
            {"atan", [](double x) { return std::atan(x); }},
            {"actan", [](double x) { return halfPi + std::atan(-x); }},
    };
    // Only what is linked is computed.
    for (const TrigOutput &port : inverse ? reverse : direct) {
        ActionOutput &target = output(QString::fromLatin1(port.name));
        if (target.isLinked())
            target.setValue(TypedValue::fromDouble(port.compute(value)));
    }
}

// Scales by a power of ten, rounds to a whole number and scales back. For -1.25 with precision 1
// the factor is 10 and the scaled value -12.5: nearest gives -1.3, up gives -1.2 and down gives
// -1.3.
void ActionMathNode::evaluateRound(double value)
{
    const qint64 precision =
            inputValue(QStringLiteral("precision")).value_or(TypedValue()).toInteger();
    const qint64 mode = propertyValue(QStringLiteral("type")).value_or(TypedValue()).toInteger();
    double factor = std::pow(10.0, double(precision));
    // A negative precision gives a factor below 1, for example 0.01 for -2; raising it to 1 makes
    // such a precision act like 0 instead of rounding to hundreds.
    if (factor < 1.0)
        factor = 1.0;
    double rounded = value;
    switch (mode) {
    case 0:
        // std::round takes halves away from zero, so with precision 0 the value 2.5 becomes 3 and
        // -2.5 becomes -3.
        rounded = std::round(value * factor) / factor;
        break;
    case 1:
        // Up means toward positive infinity, not away from zero: -2.5 becomes -2.
        rounded = std::ceil(value * factor) / factor;
        break;
    case 2:
        rounded = std::floor(value * factor) / factor;
        break;
    // A mode outside the three choices passes the value on unrounded.
    default:
        break;
    }
    output(QStringLiteral("result")).setValue(TypedValue::fromDouble(rounded));
}
