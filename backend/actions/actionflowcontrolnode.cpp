/*
 * Implements eight routing operations with one class, chosen by the type id given to the
 * constructor. The row table supplies type id, title and help text, nodeDescription adds the ports
 * of each operation, and evaluate reads and writes those ports by name. Withholding a signal means
 * writing a default TypedValue, which is Void, to the output. Three of the operations depend on
 * what earlier runs left in stateFlag or lastValue, so running the node twice with the same inputs
 * can give different outputs.
 */
#include "actions/actionflowcontrolnode.h"

#include "actions/actionnodetypetable.h"

#include <array>

using Model::TypedValue;

namespace {

struct FlowControlRow
{
    const char *type;
    const char *name;
    const char *helpText;
};

// A row has no field for its operation, so its position is the link: row 0 is Gate and row 7 is
// IsInputNotVoid. Reordering the rows or the enumeration alone would pair ids with the wrong
// ports.
const std::array<FlowControlRow, 8> flowControlRows = {{
        {"flowcontrol/gate", "Если",
         "Устанавливает 'Выход' в зависимости от истинности входа 'Условие'. Если условие "
         "истинно, то на выход выдается содержимое входа 'Если истина', иначе выдается "
         "содержимое входа 'Иначе'. Если на любом из входов нет сигнала (или они не "
         "подключены), то на выходе тоже не будет сигнала, если выполнено условие для этого "
         "входа"},
        {"flowcontrol/reverse_gate", "Объединение",
         "Выдает на выход 'Данные' содержимое того входа, где есть сигнал. Если сигнал есть на "
         "всех входах, то выбирается первый."},
        {"flowcontrol/branch", "Ветвь",
         "Выдает содержимое входа 'Вход' на один из выходов в зависимости от входа 'Условие'. "
         "На другом выходе сигнал будет отсутствовать"},
        {"flowcontrol/once", "Однажды",
         "Выдает содержимое Входа на Выход только один раз, далее выдает отсутствие сигнала"},
        {"flowcontrol/flipflop", "Триггер",
         "Выдает содержимое Входа на один из Выходов, чередуя их при каждом исполнении"},
        {"flowcontrol/changed", "При изменении",
         "Выдает содержимое Входа на Выход только при изменении значения Входа. Иначе на Выходе "
         "отсутствует сигнал"},
        {"flowcontrol/on_void_input", "При отсутствии сигнала",
         "Выдает содержимое Входа на Выход только если на входе 'Сигнал' отсутствует сигнал"},
        {"flowcontrol/is_input_not_void", "Наличие сигнала",
         "Выдает истину на выход 'Есть сигнал', если на входе 'Сигнал' присутствует любой "
         "сигнал"},
}};

Model::InputDeclaration flowPort(const char *name, const char *description,
                                 std::vector<TypedValue::Type> types = {},
                                 const TypedValue &defaultValue = TypedValue(),
                                 const char *help = nullptr)
{
    return Model::InputDeclaration(QString::fromUtf8(name), QString::fromUtf8(description),
                                   types, QString(), defaultValue,
                                   help ? QString::fromUtf8(help) : QString());
}

} // namespace

// The type id is resolved twice because the base class needs the finished description before the
// operation member exists.
ActionFlowControlNode::ActionFlowControlNode(ActionInstance *instance, const QString &type)
    : ActionNode(instance, nodeDescription(operationFromTypeId(type)))
    , operation(operationFromTypeId(type))
{ }

ActionFlowControlNode::Operation ActionFlowControlNode::operationFromTypeId(const QString &type)
{
    return operationOfType(flowControlRows, type, Gate);
}

QString ActionFlowControlNode::typeIdOf(Operation operation)
{
    return typeOfOperation(flowControlRows, operation);
}

Model::NodeDescription ActionFlowControlNode::nodeDescription(Operation operation)
{
    Model::NodeDescription description(typeIdOf(operation), QString());
    description.category = QStringLiteral("Контроль исполнения");
    const FlowControlRow *row = operationRow(flowControlRows, operation);
    if (!row)
        return description;
    description.name = QString::fromUtf8(row->name);
    description.helpText = QString::fromUtf8(row->helpText);

    const std::vector<TypedValue::Type> voidOnly = {TypedValue::Void};
    const std::vector<TypedValue::Type> boolOnly = {TypedValue::Bool};
    auto &inputs = description.inputs;
    auto &outputs = description.outputs;
    switch (operation) {
    case Gate:
        inputs = {flowPort("condition", "Условие", boolOnly),
                  flowPort("data", "Если истина", voidOnly), flowPort("else", "Иначе", voidOnly)};
        outputs = {flowPort("data", "Выход")};
        break;
    case ReverseGate:
        inputs = {flowPort("data", "Первичная ветвь", voidOnly),
                  flowPort("otherData", "Вторичная ветвь", voidOnly)};
        outputs = {flowPort("data", "Данные")};
        break;
    case Branch:
        inputs = {flowPort("data", "Вход"), flowPort("condition", "Условие", boolOnly)};
        outputs = {flowPort("ifTrue", "Если истина"), flowPort("ifFalse", "Если ложь")};
        break;
    case Once:
        inputs = {flowPort("data", "Вход"),
                  flowPort("reset", "Сброс", boolOnly, TypedValue::fromBool(false),
                           "Если истина, выдает Вход на Выход повторно")};
        outputs = {flowPort("data", "Выход")};
        break;
    case FlipFlop:
        inputs = {flowPort("data", "Вход")};
        outputs = {flowPort("data1", "Выход"), flowPort("data2", "Выход"),
                   flowPort("state", "Состояние", boolOnly, TypedValue(),
                            "Текущее состояние, если ложно, то активен первый выход, иначе - "
                            "второй")};
        break;
    case Changed:
        inputs = {flowPort("data", "Вход")};
        outputs = {flowPort("data", "Выход")};
        break;
    case OnVoidInput:
        inputs = {flowPort("signal", "Сигнал", voidOnly), flowPort("data", "Вход")};
        outputs = {flowPort("data", "Выход")};
        break;
    case IsInputNotVoid:
        inputs = {flowPort("signal", "Сигнал", voidOnly)};
        outputs = {flowPort("has_signal", "Есть сигнал", boolOnly)};
        break;
    }
    return description;
}

void ActionFlowControlNode::evaluate()
{
    // Port names used below must match those in nodeDescription letter for letter; they are plain
    // strings, so the compiler cannot check them.
    const auto value = [this](const char *name) {
        return input(QString::fromLatin1(name)).value();
    };
    const auto set = [this](const char *name, const TypedValue &value) {
        output(QString::fromLatin1(name)).setValue(value);
    };
    switch (operation) {
    case Gate:
        set("data", value("condition").toBool() ? value("data") : value("else"));
        break;
    case ReverseGate: {
        const ActionInput &primary = input(QStringLiteral("data"));
        const ActionInput &secondary = input(QStringLiteral("otherData"));
        // A linked primary input with a signal wins even when both have one: 3 and 8 give 3, Void
        // and 8 give 8. The secondary value is passed on without a Void check, so two linked
        // inputs without a signal give Void.
        if (primary.isVoid() && secondary.isLinked())
            set("data", secondary.value());
        else if (primary.isLinked())
            set("data", primary.value());
        else
            set("data", TypedValue());
        break;
    }
    case Branch: {
        // Both outputs are written on every run, so the side not taken is set to Void instead of
        // keeping the value of an earlier run.
        const bool condition = value("condition").toBool();
        set("ifTrue", condition ? value("data") : TypedValue());
        set("ifFalse", condition ? TypedValue() : value("data"));
        break;
    }
    case Once:
        // Reset is handled before the flag is tested, so the data passes again in the same run.
        // With data 5 and reset false, false, true the output is 5, Void, 5; while reset stays
        // true, each run passes the data.
        if (value("reset").toBool())
            stateFlag = false;
        if (stateFlag) {
            set("data", TypedValue());
        } else {
            set("data", value("data"));
            stateFlag = true;
        }
        break;
    case FlipFlop:
        set("state", TypedValue::fromBool(stateFlag));
        set("data1", stateFlag ? TypedValue() : value("data"));
        set("data2", stateFlag ? value("data") : TypedValue());
        // Toggled after the outputs are set, so state reports the side used in this run: the first
        // run gives false and data1, the second true and data2. The flip happens on each run, even
        // when the data is Void.
        stateFlag = !stateFlag;
        break;
    case Changed: {
        const TypedValue current = value("data");
        // Inputs 5, 5, 7, Void, 7 give 5, Void, 7, Void, 7: the Void is remembered as a change
        // too, which is why the second 7 passes again.
        if (current == lastValue) {
            set("data", TypedValue());
        } else {
            set("data", current);
            lastValue = current;
        }
        break;
    }
    case OnVoidInput:
        set("data", input(QStringLiteral("signal")).isVoid() ? value("data") : TypedValue());
        break;
    case IsInputNotVoid:
        set("has_signal", TypedValue::fromBool(!input(QStringLiteral("signal")).isVoid()));
        break;
    }
}
