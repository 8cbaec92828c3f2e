// Variant-map forms of device types: the declarations of parameters, state fields,
// visibility conditions, functions and statistics, the descriptor files (a main file with
// Russian texts and a translation file per further language) and the client map.
#include "model/devicetypeinfo.h"

#include "conversion/programversion.h"

#include <QDebug>
#include <QHash>
#include <QVersionNumber>

#include <algorithm>
#include <limits>

namespace Model {

namespace {

// The integers a JSON number carries exactly; wider bounds are written clamped to them.
constexpr qint64 SafeIntegerMax = 9007199254740991LL;
constexpr int MaxLength = std::numeric_limits<int>::max();

struct OpName
{
    DeviceTypeInfo::VisibilityCondition::Op op;
    const char *text;
};

using Op = DeviceTypeInfo::VisibilityCondition::Op;

// The first text of an op is the one written.
constexpr OpName opNames[] = {
        {Op::Equal, "=="},          {Op::Equal, "="},
        {Op::NotEqual, "!="},       {Op::Less, "<"},
        {Op::Greater, ">"},         {Op::LessOrEqual, "<="},
        {Op::GreaterOrEqual, ">="}, {Op::False, "false"},
};

using Strategy = DeviceTypeInfo::Statistics::IntervalStrategy;

struct StrategyName
{
    Strategy strategy;
    const char *text;
};

constexpr StrategyName strategyNames[] = {
        {Strategy::Average, "average"}, {Strategy::Earliest, "earliest"},
        {Strategy::Latest, "latest"},   {Strategy::Min, "min"},
        {Strategy::Max, "max"},
};

Strategy strategyFromString(const QString &text)
{
    for (const auto &entry : strategyNames) {
        if (text == QLatin1String(entry.text))
            return entry.strategy;
    }
    return Strategy::Average;
}

QString strategyToString(Strategy strategy)
{
    for (const auto &entry : strategyNames) {
        if (entry.strategy == strategy)
            return QString::fromLatin1(entry.text);
    }
    return {};
}

std::vector<DeviceTypeInfo::Parameter> entriesFromList(const QVariantList &list)
{
    std::vector<DeviceTypeInfo::Parameter> entries;
    entries.reserve(list.size());
    for (const QVariant &element : list)
        entries.push_back(DeviceTypeInfo::fieldFromVariant(element));
    return entries;
}

QVariantList entriesToList(const std::vector<DeviceTypeInfo::Parameter> &entries)
{
    QVariantList list;
    list.reserve(qsizetype(entries.size()));
    for (const auto &entry : entries)
        list.append(DeviceTypeInfo::fieldToVariant(entry));
    return list;
}

QSet<QString> stringSet(const QVariant &variant)
{
    const QStringList list = variant.toStringList();
    return QSet<QString>(list.cbegin(), list.cend());
}

QStringList setToList(const QSet<QString> &set)
{
    return QStringList(set.cbegin(), set.cend());
}

// Translated elements by identificator; a later element with the same identificator wins.
QHash<QString, QVariantMap> indexByIdentificator(const QVariant &list)
{
    QHash<QString, QVariantMap> index;
    for (const QVariant &element : list.toList()) {
        const QVariantMap map = element.toMap();
        index.insert(map.value(QStringLiteral("identificator")).toString(), map);
    }
    return index;
}

// A translation carries texts only: limits, defaults and sets stay as the main file
// has them, except the item texts of a choice and a non-empty text or list default.
void translateEntry(DeviceTypeInfo::Parameter &entry, const QVariantMap &element)
{
    entry.description = element.value(QStringLiteral("description"), entry.description).toString();

    const DeviceTypeInfo::Parameter::Limits translated
            = DeviceTypeInfo::parameterFromVariant(element);
    switch (entry.limits.definition.type) {
    case TypedValue::Type::Enum: {
        const QStringList items = translated.definition.enumItems();
        if (!translated.definition.isVoid()
            && items.size() == entry.limits.definition.enumItems().size())
            entry.limits.definition = ValueLimits::fromEnumLimits(items);
        break;
    }
    case TypedValue::Type::String:
        if (!translated.defaultValue.isVoid() && !translated.defaultValue.toString().isEmpty())
            entry.limits.defaultValue = TypedValue::fromString(translated.defaultValue.toString());
        break;
    case TypedValue::Type::List:
        if (!translated.defaultValue.isVoid() && !translated.defaultValue.toList().empty())
            entry.limits.defaultValue = TypedValue::fromList(translated.defaultValue.toList());
        break;
    default:
        break;
    }
}

void translateEntries(std::vector<DeviceTypeInfo::Parameter> &entries, const QVariant &elements)
{
    const QHash<QString, QVariantMap> index = indexByIdentificator(elements);
    if (index.isEmpty())
        return;
    for (auto &entry : entries) {
        const auto it = index.constFind(entry.identificator);
        if (it != index.cend())
            translateEntry(entry, *it);
    }
}

QVariantMap defaultValues(const std::vector<DeviceTypeInfo::Parameter> &entries)
{
    QVariantMap values;
    for (const auto &entry : entries)
        values.insert(entry.identificator, entry.limits.defaultValue.toPlainVariant());
    return values;
}

} // namespace

DeviceTypeInfo::Access DeviceTypeInfo::accessFromString(const QString &text)
{
    const QString access = text.trimmed().toLower();
    if (access == QLatin1String("in") || access == QLatin1String("input"))
        return Access::In;
    if (access == QLatin1String("out") || access == QLatin1String("output"))
        return Access::Out;
    return Access::InOut;
}

QString DeviceTypeInfo::accessToString(Access access)
{
    switch (access) {
    case Access::In:
        return QStringLiteral("in");
    case Access::Out:
        return QStringLiteral("out");
    case Access::InOut:
        break;
    }
    return QStringLiteral("in/out");
}

DeviceTypeInfo::VisibilityCondition DeviceTypeInfo::visibilityConditionFromVariant(
        const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    const QString opText = map.value(QStringLiteral("op")).toString();
    Op op = Op::None;
    for (const auto &entry : opNames) {
        if (opText == QLatin1String(entry.text)) {
            op = entry.op;
            break;
        }
    }
    return VisibilityCondition(map.value(QStringLiteral("property")).toString(), op,
                               map.value(QStringLiteral("value")));
}

QVariant DeviceTypeInfo::visibilityConditionToVariant(const VisibilityCondition &condition)
{
    for (const auto &entry : opNames) {
        if (entry.op == condition.op) {
            return QVariantMap{
                    {QStringLiteral("property"), condition.property},
                    {QStringLiteral("op"), QString::fromLatin1(entry.text)},
                    {QStringLiteral("value"), condition.value},
            };
        }
    }
    return {};
}

DeviceTypeInfo::Parameter::Limits DeviceTypeInfo::parameterFromVariant(const QVariantMap &map)
{
    const QString type = map.value(QStringLiteral("type")).toString();
    if (type.isEmpty() || type == QLatin1String("void"))
        return {};

    // Each key read falls back to the value it would have had without it.
    const auto value = [&map](const char *key, const QVariant &fallback) {
        return map.value(QLatin1String(key), fallback);
    };

    Parameter::Limits result;
    if (type == QLatin1String("int")) {
        result.definition
                = ValueLimits::fromIntegerLimits(value("min", -SafeIntegerMax).toLongLong(),
                                                 value("max", SafeIntegerMax).toLongLong());
        result.defaultValue = TypedValue::fromInteger(value("def", 0).toLongLong());
    } else if (type == QLatin1String("double")) {
        result.definition = ValueLimits::fromDoubleLimits(
                value("min", std::numeric_limits<double>::lowest()).toDouble(),
                value("max", std::numeric_limits<double>::max()).toDouble());
        result.defaultValue = TypedValue::fromDouble(value("def", 0.0).toDouble());
    } else if (type == QLatin1String("bool")) {
        result.definition = ValueLimits(TypedValue::Type::Bool);
        result.defaultValue = TypedValue::fromBool(value("def", false).toBool());
    } else if (type == QLatin1String("choice")) {
        result.definition
                = ValueLimits::fromEnumLimits(value("items", QStringList()).toStringList());
        result.defaultValue = TypedValue::fromEnum(EnumValue(value("def", 0).toLongLong()));
    } else if (type == QLatin1String("array")) {
        const int minLength = value("minLength", 0).toInt();
        const int maxLength = value("maxLength", MaxLength).toInt();
        const QVariant element = map.value(QStringLiteral("element"));
        if (element.isNull()) {
            result.definition
                    = ValueLimits::fromListLimits(TypedValue::Type::Void, minLength, maxLength);
        } else {
            result.definition = ValueLimits::fromListLimits(
                    parameterFromVariant(element.toMap()).definition, minLength, maxLength);
        }
        result.defaultValue = TypedValue::fromPlainVariant(map.value(QStringLiteral("def")));
    } else if (type == QLatin1String("string")) {
        const int minLength = value("minLength", 0).toInt();
        const int maxLength = value("maxLength", MaxLength).toInt();
        result.definition = ValueLimits::fromStringLimits(minLength, maxLength,
                                                          value("validator", QString()).toString());
        result.defaultValue = TypedValue::fromPlainVariant(map.value(QStringLiteral("def")));
    } else if (type == QLatin1String("device")) {
        result.definition = ValueLimits::fromEntityLimits(
                EntityKind::Device, value("filter", QStringList()).toStringList(),
                value("required", false).toBool());
    } else {
        qWarning() << "Unknown parameter type:" << type << "map:" << map;
    }
    result.definition.setInputHint(
            ValueLimits::inputHintFromString(map.value(QStringLiteral("inputHint")).toString()));
    return result;
}

void DeviceTypeInfo::parameterToVariant(QVariantMap &target, const TypedValue &defaultValue,
                                        const ValueLimits &definition)
{
    const bool hasDefault = !defaultValue.isVoid();
    const auto setDefault = [&](const QVariant &value) {
        if (hasDefault)
            target.insert(QStringLiteral("def"), value);
    };

    switch (definition.type) {
    case TypedValue::Type::Integer: {
        const IntegerLimits limits = definition.integerLimits();
        target.insert(QStringLiteral("type"), QStringLiteral("int"));
        target.insert(QStringLiteral("min"), qlonglong(std::max(limits.min, -SafeIntegerMax)));
        target.insert(QStringLiteral("max"), qlonglong(std::min(limits.max, SafeIntegerMax)));
        setDefault(qlonglong(defaultValue.toInteger()));
        break;
    }
    case TypedValue::Type::Double: {
        const DoubleLimits limits = definition.doubleLimits();
        target.insert(QStringLiteral("type"), QStringLiteral("double"));
        target.insert(QStringLiteral("min"), limits.min);
        target.insert(QStringLiteral("max"), limits.max);
        setDefault(defaultValue.toDouble());
        break;
    }
    case TypedValue::Type::Bool:
        target.insert(QStringLiteral("type"), QStringLiteral("bool"));
        setDefault(defaultValue.toBool());
        break;
    case TypedValue::Type::String: {
        const StringLimits limits = definition.stringLimits();
        target.insert(QStringLiteral("type"), QStringLiteral("string"));
        setDefault(defaultValue.toString());
        target.insert(QStringLiteral("validator"), limits.regex);
        target.insert(QStringLiteral("minLength"), limits.minLength);
        target.insert(QStringLiteral("maxLength"), limits.maxLength);
        break;
    }
    case TypedValue::Type::List: {
        const ListLimits limits = definition.listLimits();
        target.insert(QStringLiteral("type"), QStringLiteral("array"));
        setDefault(defaultValue.toPlainVariant());
        target.insert(QStringLiteral("minLength"), limits.minLength);
        target.insert(QStringLiteral("maxLength"), limits.maxLength);
        QVariantMap element;
        parameterToVariant(element, TypedValue(), ValueLimits::fromElementLimits(limits));
        target.insert(QStringLiteral("element"), element);
        break;
    }
    case TypedValue::Type::Entity: {
        const EntityLimits limits = definition.entityLimits();
        target.insert(QStringLiteral("type"), QStringLiteral("device"));
        target.insert(QStringLiteral("filter"), limits.filter);
        target.insert(QStringLiteral("required"), limits.required);
        break;
    }
    case TypedValue::Type::Enum:
        target.insert(QStringLiteral("type"), QStringLiteral("choice"));
        setDefault(qlonglong(defaultValue.toEnumIndex()));
        target.insert(QStringLiteral("items"), definition.enumItems());
        break;
    default:
        break;
    }
    target.insert(QStringLiteral("inputHint"),
                  ValueLimits::inputHintToString(definition.inputHint));
}

DeviceTypeInfo::Parameter DeviceTypeInfo::fieldFromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    Parameter parameter;
    parameter.identificator = map.value(QStringLiteral("identificator")).toString();
    parameter.description = map.value(QStringLiteral("description")).toString();
    parameter.access = accessFromString(map.value(QStringLiteral("access")).toString());
    parameter.visibility = visibilityConditionFromVariant(map.value(QStringLiteral("visibility")));
    parameter.limits = parameterFromVariant(map);
    return parameter;
}

QVariantMap DeviceTypeInfo::fieldToVariant(const Parameter &parameter)
{
    QVariantMap map{
            {QStringLiteral("identificator"), parameter.identificator},
            {QStringLiteral("description"), parameter.description},
            {QStringLiteral("access"), accessToString(parameter.access)},
            {QStringLiteral("visibility"), visibilityConditionToVariant(parameter.visibility)},
    };
    parameterToVariant(map, parameter.limits.defaultValue, parameter.limits.definition);
    return map;
}

DeviceTypeInfo::Function DeviceTypeInfo::functionFromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    Function function;
    function.identificator = map.value(QStringLiteral("identificator")).toString();
    function.description = map.value(QStringLiteral("description")).toString();
    function.parameters = entriesFromList(map.value(QStringLiteral("parameters")).toList());
    return function;
}

QVariantMap DeviceTypeInfo::functionToVariant(const Function &function)
{
    return {
            {QStringLiteral("identificator"), function.identificator},
            {QStringLiteral("description"), function.description},
            {QStringLiteral("parameters"), entriesToList(function.parameters)},
    };
}

DeviceTypeInfo::Statistics DeviceTypeInfo::statisticsFromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    Statistics statistics;
    statistics.group
            = map.value(QStringLiteral("group")).toString().toLower() == QLatin1String("zone")
                      ? Statistics::Group::Zone
                      : Statistics::Group::None;
    statistics.interface = QUrl(map.value(QStringLiteral("interface")).toString());
    const QVariantList fields = map.value(QStringLiteral("fields")).toList();
    statistics.fields.reserve(fields.size());
    for (const QVariant &element : fields) {
        const QVariantMap field = element.toMap();
        statistics.fields.push_back({
                field.value(QStringLiteral("name")).toString(),
                field.value(QStringLiteral("description")).toString(),
                field.value(QStringLiteral("type")).toString(),
                strategyFromString(field.value(QStringLiteral("intervalStrategy")).toString()),
        });
    }
    return statistics;
}

QVariant DeviceTypeInfo::statisticsToVariant(const Statistics &statistics)
{
    QVariantList fields;
    fields.reserve(qsizetype(statistics.fields.size()));
    for (const auto &field : statistics.fields) {
        QVariantMap map{
                {QStringLiteral("name"), field.name},
                {QStringLiteral("description"), field.description},
                {QStringLiteral("type"), field.type},
        };
        const QString strategy = strategyToString(field.intervalStrategy);
        if (!strategy.isEmpty())
            map.insert(QStringLiteral("intervalStrategy"), strategy);
        fields.append(map);
    }
    return QVariantMap{
            {QStringLiteral("group"), statistics.group == Statistics::Group::Zone
                                              ? QStringLiteral("zone")
                                              : QStringLiteral("none")},
            {QStringLiteral("interface"), statistics.interface.toString()},
            {QStringLiteral("fields"), fields},
    };
}

DeviceTypeInfo DeviceTypeInfo::fromDescriptorFile(const QVariantMap &map)
{
    const auto value = [&map](const char *key, const QVariant &fallback = {}) {
        return map.value(QLatin1String(key), fallback);
    };

    std::vector<Function> functions;
    for (const QVariant &element : value("functions").toList())
        functions.push_back(functionFromVariant(element));

    const QUrl url = value("url").toUrl();
    Statistics statistics = statisticsFromVariant(value("statistics"));
    if (statistics.interface.isEmpty())
        statistics.interface = url;

    const QVariantMap defaultAddress = defaultAddressDefinition().toVariant(programVersion());

    return DeviceTypeInfo(
            url, value("version", QStringLiteral("0")).toInt(),
            value("sortOrder", QStringLiteral("0")).toInt(),
            ValueLimits::fromVariant(value("addressDefinition", defaultAddress)),
            value("name").toString(), value("subNames").toStringList(),
            value("description").toString(), value("tags").toStringList(),
            value("commonType", QStringLiteral("unknown")).toString(), value("locale").toString(),
            value("entryString", defaultEntryString()).toString(),
            entriesFromList(value("parameters").toList()), entriesFromList(value("state").toList()),
            functions, statistics, value("hasRadio", true).toBool(),
            stringSet(value("radioWhitelist")), stringSet(value("addressExtensions")));
}

void DeviceTypeInfo::applyTranslation(DeviceTypeInfo &target, const QVariantMap &translation)
{
    target.name = translation.value(QStringLiteral("name"), target.name).toString();
    target.description
            = translation.value(QStringLiteral("description"), target.description).toString();
    target.locale = translation.value(QStringLiteral("locale")).toString();
    target.entryString = translation.value(QStringLiteral("entryString")).toString();

    // The hardware model names differ between languages for some types (meters), so a
    // translation may bring its own list; older translation files call it "subName".
    for (const auto &key : {QStringLiteral("subNames"), QStringLiteral("subName")}) {
        if (translation.contains(key)) {
            target.subNames = translation.value(key).toStringList();
            break;
        }
    }

    translateEntries(target.parameters, translation.value(QStringLiteral("parameters")));
    translateEntries(target.state, translation.value(QStringLiteral("state")));

    const QHash<QString, QVariantMap> functions
            = indexByIdentificator(translation.value(QStringLiteral("functions")));
    for (auto &function : target.functions) {
        const auto it = functions.constFind(function.identificator);
        if (it == functions.cend())
            continue;
        function.description
                = it->value(QStringLiteral("description"), function.description).toString();
        translateEntries(function.parameters, it->value(QStringLiteral("parameters")));
    }

    const Statistics translated
            = statisticsFromVariant(translation.value(QStringLiteral("statistics")));
    for (auto &field : target.statistics.fields) {
        const auto it = std::find_if(
                translated.fields.cbegin(), translated.fields.cend(),
                [&field](const Statistics::Field &other) { return other.name == field.name; });
        if (it != translated.fields.cend() && !it->description.isEmpty())
            field.description = it->description;
    }
}

QVariant DeviceTypeInfo::toVariant(const DeviceTypeInfo &type)
{
    QVariantList functions;
    functions.reserve(qsizetype(type.functions.size()));
    for (const auto &function : type.functions)
        functions.append(functionToVariant(function));

    return QVariantMap{
            {QStringLiteral("url"), type.url.toString()},
            {QStringLiteral("version"), type.version},
            {QStringLiteral("sortOrder"), type.sortOrder},
            {QStringLiteral("addressDefinition"),
             type.addressDefinition.toVariant(programVersion())},
            {QStringLiteral("name"), type.name},
            {QStringLiteral("subNames"), type.subNames},
            {QStringLiteral("description"), type.description},
            {QStringLiteral("tags"), type.tags},
            {QStringLiteral("commonType"), type.commonType},
            {QStringLiteral("locale"), type.locale},
            {QStringLiteral("entryString"), type.entryString},
            {QStringLiteral("parameters"), entriesToList(type.parameters)},
            {QStringLiteral("state"), entriesToList(type.state)},
            {QStringLiteral("functions"), functions},
            {QStringLiteral("statistics"), statisticsToVariant(type.statistics)},
            {QStringLiteral("hasRadio"), type.hasRadio},
            {QStringLiteral("radioWhitelist"), setToList(type.radioWhitelist)},
            {QStringLiteral("addressExtensions"), setToList(type.addressExtensions)},
    };
}

bool DeviceTypeInfo::isKnownType(const DeviceTypeInfo &type)
{
    return type.version >= 1 && type.commonType != QLatin1String("unknown");
}

QVariantMap DeviceTypeInfo::defaultParameterValues(const DeviceTypeInfo &type)
{
    return defaultValues(type.parameters);
}

QVariantMap DeviceTypeInfo::defaultStateValues(const DeviceTypeInfo &type)
{
    return defaultValues(type.state);
}

} // namespace Model
