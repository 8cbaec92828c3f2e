/*
 * Converts a device type to its entity and back, with the type's url as the id. The nested parts
 * are left to the model's own converters: lists go element by element through two templates, so
 * their order is kept, while sets go out as sorted lists and come back as sets. The reader hands
 * every value to one constructor call and puts zero, false or empty where an attribute is missing.
 */
#include "conversion/jsonapidevicetypeinfo.h"

#include "conversion/jsonapivalues.h"

#include <QVersionNumber>

using namespace Qt::StringLiterals;

namespace JsonAPI::DeviceTypeInfo {

namespace {

QStringList sorted(const QSet<QString> &set)
{
    // Sets have no order of their own; a sorted list keeps equal types equal on the wire.
    QStringList texts(set.cbegin(), set.cend());
    // The order is by character code, so "B" comes before "a" whatever the locale.
    texts.sort();
    return texts;
}

// Order and repetition are lost here: "a", "b", "a" gives a set of two.
QSet<QString> setOf(const QVariant &value)
{
    const QStringList texts = textsFromVariant(value);
    return QSet<QString>(texts.cbegin(), texts.cend());
}

template<typename Element, typename Convert>
QVariantList listOf(const std::vector<Element> &elements, Convert convert)
{
    QVariantList list;
    list.reserve(qsizetype(elements.size()));
    for (const Element &element : elements)
        list.append(convert(element));
    return list;
}

// Element appears in the result only, so the compiler cannot deduce it and each caller has to name
// it; convert must give something an Element can be built from.
template<typename Element, typename Convert>
std::vector<Element> elementsOf(const QVariant &value, Convert convert)
{
    const QVariantList list = listFromVariant(value);
    std::vector<Element> elements;
    elements.reserve(list.size());
    for (const QVariant &item : list)
        elements.push_back(convert(item));
    return elements;
}

} // namespace

QVariant toVariant(const Model::DeviceTypeInfo &type)
{
    Entity entity(u"device_type"_s, type.url.toString());
    entity.setAttribute(u"name"_s, type.name);
    entity.setAttribute(u"sub_names"_s, type.subNames);
    entity.setAttribute(u"description"_s, type.description);
    entity.setAttribute(u"sort_order"_s, type.sortOrder);
    // This function is told no peer version, so the address definition is written in the form for
    // 5.8.0 whoever receives it.
    entity.setAttribute(u"address_definition"_s,
                        type.addressDefinition.toVariant(QVersionNumber(5, 8, 0)));
    entity.setAttribute(u"entry_string"_s, type.entryString);
    entity.setAttribute(u"tags"_s, type.tags);
    entity.setAttribute(u"common_type"_s, type.commonType);
    entity.setAttribute(u"locale"_s, type.locale);
    // Parameters and state fields are of one element type and go through the same pair of
    // converters, so a change to that pair alters both attributes.
    entity.setAttribute(u"parameters"_s,
                        listOf(type.parameters, &Model::DeviceTypeInfo::fieldToVariant));
    entity.setAttribute(u"state"_s, listOf(type.state, &Model::DeviceTypeInfo::fieldToVariant));
    entity.setAttribute(u"functions"_s,
                        listOf(type.functions, &Model::DeviceTypeInfo::functionToVariant));
    entity.setAttribute(u"statistics"_s,
                        Model::DeviceTypeInfo::statisticsToVariant(type.statistics));
    entity.setAttribute(u"has_radio"_s, type.hasRadio);
    entity.setAttribute(u"radio_whitelist"_s, sorted(type.radioWhitelist));
    entity.setAttribute(u"address_extensions"_s, sorted(type.addressExtensions));
    return entity.toVariant();
}

Model::DeviceTypeInfo fromVariant(const Entity &entity)
{
    const QVariantMap &attributes = entity.attributes;
    // A missing key gives an invalid QVariant, which the conversions below turn into 0, false or
    // an empty text.
    const auto value = [&](const QString &key) {
        return attributes.value(key);
    };
    // The arguments are matched by position alone. Several neighbours share a type (common type,
    // locale and entry string; parameters and state; the two sets at the end), so swapping two of
    // them still compiles and silently fills the wrong fields.
    return Model::DeviceTypeInfo(
            QUrl(entity.id, QUrl::TolerantMode), 1, value(u"sort_order"_s).toInt(),
            Model::ValueLimits::fromVariant(value(u"address_definition"_s)),
            value(u"name"_s).toString(), textsFromVariant(value(u"sub_names"_s)),
            value(u"description"_s).toString(), textsFromVariant(value(u"tags"_s)),
            value(u"common_type"_s).toString(), value(u"locale"_s).toString(),
            value(u"entry_string"_s).toString(),
            elementsOf<Model::DeviceTypeInfo::Parameter>(value(u"parameters"_s),
                                                         &Model::DeviceTypeInfo::fieldFromVariant),
            elementsOf<Model::DeviceTypeInfo::Parameter>(value(u"state"_s),
                                                         &Model::DeviceTypeInfo::fieldFromVariant),
            elementsOf<Model::DeviceTypeInfo::Function>(
                    value(u"functions"_s), &Model::DeviceTypeInfo::functionFromVariant),
            Model::DeviceTypeInfo::statisticsFromVariant(value(u"statistics"_s).toMap()),
            value(u"has_radio"_s).toBool(), setOf(value(u"radio_whitelist"_s)),
            setOf(value(u"address_extensions"_s)));
}

} // namespace JsonAPI::DeviceTypeInfo
