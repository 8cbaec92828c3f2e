// Maps of script actions, their parameter declarations and action wrappers, and
// the conversion of a legacy wrapper into the blueprint instance that replaces it.
#include "model/action.h"
#include "model/actionblueprintinstance.h"

#include <QCoreApplication>
#include <QVariantList>

#include <limits>

namespace Model {

namespace {

// Duplicates collapse into one entry, and so do all texts that do not parse, since each of them
// becomes the null uid. A value that is no list gives an empty set.
QSet<QUuid> uidSetFromList(const QVariant &value)
{
    QSet<QUuid> uids;
    const QVariantList list = value.toList();
    for (const QVariant &item : list)
        uids.insert(QUuid::fromString(item.toString()));
    return uids;
}

// Tells a missing number from zero: an absent key fails the conversion and gives the fallback,
// while 0 stays 0 and the text "12.5" becomes 12.5.
double doubleOr(const QVariant &value, double fallback)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : fallback;
}

} // namespace

// The type number picks which alternative of the variant member is filled, and toVariant switches
// on the same numbers, so a new type has to be added to both.
ParameterDeclaration ParameterDeclaration::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    ParameterDeclaration declaration;
    // A missing type reads as 0, so such a map becomes a DataFilters declaration, with empty lists
    // where the filters are missing too.
    declaration.type = map.value(QStringLiteral("type")).toUInt();
    // The stored description serves as the source text of the lookup; translate returns it
    // unchanged when no translation is installed for it. The UTF-8 buffer lives until the call has
    // returned.
    declaration.description = QCoreApplication::translate(
            "DefaultActions",
            map.value(QStringLiteral("description")).toString().toUtf8().constData());
    declaration.identificator = map.value(QStringLiteral("identificator")).toString();

    switch (declaration.type) {
    case 0:
        declaration.declaration
                = DataFilters{map.value(QStringLiteral("stateDataFilter")).toStringList(),
                              map.value(QStringLiteral("persistentDataFilter")).toStringList()};
        break;
    case 1:
        // A bound left out becomes the widest double: a map with just a defaultValue of 5 gives 5
        // with lowest() and max() around it. lowest() is needed for the lower end, since min() is
        // the smallest positive double.
        declaration.declaration = Number{map.value(QStringLiteral("defaultValue")).toDouble(),
                                         doubleOr(map.value(QStringLiteral("minimumValue")),
                                                  std::numeric_limits<double>::lowest()),
                                         doubleOr(map.value(QStringLiteral("maximumValue")),
                                                  std::numeric_limits<double>::max())};
        break;
    case 2:
        declaration.declaration = Text{map.value(QStringLiteral("defaultValue")).toString()};
        break;
    case 4:
        declaration.declaration
                = TypeFilter{map.value(QStringLiteral("typeFilter")).toStringList()};
        break;
    // Other numbers, 3 among them, keep the type as read and leave the declaration as it was
    // constructed.
    default:
        break;
    }
    return declaration;
}

QVariant ParameterDeclaration::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("identificator"), identificator);
    map.insert(QStringLiteral("description"), description);
    // Widened to a type QVariant has a constructor for; the reader takes it back with toUInt.
    map.insert(QStringLiteral("type"), qulonglong(type));

    switch (type) {
    case 0:
        // get_if gives null when the held alternative does not fit the type number. The extra keys
        // are then left out, where std::get would throw.
        if (const auto *filters = std::get_if<DataFilters>(&declaration)) {
            map.insert(QStringLiteral("stateDataFilter"), filters->stateDataFilter);
            map.insert(QStringLiteral("persistentDataFilter"), filters->persistentDataFilter);
        }
        break;
    case 1:
        if (const auto *number = std::get_if<Number>(&declaration)) {
            map.insert(QStringLiteral("defaultValue"), number->defaultValue);
            map.insert(QStringLiteral("minimumValue"), number->minimumValue);
            map.insert(QStringLiteral("maximumValue"), number->maximumValue);
        }
        break;
    case 2:
        if (const auto *text = std::get_if<Text>(&declaration))
            map.insert(QStringLiteral("defaultValue"), text->defaultValue);
        break;
    case 4:
        if (const auto *filter = std::get_if<TypeFilter>(&declaration))
            map.insert(QStringLiteral("typeFilter"), filter->typeFilter);
        break;
    default:
        break;
    }
    return map;
}

// Declarations keep the order of their list. Missing texts become empty and a missing uid the null
// uid, without an error.
Action Action::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    const QVariantList list = map.value(QStringLiteral("parametersDeclaration")).toList();
    std::vector<ParameterDeclaration> declarations;
    declarations.reserve(list.size());
    for (const QVariant &item : list)
        declarations.push_back(ParameterDeclaration::fromVariant(item));
    return Action(QUuid::fromString(map.value(QStringLiteral("uid")).toString()),
                  map.value(QStringLiteral("name")).toString(),
                  map.value(QStringLiteral("script")).toString(),
                  map.value(QStringLiteral("category")).toString(), declarations);
}

QVariant Action::toVariant() const
{
    QVariantList list;
    list.reserve(qsizetype(parametersDeclaration.size()));
    for (const ParameterDeclaration &declaration : parametersDeclaration)
        list.append(declaration.toVariant());

    QVariantMap map;
    map.insert(QStringLiteral("uid"), uid.toString(QUuid::WithBraces));
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("script"), script);
    map.insert(QStringLiteral("category"), category);
    map.insert(QStringLiteral("parametersDeclaration"), list);
    return map;
}

// The passed parameters stay a map of plain values by name; they are not compared with the
// declarations of the action.
ActionWrapper ActionWrapper::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    ActionWrapper wrapper;
    wrapper.action = QUuid::fromString(map.value(QStringLiteral("action")).toString());
    wrapper.controlledZones = uidSetFromList(map.value(QStringLiteral("controlledZones")));
    wrapper.passedParameters = map.value(QStringLiteral("passedParameters")).toMap();
    return wrapper;
}

QVariant ActionWrapper::toVariant() const
{
    QVariantList zones;
    zones.reserve(controlledZones.size());
    for (const QUuid &zone : controlledZones)
        zones.append(zone.toString(QUuid::WithBraces));

    QVariantMap map;
    map.insert(QStringLiteral("action"), action.toString(QUuid::WithBraces));
    map.insert(QStringLiteral("controlledZones"), zones);
    map.insert(QStringLiteral("passedParameters"), passedParameters);
    return map;
}

// Nothing is looked up: the action's uid is used directly as the blueprint's, and the zones are
// handed over unchanged.
ActionBlueprintInstance ActionWrapper::toBlueprintInstance() const
{
    // The blueprint that replaced a script action carries the action's uid, and its
    // exposed properties carry the parameters' identificators as global names.
    std::vector<ExposedPropertyValue> values;
    values.reserve(passedParameters.size());
    // A QVariantMap iterates in key order, so the values come out sorted by identificator. They
    // are plain values without a type beside them, hence fromPlainVariant and not fromVariant, and
    // none of them gets a control.
    for (auto it = passedParameters.cbegin(); it != passedParameters.cend(); ++it)
        values.emplace_back(it.key(), TypedValue::fromPlainVariant(it.value()), std::nullopt);
    return ActionBlueprintInstance(action, values, controlledZones);
}

} // namespace Model
