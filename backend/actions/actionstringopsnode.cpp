/*
 * Implements the text nodes with one class whose operation, fixed at construction from the type
 * id, selects both the ports and the computation. A static table gives each operation its type id
 * and display texts; nodeDescription turns a row into ports and settings, and evaluate reads and
 * writes them by name. The port names in the two switches must therefore stay in step. Find and
 * Replace have their own methods, which choose between plain and regular-expression search by the
 * "regex" setting.
 */
#include "actions/actionstringopsnode.h"

#include "actions/actionnodetypetable.h"

#include <array>

using Model::TypedValue;

namespace {

// Holds plain pointers to UTF-8 literals, so the table builds no QString; nodeDescription decodes
// the name and help text when it needs them.
struct StringOpsRow
{
    const char *type;
    const char *name;
    const char *helpText;
};

// The rows carry no operation number, so their position ties them to the Operation enumeration:
// "stringops/slice" stands at index 2, the value of Slice. A new row must go to the index of its
// enumerator, and the array size must grow with it.
const std::array<StringOpsRow, 6> stringOpsRows = {{
        {"stringops/concat", "Сложение",
         "Объединяет две строки в одну, добавляя вторую в конец первой"},
        {"stringops/getbyindex", "Символ",
         "Выдает символ из строки по индексу. Если индекс находится за пределами строки, "
         "выдает отсутствие сигнала"},
        {"stringops/slice", "Подстрока",
         "Выдает часть строки начиная с Индекса начала и с заданной Длиной. Если индекс или "
         "длина выходят за пределы строки, выдает или пустую строку или исходный текст, в "
         "зависимости от значений индекса и длины"},
        {"stringops/find", "Поиск",
         "Ищет строку в исходной Строке, выдает найдена ли строка и ее положение, если есть"},
        {"stringops/replace", "Замена",
         "Заменяет все случаи строки 'Заменить' в исходной строке на строку 'На' и выдает "
         "результат"},
        {"stringops/length", "Длина строки", "Выдает длину строки в символах"},
}};

// Builds a port of a single type, for inputs and outputs alike. With `linked` the port names the
// property that has the same name as itself, so each linked port needs a stringSetting of that
// name; other ports pass an empty property name.
Model::InputDeclaration stringPort(const char *name, const char *description,
                                   TypedValue::Type type, bool linked = false)
{
    const QString portName = QString::fromUtf8(name);
    return Model::InputDeclaration(portName, QString::fromUtf8(description), {type},
                                   linked ? portName : QString(), TypedValue());
}

Model::PropertyDeclaration stringSetting(const char *name, const char *description,
                                         const TypedValue &value, const QString &help = QString())
{
    return Model::PropertyDeclaration(QString::fromUtf8(name), QString::fromUtf8(description),
                                      value, Model::ValueLimits(), help);
}

} // namespace

// The base class is constructed before the `operation` member, so the type is looked up twice: the
// member has no value yet when nodeDescription needs the operation.
ActionStringOpsNode::ActionStringOpsNode(ActionInstance *instance, const QString &type)
    : ActionNode(instance, nodeDescription(operationForType(type)))
    , operation(operationForType(type))
{ }

ActionStringOpsNode::Operation ActionStringOpsNode::operationForType(const QString &type)
{
    // The fallback also changes the type id that the node describes: under an unknown id it
    // presents itself as "stringops/concat".
    return operationOfType(stringOpsRows, type, Concat);
}

QString ActionStringOpsNode::typeForOperation(Operation operation)
{
    return typeOfOperation(stringOpsRows, operation);
}

Model::NodeDescription ActionStringOpsNode::nodeDescription(Operation operation)
{
    Model::NodeDescription description(typeForOperation(operation), QString());
    description.category = QStringLiteral("Операции со строками");
    auto &inputs = description.inputs;
    auto &outputs = description.outputs;
    auto &properties = description.properties;
    inputs.push_back(stringPort("first", "Строка", TypedValue::String));
    // A value without a row ends here, with the category and the "first" input but no name,
    // settings or outputs.
    const StringOpsRow *row = operationRow(stringOpsRows, operation);
    if (!row)
        return description;
    description.name = QString::fromUtf8(row->name);
    description.helpText = QString::fromUtf8(row->helpText);

    const TypedValue emptyText = TypedValue::fromString(QString());
    switch (operation) {
    case Concat:
        inputs.push_back(stringPort("second", "Строка", TypedValue::String));
        outputs.push_back(stringPort("result", "Строка", TypedValue::String));
        break;
    case GetByIndex:
        inputs.push_back(stringPort("index", "Индекс", TypedValue::Integer, true));
        // The default of 0 selects the first character; the Slice defaults below, index 0 and
        // length 1, select the same one.
        properties.push_back(stringSetting("index", "Индекс", TypedValue::fromInteger(0)));
        outputs.push_back(stringPort("result", "Символ", TypedValue::String));
        break;
    case Slice:
        inputs.push_back(stringPort("index", "Индекс начала", TypedValue::Integer, true));
        inputs.push_back(stringPort("length", "Длина", TypedValue::Integer, true));
        properties.push_back(stringSetting("index", "Индекс начала", TypedValue::fromInteger(0)));
        properties.push_back(stringSetting("length", "Длина", TypedValue::fromInteger(1)));
        outputs.push_back(stringPort("result", "Подстрока", TypedValue::String));
        break;
    case Find:
        inputs.push_back(stringPort("search_string", "Искать строку", TypedValue::String, true));
        properties.push_back(stringSetting("search_string", "Искать строку", emptyText));
        properties.push_back(stringSetting(
                "regex", "Регулярное выражение", TypedValue::fromBool(false),
                QStringLiteral("Искать по регулярному выражению (PCRE-совместимый RegEx)")));
        outputs.push_back(stringPort("found", "Найдено", TypedValue::Bool));
        outputs.push_back(stringPort("start_index", "Индекс начала", TypedValue::Integer));
        outputs.push_back(stringPort("length", "Длина", TypedValue::Integer));
        break;
    case Replace:
        inputs.push_back(stringPort("search_string", "Заменить", TypedValue::String, true));
        inputs.push_back(stringPort("replace_string", "На", TypedValue::String, true));
        properties.push_back(stringSetting("search_string", "Заменить", emptyText));
        properties.push_back(stringSetting(
                "regex", "Регулярное выражение", TypedValue::fromBool(false),
                QStringLiteral("Заменить по регулярному выражению вместо обычной строки "
                               "(PCRE-совместимый RegEx)")));
        properties.push_back(stringSetting("replace_string", "На", emptyText));
        outputs.push_back(stringPort("result", "Результат", TypedValue::String));
        break;
    case Length:
        outputs.push_back(stringPort("result", "Длина", TypedValue::Integer));
        break;
    }
    return description;
}

// Each branch writes every output that nodeDescription declares for its operation, so a run does
// not leave a result of the previous run standing beside a new one.
void ActionStringOpsNode::evaluate()
{
    const QString first = input(QStringLiteral("first")).effectiveValue().toString();
    switch (operation) {
    case Concat:
        output(QStringLiteral("result"))
                .setValue(TypedValue::fromString(
                        first + input(QStringLiteral("second")).effectiveValue().toString()));
        break;
    case GetByIndex: {
        const qint64 i = input(QStringLiteral("index")).effectiveValue().toInteger();
        // The range is checked on the 64-bit index, before the cast to qsizetype and before at(),
        // which requires a position inside the text. For "abc", index 2 gives "c", while 3 and -1
        // give an output without a value.
        output(QStringLiteral("result"))
                .setValue(i >= 0 && i < first.size()
                                  ? TypedValue::fromString(QString(first.at(qsizetype(i))))
                                  : TypedValue());
        break;
    }
    case Slice: {
        // QString::mid's rules, in a width where no index or length can overflow.
        __int128 position = property(QStringLiteral("index")).effectiveValue().toInteger();
        // A negative length means "up to the end of the text".
        __int128 count = property(QStringLiteral("length")).effectiveValue().toInteger();
        const __int128 size = first.size();
        QString slice;
        // A negative index still uses up length before the text begins. In "abcdef", index -2 with
        // length 5 leaves 3 characters, "abc"; with length 8 the sum reaches the size and the
        // whole text is returned; with length 2 or less nothing is left and the slice stays empty.
        if (position < 0) {
            if (count < 0 || position + count >= size) {
                slice = first;
            } else if (position + count > 0) {
                slice = first.left(qsizetype(position + count));
            }
        } else if (position <= size) {
            // The length is cut to what remains: in "abcdef", index 4 with length 5 becomes length
            // 2 and gives "ef". An index equal to the size gives an empty slice, and a larger one
            // skips this branch with the same result. After the cut both numbers lie within the
            // size, so the casts below lose nothing.
            if (count < 0 || position + count > size)
                count = size - position;
            slice = first.mid(qsizetype(position), qsizetype(count));
        }
        output(QStringLiteral("result")).setValue(TypedValue::fromString(slice));
        break;
    }
    case Find:
        evaluateFind(first);
        break;
    case Replace:
        evaluateReplace(first);
        break;
    case Length:
        output(QStringLiteral("result")).setValue(TypedValue::fromInteger(first.size()));
        break;
    }
}

// Gives three outputs from one search. `start` remains without a value when nothing matches, so a
// start of 0 means a match at the very beginning. A plain search for "ca" in "abcabc" gives true,
// 2 and 2.
void ActionStringOpsNode::evaluateFind(const QString &text)
{
    const QString needle = property(QStringLiteral("search_string")).effectiveValue().toString();
    bool found = false;
    TypedValue start;
    qint64 length = 0;
    if (property(QStringLiteral("regex")).effectiveValue().toBool()) {
        expression.setPattern(needle);
        if (const auto match = expression.match(text)) {
            found = true;
            start = TypedValue::fromInteger(match->start);
            length = match->length;
        }
    } else {
        const qsizetype position = text.indexOf(needle, 0, Qt::CaseSensitive);
        found = position >= 0;
        if (found)
            start = TypedValue::fromInteger(position);
        // A plain search reports the length of the search string even without a match, while the
        // expression branch then leaves 0. Whether there was a match is told by "found", not by
        // the length.
        length = needle.size();
    }
    output(QStringLiteral("found")).setValue(TypedValue::fromBool(found));
    output(QStringLiteral("start_index")).setValue(start);
    output(QStringLiteral("length")).setValue(TypedValue::fromInteger(length));
}

void ActionStringOpsNode::evaluateReplace(const QString &text)
{
    const QString needle = property(QStringLiteral("search_string")).effectiveValue().toString();
    const QString replacement =
            property(QStringLiteral("replace_string")).effectiveValue().toString();
    QString result;
    if (property(QStringLiteral("regex")).effectiveValue().toBool()) {
        // The pattern is handed over in each run because the search string may differ from that of
        // the run before.
        expression.setPattern(needle);
        result = expression.replaced(text, replacement);
    } else {
        result = text;
        // QString::replace edits in place, hence the copy above. It does not search the inserted
        // text again, so replacing "a" with "aa" in "aba" ends with "aabaa".
        result.replace(needle, replacement, Qt::CaseSensitive);
    }
    output(QStringLiteral("result")).setValue(TypedValue::fromString(result));
}
