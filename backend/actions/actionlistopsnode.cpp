/*
 * Evaluates one list operation per node, chosen from the type id when the node is constructed. A
 * table gives each operation its id and texts, nodeDescription builds the ports and settings, and
 * evaluate later finds those ports by the same names, reads the list and sets the outputs. An
 * answer that does not exist, such as the element at an index past the end, is published as Void
 * rather than reported as an error. Foreach alone keeps state that changes from run to run: an
 * index and a flag, with which a queued call runs the whole instance again for the next element.
 */
#include "actions/actionlistopsnode.h"

#include "actions/actioninstance.h"
#include "actions/actionnodetypetable.h"

#include <QByteArray>
#include <QMetaObject>

#include <algorithm>
#include <array>

using Model::TypedValue;
using ValueList = std::vector<TypedValue>;

namespace {

struct ListOpsRow
{
    const char *type;
    const char *name;
    const char *helpText;
};

// A row carries no Operation, so its position is its link to the enumeration: row 0 is Concat, row
// 12 is ToHex. A new operation needs its row at the index of its value, a larger array size, and a
// case in both nodeDescription and evaluate.
const std::array<ListOpsRow, 13> listOpsRows = {{
        {"listops/concat", "Сложение", "Объединяет два списка, добавляя второй в конец первого"},
        {"listops/getbyindex", "Элемент",
         "Получает элемент списка по индексу. Если индекс указывает за пределы списка, выдает "
         "отсутствие сигнала"},
        {"listops/slice", "Отрезок",
         "Разбивает список на два. Первый список состоит из элементов исходного, начиная с "
         "Индекса начала, и содержит Длину элементов. Второй - содержит все оставшиеся элементы "
         "исходного списка"},
        {"listops/average", "Среднее арифметическое",
         "Находит среднее арифметическое значение дле всех элементов списка. Перед расчетом "
         "элементы преобразуются к дробному числу"},
        {"listops/accumulate", "Сумма значений списка",
         "Суммирует все значения списка и выдает результат. Поддерживает целые, дробные числа и "
         "строки"},
        {"listops/max", "Максимум списка",
         "Находит максимальный элемент списка и выдает результат. Поддерживает целые, дробные "
         "числа и строки"},
        {"listops/min", "Минимум списка",
         "Находит минимальный элемент списка и выдает результат. Поддерживает целые, дробные "
         "числа и строки"},
        {"listops/length", "Длина списка", "Выдает длину списка"},
        {"listops/indexof", "Индекс элемента",
         "Выдает индекс элемента списка по значению, если он есть. Если элемента в списке нет, "
         "выдает отсутствие сигнала"},
        {"listops/foreach", "Для каждого элемента",
         "Выполняет действие для каждого элемента списка и останавливается. Выполняются все "
         "узлы действия, а не только те, которые подключены к этому узлу. Поэтому используйте "
         "узлы Контроля исполнения для ограничения выполняемых узлов"},
        {"listops/sort", "Сортировка",
         "Сортирует список и выдает результат. Поддерживаются численные, логические и строковые "
         "элементы"},
        {"listops/fromhex", "Байты из HEX",
         "Преобразует hex-кодированную строку в список байт. Байты на выходе имеют значения от 0 "
         "до 255. Если какие-то значения строки не могут быть конвертированы в байт, они "
         "игнорируются"},
        {"listops/tohex", "HEX из байтов",
         "Преобразует список байт в hex-кодированную строку. Если какие-то значения списка не "
         "могут быть конвертированы в байт, они игнорируются. Значения байт на входе могут быть "
         "от -128 до 127 или от 0 до 255"},
}};

// Declares an input or an output alike. linkedProperty, when given, names a setting that
// nodeDescription declares beside the port, as with "index" and "length"; a null linkedProperty or
// help becomes an empty string.
Model::InputDeclaration listPort(const char *name, const char *description,
                                 std::vector<TypedValue::Type> types = {},
                                 const char *linkedProperty = nullptr,
                                 const TypedValue &defaultValue = TypedValue(),
                                 const char *help = nullptr)
{
    return Model::InputDeclaration(
            QString::fromUtf8(name), QString::fromUtf8(description), types,
            linkedProperty ? QString::fromUtf8(linkedProperty) : QString(), defaultValue,
            help ? QString::fromUtf8(help) : QString());
}

// The limits are default-constructed, so no range is stated here; evaluate does its own checks for
// negative and too large values.
Model::PropertyDeclaration listSetting(const char *name, const char *description, qint64 value)
{
    return Model::PropertyDeclaration(QString::fromUtf8(name), QString::fromUtf8(description),
                                      TypedValue::fromInteger(value), Model::ValueLimits());
}

// The sort order: by type tag first, then by value within a type; values of the types
// without an order never come first.
bool listElementLess(const TypedValue &a, const TypedValue &b)
{
    // A mixed list ends up grouped by type, and each case below can then read both elements with
    // the same conversion.
    if (a.type != b.type)
        return a.type < b.type;
    switch (a.type) {
    case TypedValue::Integer:
    case TypedValue::Enum:
        return a.toInteger() < b.toInteger();
    case TypedValue::Double:
        return a.toDouble() < b.toDouble();
    case TypedValue::Bool:
        // False sorts before true. Equal values give false, as the strict ordering required by the
        // sort demands.
        return !a.toBool() && b.toBool();
    case TypedValue::String:
        // Compares character codes without regard to locale, so Latin capitals come before small
        // letters: "b", "B", "a" sort to "B", "a", "b".
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive) < 0;
    default:
        // False in both directions means equivalent, so the stable sort leaves such elements in
        // their input order within their type.
        return false;
    }
}

// The extreme element by the first element's type; Void for an empty list or a type
// without an order. Only a strictly better value replaces the running one.
TypedValue listExtreme(const ValueList &list, bool maximum)
{
    if (list.empty())
        return TypedValue();
    // convert turns an element into a plain comparable value and make wraps the winner again.
    // Every element goes through the same convert, so a mixed list is compared as the type of its
    // first element. For the maximum of 4, 9, 9, 2 the running value goes from 4 to 9, and the
    // second 9 leaves it alone.
    const auto pick = [&](auto convert, auto make) {
        auto best = convert(list.front());
        for (const TypedValue &element : list) {
            const auto value = convert(element);
            if (maximum ? value > best : value < best)
                best = value;
        }
        return make(best);
    };
    switch (list.front().type) {
    case TypedValue::Integer:
    // Bool shares the integer path, so the extreme of a list of Bools comes out as an Integer.
    case TypedValue::Bool:
        return pick([](const TypedValue &v) { return v.toInteger(); }, TypedValue::fromInteger);
    case TypedValue::Double:
        return pick([](const TypedValue &v) { return v.toDouble(); }, TypedValue::fromDouble);
    case TypedValue::String:
        return pick([](const TypedValue &v) { return v.toString(); }, TypedValue::fromString);
    default:
        return TypedValue();
    }
}

// Adds or joins by the first element's type, converting the others to it. An empty list, or a
// first element of a type with no case here, gives an empty list, whereas listExtreme gives Void
// in the same situations.
TypedValue listSum(const ValueList &list)
{
    if (list.empty())
        return TypedValue::fromList({});
    switch (list.front().type) {
    case TypedValue::Integer:
    case TypedValue::Bool: {
        // Two's-complement wrap-around, as the unsigned sum gives it.
        quint64 sum = 0;
        for (const TypedValue &element : list)
            sum += quint64(element.toInteger());
        return TypedValue::fromInteger(qint64(sum));
    }
    case TypedValue::Double: {
        double sum = 0.0;
        for (const TypedValue &element : list)
            sum += element.toDouble();
        return TypedValue::fromDouble(sum);
    }
    case TypedValue::String: {
        // Joined in list order without a separator: "a", "b", "c" give "abc".
        QString text;
        for (const TypedValue &element : list)
            text += element.toString();
        return TypedValue::fromString(text);
    }
    default:
        return TypedValue::fromList({});
    }
}

} // namespace

// The operation is worked out twice because the base class is constructed first, when the
// operation member has no value yet; passing the member to nodeDescription here would read it
// uninitialised.
ActionListOpsNode::ActionListOpsNode(ActionInstance *instance, const QString &type)
    : ActionNode(instance, nodeDescription(operationFromTypeId(type)))
    , operation(operationFromTypeId(type))
{ }

ActionListOpsNode::Operation ActionListOpsNode::operationFromTypeId(const QString &type)
{
    return operationOfType(listOpsRows, type, Concat);
}

QString ActionListOpsNode::typeIdOf(Operation operation)
{
    return typeOfOperation(listOpsRows, operation);
}

// Port and setting names are the contract with evaluate, which looks them up by string: a port
// renamed here needs the same change there.
Model::NodeDescription ActionListOpsNode::nodeDescription(Operation operation)
{
    Model::NodeDescription description(typeIdOf(operation), QString());
    description.category = QStringLiteral("Операции со списками");
    const ListOpsRow *row = operationRow(listOpsRows, operation);
    // An operation without a row gets only its category, with no ports or settings; the lines
    // below dereference the row and must not be reached with null.
    if (!row)
        return description;
    description.name = QString::fromUtf8(row->name);
    description.helpText = QString::fromUtf8(row->helpText);

    const std::vector<TypedValue::Type> list = {TypedValue::List};
    const std::vector<TypedValue::Type> integer = {TypedValue::Integer};
    const std::vector<TypedValue::Type> numbersAndText = {TypedValue::Integer, TypedValue::Double,
                                                          TypedValue::String};
    auto &inputs = description.inputs;
    auto &outputs = description.outputs;
    // evaluate makes the same exception for FromHex when it reads "first", and the two must stay
    // in step.
    if (operation != FromHex)
        inputs.push_back(listPort("first", "Список", list));
    switch (operation) {
    case Concat:
        inputs.push_back(listPort("second", "Список", list));
        outputs.push_back(listPort("result", "Список", list, nullptr, TypedValue(),
                                   "Результат, содержащий все элементы входных списков"));
        break;
    case GetByIndex:
        inputs.push_back(listPort("index", "Индекс", integer, "index"));
        description.properties.push_back(listSetting("index", "Индекс", 0));
        outputs.push_back(listPort("result", "Элемент"));
        break;
    case Slice:
        inputs.push_back(listPort("index", "Индекс начала", integer, "index"));
        description.properties.push_back(listSetting("index", "Индекс начала", 0));
        inputs.push_back(listPort("length", "Длина", integer, "length"));
        description.properties.push_back(listSetting("length", "Длина", 1));
        outputs.push_back(listPort("result", "Отрезок", list));
        outputs.push_back(listPort("remainder", "Остаток", list));
        break;
    case Average:
        outputs.push_back(listPort("result", "Значение", {TypedValue::Double}));
        break;
    case Accumulate:
        outputs.push_back(listPort("result", "Значение", numbersAndText));
        break;
    case Max:
        outputs.push_back(listPort("result", "Максимум", numbersAndText));
        break;
    case Min:
        outputs.push_back(listPort("result", "Минимум", numbersAndText));
        break;
    case Length:
        outputs.push_back(listPort("result", "Длина", integer));
        break;
    case IndexOf:
        inputs.push_back(listPort("needle", "Элемент"));
        // Void is declared beside Integer because an element that is not in the list yields no
        // index.
        outputs.push_back(listPort("result", "Индекс", {TypedValue::Integer, TypedValue::Void}));
        break;
    case ForEach:
        inputs.push_back(listPort("reset_index", "Сброс индекса", {TypedValue::Bool}, nullptr,
                                  TypedValue::fromBool(false),
                                  "Сбрасывает индекс на 0, начиная выполнение заново"));
        outputs.push_back(listPort("activation", "Активация действия", {TypedValue::Bool},
                                   nullptr, TypedValue(),
                                   "Истинное значение, если действие было запущенно из-за "
                                   "итерации по списку"));
        outputs.push_back(listPort("index", "Индекс", {TypedValue::Integer, TypedValue::Void},
                                   nullptr, TypedValue(),
                                   "Индекс текущего элемента. Выдает отсутствие сигнала, если "
                                   "список пройден полностью"));
        outputs.push_back(listPort("item", "Элемент", {TypedValue::Void}, nullptr, TypedValue(),
                                   "Значение текущего элемента. Выдает отсутствие сигнала, если "
                                   "список пройден полностью"));
        break;
    case Sort:
        outputs.push_back(listPort("result", "Сортированный список", list));
        break;
    case FromHex:
        inputs.push_back(listPort("string", "HEX-строка", {TypedValue::String}));
        outputs.push_back(listPort("result", "Список байт", list));
        break;
    case ToHex:
        outputs.push_back(listPort("result", "HEX-строка", {TypedValue::String}));
        break;
    }
    return description;
}

void ActionListOpsNode::evaluate()
{
    // FromHex declares no "first" port, so it starts from an empty list instead of looking the
    // port up.
    const ValueList list = operation == FromHex
            ? ValueList()
            : input(QStringLiteral("first")).effectiveValue().toList();
    const auto n = qint64(list.size());
    // Foreach alone has no "result".
    ActionOutput *const found = findOutput(QStringLiteral("result"));
    // For ForEach the reference is bound to the invalid output merely so that it refers to
    // something; evaluateForEach sets its own outputs and does not use it.
    ActionOutput &result = found ? *found : ActionOutput::invalid();

    switch (operation) {
    case Concat: {
        ValueList joined = list;
        const ValueList second = input(QStringLiteral("second")).effectiveValue().toList();
        joined.insert(joined.end(), second.begin(), second.end());
        result.setValue(TypedValue::fromList(joined));
        break;
    }
    case GetByIndex: {
        const qint64 i = input(QStringLiteral("index")).effectiveValue().toInteger();
        // One unsigned comparison covers both ends: -1 turns into 2^64 - 1, which is not below n,
        // so it gives Void like an index past the end. With three elements, 0 to 2 are valid.
        result.setValue(quint64(i) < quint64(n) ? list[size_t(i)] : TypedValue());
        break;
    }
    case Slice: {
        const qint64 start = property(QStringLiteral("index")).effectiveValue().toInteger();
        const qint64 count = property(QStringLiteral("length")).effectiveValue().toInteger();
        ActionOutput &remainder = output(QStringLiteral("remainder"));
        // With negative values turned away here, the subtraction and the iterator arithmetic below
        // work on non-negative numbers only.
        if (start < 0 || count < 0) {
            result.setValue(TypedValue());
            remainder.setValue(TypedValue());
        } else if (start > n - count) { // start + count > n, without overflow
            result.setValue(TypedValue::fromList(list));
            remainder.setValue(TypedValue::fromList({}));
        } else {
            // The remainder joins what lies on both sides of the cut: from a, b, c, d, e with
            // start 1 and length 2 the result is b, c and the remainder a, d, e. A start equal to
            // the list size with length 0 still gets here and gives an empty result, with the
            // whole list as remainder.
            const auto first = list.begin() + start;
            const auto last = first + count;
            ValueList rest(list.begin(), first);
            rest.insert(rest.end(), last, list.end());
            result.setValue(TypedValue::fromList(ValueList(first, last)));
            remainder.setValue(TypedValue::fromList(rest));
        }
        break;
    }
    case Average: {
        // Guards the division by n: the average of nothing is Void, not the NaN that 0.0 / 0.0
        // would give.
        if (list.empty()) {
            result.setValue(TypedValue());
            break;
        }
        double sum = 0.0;
        for (const TypedValue &element : list)
            sum += element.toDouble();
        result.setValue(TypedValue::fromDouble(sum / double(n)));
        break;
    }
    case Accumulate:
        result.setValue(listSum(list));
        break;
    case Max:
    case Min:
        result.setValue(listExtreme(list, operation == Max));
        break;
    case Length:
        result.setValue(TypedValue::fromInteger(n));
        break;
    case IndexOf: {
        const TypedValue needle = input(QStringLiteral("needle")).value();
        // The first match wins, so the needle 7 in 5, 7, 7 gives 1. Equality is that of TypedValue
        // itself, with no conversion made here.
        const auto at = std::find(list.begin(), list.end(), needle);
        result.setValue(at == list.end() ? TypedValue()
                                         : TypedValue::fromInteger(at - list.begin()));
        break;
    }
    case ForEach:
        evaluateForEach(list);
        break;
    case Sort: {
        ValueList sorted = list;
        // Stability matters because the comparison holds elements of types without an order equal;
        // they keep the order they came in.
        std::stable_sort(sorted.begin(), sorted.end(), listElementLess);
        result.setValue(TypedValue::fromList(sorted));
        break;
    }
    case FromHex: {
        // fromHex skips characters that are not hexadecimal digits, so separators do not disturb
        // it: "0A ff" gives 10 and 255.
        const QByteArray bytes = QByteArray::fromHex(
                input(QStringLiteral("string")).effectiveValue().toString().toLatin1());
        ValueList values;
        values.reserve(size_t(bytes.size()));
        // char may be signed; going through quint8 keeps the byte ff at 255 rather than -1.
        for (const char byte : bytes)
            values.push_back(TypedValue::fromInteger(quint8(byte)));
        result.setValue(TypedValue::fromList(values));
        break;
    }
    case ToHex: {
        QByteArray bytes;
        for (const TypedValue &element : list) {
            const qint64 value = element.toInteger();
            // Takes a byte in its signed or unsigned form: -1 and 255 both become ff, -128 and 128
            // both become 80. A value outside the range, such as 256, is left out instead of being
            // cut to its low bits, so the text may hold fewer bytes than the list has elements.
            if (value >= -128 && value <= 255)
                bytes.append(char(quint8(value & 0xff)));
        }
        result.setValue(TypedValue::fromString(QString::fromLatin1(bytes.toHex())));
        break;
    }
    }
}

// Emits one element per run and asks for the next run itself. For a list of two, the first run
// emits element 0 and queues a continuation, the second emits element 1 and queues again, and the
// third finds the index at 2, emits Void and queues nothing, which ends the walk. The index stays
// at the end, so later runs give Void until a reset or a longer list arrives.
void ActionListOpsNode::evaluateForEach(const ValueList &list)
{
    // A reset counts as a step of the walk: setting the flag makes this run emit element 0 and
    // advance, wherever the walk stood.
    if (input(QStringLiteral("reset_index")).effectiveValue().toBool()) {
        activatedByIteration = true;
        iterationIndex = 0;
    }
    // Published before the flag is cleared below, so it tells whether this run is a step of the
    // walk. A run started by something else between two steps publishes false, while item and
    // index already show the element that the next step will emit.
    output(QStringLiteral("activation")).setValue(TypedValue::fromBool(activatedByIteration));
    ActionOutput &item = output(QStringLiteral("item"));
    ActionOutput &index = output(QStringLiteral("index"));
    // An empty list gets here on its first run. The flag is left as it is, so a list that grows
    // later is walked on from this index.
    if (iterationIndex >= qint64(list.size())) {
        item.setValue(TypedValue());
        index.setValue(TypedValue());
        return;
    }
    item.setValue(list[size_t(iterationIndex)]);
    index.setValue(TypedValue::fromInteger(iterationIndex));
    // Only a step moves the index, so runs in between neither skip an element nor queue a second
    // continuation.
    if (!activatedByIteration)
        return;
    ++iterationIndex;
    activatedByIteration = false;
    // After the current run returns; dropped with the node. A run in progress by then
    // swallows it, and the flag set here lets the next run resume the walk.
    QMetaObject::invokeMethod(
            this,
            [this] {
                // Set before the request, since the run that it starts reads the flag.
                activatedByIteration = true;
                instance()->tryExecute();
            },
            Qt::QueuedConnection);
}
