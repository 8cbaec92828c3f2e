// A small node catalogue shared by the tests of the models that read it: three categories,
// "Логика" spread over the list; a "device_input/" family of two types; linked and unlinked
// ports; String, Integer and Entity defaults; a Void-accepting input; an "_" in a help
// text; a type without help text. Uids are numbered so a test can name them.
#pragma once

#include "model/nodedescription.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace CatalogueFixture {

// The number goes into the first field alone: numberedUid(1) reads
// {ab000001-1000-4000-8000-000000000001}. Different numbers give different uids, none of them
// null, and as long as the sum does not overflow their texts sort in the order of the numbers,
// which a test comparing the keys of a sorted map relies on.
inline QUuid numberedUid(quint32 number)
{
    return QUuid(0xab000000u + number, 0x1000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1);
}

inline QString uidText(quint32 number)
{
    return numberedUid(number).toString();
}

// Serves inputs and outputs alike. `linked` names the property whose field the port shares; left
// empty, the port stands on its own. A default-constructed value means the port has no default,
// which counts when a model decides whether an input is required.
inline Model::InputDeclaration port(const QString &name, const QString &description,
                                    const std::vector<Model::TypedValue::Type> &types,
                                    const QString &linked = {},
                                    const Model::TypedValue &defaultValue = {},
                                    const QString &helpText = {})
{
    return Model::InputDeclaration(name, description, types, linked, defaultValue, helpText);
}

// The result has no ports or properties yet: fill them in before push_back, which stores a copy.
inline Model::NodeDescription nodeType(const QString &type, const QString &name,
                                       const QString &category, const QString &helpText)
{
    Model::NodeDescription node(type, name);
    node.category = category;
    node.helpText = helpText;
    return node;
}

// Builds the seven types anew on each call, so a caller may append to its copy or change it
// without touching another's. Types of one category do not all adjoin, so a reader that groups by
// category has to gather them from apart.
inline std::vector<Model::NodeDescription> fixtureCatalogue()
{
    std::vector<Model::NodeDescription> nodes;

    Model::NodeDescription branch
            = nodeType("logic/if", "Условие", "Логика", "Выбирает выход по условию");
    branch.inputs = {port("condition", "Условие", {Model::TypedValue::Bool}),
                     port("trigger", "Запуск", {Model::TypedValue::Void})};
    branch.outputs = {port("true", "Истина", {Model::TypedValue::Void}),
                      port("false", "Ложь", {Model::TypedValue::Void})};
    nodes.push_back(branch);

    Model::NodeDescription lamp
            = nodeType("device_input/lamp", "Лампа", "Устройства", "Читает значения ламп зоны.");
    lamp.properties = {Model::PropertyDeclaration(
            "zone", "Зона", Model::TypedValue::fromZoneUid(numberedUid(7)),
            Model::ValueLimits::fromEntityLimits(Model::EntityKind::Zone, {}, false),
            "Зона, чьи устройства читаются")};
    lamp.inputs = {port("zone", "Зона", {Model::TypedValue::Entity}, "zone")};
    lamp.outputs = {port("#power", "Мощность", {Model::TypedValue::Integer}),
                    port("level", "Уровень", {Model::TypedValue::Double})};
    nodes.push_back(lamp);

    Model::NodeDescription add
            = nodeType("math/add", "Сумма", "Математика", "Складывает a_1 и a_2.");
    // `label` has limits of a type without a range and no help text, unlike `step` with its 0 to
    // 10.
    add.properties = {
            Model::PropertyDeclaration("step", "Шаг", Model::TypedValue::fromInteger(5),
                                       Model::ValueLimits::fromIntegerLimits(0, 10), "Шаг счёта"),
            Model::PropertyDeclaration("label", "Метка", Model::TypedValue::fromString("x*y"),
                                       Model::ValueLimits(Model::TypedValue::String))};
    // `a` takes either of two types and starts from 0; the empty braces before the default hold
    // the place of the linked property. `step` is linked, and so is the output of that name below,
    // so property, input and output meet under one name.
    add.inputs = {port("a", "Слагаемое", {Model::TypedValue::Integer, Model::TypedValue::Double},
                       {}, Model::TypedValue::fromInteger(0), "Первое"),
                  port("step", "Шаг", {Model::TypedValue::Integer}, "step")};
    add.outputs = {port("sum", "Сумма", {Model::TypedValue::Double}),
                   port("step", "Шаг", {Model::TypedValue::Integer}, "step")};
    nodes.push_back(add);

    Model::NodeDescription negation
            = nodeType("logic/not", "Не", "Логика", "Инвертирует значение.");
    negation.inputs
            = {port("value", "Значение", {Model::TypedValue::Bool, Model::TypedValue::Void})};
    negation.outputs = {port("result", "Результат", {Model::TypedValue::Bool})};
    nodes.push_back(negation);

    Model::NodeDescription sensor
            = nodeType("device_input/sensor", "Датчик", "Устройства", "Читает датчики.");
    sensor.outputs = {port("#temperature", "Температура", {Model::TypedValue::Double})};
    nodes.push_back(sensor);

    Model::NodeDescription relay
            = nodeType("device_output/relay", "Реле", "Устройства", "Управляет реле");
    // `#on` has a default and `off` has none, so of these two Bool inputs the graph model reports
    // just `off` as required.
    relay.inputs = {port("#on", "Включить", {Model::TypedValue::Bool}, {},
                         Model::TypedValue::fromBool(false)),
                    port("off", "Выключить", {Model::TypedValue::Bool})};
    relay.outputs = {port("done", "Готово", {Model::TypedValue::Void})};
    nodes.push_back(relay);

    // A null help text, and neither ports nor properties.
    nodes.push_back(nodeType("math/hidden", "Скрытый", "Математика", QString()));
    return nodes;
}

} // namespace CatalogueFixture
