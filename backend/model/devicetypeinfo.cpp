/*
 * Builds the description of a device type and supplies the defaults that a sparse declaration
 * falls back on. The default constructor delegates to the full one, whose default arguments in the
 * header call the two static default functions here, so an unknown type and a partly described one
 * share the same values. The full constructor also completes the statistics declaration from the
 * type's url.
 */
#include "model/devicetypeinfo.h"

namespace Model {

DeviceTypeInfo::VisibilityCondition::VisibilityCondition(const QString &property, Op op,
                                                         const QVariant &value)
    : property(property)
    , op(op)
    , value(value)
{ }

// Without a declaration the limits have type Void, and the default value is a default-constructed
// TypedValue.
DeviceTypeInfo::Parameter::Limits::Limits()
    : definition(TypedValue::Type::Void)
{ }

DeviceTypeInfo::Parameter::Limits::Limits(const ValueLimits &definition,
                                          const TypedValue &defaultValue)
    : definition(definition)
    , defaultValue(defaultValue)
{ }

DeviceTypeInfo::Statistics::Statistics() = default;

DeviceTypeInfo::Statistics::Statistics(const QUrl &interface, Group group,
                                       const std::vector<Field> &fields)
    : interface(interface)
    , group(group)
    , fields(fields)
{ }

ValueLimits DeviceTypeInfo::defaultAddressDefinition()
{
    return ValueLimits::fromIntegerLimits(0, 65534);
}

QString DeviceTypeInfo::defaultEntryString()
{
    // A Mustache template: a device named Lamp at address 12 renders as "(Lamp): 12", while one
    // without a name shows its url in place of the bracketed name.
    return QStringLiteral(
            "{{#data.name}}({{.}}){{/data.name}}{{^data.name}}{{url}}{{/data.name}}: {{address}}");
}

// The url is empty here, so the statistics interface stays empty as well.
DeviceTypeInfo::DeviceTypeInfo()
    : DeviceTypeInfo(QUrl())
{ }

// The initialisers keep the declaration order of the header, which is the order in which C++
// builds the members.
DeviceTypeInfo::DeviceTypeInfo(const QUrl &url, qint32 version, qint32 sortOrder,
                               const ValueLimits &addressDefinition, const QString &name,
                               const QStringList &subNames, const QString &description,
                               const QStringList &tags, const QString &commonType,
                               const QString &locale, const QString &entryString,
                               const std::vector<Parameter> &parameters,
                               const std::vector<Parameter> &state,
                               const std::vector<Function> &functions, const Statistics &statistics,
                               bool hasRadio, const QSet<QString> &radioWhitelist,
                               const QSet<QString> &addressExtensions)
    : url(url)
    , version(version)
    , sortOrder(sortOrder)
    , addressDefinition(addressDefinition)
    , name(name)
    , subNames(subNames)
    , description(description)
    , tags(tags)
    , commonType(commonType)
    , locale(locale)
    , entryString(entryString)
    , hasRadio(hasRadio)
    , radioWhitelist(radioWhitelist)
    , addressExtensions(addressExtensions)
    , parameters(parameters)
    , state(state)
    , functions(functions)
    , statistics(statistics)
{
    // "this->" is needed because the const parameter of the same name hides the member. The check
    // runs after the copy, so an interface given by the caller is kept and just an empty one takes
    // the url.
    if (this->statistics.interface.isEmpty())
        this->statistics.interface = url;
}

} // namespace Model
